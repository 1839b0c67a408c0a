// Stored e-mails: the controller of EE_EMAILS with its client and user link tables, and the row that
// turns a message into a stored e-mail.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "security/DocumentOpener.h"

#include <functional>
#include <memory>
#include <mutex>

namespace bcv {

class TExtEmailMessage;
class TSQL_Query;

/// Uncached controller of EE_EMAILS (entity type etSyncedEmail). Every operation opens its own query
/// and may run on any thread; database errors pass to the caller and statements already run stay run.
/// Id lists are taken over. Nothing is removed from EE_EMAILS: deleting sets EE_DELETED.
class TDBC_SyncedEmails : public TDBC_Base, public IStoredEmailBodies
{
public:
    explicit TDBC_SyncedEmails(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    /// The base load; from schema 194 on it listens to the change log.
    void Load() override;

    /// Rows (not bound to a table) carried by link announcements.
    std::unique_ptr<TSQL_Record> CreateCustomerEmailLinkRecord() const;
    std::unique_ptr<TSQL_Record> CreateUserEmailLinkRecord() const;

    /// The linked task, project or problem; 0 for Null or no row.
    qint64 GetEmailTaskID(qint64 AEmailID);
    qint64 GetEmailProjectID(qint64 AEmailID);
    qint64 GetEmailProblemID(qint64 AEmailID);

    /// Links every e-mail to the client: existing links stay, removed ones revive, missing ones are
    /// inserted (batches of 100); announced as inserts.
    void LinkEmailsToCustomer(std::unique_ptr<TStdUniqueIdList> AEmailList, void *ABroadcaster, qint64 ACustomerID);
    void LinkEmailsToAnotherCustomer(
        std::unique_ptr<TStdUniqueIdList> AEmailList, void *ABroadcaster, qint64 ACustomerID);
    void UnlinkEmailsFromCustomer(std::unique_ptr<TStdUniqueIdList> AEmailList, void *ABroadcaster, qint64 ACustomerID);
    void UnlinkEmailFromCustomer(void *ABroadcaster, qint64 ACustomerID, qint64 AEmailID);
    void UnlinkEmailsFromUser(std::unique_ptr<TStdUniqueIdList> AEmailList, void *ABroadcaster, qint64 AUserID);
    void UnlinkEmailFromUser(void *ABroadcaster, qint64 AUserID, qint64 AEmailID);
    void UnlinkEmailFromAllCustomers(qint64 AEmailID, void *ABroadcaster);
    /// The caller keeps the list.
    void UnlinkEmailsFromAllCustomers(const TStdUniqueIdList &AEmailList, void *ABroadcaster);

    /// Marks the e-mails and all their links deleted (batches of 50); one announcement.
    void DeleteEmails(std::unique_ptr<TStdUniqueIdList> AEmailList, void *ABroadcaster);
    void DeleteEmail(void *ABroadcaster, qint64 AEmailID);

    /// EE_BODY and whether it is zipped, deleted rows included. Raises "Cannot retrieve email from
    /// database: " followed by "Email not found by EmailID=N", "Email body is NULL in
    /// TDBC_SyncedEmails.GetEmailBody" (with ARequireBody), "Multiple values found in
    /// TDBC_SyncedEmails.GetEmailBody" or the database's message.
    void GetEmailBody(qint64 AEmailID, bool ARequireBody, Variant &ABody, bool &ABodyZipped);
    void GetEmailBody(TSQL_Query &AQuery, qint64 AEmailID, bool ARequireBody, Variant &ABody, bool &ABodyZipped);
    /// The document opener's reader: GetEmailBody without requiring a body.
    Variant GetEmailBody(TSQL_Query &AQuery, qint64 AEmailID, bool &AIsCompressed) override;

    /// A link in force; ACustomerID / AUserID 0 means any.
    bool IsCustomerEmail(qint64 AEmailID, qint64 ACustomerID);
    bool IsUserEmail(qint64 AEmailID, qint64 AUserID);

    /// Removes link rows of deleted or missing e-mails and reports what it removed ("" for nothing).
    /// Never raises: a failure's message is the result.
    QString DeleteOrphanLinks();

    int IDX_EE_ID = -1, IDX_EE_FROM = -1, IDX_EE_SUBJECT = -1, IDX_EE_BODY = -1, IDX_EE_TIMESTAMP = -1, IDX_EE_TO = -1,
        IDX_EE_CC = -1, IDX_EE_BCC = -1, IDX_EE_ATTACHMENTS = -1, IDX_EE_BODY_TXT = -1, IDX_EE_BODY_ZIPPED = -1,
        IDX_EE_MAILBOX_ID = -1, IDX_EE_MAIL_READ = -1, IDX_EE_MAIL_FLAGS = -1, IDX_EE_MAIL_ZIPPED_SIZE = -1,
        IDX_EE_MAIL_SIZE = -1, IDX_EE_PROJECT_ID = -1, IDX_EE_TASK_ID = -1, IDX_EE_PROBLEM_ID = -1,
        IDX_EE_MESSAGE_ID = -1, IDX_EE_MESSAGE_SEND_TIMESTAMP_UTC = -1, IDX_EE_MAILBOX_NAME = -1,
        IDX_EE_MESSAGE_SYNC_TIMESTAMP_UTC = -1, IDX_EE_SYNC_EMAIL_ACCOUNT_ADDRESS = -1,
        IDX_EE_SYNC_EMAIL_ACCOUNT_ID = -1, IDX_EE_MESSAGE_MSGID = -1, IDX_EE_IN_REPLY_TO = -1, IDX_EE_DELETED = -1,
        IDX_EE_CREATED_TIMESTAMP_UTC = -1, IDX_EE_UPDATED_TIMESTAMP_UTC = -1, IDX_EE_DBCMT_ID = -1;

    /// The names of one link table.
    struct TLinkTable;

private:
    void LinkEmails(const TLinkTable &ATable, const TStdUniqueIdList &AEmailList, void *ABroadcaster, qint64 AOwnerID);
    /// One announcement per e-mail, or one with EE_ID Null per owner above 24 e-mails.
    void AnnounceLinks(const TLinkTable &ATable, const TStdUniqueIdList &AEmailList, qint64 AOwnerID,
        TDBC_TransactionType AType, void *ABroadcaster);
    qint64 GetLinkedId(const QString &AColumn, qint64 AEmailID);
    std::mutex FColumnsLock; // the index fields, set by CreateDatabaseRecord on any thread
};

/// One EE_EMAILS row. One thread at a time.
class TDBC_SyncedEmailRecord : public TDBC_Record
{
public:
    using TDBC_Record::TDBC_Record;

    std::unique_ptr<TSQL_Record> GetCopy() const override;
    /// Rows reloaded for change notifications never carry the body.
    void PrepareForPolling() override;

    /// Fills every column from the message: bodies (zipped, with AddBody), addresses, subject, plain
    /// text, Message-ID, In-Reply-To, attachment flag, sizes; the writer fills times, mailbox and account.
    void ReadFromEmailMessage(TExtEmailMessage &AEmailMessage, bool AddBody);
    /// A new row of the factory's controller filled from the message; the caller owns and inserts it.
    static std::unique_ptr<TDBC_SyncedEmailRecord> CreateFromEmailMessage(
        TDBC_Factory &ADBC_Factory, TExtEmailMessage &AEmailMessage, bool AddBody);
    /// EE_TIMESTAMP takes the first; the send and sync UTC columns the second.
    void SetSendTimeStamps(TDateTime ATimeStampServerTz, TDateTime ATimeStampUtc);
    void SetCreatedUpdatedUtcTimeStamps() { UpdateTimestamps(ttUpdate); }

    QString GetFrom() const;
    QString GetTo() const;
    QString GetCC() const;
    QString GetSubject() const;
    /// Set a stored e-mail's task, project, or problem with its task (0 writes Null); the row is read
    /// and written without its body and the update announced. E-mail id 0 does nothing. With AThread
    /// they run there; without, they fork onto the controller's pool (a failure goes to the thread error
    /// hook). The getter form asks for the task id on the worker.
    static void SetEmailTaskID(
        TDBC_Factory &ADBC_Factory, qint64 AEmailID, qint64 ATaskID, void *ABroadcaster, TStdPooledThread *AThread);
    static void SetEmailProjectID(
        TDBC_Factory &ADBC_Factory, qint64 AEmailID, qint64 AProjectID, void *ABroadcaster, TStdPooledThread *AThread);
    static void SetEmailProblemID(TDBC_Factory &ADBC_Factory, qint64 AEmailID, qint64 AProblemID, qint64 ATaskID,
        void *ABroadcaster, TStdPooledThread *AThread);
    static void SetEmailProblemID(TDBC_Factory &ADBC_Factory, qint64 AEmailID, qint64 AProblemID,
        const std::function<quint64()> &ATaskIdGetter, void *ABroadcaster, TStdPooledThread *AThread);
    /// 8 for attachments + 4 project + 2 task + 1 problem.
    static int GetIconMask(bool AHasAttachments, qint64 AProjectID, qint64 ATaskID, qint64 AProblemID);

private:
    TDBC_SyncedEmails &Controller() const;
    /// Reads the row without its body, lets ASet change it and writes the update, on a worker.
    static void UpdateLinks(TDBC_Factory &ADBC_Factory, qint64 AEmailID, void *ABroadcaster, TStdPooledThread *AThread,
        const std::function<void(TDBC_SyncedEmailRecord &ARecord)> &ASet);
};

} // namespace bcv
