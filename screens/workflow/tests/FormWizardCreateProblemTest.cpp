// The create-problem wizard against the real server, driven page by page: a client, its task, two
// templates with an edited solution, the review and the problems written, and the pages' rules.
#include "screens/workflow/FormWizardCreateProblem.h"
#include "app/MainMenuCommands.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/SummaryReport.h"
#include "gui/grids/tests/EditorTestSupport.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "gui/inputs/RichViewFrameView.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/InputEditors.h"
#include "screens/workflow/ClassVDC_SolveProblem.h"
#include "screens/workflow/FormEditProblem.h"
#include "screens/workflow/FrameProblemTemplates.h"
#include "screens/workflow/tests/ProblemScreensTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

using namespace bcv;
using namespace bcv::test;

namespace {

/// A grid of fixed IDs, standing where the clients and tasks grids of the other screens stand: its rows
/// are the IDs the lister gives when it reloads.
TfraGridViewFrame *IdGrid(QWidget *APage, std::function<QList<qint64>()> AIds)
{
    // The page becomes the Qt parent and so deletes the frame.
    auto *frame = new TfraGridViewFrame(APage);
    TGridColumn *id = frame->AddColumn(TGridValueType::LargeInt, QStringLiteral("ID"), true, true, 50);
    frame->SetColumnID(id);
    // The lister is copied into the handler because it is called on each reload, long after this
    // function has returned.
    frame->SetOnReload([frame, id, AIds](QObject *) {
        frame->BeginLoadingFrame(false);
        for (const qint64 value : AIds())
            frame->GetDataController()->SetValue(frame->AppendRecord(value), id->ItemIndex, Variant(value));
        frame->EndLoadingFrame(false);
    });
    return frame;
}

// Each test walks the wizard through its pages and then checks the rows written and the result it
// reports. The clients and tasks pages get grids with fixed IDs, while templates and problems come
// from the database. Start and ToReview open the wizard, Next moves it on, and FWizard follows its
// lifetime.
class CreateProblemWizard : public ProblemScreensDatabase
{
protected:
    void SetUp() override
    {
        ProblemScreensDatabase::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        TProblemWizardGrids grids;
        grids.CreateCustomersGrid
            = [](QWidget *APage, const QString &) { return IdGrid(APage, [] { return QList<qint64> {5}; }); };
        grids.CreateTasksGrid
            = [](QWidget *APage, const QString &, TBarMenuFilterView_ID *ACustomerID, TBarMenuFilterView_ID *) {
                  return IdGrid(APage, [ACustomerID] {
                      // The client filter is read at each reload, not when the grid is made.
                      // Client 5 gives tasks 40 and 41; any other value, including no client,
                      // gives task 42.
                      return ACustomerID->GetFilterValue() == 5 ? QList<qint64> {40, 41} : QList<qint64> {42};
                  });
              };
        InstallProblemWizardGrids(grids);
    }
    void TearDown() override
    {
        // The wizard may already have deleted itself after its OK; the pointer is then null and
        // there is nothing to do. A remaining one goes before the grids' installation is undone.
        if (FWizard)
            delete FWizard.data();
        InstallProblemWizardGrids({});
        ProblemScreensDatabase::TearDown();
    }

    TfrmWizardCreateProblem &Start(int AStep)
    {
        // The wizard gets a pointer to FResult, so the result must outlive it; as a fixture member
        // it does.
        FWizard = new TfrmWizardCreateProblem(&FResult);
        FWizard->Start(AStep);
        FWizard->show();
        return *FWizard;
    }
    /// "prev next cancel" enabled flags after an update.
    QString Buttons() const
    {
        FWizard->UpdateWizardControls();
        QString flags;
        for (QPushButton *button : {FWizard->PrevButton(), FWizard->NextButton(), FWizard->CancelButton()})
            flags += button->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return flags;
    }
    void Next()
    {
        // The click handler is called directly and would run even with the button disabled, so the
        // button's state is asserted first. A failed assertion leaves only this helper, not the
        // test, which is why callers check the page afterwards.
        FWizard->UpdateWizardControls();
        ASSERT_TRUE(FWizard->NextButton()->isEnabled());
        FWizard->btnBaseNextClick();
    }
    bool TemplatesLoaded(int ACount)
    {
        // Waits for an exact number of rows, so too many templates fail the wait just as too few
        // do.
        return RunEventLoopUntil(
            [&] { return FWizard->ProblemTemplatesGrid()->GetDataController()->RecordCount() == ACount; }, 15000);
    }
    QString SolutionText() const { return FWizard->SolutionEditor()->GetRichText().PlainText; }
    /// Drives a run for client 5 and task 40 with the templates' default solutions to the review page.
    TfrmWizardCreateProblem &ToReview(const QList<qint64> &ATemplateIDs)
    {
        TfrmWizardCreateProblem &wizard = Start(0);
        EXPECT_TRUE(wizard.CustomersGrid()->SetFocusedRecordID(5));
        Next();
        // Focusing is itself the condition: it is retried until the tasks have loaded and row 40
        // exists.
        EXPECT_TRUE(RunEventLoopUntil([&] { return wizard.TasksGrid()->SetFocusedRecordID(40); }, 15000));
        Next();
        EXPECT_TRUE(TemplatesLoaded(2));
        for (const qint64 id : ATemplateIDs)
            wizard.ProblemTemplatesGrid()->AddCheckedID(id);
        Next();
        // The Next above opens the first solution, and each solution then takes one more. Two
        // templates need three in all to reach the review.
        for (int i = 0; i < ATemplateIDs.size(); ++i)
            Next();
        EXPECT_EQ(wizard.CurrentPage(), TfrmWizardCreateProblem::tsTotal);
        return wizard;
    }
    /// A whole run with one template; the new problem's ID.
    qint64 CreateThroughWizard(qint64 ATemplateID)
    {
        TfrmWizardCreateProblem &wizard = ToReview({ATemplateID});
        Next();
        WaitForWrites();
        EXPECT_EQ(wizard.CurrentPage(), TfrmWizardCreateProblem::tsFinish);
        wizard.btnBaseNextClick(); // OK closes the wizard
        // The newest problem has the highest ID. If nothing was written, this returns an older
        // problem's ID, so the caller has to check that it is above 91.
        const QStringList ids = QueryColumn(QStringLiteral("SELECT MAX(EX_ID) FROM TT_EXCEPTIONS"));
        return ids.isEmpty() ? 0 : ids.first().toLongLong();
    }

    // A QPointer becomes null when the wizard is deleted, so TearDown can tell whether it still
    // exists.
    QPointer<TfrmWizardCreateProblem> FWizard;
    TProblemWizardResult FResult;
};

TEST_F(CreateProblemWizard, AClientsTaskGetsOneProblemPerTemplateWithTheEditedSolutions)
{
    TfrmWizardCreateProblem &wizard = Start(0);
    EXPECT_EQ(Buttons(), QStringLiteral("001")) << "no client chosen yet";
    ASSERT_TRUE(wizard.CustomersGrid()->SetFocusedRecordID(5));
    EXPECT_EQ(Buttons(), QStringLiteral("011"));
    Next();
    ASSERT_EQ(wizard.CurrentPage(), TfrmWizardCreateProblem::tsTasks);
    ASSERT_TRUE(RunEventLoopUntil([&] { return wizard.TasksGrid()->GetDataController()->RecordCount() == 2; }, 15000));
    ASSERT_TRUE(wizard.TasksGrid()->SetFocusedRecordID(40));
    Next();
    ASSERT_EQ(wizard.CurrentPage(), TfrmWizardCreateProblem::tsProblemTemplates);
    ASSERT_TRUE(TemplatesLoaded(2)) << "a client shows client and staff templates";
    // Next stays disabled until at least one template is checked.
    EXPECT_EQ(Buttons(), QStringLiteral("101"));
    wizard.ProblemTemplatesGrid()->AddCheckedID(10);
    wizard.ProblemTemplatesGrid()->AddCheckedID(11);
    Next();

    // The solutions one after the other; an edit is kept when going back.
    ASSERT_EQ(wizard.CurrentPage(), TfrmWizardCreateProblem::tsProblemSolution);
    EXPECT_EQ(SolutionText(), QStringLiteral("Ask the client"));
    wizard.SolutionEditor()->Editor()->setFocus();
    // With the cursor at the end the keys add to the template's text instead of replacing it: "Ask
    // the client" becomes "Ask the client for the W-2".
    wizard.SolutionEditor()->Editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(wizard.SolutionEditor()->Editor(), QStringLiteral(" for the W-2"));
    Next();
    // Both solutions share one page, so the page stays the same and only the text shows that the
    // wizard moved on.
    EXPECT_EQ(wizard.CurrentPage(), TfrmWizardCreateProblem::tsProblemSolution);
    EXPECT_EQ(SolutionText(), QStringLiteral("Sign the form"));
    wizard.btnBasePrevClick();
    EXPECT_EQ(SolutionText(), QStringLiteral("Ask the client for the W-2"));
    // The first Next returns to the second solution, the second one leaves it for the review.
    Next();
    Next();

    // The review: the rows, the finish lines, and "change task." answered No.
    ASSERT_EQ(wizard.CurrentPage(), TfrmWizardCreateProblem::tsTotal);
    EXPECT_EQ(wizard.TotalGrid()->GetDataController()->RecordCount(), 2);
    ASSERT_EQ(wizard.FinishList()->count(), 11);
    EXPECT_TRUE(wizard.FinishList()->item(0)->text().startsWith(QStringLiteral("The problems created for ")));
    EXPECT_EQ(wizard.FinishList()->item(5)->text(), QStringLiteral("Ask the client for the W-2"));
    {
        // The block keeps the recorder to this one question. The edited solution is what makes the
        // wizard ask, and after No it has to stay on the review.
        TMessageBoxRecorder boxes;
        wizard.ChangeTask();
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_TRUE(boxes.Boxes[0].Question.startsWith(QStringLiteral("You have changed one of problem solutions.")));
        EXPECT_EQ(wizard.CurrentPage(), TfrmWizardCreateProblem::tsTotal);
    }
    EXPECT_TRUE(QueryColumn(QStringLiteral("SELECT EX_ID FROM TT_EXCEPTIONS WHERE EX_ID NOT IN (90, 91)")).isEmpty())
        << "nothing is written before the review's Next";

    Next();
    WaitForWrites();
    ASSERT_EQ(wizard.CurrentPage(), TfrmWizardCreateProblem::tsFinish);
    EXPECT_EQ(Buttons(), QStringLiteral("010")) << "no way back once written";
    const QStringList stored = QueryColumn(QStringLiteral(
        "SELECT CONCAT_WS('|', EX_ID, EX_TYPE, CUSTOMER_ID, TASK_ID, OWNER_ID, EX_CLEARED, EX_INFO) FROM "
        "TT_EXCEPTIONS WHERE EX_ID NOT IN (90, 91) ORDER BY EX_ID"));
    ASSERT_EQ(stored.size(), 2);
    // The generated ID is cut off. The rest is template 10, client 5, task 40, owner 7, not
    // solved, and the edited text.
    EXPECT_EQ(stored[0].section(QLatin1Char('|'), 1), QStringLiteral("10|5|40|7|0|Ask the client for the W-2"));
    EXPECT_EQ(stored[1].section(QLatin1Char('|'), 1), QStringLiteral("11|5|40|7|0|Sign the form"));
    // Only the client-related problem goes into the client's notification.
    EXPECT_EQ(FResult.CustomerID, 5);
    // Template 10 is a staff template, so only the second row, made from template 11, is listed.
    EXPECT_EQ(FResult.ProblemIdList, QList<qint64>({stored[1].section(QLatin1Char('|'), 0, 0).toLongLong()}));
    EXPECT_EQ(ActionTypes().size(), 2);
}

TEST_F(CreateProblemWizard, WithoutAClientOnlyStaffTemplatesAreOfferedAndBackReloadsTheTasks)
{
    // Start is not used here because the task filter has to be set before the wizard starts.
    // FWizard is still assigned so that TearDown deletes the wizard.
    TfrmWizardCreateProblem &wizard = *new TfrmWizardCreateProblem(&FResult);
    FWizard = &wizard;
    wizard.SetFilterValue_TaskID(TBarMenuFilterView::fceNo, 42);
    wizard.Start(TfrmWizardCreateProblem::tsProblemTemplates);
    wizard.show();
    ASSERT_TRUE(TemplatesLoaded(1));
    // Index 0 is the first row, and with one row loaded that makes template 10 the only one
    // offered.
    EXPECT_EQ(wizard.ProblemTemplatesGrid()->GetRecordIndexByID(10), 0) << "the staff template only";
    wizard.btnBasePrevClick();
    EXPECT_EQ(wizard.CurrentPage(), TfrmWizardCreateProblem::tsTasks);
    // The wizard began past the tasks page, so its grid has to load on going back. Without a
    // client the lister gives task 42.
    EXPECT_TRUE(RunEventLoopUntil([&] { return wizard.TasksGrid()->GetRecordIndexByID(42) == 0; }, 15000));

    EXPECT_THROW(wizard.Start(4), Exception);
    EXPECT_TRUE(MainWindowOpenHooks().contains(QStringLiteral("aWorkflowCreateProblem")));
    // Installing empty grids takes the command's open hook away again.
    InstallProblemWizardGrids({});
    EXPECT_FALSE(MainWindowOpenHooks().contains(QStringLiteral("aWorkflowCreateProblem")))
        << "without the grids the command stays disabled";
}

TEST_F(CreateProblemWizard, AFailedWriteIsReportedAndASecondNextWritesOnlyTheRest)
{
    // Only template 11 is refused, so of the two problems one is written and one fails in the same
    // Next.
    Exec(QStringLiteral("CREATE TRIGGER refuse_unsigned BEFORE INSERT ON TT_EXCEPTIONS FOR EACH ROW "
                        "IF NEW.EX_TYPE = 11 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF"));
    QStringList errors;
    // The handler writes to a local list and the previous one is kept, to be put back once the
    // last write is done.
    const TCommandErrorHandler previous = SetCommandErrorHandler([&](const QString &AMessage) { errors << AMessage; });
    TfrmWizardCreateProblem &wizard = ToReview({10, 11});
    Next();
    WaitForWrites();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("refused"))) << errors[0].toStdString();
    EXPECT_EQ(wizard.CurrentPage(), TfrmWizardCreateProblem::tsTotal);
    // Two rows went in and one is left. The next Next writes what is still in the review, so the
    // problem already stored is not created twice.
    EXPECT_EQ(wizard.TotalGrid()->GetDataController()->RecordCount(), 1) << "the written problem left the review";
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT EX_TYPE FROM TT_EXCEPTIONS WHERE EX_ID NOT IN (90, 91)")),
        QStringList {QStringLiteral("10")});

    Exec(QStringLiteral("DROP TRIGGER refuse_unsigned"));
    Next();
    WaitForWrites();
    SetCommandErrorHandler(previous);
    EXPECT_EQ(wizard.CurrentPage(), TfrmWizardCreateProblem::tsFinish);
    // One row per template: the retry added 11 without repeating 10.
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT EX_TYPE FROM TT_EXCEPTIONS WHERE EX_ID NOT IN (90, 91) ORDER BY EX_ID")),
        QStringList({QStringLiteral("10"), QStringLiteral("11")}));
    EXPECT_EQ(FResult.ProblemIdList.size(), 1) << "the client-related problem, for the notification";
}

TEST_F(CreateProblemWizard, AWizardProblemIsEditedSolvedFromTheTasksMenuAndSummarisedAsSolved)
{
    const qint64 id = CreateThroughWizard(11);
    // Problems 90 and 91 exist before the run, so a higher ID proves that the wizard wrote one.
    ASSERT_GT(id, 91);
    EXPECT_TRUE(FWizard.isNull() || !FWizard->isVisible()) << "OK closes the wizard";

    // Edited in the editor.
    auto editor = std::make_unique<TfrmEditProblem>(id);
    editor->InitializeForm();
    editor->Load();
    editor->show();
    ASSERT_TRUE(RunEventLoopUntil([&] { return editor->IsFormLoaded() && !editor->IsLoading(); }, 15000));
    TExtRichText solution;
    solution.PlainText = QStringLiteral("Sign and return the form");
    editor->SolutionView()->SetRichText(solution, true);
    ASSERT_TRUE(editor->Save());
    WaitForWrites();
    EXPECT_EQ(StoredProblem(id), QStringLiteral("0|7|Sign and return the form"));

    // Solved from the task's menu.
    TBarMenuFilterManager filters;
    TBarManager bars;
    auto *task = TBarMenuFilterView_ID::AddHidden(&filters);
    // The menu takes its task from this hidden filter and so lists the problems of task 40.
    task->SetFilterValue(40, TBarMenuFilterView::fceNo);
    TBarMenuView_SolveProblemByTask *menu
        = TBarMenuView_SolveProblemByTask::Link(&filters, new TBarSubItem(&bars), task);
    menu->MenuBarSubItem()->Popup();
    TBarItem *item = nullptr;
    ASSERT_TRUE(RunEventLoopUntil(
        [&] {
            const TBarItemLinks &links = menu->MenuBarSubItem()->ItemLinks();
            // The menu fills in the background after the popup, so the links are read again on
            // each pass. An item's tag holds its problem's ID.
            for (int i = 0; i < links.Count(); ++i)
                if (links.Item(i)->Tag() == id)
                    item = links.Item(i);
            return item != nullptr;
        },
        15000));
    {
        // The recorder is given 1 as the answer to the menu's question, and the solve then goes
        // through.
        TMessageBoxRecorder boxes({1});
        item->Click();
        WaitForWrites();
    }
    // Ends the filters' background work before the local filters and bars go out of scope.
    filters.AbortAndWaitForControls();
    EXPECT_EQ(StoredProblem(id).left(2), QStringLiteral("1|"));
    const QString n = QString::number(id);
    EXPECT_EQ(ActionTypes(), QStringList({"207:" + n, "209:" + n, "206:" + n}));

    // The editor's summary follows the change and shows the problem solved.
    ASSERT_TRUE(PollUntil(*FA, [&] { return editor->ProblemRecord()->GetIsSolved(); }));
    editor->UpdateAllControls();
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return editor->SummaryViewer()->toPlainText().contains(QStringLiteral("Solved")); }, 15000))
        << editor->SummaryViewer()->toPlainText().toStdString();
    EXPECT_TRUE(editor->SummaryViewer()->toPlainText().contains(QStringLiteral("Sign and return the form")));
}

} // namespace
