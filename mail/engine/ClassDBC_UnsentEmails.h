// Unsent and scheduled mail: TT_EMAILS_OUTGOING, the mail waiting in the database until the
// maintenance service sends it.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "foundation/containers/StdRecordDictionary.h"

#include <memory>
#include <mutex>

namespace bcv {

class TExtEmailMessage;
class TDBC_SyncedEmailRecord;

/// Uncached controller of TT_EMAILS_OUTGOING (entity type etUnsentEmail); rows have no deleted flag.
/// Any thread; deletions fork onto the controller's pool.
class TDBC_UnsentEmails : public TDBC_Base
{
public:
    explicit TDBC_UnsentEmails(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    /// The base load; from schema 194 on it listens to the change log.
    void Load() override;

    qint64 GetUnsentEmailCount();
    /// The row's message (table code unsent, times made local), owned by the caller; none for a missing
    /// or unreadable row. Raises only when the stored body does not make a message.
    std::unique_ptr<TExtEmailMessage> GetUnsentEmail(qint64 AEmailID);
    /// Deletes the row (forked); false when it cannot be read (it was sent meanwhile).
    bool RemoveUnsentEmail(void *ABroadcaster, qint64 AUnsentEmailID);
    /// Deletes the rows (forked); nothing when they cannot be loaded.
    void RemoveUnsentEmails(void *ABroadcaster, const TStdUniqueIdList &AUnsentEmailIDs);

    using TDBC_Base::SendToListener;
    /// Every row, without EMAIL_BODY_EML, to a list listener (as a loader).
    void SendToListener(const TDBC_MonitorListener &AListener);
    /// The number of rows to a counter.
    void SendToConsumer_Counter(const TDBC_ValueConsumer &AConsumer);

    int IDX_EMAIL_ID = -1, IDX_EMAIL_FROM = -1, IDX_EMAIL_TO = -1, IDX_EMAIL_SUBJECT = -1, IDX_EMAIL_BODY_TXT = -1,
        IDX_EMAIL_BODY_EML = -1, IDX_EMAIL_ACCOUNT_RECORD = -1, IDX_EMAIL_SCHEDULED_DATETIME = -1,
        IDX_EMAIL_SENT_DATETIME = -1, IDX_EMAIL_SENT_BY_USER_ID = -1, IDX_EMAIL_TEMPLATE_ID = -1,
        IDX_EMAIL_ERROR_DATETIME = -1, IDX_EMAIL_ERROR_TEXT = -1, IDX_EMAIL_CC = -1, IDX_EMAIL_BCC = -1,
        IDX_EMAIL_IN_REPLY_TO = -1, IDX_EMAIL_ATTACHMENTS = -1, IDX_EMAIL_SCHEDULED_DATETIME_UTC = -1,
        IDX_EMAIL_SENT_DATETIME_UTC = -1, IDX_EMAIL_ERROR_DATETIME_UTC = -1, IDX_EMAIL_SEND_EMAIL_ACCOUNT_ID = -1,
        IDX_EMAIL_SIZE = -1, IDX_EMAIL_ZIPPED_SIZE = -1, IDX_EMAIL_CREATED_TIMESTAMP_UTC = -1,
        IDX_EMAIL_UPDATED_TIMESTAMP_UTC = -1, IDX_EMAIL_DBCMT_ID = -1;

private:
    std::mutex FColumnsLock; // the index fields, set by CreateDatabaseRecord on any thread
};

/// One TT_EMAILS_OUTGOING row. One thread at a time. Readers are Null-safe; readers of columns a
/// database before schema 194 lacks answer empty, 0 or false there.
class TDBC_UnsentEmailRecord : public TDBC_Record
{
public:
    using TDBC_Record::TDBC_Record;

    std::unique_ptr<TSQL_Record> GetCopy() const override;
    /// Rows reloaded for change notifications never carry the body.
    void PrepareForPolling() override;

    QString GetEmailFrom() const;
    QString GetEmailTo() const;
    QString GetEmailCc() const;
    QString GetEmailSubject() const;
    QString GetEmailBodyText() const;
    Variant GetEmailBody() const;
    QString GetErrorMessageText() const;
    QString GetSendEmailAccountIniText() const;
    qint64 GetEmailTemplateID() const;
    qint64 GetSentByUserID() const;
    bool GetHasAttachments() const;
    TDateTime GetScheduledDateTimeServerTz() const;
    TDateTime GetSentDateTimeServerTz() const;
    /// The UTC column from schema 194 on, else the server-zone column converted.
    TDateTime GetSentDateTimeUtc() const;

    /// Fills the row from a message; times are moved from local time to the server's zone and UTC.
    void ReadFromEmailMessage(TExtEmailMessage &AEmailMessage, bool AddBody);
    void SetTimeStamps(TDateTime AScheduledDateTimeServerTZ, TDateTime ASentDateTimeServerTZ,
        TDateTime AScheduledDateTimeUTC, TDateTime ASentDateTimeUTC);
    /// A new row of the factory's controller, filled with the body and the times; the caller inserts and
    /// owns it.
    static std::unique_ptr<TDBC_UnsentEmailRecord> CreateFromEmailMessage(TDBC_Factory &ADBC_Factory,
        TExtEmailMessage &AEmailMessage, TDateTime AScheduledDateTimeServerTZ, TDateTime ASentDateTimeServerTZ,
        TDateTime AScheduledDateTimeUTC, TDateTime ASentDateTimeUTC);
    /// A stored-mail row showing this one in the common mail lists; the caller owns it.
    std::unique_ptr<TDBC_SyncedEmailRecord> CreateSyncedEmailRecord() const;

private:
    TDBC_UnsentEmails &Controller() const;
    QString Text(int AIndex) const;
};

} // namespace bcv
