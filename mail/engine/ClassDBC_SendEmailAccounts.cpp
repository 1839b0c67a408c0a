/*
 * Caches the accounts mail can be sent from and gives their rows typed access, display texts and
 * audited deletion. One column list shapes every row; the resulting column indexes live on the
 * controller, and a row reaches them through its parent, so a row's accessors depend on the
 * controller that built it. Lookups by id and iteration work on the cached rows, and the texts for
 * pick lists and audit records come from those rows. A bulk delete hands each listed row to the
 * single-row delete, which prepares the audit record, writes the row and then posts the audit.
 */
#include "mail/engine/ClassDBC_SendEmailAccounts.h"

#include "datacache/DBC_Factory.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/threads/StdThreadPool.h"
#include "security/DBC_UserActionRecord.h"
#include "sql/driver/ValueTexts.h"

#include <QSet>

namespace bcv {

namespace {

using TColumnOwner = TDBC_SendEmailAccounts;
// Expanded from the same list that declares the index fields and the accessors, so a column added
// to the list reaches ResetColumns and NewAccountRecord without further edits here.
constexpr TRecordColumn<TColumnOwner> kColumns[] = {BCV_SEND_EMAIL_ACCOUNT_COLUMNS(BCV_COLUMN_ENTRY)};
constexpr int kMinimumTablesVersion = 178;

constexpr TDBC_EmailAccounts::TTable kTable = {"EE_SEND_EMAIL_ACCOUNTS", "SEA_ID", "SEA_DELETED", "SEA_LAST_SEND_UTC",
    "SEA_LAST_SEND_ERROR", "SEA_LAST_SEND_STATUS", 199};

} // namespace

// ---- row

const TDBC_SendEmailAccounts &TDBC_SendEmailAccountRecord::ColumnIndexes() const
{
    // Unchecked cast: a row must be created with a TDBC_SendEmailAccounts as its parent, as
    // NewAccountRecord does by passing this.
    return static_cast<const TDBC_SendEmailAccounts &>(*ParentDBC());
}

using TColumnRecord = TDBC_SendEmailAccountRecord;
BCV_SEND_EMAIL_ACCOUNT_COLUMNS(BCV_COLUMN_ACCESSOR_DEF)

std::unique_ptr<TSQL_Record> TDBC_SendEmailAccountRecord::GetCopy() const
{
    // The cast to the base type selects the inherited constructor that takes a TDBC_Record;
    // passing *this directly would pick the implicit copy constructor instead.
    return std::make_unique<TDBC_SendEmailAccountRecord>(static_cast<const TDBC_Record &>(*this));
}

bool TDBC_SendEmailAccountRecord::IsSame(const TSQL_Record &ADatabaseRecord) const
{
    // A record of another type, which casts to null, counts as different. The flag and name are
    // compared before the base class compares the rest.
    auto *other = dynamic_cast<const TDBC_SendEmailAccountRecord *>(&ADatabaseRecord);
    return other && other->GetIsEnabled() == GetIsEnabled() && other->GetFromName() == GetFromName()
        && TDBC_EmailAccountRecord::IsSame(ADatabaseRecord);
}

void TDBC_SendEmailAccountRecord::SetAllValuesToDefault()
{
    TDBC_EmailAccountRecord::SetAllValuesToDefault();
    SetValueByIndex(ColumnIndexes().IDX_SEA_FROM_NAME, Variant::Null());
}

void TDBC_SendEmailAccountRecord::SetFromName(const QString &AFromName)
{
    // "  Sales " is stored as "Sales", while a name of blanks only becomes Null, so GetFromText
    // then falls back to the bare address.
    const QString name = AFromName.trimmed();
    SetValueByIndex(ColumnIndexes().IDX_SEA_FROM_NAME, name.isEmpty() ? Variant::Null() : Variant(name));
}

QString TDBC_SendEmailAccountRecord::GetFromText(bool AAppendStatus) const
{
    const QString name = GetFromName().trimmed();
    QString text
        = name.isEmpty() ? GetEmailAddress() : name + QStringLiteral(" <") + GetEmailAddress() + QLatin1Char('>');
    if (AAppendStatus) {
        // Deleted wins over disabled: an account that is both shows only " *DELETED*".
        if (GetIsDeleted())
            text += QStringLiteral(" *DELETED*");
        else if (!GetIsEnabled())
            text += QStringLiteral(" *DISABLED*");
    }
    return text;
}

QString TDBC_SendEmailAccountRecord::GetSendEmailAccountDescription(
    const TDBC_SendEmailAccountRecord *ARecord, bool APartOfSentence, bool AShowDeleted)
{
    // The null test must come first, because the id is read through the pointer. An id of 0 marks
    // a row not yet stored.
    if (!ARecord || ARecord->GetEmailAccountID() == 0)
        return APartOfSentence ? QStringLiteral("new outgoing email account")
                               : QStringLiteral("New outgoing email account");
    // The address is appended after the placeholders are filled, so a percent sign in it cannot be
    // taken for one.
    QString text = QStringLiteral("%1 #%2: ")
                       .arg(APartOfSentence ? QStringLiteral("outgoing email account")
                                            : QStringLiteral("Outgoing email account"))
                       .arg(ARecord->GetEmailAccountID())
        + QLatin1Char('"') + ARecord->GetEmailAddress().toLower() + QLatin1Char('"');
    if (AShowDeleted && ARecord->GetIsDeleted())
        text.prepend(QStringLiteral("*DELETED* "));
    return text;
}

QString TDBC_SendEmailAccountRecord::GetSendEmailAccountDescription(
    TDBC_Factory &ADBC_Factory, bool APartOfSentence, bool AShowDeleted, qint64 ASendEmailAccountID)
{
    IDBC_CacheRecord<TDBC_SendEmailAccountRecord> record
        = ADBC_Factory.GetDBC<TDBC_SendEmailAccounts>()->GetRecordIntf(ASendEmailAccountID);
    return GetSendEmailAccountDescription(record.GetRecord(), APartOfSentence, AShowDeleted);
}

QString TDBC_SendEmailAccountRecord::GetLastSendTimestampAsLocalString() const
{
    const Variant value = GetValueByIndex(ColumnIndexes().IDX_SEA_LAST_SEND_UTC);
    if (value.IsNull())
        return QString();
    const TServerTimeManager &clock = *ParentDBC()->DBC_Factory()->ServerTimeManager();
    return DateTimeToYmdHmsText(false, clock.ServerTimeUtcToLocalTime(value.ToDateTime()));
}

std::unique_ptr<TDBC_UserActionRecord> TDBC_SendEmailAccountRecord::PrepareSendEmailAccountUserAction(
    TUserActionType AActionCode, const TDBC_SendEmailAccountRecord &ARecord,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex)
{
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(ARecord.ParentDBC()->DBC_Factory(),
        AActionCode, taeSendEmailAccount, ARecord.GetEmailAccountID(), ASessionMutex);
    // Sentence form without the deleted mark, so the audit text reads the same whether or not the
    // row is already flagged deleted.
    action->ForObject(GetSendEmailAccountDescription(&ARecord, true, false));
    return action;
}

void TDBC_SendEmailAccountRecord::DeleteSendEmailAccount(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // The audit record is posted only after the write succeeded.
    std::unique_ptr<TDBC_UserActionRecord> action = PrepareSendEmailAccountUserAction(uatDelete, *this, ASessionMutex);
    // Clears the modified state before the flag is set, so the deletion is the change left marked
    // for the write.
    ResetModified();
    SetIsDeleted(true);
    // If this raises, the prepared audit record is freed unposted as the exception leaves.
    NotifyDBC_Delete(ABroadcaster);
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

void TDBC_SendEmailAccountRecord::DeleteSendEmailAccount(TDBC_Factory &ADBC_Factory, qint64 ASendEmailAccountID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // The holder keeps the table locked until the write and the audit post are done.
    IDBC_CacheRecord<TDBC_SendEmailAccountRecord> record
        = ADBC_Factory.GetDBC<TDBC_SendEmailAccounts>()->GetRecordIntf(ASendEmailAccountID);
    if (record)
        record->DeleteSendEmailAccount(ASessionMutex, ABroadcaster, AThread);
}

void TDBC_SendEmailAccountRecordTable::DeleteSendEmailAccounts(TDBC_Factory &ADBC_Factory,
    const TStdUniqueIdList *ASendEmailAccountIDs, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    void *ABroadcaster, TStdPooledThread *AThread)
{
    // The captures are copies because the work may run on the pool after this call has returned;
    // the broadcaster is still a bare pointer and has to stay valid until then.
    ADBC_Factory.GetDBC<TDBC_SendEmailAccounts>()->ForListedAccounts(ASendEmailAccountIDs, AThread,
        [ASessionMutex, ABroadcaster](TDBC_EmailAccountRecord *ARecord, TStdPooledThread *AWorker) {
            static_cast<TDBC_SendEmailAccountRecord *>(ARecord)->DeleteSendEmailAccount(
                ASessionMutex, ABroadcaster, AWorker);
        });
}

// ---- controller

TDBC_SendEmailAccounts::TDBC_SendEmailAccounts(TDBC_Factory *ADBC_Factory)
    : TDBC_EmailAccounts(ADBC_Factory, etSendEmailAccount, kTable,
        {&IDX_SEA_ID, &IDX_SEA_DELETED, &IDX_SEA_ACCOUNT_EMAIL, &IDX_SEA_ACCOUNT_RECORD, &IDX_SEA_ENABLED,
            &IDX_SEA_LAST_SEND_UTC, &IDX_SEA_LAST_SEND_ERROR, &IDX_SEA_LAST_SEND_STATUS, &IDX_SEA_DBCMT_ID,
            &IDX_SEA_ACCOUNT_CREATED_TIMESTAMP_UTC, &IDX_SEA_ACCOUNT_UPDATED_TIMESTAMP_UTC})
{
    // The base constructor received the addresses of the index fields before their -1 initializers
    // ran, so it can keep the pointers, but a value written through them there would be
    // overwritten.
    FMinimumTablesVersionDB = kMinimumTablesVersion;
}

void TDBC_SendEmailAccounts::ResetColumns()
{
    // These two are not in the column list, so ResetRecordColumns does not cover them.
    IDX_SEA_ID = IDX_SEA_DELETED = -1;
    ResetRecordColumns(*this, kColumns);
}

std::unique_ptr<TDBC_EmailAccountRecord> TDBC_SendEmailAccounts::NewAccountRecord(int ATablesVersion)
{
    // The identity and the deleted flag are declared by the constructor, the other columns by the
    // list below. With tables version 180, for example, the three columns introduced at 199 are
    // left out.
    auto record = std::make_unique<TDBC_SendEmailAccountRecord>(this, QStringLiteral("EE_SEND_EMAIL_ACCOUNTS"),
        QStringLiteral("SEA_ID"), 0, IDX_SEA_ID, QStringLiteral("SEA_DELETED"), false, IDX_SEA_DELETED, 12);
    DeclareRecordColumns(*record, *this, kColumns, ATablesVersion);
    return record;
}

IDBC_CacheRecord<TDBC_SendEmailAccountRecord> TDBC_SendEmailAccounts::GetRecordIntf(qint64 ASendEmailAccountID) const
{
    return GetRecordHolder<TDBC_SendEmailAccountRecord>(ASendEmailAccountID);
}

bool TDBC_SendEmailAccounts::Iterate(bool AIsIteratorReadOnly, const TAccountHandler &AIterateHandler)
{
    // The qualified call is needed because this overload hides the base one. Rows of another type
    // are skipped, and AStop is passed by reference so the handler can end the loop.
    return TDBC_CacheBase::Iterate(AIsIteratorReadOnly, [&](TSQL_Record *ARecord, bool &AStop) {
        if (auto *account = dynamic_cast<TDBC_SendEmailAccountRecord *>(ARecord))
            AIterateHandler(account, AStop);
    });
}

QList<QPair<QString, qint64>> TDBC_SendEmailAccounts::PopulateStrings(qint64 AIncludeEmailAccountID)
{
    // Without this wait, a list built during loading could miss accounts.
    WaitForLoadingToComplete();
    QList<QPair<QString, qint64>> items;
    Iterate(true, [&](TSQL_Record *ARecord, bool &) {
        auto *account = dynamic_cast<TDBC_SendEmailAccountRecord *>(ARecord);
        if (!account)
            return;
        const qint64 id = account->GetEmailAccountID();
        // Keeps an account already chosen visible after it can no longer send: with 7 passed in
        // and account 7 disabled, it is still listed, with its status. An account meeting both
        // conditions is added once, and 0 includes nothing extra.
        if (account->AllowedUsage(TEmailAccountUsage::auSend)
            || (AIncludeEmailAccountID != 0 && id == AIncludeEmailAccountID))
            items.append({account->GetFromText(true), id});
    });
    return items;
}

} // namespace bcv
