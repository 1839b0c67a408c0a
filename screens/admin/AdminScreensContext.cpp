/*
 * Supplies the administration windows with their factory and session callbacks. The source is
 * either a context installed in one process-wide object or, failing that, one built from the main
 * window's session. The helpers below ask for the context anew on each call, so they follow a
 * later installation or a change of main window.
 */
#include "screens/admin/AdminScreensContext.h"

#include "app/FormMainWindow.h"
#include "foundation/core/Exception.h"
#include "gui/VdcMainForm.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "security/ClassSQL_FrameWork.h"

#include <QWidget>

namespace bcv {

namespace {

TAdminScreensContext &Installed()
{
    static TAdminScreensContext context;
    return context;
}

} // namespace

void InstallAdminScreens(const TAdminScreensContext &AContext)
{
    Installed() = AContext;
}

TAdminScreensContext AdminScreensContext()
{
    // Only Factory decides: an installed context without one is passed over as a whole, even if
    // its callbacks are set.
    if (Installed().Factory)
        return Installed();
    auto *main = qobject_cast<TfrmMainWindow *>(TVdcMainForm::MainForm());
    if (!main)
        return {};
    // The callbacks below capture this pointer, and some the main window's, so a context built
    // here must not be used after either is gone.
    TSQL_FrameWorkGuiSession *session = &main->Session();
    TAdminScreensContext context;
    context.Factory = &session->FrameWork();
    context.SessionMutex = [session] { return session->GetSessionMutex(); };
    context.CurrentUserID = [session] { return session->GetCurrentUserID(); };
    context.UpdateCurrentUser
        = [session](const QString &AAccount, qint32 ARoleMask) { session->UpdateCurrentUser(AAccount, ARoleMask); };
    // Reads the setting when called, not when the context is built.
    context.DomainAuthentication = [session] { return session->FrameWork().FrameWorkSettings.DomainAuthentication; };
    context.ImpersonateUser = [session, main](qint64 AUserID, void *ABroadcaster) {
        // The user must change first, so that the status and menus refreshed next are those of the
        // new user.
        session->ImpersonateUser(AUserID, ABroadcaster, nullptr);
        main->UpdateCurrentConnectionStatus();
        main->EnableMenus();
    };
    context.CreateInvitationString
        = [session](qint64 AUserID) { return session->CreateInvitationStringForUser(AUserID, false, false); };
    context.ShowChildWindow = [main](QWidget *AWindow) { main->ShowChildWindow(AWindow); };
    return context;
}

TDBC_Factory &AdminScreensFactory()
{
    TDBC_Factory *factory = AdminScreensContext().Factory;
    if (!factory)
        throw Exception(QStringLiteral("The users and offices cannot be shown: no database is connected."));
    return *factory;
}

ISQL_FrameWorkSessionMutexPtr AdminSessionMutex()
{
    const TAdminScreensContext context = AdminScreensContext();
    // Calling an empty std::function throws, so a context without this callback yields an empty
    // pointer instead.
    return context.SessionMutex ? context.SessionMutex() : ISQL_FrameWorkSessionMutexPtr();
}

QWidget *AdminOwnerWindow()
{
    return TVdcMainForm::MainForm();
}

void ShowAdminWindow(QWidget *AWindow)
{
    // The window must come from new, and callers must not use their pointer after it closes, since
    // Qt then deletes it.
    AWindow->setAttribute(Qt::WA_DeleteOnClose);
    const TAdminScreensContext context = AdminScreensContext();
    if (context.ShowChildWindow)
        context.ShowChildWindow(AWindow);
    else
        AWindow->show();
}

} // namespace bcv
