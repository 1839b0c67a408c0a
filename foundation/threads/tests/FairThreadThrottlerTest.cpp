/*
 * Lets named threads compete for a throttler that starts with one slot, and checks who gets a
 * released slot, what the losers are told and how wake counts are levelled. The test thread takes
 * the slot with a zero timeout and starts threads that block in AcquireThrottle. It then waits
 * until GetWaitingCount shows them before it releases or wakes, because acting earlier would race
 * with their arrival. The outcome is read from the counts and from a copy of the records keyed by
 * name.
 */
#include "foundation/threads/FairThreadThrottler.h"
#include "foundation/threads/tests/ThreadTestSupport.h"

#include <map>
#include <thread>

using namespace bcv;
using bcv::test::WaitServing;

namespace {

class FairThreadThrottlerTest : public bcv::test::ThreadTest
{
protected:
    std::map<QString, std::pair<int, QString>> Records(const TStdFairThreadThrottler &AThrottler)
    {
        // A snapshot, so that the expectations run after Iterate has ended. A name without a
        // record would read back as count 0 with an empty text, because operator[] inserts a
        // default pair.
        std::map<QString, std::pair<int, QString>> records;
        AThrottler.Iterate([&](const QString &AName, const TStdFairThreadThrottler::TThreadRecord &ARecord) {
            records[AName] = {ARecord.WakeCount, ARecord.GetStatusText()};
        });
        return records;
    }
};

TEST_F(FairThreadThrottlerTest, AReleasedSlotGoesToTheWaitingThread)
{
    TStdFairThreadThrottler throttler(1);
    const QString x = QStringLiteral("X"), y = QStringLiteral("Y");
    ASSERT_TRUE(throttler.AcquireThrottle(x, 0));
    std::atomic<int> yResult {-1};
    std::thread yThread([&] { yResult = throttler.AcquireThrottle(y, 10000) ? 1 : 0; });
    // Without this wait the release could come first, and Y would take a free slot without ever
    // having waited.
    ASSERT_TRUE(WaitServing([&] { return throttler.GetWaitingCount() == 1; }));
    EXPECT_EQ(Records(throttler)[y].second, QStringLiteral("waiting"));

    throttler.ReleaseThrottle(x);
    yThread.join();
    EXPECT_EQ(yResult, 1);
    EXPECT_EQ(throttler.GetActiveCount(), 1);
    // The 20 ms run out because Y holds the only slot. The failed call must also take X off the
    // waiting count and leave its record as released, not waiting.
    EXPECT_FALSE(throttler.AcquireThrottle(x, 20)) << "X must wait for Y now";
    EXPECT_EQ(throttler.GetWaitingCount(), 0);
    auto records = Records(throttler);
    EXPECT_EQ(records[x].second, QStringLiteral("released"));
    EXPECT_EQ(records[y].second, QStringLiteral("active"));
    throttler.ReleaseThrottle(y);
}

TEST_F(FairThreadThrottlerTest, OneReleaseWakesEveryWaiterAndOnlyOneGetsTheSlot)
{
    TStdFairThreadThrottler throttler(1);
    ASSERT_TRUE(throttler.AcquireThrottle(QStringLiteral("holder"), 0));
    std::atomic<int> granted {0}, declined {0};
    std::vector<std::thread> waiters;
    // Each lambda copies the name, since the loop variable has moved on by the time its thread
    // reads it.
    for (const char *name : {"A", "B", "C"})
        waiters.emplace_back([&, name] {
            if (throttler.AcquireThrottle(QString::fromLatin1(name), 10000))
                ++granted;
            else
                ++declined;
        });
    ASSERT_TRUE(WaitServing([&] { return throttler.GetWaitingCount() == 3; }));
    // One slot for three waiters, and the winner never gives it back: the other two must return
    // false, which makes 1 granted, 2 declined and 1 active.
    throttler.ReleaseThrottle(QStringLiteral("holder"));
    for (auto &t : waiters)
        t.join();
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(declined, 2);
    EXPECT_EQ(throttler.GetWaitingCount(), 0);
    EXPECT_EQ(throttler.GetActiveCount(), 1);
}

TEST_F(FairThreadThrottlerTest, ANewcomerStartsLevelWithTheWaitingThreads)
{
    TStdFairThreadThrottler throttler(1);
    const QString a = QStringLiteral("A");
    for (int i = 0; i < 4; ++i) { // A gathers turns while nobody waits
        ASSERT_TRUE(throttler.AcquireThrottle(a, 0));
        throttler.ReleaseThrottle(a);
    }
    ASSERT_TRUE(throttler.AcquireThrottle(a, 0));
    // Four grants in the loop and one after it make 5, which fits a record that starts at 1 and
    // gains 1 with each grant.
    EXPECT_EQ(Records(throttler)[a].first, 6);
    std::thread b([&] { throttler.AcquireThrottle(QStringLiteral("B"), 10000); });
    ASSERT_TRUE(WaitServing([&] { return throttler.GetWaitingCount() == 1; }));
    EXPECT_EQ(Records(throttler)[a].first, 1) << "nobody waited when B came: everybody starts equal";
    std::thread c([&] { throttler.AcquireThrottle(QStringLiteral("C"), 10000); });
    ASSERT_TRUE(WaitServing([&] { return throttler.GetWaitingCount() == 2; }));
    // C arrives while B already waits, so it joins at B's level, neither ahead of it nor behind.
    EXPECT_EQ(Records(throttler)[QStringLiteral("C")].first, Records(throttler)[QStringLiteral("B")].first);
    throttler.WakeUpAllThreads(); // no free slot: both give up
    b.join();
    c.join();
    EXPECT_EQ(throttler.GetWaitingCount(), 0);
    EXPECT_EQ(throttler.GetActiveCount(), 1);
}

TEST_F(FairThreadThrottlerTest, ATimeOutAndAStrayReleaseChangeNoCount)
{
    TStdFairThreadThrottler throttler(1);
    ASSERT_TRUE(throttler.AcquireThrottle(QStringLiteral("A"), 0));
    // B's record stays behind as released, so the first stray release below meets a known name and
    // the second an unknown one.
    EXPECT_FALSE(throttler.AcquireThrottle(QStringLiteral("B"), 10));
    EXPECT_EQ(throttler.GetWaitingCount(), 0);
    EXPECT_EQ(Records(throttler)[QStringLiteral("B")].second, QStringLiteral("released"));

    throttler.ReleaseThrottle(QStringLiteral("B")); // holds no slot
    throttler.ReleaseThrottle(QStringLiteral("nobody"));
    EXPECT_EQ(throttler.GetActiveCount(), 1);
    // Had a stray release lowered the active count, C would get a slot here while A still holds
    // the only one.
    EXPECT_FALSE(throttler.AcquireThrottle(QStringLiteral("C"), 0));

    throttler.SetLimit(2); // raising the limit applies to the next grant
    EXPECT_TRUE(throttler.AcquireThrottle(QStringLiteral("C"), 0));
    EXPECT_EQ(throttler.GetActiveCount(), 2);
}

} // namespace
