// The problem editor against the real server: a problem edited, solved, reopened and reassigned
// through its window with the audit records of each write, the summary it shows, a problem made from a
// stored e-mail, and a change from the other workstation reloading the window.
#include "screens/workflow/FormEditProblem.h"
#include "app/CommandLineParameters.h"
#include "gui/SummaryReport.h"
#include "gui/VdcActionView.h"
#include "gui/grids/tests/EditorTestSupport.h"
#include "gui/inputs/ClassVDCG_User.h"
#include "gui/inputs/RichViewFrameView.h"
#include "mail/engine/ExtEmailMessage.h"
#include "platform/widgets/Action.h"
#include "screens/workflow/tests/ProblemScreensTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QLabel>
#include <QTest>
#include <QTextEdit>

using namespace bcv;
using namespace bcv::test;

namespace {

// Drives one problem editor per test against the test database and checks each step twice: in the
// stored row and in what the window then shows. Open builds and loads the window, the helpers type
// or read through its controls, and FForm holds it until TearDown. Writes and reloads run in the
// background, so a test first waits for the writes, then reads the row, then polls until the
// window's own record has caught up. The hooks and routines that tests install are shared by the
// whole process and are cleared after each test.
class EditProblem : public ProblemScreensDatabase
{
protected:
    void TearDown() override
    {
        // The window goes first, while the hooks and the base fixture it works with are still in
        // place. The routines cleared next can hold references to a test's local variables, which
        // are already gone when TearDown runs.
        FForm.reset();
        CommandLineOpenHooks() = TCommandLineOpenHooks();
        SetSelectUserRoutine(nullptr);
        InstallProblemEmailLinker(nullptr);
        ProblemScreensDatabase::TearDown();
    }

    TfrmEditProblem &Open(qint64 AProblemID)
    {
        FForm = std::make_unique<TfrmEditProblem>(AProblemID);
        FForm->InitializeForm();
        FForm->Load();
        FForm->show();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a timeout the test is marked failed but still gets the form.
        EXPECT_TRUE(RunEventLoopUntil([&] { return FForm->IsFormLoaded() && !FForm->IsLoading(); }, 15000));
        FForm->UpdateAllControls();
        return *FForm;
    }

    /// Whether each of the five commands is enabled: solve, recreate, reassign, edit task, edit project.
    QString Enabled() const
    {
        FForm->UpdateAllControls();
        QString flags;
        // The order of this list fixes the digit positions: "01011" means solve off, recreate on,
        // reassign off, edit task and edit project on.
        for (TVdcActionView *view : {FForm->SolveAction(), FForm->RecreateAction(), FForm->ReassignAction(),
                 FForm->EditTaskAction(), FForm->EditProjectAction()})
            flags += view->Action()->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return flags;
    }

    /// Waits until the window shows the stored state (the change log delivers the own writes too).
    bool WaitForSolved(bool ASolved)
    {
        // Both conditions are needed: the record may already have the new state while a load is
        // still running, and the controls would be read too early.
        return PollUntil(*FA, [&] { return FForm->ProblemRecord()->GetIsSolved() == ASolved && !FForm->IsLoading(); });
    }

    void TypeSolution(const QString &AText)
    {
        // Real key events are sent to the editor. With everything selected first, the first key
        // replaces the old text, so the result is exactly AText and not an addition to it.
        TRichTextEdit *editor = FForm->SolutionView()->Editor();
        editor->setFocus();
        editor->selectAll();
        QTest::keyClicks(editor, AText);
        editor->PostEditValue();
    }

    /// The summary's plain text once the report is shown.
    QString Summary()
    {
        // isVisibleTo asks whether the layout would show if the form were shown, so the wait does
        // not depend on the form's own visibility.
        EXPECT_TRUE(RunEventLoopUntil([&] { return FForm->SummaryLayout()->isVisibleTo(FForm.get()); }, 15000));
        return FForm->SummaryViewer()->toPlainText();
    }

    std::unique_ptr<TfrmEditProblem> FForm;
};

TEST_F(EditProblem, APendingProblemIsEditedSolvedReopenedAndReassignedWithItsAuditRecords)
{
    // Empty handlers are enough to enable Edit Task and Edit Project, the last two digits of
    // Enabled(). Tests that leave them out see zeros there.
    CommandLineOpenHooks().OpenTask = [](qint64) {};
    CommandLineOpenHooks().OpenProject = [](qint64) {};
    const qint64 id = NewProblem(11, 40);
    TfrmEditProblem &form = Open(id);

    EXPECT_EQ(Enabled(), QStringLiteral("10111"));
    EXPECT_EQ(form.SolutionCaption()->text(), QStringLiteral("Instructions to your client how to solve the problem:"));
    EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("Edit Pending problem #")))
        << form.windowTitle().toStdString();
    EXPECT_EQ(form.SolutionView()->GetRichText().PlainText, QStringLiteral("Call the client"));
    EXPECT_TRUE(Summary().contains(QStringLiteral("Pending"))) << Summary().toStdString();
    // The edit tab's panel: the owner, then the task and its project.
    QString panel;
    ASSERT_TRUE(RunEventLoopUntil(
        [&] {
            // The text is rebuilt on every pass because the task part can arrive after the window
            // has loaded. Without the clear, labels from earlier passes would pile up.
            panel.clear();
            for (QLabel *label : form.InfoPanel()->Labels())
                panel += label->text() + QLatin1Char(' ');
            return panel.contains(QStringLiteral("related"));
        },
        15000))
        << panel.toStdString();
    EXPECT_TRUE(panel.contains(QStringLiteral("It is assigned to user #7: \"Jane\" and related to task #40: ")))
        << panel.toStdString();
    EXPECT_TRUE(panel.contains(QStringLiteral(" and project #30: "))) << panel.toStdString();

    TypeSolution(QStringLiteral("Ask for the signed form"));
    ASSERT_TRUE(form.IsFormModified());
    ASSERT_TRUE(form.Save());
    WaitForWrites();
    // StoredProblem gives the solved flag, the owner and the solution: here still pending, owned
    // by user 7, with the new text.
    EXPECT_EQ(StoredProblem(id), QStringLiteral("0|7|Ask for the signed form"));

    form.SolveAction()->FireExecuteEvent();
    WaitForWrites();
    EXPECT_EQ(StoredProblem(id), QStringLiteral("1|7|Ask for the signed form"));
    ASSERT_TRUE(WaitForSolved(true));
    // Solving swaps the first two digits and also takes away reassigning: "10111" becomes "01011".
    EXPECT_EQ(Enabled(), QStringLiteral("01011"));
    EXPECT_TRUE(Summary().contains(QStringLiteral("Solved"))) << Summary().toStdString();

    // Reopened: a client problem with no client opens no e-mail.
    int mails = 0;
    // Only the e-mail hook is replaced; the rest of the context stays as the test support supplies
    // it.
    TProblemScreensContext context = ProblemScreensContext();
    context.Hooks.EditProblemEmail = [&](const QString &, const TExtRichText &, qint64, qint64) { ++mails; };
    InstallProblemScreens(context);
    form.RecreateAction()->FireExecuteEvent();
    WaitForWrites();
    ASSERT_TRUE(WaitForSolved(false));
    EXPECT_EQ(mails, 0);
    EXPECT_EQ(StoredProblem(id).left(2), QStringLiteral("0|"));

    // Reassigned to Ken through the picker; choosing the present owner changes nothing.
    QString asked;
    // The picker routine captures this by reference, so changing it to 8 later changes the answer
    // without installing a new routine.
    qint64 chosen = 7;
    SetSelectUserRoutine([&](QWidget *, const QString &ADescription, qint64 &AUserID) {
        asked = ADescription;
        AUserID = chosen;
        return true;
    });
    form.ReassignAction()->FireExecuteEvent();
    WaitForWrites();
    // Field 1 is the owner: "0|7|text" gives "7".
    EXPECT_EQ(StoredProblem(id).section(QLatin1Char('|'), 1, 1), QStringLiteral("7"));
    chosen = 8;
    form.ReassignAction()->FireExecuteEvent();
    WaitForWrites();
    EXPECT_TRUE(asked.startsWith(QStringLiteral("You are reassigning pending problem #"))) << asked.toStdString();
    EXPECT_TRUE(asked.endsWith(QStringLiteral(" to another user."))) << asked.toStdString();
    EXPECT_EQ(StoredProblem(id).section(QLatin1Char('|'), 1, 1), QStringLiteral("8"));

    const QString n = QString::number(id);
    // One record per real change, in order: created 207, edited 209, solved 206, reopened 208,
    // reassigned 210. The single 210 also shows that choosing the present owner wrote no record.
    EXPECT_EQ(ActionTypes(), QStringList({"207:" + n, "209:" + n, "206:" + n, "208:" + n, "210:" + n}));
}

TEST_F(EditProblem, TheHistoryTabAndTheSummaryListTheProblemsAuditRows)
{
    const qint64 id = NewProblem(11, 40);
    // This one has the same template and task, so only the problem's ID can keep its audit row out
    // of the history.
    NewProblem(11, 40, QStringLiteral("Another problem"));
    TfrmEditProblem &form = Open(id);
    form.SolveAction()->FireExecuteEvent();
    WaitForWrites();
    ASSERT_EQ(ActionTypes().filter(QStringLiteral(":") + QString::number(id)).size(), 2);

    const std::optional<QStringList> shown = ShowHistoryTab(form, *form.HistoryFrame(), 2);
    ASSERT_TRUE(shown) << "created and solved, not the other problem's creation";
    const QStringList &events = *shown;
    for (const QString &event : events)
        EXPECT_FALSE(event.isEmpty());
    EXPECT_TRUE(RunEventLoopUntil(
        [&] {
            const QString summary = form.SummaryViewer()->toPlainText();
            // The solve's row may land after the rebuild the solve caused; the creation is always there.
            return summary.contains(QStringLiteral("Problem History"))
                && (summary.contains(events.first()) || summary.contains(events.last()));
        },
        20000))
        << form.SummaryViewer()->toPlainText().toStdString();
}

TEST_F(EditProblem, RecreatingAClientProblemOfAClientOpensItsNotificationAndAnotherOwnerIsRefusedReassigning)
{
    // Problem 91 is already solved, so only recreating is enabled. The edit commands are off
    // because this test installs no open handlers.
    TfrmEditProblem &form = Open(91);
    EXPECT_EQ(Enabled(), QStringLiteral("01000"));
    QStringList mails;
    TProblemScreensContext context = ProblemScreensContext();
    context.Hooks.EditProblemEmail = [&](const QString &ATemplateName, const TExtRichText &ASolution, qint64 AProblemID,
                                         qint64 ACustomerID) {
        // The first arg call fills %1 and %2, the next two fill the problem and the client, giving
        // "Unsigned form|Sign the form|91|5". The client 5 is what makes the e-mail open here,
        // unlike the clientless problem in the first test.
        mails << QStringLiteral("%1|%2|%3|%4").arg(ATemplateName, ASolution.PlainText).arg(AProblemID).arg(ACustomerID);
    };
    InstallProblemScreens(context);
    form.RecreateAction()->FireExecuteEvent();
    ASSERT_TRUE(WaitForSolved(false));
    EXPECT_EQ(mails, QStringList({QStringLiteral("Unsigned form|Sign the form|91|5")}));

    // Owned by Ken now, the problem is not Jane's to reassign: the rule's reason is shown.
    Exec(QStringLiteral("UPDATE TT_EXCEPTIONS SET OWNER_ID = 8 WHERE EX_ID = 91"));
    // The owner was changed by plain SQL, so the test waits until the window's record has it;
    // before that, reassigning would be judged by the old owner.
    ASSERT_TRUE(PollUntil(*FA, [&] { return form.ProblemRecord()->GetProblemOwnerID() == 8; }));
    // The refusal must come before the picker, so a call to this routine fails the test.
    SetSelectUserRoutine([](QWidget *, const QString &, qint64 &) -> bool {
        ADD_FAILURE() << "the picker opened";
        return false;
    });
    TMessageBoxRecorder boxes;
    form.UpdateAllControls();
    form.ReassignAction()->FireExecuteEvent();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_TRUE(boxes.Boxes[0].Question.contains(QStringLiteral("You are not the owner or manager of this problem")))
        << boxes.Boxes[0].Question.toStdString();
}

TEST_F(EditProblem, AnEmptySolutionIsRefusedAndAStaffTemplateUsesTheStaffCaption)
{
    TfrmEditProblem &form = Open(NewProblem(10, 42));
    EXPECT_EQ(form.SolutionCaption()->text(), QStringLiteral("Instructions to your staff how to solve the problem:"));
    // No task project: Edit Project stays disabled, as does Edit Task without the task window.
    EXPECT_EQ(Enabled(), QStringLiteral("10100"));

    // Validate is called directly, so the refusal comes back in the message argument and nothing
    // is saved.
    form.SolutionView()->Clear();
    TfrmBarManagerInputBase::TFocusHandler focus;
    QString message;
    form.Validate(focus, message);
    EXPECT_EQ(message, QStringLiteral("Please enter problem soltion"));
}

TEST_F(EditProblem, ACaptionLongerThan43CharactersIsCutTo40AndAnEllipsis)
{
    TfrmEditProblem &form = Open(NewProblem(10, 40, QStringLiteral("A rather long solution text for the caption")));
    const QString description = form.ProblemRecord()->GetProblemDescription(false, false);
    // Makes sure the text is long enough for the cut to apply. A shorter description would be
    // shown whole and the next check would be wrong.
    ASSERT_GT(description.size(), 43);
    // Forty characters plus three dots make 43, so a cut description is as long as the longest one
    // shown whole.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit ") + description.left(40) + QStringLiteral("..."));
}

TEST_F(EditProblem, AProblemFromAnEmailIsCreatedWithTheMessageAsItsSolution)
{
    QList<qint64> linked;
    // Records the IDs of each link in one flat list: e-mail, problem, task.
    InstallProblemEmailLinker([&](TDBC_Factory &, qint64 AEmailID, qint64 AProblemID, qint64 ATaskID, void *,
                                  TStdPooledThread *) { linked << AEmailID << AProblemID << ATaskID; });
    TExtEmailMessage message;
    message.SetTextBody(QStringLiteral("Please send the W-2 form."));
    message.SetHtmlBody(QStringLiteral("<p>Please send the <b>W-2</b> form.</p>"));
    // E-mail 55, task 40, no client, owner 8 and template 10, as the stored row and the link below
    // confirm.
    FForm.reset(ShowFormCreateProblemFromEmail(message, 55, 40, 0, 8, 10));
    // FForm owns the window now. If closing also deleted it, the pointer would be left dangling
    // and the window deleted twice.
    FForm->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(RunEventLoopUntil([&] { return FForm->IsFormLoaded() && !FForm->IsLoading(); }, 15000));

    EXPECT_EQ(FForm->windowTitle(), QStringLiteral("Create New Problem"));
    EXPECT_EQ(FForm->SolutionView()->GetRichText().PlainText, QStringLiteral("Please send the W-2 form."));
    EXPECT_EQ(Enabled(), QStringLiteral("00000"));

    ASSERT_TRUE(FForm->Save());
    WaitForWrites();
    // The new ID is not known beforehand, so the row is found by leaving out problems 90 and 91.
    // CONCAT_WS skips NULL arguments, so without COALESCE a missing client would shift the later
    // fields.
    const QStringList stored = QueryColumn(QStringLiteral(
        "SELECT CONCAT_WS('|', EX_ID, EX_TYPE, OWNER_ID, COALESCE(CUSTOMER_ID, 'null'), TASK_ID, EX_INFO, "
        "EX_INFO_RTF IS NOT NULL) FROM TT_EXCEPTIONS WHERE EX_ID NOT IN (90, 91)"));
    ASSERT_EQ(stored.size(), 1);
    const qint64 id = stored.first().section(QLatin1Char('|'), 0, 0).toLongLong();
    EXPECT_EQ(stored.first().section(QLatin1Char('|'), 1), QStringLiteral("10|8|null|40|Please send the W-2 form.|1"));
    EXPECT_EQ(linked, QList<qint64>({55, id, 40}));
    // The window stays a "new problem" until it has taken in the stored row; only then does the
    // title change to the edit form.
    ASSERT_TRUE(PollUntil(*FA, [&] { return !FForm->IsNewEntity(); }));
    EXPECT_TRUE(FForm->windowTitle().startsWith(QStringLiteral("Edit Pending problem #")))
        << FForm->windowTitle().toStdString();
}

TEST_F(EditProblem, AProblemSolvedOnAnotherWorkstationReloadsTheWindow)
{
    const qint64 id = 90;
    Open(id);
    ASSERT_EQ(Enabled().left(2), QStringLiteral("10"));
    // FB plays the other workstation: the window works on FA and takes no part in this write.
    TDBC_ProblemRecord::SolveProblem(FB, id, {Session(), this, nullptr, nullptr});
    FB->GetDBC<TDBC_Problems>()->ThreadPool()->WaitForThreads();
    // With the row confirmed as solved, a failure in the next wait can only mean that the change
    // did not reach the window.
    ASSERT_EQ(StoredProblem(id).left(2), QStringLiteral("1|"));
    ASSERT_TRUE(WaitForSolved(true));
    EXPECT_EQ(Enabled().left(2), QStringLiteral("01"));
}

} // namespace
