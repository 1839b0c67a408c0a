/*
 * Checks that TGridViewRowPositionManager brings the focus back after a reload or a deletion, to
 * the same row or to a neighbour. The fixture places its own position manager over the grid; each
 * table case focuses a row, stores the position, changes the data, drops the focus and restores.
 * Focused() puts data rows and group rows into one text form for comparison. Stores and restores
 * must pair up, as only the outermost restore moves the focus.
 */
#include "GridTestSupport.h"
#include "testsupport/PrintQt.h"

#include "gui/grids/ClassGridViewRowPositionManager.h"

#include <gtest/gtest.h>

namespace bcv::test {
namespace {

/// Five rows in three cities; a position manager of its own over the frame's grid.
struct TPositionFixture : TGridFixture {
    TGridViewRowPositionManager Positions;

    // The base fixture is constructed before Positions, so Frame already exists when its grid is
    // passed on.
    TPositionFixture() : Positions(Frame->GetGrid())
    {
        // The manager needs the ID column to recognise a row; without it, storing and restoring do
        // nothing, as the last test shows.
        Positions.SetColumnID(Frame->ColumnID());
        LoadAll();
    }
    void LoadAll()
    {
        Load({{1, "Anna", "Berlin", 0}, {2, "bob", "Paris", 0}, {3, "Carl", "Berlin", 0}, {4, "Dora", "Rome", 0},
            {5, "Emil", "Paris", 0}});
    }
    void GroupByCity()
    {
        Frame->GetTableView()->SetGroupIndex(Column("CITY"), 0);
        Frame->GetViewData()->SetAllExpanded(true);
    }
    // An unknown city leaves the focus unchanged, so the group must exist.
    void FocusGroup(const QString &ACity)
    {
        for (const QModelIndex &row : Frame->GetViewData()->GroupRows())
            if (Frame->GetViewData()->GroupValue(row).ToString() == ACity)
                Frame->GetGrid()->setCurrentIndex(row);
    }
    /// "id 3", "group Paris" or "none".
    QString Focused() const
    {
        // Column 0 stands for the row, whichever cell holds the focus.
        const QModelIndex row = Frame->GetGrid()->currentIndex().siblingAtColumn(0);
        if (!row.isValid())
            return QStringLiteral("none");
        if (Frame->GetViewData()->IsGroupRow(row))
            return QStringLiteral("group ") + Frame->GetViewData()->GroupValue(row).ToString();
        return QStringLiteral("id ") + QString::number(Frame->GetFocusedDataRowID());
    }
};

TEST(GridViewRowPositionManager, FocusReturnsToTheRowOrItsNearestNeighbour)
{
    struct TCase {
        const char *Name;
        bool Grouped;
        qint64 FocusID; ///< 0: focus the group row named by FocusGroup
        const char *FocusGroup;
        qint64 DeleteID; ///< 0: reload every row instead
        const char *Expected;
    };
    // Ungrouped rows run from 1 to 5: with 3 gone the focus goes to 4, and with 5 gone there is no
    // next row, so it goes back to 4. Grouped, Dora (id 4) is the only row in Rome; deleting her
    // removes that group, and Paris is the one above.
    const TCase cases[] = {
        {"a surviving row after a reload", false, 2, "", 0, "id 2"},
        {"a deleted row gives way to the next", false, 3, "", 3, "id 4"},
        {"the last row gives way to the previous", false, 5, "", 5, "id 4"},
        {"a group row after a reload", true, 0, "Paris", 0, "group Paris"},
        {"a group row that vanished gives way to the group above", true, 0, "Rome", 4, "group Paris"},
        {"a data row in a group", true, 5, "", 0, "id 5"},
    };
    for (const TCase &c : cases) {
        TPositionFixture f;
        if (c.Grouped)
            f.GroupByCity();
        if (c.FocusID != 0)
            ASSERT_TRUE(f.Frame->SetFocusedRecordID(c.FocusID)) << c.Name;
        else
            f.FocusGroup(QString::fromUtf8(c.FocusGroup));
        // Two stores need two restores: the first restore below only closes the inner level.
        f.Positions.StoreCurrentRowPosition();
        f.Positions.StoreCurrentRowPosition();
        f.Frame->Unselect();
        f.Positions.UpdateCurrentRowPosition(); // no focused row: the position stays
        if (c.DeleteID != 0)
            f.Frame->DeleteRecordByID(true, c.DeleteID);
        else
            f.LoadAll();
        // Clears any focus left by the reload or deletion, so the row found at the end can only
        // come from the restore.
        f.Frame->Unselect();
        f.Positions.RestoreCurrentRowPosition();
        EXPECT_EQ(f.Focused(), QStringLiteral("none")) << c.Name << ": a nested restore does nothing";
        f.Positions.RestoreCurrentRowPosition();
        EXPECT_EQ(f.Focused(), QString::fromUtf8(c.Expected)) << c.Name;
    }
}

TEST(GridViewRowPositionManager, NothingWithoutAnIDColumnOrAStoredRow)
{
    TPositionFixture f;
    TGridViewRowPositionManager noColumn(f.Frame->GetGrid());
    ASSERT_TRUE(f.Frame->SetFocusedRecordID(2));
    noColumn.StoreCurrentRowPosition();
    f.Frame->Unselect();
    noColumn.RestoreCurrentRowPosition();
    EXPECT_EQ(f.Focused(), QStringLiteral("none"));

    // The focus is still empty here, so the stored kind is unknown and the restore must leave the
    // later focus on row 3 alone.
    f.Positions.StoreCurrentRowPosition();
    EXPECT_EQ(f.Positions.TypeCurrentGridRow(), TGridViewRowPositionManager::tcgrUnknown);
    ASSERT_TRUE(f.Frame->SetFocusedRecordID(3));
    f.Positions.RestoreCurrentRowPosition();
    EXPECT_EQ(f.Focused(), QStringLiteral("id 3")) << "nothing was focused when the position was taken";
}

} // namespace
} // namespace bcv::test
