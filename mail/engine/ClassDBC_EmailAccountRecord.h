// The common row of receive and send accounts: the account settings held as ini text in a row column,
// with typed access and the usage tests.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/RecordColumns.h"
#include "mail/engine/ClassEmailAccountRecord.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>

namespace bcv {

class TDBC_EmailAccounts;
class TSQL_Table;
class TStdPooledThread;
class TStdUniqueIdList;

/// A cached account row owning its settings object. The settings are read from the row's text after a
/// read and written into it before a write. One thread at a time, as every row.
class TDBC_EmailAccountRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;
    /// A copy of the other row; the settings are copied from an account row, else the defaults.
    explicit TDBC_EmailAccountRecord(const TDBC_Record &ADatabaseRecord);

    bool GetIsDeleted() const;
    void SetIsDeleted(bool AValue);
    bool GetIsEnabled() const;
    void SetIsEnabled(bool AValue);
    qint64 GetEmailAccountID() const;
    /// Clears the row's last-run status.
    virtual void ClearError();
    /// The settings' defaults and the row's own columns reset (id 0, not deleted, disabled, no status).
    virtual void SetAllValuesToDefault();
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
    /// Reads the settings from the settings column.
    void AfterReadFields() override;
    /// Puts the settings text, the trimmed address and the enabled flag into their columns.
    void BeforeWrite() override;

protected:
    /// Called after every setter: puts the settings text into its column.
    virtual void SettingsChanged();
    /// The controller's position of the column with the role.
    int Position(int ARole) const;
    TEmailAccountRecord FRecordBody;
};

/// The cached controller both account tables share (send and receive accounts): the whole table in
/// memory, the settings text in one column, the address and the enabled flag following it, the last-run
/// status in three columns. A subclass names its table and columns and points the roles at its own IDX_
/// positions. Load, Clear, CreateDatabaseRecord: the factory's thread. Not copyable.
class TDBC_EmailAccounts : public TDBC_CacheBase
{
public:
    /// The columns the shared code works with.
    enum TColumnRole {
        crId,
        crDeleted,
        crAccountEmail,
        crAccountRecord,
        crEnabled,
        crLastRunUtc,
        crLastRunError,
        crLastRunStatus,
        crDbcmtId,
        crCreatedTimestamp,
        crUpdatedTimestamp,
        crRoleCount
    };
    /// The table and the names of the status columns (the program's own), and the schema version from
    /// which the table has its change-id and time-stamp columns.
    struct TTable {
        const char *Name;
        const char *IdColumn;
        const char *DeletedColumn;
        const char *LastRunUtcColumn;
        const char *LastRunErrorColumn;
        const char *LastRunStatusColumn;
        int ChangeLogVersion;
    };

    void Clear() override;
    /// The subclass's row with the columns the open database has.
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    /// Loads, then polls the change log from TTable::ChangeLogVersion on.
    void Load() override;

    /// The position of the role's column, -1 while the open database lacks it.
    int Position(TColumnRole ARole) const { return *FRoles[ARole]; }
    /// Copies of the cached rows whose AllowedUsage holds, in cache order; the caller owns the table.
    std::unique_ptr<TSQL_Table> GetAccountList(TEmailAccountUsage AEmailAccountUsage);
    /// Writes the account's last-run status straight to the database (server UTC now, the error flag and
    /// the message with white space compacted). Every error is swallowed.
    void UpdateAccountStatus(const QString &AMessage, bool AIsError, qint64 AEmailAccountRecordID);
    /// AAction for every cached row whose id is listed: on AThread, or, without one, forked onto the
    /// controller's pool with a copy of the list. Nothing for an absent or empty list.
    void ForListedAccounts(const TStdUniqueIdList *AIDs, TStdPooledThread *AThread,
        const std::function<void(TDBC_EmailAccountRecord *ARecord, TStdPooledThread *AWorker)> &AAction);

protected:
    /// ARoles point at the subclass's own IDX_ fields (the controller is not copyable, so they stay put).
    TDBC_EmailAccounts(TDBC_Factory *ADBC_Factory, TDBC_EntityType AEntityType, const TTable &ATable,
        const std::array<int *, crRoleCount> &ARoles);
    /// A new row of the subclass's class with identity and deleted flag, then the columns the schema
    /// version has. Called with the column lock held.
    virtual std::unique_ptr<TDBC_EmailAccountRecord> NewAccountRecord(int ATablesVersion) = 0;
    /// Sets every IDX_ position to -1. Called with the column lock held.
    virtual void ResetColumns() = 0;

    const TTable &FTable;

private:
    std::array<int *, crRoleCount> FRoles;
    std::mutex FColumnsLock;
};

/// Writes an account row's last-run status straight to the database in one parameterised UPDATE: the
/// server UTC now, the error flag and the message with white space compacted. The table and column
/// names are the program's own. Every error is swallowed: the next run writes a new status.
void UpdateEmailAccountStatusColumns(TDBC_Factory &ADBC_Factory, const QString &ATable, const QString &AIdColumn,
    const QString &AUtcColumn, const QString &AErrorColumn, const QString &AStatusColumn, const QString &AMessage,
    bool AIsError, qint64 AEmailAccountRecordID);

} // namespace bcv
