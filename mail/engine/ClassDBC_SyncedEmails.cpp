/*
 * Stores received e-mails and their links to customers and users, mostly through SQL sent straight
 * to the database. An e-mail is one row in EE_EMAILS, and each link is a row in one of two link
 * tables that differ only in their names, so linking and announcing share code driven by a
 * TLinkTable. Links and e-mails are normally marked deleted, not removed; DeleteOrphanLinks is the
 * step that removes link rows. The write comes first and the monitor is told afterwards, so
 * listeners see the new state. The record class fills a row from a message and changes task,
 * project and problem ids through UpdateLinks, using column indexes that live in the controller
 * and are guarded by FColumnsLock while rows are built or cleared.
 */
#include "mail/engine/ClassDBC_SyncedEmails.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DBC_Monitor.h"
#include "foundation/text/TextRoutines.h"
#include "mail/engine/ExtEmailMessage.h"
#include "mail/engine/ExtIndyRoutines.h"
#include "mail/engine/MailRowValues.h"
#include "records/clients/RecordWrites.h"

namespace bcv {

namespace {

using TCtl = TDBC_SyncedEmails;

// Ties a database column to the controller member that holds its position, so one loop can declare
// the columns and another can reset them. The two names need not match: EE_TICKET_ID goes with
// IDX_EE_PROJECT_ID and EE_EXCEPTION_ID with IDX_EE_PROBLEM_ID.
struct TEmailColumn {
    const char *Name;
    TFieldType Type;
    int TDBC_SyncedEmails::*Index;
};

// Declaration order of the row (after the identity EE_ID and the deleted flag).
constexpr TEmailColumn kColumns[] = {
    {"EE_FROM", ftWideString, &TCtl::IDX_EE_FROM},
    {"EE_SUBJECT", ftWideString, &TCtl::IDX_EE_SUBJECT},
    {"EE_BODY", ftBlob, &TCtl::IDX_EE_BODY},
    {"EE_TIMESTAMP", ftDateTime, &TCtl::IDX_EE_TIMESTAMP},
    {"EE_TO", ftWideString, &TCtl::IDX_EE_TO},
    {"EE_CC", ftWideString, &TCtl::IDX_EE_CC},
    {"EE_BCC", ftWideString, &TCtl::IDX_EE_BCC},
    {"EE_ATTACHMENTS", ftBoolean, &TCtl::IDX_EE_ATTACHMENTS},
    {"EE_BODY_TXT", ftWideString, &TCtl::IDX_EE_BODY_TXT},
    {"EE_BODY_ZIPPED", ftBoolean, &TCtl::IDX_EE_BODY_ZIPPED},
    {"EE_MAILBOX_ID", ftLargeint, &TCtl::IDX_EE_MAILBOX_ID},
    {"EE_MAIL_READ", ftBoolean, &TCtl::IDX_EE_MAIL_READ},
    {"EE_MAIL_FLAGS", ftInteger, &TCtl::IDX_EE_MAIL_FLAGS},
    {"EE_MAIL_ZIPPED_SIZE", ftInteger, &TCtl::IDX_EE_MAIL_ZIPPED_SIZE},
    {"EE_MAIL_SIZE", ftInteger, &TCtl::IDX_EE_MAIL_SIZE},
    {"EE_TICKET_ID", ftLargeint, &TCtl::IDX_EE_PROJECT_ID},
    {"EE_TASK_ID", ftLargeint, &TCtl::IDX_EE_TASK_ID},
    {"EE_EXCEPTION_ID", ftLargeint, &TCtl::IDX_EE_PROBLEM_ID},
    {"EE_MESSAGE_ID", ftFixedWideChar, &TCtl::IDX_EE_MESSAGE_ID},
    {"EE_MESSAGE_SEND_TIMESTAMP_UTC", ftDateTime, &TCtl::IDX_EE_MESSAGE_SEND_TIMESTAMP_UTC},
    {"EE_MAILBOX_NAME", ftFixedWideChar, &TCtl::IDX_EE_MAILBOX_NAME},
    {"EE_MESSAGE_SYNC_TIMESTAMP_UTC", ftDateTime, &TCtl::IDX_EE_MESSAGE_SYNC_TIMESTAMP_UTC},
    {"EE_SYNC_EMAIL_ACCOUNT_ADDRESS", ftFixedWideChar, &TCtl::IDX_EE_SYNC_EMAIL_ACCOUNT_ADDRESS},
    {"EE_SYNC_EMAIL_ACCOUNT_ID", ftLargeint, &TCtl::IDX_EE_SYNC_EMAIL_ACCOUNT_ID},
    {"EE_MESSAGE_MSGID", ftFixedWideChar, &TCtl::IDX_EE_MESSAGE_MSGID},
    {"EE_IN_REPLY_TO", ftFixedWideChar, &TCtl::IDX_EE_IN_REPLY_TO},
};

/// Above this many e-mails an operation announces once per client or user.
constexpr qsizetype MaxSingleAnnouncements = 24;

// Gives text for an SQL IN list, such as "4,7,9". An empty list would leave "IN ()", which is not
// valid SQL, so callers check the count first or work on batches.
QString Ids(const TStdUniqueIdList &AList)
{
    return AList.GetListOfIDs(QStringLiteral(","));
}

} // namespace

/// The names of one link table.
struct TDBC_SyncedEmails::TLinkTable {
    // Name of the link table itself.
    QString Table;
    // Column with the customer or user id; the e-mail column is EE_ID in both tables.
    QString Owner;
    // Column with the deleted flag, 0 for a live link.
    QString Deleted;
    // Entity type under which changes to this kind of link are announced.
    TDBC_EntityType EntityType;
};

namespace {

const TDBC_SyncedEmails::TLinkTable &CustomerLinks();
const TDBC_SyncedEmails::TLinkTable &UserLinks();

} // namespace

TDBC_SyncedEmails::TDBC_SyncedEmails(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etSyncedEmail) { }

// Puts the column positions back to -1 after the base class has cleared itself. The lock keeps
// this from overlapping with CreateDatabaseRecord, which uses the same members.
void TDBC_SyncedEmails::Clear()
{
    TDBC_Base::Clear();
    std::lock_guard guard(FColumnsLock);
    for (const TEmailColumn &column : kColumns)
        this->*column.Index = -1;
    // These members are not in kColumns, so the loop above does not reach them.
    IDX_EE_ID = IDX_EE_DELETED = IDX_EE_CREATED_TIMESTAMP_UTC = IDX_EE_UPDATED_TIMESTAMP_UTC = IDX_EE_DBCMT_ID = -1;
}

// Builds an empty row whose fields follow kColumns. The index members are handed to AddField along
// with each field, which is why the whole build runs under the lock.
std::unique_ptr<TDBC_Record> TDBC_SyncedEmails::CreateDatabaseRecord()
{
    std::lock_guard guard(FColumnsLock);
    auto record = std::make_unique<TDBC_SyncedEmailRecord>(this, QStringLiteral("EE_EMAILS"), QStringLiteral("EE_ID"),
        0, IDX_EE_ID, QStringLiteral("EE_DELETED"), false, IDX_EE_DELETED, 32);
    for (const TEmailColumn &column : kColumns)
        record->AddField(QLatin1String(column.Name), column.Type, Variant::Null(), this->*column.Index);
    // Older databases lack these three columns, so naming them there would break the row's SQL.
    // Their indexes then stay unset, and the row gets neither timestamp handling nor a change id.
    if (TablesVersionDB() >= 194) {
        record->AddField(
            QStringLiteral("EE_CREATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(), IDX_EE_CREATED_TIMESTAMP_UTC);
        record->AddField(
            QStringLiteral("EE_UPDATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(), IDX_EE_UPDATED_TIMESTAMP_UTC);
        record->AddField(QStringLiteral("EE_DBCMT_ID"), ftLargeint, Variant::Null(), IDX_EE_DBCMT_ID);
        record->SetTimestampFields(
            IDX_EE_CREATED_TIMESTAMP_UTC, IDX_EE_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
        record->SetDbcmtGuidField(IDX_EE_DBCMT_ID);
    }
    return record;
}

// Polling starts at the same schema version at which CreateDatabaseRecord adds the timestamp and
// change id columns; keep the two conditions in step.
void TDBC_SyncedEmails::Load()
{
    TDBC_Base::Load();
    if (TablesVersionDB() >= 194)
        StartPolling();
}

namespace {

// Builds a detached link row with owner, e-mail and deleted flag. LinkEmails writes by plain SQL,
// so here such a row only carries values to the monitor.
std::unique_ptr<TSQL_Record> LinkRecord(TSQL_Core *ACore, const QString &AOwner, const QString &ADeleted)
{
    auto record = std::make_unique<TSQL_Record>(ACore, 3);
    record->AddField(AOwner, ftLargeint, Variant::Null());
    record->AddField(QStringLiteral("EE_ID"), ftLargeint, Variant::Null());
    record->AddField(ADeleted, ftBoolean, Variant(false));
    return record;
}

const TDBC_SyncedEmails::TLinkTable &CustomerLinks()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid.
    static const TDBC_SyncedEmails::TLinkTable table {QStringLiteral("EE_CUSTOMER_EMAILS"),
        QStringLiteral("CUSTOMER_ID"), QStringLiteral("CE_DELETED"), etSyncedCustomerEmailLink};
    return table;
}

const TDBC_SyncedEmails::TLinkTable &UserLinks()
{
    static const TDBC_SyncedEmails::TLinkTable table {QStringLiteral("EE_USER_EMAILS"), QStringLiteral("USER_ID"),
        QStringLiteral("UE_DELETED"), etSyncedUserEmailLink};
    return table;
}

} // namespace

std::unique_ptr<TSQL_Record> TDBC_SyncedEmails::CreateCustomerEmailLinkRecord() const
{
    return LinkRecord(DBC_Factory(), CustomerLinks().Owner, CustomerLinks().Deleted);
}

std::unique_ptr<TSQL_Record> TDBC_SyncedEmails::CreateUserEmailLinkRecord() const
{
    return LinkRecord(DBC_Factory(), UserLinks().Owner, UserLinks().Deleted);
}

// Reads one id column of one e-mail, with null or empty turned into 0 so that callers have a
// single value for "no link". The column name goes into the SQL as it is, so pass fixed names
// only.
qint64 TDBC_SyncedEmails::GetLinkedId(const QString &AColumn, qint64 AEmailID)
{
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    const Variant value = DBC_Factory()->sqlGetValueOrNull(
        *query, QStringLiteral("SELECT [%1] AS [RESULT] FROM [EE_EMAILS] WHERE [EE_ID]=%2").arg(AColumn).arg(AEmailID));
    return value.IsEmptyOrNull() ? 0 : value.ToInt64();
}

qint64 TDBC_SyncedEmails::GetEmailTaskID(qint64 AEmailID)
{
    return GetLinkedId(QStringLiteral("EE_TASK_ID"), AEmailID);
}

qint64 TDBC_SyncedEmails::GetEmailProjectID(qint64 AEmailID)
{
    // The project id is stored in the column called EE_TICKET_ID.
    return GetLinkedId(QStringLiteral("EE_TICKET_ID"), AEmailID);
}

qint64 TDBC_SyncedEmails::GetEmailProblemID(qint64 AEmailID)
{
    // The problem id is stored in the column called EE_EXCEPTION_ID.
    return GetLinkedId(QStringLiteral("EE_EXCEPTION_ID"), AEmailID);
}

// Tells the monitor about link changes that are already in the database. Up to 24 e-mails are
// announced one by one; from 25 on a single announcement goes out with a null EE_ID and id 0, so
// listeners must take that form as "several e-mails of this owner".
void TDBC_SyncedEmails::AnnounceLinks(const TLinkTable &ATable, const TStdUniqueIdList &AEmailList, qint64 AOwnerID,
    TDBC_TransactionType AType, void *ABroadcaster)
{
    auto announce = [&](const Variant &AEmailID) {
        // A new record is needed for each announcement because release() below gives it away.
        std::unique_ptr<TSQL_Record> record = LinkRecord(DBC_Factory(), ATable.Owner, ATable.Deleted);
        record->SetValueByName(ATable.Owner, IdOrNull(AOwnerID));
        record->SetValueByName(QStringLiteral("EE_ID"), AEmailID);
        // The flag in the record mirrors the announcement type, so both tell the same story.
        record->SetValueByName(ATable.Deleted, Variant(AType == ttDelete));
        const qint64 id = AEmailID.IsNull() ? 0 : AEmailID.ToInt64();
        DBC_Monitor()->FireDBCMT(ATable.EntityType, id, AType, ABroadcaster, record.release(), this, true, 0);
    };
    if (AEmailList.Count() > MaxSingleAnnouncements)
        announce(Variant::Null());
    else
        AEmailList.ForEachKey([&](const qint64 &AID) { announce(Variant(AID)); });
}

// Links e-mails to one owner without creating duplicate rows. Take e-mails 1, 2 and 3, where 1 has
// a live link, 2 a deleted one and 3 none: the first select drops 1, the second finds 2 and its
// row is revived, and only 3 is inserted.
void TDBC_SyncedEmails::LinkEmails(
    const TLinkTable &ATable, const TStdUniqueIdList &AEmailList, void *ABroadcaster, qint64 AOwnerID)
{
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    const QString owner = QString::number(AOwnerID);
    const QString t = ATable.Table;
    // Batches of 100 bound the length of the IN lists and of the VALUES list.
    AEmailList.Batch(100, [&](const TStdUniqueIdList &ABatch) {
        // The batch is read-only, so a working copy holds the ids that still need a link.
        TStdUniqueIdList remaining(ABatch.Count(), true);
        ABatch.ForEachKey([&](const qint64 &AID) { remaining.TryAdd(AID); });
        // Finds the remaining ids whose link row has the given deleted state, takes them out of
        // the remaining set and returns them as a comma list.
        auto select = [&](const QString &ADeletedCondition) {
            TStdUniqueIdList found(16, true);
            DBC_Factory()->sqlIterate(*query,
                QStringLiteral(
                    "SELECT [%1].[EE_ID] FROM [%1] WHERE ([%1].[%2]=%3) AND ([%1].[%4]%5) AND ([%1].[EE_ID] IN (%6))")
                    .arg(t, ATable.Owner, owner, ATable.Deleted, ADeletedCondition, Ids(remaining)),
                [&](TSQL_Query &ARow) { found.TryAdd(ARow.FieldByName(QStringLiteral("EE_ID")).Value().ToInt64()); });
            // Runs after the iteration has ended, so the set is not changed while the rows are
            // being read.
            found.ForEachKey([&](const qint64 &AID) { remaining.TryDeleteByKey(AID); });
            return found.GetListOfIDs(QStringLiteral(","));
        };
        // The returned text is not needed: live links require no write, they only have to leave
        // the set.
        if (remaining.Count() > 0)
            select(QStringLiteral("=0"));
        // The count is checked again because the first select may have emptied the set, which
        // would make the IN list empty.
        const QString revived = remaining.Count() > 0 ? select(QStringLiteral("<>0")) : QString();
        if (!revived.isEmpty())
            DBC_Factory()->sqlExec(*query,
                QStringLiteral("UPDATE [%1] SET [%2]=0 WHERE ([%1].[%3]=%4) AND ([%1].[EE_ID] IN (%5))")
                    .arg(t, ATable.Deleted, ATable.Owner, owner, revived));
        // What is left has no row for this owner, live or deleted, so it can be inserted. For
        // owner 5 and e-mails 3 and 8 the values read "(5, 3, 0), (5, 8, 0)".
        if (remaining.Count() > 0) {
            QStringList values;
            remaining.ForEachKey(
                [&](const qint64 &AID) { values.append(QStringLiteral("(%1, %2, 0)").arg(owner).arg(AID)); });
            DBC_Factory()->sqlExec(*query,
                QStringLiteral("INSERT INTO [%1] (%2, EE_ID, %3) VALUES ").arg(t, ATable.Owner, ATable.Deleted)
                    + values.join(QLatin1String(", ")));
        }
    });
    // Announces the full list once after the last batch, including e-mails that were linked
    // before. Doing it per batch would also defeat the limit on single announcements.
    AnnounceLinks(ATable, AEmailList, AOwnerID, ttInsert, ABroadcaster);
}

void TDBC_SyncedEmails::LinkEmailsToCustomer(
    std::unique_ptr<TStdUniqueIdList> AEmailList, void *ABroadcaster, qint64 ACustomerID)
{
    // A missing or empty list does nothing and announces nothing.
    if (AEmailList && AEmailList->Count() > 0)
        LinkEmails(CustomerLinks(), *AEmailList, ABroadcaster, ACustomerID);
}

// Moves e-mails to one customer. Unlinking has to come first, or it would remove the new links as
// well; an e-mail that already belonged to this customer is marked deleted and then revived by
// LinkEmails.
void TDBC_SyncedEmails::LinkEmailsToAnotherCustomer(
    std::unique_ptr<TStdUniqueIdList> AEmailList, void *ABroadcaster, qint64 ACustomerID)
{
    if (!AEmailList)
        return;
    // The list is used by reference here, before the next line moves it away.
    UnlinkEmailsFromAllCustomers(*AEmailList, ABroadcaster);
    LinkEmailsToCustomer(std::move(AEmailList), ABroadcaster, ACustomerID);
}

// Marks one link as deleted and announces it. The announcement does not depend on whether a row
// matched.
void TDBC_SyncedEmails::UnlinkEmailFromCustomer(void *ABroadcaster, qint64 ACustomerID, qint64 AEmailID)
{
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    DBC_Factory()->sqlExec(*query,
        QStringLiteral("UPDATE [EE_CUSTOMER_EMAILS] SET [CE_DELETED]=1 WHERE ([CUSTOMER_ID]=%1) AND ([EE_ID]=%2)")
            .arg(ACustomerID)
            .arg(AEmailID));
    TStdUniqueIdList one(1, true);
    one.TryAdd(AEmailID);
    AnnounceLinks(CustomerLinks(), one, ACustomerID, ttDelete, ABroadcaster);
}

void TDBC_SyncedEmails::UnlinkEmailsFromCustomer(
    std::unique_ptr<TStdUniqueIdList> AEmailList, void *ABroadcaster, qint64 ACustomerID)
{
    if (!AEmailList || AEmailList->Count() == 0)
        return;
    // A single e-mail takes the simpler statement of UnlinkEmailFromCustomer, which also makes the
    // announcement, so the method must return afterwards.
    if (AEmailList->Count() == 1) {
        qint64 id = 0;
        AEmailList->ForEachKey([&](const qint64 &AID) { id = AID; });
        UnlinkEmailFromCustomer(ABroadcaster, ACustomerID, id);
        return;
    }
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    DBC_Factory()->sqlExec(*query,
        QStringLiteral("UPDATE [EE_CUSTOMER_EMAILS] SET [CE_DELETED]=1 WHERE ([CUSTOMER_ID]=%1) AND (EE_ID IN (%2))")
            .arg(ACustomerID)
            .arg(Ids(*AEmailList)));
    AnnounceLinks(CustomerLinks(), *AEmailList, ACustomerID, ttDelete, ABroadcaster);
}

// Counterpart of UnlinkEmailFromCustomer for the user link table.
void TDBC_SyncedEmails::UnlinkEmailFromUser(void *ABroadcaster, qint64 AUserID, qint64 AEmailID)
{
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    DBC_Factory()->sqlExec(*query,
        QStringLiteral("UPDATE [EE_USER_EMAILS] SET [UE_DELETED]=1 WHERE ([USER_ID]=%1) AND ([EE_ID]=%2)")
            .arg(AUserID)
            .arg(AEmailID));
    TStdUniqueIdList one(1, true);
    one.TryAdd(AEmailID);
    AnnounceLinks(UserLinks(), one, AUserID, ttDelete, ABroadcaster);
}

// Unlinks several e-mails from one user, passing a single one on to UnlinkEmailFromUser.
void TDBC_SyncedEmails::UnlinkEmailsFromUser(
    std::unique_ptr<TStdUniqueIdList> AEmailList, void *ABroadcaster, qint64 AUserID)
{
    if (!AEmailList || AEmailList->Count() == 0)
        return;
    if (AEmailList->Count() == 1) {
        qint64 id = 0;
        AEmailList->ForEachKey([&](const qint64 &AID) { id = AID; });
        UnlinkEmailFromUser(ABroadcaster, AUserID, id);
        return;
    }
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    // The updates run in batches of 100, while the announcement below covers the whole list, so
    // 250 e-mails mean three updates and one announcement.
    AEmailList->Batch(100, [&](const TStdUniqueIdList &ABatch) {
        DBC_Factory()->sqlExec(*query,
            QStringLiteral("UPDATE [EE_USER_EMAILS] SET [UE_DELETED]=1 WHERE ([USER_ID]=%1) AND (EE_ID IN (%2))")
                .arg(AUserID)
                .arg(Ids(ABatch)));
    });
    AnnounceLinks(UserLinks(), *AEmailList, AUserID, ttDelete, ABroadcaster);
}

void TDBC_SyncedEmails::UnlinkEmailFromAllCustomers(qint64 AEmailID, void *ABroadcaster)
{
    TStdUniqueIdList one(1, true);
    one.TryAdd(AEmailID);
    UnlinkEmailsFromAllCustomers(one, ABroadcaster);
}

// Removes the listed e-mails from whichever customers have them. The affected customers are
// collected before the update, since afterwards the condition on live links would no longer find
// them.
void TDBC_SyncedEmails::UnlinkEmailsFromAllCustomers(const TStdUniqueIdList &AEmailList, void *ABroadcaster)
{
    if (AEmailList.Count() == 0)
        return;
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    TStdUniqueIdList customers(16, true);
    DBC_Factory()->sqlIterate(*query,
        QStringLiteral("SELECT DISTINCT [EE_CUSTOMER_EMAILS].[CUSTOMER_ID] FROM [EE_CUSTOMER_EMAILS] WHERE "
                       "([EE_CUSTOMER_EMAILS].[EE_ID] IN (%1)) AND ([EE_CUSTOMER_EMAILS].[CE_DELETED]=0)")
            .arg(Ids(AEmailList)),
        [&](TSQL_Query &ARow) { customers.TryAdd(ARow.FieldByName(QStringLiteral("CUSTOMER_ID")).Value().ToInt64()); });
    // No live link exists, so there is nothing to write or announce.
    if (customers.Count() == 0)
        return;
    DBC_Factory()->sqlExec(*query,
        QStringLiteral("UPDATE [EE_CUSTOMER_EMAILS] SET [CE_DELETED]=1 WHERE (EE_ID IN (%1)) AND ([CE_DELETED]=0)")
            .arg(Ids(AEmailList)));
    // Each customer found is announced with the whole list: two customers and ten e-mails give
    // twenty announcements, two customers and thirty e-mails give two.
    customers.ForEachKey([&](const qint64 &ACustomerID) {
        AnnounceLinks(CustomerLinks(), AEmailList, ACustomerID, ttDelete, ABroadcaster);
    });
}

// Marks the e-mail and its links to customers and users as deleted, then announces the e-mail
// alone. The links get no announcement of their own, so listeners that show links must react to
// the deleted e-mail.
void TDBC_SyncedEmails::DeleteEmail(void *ABroadcaster, qint64 AEmailID)
{
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    const QString id = QString::number(AEmailID);
    DBC_Factory()->sqlExec(*query, QStringLiteral("UPDATE [EE_EMAILS] SET [EE_DELETED]=1 WHERE [EE_ID]=") + id);
    DBC_Factory()->sqlExec(
        *query, QStringLiteral("UPDATE [EE_CUSTOMER_EMAILS] SET [CE_DELETED]=1 WHERE [EE_ID]=") + id);
    DBC_Factory()->sqlExec(*query, QStringLiteral("UPDATE [EE_USER_EMAILS] SET [UE_DELETED]=1 WHERE [EE_ID]=") + id);
    DBC_Monitor()->FireDBCMT(etSyncedEmail, AEmailID, ttDelete, ABroadcaster, nullptr, this, false, 0);
}

void TDBC_SyncedEmails::DeleteEmails(std::unique_ptr<TStdUniqueIdList> AEmailList, void *ABroadcaster)
{
    if (!AEmailList || AEmailList->Count() == 0)
        return;
    if (AEmailList->Count() == 1) {
        qint64 id = 0;
        AEmailList->ForEachKey([&](const qint64 &AID) { id = AID; });
        DeleteEmail(ABroadcaster, id);
        return;
    }
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    AEmailList->Batch(50, [&](const TStdUniqueIdList &ABatch) {
        // One condition serves all three statements because each table calls the e-mail id EE_ID.
        const QString where = QStringLiteral("WHERE [EE_ID] IN (") + Ids(ABatch) + QLatin1Char(')');
        DBC_Factory()->sqlExec(*query, QStringLiteral("UPDATE [EE_EMAILS] SET [EE_DELETED]=1 ") + where);
        DBC_Factory()->sqlExec(*query, QStringLiteral("UPDATE [EE_CUSTOMER_EMAILS] SET [CE_DELETED]=1 ") + where);
        DBC_Factory()->sqlExec(*query, QStringLiteral("UPDATE [EE_USER_EMAILS] SET [UE_DELETED]=1 ") + where);
    });
    // Id 0 stands for several deleted e-mails, so two or more give one announcement, however long
    // the list is.
    DBC_Monitor()->FireDBCMT(etSyncedEmail, 0, ttDelete, ABroadcaster, nullptr, this, false, 0);
}

void TDBC_SyncedEmails::GetEmailBody(qint64 AEmailID, bool ARequireBody, Variant &ABody, bool &ABodyZipped)
{
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    GetEmailBody(*query, AEmailID, ARequireBody, ABody, ABodyZipped);
}

// Reads the stored body and whether it is zipped; unpacking is left to the caller. A missing
// e-mail raises, while a null body raises only with ARequireBody.
void TDBC_SyncedEmails::GetEmailBody(
    TSQL_Query &AQuery, qint64 AEmailID, bool ARequireBody, Variant &ABody, bool &ABodyZipped)
{
    // The outputs are reset before the query, so values left in the caller's variables cannot pass
    // for a result.
    ABody = Variant::Null();
    ABodyZipped = false;
    try {
        int rows = 0;
        DBC_Factory()->sqlIterate(AQuery,
            QStringLiteral("SELECT [EE_BODY], [EE_BODY_ZIPPED] FROM [EE_EMAILS] WHERE [EE_ID]=")
                + QString::number(AEmailID),
            [&](TSQL_Query &ARow) {
                // EE_ID should identify one row; a second one stops the iteration instead of
                // silently replacing the first body.
                if (++rows > 1)
                    throw Exception(QStringLiteral("Multiple values found in TDBC_SyncedEmails.GetEmailBody"));
                ABody = ARow.FieldByName(QStringLiteral("EE_BODY")).Value();
                const Variant zipped = ARow.FieldByName(QStringLiteral("EE_BODY_ZIPPED")).Value();
                // A null flag counts as not zipped.
                ABodyZipped = !zipped.IsEmptyOrNull() && zipped.ToBool();
            });
        if (rows == 0)
            throw Exception(QStringLiteral("Email not found by EmailID=") + QString::number(AEmailID));
        if (ARequireBody && ABody.IsEmptyOrNull())
            throw Exception(QStringLiteral("Email body is NULL in TDBC_SyncedEmails.GetEmailBody"));
    } catch (const Exception &e) {
        // A body may already have been read when the error arose, for example from the first of
        // two rows, so it is dropped again.
        ABody = Variant::Null();
        // Errors thrown above get the prefix too, as in "Cannot retrieve email from database:
        // Email not found by EmailID=7".
        throw Exception(QStringLiteral("Cannot retrieve email from database: ") + e.Message());
    }
}

// Variant for callers that accept an e-mail without a body: they get null instead of an exception,
// but a missing e-mail still raises.
Variant TDBC_SyncedEmails::GetEmailBody(TSQL_Query &AQuery, qint64 AEmailID, bool &AIsCompressed)
{
    Variant body;
    GetEmailBody(AQuery, AEmailID, false, body, AIsCompressed);
    return body;
}

// Counts live links of the e-mail. Customer 0 leaves out the customer condition and so asks
// whether any customer has it. The deleted flag of the e-mail itself is not looked at.
bool TDBC_SyncedEmails::IsCustomerEmail(qint64 AEmailID, qint64 ACustomerID)
{
    QString sql
        = QStringLiteral("SELECT COUNT(*) AS [RESULT] FROM [EE_CUSTOMER_EMAILS] WHERE (CE_DELETED = 0) AND (EE_ID=%1)")
              .arg(AEmailID);
    if (ACustomerID != 0)
        sql += QStringLiteral(" AND (CUSTOMER_ID=%1)").arg(ACustomerID);
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    return DBC_Factory()->sqlGetValueOrNull(*query, sql).ToInt64() > 0;
}

// Same test on the user links, where user 0 means any user.
bool TDBC_SyncedEmails::IsUserEmail(qint64 AEmailID, qint64 AUserID)
{
    QString sql
        = QStringLiteral("SELECT COUNT(*) AS [RESULT] FROM [EE_USER_EMAILS] WHERE (UE_DELETED = 0) AND (EE_ID=%1)")
              .arg(AEmailID);
    if (AUserID != 0)
        sql += QStringLiteral(" AND (USER_ID=%1)").arg(AUserID);
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    return DBC_Factory()->sqlGetValueOrNull(*query, sql).ToInt64() > 0;
}

// Removes link rows whose e-mail is gone or marked deleted, whatever the link's own flag says. It
// returns a text for display: empty when nothing was found, otherwise the counts, or the error
// message, since exceptions do not leave this method.
QString TDBC_SyncedEmails::DeleteOrphanLinks()
{
    try {
        TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
        auto loadIds = [&](const QString &ASql, TStdUniqueIdList &AIds) {
            DBC_Factory()->sqlIterate(*query, ASql,
                [&](TSQL_Query &ARow) { AIds.TryAdd(ARow.FieldByName(QStringLiteral("EE_ID")).Value().ToInt64()); });
        };
        // Loaded once and used for both link tables.
        TStdUniqueIdList live(65536, false);
        loadIds(QStringLiteral("SELECT [EE_ID] FROM [EE_EMAILS] WHERE [EE_DELETED]=0"), live);
        // Takes the e-mail ids found in a link table and strikes out the live ones. With links to
        // 1, 2 and 3 and live e-mails 1 and 3, only the links of 2 are deleted. The result counts
        // e-mail ids, so one e-mail with links to two customers adds one.
        auto purge = [&](const QString &ATable) {
            TStdUniqueIdList orphans(65536, true);
            loadIds(QStringLiteral("SELECT [EE_ID] FROM [%1]").arg(ATable), orphans);
            live.ForEachKey([&](const qint64 &AID) { orphans.TryDeleteByKey(AID); });
            orphans.Batch(50, [&](const TStdUniqueIdList &ABatch) {
                DBC_Factory()->sqlExec(
                    *query, QStringLiteral("DELETE FROM [%1] WHERE [EE_ID] IN (%2)").arg(ATable, Ids(ABatch)));
            });
            return orphans.Count();
        };
        const qint64 clients = purge(QStringLiteral("EE_CUSTOMER_EMAILS"));
        const qint64 users = purge(QStringLiteral("EE_USER_EMAILS"));
        // The counts are passed a second time in text order, so that each plural block is resolved
        // by its own number.
        if (clients > 0 && users > 0)
            return ResolvePluralBlocks(QStringLiteral("Cleaned %1 orphaned client email {links|link|links} and %2 "
                                                      "orphaned user email {links|link|links}.")
                                           .arg(clients)
                                           .arg(users),
                {clients, users});
        if (clients > 0)
            return FormatPlural(QStringLiteral("Cleaned %d orphaned client email {links|link|links}."), clients);
        if (users > 0)
            return FormatPlural(QStringLiteral("Cleaned %d orphaned user email {links|link|links}."), users);
        return {};
    } catch (...) {
        return ExceptionMessage(std::current_exception());
    }
}

// ---- TDBC_SyncedEmailRecord

std::unique_ptr<TSQL_Record> TDBC_SyncedEmailRecord::GetCopy() const
{
    return std::make_unique<TDBC_SyncedEmailRecord>(*this);
}

// Keeps the body out of the polling select, so that noticing a changed e-mail does not load its
// content.
void TDBC_SyncedEmailRecord::PrepareForPolling()
{
    SetNonSelectable(QStringLiteral("EE_BODY"));
}

TDBC_SyncedEmails &TDBC_SyncedEmailRecord::Controller() const
{
    // The cast is valid for rows from CreateDatabaseRecord, which sets the e-mail controller as
    // parent.
    return static_cast<TDBC_SyncedEmails &>(*ParentDBC());
}

// Fills the row from a message. The columns declared through kColumns are all given a value, so
// nothing from an earlier use of the record remains in them. Values the message does not supply
// here, such as times and mailbox, are reset and must be set afterwards.
void TDBC_SyncedEmailRecord::ReadFromEmailMessage(TExtEmailMessage &AEmailMessage, bool AddBody)
{
    TDBC_SyncedEmails &c = Controller();
    Variant body;
    QString bodyText;
    qint64 size = 0;
    qint64 zippedSize = 0;
    // One call delivers the body, its text and both sizes, so they describe the same content.
    AEmailMessage.GetBodies(AddBody, body, bodyText, size, zippedSize);
    SetValueByIndex(c.IDX_EE_ID, IdOrNull(AEmailMessage.EmailMessageID()));
    SetValueByIndex(c.IDX_EE_FROM, TextOrNull(AEmailMessage.GetSenderEmailAddressText()));
    SetValueByIndex(c.IDX_EE_SUBJECT, TextOrNull(AEmailMessage.GetSubject()));
    SetValueByIndex(c.IDX_EE_TO, TextOrNull(AEmailMessage.GetToRecipients(QStringLiteral(", "))));
    SetValueByIndex(c.IDX_EE_CC, TextOrNull(AEmailMessage.GetCcRecipients(QStringLiteral(", "))));
    SetValueByIndex(c.IDX_EE_BCC, TextOrNull(AEmailMessage.GetBccRecipients(QStringLiteral(", "))));
    SetValueByIndex(c.IDX_EE_BODY_TXT, TextOrNull(bodyText));
    SetValueByIndex(c.IDX_EE_MESSAGE_ID, TextOrNull(AEmailMessage.GetHeaderByName(QStringLiteral("Message-ID"))));
    SetValueByIndex(c.IDX_EE_IN_REPLY_TO, TextOrNull(AEmailMessage.GetHeaderByName(QStringLiteral("In-Reply-To"))));
    SetValueByIndex(c.IDX_EE_BODY, body);
    SetValueByIndex(c.IDX_EE_BODY_ZIPPED, Variant(true));
    // The size columns are ftInteger, hence the narrowing from 64 to 32 bits.
    SetValueByIndex(c.IDX_EE_MAIL_ZIPPED_SIZE, Variant(qint32(zippedSize)));
    SetValueByIndex(c.IDX_EE_MAIL_SIZE, Variant(qint32(size)));
    SetValueByIndex(c.IDX_EE_ATTACHMENTS, Variant(AEmailMessage.GetAttachmentCount(false) > 0));
    // SetSendTimeStamps fills the three times later; calling it before this method would lose them
    // here.
    for (int index : {c.IDX_EE_TIMESTAMP, c.IDX_EE_MESSAGE_SEND_TIMESTAMP_UTC, c.IDX_EE_MESSAGE_SYNC_TIMESTAMP_UTC,
             c.IDX_EE_MAILBOX_NAME, c.IDX_EE_SYNC_EMAIL_ACCOUNT_ADDRESS, c.IDX_EE_MESSAGE_MSGID})
        SetValueByIndex(index, Variant::Null());
    // A fresh row holds 0 for "no link", while the link setters below go through IdOrNull.
    // GetLinkedId returns 0 for either form.
    for (int index : {c.IDX_EE_MAILBOX_ID, c.IDX_EE_SYNC_EMAIL_ACCOUNT_ID, c.IDX_EE_PROJECT_ID, c.IDX_EE_TASK_ID,
             c.IDX_EE_PROBLEM_ID})
        SetValueByIndex(index, Variant(qint64(0)));
    SetValueByIndex(c.IDX_EE_MAIL_FLAGS, Variant(qint32(0)));
    SetValueByIndex(c.IDX_EE_MAIL_READ, Variant(false));
    SetValueByIndex(c.IDX_EE_DELETED, Variant(false));
}

std::unique_ptr<TDBC_SyncedEmailRecord> TDBC_SyncedEmailRecord::CreateFromEmailMessage(
    TDBC_Factory &ADBC_Factory, TExtEmailMessage &AEmailMessage, bool AddBody)
{
    std::unique_ptr<TDBC_Record> row = ADBC_Factory.GetDBC<TDBC_SyncedEmails>()->CreateDatabaseRecord();
    // A unique_ptr to the base cannot be downcast directly, so ownership is released and taken
    // over at once. The row type is certain because CreateDatabaseRecord makes no other.
    std::unique_ptr<TDBC_SyncedEmailRecord> record(static_cast<TDBC_SyncedEmailRecord *>(row.release()));
    record->ReadFromEmailMessage(AEmailMessage, AddBody);
    return record;
}

// Sets the send time in server time and in UTC. The sync time gets the same UTC value as the send
// time.
void TDBC_SyncedEmailRecord::SetSendTimeStamps(TDateTime ATimeStampServerTz, TDateTime ATimeStampUtc)
{
    TDBC_SyncedEmails &c = Controller();
    SetValueByIndex(c.IDX_EE_TIMESTAMP, Variant::FromDateTime(ATimeStampServerTz));
    SetValueByIndex(c.IDX_EE_MESSAGE_SEND_TIMESTAMP_UTC, Variant::FromDateTime(ATimeStampUtc));
    SetValueByIndex(c.IDX_EE_MESSAGE_SYNC_TIMESTAMP_UTC, Variant::FromDateTime(ATimeStampUtc));
}

QString TDBC_SyncedEmailRecord::GetFrom() const
{
    return GetStringByIndex(Controller().IDX_EE_FROM);
}

QString TDBC_SyncedEmailRecord::GetTo() const
{
    return GetStringByIndex(Controller().IDX_EE_TO);
}

QString TDBC_SyncedEmailRecord::GetCC() const
{
    return GetStringByIndex(Controller().IDX_EE_CC);
}

QString TDBC_SyncedEmailRecord::GetSubject() const
{
    return GetStringByIndex(Controller().IDX_EE_SUBJECT);
}

// Shared path for changing the link ids of a stored e-mail: load the row, let ASet change it, then
// write and announce it. RunOnWorker gets the given thread and decides where this runs, so a
// caller should not count on the change being stored on return.
void TDBC_SyncedEmailRecord::UpdateLinks(TDBC_Factory &ADBC_Factory, qint64 AEmailID, void *ABroadcaster,
    TStdPooledThread *AThread, const std::function<void(TDBC_SyncedEmailRecord &ARecord)> &ASet)
{
    // Id 0 is an e-mail that has not been saved, so there is no row to change.
    if (AEmailID == 0)
        return;
    TDBC_SyncedEmails &emails = *ADBC_Factory.GetDBC<TDBC_SyncedEmails>();
    RunOnWorker(emails, AThread, QStringLiteral("Linking e-mail %1").arg(AEmailID),
        [&emails, AEmailID, ABroadcaster, ASet](TStdPooledThread *AWorker) {
            std::unique_ptr<TDBC_Record> row = emails.CreateDatabaseRecord();
            auto &record = static_cast<TDBC_SyncedEmailRecord &>(*row);
            // The identity selects the row that ExecSelect loads, so it has to be set first.
            record.SetIdentityValue(AEmailID);
            // The body is neither read nor written.
            record.SetPersistent({QStringLiteral("EE_BODY")}, false);
            record.ExecSelect();
            // Loading must not count as a change; after this reset only the fields touched by ASet
            // are modified.
            record.ResetModified();
            ASet(record);
            record.NotifyDBC_Update(ABroadcaster, AWorker);
        },
        {});
}

// Links the e-mail to a task; task 0 is passed through IdOrNull to clear the link.
void TDBC_SyncedEmailRecord::SetEmailTaskID(
    TDBC_Factory &ADBC_Factory, qint64 AEmailID, qint64 ATaskID, void *ABroadcaster, TStdPooledThread *AThread)
{
    UpdateLinks(ADBC_Factory, AEmailID, ABroadcaster, AThread, [ATaskID](TDBC_SyncedEmailRecord &ARecord) {
        ARecord.SetValueByIndex(ARecord.Controller().IDX_EE_TASK_ID, IdOrNull(ATaskID));
    });
}

void TDBC_SyncedEmailRecord::SetEmailProjectID(
    TDBC_Factory &ADBC_Factory, qint64 AEmailID, qint64 AProjectID, void *ABroadcaster, TStdPooledThread *AThread)
{
    UpdateLinks(ADBC_Factory, AEmailID, ABroadcaster, AThread, [AProjectID](TDBC_SyncedEmailRecord &ARecord) {
        ARecord.SetValueByIndex(ARecord.Controller().IDX_EE_PROJECT_ID, IdOrNull(AProjectID));
    });
}

// Form for a task id that is already known; it is wrapped in a getter so that both overloads share
// one path.
void TDBC_SyncedEmailRecord::SetEmailProblemID(TDBC_Factory &ADBC_Factory, qint64 AEmailID, qint64 AProblemID,
    qint64 ATaskID, void *ABroadcaster, TStdPooledThread *AThread)
{
    SetEmailProblemID(
        ADBC_Factory, AEmailID, AProblemID, [ATaskID] { return quint64(ATaskID); }, ABroadcaster, AThread);
}

// Sets problem and task in a single write. The getter is called inside the work, after the row has
// been loaded, so the task id may be settled later than this call. Whatever the getter captures
// must stay valid until then.
void TDBC_SyncedEmailRecord::SetEmailProblemID(TDBC_Factory &ADBC_Factory, qint64 AEmailID, qint64 AProblemID,
    const std::function<quint64()> &ATaskIdGetter, void *ABroadcaster, TStdPooledThread *AThread)
{
    UpdateLinks(
        ADBC_Factory, AEmailID, ABroadcaster, AThread, [AProblemID, ATaskIdGetter](TDBC_SyncedEmailRecord &ARecord) {
            ARecord.SetValueByIndex(ARecord.Controller().IDX_EE_PROBLEM_ID, IdOrNull(AProblemID));
            ARecord.SetValueByIndex(ARecord.Controller().IDX_EE_TASK_ID, IdOrNull(qint64(ATaskIdGetter())));
        });
}

// Combines four yes-or-no facts into a number from 0 to 15, one bit each, so every combination has
// its own value. An e-mail with attachments and a task gives 8 + 2 = 10.
int TDBC_SyncedEmailRecord::GetIconMask(bool AHasAttachments, qint64 AProjectID, qint64 ATaskID, qint64 AProblemID)
{
    return (AHasAttachments ? 8 : 0) + (AProjectID != 0 ? 4 : 0) + (ATaskID != 0 ? 2 : 0) + (AProblemID != 0 ? 1 : 0);
}

} // namespace bcv
