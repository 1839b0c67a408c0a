// Receive accounts: the cached controller of EE_SYNC_EMAIL_ACCOUNTS and its row.
#pragma once

#include "foundation/containers/StdRecordDictionary.h"
#include "mail/engine/ClassDBC_EmailAccountRecord.h"
#include "sql/rows/ClassSQL_Table.h"
#include "sql/session/SessionServices.h"

#include <memory>
#include <mutex>

namespace bcv {

/// One receive account. EA_ACCOUNT_RECORD always holds the settings text; EA_ACCOUNT_EMAIL and
/// EA_ENABLED follow the settings on every write.
class TDBC_SyncedEmailAccountRecord : public TDBC_EmailAccountRecord
{
public:
    using TDBC_EmailAccountRecord::TDBC_EmailAccountRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;
    bool GetIsDeleted() const override;
    void SetIsDeleted(bool AValue) override;
    bool GetIsEnabled() const override;
    void SetIsEnabled(bool AValue) override;
    qint64 GetEmailAccountID() const override;
    void ClearError() override;
    /// Also the same enabled flag.
    bool IsSame(const TSQL_Record &ADatabaseRecord) const override;
    void AfterReadFields() override;
    void BeforeWrite() override;
    /// The settings' defaults and the row's own columns reset (id 0, not deleted, disabled, no status).
    void SetAllValuesToDefault();
    QString GetLastSyncStatus() const;

    /// "New synced email account" for id 0; else "Synced email account #N: \"address\"" (A to Z lowered),
    /// lower-case first with APartOfSentence, "*DELETED* " in front of a deleted row with AShowDeleted.
    QString GetSyncedEmailAccountDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// The cached row of the id described as above; an unknown id describes a new account.
    static QString GetSyncedEmailAccountDescription(
        TDBC_Factory *ADBC_Factory, bool APartOfSentence, bool AShowDeleted, qint64 ASyncedEmailAccountID);
    /// Sets only the deleted flag and writes it on the calling thread (the row stays, marked deleted);
    /// then posts audit 103 with ABroadcaster on AThread. A failing write raises and audits nothing.
    void DeleteSyncedEmailAccount(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// The cached row of the id deleted as above; an unknown id does nothing.
    static void DeleteSyncedEmailAccount(TDBC_Factory *ADBC_Factory, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread, qint64 ASyncedEmailAccountID);

protected:
    void SettingsChanged() override;

private:
    class TDBC_SyncedEmailAccounts &Controller() const;
};

/// The whole table in memory (entity type etSyncedEmailAccount); polls the change log above schema 197.
class TDBC_SyncedEmailAccounts : public TDBC_CacheBase
{
public:
    explicit TDBC_SyncedEmailAccounts(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    void Load() override;

    /// The cached row (holding the table's lock while the holder lives), or an empty holder.
    IDBC_CacheRecord<TDBC_SyncedEmailAccountRecord> GetRecordIntf(qint64 ASyncedEmailAccountID) const;
    /// Copies of the cached rows whose AllowedUsage holds, in cache order; the caller owns the table.
    std::unique_ptr<TSQL_Table> GetSyncedEmailAccountList(TEmailAccountUsage AEmailAccountUsage);
    /// Writes the account's last-run status straight to the database (server UTC now, the error flag and
    /// the message with white space compacted). Every error is swallowed.
    void UpdateAccountStatus(const QString &AMessage, bool AIsError, qint64 AEmailAccountRecordID);
    /// Deletes every cached row whose id is listed (DeleteSyncedEmailAccount): on AThread, or, without
    /// one, forked onto the controller's pool with a copy of the list. Nothing for an absent or empty list.
    static void DeleteSyncedEmailAccounts(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList *ASyncedEmailAccountIDs,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, TStdPooledThread *AThread, void *ABroadcaster);

    int IDX_EA_ID = -1, IDX_EA_DELETED = -1, IDX_EA_ACCOUNT_EMAIL = -1, IDX_EA_ACCOUNT_RECORD = -1, IDX_EA_ENABLED = -1,
        IDX_EA_LAST_SYNCED_UTC = -1, IDX_EA_LAST_SYNCED_ERROR = -1, IDX_EA_LAST_SYNCED_STATUS = -1,
        IDX_EA_DBCMT_ID = -1, IDX_EA_ACCOUNT_CREATED_TIMESTAMP_UTC = -1, IDX_EA_ACCOUNT_UPDATED_TIMESTAMP_UTC = -1;

private:
    std::mutex FColumnsLock;
};

} // namespace bcv
