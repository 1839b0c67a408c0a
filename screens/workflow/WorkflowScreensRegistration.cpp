#include "screens/workflow/WorkflowScreensRegistration.h"

namespace bcv {

void RegisterWorkflowScreens()
{
}

} // namespace bcv
