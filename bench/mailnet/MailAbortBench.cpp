// How long a receive thread's abort takes to end a read blocked on a silent mail server: from Abort() on
// another thread to the blocked call returning. The target is well under 100 ms.
#include "platform/mailnet/ImapClient.h"
#include "testsupport/TestMailServer.h"

#include <QCoreApplication>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

using namespace bcv;
using namespace bcv::test;

namespace {

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "mailnet_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    Q_UNUSED(app);
}

// A server that greets, then never answers: the client blocks reading the answer to LOGIN.
void BM_AbortEndsBlockedImapRead(benchmark::State &AState)
{
    EnsureApplication();
    TestMailServer server([](TestMailSession &session) {
        session.WriteLine("* OK ready");
        QByteArray line;
        session.ReadLine(line);
        while (session.ReadLine(line)) { } // until the client goes
    });
    for (auto _ : AState) {
        TImapSettings settings;
        settings.Host = QStringLiteral("127.0.0.1");
        settings.Port = server.Port();
        settings.Login = QStringLiteral("office");
        settings.Password = QStringLiteral("secret");
        settings.ReadTimeout = 300000;
        TImapClient client(settings);
        std::atomic<bool> ended {false};
        std::chrono::steady_clock::time_point endedAt;
        std::thread reader([&] {
            try {
                client.Connect();
            } catch (const EMailNetError &) { }
            endedAt = std::chrono::steady_clock::now();
            ended = true;
        });
        // The reader blocks once the server has its LOGIN line; this part is not measured.
        const qsizetype before = server.Transcript().size();
        while (server.Transcript().size() == before)
            std::this_thread::yield();
        const auto abortAt = std::chrono::steady_clock::now();
        client.Abort();
        reader.join();
        AState.SetIterationTime(std::chrono::duration<double>(endedAt - abortAt).count());
        benchmark::DoNotOptimize(ended.load());
    }
}
BENCHMARK(BM_AbortEndsBlockedImapRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
