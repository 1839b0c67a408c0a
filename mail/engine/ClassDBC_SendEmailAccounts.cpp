#include "mail/engine/ClassDBC_SendEmailAccounts.h"

#include "datacache/DBC_Factory.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/threads/StdThreadPool.h"
#include "security/DBC_UserActionRecord.h"
#include "sql/driver/ValueTexts.h"

#include <QSet>

namespace bcv {

namespace {

using TCtl = TDBC_SendEmailAccounts;

struct TAccountColumn {
    const char *Name;
    TFieldType Type;
    int TDBC_SendEmailAccounts::*Index;
};

// After the identity SEA_ID; the deleted flag keeps its place in the table's order.
constexpr TAccountColumn kColumns[] = {
    {"SEA_ACCOUNT_EMAIL", ftFixedWideChar, &TCtl::IDX_SEA_ACCOUNT_EMAIL},
    {"SEA_ACCOUNT_RECORD", ftWideString, &TCtl::IDX_SEA_ACCOUNT_RECORD},
    {"SEA_ENABLED", ftBoolean, &TCtl::IDX_SEA_ENABLED},
    {"SEA_LAST_SEND_UTC", ftDateTime, &TCtl::IDX_SEA_LAST_SEND_UTC},
    {"SEA_LAST_SEND_ERROR", ftBoolean, &TCtl::IDX_SEA_LAST_SEND_ERROR},
    {"SEA_LAST_SEND_STATUS", ftWideString, &TCtl::IDX_SEA_LAST_SEND_STATUS},
    {"SEA_FROM_NAME", ftWideString, &TCtl::IDX_SEA_FROM_NAME},
};
constexpr TAccountColumn kChangeLogColumns[] = {
    {"SEA_DBCMT_ID", ftLargeint, &TCtl::IDX_SEA_DBCMT_ID},
    {"SEA_ACCOUNT_CREATED_TIMESTAMP_UTC", ftDateTime, &TCtl::IDX_SEA_ACCOUNT_CREATED_TIMESTAMP_UTC},
    {"SEA_ACCOUNT_UPDATED_TIMESTAMP_UTC", ftDateTime, &TCtl::IDX_SEA_ACCOUNT_UPDATED_TIMESTAMP_UTC},
};
constexpr int kMinimumTablesVersion = 178;
constexpr int kChangeLogTablesVersion = 199;

/// The table declares both texts NOT NULL: an empty one is stored as an empty text.
Variant TrimmedText(const QString &AText)
{
    return Variant(AText.trimmed());
}

} // namespace

// ---- row

TDBC_SendEmailAccounts &TDBC_SendEmailAccountRecord::Controller() const
{
    return static_cast<TDBC_SendEmailAccounts &>(*ParentDBC());
}

std::unique_ptr<TSQL_Record> TDBC_SendEmailAccountRecord::GetCopy() const
{
    return std::make_unique<TDBC_SendEmailAccountRecord>(static_cast<const TDBC_Record &>(*this));
}

bool TDBC_SendEmailAccountRecord::GetIsDeleted() const
{
    return GetBoolOrFalseByIndex(Controller().IDX_SEA_DELETED);
}

void TDBC_SendEmailAccountRecord::SetIsDeleted(bool AValue)
{
    SetValueByIndex(Controller().IDX_SEA_DELETED, Variant(AValue));
}

bool TDBC_SendEmailAccountRecord::GetIsEnabled() const
{
    return GetBoolOrFalseByIndex(Controller().IDX_SEA_ENABLED);
}

void TDBC_SendEmailAccountRecord::SetIsEnabled(bool AValue)
{
    SetValueByIndex(Controller().IDX_SEA_ENABLED, Variant(AValue));
}

qint64 TDBC_SendEmailAccountRecord::GetEmailAccountID() const
{
    return GetIdOrZeroByIndex(Controller().IDX_SEA_ID);
}

void TDBC_SendEmailAccountRecord::ClearError()
{
    TDBC_SendEmailAccounts &c = Controller();
    SetValueByIndex(c.IDX_SEA_LAST_SEND_UTC, Variant::Null());
    SetValueByIndex(c.IDX_SEA_LAST_SEND_ERROR, Variant(false));
    SetValueByIndex(c.IDX_SEA_LAST_SEND_STATUS, Variant::Null());
}

bool TDBC_SendEmailAccountRecord::IsSame(const TSQL_Record &ADatabaseRecord) const
{
    auto *other = dynamic_cast<const TDBC_SendEmailAccountRecord *>(&ADatabaseRecord);
    return other && other->GetIsEnabled() == GetIsEnabled() && other->GetFromName() == GetFromName()
        && TDBC_EmailAccountRecord::IsSame(ADatabaseRecord);
}

void TDBC_SendEmailAccountRecord::SettingsChanged()
{
    SetValueByIndex(Controller().IDX_SEA_ACCOUNT_RECORD, TrimmedText(FRecordBody.GetText()));
}

void TDBC_SendEmailAccountRecord::AfterReadFields()
{
    FRecordBody.SetText(GetStringByIndex(Controller().IDX_SEA_ACCOUNT_RECORD));
    TDBC_EmailAccountRecord::AfterReadFields();
}

void TDBC_SendEmailAccountRecord::BeforeWrite()
{
    TDBC_EmailAccountRecord::BeforeWrite();
    TDBC_SendEmailAccounts &c = Controller();
    SetValueByIndex(c.IDX_SEA_ACCOUNT_RECORD, TrimmedText(FRecordBody.GetText()));
    SetValueByIndex(c.IDX_SEA_ACCOUNT_EMAIL, TrimmedText(FRecordBody.EmailAddress()));
    SetValueByIndex(c.IDX_SEA_ENABLED, Variant(FRecordBody.AccountUsage() != TEmailAccountUsage::auDisabled));
}

void TDBC_SendEmailAccountRecord::SetAllValuesToDefault()
{
    FRecordBody.SetAllValuesToDefault();
    TDBC_SendEmailAccounts &c = Controller();
    SetValueByIndex(c.IDX_SEA_ID, Variant(qint64(0)));
    SetValueByIndex(c.IDX_SEA_ACCOUNT_RECORD, Variant::Null());
    SetValueByIndex(c.IDX_SEA_DELETED, Variant(false));
    SetValueByIndex(c.IDX_SEA_ENABLED, Variant(false));
    SetValueByIndex(c.IDX_SEA_FROM_NAME, Variant::Null());
    ClearError();
}

QString TDBC_SendEmailAccountRecord::GetEmailAddress() const
{
    return GetStringByIndex(Controller().IDX_SEA_ACCOUNT_EMAIL);
}

QString TDBC_SendEmailAccountRecord::GetFromName() const
{
    return GetStringByIndex(Controller().IDX_SEA_FROM_NAME);
}

void TDBC_SendEmailAccountRecord::SetFromName(const QString &AFromName)
{
    const QString name = AFromName.trimmed();
    SetValueByIndex(Controller().IDX_SEA_FROM_NAME, name.isEmpty() ? Variant::Null() : Variant(name));
}

QString TDBC_SendEmailAccountRecord::GetLastSendStatus() const
{
    return GetStringByIndex(Controller().IDX_SEA_LAST_SEND_STATUS);
}

QString TDBC_SendEmailAccountRecord::GetFromText(bool AAppendStatus) const
{
    const QString name = GetFromName().trimmed();
    QString text
        = name.isEmpty() ? GetEmailAddress() : name + QStringLiteral(" <") + GetEmailAddress() + QLatin1Char('>');
    if (AAppendStatus) {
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
    if (!ARecord || ARecord->GetEmailAccountID() == 0)
        return APartOfSentence ? QStringLiteral("new outgoing email account")
                               : QStringLiteral("New outgoing email account");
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
    const Variant value = GetValueByIndex(Controller().IDX_SEA_LAST_SEND_UTC);
    if (value.IsNull())
        return QString();
    const TServerTimeManager &clock = *Controller().DBC_Factory()->ServerTimeManager();
    return DateTimeToYmdHmsText(false, clock.ServerTimeUtcToLocalTime(value.ToDateTime()));
}

std::unique_ptr<TDBC_UserActionRecord> TDBC_SendEmailAccountRecord::PrepareSendEmailAccountUserAction(
    TUserActionType AActionCode, const TDBC_SendEmailAccountRecord &ARecord,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex)
{
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(ARecord.ParentDBC()->DBC_Factory(),
        AActionCode, taeSendEmailAccount, ARecord.GetEmailAccountID(), ASessionMutex);
    action->ForObject(GetSendEmailAccountDescription(&ARecord, true, false));
    return action;
}

void TDBC_SendEmailAccountRecord::DeleteSendEmailAccount(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // The audit record is posted only after the write succeeded.
    std::unique_ptr<TDBC_UserActionRecord> action = PrepareSendEmailAccountUserAction(uatDelete, *this, ASessionMutex);
    ResetModified();
    SetIsDeleted(true);
    NotifyDBC_Delete(ABroadcaster, false);
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

void TDBC_SendEmailAccountRecord::DeleteSendEmailAccount(TDBC_Factory &ADBC_Factory, qint64 ASendEmailAccountID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    IDBC_CacheRecord<TDBC_SendEmailAccountRecord> record
        = ADBC_Factory.GetDBC<TDBC_SendEmailAccounts>()->GetRecordIntf(ASendEmailAccountID);
    if (record)
        record->DeleteSendEmailAccount(ASessionMutex, ABroadcaster, AThread);
}

void TDBC_SendEmailAccountRecordTable::DeleteSendEmailAccounts(TDBC_Factory &ADBC_Factory,
    const TStdUniqueIdList *ASendEmailAccountIDs, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    void *ABroadcaster, TStdPooledThread *AThread)
{
    if (!ASendEmailAccountIDs || ASendEmailAccountIDs->Count() == 0)
        return;
    QSet<qint64> ids;
    ASendEmailAccountIDs->ForEachKey([&](const qint64 &AID) { ids.insert(AID); });
    TDBC_SendEmailAccounts *accounts = ADBC_Factory.GetDBC<TDBC_SendEmailAccounts>();
    auto deleteAll = [accounts, ids, ASessionMutex, ABroadcaster](TStdPooledThread *AWorker) {
        accounts->Iterate(false, [&](TDBC_SendEmailAccountRecord *ARecord, bool &) {
            if (ids.contains(ARecord->GetEmailAccountID()))
                ARecord->DeleteSendEmailAccount(ASessionMutex, ABroadcaster, AWorker);
        });
    };
    if (AThread)
        deleteAll(AThread);
    else
        accounts->ThreadPool()->Fork([deleteAll](TStdPooledThread *AWorker) { deleteAll(AWorker); });
}

// ---- controller

TDBC_SendEmailAccounts::TDBC_SendEmailAccounts(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etSendEmailAccount, QStringLiteral("EE_SEND_EMAIL_ACCOUNTS"),
        QStringLiteral("SEA_ID"), QStringLiteral("SEA_DELETED"))
{
    FMinimumTablesVersionDB = kMinimumTablesVersion;
}

void TDBC_SendEmailAccounts::Clear()
{
    TDBC_CacheBase::Clear();
    std::lock_guard guard(FColumnsLock);
    IDX_SEA_ID = IDX_SEA_DELETED = -1;
    for (const TAccountColumn &column : kColumns)
        this->*column.Index = -1;
    for (const TAccountColumn &column : kChangeLogColumns)
        this->*column.Index = -1;
}

std::unique_ptr<TDBC_Record> TDBC_SendEmailAccounts::CreateDatabaseRecord()
{
    std::lock_guard guard(FColumnsLock);
    const bool tracked = TablesVersionDB() >= kChangeLogTablesVersion;
    auto record = std::make_unique<TDBC_SendEmailAccountRecord>(this, QStringLiteral("EE_SEND_EMAIL_ACCOUNTS"),
        QStringLiteral("SEA_ID"), 0, IDX_SEA_ID, QStringLiteral("SEA_DELETED"), false, IDX_SEA_DELETED, 12);
    for (const TAccountColumn &column : kColumns)
        record->AddField(QLatin1String(column.Name), column.Type,
            column.Type == ftBoolean ? Variant(false) : Variant::Null(), this->*column.Index);
    if (tracked) {
        for (const TAccountColumn &column : kChangeLogColumns)
            record->AddField(QLatin1String(column.Name), column.Type, Variant::Null(), this->*column.Index);
        record->SetTimestampFields(IDX_SEA_ACCOUNT_CREATED_TIMESTAMP_UTC, IDX_SEA_ACCOUNT_UPDATED_TIMESTAMP_UTC,
            TServerTimeManager::dtvServerUTC);
        record->SetDbcmtGuidField(IDX_SEA_DBCMT_ID);
    }
    return record;
}

void TDBC_SendEmailAccounts::Load()
{
    TDBC_CacheBase::Load();
    if (TablesVersionDB() >= kChangeLogTablesVersion)
        StartPolling();
}

IDBC_CacheRecord<TDBC_SendEmailAccountRecord> TDBC_SendEmailAccounts::GetRecordIntf(qint64 ASendEmailAccountID) const
{
    return GetRecordHolder<TDBC_SendEmailAccountRecord>(ASendEmailAccountID);
}

bool TDBC_SendEmailAccounts::Iterate(bool AIsIteratorReadOnly, const TAccountHandler &AIterateHandler)
{
    return TDBC_CacheBase::Iterate(AIsIteratorReadOnly, [&](TSQL_Record *ARecord, bool &AStop) {
        if (auto *account = dynamic_cast<TDBC_SendEmailAccountRecord *>(ARecord))
            AIterateHandler(account, AStop);
    });
}

std::unique_ptr<TSQL_Table> TDBC_SendEmailAccounts::GetSendEmailAccountList(TEmailAccountUsage AEmailAccountUsage)
{
    WaitForLoadingToComplete();
    auto table
        = std::make_unique<TSQL_Table>(DBC_Factory(), DatabaseRecordCreator(), QStringLiteral("EE_SEND_EMAIL_ACCOUNTS"),
            QStringLiteral("SEA_ID"), QStringLiteral("SEA_DELETED"), QString(), 0);
    Iterate(true, [&](TSQL_Record *ARecord, bool &) {
        auto *account = dynamic_cast<TDBC_SendEmailAccountRecord *>(ARecord);
        if (account && account->AllowedUsage(AEmailAccountUsage))
            table->AddRecord(account->GetCopy().release(), true);
    });
    return table;
}

QList<QPair<QString, qint64>> TDBC_SendEmailAccounts::PopulateStrings(qint64 AIncludeEmailAccountID)
{
    WaitForLoadingToComplete();
    QList<QPair<QString, qint64>> items;
    Iterate(true, [&](TSQL_Record *ARecord, bool &) {
        auto *account = dynamic_cast<TDBC_SendEmailAccountRecord *>(ARecord);
        if (!account)
            return;
        const qint64 id = account->GetEmailAccountID();
        if (account->AllowedUsage(TEmailAccountUsage::auSend)
            || (AIncludeEmailAccountID != 0 && id == AIncludeEmailAccountID))
            items.append({account->GetFromText(true), id});
    });
    return items;
}

void TDBC_SendEmailAccounts::UpdateAccountStatus(const QString &AMessage, bool AIsError, qint64 AEmailAccountRecordID)
{
    UpdateEmailAccountStatusColumns(*DBC_Factory(), QStringLiteral("EE_SEND_EMAIL_ACCOUNTS"), QStringLiteral("SEA_ID"),
        QStringLiteral("SEA_LAST_SEND_UTC"), QStringLiteral("SEA_LAST_SEND_ERROR"),
        QStringLiteral("SEA_LAST_SEND_STATUS"), AMessage, AIsError, AEmailAccountRecordID);
}

} // namespace bcv
