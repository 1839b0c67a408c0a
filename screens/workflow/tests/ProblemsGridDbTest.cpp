// The problems grid and the "View Problems" window against the real server: which problems a list
// shows, solving a selection with solved rows, the scoped window and its widening command, and the
// status and scope filters.
#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/grids/tests/GridTestSupport.h"
#include "records/workflow/ClassDBC_TaskStatuses.h"
#include "screens/workflow/ClassVDC_ProblemStatusScope.h"
#include "screens/workflow/FormViewProblems.h"
#include "screens/workflow/FrameProblems.h"
#include "screens/workflow/tests/ProblemScreensTestSupport.h"

#include <QLabel>
#include <QPointer>

using namespace bcv;
using namespace bcv::test;

namespace {

/// The problem fixture (pending 90 and solved 91 on open task 40 of open project 30) with Jane (7) as
/// the session's user, an administrator unless a test says otherwise.
class ProblemsGrid : public ProblemScreensDatabase
{
protected:
    // The status and scope filters are registered after the base SetUp, because that clears the
    // filter factory and would drop them.
    void SetUp() override
    {
        ProblemScreensDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterProblemStatusScopeFilterViews();
        // Read through the shared permission facts, so a test can lower the roles before it opens
        // a window.
        FFacts->Roles = 6;
    }
    void TearDown() override
    {
        // The frames go first, while the context they were given still works. Then the problem
        // controller's threads are waited for, so that loading the frames started has ended before
        // the base removes the services. FA is empty when SetUp was skipped, hence the check.
        FFrames.clear();
        if (FA) {
            FA->WaitForAtomicMutexes();
            FA->GetDBC<TDBC_Problems>()->ThreadPool()->WaitForThreads();
        }
        ProblemScreensDatabase::TearDown();
    }

    TWorkflowScreensContext Context()
    {
        // The session function points to this fixture, so frames and windows built with the
        // context must be gone before the fixture is.
        return {FA, [this] { return Session(); }, 7};
    }

    /// A loaded frame over all problems, or over one task.
    TfraProblems *Open(qint64 ATaskID = 0)
    {
        // Several frames may be open in one test. The vector owns them by pointer, so the address
        // returned stays valable until TearDown even when the vector grows.
        FFrames.push_back(std::make_unique<TfraProblems>(Context()));
        TfraProblems *frame = FFrames.back().get();
        // Id 0 leaves the task filter unset. A given task is set before the reload, so the first
        // load is already limited to it.
        if (ATaskID)
            frame->SetFilterValue_TaskID(TBarMenuFilterView::fceNo, ATaskID);
        frame->AdjustColumns(26);
        frame->Reload();
        RunEventLoopUntil([&] { return frame->IsFrameLoaded() && !frame->LoadingInProgress(); }, 15000);
        return frame;
    }
    static QList<qint64> IDs(TfraProblems *AFrame)
    {
        // Reads the ids from the loaded records and sorts them as numbers, so that tests compare
        // the content and not the order shown.
        QList<qint64> ids;
        for (int row = 0; row < AFrame->GetDataController()->RecordCount(); ++row)
            ids << AFrame->GetDataController()
                       ->GetValue(row, AFrame->GetColumn(QStringLiteral("EX_ID"))->ItemIndex)
                       .ToInt64();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::vector<std::unique_ptr<TfraProblems>> FFrames;
};

TEST_F(ProblemsGrid, ListsProblemsOfOpenTasksOfLiveProjectsUnlessOneTaskIsChosen)
{
    // 92: a completed task; 93: a deleted project; 94: the task without project.
    Exec(QStringLiteral("INSERT INTO TT_TICKETS (TICKET_ID, TICKET_TYPE_ID, TICKET_YEAR, TICKET_CLOSED, "
                        "TICKET_DELETED) VALUES (32, 1, 2024, 0, 1)"));
    Exec(QStringLiteral("INSERT INTO TT_TASKS (TASK_ID, TICKET_ID, TASK_TYPE_ID, CUSTOMER_ID, TASK_OWNER, "
                        "TASK_COMPLETED) VALUES (43, 30, 5, 5, 7, 1), (44, 32, 5, 5, 7, 0)"));
    Exec(QStringLiteral("INSERT INTO TT_EXCEPTIONS (EX_ID, EX_TYPE, TASK_ID, OWNER_ID, EX_CLEARED, EX_INFO) VALUES "
                        "(92, 11, 43, 7, 0, 'a'), (93, 11, 44, 7, 0, 'b'), (94, 10, 42, 8, 0, 'c')"));
    // Problems 90 and 91 are on the open task 40, and 94 stays although its task has no project.
    // 92 is left out for its completed task and 93 for its deleted project.
    EXPECT_EQ(IDs(Open()), (QList<qint64> {90, 91, 94}));
    EXPECT_EQ(IDs(Open(43)), (QList<qint64> {92})) << "a chosen task shows its problems though it is completed";
    EXPECT_EQ(IDs(Open(44)), QList<qint64> {}) << "never a deleted project's";
    // The first frame opened is the one without a task filter; the two opened after it do not
    // replace it.
    TfraProblems *all = FFrames.front().get();
    const int row = all->GetRecordIndexByID(94);
    // Problem 94 uses template 10, whose ET_INTERNAL is 1, and so its scope reads "Staff".
    EXPECT_EQ(
        all->GetDataController()->GetValue(row, all->GetColumn(QStringLiteral("ProblemScope"))->ItemIndex).ToString(),
        QStringLiteral("Staff"));
}

TEST_F(ProblemsGrid, SolvingASelectionWithSolvedRowsMarksThemInvalidAndSolvesTheOthersAfterOneQuestion)
{
    Exec(QStringLiteral("INSERT INTO TT_EXCEPTIONS (EX_ID, EX_TYPE, TASK_ID, OWNER_ID, EX_CLEARED, EX_INFO) VALUES "
                        "(95, 10, 40, 7, 0, 'd')"));
    TfraProblems *frame = Open();
    ASSERT_EQ(IDs(frame), (QList<qint64> {90, 91, 95}));
    QStringList questions;
    // Presses button 1 in each message box, so that no question stops the test, and keeps the
    // texts. The hook refers to a local list, so the previous hook is put back before that list
    // goes.
    const auto previous = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        questions << ADialog.QuestionLabel()->text();
        ADialog.PressButton(1);
    });
    frame->SetCheckedMode(true, false);
    TStdUniqueIdList ids(3, true);
    // The checked rows mix pending 90 and 95 with 91, which is solved already.
    for (qint64 id : {90, 91, 95})
        ids.TryAdd(id);
    frame->SetCheckedIDs(ids);
    frame->a_SolveProblem()->FireExecuteEvent();
    TdlgMessageBox::SetHook(previous);
    WaitForWrites();
    // The invalid row is named first, then the standard question covers the others.
    ASSERT_FALSE(questions.isEmpty());
    // Three rows are checked and one is invalid, so the closing question counts 2.
    EXPECT_EQ(questions.last(), QStringLiteral("Are you sure to solve 2 selected problems?"));
    // Problem 91 was solved from the start, so this list alone does not show that it was left
    // untouched; the strike-out text and the count of audit rows below do.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT EX_ID FROM TT_EXCEPTIONS WHERE EX_CLEARED=1 ORDER BY EX_ID")),
        (QStringList {QStringLiteral("90"), QStringLiteral("91"), QStringLiteral("95")}));
    EXPECT_TRUE(frame->StrikeOutText(frame->GetRecordIndexByID(91)).endsWith(QStringLiteral("solved")))
        << frame->StrikeOutText(frame->GetRecordIndexByID(91)).toStdString();
    // Row 90 was solved by the command itself and therefore carries no mark, unlike the row that
    // was refused.
    EXPECT_TRUE(frame->StrikeOutText(frame->GetRecordIndexByID(90)).isEmpty());
    // One row of type 206 is written for each problem solved, here for 90 and 95.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_ACTIONS WHERE ACTION_TYPE=206")),
        QStringList {QStringLiteral("2")})
        << "the solved problem is not solved again";
}

TEST_F(ProblemsGrid, AWindowForOneTaskWidensToAllProblemsAndFiltersByStatusAndScope)
{
    Exec(QStringLiteral("INSERT INTO TT_EXCEPTIONS (EX_ID, EX_TYPE, TASK_ID, OWNER_ID, EX_CLEARED, EX_INFO) VALUES "
                        "(94, 10, 42, 8, 0, 'c')"));
    // The guarded pointer becomes null if the window is destroyed by other means, so the delete at
    // the end of the test cannot free it twice.
    QPointer<TfrmViewProblems> window = ShowFormViewProblemsForTask(Context(), 40);
    ASSERT_TRUE(window);
    TfraProblems *frame = window->Problems();
    const auto loaded = [&] { return frame->IsFrameLoaded() && !frame->LoadingInProgress(); };
    ASSERT_TRUE(RunEventLoopUntil(loaded, 15000));
    window->UpdateAllControls();
    EXPECT_EQ(IDs(frame), (QList<qint64> {90, 91}));
    EXPECT_TRUE(window->SubjectText().startsWith(QStringLiteral("problems for ")))
        << window->SubjectText().toStdString();
    // A window for a single task can widen to other tasks; the command for other projects does not
    // apply to it.
    EXPECT_TRUE(window->ShowForOtherTasksButton()->Enabled());
    EXPECT_FALSE(window->ShowForOtherProjectsButton()->Enabled());

    window->ShowForOtherTasksButton()->Click();
    // The frame may still report the earlier load as finished just after the click, so the wait
    // also asks for the three rows 90, 91 and 94.
    ASSERT_TRUE(RunEventLoopUntil([&] { return loaded() && IDs(frame).size() == 3; }, 15000));
    EXPECT_EQ(window->SubjectText(), QStringLiteral("problems for all users"));
    EXPECT_FALSE(window->ShowForOtherTasksButton()->Enabled());

    // The cases build on each other, as the filters keep their values between them. Pending leaves
    // 90 and 94; Staff on top of it leaves 94, the one of template 10; emptying both brings back
    // all three.
    const struct {
        const char *Name;
        std::function<void()> Choose;
        int Rows;
    } cases[] = {
        {"Pending",
            [&] {
                window->StatusFilter()->SetFilterValue(QStringLiteral("Pending"), TBarMenuFilterView::fceYes);
                window->StatusFilter()->ApplyFilterValueToGrid();
            },
            2},
        {"Staff and pending",
            [&] {
                window->ScopeFilter()->SetFilterValue(QStringLiteral("Staff"), TBarMenuFilterView::fceYes);
                window->ScopeFilter()->ApplyFilterValueToGrid();
            },
            1},
        {"all scopes and statuses",
            [&] {
                // Both values are emptied before either is applied, so no filter of the previous
                // case is left when the grid is filtered again.
                window->ScopeFilter()->SetFilterValue(QString(), TBarMenuFilterView::fceYes);
                window->StatusFilter()->SetFilterValue(QString(), TBarMenuFilterView::fceYes);
                window->ScopeFilter()->ApplyFilterValueToGrid();
                window->StatusFilter()->ApplyFilterValueToGrid();
            },
            3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Choose();
        EXPECT_TRUE(RunEventLoopUntil([&] { return loaded() && frame->GetDataRowCount() == c.Rows; }, 15000))
            << frame->GetDataRowCount();
    }
    // Deleted here, since the window is not owned by the fixture and its frame uses the context
    // that TearDown takes away.
    delete window.data();
}

TEST_F(ProblemsGrid, AUserWithoutManagerRightsSeesTheProblemsOfHisTasks)
{
    // Lowered before the window is created, because the window starts out with the list the user's
    // rights allow.
    FFacts->Roles = 1;
    Exec(QStringLiteral("INSERT INTO TT_EXCEPTIONS (EX_ID, EX_TYPE, TASK_ID, OWNER_ID, EX_CLEARED, EX_INFO) VALUES "
                        "(94, 10, 42, 8, 0, 'c')"));
    QPointer<TfrmViewProblems> window = ShowFormViewProblems(Context());
    ASSERT_TRUE(window);
    TfraProblems *frame = window->Problems();
    ASSERT_TRUE(RunEventLoopUntil([&] { return frame->IsFrameLoaded() && !frame->LoadingInProgress(); }, 15000));
    // Problems 90 and 91 are on Jane's task 40 and name her as owner; 94 names user 8 and is on
    // his task.
    EXPECT_EQ(IDs(frame), (QList<qint64> {90, 91})) << "task 42 is Ken's";
    EXPECT_EQ(window->SubjectText(), QStringLiteral("problems owned by Jane"));
    delete window.data();
}

// These are the texts that the filters of the window are set by, such as "Pending" and "Staff", so
// a change of wording shows here without a database.
TEST(ProblemStatusScopeFilters, OfferTheirTextsInOrder)
{
    TControlData_ProblemStatus status;
    status.AddListItems();
    TControlData_ProblemScope scope;
    scope.AddListItems();
    // Takes the common base class, so the same function reads both lists.
    const auto texts = [](TControlData &AData) {
        QStringList list;
        for (int i = 0; i < AData.ItemList().Count(); ++i)
            list << AData.ItemList().Text(i);
        return list;
    };
    EXPECT_EQ(texts(status), (QStringList {QStringLiteral("Solved"), QStringLiteral("Pending")}));
    EXPECT_EQ(texts(scope), (QStringList {QStringLiteral("Client"), QStringLiteral("Staff")}));
}

} // namespace
