// The calendar accounts table (CAL_ACCOUNTS): the cached controller, the account row with its typed
// fields, and the way from a row to a live account object of its provider.
#pragma once

#include "calendar/ClassCalendarAccount.h"
#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/ClassEnabledOrDeletedStatus.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

namespace bcv {

class TDBC_CalendarAccounts;
class TStdUniqueIdList;

/// Makes the account object of one provider; registered per account type at start-up.
using TCalendarAccountCreator = std::function<std::unique_ptr<TCalendarAccount>()>;
/// Registers the creator of the type's account objects. Start-up, before any factory exists.
void RegisterCalendarAccountClass(TCalendarAccountType AType, TCalendarAccountCreator ACreator);

/// One account row. Getters read the cached values; setters mark the field modified and write nothing.
class TDBC_CalendarAccountRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;

    /// Null or a value outside 0..3 reads catUnknown.
    TCalendarAccountType GetCalendarAccountType() const;
    void SetCalendarAccountType(TCalendarAccountType AValue);
    QString GetUrl() const;
    void SetUrl(const QString &AValue);
    /// The enciphered text as stored.
    QString GetLogin() const;
    void SetLogin(const QString &AValue);
    /// The enciphered text as stored; empty without the column.
    QString GetPassword() const;
    void SetPassword(const QString &AValue);
    /// CA_OWNER, or the stored login text when that is empty or absent.
    QString GetOwner() const;
    void SetOwner(const QString &AValue);
    QString GetSecurityTokens() const;
    void SetSecurityTokens(const QString &AValue);
    bool GetEnabled() const;
    void SetEnabled(bool AValue);
    TDateTime GetLastSyncedUtc() const;
    /// 0 is stored as 0, not as Null.
    void SetLastSyncedUtc(TDateTime AValue);
    bool GetLastSyncedError() const;
    void SetLastSyncedError(bool AValue);
    QString GetLastSyncedStatus() const;
    /// An empty text is stored as an empty text.
    void SetLastSyncedStatus(const QString &AValue);
    /// Empty without the column (schema 189 and below); writes are ignored then.
    QString GetCalendarColors() const;
    void SetCalendarColors(const QString &AValue);
    QString GetCalendarEventColors() const;
    void SetCalendarEventColors(const QString &AValue);
    TEnabledOrDeletedStatus GetEnabledOrDeletedStatus() const;
    /// "CalDAV calendar account for jane doe".
    QString GetCalendarName() const;
    /// "" for Null, else "yyyy-mm-dd hh:nn:ss" of the stored time plus the server-time delta in the
    /// workstation's zone (a stored 0 is not converted).
    QString GetLastSyncTimestampAsLocalString() const;

    /// The provider's account object for the row, owned by the caller; none for an unknown type or a
    /// type whose provider is not registered.
    std::unique_ptr<TCalendarAccount> CreateCalendarAccount() const;
    void CopyToCalendarAccount(TCalendarAccount &ACalendarAccount, bool ACopyCredentials) const;
    /// Stores the outcome of a synchronisation round; the write runs on the controller's pool.
    void UpdateSyncStatus(TDateTime AUtcTimeStamp, const QString &AMessage, bool AIsError, void *ABroadcaster);
    /// Records a failed sign-in ("Invalid login credentials") and disables the account.
    void SetFailAndNotify(void *ABroadcaster);

private:
    const TDBC_CalendarAccounts &Columns() const;
    /// Hands a copy of the row to a write on the controller's pool.
    void ForkUpdate(void *ABroadcaster) const;
};

/// One per factory. Load, Clear: the factory's thread; look-ups any thread (each waits for the load).
class TDBC_CalendarAccounts : public TDBC_CacheBase
{
public:
    static constexpr int kPollingTablesVersion = 190;

    explicit TDBC_CalendarAccounts(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    /// The three supported kinds with their ordinals: Google, CalDAV, Office 365.
    static QList<QPair<QString, int>> FillWithSupportedCalendars();
    IDBC_CacheRecord<TDBC_CalendarAccountRecord> GetRecordIntf(qint64 ACalendarAccountId) const;
    /// A copy of every cached row, deleted ones too, owned by the caller.
    std::unique_ptr<TSQL_Table> GetCalendarAccountList() const;
    /// Enables the account and forgets its last synchronisation; nothing for an id not cached.
    void EnableCalendarAccount(void *ABroadcaster, qint64 ACalendarAccountID);
    void DisableCalendarAccount(void *ABroadcaster, qint64 ACalendarAccountID);
    void DeleteCalendarAccount(void *ABroadcaster, qint64 ACalendarAccountID);
    void DeleteCalendarAccounts(const TStdUniqueIdList &ACalendarAccountIDs, void *ABroadcaster);

    int IDX_CA_ID = -1;
    int IDX_CA_URL = -1;
    int IDX_CA_TYPE = -1;
    int IDX_CA_LOGIN = -1;
    int IDX_CA_PASSWORD = -1;
    int IDX_CA_OWNER = -1;
    int IDX_CA_SECURITY_TOKENS = -1;
    int IDX_CA_ENABLED = -1;
    int IDX_CA_DELETED = -1;
    int IDX_CA_LAST_SYNCED_UTC = -1;
    int IDX_CA_LAST_SYNCED_ERROR = -1;
    int IDX_CA_LAST_SYNCED_STATUS = -1;
    int IDX_CA_CALENDAR_COLORS = -1;
    int IDX_CA_EVENT_COLORS = -1;
    int IDX_CA_DBCMT_ID = -1;

private:
    /// Changes the cached row of the id and writes a copy of it; nothing for an id not cached.
    void ChangeAndWrite(
        void *ABroadcaster, qint64 AID, bool ADelete, const std::function<void(TDBC_CalendarAccountRecord &)> &AChange);

    std::mutex FColumnsLock;
};

} // namespace bcv
