// The pool against bare threads: fork-to-completion of small jobs, and the round trip of a worker's
// call to the main thread, each beside a std::thread plus std::promise baseline.
#include "foundation/threads/StdThreadPool.h"

#include <QCoreApplication>
#include <atomic>
#include <benchmark/benchmark.h>
#include <future>
#include <thread>
#include <vector>

using namespace bcv;

namespace {

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "threads_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    Q_UNUSED(app);
}

constexpr int JobCount = 1000;
constexpr int RoundTrips = 1000;

// Forks JobCount small jobs and waits for all of them; range(0) is the fork limit (0: none).
void BM_PoolForkToCompletion(benchmark::State &AState)
{
    EnsureApplication();
    TStdWinSynchronizer sync(QStringLiteral("bench"));
    TStdThreadPool pool(&sync);
    pool.SetForkLimit(static_cast<int>(AState.range(0)));
    std::atomic<qint64> sum {0};
    for (auto _ : AState) {
        for (int i = 0; i < JobCount; ++i)
            pool.Fork([&sum, i](TStdPooledThread *) { sum += i; });
        pool.WaitForThreads();
    }
    benchmark::DoNotOptimize(sum.load());
    AState.SetItemsProcessed(AState.iterations() * JobCount);
}
BENCHMARK(BM_PoolForkToCompletion)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: one std::thread per job, its result through a std::promise.
void BM_StdThreadPromiseToCompletion(benchmark::State &AState)
{
    std::atomic<qint64> sum {0};
    for (auto _ : AState) {
        std::vector<std::thread> threads;
        std::vector<std::future<void>> done;
        threads.reserve(JobCount);
        done.reserve(JobCount);
        for (int i = 0; i < JobCount; ++i) {
            std::promise<void> promise;
            done.push_back(promise.get_future());
            threads.emplace_back([&sum, i, p = std::move(promise)]() mutable {
                sum += i;
                p.set_value();
            });
        }
        for (auto &f : done)
            f.wait();
        for (auto &t : threads)
            t.join();
    }
    benchmark::DoNotOptimize(sum.load());
    AState.SetItemsProcessed(AState.iterations() * JobCount);
}
BENCHMARK(BM_StdThreadPromiseToCompletion)->Unit(benchmark::kMillisecond)->UseRealTime();

// One worker hands RoundTrips calls to the main thread with Synchronize, which waits in WaitForThreads.
void BM_SynchronizeRoundTrip(benchmark::State &AState)
{
    EnsureApplication();
    TStdWinSynchronizer sync(QStringLiteral("bench"));
    TStdThreadPool pool(&sync);
    int calls = 0;
    for (auto _ : AState) {
        pool.Fork([&calls](TStdPooledThread *AThread) {
            for (int i = 0; i < RoundTrips; ++i)
                AThread->Synchronize([&calls] { ++calls; });
        });
        pool.WaitForThreads();
    }
    benchmark::DoNotOptimize(calls);
    AState.SetItemsProcessed(AState.iterations() * RoundTrips);
}
BENCHMARK(BM_SynchronizeRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: a worker and the main thread handing each call back and forth through std::promise pairs.
void BM_StdPromiseRoundTrip(benchmark::State &AState)
{
    int calls = 0;
    for (auto _ : AState) {
        std::vector<std::promise<void>> requests(RoundTrips), replies(RoundTrips);
        std::vector<std::future<void>> requested, replied;
        for (int i = 0; i < RoundTrips; ++i) {
            requested.push_back(requests[i].get_future());
            replied.push_back(replies[i].get_future());
        }
        std::thread worker([&] {
            for (int i = 0; i < RoundTrips; ++i) {
                requests[i].set_value();
                replied[i].wait();
            }
        });
        for (int i = 0; i < RoundTrips; ++i) {
            requested[i].wait();
            ++calls;
            replies[i].set_value();
        }
        worker.join();
    }
    benchmark::DoNotOptimize(calls);
    AState.SetItemsProcessed(AState.iterations() * RoundTrips);
}
BENCHMARK(BM_StdPromiseRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
