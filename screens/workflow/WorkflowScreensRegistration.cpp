#include "screens/workflow/WorkflowScreensRegistration.h"

#include "gui/columns/GridViewColumnCatalogue.h"
#include "screens/workflow/ClassDBC_ProjectStatusesGuiHelper.h"
#include "screens/workflow/ClassDBC_TaskStatusesGuiHelper.h"
#include "screens/workflow/ClassVDC_ProblemID.h"
#include "screens/workflow/FormEditProblem.h"
#include "screens/workflow/FormEditProblemTemplate.h"

namespace bcv {

void RegisterWorkflowScreens()
{
    // The status icons of the task and project columns.
    RegisterStatusDataModule(QStringLiteral("TdmTaskStatus"),
        []() -> TScreenTipRepositoryDataModule * { return TScreenTipRepositoryDataModule::GetDataModule<TdmTaskStatus>(); });
    RegisterStatusDataModule(QStringLiteral("TdmProjectStatus"),
        []() -> TScreenTipRepositoryDataModule * { return TScreenTipRepositoryDataModule::GetDataModule<TdmProjectStatus>(); });
    RegisterStatusDataModule(QStringLiteral("TdmProjectTaskStatus"),
        []() -> TScreenTipRepositoryDataModule * { return TScreenTipRepositoryDataModule::GetDataModule<TdmProjectTaskStatus>(); });
    RegisterProblemIDFilterView();
    RegisterEditProblemBehavior();
    RegisterEditProblemTemplateBehavior();
}

} // namespace bcv
