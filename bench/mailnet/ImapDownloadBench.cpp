// IMAP download from a local Dovecot (scripts/mailservers.sh): the client's batched body fetches (as the
// receive threads use them), one UID FETCH a message, and mbsync (package isync, when installed) pulling
// the same mailbox into a maildir. Counters: seconds of each and the ratios to mbsync; the target for
// the batched fetch is within 1.2 of mbsync. Skipped when Dovecot is missing.
#include "platform/mailnet/ImapClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace bcv;

namespace {

constexpr int kBatch = 32; // as the receive threads fetch

// QCoreApplication keeps references to argc and argv, so both are static and outlive this call.
// The static pointer makes the first call create the application and later calls do nothing.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "mailnet_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    Q_UNUSED(app);
}

// A message of some 6 KB: headers, a text body and a small base64 part, as office mail often is.
QByteArray BenchMessage(int AIndex)
{
    QByteArray text = "From: Client <client@example.test>\r\nTo: office@example.test\r\nSubject: Bench message "
        + QByteArray::number(AIndex) + "\r\nMessage-ID: <bench" + QByteArray::number(AIndex)
        + "@example.test>\r\nDate: Tue, 3 Mar 2026 10:15:00 +0100\r\nMIME-Version: 1.0\r\n"
          "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n";
    for (int line = 0; line < 20; ++line)
        text += "Line " + QByteArray::number(line) + " of the letter about the annual accounts.\r\n";
    text += "--b\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    // 60 lines of 78 bytes, line end included, make 4,680 bytes, the bulk of the message. The
    // letter moves on with the message number and the line, so neighbouring messages differ:
    // message 30 starts at 30 % 26 = 4, an E. A line of 76 letters is valid base64 without
    // padding.
    for (int line = 0; line < 60; ++line)
        text += QByteArray(76, char('A' + (AIndex + line) % 26)) + "\r\n";
    return text + "--b--\r\n";
}

// The servers with two mailboxes of 500 and 2,000 messages, for the whole run.
class TBenchServers
{
public:
    TBenchServers()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QProcess script;
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral(BCV_MAILSERVERS_SCRIPT), {QStringLiteral("start"), Dir()});
        if (!script.waitForFinished(60000) || script.exitCode() != 0) {
            FError = QString::fromUtf8(script.readAll());
            return;
        }
        // Set as soon as the script has succeeded, before the mailboxes are filled, because from
        // here on there are servers for the destructor to stop.
        FStarted = true;
        QFile env(Dir() + QStringLiteral("/env"));
        env.open(QIODevice::ReadOnly);
        // Each line is NAME=value, cut at the first equals sign, so a value may contain more of
        // them: A=b=c gives A the value b=c. Lines without a name or without the sign are passed
        // over.
        for (const QByteArray &line : env.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                FEnv.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        for (const int count : {500, 2000}) {
            // In the Maildir++ layout a subfolder is a directory with a leading dot, so .Bench500
            // is the mailbox that BM_ImapDownload selects as Bench500. A maildir needs cur, new
            // and tmp.
            const QString folder = Env("MAIL_MAILDIR") + QStringLiteral("/.Bench%1").arg(count);
            for (const char *sub : {"cur", "new", "tmp"})
                QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub));
            for (int i = 0; i < count; ++i) {
                // Names in a maildir must be unique; message 3 becomes 1767000003.M3P1.bench.
                // FetchAll asks for UIDs 1 to count, so it relies on a fresh mailbox that is
                // numbered from 1 without gaps.
                QFile file(folder + QStringLiteral("/new/%1.M%2P1.bench").arg(1767000000 + i).arg(i));
                file.open(QIODevice::WriteOnly);
                file.write(BenchMessage(i));
            }
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), Env("MAIL_LOGIN"), folder});
        }
    }
    ~TBenchServers()
    {
        if (FStarted)
            QProcess::execute(QStringLiteral(BCV_MAILSERVERS_SCRIPT), {QStringLiteral("stop"), Dir()});
    }

    // The script gets this same path for start and stop, and its env file is read from there.
    QString Dir() const { return FDir->path() + QStringLiteral("/servers"); }
    QString Env(const char *AName) const { return FEnv.value(QLatin1String(AName)); }
    const QString &Error() const { return FError; }

    TImapSettings Settings() const
    {
        TImapSettings settings;
        settings.Host = QStringLiteral("127.0.0.1");
        settings.Port = quint16(Env("MAIL_IMAP_PORT").toUInt());
        settings.Login = Env("MAIL_LOGIN");
        settings.Password = Env("MAIL_PASSWORD");
        return settings;
    }

private:
    std::unique_ptr<QTemporaryDir> FDir;
    bool FStarted = false;
    QString FError;
    QHash<QString, QString> FEnv;
};

// The first call starts the servers and writes 2,500 message files. BM_ImapDownload makes that
// call before its loop, so none of this falls into a measured time.
TBenchServers &Servers()
{
    static TBenchServers *servers = new TBenchServers();
    return *servers;
}

// Seconds to fetch every body of the mailbox, AAtOnce UIDs a command; the bytes go to ABytes.
double FetchAll(const QString &AMailbox, int ACount, int AAtOnce, qint64 &ABytes)
{
    // The clock covers connecting, login, selecting and disconnecting too, as the time of the
    // mbsync process does.
    QElapsedTimer timer;
    timer.start();
    TImapClient client(Servers().Settings());
    client.Connect();
    client.Select(AMailbox);
    ABytes = 0;
    // The last command takes what is left: 500 messages at 32 a command are 15 full batches and
    // one of 20, so 16 calls against 500 when AAtOnce is 1.
    for (int first = 1; first <= ACount; first += AAtOnce) {
        QList<quint32> uids;
        for (int uid = first; uid < first + AAtOnce && uid <= ACount; ++uid)
            uids.append(quint32(uid));
        client.FetchBodies(uids, [&](quint32, const TMailData &AData) { ABytes += AData.ToByteArray().size(); });
    }
    client.Disconnect();
    return timer.nsecsElapsed() / 1e9;
}

// Seconds for mbsync to pull the mailbox into an empty maildir; negative when mbsync is not installed
// or fails.
double Mbsync(const QString &AMailbox)
{
    const QString mbsync = QStandardPaths::findExecutable(QStringLiteral("mbsync"));
    if (mbsync.isEmpty())
        return -1;
    // A new directory on each call leaves mbsync without sync state or messages from an earlier
    // run; with them it would find nothing left to pull and the time would mean little.
    QTemporaryDir local;
    const TImapSettings settings = Servers().Settings();
    QFile config(local.path() + QStringLiteral("/mbsyncrc"));
    config.open(QIODevice::WriteOnly);
    // The port fills %1 first. The four-argument form then fills %2 to %5 in one pass, so a
    // percent sign in the login or password is not taken for a placeholder.
    config.write(
        QStringLiteral("FSync no\n\nIMAPAccount bench\nHost 127.0.0.1\nPort %1\nUser %2\nPass %3\nSSLType None\n"
                       "AuthMechs LOGIN\n\nIMAPStore remote\nAccount bench\n\n"
                       "MaildirStore local\nPath %4/mail/\nInbox %4/mail/INBOX\n\n"
                       "Channel bench\nFar :remote:%5\nNear :local:%5\nSync Pull\nCreate Near\n"
                       "SyncState %4/state/\n")
            .arg(settings.Port)
            .arg(settings.Login, settings.Password, local.path(), AMailbox)
            .toUtf8());
    // Closing writes out the buffered text before mbsync opens the file.
    config.close();
    QDir().mkpath(local.path() + QStringLiteral("/state"));
    QDir().mkpath(local.path() + QStringLiteral("/mail"));
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(mbsync, {QStringLiteral("-q"), QStringLiteral("-c"), config.fileName(), QStringLiteral("bench")});
    process.waitForFinished(600000);
    // Taken before the output is read or the exit code looked at, so it holds the process's run
    // alone, its start included.
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (process.exitCode() == 0)
        return seconds;
    qWarning("mbsync failed: %s", process.readAll().constData());
    return -1;
}

void BM_ImapDownload(benchmark::State &AState)
{
    EnsureApplication();
    const int count = int(AState.range(0));
    if (!Servers().Error().isEmpty()) {
        AState.SkipWithError(Servers().Error().left(200).toUtf8().constData());
        return;
    }
    const QString mailbox = QStringLiteral("Bench%1").arg(count);
    double batched = 0, single = 0, mbsync = 0;
    qint64 bytes = 0;
    for (auto _ : AState) {
        batched = FetchAll(mailbox, count, kBatch, bytes);
        single = FetchAll(mailbox, count, 1, bytes);
        mbsync = Mbsync(mailbox);
        // The time reported for the benchmark is that of the batched fetch. The counters after the
        // loop hold the values of the last iteration, since each one overwrites them.
        AState.SetIterationTime(batched);
    }
    AState.counters["bytes"] = double(bytes);
    AState.counters["batched_s"] = batched;
    AState.counters["one_a_command_s"] = single;
    // Mbsync returns -1 when it has no time to give; its counters and the ratios are then left
    // out.
    if (mbsync > 0) {
        AState.counters["mbsync_s"] = mbsync;
        AState.counters["batched_to_mbsync"] = batched / mbsync;
        AState.counters["one_a_command_to_mbsync"] = single / mbsync;
    }
}
BENCHMARK(BM_ImapDownload)->Arg(500)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
