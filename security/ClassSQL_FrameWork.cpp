/*
 * Ties the connection's life to the mail engine and to the listeners. Connect brings up the
 * factory, then synced mail, then fires the connect event; Disconnect starts with its event and
 * ends with the factory, collecting failures through RunStep so that no step is skipped. The mail
 * engine is a set of optional functions in one guarded global, read as a copy at each use. The
 * remaining methods serve sessions: users from the cache, posted user actions, and the permission
 * and send-mail systems.
 */
#include "security/ClassSQL_FrameWork.h"

#include "foundation/threads/ThreadErrorHook.h"
#include "security/ClassDBC_Users.h"
#include "security/ClassPermissionSystem.h"
#include "security/DBC_UserActionRecord.h"

#include <mutex>

namespace bcv {

namespace {

std::mutex GEmailEngineLock;
TSQL_FrameWorkEmailEngine GEmailEngine; // guarded by GEmailEngineLock

TSQL_FrameWorkEmailEngine EmailEngine()
{
    // Copies the whole set under the lock, so callers run the engine's functions after the lock is
    // released.
    std::lock_guard guard(GEmailEngineLock);
    return GEmailEngine;
}

std::optional<TSessionUserRecord> ToSessionUser(const IDBC_CacheRecord<TDBC_UserRecord> &AUser)
{
    // A user not found becomes nullopt here, so sessions need not know the cache's record type.
    if (!AUser)
        return std::nullopt;
    return TSessionUserRecord {AUser->GetIdentityValue(), AUser->GetAccount(), AUser->GetPassword(),
        AUser->GetRoleMask(), AUser->GetIsActive()};
}

/// Runs AStep; its failure is kept as AFirst (or reported when one is kept already) instead of raised.
template<class F> void RunStep(const char *AWhere, std::exception_ptr &AFirst, F AStep)
{
    try {
        AStep();
    } catch (...) {
        // Callers pass the same AFirst through a series of steps, so the earliest failure is the
        // one raised and later ones reach only the error hook.
        if (!AFirst)
            AFirst = std::current_exception();
        else
            ReportThreadError(QLatin1String(AWhere), std::current_exception());
    }
}

} // namespace

void TSQL_FrameWork::RegisterEmailEngine(TSQL_FrameWorkEmailEngine AEmailEngine)
{
    std::lock_guard guard(GEmailEngineLock);
    GEmailEngine = std::move(AEmailEngine);
}

TSQL_FrameWork::TSQL_FrameWork() : TDBC_Factory(&FrameWorkSettings.DatabaseConnectionSettings, kTablesVersionApp)
{
    FrameWorkSettings.Clear();
    const TSQL_FrameWorkEmailEngine engine = EmailEngine();
    FReceiveEmailSystem = engine.CreateReceiveEmailSystem ? engine.CreateReceiveEmailSystem(this)
                                                          : std::make_unique<TReceiveEmailSystem>(this);
    FEmailMappingRoutines = engine.CreateEmailMappingRoutines ? engine.CreateEmailMappingRoutines(this)
                                                              : std::make_unique<TSQL_EmailMappingRoutines>(this);
}

TSQL_FrameWork::~TSQL_FrameWork()
{
    // An exception leaving a destructor would end the program, so the failure is reported instead.
    try {
        Disconnect();
    } catch (...) {
        ReportThreadError(QStringLiteral("TSQL_FrameWork"), std::current_exception());
    }
    FEmailMappingRoutines.reset();
    FReceiveEmailSystem.reset();
}

void TSQL_FrameWork::Connect()
{
    if (IsConnectionEstablished())
        return;
    try {
        TDBC_Factory::Connect();
        if (const auto start = EmailEngine().StartSyncedEmails)
            start(*this);
        FOnConnectEvent.FireEvents();
    } catch (...) {
        // No half-open connection: whatever was started is taken down again before the caller hears.
        std::exception_ptr failure = std::current_exception();
        // failure already holds the cause, so an error raised while disconnecting is only reported
        // and the caller gets the original one. If no connection is established by now, Disconnect
        // skips its event but still finishes the mail parts.
        RunStep("TSQL_FrameWork.Connect", failure, [this] { Disconnect(); });
        std::rethrow_exception(failure);
    }
}

void TSQL_FrameWork::Disconnect()
{
    std::exception_ptr failure;
    // Fired first, while listeners can still use the open connection.
    if (IsConnectionEstablished())
        RunStep("TSQL_FrameWork.Disconnect", failure, [this] { FOnDisconnectEvent.FireEvents(); });
    const TSQL_FrameWorkEmailEngine engine = EmailEngine();
    if (engine.FinishSyncedEmails)
        RunStep("TSQL_FrameWork.Disconnect", failure, [&] { engine.FinishSyncedEmails(*this); });
    if (engine.FinishOutgoingEmails)
        RunStep("TSQL_FrameWork.Disconnect", failure, [&] { engine.FinishOutgoingEmails(*this, true); });
    // Last, because the mail steps above are given this object and may still need its connection.
    RunStep("TSQL_FrameWork.Disconnect", failure, [this] { TDBC_Factory::Disconnect(); });
    if (failure)
        std::rethrow_exception(failure);
}

void TSQL_FrameWork::ReloadDBCs()
{
    // Outside RunStep: an exception here leaves the method before the factory's reload begins.
    FOnDisconnectEvent.FireEvents();
    std::exception_ptr failure;
    // The factory reloads its controllers even when reading the settings fails, so listeners hear of
    // the connection again in either case.
    RunStep("TSQL_FrameWork.ReloadDBCs", failure, [this] { TDBC_Factory::ReloadDBCs(); });
    FOnConnectEvent.FireEvents();
    if (failure)
        std::rethrow_exception(failure);
}

QString TSQL_FrameWork::GetCurrentConnectionRegistryPath() const
{
    return TSQL_FrameWorkSettings::ConnectionKeyPath(GetCurrentConnectionName());
}

std::optional<TSessionUserRecord> TSQL_FrameWork::GetUserRecord(qint64 AUserID)
{
    return ToSessionUser(GetDBC<TDBC_Users>()->GetRecordIntf(AUserID));
}

std::optional<TSessionUserRecord> TSQL_FrameWork::GetUserRecordByAccount(const QString &AAccount, qint64 AExcludeID)
{
    return ToSessionUser(GetDBC<TDBC_Users>()->GetRecordIntfByAccount(AAccount, AExcludeID));
}

void TSQL_FrameWork::PostUserAction(quint16 AActionCode, TUserActionEntityType AEntityType, qint64 AEntityID,
    const QString &AObjectText, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex)
{
    std::unique_ptr<TDBC_UserActionRecord> record
        = TDBC_UserActionRecord::Prepare(this, TUserActionType(AActionCode), AEntityType, AEntityID, ASessionMutex);
    record->ForObject(AObjectText);
    // Post takes over the record, so the object text has to be set before this.
    TDBC_UserActionRecord::Post(std::move(record), nullptr, nullptr);
}

std::unique_ptr<TSessionPermissionSystem> TSQL_FrameWork::CreatePermissionSystem(TSQL_FrameWorkSession &ASession)
{
    return std::make_unique<TPermissionSystem>(ASession);
}

std::unique_ptr<TSendEmailSystem> TSQL_FrameWork::CreateSendEmailSystem(TSQL_FrameWorkSession &ASession)
{
    // Looked up on each call; without a registered function the session gets the base class, never
    // null.
    if (const auto create = EmailEngine().CreateSendEmailSystem)
        return create(ASession);
    return std::make_unique<TSendEmailSystem>(ASession);
}

} // namespace bcv
