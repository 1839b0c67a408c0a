// The change-log filters of a grid controller: on a small table the SQL of AddWhereConditions, run on
// the real server, selects exactly the rows EvaluateFilters accepts; a variable without view filters
// nothing until the frame puts a view into it.
#include "gui/grids/ClassBarMenuFilterViewDBCMT.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"

#include "gui/inputs/tests/FilterTestSupport.h"
#include "sql/driver/tests/DriverTestSupport.h"
#include "sql/rows/ClassSQL_Record.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

struct TRow {
    Variant Owner;
    Variant Name;
    Variant Deleted;
    Variant Active;
};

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
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateSettingsTable(205);
        Exec(QStringLiteral("CREATE TABLE TT_ROWS (ROW_NO INT NOT NULL, ROW_OWNER BIGINT NULL, ROW_NAME VARCHAR(50) "
                            "NULL, ROW_DELETED BIT NULL, ROW_ACTIVE BIT NULL)"));
        for (int i = 0; i < RowCount; ++i)
            Exec(QStringLiteral("INSERT INTO TT_ROWS VALUES (%1, %2, %3, %4, %5)")
                     .arg(i)
                     .arg(SqlValue(Rows[i].Owner, false), SqlValue(Rows[i].Name, true),
                         SqlValue(Rows[i].Deleted.IsNull() ? Variant() : Variant(qint64(Rows[i].Deleted.ToBool())), false),
                         SqlValue(Rows[i].Active.IsNull() ? Variant() : Variant(qint64(Rows[i].Active.ToBool())), false)));
        FCore.Connect();
    }

    static std::unique_ptr<TSQL_Record> Record(const TRow &ARow)
    {
        auto r = std::make_unique<TSQL_Record>(nullptr, 4);
        r->AddField("ROW_OWNER", ftLargeint, ARow.Owner);
        r->AddField("ROW_NAME", ftWideString, ARow.Name);
        r->AddField("ROW_DELETED", ftBoolean, ARow.Deleted);
        r->AddField("ROW_ACTIVE", ftBoolean, ARow.Active);
        return r;
    }

    void ExpectSqlAgreesWithMemory(const TBarMenuFilterManagerDBCMT &AFilters, const QList<int> &AExpected)
    {
        const QList<int> memory = AcceptedRows(RowCount, [&](int i) { return AFilters.EvaluateFilters(*Record(Rows[i])); });
        EXPECT_EQ(memory, AExpected);
        EXPECT_EQ(SelectedRows(FCore, QStringLiteral("TT_ROWS"),
                      [&](TSQL_SelectQueryBuilder &B) { AFilters.AddWhereConditions(B, QStringLiteral("TT_ROWS")); }),
            AExpected);
    }

    TSQL_Core FCore {&FSettings, 205};
    TBarMenuFilterManager Manager;
};

TEST_F(BarMenuFilterViewDBCMTDb, SqlSelectsWhatTheRecordTestAccepts)
{
    TBarMenuFilterView_CustomerID *owner = nullptr;
    TBarMenuFilterView_SingleString *name = nullptr;
    TBarMenuFilterView_DeletedNonDeletedStatus *deleted = nullptr;
    TBarMenuFilterView_YesNoStatus *active = nullptr;
    TBarMenuFilterManagerDBCMT filters;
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
    EXPECT_FALSE(filters.HasSetFilters());
    ExpectSqlAgreesWithMemory(filters, {0, 1, 2, 3, 4});

    owner->SetFilterValue(7, TBarMenuFilterView::fceNo);
    EXPECT_TRUE(filters.HasSetFilters());
    ExpectSqlAgreesWithMemory(filters, {0, 1, 4});

    deleted->TBarMenuFilterView_Ordinal::SetFilterValue(qint64(dnfNonDeleted), TBarMenuFilterView::fceNo);
    ExpectSqlAgreesWithMemory(filters, {0, 4});

    // The server compares without case; the record test must agree (row 1 is "alpha").
    deleted->TBarMenuFilterView_Ordinal::SetFilterValue(qint64(dnfAll), TBarMenuFilterView::fceNo);
    name->SetFilterValue(QStringLiteral("Alpha"), TBarMenuFilterView::fceNo);
    ExpectSqlAgreesWithMemory(filters, {0, 1});

    owner->Reset();
    deleted->TBarMenuFilterView_Ordinal::SetFilterValue(qint64(dnfAll), TBarMenuFilterView::fceNo);
    active->TBarMenuFilterView_Ordinal::SetFilterValue(qint64(ynfYes), TBarMenuFilterView::fceNo);
    ExpectSqlAgreesWithMemory(filters, {0, 1});
    name->SetFilterValue(QString(), TBarMenuFilterView::fceNo);
    ExpectSqlAgreesWithMemory(filters, {0, 1}); // a Null active flag is no "yes", in SQL too
}

} // namespace
