/*
 * Connects the administration windows to the program through form behaviours, a user selection
 * routine, main menu hooks and a dashboard shortcut. The hooks are lambdas stored under action
 * names, so the windows open only when a hook is run. The reassign and impersonate hooks first ask
 * for a user and go on only if the selection succeeds with a nonzero ID.
 */
#include "screens/admin/AdminScreensRegistration.h"

#include "app/MainMenuCommands.h"
#include "app/dashboard/FrameDashboardShortcuts.h"
#include "gui/VdcMainForm.h"
#include "gui/inputs/ClassVDCG_User.h"
#include "screens/admin/AdminScreensContext.h"
#include "screens/admin/FormEditOffice.h"
#include "screens/admin/FormEditUser.h"
#include "screens/admin/FormSelectOffice.h"
#include "screens/admin/FormSelectUser.h"
#include "screens/admin/FormViewOfficeSettings.h"
#include "screens/admin/FormViewUsers.h"
#include "screens/admin/FormWizardBulkReassignUser.h"

namespace bcv {

void RegisterAdminScreens()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmEditUser>(
        [](QWidget *AForm) { TVdcMainForm::SetFormSize(AForm, 1000, 700); });
    TVdcMainForm::RegisterStandardFormBehavior<TfrmSelectUser>(
        [](QWidget *AForm) { TVdcMainForm::SetStandardFormSize(AForm); });
    TVdcMainForm::RegisterStandardFormBehavior<TfrmSelectOffice>([](QWidget *AForm) {
        TVdcMainForm::SetStandardFormSize(AForm);
        // The cast is unchecked and relies on this behaviour being registered for
        // TfrmSelectOffice.
        static_cast<TfrmSelectOffice *>(AForm)->SetStatusBarVisible(false);
    });

    // Adapts SelectUser to the routine's signature: the widget is ignored, and the chosen ID goes
    // back through the AUserID reference.
    SetSelectUserRoutine([](QWidget *, const QString &ADescription, qint64 &AUserID) {
        return SelectUser(AUserID, ADescription, false, 0);
    });

    // Bound as a reference so that the inserts reach the shared map and not a copy.
    TMainWindowOpenHooks &hooks = MainWindowOpenHooks();
    hooks.insert(QStringLiteral("actAdminViewUsers"), [] { ShowFormViewUsers(); });
    hooks.insert(QStringLiteral("actAdminViewUserActivity"), [] { ShowFormViewUserActivity(); });
    hooks.insert(QStringLiteral("actAdminBulkReassignUser"), [] {
        // Zero stands for no user, so a selection that succeeds but leaves it at 0 opens no
        // wizard.
        qint64 id = 0;
        if (SelectUser(id, QStringLiteral("Please select a user that you would like to reassign various objects from."),
                false, 0)
            && id != 0)
            ShowWizardBulkReassignUser(true, id);
    });
    hooks.insert(QStringLiteral("actAdminImpersonateUser"), [] {
        // Fetched when the command runs, so it reflects the session of that moment. The local copy
        // also keeps the callback alive while the selection is open.
        const TAdminScreensContext context = AdminScreensContext();
        qint64 id = 0;
        // Tested before SelectUser, so nobody is asked to pick a user when there is no callback to
        // act on the choice.
        if (context.ImpersonateUser
            && SelectUser(id, QStringLiteral("You are selecting a user to impersonate."), true, 0) && id != 0)
            context.ImpersonateUser(id, nullptr);
    });
    hooks.insert(QStringLiteral("actAdminOfficeSettings"), [] { ShowFormViewOfficeSettings(); });
    DashboardShortcutHooks().insert(QStringLiteral("actAddUser"), [] { ShowFormEditUser(0); });
}

} // namespace bcv
