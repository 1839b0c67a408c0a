// The record table of a controller against the real server: its three loads (with the statements they
// send, read from the server's general log) and its bulk writes with their announcements.
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// A record table that tells when it is freed.
class TProbeTable : public TDBC_Table
{
public:
    // Takes the same table, key and deleted-mark names as NewTable, so it loads and writes like
    // the plain table. The counter is held by reference and must outlive the table.
    TProbeTable(TDBC_Base *AParentDBC, std::atomic<int> &AFreed)
        : TDBC_Table(AParentDBC, QStringLiteral("TT_NOTES"), QStringLiteral("NOTE_ID"), QStringLiteral("NOTE_DELETED"),
            QString(), 0),
          FFreed(AFreed)
    { }
    // Counts before the base destructor runs, so a raised counter does not yet mean that the rows
    // are gone.
    ~TProbeTable() override { ++FFreed; }

private:
    std::atomic<int> &FFreed;
};

// Adds to the two workstations the notes controller of A, which is the parent of the tables built
// here, and helpers to fill, read and probe them.
class RecordTable : public TwoWorkstations
{
protected:
    void SetUp() override
    {
        TwoWorkstations::SetUp();
        // The base set-up may have skipped or failed without ending this function, and FA would
        // then be of no use.
        if (IsSkipped() || HasFatalFailure())
            return;
        FNotes = FA->GetDBC<TDBC_TestNotes>();
    }

    /// Notes 1 to ACount, "n<id>", owner 5 for odd ids and 7 for even ones.
    void InsertNotes(int ACount)
    {
        // The first value fills both places of %1, so id 3 gives "(3, 'n3', 5)". ACount must be at
        // least 1, since an INSERT without rows is not valid SQL.
        QStringList rows;
        for (int id = 1; id <= ACount; ++id)
            rows << QStringLiteral("(%1, 'n%1', %2)").arg(id).arg(id % 2 ? 5 : 7);
        Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT, OWNER_ID) VALUES ")
            + rows.join(QLatin1Char(',')));
    }

    std::unique_ptr<TDBC_Table> NewTable()
    {
        return std::make_unique<TDBC_Table>(FNotes, QStringLiteral("TT_NOTES"), QStringLiteral("NOTE_ID"),
            QStringLiteral("NOTE_DELETED"), QString(), 0);
    }

    // Identities in index order, so comparing them checks the order of a load as well as its rows.
    static QList<qint64> Ids(const TSQL_Table &ATable)
    {
        QList<qint64> ids;
        for (int i = 0; i < ATable.GetCount(); ++i)
            ids << ATable.GetItem(i)->GetIdentityValue();
        return ids;
    }

    /// A probe of a notes row with the identity and text, only those marked modified.
    TProbeRecord *NewProbe(qint64 AId, const QString &AText, TProbeRecord::TCounts &ACounts)
    {
        // Returned as a plain pointer: the table it is added to takes it over and frees it.
        auto *probe = new TProbeRecord(*FNotes->CreateDatabaseRecord(), ACounts);
        // Must come before the two values are set, as it would otherwise clear their marks as well
        // and leave nothing to write.
        probe->ResetModified();
        probe->SetIdentityValue(AId);
        SetText(*probe, AText);
        return probe;
    }

    /// The changes of the listener announced by this workstation (none polled from the log).
    static QStringList Announced(const TRecordingListener &AListener)
    {
        const QStringList lines = AListener.Lines();
        const std::vector<TDBC_MonitorTransaction> transactions = AListener.Transactions();
        QStringList announced;
        // Line i describes transaction i, so one index serves both lists. Rows inserted by plain
        // SQL can reach this listener through polling, and the flag keeps them out.
        for (size_t i = 0; i < transactions.size(); ++i)
            if (!transactions[i].IsPolled && transactions[i].TransactionType <= ttDelete)
                announced << lines.at(qsizetype(i));
        return announced;
    }

    TDBC_TestNotes *FNotes = nullptr;
};

TEST_F(RecordTable, LoadByIdsSendsOneStatementPerBatchOfFiftyWithASmallRemainderJoined)
{
    InsertNotes(130);
    struct TCase {
        int Ids;
        QList<int> Batches;
    };
    // For 60 ids the 10 left over join the only batch, and for 120 the last 20 give 50 and 70. For
    // 130 the remaining 30 are enough for a batch of their own. No ids send no statement.
    const TCase cases[] = {{0, {}}, {60, {60}}, {120, {50, 70}}, {130, {50, 50, 30}}};
    for (const TCase &c : cases) {
        TStdUniqueIdList ids(c.Ids, true);
        for (qint64 id = 1; id <= c.Ids; ++id)
            ids.Add(id);
        std::unique_ptr<TDBC_Table> table = NewTable();
        // Empties the log, so that each case counts only its own statements.
        Exec(QStringLiteral("TRUNCATE TABLE mysql.general_log"));
        Exec(QStringLiteral("SET GLOBAL log_output = 'TABLE', general_log = 1"));
        table->LoadTable(ids, QStringLiteral("[NOTE_ID] DESC"), {});
        // Switched off before the log is read, which keeps the reading query out of it.
        Exec(QStringLiteral("SET GLOBAL general_log = 0"));
        QList<int> batches;
        QStringList heads;
        // Picks out the load by its shape: a SELECT on the note id with a list of ids, sent over a
        // connection to this database.
        const QStringList statements = QueryColumn(
            QStringLiteral("SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log WHERE "
                           "command_type IN ('Query', 'Execute') AND argument LIKE 'SELECT%%NOTE_ID%% IN (%%'"
                           // Only this load orders by descending id: other reads of notes by id (the
                           // workstations' own) are left out.
                           " AND argument LIKE '%%DESC%%'"
                           // The log is server-wide: keep the statements of this test's own database.
                           " AND thread_id IN (SELECT ID FROM information_schema.PROCESSLIST"
                           " WHERE DB = DATABASE()) ORDER BY event_time"));
        for (const QString &statement : statements) {
            heads << statement.left(160);
            // Counts the ids between " IN (" and the next closing bracket as commas plus one:
            // "1,2,3" has two commas and gives 3.
            batches << int(statement.section(QLatin1String(" IN ("), 1)
                               .section(QLatin1Char(')'), 0, 0)
                               .count(QLatin1Char(',')))
                    + 1;
        }
        EXPECT_EQ(batches, c.Batches) << c.Ids << " ids:\n" << heads.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(table->GetCount(), c.Ids);
        if (c.Ids > 0) {
            // The order applies within a batch, not across the whole load. With 120 ids the first
            // batch holds 1 to 50, so descending order starts at 50 and not at 120.
            EXPECT_EQ(Ids(*table).front(), c.Batches.front()) << "each batch in the order asked for";
        }
    }
}

TEST_F(RecordTable, LoadByColumnsByWhereAndAddRecordsAddTheMatchingRows)
{
    InsertNotes(6);
    std::unique_ptr<TDBC_Table> byColumns = NewTable();
    // Owner 5 has the odd ids, so descending order gives 5, 3, 1. The last argument names columns
    // to leave out, which is why the text is null afterwards.
    byColumns->LoadTable(QList<TIndexedVariant> {TIndexedVariant::Create(FNotes->IDX_OWNER_ID, qint64(5))},
        QStringLiteral("[NOTE_ID] DESC"), {QStringLiteral("NOTE_TEXT")});
    EXPECT_EQ(Ids(*byColumns), (QList<qint64> {5, 3, 1}));
    EXPECT_TRUE(byColumns->GetItem(0)->GetValueByName(QStringLiteral("NOTE_TEXT")).IsNull()) << "not selected";
    EXPECT_EQ(byColumns->GetItem(0)->GetIdOrZeroByIndex(FNotes->IDX_OWNER_ID), 5);

    std::unique_ptr<TDBC_Table> byWhere = NewTable();
    TSQL_WhereQueryBuilder where;
    where.AddCondition(QStringLiteral("OWNER_ID"), Variant(qint64(7)), ftLargeint, QStringLiteral("="), QString());
    // Owner 7 has the even ids. With no column left out, the text is loaded this time.
    byWhere->LoadTable(where, QStringLiteral("[NOTE_ID]"), {});
    EXPECT_EQ(Ids(*byWhere), (QList<qint64> {2, 4, 6}));
    EXPECT_EQ(byWhere->GetItem(0)->GetStringByName(QStringLiteral("NOTE_TEXT")), QStringLiteral("n2"));
    // The loaded rows are controller records, not plain ones, so they can be written and
    // announced.
    EXPECT_NE(dynamic_cast<TDBC_Record *>(byWhere->GetItem(0)), nullptr);

    TStdUniqueIdList more(2, true);
    more.Add(1);
    more.Add(3);
    // Adds notes 1 and 3 to the three rows already there instead of replacing them, which makes
    // five.
    byWhere->AddRecords(more);
    EXPECT_EQ(byWhere->GetCount(), 5);
    EXPECT_EQ(byWhere->FindRecordByEntityID(3)->GetStringByName(QStringLiteral("NOTE_TEXT")), QStringLiteral("n3"));

    std::unique_ptr<TSQL_Table> copy = byWhere->GetCopy(true);
    // The copy comes back as the base type. It must still be a controller table with the same
    // parent, as well as hold the same five rows.
    ASSERT_NE(dynamic_cast<TDBC_Table *>(copy.get()), nullptr);
    EXPECT_EQ(static_cast<TDBC_Table *>(copy.get())->ParentDBC(), FNotes);
    EXPECT_EQ(copy->GetCount(), 5);
}

TEST_F(RecordTable, BulkUpdateInsertsARowWithoutIdentityAndUpdatesTheOthersAnnouncingInOrder)
{
    InsertNotes(7);
    FA->Subscribe(FOnA.Listener(), Mask({etNote}));
    FB->Subscribe(FOnB.Listener(), Mask({etNote}));
    // B first takes in the seven rows inserted by plain SQL, so that the last two changes it sees
    // later are those of the bulk write.
    ASSERT_TRUE(PollUntil(*FB, [&] { return Changes(FOnB).size() == 7; }));
    TProbeRecord::TCounts counts;
    std::unique_ptr<TDBC_Table> table = NewTable();
    // Identity 0 means that the row is not stored yet, so the update inserts it; note 7 exists and
    // is updated.
    table->AddRecord(NewProbe(0, QStringLiteral("new"), counts), true);
    table->AddRecord(NewProbe(7, QStringLiteral("changed"), counts), true);
    table->NotifyDBC_Update(&FOnA);

    // The insert has put the new identity into the table's own row. It is above 7, as the server
    // counts on from the highest id.
    const qint64 newId = table->GetItem(0)->GetIdentityValue();
    ASSERT_GT(newId, 7);
    const QStringList expected {
        QStringLiteral("insert Note %1 new").arg(newId), QStringLiteral("update Note 7 changed")};
    ASSERT_TRUE(RunEventLoopUntil([&] { return Announced(FOnA).size() == 2; }));
    EXPECT_EQ(Announced(FOnA), expected);
    // Compares only the last two changes, since the seven inserts stand before them.
    ASSERT_TRUE(PollUntil(*FB, [&] { return Changes(FOnB).mid(Changes(FOnB).size() - 2) == expected; }))
        << Changes(FOnB).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(counts.Before, 2);
    EXPECT_EQ(counts.After, 2);
    // The caller still owns the table after a bulk write on its own thread, so the rows are freed
    // here.
    table.reset();
    EXPECT_EQ(counts.Freed, 2) << "the rows stay the table's";
}

TEST_F(RecordTable, AForkedBulkDeleteFreesTheTableAfterItsLastAnnouncement)
{
    InsertNotes(3);
    FA->Subscribe(FOnA.Listener(), Mask({etNote}));
    TProbeRecord::TCounts counts;
    std::atomic<int> tableFreed {0};
    // The table and its rows count into two variables, so the test can tell when each is gone.
    auto table = std::make_unique<TProbeTable>(FNotes, tableFreed);
    for (qint64 id = 1; id <= 3; ++id)
        table->AddRecord(NewProbe(id, QString(), counts), true);
    // The table now belongs to the forked write, and this pointer is empty. The counters and the
    // listener must last until the worker is done with them.
    TDBC_Table::NotifyDBC_Delete(std::move(table), &FOnA);

    // The probe counts itself freed before the base destructor frees the rows, on the worker: wait for both.
    ASSERT_TRUE(RunEventLoopUntil([&] { return tableFreed == 1 && counts.Freed == 3 && Announced(FOnA).size() == 3; }));
    EXPECT_EQ(Announced(FOnA),
        (QStringList {
            QStringLiteral("delete Note 1"), QStringLiteral("delete Note 2"), QStringLiteral("delete Note 3")}))
        << "in index order, as the rows hold them (a bulk delete reads nothing first)";
    // The three rows are still in the table, marked as deleted.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_NOTES WHERE NOTE_DELETED = 1")).value(0),
        QStringLiteral("3"));
}

// The parameter says whether the bulk write is forked.
class FailingBulkWrite : public RecordTable, public ::testing::WithParamInterface<bool>
{
};

TEST_P(FailingBulkWrite, StopsOnTheCallersThreadAndGoesOnWhenForkedNeverAnnouncingTheFailedRow)
{
    const bool forked = GetParam();
    FA->Subscribe(FOnA.Listener(), Mask({etNote}));
    // Id 100 lies below the ids the new rows will get, so this row comes first when the texts are
    // read by id.
    Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT) VALUES (100, 'taken')"));
    Exec(QStringLiteral("CREATE UNIQUE INDEX UX_NOTE_TEXT ON TT_NOTES (NOTE_TEXT(100))"));
    std::mutex lock;
    QStringList errors;
    // Keeps only the place of the error; the same place is reported when a single forked write
    // fails.
    const TThreadErrorHandler previous = SetThreadErrorHandler([&](const QString &AWhere, const QString &) {
        std::lock_guard guard(lock);
        errors << AWhere;
    });

    // Keys of rows without identity: an insert gives each its own.
    TProbeRecord::TCounts counts;
    std::atomic<int> tableFreed {0};
    auto table = std::make_unique<TProbeTable>(FNotes, tableFreed);
    table->AddRecord(NewProbe(-1, QStringLiteral("a"), counts), true);
    table->AddRecord(NewProbe(-2, QStringLiteral("taken"), counts), true);
    table->AddRecord(NewProbe(-3, QStringLiteral("c"), counts), true);
    if (forked) {
        TDBC_Table::NotifyDBC_Insert(std::move(table), &FOnA);
        // An EXPECT, so even after a time-out the test goes on to the line that puts the previous
        // handler back.
        EXPECT_TRUE(RunEventLoopUntil([&] { return tableFreed == 1; }));
    } else {
        // Row "a" is written, "taken" breaks the unique index and throws, and "c" is not tried.
        // What was written before the failure stays.
        EXPECT_THROW(table->NotifyDBC_Insert(&FOnA), Exception);
        // Frees the rows here, as the forked case has done by itself.
        table.reset();
    }
    SetThreadErrorHandler(previous);

    const QStringList written = QueryColumn(QStringLiteral("SELECT NOTE_TEXT FROM TT_NOTES ORDER BY NOTE_ID"));
    // Forked, the write skips the failed row and goes on to "c"; on the caller's thread it ends
    // after "a".
    EXPECT_EQ(written,
        forked ? (QStringList {QStringLiteral("taken"), QStringLiteral("a"), QStringLiteral("c")})
               : (QStringList {QStringLiteral("taken"), QStringLiteral("a")}));
    // Every row except the planted one was written by the table and must be announced: two when
    // forked, otherwise one.
    const int announced = int(written.size()) - 1;
    ASSERT_TRUE(RunEventLoopUntil([&] { return Announced(FOnA).size() == announced; }));
    // Waits another 200 ms, so that a wrong announcement of the failed row would still be counted.
    RunEventLoopUntil([] { return false; }, 200);
    EXPECT_EQ(Announced(FOnA).size(), announced);
    // Three rows were begun when forked. Otherwise it is two, "a" and the failing one.
    EXPECT_EQ(counts.Before, forked ? 3 : 2);
    // The failed row is among them: its closing step ran as well, in both cases.
    EXPECT_EQ(counts.After, counts.Before.load());
    // One failed row gives one report when forked. On the caller's thread the exception takes its
    // place.
    EXPECT_EQ(errors, forked ? QStringList {QStringLiteral("Writing TT_NOTES")} : QStringList {});
}

// Runs the test once per value and names the two runs after the thread that writes.
INSTANTIATE_TEST_SUITE_P(RecordTable, FailingBulkWrite, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool> &AInfo) { return AInfo.param ? "Forked" : "OnTheCallersThread"; });

} // namespace
