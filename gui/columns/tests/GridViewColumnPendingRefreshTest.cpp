// Cells whose value routine showed a fallback because data was not ready are computed again, from the
// fields they read, once the grids are told the data is there.
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/columns/tests/ColumnValueTestRows.h"
#include "gui/grids/ClassGridViewColumnManager.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridTableView.h"

#include <gtest/gtest.h>

using namespace bcv;
using bcv::test::TRecordingRow;

namespace {

/// A grid of a plain NAME column and a STAMP column whose routine waits for "the clock".
class PendingCells : public ::testing::Test
{
protected:
    // Both behaviors are registered before CreateColumn names them, and the context is set before
    // any record is added, so the first pending report already reaches FPendingCalls.
    void SetUp() override
    {
        FBehaviors.AddColumnBehavior(QStringLiteral("NAME"))
            ->Init(TGridValueType::String, QStringLiteral("Name"), 80, true);
        FBehaviors.AddColumnBehavior(QStringLiteral("STAMP"))
            ->Init(TGridValueType::String, QStringLiteral("Stamp"), 80, true)
            ->InitHandlers(
                [this](const IGridViewColumnRow &ARow) -> Variant {
                    const QString stamp = ARow.TryStringByName(QStringLiteral("STAMP_UTC"), QString());
                    if (!FClockKnown) {
                        // This call is what tells an unfinished cell from one whose value is truly
                        // empty; the empty string returned next is just what the cell shows
                        // meanwhile.
                        ColumnValues::ReportPending();
                        return QString();
                    }
                    return QStringLiteral("local ") + stamp;
                },
                [](TSQL_Core *) { return QStringList {QStringLiteral("STAMP_UTC")}; });
        TGridViewColumnValueContext context;
        context.DataPending = [this] { ++FPendingCalls; };
        SetGridViewColumnValueContext(context);
        FColumns.CreateColumn(QStringLiteral("NAME"), gvcvVisible, {});
        FColumns.CreateColumn(QStringLiteral("STAMP"), gvcvVisible, {});
    }
    // The value context outlives the fixture and its DataPending lambda captures this, so it is
    // emptied before the fixture is destroyed.
    void TearDown() override { SetGridViewColumnValueContext({}); }

    int Add(const QString &AName, const QString &AStamp)
    {
        const int index = FView.DataController()->AppendRecord();
        // The row is a temporary that is gone after this statement, so a later refresh cannot go
        // back to it for STAMP_UTC.
        FColumns.UpdateRecord(
            index, TRecordingRow({{QStringLiteral("NAME"), AName}, {QStringLiteral("STAMP_UTC"), AStamp}}));
        return index;
    }
    QString Cell(int ARecord, const char *AColumn)
    {
        // The value index is the ItemIndex of the grid column, reached through its behavior, so
        // the tests do not depend on the order of column creation.
        const Variant &value = FView.DataController()->GetValue(
            ARecord, FColumns.GetColumnBehavior(QString::fromLatin1(AColumn))->GridColumn->ItemIndex);
        return value.IsEmptyOrNull() ? QString() : value.ToString();
    }

    TGridViewColumnBehaviorManager FBehaviors {4};
    TGridTableView FView;
    // Takes pointers to FView and FBehaviors, so it is declared after them and therefore destroyed
    // before them.
    TGridViewColumnManager FColumns {&FView, 4, nullptr, &FBehaviors};
    bool FClockKnown = false;
    int FPendingCalls = 0;
};

} // namespace

TEST_F(PendingCells, AreComputedAgainFromTheFieldsTheyReadOnceTheDataIsReady)
{
    const int first = Add(QStringLiteral("a"), QStringLiteral("09:00"));
    const int second = Add(QStringLiteral("b"), QStringLiteral("10:00"));
    EXPECT_GT(FPendingCalls, 0) << "the owner is told to refresh";
    EXPECT_EQ(Cell(first, "STAMP"), QString());

    TGridViewColumnManager::RefreshPendingCellsOfAll(); // still not ready: the cells stay pending
    EXPECT_EQ(Cell(first, "STAMP"), QString());

    // With the clock known, "09:00" becomes "local 09:00". This also shows that the refresh above,
    // which still found no clock, did not drop the cells from the pending ones.
    FClockKnown = true;
    TGridViewColumnManager::RefreshPendingCellsOfAll();
    EXPECT_EQ(Cell(first, "STAMP"), QStringLiteral("local 09:00"));
    EXPECT_EQ(Cell(second, "STAMP"), QStringLiteral("local 10:00"));
    EXPECT_EQ(Cell(second, "NAME"), QStringLiteral("b"));
}

TEST_F(PendingCells, ARecordChangedOrDeletedMeanwhileIsLeftAlone)
{
    const int first = Add(QStringLiteral("a"), QStringLiteral("09:00"));
    Add(QStringLiteral("b"), QStringLiteral("10:00"));
    // The first record now holds other values: its pending cell must not take the old row's stamp.
    FView.DataController()->SetValue(first, FColumns.GetColumnBehavior(QStringLiteral("NAME"))->GridColumn->ItemIndex,
        Variant(QStringLiteral("changed")));
    // Record 1 is the "b" row, so one pending cell loses its record while the other belongs to a
    // record whose NAME was changed.
    FView.DataController()->DeleteRecord(1);
    FClockKnown = true;
    FColumns.RefreshPendingCells();
    // Running the routine for the changed record would have put "local 09:00" here, since the
    // clock is known by now.
    EXPECT_EQ(Cell(first, "STAMP"), QString());
    EXPECT_EQ(FView.DataController()->RecordCount(), 1);
}
