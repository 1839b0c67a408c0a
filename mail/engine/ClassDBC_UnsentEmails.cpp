/*
 * Queues outgoing mail in TT_EMAILS_OUTGOING: the controller builds, reads, counts, announces and
 * removes rows, and the row class converts between a mail message, a queued row and a stored-email
 * row. One column table drives building, reading and resetting, and CreateDatabaseRecord fills the
 * controller's shared IDX_ fields that rows use to find their values. A record therefore has to be
 * built before any IDX_ field is read. Columns introduced with schema 194 keep a negative index on
 * older databases, and the accessors and writers test for that. Bodies are large, so listing,
 * polling and removal leave them unread.
 */
#include "mail/engine/ClassDBC_UnsentEmails.h"

#include "datacache/DBC_Factory.h"
#include "mail/engine/ClassDBC_SyncedEmails.h"
#include "mail/engine/ExtEmailMessage.h"
#include "mail/engine/MailRowValues.h"

namespace bcv {

namespace {

using TCtl = TDBC_UnsentEmails;

// One optional or permanent column of the outgoing row. Adding an entry to kColumns is enough for
// it to be declared, reset by Clear and copied by GetUnsentEmail if that query selects it.
struct TUnsentColumn {
    const char *Name;
    TFieldType Type;
    int Gate; // lowest schema version with the column
    // A pointer to member, so the loops can reach each controller index through
    // this->*column.Index without naming the field.
    int TDBC_UnsentEmails::*Index;
};

// Declaration order of the row after the identity EMAIL_ID.
constexpr TUnsentColumn kColumns[] = {
    {"EMAIL_FROM", ftWideString, 0, &TCtl::IDX_EMAIL_FROM},
    {"EMAIL_TO", ftWideString, 0, &TCtl::IDX_EMAIL_TO},
    {"EMAIL_SUBJECT", ftWideString, 0, &TCtl::IDX_EMAIL_SUBJECT},
    {"EMAIL_BODY_TXT", ftWideString, 0, &TCtl::IDX_EMAIL_BODY_TXT},
    {"EMAIL_BODY_EML", ftBlob, 0, &TCtl::IDX_EMAIL_BODY_EML},
    {"EMAIL_ACCOUNT_RECORD", ftWideString, 0, &TCtl::IDX_EMAIL_ACCOUNT_RECORD},
    {"EMAIL_SCHEDULED_DATETIME", ftDateTime, 0, &TCtl::IDX_EMAIL_SCHEDULED_DATETIME},
    {"EMAIL_SENT_DATETIME", ftDateTime, 0, &TCtl::IDX_EMAIL_SENT_DATETIME},
    {"EMAIL_SENT_BY_USER_ID", ftLargeint, 0, &TCtl::IDX_EMAIL_SENT_BY_USER_ID},
    {"EMAIL_TEMPLATE_ID", ftLargeint, 0, &TCtl::IDX_EMAIL_TEMPLATE_ID},
    {"EMAIL_ERROR_DATETIME", ftDateTime, 0, &TCtl::IDX_EMAIL_ERROR_DATETIME},
    {"EMAIL_ERROR_TEXT", ftWideString, 0, &TCtl::IDX_EMAIL_ERROR_TEXT},
    {"EMAIL_CC", ftWideString, 194, &TCtl::IDX_EMAIL_CC},
    {"EMAIL_BCC", ftWideString, 194, &TCtl::IDX_EMAIL_BCC},
    {"EMAIL_IN_REPLY_TO", ftWideString, 194, &TCtl::IDX_EMAIL_IN_REPLY_TO},
    {"EMAIL_ATTACHMENTS", ftBoolean, 194, &TCtl::IDX_EMAIL_ATTACHMENTS},
    {"EMAIL_SCHEDULED_DATETIME_UTC", ftDateTime, 194, &TCtl::IDX_EMAIL_SCHEDULED_DATETIME_UTC},
    {"EMAIL_SENT_DATETIME_UTC", ftDateTime, 194, &TCtl::IDX_EMAIL_SENT_DATETIME_UTC},
    {"EMAIL_ERROR_DATETIME_UTC", ftDateTime, 194, &TCtl::IDX_EMAIL_ERROR_DATETIME_UTC},
    {"EMAIL_SEND_EMAIL_ACCOUNT_ID", ftLargeint, 194, &TCtl::IDX_EMAIL_SEND_EMAIL_ACCOUNT_ID},
    {"EMAIL_SIZE", ftInteger, 194, &TCtl::IDX_EMAIL_SIZE},
    {"EMAIL_ZIPPED_SIZE", ftInteger, 194, &TCtl::IDX_EMAIL_ZIPPED_SIZE},
    {"EMAIL_CREATED_TIMESTAMP_UTC", ftDateTime, 194, &TCtl::IDX_EMAIL_CREATED_TIMESTAMP_UTC},
    {"EMAIL_UPDATED_TIMESTAMP_UTC", ftDateTime, 194, &TCtl::IDX_EMAIL_UPDATED_TIMESTAMP_UTC},
    {"EMAIL_DBCMT_ID", ftLargeint, 194, &TCtl::IDX_EMAIL_DBCMT_ID},
};

// Must match the EMAIL_BODY_EML entry in kColumns; it is the name handed over wherever a row or
// table is to be loaded without its message body.
const QString BodyColumn = QStringLiteral("EMAIL_BODY_EML");

} // namespace

TDBC_UnsentEmails::TDBC_UnsentEmails(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etUnsentEmail) { }

// Puts every index back to "column absent". Rows made earlier look their indexes up through the
// controller, so after this they find no columns until CreateDatabaseRecord runs again.
void TDBC_UnsentEmails::Clear()
{
    TDBC_Base::Clear();
    // Taken after the base call, so the base class does its clearing without this lock held. The
    // mutex is not recursive: nothing called under it may come back into Clear or
    // CreateDatabaseRecord.
    std::lock_guard guard(FColumnsLock);
    IDX_EMAIL_ID = -1;
    for (const TUnsentColumn &column : kColumns)
        this->*column.Index = -1;
}

// Builds an empty row and, as a side effect, records each column's position in the controller. The
// other methods call it first for that reason, even where they go on to use the IDX_ fields
// directly.
std::unique_ptr<TDBC_Record> TDBC_UnsentEmails::CreateDatabaseRecord()
{
    std::lock_guard guard(FColumnsLock);
    // kColumns has no deletion flag, so the index that the constructor expects for one goes to a
    // throwaway local.
    int noDeleted = -1;
    auto record = std::make_unique<TDBC_UnsentEmailRecord>(this, QStringLiteral("TT_EMAILS_OUTGOING"),
        QStringLiteral("EMAIL_ID"), 0, IDX_EMAIL_ID, QString(), false, noDeleted, 27);
    // Decides which entries of kColumns exist. At version 193 the row gets the identity and the 12
    // columns with gate 0; at 194 the 13 gated ones join them. Selecting a column the database
    // lacks would make the query fail.
    const int version = TablesVersionDB();
    for (const TUnsentColumn &column : kColumns)
        if (version >= column.Gate)
            record->AddField(QLatin1String(column.Name), column.Type,
                column.Type == ftBoolean ? Variant(false) : Variant::Null(), this->*column.Index);
    // The three columns named here are gated at 194 in kColumns, so their indexes are valid only
    // inside this branch.
    if (version >= 194) {
        record->SetTimestampFields(
            IDX_EMAIL_CREATED_TIMESTAMP_UTC, IDX_EMAIL_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
        record->SetDbcmtGuidField(IDX_EMAIL_DBCMT_ID);
    }
    return record;
}

// Change polling starts after the base load and only from schema 194, the version that brings
// EMAIL_DBCMT_ID and the UTC update time.
void TDBC_UnsentEmails::Load()
{
    TDBC_Base::Load();
    if (TablesVersionDB() >= 194)
        StartPolling();
}

// Counts every row of the table, including those that already carry a sent time or an error.
qint64 TDBC_UnsentEmails::GetUnsentEmailCount()
{
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    return DBC_Factory()
        ->sqlGetValueOrNull(*query, QStringLiteral("SELECT COUNT(*) AS [RESULT] FROM [TT_EMAILS_OUTGOING]"))
        .ToInt64();
}

// Rebuilds a message from its queued row: the content comes from the zipped body, while the id,
// account, owner, times and error come from columns. Returns null both when the id is unknown and
// when the database raises an error, so a caller cannot tell the two apart.
std::unique_ptr<TExtEmailMessage> TDBC_UnsentEmails::GetUnsentEmail(qint64 AEmailID)
{
    // Read once so that the column list of the query and the later use of the account id follow
    // the same version.
    const bool v194 = TablesVersionDB() >= 194;
    std::unique_ptr<TDBC_Record> row = CreateDatabaseRecord();
    try {
        TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
        bool found = false;
        DBC_Factory()->sqlIterate(*query,
            QStringLiteral(
                "SELECT [EMAIL_BODY_EML], [EMAIL_ERROR_DATETIME], [EMAIL_ERROR_TEXT], [EMAIL_TEMPLATE_ID], "
                "[EMAIL_ACCOUNT_RECORD], [EMAIL_SCHEDULED_DATETIME], [EMAIL_SENT_BY_USER_ID], [EMAIL_SENT_DATETIME]")
                + (v194 ? QStringLiteral(", [EMAIL_SEND_EMAIL_ACCOUNT_ID]") : QString())
                + QStringLiteral(" FROM [TT_EMAILS_OUTGOING] WHERE [EMAIL_ID]=") + QString::number(AEmailID),
            [&](TSQL_Query &ARow) {
                found = true;
                // Copies just the columns that are both declared in the row and present in the
                // result. EMAIL_SUBJECT, for example, is declared but not selected, so FindField
                // skips it and the row keeps its Null.
                for (const TUnsentColumn &column : kColumns) {
                    const QString name = QLatin1String(column.Name);
                    if (this->*column.Index >= 0 && ARow.FindField(name))
                        row->SetValueByIndex(this->*column.Index, ARow.FieldByName(name).Value());
                }
            });
        if (!found)
            return nullptr;
    } catch (const Exception &) {
        return nullptr;
    }
    // The downcast holds because CreateDatabaseRecord makes no other row type.
    const auto &r = static_cast<TDBC_UnsentEmailRecord &>(*row);
    const TServerTimeManager &clock = *DBC_Factory()->ServerTimeManager();
    auto message = std::make_unique<TExtEmailMessage>();
    // Loaded before the properties below are set, so that values from the columns are applied on
    // top of the parsed body.
    message->LoadFromBlobVariantZipped(r.GetEmailBody());
    message->SetErrorMessage(r.GetErrorMessageText().trimmed(),
        clock.ServerTimeTzToLocalTime(r.GetDateTimeOrZeroByIndex(IDX_EMAIL_ERROR_DATETIME)));
    // The id is stored with its table code because ids of outgoing and stored e-mails come from
    // different tables and may coincide.
    message->SetEmailMessageID(AEmailID, TEmailTableCode::etcUnsent);
    message->EmailTemplateID = r.GetEmailTemplateID();
    // Databases below 194 have no account id column; 0 stands for none, and the account text on
    // the next line is what identifies the sender's account.
    message->SendEmailAccountID = v194 ? r.GetIdOrZeroByIndex(IDX_EMAIL_SEND_EMAIL_ACCOUNT_ID) : 0;
    message->SendEmailAccountIniText = r.GetSendEmailAccountIniText().trimmed();
    message->SetOwnerUserID(r.GetSentByUserID());
    // Columns hold times in the server's time zone while the message works in local time;
    // ReadFromEmailMessage makes the opposite conversion.
    message->ScheduledTimeStampLocal = clock.ServerTimeTzToLocalTime(r.GetScheduledDateTimeServerTz());
    message->SentTimeStampLocal = clock.ServerTimeTzToLocalTime(r.GetSentDateTimeServerTz());
    return message;
}

// Reads the row first, so that the deletion is passed on with its column values and not just an
// id. False means the row was not found or could not be read; true means it was handed over to
// NotifyDBC_Delete.
bool TDBC_UnsentEmails::RemoveUnsentEmail(void *ABroadcaster, qint64 AUnsentEmailID)
{
    std::unique_ptr<TDBC_Record> row = CreateDatabaseRecord();
    // Has to precede ExecSelect, which would otherwise fetch the whole message merely to delete
    // it.
    row->SetNonSelectable(BodyColumn);
    row->SetIdentityValue(AUnsentEmailID);
    try {
        TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
        row->ExecSelect(*query);
        // An identity of 0 after the select is taken as "no such row".
        if (row->GetIdOrZeroByIndex(IDX_EMAIL_ID) == 0)
            return false;
    } catch (const Exception &) {
        return false;
    }
    // Ownership moves here; the row must not be touched afterwards.
    TDBC_Record::NotifyDBC_Delete(std::move(row), ABroadcaster);
    return true;
}

// The bulk form of RemoveUnsentEmail: the rows are loaded without bodies into one table and handed
// over in a single call. The caller keeps the id list. If loading fails, the method returns
// without deleting anything or reporting it.
void TDBC_UnsentEmails::RemoveUnsentEmails(void *ABroadcaster, const TStdUniqueIdList &AUnsentEmailIDs)
{
    auto table = std::make_unique<TDBC_Table>(
        this, QStringLiteral("TT_EMAILS_OUTGOING"), QStringLiteral("EMAIL_ID"), QString(), QString(), 0);
    try {
        table->LoadTable(AUnsentEmailIDs, QString(), {BodyColumn});
    } catch (const Exception &) {
        return;
    }
    TDBC_Table::NotifyDBC_Delete(std::move(table), ABroadcaster);
}

// Supplies a listener with the queue's rows, without bodies.
void TDBC_UnsentEmails::SendToListener(const TDBC_MonitorListener &AListener)
{
    std::unique_ptr<TDBC_Record> record = CreateDatabaseRecord();
    // Set before the query builder is created, since the builder takes its column list from the
    // record.
    record->SetNonSelectable(BodyColumn);
    const TSQL_SelectQueryBuilder builder = record->CreateSelectQueryBuilder();
    TDBC_Base::SendToListener(AListener, builder, std::move(record), true, {});
}

// Feeds a consumer with the same count as GetUnsentEmailCount, but through the base class's
// consumer mechanism and not as a direct query.
void TDBC_UnsentEmails::SendToConsumer_Counter(const TDBC_ValueConsumer &AConsumer)
{
    TSQL_SelectQueryBuilder builder;
    builder.SelectSQL = QStringLiteral("SELECT COUNT(*) AS [RESULT]");
    builder.FromSQL = QStringLiteral("FROM [TT_EMAILS_OUTGOING]");
    SendToConsumer(AConsumer, builder, {});
}

// ---- TDBC_UnsentEmailRecord

std::unique_ptr<TSQL_Record> TDBC_UnsentEmailRecord::GetCopy() const
{
    // Copies as the derived type, so the static casts to TDBC_UnsentEmailRecord stay valid for
    // copies too.
    return std::make_unique<TDBC_UnsentEmailRecord>(*this);
}

// Keeps change notifications from rereading the full message each time a row is touched.
void TDBC_UnsentEmailRecord::PrepareForPolling()
{
    SetNonSelectable(BodyColumn);
}

// Unchecked cast: rows must be created by TDBC_UnsentEmails, which passes itself as the parent.
TDBC_UnsentEmails &TDBC_UnsentEmailRecord::Controller() const
{
    return static_cast<TDBC_UnsentEmails &>(*ParentDBC());
}

// Gives an empty string for a column the schema lacks, so getters such as GetEmailCc work on
// databases below 194 without a version test of their own.
QString TDBC_UnsentEmailRecord::Text(int AIndex) const
{
    return AIndex < 0 ? QString() : GetStringByIndex(AIndex);
}

QString TDBC_UnsentEmailRecord::GetEmailFrom() const
{
    return Text(Controller().IDX_EMAIL_FROM);
}
QString TDBC_UnsentEmailRecord::GetEmailTo() const
{
    return Text(Controller().IDX_EMAIL_TO);
}
QString TDBC_UnsentEmailRecord::GetEmailCc() const
{
    return Text(Controller().IDX_EMAIL_CC);
}
QString TDBC_UnsentEmailRecord::GetEmailSubject() const
{
    return Text(Controller().IDX_EMAIL_SUBJECT);
}
QString TDBC_UnsentEmailRecord::GetEmailBodyText() const
{
    return Text(Controller().IDX_EMAIL_BODY_TXT);
}
QString TDBC_UnsentEmailRecord::GetErrorMessageText() const
{
    return Text(Controller().IDX_EMAIL_ERROR_TEXT);
}
QString TDBC_UnsentEmailRecord::GetSendEmailAccountIniText() const
{
    return Text(Controller().IDX_EMAIL_ACCOUNT_RECORD);
}

// Returns the stored blob as it is, still zipped. It is meaningful only for a row loaded with its
// body, not for one prepared for polling or listing.
Variant TDBC_UnsentEmailRecord::GetEmailBody() const
{
    return GetValueByIndex(Controller().IDX_EMAIL_BODY_EML);
}

qint64 TDBC_UnsentEmailRecord::GetEmailTemplateID() const
{
    return GetIdOrZeroByIndex(Controller().IDX_EMAIL_TEMPLATE_ID);
}

qint64 TDBC_UnsentEmailRecord::GetSentByUserID() const
{
    return GetIdOrZeroByIndex(Controller().IDX_EMAIL_SENT_BY_USER_ID);
}

// Below 194 the flag is not stored, so the answer is false even for a message that has
// attachments.
bool TDBC_UnsentEmailRecord::GetHasAttachments() const
{
    const int index = Controller().IDX_EMAIL_ATTACHMENTS;
    return index >= 0 && GetBoolOrFalseByIndex(index);
}

TDateTime TDBC_UnsentEmailRecord::GetScheduledDateTimeServerTz() const
{
    return GetDateTimeOrZeroByIndex(Controller().IDX_EMAIL_SCHEDULED_DATETIME);
}

TDateTime TDBC_UnsentEmailRecord::GetSentDateTimeServerTz() const
{
    return GetDateTimeOrZeroByIndex(Controller().IDX_EMAIL_SENT_DATETIME);
}

// Prefers the stored UTC time. Where the column does not exist, the value is derived from the
// server-zone time; where it exists but is Null, the result is 0 and no conversion is tried.
TDateTime TDBC_UnsentEmailRecord::GetSentDateTimeUtc() const
{
    const int index = Controller().IDX_EMAIL_SENT_DATETIME_UTC;
    if (index >= 0)
        return GetDateTimeOrZeroByIndex(index);
    return Controller().DBC_Factory()->ServerTimeManager()->ServerTimeTzToServerTimeUTC(GetSentDateTimeServerTz());
}

// Fills the row from the message, writing Null for absent ids, texts and times. The created and
// updated times and EMAIL_DBCMT_ID are left alone here.
void TDBC_UnsentEmailRecord::ReadFromEmailMessage(TExtEmailMessage &AEmailMessage, bool AddBody)
{
    TDBC_UnsentEmails &c = Controller();
    const TServerTimeManager &clock = *c.DBC_Factory()->ServerTimeManager();
    Variant body;
    QString bodyText;
    qint64 size = 0;
    qint64 zippedSize = 0;
    // One call yields the body, plain text and both sizes; the sizes are stored further down, and
    // only where the schema has columns for them.
    AEmailMessage.GetBodies(AddBody, body, bodyText, size, zippedSize);
    // A message obtained from GetUnsentEmail carries its row id, so it maps back to the same row;
    // a message without an id gets Null.
    SetValueByIndex(c.IDX_EMAIL_ID, IdOrNull(AEmailMessage.EmailMessageID()));
    SetValueByIndex(c.IDX_EMAIL_FROM, TextOrNull(AEmailMessage.GetSenderEmailAddressText()));
    SetValueByIndex(c.IDX_EMAIL_SUBJECT, TextOrNull(AEmailMessage.GetSubject()));
    SetValueByIndex(c.IDX_EMAIL_BODY_EML, body);
    SetValueByIndex(c.IDX_EMAIL_BODY_TXT, TextOrNull(bodyText));
    SetValueByIndex(c.IDX_EMAIL_TO, TextOrNull(AEmailMessage.GetToRecipients(QStringLiteral(", "))));
    // Taken once in local time, then written twice: in the server's zone here and in UTC below, so
    // both columns describe the same moment.
    const TDateTime scheduled = AEmailMessage.ScheduledTimeStampLocal;
    const TDateTime sent = AEmailMessage.SentTimeStampLocal;
    const TDateTime error = AEmailMessage.GetErrorTimestamp();
    SetValueByIndex(c.IDX_EMAIL_SCHEDULED_DATETIME, TimeOrNull(clock.LocalTimeToServerTimeTz(scheduled)));
    SetValueByIndex(c.IDX_EMAIL_SENT_DATETIME, TimeOrNull(clock.LocalTimeToServerTimeTz(sent)));
    SetValueByIndex(c.IDX_EMAIL_ERROR_DATETIME, TimeOrNull(clock.LocalTimeToServerTimeTz(error)));
    SetValueByIndex(c.IDX_EMAIL_SENT_BY_USER_ID, IdOrNull(AEmailMessage.OwnerUserID()));
    SetValueByIndex(c.IDX_EMAIL_TEMPLATE_ID, IdOrNull(AEmailMessage.EmailTemplateID));
    SetValueByIndex(c.IDX_EMAIL_ACCOUNT_RECORD, TextOrNull(AEmailMessage.SendEmailAccountIniText));
    SetValueByIndex(c.IDX_EMAIL_ERROR_TEXT, TextOrNull(AEmailMessage.GetErrorMessage()));
    // EMAIL_CC stands in for the whole group: all columns written below share gate 194, so they
    // are present or absent together. A column with a later gate would need its own test.
    if (c.IDX_EMAIL_CC < 0)
        return;
    SetValueByIndex(c.IDX_EMAIL_CC, TextOrNull(AEmailMessage.GetCcRecipients(QStringLiteral(", "))));
    SetValueByIndex(c.IDX_EMAIL_BCC, TextOrNull(AEmailMessage.GetBccRecipients(QStringLiteral(", "))));
    SetValueByIndex(c.IDX_EMAIL_ATTACHMENTS, Variant(AEmailMessage.GetAttachmentCount(false) > 0));
    // The columns are 32-bit integers, hence the narrowing from the 64-bit sizes.
    SetValueByIndex(c.IDX_EMAIL_ZIPPED_SIZE, Variant(qint32(zippedSize)));
    SetValueByIndex(c.IDX_EMAIL_SIZE, Variant(qint32(size)));
    SetValueByIndex(c.IDX_EMAIL_IN_REPLY_TO, TextOrNull(AEmailMessage.GetHeaderByName(QStringLiteral("In-Reply-To"))));
    SetValueByIndex(c.IDX_EMAIL_SCHEDULED_DATETIME_UTC, TimeOrNull(clock.LocalTimeToServerTimeUtc(scheduled)));
    SetValueByIndex(c.IDX_EMAIL_SENT_DATETIME_UTC, TimeOrNull(clock.LocalTimeToServerTimeUtc(sent)));
    SetValueByIndex(c.IDX_EMAIL_ERROR_DATETIME_UTC, TimeOrNull(clock.LocalTimeToServerTimeUtc(error)));
    SetValueByIndex(c.IDX_EMAIL_SEND_EMAIL_ACCOUNT_ID, IdOrNull(AEmailMessage.SendEmailAccountID));
}

// Overwrites the scheduled and sent times with values the caller has already worked out. Unlike
// ReadFromEmailMessage it does not go through TimeOrNull, and below 194 the two UTC arguments are
// ignored.
void TDBC_UnsentEmailRecord::SetTimeStamps(TDateTime AScheduledDateTimeServerTZ, TDateTime ASentDateTimeServerTZ,
    TDateTime AScheduledDateTimeUTC, TDateTime ASentDateTimeUTC)
{
    TDBC_UnsentEmails &c = Controller();
    SetValueByIndex(c.IDX_EMAIL_SCHEDULED_DATETIME, Variant::FromDateTime(AScheduledDateTimeServerTZ));
    SetValueByIndex(c.IDX_EMAIL_SENT_DATETIME, Variant::FromDateTime(ASentDateTimeServerTZ));
    if (c.IDX_EMAIL_SCHEDULED_DATETIME_UTC >= 0) {
        SetValueByIndex(c.IDX_EMAIL_SCHEDULED_DATETIME_UTC, Variant::FromDateTime(AScheduledDateTimeUTC));
        SetValueByIndex(c.IDX_EMAIL_SENT_DATETIME_UTC, Variant::FromDateTime(ASentDateTimeUTC));
    }
}

// Builds a complete row, body included, for the caller to own; nothing is written to the database
// here.
std::unique_ptr<TDBC_UnsentEmailRecord> TDBC_UnsentEmailRecord::CreateFromEmailMessage(TDBC_Factory &ADBC_Factory,
    TExtEmailMessage &AEmailMessage, TDateTime AScheduledDateTimeServerTZ, TDateTime ASentDateTimeServerTZ,
    TDateTime AScheduledDateTimeUTC, TDateTime ASentDateTimeUTC)
{
    std::unique_ptr<TDBC_Record> row = ADBC_Factory.GetDBC<TDBC_UnsentEmails>()->CreateDatabaseRecord();
    // CreateDatabaseRecord returns the base type, so ownership is released and taken up again
    // under the derived type.
    std::unique_ptr<TDBC_UnsentEmailRecord> record(static_cast<TDBC_UnsentEmailRecord *>(row.release()));
    record->ReadFromEmailMessage(AEmailMessage, true);
    // Must follow ReadFromEmailMessage, which fills the same columns from the message's local
    // times; in the other order the caller's times would be lost.
    record->SetTimeStamps(AScheduledDateTimeServerTZ, ASentDateTimeServerTZ, AScheduledDateTimeUTC, ASentDateTimeUTC);
    return record;
}

// Turns a queued row into an EE_EMAILS row for the caller to own, without writing it. This row
// should have been loaded with its body, as the body is copied from it. Below 194 the result has
// Null CC, BCC and In-Reply-To, no attachment flag and sizes of 0.
std::unique_ptr<TDBC_SyncedEmailRecord> TDBC_UnsentEmailRecord::CreateSyncedEmailRecord() const
{
    TDBC_UnsentEmails &u = Controller();
    auto *emails = u.DBC_Factory()->GetDBC<TDBC_SyncedEmails>();
    // Creating the row also fills the IDX_EE_ fields of the stored-email controller that are used
    // from here on.
    std::unique_ptr<TDBC_Record> row = emails->CreateDatabaseRecord();
    std::unique_ptr<TDBC_SyncedEmailRecord> record(static_cast<TDBC_SyncedEmailRecord *>(row.release()));
    TDBC_SyncedEmails &e = *emails;
    // Text turns an absent column into an empty string and TextOrNull turns that into Null, so
    // missing and empty texts end up alike.
    auto text = [&](int AIndex) { return TextOrNull(Text(AIndex)); };
    // The outgoing id is carried over as EE_ID; it numbers a row of TT_EMAILS_OUTGOING, not one of
    // EE_EMAILS.
    record->SetValueByIndex(e.IDX_EE_ID, GetValueByIndex(u.IDX_EMAIL_ID));
    record->SetValueByIndex(e.IDX_EE_FROM, text(u.IDX_EMAIL_FROM));
    record->SetValueByIndex(e.IDX_EE_SUBJECT, text(u.IDX_EMAIL_SUBJECT));
    record->SetValueByIndex(e.IDX_EE_TO, text(u.IDX_EMAIL_TO));
    record->SetValueByIndex(e.IDX_EE_CC, text(u.IDX_EMAIL_CC));
    record->SetValueByIndex(e.IDX_EE_BCC, text(u.IDX_EMAIL_BCC));
    record->SetValueByIndex(e.IDX_EE_BODY_TXT, text(u.IDX_EMAIL_BODY_TXT));
    record->SetValueByIndex(e.IDX_EE_IN_REPLY_TO, text(u.IDX_EMAIL_IN_REPLY_TO));
    record->SetValueByIndex(e.IDX_EE_BODY, GetEmailBody());
    record->SetValueByIndex(e.IDX_EE_TIMESTAMP, TimeOrNull(GetSentDateTimeServerTz()));
    record->SetValueByIndex(e.IDX_EE_MESSAGE_SEND_TIMESTAMP_UTC, TimeOrNull(GetSentDateTimeUtc()));
    record->SetValueByIndex(e.IDX_EE_ATTACHMENTS, Variant(GetHasAttachments()));
    // The body is copied without repacking, and outgoing bodies are held zipped, so readers of
    // EE_BODY must be told to unzip it.
    record->SetValueByIndex(e.IDX_EE_BODY_ZIPPED, Variant(true));
    auto size = [&](int AIndex) { return Variant(AIndex < 0 ? qint32(0) : GetIntegerOrZeroByIndex(AIndex)); };
    record->SetValueByIndex(e.IDX_EE_MAIL_ZIPPED_SIZE, size(u.IDX_EMAIL_ZIPPED_SIZE));
    record->SetValueByIndex(e.IDX_EE_MAIL_SIZE, size(u.IDX_EMAIL_SIZE));
    // An outgoing message has no mailbox, links or sync account yet; these ids are set to 0 and
    // not to Null.
    for (int index : {e.IDX_EE_MAILBOX_ID, e.IDX_EE_PROJECT_ID, e.IDX_EE_TASK_ID, e.IDX_EE_PROBLEM_ID,
             e.IDX_EE_SYNC_EMAIL_ACCOUNT_ID})
        record->SetValueByIndex(index, Variant(qint64(0)));
    record->SetValueByIndex(e.IDX_EE_MESSAGE_SYNC_TIMESTAMP_UTC, Variant::FromDateTime(0));
    record->SetValueByIndex(e.IDX_EE_MAIL_FLAGS, Variant(qint32(0)));
    record->SetValueByIndex(e.IDX_EE_MAIL_READ, Variant(false));
    record->SetValueByIndex(e.IDX_EE_DELETED, Variant(false));
    // Details that a queued row has no columns for stay Null.
    for (int index :
        {e.IDX_EE_MESSAGE_ID, e.IDX_EE_MAILBOX_NAME, e.IDX_EE_SYNC_EMAIL_ACCOUNT_ADDRESS, e.IDX_EE_MESSAGE_MSGID})
        record->SetValueByIndex(index, Variant::Null());
    return record;
}

} // namespace bcv
