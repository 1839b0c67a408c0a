// The change-log filters of a grid controller: on a small table the SQL of AddWhereConditions, run on
// the real server, selects exactly the rows EvaluateFilters accepts; a variable without view filters
// nothing until the frame puts a view into it.
#include "gui/grids/ClassBarMenuFilterViewDBCMT.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"

#include "gui/grids/tests/GridTestSupport.h"
#include "gui/inputs/tests/FilterTestSupport.h"
#include "sql/driver/tests/DriverTestSupport.h"
#include "sql/rows/ClassSQL_Record.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Tests each database filter twice over the same data: in memory, with EvaluateFilters on a
// TSQL_Record, and on the server, with the conditions of AddWhereConditions run against a table of
// the same rows. Both must give the same expected row numbers, so the C++ rows and the inserted
// rows have to be kept in step. A filter manager is tied to view pointers that may still be null;
// filling a pointer or changing a view's value changes the answers of the same manager. The last
// test needs no database: it uses a small view of its own and only looks at the generated text.
struct TRow {
    Variant Owner;
    Variant Name;
    Variant Deleted;
    Variant Active;
};

// The index of a row becomes its ROW_NO, and the expected lists name these numbers. Row 1 differs
// from row 0 in letter case and in being deleted, row 2 has another owner and is inactive, row 3
// is Null throughout and row 4 lacks only the active flag. Adding or moving a row changes the
// expected lists.
const TRow Rows[] = {
    {Variant(7LL), Variant(QStringLiteral("Alpha")), Variant(false), Variant(true)},
    {Variant(7LL), Variant(QStringLiteral("alpha")), Variant(true), Variant(true)},
    {Variant(8LL), Variant(QStringLiteral("Alpha")), Variant(false), Variant(false)},
    {Variant(), Variant(), Variant(), Variant()},
    {Variant(7LL), Variant(QStringLiteral("Beta")), Variant(false), Variant()},
};
constexpr int RowCount = int(std::size(Rows));

QString SqlValue(const Variant &V, bool AText)
{
    // Tested first, because NULL must go into the statement without quotes and has no number to
    // convert.
    if (V.IsNull())
        return QStringLiteral("NULL");
    if (AText)
        return QLatin1Char('\'') + V.ToString() + QLatin1Char('\'');
    return QString::number(V.ToInt64());
}

class BarMenuFilterViewDBCMTDb : public DriverDatabase
{
protected:
    void SetUp() override
    {
        DriverDatabase::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function. Without
        // this check the statements below would run with no usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateSettingsTable(205);
        Exec(QStringLiteral("CREATE TABLE TT_ROWS (ROW_NO INT NOT NULL, ROW_OWNER BIGINT NULL, ROW_NAME VARCHAR(50) "
                            "NULL, ROW_DELETED BIT NULL, ROW_ACTIVE BIT NULL)"));
        // The first arg call fills in only the row number, and the next one replaces the other
        // four places in a single pass, so text inside a value is never taken for a placeholder.
        // The flags are turned into 0 or 1 first, and a Null flag stays Null.
        for (int i = 0; i < RowCount; ++i)
            Exec(QStringLiteral("INSERT INTO TT_ROWS VALUES (%1, %2, %3, %4, %5)")
                     .arg(i)
                     .arg(SqlValue(Rows[i].Owner, false), SqlValue(Rows[i].Name, true),
                         SqlValue(
                             Rows[i].Deleted.IsNull() ? Variant() : Variant(qint64(Rows[i].Deleted.ToBool())), false),
                         SqlValue(
                             Rows[i].Active.IsNull() ? Variant() : Variant(qint64(Rows[i].Active.ToBool())), false)));
        FCore.Connect();
    }

    // Builds the in-memory twin of a table row, under the column names of TT_ROWS. ROW_NO is left
    // out because no filter reads it.
    static std::unique_ptr<TSQL_Record> Record(const TRow &ARow)
    {
        auto r = std::make_unique<TSQL_Record>(nullptr, 4);
        r->AddField("ROW_OWNER", ftLargeint, ARow.Owner);
        r->AddField("ROW_NAME", ftWideString, ARow.Name);
        r->AddField("ROW_DELETED", ftBoolean, ARow.Deleted);
        r->AddField("ROW_ACTIVE", ftBoolean, ARow.Active);
        return r;
    }

    // Both sides are compared with a given list and not just with each other, so a mistake made in
    // the same way by the record test and the SQL is still noticed.
    void ExpectSqlAgreesWithMemory(const TBarMenuFilterManagerDBCMT &AFilters, const QList<int> &AExpected)
    {
        const QList<int> memory
            = AcceptedRows(RowCount, [&](int i) { return AFilters.EvaluateFilters(*Record(Rows[i])); });
        EXPECT_EQ(memory, AExpected);
        EXPECT_EQ(SelectedRows(FCore, QStringLiteral("TT_ROWS"),
                      [&](TSQL_SelectQueryBuilder &B) { AFilters.AddWhereConditions(B, QStringLiteral("TT_ROWS")); }),
            AExpected);
    }

    TSQL_Core FCore {&FSettings, 205};
    // The views are created through this manager with AddHidden, and the tests only borrow the
    // pointers they get back.
    TBarMenuFilterManager Manager;
};

TEST_F(BarMenuFilterViewDBCMTDb, SqlSelectsWhatTheRecordTestAccepts)
{
    // The variables are declared before the filter manager and so outlive it. That matters because
    // the manager looks at the variables again on later calls.
    TBarMenuFilterView_CustomerID *owner = nullptr;
    TBarMenuFilterView_SingleString *name = nullptr;
    TBarMenuFilterView_DeletedNonDeletedStatus *deleted = nullptr;
    TBarMenuFilterView_YesNoStatus *active = nullptr;
    TBarMenuFilterManagerDBCMT filters;
    // What is registered is the variable and not its present value: it is null here, yet the view
    // put into it later takes part without another Add.
    filters.Add(owner, QStringLiteral("ROW_OWNER"));
    filters.Add(name, QStringLiteral("ROW_NAME"));
    filters.Add(deleted, QStringLiteral("ROW_DELETED"));
    filters.Add(active, QStringLiteral("ROW_ACTIVE"));

    // No views in the variables: every row passes, nothing is set, no SQL.
    EXPECT_FALSE(filters.HasSetFilters());
    ExpectSqlAgreesWithMemory(filters, {0, 1, 2, 3, 4});

    // The frame puts views in; the same filters now test them.
    owner = TBarMenuFilterView_CustomerID::AddHidden(&Manager);
    name = TBarMenuFilterView_SingleString::AddHidden(&Manager);
    deleted = TBarMenuFilterView_DeletedNonDeletedStatus::AddHidden(&Manager);
    active = TBarMenuFilterView_YesNoStatus::AddHidden(&Manager);
    // A view without a value does not count as a set filter, so the result is the same as with no
    // views at all.
    EXPECT_FALSE(filters.HasSetFilters());
    ExpectSqlAgreesWithMemory(filters, {0, 1, 2, 3, 4});

    // Owner 7 is in rows 0, 1 and 4. Row 2 belongs to 8, and the Null owner of row 3 matches no
    // value.
    owner->SetFilterValue(7, TBarMenuFilterView::fceNo);
    EXPECT_TRUE(filters.HasSetFilters());
    ExpectSqlAgreesWithMemory(filters, {0, 1, 4});

    // The qualified name picks the base class version of SetFilterValue, which takes the plain
    // number. The filters combine with AND: of rows 0, 1 and 4, row 1 is deleted and drops out.
    deleted->TBarMenuFilterView_Ordinal::SetFilterValue(qint64(dnfNonDeleted), TBarMenuFilterView::fceNo);
    ExpectSqlAgreesWithMemory(filters, {0, 4});

    // The server compares without case; the record test must agree (row 1 is "alpha").
    deleted->TBarMenuFilterView_Ordinal::SetFilterValue(qint64(dnfAll), TBarMenuFilterView::fceNo);
    name->SetFilterValue(QStringLiteral("Alpha"), TBarMenuFilterView::fceNo);
    // Row 2 is called "Alpha" as well, but the owner filter is still on and keeps it out.
    ExpectSqlAgreesWithMemory(filters, {0, 1});

    owner->Reset();
    deleted->TBarMenuFilterView_Ordinal::SetFilterValue(qint64(dnfAll), TBarMenuFilterView::fceNo);
    // With the owner filter gone, the name alone would accept rows 0, 1 and 2; row 2 is inactive,
    // which leaves 0 and 1.
    active->TBarMenuFilterView_Ordinal::SetFilterValue(qint64(ynfYes), TBarMenuFilterView::fceNo);
    ExpectSqlAgreesWithMemory(filters, {0, 1});
    name->SetFilterValue(QString(), TBarMenuFilterView::fceNo);
    ExpectSqlAgreesWithMemory(filters, {0, 1}); // a Null active flag is no "yes", in SQL too
}

TEST_F(BarMenuFilterViewDBCMTDb, TaskStateReadsTheCompletionFieldOfTheSchema)
{
    Exec(QStringLiteral("CREATE TABLE TT_TASKS (ROW_NO INT NOT NULL, TASK_COMPLETED BIT NULL, "
                        "TASK_COMPLETED_TIMESTAMP_UTC DATETIME NULL, TASK_UPDATED DATETIME NULL)"));
    // In rows 1 and 2 the two date columns lie on opposite sides of 1 March 2024: row 1 was
    // completed before it and updated after it, row 2 the other way round. The row selected thus
    // reveals which column was read.
    Exec(QStringLiteral("INSERT INTO TT_TASKS VALUES (0, 0, NULL, '2024-05-01'), (1, 1, '2024-01-10', '2024-06-01'), "
                        "(2, 1, '2024-06-10', '2024-01-01'), (3, NULL, NULL, NULL)"));
    const auto date = [](int AYear, int AMonth, int ADay) {
        return Variant::FromDateTime(QDateTimeToDateTime(QDateTime(QDate(AYear, AMonth, ADay), QTime(0, 0))));
    };
    // The same four rows for the record test, in the order flag, completion time, update time. A
    // change here needs the same change in the INSERT.
    const Variant rows[][3]
        = {{Variant(false), Variant(), date(2024, 5, 1)}, {Variant(true), date(2024, 1, 10), date(2024, 6, 1)},
            {Variant(true), date(2024, 6, 10), date(2024, 1, 1)}, {Variant(), Variant(), Variant()}};
    const auto record = [&](int i) {
        auto r = std::make_unique<TSQL_Record>(nullptr, 3);
        r->AddField("TASK_COMPLETED", ftBoolean, rows[i][0]);
        r->AddField("TASK_COMPLETED_TIMESTAMP_UTC", ftDateTime, rows[i][1]);
        r->AddField("TASK_UPDATED", ftDateTime, rows[i][2]);
        return r;
    };
    TBarMenuFilterView_TaskState *state = TBarMenuFilterView_TaskState::AddHidden(&Manager);
    struct TCase {
        int Version;
        TTaskStateFilter Kind;
        QList<int> Expected;
    };
    const TDateTime bound = QDateTimeToDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    // The same filter kind gives row 1 at version 205, by the completion time, and row 2 at
    // version 150, by the update time. For the open and closed kinds the bound plays no part: both
    // closed rows are expected although only one was completed before it.
    for (const TCase &c : {TCase {205, ttsOpen, {0}}, TCase {205, ttsClosed, {1, 2}},
             TCase {205, ttsClosedBeforeDate, {1}}, TCase {150, ttsClosedBeforeDate, {2}}}) {
        TBarMenuFilterManagerDBCMT filters;
        // The version is set on the filter manager alone. FCore stays at 205, so the choice of
        // column follows the manager's own setting.
        filters.SetTablesVersionDB(c.Version);
        // No field name is passed, so the view itself settles which TASK_ columns are read.
        filters.Add(state);
        state->SetFilterValue(c.Kind, bound, TBarMenuFilterView::fceNo); // row 3 (no flag) is in no state
        const QList<int> memory = AcceptedRows(4, [&](int i) { return filters.EvaluateFilters(*record(i)); });
        EXPECT_EQ(memory, c.Expected) << "schema " << c.Version << ", kind " << int(c.Kind);
        EXPECT_EQ(SelectedRows(FCore, QStringLiteral("TT_TASKS"),
                      [&](TSQL_SelectQueryBuilder &B) { filters.AddWhereConditions(B, QStringLiteral("TT_TASKS")); }),
            c.Expected)
            << "schema " << c.Version << ", kind " << int(c.Kind);
    }
}

TEST_F(BarMenuFilterViewDBCMTDb, ProjectStateAgreesWithItsSql)
{
    Exec(QStringLiteral(
        "CREATE TABLE TT_TICKETS (ROW_NO INT NOT NULL, TICKET_RECURRENT_NEXT BIGINT NULL, "
        "TICKET_RECURRENCY_TYPE INT NOT NULL, TICKET_CLOSED BIT NULL, TICKET_DELETED BIT NOT NULL, "
        "TICKET_UPDATED DATETIME NULL, TICKET_COMPLETED_TIMESTAMP_UTC DATETIME NULL, TICKET_DUEBY DATETIME NULL)"));
    // Rows 1 and 2 are both closed with recurrency type 1 and differ in the next ticket, Null
    // against 5, and in the completion date. Row 3 is the deleted one, and row 4 has a Null closed
    // flag.
    Exec(QStringLiteral("INSERT INTO TT_TICKETS VALUES (0, NULL, 0, 0, 0, NULL, NULL, NULL), "
                        "(1, NULL, 1, 1, 0, NULL, '2024-01-10', NULL), (2, 5, 1, 1, 0, NULL, '2024-06-10', NULL), "
                        "(3, NULL, 0, 0, 1, NULL, NULL, NULL), (4, NULL, 0, NULL, 0, NULL, NULL, NULL)"));
    const auto date = [](int AYear, int AMonth, int ADay) {
        return Variant::FromDateTime(QDateTimeToDateTime(QDateTime(QDate(AYear, AMonth, ADay), QTime(0, 0))));
    };
    struct TTicket {
        Variant Next, Type, Closed, Deleted, Completed;
    };
    const TTicket rows[] = {{Variant::Null(), Variant(0), Variant(false), Variant(false), Variant::Null()},
        {Variant::Null(), Variant(1), Variant(true), Variant(false), date(2024, 1, 10)},
        {Variant(qint64(5)), Variant(1), Variant(true), Variant(false), date(2024, 6, 10)},
        {Variant::Null(), Variant(0), Variant(false), Variant(true), Variant::Null()},
        {Variant::Null(), Variant(0), Variant::Null(), Variant(false), Variant::Null()}};
    const auto record = [&](int i) {
        auto r = std::make_unique<TSQL_Record>(nullptr, 6);
        r->AddField("TICKET_RECURRENT_NEXT", ftLargeint, rows[i].Next);
        r->AddField("TICKET_RECURRENCY_TYPE", ftInteger, rows[i].Type);
        r->AddField("TICKET_CLOSED", ftBoolean, rows[i].Closed);
        r->AddField("TICKET_DELETED", ftBoolean, rows[i].Deleted);
        // Null in each row, as in the table, so the case with a date bound can only be decided by
        // the completion time.
        r->AddField("TICKET_UPDATED", ftDateTime, Variant::Null());
        r->AddField("TICKET_COMPLETED_TIMESTAMP_UTC", ftDateTime, rows[i].Completed);
        return r;
    };
    TBarMenuFilterView_ProjectState *state = TBarMenuFilterView_ProjectState::AddHidden(&Manager);
    TBarMenuFilterManagerDBCMT filters;
    // Registered once for all cases; the loop changes only the value of the view.
    filters.Add(state, nullptr);
    const TDateTime bound = QDateTimeToDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    struct TCase {
        TProjectStateFilter Kind;
        QList<int> Expected;
    };
    // Open gives row 0 alone: row 3 is deleted, and the Null flag of row 4 counts neither as open
    // nor as closed. The next-occurrence kind picks row 1 and not row 2, which already has a next
    // ticket. The kind for all tickets keeps the deleted row as well.
    for (const TCase &c : {TCase {tpsAll, {0, 1, 2, 3, 4}}, TCase {tpsOpen, {0}}, TCase {tpsClosed, {1, 2}},
             TCase {tpsClosedBeforeDate, {1}}, TCase {tpsDeleted, {3}}, TCase {tpsNextOccurrence, {1}}}) {
        state->SetFilterValue(c.Kind, bound, TBarMenuFilterView::fceNo);
        EXPECT_EQ(AcceptedRows(5, [&](int i) { return filters.EvaluateFilters(*record(i)); }), c.Expected)
            << "kind " << int(c.Kind);
        EXPECT_EQ(SelectedRows(FCore, QStringLiteral("TT_TICKETS"),
                      [&](TSQL_SelectQueryBuilder &B) { filters.AddWhereConditions(B, QStringLiteral("TT_TICKETS")); }),
            c.Expected)
            << "kind " << int(c.Kind);
    }
}

/// A filter view of a later subsystem, as the change-log filters see it.
struct TStatusView {
    bool IsSet() const { return Wanted >= 0; }
    bool EvaluateFilter(TGlBillingStatus AStatus) const { return Wanted < 0 || int(AStatus) == Wanted; }
    // A second overload for the other enum lets one view type serve both the billing and the link
    // filter.
    bool EvaluateFilter(TDBC_OrgEntityLinkKind AKind) const { return Wanted < 0 || int(AKind) == Wanted; }
    void AddWhereCondition(TSQL_SelectQueryBuilder &B, const QString &AColumn) const
    {
        // An unset view adds no condition, matching EvaluateFilter, which then accepts any value.
        if (Wanted >= 0)
            B.AddCondition(AColumn, Variant(qint64(Wanted)), ftInteger, QStringLiteral("="), QStringLiteral("AND"));
    }
    // A negative number means that no value is wanted; zero and above is compared with the number
    // of the enum value.
    int Wanted = -1;
};

TEST(BarMenuFilterViewDBCMT, BillingStatusAndLinkKindReadTheirIntegerFields)
{
    TStatusView view;
    // Both pointers lead to the same view, so setting view.Wanted changes the billing filter and
    // the link filter together.
    TStatusView *billing = &view;
    TStatusView *links = &view;
    TBarMenuFilterManagerDBCMT filters;
    filters.AddBillingStatus(billing, QStringLiteral("WT_BILLING_STATUS"));
    TBarMenuFilterManagerDBCMT linkFilters;
    // Takes no field name, unlike the billing filter; the records below supply LINK_KIND for it.
    linkFilters.AddOrgEntityLinkKind(links);
    const auto record = [](const char *AName, qint64 AValue) {
        auto r = std::make_unique<TSQL_Record>(nullptr, 1);
        r->AddField(QString::fromLatin1(AName), ftInteger, Variant(AValue));
        return r;
    };
    view.Wanted = int(bsBilled);
    EXPECT_TRUE(filters.HasSetFilters());
    EXPECT_TRUE(filters.EvaluateFilters(*record("WT_BILLING_STATUS", 2)));
    EXPECT_FALSE(filters.EvaluateFilters(*record("WT_BILLING_STATUS", 0)));
    // A billing number outside the enum raises an error naming the value; it is not quietly
    // treated as a mismatch.
    EXPECT_EQ(ErrorMessage([&] { filters.EvaluateFilters(*record("WT_BILLING_STATUS", 3)); }),
        QStringLiteral("Invalid work time billing status value: 3"));
    TSQL_SelectQueryBuilder builder;
    filters.AddWhereConditions(builder, QStringLiteral("TT_WORKTIMES"));
    // Only the start is compared, which leaves the rest of the parameter name after ":w" open.
    EXPECT_TRUE(builder.WhereSQL.startsWith(QStringLiteral("([TT_WORKTIMES].[WT_BILLING_STATUS] = :w")));

    view.Wanted = int(elkUnknown);
    // Unlike a billing status, an unknown link number raises nothing: 11 turns into elkUnknown and
    // so matches, while 4 is a kind of its own and does not.
    EXPECT_TRUE(linkFilters.EvaluateFilters(*record("LINK_KIND", 11))) << "an unknown kind reads as elkUnknown";
    EXPECT_FALSE(linkFilters.EvaluateFilters(*record("LINK_KIND", 4)));
}

} // namespace
