#include "screens/workflow/WorkflowScreensRegistration.h"

#include "screens/workflow/ClassVDC_ProblemID.h"
#include "screens/workflow/FormEditProblem.h"
#include "screens/workflow/FormEditProblemTemplate.h"

namespace bcv {

void RegisterWorkflowScreens()
{
    RegisterProblemIDFilterView();
    RegisterEditProblemBehavior();
    RegisterEditProblemTemplateBehavior();
}

} // namespace bcv
