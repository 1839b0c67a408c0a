/*
 * Checks a queue that keeps tagged items for reuse and passes those that have grown too old to a
 * handler. Time comes from a manual clock, so item ages and timer ticks are exact and no test has
 * to sleep. An item leaves through Pop, a timer tick, Expire or one of the clearing calls. The
 * fixture's handler collects the items that were not reused, and their order, together with the
 * statistics text, shows which way each one went.
 */
#include "foundation/threads/StdAgingQueue.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/tests/ThreadTestSupport.h"

#include <gmock/gmock.h>

using namespace bcv;
using ::testing::ElementsAre;

namespace {

class StdAgingQueueTest : public bcv::test::ThreadTest
{
protected:
    TStdManualClock Clock;
    std::vector<QString> Expired;
    // Captures this, so a queue with this handler must not outlive the fixture; the queues are
    // locals of the test bodies and go first.
    TStdAgingQueue<QString>::TOnExpireEvent OnExpire = [this](const QString &AItem) { Expired.push_back(AItem); };
};

TEST_F(StdAgingQueueTest, PopTakesTheOldestMatchingItemWithoutFifo)
{
    TStdAgingQueue<QString> queue(1000, false, OnExpire, &Clock);
    QString item;
    EXPECT_FALSE(queue.Pop(item, 1));
    EXPECT_EQ(queue.GetUsageStatistics(), QStringLiteral("Reused = 0, Expired = 0, Total = 0, Max = 0"));

    queue.Push(QStringLiteral("first"), 1);
    queue.Push(QStringLiteral("second"), 2);
    queue.Push(QStringLiteral("third"), 1);
    ASSERT_TRUE(queue.Pop(item, 1));
    EXPECT_EQ(item, QStringLiteral("first"));
    // The item with tag 2 lies in between and is passed over, because only tag 1 matches.
    ASSERT_TRUE(queue.Pop(item, 1));
    EXPECT_EQ(item, QStringLiteral("third"));
    EXPECT_FALSE(queue.Pop(item, 3));
    // Total counts the items pushed and does not fall with the two pops; Max stays at 3, the most
    // held at once.
    EXPECT_EQ(queue.GetUsageStatistics(), QStringLiteral("Reused = 2, Expired = 0, Total = 3, Max = 3"));
}

TEST_F(StdAgingQueueTest, PopTakesTheNewestItemWithFifo)
{
    TStdAgingQueue<QString> queue(1000, true, OnExpire, &Clock);
    queue.Push(QStringLiteral("A"), 0);
    queue.Push(QStringLiteral("B"), 0);
    QString item;
    ASSERT_TRUE(queue.Pop(item, 0));
    EXPECT_EQ(item, QStringLiteral("B"));
}

TEST_F(StdAgingQueueTest, ExpiredItemsMetByPopGoToTheHandlerInsteadOfBeingReused)
{
    TStdAgingQueue<QString> queue(1000, false, OnExpire, &Clock); // its timer ticks at 1000, 2000, ...
    Clock.Advance(500);
    queue.Push(QStringLiteral("old"), 1);
    Clock.Advance(600); // the tick at 1000 found it 500 ms old
    queue.Push(QStringLiteral("young"), 1);
    EXPECT_TRUE(Expired.empty());
    Clock.Advance(400); // "old" is now 1000 ms old; the next tick is still ahead
    QString item;
    // The time is 1500: "old", pushed at 500, has reached exactly 1000 ms, which already counts as
    // expired. It goes to the handler and the search moves on to "young", which is 400 ms old.
    ASSERT_TRUE(queue.Pop(item, 1));
    EXPECT_EQ(item, QStringLiteral("young"));
    EXPECT_THAT(Expired, ElementsAre(QStringLiteral("old")));
    EXPECT_EQ(queue.GetUsageStatistics(), QStringLiteral("Reused = 1, Expired = 1, Total = 2, Max = 2"));

    queue.Push(QStringLiteral("x"), 1);
    Clock.SetBack(1); // a clock that went backwards makes items stale
    // The item now has a push time in the future, hence a negative age, and is handed over instead
    // of being reused.
    EXPECT_FALSE(queue.Pop(item, 1));
    EXPECT_THAT(Expired, ElementsAre(QStringLiteral("old"), QStringLiteral("x")));
}

TEST_F(StdAgingQueueTest, TheTimerRetiresItemsOldestFirst)
{
    TStdAgingQueue<QString> queue(1000, false, OnExpire, &Clock);
    queue.Push(QStringLiteral("a"), 1);
    Clock.Advance(500);
    queue.Push(QStringLiteral("b"), 2);
    Clock.Advance(500); // tick at 1000: only "a" has reached the expiry
    EXPECT_THAT(Expired, ElementsAre(QStringLiteral("a")));
    // The tick at 2000 finds "b", pushed at 500, 1500 ms old.
    Clock.Advance(1000);
    EXPECT_THAT(Expired, ElementsAre(QStringLiteral("a"), QStringLiteral("b")));
}

TEST_F(StdAgingQueueTest, ExpireStopsAtTheFirstUnexpiredFrontItem)
{
    TStdAgingQueue<QString> queue(1000, true, OnExpire, &Clock);
    queue.Push(QStringLiteral("older"), 0);
    Clock.Advance(600);
    queue.Push(QStringLiteral("newer"), 0); // FIFO: at the front
    Clock.Advance(500); // older is 1100 ms old but behind a 500-ms-old front item
    queue.Expire();
    // The tick at 1000 and this call both stop at "newer", then 400 and 500 ms old, so "older"
    // stays although its own time is up.
    EXPECT_TRUE(Expired.empty());
    EXPECT_EQ(queue.GetCount(), 2);
    Clock.Advance(500);
    // At 1600 "newer" is 1000 ms old and no longer shields "older" at 1600 ms; they leave from the
    // front, so the newer one goes first.
    queue.Expire();
    EXPECT_THAT(Expired, ElementsAre(QStringLiteral("newer"), QStringLiteral("older")));
}

TEST_F(StdAgingQueueTest, ClearAllTaggedRemovesTheTagAndExpiredItemsOnly)
{
    TStdAgingQueue<QString> queue(1000, false, OnExpire, &Clock);
    Clock.Advance(500);
    queue.Push(QStringLiteral("stale"), 1);
    Clock.Advance(600);
    queue.Push(QStringLiteral("a"), 1);
    queue.Push(QStringLiteral("b"), 2);
    Clock.Advance(400); // "stale" has reached the expiry, the next tick is ahead
    // No item carries tag 7, yet the call still retires "stale", 1000 ms old at 1500; the other
    // two are only 400 ms old.
    queue.ClearAllTagged(7);
    EXPECT_THAT(Expired, ElementsAre(QStringLiteral("stale")));
    queue.ClearAllTagged(2);
    EXPECT_THAT(Expired, ElementsAre(QStringLiteral("stale"), QStringLiteral("b")));
    EXPECT_EQ(queue.GetCount(), 1);
}

TEST_F(StdAgingQueueTest, ClearHandsOverEverythingAndZeroesTheStatistics)
{
    TStdAgingQueue<QString> queue(1000, false, OnExpire, &Clock);
    queue.Push(QStringLiteral("x"), 1);
    queue.Push(QStringLiteral("y"), 2);
    queue.Clear();
    EXPECT_THAT(Expired, ElementsAre(QStringLiteral("x"), QStringLiteral("y")));
    // Unlike an expiry, which adds to the Expired figure, clearing leaves no trace of the two
    // items in the statistics.
    EXPECT_EQ(queue.GetUsageStatistics(), QStringLiteral("Reused = 0, Expired = 0, Total = 0, Max = 0"));
}

TEST_F(StdAgingQueueTest, TheHandlerRunsOutsideTheLockAndAFailureLosesNoItem)
{
    // Filled in once the queue exists. The handler uses it, so no item may be pushed before that.
    TStdAgingQueue<QString> *self = nullptr;
    std::vector<QString> seen;
    TStdAgingQueue<QString> queue(
        1000, false,
        [&](const QString &AItem) {
            seen.push_back(AItem + QString::number(self->GetCount())); // re-entry must not deadlock
            if (AItem == QLatin1String("bad"))
                throw Exception(QStringLiteral("cannot release"));
        },
        &Clock);
    self = &queue;
    queue.Push(QStringLiteral("bad"), 1);
    queue.Push(QStringLiteral("good"), 1);
    // The exception for "bad" does not stop the hand-over: "good" still reaches the handler before
    // Clear lets the exception out. The 0 in "bad0" and "good0" is the count seen by the handler,
    // so both items had left the queue before it ran.
    EXPECT_THROW(queue.Clear(), Exception);
    EXPECT_THAT(seen, ElementsAre(QStringLiteral("bad0"), QStringLiteral("good0")));
}

} // namespace
