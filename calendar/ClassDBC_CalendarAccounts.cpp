/*
 * Caches the rows of CAL_ACCOUNTS, gives typed access to their columns and builds live calendar
 * accounts from them. CreateDatabaseRecord defines the fields and stores their positions in the
 * controller's IDX_ members, which each record reads back through Columns(). Provider code
 * registers a creator per account kind, and CreateCalendarAccount looks it up and fills the new
 * object with credentials, colours and owner. Changes are made on a record, copied and handed to
 * the NotifyDBC methods, which take ownership of the copy. Colour columns and polling depend on
 * the version of the database tables.
 */
#include "calendar/ClassDBC_CalendarAccounts.h"

#include "datacache/DBC_Factory.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/text/TextRoutines.h"
#include "sql/driver/ServerTimeManager.h"

#include <QMap>

namespace bcv {

namespace {

const QString kTable = QStringLiteral("CAL_ACCOUNTS");
const QString kIdentity = QStringLiteral("CA_ID");
const QString kDeleted = QStringLiteral("CA_DELETED");

// The lock and the map are function-local statics, built on first use, so a registration that runs
// during static initialisation finds them ready. The map may be touched only while this lock is
// held.
std::mutex &CreatorsLock()
{
    static std::mutex lock;
    return lock;
}

QMap<int, TCalendarAccountCreator> &Creators()
{
    static QMap<int, TCalendarAccountCreator> creators;
    return creators;
}

// Lowers A to Z by adding 32, so "A" (65) becomes "a" (97), and leaves other letters such as "Ä"
// alone. The result therefore does not depend on a locale.
QString LowerAsciiLetters(const QString &AText)
{
    QString result = AText;
    for (QChar &c : result)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return result;
}

} // namespace

void RegisterCalendarAccountClass(TCalendarAccountType AType, TCalendarAccountCreator ACreator)
{
    std::lock_guard guard(CreatorsLock());
    // A second registration for the same kind replaces the first.
    Creators().insert(static_cast<int>(AType), std::move(ACreator));
}

// ---- Record

const TDBC_CalendarAccounts &TDBC_CalendarAccountRecord::Columns() const
{
    // The cast holds because CreateDatabaseRecord passes the controller itself as the parent; a
    // record with another parent must not use these accessors.
    return *static_cast<const TDBC_CalendarAccounts *>(FParentDBC);
}

std::unique_ptr<TSQL_Record> TDBC_CalendarAccountRecord::GetCopy() const
{
    return std::make_unique<TDBC_CalendarAccountRecord>(*this);
}

TCalendarAccountType TDBC_CalendarAccountRecord::GetCalendarAccountType() const
{
    const Variant value = GetValueByIndex(Columns().IDX_CA_TYPE);
    return value.IsNull() ? TCalendarAccountType::catUnknown
                          : TCalendarAccountTypeHelper::FromInt(GetIntegerOrZeroByIndex(Columns().IDX_CA_TYPE));
}

void TDBC_CalendarAccountRecord::SetCalendarAccountType(TCalendarAccountType AValue)
{
    SetValueByIndex(Columns().IDX_CA_TYPE, Variant(qint32(TCalendarAccountTypeHelper::ToInt(AValue))));
}

QString TDBC_CalendarAccountRecord::GetUrl() const
{
    return GetStringByIndex(Columns().IDX_CA_URL);
}

void TDBC_CalendarAccountRecord::SetUrl(const QString &AValue)
{
    SetValueByIndex(Columns().IDX_CA_URL, Variant(AValue));
}

QString TDBC_CalendarAccountRecord::GetLogin() const
{
    return GetStringByIndex(Columns().IDX_CA_LOGIN);
}

void TDBC_CalendarAccountRecord::SetLogin(const QString &AValue)
{
    SetValueByIndex(Columns().IDX_CA_LOGIN, Variant(AValue));
}

QString TDBC_CalendarAccountRecord::GetPassword() const
{
    // A negative index marks a column that the current layout lacks. Reading it then gives an
    // empty text and SetPassword does nothing; the owner and colour accessors follow the same
    // rule.
    return Columns().IDX_CA_PASSWORD < 0 ? QString() : GetStringByIndex(Columns().IDX_CA_PASSWORD);
}

void TDBC_CalendarAccountRecord::SetPassword(const QString &AValue)
{
    if (Columns().IDX_CA_PASSWORD >= 0)
        SetValueByIndex(Columns().IDX_CA_PASSWORD, Variant(AValue));
}

QString TDBC_CalendarAccountRecord::GetOwner() const
{
    const QString owner = Columns().IDX_CA_OWNER < 0 ? QString() : GetStringByIndex(Columns().IDX_CA_OWNER);
    // An account without a stored owner belongs to its login, so callers may get a name that is
    // not in CA_OWNER.
    return owner.isEmpty() ? GetLogin() : owner;
}

void TDBC_CalendarAccountRecord::SetOwner(const QString &AValue)
{
    if (Columns().IDX_CA_OWNER >= 0)
        SetValueByIndex(Columns().IDX_CA_OWNER, Variant(AValue));
}

QString TDBC_CalendarAccountRecord::GetSecurityTokens() const
{
    return GetStringByIndex(Columns().IDX_CA_SECURITY_TOKENS);
}

void TDBC_CalendarAccountRecord::SetSecurityTokens(const QString &AValue)
{
    SetValueByIndex(Columns().IDX_CA_SECURITY_TOKENS, Variant(AValue));
}

bool TDBC_CalendarAccountRecord::GetEnabled() const
{
    // NULL counts as disabled here, although the field's default is true.
    return GetBoolOrFalseByIndex(Columns().IDX_CA_ENABLED);
}

void TDBC_CalendarAccountRecord::SetEnabled(bool AValue)
{
    SetValueByIndex(Columns().IDX_CA_ENABLED, Variant(AValue));
}

TDateTime TDBC_CalendarAccountRecord::GetLastSyncedUtc() const
{
    return GetDateTimeOrZeroByIndex(Columns().IDX_CA_LAST_SYNCED_UTC);
}

void TDBC_CalendarAccountRecord::SetLastSyncedUtc(TDateTime AValue)
{
    SetValueByIndex(Columns().IDX_CA_LAST_SYNCED_UTC, Variant::FromDateTime(AValue));
}

bool TDBC_CalendarAccountRecord::GetLastSyncedError() const
{
    return GetBoolOrFalseByIndex(Columns().IDX_CA_LAST_SYNCED_ERROR);
}

void TDBC_CalendarAccountRecord::SetLastSyncedError(bool AValue)
{
    SetValueByIndex(Columns().IDX_CA_LAST_SYNCED_ERROR, Variant(AValue));
}

QString TDBC_CalendarAccountRecord::GetLastSyncedStatus() const
{
    return GetStringByIndex(Columns().IDX_CA_LAST_SYNCED_STATUS);
}

void TDBC_CalendarAccountRecord::SetLastSyncedStatus(const QString &AValue)
{
    SetValueByIndex(Columns().IDX_CA_LAST_SYNCED_STATUS, Variant(AValue));
}

QString TDBC_CalendarAccountRecord::GetCalendarColors() const
{
    // The colour columns are part of the layout only from kPollingTablesVersion on; with older
    // tables the colours read as empty and setting them has no effect.
    return Columns().IDX_CA_CALENDAR_COLORS < 0 ? QString() : GetStringByIndex(Columns().IDX_CA_CALENDAR_COLORS);
}

void TDBC_CalendarAccountRecord::SetCalendarColors(const QString &AValue)
{
    if (Columns().IDX_CA_CALENDAR_COLORS >= 0)
        SetValueByIndex(Columns().IDX_CA_CALENDAR_COLORS, Variant(AValue));
}

QString TDBC_CalendarAccountRecord::GetCalendarEventColors() const
{
    return Columns().IDX_CA_EVENT_COLORS < 0 ? QString() : GetStringByIndex(Columns().IDX_CA_EVENT_COLORS);
}

void TDBC_CalendarAccountRecord::SetCalendarEventColors(const QString &AValue)
{
    if (Columns().IDX_CA_EVENT_COLORS >= 0)
        SetValueByIndex(Columns().IDX_CA_EVENT_COLORS, Variant(AValue));
}

TEnabledOrDeletedStatus TDBC_CalendarAccountRecord::GetEnabledOrDeletedStatus() const
{
    return TEnabledOrDeletedStatusHelper::FromFlags(GetBoolOrFalseByIndex(Columns().IDX_CA_DELETED), GetEnabled());
}

QString TDBC_CalendarAccountRecord::GetCalendarName() const
{
    // Both values go into one arg call, so a "%1" inside the owner is not replaced in turn. A
    // Google account with the owner " Team " gives "Google calendar account for team".
    return QStringLiteral("%1 calendar account for %2")
        .arg(TCalendarAccountTypeHelper::AsString(GetCalendarAccountType()), LowerAsciiLetters(GetOwner().trimmed()));
}

QString TDBC_CalendarAccountRecord::GetLastSyncTimestampAsLocalString() const
{
    const Variant stored = GetValueByIndex(Columns().IDX_CA_LAST_SYNCED_UTC);
    if (stored.IsNull())
        return QString();
    TDateTime value = stored.ToDateTime();
    // Zero is what EnableCalendarAccount writes to forget the last sync; it is formatted without
    // the clock and zone shifts. Other values are stored on the server's clock, so the delta is
    // added first and the zone applied after it.
    if (value != 0) {
        if (TServerTimeManager *clock = FParentDBC->DBC_Factory()->ServerTimeManager())
            value += clock->GetServerTimeUtcDelta();
        value = TServerTimeManager::GetLocalTimeFromUTC(value);
    }
    // The value is local time by now; Qt::UTC keeps Qt from shifting it a second time.
    return DateTimeToQDateTime(value, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Builds the provider object for this record's kind, or returns null when no creator is registered
// for it. A registered creator has to return an object, since the result is used unchecked.
std::unique_ptr<TCalendarAccount> TDBC_CalendarAccountRecord::CreateCalendarAccount() const
{
    TCalendarAccountCreator creator;
    {
        // Only the look-up is locked: the creator is copied out and called afterwards, so it can
        // take its time or reach the registry itself without a deadlock.
        std::lock_guard guard(CreatorsLock());
        creator = Creators().value(static_cast<int>(GetCalendarAccountType()));
    }
    if (!creator)
        return nullptr;
    std::unique_ptr<TCalendarAccount> account = creator();
    account->InitCredentials({GetUrl(), GetLogin(), GetPassword(), GetSecurityTokens()});
    // The credentials were handed over just before, so false keeps InitCredentials from running
    // twice on the new object.
    CopyToCalendarAccount(*account, false);
    return account;
}

// Refreshes an existing account object from the record. Pass true for ACopyCredentials when the
// login data may have changed too; otherwise the object keeps the credentials it has.
void TDBC_CalendarAccountRecord::CopyToCalendarAccount(TCalendarAccount &ACalendarAccount, bool ACopyCredentials) const
{
    ACalendarAccount.IsEnabled = GetEnabled();
    LoadCalendarColors(ACalendarAccount.CalendarColors(), GetCalendarColors());
    LoadCalendarColors(ACalendarAccount.CalendarEventColors(), GetCalendarEventColors());
    ACalendarAccount.AccountOwner = GetOwner();
    ACalendarAccount.IdentityValue = GetIdentityValue();
    if (ACopyCredentials)
        ACalendarAccount.InitCredentials({GetUrl(), GetLogin(), GetPassword(), GetSecurityTokens()});
}

// Sends a copy, so the notification owns its record and the caller can go on using this one. The
// downcast is valid because GetCopy creates exactly this class.
void TDBC_CalendarAccountRecord::ForkUpdate(void *ABroadcaster) const
{
    std::unique_ptr<TSQL_Record> copy = GetCopy();
    TDBC_Record::NotifyDBC_Update(
        std::unique_ptr<TDBC_Record>(static_cast<TDBC_CalendarAccountRecord *>(copy.release())), ABroadcaster);
}

void TDBC_CalendarAccountRecord::UpdateSyncStatus(
    TDateTime AUtcTimeStamp, const QString &AMessage, bool AIsError, void *ABroadcaster)
{
    // Earlier modification marks are dropped first, so the update stands for the three sync
    // columns set below and not for unrelated edits. Calling it later would also drop the marks of
    // the new values.
    ResetModified();
    // The time is stored as given, so the caller passes UTC by the server's clock, the form that
    // GetLastSyncTimestampAsLocalString expects.
    SetLastSyncedUtc(AUtcTimeStamp);
    SetLastSyncedError(AIsError);
    SetLastSyncedStatus(TextToSingleLine(AMessage));
    ForkUpdate(ABroadcaster);
}

void TDBC_CalendarAccountRecord::SetFailAndNotify(void *ABroadcaster)
{
    SetLastSyncedError(true);
    SetLastSyncedStatus(QStringLiteral("Invalid login credentials"));
    TDateTime now = TServerTimeManager::GetLocalTimeNowUTC();
    // The delta is the local clock minus the server clock. With a local clock 5 minutes fast,
    // 10:05 is stored as 10:00, and the display method adds the 5 minutes back.
    if (TServerTimeManager *clock = FParentDBC->DBC_Factory()->ServerTimeManager())
        now -= clock->GetServerTimeUtcDelta();
    SetLastSyncedUtc(now);
    // The account is switched off along with the error; EnableCalendarAccount later turns it on
    // again and clears the error and its text.
    SetEnabled(false);
    ForkUpdate(ABroadcaster);
}

// ---- Controller

TDBC_CalendarAccounts::TDBC_CalendarAccounts(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etCalendarAccount, kTable, kIdentity, kDeleted)
{ }

void TDBC_CalendarAccounts::Clear()
{
    // The cached records go first, since they find their columns through the indexes that are
    // reset below.
    TDBC_CacheBase::Clear();
    std::lock_guard guard(FColumnsLock);
    for (int *index :
        {&IDX_CA_ID, &IDX_CA_URL, &IDX_CA_TYPE, &IDX_CA_LOGIN, &IDX_CA_PASSWORD, &IDX_CA_OWNER, &IDX_CA_SECURITY_TOKENS,
            &IDX_CA_ENABLED, &IDX_CA_DELETED, &IDX_CA_LAST_SYNCED_UTC, &IDX_CA_LAST_SYNCED_ERROR,
            &IDX_CA_LAST_SYNCED_STATUS, &IDX_CA_CALENDAR_COLORS, &IDX_CA_EVENT_COLORS, &IDX_CA_DBCMT_ID})
        *index = -1;
}

void TDBC_CalendarAccounts::Load()
{
    TDBC_CacheBase::Load();
    // Uses the same version limit as CreateDatabaseRecord does for CA_DBCMT_ID, so polling starts
    // only where that column is part of the layout.
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

// Builds an empty record with the table's layout. AddField receives the IDX_ members by reference,
// so the lock covers the whole build and keeps it apart from Clear and from a second build. A new
// column needs an entry here, an index and a place in Clear's list.
std::unique_ptr<TDBC_Record> TDBC_CalendarAccounts::CreateDatabaseRecord()
{
    std::lock_guard guard(FColumnsLock);
    auto record = std::make_unique<TDBC_CalendarAccountRecord>(
        this, kTable, kIdentity, 0, IDX_CA_ID, kDeleted, false, IDX_CA_DELETED, 15);
    const auto add = [&](const char *AName, TFieldType AType, const Variant &ADefault, int &AIndex) {
        record->AddField(QString::fromLatin1(AName), AType, ADefault, AIndex);
    };
    add("CA_TYPE", ftInteger, Variant::Null(), IDX_CA_TYPE);
    add("CA_URL", ftWideString, Variant::Null(), IDX_CA_URL);
    add("CA_LOGIN", ftWideString, Variant::Null(), IDX_CA_LOGIN);
    add("CA_SECURITY_TOKENS", ftWideString, Variant::Null(), IDX_CA_SECURITY_TOKENS);
    add("CA_ENABLED", ftBoolean, Variant(true), IDX_CA_ENABLED);
    add("CA_LAST_SYNCED_UTC", ftDateTime, Variant::Null(), IDX_CA_LAST_SYNCED_UTC);
    add("CA_LAST_SYNCED_ERROR", ftBoolean, Variant(false), IDX_CA_LAST_SYNCED_ERROR);
    add("CA_LAST_SYNCED_STATUS", ftWideString, Variant::Null(), IDX_CA_LAST_SYNCED_STATUS);
    add("CA_PASSWORD", ftWideString, Variant::Null(), IDX_CA_PASSWORD);
    add("CA_OWNER", ftWideString, Variant::Null(), IDX_CA_OWNER);
    // These columns must not be named for older tables, where the database does not have them;
    // their indexes then stay as they were.
    if (TablesVersionDB() >= kPollingTablesVersion) {
        add("CA_CALENDAR_COLORS", ftWideString, Variant::Null(), IDX_CA_CALENDAR_COLORS);
        add("CA_EVENT_COLORS", ftWideString, Variant::Null(), IDX_CA_EVENT_COLORS);
        add("CA_DBCMT_ID", ftLargeint, Variant::Null(), IDX_CA_DBCMT_ID);
        record->SetDbcmtGuidField(IDX_CA_DBCMT_ID);
    }
    return record;
}

QList<QPair<QString, int>> TDBC_CalendarAccounts::FillWithSupportedCalendars()
{
    QList<QPair<QString, int>> result;
    // Pairs each text with its stored number: "Google" with 1, "CalDAV" with 2 and "Office 365"
    // with 3. catUnknown is left out because it cannot be chosen.
    for (TCalendarAccountType type :
        {TCalendarAccountType::catGoogle, TCalendarAccountType::catCalDAV, TCalendarAccountType::catOffice365})
        result.append({TCalendarAccountTypeHelper::AsString(type), TCalendarAccountTypeHelper::ToInt(type)});
    return result;
}

IDBC_CacheRecord<TDBC_CalendarAccountRecord> TDBC_CalendarAccounts::GetRecordIntf(qint64 ACalendarAccountId) const
{
    // Blocks until the cache is loaded; otherwise an existing account could look missing during
    // start-up.
    WaitForLoadingToComplete();
    return GetRecordHolder<TDBC_CalendarAccountRecord>(ACalendarAccountId);
}

// Returns a table of record copies that the caller owns, so later changes in the cache do not show
// in it. The const_cast is there because Iterate and the table take a non-const controller.
std::unique_ptr<TSQL_Table> TDBC_CalendarAccounts::GetCalendarAccountList() const
{
    WaitForLoadingToComplete();
    auto *self = const_cast<TDBC_CalendarAccounts *>(this);
    auto table = std::make_unique<TDBC_Table>(self, kTable, kIdentity, kDeleted, QString(), 0);
    self->Iterate(true, [&](TSQL_Record *ARecord, bool &) { table->AddRecord(ARecord->GetCopy().release(), true); });
    return table;
}

// The common path of enabling, disabling and deleting: find the record, apply AChange, copy it and
// send the copy. An unknown id ends quietly with nothing written.
void TDBC_CalendarAccounts::ChangeAndWrite(
    void *ABroadcaster, qint64 AID, bool ADelete, const std::function<void(TDBC_CalendarAccountRecord &)> &AChange)
{
    std::unique_ptr<TSQL_Record> copy;
    {
        IDBC_CacheRecord<TDBC_CalendarAccountRecord> cached = GetRecordIntf(AID);
        if (!cached)
            return;
        // Runs while the holder is still held, so AChange should just set fields and must not
        // start a write itself.
        AChange(*cached.operator->());
        copy = cached->GetCopy();
    }
    // The holder is released first: the write merges into the cache under the table's lock.
    std::unique_ptr<TDBC_Record> record(static_cast<TDBC_CalendarAccountRecord *>(copy.release()));
    if (ADelete)
        TDBC_Record::NotifyDBC_Delete(std::move(record), ABroadcaster);
    else
        TDBC_Record::NotifyDBC_Update(std::move(record), ABroadcaster);
}

void TDBC_CalendarAccounts::EnableCalendarAccount(void *ABroadcaster, qint64 ACalendarAccountID)
{
    ChangeAndWrite(ABroadcaster, ACalendarAccountID, false, [](TDBC_CalendarAccountRecord &ARecord) {
        ARecord.ResetModified();
        ARecord.SetEnabled(true);
        // The old sync result is wiped so that the account starts afresh; DisableCalendarAccount
        // leaves it in place, and the last status stays readable.
        ARecord.SetLastSyncedUtc(0);
        ARecord.SetLastSyncedError(false);
        ARecord.SetLastSyncedStatus(QString());
    });
}

void TDBC_CalendarAccounts::DisableCalendarAccount(void *ABroadcaster, qint64 ACalendarAccountID)
{
    ChangeAndWrite(ABroadcaster, ACalendarAccountID, false, [](TDBC_CalendarAccountRecord &ARecord) {
        ARecord.ResetModified();
        ARecord.SetEnabled(false);
    });
}

void TDBC_CalendarAccounts::DeleteCalendarAccount(void *ABroadcaster, qint64 ACalendarAccountID)
{
    ChangeAndWrite(
        ABroadcaster, ACalendarAccountID, true, [](TDBC_CalendarAccountRecord &ARecord) { ARecord.ResetModified(); });
}

void TDBC_CalendarAccounts::DeleteCalendarAccounts(const TStdUniqueIdList &ACalendarAccountIDs, void *ABroadcaster)
{
    // Each id gets its own notification, and one that is not in the cache is skipped without
    // stopping the rest.
    ACalendarAccountIDs.ForEachKey([&](qint64 AID) { DeleteCalendarAccount(ABroadcaster, AID); });
}

} // namespace bcv
