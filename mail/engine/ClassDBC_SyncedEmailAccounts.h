// Receive accounts: the cached controller of EE_SYNC_EMAIL_ACCOUNTS and its row.
#pragma once

#include "foundation/containers/StdRecordDictionary.h"
#include "mail/engine/ClassDBC_EmailAccountRecord.h"
#include "sql/rows/ClassSQL_Table.h"
#include "sql/session/SessionServices.h"

#include <memory>
#include <mutex>

namespace bcv {

// COLUMN(name, type, flags, from schema version, accessor kind, accessor); see datacache/RecordColumns.h.
// After the identity EA_ID and the deleted flag EA_DELETED.
#define BCV_SYNCED_EMAIL_ACCOUNT_COLUMNS(COLUMN)                                                                       \
    COLUMN(EA_ACCOUNT_EMAIL, ftFixedWideChar, cfNull, 0, None, )                                                       \
    COLUMN(EA_ACCOUNT_RECORD, ftWideString, cfNull, 0, None, )                                                         \
    COLUMN(EA_ENABLED, ftBoolean, cfFalse, 0, None, )                                                                  \
    COLUMN(EA_LAST_SYNCED_UTC, ftDateTime, cfNull, 0, None, )                                                          \
    COLUMN(EA_LAST_SYNCED_ERROR, ftBoolean, cfFalse, 0, None, )                                                        \
    COLUMN(EA_LAST_SYNCED_STATUS, ftWideString, cfNull, 0, TextGet, LastSyncStatus)                                    \
    COLUMN(EA_DBCMT_ID, ftLargeint, cfNull, 198, None, )                                                               \
    COLUMN(EA_ACCOUNT_CREATED_TIMESTAMP_UTC, ftDateTime, cfNull, 198, None, )                                          \
    COLUMN(EA_ACCOUNT_UPDATED_TIMESTAMP_UTC, ftDateTime, cfNull, 198, None, )

class TDBC_SyncedEmailAccounts;

/// One receive account. EA_ACCOUNT_RECORD always holds the settings text; EA_ACCOUNT_EMAIL and
/// EA_ENABLED follow the settings on every write.
class TDBC_SyncedEmailAccountRecord : public TDBC_EmailAccountRecord
{
public:
    using TDBC_EmailAccountRecord::TDBC_EmailAccountRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;
    /// Also the same enabled flag.
    bool IsSame(const TSQL_Record &ADatabaseRecord) const override;
    // GetLastSyncStatus.
    BCV_SYNCED_EMAIL_ACCOUNT_COLUMNS(BCV_COLUMN_ACCESSOR_DECL)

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

private:
    const TDBC_SyncedEmailAccounts &ColumnIndexes() const;
};

/// The whole table in memory (entity type etSyncedEmailAccount); polls the change log from schema 198.
class TDBC_SyncedEmailAccounts : public TDBC_EmailAccounts
{
public:
    explicit TDBC_SyncedEmailAccounts(TDBC_Factory *ADBC_Factory);

    /// The cached row (holding the table's lock while the holder lives), or an empty holder.
    IDBC_CacheRecord<TDBC_SyncedEmailAccountRecord> GetRecordIntf(qint64 ASyncedEmailAccountID) const;
    /// Copies of the cached rows whose AllowedUsage holds, in cache order; the caller owns the table.
    std::unique_ptr<TSQL_Table> GetSyncedEmailAccountList(TEmailAccountUsage AEmailAccountUsage)
    {
        return GetAccountList(AEmailAccountUsage);
    }
    /// Deletes every cached row whose id is listed (DeleteSyncedEmailAccount): on AThread, or, without
    /// one, forked onto the controller's pool with a copy of the list. Nothing for an absent or empty list.
    static void DeleteSyncedEmailAccounts(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList *ASyncedEmailAccountIDs,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, TStdPooledThread *AThread, void *ABroadcaster);

    int IDX_EA_ID = -1, IDX_EA_DELETED = -1;
    BCV_SYNCED_EMAIL_ACCOUNT_COLUMNS(BCV_COLUMN_INDEX)

protected:
    std::unique_ptr<TDBC_EmailAccountRecord> NewAccountRecord(int ATablesVersion) override;
    void ResetColumns() override;
};

} // namespace bcv
