// Struck-out rows of the grid frame: replacing and adding, the first text kept, the hint of every
// cell, a reload clearing them; the layout commands of the popup menu.
#include "gui/grids/tests/GridTestSupport.h"

#include "platform/widgets/BarManager.h"
#include "platform/widgets/GridTableView.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

QString Hint(TGridFixture &AGrid, qint64 AID, const char *AColumn)
{
    // The hint is asked for by record index, so the ID is looked up on each call and must belong
    // to a loaded record.
    return AGrid.Frame->GetTableView()->CellHint(AGrid.Frame->GetRecordIndexByID(AID), AGrid.Column(AColumn));
}

} // namespace

TEST(FrameGridViewStrikeOut, RowsAreMarkedWithTheirFirstTextUntilReplacedOrReloaded)
{
    TGridFixture grid;
    grid.Load({{1, "Ann", "Oslo", 1.0}, {2, "Bob", "Rome", 2.0}, {3, "Cy", "Lima", 3.0}});
    TfraGridViewFrame &frame = *grid.Frame;
    EXPECT_FALSE(frame.HasStruckOutRecords());

    // Both calls reach the same record, once by ID and once by index. The second adds no new mark
    // and must not overwrite the text already there.
    frame.AddStrikeOutRecordID(2, QStringLiteral("Locked by another user"));
    frame.AddStrikeOutRecordIndex(frame.GetRecordIndexByID(2), QStringLiteral("second text"));
    EXPECT_EQ(Hint(grid, 2, "NAME"), "Locked by another user");
    EXPECT_EQ(Hint(grid, 2, "CITY"), "Locked by another user") << "every cell of the row";
    EXPECT_EQ(frame.StrikeOutText(frame.GetRecordIndexByID(1)), QString());

    // Unlike the single-record calls above, the list forms start a new set: record 2 loses its
    // mark here, and records 1 and 3 lose theirs at the ID list below.
    frame.AddStrikeOutRecordIndexes({{frame.GetRecordIndexByID(1), QStringLiteral("Not valid")},
        {frame.GetRecordIndexByID(3), QStringLiteral("Not permitted")}});
    EXPECT_EQ(frame.StrikeOutText(frame.GetRecordIndexByID(2)), QString()) << "the list replaces the set";
    EXPECT_EQ(Hint(grid, 3, "NAME"), "Not permitted");
    // No text is given here, so a row can count as struck out without one being supplied.
    frame.AddStrikeOutRecordIDs(QList<qint64>({2}));
    EXPECT_TRUE(frame.HasStruckOutRecords());
    EXPECT_EQ(frame.StrikeOutText(frame.GetRecordIndexByID(1)), QString());

    // The handler brings back only ID 1, which is not marked at that moment. The check below asks
    // for the whole set to be empty, not just for this row to be unmarked.
    frame.SetOnReload([&](QObject *) { grid.Load({{1, "Ann", "Oslo", 1.0}}); });
    frame.Reload();
    EXPECT_FALSE(frame.HasStruckOutRecords());
}

TEST(FrameGridViewStrikeOut, LayoutCommandsNeedAGridPath)
{
    TGridFixture grid;
    TBarManager *manager = grid.Frame->BarManager();
    // Saving and clearing a layout are hidden while the frame has no grid path, whereas fixing
    // column widths is offered without one. Setting the path has to show the save command at once,
    // with no reload between.
    EXPECT_EQ(manager->FindItemByName("barbSaveTableLayout")->Visible(), ivNever);
    EXPECT_EQ(manager->FindItemByName("barbClearTableLayout")->Visible(), ivNever);
    EXPECT_EQ(manager->FindItemByName("barbFixColumnWidths")->Visible(), ivAlways);
    grid.Frame->SetGridPath(QStringLiteral("TfrmClients.gvClients"));
    EXPECT_EQ(manager->FindItemByName("barbSaveTableLayout")->Visible(), ivAlways);
}
