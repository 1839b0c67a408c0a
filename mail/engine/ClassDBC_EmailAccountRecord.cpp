#include "mail/engine/ClassDBC_EmailAccountRecord.h"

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

} // namespace bcv
