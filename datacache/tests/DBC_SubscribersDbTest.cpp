// Requests for rows against the real server: the loaders, their framing and batches, a new load
// replacing an earlier one, values for consumers, unsubscribing by owner, and polling by schema version.
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/threads/ThreadID.h"
#include "testsupport/PrintQt.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// One connected workstation and its notes controller over four known rows. Each test sends a
// request, serves the main thread until the listener has its finish, and compares the recorded
// lines.
class Loads : public DataCacheDatabase
{
protected:
    void SetUp() override
    {
        DataCacheDatabase::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function, so it has to
        // be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Notes 1 and 2 belong to owner 5, notes 3 and 4 to owner 6, and note 3 is marked deleted.
        // The expected lists below follow from this.
        Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT, OWNER_ID, NOTE_DELETED) VALUES "
                            "(1, 'a', 5, 0), (2, 'b', 5, 0), (3, 'c', 6, 1), (4, 'd', 6, 0)"));
        FFactory = &NewWorkstation();
        FFactory->Connect();
        FNotes = FFactory->GetDBC<TDBC_TestNotes>();
    }

    /// Serves the main thread until the listener has received ttLoadFinish ACount times.
    static bool Finished(TRecordingListener &AListener, int ACount = 1)
    {
        // Counts every finish recorded since the listener was last cleared. A finish alone does
        // not mean that the request's handler has run, so tests wait for that separately.
        return RunEventLoopUntil([&] { return AListener.Lines().count(QStringLiteral("load-finish")) >= ACount; });
    }

    // Both pointers refer to objects the fixture does not free.
    TDBC_Factory *FFactory = nullptr;
    TDBC_Base *FNotes = nullptr;
};

TEST_F(Loads, AFilterLoadDeliversTheRowsNotDeletedFramedOnTheRequestingThread)
{
    TRecordingListener listener;
    QStringList done;
    bool onMainThread = true;
    // The and-assignment keeps the flag false after a single call on a wrong thread.
    listener.OnCall
        = [&](const TDBC_MonitorTransaction &) { onMainThread &= GetCurrentThreadID() == GetMainThreadID(); };
    // The handler notes the listener's last line at the moment it runs, which shows where in the
    // sequence it came.
    FNotes->SendToListener(listener.Listener(), TDBC_Base::TFilterFunction(), [&] { done << listener.Lines().last(); });
    // The start arrives during the request itself, before the event loop has run; the rows come
    // later.
    EXPECT_EQ(listener.Lines(), QStringList {QStringLiteral("load-start")}) << "sent before the request returns";
    ASSERT_TRUE(Finished(listener));
    ASSERT_TRUE(RunEventLoopUntil([&] { return !done.isEmpty(); }));
    // Note 3 is missing because it is deleted; the empty filter function holds back none of the
    // others.
    EXPECT_EQ(listener.Lines(),
        (QStringList {QStringLiteral("load-start"), QStringLiteral("item 1 a"), QStringLiteral("item 2 b"),
            QStringLiteral("item 4 d"), QStringLiteral("load-finish")}));
    EXPECT_EQ(done, QStringList {QStringLiteral("load-finish")}) << "the handler runs after ttLoadFinish";
    EXPECT_TRUE(onMainThread);
    // The start and finish carry the same listener, controller and entity type as the rows between
    // them.
    for (const TDBC_MonitorTransaction &mt : listener.Transactions()) {
        EXPECT_EQ(mt.Broadcaster, &listener);
        EXPECT_EQ(mt.FiringDBC, FNotes);
        EXPECT_EQ(mt.EntityType, etNote);
    }
    // The first wait finds the listener's entry and the second finds none, so a wait also uses the
    // entry up.
    EXPECT_TRUE(FNotes->WaitFor()) << "the listener had an entry";
    EXPECT_FALSE(FNotes->WaitFor());
}

TEST_F(Loads, SingleRowsByIdAndRowsByColumnConditions)
{
    TRecordingListener byId, missing, byOwner;
    FNotes->SendToListener(byId.Listener(), qint64(2), QStringList {QStringLiteral("NOTE_TEXT")}, {}, false);
    // No note has id 99: the listener still gets a start and a finish, with nothing between them.
    FNotes->SendToListener(missing.Listener(), qint64(99), QStringList(), {}, false);
    // The condition asks for the value 6 in the column at index 3, the owner. Unlike the filter
    // load, this one also delivers note 3, which is deleted; the descending order puts note 4
    // before it.
    FNotes->SendToListener(byOwner.Listener(), QList<TIndexedVariant> {TIndexedVariant::Create(3, Variant(qint64(6)))},
        QStringList(), QStringLiteral("NOTE_ID DESC"), {});
    ASSERT_TRUE(Finished(byId) && Finished(missing) && Finished(byOwner));
    EXPECT_EQ(byId.Lines(),
        (QStringList {QStringLiteral("load-start"), QStringLiteral("item 2 b"), QStringLiteral("load-finish")}));
    EXPECT_EQ(missing.Lines(), (QStringList {QStringLiteral("load-start"), QStringLiteral("load-finish")}));
    EXPECT_EQ(byOwner.Lines(),
        (QStringList {QStringLiteral("load-start"), QStringLiteral("item 4 d"), QStringLiteral("item 3 c"),
            QStringLiteral("load-finish")}));
}

TEST_F(Loads, ItemsByIdArriveInBatchesOfFiveHundredWithABlankItemFirst)
{
    QStringList values;
    // Ids 10 to 1209 make 1200 rows, clear of the four rows of the set-up.
    for (int id = 10; id < 1210; ++id)
        values << QStringLiteral("(%1, 't%1')").arg(id);
    Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT) VALUES ") + values.join(QLatin1Char(',')));

    // Each synchronised call delivers its rows without returning to the event loop. A marker posted from
    // inside a call runs before the next call, whose wake-up the worker posts only after this call
    // returned: the rows counted between two markers came in one call, however busy the machine is.
    int calls = 0;
    bool markerPending = false;
    std::map<int, int> callSizes;
    TRecordingListener listener;
    listener.OnCall = [&](const TDBC_MonitorTransaction &AMt) {
        // Leaves out the start, the finish and the blank item with id 0, so that only real rows
        // are counted.
        if (AMt.TransactionType != ttLoadItem || AMt.EntityID < 10)
            return;
        if (!markerPending) {
            markerPending = true;
            ++calls;
            // Queued even though it is posted from the main thread: called directly, it would
            // clear the flag at once and every row would count as a call of its own.
            QMetaObject::invokeMethod(
                qApp, [&] { markerPending = false; }, Qt::QueuedConnection);
        }
        ++callSizes[calls];
    };
    auto ids = std::make_unique<TStdUniqueIdList>(1201, true);
    // No row has id 0, yet it comes first in the result, as an item without text.
    ids->TryAdd(0);
    for (int id = 10; id < 1210; ++id)
        ids->TryAdd(id);
    FNotes->SendToListener(listener.Listener(), std::move(ids), true, QStringList(), QString(), {}, false);
    ASSERT_TRUE(Finished(listener));
    std::vector<int> sizes;
    // The map is ordered by call number, so the sizes come out in the order of the calls.
    for (const auto &[tick, size] : callSizes)
        sizes.push_back(size);
    // 1200 rows are 500 and 700: the 200 left after two full batches join the second one instead
    // of making a third.
    EXPECT_EQ(sizes, (std::vector<int> {500, 700}));
    const QStringList lines = listener.Lines();
    // 1203 lines are the start, the blank item, 1200 rows and the finish.
    ASSERT_EQ(lines.size(), 1203);
    EXPECT_EQ(lines.at(1), QStringLiteral("item 0"));
    EXPECT_EQ(lines.at(2), QStringLiteral("item 10 t10"));
    EXPECT_EQ(lines.last(), QStringLiteral("load-finish"));
}

TEST_F(Loads, ANewLoadReplacesTheListenersEarlierOneButASingleRowCancelsNothing)
{
    // One row that takes a while to come.
    TSQL_SelectQueryBuilder slow;
    // The pause runs once per row read, and the condition below allows one row, so the load takes
    // about 0.3 seconds. That leaves time to send the next request while it is still running.
    slow.SelectSQL = QStringLiteral("SELECT [NOTE_ID], [NOTE_TEXT], SLEEP(0.3) AS [PAUSE]");
    slow.FromSQL = QStringLiteral("FROM [TT_NOTES]");
    slow.WhereSQL = QStringLiteral("[NOTE_ID] = 1");
    TRecordingListener listener;
    FNotes->SendToListener(listener.Listener(), slow, nullptr, true, {});
    // Sent while the slow load is under way. Both rows must arrive, so a request for a single row
    // leaves the running load alone.
    FNotes->SendToListener(listener.Listener(), qint64(2), QStringList(), {}, true);
    FNotes->WaitForListener(listener.Listener());
    EXPECT_EQ(listener.Lines().count(QStringLiteral("item 1 a")), 1) << "the single row did not cancel the load";
    EXPECT_EQ(listener.Lines().count(QStringLiteral("item 2 b")), 1);

    // The second half compares the complete list of lines, so those of the first half have to go.
    listener.Clear();
    // The handler records a default transaction, which shows up as "unknown Unknown 0" and marks
    // its place among the lines.
    FNotes->SendToListener(
        listener.Listener(), slow, nullptr, true, [&] { listener.OnTransaction(TDBC_MonitorTransaction()); });
    // A second full load for the same listener. The first then gives no "item 1 a", but its finish
    // and its handler still come before the new start.
    FNotes->SendToListener(listener.Listener(), slow, nullptr, true, {});
    FNotes->WaitForListener(listener.Listener());
    EXPECT_EQ(listener.Lines(),
        (QStringList {QStringLiteral("load-start"), QStringLiteral("load-finish"), QStringLiteral("unknown Unknown 0"),
            QStringLiteral("load-start"), QStringLiteral("item 1 a"), QStringLiteral("load-finish")}))
        << "the first load ended, with its handler and without rows, before the second started";
}

TEST_F(Loads, AListenerFailingOnARowStillGetsTheEnd)
{
    TRecordingListener listener;
    // Throws for each row but lets the start and the finish through.
    listener.OnCall = [](const TDBC_MonitorTransaction &AMt) {
        if (AMt.TransactionType == ttLoadItem)
            throw Exception(QStringLiteral("listener broke"));
    };
    // Set up before the request, so that it catches the message of the first failing row too.
    TLogCapture log;
    FNotes->SendToListener(listener.Listener(), TDBC_Base::TFilterFunction(), {});
    ASSERT_TRUE(Finished(listener));
    // Five lines are the start, notes 1, 2 and 4, and the finish: one failing row does not stop
    // the next.
    EXPECT_EQ(listener.Lines().size(), 5);
    // One log message for each of the three rows.
    EXPECT_EQ(log.Messages().filter(QLatin1String("listener broke")).size(), 3);
}

TEST_F(Loads, AFailingLoadStillEndsForItsListenerAndIsReported)
{
    std::mutex lock;
    QStringList errors;
    // The load runs on a worker, whose errors go to this handler rather than to the caller; hence
    // the lock.
    const TThreadErrorHandler previous = SetThreadErrorHandler([&](const QString &, const QString &AMessage) {
        std::lock_guard guard(lock);
        errors << AMessage;
    });
    TSQL_SelectQueryBuilder broken;
    broken.SelectSQL = QStringLiteral("SELECT [NO_SUCH_COLUMN]");
    broken.FromSQL = QStringLiteral("FROM [TT_NOTES]");
    TRecordingListener listener;
    bool handled = false;
    FNotes->SendToListener(listener.Listener(), broken, nullptr, true, [&] { handled = true; });
    // Kept in a variable and asserted later, because a failing ASSERT here would leave the test
    // with the handler still in place.
    const bool finished = Finished(listener);
    // The finish can reach the listener before the request is completely over, so this waits for
    // the rest before the handler is taken away.
    FNotes->WaitForListener(listener.Listener());
    SetThreadErrorHandler(previous);
    ASSERT_TRUE(finished);
    EXPECT_EQ(listener.Lines(), (QStringList {QStringLiteral("load-start"), QStringLiteral("load-finish")}));
    // The last transaction is the finish, and it carries the error text. Without it a failed load
    // would look the same as an empty one.
    EXPECT_TRUE(listener.Transactions().back().LoadError.contains(QLatin1String("NO_SUCH_COLUMN")))
        << "the finish says the load failed";
    EXPECT_TRUE(handled);
    std::lock_guard guard(lock);
    EXPECT_TRUE(errors.join(QLatin1Char('\n')).contains(QLatin1String("NO_SUCH_COLUMN")))
        << errors.join(QLatin1Char('\n')).toStdString();
}

/// Receives values.
struct TValueSink {
    void OnValue(const Variant &AValue) { Values << AValue.ToString(); }
    // The consumer keeps a pointer to this sink, so the sink must outlive the request. The same
    // address identifies the request when waiting for it.
    TDBC_ValueConsumer Consumer() { return TDBC_ValueConsumer(this, &TValueSink::OnValue); }
    QStringList Values;
};

TEST_F(Loads, ConsumersGetOneValueOrNothing)
{
    TValueSink one, two, field, evaluated;
    const auto select = [](const QString &AWhere) {
        TSQL_SelectQueryBuilder builder;
        builder.SelectSQL = QStringLiteral("SELECT [NOTE_TEXT]");
        builder.FromSQL = QStringLiteral("FROM [TT_NOTES]");
        builder.WhereSQL = AWhere;
        return builder;
    };
    FNotes->SendToConsumer(one.Consumer(), select(QStringLiteral("[NOTE_ID] = 4")), {});
    // Owner 5 has two notes, so there is no single value to give and the consumer is not called.
    FNotes->SendToConsumer(two.Consumer(), select(QStringLiteral("[OWNER_ID] = 5")), {});
    auto *notes = static_cast<TDBC_TestNotes *>(FNotes);
    // Reads the text of note 2 and passes it through the function, which turns "b" into "B" before
    // the consumer sees it.
    EXPECT_TRUE(FNotes->SendToConsumer(field.Consumer(), 2, notes->IDX_NOTE_TEXT,
        [](const Variant &AValue) { return Variant(AValue.ToString().toUpper()); }));
    EXPECT_FALSE(FNotes->GetEvaluator(1, notes->IDX_OWNER_ID, {})(evaluated.Consumer()));
    // The sink named two is left out, as it gets no value and waiting for one would only run into
    // the time limit.
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return !one.Values.isEmpty() && !field.Values.isEmpty() && !evaluated.Values.isEmpty(); }));
    // Waits by the sink's address until its request is over; the short loop after it delivers a
    // value that might still be queued. Only then does an empty list mean something.
    FNotes->WaitForListener(&two);
    RunEventLoopUntil([] { return false; }, 50);
    EXPECT_EQ(one.Values, QStringList {QStringLiteral("d")});
    EXPECT_TRUE(two.Values.isEmpty()) << "two rows give nothing";
    EXPECT_EQ(field.Values, QStringList {QStringLiteral("B")});
    EXPECT_EQ(evaluated.Values, QStringList {QStringLiteral("5")});
}

TEST_F(Loads, UnsubscribingAnObjectDropsTheRequestsOfTheObjectsItOwns)
{
    TRecordingListener window, child, other;
    // Names window as the owner of child and gives no owner for other objects. The resolver is
    // shared by all controllers and uses local variables, so it is removed at the end.
    TDBC_Subscribers::SetOwnerResolver([&](const void *AObject) -> const void * {
        return AObject == &child ? static_cast<const void *>(&window) : nullptr;
    });
    for (TRecordingListener *listener : {&window, &child, &other})
        FNotes->SendToListener(listener->Listener(), qint64(1), QStringList(), {}, false);
    ASSERT_TRUE(Finished(window) && Finished(child) && Finished(other));
    // The entries stay after their loads have finished, one for each listener, until somebody
    // unsubscribes.
    EXPECT_EQ(FNotes->Subscribers()->Count(), 3);
    // Takes away two entries, window's own and that of child, which it owns. The entry of other
    // stays until its own turn.
    FFactory->Unsubscribe(&window);
    EXPECT_EQ(FNotes->Subscribers()->Count(), 1);
    FFactory->Unsubscribe(&other);
    EXPECT_EQ(FNotes->Subscribers()->Count(), 0);
    TDBC_Subscribers::SetOwnerResolver({});
}

/// A database of the given schema version.
template<int Version> class AtVersion : public DataCacheDatabase
{
protected:
    // The version is a template argument because each one needs a fixture class of its own, and a
    // test suite belongs to one class.
    int TablesVersion() const override { return Version; }
};
using At189 = AtVersion<189>;
using At190 = AtVersion<190>;

TEST_F(At189, ControllersDoNotPollADatabaseWithoutChangeLog)
{
    TDBC_Factory &factory = NewWorkstation();
    factory.Connect();
    // Connecting and fetching the controller did not start polling: version 189 has no change log
    // to read.
    EXPECT_FALSE(factory.GetDBC<TDBC_TestNotes>()->IsPolling());
    EXPECT_FALSE(factory.DBC_Monitor()->IsPolling());
    EXPECT_EQ(factory.DBC_Monitor()->PurgeOldDbcmtsFromTable(), QString());
    TRecordingListener listener;
    factory.Subscribe(listener.Listener(), Mask({etNote}));
    auto *notes = factory.GetDBC<TDBC_TestNotes>();
    std::unique_ptr<TDBC_Record> record = notes->CreateDatabaseRecord();
    // The record has to know this, because a write naming a column the table lacks would fail.
    EXPECT_EQ(record->DbcmtIdIndex(), -1) << "no change-id column below its version";
    SetText(*record, QStringLiteral("local"));
    WriteLocally(*notes, *record, ttInsert, this);
    // The change comes from the writing workstation itself and needs no log; one insert brings the
    // listener's count to three.
    EXPECT_TRUE(RunEventLoopUntil([&] { return listener.Count() == 3; })) << "local changes still flow";
}

TEST_F(At190, ControllersPollFromTheChangeLogsVersionAndRegisterOnce)
{
    TDBC_Factory &factory = NewWorkstation();
    factory.Connect();
    TDBC_Base *notes = factory.GetDBC<TDBC_TestNotes>();
    // Nothing in the test has started polling yet; at version 190 it begins by itself.
    EXPECT_TRUE(notes->IsPolling());
    EXPECT_TRUE(factory.DBC_Monitor()->IsPolling());
    // Polling is already on, so this second start must change nothing: the monitor still names the
    // same controller for notes.
    notes->StartPolling();
    EXPECT_EQ(factory.DBC_Monitor()->Subscribers().GetPollingDBC(etNote), notes);
    notes->StopPolling();
    // Stopping twice is allowed, and the monitor then has no controller registered for notes.
    notes->StopPolling();
    EXPECT_FALSE(notes->IsPolling());
    EXPECT_EQ(factory.DBC_Monitor()->Subscribers().GetPollingDBC(etNote), nullptr);
}

} // namespace
