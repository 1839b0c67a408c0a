// The database upgrade's view of the desktop program: its audit records go through the audit log of
// the framework object, its questions, hourglass and results through the GUI session and the message
// boxes.
#pragma once

#include "sql/schema/DatabaseUpgradeServices.h"
#include "sql/session/SQL_FrameWorkSession.h"

namespace bcv {

class TSQL_FrameWork;
class TSQL_FrameWorkGuiSession;

/// Posts the upgrade's audit records as the session, each with a guard of its own taken for the post
/// (a guard held across the upgrade would stop the session's log-off); the records are forked onto the
/// audit controller's pool. The framework object and the session are borrowed. Any thread.
class TDatabaseUpgradeServices : public IDatabaseUpgradeServices
{
public:
    TDatabaseUpgradeServices(TSQL_FrameWork &AFrameWork, TSQL_FrameWorkSessionBase &ASession);

    /// Loads the users and audit controllers; the upgrade runs after the session was logged off.
    void LoadUserActions() override;
    void PostUserAction(const TUpgradeUserAction &AAction) override;
    double ServerTimeUtcDelta() override;
    QString ComputerName() override;

private:
    TSQL_FrameWork &FFrameWork;
    TSQL_FrameWorkSessionBase &FSession;
};

/// The GUI session and message boxes of the program for GUI_UpgradeDatabase. Main thread; the
/// session is borrowed.
class TDatabaseUpgradeGuiSession : public IDatabaseUpgradeGuiSession
{
public:
    explicit TDatabaseUpgradeGuiSession(TSQL_FrameWorkGuiSession &ASession);

    TSQL_Core &Framework() override;
    IDatabaseUpgradeServices &UpgradeServices() override { return FServices; }
    qint64 CurrentUserID() override;
    void Logoff() override;
    TDateTime ServerTimeUtcToLocalTime(TDateTime AServerTimeUTC) override;
    bool AskContinue(const QString &AQuestion) override;
    void ShowInformation(const QString &AText) override;
    void ShowError(const QString &AText) override;
    void SetHourglass(bool AOn) override;

private:
    TSQL_FrameWorkGuiSession &FSession;
    TDatabaseUpgradeServices FServices;
};

} // namespace bcv
