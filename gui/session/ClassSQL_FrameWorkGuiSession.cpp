/*
 * Logs the desktop user in and out, switches to another user, and ties the grids, report menus and
 * permission rules to the session. The log-in modes look credentials up in the cached users
 * through TakeUser, which makes the match current; the domain log-in goes by account name instead.
 * Connect and disconnect events of the framework build and drop the column dependencies and the
 * shared column value context. The usability and skin settings are read and written through the
 * cached user record. The constructor installs handlers and callbacks that point back to the
 * session, so the destructor has to take them out again.
 */
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"

#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/GridViewComputedWorkflowStatuses.h"

#include "datacache/UserRoleMask.h"
#include "foundation/core/Exception.h"
#include "foundation/crypto/SettingsCipher.h"
#include "foundation/files/ClassTempFileManager.h"
#include "foundation/text/Format.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/StdEvent.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "gui/ClassGridViewColumnBehaviorManager.h"
#include "gui/FormEnterLoginPassword.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/ClassGridViewColumnManager.h"
#include "gui/grids/FormEditGUIReport.h"
#include "security/ClassDBC_Users.h"
#include "security/ClassSQL_FrameWork.h"
#include "security/DBC_UserActionRecord.h"
#include "security/LocalSystemQueries.h"
#include "security/PermissionFacts.h"
#include "security/UnitPermissions.h"
#include "sql/driver/ServerTimeManager.h"

#include <QElapsedTimer>

namespace bcv {

namespace {

constexpr qint32 kRoleOutsourcer = 8;
// Used only when the session has no behaviour manager and makes an empty dictionary itself.
constexpr int kDependencyCapacity = 64;
constexpr int kFailedAttemptPauseMsecs = 1000;

/// Pauses the main thread after a failed attempt, serving its synchronisers meanwhile.
void PauseServing(int AMsecs)
{
    QElapsedTimer timer;
    timer.start();
    // Sleeps only when no queued call was served, so worker threads waiting for the main thread
    // are not held up for the whole pause. The last served call or sleep can carry the pause a
    // little past AMsecs.
    while (timer.elapsed() < AMsecs)
        if (!TStdWinSynchronizer::ProcessThreadQueues())
            SleepMsecs(10);
}

} // namespace

/// What the permission rules read of this session and its framework object. Never raises: a users cache
/// that cannot answer (not connected, failed load) answers as if it held nobody.
class TSQL_FrameWorkGuiSession::TPermissionFacts : public IPermissionFacts
{
public:
    explicit TPermissionFacts(TSQL_FrameWorkGuiSession &ASession) : FSession(ASession) { }
    // Lets the session's destructor tell its own facts from those another session installed.
    const TSQL_FrameWorkGuiSession &GetSession() const { return FSession; }

    qint64 GetCurrentUserID() const override { return FSession.GetCurrentUserID(); }
    qint32 GetCurrentUserRoles() const override { return FSession.GetCurrentUserInfo().RoleMask; }
    int GetTablesVersionDB() const override { return FSession.FrameWork().TablesVersionDB(); }

    std::optional<TPermissionUserFacts> FindUser(qint64 AUserID) const override
    {
        // Both cases are answered before the users cache is touched: id 0 stands for no user, and
        // without a connection there is no cache to ask.
        if (AUserID == 0 || !FSession.FrameWork().IsConnectionEstablished())
            return std::nullopt;
        try {
            const IDBC_CacheRecord<TDBC_UserRecord> user = Users().GetRecordIntf(AUserID);
            if (!user)
                return std::nullopt;
            return TPermissionUserFacts {user->GetName(), user->GetIsPublic(), user->GetIsDeleted(),
                user->GetIsDisableProjectsTasksCompletion()};
        } catch (...) {
            return std::nullopt;
        }
    }

    QString GetUserNameByID(qint64 AUserID) const override
    {
        // Id 0 gets its name even without a connection. Any other id that FindUser cannot answer,
        // whether missing or because the cache raised, becomes "Unknown User".
        if (AUserID == 0)
            return QStringLiteral("System User");
        if (const std::optional<TPermissionUserFacts> user = FindUser(AUserID))
            return user->Name;
        return QStringLiteral("Unknown User");
    }

    // The workflow templates are not cached by this program yet: no template requires a manager.
    bool GetTaskTemplateRequireManagerToClose(qint64) const override { return false; }
    bool CanContinueWorkflowOnFailure(qint64) const override { return false; }
    bool GetProjectTemplateRequireManagerToClose(qint64) const override { return false; }

private:
    // Dereferences the controller without a check, so call it only as FindUser does: after the
    // connection test and inside the try block.
    TDBC_Users &Users() const { return *FSession.FrameWork().GetDBC<TDBC_Users>(); }

    TSQL_FrameWorkGuiSession &FSession;
};

TSQL_FrameWorkGuiSession::TSQL_FrameWorkGuiSession(TSQL_FrameWork &ASQL_FrameWork, TUserInputOrigin AUserInputOrigin,
    const TGridViewColumnBehaviorManager *AColumnBehaviorManager)
    : TSQL_FrameWorkAppSession(ASQL_FrameWork, AUserInputOrigin),
      FFrameWork(ASQL_FrameWork),
      FColumnBehaviorManager(AColumnBehaviorManager)
{
    FFrameWork.OnConnectEvent().Add(TMethod<>(this, &TSQL_FrameWorkGuiSession::OnFrameWorkConnect));
    FFrameWork.OnDisconnectEvent().Add(TMethod<>(this, &TSQL_FrameWorkGuiSession::OnFrameWorkDisconnect));
    // The session may be created on a connection that is already open. Its connect event has then
    // passed, so the handler is called by hand.
    if (FFrameWork.IsConnectionEstablished())
        OnFrameWorkConnect();
    SetPermissionFacts(std::make_shared<TPermissionFacts>(*this));
    // The Reports menus list the reports of the logged-in user.
    GuiReportHooks().CurrentUserID = [this] { return GetCurrentUserID(); };
    // The callbacks ask for the user id and the mutex at the moment of use. Storing the values
    // here would leave the reports with the old user after a log-in or an impersonation.
    InstallGuiReportDialogs({&FFrameWork, [this] { return GetSessionMutex(); }, [this] { return GetCurrentUserID(); }});
}

TSQL_FrameWorkGuiSession::~TSQL_FrameWorkGuiSession()
{
    // The log-off comes first, while the handlers, the column context and the framework are all
    // still in place.
    LogoffBeforeDestroy();
    // An exception that leaves a destructor ends the program, so a failure to delete the temporary
    // files is reported instead of raised.
    try {
        TempFileManager().Done();
    } catch (...) {
        ReportThreadError(QStringLiteral("TSQL_FrameWorkGuiSession"), std::current_exception());
    }
    // The framework outlives the session, so a later connect or disconnect would otherwise call a
    // handler on a freed object. The same object and method pair as in the constructor names the
    // entry to remove.
    FFrameWork.OnConnectEvent().Remove(TMethod<>(this, &TSQL_FrameWorkGuiSession::OnFrameWorkConnect));
    FFrameWork.OnDisconnectEvent().Remove(TMethod<>(this, &TSQL_FrameWorkGuiSession::OnFrameWorkDisconnect));
    FColumnDependencies.reset();
    ClearColumnValueFactory();
    // Another session may have installed its facts since. They are cleared only when they are of
    // this class and refer to this very session.
    if (const auto *facts = dynamic_cast<const TPermissionFacts *>(GetPermissionFacts().get());
        facts && &facts->GetSession() == this)
        SetPermissionFacts(nullptr);
    // The report callbacks hold the address of this session, so they must go before it does.
    GuiReportHooks().CurrentUserID = nullptr;
    InstallGuiReportDialogs({});
}

void TSQL_FrameWorkGuiSession::OnFrameWorkConnect()
{
    // Frees the old dictionary before the new one is built; the assignment alone would build the
    // new one first.
    FColumnDependencies.reset();
    FColumnDependencies = FColumnBehaviorManager
        ? FColumnBehaviorManager->CreateColumnDependencyDictionary(&FFrameWork)
        : std::make_unique<TGridViewColumnDependencyDictionary>(kDependencyCapacity);
    // Starts from a copy of the current context, so fields that are not set here keep their
    // values.
    TGridViewColumnValueContext context = GridViewColumnValueContext();
    context.Factory = &FFrameWork;
    context.DataPending = [this] { RefreshGridsWhenServerClockIsKnown(); };
    FWorkflowStatuses = std::make_unique<TGridViewComputedWorkflowStatuses>(&FFrameWork);
    // The context gets a bare pointer while the session keeps ownership. The context therefore has
    // to let go of it before the object is freed, as ClearColumnValueFactory does.
    context.WorkflowStatuses = FWorkflowStatuses.get();
    SetGridViewColumnValueContext(std::move(context));
}

void TSQL_FrameWorkGuiSession::RefreshGridsWhenServerClockIsKnown()
{
    constexpr int kServerClockCheckMsecs = 250;
    // The timer is made on the first request and reused for later ones.
    if (!FServerClockTimer) {
        FServerClockTimer = std::make_unique<QTimer>();
        FServerClockTimer->setInterval(kServerClockCheckMsecs);
        QObject::connect(FServerClockTimer.get(), &QTimer::timeout, [this] {
            // The connection closed while waiting, so the checks end without a refresh.
            if (!FFrameWork.IsConnectionEstablished()) {
                FServerClockTimer->stop();
                return;
            }
            const TServerTimeManager *clock = FFrameWork.ServerTimeManager();
            // Keeps the timer running until the next check. Without a clock object there is
            // nothing to wait for, and the refresh goes ahead.
            if (clock && !clock->AreDeltasInitialized())
                return;
            // Stopped before the refresh, because a cell that is still pending may ask for the
            // timer again while it is recomputed. Stopping afterwards would cancel that new
            // request.
            FServerClockTimer->stop();
            TGridViewColumnManager::RefreshPendingCellsOfAll();
        });
    }
    // Starting an active QTimer begins its interval anew. If cells asked every 100 ms, a 250 ms
    // timer restarted each time would not fire.
    if (!FServerClockTimer->isActive())
        FServerClockTimer->start();
}

void TSQL_FrameWorkGuiSession::OnFrameWorkDisconnect()
{
    FColumnDependencies.reset();
    ClearColumnValueFactory();
}

void TSQL_FrameWorkGuiSession::ClearColumnValueFactory()
{
    // The context is shared by the program and may by now belong to another framework object,
    // whose values must stay.
    if (GridViewColumnValueContext().Factory != &FFrameWork)
        return;
    // Ends a pending clock check, as its refresh would serve columns that no longer have a
    // factory.
    if (FServerClockTimer)
        FServerClockTimer->stop();
    TGridViewColumnValueContext context = GridViewColumnValueContext();
    context.Factory = nullptr;
    context.DataPending = nullptr;
    context.WorkflowStatuses = nullptr;
    // The context without the pointer is set first and the statuses are freed after it, so no
    // column value can reach a freed object.
    SetGridViewColumnValueContext(std::move(context));
    FWorkflowStatuses.reset();
}

void TSQL_FrameWorkGuiSession::Logoff()
{
    // Holds the exception of the base log-off until the temporary files are dealt with; it is
    // raised again at the end, so the caller still learns of it.
    std::exception_ptr failure;
    try {
        TSQL_FrameWorkAppSession::Logoff();
    } catch (...) {
        failure = std::current_exception();
    }
    // The temporary files go also when the log-off raised: the user is logged off all the same.
    TempFileManager().Done();
    TempFileManager().Init();
    if (failure)
        std::rethrow_exception(failure);
}

bool TSQL_FrameWorkGuiSession::IsUserConnected() const
{
    // An open connection is not enough: before the log-in the user id is 0, and that counts as no
    // user.
    return FFrameWork.IsConnectionEstablished() && GetCurrentUserID() != 0;
}

// ---- Log-in ----------------------------------------------------------------------------------------

QString TSQL_FrameWorkGuiSession::LoginPrompt()
{
    return QStringLiteral("Please enter your login and password to Brindlecove Application.");
}

void TSQL_FrameWorkGuiSession::LoginCurrentUser()
{
    bool succeeded = false;
    // The domain log-in finds the user by the local account name alone and opens no window.
    if (FFrameWork.FrameWorkSettings.DomainAuthentication)
        succeeded = SetCurrentUserByAccount(GetLocalUserName());
    else
        succeeded = LoginByAuthenticationMode(FFrameWork.DatabaseSettings().GetUserAuthenticationMode());
    // Posted before the exception, so that a refused log-in leaves a record too. The
    // authentication modes set the current user to 0 first, so a failure in them is recorded with
    // id 0.
    PostLoginAudit(succeeded);
    if (!succeeded)
        throw Exception(QStringLiteral("User authentication failed."));
}

void TSQL_FrameWorkGuiSession::PostLoginAudit(bool ASucceeded)
{
    std::unique_ptr<TDBC_UserActionRecord> record = TDBC_UserActionRecord::Prepare(
        &FFrameWork, ASucceeded ? uatUserLogIn : uatUserLogInFailed, taeUser, GetCurrentUserID(), GetSessionMutex());
    if (!ASucceeded)
        record->SetErrorIndicator(QStringLiteral("invalid user credentials"));
    record->ForObject(GetInputOriginText());
    // Post takes ownership, so the record must be complete by now and cannot be used afterwards.
    TDBC_UserActionRecord::Post(std::move(record), nullptr, nullptr);
}

bool TSQL_FrameWorkGuiSession::LoginByAuthenticationMode(int AMode)
{
    switch (AMode) {
    case uamSaveLoginAndPassword:
        return LoginWithSavedLoginAndPassword();
    case uamSaveLoginOnly:
        return LoginWithSavedLogin();
    case uamPromptForBoth:
        return LoginWithPrompt();
    default:
        // Raised instead of returning false: a bad setting is not a failed password, and
        // LoginCurrentUser then posts no audit record.
        throw Exception(QStringLiteral("Unknown user authentication mode: ") + QString::number(AMode));
    }
}

bool TSQL_FrameWorkGuiSession::TakeUser(
    const QString &ALogin, const QString &APassword, QString &AAccount, QString &AStoredPassword)
{
    // The values are copied out within the inner block, so the cached record is released before
    // SetIdentity runs. When no user matches, the output parameters and the current user stay as
    // they were.
    TCurrentUserInfo info;
    {
        const IDBC_CacheRecord<TDBC_UserRecord> user
            = FFrameWork.GetDBC<TDBC_Users>()->GetRecordIntfByAccountAndPassword(ALogin, APassword);
        if (!user)
            return false;
        info.UserID = user->GetIdentityValue();
        // Taken from the record and not from the typed login; this is the account that the log-in
        // modes save.
        info.Account = user->GetAccount();
        info.RoleMask = user->GetRoleMask();
        AStoredPassword = user->GetPassword();
    }
    AAccount = info.Account;
    SetIdentity(info, 0);
    return true;
}

bool TSQL_FrameWorkGuiSession::RunDialogAttempts(QString ALogin, QString &AAccount, QString &AStoredPassword)
{
    QString password;
    for (;;) {
        // Login and password live outside the loop, so another round starts from the last entry.
        // Only a cancelled window or a successful TakeUser ends the loop.
        if (!ShowEnterLoginPasswordDialog(FFrameWork, ALogin, password, LoginPrompt()))
            return false;
        // The window has checked the credentials already; this test fails only when the user changed
        // in between, so the pause keeps a changing cache from being hammered.
        if (TakeUser(ALogin, password, AAccount, AStoredPassword))
            return true;
        PauseServing(kFailedAttemptPauseMsecs);
    }
}

void TSQL_FrameWorkGuiSession::SaveSettings()
{
    // Settings are kept under the connection's name, so each connection has its own saved log-in.
    FFrameWork.FrameWorkSettings.SaveToRegistry(FFrameWork.GetCurrentConnectionName());
}

bool TSQL_FrameWorkGuiSession::LoginWithSavedLoginAndPassword()
{
    // Clears the user first, so that a cancelled window leaves nobody logged in.
    SetCurrentUser(0);
    TSQL_FrameWorkSettings &settings = FFrameWork.FrameWorkSettings;
    const QString login = DecryptSettingsString(settings.UserLogin);
    QString account, storedPassword;
    // The saved password is passed on as it is stored, in the form the user record gave when it
    // was saved; only the login is decrypted. The window opens only if this attempt fails.
    if (TakeUser(login, settings.UserPassword, account, storedPassword))
        return true;
    if (!RunDialogAttempts(login, account, storedPassword))
        return false;
    // Asked only after a log-in through the window. Declining keeps the earlier settings, and the
    // log-in still succeeds.
    if (AskConfirmation(
            QStringLiteral("Save your login and password?"), QStringLiteral("Save"), QStringLiteral("Cancel"))
        == mrYes) {
        settings.UserLogin = EncryptSettingsString(account);
        settings.UserPassword = storedPassword;
        SaveSettings();
    }
    return true;
}

bool TSQL_FrameWorkGuiSession::LoginWithSavedLogin()
{
    SetCurrentUser(0);
    TSQL_FrameWorkSettings &settings = FFrameWork.FrameWorkSettings;
    QString account, storedPassword;
    if (!RunDialogAttempts(DecryptSettingsString(settings.UserLogin), account, storedPassword))
        return false;
    const QString encryptedAccount = EncryptSettingsString(account);
    // Writes only if a password is left over from another mode or the login differs. The encrypted
    // texts are compared, so an unchanged login skips the write only if encrypting it again gives
    // the same text.
    if (!settings.UserPassword.isEmpty() || settings.UserLogin != encryptedAccount) {
        settings.UserLogin = encryptedAccount;
        settings.UserPassword.clear();
        SaveSettings();
    }
    return true;
}

bool TSQL_FrameWorkGuiSession::LoginWithPrompt()
{
    SetCurrentUser(0);
    TSQL_FrameWorkSettings &settings = FFrameWork.FrameWorkSettings;
    QString account, storedPassword;
    if (!RunDialogAttempts(QString(), account, storedPassword))
        return false;
    // Wipes whatever another mode had saved, and skips the write when both values are already
    // empty.
    if (!settings.UserLogin.isEmpty() || !settings.UserPassword.isEmpty()) {
        settings.UserLogin.clear();
        settings.UserPassword.clear();
        SaveSettings();
    }
    return true;
}

// ---- Impersonation and the current user ----------------------------------------------------------

void TSQL_FrameWorkGuiSession::ImpersonateUser(qint64 AUserID, void *ABroadcaster, TStdPooledThread *AThread)
{
    if (!CanImpersonateUser(AUserID))
        throw Exception(CanImpersonateUserReason(AUserID));
    // Must be read before SetCurrentUser replaces it; the announcements and the audit record need
    // the old id.
    const qint64 oldUserID = GetCurrentUserID();
    SetCurrentUser(AUserID);
    TDBC_Users *users = FFrameWork.GetDBC<TDBC_Users>();
    // Both records count as updated for the users controller's listeners, so that everything showing the
    // current user redraws; nothing is written.
    for (const qint64 userID : {oldUserID, AUserID}) {
        const IDBC_CacheRecord<TDBC_UserRecord> user = users->GetRecordIntf(userID);
        if (user)
            FFrameWork.DBC_Monitor()->FireDBCMT(
                etUser, user->GetIdentityValue(), ttUpdate, ABroadcaster, user.GetRecord(), users, false, 0);
    }
    const QString description = TDBC_UserRecord::GetUserDescription(&FFrameWork, AUserID, true, false);
    std::unique_ptr<TDBC_UserActionRecord> record
        = TDBC_UserActionRecord::Prepare(&FFrameWork, uatUserImpersonate, taeUser, oldUserID, GetSessionMutex());
    // The record belongs to the user who switched, not to the one now current. If user 7
    // impersonates user 9, the owner is 7 and the user is 9.
    record->ForActionOwnerUserID(oldUserID).ForUserID(AUserID).ForObject(description);
    TDBC_UserActionRecord::Post(std::move(record), ABroadcaster, AThread);
}

void TSQL_FrameWorkGuiSession::UpdateCurrentUser(const QString &AAccount, qint32 ARoleMask)
{
    // Changes a copy of the current identity, so the fields not set here stay. The customer id is
    // passed back in for the same reason.
    TCurrentUserInfo info = GetCurrentUserInfo();
    info.Account = AAccount;
    info.RoleMask = ARoleMask;
    SetIdentity(info, GetCurrentCustomerID());
}

// ---- The current user's settings -------------------------------------------------------------------

bool TSQL_FrameWorkGuiSession::GetUsabilityValueOrDefault(qint32 AConstValue) const
{
    // The defaults need no cached record, so windows can ask before anyone has logged in.
    if (IsUserConnected())
        return FFrameWork.GetDBC<TDBC_Users>()->GetUsabilityValueByID(AConstValue, GetCurrentUserID());
    return TDBC_UserRecord::GetUsabilityDefault(AConstValue);
}

void TSQL_FrameWorkGuiSession::SetUsabilityValue(
    qint32 AMask, bool AIsChecked, void *ABroadcaster, TStdPooledThread *AThread)
{
    if (!FFrameWork.IsConnectionEstablished())
        return;
    const IDBC_CacheRecord<TDBC_UserRecord> user = FFrameWork.GetDBC<TDBC_Users>()->GetRecordIntf(GetCurrentUserID());
    if (!user)
        return;
    // Clears earlier change marks on the shared cached record, so that the update below covers
    // only the change made here.
    user->ResetModified();
    user->SetUsabilityValue(AMask, AIsChecked);
    user->UpdateUsabilitySettings(GetSessionMutex(), ABroadcaster, AThread);
}

QString TSQL_FrameWorkGuiSession::GetUsabilitySkinName() const
{
    if (!FFrameWork.IsConnectionEstablished())
        return TDBC_Users::kDefaultSkinName;
    return FFrameWork.GetDBC<TDBC_Users>()->GetSkinNameByID(GetCurrentUserID());
}

void TSQL_FrameWorkGuiSession::SetUsabilitySkinName(
    const QString &ASkinName, void *ABroadcaster, TStdPooledThread *AThread)
{
    // An unchanged name ends here, without a write. This includes choosing the default skin while
    // GetUsabilitySkinName already answers with it.
    if (!FFrameWork.IsConnectionEstablished() || ASkinName == GetUsabilitySkinName())
        return;
    const IDBC_CacheRecord<TDBC_UserRecord> user = FFrameWork.GetDBC<TDBC_Users>()->GetRecordIntf(GetCurrentUserID());
    if (!user)
        return;
    user->ResetModified();
    user->SetSkinName(ASkinName);
    user->UpdateUsabilitySettings(GetSessionMutex(), ABroadcaster, AThread);
}

bool TSQL_FrameWorkGuiSession::CanAutoSaveLayout() const
{
    // Unlike GetUsabilityValueOrDefault, this does not fall back to the defaults: with no user
    // there is nobody to save a layout for.
    return IsUserConnected()
        && FFrameWork.GetDBC<TDBC_Users>()->GetUsabilityValueByID(kUsabilityAutosaveLayout, GetCurrentUserID());
}

bool TSQL_FrameWorkGuiSession::GetFileAssociationsValueOrDefault(qint64 AConstValue) const
{
    return IsUserConnected()
        && FFrameWork.GetDBC<TDBC_Users>()->GetFileAssociationsValueByID(AConstValue, GetCurrentUserID());
}

// ---- Texts -----------------------------------------------------------------------------------------

QString TSQL_FrameWorkGuiSession::CreateQrStringForCurrentUser()
{
    return CreateQrStringForUser(GetCurrentUserID());
}

QString TSQL_FrameWorkGuiSession::GetSuccessfulConnectionStatus() const
{
    const qint64 userID = GetCurrentUserID();
    const IDBC_CacheRecord<TDBC_UserRecord> user = FFrameWork.GetDBC<TDBC_Users>()->GetRecordIntf(userID);
    // A status without its user would mislead, so a missing record raises. The connection is not
    // tested here; call this only after a log-in.
    if (!user)
        throw Exception(QStringLiteral("User ID not found: ") + QString::number(userID));
    return GetSuccessfulConnectionStatus(
        FFrameWork.GetCurrentConnectionName(), user->GetAccount(), user->GetName(), user->GetRoleMask());
}

QString TSQL_FrameWorkGuiSession::GetSuccessfulConnectionStatus(
    const QString &AConnection, const QString &AAccount, const QString &AUserName, qint32 ARoleMask)
{
    const QString text = Format(QStringLiteral("Connected to [%0:s] as %1:s [%2:s] (%3:s)"),
        {AConnection, AAccount, AUserName, UserRoleMaskToString(ARoleMask)});
    // A single "&" in a caption marks a shortcut key and is not shown. Doubled, a connection named
    // "R&D" becomes "R&&D" and appears as written.
    return DoubleChar(text, QLatin1Char('&'));
}

bool TSQL_FrameWorkGuiSession::ShowNoOutgoingAccountWarning() const
{
    // Outsourcers are turned away before the account is looked at, and see no question.
    if (CurrentUserHasRole(kRoleOutsourcer))
        return false;
    if (FFrameWork.FrameWorkSettings.EmailAccountSettings.IsEmailAccountAvailable())
        return true;
    const QString question = QStringList {QStringLiteral("You have not defined your outgoing email account."),
        QStringLiteral("You will not be able to send out email."),
        QStringLiteral("Use menu File / Edit Connection / Outgoing Email to set it up."),
        QStringLiteral("Do you want to continue?")}
                                 .join(QStringLiteral("\r\n"));
    // Only mrYes lets the caller go on; any other answer counts as a cancel.
    return AskWarningQuestion(question, QStringLiteral("Open email editor"), QStringLiteral("Cancel")) == mrYes;
}

} // namespace bcv
