// The framework object: the controller factory of the open connection together with the profile it was
// opened with, the mail engine's parts that live as long as the program, and the events that tell
// listeners a connection has been opened or is about to close. The sessions reach it as ISQL_FrameWork.
#pragma once

#include "datacache/DBC_Factory.h"
#include "foundation/threads/StdMulticastEvent.h"
#include "sql/session/ClassSQL_FrameWorkSettings.h"
#include "sql/session/SessionServices.h"

#include <functional>
#include <memory>

namespace bcv {

class TSQL_FrameWork;

/// The receive-e-mail system of the program (mail accounts polled for incoming mail). The mail engine
/// derives the working one; this base receives nothing. Owned by the framework object. Not copyable.
class TReceiveEmailSystem
{
public:
    explicit TReceiveEmailSystem(TSQL_FrameWork *AOwner) : FOwner(AOwner) { }
    virtual ~TReceiveEmailSystem() = default;
    TReceiveEmailSystem(const TReceiveEmailSystem &) = delete;
    TReceiveEmailSystem &operator=(const TReceiveEmailSystem &) = delete;
    TSQL_FrameWork *Owner() const { return FOwner; }

private:
    TSQL_FrameWork *FOwner;
};

/// The routines that map e-mail addresses to clients and users. The mail engine derives the working
/// one; this base maps nothing. Owned by the framework object. Not copyable.
class TSQL_EmailMappingRoutines
{
public:
    explicit TSQL_EmailMappingRoutines(TSQL_FrameWork *AOwner) : FOwner(AOwner) { }
    virtual ~TSQL_EmailMappingRoutines() = default;
    TSQL_EmailMappingRoutines(const TSQL_EmailMappingRoutines &) = delete;
    TSQL_EmailMappingRoutines &operator=(const TSQL_EmailMappingRoutines &) = delete;
    TSQL_FrameWork *Owner() const { return FOwner; }

private:
    TSQL_FrameWork *FOwner;
};

/// What the framework object needs of the mail engine, registered once at start-up
/// (TSQL_FrameWork::RegisterEmailEngine) before any framework object exists. Every member may be left
/// empty: the framework then uses the bases above, which do nothing, and skips the calls.
struct TSQL_FrameWorkEmailEngine {
    std::function<std::unique_ptr<TReceiveEmailSystem>(TSQL_FrameWork *AOwner)> CreateReceiveEmailSystem {};
    std::function<std::unique_ptr<TSQL_EmailMappingRoutines>(TSQL_FrameWork *AOwner)> CreateEmailMappingRoutines {};
    std::function<std::unique_ptr<TSendEmailSystem>(TSQL_FrameWorkSession &ASession)> CreateSendEmailSystem {};
    /// After the factory has connected: the synced mail accounts start working.
    std::function<void(TSQL_FrameWork &AFrameWork)> StartSyncedEmails {};
    /// Before the factory disconnects: the synced accounts abort and wait for their threads; then the
    /// outgoing queue finishes, keeping unsent mail when asked.
    std::function<void(TSQL_FrameWork &AFrameWork)> FinishSyncedEmails {};
    std::function<void(TSQL_FrameWork &AFrameWork, bool ASaveUnsentEmails)> FinishOutgoingEmails {};
};

/// Holds the profile ahead of the factory, so that the factory is built on the address of a settings
/// record that already exists.
struct TSQL_FrameWorkSettingsHolder {
    /// The profile of the current connection. Its DatabaseConnectionSettings are what Connect uses.
    TSQL_FrameWorkSettings FrameWorkSettings;
};

/// One per program, created, connected, disconnected and freed on the main thread (the factory's
/// thread); the events fire there. The ISQL_FrameWork members follow that interface's contract. Raises
/// what the factory raises. Not copyable.
class TSQL_FrameWork : public TSQL_FrameWorkSettingsHolder, public TDBC_Factory, public ISQL_FrameWork
{
public:
    using TConnectEvent = TStdMulticastEvent<>;

    /// Replaces the mail engine's registration. Main thread, before any framework object exists.
    static void RegisterEmailEngine(TSQL_FrameWorkEmailEngine AEmailEngine);

    /// The factory at the application's schema version 205 over FrameWorkSettings (cleared), then the
    /// connect and disconnect events, the receive-e-mail system and the e-mail mapping routines.
    TSQL_FrameWork();
    /// Disconnects (a failure goes to the thread error hook), then frees the mail parts and the events.
    ~TSQL_FrameWork() override;

    /// Nothing when connected. Otherwise connects the factory, starts the synced mail accounts and fires
    /// OnConnectEvent. When any of it raises, Disconnect runs and the first exception propagates.
    void Connect() override;
    /// Fires OnDisconnectEvent when connected; then, in every case, finishes the synced mail accounts,
    /// the outgoing mail (unsent mail kept) and the factory's connection. Every step runs even when an
    /// earlier one raised; the first failure is raised at the end.
    void Disconnect() override;
    /// To listeners a disconnect followed by a connect: OnDisconnectEvent, the factory's reload,
    /// OnConnectEvent.
    void ReloadDBCs() override;

    QString GetCurrentConnectionName() const { return CurrentConnectionName(); }
    /// The per-user registry key of the connection: "Software\Brindlecove\" and the (escaped) name;
    /// empty while no connection name is set.
    QString GetCurrentConnectionRegistryPath() const;

    TConnectEvent &OnConnectEvent() { return FOnConnectEvent; }
    TConnectEvent &OnDisconnectEvent() { return FOnDisconnectEvent; }
    TReceiveEmailSystem &ReceiveEmailSystem() const { return *FReceiveEmailSystem; }
    TSQL_EmailMappingRoutines &EmailMappingRoutines() const { return *FEmailMappingRoutines; }

    // ---- ISQL_FrameWork

    TSQL_Core &GetCore() override { return *this; }
    TStdWinSynchronizer *GetSynchronizer() const override { return Synchronizer(); }
    const TSQL_FrameWorkSettings &GetSettings() const override { return FrameWorkSettings; }
    void WaitForAtomicMutexes() override { TDBC_Factory::WaitForAtomicMutexes(); }
    /// From the users cache (waiting for its load).
    std::optional<TSessionUserRecord> GetUserRecord(qint64 AUserID) override;
    std::optional<TSessionUserRecord> GetUserRecordByAccount(const QString &AAccount, qint64 AExcludeID) override;
    void PostUserAction(quint16 AActionCode, TUserActionEntityType AEntityType, qint64 AEntityID,
        const QString &AObjectText, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) override;
    std::unique_ptr<TSessionPermissionSystem> CreatePermissionSystem(TSQL_FrameWorkSession &ASession) override;
    std::unique_ptr<TSendEmailSystem> CreateSendEmailSystem(TSQL_FrameWorkSession &ASession) override;

    /// The application's schema version.
    static constexpr int kTablesVersionApp = 205;

private:
    TConnectEvent FOnConnectEvent;
    TConnectEvent FOnDisconnectEvent;
    std::unique_ptr<TReceiveEmailSystem> FReceiveEmailSystem;
    std::unique_ptr<TSQL_EmailMappingRoutines> FEmailMappingRoutines;
};

} // namespace bcv
