// A process of its own: the thread manager's shutdown ends its parking for the rest of the process.
#include "foundation/threads/StdThread.h"
#include "foundation/threads/tests/ThreadTestSupport.h"

using namespace bcv;

namespace {

// Runs until the event is set, for 30 seconds at most. Only the address is kept, so the event must
// outlive the thread.
class TWaitingThread : public TStdThread
{
public:
    explicit TWaitingThread(TStdEvent *ARelease) : FRelease(ARelease) { }

protected:
    void Execute() override { FRelease->WaitFor(30000); }

private:
    TStdEvent *FRelease;
};

class ThreadManagerShutdownTest : public bcv::test::ThreadTest
{
};

// Must run before anything in the process has created a thread, because the counters are shared
// process-wide.
TEST_F(ThreadManagerShutdownTest, StatisticsBeforeAnyThreadShowNothingCreated)
{
    EXPECT_EQ(TStdThreadManager::GetUsageStatistics(),
        QStringLiteral("Reused = 0, Expired = 0, Total = 0, Max = 0, Total Created: 0"));
}

TEST_F(ThreadManagerShutdownTest, ShutdownWaitsForRunningThreadsWithABoundAndReportsTheRest)
{
    TStdEvent release, parkedDone;
    (new TWaitingThread(&parkedDone))->Resume();
    parkedDone.SetEvent();
    // The first thread is now parked, not running, so the shutdown must report only the second.
    ASSERT_TRUE(bcv::test::WaitServing([] { return TStdThreadManager::GetSleepingThreadCount() == 1; }));
    (new TWaitingThread(&release))->Resume();

    EXPECT_FALSE(TStdThreadManager::Shutdown(50));
    const QStringList errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().startsWith(
        QStringLiteral("TStdThreadManager.Shutdown: 1 thread(s) still running after 50 ms at shutdown")))
        << errors.front().toStdString();
    EXPECT_EQ(TStdThreadManager::GetUsageStatistics(), QStringLiteral("N/A"));

    // Shutdown may be called again: with the thread let go it returns true, and it keeps release
    // alive until that thread has finished.
    release.SetEvent();
    EXPECT_TRUE(TStdThreadManager::Shutdown(10000));
    EXPECT_EQ(TStdThreadManager::GetTotalThreadCount(), 0);
}

} // namespace
