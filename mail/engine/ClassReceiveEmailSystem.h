// The receive-e-mail system: one loop thread that keeps one account thread per enabled receive account,
// the lists of message ids already stored or failed, and the routine that stores a fetched message.
#pragma once

#include "foundation/threads/StdEvent.h"
#include "foundation/threads/StdThreadPool.h"
#include "mail/engine/ExtEmailMessageUidList.h"
#include "security/ClassSQL_FrameWork.h"

#include <QSet>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace bcv {

class TDBC_Factory;
class TDBC_SyncedEmailAccountRecord;
class TEmailAccountRecord;
class TEmailMappingRoutines;
class TImapClient;
class TPop3Client;
struct TMailServerSettings;

/// Owned by the framework object (or a test) and created, started and finished on its thread. The lists,
/// the claims and the report events are used by every receive thread at once; the event handlers must be
/// safe for that.
class TMailReceiveEmailSystem : public TReceiveEmailSystem
{
public:
    using TReportEvent = std::function<void(const QString &AMessage)>;

    /// The framework object's database and mapping routines.
    explicit TMailReceiveEmailSystem(TSQL_FrameWork *AOwner);
    /// Any factory; AMapping may be null (nothing is mapped).
    TMailReceiveEmailSystem(TDBC_Factory *ADBC_Factory, TEmailMappingRoutines *AMapping);
    /// Finishes first.
    ~TMailReceiveEmailSystem() override;

    TDBC_Factory *DBC_Factory() const { return FDBC_Factory; }
    TExtEmailMessageUidList &BadMsgIdList() { return FBadMsgIdList; }
    TExtEmailMessageUidList &SyncedMsgIdList() { return FSyncedMsgIdList; }

    /// Set before Start.
    void SetOnStatusEvent(TReportEvent AHandler) { FOnStatusEvent = std::move(AHandler); }
    void SetOnErrorEvent(TReportEvent AHandler) { FOnErrorEvent = std::move(AHandler); }

    /// Starts the account loop ("Started."), or reports "Failed to run - database version too old: N".
    void Start();
    /// Asks every receive thread to stop without waiting.
    void AbortThreads();
    /// Aborts and waits for every receive thread, then reports "Finished.".
    void Finish();
    bool IsStarted() const { return FStarted; }

    void LogStatus(const QString &AMessage) const;
    void LogError(const QString &AMessage) const;

    bool IsBadOrSyncedEmailMsgId(const QString &AMsgID) const;
    void AddToSyncedMsgIdList(const QString &AMsgID, qint64 AEmailID);
    void AddToBadMsgIdList(const QString &AMsgID);
    /// Reads the ids of EE_EMAILS (all rows, or from the highest id known on). A failure empties the list,
    /// marks it incomplete and raises.
    void LoadSyncedMsgIdList(bool AIncremental);
    /// The last load succeeded: only then may a thread fetch.
    bool IsSyncedMsgIdListComplete() const { return FSyncedListComplete.load(); }

    /// Reserves an id for one fetch-and-store attempt: false when it is stored, failed, reserved by
    /// another thread, or while the stored-id list is incomplete. Release it after the attempt.
    bool ClaimMsgId(const QString &AMsgID);
    void ReleaseMsgId(const QString &AMsgID);

    /// The client settings of a receive account: deciphered login and password, connect time-out 15 s,
    /// read time-out 300 s, TLS by the connection security (csNone, csDefault: none). Raises for a port
    /// outside 1..65535 or an empty server address.
    static TMailServerSettings ReceiveSettingsFor(const TEmailAccountRecord &AEmailAccountRecord);
    /// Unconnected clients for the account's settings.
    static std::unique_ptr<TImapClient> CreateIMAPClientConnection(const TEmailAccountRecord &AEmailAccountRecord);
    static std::unique_ptr<TPop3Client> CreatePOP3ClientConnection(const TEmailAccountRecord &AEmailAccountRecord);
    /// Connects and logs in with the account's receive settings; the account editor's test.
    static bool TestConnection(const TDBC_SyncedEmailAccountRecord &AEmailAccountRecord, QString &AMessage);

    /// Account and mailbox threads alive. Any thread.
    int ReceiveThreadCount() const { return FReceiveThreadCount.load(); }

    /// Maps a stored message to clients and users; errors pass to the caller.
    void MapEmailMessage(const class TExtEmailMessage &AEmailMessage);

private:
    friend class TReceiveEmailSystemThread;
    friend class TEmailAccountThread;

    TDBC_Factory *FDBC_Factory;
    TEmailMappingRoutines *FMapping;
    TExtEmailMessageUidList FBadMsgIdList;
    TExtEmailMessageUidList FSyncedMsgIdList;
    std::atomic<bool> FSyncedListComplete {false};
    std::atomic<int> FReceiveThreadCount {0};
    std::mutex FClaimLock;
    QSet<QString> FClaimedMsgIds; // guarded by FClaimLock
    bool FStarted = false;
    std::unique_ptr<TStdThreadPool> FThreadPool;
    TReportEvent FOnStatusEvent;
    TReportEvent FOnErrorEvent;
};

/// The account loop: loads the stored ids, then every 10 minutes (at once when an account is added or
/// deleted) keeps one account thread per enabled receive account.
class TReceiveEmailSystemThread : public TStdPooledThread
{
public:
    /// Subscribes to account changes; the caller resumes it.
    explicit TReceiveEmailSystemThread(TMailReceiveEmailSystem *AReceiveEmailSystem);
    ~TReceiveEmailSystemThread() override;

    static int GetSyncInterval();
    /// Overrides the interval of every receive thread (tests); 0 restores 600,000 ms.
    static void SetSyncIntervalForTesting(int AMilliseconds);

    void HandleAccountChange(const TDBC_MonitorTransaction &ATransaction);

protected:
    void Execute() override;
    void BeforeDestruction() override;

private:
    TMailReceiveEmailSystem *FReceiveEmailSystem;
    TStdEvent FWakeUpSignal {false, false};
};

/// "HH:NN:SS.ZZZ" of a duration in milliseconds.
QString FormatElapsedTime(qint64 AMilliseconds);

} // namespace bcv
