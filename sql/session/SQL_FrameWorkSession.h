// Sessions: the identity under which a program works on the database (the logged-in user or client, the
// input origin stamped on audit records), the count of operations still in flight for it, log-in and
// log-off with their audit records, and the texts that invite a user to connect.
//
// The session guard (ISQL_FrameWorkSessionMutex) is the counted object every write operation holds while
// it works: it tells the operation who acts and, while any reference to it lives, keeps its session from
// finishing a log-off. Operations that fork onto other threads keep their reference across the fork.
#pragma once

#include "sql/session/SessionServices.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

namespace bcv {

class TSQL_FrameWorkSessionBase;
class TTempFileManager;

/// What a write operation learns from its guard. Each read asks the session at the moment of the call, so
/// an operation sees the identity current when it asks. Any thread, while the guard lives.
class ISQL_FrameWorkSessionMutex
{
public:
    virtual ~ISQL_FrameWorkSessionMutex() = default;
    virtual qint64 GetCurrentUserID() const = 0;
    virtual qint64 GetCurrentCustomerID() const = 0;
    virtual TUserInputOrigin GetUserInputOrigin() const = 0;
    /// The session (borrowed); it lives at least as long as the guard.
    virtual TSQL_FrameWorkSessionBase *GetSessionBase() const = 0;
};

/// The identity and the count of live guards. The owning thread (normally the main thread) creates the
/// session, changes its identity and logs it off; guards may be taken, read and released on any thread.
/// Not copyable.
class TSQL_FrameWorkSessionBase
{
public:
    /// The logged-in user; UserID 0 when nobody is.
    struct TCurrentUserInfo {
        qint64 UserID = 0;
        QString Account;
        /// Role bits: 1 user, 2 manager, 4 administrator, 8 outsourcer, 16 billing, 32 work time.
        qint32 RoleMask = 0;

        void Clear() { *this = TCurrentUserInfo(); }
        /// True when any bit of ARole is in the role mask.
        bool HasRole(qint32 ARole) const { return (RoleMask & ARole) != 0; }
    };

    /// Nobody logged in, no client, no guards. The synchroniser (not owned) is the one the waits serve.
    TSQL_FrameWorkSessionBase(TUserInputOrigin AUserInputOrigin, TStdWinSynchronizer *ASynchronizer);
    /// Waits, serving the synchroniser, until no guard of this session is left: a guard must never outlive
    /// its session.
    virtual ~TSQL_FrameWorkSessionBase();
    TSQL_FrameWorkSessionBase(const TSQL_FrameWorkSessionBase &) = delete;
    TSQL_FrameWorkSessionBase &operator=(const TSQL_FrameWorkSessionBase &) = delete;

    // Identity: any thread.
    qint64 GetCurrentUserID() const;
    qint64 GetCurrentCustomerID() const;
    TCurrentUserInfo GetCurrentUserInfo() const;
    bool CurrentUserHasRole(qint32 ARole) const;
    TUserInputOrigin UserInputOrigin() const { return FUserInputOrigin; }
    TStdWinSynchronizer *Synchronizer() const { return FSynchronizer; }

    /// A new guard on this session; the caller's references keep it (and the count) alive. Any thread.
    ISQL_FrameWorkSessionMutexPtr GetSessionMutex();
    /// The number of live guards. Any thread.
    qint32 GetSessionMutexCount() const { return FMutexCount.load(); }
    /// Returns when no guard is left. There is no time limit: a log-off waits as long as operations work
    /// for the session. Meanwhile the calling thread's synchronisers are served, once per pass, with a
    /// 1 ms sleep when they had nothing to do. Owning thread.
    void WaitForSessionMutexes();

    /// Clears the current user and the client. Owning thread.
    virtual void Logoff();

protected:
    /// Sets user and client together, so a guard never reads a mix of two identities.
    void SetIdentity(const TCurrentUserInfo &AUser, qint64 ACustomerID);

private:
    friend class TISQL_FrameWorkSessionMutex;

    std::atomic<qint32> FMutexCount {0};
    mutable std::mutex FIdentityLock;
    TCurrentUserInfo FCurrentUserInfo; // guarded by FIdentityLock
    qint64 FCurrentCustomerID = 0; // guarded by FIdentityLock
    TStdWinSynchronizer *FSynchronizer;
    TUserInputOrigin FUserInputOrigin;
};

/// A session on the framework object: log-in and log-off with their audit records, impersonation, and the
/// session's permission and send-e-mail systems (owned). The framework object is borrowed and must outlive
/// the session. Owning thread, except where the base says otherwise.
class TSQL_FrameWorkSession : public TSQL_FrameWorkSessionBase
{
public:
    TSQL_FrameWorkSession(ISQL_FrameWork &ASQL_FrameWork, TUserInputOrigin AUserInputOrigin);
    /// Logs off (see LogoffBeforeDestroy), then frees the send-e-mail and the permission system. A failing
    /// log-off is reported to the thread error hook.
    ~TSQL_FrameWorkSession() override;

    ISQL_FrameWork &SQL_FrameWork() const { return FSQL_FrameWork; }
    TSessionPermissionSystem &PermissionSystem() const { return *FPermissionSystem; }
    TSendEmailSystem &SendEmailSystem() const { return *FSendEmailSystem; }

    /// Makes the user current (SetCurrentUser) and posts the log-in audit record (212, about the user).
    /// Raises "UserID not found: ID" (nothing changed) and what posting raises.
    void LoginUser(qint64 AUserID);
    /// Makes the client current (SetCurrentCustomer) and posts the client log-in audit record (242).
    void LoginCustomer(qint64 ACustomerID);
    /// When connected: posts the log-off audit record (244 about the client when one is logged in, else
    /// 213 about the user), waits for the factory's atomic mutexes and then for this session's guards, and
    /// disconnects when the session is interactive (the service's sessions keep the shared connection).
    /// Then, connected or not, clears the user and the client. A failure to post the record does not stop
    /// the log-off: the identity is cleared and the connection closed all the same, and the failure is
    /// raised afterwards.
    void Logoff() override;

    /// Looks the account up among the users: false (nothing changed) when there is none or it is not
    /// active; otherwise that user (account as stored) becomes current, the client is cleared, true.
    bool SetCurrentUserByAccount(const QString &AAccount);
    /// 0 clears user and client without a look-up; otherwise the user of the id becomes current and the
    /// client is cleared. Raises "UserID not found: ID" (nothing changed).
    void SetCurrentUser(qint64 AUserID);
    /// The client becomes current and the user is cleared.
    void SetCurrentCustomer(qint64 ACustomerID);
    /// Where the session works from, for its audit records: "workstation " and the computer name in upper
    /// case (GUI and PDF), "server service", "API", or "unknown".
    QString GetInputOriginText() const;

protected:
    /// Runs the most derived Logoff once before destruction. Destructors cannot reach an override, so a
    /// derived session whose Logoff does more calls this first thing in its own destructor; the base
    /// destructors then do not log off again. Reports a failure instead of raising it.
    void LogoffBeforeDestroy() noexcept;

private:
    ISQL_FrameWork &FSQL_FrameWork;
    std::unique_ptr<TSessionPermissionSystem> FPermissionSystem;
    std::unique_ptr<TSendEmailSystem> FSendEmailSystem;
    bool FLoggedOffForDestroy = false;
};

/// The session of a desktop program or the service: adds the session's temporary-file manager and the
/// texts that invite a user to connect. Both texts carry the user's secrets: they are made only when asked
/// for, and never logged.
class TSQL_FrameWorkAppSession : public TSQL_FrameWorkSession
{
public:
    /// The session, then its temporary-file manager, initialised.
    TSQL_FrameWorkAppSession(ISQL_FrameWork &ASQL_FrameWork, TUserInputOrigin AUserInputOrigin);
    /// Ends the temporary-file manager (its files and folder go), then the session.
    ~TSQL_FrameWorkAppSession() override;

    TTempFileManager &TempFileManager() const { return *FTempFileManager; }

    /// The invitation string of the user for the current connection: the current profile without its
    /// mail account, with the user's account (enciphered) and stored password, under the current
    /// connection's name, in the form of TSQL_FrameWorkSettings::SaveToInvitationString. Raises "UserID not
    /// found: ID".
    QString CreateInvitationStringForUser(qint64 AUserID, bool ABreakString, bool AUseTags);
    /// The QR text of the user: six lines ("[connection]", "Login=", "Password=" (deciphered),
    /// "ApiServerAddress=" (the database setting, else the connection's data source), "ApiServerPort="
    /// (the setting, 4433 when 0 or unreadable), "DBGUID="), each ended by CR LF, in UTF-8, compressed with
    /// zlib at the highest level and written in Base64 on one line. Raises "User ID not found: ID".
    QString CreateQrStringForUser(qint64 AUserID);

private:
    std::unique_ptr<TTempFileManager> FTempFileManager;
};

} // namespace bcv
