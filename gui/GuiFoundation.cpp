/*
 * Runs the GUI start-up registrations once per process; a static flag makes repeated calls return
 * early.
 */
#include "gui/GuiFoundation.h"

#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"

namespace bcv {

void RegisterGuiFoundation()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    TVdcMainForm::RegisterMainFormServices();
    RegisterMessageBoxBehavior();
}

} // namespace bcv
