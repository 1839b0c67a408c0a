// The change log between workstations against the real server: two factories on one database stand for
// two workstations, and a separate client process for another program writing by plain SQL.
#include "datacache/tests/DataCacheTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Writes rows through one workstation's controllers or by plain SQL, then polls the other
// workstation and checks what its recording listeners received. A write leaves a row in the DBCMT
// log, a polling cycle reads that row and the entity it names, and the main thread's event loop
// hands the result to the listeners between a start and a finish call. One change in a batch of
// its own therefore makes three calls, which is what the waits for a count of 3 rely on. A test
// has to commit its writes before it wakes polling, and to serve the event loop before it compares
// anything.
class ChangeLog : public TwoWorkstations
{
protected:
    static QString RecordingLine(const TDBC_MonitorTransaction &AMt) { return TRecordingListener::Describe(AMt); }

    /// Polls at once, a single time, and serves the main thread until the predicate holds.
    bool PollUntil(TDBC_Factory &AWorkstation, const std::function<bool()> &APredicate, int ATimeOutMsec = 15000)
    {
        // The wake-up is not repeated while waiting, so the change under test must be committed
        // before this call. A timeout shows only as a false result, which callers have to assert.
        AWorkstation.WakeUpPolling();
        return RunEventLoopUntil(APredicate, ATimeOutMsec);
    }

    // Returns the id of the new row. ABroadcaster is only an address that identifies the writer,
    // and it comes back in the Broadcaster field of the changes delivered on the writing
    // workstation.
    qint64 InsertNote(TDBC_Factory &AWorkstation, const QString &AText, void *ABroadcaster)
    {
        auto *notes = AWorkstation.GetDBC<TDBC_TestNotes>();
        std::unique_ptr<TDBC_Record> record = notes->CreateDatabaseRecord();
        SetText(*record, AText);
        return WriteLocally(*notes, *record, ttInsert, ABroadcaster);
    }
};

TEST_F(ChangeLog, ChangesOfOneWorkstationReachTheOtherInChangeIdOrderAndNeverEchoBack)
{
    TRecordingListener onA, onB;
    FA->Subscribe(onA.Listener(), Mask({etNote, etCalendarAccount}));
    FB->Subscribe(onB.Listener(), Mask({etNote, etCalendarAccount}));

    auto *notes = FB->GetDBC<TDBC_TestNotes>();
    auto *accounts = FB->GetDBC<TDBC_TestCalendarAccounts>();
    std::unique_ptr<TDBC_Record> note = notes->CreateDatabaseRecord();
    SetText(*note, QStringLiteral("first"));
    // The same record object serves the insert, the update and the delete, so all three log
    // entries name one row. The listener's address doubles as the broadcaster, by which B's own
    // changes are recognised further down.
    const qint64 noteId = WriteLocally(*notes, *note, ttInsert, &onB);
    SetText(*note, QStringLiteral("second"));
    WriteLocally(*notes, *note, ttUpdate, &onB);
    std::unique_ptr<TDBC_Record> account = accounts->CreateDatabaseRecord();
    SetText(*account, QStringLiteral("login"));
    const qint64 accountId = WriteLocally(*accounts, *account, ttInsert, &onB);
    WriteLocally(*notes, *note, ttDelete, &onB); // marks the row deleted

    // The delete is the last change written and delivery follows change ids, so its arrival means
    // the earlier ones are in too. The text leaves out the trailing note text, which is why the
    // joined lines are searched for a substring.
    const QString deleted = QStringLiteral("delete Note %1").arg(noteId);
    ASSERT_TRUE(PollUntil(*FA, [&] { return Changes(onA).join(QLatin1Char('|')).contains(deleted); }))
        << Changes(onA).join(QLatin1Char('|')).toStdString();
    qint64 previous = 0;
    // Starting at 0 and demanding a strictly greater id catches a change delivered twice as well
    // as one out of order.
    for (const TDBC_MonitorTransaction &mt : onA.Transactions()) {
        // Types above ttDelete are not row changes, for example the start and finish of a batch,
        // so the checks on id and origin do not apply to them.
        if (mt.TransactionType > ttDelete)
            continue;
        EXPECT_TRUE(mt.IsPolled);
        EXPECT_GT(mt.DbcmtID, previous) << "delivered in change-id order";
        previous = mt.DbcmtID;
        // A polled change names the controller of the workstation that received it, not the one on
        // B that wrote the row.
        EXPECT_EQ(mt.FiringDBC,
            mt.EntityType == etNote ? static_cast<void *>(FA->GetDBC<TDBC_TestNotes>())
                                    : static_cast<void *>(FA->GetDBC<TDBC_TestCalendarAccounts>()));
    }
    // Only the account line and the final line are compared, because whether the note's insert and
    // update merge depends on whether one polling cycle read both.
    EXPECT_TRUE(Changes(onA).contains(QStringLiteral("insert CalendarAccount %1 login").arg(accountId)));
    // The delete still carries the text "second" because the row is only marked and can be read
    // back.
    EXPECT_EQ(Changes(onA).last(), deleted + QStringLiteral(" second"));

    // B's own writes reach its listener from its queue only, never read back from the log.
    InsertNote(*FA, QStringLiteral("from A"), &onA);
    // A's note acts as a marker: it was logged after B's own writes, so once it has arrived,
    // polling has passed those entries and an echo of them would already be recorded.
    ASSERT_TRUE(PollUntil(*FB, [&] { return Changes(onB).join(QLatin1Char('|')).contains(QLatin1String("from A")); }));
    for (const TDBC_MonitorTransaction &mt : onB.Transactions()) {
        if (mt.TransactionType > ttDelete)
            continue;
        // The account needs the type check because notes and accounts are numbered separately, and
        // A's note may have the same id as B's account. The note id needs none, since B's only
        // account is its own change anyway.
        const bool own = mt.EntityID == noteId || (mt.EntityType == etCalendarAccount && mt.EntityID == accountId);
        EXPECT_EQ(mt.IsPolled, !own) << RecordingLine(mt).toStdString();
        // Own changes keep the address given by the writer, while polled ones carry the local
        // controller as broadcaster.
        EXPECT_EQ(mt.Broadcaster, own ? static_cast<void *>(&onB) : static_cast<void *>(FB->GetDBC<TDBC_TestNotes>()));
    }
}

TEST_F(ChangeLog, ABlockWrittenByAnotherProgramIsDeliveredFramedAndCoalesced)
{
    TRecordingListener onA;
    FA->Subscribe(onA.Listener(), Mask({etNote}));
    Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_TEXT) VALUES ('kept')"));
    // The table holds just this one row at this point, so the first value is its id.
    const QString kept = QueryColumn(QStringLiteral("SELECT NOTE_ID FROM TT_NOTES")).value(0);
    // The insert is delivered and cleared first; otherwise it could merge with the updates of the
    // same row in the block below.
    ASSERT_TRUE(PollUntil(*FA, [&] { return onA.Count() == 3; }));
    onA.Clear();

    // One transaction, so that one polling cycle reads it whole.
    RunClientProcess(QStringLiteral("START TRANSACTION;"
                                    "INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT) VALUES (1001, 'a');"
                                    "UPDATE TT_NOTES SET NOTE_TEXT = 'b' WHERE NOTE_ID = 1001;"
                                    "INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT) VALUES (1002, 'c');"
                                    "DELETE FROM TT_NOTES WHERE NOTE_ID = 1002;"
                                    "UPDATE TT_NOTES SET NOTE_TEXT = 'old' WHERE NOTE_ID = %1;"
                                    "UPDATE TT_NOTES SET NOTE_TEXT = 'gone', NOTE_DELETED = 1 WHERE NOTE_ID = %1;"
                                    "INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT) VALUES (1003, 'd');"
                                    "UPDATE TT_NOTES SET NOTE_DELETED = 1 WHERE NOTE_ID = 1003;"
                                    "COMMIT;")
                         .arg(kept));
    // Waiting for the finish call makes sure the whole batch is recorded before the exact
    // comparison.
    ASSERT_TRUE(PollUntil(*FA, [&] { return onA.Lines().contains(QStringLiteral("finish Note")); }));
    // Rows are read back after the transaction has committed, not as they were at each step. Row
    // 1002 no longer exists, so its delete has no text, while the kept row and 1003 still exist
    // with their deleted mark and show their last texts, "gone" and "d".
    EXPECT_EQ(onA.Lines(),
        (QStringList {QStringLiteral("start Note"), QStringLiteral("insert Note 1001 b"),
            QStringLiteral("delete Note 1002"), QStringLiteral("delete Note %1 gone").arg(kept),
            QStringLiteral("delete Note 1003 d"), QStringLiteral("finish Note")}))
        << "an insert and its update give one insert; a row that came and went only its delete; an update "
           "superseded by a later one is dropped; a row marked deleted is a delete";
}

TEST_F(ChangeLog, AnInsertCoalescedWithALaterUpdateReachesAListenerHoldingTheRowAsAnUpdate)
{
    // holder: B's own insert of r1 reached it. loader: subscribed after that, it loads A's r2 by id. Both
    // rows are then updated on A, so that B's next cycle reads each insert with its update.
    TRecordingListener holder, loader;
    FB->Subscribe(holder.Listener(), Mask({etNote}));
    const qint64 r1 = InsertNote(*FB, QStringLiteral("r1"), &holder);
    // Holder must have received r1 before loader subscribes, or loader would get that insert as
    // well.
    ASSERT_TRUE(RunEventLoopUntil([&] { return holder.Count() == 3; }));
    FB->Subscribe(loader.Listener(), Mask({etNote}));
    const qint64 r2 = InsertNote(*FA, QStringLiteral("r2"), &FOnA);
    // Loads r2 on B by its id before B is told to poll, so loader holds the row while its insert
    // is still waiting in the log.
    FB->GetDBC<TDBC_TestNotes>()->SendToListener(loader.Listener(), r2, {}, {}, false);
    ASSERT_TRUE(RunEventLoopUntil([&] { return loader.Lines().contains(QStringLiteral("load-finish")); }));
    // Clearing drops the recorded lines only. What each listener already holds is remembered
    // elsewhere, and that is what the rest of the test depends on.
    holder.Clear();
    loader.Clear();

    auto *notesOnA = FA->GetDBC<TDBC_TestNotes>();
    for (const auto &[id, text] : {std::pair {r1, "r1 by A"}, std::pair {r2, "r2 by A"}}) {
        std::unique_ptr<TDBC_Record> row = notesOnA->CreateDatabaseRecord();
        row->SetIdentityValue(id);
        // The row is read first, so the update changes the text of the stored row instead of
        // writing a mostly empty record over it.
        row->ExecSelect();
        SetText(*row, QLatin1String(text));
        WriteLocally(*notesOnA, *row, ttUpdate, &FOnA);
    }
    // The last change each listener received of a row.
    const auto last = [](const TRecordingListener &AListener, qint64 AID) {
        // The spaces on both sides of the id keep note 1 from matching note 11.
        const QStringList lines = Changes(AListener).filter(QStringLiteral(" Note %1 ").arg(AID));
        return lines.isEmpty() ? QString() : lines.last();
    };
    const auto done = [&](const TRecordingListener &AListener) {
        return last(AListener, r1).endsWith(QLatin1String("r1 by A"))
            && last(AListener, r2).endsWith(QLatin1String("r2 by A"));
    };
    // The wait looks at the last text of each row and not at a number of calls, because the
    // entries may be spread over more than one cycle.
    ASSERT_TRUE(PollUntil(*FB, [&] { return done(holder) && done(loader); }))
        << Changes(holder).join(QLatin1Char('|')).toStdString() << " / "
        << Changes(loader).join(QLatin1Char('|')).toStdString();
    // Only the pairs in which the listener already had the row are compared: holder with r1 and
    // loader with r2.
    EXPECT_EQ(last(holder, r1), QStringLiteral("update Note %1 r1 by A").arg(r1)) << "its own insert";
    EXPECT_EQ(last(loader, r2), QStringLiteral("update Note %1 r2 by A").arg(r2)) << "loaded before the cycle";
}

TEST_F(ChangeLog, AVersionDeliveredLocallyIsNotDeliveredAgainWhenPolledButReachesALaterListener)
{
    TRecordingListener early, late;
    FB->Subscribe(early.Listener(), Mask({etNote}));
    auto *notes = FB->GetDBC<TDBC_TestNotes>();

    // A change made outside the controller's writes and announced here with its change id, so that the
    // controller does not hold it: the row's update logged as id X, announced before it is polled.
    Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT) VALUES (7, 'seven')"));
    ASSERT_TRUE(PollUntil(*FB, [&] { return early.Count() == 3; }));
    early.Clear();
    // An id above everything logged so far makes the announcement newer than the insert just
    // delivered. If the newest entry is 12, x is 17.
    const qint64 x = QueryColumn(QStringLiteral("SELECT MAX(DBCMT_ID) FROM DBCMT")).value(0).toLongLong() + 5;
    std::unique_ptr<TDBC_Record> record = notes->CreateDatabaseRecord();
    record->SetIdentityValue(7);
    record->ExecSelect();
    // Goes straight into the local queue with id x while the log has no such entry yet, so early
    // gets the version ahead of polling.
    FB->DBC_Monitor()->FireDBCMT(etNote, 7, ttUpdate, &early, record.get(), notes, false, x);
    ASSERT_TRUE(RunEventLoopUntil([&] { return early.Count() == 3; }));
    // Subscribing between the local delivery and the polled one makes late the only listener of
    // the two that lacks version x.
    FB->Subscribe(late.Listener(), Mask({etNote}));
    // The entry is written with the explicit id x, so that polling meets exactly the version
    // announced above.
    Exec(QStringLiteral("INSERT INTO DBCMT (DBCMT_ID, DBCMT_TIMESTAMP_UTC, DBCMT_TRANSACTION_TYPE, DBCMT_ENTITY_TYPE, "
                        "DBCMT_ENTITY_ID) VALUES (%1, UTC_TIMESTAMP(), 2, %2, 7)")
             .arg(x)
             .arg(int(etNote)));
    ASSERT_TRUE(PollUntil(*FB, [&] { return late.Count() == 3; }));
    EXPECT_EQ(Changes(late), QStringList {QStringLiteral("update Note 7 seven")});
    // Still the start, update and finish of the local delivery; a second delivery would have
    // raised the count.
    EXPECT_EQ(early.Count(), 3) << "the listener that had the version";

    // A write through the controller is recorded as its own and never read back.
    early.Clear();
    late.Clear();
    const qint64 own = InsertNote(*FB, QStringLiteral("own"), &early);
    ASSERT_TRUE(RunEventLoopUntil([&] { return early.Count() == 3; }));
    // This row is logged after the own one, so its arrival shows that polling has gone past the
    // own entry without delivering it.
    Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_TEXT) VALUES ('after')"));
    // Changes are counted here instead of calls, since the two inserts come by different routes
    // and the number of frames around them is not the point.
    ASSERT_TRUE(PollUntil(*FB, [&] { return Changes(early).size() == 2; }));
    EXPECT_EQ(Changes(early).at(0), QStringLiteral("insert Note %1 own").arg(own));
    EXPECT_TRUE(Changes(early).at(1).endsWith(QLatin1String(" after")));
    // Reads as an implication: a change of the own row must not be a polled one.
    for (const TDBC_MonitorTransaction &mt : early.Transactions())
        EXPECT_TRUE(mt.EntityID != own || !mt.IsPolled);
}

TEST_F(ChangeLog, ACycleWhoseConnectionBreaksLosesNothing)
{
    TLogCapture log;
    TRecordingListener onA;
    FA->Subscribe(onA.Listener(), Mask({etCalendarAccount}));
    // The row has to exist and its insert must be out of the way, so that the later entry finds
    // something to read and is the only change left to deliver.
    Exec(QStringLiteral("INSERT INTO CAL_ACCOUNTS (CA_ID, CA_LOGIN) VALUES (42, 'before')"));
    ASSERT_TRUE(PollUntil(*FA, [&] { return onA.Count() == 3; }));
    onA.Clear();

    // The read-back of the row waits behind a table lock; the waiting connection is killed.
    std::unique_ptr<TDbConnection> locker = OtherConnection();
    // A write lock makes reads of the table by other connections wait. The log entry below goes
    // through another connection, because a session holding LOCK TABLES may use only the tables it
    // has locked.
    locker->ExecSql(QStringLiteral("LOCK TABLES CAL_ACCOUNTS WRITE"));
    Exec(QStringLiteral("INSERT INTO DBCMT (DBCMT_TIMESTAMP_UTC, DBCMT_TRANSACTION_TYPE, DBCMT_ENTITY_TYPE, "
                        "DBCMT_ENTITY_ID) VALUES (UTC_TIMESTAMP(), 2, %1, 42)")
             .arg(int(etCalendarAccount)));
    FA->WakeUpPolling();
    // The filter on the database leaves connections to other databases alone, and the filter on
    // the state keeps this query from finding itself, although its own text contains the table
    // name.
    const QString waiting = QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1' AND "
                                           "STATE = 'Waiting for table metadata lock' AND INFO LIKE '%%CAL_ACCOUNTS%%'")
                                .arg(DatabaseName());
    QStringList ids;
    // The predicate stores the ids it finds, so the connections killed below are the ones seen
    // waiting.
    ASSERT_TRUE(WaitUntil([&] { return !(ids = QueryColumn(waiting)).isEmpty(); }));
    for (const QString &id : ids)
        Exec(QStringLiteral("KILL ") + id);
    // Unlocking comes after the kill. In the other order the read could finish normally and no
    // cycle would fail.
    locker->ExecSql(QStringLiteral("UNLOCK TABLES"));

    // Polling is not woken again: the failed cycle has to be retried by itself, and a count of
    // exactly 3 means the change came once.
    ASSERT_TRUE(RunEventLoopUntil([&] { return onA.Count() == 3; }));
    EXPECT_EQ(Changes(onA), QStringList {QStringLiteral("update CalendarAccount 42 before")});
    EXPECT_TRUE(log.Messages().join(QLatin1Char('\n')).contains(QLatin1String("Reading the change log failed")));
}

TEST_F(ChangeLog, ARowThatCannotBeReadOnEveryTryIsSkippedWithALogLineAndPollingGoesOn)
{
    TLogCapture log;
    TRecordingListener onA;
    FA->Subscribe(onA.Listener(), Mask({etNote, etCalendarAccount}));
    // A missing table makes the read fail with an error on each try, unlike a missing row, which
    // is delivered as a delete.
    Exec(QStringLiteral("RENAME TABLE CAL_ACCOUNTS TO CAL_ACCOUNTS_AWAY"));
    Exec(QStringLiteral("INSERT INTO DBCMT (DBCMT_TIMESTAMP_UTC, DBCMT_TRANSACTION_TYPE, DBCMT_ENTITY_TYPE, "
                        "DBCMT_ENTITY_ID) VALUES (UTC_TIMESTAMP(), 1, %1, 5)")
             .arg(int(etCalendarAccount)));
    // One wake-up is enough, as the further tries have to follow without help from outside.
    FA->WakeUpPolling();
    const auto failures = [&] { return log.Messages().filter(QLatin1String("Reading the change log failed")).size(); };
    // The last try logs the skip before its cycle's failure.
    const auto skipped = [&] {
        return log.Messages().join(QLatin1Char('\n')).contains(QLatin1String("Skipping"))
            && failures() >= TDBC_Monitor::kMaxPollTries;
    };
    ASSERT_TRUE(RunEventLoopUntil(skipped, 20000));
    // Equality shows that the entry is not tried again once it has been skipped.
    EXPECT_EQ(failures(), TDBC_Monitor::kMaxPollTries);
    Exec(QStringLiteral("RENAME TABLE CAL_ACCOUNTS_AWAY TO CAL_ACCOUNTS"));
    Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT) VALUES (9, 'next')"));
    // The table is back by now, yet just the note arrives. The skipped entry is given up for good
    // and does not block those after it.
    ASSERT_TRUE(PollUntil(*FA, [&] { return onA.Count() == 3; }));
    EXPECT_EQ(Changes(onA), QStringList {QStringLiteral("insert Note 9 next")});
}

TEST_F(ChangeLog, AChangeIdThatCommitsAfterAHigherOneIsStillDelivered)
{
    TRecordingListener onA;
    FA->Subscribe(onA.Listener(), Mask({etNote}));
    std::unique_ptr<TDbConnection> slow = OtherConnection();
    slow->ExecSql(QStringLiteral("START TRANSACTION"));
    // Its log entry takes the lower change id but stays invisible to other connections until the
    // commit.
    slow->ExecSql(QStringLiteral("INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT) VALUES (1, 'late')"));
    Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT) VALUES (2, 'early')"));
    // Delivers the higher id while the lower one is still open, which leaves a gap that polling
    // has to remember.
    ASSERT_TRUE(PollUntil(*FA, [&] { return onA.Count() == 3; }));
    slow->ExecSql(QStringLiteral("COMMIT"));
    // Six calls are two batches of three, one before the commit and one after it.
    ASSERT_TRUE(PollUntil(*FA, [&] { return onA.Count() == 6; }));
    EXPECT_EQ(
        Changes(onA), (QStringList {QStringLiteral("insert Note 2 early"), QStringLiteral("insert Note 1 late")}));
}

/// A notes controller whose load lets another program write meanwhile.
class TDBC_NotesWrittenDuringLoad : public TDBC_TestNotes
{
public:
    using TDBC_TestNotes::TDBC_TestNotes;
    // The hook runs before the inherited load, so its write falls after loading has begun but
    // before the rows are read.
    void Load() override
    {
        if (DuringLoad)
            DuringLoad();
        TDBC_TestNotes::Load();
    }
    // Static because the factory creates the controller itself and the test has no instance to set
    // it on before loading. It outlives a test and has to be emptied again.
    static inline std::function<void()> DuringLoad;
};

TEST_F(ChangeLog, ChangesWrittenWhileTheControllersLoadAreDelivered)
{
    // The class is registered before the new workstation is made, so that its factory can create
    // this controller.
    TDBC_Factory::RegisterClass<TDBC_NotesWrittenDuringLoad>();
    TDBC_NotesWrittenDuringLoad::DuringLoad
        = [this] { Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT) VALUES (3, 'meanwhile')")); };
    TDBC_Factory &c = NewWorkstation();
    TRecordingListener listener;
    c.Subscribe(listener.Listener(), Mask({etNote}));
    c.Connect();
    // The function captures the test object and inserts a fixed id. Left in place, a later load
    // would call it again, possibly after the test object is gone.
    TDBC_NotesWrittenDuringLoad::DuringLoad = nullptr;
    ASSERT_TRUE(PollUntil(c, [&] { return listener.Count() == 3; }));
    // The change is expected although the load itself already read the row: polling has to start
    // from a position taken before the load, not after it.
    EXPECT_EQ(Changes(listener), QStringList {QStringLiteral("insert Note 3 meanwhile")});
}

TEST_F(ChangeLog, ConnectReloadAndDisconnectCyclesLeaveNoThreadBehind)
{
    // Both workstations must stop, since the thread count covers the whole process and has to
    // start from zero.
    for (TDBC_Factory *workstation : {FA, FB})
        workstation->Disconnect();
    ASSERT_TRUE(WaitUntil([] { return TStdThreadManager::GetActiveThreadCount() == 0; }))
        << TStdThreadManager::GetActiveThreadCount();
    TRecordingListener listener;
    FA->Subscribe(listener.Listener(), Mask({etNote}));
    for (int round = 1; round <= 3; ++round) {
        FA->Connect();
        FA->ReloadDBCs();
        EXPECT_TRUE(FA->GetDBC<TDBC_TestNotes>()->IsPolling());
        Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_TEXT) VALUES ('round %1')").arg(round));
        // The listener stays subscribed over all rounds, so the count adds up: 3, 6, then 9. A
        // reconnect that delivered older entries again would overshoot it.
        ASSERT_TRUE(PollUntil(*FA, [&] { return listener.Count() == 3 * round; })) << round;
        FA->Disconnect();
        EXPECT_FALSE(FA->GetDBC<TDBC_TestNotes>()->IsPolling());
        EXPECT_FALSE(FA->DBC_Monitor()->IsPolling());
        EXPECT_TRUE(WaitUntil([] { return TStdThreadManager::GetActiveThreadCount() == 0; }))
            << "round " << round << ": " << TStdThreadManager::GetActiveThreadCount() << " threads left";
    }
    EXPECT_EQ(Changes(listener).size(), 3);
    // Leaves both workstations connected, as the test found them.
    FA->Connect();
    FB->Connect();
}

TEST_F(ChangeLog, PurgeDeletesRowsOlderThanSevenDaysAndReportsFailuresAsText)
{
    TDBC_Monitor &monitor = *FA->DBC_Monitor();
    // With nothing to delete the result is an empty string, not a message about zero records.
    EXPECT_EQ(monitor.PurgeOldDbcmtsFromTable(), QString());
    // AAge goes into the SQL unquoted as an interval, such as "8 DAY", and sets how far back the
    // entry is dated.
    const auto logRow = [&](const QString &AAge) {
        Exec(QStringLiteral("INSERT INTO DBCMT (DBCMT_TIMESTAMP_UTC, DBCMT_TRANSACTION_TYPE, DBCMT_ENTITY_TYPE, "
                            "DBCMT_ENTITY_ID) VALUES (UTC_TIMESTAMP() - INTERVAL %1, 1, 34, 1)")
                 .arg(AAge));
    };
    logRow(QStringLiteral("8 DAY"));
    logRow(QStringLiteral("9 DAY"));
    logRow(QStringLiteral("6 DAY"));
    // Of the ages 8, 9 and 6 days, two lie beyond the limit. The 6-day entry stays and is the one
    // counted at the end.
    EXPECT_EQ(monitor.PurgeOldDbcmtsFromTable(), QStringLiteral("Cleaned 2 old DBCMT records."));
    logRow(QStringLiteral("30 DAY"));
    EXPECT_EQ(monitor.PurgeOldDbcmtsFromTable(), QStringLiteral("Cleaned 1 old DBCMT record."));
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM DBCMT")), QStringList {QStringLiteral("1")});
    // Both workstations stop polling before the table disappears, or their cycles would fail on it
    // as well.
    FA->DBC_Monitor()->FinishPolling();
    FB->DBC_Monitor()->FinishPolling();
    Exec(QStringLiteral("RENAME TABLE DBCMT TO DBCMT_AWAY"));
    // The database error comes back as the returned text and is not thrown to the caller.
    EXPECT_TRUE(monitor.PurgeOldDbcmtsFromTable().contains(QLatin1String("doesn't exist")));
    Exec(QStringLiteral("RENAME TABLE DBCMT_AWAY TO DBCMT"));
}

} // namespace
