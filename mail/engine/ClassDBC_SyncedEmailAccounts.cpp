/*
 * Turns rows of the synced e-mail account table into cached records and describes, deletes and
 * audits them. The controller builds each row from one column list and passes itself as the row's
 * parent, which is how a row later finds its column positions. The static helpers go from the
 * factory to the controller, look up the cached row by id and hand over to the instance method of
 * the same name. Deleting a list walks the cached rows and sends each one down that same
 * single-row path.
 */
#include "mail/engine/ClassDBC_SyncedEmailAccounts.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DescriptionTexts.h"
#include "security/DBC_UserActionRecord.h"
#include "security/UserActionType.h"

namespace bcv {

namespace {

using TColumnOwner = TDBC_SyncedEmailAccounts;
// Expanded from the same macro that declares the index members and accessors, so a column added
// there reaches the reset and the row declaration below without a second edit.
constexpr TRecordColumn<TColumnOwner> kColumns[] = {BCV_SYNCED_EMAIL_ACCOUNT_COLUMNS(BCV_COLUMN_ENTRY)};

constexpr TDBC_EmailAccounts::TTable kTable = {"EE_SYNC_EMAIL_ACCOUNTS", "EA_ID", "EA_DELETED", "EA_LAST_SYNCED_UTC",
    "EA_LAST_SYNCED_ERROR", "EA_LAST_SYNCED_STATUS", 198};

} // namespace

// ---- row

const TDBC_SyncedEmailAccounts &TDBC_SyncedEmailAccountRecord::ColumnIndexes() const
{
    // The downcast holds because NewAccountRecord passes this controller as the parent of the rows
    // it makes.
    return static_cast<const TDBC_SyncedEmailAccounts &>(*ParentDBC());
}

using TColumnRecord = TDBC_SyncedEmailAccountRecord;
BCV_SYNCED_EMAIL_ACCOUNT_COLUMNS(BCV_COLUMN_ACCESSOR_DEF)

std::unique_ptr<TSQL_Record> TDBC_SyncedEmailAccountRecord::GetCopy() const
{
    // The cast picks the inherited constructor that takes a TDBC_Record instead of the class's own
    // copy constructor.
    return std::make_unique<TDBC_SyncedEmailAccountRecord>(static_cast<const TDBC_Record &>(*this));
}

bool TDBC_SyncedEmailAccountRecord::IsSame(const TSQL_Record &ADatabaseRecord) const
{
    auto *other = dynamic_cast<const TDBC_SyncedEmailAccountRecord *>(&ADatabaseRecord);
    // A row of another type gives a null pointer and compares as different before anything is read
    // from it.
    return other && other->GetIsEnabled() == GetIsEnabled() && TDBC_EmailAccountRecord::IsSame(ADatabaseRecord);
}

QString TDBC_SyncedEmailAccountRecord::GetSyncedEmailAccountDescription(bool APartOfSentence, bool AShowDeleted) const
{
    const qint64 id = GetEmailAccountID();
    if (id == 0)
        return APartOfSentence ? QStringLiteral("new synced email account")
                               : QStringLiteral("New synced email account");
    QString address = FRecordBody.EmailAddress();
    for (QChar &c : address)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    // The address is filled in last, so a "%1" inside it is not taken for a placeholder.
    QString text = (APartOfSentence ? QStringLiteral("synced email account") : QStringLiteral("Synced email account"))
        + QStringLiteral(" #%1: \"%2\"").arg(id).arg(address);
    if (AShowDeleted && GetIsDeleted())
        text.prepend(DeletedMarkerPrefix);
    return text;
}

QString TDBC_SyncedEmailAccountRecord::GetSyncedEmailAccountDescription(
    TDBC_Factory *ADBC_Factory, bool APartOfSentence, bool AShowDeleted, qint64 ASyncedEmailAccountID)
{
    if (IDBC_CacheRecord<TDBC_SyncedEmailAccountRecord> account
        = ADBC_Factory->GetDBC<TDBC_SyncedEmailAccounts>()->GetRecordIntf(ASyncedEmailAccountID))
        return account->GetSyncedEmailAccountDescription(APartOfSentence, AShowDeleted);
    return APartOfSentence ? QStringLiteral("new synced email account") : QStringLiteral("New synced email account");
}

void TDBC_SyncedEmailAccountRecord::DeleteSyncedEmailAccount(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Clears earlier modifications first, so that the deleted flag is the only change left to
    // write.
    ResetModified();
    SetIsDeleted(true);
    NotifyDBC_Delete(ABroadcaster);
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        ParentDBC()->DBC_Factory(), uatDelete, taeSyncedEmailAccount, GetEmailAccountID(), ASessionMutex);
    // The flag is already set here, so asking for the deleted marker would put it into the audit
    // text.
    action->ForObject(GetSyncedEmailAccountDescription(true, false));
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

void TDBC_SyncedEmailAccountRecord::DeleteSyncedEmailAccount(TDBC_Factory *ADBC_Factory,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
    qint64 ASyncedEmailAccountID)
{
    if (IDBC_CacheRecord<TDBC_SyncedEmailAccountRecord> account
        = ADBC_Factory->GetDBC<TDBC_SyncedEmailAccounts>()->GetRecordIntf(ASyncedEmailAccountID))
        account->DeleteSyncedEmailAccount(ASessionMutex, ABroadcaster, AThread);
}

// ---- controller

TDBC_SyncedEmailAccounts::TDBC_SyncedEmailAccounts(TDBC_Factory *ADBC_Factory)
    : TDBC_EmailAccounts(ADBC_Factory, etSyncedEmailAccount, kTable,
        {&IDX_EA_ID, &IDX_EA_DELETED, &IDX_EA_ACCOUNT_EMAIL, &IDX_EA_ACCOUNT_RECORD, &IDX_EA_ENABLED,
            &IDX_EA_LAST_SYNCED_UTC, &IDX_EA_LAST_SYNCED_ERROR, &IDX_EA_LAST_SYNCED_STATUS, &IDX_EA_DBCMT_ID,
            &IDX_EA_ACCOUNT_CREATED_TIMESTAMP_UTC, &IDX_EA_ACCOUNT_UPDATED_TIMESTAMP_UTC})
{ }

void TDBC_SyncedEmailAccounts::ResetColumns()
{
    // These two are not part of the column macro and need their own reset.
    IDX_EA_ID = IDX_EA_DELETED = -1;
    ResetRecordColumns(*this, kColumns);
}

std::unique_ptr<TDBC_EmailAccountRecord> TDBC_SyncedEmailAccounts::NewAccountRecord(int ATablesVersion)
{
    auto record = std::make_unique<TDBC_SyncedEmailAccountRecord>(this, QStringLiteral("EE_SYNC_EMAIL_ACCOUNTS"),
        QStringLiteral("EA_ID"), 0, IDX_EA_ID, QStringLiteral("EA_DELETED"), false, IDX_EA_DELETED, 11);
    DeclareRecordColumns(*record, *this, kColumns, ATablesVersion);
    return record;
}

IDBC_CacheRecord<TDBC_SyncedEmailAccountRecord> TDBC_SyncedEmailAccounts::GetRecordIntf(
    qint64 ASyncedEmailAccountID) const
{
    return GetRecordHolder<TDBC_SyncedEmailAccountRecord>(ASyncedEmailAccountID);
}

void TDBC_SyncedEmailAccounts::DeleteSyncedEmailAccounts(TDBC_Factory *ADBC_Factory,
    const TStdUniqueIdList *ASyncedEmailAccountIDs, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    TStdPooledThread *AThread, void *ABroadcaster)
{
    ADBC_Factory->GetDBC<TDBC_SyncedEmailAccounts>()->ForListedAccounts(ASyncedEmailAccountIDs, AThread,
        [ASessionMutex, ABroadcaster](TDBC_EmailAccountRecord *ARecord, TStdPooledThread *AWorker) {
            // The cast relies on NewAccountRecord creating this row type. The session mutex is
            // captured by value because the work may be forked and outlast this call.
            static_cast<TDBC_SyncedEmailAccountRecord *>(ARecord)->DeleteSyncedEmailAccount(
                ASessionMutex, ABroadcaster, AWorker);
        });
}

} // namespace bcv
