#include "screens/ScreensRegistration.h"

#include "screens/DashboardScreensRegistration.h"
#include "screens/clients/ClientScreensRegistration.h"
#include "screens/workflow/WorkflowScreensRegistration.h"

namespace bcv {

void RegisterScreens()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterClientScreens();
    RegisterWorkflowScreens();
    RegisterDashboardScreens();
}

} // namespace bcv
