// Delivery of changes made on this workstation, without a database: framing per listener and entity
// type, coalescing of queued changes, who receives what, and the broadcaster's hand-over to the main
// thread.
#include "datacache/tests/DataCacheTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Puts changes into the monitor's queue with Fire and compares what recording listeners get from
// it. Delivery takes one of two routes: Deliver empties the queue on the test's own thread, so the
// result is there when it returns, while the broadcaster thread hands over only when the test
// serves the event loop. Changes are framed by a start and a finish call per entity type, so a
// single change makes three calls. Broadcasting has to be started before a test queues anything
// and finished before the factory is destroyed.
class MonitorDelivery : public ThreadTest
{
protected:
    void SetUp() override
    {
        ThreadTest::SetUp();
        // The factory receives the address of FSettings, which is declared before it and so is
        // destroyed after it.
        FFactory = std::make_unique<TDBC_Factory>(&FSettings, 205);
        FNotes = FFactory->GetDBC<TDBC_TestNotes>();
        FAccounts = FFactory->GetDBC<TDBC_TestCalendarAccounts>();
        // Not connected: schema version 0, so the monitor delivers local changes only.
        Monitor().StartBroadcasting();
        Monitor().StartPolling();
    }
    void TearDown() override
    {
        // The broadcaster is stopped while the factory it works for still exists. FNotes and
        // FAccounts must not be used after the reset.
        Monitor().FinishBroadcasting();
        FFactory.reset();
        ThreadTest::TearDown();
    }

    TDBC_Monitor &Monitor() { return *FFactory->DBC_Monitor(); }

    /// Queues a local change of a note (text in the row) or of an account, as a write would.
    void Fire(TDBC_Base *AController, TDBC_TransactionType AType, qint64 AId, const QString &AText = QString(),
        qint64 ADbcmtId = 0, void *ABroadcaster = nullptr)
    {
        // The record lives only until this function returns, although delivery comes later; the
        // tests still expect its text.
        std::unique_ptr<TDBC_Record> record = AController->CreateDatabaseRecord();
        record->SetIdentityValue(AId);
        SetText(*record, AText);
        // Without an explicit broadcaster the test object stands in, so such changes count as
        // coming from one source and can merge. An ADbcmtId of 0 means that the change has no
        // change id.
        Monitor().FireDBCMT(AController->EntityType(), AId, AType, ABroadcaster ? ABroadcaster : this, record.get(),
            AController, false, ADbcmtId);
    }

    /// Delivers on this thread, as the main thread's WakeUpBroadcasting does.
    void Deliver() { Monitor().WakeUpBroadcasting(); }

    // Declared first, so the registrations exist before the factory is made and are dropped after
    // it is gone.
    TTestRegistrations FRegistrations;
    TSQL_DatabaseConnectionSettings FSettings;
    std::unique_ptr<TDBC_Factory> FFactory;
    TDBC_Base *FNotes = nullptr;
    TDBC_Base *FAccounts = nullptr;
};

TEST_F(MonitorDelivery, FramesEachListenersChangesPerEntityTypeAndDeliversInQueueOrder)
{
    TRecordingListener both, notesOnly;
    FFactory->Subscribe(both.Listener(), Mask({etNote, etCalendarAccount}));
    FFactory->Subscribe(notesOnly.Listener(), Mask({etNote}));
    Fire(FNotes, ttInsert, 1, QStringLiteral("a"));
    Fire(FAccounts, ttInsert, 7, QStringLiteral("x"));
    Fire(FNotes, ttDelete, 2);
    Deliver();
    // A type's start comes right before its first change and its finish only at the end of the
    // delivery. The note batch therefore stays open while the account's insert passes through, and
    // the finishes follow the order of the starts.
    EXPECT_EQ(both.Lines(),
        (QStringList {QStringLiteral("start Note"), QStringLiteral("insert Note 1 a"),
            QStringLiteral("start CalendarAccount"), QStringLiteral("insert CalendarAccount 7 x"),
            QStringLiteral("delete Note 2"), QStringLiteral("finish Note"), QStringLiteral("finish CalendarAccount")}));
    EXPECT_EQ(notesOnly.Lines(),
        (QStringList {QStringLiteral("start Note"), QStringLiteral("insert Note 1 a"), QStringLiteral("delete Note 2"),
            QStringLiteral("finish Note")}));
    EXPECT_EQ(Monitor().Transactions().GetCount(), 0);
}

TEST_F(MonitorDelivery, CoalescesQueuedLocalChangesOfOneRow)
{
    struct TCase {
        const char *Name;
        std::function<void()> Queue;
        QStringList Expected;
    };
    // Only its address matters, as a second broadcaster different from the test object.
    int other = 0;
    const std::vector<TCase> cases = {
        {"an insert and its update: one insert with the later state",
            [this] {
                Fire(FNotes, ttInsert, 5, QStringLiteral("first"));
                Fire(FNotes, ttUpdate, 5, QStringLiteral("second"));
            },
            {QStringLiteral("insert Note 5 second")}},
        {"two updates: only the second",
            [this] {
                // Neither update has a change id and both share a broadcaster, so the first is
                // dropped in favour of the second.
                Fire(FNotes, ttUpdate, 5, QStringLiteral("first"));
                Fire(FNotes, ttUpdate, 5, QStringLiteral("second"));
            },
            {QStringLiteral("update Note 5 second")}},
        {"an insert without change id and an update with one: both",
            [this] {
                // The ids differ, 0 against 77, and that alone keeps two changes apart that would
                // otherwise merge as in the first case.
                Fire(FNotes, ttInsert, 5, QStringLiteral("first"));
                Fire(FNotes, ttUpdate, 5, QStringLiteral("second"), 77);
            },
            {QStringLiteral("insert Note 5 first"), QStringLiteral("update Note 5 second")}},
        {"updates from different broadcasters: both",
            [this, &other] {
                Fire(FNotes, ttUpdate, 5, QStringLiteral("first"));
                Fire(FNotes, ttUpdate, 5, QStringLiteral("second"), 0, &other);
            },
            {QStringLiteral("update Note 5 first"), QStringLiteral("update Note 5 second")}},
        {"an update followed by a delete: both",
            [this] {
                Fire(FNotes, ttUpdate, 5, QStringLiteral("first"));
                Fire(FNotes, ttDelete, 5);
            },
            {QStringLiteral("update Note 5 first"), QStringLiteral("delete Note 5")}},
        {"the first later change of the row decides: a delete in between keeps the update",
            [this] {
                // Looking ahead from the first update, the next change of note 5 is the delete,
                // which does not absorb it. The third change is not considered, so all three are
                // delivered.
                Fire(FNotes, ttUpdate, 5, QStringLiteral("first"));
                Fire(FNotes, ttDelete, 5);
                Fire(FNotes, ttUpdate, 5, QStringLiteral("third"));
            },
            {QStringLiteral("update Note 5 first"), QStringLiteral("delete Note 5"),
                QStringLiteral("update Note 5 third")}},
    };
    for (const TCase &c : cases) {
        // A new listener for each case starts with no lines and no version of note 5 from the case
        // before.
        TRecordingListener listener;
        FFactory->Subscribe(listener.Listener(), Mask({etNote}));
        c.Queue();
        Deliver();
        QStringList expected = c.Expected;
        expected.prepend(QStringLiteral("start Note"));
        expected.append(QStringLiteral("finish Note"));
        EXPECT_EQ(listener.Lines(), expected) << c.Name;
        // The listener is destroyed at the end of this round, so it has to be unsubscribed before
        // the next delivery.
        FFactory->Unsubscribe(&listener);
    }
}

TEST_F(MonitorDelivery, ReachesOnlyListenersOfTheTypeThatLackTheVersion)
{
    TRecordingListener empty, notes, late;
    FFactory->Subscribe(empty.Listener(), T128BitMask());
    FFactory->Subscribe(notes.Listener(), Mask({etNote}));
    Fire(FNotes, ttUpdate, 3, QStringLiteral("v10"), 10);
    Fire(FAccounts, ttUpdate, 4);
    Deliver();
    EXPECT_TRUE(empty.Lines().isEmpty()) << "an empty mask receives nothing, not even batches";
    EXPECT_EQ(notes.Lines(),
        (QStringList {
            QStringLiteral("start Note"), QStringLiteral("update Note 3 v10"), QStringLiteral("finish Note")}));

    // The delivered version is recorded: the same version again reaches only a listener that lacks it.
    FFactory->Subscribe(late.Listener(), Mask({etNote}));
    // Clears the recorded lines but not the monitor's knowledge that this listener has version 10.
    notes.Clear();
    Fire(FNotes, ttUpdate, 3, QStringLiteral("v10"), 10);
    Deliver();
    EXPECT_TRUE(notes.Lines().isEmpty());
    EXPECT_EQ(late.Lines(),
        (QStringList {
            QStringLiteral("start Note"), QStringLiteral("update Note 3 v10"), QStringLiteral("finish Note")}));
    // Version 9 is below the 10 both listeners have by now.
    Fire(FNotes, ttUpdate, 3, QStringLiteral("v9"), 9);
    Deliver();
    // Notes was cleared and stays at 0, and late keeps the 3 calls of its only batch.
    EXPECT_EQ(notes.Count() + late.Count(), 3) << "an older version reaches nobody";
}

TEST_F(MonitorDelivery, ServesFurtherEntityTypesOfARepeatedSubscriptionAtOnce)
{
    TRecordingListener listener;
    FFactory->Subscribe(listener.Listener(), Mask({etNote}));
    // The second call adds a type to the existing subscription and does not replace or double it;
    // one start and one finish below show that the listener is called once per change.
    FFactory->Subscribe(listener.Listener(), Mask({etCalendarAccount}));
    Fire(FAccounts, ttInsert, 8, QStringLiteral("x"));
    Deliver();
    EXPECT_EQ(listener.Lines(),
        (QStringList {QStringLiteral("start CalendarAccount"), QStringLiteral("insert CalendarAccount 8 x"),
            QStringLiteral("finish CalendarAccount")}));
}

TEST_F(MonitorDelivery, AFailingListenerLosesOnlyItsCallAndALeavingOneGetsNothingMore)
{
    TLogCapture log;
    TRecordingListener failing, leaving, staying;
    // Throws on both inserts, so delivery has to survive the error more than once.
    failing.OnCall = [](const TDBC_MonitorTransaction &AMt) {
        if (AMt.TransactionType == ttInsert)
            throw Exception(QStringLiteral("listener broke"));
    };
    leaving.OnCall = [&](const TDBC_MonitorTransaction &AMt) {
        if (AMt.TransactionType == ttInsert)
            FFactory->Unsubscribe(&leaving);
    };
    const T128BitMask notes = Mask({etNote});
    // The failing listener subscribes first, so that an escaping exception would be likely to cost
    // the others their calls.
    FFactory->Subscribe(failing.Listener(), notes);
    FFactory->Subscribe(leaving.Listener(), notes);
    FFactory->Subscribe(staying.Listener(), notes);
    Fire(FNotes, ttInsert, 1, QStringLiteral("a"));
    Fire(FNotes, ttInsert, 2, QStringLiteral("b"));
    Deliver();
    const QStringList all = {QStringLiteral("start Note"), QStringLiteral("insert Note 1 a"),
        QStringLiteral("insert Note 2 b"), QStringLiteral("finish Note")};
    EXPECT_EQ(failing.Lines(), all);
    EXPECT_EQ(staying.Lines(), all);
    // It leaves during the first insert and gets no finish either, so a listener that unsubscribes
    // in the middle of a batch must not wait for one.
    EXPECT_EQ(leaving.Lines(), (QStringList {QStringLiteral("start Note"), QStringLiteral("insert Note 1 a")}));
    EXPECT_TRUE(log.Messages().join(QLatin1Char('\n')).contains(QStringLiteral("listener broke")));
}

TEST_F(MonitorDelivery, AListenerThatWakesTheBroadcasterDuringDeliveryStartsNoNestedDelivery)
{
    TRecordingListener listener;
    listener.OnCall = [&](const TDBC_MonitorTransaction &AMt) {
        // Limited to the insert of note 1, so the delete queued here does not trigger the same
        // code again.
        if (AMt.TransactionType == ttInsert && AMt.EntityID == 1) {
            Fire(FNotes, ttDelete, 2);
            // Both calls below must return without delivering, although a change is waiting. A
            // nested delivery would raise the count before this listener has finished its current
            // call.
            const int before = listener.Count();
            Monitor().WakeUpBroadcasting();
            Monitor().WaitFor();
            EXPECT_EQ(listener.Count(), before) << "no nested delivery";
        }
    };
    FFactory->Subscribe(listener.Listener(), Mask({etNote}));
    Fire(FNotes, ttInsert, 1, QStringLiteral("a"));
    Deliver();
    // The delete joins the batch that is still open, so no second start appears.
    EXPECT_EQ(listener.Lines(),
        (QStringList {QStringLiteral("start Note"), QStringLiteral("insert Note 1 a"), QStringLiteral("delete Note 2"),
            QStringLiteral("finish Note")}))
        << "the change queued meanwhile is delivered in the same call";
}

TEST_F(MonitorDelivery, TheBroadcasterHandsChangesToTheMainThreadUnlessAWorkflowMutexIsHeld)
{
    TRecordingListener listener;
    FFactory->Subscribe(listener.Listener(), Mask({etNote}));
    // The mutex is held for as long as this pointer lives, and resetting it is what lets the
    // broadcaster go on.
    std::shared_ptr<IAtomicMutex> workflow = FFactory->GetWorkFlowAtomicMutex();
    Fire(FNotes, ttInsert, 1, QStringLiteral("a"));
    // Serving the event loop for 300 ms gives a wrong hand-over the chance to show itself.
    EXPECT_FALSE(RunEventLoopUntil([&] { return listener.Count() > 0; }, 300)) << "held back while the mutex is held";
    workflow.reset();
    EXPECT_TRUE(RunEventLoopUntil([&] { return listener.Count() == 3; }));
    // The recorded transactions outlive the delivery and must not point to a record. The text is
    // still known because it was noted during the call.
    for (const TDBC_MonitorTransaction &mt : listener.Transactions())
        EXPECT_EQ(mt.DatabaseRecord, nullptr);
    EXPECT_EQ(listener.Lines().at(1), QStringLiteral("insert Note 1 a"));

    // Waking from another thread only signals the broadcaster.
    TStdThreadPool pool(FFactory->Synchronizer());
    Fire(FNotes, ttUpdate, 1, QStringLiteral("b"));
    StartWorker(pool, [&](TLambdaThread *) { Monitor().WakeUpBroadcasting(); });
    // Holds however far the worker has got, since the main thread has not served its event loop
    // since the change was queued.
    EXPECT_EQ(listener.Count(), 3) << "nothing delivered on the worker";
    EXPECT_TRUE(RunEventLoopUntil([&] { return listener.Count() == 6; }));
    // The worker uses objects of this test through references, so it has to end before they go out
    // of scope.
    pool.WaitForThreads();
}

TEST_F(MonitorDelivery, FinishingBroadcastingFreesTheQueueAndWaitForDeliversWhatIsQueued)
{
    TRecordingListener listener;
    FFactory->Subscribe(listener.Listener(), Mask({etNote}));
    std::shared_ptr<IAtomicMutex> workflow = FFactory->GetWorkFlowAtomicMutex(); // keeps the broadcaster idle
    Fire(FNotes, ttInsert, 1);
    // Note 1 is still in the queue here because the held mutex kept it from being delivered.
    Monitor().FinishBroadcasting();
    workflow.reset();
    EXPECT_EQ(Monitor().Transactions().GetCount(), 0) << "finishing frees the queue";
    Monitor().StartBroadcasting();
    Fire(FNotes, ttInsert, 2);
    // WaitFor delivers on the calling thread, so the lines can be compared at once without serving
    // the event loop.
    EXPECT_TRUE(Monitor().WaitFor()) << "queued work is reported and delivered";
    // Index 1 is the first change after the start. Had the freed insert survived, note 1 would
    // stand here.
    EXPECT_EQ(listener.Lines().value(1), QStringLiteral("insert Note 2"));
    // With an empty queue there is nothing to report, so the result is false.
    EXPECT_FALSE(Monitor().WaitFor());
}

} // namespace
