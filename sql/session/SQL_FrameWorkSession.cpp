/*
 * Keeps who is logged in to a session, as either a user or a customer, and records log-ins and
 * log-offs through the framework object. Identity changes go through SetIdentity under one lock,
 * while guards handed to other work count themselves in the session and read its identity live.
 * Log-off therefore posts its record, waits until the guards are gone, closes an interactive
 * connection and only then clears the identity. The application session adds a temporary file
 * manager and builds the invitation and QR texts that pass a user's connection on.
 */
#include "sql/session/SQL_FrameWorkSession.h"

#include "foundation/crypto/SettingsCipher.h"
#include "foundation/files/ClassTempFileManager.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/StdEvent.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "sql/driver/SQL_Core.h"
#include "sql/session/ClassSQL_FrameWorkSettings.h"

#include <QSysInfo>

namespace bcv {

namespace {

// Audit action codes of the sessions' own records.
constexpr quint16 ActionLoggedIn = 212; // "logged in from %s"
constexpr quint16 ActionLoggedOff = 213; // "logged off from %s"
constexpr quint16 ActionCustomerLoggedIn = 242; // "logged in via %s"
constexpr quint16 ActionCustomerLoggedOff = 244; // "logged off from %s"

constexpr int DefaultApiServerPort = 4433;

[[noreturn]] void RaiseUserNotFound(const QString &APrefix, qint64 AUserID)
{
    throw Exception(APrefix + QString::number(AUserID));
}

} // namespace

bool TUserInputOriginHelper::IsInteractive(TUserInputOrigin AUserInputOrigin)
{
    // uioUnknown counts as interactive too, so Logoff disconnects the core for such a session as
    // it does for uioGUI and uioPDF.
    return AUserInputOrigin != uioService && AUserInputOrigin != uioAPI;
}

// ---- The guard ----------------------------------------------------------------------------------

class TISQL_FrameWorkSessionMutex final : public ISQL_FrameWorkSessionMutex
{
public:
    // The guard holds a plain pointer and does not own the session; the count raised here is what
    // makes the session's destructor wait for it. Copies of the shared pointer share one guard and
    // count once, until the last copy is released.
    explicit TISQL_FrameWorkSessionMutex(TSQL_FrameWorkSessionBase *ASession) : FSession(ASession)
    {
        FSession->FMutexCount.fetch_add(1);
    }
    ~TISQL_FrameWorkSessionMutex() override { FSession->FMutexCount.fetch_sub(1); }

    // Read from the session at the time of the call, not captured when the guard was made. A guard
    // that outlives a change of identity reports the new one.
    qint64 GetCurrentUserID() const override { return FSession->GetCurrentUserID(); }
    qint64 GetCurrentCustomerID() const override { return FSession->GetCurrentCustomerID(); }
    TUserInputOrigin GetUserInputOrigin() const override { return FSession->UserInputOrigin(); }
    TSQL_FrameWorkSessionBase *GetSessionBase() const override { return FSession; }

private:
    TSQL_FrameWorkSessionBase *FSession;
};

// ---- TSQL_FrameWorkSessionBase ------------------------------------------------------------------

TSQL_FrameWorkSessionBase::TSQL_FrameWorkSessionBase(
    TUserInputOrigin AUserInputOrigin, TStdWinSynchronizer *ASynchronizer)
    : FSynchronizer(ASynchronizer), FUserInputOrigin(AUserInputOrigin)
{ }

TSQL_FrameWorkSessionBase::~TSQL_FrameWorkSessionBase()
{
    // A guard released after this point would count down freed memory.
    WaitForSessionMutexes();
}

qint64 TSQL_FrameWorkSessionBase::GetCurrentUserID() const
{
    std::lock_guard lock(FIdentityLock);
    return FCurrentUserInfo.UserID;
}

qint64 TSQL_FrameWorkSessionBase::GetCurrentCustomerID() const
{
    std::lock_guard lock(FIdentityLock);
    return FCurrentCustomerID;
}

TSQL_FrameWorkSessionBase::TCurrentUserInfo TSQL_FrameWorkSessionBase::GetCurrentUserInfo() const
{
    // The copy is made under the lock, so account and role mask belong to the same user. Separate
    // calls to the single getters may fall on either side of a log-in.
    std::lock_guard lock(FIdentityLock);
    return FCurrentUserInfo;
}

bool TSQL_FrameWorkSessionBase::CurrentUserHasRole(qint32 ARole) const
{
    std::lock_guard lock(FIdentityLock);
    return FCurrentUserInfo.HasRole(ARole);
}

ISQL_FrameWorkSessionMutexPtr TSQL_FrameWorkSessionBase::GetSessionMutex()
{
    return std::make_shared<TISQL_FrameWorkSessionMutex>(this);
}

void TSQL_FrameWorkSessionBase::WaitForSessionMutexes()
{
    // Waits without a time limit, so a caller that still holds a guard of this session itself
    // would never return. The thread queues are processed meanwhile, so that work queued to this
    // thread can go on and release its guard; the one-millisecond sleep is taken only when that
    // call returns false.
    while (FMutexCount.load() > 0) {
        if (!TStdWinSynchronizer::ProcessThreadQueues())
            SleepMsecs(1);
    }
}

void TSQL_FrameWorkSessionBase::Logoff()
{
    SetIdentity(TCurrentUserInfo(), 0);
}

void TSQL_FrameWorkSessionBase::SetIdentity(const TCurrentUserInfo &AUser, qint64 ACustomerID)
{
    // User and customer change under one lock, so no reader sees a half-made switch. The callers
    // here pass at most one of them, the other being empty or 0, and Logoff relies on this when it
    // picks the kind of record.
    std::lock_guard lock(FIdentityLock);
    FCurrentUserInfo = AUser;
    FCurrentCustomerID = ACustomerID;
}

// ---- TSQL_FrameWorkSession ----------------------------------------------------------------------

TSQL_FrameWorkSession::TSQL_FrameWorkSession(ISQL_FrameWork &ASQL_FrameWork, TUserInputOrigin AUserInputOrigin)
    : TSQL_FrameWorkSessionBase(AUserInputOrigin, ASQL_FrameWork.GetSynchronizer()), FSQL_FrameWork(ASQL_FrameWork)
{
    // The factories receive a session whose derived part is not constructed yet, so they may keep
    // the reference but must not use anything of TSQL_FrameWorkAppSession. A null result is
    // replaced by the base system, which leaves both pointers set.
    FPermissionSystem = FSQL_FrameWork.CreatePermissionSystem(*this);
    FSendEmailSystem = FSQL_FrameWork.CreateSendEmailSystem(*this);
    if (!FPermissionSystem)
        FPermissionSystem = std::make_unique<TSessionPermissionSystem>(*this);
    if (!FSendEmailSystem)
        FSendEmailSystem = std::make_unique<TSendEmailSystem>(*this);
}

TSQL_FrameWorkSession::~TSQL_FrameWorkSession()
{
    // Log-off comes first, while the permission and e-mail systems still exist for work that is
    // finishing under a guard.
    LogoffBeforeDestroy();
    FSendEmailSystem.reset();
    FPermissionSystem.reset();
}

void TSQL_FrameWorkSession::LogoffBeforeDestroy() noexcept
{
    if (FLoggedOffForDestroy)
        return;
    // Set before the attempt, so a log-off that fails is not tried again when the destructor calls
    // this a second time.
    FLoggedOffForDestroy = true;
    RunReportingErrors(QStringLiteral("Logoff of a session being closed"), [this] { Logoff(); });
}

void TSQL_FrameWorkSession::LoginUser(qint64 AUserID)
{
    // The identity is set before the guard is taken and the record posted, because the guard
    // reports the session's current user. An unknown ID raises here, and then nothing is recorded.
    SetCurrentUser(AUserID);
    const ISQL_FrameWorkSessionMutexPtr guard = GetSessionMutex();
    FSQL_FrameWork.PostUserAction(ActionLoggedIn, taeUser, AUserID, GetInputOriginText(), guard);
}

void TSQL_FrameWorkSession::LoginCustomer(qint64 ACustomerID)
{
    SetCurrentCustomer(ACustomerID);
    const ISQL_FrameWorkSessionMutexPtr guard = GetSessionMutex();
    FSQL_FrameWork.PostUserAction(ActionCustomerLoggedIn, taeCustomer, ACustomerID, GetInputOriginText(), guard);
}

void TSQL_FrameWorkSession::Logoff()
{
    // The identity is cleared and an interactive connection closed even when the audit record cannot be
    // posted: a log-off that stopped half way would leave the user logged in on an open connection.
    std::exception_ptr failure;
    const auto keep = [&failure](std::exception_ptr AError) {
        // Only one exception can leave Logoff: the first is kept for the rethrow at the end, later
        // ones are reported at once.
        if (!failure)
            failure = AError;
        else
            ReportThreadError(QStringLiteral("Logoff"), AError);
    };
    try {
        TSQL_Core &core = FSQL_FrameWork.GetCore();
        if (core.IsConnectionEstablished()) {
            try {
                // The guard lives only inside this inner block. Held any longer, it would keep the
                // count above zero and WaitForSessionMutexes below would wait for its own caller.
                const ISQL_FrameWorkSessionMutexPtr guard = GetSessionMutex();
                const qint64 customerID = GetCurrentCustomerID();
                if (customerID != 0)
                    FSQL_FrameWork.PostUserAction(
                        ActionCustomerLoggedOff, taeCustomer, customerID, GetInputOriginText(), guard);
                else
                    FSQL_FrameWork.PostUserAction(
                        ActionLoggedOff, taeUser, GetCurrentUserID(), GetInputOriginText(), guard);
            } catch (...) {
                keep(std::current_exception());
            }
            // Both waits come before the disconnect and before the identity is cleared, so work
            // still holding a guard keeps its connection and the right user. They also run when
            // posting the record failed.
            FSQL_FrameWork.WaitForAtomicMutexes();
            WaitForSessionMutexes();
            if (TUserInputOriginHelper::IsInteractive(UserInputOrigin()))
                core.Disconnect();
        }
    } catch (...) {
        keep(std::current_exception());
    }
    TSQL_FrameWorkSessionBase::Logoff();
    if (failure)
        std::rethrow_exception(failure);
}

bool TSQL_FrameWorkSession::SetCurrentUserByAccount(const QString &AAccount)
{
    const std::optional<TSessionUserRecord> user = FSQL_FrameWork.GetUserRecordByAccount(AAccount, 0);
    // An unknown or inactive account gives false and leaves the previous identity in place.
    if (!user || !user->IsActive)
        return false;
    SetIdentity({user->UserID, user->Account, user->RoleMask}, 0);
    return true;
}

void TSQL_FrameWorkSession::SetCurrentUser(qint64 AUserID)
{
    // 0 stands for nobody and clears the identity without a lookup. For other IDs the record is
    // fetched before anything is changed, so a failure keeps the previous identity.
    if (AUserID == 0) {
        SetIdentity(TCurrentUserInfo(), 0);
        return;
    }
    const std::optional<TSessionUserRecord> user = FSQL_FrameWork.GetUserRecord(AUserID);
    if (!user)
        RaiseUserNotFound(QStringLiteral("UserID not found: "), AUserID);
    SetIdentity({user->UserID, user->Account, user->RoleMask}, 0);
}

void TSQL_FrameWorkSession::SetCurrentCustomer(qint64 ACustomerID)
{
    SetIdentity(TCurrentUserInfo(), ACustomerID);
}

QString TSQL_FrameWorkSession::GetInputOriginText() const
{
    switch (UserInputOrigin()) {
    // This text fills the "%s" of the audit actions: on a computer named "pc7" a GUI log-in reads
    // "logged in from workstation PC7".
    case uioGUI:
    case uioPDF:
        return QStringLiteral("workstation ") + GetLocalComputerName().toUpper();
    case uioService:
        return QStringLiteral("server service");
    case uioAPI:
        return QStringLiteral("API");
    case uioUnknown:
        break;
    }
    return QStringLiteral("unknown");
}

// ---- TSQL_FrameWorkAppSession -------------------------------------------------------------------

TSQL_FrameWorkAppSession::TSQL_FrameWorkAppSession(ISQL_FrameWork &ASQL_FrameWork, TUserInputOrigin AUserInputOrigin)
    : TSQL_FrameWorkSession(ASQL_FrameWork, AUserInputOrigin), FTempFileManager(std::make_unique<TTempFileManager>())
{
    FTempFileManager->Init();
}

TSQL_FrameWorkAppSession::~TSQL_FrameWorkAppSession()
{
    // This runs before the base destructor, so the temporary file manager is already gone when the
    // base class logs off, unless LogoffBeforeDestroy was called earlier.
    FTempFileManager->Done();
    FTempFileManager.reset();
}

QString TSQL_FrameWorkAppSession::CreateInvitationStringForUser(qint64 AUserID, bool ABreakString, bool AUseTags)
{
    // The invitation never carries the inviter's own mail account.
    TSQL_FrameWorkSettings settings = SQL_FrameWork().GetSettings();
    // The settings are a copy, so clearing the account and replacing the login leave the
    // framework's own profile untouched.
    settings.EmailAccountSettings.Clear();
    const std::optional<TSessionUserRecord> user = SQL_FrameWork().GetUserRecord(AUserID);
    if (!user)
        RaiseUserNotFound(QStringLiteral("UserID not found: "), AUserID);
    // The account name is plain in the user record and must be enciphered to match the profile's
    // stored form. The password is already in that form and is moved as it is; enciphering it
    // again would make it unreadable to the recipient.
    settings.UserLogin = EncryptSettingsString(user->Account);
    settings.UserPassword = user->Password;
    return settings.SaveToInvitationString(SQL_FrameWork().GetCore().CurrentConnectionName(), ABreakString, AUseTags);
}

QString TSQL_FrameWorkAppSession::CreateQrStringForUser(qint64 AUserID)
{
    const std::optional<TSessionUserRecord> user = SQL_FrameWork().GetUserRecord(AUserID);
    if (!user)
        RaiseUserNotFound(QStringLiteral("User ID not found: "), AUserID);
    // Unlike an invitation, the QR text carries the password deciphered, so the result belongs
    // only to the user it was made for.
    const QString password = DecryptSettingsString(user->Password);

    TSQL_Core &core = SQL_FrameWork().GetCore();
    const TSQL_FrameWorkSettings &settings = SQL_FrameWork().GetSettings();
    QString address;
    qint32 port = 0;
    try {
        const Variant value = core.DatabaseSettings().GetValue(QStringLiteral("ApiServerAddress"));
        if (!value.IsNull())
            address = value.ToString();
    } catch (const Exception &) {
        address.clear();
    }
    // A null, empty or unreadable setting falls back to the data source of the current profile,
    // which is kept in stored form and has to be deciphered first.
    if (address.isEmpty())
        address = DecryptSettingsString(settings.DatabaseConnectionSettings.DBDataSource);
    try {
        port = core.DatabaseSettings().GetValue(QStringLiteral("ApiServerPort")).ToInt32();
    } catch (const Exception &) {
        port = 0;
    }
    // 0 means no usable port, whether stored as 0 or left by a failed read, and becomes 4433.
    if (port == 0)
        port = DefaultApiServerPort;

    const QString crlf = QStringLiteral("\r\n");
    // The text is laid out like an ini section named after the connection, with Login, Password,
    // ApiServerAddress, ApiServerPort and DBGUID on lines of their own. It is then turned into
    // UTF-8, compressed and Base64-encoded, and a reader has to undo these steps in reverse order.
    const QString text = QLatin1Char('[') + core.CurrentConnectionName() + QLatin1Char(']') + crlf
        + QStringLiteral("Login=") + user->Account + crlf + QStringLiteral("Password=") + password + crlf
        + QStringLiteral("ApiServerAddress=") + address + crlf + QStringLiteral("ApiServerPort=")
        + QString::number(port) + crlf + QStringLiteral("DBGUID=") + settings.DatabaseConnectionSettings.DBGUID + crlf;
    QByteArray base64 = ZCompressBytes(text.toUtf8()).toBase64();
    base64.replace('\r', QByteArray()).replace('\n', QByteArray());
    return QString::fromLatin1(base64);
}

} // namespace bcv
