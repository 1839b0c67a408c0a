#include "mail/engine/ClassDBC_SyncedEmailAccounts.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DescriptionTexts.h"
#include "security/DBC_UserActionRecord.h"
#include "security/UserActionType.h"

namespace bcv {

namespace {

using TCtl = TDBC_SyncedEmailAccounts;

struct TAccountColumn {
    const char *Name;
    TFieldType Type;
    int TDBC_SyncedEmailAccounts::*Index;
};

// After the identity EA_ID and the deleted flag EA_DELETED.
constexpr TAccountColumn kColumns[] = {
    {"EA_ACCOUNT_EMAIL", ftFixedWideChar, &TCtl::IDX_EA_ACCOUNT_EMAIL},
    {"EA_ACCOUNT_RECORD", ftWideString, &TCtl::IDX_EA_ACCOUNT_RECORD},
    {"EA_ENABLED", ftBoolean, &TCtl::IDX_EA_ENABLED},
    {"EA_LAST_SYNCED_UTC", ftDateTime, &TCtl::IDX_EA_LAST_SYNCED_UTC},
    {"EA_LAST_SYNCED_ERROR", ftBoolean, &TCtl::IDX_EA_LAST_SYNCED_ERROR},
    {"EA_LAST_SYNCED_STATUS", ftWideString, &TCtl::IDX_EA_LAST_SYNCED_STATUS},
};
constexpr TAccountColumn kChangeLogColumns[] = {
    {"EA_DBCMT_ID", ftLargeint, &TCtl::IDX_EA_DBCMT_ID},
    {"EA_ACCOUNT_CREATED_TIMESTAMP_UTC", ftDateTime, &TCtl::IDX_EA_ACCOUNT_CREATED_TIMESTAMP_UTC},
    {"EA_ACCOUNT_UPDATED_TIMESTAMP_UTC", ftDateTime, &TCtl::IDX_EA_ACCOUNT_UPDATED_TIMESTAMP_UTC},
};
constexpr int kChangeLogTablesVersion = 198;

/// The table declares both texts NOT NULL: an empty one is stored as an empty text.
Variant TrimmedText(const QString &AText)
{
    return Variant(AText.trimmed());
}

} // namespace

// ---- row

TDBC_SyncedEmailAccounts &TDBC_SyncedEmailAccountRecord::Controller() const
{
    return static_cast<TDBC_SyncedEmailAccounts &>(*ParentDBC());
}

std::unique_ptr<TSQL_Record> TDBC_SyncedEmailAccountRecord::GetCopy() const
{
    return std::make_unique<TDBC_SyncedEmailAccountRecord>(static_cast<const TDBC_Record &>(*this));
}

bool TDBC_SyncedEmailAccountRecord::GetIsDeleted() const
{
    return GetBoolOrFalseByIndex(Controller().IDX_EA_DELETED);
}

void TDBC_SyncedEmailAccountRecord::SetIsDeleted(bool AValue)
{
    SetValueByIndex(Controller().IDX_EA_DELETED, Variant(AValue));
}

bool TDBC_SyncedEmailAccountRecord::GetIsEnabled() const
{
    return GetBoolOrFalseByIndex(Controller().IDX_EA_ENABLED);
}

void TDBC_SyncedEmailAccountRecord::SetIsEnabled(bool AValue)
{
    SetValueByIndex(Controller().IDX_EA_ENABLED, Variant(AValue));
}

qint64 TDBC_SyncedEmailAccountRecord::GetEmailAccountID() const
{
    return GetIdOrZeroByIndex(Controller().IDX_EA_ID);
}

void TDBC_SyncedEmailAccountRecord::ClearError()
{
    TDBC_SyncedEmailAccounts &c = Controller();
    SetValueByIndex(c.IDX_EA_LAST_SYNCED_UTC, Variant::Null());
    SetValueByIndex(c.IDX_EA_LAST_SYNCED_ERROR, Variant(false));
    SetValueByIndex(c.IDX_EA_LAST_SYNCED_STATUS, Variant::Null());
}

bool TDBC_SyncedEmailAccountRecord::IsSame(const TSQL_Record &ADatabaseRecord) const
{
    auto *other = dynamic_cast<const TDBC_SyncedEmailAccountRecord *>(&ADatabaseRecord);
    return other && other->GetIsEnabled() == GetIsEnabled() && TDBC_EmailAccountRecord::IsSame(ADatabaseRecord);
}

void TDBC_SyncedEmailAccountRecord::SettingsChanged()
{
    SetValueByIndex(Controller().IDX_EA_ACCOUNT_RECORD, TrimmedText(FRecordBody.GetText()));
}

void TDBC_SyncedEmailAccountRecord::AfterReadFields()
{
    FRecordBody.SetText(GetStringByIndex(Controller().IDX_EA_ACCOUNT_RECORD));
    TDBC_EmailAccountRecord::AfterReadFields();
}

void TDBC_SyncedEmailAccountRecord::BeforeWrite()
{
    TDBC_EmailAccountRecord::BeforeWrite();
    TDBC_SyncedEmailAccounts &c = Controller();
    SetValueByIndex(c.IDX_EA_ACCOUNT_RECORD, TrimmedText(FRecordBody.GetText()));
    SetValueByIndex(c.IDX_EA_ACCOUNT_EMAIL, TrimmedText(FRecordBody.EmailAddress()));
    SetValueByIndex(c.IDX_EA_ENABLED, Variant(FRecordBody.AccountUsage() != TEmailAccountUsage::auDisabled));
}

void TDBC_SyncedEmailAccountRecord::SetAllValuesToDefault()
{
    FRecordBody.SetAllValuesToDefault();
    TDBC_SyncedEmailAccounts &c = Controller();
    SetValueByIndex(c.IDX_EA_ID, Variant(qint64(0)));
    SetValueByIndex(c.IDX_EA_ACCOUNT_RECORD, Variant::Null());
    SetValueByIndex(c.IDX_EA_DELETED, Variant(false));
    SetValueByIndex(c.IDX_EA_ENABLED, Variant(false));
    ClearError();
}

QString TDBC_SyncedEmailAccountRecord::GetLastSyncStatus() const
{
    return GetStringByIndex(Controller().IDX_EA_LAST_SYNCED_STATUS);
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
    ResetModified();
    SetIsDeleted(true);
    NotifyDBC_Delete(ABroadcaster, false);
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        ParentDBC()->DBC_Factory(), uatDelete, taeSyncedEmailAccount, GetEmailAccountID(), ASessionMutex);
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
    : TDBC_CacheBase(ADBC_Factory, etSyncedEmailAccount, QStringLiteral("EE_SYNC_EMAIL_ACCOUNTS"),
        QStringLiteral("EA_ID"), QStringLiteral("EA_DELETED"))
{ }

void TDBC_SyncedEmailAccounts::Clear()
{
    TDBC_CacheBase::Clear();
    std::lock_guard guard(FColumnsLock);
    IDX_EA_ID = IDX_EA_DELETED = -1;
    for (const TAccountColumn &column : kColumns)
        this->*column.Index = -1;
    for (const TAccountColumn &column : kChangeLogColumns)
        this->*column.Index = -1;
}

std::unique_ptr<TDBC_Record> TDBC_SyncedEmailAccounts::CreateDatabaseRecord()
{
    std::lock_guard guard(FColumnsLock);
    const bool tracked = TablesVersionDB() >= kChangeLogTablesVersion;
    auto record = std::make_unique<TDBC_SyncedEmailAccountRecord>(this, QStringLiteral("EE_SYNC_EMAIL_ACCOUNTS"),
        QStringLiteral("EA_ID"), 0, IDX_EA_ID, QStringLiteral("EA_DELETED"), false, IDX_EA_DELETED, 11);
    for (const TAccountColumn &column : kColumns)
        record->AddField(QLatin1String(column.Name), column.Type,
            column.Type == ftBoolean ? Variant(false) : Variant::Null(), this->*column.Index);
    if (tracked) {
        for (const TAccountColumn &column : kChangeLogColumns)
            record->AddField(QLatin1String(column.Name), column.Type, Variant::Null(), this->*column.Index);
        record->SetTimestampFields(IDX_EA_ACCOUNT_CREATED_TIMESTAMP_UTC, IDX_EA_ACCOUNT_UPDATED_TIMESTAMP_UTC,
            TServerTimeManager::dtvServerUTC);
        record->SetDbcmtGuidField(IDX_EA_DBCMT_ID);
    }
    return record;
}

void TDBC_SyncedEmailAccounts::Load()
{
    TDBC_CacheBase::Load();
    if (TablesVersionDB() >= kChangeLogTablesVersion)
        StartPolling();
}

IDBC_CacheRecord<TDBC_SyncedEmailAccountRecord> TDBC_SyncedEmailAccounts::GetRecordIntf(
    qint64 ASyncedEmailAccountID) const
{
    return GetRecordHolder<TDBC_SyncedEmailAccountRecord>(ASyncedEmailAccountID);
}

std::unique_ptr<TSQL_Table> TDBC_SyncedEmailAccounts::GetSyncedEmailAccountList(TEmailAccountUsage AEmailAccountUsage)
{
    WaitForLoadingToComplete();
    auto table = std::make_unique<TSQL_Table>(DBC_Factory(), DatabaseRecordCreator(),
        QStringLiteral("EE_SYNC_EMAIL_ACCOUNTS"), QStringLiteral("EA_ID"), QStringLiteral("EA_DELETED"), QString(), 0);
    Iterate(true, [&](TSQL_Record *ARecord, bool &) {
        auto *account = dynamic_cast<TDBC_SyncedEmailAccountRecord *>(ARecord);
        if (account && account->AllowedUsage(AEmailAccountUsage))
            table->AddRecord(account->GetCopy().release(), true);
    });
    return table;
}

void TDBC_SyncedEmailAccounts::UpdateAccountStatus(const QString &AMessage, bool AIsError, qint64 AEmailAccountRecordID)
{
    UpdateEmailAccountStatusColumns(*DBC_Factory(), QStringLiteral("EE_SYNC_EMAIL_ACCOUNTS"), QStringLiteral("EA_ID"),
        QStringLiteral("EA_LAST_SYNCED_UTC"), QStringLiteral("EA_LAST_SYNCED_ERROR"),
        QStringLiteral("EA_LAST_SYNCED_STATUS"), AMessage, AIsError, AEmailAccountRecordID);
}

void TDBC_SyncedEmailAccounts::DeleteSyncedEmailAccounts(TDBC_Factory *ADBC_Factory,
    const TStdUniqueIdList *ASyncedEmailAccountIDs, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    TStdPooledThread *AThread, void *ABroadcaster)
{
    if (!ASyncedEmailAccountIDs || ASyncedEmailAccountIDs->Count() == 0)
        return;
    auto *accounts = ADBC_Factory->GetDBC<TDBC_SyncedEmailAccounts>();
    const auto deleteListed
        = [accounts, ASessionMutex, ABroadcaster](const TStdUniqueIdList &AIDs, TStdPooledThread *AWorker) {
              accounts->Iterate(false, [&](TSQL_Record *ARecord, bool &) {
                  auto *account = dynamic_cast<TDBC_SyncedEmailAccountRecord *>(ARecord);
                  if (account && AIDs.HasKey(account->GetEmailAccountID()))
                      account->DeleteSyncedEmailAccount(ASessionMutex, ABroadcaster, AWorker);
              });
          };
    if (AThread) {
        deleteListed(*ASyncedEmailAccountIDs, AThread);
        return;
    }
    auto copy = std::make_shared<TStdUniqueIdList>(ASyncedEmailAccountIDs->Count(), true);
    ASyncedEmailAccountIDs->ForEachKey([&](const qint64 &AID) { copy->TryAdd(AID); });
    accounts->ThreadPool()->Fork([deleteListed, copy](TStdPooledThread *AWorker) { deleteListed(*copy, AWorker); });
}

} // namespace bcv
