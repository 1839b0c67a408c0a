// Send accounts: the cached controller of EE_SEND_EMAIL_ACCOUNTS and its row.
#pragma once

#include "mail/engine/ClassDBC_EmailAccountRecord.h"
#include "security/UserActionType.h"
#include "sql/rows/ClassSQL_Table.h"
#include "sql/session/SessionServices.h"

#include <QList>
#include <QPair>
#include <functional>
#include <memory>
#include <mutex>

namespace bcv {

// COLUMN(name, type, flags, from schema version, accessor kind, accessor); see datacache/RecordColumns.h.
// After the identity SEA_ID; the deleted flag keeps its place in the table's order.
#define BCV_SEND_EMAIL_ACCOUNT_COLUMNS(COLUMN)                                                                         \
    COLUMN(SEA_ACCOUNT_EMAIL, ftFixedWideChar, cfNull, 0, TextGet, EmailAddress)                                       \
    COLUMN(SEA_ACCOUNT_RECORD, ftWideString, cfNull, 0, None, )                                                        \
    COLUMN(SEA_ENABLED, ftBoolean, cfFalse, 0, None, )                                                                 \
    COLUMN(SEA_LAST_SEND_UTC, ftDateTime, cfNull, 0, None, )                                                           \
    COLUMN(SEA_LAST_SEND_ERROR, ftBoolean, cfFalse, 0, None, )                                                         \
    COLUMN(SEA_LAST_SEND_STATUS, ftWideString, cfNull, 0, TextGet, LastSendStatus)                                     \
    COLUMN(SEA_FROM_NAME, ftWideString, cfNull, 0, TextGet, FromName)                                                  \
    COLUMN(SEA_DBCMT_ID, ftLargeint, cfNull, 199, None, )                                                              \
    COLUMN(SEA_ACCOUNT_CREATED_TIMESTAMP_UTC, ftDateTime, cfNull, 199, None, )                                         \
    COLUMN(SEA_ACCOUNT_UPDATED_TIMESTAMP_UTC, ftDateTime, cfNull, 199, None, )

class TDBC_SendEmailAccounts;
class TDBC_UserActionRecord;
class TStdPooledThread;
class TStdUniqueIdList;

/// One send account. SEA_ACCOUNT_RECORD holds the settings text; SEA_ACCOUNT_EMAIL and SEA_ENABLED
/// follow the settings on every write.
class TDBC_SendEmailAccountRecord : public TDBC_EmailAccountRecord
{
public:
    using TDBC_EmailAccountRecord::TDBC_EmailAccountRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;
    /// Also the same enabled flag and from name.
    bool IsSame(const TSQL_Record &ADatabaseRecord) const override;
    /// Also no from name.
    void SetAllValuesToDefault() override;

    // GetEmailAddress, GetLastSendStatus, GetFromName.
    BCV_SEND_EMAIL_ACCOUNT_COLUMNS(BCV_COLUMN_ACCESSOR_DECL)
    /// Trimmed; Null when empty.
    void SetFromName(const QString &AFromName);
    /// "Name <address>" or the bare address; with AAppendStatus " *DELETED*" or " *DISABLED*" after it.
    QString GetFromText(bool AAppendStatus) const;
    /// "Outgoing email account #7: \"address\"" (lower case in the sentence form), "*DELETED* " in front
    /// of a deleted one when AShowDeleted; "New outgoing email account" for a row without id.
    static QString GetSendEmailAccountDescription(
        const TDBC_SendEmailAccountRecord *ARecord, bool APartOfSentence, bool AShowDeleted);
    /// The same for the cached account of the id.
    static QString GetSendEmailAccountDescription(
        TDBC_Factory &ADBC_Factory, bool APartOfSentence, bool AShowDeleted, qint64 ASendEmailAccountID);
    /// When the last send outcome was recorded, local, "YYYY-MM-DD HH:NN:SS"; empty when never.
    QString GetLastSendTimestampAsLocalString() const;

    using TDBC_Record::NotifyDBC_Delete;
    /// Marks the row deleted and writes it on the calling thread, then posts the audit record (103).
    void DeleteSendEmailAccount(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// The same for the cached account of the id; nothing for an unknown id.
    static void DeleteSendEmailAccount(TDBC_Factory &ADBC_Factory, qint64 ASendEmailAccountID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// The audit record of an action about the account (entity kind taeSendEmailAccount).
    static std::unique_ptr<TDBC_UserActionRecord> PrepareSendEmailAccountUserAction(TUserActionType AActionCode,
        const TDBC_SendEmailAccountRecord &ARecord, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex);

private:
    const TDBC_SendEmailAccounts &ColumnIndexes() const;
};

/// The whole table in memory (entity type etSendEmailAccount); loads nothing below schema 178 and polls
/// the change log from schema 199.
class TDBC_SendEmailAccounts : public TDBC_EmailAccounts
{
public:
    explicit TDBC_SendEmailAccounts(TDBC_Factory *ADBC_Factory);

    /// The cached row of the id with its table locked, or an empty holder for an unknown id.
    IDBC_CacheRecord<TDBC_SendEmailAccountRecord> GetRecordIntf(qint64 ASendEmailAccountID) const;
    using TAccountHandler = std::function<void(TDBC_SendEmailAccountRecord *ARecord, bool &AStop)>;
    /// Iterate over the cached accounts, typed.
    bool Iterate(bool AIsIteratorReadOnly, const TAccountHandler &AIterateHandler);
    /// Copies of the cached rows whose AllowedUsage holds, in cache order; the caller owns the table.
    std::unique_ptr<TSQL_Table> GetSendEmailAccountList(TEmailAccountUsage AEmailAccountUsage)
    {
        return GetAccountList(AEmailAccountUsage);
    }
    /// The from texts (with status) and ids of the accounts that can send, and of AIncludeEmailAccountID
    /// whatever its state, in cache order.
    QList<QPair<QString, qint64>> PopulateStrings(qint64 AIncludeEmailAccountID);

    int IDX_SEA_ID = -1, IDX_SEA_DELETED = -1;
    BCV_SEND_EMAIL_ACCOUNT_COLUMNS(BCV_COLUMN_INDEX)

protected:
    std::unique_ptr<TDBC_EmailAccountRecord> NewAccountRecord(int ATablesVersion) override;
    void ResetColumns() override;
};

/// Deleting several send accounts.
struct TDBC_SendEmailAccountRecordTable {
    /// DeleteSendEmailAccount for every cached account of the list: on AThread when given, else forked onto
    /// the controller's pool (with a copy of the list). Nothing for no list or an empty one.
    static void DeleteSendEmailAccounts(TDBC_Factory &ADBC_Factory, const TStdUniqueIdList *ASendEmailAccountIDs,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
};

} // namespace bcv
