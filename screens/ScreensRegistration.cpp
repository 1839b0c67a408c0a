/*
 * Runs the registration steps of the screen groups in a fixed order, at most once per process.
 */
#include "screens/ScreensRegistration.h"

#include "screens/DashboardScreensRegistration.h"
#include "screens/admin/AdminScreensRegistration.h"
#include "screens/clients/ClientScreensRegistration.h"
#include "screens/documents/DocumentScreensRegistration.h"
#include "screens/workflow/WorkflowScreensRegistration.h"

namespace bcv {

void RegisterScreens()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the steps, so a nested call returns at once and a step that throws is not run
    // again by a later call.
    registered = true;
    RegisterClientScreens();
    RegisterWorkflowScreens();
    RegisterDocumentScreens();
    RegisterDashboardScreens();
    RegisterAdminScreens();
}

} // namespace bcv
