// The outgoing mail queue of one connection and workstation: queued messages held in memory (no table)
// and the sender thread that sends them over SMTP, stores what was sent and retries what failed.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "foundation/threads/StdEvent.h"
#include "sql/session/ClassSQL_FrameWorkSettings.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace bcv {

class TDBC_OutgoingEmails;
class TDBC_SyncedEmailRecord;
class TExtEmailMessage;
class TSmtpClient;

/// One queued message; the queue id is the identity "ID". The message holds the state: a SentTimeStampLocal
/// of 0 means pending, anything else a failed attempt (with its error). One thread at a time.
class TDBC_OutgoingEmailRecord : public TDBC_CacheRecord
{
public:
    explicit TDBC_OutgoingEmailRecord(TDBC_OutgoingEmails *AParentDBC);
    /// Copies the fields, the message (a copy of it) and the failure kind.
    TDBC_OutgoingEmailRecord(const TDBC_OutgoingEmailRecord &ARecord);

    std::unique_ptr<TSQL_Record> GetCopy() const override;
    /// The base fields, then a copy of the other record's message when it has one.
    void CopyFrom(const TSQL_Record &ADatabaseRecord) override;
    /// Frees the message.
    void SetAllValuesToDefault();

    TExtEmailMessage *EmailMessage() const { return FEmailMessage.get(); }
    /// Takes the message over; "ID" becomes its id.
    void ReadFromEmailMessage(std::unique_ptr<TExtEmailMessage> AEmailMessage);
    /// A new record of the controller owning the message.
    static std::unique_ptr<TDBC_OutgoingEmailRecord> CreateFromEmailMessage(
        TDBC_OutgoingEmails &AController, std::unique_ptr<TExtEmailMessage> AEmailMessage);

    /// True without a message. Otherwise sends it; a failure is stored with SetErrorMessage (a 5xx refusal
    /// also marks the failure permanent) and gives false.
    bool Send(TSmtpClient &ASmtp);
    /// The message's sent time and error time become now (local), the error the text.
    void SetErrorMessage(const QString &AErrorMessage, bool APermanent = false);
    /// Pending again.
    void ClearSentTimeStamp();
    /// The server refused the message for good (a 5xx reply): the age rule does not retry it, only a
    /// settings refresh does.
    bool IsPermanentFailure() const { return FPermanentFailure; }
    /// Days since the error; 0 without message or error time, one millisecond for a non-positive age.
    double GetErrorAge() const;

    /// From schema 178 on: an unsent-mail row (with body) stamped now is inserted; then, in every case, the
    /// record leaves the queue.
    void MoveToUnsent(void *ABroadcaster);
    /// Stores the message as sent mail (EE_EMAILS, with body, send times now), maps it to clients and
    /// users, then the record leaves the queue. Raises when the stored-mail row cannot be inserted (the
    /// record then stays queued); a failed mapping is reported, not raised.
    void MoveToSynced(void *ABroadcaster);
    /// A stored-mail row showing the queued mail (no body), or carrying only the id without a message.
    std::unique_ptr<TDBC_SyncedEmailRecord> CreateSyncedEmailRecord() const;

    QString GetErrorMessage() const;
    QString GetSendEmailAccountIniText() const;
    TDateTime GetSentTimeStampLocal() const;
    qint64 GetEmailTemplateID() const;
    qint64 GetSendEmailAccountID() const;
    qint64 GetSenderUserID() const;

private:
    friend class TDBC_OutgoingEmails;
    TDBC_OutgoingEmails &Controller() const;

    std::unique_ptr<TExtEmailMessage> FEmailMessage;
    bool FPermanentFailure = false;
    int FNoDeletedIndex = -1;
};

/// The queue (entity type etOutgoingEmail), private to this workstation's connection: a cached controller
/// whose rows live only in memory. Callers queue from any thread; one sender thread on the controller's
/// own pool sends. Listeners hear of every queued, failed and removed mail.
class TDBC_OutgoingEmails : public TDBC_CacheBase
{
public:
    using TIterateHandler = std::function<void(TDBC_OutgoingEmailRecord *ARecord, bool &AStop)>;

    /// How old a failure must be before the sender retries it, in days (60 s).
    static constexpr double kRetryAfterDays = 1.0 / 1440.0;
    /// The sender's idle wait between cycles.
    static constexpr quint32 kCycleMsecs = 60000;
    /// How long Finish lets the sender send what it can.
    static constexpr quint32 kFinishWaitMsecs = 30000;

    explicit TDBC_OutgoingEmails(TDBC_Factory *ADBC_Factory);
    /// Finish(true), then the sender's pool goes.
    ~TDBC_OutgoingEmails() override;

    /// Drops the listeners and waits for the writes; the queued mail stays (Finish empties the queue).
    void Clear() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    /// Reads nothing: builds the record layout and takes the connection's default outgoing settings.
    void Load() override;

    /// Queues the message (taken over) for the user and wakes the sender; the queue id. When neither the
    /// default settings nor the message's own send-account text can send, the message goes to the
    /// unsent-mail table instead and the result is 0.
    qint64 ScheduleEmail(qint64 ASenderUserID, std::unique_ptr<TExtEmailMessage> AEmailMessage);
    /// Starts the sender thread unless it runs.
    void Start();
    bool IsRunning() const;
    /// Lets a running sender try once more (up to 30 s), stops it and empties the queue: into the
    /// unsent-mail table when ASaveUnsentEmails and the schema is above 177, else discarded.
    void Finish(bool ASaveUnsentEmails);
    /// The outgoing settings changed: re-reads the default settings (the caller's thread must be the one
    /// that changes them) and makes the next cycle retry every failed mail at once.
    void RefreshSmtp();
    void WakeUpSender();
    /// The sender is between cycles.
    bool IsIdle() const { return FIdleEvent.IsSet(); }

    IDBC_CacheRecord<TDBC_OutgoingEmailRecord> GetRecordIntf(qint64 AOutgoingEmailID) const;
    bool Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler);
    /// False for 0 or an id not queued; otherwise the record leaves the queue.
    bool RemoveFromQueue(void *ABroadcaster, qint64 AOutgoingEmailID);
    void RemoveFromQueue(void *ABroadcaster, const TStdUniqueIdList &AOutgoingEmailIDs);
    /// Every record to the unsent-mail table (ASaveToScheduled) or dropped.
    void RemoveAllFromQueue(void *ABroadcaster, bool ASaveToScheduled);

    /// The message's From and send-account text: the send account's when it can send (schema above
    /// 177), else the user's name with the default From address (or the user's own address) and the
    /// default settings' text when those are usable.
    void SetSender(qint64 ASendEmailAccountID, qint64 ASenderUserID, TExtEmailMessage &AEmailMessage);
    /// The same decision as texts for the e-mail editor; ASendEmailAccountIniText changes only when
    /// SetSender would change the message's text.
    void SetSenderText(qint64 ASendEmailAccountID, qint64 ASenderUserID, QString &ASenderName,
        QString &AFromEmailAddress, QString &ASendEmailAccountIniText);
    /// The default From address (no name) when it is set and usable, or for user 0; otherwise the user's
    /// name and address. Raises "Failed to obtain the default sender email name and address for currently
    /// logged in UserID=N" when the look-up fails.
    void GetDefaultSenderNameAndAddress(qint64 ASenderUserID, QString &AFromName, QString &AFromAddress);
    bool IsDefaultSendEmailAccountAvailable() const;
    TSQL_FrameWorkEmailAccountSettings DefaultSettings() const;

    int IDX_ID = -1;

private:
    class TNotifyThread;
    friend class TDBC_OutgoingEmailRecord;

    /// One sending cycle on the sender thread.
    void SysSendOutgoingEmails(TStdPooledThread *AThread, bool ARefreshSmtp);
    /// The sender's loop.
    void RunSender(TStdPooledThread *AThread);
    /// The queue record leaves the cache, announced to the listeners (on the calling thread).
    void DeleteQueued(void *ABroadcaster, qint64 AOutgoingEmailID);
    /// The message's state copied onto the queued record and announced; false when it left the queue.
    bool UpdateQueued(void *ABroadcaster, qint64 AOutgoingEmailID,
        const std::function<void(TDBC_OutgoingEmailRecord &ARecord)> &AChange);
    /// A new unsent-mail row of the message (with body), scheduled and sent now; the caller inserts it.
    void InsertUnsent(TExtEmailMessage &AEmailMessage, bool ARunThreaded);

    std::unique_ptr<TStdThreadPool> FSenderPool;
    std::atomic<qint32> FOutgoingEmailID {0};
    TStdEvent FWakeUpEvent {false, false};
    TStdEvent FIdleEvent {true, true};
    std::atomic<bool> FRefreshSmtp {false};
    mutable std::mutex FSettingsLock;
    TSQL_FrameWorkEmailAccountSettings FDefaultSettings; // guarded by FSettingsLock
    std::mutex FColumnsLock;
};

} // namespace bcv
