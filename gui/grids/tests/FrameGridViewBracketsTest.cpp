/*
 * Exercises how the grid frame's nested begin and end calls for loading, batch updating and
 * locking hold back what the view, the record count event and the reload handler get to see. The
 * fixture counts two of the frame's callbacks, and signal spies on the view model count its resets
 * and row insertions. A bracket test opens one or more levels, changes rows and compares these
 * counters before and after the closing calls, because work is released at the outermost end.
 * Further tests cover iteration, operations by ID and the errors of a frame that was never set up.
 */
#include "GridTestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

class FrameGridViewBracketsTest : public testing::Test, public TGridFixture
{
protected:
    FrameGridViewBracketsTest()
    {
        // The callbacks stay installed for the whole test body, so a Load in the test is seen by
        // them as well. Tests that measure only a later step set the counter back to 0 first.
        Frame->SetOnChangedRecordCount([this](TfraGridViewFrame *) { ++CountEvents; });
        Frame->SetOnLoadStart([this](TfraGridViewFrame *) { ++LoadStarts; });
    }
    int CountEvents = 0;
    int LoadStarts = 0;
};

} // namespace

TEST_F(FrameGridViewBracketsTest, NestedLoadingEndsInOneResetAndOneCountEvent)
{
    // Resets and insertions are added up later, so the 50 rows may arrive by either signal, but by
    // one signal in total.
    QSignalSpy resets(Frame->GetViewData(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(Frame->GetViewData(), &QAbstractItemModel::rowsInserted);
    Frame->BeginLoadingFrame(false);
    Frame->BeginLoadingFrame(false);
    for (int i = 1; i <= 50; ++i)
        Add(i, QStringLiteral("n%1").arg(i), QStringLiteral("c"));
    Frame->EndLoadingFrame(false);
    EXPECT_EQ(resets.count() + inserts.count(), 0) << "nothing reaches the view before the outermost end";
    // Two begins and one end leave one level open, so the frame still reports loading here.
    EXPECT_TRUE(Frame->LoadingInProgress());
    Frame->EndLoadingFrame(false);
    EXPECT_EQ(resets.count() + inserts.count(), 1);
    EXPECT_EQ(CountEvents, 1);
    // The second BeginLoadingFrame only deepens the nesting; the load start callback belongs to
    // the outermost begin.
    EXPECT_EQ(LoadStarts, 1);
    EXPECT_EQ(Frame->GetDataRowCount(), 50);
    EXPECT_FALSE(Frame->LoadingInProgress());
    EXPECT_TRUE(Frame->IsFrameLoaded());
}

TEST_F(FrameGridViewBracketsTest, BatchUpdateOfManyRowsArrivesAsOneInsertion)
{
    Load({{1, QStringLiteral("a"), QStringLiteral("x"), 0}});
    QSignalSpy inserts(Frame->GetViewData(), &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(Frame->GetViewData(), &QAbstractItemModel::modelReset);
    CountEvents = 0;
    Frame->BeginBatchUpdating();
    // The loop adds IDs 2 to 101, which is 100 rows; with the row loaded before, the view ends at
    // 101.
    for (int i = 2; i <= 101; ++i)
        Add(i, QStringLiteral("n"), QStringLiteral("c"));
    Frame->EndBatchUpdating();
    EXPECT_EQ(inserts.count(), 1);
    // A model reset makes attached Qt views drop their selection and persistent indexes, so rows
    // added to a filled grid have to arrive as an insertion.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(CountEvents, 1);
    EXPECT_EQ(Frame->GetDataRowCount(), 101);
}

TEST_F(FrameGridViewBracketsTest, DuplicateIdsFindTheFirstOutsideABatchAndTheLastInside)
{
    Load({{5, QStringLiteral("first"), QStringLiteral("x"), 0}, {6, QStringLiteral("other"), QStringLiteral("x"), 0},
        {5, QStringLiteral("second"), QStringLiteral("x"), 0}});
    // ID 5 is held by records 0 and 2. The same lookup gives 0 here and 2 inside the batch, so
    // code that allows duplicate IDs must not carry an index from one state into the other. An ID
    // that no record has gives -1.
    EXPECT_EQ(Frame->GetRecordIndexByID(5), 0);
    Frame->BeginBatchUpdating();
    EXPECT_EQ(Frame->GetRecordIndexByID(5), 2);
    EXPECT_EQ(Frame->GetRecordIndexByID(99), -1);
    Frame->EndBatchUpdating();
}

TEST_F(FrameGridViewBracketsTest, AppendOutsideABatchLeavesTheIdToUpdateRecordInsideItIsFoundAtOnce)
{
    Load({});
    const int outside = Frame->AppendRecord(40);
    // The returned index is valid at once, but the ID cell stays empty: the 40 passed in is not
    // stored by the append itself. Inside a batch the lookup by ID already finds the new record,
    // although no cell has been written yet.
    EXPECT_TRUE(Frame->GetDataController()->GetValue(outside, Column("ID")->ItemIndex).IsEmptyOrNull());
    Frame->BeginBatchUpdating();
    const int inside = Frame->AppendRecord(41);
    EXPECT_EQ(Frame->GetRecordIndexByID(41), inside);
    Frame->EndBatchUpdating();
}

TEST_F(FrameGridViewBracketsTest, IterationVisitsNothingWhileLoadingAndDataFromTheLastRecord)
{
    Load({{1, QStringLiteral("a"), QStringLiteral("x"), 0}, {2, QStringLiteral("b"), QStringLiteral("y"), 0},
        {3, QStringLiteral("c"), QStringLiteral("x"), 0}});
    // The search matches the city of records 0 and 2 and hides record 1, which lets the two
    // iterations below give different results.
    Frame->SetSearchText(QStringLiteral("x"));
    Frame->ApplySearch();
    std::vector<int> data;
    // Records are visited from the highest number down, so a callback that deletes its current
    // record does not shift the ones still to come.
    Frame->IterateData(true, [&](TGridDataController *, int ARecord, bool &) { data.push_back(ARecord); });
    EXPECT_EQ(data, (std::vector<int> {2, 1, 0})) << "every record, whatever the filter";
    std::vector<int> view;
    // View iteration hands out model indexes, which RecordIndexOf turns back into record numbers.
    // It also runs from the end, but only over the filtered rows: 2, then 0.
    Frame->IterateView(
        false, [&](const QModelIndex &ARow, bool &) { view.push_back(Frame->GetViewData()->RecordIndexOf(ARow)); });
    EXPECT_EQ(view, (std::vector<int> {2, 0}));

    Frame->BeginLoadingFrame(false);
    int visited = 0;
    // The three records were loaded before the bracket opened; the open bracket alone has to keep
    // the callback from running.
    Frame->IterateView(false, [&](const QModelIndex &, bool &) { ++visited; });
    Frame->EndLoadingFrame(false);
    EXPECT_EQ(visited, 0);
}

TEST_F(FrameGridViewBracketsTest, LoadingInsideALockingEmptiesTheGridWithoutASecondLoad)
{
    Load({{1, QStringLiteral("a"), QStringLiteral("x"), 0}, {2, QStringLiteral("b"), QStringLiteral("y"), 0}});
    LoadStarts = 0;
    CountEvents = 0;
    Frame->BeginLockingFrame();
    Frame->BeginLoadingFrame(true);
    // The controller is emptied at once, while the view keeps its old rows. After the Add below
    // the controller holds one record and GetDataRowCount still says 2, until EndLockingFrame
    // brings both to 1.
    EXPECT_EQ(Frame->GetDataController()->RecordCount(), 0);
    Add(3, QStringLiteral("c"), QStringLiteral("z"));
    Frame->EndLoadingFrame(true);
    EXPECT_EQ(LoadStarts, 0);
    EXPECT_EQ(Frame->GetDataRowCount(), 2) << "the view shows the new rows only when the locking ends";
    Frame->EndLockingFrame();
    EXPECT_EQ(Frame->GetDataRowCount(), 1);
    EXPECT_EQ(CountEvents, 1);
    EXPECT_TRUE(Frame->UpdateAllControls()) << "the batch count of the nested level was not left raised";
}

TEST_F(FrameGridViewBracketsTest, ABatchUpdateInsideALockingLeavesTheCountEventToTheLockingsEnd)
{
    Load({{1, QStringLiteral("a"), QStringLiteral("x"), 0}});
    CountEvents = 0;
    Frame->BeginLockingFrame();
    Frame->BeginBatchUpdating();
    Add(2, QStringLiteral("b"), QStringLiteral("y"));
    Frame->EndBatchUpdating();
    // The batch is closed at its own level, but the locking around it is still open, so the count
    // event has to wait for that.
    EXPECT_EQ(CountEvents, 0);
    Frame->EndLockingFrame();
    EXPECT_EQ(CountEvents, 1);
}

TEST_F(FrameGridViewBracketsTest, ReloadDuringALockingRunsOnceWhenItEnds)
{
    int reloads = 0;
    Frame->SetOnReload([&](QObject *) { ++reloads; });
    Frame->BeginLockingFrame();
    Frame->BeginLockingFrame();
    // Requests made under a lock are merged: two calls lead to one run of the handler, and only
    // after the second EndLockingFrame.
    Frame->Reload();
    Frame->Reload();
    Frame->EndLockingFrame();
    EXPECT_EQ(reloads, 0);
    Frame->EndLockingFrame();
    EXPECT_EQ(reloads, 1);

    // Without a guard against re-entry this handler would call itself endlessly. The total of 2 is
    // one run from the locking above and one from the call below.
    Frame->SetOnReload([&](QObject *) {
        ++reloads;
        Frame->Reload(); // a reload asked for by the reload itself does nothing
    });
    Frame->Reload();
    EXPECT_EQ(reloads, 2);
}

TEST_F(FrameGridViewBracketsTest, IdOperations)
{
    Load({{7, QStringLiteral("a"), QStringLiteral("x"), 0}, {8, QStringLiteral("b"), QStringLiteral("y"), 0}});
    Frame->AppendRecord(0); // a row without ID (Null)
    // Neither ID has a record, so focusing is refused with false. The row without an ID is not
    // taken as a match for -1.
    EXPECT_FALSE(Frame->SetFocusedRecordID(-1));
    EXPECT_FALSE(Frame->SetFocusedRecordID(99));
    EXPECT_TRUE(Frame->SetFocusedRecordID(8));
    EXPECT_EQ(Frame->GetFocusedDataRowID(), 8);
    EXPECT_EQ(Frame->GetFocusedDataRowIndex(), 1);

    QList<qint64> ids;
    Frame->GetDataIDs(ids);
    // IDs are collected from the last record down and the row without one is left out: records 0,
    // 1 and 2 hold 7, 8 and nothing, which gives 8, 7.
    EXPECT_EQ(ids, (QList<qint64> {8, 7}));
    EXPECT_EQ(Frame->GetDataRowIndexes({8}), (QList<int> {1}));

    // Deleting an unknown ID changes nothing, so all three records remain. Deleting 7 then removes
    // record 0 and moves ID 8 from index 1 to 0, so the focus must follow the row and not its old
    // index.
    Frame->DeleteRecordByID(true, 99);
    EXPECT_EQ(Frame->GetDataController()->RecordCount(), 3);
    Frame->DeleteRecordByID(true, 7);
    EXPECT_EQ(Frame->GetDataController()->RecordCount(), 2);
    EXPECT_EQ(Frame->GetFocusedDataRowID(), 8) << "the focused row survives the delete";
}

TEST_F(FrameGridViewBracketsTest, MissingIdColumnAndColumnManagerRaiseTheirMessages)
{
    // This frame is built without the fixture, so it has neither an ID column nor a column
    // manager, and each call below has to raise an error.
    TfraGridViewFrame bare;
    const auto message = ErrorMessage;
    EXPECT_EQ(
        message([&] { bare.GetRecordIndexByID(1); }), QStringLiteral("Frame not initialized. Set property ColumnID."));
    EXPECT_EQ(
        message([&] { bare.GetFocusedDataRowID(); }), QStringLiteral("Frame not initialized. Set property ColumnID."));
    // GetDataIDs words its message differently from the two calls above. The texts are compared in
    // full, so a change of wording in the frame has to be repeated here.
    EXPECT_EQ(message([&] {
        QList<qint64> ids;
        bare.GetDataIDs(ids);
    }),
        QStringLiteral("Frame not initialized. Set the ColumnID property."));
    EXPECT_EQ(message([&] { bare.GetColumn(QStringLiteral("X")); }),
        QStringLiteral("Column manager has not been initialized in TfraGridViewFrame.GetColumn"));
    EXPECT_EQ(message([&] { bare.CreateColumn(QStringLiteral("X"), gvcvVisible); }),
        QStringLiteral("Column manager has not been initialized in TfraGridViewFrame.CreateColumn"));
    EXPECT_EQ(message([&] { bare.GetColumnBehavior(QStringLiteral("X")); }),
        QStringLiteral("Column manager has not been initialized in TfraGridViewFrame.GetColumnBehavior"));
}
