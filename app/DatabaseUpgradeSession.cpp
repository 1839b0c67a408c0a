/*
 * Connects the database upgrade to the running desktop program through two adapters: one supplies
 * audit records, the server's time offset and the computer name from the framework object, the
 * other wraps the GUI session and the message boxes. The GUI adapter holds the service adapter and
 * builds it from the same session, so both work with one framework object and one user. Most
 * methods simply forward; posting an audit record and asking for consent have rules of their own.
 */
#include "app/DatabaseUpgradeSession.h"

#include "foundation/text/CommonRoutines.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "platform/widgets/Hourglass.h"
#include "security/ClassDBC_UserActions.h"
#include "security/ClassDBC_Users.h"
#include "security/ClassSQL_FrameWork.h"
#include "security/DBC_UserActionRecord.h"

namespace bcv {

TDatabaseUpgradeServices::TDatabaseUpgradeServices(TSQL_FrameWork &AFrameWork, TSQL_FrameWorkSessionBase &ASession)
    : FFrameWork(AFrameWork), FSession(ASession)
{ }

void TDatabaseUpgradeServices::LoadUserActions()
{
    // From schema 196 an audit record names its owner's office, read from the users cache.
    FFrameWork.GetDBC<TDBC_Users>()->Load();
    FFrameWork.GetDBC<TDBC_UserActions>()->Load();
}

void TDatabaseUpgradeServices::PostUserAction(const TUpgradeUserAction &AAction)
{
    std::unique_ptr<TDBC_UserActionRecord> record = TDBC_UserActionRecord::Prepare(
        &FFrameWork, TUserActionType(AAction.ActionType), taeUser, AAction.UserID, FSession.GetSessionMutex());
    record->ForActionOwnerUserID(AAction.UserID).ForObject(AAction.ObjectDescription);
    // An empty indicator is not passed on, so the record keeps the state that Prepare gave it.
    if (!AAction.ErrorIndicator.isEmpty())
        record->SetErrorIndicator(AAction.ErrorIndicator);
    // Ownership of the record is handed over here, so everything it has to say must be set before
    // this line.
    TDBC_UserActionRecord::Post(std::move(record), nullptr, nullptr);
}

double TDatabaseUpgradeServices::ServerTimeUtcDelta()
{
    return FFrameWork.ServerTimeManager()->GetServerTimeUtcDelta();
}

QString TDatabaseUpgradeServices::ComputerName()
{
    return GetLocalComputerName();
}

TDatabaseUpgradeGuiSession::TDatabaseUpgradeGuiSession(TSQL_FrameWorkGuiSession &ASession)
    : FSession(ASession), FServices(ASession.FrameWork(), ASession)
{ }

TSQL_Core &TDatabaseUpgradeGuiSession::Framework()
{
    return FSession.FrameWork();
}

qint64 TDatabaseUpgradeGuiSession::CurrentUserID()
{
    return FSession.GetCurrentUserID();
}

void TDatabaseUpgradeGuiSession::Logoff()
{
    FSession.Logoff();
}

TDateTime TDatabaseUpgradeGuiSession::ServerTimeUtcToLocalTime(TDateTime AServerTimeUTC)
{
    return FSession.FrameWork().ServerTimeManager()->ServerTimeUtcToLocalTime(AServerTimeUTC);
}

bool TDatabaseUpgradeGuiSession::AskContinue(const QString &AQuestion)
{
    // Only mrYes counts as consent; any other result of the box makes the answer false.
    return ShowTwoButtonQuestion(QStringLiteral("Warning"), AQuestion, QStringLiteral("Continue"), QString(),
               QStringLiteral("Cancel"), QString(), 10, 2)
        == mrYes;
}

void TDatabaseUpgradeGuiSession::ShowInformation(const QString &AText)
{
    ShowInformationMessage(AText);
}

void TDatabaseUpgradeGuiSession::ShowError(const QString &AText)
{
    ShowErrorMessage(AText);
}

void TDatabaseUpgradeGuiSession::SetHourglass(bool AOn)
{
    if (AOn)
        ShowHourglassCursor();
    else
        HideHourglassCursor();
}

} // namespace bcv
