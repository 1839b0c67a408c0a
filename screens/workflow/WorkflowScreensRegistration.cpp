#include "screens/workflow/WorkflowScreensRegistration.h"

#include "screens/workflow/ClassVDC_ProjectTaskTemplate.h"
#include "screens/workflow/FormEditFutureTaskProperties.h"
#include "screens/workflow/FormSelectDeadline.h"

namespace bcv {

void RegisterWorkflowScreens()
{
    RegisterSelectDeadlineBehavior();
    RegisterEditFutureTaskPropertiesBehavior();
    RegisterProjectTaskTemplateFilterViews();
}

} // namespace bcv
