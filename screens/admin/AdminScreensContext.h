// What the administration windows need of the program: the workstation, the session's guard and current
// user, and the session steps that follow a change of the current user's own account.
#pragma once

#include "sql/session/SessionServices.h"

#include <QString>
#include <functional>

class QWidget;

namespace bcv {

class TDBC_Factory;

struct TAdminScreensContext {
    TDBC_Factory *Factory = nullptr;
    std::function<ISQL_FrameWorkSessionMutexPtr()> SessionMutex;
    std::function<qint64()> CurrentUserID;
    /// The session takes the saved login and roles of its own user at once.
    std::function<void(const QString &AAccount, qint32 ARoleMask)> UpdateCurrentUser;
    /// Whether the connection signs users in by the account the process runs as.
    std::function<bool()> DomainAuthentication;
    /// Makes another user current (the session's rules and audit apply), then refreshes the main window.
    std::function<void(qint64 AUserID, void *ABroadcaster)> ImpersonateUser;
    /// The invitation text of a user for the current connection (it carries the user's stored password).
    std::function<QString(qint64 AUserID)> CreateInvitationString;
    /// Shows a window as a child of the main window; empty: a top-level window.
    std::function<void(QWidget *AWindow)> ShowChildWindow;
};

/// Installs the context (an empty one removes it). Main thread.
void InstallAdminScreens(const TAdminScreensContext &AContext);
/// The installed context, else the one of the main window's session; Factory is null without either.
TAdminScreensContext AdminScreensContext();
/// The context's workstation; raises "The users and offices cannot be shown: no database is connected."
/// without one.
TDBC_Factory &AdminScreensFactory();
/// The session's guard, or none.
ISQL_FrameWorkSessionMutexPtr AdminSessionMutex();
/// The owner of the administration windows: the main form when there is one.
QWidget *AdminOwnerWindow();
/// Shows a non-modal window through the context, freed when closed.
void ShowAdminWindow(QWidget *AWindow);

} // namespace bcv
