// Draws docs/screenshots/problem-editor.png (the problem editor's edit page on a pending problem with its solution) and
// docs/screenshots/create-project.png (the create-project window with a recurrent template chosen) and
// create-project-empty.png (the window in an office without project templates) and reassign-task.png (the task
// reassignment dialog with a user chosen and a note) and problems-window.png (the problems window over all
// problems), each opened
// through its show routine over a throwaway database. Run by `./bcv screenshots` under Xvfb with the
// BCV_TEST_DB_* server; not a test.
#include "app/CommandLineParameters.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/VdcMainForm.h"
#include "gui/inputs/ClassVDC_User.h"
#include "gui/tests/ScreenshotSupport.h"
#include "platform/widgets/InputEditors.h"
#include "screens/ScreensRegistration.h"
#include "screens/workflow/ClassVDC_ProblemStatusScope.h"
#include "screens/workflow/FormEditProblem.h"
#include "screens/workflow/FormReassignTask.h"
#include "screens/workflow/FormViewProblems.h"
#include "screens/workflow/tests/CreateProjectTestSupport.h"
#include "screens/workflow/tests/ProblemScreensTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>

using namespace bcv;
using namespace bcv::test;

namespace {

QDir &Target()
{
    static QDir target;
    return target;
}

/// The window shown by its show routine at the size the main window opens it at: without the main window the
/// routines show it on its own, and a first show of a window of its own takes its size hint.
bool Opened(QWidget *AWindow)
{
    return AWindow && TVdcMainForm::ApplyStandardBehaviors(AWindow);
}

/// Lets the window settle (deferred layouts and panels), then saves it.
bool Save(QWidget &AWindow, const QString &AFileName)
{
    RunEventLoopUntil([] { return false; }, 800);
    return SaveScreenshot(AWindow, Target().filePath(AFileName));
}

using ProblemEditorScreenshot = ProblemScreensDatabase;

TEST_F(ProblemEditorScreenshot, Draw)
{
    const qint64 id = NewProblem(11, 40,
        QStringLiteral("Please sign page 2 of the e-file authorization form and send it back to us by Friday, "
                       "so that we can file your return on time."));
    // The shell's open hooks, which enable "Edit Task" and "Edit Project".
    CommandLineOpenHooks().OpenTask = [](qint64) {};
    CommandLineOpenHooks().OpenProject = [](qint64) {};
    QPointer<TfrmEditProblem> form = ShowFormEditProblem(id);
    ASSERT_TRUE(Opened(form));
    ASSERT_TRUE(RunEventLoopUntil([&] { return form && form->IsFormLoaded() && !form->IsLoading(); }, 15000));
    // The edit page, once its panel (a label a word) names the owner, the task and the project.
    form->PageControl()->setCurrentIndex(1);
    QString panel;
    ASSERT_TRUE(RunEventLoopUntil(
        [&] {
            panel.clear();
            for (const QLabel *label : form->InfoPanel()->Labels())
                panel += label->text() + QLatin1Char(' ');
            return panel.contains(QStringLiteral("project #30: "));
        },
        15000))
        << panel.toStdString();
    EXPECT_TRUE(Save(*form, QStringLiteral("problem-editor.png")));
    delete form.data();
    CommandLineOpenHooks() = TCommandLineOpenHooks();
}

/// The create-project fixture with client 5 and template 3 named in full.
class CreateProjectScreenshot : public CreateProjectDatabase
{
protected:
    void PrepareMore() override
    {
        CreateProjectDatabase::PrepareMore();
        Exec(QStringLiteral("UPDATE TT_CUSTOMERS SET CUSTOMER_TP_FIRST_NAME = 'John' WHERE CUSTOMER_ID = 5"));
        Exec(QStringLiteral(
            "UPDATE TT_TICKET_TYPES SET TICKET_TYPE_NAME = 'Semi-monthly payroll' WHERE TICKET_TYPE_ID = 3"));
    }
};

TEST_F(CreateProjectScreenshot, Draw)
{
    ShowFormCreateProject(Context(), 5, 1);
    QPointer<TfrmCreateProject> form;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<TfrmCreateProject *>(widget))
            form = found;
    ASSERT_TRUE(Opened(form));
    ASSERT_TRUE(RunEventLoopUntil([&] { return form && form->IsFormLoaded() && !form->IsLoading(); }, 15000));
    form->InputControlManager().WaitForControls();
    form->SelectProjectTemplate(1);
    form->InputControlManager().WaitForControls();
    form->UpdateAllControls();
    ASSERT_TRUE(form->lgProjectBody()->isVisibleTo(form.data()));
    EXPECT_TRUE(Save(*form, QStringLiteral("create-project.png")));
    // Closed unasked: the chosen template made the window modified.
    delete form.data();
}

/// The create-project fixture of an office that has no project template yet.
class CreateProjectEmptyScreenshot : public CreateProjectDatabase
{
protected:
    void PrepareMore() override
    {
        CreateProjectDatabase::PrepareMore();
        Exec(QStringLiteral("UPDATE TT_TICKET_TYPES SET TICKET_TYPE_DELETED = 1"));
    }
};

TEST_F(CreateProjectEmptyScreenshot, Draw)
{
    ShowFormCreateProjectPlain(Context());
    QPointer<TfrmCreateProject> form;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<TfrmCreateProject *>(widget))
            form = found;
    ASSERT_TRUE(Opened(form));
    ASSERT_TRUE(RunEventLoopUntil([&] { return form && form->IsFormLoaded() && !form->IsLoading(); }, 15000));
    form->InputControlManager().WaitForControls();
    form->UpdateAllControls();
    ASSERT_FALSE(form->HasProjectTemplates());
    EXPECT_TRUE(Save(*form, QStringLiteral("create-project-empty.png")));
    delete form.data();
}

using ReassignTaskScreenshot = CreateProjectDatabase;

TEST_F(ReassignTaskScreenshot, Draw)
{
    auto form
        = std::make_unique<TfrmReassignTask>(QStringLiteral("task #12 \"Prepare the return\" for client Smith"), 1, 2);
    form->InputControlManager().BuildControls();
    form->InitializeForm();
    form->Reload();
    ASSERT_TRUE(Opened(form.get()));
    form->show();
    ASSERT_TRUE(RunEventLoopUntil([&] { return form->IsFormLoaded() && !form->IsLoading(); }, 15000));
    form->InputControlManager().WaitForControls();
    form->UsersView()->SetID(1, true);
    // Ann's open tasks fill the priority list once the change has reached it.
    RunEventLoopUntil([&] { return form->cbxTaskPriority()->count() > 1; }, 10000);
    form->fraReassignmentNote()->Editor()->setPlainText(
        QStringLiteral("Ann takes over while Zed is away; please call the client before Friday."));
    form->InputControlManager().WaitForControls();
    EXPECT_TRUE(Save(*form, QStringLiteral("reassign-task.png")));
}

using ProblemsWindowScreenshot = ProblemScreensDatabase;

TEST_F(ProblemsWindowScreenshot, Draw)
{
    FFacts->Roles = 6;
    RegisterProblemStatusScopeFilterViews();
    NewProblem(10, 42, QStringLiteral("The W-2 of the second employer is missing."));
    QPointer<TfrmViewProblems> form = ShowFormViewProblems({FA, [this] { return Session(); }, 7});
    ASSERT_TRUE(Opened(form));
    TfraProblems *frame = form->Problems();
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return frame->IsFrameLoaded() && !frame->LoadingInProgress() && frame->GetDataRowCount() == 3; }, 15000));
    EXPECT_TRUE(Save(*form, QStringLiteral("problems-window.png")));
    delete form.data();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Target() = ScreenshotFolder(argc, argv);
    TSkinController skin;
    PrepareScreenshotLook(skin);
    // As the program does: the windows' sizes and the list tabs come with the screens' registration.
    RegisterScreens();
    int gtestArgc = 1;
    testing::InitGoogleTest(&gtestArgc, argv);
    return RUN_ALL_TESTS();
}
