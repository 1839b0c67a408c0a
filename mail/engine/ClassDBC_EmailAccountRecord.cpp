/*
 * Keeps the cached rows of the email account tables and the controller over them. An account's
 * settings live as text in one column: AfterReadFields loads it into FRecordBody, the setters
 * change that object and write the text back, and BeforeWrite rebuilds the text, address and
 * enabled columns from it. Rows find their columns through the controller's Position, whose roles
 * a subclass points at its own fields. The last-run status goes past the cache, straight to the
 * database, by UpdateEmailAccountStatusColumns.
 */
#include "mail/engine/ClassDBC_EmailAccountRecord.h"

#include "datacache/DBC_Factory.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/StdThreadPool.h"
#include "sql/rows/ClassSQL_Table.h"

namespace bcv {

namespace {

/// Both tables declare the settings text and the address NOT NULL: an empty one is stored as an empty text.
Variant TrimmedText(const QString &AText)
{
    return Variant(AText.trimmed());
}

} // namespace

// ---- row

TDBC_EmailAccountRecord::TDBC_EmailAccountRecord(const TDBC_Record &ADatabaseRecord) : TDBC_CacheRecord(ADatabaseRecord)
{
    // The base copy does not dispatch to this class: copy the settings here.
    if (auto *other = dynamic_cast<const TDBC_EmailAccountRecord *>(&ADatabaseRecord))
        FRecordBody.CopyFrom(other->FRecordBody);
    else
        FRecordBody.SetAllValuesToDefault();
}

// Compares the settings objects alone: rows that differ in id, enabled flag or last-run status
// still count as the same.
bool TDBC_EmailAccountRecord::IsSame(const TSQL_Record &ADatabaseRecord) const
{
    auto *other = dynamic_cast<const TDBC_EmailAccountRecord *>(&ADatabaseRecord);
    return other && FRecordBody.IsSame(other->FRecordBody);
}

// Each generated setter changes FRecordBody first, since SettingsChanged builds the column text
// from it. The address and enabled columns are not touched here; BeforeWrite brings them up to
// date.
#define BCV_ACCOUNT_SETTER(NAME, TYPE)                                                                                 \
    void TDBC_EmailAccountRecord::NAME(TYPE AValue)                                                                    \
    {                                                                                                                  \
        FRecordBody.NAME(AValue);                                                                                      \
        SettingsChanged();                                                                                             \
    }
BCV_ACCOUNT_SETTER(SetAccountUsage, qint32)
BCV_ACCOUNT_SETTER(SetEmailAddress, const QString &)
BCV_ACCOUNT_SETTER(SetSendServerPortType, qint32)
BCV_ACCOUNT_SETTER(SetSendServerPort, qint32)
BCV_ACCOUNT_SETTER(SetSendServerAddress, const QString &)
BCV_ACCOUNT_SETTER(SetReceiveServerPortType, qint32)
BCV_ACCOUNT_SETTER(SetReceiveServerPort, qint32)
BCV_ACCOUNT_SETTER(SetReceiveServerAddress, const QString &)
BCV_ACCOUNT_SETTER(SetAuthMethod, qint32)
BCV_ACCOUNT_SETTER(SetConnSecurity, qint32)
BCV_ACCOUNT_SETTER(SetAuthLogin, const QString &)
BCV_ACCOUNT_SETTER(SetAuthPassword, const QString &)
#undef BCV_ACCOUNT_SETTER

bool TDBC_EmailAccountRecord::CanSend() const
{
    // The usage comes from the settings, the two flags from row columns. After SetAccountUsage
    // turns a disabled account into a sending one, the enabled column still holds false, so this
    // stays false until BeforeWrite or SetIsEnabled changes it.
    return FRecordBody.CanUseForSending() && GetIsEnabled() && !GetIsDeleted();
}

bool TDBC_EmailAccountRecord::CanReceive() const
{
    return FRecordBody.CanUseForReceiving() && GetIsEnabled() && !GetIsDeleted();
}

// auDisabled looks at the configured usage alone, so a deleted row can match it. The other cases
// test the flags as well: a deleted sending account matches none of them, and auBoth needs both
// tests to hold.
bool TDBC_EmailAccountRecord::AllowedUsage(TEmailAccountUsage AEmailAccountUsage) const
{
    switch (AEmailAccountUsage) {
    case TEmailAccountUsage::auDisabled:
        return FRecordBody.AccountUsage() == TEmailAccountUsage::auDisabled;
    case TEmailAccountUsage::auSend:
        return CanSend();
    case TEmailAccountUsage::auReceive:
        return CanReceive();
    case TEmailAccountUsage::auBoth:
        return CanSend() && CanReceive();
    }
    return false;
}

void TDBC_EmailAccountRecord::CopyFrom(const TSQL_Record &ADatabaseRecord)
{
    if (auto *other = dynamic_cast<const TDBC_EmailAccountRecord *>(&ADatabaseRecord))
        FRecordBody.CopyFrom(other->FRecordBody);
    else
        FRecordBody.SetAllValuesToDefault();
    TDBC_CacheRecord::CopyFrom(ADatabaseRecord);
}

// The settings are taken over whole from another account row, replacing edits made in this one. A
// source of another class leaves them as they are, unlike CopyFrom, which then sets the defaults.
void TDBC_EmailAccountRecord::SyncModifiedFieldsFrom(TSQL_Fields &ASQL_Fields)
{
    TDBC_CacheRecord::SyncModifiedFieldsFrom(ASQL_Fields);
    if (auto *other = dynamic_cast<TDBC_EmailAccountRecord *>(&ASQL_Fields)) {
        FRecordBody.CopyFrom(other->FRecordBody);
        FRecordBody.CopyRecordBodyToProperties();
    }
}

// The role is a plain int because the header declares this class before the controller's enum. The
// cast is unchecked: the row must belong to a TDBC_EmailAccounts.
int TDBC_EmailAccountRecord::Position(int ARole) const
{
    return static_cast<const TDBC_EmailAccounts &>(*ParentDBC())
        .Position(static_cast<TDBC_EmailAccounts::TColumnRole>(ARole));
}

bool TDBC_EmailAccountRecord::GetIsDeleted() const
{
    return GetBoolOrFalseByIndex(Position(TDBC_EmailAccounts::crDeleted));
}

void TDBC_EmailAccountRecord::SetIsDeleted(bool AValue)
{
    SetValueByIndex(Position(TDBC_EmailAccounts::crDeleted), Variant(AValue));
}

bool TDBC_EmailAccountRecord::GetIsEnabled() const
{
    return GetBoolOrFalseByIndex(Position(TDBC_EmailAccounts::crEnabled));
}

void TDBC_EmailAccountRecord::SetIsEnabled(bool AValue)
{
    SetValueByIndex(Position(TDBC_EmailAccounts::crEnabled), Variant(AValue));
}

qint64 TDBC_EmailAccountRecord::GetEmailAccountID() const
{
    return GetIdOrZeroByIndex(Position(TDBC_EmailAccounts::crId));
}

void TDBC_EmailAccountRecord::ClearError()
{
    SetValueByIndex(Position(TDBC_EmailAccounts::crLastRunUtc), Variant::Null());
    SetValueByIndex(Position(TDBC_EmailAccounts::crLastRunError), Variant(false));
    SetValueByIndex(Position(TDBC_EmailAccounts::crLastRunStatus), Variant::Null());
}

void TDBC_EmailAccountRecord::SetAllValuesToDefault()
{
    FRecordBody.SetAllValuesToDefault();
    SetValueByIndex(Position(TDBC_EmailAccounts::crId), Variant(qint64(0)));
    // Null is a passing state, as the column does not accept it: the next setter call or
    // BeforeWrite puts the settings text in.
    SetValueByIndex(Position(TDBC_EmailAccounts::crAccountRecord), Variant::Null());
    SetValueByIndex(Position(TDBC_EmailAccounts::crDeleted), Variant(false));
    SetValueByIndex(Position(TDBC_EmailAccounts::crEnabled), Variant(false));
    ClearError();
}

void TDBC_EmailAccountRecord::SettingsChanged()
{
    SetValueByIndex(Position(TDBC_EmailAccounts::crAccountRecord), TrimmedText(FRecordBody.GetText()));
}

void TDBC_EmailAccountRecord::AfterReadFields()
{
    // Has to come first: the later copy to the properties works on what is loaded here.
    FRecordBody.SetText(GetStringByIndex(Position(TDBC_EmailAccounts::crAccountRecord)));
    TDBC_CacheRecord::AfterReadFields();
    FRecordBody.CopyRecordBodyToProperties();
}

void TDBC_EmailAccountRecord::BeforeWrite()
{
    TDBC_CacheRecord::BeforeWrite();
    // The properties go into the settings object before GetText and EmailAddress read it, or the
    // columns would receive older values.
    FRecordBody.CopyPropertiesToRecordBody();
    SetValueByIndex(Position(TDBC_EmailAccounts::crAccountRecord), TrimmedText(FRecordBody.GetText()));
    SetValueByIndex(Position(TDBC_EmailAccounts::crAccountEmail), TrimmedText(FRecordBody.EmailAddress()));
    // The flag follows the usage and replaces what SetIsEnabled stored: auDisabled gives false,
    // while auSend, auReceive and auBoth give true.
    SetValueByIndex(
        Position(TDBC_EmailAccounts::crEnabled), Variant(FRecordBody.AccountUsage() != TEmailAccountUsage::auDisabled));
}

// ---- controller

TDBC_EmailAccounts::TDBC_EmailAccounts(TDBC_Factory *ADBC_Factory, TDBC_EntityType AEntityType, const TTable &ATable,
    const std::array<int *, crRoleCount> &ARoles)
    : TDBC_CacheBase(ADBC_Factory, AEntityType, QLatin1String(ATable.Name), QLatin1String(ATable.IdColumn),
        QLatin1String(ATable.DeletedColumn)),
      FTable(ATable),
      FRoles(ARoles)
{ }

void TDBC_EmailAccounts::Clear()
{
    TDBC_CacheBase::Clear();
    std::lock_guard guard(FColumnsLock);
    ResetColumns();
}

std::unique_ptr<TDBC_Record> TDBC_EmailAccounts::CreateDatabaseRecord()
{
    // std::mutex is not recursive: NewAccountRecord runs under this lock and must not call Clear
    // or CreateDatabaseRecord.
    std::lock_guard guard(FColumnsLock);
    const int version = TablesVersionDB();
    std::unique_ptr<TDBC_EmailAccountRecord> record = NewAccountRecord(version);
    // Older tables lack these columns. The positions are read after NewAccountRecord, which adds
    // the columns to the row.
    if (version >= FTable.ChangeLogVersion) {
        record->SetTimestampFields(
            Position(crCreatedTimestamp), Position(crUpdatedTimestamp), TServerTimeManager::dtvServerUTC);
        record->SetDbcmtGuidField(Position(crDbcmtId));
    }
    return record;
}

void TDBC_EmailAccounts::Load()
{
    TDBC_CacheBase::Load();
    // Polling needs the change-id and time-stamp columns, so a table below ChangeLogVersion is
    // loaded without it.
    if (TablesVersionDB() >= FTable.ChangeLogVersion)
        StartPolling();
}

std::unique_ptr<TSQL_Table> TDBC_EmailAccounts::GetAccountList(TEmailAccountUsage AEmailAccountUsage)
{
    WaitForLoadingToComplete();
    auto table = std::make_unique<TSQL_Table>(DBC_Factory(), DatabaseRecordCreator(), QLatin1String(FTable.Name),
        QLatin1String(FTable.IdColumn), QLatin1String(FTable.DeletedColumn), QString(), 0);
    // A read-only walk; release() hands each copy to the new table.
    Iterate(true, [&](TSQL_Record *ARecord, bool &) {
        auto *account = dynamic_cast<TDBC_EmailAccountRecord *>(ARecord);
        if (account && account->AllowedUsage(AEmailAccountUsage))
            table->AddRecord(account->GetCopy().release(), true);
    });
    return table;
}

void TDBC_EmailAccounts::UpdateAccountStatus(const QString &AMessage, bool AIsError, qint64 AEmailAccountRecordID)
{
    UpdateEmailAccountStatusColumns(*DBC_Factory(), QLatin1String(FTable.Name), QLatin1String(FTable.IdColumn),
        QLatin1String(FTable.LastRunUtcColumn), QLatin1String(FTable.LastRunErrorColumn),
        QLatin1String(FTable.LastRunStatusColumn), AMessage, AIsError, AEmailAccountRecordID);
}

void TDBC_EmailAccounts::ForListedAccounts(const TStdUniqueIdList *AIDs, TStdPooledThread *AThread,
    const std::function<void(TDBC_EmailAccountRecord *ARecord, TStdPooledThread *AWorker)> &AAction)
{
    if (!AIDs || AIDs->Count() == 0)
        return;
    // AAction is captured by value because the forked run may start after this method has
    // returned. The controller is captured as a bare pointer and must outlive the task. The walk
    // is a writable one, so AAction may change the row.
    const auto forListed = [this, AAction](const TStdUniqueIdList &AListed, TStdPooledThread *AWorker) {
        Iterate(false, [&](TSQL_Record *ARecord, bool &) {
            auto *account = dynamic_cast<TDBC_EmailAccountRecord *>(ARecord);
            if (account && AListed.HasKey(account->GetEmailAccountID()))
                AAction(account, AWorker);
        });
    };
    // With a worker at hand the walk ends before this returns, so the caller's list is used
    // without a copy.
    if (AThread) {
        forListed(*AIDs, AThread);
        return;
    }
    auto copy = std::make_shared<TStdUniqueIdList>(AIDs->Count(), true);
    AIDs->ForEachKey([&](const qint64 &AID) { copy->TryAdd(AID); });
    ThreadPool()->Fork([forListed, copy](TStdPooledThread *AWorker) { forListed(*copy, AWorker); });
}

void UpdateEmailAccountStatusColumns(TDBC_Factory &ADBC_Factory, const QString &ATable, const QString &AIdColumn,
    const QString &AUtcColumn, const QString &AErrorColumn, const QString &AStatusColumn, const QString &AMessage,
    bool AIsError, qint64 AEmailAccountRecordID)
{
    try {
        TSQL_ParamArray params;
        params.append({QLatin1Char('p') + AUtcColumn,
            Variant::FromDateTime(ADBC_Factory.ServerTimeManager()->GetServerTimeNowUTC()), ftDateTime, QString()});
        params.append({QLatin1Char('p') + AErrorColumn, Variant(AIsError), ftBoolean, QString()});
        params.append(
            {QLatin1Char('p') + AStatusColumn, Variant(CompactWhiteSpace(AMessage)), ftWideString, QString()});
        // The first arg call fills %1 to %5 in one pass, the second puts the id in %6. With
        // AUtcColumn X_UTC, %2=:p%2 becomes X_UTC=:pX_UTC, which matches the parameter name built
        // above from 'p' and the column.
        ADBC_Factory.sqlExec(QStringLiteral("UPDATE [%1] SET %2=:p%2, %3=:p%3, %4=:p%4 WHERE [%5]=%6")
                                 .arg(ATable, AUtcColumn, AErrorColumn, AStatusColumn, AIdColumn)
                                 .arg(AEmailAccountRecordID),
            params);
    } catch (...) { }
}

} // namespace bcv
