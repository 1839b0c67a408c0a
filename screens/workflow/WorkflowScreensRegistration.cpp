/*
 * Connects the workflow screens to the main window. Registration runs once and stores callbacks
 * under command and module names; nothing is opened at that point. When a command fires, its
 * callback takes a fresh context from the main window and passes it to the screen's show function.
 * Windows built by ShowWorkflowWindow become children of the main window when there is one.
 */
#include "screens/workflow/WorkflowScreensRegistration.h"

#include "app/FormMainWindow.h"
#include "app/MainMenuCommands.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/VdcMainForm.h"
#include "gui/columns/GridViewColumnCatalogue.h"
#include "gui/grids/FormBarManagerInputBase.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "screens/workflow/ClassDBC_ProjectStatusesGuiHelper.h"
#include "screens/workflow/ClassDBC_TaskStatusesGuiHelper.h"
#include "screens/workflow/ClassVDC_ProblemID.h"
#include "screens/workflow/ClassVDC_ProblemStatusScope.h"
#include "screens/workflow/ClassVDC_ProjectTaskTemplate.h"
#include "screens/workflow/ClassVDC_ProjectTemplate.h"
#include "screens/workflow/FormCreateProject.h"
#include "screens/workflow/FormCreateTask.h"
#include "screens/workflow/FormDialogsProjectAutoDeadline.h"
#include "screens/workflow/FormDialogsProjectRecurrencyCopyRules.h"
#include "screens/workflow/FormEditFutureTaskProperties.h"
#include "screens/workflow/FormEditProblem.h"
#include "screens/workflow/FormEditProblemTemplate.h"
#include "screens/workflow/FormReassignTask.h"
#include "screens/workflow/FormSelectDeadline.h"
#include "screens/workflow/FormSelectTaskToJump.h"
#include "screens/workflow/FormViewProblems.h"
#include "screens/workflow/FormViewTasks.h"
#include "screens/workflow/WorkflowScreensContext.h"

namespace bcv {

TWorkflowScreensContext MainWindowWorkflowContext()
{
    // The cast gives null both without a main form and for a main form of another class. Either
    // case, like a missing factory, returns the default context: null Factory, empty SessionMutex
    // and user 0.
    auto *main = dynamic_cast<TfrmMainWindow *>(TVdcMainForm::MainForm());
    TDBC_Factory *factory = ValueDescriptorFactory();
    if (!main || !factory)
        return {};
    TSQL_FrameWorkGuiSession *session = &main->Session();
    // The callback holds a plain pointer into the main window, so the context must not be used
    // after that window's session is gone. The mutex is fetched at each call, but the user ID is a
    // copy taken now; a later login needs a new context.
    return {factory, [session] { return session->GetSessionMutex(); }, session->GetCurrentUserID()};
}

void ShowWorkflowWindow(TfrmBarManagerInputBase *AForm)
{
    // The controls have to exist before the form is initialised and loaded, and showing comes last
    // so the window does not appear half built.
    AForm->InputControlManager().BuildControls();
    AForm->InitializeForm();
    AForm->Load();
    if (auto *main = dynamic_cast<TfrmMainWindow *>(TVdcMainForm::MainForm())) {
        main->ShowChildWindow(AForm);
    } else {
        // Without a main window nobody takes the form over, so Qt deletes it on close.
        AForm->setAttribute(Qt::WA_DeleteOnClose);
        AForm->show();
    }
}

void RegisterWorkflowScreens()
{
    // The status icons of the task and project columns.
    RegisterStatusDataModule(QStringLiteral("TdmTaskStatus"), []() -> TScreenTipRepositoryDataModule * {
        // GetDataModule runs when the callback is called, so registering does not itself request
        // the module.
        return TScreenTipRepositoryDataModule::GetDataModule<TdmTaskStatus>();
    });
    RegisterStatusDataModule(QStringLiteral("TdmProjectStatus"), []() -> TScreenTipRepositoryDataModule * {
        return TScreenTipRepositoryDataModule::GetDataModule<TdmProjectStatus>();
    });
    RegisterStatusDataModule(QStringLiteral("TdmProjectTaskStatus"), []() -> TScreenTipRepositoryDataModule * {
        return TScreenTipRepositoryDataModule::GetDataModule<TdmProjectTaskStatus>();
    });
    RegisterProblemIDFilterView();
    RegisterProblemStatusScopeFilterViews();
    RegisterEditProblemBehavior();
    RegisterEditProblemTemplateBehavior();
    RegisterSelectDeadlineBehavior();
    RegisterEditFutureTaskPropertiesBehavior();
    RegisterCreateTaskBehavior();
    RegisterSelectTaskToJumpBehavior();
    RegisterReassignTaskBehavior();
    RegisterProjectTaskTemplateFilterViews();
    // The context is taken inside the callback, not during registration, so it reflects the main
    // window and user at the time of the command. The same holds for the other three open hooks
    // below.
    MainWindowOpenHooks().insert(QStringLiteral("aWorkflowCreateTask"), [] {
        const TWorkflowScreensContext context = MainWindowWorkflowContext();
        ShowFormCreateTask(context, 0, 0, 0, context.CurrentUserID, 0);
    });
    RegisterProjectAutoDeadlineBehavior();
    RegisterProjectRecurrencyCopyRulesBehavior();
    RegisterCreateProjectBehavior();
    RegisterProjectTemplateFilterView();
    MainWindowOpenHooks().insert(
        QStringLiteral("aWorkflowCreateProject"), [] { ShowFormCreateProjectPlain(MainWindowWorkflowContext()); });
    MainWindowOpenHooks().insert(
        QStringLiteral("aWorkflowViewTasks"), [] { ShowFormViewTasks(MainWindowWorkflowContext()); });
    MainWindowOpenHooks().insert(
        QStringLiteral("aWorkflowViewProblems"), [] { ShowFormViewProblems(MainWindowWorkflowContext()); });
}

} // namespace bcv
