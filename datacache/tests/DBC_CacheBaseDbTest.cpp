// Cached controllers against the real server: two factories on one database stand for two
// workstations, and a separate client process for another program writing by plain SQL.
#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/tests/DataCacheTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

#include <thread>
#include <type_traits>

using namespace bcv;
using namespace bcv::test;

namespace {

/// The notes, cached, with their deleted flag. The hook runs on the load thread after the rows are read.
class TCachedNotes : public TDBC_CacheBase
{
public:
    explicit TCachedNotes(TDBC_Factory *ADBC_Factory)
        : TDBC_CacheBase(
            ADBC_Factory, etNote, QStringLiteral("TT_NOTES"), QStringLiteral("NOTE_ID"), QStringLiteral("NOTE_DELETED"))
    {
        // Read once at construction, so a test has to set MinimumVersion before the controller is
        // created; a later change does not reach an existing one.
        FMinimumTablesVersionDB = MinimumVersion;
    }

    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override
    {
        // The IDX_ members passed here and to AddField receive the field positions. They start at
        // -1, and no other code in this class gives them a real position.
        auto record = std::make_unique<TDBC_CacheRecord>(this, QStringLiteral("TT_NOTES"), QStringLiteral("NOTE_ID"), 0,
            IDX_NOTE_ID, QStringLiteral("NOTE_DELETED"), false, IDX_NOTE_DELETED, 5);
        record->AddField(QStringLiteral("NOTE_TEXT"), ftWideString, Variant::Null(), IDX_NOTE_TEXT);
        record->AddField(QStringLiteral("OWNER_ID"), ftLargeint, Variant::Null(), IDX_OWNER_ID);
        record->AddField(QStringLiteral("NOTE_DBCMT_ID"), ftLargeint, Variant::Null(), IDX_NOTE_DBCMT_ID);
        // Has to follow the AddField call for NOTE_DBCMT_ID, because until then the index is still
        // -1.
        record->SetDbcmtGuidField(IDX_NOTE_DBCMT_ID);
        return record;
    }
    void Clear() override
    {
        TDBC_CacheBase::Clear();
        // Back to the unassigned state, so that a position from an earlier layout is not used
        // before the next record sets it again.
        IDX_NOTE_ID = IDX_NOTE_DELETED = IDX_NOTE_TEXT = IDX_OWNER_ID = IDX_NOTE_DBCMT_ID = -1;
    }
    void Load() override
    {
        TDBC_CacheBase::Load();
        StartPolling();
    }
    void LoadRecords(TSQL_Query &AQuery) override
    {
        TDBC_CacheBase::LoadRecords(AQuery);
        // The base has read the rows by now, so a hook that throws makes a load fail with rows
        // already in the table, and a hook that blocks keeps the load unfinished.
        if (OnLoaded)
            OnLoaded(*this);
    }

    // Static, because a test has to install it before the controller exists. It is therefore
    // shared by the controllers of every workstation, and TearDown has to clear it.
    static inline std::function<void(TCachedNotes &)> OnLoaded;
    static inline int MinimumVersion = TDBC_CacheBase::kDefaultMinimumTablesVersionDB;
    int IDX_NOTE_ID = -1, IDX_NOTE_DELETED = -1, IDX_NOTE_TEXT = -1, IDX_OWNER_ID = -1, IDX_NOTE_DBCMT_ID = -1;
};

/// The calendar accounts, cached without their deleted flag: rows are deleted for good.
class TCachedAccounts : public TDBC_CacheBase
{
public:
    explicit TCachedAccounts(TDBC_Factory *ADBC_Factory)
        : TDBC_CacheBase(
            ADBC_Factory, etCalendarAccount, QStringLiteral("CAL_ACCOUNTS"), QStringLiteral("CA_ID"), QString())
    { }

    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override
    {
        // The empty name and IDX_NONE say that this table has no deleted flag. That is why a
        // delete here removes the row, where a note would only be marked.
        auto record = std::make_unique<TDBC_CacheRecord>(
            this, QStringLiteral("CAL_ACCOUNTS"), QStringLiteral("CA_ID"), 0, IDX_CA_ID, QString(), false, IDX_NONE, 3);
        record->AddField(QStringLiteral("CA_LOGIN"), ftWideString, Variant::Null(), IDX_CA_LOGIN);
        record->AddField(QStringLiteral("CA_DBCMT_ID"), ftLargeint, Variant::Null(), IDX_CA_DBCMT_ID);
        record->SetDbcmtGuidField(IDX_CA_DBCMT_ID);
        return record;
    }
    void Load() override
    {
        TDBC_CacheBase::Load();
        StartPolling();
    }

    int IDX_CA_ID = -1, IDX_NONE = -1, IDX_CA_LOGIN = -1, IDX_CA_DBCMT_ID = -1;
};

// A holder keeps the table locked, so a copy would leave two owners of one lock. Moving hands the
// lock on and empties the source.
static_assert(!std::is_copy_constructible_v<IDBC_CacheRecord<TDBC_CacheRecord>>);
static_assert(std::is_nothrow_move_constructible_v<IDBC_CacheRecord<TDBC_CacheRecord>>);

/// Collects background failures for the length of a scope instead of failing the test.
class TErrorCapture
{
public:
    TErrorCapture()
    {
        // The handler captures this, so the object must stay where it is and outlive the work
        // whose failures it collects. The handler it replaces is kept for the destructor.
        FPrevious = SetThreadErrorHandler([this](const QString &AWhere, const QString &AMessage) {
            // Failures arrive on background threads while the test thread may be reading the list.
            std::lock_guard guard(FLock);
            FErrors << AWhere + QLatin1String(": ") + AMessage;
        });
    }
    // Puts back what was installed before, so captures have to end in the reverse order of their
    // creation, as nested scopes do.
    ~TErrorCapture() { SetThreadErrorHandler(FPrevious); }
    QStringList Errors() const
    {
        // The list is copied under the lock, so the caller can go through its result while further
        // failures come in.
        std::lock_guard guard(FLock);
        return FErrors;
    }

private:
    TThreadErrorHandler FPrevious;
    mutable std::mutex FLock;
    QStringList FErrors;
};

class CachedController : public DataCacheDatabase
{
protected:
    void SetUp() override
    {
        DataCacheDatabase::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp; without this
        // test the statements below would run without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Registrations belong to the class and not to one factory, so those of an earlier test
        // would still be there.
        TDBC_Factory::ClearRegistrations();
        TDBC_Factory::RegisterClass<TCachedNotes>();
        TDBC_Factory::RegisterClass<TCachedAccounts>();
        // Written before a workstation connects, so the first load finds them. Note 13 starts out
        // marked as deleted and has another owner than 11 and 12, which the filter tests rely on.
        Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT, OWNER_ID, NOTE_DELETED) VALUES "
                            "(11, 'n1', 7, 0), (12, 'n2', 7, 0), (13, 'n3', 8, 1)"));
        Exec(QStringLiteral("INSERT INTO CAL_ACCOUNTS (CA_ID, CA_LOGIN) VALUES (21, 'a1'), (22, 'a2')"));
    }
    void TearDown() override
    {
        DataCacheDatabase::TearDown();
        // Static members outlive the test, so both go back to their defaults for the next one.
        // Doing so after the base's tear-down leaves the hook untouched while that runs.
        TCachedNotes::OnLoaded = nullptr;
        TCachedNotes::MinimumVersion = TDBC_CacheBase::kDefaultMinimumTablesVersionDB;
    }

    TDBC_Factory &Connected()
    {
        TDBC_Factory &workstation = NewWorkstation();
        workstation.Connect();
        return workstation;
    }
    // The result is dereferenced unchecked, so the class must be among those SetUp registers.
    static TCachedNotes &Notes(TDBC_Factory &AWorkstation) { return *AWorkstation.GetDBC<TCachedNotes>(); }
    static TCachedAccounts &Accounts(TDBC_Factory &AWorkstation) { return *AWorkstation.GetDBC<TCachedAccounts>(); }

    /// The cache's rows in table order as "id text", with " deleted" for a marked row.
    static QStringList Rows(TDBC_CacheBase &ACache)
    {
        QStringList rows;
        // The walk includes rows marked as deleted. The true is for callbacks that only read; the
        // test that inserts during its walk passes false.
        ACache.Iterate(true, [&](TSQL_Record *ARecord, bool &) { rows << RowText(ARecord); });
        return rows;
    }
    static QString RowText(const TSQL_Record *ARecord)
    {
        if (!ARecord)
            return QStringLiteral("absent");
        // The field that is present tells the two tables apart, so one helper serves both caches.
        const QString text = ARecord->HasField(QStringLiteral("NOTE_TEXT"))
            ? ARecord->GetStringByName(QStringLiteral("NOTE_TEXT"))
            : ARecord->GetStringByName(QStringLiteral("CA_LOGIN"));
        QString row = QString::number(ARecord->GetIdentityValue());
        // A row whose values were emptied shows only its id, so a vanished note 13 reads "13
        // deleted" and not "13 n3 deleted".
        if (!text.isEmpty())
            row += QLatin1Char(' ') + text;
        return ARecord->GetDeletedValue() ? row + QStringLiteral(" deleted") : row;
    }
    /// The row of the id as the cache holds it now.
    static QString CachedRow(TDBC_CacheBase &ACache, qint64 AID)
    {
        // The temporary holder lives to the end of the full expression, so the text is built while
        // the table is locked, and the returned string does not refer to the row any more.
        return RowText(ACache.GetRecordHolder(AID).GetRecord());
    }
};

TEST_F(CachedController, AChangeOfAnotherWorkstationIsInTheCacheWithinOnePollBeforeTheListenersHearOfIt)
{
    TDBC_Factory &a = Connected();
    TDBC_Factory &b = Connected();
    // Besides checking the start, these reads wait for the load to end. Otherwise the load itself
    // could pick up the changes made below, and no change would be announced.
    EXPECT_EQ(Rows(Notes(a)), (QStringList {"11 n1", "12 n2", "13 n3 deleted"}));
    EXPECT_EQ(Rows(Accounts(a)), (QStringList {"21 a1", "22 a2"}));

    // What the cache holds of each changed row at the moment its listener hears of the change.
    TRecordingListener onA;
    QStringList seen;
    // Runs inside the delivery, so it records the cache as a listener finds it. Kinds beyond
    // ttDelete are left out. The cast gives both branches of the conditional the common base type,
    // which two sibling classes do not have by themselves.
    onA.OnCall = [&](const TDBC_MonitorTransaction &AMt) {
        if (AMt.TransactionType <= ttDelete)
            seen << TRecordingListener::Describe(AMt) + QStringLiteral(" | cache: ")
                    + CachedRow(
                        AMt.EntityType == etNote ? static_cast<TDBC_CacheBase &>(Notes(a)) : Accounts(a), AMt.EntityID);
    };
    a.Subscribe(onA.Listener(), Mask({etNote, etCalendarAccount}));

    // The other process knows nothing of the factories, so the changes reach this one only through
    // polling. Note 12 is removed by setting its flag and note 13 by a real DELETE; both are
    // expected as deletes but leave different rows behind.
    RunClientProcess(QStringLiteral("INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT) VALUES (14, 'n4');"
                                    "UPDATE TT_NOTES SET NOTE_TEXT = 'n1b' WHERE NOTE_ID = 11;"
                                    "UPDATE TT_NOTES SET NOTE_DELETED = 1 WHERE NOTE_ID = 12;"
                                    "DELETE FROM TT_NOTES WHERE NOTE_ID = 13;"
                                    "DELETE FROM CAL_ACCOUNTS WHERE CA_ID = 21;"));
    // And a write through a cached row of the other workstation.
    std::unique_ptr<TDBC_Record> account = Accounts(b).CreateDatabaseRecord();
    // The new row is not part of a cache yet; the insert below gives it its id and puts a copy
    // into the cache of b.
    SetText(*account, QStringLiteral("a3"));
    account->NotifyDBC_Insert(&b);
    const qint64 a3 = account->GetIdentityValue();
    // No event loop has run since the insert, so the row cannot have come from a delivered poll.
    EXPECT_EQ(CachedRow(Accounts(b), a3), QStringLiteral("%1 a3").arg(a3)) << "own write, at once";

    a.WakeUpPolling();
    // Five changes come from the client process and one from workstation b. Waiting for at least
    // six lets a surplus delivery show up in the comparison below.
    ASSERT_TRUE(RunEventLoopUntil([&] { return seen.size() >= 6; }, 15000))
        << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(seen,
        (QStringList {"insert Note 14 n4 | cache: 14 n4", "update Note 11 n1b | cache: 11 n1b",
            "delete Note 12 n2 | cache: 12 n2 deleted", "delete Note 13 | cache: 13 deleted",
            "delete CalendarAccount 21 | cache: absent",
            QStringLiteral("insert CalendarAccount %1 a3 | cache: %1 a3").arg(a3)}))
        << "a soft delete keeps the row with its values; a vanished row keeps only its identity and flag; a "
           "table without the flag loses the row and its listeners get a copy of the emptied row";
    EXPECT_EQ(Rows(Notes(a)), (QStringList {"11 n1b", "12 n2 deleted", "13 deleted", "14 n4"}));
    EXPECT_EQ(Rows(Accounts(a)), (QStringList {"22 a2", QStringLiteral("%1 a3").arg(a3)}));
}

TEST_F(CachedController, OwnWritesThroughCachedRowsShowInTheCacheAtOnce)
{
    TDBC_Factory &a = Connected();
    TCachedNotes &notes = Notes(a);
    TRecordingListener onA;
    a.Subscribe(onA.Listener(), Mask({etNote, etCalendarAccount}));

    // Insert: a copy enters the cache, the caller keeps its row.
    std::unique_ptr<TDBC_Record> inserted = notes.CreateDatabaseRecord();
    SetText(*inserted, QStringLiteral("new"));
    inserted->SetIdOrZeroByIndex(notes.IDX_OWNER_ID, 9);
    inserted->NotifyDBC_Insert(&onA);
    const qint64 id = inserted->GetIdentityValue();
    // Id 0 stands for a row without identity, and the steps below would then address no row.
    ASSERT_NE(id, 0);
    {
        // The cached row is a TDBC_CacheRecord, so asking for another type gives an empty holder
        // and not a wrongly cast pointer. The block ends the holders before the next write,
        // because a live holder keeps the table locked.
        IDBC_CacheRecord<TCachedNotes> wrongType = notes.GetRecordHolder<TCachedNotes>(id);
        EXPECT_FALSE(wrongType);
        IDBC_CacheRecord<TDBC_CacheRecord> held = notes.GetRecordHolder(id);
        ASSERT_TRUE(held);
        // Different objects, so later edits of the caller's row do not reach the cache
        // unannounced. The equal change id below shows that both stand for the same write.
        EXPECT_NE(held.GetRecord(), inserted.get());
        EXPECT_EQ(held->DbcmtId(), inserted->DbcmtId());
        EXPECT_NE(held->DbcmtId(), 0);
    }

    // Update of a copy with one modified field: only that field changes in the cache, and the copy comes
    // back complete and all modified.
    std::unique_ptr<TDBC_Record> partial = notes.CreateDatabaseRecord();
    partial->SetIdentityValue(id);
    // Must come after the identity is set and before the text is: the text is then the only field
    // marked as modified, and so the only one the update may carry over.
    partial->ResetModified();
    SetText(*partial, QStringLiteral("changed"));
    partial->NotifyDBC_Update(&onA);
    EXPECT_EQ(CachedRow(notes, id), QStringLiteral("%1 changed").arg(id));
    // The partial row never had an owner set. The 9 given at the insert has to survive in the
    // cache and then be copied back into the partial row.
    EXPECT_EQ(notes.GetRecordHolder(id)->GetIdOrZeroByIndex(notes.IDX_OWNER_ID), 9) << "kept in the cache";
    EXPECT_EQ(partial->GetIdOrZeroByIndex(notes.IDX_OWNER_ID), 9) << "filled from the cache";
    bool allModified = true;
    partial->Iterate([&](PSQL_Field AField) { allModified = allModified && AField->Modified; });
    EXPECT_TRUE(allModified);

    // Delete of a copy in a table with the flag: the cached row is marked.
    partial->NotifyDBC_Delete(&onA);
    EXPECT_EQ(CachedRow(notes, id), QStringLiteral("%1 changed deleted").arg(id));

    // Delete of the cached row itself: with the flag it stays; without, it leaves the cache and the table.
    {
        // Here the write goes through the cached object itself and not a copy, while the holder
        // keeps the table locked. The block releases it before the row is looked up again.
        IDBC_CacheRecord<TDBC_CacheRecord> held = notes.GetRecordHolder(11);
        held->NotifyDBC_Delete(&onA);
    }
    EXPECT_EQ(CachedRow(notes, 11), QStringLiteral("11 n1 deleted"));
    {
        IDBC_CacheRecord<TDBC_CacheRecord> held = Accounts(a).GetRecordHolder(21);
        held->NotifyDBC_Delete(&onA);
    }
    EXPECT_EQ(Rows(Accounts(a)), QStringList {"22 a2"});
    // The cache alone would not prove the delete, so the database table is read as well.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CA_ID FROM CAL_ACCOUNTS")), QStringList {"22"});

    // A forked insert: the cache adopts the row.
    std::unique_ptr<TDBC_Record> forked = Accounts(a).CreateDatabaseRecord();
    SetText(*forked, QStringLiteral("forked"));
    // This overload takes ownership of the row and writes in the background, so the caller must
    // not touch it afterwards. The count reaches 2 when the row joins account 22, the only one
    // left.
    TDBC_Record::NotifyDBC_Insert(std::move(forked), &onA);
    ASSERT_TRUE(RunEventLoopUntil([&] { return Accounts(a).GetRecordCount() == 2; }));
    EXPECT_TRUE(Rows(Accounts(a)).last().endsWith(QLatin1String(" forked")));

    // The row being in the cache does not mean that the listener has been called, so the
    // announcement gets its own wait.
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return Changes(onA).join(QLatin1Char('|')).contains(QLatin1String(" forked"));
    })) << Changes(onA).join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Changes(onA).first().startsWith(QStringLiteral("insert Note %1 ").arg(id)))
        << "announced as every write";
}

TEST_F(CachedController, AFailedWriteLeavesTheCacheAsItWas)
{
    TDBC_Factory &a = Connected();
    TCachedAccounts &accounts = Accounts(a);
    // Three characters still fit the existing logins "a1" and "a2" but not the 13 of "much too
    // long", so the server refuses the inserts below.
    Exec(QStringLiteral("ALTER TABLE CAL_ACCOUNTS MODIFY CA_LOGIN varchar(3)"));
    TErrorCapture errors;
    std::unique_ptr<TDBC_Record> tooLong = accounts.CreateDatabaseRecord();
    SetText(*tooLong, QStringLiteral("much too long"));
    // A direct write raises in its caller. The forked one further down has no caller left to raise
    // in, so its failure goes to the thread error handler.
    EXPECT_THROW(tooLong->NotifyDBC_Insert(&a), Exception);

    std::unique_ptr<TDBC_Record> forked = accounts.CreateDatabaseRecord();
    SetText(*forked, QStringLiteral("much too long"));
    TDBC_Record::NotifyDBC_Insert(std::move(forked), &a);
    ASSERT_TRUE(RunEventLoopUntil([&] { return errors.Errors().size() == 1; }));
    accounts.WaitFor();
    EXPECT_EQ(Rows(accounts), (QStringList {"21 a1", "22 a2"}));
}

TEST_F(CachedController, AFailedLoadIsReportedAndItsReadersGetTheErrorInsteadOfAPartialCache)
{
    // Renamed before the workstation connects, so the load query of the accounts fails at the
    // server, while the notes fail only after their rows were read.
    Exec(QStringLiteral("RENAME TABLE CAL_ACCOUNTS TO CAL_ACCOUNTS_AWAY"));
    // Rows were read, then the load failed.
    TCachedNotes::OnLoaded = [](TCachedNotes &) { throw Exception(QStringLiteral("Lost connection to the server.")); };
    // Installed before connecting, because the load can fail before the next statement here runs.
    TErrorCapture errors;
    TDBC_Factory &a = Connected();
    TCachedNotes &notes = Notes(a);
    TCachedAccounts &accounts = Accounts(a);
    const TDBC_MonitorListener none;
    TRecordingListener listener;

    // The calls are wrapped so that each can be tried by itself; one reader that fails to raise
    // does not keep the others from being tested.
    const std::vector<std::pair<const char *, std::function<void()>>> readers = {
        {"GetRecordCount", [&] { notes.GetRecordCount(); }},
        {"GetRecordHolder", [&] { notes.GetRecordHolder(11); }},
        {"Iterate", [&] { notes.Iterate(true, [](TSQL_Record *, bool &) {}); }},
        {"ForEach", [&] { notes.ForEach(TSQL_Table::fAll, [](TSQL_Record *, int, int) {}); }},
        {"SendToListener", [&] { notes.SendToListener(listener.Listener(), TDBC_Base::TFilterFunction(), {}); }},
    };
    for (const auto &[name, read] : readers) {
        try {
            read();
            ADD_FAILURE() << name << " did not raise";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(),
                QStringLiteral("The cached data of TCachedNotes could not be loaded: Lost connection to the server. "
                               "Reconnect to the database or reload the data to try again."))
                << name;
        }
    }
    // Not even the load-start was sent, so a listener is not left waiting for the end of a load
    // that cannot come.
    EXPECT_TRUE(listener.Lines().isEmpty());
    // This search gives an empty result where the readers above raise, which makes it the way to
    // see that no partial rows remain.
    EXPECT_TRUE(notes.FindRecordsWithTextFieldValue(notes.IDX_NOTE_TEXT, QStringLiteral("n1")).isEmpty())
        << "the rows read before the failure are dropped";
    EXPECT_THROW(accounts.GetRecordCount(), Exception);
    // The wording comes from the server, so only the table name is looked for, and without case
    // because servers may store names in lower case.
    EXPECT_TRUE(accounts.LoadError().contains(QLatin1String("CAL_ACCOUNTS"), Qt::CaseInsensitive))
        << accounts.LoadError().toStdString();
    const QStringList reported = errors.Errors();
    // One report per failed load: the readers that raised above did not add reports of their own.
    ASSERT_EQ(reported.size(), 2) << reported.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reported.filter(QLatin1String("Loading the cached data of TCachedNotes: Lost connection")).size() == 1);
    EXPECT_TRUE(reported.filter(QLatin1String("Loading the cached data of TCachedAccounts: ")).size() == 1);

    // The next load starts over.
    TCachedNotes::OnLoaded = nullptr;
    // Both causes have to be gone before the reload, or it would fail in the same way. The notes
    // count 3 afterwards because the marked row 13 is counted too.
    Exec(QStringLiteral("RENAME TABLE CAL_ACCOUNTS_AWAY TO CAL_ACCOUNTS"));
    a.ReloadDBCs();
    EXPECT_EQ(notes.GetRecordCount(), 3);
    EXPECT_EQ(accounts.GetRecordCount(), 2);
    EXPECT_TRUE(notes.LoadError().isEmpty());
}

TEST_F(CachedController, BelowItsMinimumSchemaVersionAControllerStaysEmpty)
{
    // Set before connecting, since the controller copies it in its constructor.
    TCachedNotes::MinimumVersion = 1001;
    TDBC_Factory &a = Connected();
    TCachedNotes &notes = Notes(a);
    EXPECT_FALSE(notes.IsSupported());
    // A load that is skipped still counts as complete; otherwise the count below would wait for it
    // and time out.
    EXPECT_TRUE(notes.IsLoadingComplete());
    EXPECT_EQ(notes.GetRecordCount(), 0);
    EXPECT_GE(notes.IDX_NOTE_TEXT, 0) << "the index fields are fixed all the same";
    EXPECT_TRUE(Accounts(a).IsSupported());
}

TEST_F(CachedController, WaitsForTheLoadAreBoundedAndTheLoadingThreadNeverWaitsForItself)
{
    TStdEvent release {true, false};
    // No count can be -1, so the value also shows whether the hook ran at all.
    std::atomic<int> countOnLoadThread {-1};
    TCachedNotes::OnLoaded = [&](TCachedNotes &ANotes) {
        // Called on the load thread while the load is unfinished. It must return at once with the
        // 3 rows already read, because waiting here would mean waiting for itself.
        countOnLoadThread = ANotes.GetRecordCount();
        // Keeps the load open until the test sets the event. The limit of 20 seconds lets the
        // thread end even when the test stops early.
        release.WaitFor(20000);
    };
    // The limit holds for every waiting thread, so the polling thread's wait before its first cycle may
    // time out too; that is reported and polling goes on.
    TErrorCapture errors;
    TDBC_Factory &a = Connected();
    TCachedNotes &notes = Notes(a);
    // A tenth of a second is far below the time the hook can hold the load, so the read below has
    // to run into the limit.
    notes.SetLoadWaitMsecs(100);
    try {
        notes.GetRecordCount();
        ADD_FAILURE() << "did not time out";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
            QStringLiteral(
                "Timed out waiting for the cached data of TCachedNotes to load. Try again in a moment; if it "
                "keeps happening, reconnect to the database."));
    }
    // The timeout ended only the wait; the load itself goes on.
    EXPECT_FALSE(notes.IsLoadingComplete());
    // Release the load first and then restore the normal limit, so that the next read has time to
    // see it finish.
    release.SetEvent();
    notes.SetLoadWaitMsecs(TDBC_CacheBase::kLoadWaitMsecs);
    EXPECT_EQ(notes.GetRecordCount(), 3);
    EXPECT_EQ(countOnLoadThread.load(), 3);
    // A polling wait that began under the short limit may still be running; disconnecting waits for the
    // polling thread, so that its report reaches the capture rather than the fixture's failure handler.
    a.Disconnect();
    // Whether the polling thread timed out depends on timing, so an empty list is fine too; only
    // the kind of error is checked.
    for (const QString &error : errors.Errors())
        EXPECT_TRUE(error.startsWith(QLatin1String("Change-log polling: Timed out waiting for the cached data")))
            << error.toStdString();
}

TEST_F(CachedController, AHolderKeepsTheTableLockedUntilItIsReleased)
{
    TDBC_Factory &a = Connected();
    TCachedNotes &notes = Notes(a);
    ASSERT_EQ(notes.GetRecordCount(), 3);
    // The thread refers to the caller's flag and to the cache, so each caller has to join it
    // before its flag goes out of scope.
    const auto countOnAnotherThread = [&](std::atomic<bool> &ADone) {
        return std::thread([&notes, &ADone] {
            notes.GetRecordCount();
            ADone = true;
        });
    };

    IDBC_CacheRecord<TDBC_CacheRecord> held = notes.GetRecordHolder(12);
    ASSERT_TRUE(held);
    // The lock moves along with the row: held is empty afterwards, and the reader started below
    // still has to wait for moved.
    IDBC_CacheRecord<TDBC_CacheRecord> moved = std::move(held);
    EXPECT_FALSE(held);
    EXPECT_EQ(RowText(moved.GetRecord()), QStringLiteral("12 n2"));
    std::atomic<bool> done {false};
    std::thread reader = countOnAnotherThread(done);
    // This wait is meant to run out: the flag must still be unset after 300 milliseconds.
    EXPECT_FALSE(WaitWithoutServing([&] { return done.load(); }, 300)) << "the reader waits for the holder";
    // Assigning an empty holder releases the lock without ending the scope, which lets the waiting
    // reader through.
    moved = {};
    EXPECT_TRUE(WaitWithoutServing([&] { return done.load(); }));
    reader.join();

    // A holder of an id that is not cached holds nothing and locks nothing.
    IDBC_CacheRecord<TDBC_CacheRecord> absent = notes.GetRecordHolder(999);
    EXPECT_FALSE(absent);
    std::atomic<bool> done2 {false};
    // The empty holder is still alive while this reader counts, so its finishing proves that no
    // lock is held.
    std::thread reader2 = countOnAnotherThread(done2);
    EXPECT_TRUE(WaitWithoutServing([&] { return done2.load(); }));
    reader2.join();
}

TEST_F(CachedController, RequestsAreAnsweredFromMemoryOnTheCallingThread)
{
    TDBC_Factory &a = Connected();
    TCachedNotes &notes = Notes(a);
    TRecordingListener listener;
    const auto ids = [](std::initializer_list<qint64> AIds) {
        auto list = std::make_unique<TStdUniqueIdList>(4, true);
        for (qint64 id : AIds)
            list->Add(id);
        return list;
    };
    // Looks only at the text, so the marked note 13 passes as well; a filter has to test the
    // deleted flag itself when it wants such rows left out.
    const auto textStartsWithN = [](TSQL_Record *ARecord) {
        return ARecord->GetStringByName(QStringLiteral("NOTE_TEXT")).startsWith(QLatin1Char('n'));
    };
    struct TCase {
        const char *Name;
        std::function<void(const TDBC_OnFinishHandler &)> Send;
        QStringList Expected; // "handler" when the finish handler runs
    };
    const TDBC_MonitorListener to = listener.Listener();
    // Two cases are easy to mix up: the unknown id 999 gives no item, while id 0 gives an item
    // without a row. An empty id list sends nothing at all and does not run the finish handler
    // either.
    const std::vector<TCase> cases = {
        {"filter, deleted rows included", [&](auto AF) { notes.SendToListener(to, textStartsWithN, AF); },
            {"load-start", "item 11 n1", "item 12 n2", "item 13 n3", "load-finish", "handler"}},
        {"one id", [&](auto AF) { notes.SendToListener(to, 12, {}, AF, false); },
            {"load-start", "item 12 n2", "load-finish", "handler"}},
        {"one id, no framing", [&](auto AF) { notes.SendToListener(to, 12, {}, AF, true); }, {"item 12 n2", "handler"}},
        {"an id not cached", [&](auto AF) { notes.SendToListener(to, 999, {}, AF, false); },
            {"load-start", "load-finish", "handler"}},
        {"id 0", [&](auto AF) { notes.SendToListener(to, 0, {}, AF, false); },
            {"load-start", "item 0", "load-finish", "handler"}},
        {"empty id list", [&](auto AF) { notes.SendToListener(to, ids({}), false, {}, {}, AF, false); }, {}},
        {"id list {0}", [&](auto AF) { notes.SendToListener(to, ids({0}), false, {}, {}, AF, false); },
            {"load-start", "item 0", "load-finish", "handler"}},
        {"ids in table order, unknown skipped",
            [&](auto AF) {
                notes.SendToListener(to, ids({13, 999, 11}), false, {}, {}, AF, false);
            },
            {"load-start", "item 11 n1", "item 13 n3", "load-finish", "handler"}},
    };
    for (const TCase &c : cases) {
        listener.Clear();
        bool handled = false;
        // The lines are compared right after the call without running an event loop, so everything
        // must have been delivered before it returned.
        c.Send([&] { handled = true; });
        QStringList lines = listener.Lines();
        // The entry is added after the listener's lines, so it tells that the handler ran but not
        // when.
        if (handled)
            lines << QStringLiteral("handler");
        EXPECT_EQ(lines, c.Expected) << c.Name;
    }
    // Items carry the row's change id and the listener as broadcaster.
    listener.Clear();
    notes.SendToListener(to, 11, {}, {}, true);
    ASSERT_EQ(listener.Transactions().size(), 1u);
    EXPECT_EQ(listener.Transactions()[0].DbcmtID, notes.GetRecordHolder(11)->DbcmtId());
    EXPECT_NE(listener.Transactions()[0].DbcmtID, 0);
    EXPECT_EQ(listener.Transactions()[0].Broadcaster, &listener);

    QStringList forEach;
    // Index and count refer to the rows that pass the filter: with note 13 left out, 11 is 0 of 2
    // and 12 is 1 of 2.
    notes.ForEach(TSQL_Table::fNonDeleted, [&](TSQL_Record *ARecord, int AIndex, int ACount) {
        forEach << QStringLiteral("%1 %2/%3").arg(ARecord->GetIdentityValue()).arg(AIndex).arg(ACount);
    });
    EXPECT_EQ(forEach, (QStringList {"11 0/2", "12 1/2"}));
    bool called = false;
    // The accounts have no deleted flag, so this filter matches no row and the callback does not
    // run.
    Accounts(a).ForEach(TSQL_Table::fDeleted, [&](TSQL_Record *, int, int) { called = true; });
    EXPECT_FALSE(called);

    struct TCounter {
        Variant Value;
        void Take(const Variant &AValue) { Value = AValue; }
    } counter;
    // The filter drops the marked note 13, which leaves 2. The comparison expects the count as a
    // 32-bit integer variant.
    notes.SendToConsumer_Counter(TDBC_ValueConsumer(&counter, &TCounter::Take),
        [](TSQL_Record *ARecord) { return !ARecord->GetDeletedValue(); });
    EXPECT_EQ(counter.Value, Variant(qint32(2)));

    // A walk that may change the table visits each row present from the start once.
    QStringList visited;
    notes.Iterate(false, [&](TSQL_Record *ARecord, bool &) {
        visited << QString::number(ARecord->GetIdentityValue());
        // The insert happens once, at the first row. The new note becomes the fourth in the cache,
        // yet the walk still ends at 13.
        if (ARecord->GetIdentityValue() == 11) {
            std::unique_ptr<TDBC_Record> added = notes.CreateDatabaseRecord();
            SetText(*added, QStringLiteral("added during the walk"));
            added->NotifyDBC_Insert(&listener);
        }
    });
    EXPECT_EQ(visited, (QStringList {"11", "12", "13"}));
    EXPECT_EQ(notes.GetRecordCount(), 4);

    // A cache table fills itself from the cache unless an order is asked for.
    TDBC_CacheTable table(
        &notes, QStringLiteral("TT_NOTES"), QStringLiteral("NOTE_ID"), QStringLiteral("NOTE_DELETED"), QString(), 0);
    // The empty order lets the cache answer. Owner 7 has notes 11 and 12, while 13 belongs to
    // owner 8.
    table.LoadTable(
        QList<TIndexedVariant> {TIndexedVariant::Create(notes.IDX_OWNER_ID, Variant(qint32(7)))}, QString(), {});
    EXPECT_EQ(table.GetAllRecordsIds(), (QList<qint64> {11, 12}));
    table.Clear();
    // The list is a temporary that lives only until the call returns. Of its ids, 999 is not
    // cached and is skipped, while 13 is found although marked, giving 2 rows.
    table.LoadTable(*ids({13, 12, 999}), QString(), {});
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_NE(table.FindRecordByEntityID(13), nullptr);
}

TEST_F(CachedController, APolledChangeIsAppliedOnlyWhenItIsNotOlderThanTheCachedRow)
{
    TDBC_Factory &a = Connected();
    TCachedNotes &notes = Notes(a);
    // The versions of the cases are set relative to the real one, so the test does not depend on
    // the change ids the server has handed out.
    const qint64 cachedVersion = notes.GetRecordHolder(11)->DbcmtId();
    ASSERT_NE(cachedVersion, 0);
    struct TCase {
        const char *Name;
        TDBC_TransactionType Type;
        qint64 EntityID;
        qint64 Version; // of the polled row; -1: no row
        bool Delivered;
        TDBC_TransactionType DeliveredAs;
        QString CachedAfter;
    };
    // The cases share one cache and build on each other: the first must leave "n1" in row 11, the
    // second replaces it at an equal version, and the third is one version newer. An insert of a
    // cached row becomes an update, and an update of an unknown row becomes an insert.
    const std::vector<TCase> cases = {
        {"older update", ttUpdate, 11, cachedVersion - 1, false, ttUpdate, "11 n1"},
        {"equal update", ttUpdate, 11, cachedVersion, true, ttUpdate, "11 polled"},
        {"insert of a cached row", ttInsert, 11, cachedVersion + 1, true, ttUpdate, "11 polled"},
        {"update of a row not cached", ttUpdate, 50, 1, true, ttInsert, "50 polled"},
        {"update without a row", ttUpdate, 12, -1, false, ttUpdate, "12 n2"},
        {"delete of a row not cached", ttDelete, 51, 1, false, ttDelete, "absent"},
        {"entity id 0", ttInsert, 0, 1, false, ttInsert, "absent"},
        {"another kind", ttLoadItem, 12, 1, false, ttLoadItem, "12 n2"},
    };
    for (const TCase &c : cases) {
        std::unique_ptr<TDBC_Record> polled = notes.CreateDatabaseRecord();
        polled->SetIdentityValue(c.EntityID);
        SetText(*polled, QStringLiteral("polled"));
        polled->SetDbcmtId(c.Version);
        TDBC_MonitorTransaction mt;
        mt.Init(etNote, c.EntityID, &notes, &notes, c.Version, true);
        mt.TransactionType = c.Type;
        // Version -1 leaves the transaction without a row, as when a change is polled but its row
        // could not be read.
        mt.DatabaseRecord = c.Version < 0 ? nullptr : polled.get();
        // Called directly, so the outcome does not depend on the timing of a poll. The call may
        // rewrite the transaction's type, which is why it is compared afterwards and only for
        // delivered changes.
        EXPECT_EQ(notes.ApplyDbcmtTransaction(mt), c.Delivered) << c.Name;
        if (c.Delivered) {
            EXPECT_EQ(mt.TransactionType, c.DeliveredAs) << c.Name;
        }
        EXPECT_EQ(CachedRow(notes, c.EntityID), c.CachedAfter) << c.Name;
    }
}

TEST_F(CachedController, AChangePolledBeforeADeleteThroughACopyDoesNotBringTheRowBack)
{
    TDBC_Factory &a = Connected();
    TCachedNotes &notes = Notes(a);
    const qint64 before = notes.GetRecordHolder(12)->DbcmtId();
    // The copy lives outside the cache. Ownership goes from the returned pointer through release
    // to the new one of the exact type, and the temporary holder unlocks the table when the
    // statement ends.
    std::unique_ptr<TDBC_CacheRecord> copy(
        static_cast<TDBC_CacheRecord *>(notes.GetRecordHolder(12)->GetCopy().release()));
    copy->NotifyDBC_Delete(this);
    ASSERT_EQ(CachedRow(notes, 12), QStringLiteral("12 n2 deleted"));
    // This is what defeats the late delivery below: a polled row is compared by change id, so the
    // cached row must already carry the newer one.
    EXPECT_GT(notes.GetRecordHolder(12)->DbcmtId(), before) << "the cached row carries the delete's change id";

    // The row as the poller read it before the delete, delivered after it.
    std::unique_ptr<TDBC_Record> polled = notes.CreateDatabaseRecord();
    polled->SetIdentityValue(12);
    SetText(*polled, QStringLiteral("n2"));
    // The id from before the delete makes this row older than the cached one. Were it applied,
    // note 12 would appear undeleted again.
    polled->SetDbcmtId(before);
    TDBC_MonitorTransaction mt;
    mt.Init(etNote, 12, &notes, &notes, before, true);
    mt.TransactionType = ttUpdate;
    mt.DatabaseRecord = polled.get();
    EXPECT_FALSE(notes.ApplyDbcmtTransaction(mt));
    EXPECT_EQ(CachedRow(notes, 12), QStringLiteral("12 n2 deleted"));
}

} // namespace
