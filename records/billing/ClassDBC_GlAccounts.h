// Billing accounts (GL_ACCOUNTS): the cached controller with its look-ups by name, QuickBooks list id and
// office, and the account row with its checks, description texts and audited writes.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/ClassGlAccountType.h"
#include "foundation/threads/CurrencyRoutines.h"
#include "sql/session/SessionServices.h"

#include <functional>
#include <mutex>

namespace bcv {

class TStdPooledThread;

/// The key two account names are compared by: characters of code 32 and below cut from both ends and
/// a to z in capitals (no other letter changes case). Pure.
QString GlAccountNameKey(const QString &AName);

/// One account. Names, billing descriptions and list ids are stored trimmed, an empty one as Null. Checks
/// answer False for a deleted account. Writes run on the calling thread and post their audit record after
/// the write; a failed write posts nothing. One thread at a time.
class TDBC_GlAccountRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;
    std::unique_ptr<TSQL_Record> GetCopy() const override;
    /// An invoiceable expense account with rate 0, no user, office or parent; every field modified.
    void SetAllValuesToDefault() override;

    qint64 GetAccountID() const { return GetIdentityValue(); }
    QString GetAccountName() const;
    void SetAccountName(const QString &AValue);
    /// Raises "Variant is not of type currency in GetVarNullOrZeroCurrency: VarType=…" for a stored value
    /// that is no amount.
    Currency GetRate() const;
    void SetRate(Currency AValue);
    /// The stored code as it stands (Null 0).
    qint32 GetAccountType() const;
    void SetAccountType(qint32 AValue);
    bool GetIsInvoiceable() const;
    void SetIsInvoiceable(bool AValue);
    qint64 GetUserID() const;
    void SetUserID(qint64 AValue);
    qint64 GetOfficeID_() const;
    void SetOfficeID_(qint64 AValue);
    qint64 GetParentID() const;
    void SetParentID(qint64 AValue);
    QString GetBillingDescription() const;
    void SetBillingDescription(const QString &AValue);
    QString GetQuickBooksListID() const;
    void SetQuickBooksListID(const QString &AValue);
    /// 0 below schema 181, where the setter changes nothing.
    qint32 GetBillingCategory() const;
    void SetBillingCategory(qint32 AValue);
    TDateTime GetCreatedServerTimestampUTC() const;
    TDateTime GetUpdatedServerTimestampUTC() const;

    bool CanRename() const;
    /// An office's own account may always be deleted.
    bool CanDelete() const;
    bool CanChangeCost() const;
    bool CanChangeInvoiceable() const;
    bool CanChangeType() const;

    /// Raises "Expenses cannot be negative", "Income cannot be negative", "Credits cannot be positive",
    /// "Work time value cannot be negative" for an amount of the wrong sign, and "Unknown account type: N"
    /// for a code that is no type. Invoice-wizard and QuickBooks accounts take any amount.
    void ValidateAmountForInvoice(Currency AValue) const;
    /// Whether the account may be used for the user and office; 0 for either ignores that condition.
    bool AppliesTo(qint64 AUserID, qint64 AOfficeID) const;
    /// Whether a live sibling (or child of a top account) of the same name has the office.
    bool HasChildAccountWithOffice(qint64 AOfficeID) const;
    bool HasQuickBooksSyncInfo() const;
    /// Marks the account synced in the given direction at the time; writes nothing.
    void SetQuickBooksSyncDirection(qint32 ASyncDirection, TDateTime AUpdatedDateTimeUTC);

    /// "Invoiceable income account #12: \"Bookkeeping\" with the default rate of $150.00" with the user and
    /// office it is assigned to; "new account" for id 0; "*DELETED* " in front when asked.
    QString GetAccountDescription(bool APartOfSentence, bool AShowDeleted) const;
    QString GetAccountDescription(Currency ARate, bool APartOfSentence, bool AShowDeleted) const;
    /// From the cache; "account #N" for an id it does not know. The descriptor of etGlAccount.
    static QString GetAccountDescription(
        TDBC_Factory *ADBC_Factory, qint64 AGlAccountID, bool APartOfSentence, bool AShowDeleted);
    static QString GetAccountDescription(
        TDBC_Factory *ADBC_Factory, qint64 AGlAccountID, Currency ARate, bool APartOfSentence, bool AShowDeleted);

    /// Inserts this row as a new, never-synced account (audit 101).
    void CreateNewAccount(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Inserts a copy of this account for the office under the top parent and answers its id.
    qint64 CreateChildAccountWithOffice(qint64 AOfficeID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    /// Writes the modified fields (audit 102 with the extra text).
    void UpdateAccount(const QString &AExtraAction, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    /// Returns a synced account to the never-synced state; nothing for one without sync info.
    void DeleteQuickBooksSyncInfo(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);

private:
    void ClearQuickBooksSyncInfo();
    void PostAction(int AActionCode, const QString &AExtraAction, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread) const;
};

/// One per factory; the whole table in memory, following the change log from schema 196. Load, Clear: the
/// factory's thread; look-ups any thread. Look-ups by name and list id skip deleted accounts and walk the
/// cache in its order (the first match wins); handlers run with the table locked.
class TDBC_GlAccounts : public TDBC_CacheBase
{
public:
    using TIterateHandler = std::function<void(TDBC_GlAccountRecord *ARecord, bool &AStop)>;

    explicit TDBC_GlAccounts(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    /// Waits for the load; empty for an unknown id.
    IDBC_CacheRecord<TDBC_GlAccountRecord> GetRecordIntf(qint64 AAccountID) const;
    /// By name key, type (-1 any) and office (negative any, 0 none); an office above 0 without a match
    /// falls back to an office-less account.
    IDBC_CacheRecord<TDBC_GlAccountRecord> GetRecordIntfByAccountName(
        const QString &AAccountName, TGlAccountType AAccountType, qint64 AOfficeID);
    /// The exact list id (case and blanks count).
    IDBC_CacheRecord<TDBC_GlAccountRecord> GetRecordIntfByQuickBooksListId(const QString &AQuickBooksListID);
    /// Whether a live account other than ASkipAccountID (0 none) in the office (negative any) has the name.
    bool AccountExists(const QString &AAccountName, qint64 AOfficeID, qint64 ASkipAccountID);
    /// Every cached row, deleted ones included; True when the handler stopped the walk.
    bool Iterate(const TIterateHandler &AIterateHandler);
    /// Clears the QuickBooks sync of every live account of the office.
    void DeleteSyncInfoForOffice(qint64 AOfficeID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);

    int IDX_A_ID = -1;
    int IDX_A_NAME = -1;
    int IDX_A_COST = -1;
    int IDX_A_TYPE = -1;
    int IDX_A_INVOICEABLE = -1;
    int IDX_A_QUICKBOOKS_LIST_ID = -1;
    int IDX_A_DELETED = -1;
    int IDX_A_QUICKBOOKS_SYNC_STATUS = -1;
    int IDX_A_QUICKBOOKS_SYNC_DIRECTION = -1;
    int IDX_A_QUICKBOOKS_SYNC_TIMESTAMP_UTC = -1;
    int IDX_A_USER_ID = -1;
    int IDX_CO_ID = -1;
    int IDX_A_CREATED_TIMESTAMP_UTC = -1;
    int IDX_A_UPDATED_TIMESTAMP_UTC = -1;
    int IDX_A_BILLING_DESCRIPTION = -1;
    int IDX_PARENT_ID = -1;
    int IDX_A_BILLING_CATEGORY = -1;
    int IDX_A_DBCMT_ID = -1;

private:
    IDBC_CacheRecord<TDBC_GlAccountRecord> FindFirst(const std::function<bool(TDBC_GlAccountRecord &)> &AMatch);

    std::mutex FColumnsLock;
};

} // namespace bcv
