/*
 * Exercises events, the periodic timer, multicast events, notify handlers and the interlocked
 * operations. Tests that need a second thread start it with a short sleep, so that the wait is
 * normally under way when the signal comes, and use long time-outs only as an upper limit. Timer
 * arithmetic runs on a manual clock, which makes tick counts exact; one test uses the real event
 * loop. Threads are joined before the locals they capture by reference go away.
 */
#include "foundation/core/Exception.h"
#include "foundation/threads/Interlocked.h"
#include "foundation/threads/NotifyEventHandler.h"
#include "foundation/threads/StdClock.h"
#include "foundation/threads/StdEvent.h"
#include "foundation/threads/StdMulticastEvent.h"
#include "foundation/threads/StdWinTimer.h"
#include "foundation/threads/tests/ThreadTestSupport.h"

#include <QPointer>
#include <gmock/gmock.h>
#include <thread>

using namespace bcv;
using bcv::test::ThreadTest;
using ::testing::ElementsAre;

namespace {

// A manual event passes wait after wait until ResetEvent, whereas a successful wait on an
// automatic one takes the signal, so the second wait fails.
TEST(StdEventTest, ManualEventStaysSignalledAutoEventLetsOneWaitThrough)
{
    TStdEvent manual(true, false);
    EXPECT_FALSE(manual.WaitFor(0));
    manual.SetEvent();
    EXPECT_TRUE(manual.WaitFor(0));
    EXPECT_TRUE(manual.WaitFor(0));
    manual.ResetEvent();
    EXPECT_FALSE(manual.IsSet());

    TStdEvent automatic(false, true);
    EXPECT_TRUE(automatic.IsSet()); // a peek does not consume
    EXPECT_TRUE(automatic.WaitFor(0));
    EXPECT_FALSE(automatic.WaitFor(0));
}

TEST(StdEventTest, WaitWakesWhenAnotherThreadSignals)
{
    TStdEvent event(false, false);
    std::thread setter([&] {
        SleepMsecs(20);
        event.SetEvent();
    });
    // Passes in either order of the threads: a signal set before the wait begins stays until a
    // wait consumes it.
    EXPECT_TRUE(event.WaitFor(10000));
    setter.join();
}

TEST(StdEventTest, WaitForAnyReturnsTheFirstSignalledAndConsumesOnlyIt)
{
    TStdEvent a(false, false), b(false, true), c(false, true);
    // Both b and c are signalled; the lower index wins and only b loses its signal.
    EXPECT_EQ(TStdEvent::WaitForAny({&a, &b, &c}, 0), 1);
    EXPECT_FALSE(b.IsSet());
    EXPECT_TRUE(c.IsSet());
    // Clears the last remaining signal so that the next wait has to time out and return -1.
    c.ResetEvent();
    EXPECT_EQ(TStdEvent::WaitForAny({&a, &b, &c}, 5), -1);

    std::thread setter([&] {
        SleepMsecs(20);
        c.SetEvent();
    });
    EXPECT_EQ(TStdEvent::WaitForAny({&a, &b, &c}, 10000), 2);
    setter.join();
}

TEST(StdEventTest, WaitForAllNeedsEveryEventAtOnceAndConsumesAutoEventsOnlyThen)
{
    TStdEvent manual(true, true), automatic(false, true), missing(true, false);
    // The unsignalled third event makes the wait fail; taking the automatic event's signal before
    // all are ready would lose it for the wait that follows.
    EXPECT_FALSE(TStdEvent::WaitForAll({&manual, &automatic, &missing}, 5));
    EXPECT_TRUE(automatic.IsSet()) << "a failed wait-all must not consume";

    std::thread setter([&] {
        SleepMsecs(20);
        missing.SetEvent();
    });
    EXPECT_TRUE(TStdEvent::WaitForAll({&manual, &automatic, &missing}, 10000));
    setter.join();
    EXPECT_FALSE(automatic.IsSet());
    EXPECT_TRUE(manual.IsSet());
}

// One SetEvent may let a single waiter through; the other three run into their 300 ms time-out.
// The counter is atomic because the waiters would increment it concurrently if more than one got
// through.
TEST(StdEventTest, AutoEventReleasesExactlyOneOfManyWaiters)
{
    TStdEvent event(false, false);
    std::atomic<int> released {0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (event.WaitFor(300))
                ++released;
        });
    SleepMsecs(20);
    event.SetEvent();
    for (auto &t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 1);
}

class StdWinTimerTest : public ThreadTest
{
};

// On the manual clock the restart happens at 90 ms, so the first tick is due at 140, not at 100.
// Advancing to 130 gives none and to 140 gives one; the next 100 ms bring the ticks at 190 and
// 240, three in all.
TEST_F(StdWinTimerTest, StartRestartsWithTheNewIntervalAndStopIsHarmlessTwice)
{
    TStdManualClock clock;
    int ticks = 0;
    TStdWinTimer timer([&] { ++ticks; }, &clock);
    EXPECT_FALSE(timer.IsRunning());
    timer.Start(100);
    clock.Advance(90);
    timer.Start(50); // restarts: the next tick is 50 ms from now
    clock.Advance(40);
    EXPECT_EQ(ticks, 0);
    clock.Advance(10);
    EXPECT_EQ(ticks, 1);
    clock.Advance(100);
    EXPECT_EQ(ticks, 3);
    timer.Stop();
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    clock.Advance(1000);
    EXPECT_EQ(ticks, 3);
    // Stop must also detach the timer from the clock, not merely silence it.
    EXPECT_EQ(clock.GetTimerCount(), 0);
}

// The first tick throws and the later ones do not. Reaching three ticks shows that an exception
// does not stop the timer, and exactly one error must have been reported.
TEST_F(StdWinTimerTest, FiresInTheEventLoopOfItsThreadAndReportsWhatTheClosureThrows)
{
    int ticks = 0;
    TStdWinTimer timer([&] {
        if (++ticks == 1)
            throw Exception(QStringLiteral("tick failed"));
    });
    timer.Start(1);
    EXPECT_TRUE(bcv::test::RunEventLoopUntil([&] { return ticks >= 3; }));
    timer.Stop();
    const QStringList errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().endsWith(QStringLiteral("tick failed")));
}

// Logs Id * 100 + value, so 107 means subscriber 1 received 7. Event is needed only by RemoveSelf.
struct Subscriber {
    std::vector<int> *Log;
    int Id;
    TStdMulticastEvent<int> *Event = nullptr;
    void OnValue(int AValue) { Log->push_back(Id * 100 + AValue); }
    void RemoveSelf(int)
    {
        // A freshly built TMethod of the same object and method compares equal to the one added,
        // so no handle has to be kept.
        Event->Remove(TMethod<int>(this, &Subscriber::RemoveSelf));
        Log->push_back(Id);
    }
};

// Adding an equal method twice lists it once, hence a count of 2 after three calls. The same
// object with a different method is not a match for Remove.
TEST(StdMulticastEventTest, AddsOnceRemovesAllEqualAndFiresInOrder)
{
    std::vector<int> log;
    Subscriber a {&log, 1}, b {&log, 2};
    TStdMulticastEvent<int> event;
    event.Add(TMethod<int>(&a, &Subscriber::OnValue));
    event.Add(TMethod<int>(&a, &Subscriber::OnValue));
    event.Add(TMethod<int>(&b, &Subscriber::OnValue));
    EXPECT_EQ(event.GetCount(), 2);
    event.Remove(TMethod<int>(&b, &Subscriber::RemoveSelf)); // not listed: nothing happens
    event.FireEvents(7);
    EXPECT_THAT(log, ElementsAre(107, 207));
    event.Remove(TMethod<int>(&a, &Subscriber::OnValue));
    EXPECT_EQ(event.GetCount(), 1);
}

// The handler leaves the list while that list is being fired, which FireEvents has to tolerate;
// the second firing finds nobody and the log keeps its single entry.
TEST(StdMulticastEventTest, AHandlerThatRemovesItselfIsNotCalledInLaterFirings)
{
    std::vector<int> log;
    TStdMulticastEvent<int> event;
    Subscriber once {&log, 5, &event};
    event.Add(TMethod<int>(&once, &Subscriber::RemoveSelf));
    event.FireEvents(1);
    event.FireEvents(2);
    EXPECT_THAT(log, ElementsAre(5));
}

TEST(StdMulticastEventTest, TwoArgumentsInsertAtTheFrontAndAnExceptionStopsTheFiring)
{
    std::vector<QString> log;
    struct Listener {
        std::vector<QString> *Log;
        QString Name;
        void On(int AInt, double ADouble)
        {
            Log->push_back(Name + QString::number(AInt) + QLatin1Char('/') + QString::number(ADouble));
        }
        void Fail(int, double) { throw Exception(QStringLiteral("handler failed")); }
    } first {&log, QStringLiteral("first")}, second {&log, QStringLiteral("second")};
    TStdMulticastEvent<int, double> event;
    event.Append(TMethod<int, double>(&second, &Listener::On));
    event.Insert(TMethod<int, double>(&first, &Listener::On));
    event.FireEvents(96, 1.5);
    EXPECT_THAT(log, ElementsAre(QStringLiteral("first96/1.5"), QStringLiteral("second96/1.5")));

    log.clear();
    // Fail goes in front of both listeners, so its exception leaves FireEvents before either can
    // write to the log.
    event.Insert(TMethod<int, double>(&first, &Listener::Fail));
    EXPECT_THROW(event.FireEvents(1, 2), Exception);
    EXPECT_TRUE(log.empty());
}

TEST(NotifyEventHandlerTest, CallsEveryHandlerInOrderAndGoesWithItsOwner)
{
    auto owner = std::make_unique<QObject>();
    QObject sender;
    std::vector<QString> log;
    TNotifyEvent notify = TNotifyEventHandler::Create(owner.get(), [&](QObject *ASender) {
        log.push_back(ASender == &sender ? QStringLiteral("one") : QStringLiteral("wrong sender"));
    });
    TNotifyEventHandler::Add(notify, [&](QObject *) { log.push_back(QStringLiteral("two")); });
    notify(&sender);
    EXPECT_THAT(log, ElementsAre(QStringLiteral("one"), QStringLiteral("two")));
    // Add extended the existing bridge rather than creating another, so the owner still has one
    // child.
    EXPECT_EQ(owner->children().size(), 1);

    // QPointer turns null when its object is destroyed, which shows that the bridge dies with its
    // owner.
    QPointer<QObject> bridge = owner->children().front();
    owner.reset();
    EXPECT_TRUE(bridge.isNull());
}

TEST(NotifyEventHandlerTest, AddRefusesANotifyEventItDidNotMake)
{
    // Has a handler of the right signature but is not a bridge, so Add must look at the target
    // object itself; an empty event is refused as well.
    struct NotABridge {
        void DoNotify(QObject *) { }
    } stranger;
    EXPECT_THROW(TNotifyEventHandler::Add(TNotifyEvent(&stranger, &NotABridge::DoNotify), [](QObject *) {}), Exception);
    EXPECT_THROW(TNotifyEventHandler::Add(TNotifyEvent(), [](QObject *) {}), Exception);
}

// Add, increment and decrement return the new value, while exchange returns the old one: 10 + 5
// gives 15, and storing 3 returns that 15. Four threads of 10000 increments must reach 40000; a
// lost update would leave less.
TEST(InterlockedTest, OperationsReturnTheDocumentedValueAndAreAtomic)
{
    qint32 value = 10;
    EXPECT_EQ(InterlockedAddInt(value, 5), 15);
    EXPECT_EQ(InterlockedExchangeInt(value, 3), 15);
    EXPECT_EQ(InterlockedIncrementInt(value), 4);
    EXPECT_EQ(InterlockedDecrementInt(value), 3);

    qint32 counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i)
                InterlockedIncrementInt(counter);
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
}

} // namespace
