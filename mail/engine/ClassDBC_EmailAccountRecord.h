// The common row of receive and send accounts: the account settings held as ini text in a row column,
// with typed access and the usage tests.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "mail/engine/ClassEmailAccountRecord.h"

namespace bcv {

/// A cached account row owning its settings object. The settings are read from the row's text after a
/// read and written into it before a write. One thread at a time, as every row.
class TDBC_EmailAccountRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;
    /// A copy of the other row; the settings are copied from an account row, else the defaults.
    explicit TDBC_EmailAccountRecord(const TDBC_Record &ADatabaseRecord);

    virtual bool GetIsDeleted() const = 0;
    virtual void SetIsDeleted(bool AValue) = 0;
    virtual bool GetIsEnabled() const = 0;
    virtual void SetIsEnabled(bool AValue) = 0;
    virtual qint64 GetEmailAccountID() const = 0;
    /// Clears the row's last-run status.
    virtual void ClearError() = 0;
    /// The other row is an account row with the same twelve settings.
    virtual bool IsSame(const TSQL_Record &ADatabaseRecord) const;

    /// The twelve setters: the settings object and its text; numbers brought into range first.
    virtual void SetAccountUsage(qint32 AValue);
    virtual void SetEmailAddress(const QString &AValue);
    virtual void SetSendServerPortType(qint32 AValue);
    virtual void SetSendServerPort(qint32 AValue);
    virtual void SetSendServerAddress(const QString &AValue);
    virtual void SetReceiveServerPortType(qint32 AValue);
    virtual void SetReceiveServerPort(qint32 AValue);
    virtual void SetReceiveServerAddress(const QString &AValue);
    virtual void SetAuthMethod(qint32 AValue);
    virtual void SetConnSecurity(qint32 AValue);
    virtual void SetAuthLogin(const QString &AValue);
    virtual void SetAuthPassword(const QString &AValue);

    const TEmailAccountRecord &RecordBody() const { return FRecordBody; }
    bool CanUseForSending() const { return FRecordBody.CanUseForSending(); }
    bool CanUseForReceiving() const { return FRecordBody.CanUseForReceiving(); }
    /// The usage allows it, the row is enabled and not deleted.
    bool CanSend() const;
    bool CanReceive() const;
    bool AllowedUsage(TEmailAccountUsage AEmailAccountUsage) const;

    void CopyFrom(const TSQL_Record &ADatabaseRecord) override;
    void SyncModifiedFieldsFrom(TSQL_Fields &ASQL_Fields) override;
    void AfterReadFields() override;
    void BeforeWrite() override;

protected:
    /// Called after every setter: subclasses put the settings text into their column.
    virtual void SettingsChanged() { }
    TEmailAccountRecord FRecordBody;
};

/// Writes an account row's last-run status straight to the database in one parameterised UPDATE: the
/// server UTC now, the error flag and the message with white space compacted. The table and column
/// names are the program's own. Every error is swallowed: the next run writes a new status.
void UpdateEmailAccountStatusColumns(TDBC_Factory &ADBC_Factory, const QString &ATable, const QString &AIdColumn,
    const QString &AUtcColumn, const QString &AErrorColumn, const QString &AStatusColumn, const QString &AMessage,
    bool AIsError, qint64 AEmailAccountRecordID);

} // namespace bcv
