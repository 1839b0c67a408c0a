#include "mail/engine/ClassDBC_EmailAccountRecord.h"

#include "datacache/DBC_Factory.h"
#include "foundation/text/TextRoutines.h"

namespace bcv {

TDBC_EmailAccountRecord::TDBC_EmailAccountRecord(const TDBC_Record &ADatabaseRecord) : TDBC_CacheRecord(ADatabaseRecord)
{
    // The base copy does not dispatch to this class: copy the settings here.
    if (auto *other = dynamic_cast<const TDBC_EmailAccountRecord *>(&ADatabaseRecord))
        FRecordBody.CopyFrom(other->FRecordBody);
    else
        FRecordBody.SetAllValuesToDefault();
}

bool TDBC_EmailAccountRecord::IsSame(const TSQL_Record &ADatabaseRecord) const
{
    auto *other = dynamic_cast<const TDBC_EmailAccountRecord *>(&ADatabaseRecord);
    return other && FRecordBody.IsSame(other->FRecordBody);
}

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
    return FRecordBody.CanUseForSending() && GetIsEnabled() && !GetIsDeleted();
}

bool TDBC_EmailAccountRecord::CanReceive() const
{
    return FRecordBody.CanUseForReceiving() && GetIsEnabled() && !GetIsDeleted();
}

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

void TDBC_EmailAccountRecord::SyncModifiedFieldsFrom(TSQL_Fields &ASQL_Fields)
{
    TDBC_CacheRecord::SyncModifiedFieldsFrom(ASQL_Fields);
    if (auto *other = dynamic_cast<TDBC_EmailAccountRecord *>(&ASQL_Fields)) {
        FRecordBody.CopyFrom(other->FRecordBody);
        FRecordBody.CopyRecordBodyToProperties();
    }
}

void TDBC_EmailAccountRecord::AfterReadFields()
{
    TDBC_CacheRecord::AfterReadFields();
    FRecordBody.CopyRecordBodyToProperties();
}

void TDBC_EmailAccountRecord::BeforeWrite()
{
    TDBC_CacheRecord::BeforeWrite();
    FRecordBody.CopyPropertiesToRecordBody();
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
        ADBC_Factory.sqlExec(QStringLiteral("UPDATE [%1] SET %2=:p%2, %3=:p%3, %4=:p%4 WHERE [%5]=%6")
                                 .arg(ATable, AUtcColumn, AErrorColumn, AStatusColumn, AIdColumn)
                                 .arg(AEmailAccountRecordID),
            params);
    } catch (...) { }
}

} // namespace bcv
