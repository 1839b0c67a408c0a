// The thread that fetches one receive account: its private settings copy, the change listener that
// refreshes or stops it, the routine that stores a fetched message, and the POP3 form.
#pragma once

#include "foundation/threads/NamedThreadPool.h"
#include "foundation/threads/StdEvent.h"
#include "mail/engine/ClassEmailAccountRecord.h"
#include "mail/engine/ClassImapMailbox.h"
#include "platform/mime/MimeMessage.h"
#include "sql/rows/ClassDBC_MonitorDeclarations.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace bcv {

class TMailReceiveEmailSystem;
class TPop3Client;

/// The name of an account's thread: "EmailAccountID=" and the id.
QString EmailAccountThreadName(qint64 AEmailAccountRecordID);

/// Made by the account loop; runs on its own OS thread and frees itself. The settings copy is guarded by
/// its lock (the change listener runs on the factory's thread).
class TEmailAccountThread : public TNamedWinPooledThread
{
public:
    /// Takes the settings copy over; with AUseDBCMT listens to changes of receive accounts.
    TEmailAccountThread(const QString &AThreadName, TNamedWinThreadPool *AThreadPool, bool AUseDBCMT,
        std::unique_ptr<TEmailAccountRecord> AEmailAccountRecord, qint64 AEmailAccountRecordID,
        TMailReceiveEmailSystem *AReceiveEmailSystem);
    ~TEmailAccountThread() override;

    TMailReceiveEmailSystem *ReceiveEmailSystem() const { return FReceiveEmailSystem; }
    qint64 EmailAccountRecordID() const { return FEmailAccountRecordID; }

    /// A copy of the settings; the caller owns it.
    std::unique_ptr<TEmailAccountRecord> GetEmailAccountRecord() const;
    /// Reads the settings text of the account row again; false (and an error line) when that fails.
    bool RefreshEmailAccount();
    void HandleAccountChange(const TDBC_MonitorTransaction &ATransaction);

    /// Stores a fetched message as a row of EE_EMAILS under the pair's Message-ID. Never raises; true
    /// when the row was stored. A failure puts the id on the bad list.
    bool StoreReceivedEmail(
        TMimeMessage &AIdMessage, const QString &AMailboxName, const TIdMessageIdPair &AMessageIdPair);
    /// The same for the message's bytes; bytes that hold no message count as a failure to store.
    bool StoreReceivedEmail(
        const QByteArray &AMessageBytes, const QString &AMailboxName, const TIdMessageIdPair &AMessageIdPair);

    void LogAccountStatus(const QString &AMessage) const;
    void LogAccountError(const QString &AMessage) const;
    /// "Error connecting to <type> server for account "<address>": <message>", written as the account's
    /// status with the error flag and reported.
    void ReportConnectError(const std::exception_ptr &AError);
    /// The account's status row, through the synced-accounts controller (errors swallowed).
    void UpdateAccountStatus(const QString &AMessage, bool AIsError);

    static int GetSyncInterval();

    /// Also cuts the current connection, so that a blocked read returns at once.
    void AbortThread() override;

protected:
    void BeforeDestruction() override;
    /// What AbortThread calls to cut the current connection (empty: none). The function keeps what it
    /// captures alive until it is replaced.
    void SetConnectionAbort(std::function<void()> AAbort);
    virtual bool ConnectToServer() { return false; }
    virtual void DisconnectFromServer() { }
    /// Refreshes the settings and checks that the account still receives over APortType; false (with
    /// the report line) when the thread must end.
    bool CheckAccountForPass(TEmailReceiveServerPortType APortType, const QString &AWrongTypeMessage);
    /// Waits up to AMilliseconds for an abort (true) or the wake-up signal.
    bool WaitForAbortOrWakeUp(int AMilliseconds);

    /// Makes a client for the settings copy, lets AbortThread cut it and connects (logging in). On
    /// failure, unless aborted, the connection error is reported and written as the account's status;
    /// false.
    template<class TClient, class TCreate> bool OpenConnection(std::shared_ptr<TClient> &AClient, TCreate ACreate)
    {
        try {
            std::shared_ptr<TClient> client;
            {
                std::lock_guard guard(FEmailAccountRecordLock);
                client = ACreate(Settings());
            }
            SetConnectionAbort([client] { client->Abort(); });
            if (IsAborted())
                client->Abort();
            client->Connect();
            AClient = std::move(client);
            return true;
        } catch (...) {
            SetConnectionAbort({});
            // A connection cut by an abort is no connection error of the account.
            if (!IsAborted())
                ReportConnectError(std::current_exception());
            return false;
        }
    }
    /// Logs out (at once when aborted) and frees the client.
    template<class TClient> void CloseConnection(std::shared_ptr<TClient> &AClient)
    {
        if (!AClient)
            return;
        if (IsAborted())
            AClient->Abort();
        AClient->Disconnect();
        SetConnectionAbort({});
        AClient.reset();
    }

    /// The settings copy; only under FEmailAccountRecordLock.
    const TEmailAccountRecord &Settings() const { return *FEmailAccountRecord; }

    mutable std::mutex FEmailAccountRecordLock;
    TStdEvent FWakeUpSignal {false, false};

private:
    QString AccountPrefix() const;
    /// Puts the id on the bad list and reports "Error processing the email message with MsgID=…".
    void ReportStoreError(const QString &AMsgID, const std::exception_ptr &AError, bool ASaved);

    TMailReceiveEmailSystem *FReceiveEmailSystem;
    std::mutex FTcpLock;
    std::function<void()> FConnectionAbort; // guarded by FTcpLock
    qint64 FEmailAccountRecordID;
    std::unique_ptr<TEmailAccountRecord> FEmailAccountRecord; // guarded by FEmailAccountRecordLock
    bool FUseDBCMT;
    bool FCounted = true; // in the system's ReceiveThreadCount
};

/// Reads a POP3 maildrop: the header of every message, and the whole of those with an unknown
/// Message-ID. Nothing is deleted on the server. A message whose fetch breaks the connection costs a
/// reconnection, and the pass goes on after it; one that fails kMaxFailedPasses passes is skipped
/// from then on. Failures set the error flag of the pass's status and are logged.
class TPop3AccountThread : public TEmailAccountThread
{
public:
    static constexpr int kMaxFailedPasses = 3;
    /// A pass that lost its connection this many times ends there.
    static constexpr int kMaxReconnectsPerPass = 10;

    TPop3AccountThread(const QString &AThreadName, TNamedWinThreadPool *AThreadPool,
        std::unique_ptr<TEmailAccountRecord> AEmailAccountRecord, qint64 AEmailAccountRecordID,
        TMailReceiveEmailSystem *AReceiveEmailSystem);
    ~TPop3AccountThread() override;

protected:
    void Execute() override;
    bool ConnectToServer() override;
    void DisconnectFromServer() override;
    void RetrieveMessages();

private:
    struct TPass;
    /// Fetches the listed messages this pass has not handled; false when the connection broke.
    bool RetrieveListed(TPass &APass);
    /// Counts a failed pass for the message and logs it (and when it is given up).
    void NoteFailure(TPass &APass, const QString &AUid, const QString &AMessageName, const QString &AReason);

    std::shared_ptr<TPop3Client> FPOP3Client;
    /// Failed passes per server UID; only this thread uses it.
    QHash<QString, int> FFailedPasses;
};

} // namespace bcv
