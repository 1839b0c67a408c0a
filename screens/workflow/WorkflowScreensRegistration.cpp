#include "screens/workflow/WorkflowScreensRegistration.h"

#include "screens/workflow/ClassVDC_ProblemID.h"
#include "screens/workflow/FormEditProblem.h"

namespace bcv {

void RegisterWorkflowScreens()
{
    RegisterProblemIDFilterView();
    RegisterEditProblemBehavior();
}

} // namespace bcv
