/*
 * Holds the ledger accounts as cached records and finds, describes, checks and changes them. The
 * controller builds records whose column positions it keeps in its own IDX_ members, and the
 * record accessors read those positions back through FParentDBC, so a record depends on its
 * controller. Lookups walk the cache under its lock and compare names through GlAccountNameKey.
 * Changes go from the record through a notifying insert or update and then to PostAction, which
 * logs what was done. Columns that came with later schema versions are added only when the
 * database has them.
 */
#include "records/billing/ClassDBC_GlAccounts.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DescriptionTexts.h"
#include "foundation/core/Exception.h"
#include "foundation/text/StdStringCutter.h"
#include "foundation/text/TextRoutines.h"
#include "records/offices/ClassDBC_Offices.h"
#include "security/DBC_UserActionRecord.h"
#include "security/UserActionUsers.h"

namespace bcv {

namespace {

const QString kTable = QStringLiteral("GL_ACCOUNTS");
// First schema version whose accounts get the A_BILLING_CATEGORY column.
constexpr int kBillingCategoryVersion = 181;
// First schema version whose accounts get the A_DBCMT_ID column; polling is started from this
// version on.
constexpr int kPollingVersion = 196;

// The cast is unchecked and holds because account records are created with a TDBC_GlAccounts as
// their parent.
const TDBC_GlAccounts &Accounts(const TDBC_Base *AParent)
{
    return *static_cast<const TDBC_GlAccounts *>(AParent);
}

// Blank text is stored as null, so a text column has one form of "no value" whether the user typed
// nothing or only spaces.
Variant TrimmedOrNull(const QString &AValue)
{
    const QString text = Trim(AValue);
    return text.isEmpty() ? Variant::Null() : Variant(text);
}

QString Pick(bool APartOfSentence, const char *ALower, const char *AUpper)
{
    return QString::fromLatin1(APartOfSentence ? ALower : AUpper);
}

} // namespace

// Builds the form in which account names are compared. Characters up to code 32 are cut from both
// ends and only a to z are raised, so the result does not depend on the locale: " Café" with a
// trailing tab becomes "CAFé", and "CAFÉ" therefore stays a different name.
QString GlAccountNameKey(const QString &AName)
{
    qsizetype first = 0;
    qsizetype last = AName.size();
    while (first < last && AName[first].unicode() <= 32)
        ++first;
    while (last > first && AName[last - 1].unicode() <= 32)
        --last;
    QString key = AName.mid(first, last - first);
    for (QChar &c : key)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return key;
}

// ---- Record

std::unique_ptr<TSQL_Record> TDBC_GlAccountRecord::GetCopy() const
{
    return std::make_unique<TDBC_GlAccountRecord>(*this);
}

// A new account is an invoiceable expense at rate zero, with user and office 0, which AppliesTo
// reads as no restriction. The column positions must already be set, so this may run only after
// the fields are added.
void TDBC_GlAccountRecord::SetAllValuesToDefault()
{
    const TDBC_GlAccounts &a = Accounts(FParentDBC);
    SetValueByIndex(a.IDX_A_ID, Variant(qint64(0)));
    SetValueByIndex(a.IDX_A_NAME, Variant::Null());
    SetValueByIndex(a.IDX_A_COST, Variant(Currency()));
    SetValueByIndex(a.IDX_A_TYPE, Variant(qint32(atExpense)));
    SetValueByIndex(a.IDX_A_INVOICEABLE, Variant(true));
    SetValueByIndex(a.IDX_A_QUICKBOOKS_LIST_ID, Variant::Null());
    SetValueByIndex(a.IDX_A_DELETED, Variant(false));
    SetValueByIndex(a.IDX_A_QUICKBOOKS_SYNC_STATUS, Variant(false));
    SetValueByIndex(a.IDX_A_QUICKBOOKS_SYNC_DIRECTION, Variant(qint32(0)));
    SetValueByIndex(a.IDX_A_QUICKBOOKS_SYNC_TIMESTAMP_UTC, Variant::Null());
    SetValueByIndex(a.IDX_A_USER_ID, Variant(qint64(0)));
    SetValueByIndex(a.IDX_CO_ID, Variant(qint64(0)));
    SetValueByIndex(a.IDX_A_CREATED_TIMESTAMP_UTC, Variant::Null());
    SetValueByIndex(a.IDX_A_UPDATED_TIMESTAMP_UTC, Variant::Null());
    SetValueByIndex(a.IDX_A_BILLING_DESCRIPTION, Variant::Null());
    SetValueByIndex(a.IDX_PARENT_ID, Variant::Null());
    // The position is negative on a schema older than kBillingCategoryVersion, where the field
    // does not exist.
    if (a.IDX_A_BILLING_CATEGORY >= 0)
        SetValueByIndex(a.IDX_A_BILLING_CATEGORY, Variant(qint64(0)));
}

QString TDBC_GlAccountRecord::GetAccountName() const
{
    return GetStringByIndex(Accounts(FParentDBC).IDX_A_NAME);
}

void TDBC_GlAccountRecord::SetAccountName(const QString &AValue)
{
    SetValueByIndex(Accounts(FParentDBC).IDX_A_NAME, TrimmedOrNull(AValue));
}

Currency TDBC_GlAccountRecord::GetRate() const
{
    return GetMoneyByIndex(Accounts(FParentDBC).IDX_A_COST);
}

void TDBC_GlAccountRecord::SetRate(Currency AValue)
{
    SetMoneyByIndex(Accounts(FParentDBC).IDX_A_COST, AValue);
}

qint32 TDBC_GlAccountRecord::GetAccountType() const
{
    return GetIntegerOrZeroByIndex(Accounts(FParentDBC).IDX_A_TYPE);
}

void TDBC_GlAccountRecord::SetAccountType(qint32 AValue)
{
    SetValueByIndex(Accounts(FParentDBC).IDX_A_TYPE, Variant(AValue));
}

bool TDBC_GlAccountRecord::GetIsInvoiceable() const
{
    return GetBoolOrFalseByIndex(Accounts(FParentDBC).IDX_A_INVOICEABLE);
}

void TDBC_GlAccountRecord::SetIsInvoiceable(bool AValue)
{
    SetValueByIndex(Accounts(FParentDBC).IDX_A_INVOICEABLE, Variant(AValue));
}

qint64 TDBC_GlAccountRecord::GetUserID() const
{
    return GetIdOrZeroByIndex(Accounts(FParentDBC).IDX_A_USER_ID);
}

void TDBC_GlAccountRecord::SetUserID(qint64 AValue)
{
    SetValueByIndex(Accounts(FParentDBC).IDX_A_USER_ID, Variant(AValue));
}

qint64 TDBC_GlAccountRecord::GetOfficeID_() const
{
    return GetIdOrZeroByIndex(Accounts(FParentDBC).IDX_CO_ID);
}

void TDBC_GlAccountRecord::SetOfficeID_(qint64 AValue)
{
    SetValueByIndex(Accounts(FParentDBC).IDX_CO_ID, Variant(AValue));
}

qint64 TDBC_GlAccountRecord::GetParentID() const
{
    return GetIdOrZeroByIndex(Accounts(FParentDBC).IDX_PARENT_ID);
}

// A parent of 0 is written as 0, while the default is null; GetParentID returns 0 for both, so
// test through it and not for null.
void TDBC_GlAccountRecord::SetParentID(qint64 AValue)
{
    SetValueByIndex(Accounts(FParentDBC).IDX_PARENT_ID, Variant(AValue));
}

QString TDBC_GlAccountRecord::GetBillingDescription() const
{
    return GetStringByIndex(Accounts(FParentDBC).IDX_A_BILLING_DESCRIPTION);
}

void TDBC_GlAccountRecord::SetBillingDescription(const QString &AValue)
{
    SetValueByIndex(Accounts(FParentDBC).IDX_A_BILLING_DESCRIPTION, TrimmedOrNull(AValue));
}

QString TDBC_GlAccountRecord::GetQuickBooksListID() const
{
    return GetStringByIndex(Accounts(FParentDBC).IDX_A_QUICKBOOKS_LIST_ID);
}

void TDBC_GlAccountRecord::SetQuickBooksListID(const QString &AValue)
{
    SetValueByIndex(Accounts(FParentDBC).IDX_A_QUICKBOOKS_LIST_ID, TrimmedOrNull(AValue));
}

// Returns 0 when the schema has no such column, the same answer as for an account without a
// category.
qint32 TDBC_GlAccountRecord::GetBillingCategory() const
{
    const int index = Accounts(FParentDBC).IDX_A_BILLING_CATEGORY;
    return index < 0 ? 0 : GetIntegerOrZeroByIndex(index);
}

// On a schema without the column the value is dropped silently, so callers need no version check.
// The column is a large integer, hence the widening.
void TDBC_GlAccountRecord::SetBillingCategory(qint32 AValue)
{
    const int index = Accounts(FParentDBC).IDX_A_BILLING_CATEGORY;
    if (index >= 0)
        SetValueByIndex(index, Variant(qint64(AValue)));
}

TDateTime TDBC_GlAccountRecord::GetCreatedServerTimestampUTC() const
{
    return GetDateTimeOrZeroByIndex(Accounts(FParentDBC).IDX_A_CREATED_TIMESTAMP_UTC);
}

TDateTime TDBC_GlAccountRecord::GetUpdatedServerTimestampUTC() const
{
    return GetDateTimeOrZeroByIndex(Accounts(FParentDBC).IDX_A_UPDATED_TIMESTAMP_UTC);
}

// A deleted account refuses every change these Can methods cover; for a live one the type helper
// decides.
bool TDBC_GlAccountRecord::CanRename() const
{
    return !GetDeletedValue() && TGlAccountTypeHelper::CanRename(TGlAccountTypeHelper::FromInt(GetAccountType()));
}

bool TDBC_GlAccountRecord::CanDelete() const
{
    // The office is passed too, so the answer can differ between a shared account and one bound to
    // an office.
    return !GetDeletedValue()
        && TGlAccountTypeHelper::CanDelete(TGlAccountTypeHelper::FromInt(GetAccountType()), GetOfficeID_());
}

bool TDBC_GlAccountRecord::CanChangeCost() const
{
    return !GetDeletedValue() && TGlAccountTypeHelper::CanChangeCost(TGlAccountTypeHelper::FromInt(GetAccountType()));
}

bool TDBC_GlAccountRecord::CanChangeInvoiceable() const
{
    return !GetDeletedValue()
        && TGlAccountTypeHelper::CanChangeInvoiceable(TGlAccountTypeHelper::FromInt(GetAccountType()));
}

// Unlike its neighbours this does not ask the type helper: a live account of any type may be given
// another.
bool TDBC_GlAccountRecord::CanChangeType() const
{
    return !GetDeletedValue();
}

void TDBC_GlAccountRecord::ValidateAmountForInvoice(Currency AValue) const
{
    // The raw number is kept for the error text, since the enum value would no longer show what
    // the row holds.
    const qint32 code = GetAccountType();
    const Currency zero;
    switch (TGlAccountTypeHelper::FromInt(code)) {
    case atExpense:
        if (AValue < zero)
            throw Exception(QStringLiteral("Expenses cannot be negative"));
        return;
    case atIncome:
        if (AValue < zero)
            throw Exception(QStringLiteral("Income cannot be negative"));
        return;
    case atNegativeIncome:
        if (AValue > zero)
            throw Exception(QStringLiteral("Credits cannot be positive"));
        return;
    case atWorkTime:
        if (AValue < zero)
            throw Exception(QStringLiteral("Work time value cannot be negative"));
        return;
    case atInvoiceWizard:
    case atQuickBooks: // items of the QuickBooks link carry its own signs
        return;
    // Leaves the switch for the throw below. The switch has no default label, so a type added to
    // the enum also ends there until it gets its own case.
    case atUnknown:
        break;
    }
    throw Exception(QStringLiteral("Unknown account type: %1").arg(code));
}

// Tells whether the account may be offered for a user and office. A 0 on either side means "not
// restricted" and matches: an account of user 7 with office 0 applies to user 7 in every office
// and to a query with user 0, but not to user 8.
bool TDBC_GlAccountRecord::AppliesTo(qint64 AUserID, qint64 AOfficeID) const
{
    if (GetDeletedValue())
        return false;
    const qint64 user = GetUserID();
    if (user > 0 && AUserID > 0 && user != AUserID)
        return false;
    const qint64 office = GetOfficeID_();
    // The offices are compared only when both are set; otherwise the account applies, the user
    // having passed above.
    if (office > 0 && AOfficeID > 0)
        return office == AOfficeID;
    return true;
}

// Looks for another live account of the same family that has this office and the same name. Office
// 0 means no office, so the answer is false at once.
bool TDBC_GlAccountRecord::HasChildAccountWithOffice(qint64 AOfficeID) const
{
    if (AOfficeID == 0)
        return false;
    const qint64 self = GetAccountID();
    // The family is named by its top account. For account 12 with parent 5 it is 5, so siblings
    // are searched; for account 5 itself it is 5 too, so its children are.
    const qint64 family = GetParentID() != 0 ? GetParentID() : self;
    const QString key = GlAccountNameKey(GetAccountName());
    auto *accounts = static_cast<TDBC_GlAccounts *>(FParentDBC);
    return accounts->Iterate([&](TDBC_GlAccountRecord *AAccount, bool &AStop) {
        // The flag is both the match and the stop signal, so the walk ends at the first hit and
        // its result becomes the answer.
        AStop = !AAccount->GetDeletedValue() && AAccount->GetParentID() == family && AAccount->GetAccountID() != self
            && AAccount->GetOfficeID_() == AOfficeID && GlAccountNameKey(AAccount->GetAccountName()) == key;
    });
}

// One field away from its cleared state is enough, so a partly filled link still counts and can be
// cleared. The four tests mirror the values ClearQuickBooksSyncInfo sets; a new sync column has to
// be added to both.
bool TDBC_GlAccountRecord::HasQuickBooksSyncInfo() const
{
    const TDBC_GlAccounts &a = Accounts(FParentDBC);
    return !GetStringByIndex(a.IDX_A_QUICKBOOKS_LIST_ID).isEmpty()
        || GetBoolOrFalseByIndex(a.IDX_A_QUICKBOOKS_SYNC_STATUS)
        || GetIntegerOrZeroByIndex(a.IDX_A_QUICKBOOKS_SYNC_DIRECTION) != 0
        || GetDateTimeOrZeroByIndex(a.IDX_A_QUICKBOOKS_SYNC_TIMESTAMP_UTC) != 0;
}

// Marks the account as synchronised and keeps the list id as it is. The change stays in this
// record until it is written.
void TDBC_GlAccountRecord::SetQuickBooksSyncDirection(qint32 ASyncDirection, TDateTime AUpdatedDateTimeUTC)
{
    const TDBC_GlAccounts &a = Accounts(FParentDBC);
    SetValueByIndex(a.IDX_A_QUICKBOOKS_SYNC_STATUS, Variant(true));
    SetValueByIndex(a.IDX_A_QUICKBOOKS_SYNC_DIRECTION, Variant(ASyncDirection));
    SetDateTimeOrZeroByIndex(a.IDX_A_QUICKBOOKS_SYNC_TIMESTAMP_UTC, AUpdatedDateTimeUTC);
}

// Puts the four sync fields back to their defaults in memory only, after which
// HasQuickBooksSyncInfo returns false. Writing the row is up to the caller.
void TDBC_GlAccountRecord::ClearQuickBooksSyncInfo()
{
    const TDBC_GlAccounts &a = Accounts(FParentDBC);
    SetValueByIndex(a.IDX_A_QUICKBOOKS_LIST_ID, Variant::Null());
    SetValueByIndex(a.IDX_A_QUICKBOOKS_SYNC_STATUS, Variant(false));
    SetValueByIndex(a.IDX_A_QUICKBOOKS_SYNC_DIRECTION, Variant(qint32(0)));
    SetValueByIndex(a.IDX_A_QUICKBOOKS_SYNC_TIMESTAMP_UTC, Variant::Null());
}

QString TDBC_GlAccountRecord::GetAccountDescription(bool APartOfSentence, bool AShowDeleted) const
{
    return GetAccountDescription(GetRate(), APartOfSentence, AShowDeleted);
}

// Builds the text piece by piece and leaves out what is empty or zero. Account 12, invoiceable,
// named Travel, with no rate, user or office, reads "Invoiceable", its type, then: account #12:
// "Travel". The rate comes from the caller, so a text can show a rate other than the stored one.
QString TDBC_GlAccountRecord::GetAccountDescription(Currency ARate, bool APartOfSentence, bool AShowDeleted) const
{
    const qint64 id = GetAccountID();
    // An id of 0 belongs to an account not yet inserted, so there is no number to show.
    if (id == 0)
        return Pick(APartOfSentence, "new account", "New account");
    QString text = GetIsInvoiceable() ? Pick(APartOfSentence, "invoiceable", "Invoiceable")
                                      : Pick(APartOfSentence, "non-invoiceable", "Non-invoiceable");
    // The type follows another word, so it is put in the form used inside a sentence even when the
    // whole text starts one.
    const QString type = Trim(TStdStringCutter::ToSentenceCase(
        TGlAccountTypeHelper::AsString(TGlAccountTypeHelper::FromInt(GetAccountType())), false));
    if (!type.isEmpty())
        text += QLatin1Char(' ') + type;
    text += QStringLiteral(" account #") + QString::number(id);
    const QString name = Trim(GetAccountName());
    if (!name.isEmpty())
        text += QStringLiteral(": \"%1\"").arg(name);
    if (ARate != Currency())
        text += QStringLiteral(" with the default rate of ") + CurrencyToText(ARate, 2, true);

    TDBC_Factory *factory = FParentDBC->DBC_Factory();
    QString user;
    if (const qint64 userID = GetUserID(); userID != 0) {
        // A user the cache does not hold is left out of the text.
        user = GetUserActionUsers(*factory).GetUserDescription(userID, true, false);
        if (user == QLatin1String("unknown user"))
            user.clear();
    }
    QString office;
    if (const qint64 officeID = GetOfficeID_(); officeID != 0)
        office = TDBC_OfficeRecord::GetOfficeDescription(factory, officeID, true, true);
    // User and office are joined first, so that both share a single "assigned to".
    text = JoinWithSeparator(
        text, JoinWithSeparator(user, office, QStringLiteral(" and ")), QStringLiteral(" assigned to "));
    if (AShowDeleted && GetDeletedValue())
        text.prepend(DeletedMarkerPrefix);
    return text;
}

// Describes an account by id through the cache. An id the cache cannot resolve still gives usable
// text, such as "account #12", so callers need not check for a missing row.
QString TDBC_GlAccountRecord::GetAccountDescription(
    TDBC_Factory *ADBC_Factory, qint64 AGlAccountID, bool APartOfSentence, bool AShowDeleted)
{
    if (AGlAccountID == 0)
        return Pick(APartOfSentence, "new account", "New account");
    if (IDBC_CacheRecord<TDBC_GlAccountRecord> account
        = ADBC_Factory->GetDBC<TDBC_GlAccounts>()->GetRecordIntf(AGlAccountID))
        return account->GetAccountDescription(APartOfSentence, AShowDeleted);
    return Pick(APartOfSentence, "account #", "Account #") + QString::number(AGlAccountID);
}

// As the overload above, but with the caller's rate; that rate is lost when the account is not
// found, because the fallback text has no place for it.
QString TDBC_GlAccountRecord::GetAccountDescription(
    TDBC_Factory *ADBC_Factory, qint64 AGlAccountID, Currency ARate, bool APartOfSentence, bool AShowDeleted)
{
    if (AGlAccountID == 0)
        return Pick(APartOfSentence, "new account", "New account");
    if (IDBC_CacheRecord<TDBC_GlAccountRecord> account
        = ADBC_Factory->GetDBC<TDBC_GlAccounts>()->GetRecordIntf(AGlAccountID))
        return account->GetAccountDescription(ARate, APartOfSentence, AShowDeleted);
    return Pick(APartOfSentence, "account #", "Account #") + QString::number(AGlAccountID);
}

// Logs a change to this account, with 101 for a creation and 102 for an update. The description is
// taken from the current field values, so call it after the write, when a new account has its id.
void TDBC_GlAccountRecord::PostAction(int AActionCode, const QString &AExtraAction,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        FParentDBC->DBC_Factory(), TUserActionType(AActionCode), taeGlAccount, GetAccountID(), ASessionMutex);
    action->ForUserID(GetUserID()).ForOfficeID(GetOfficeID_()).ForObject(GetAccountDescription(true, false));
    if (!AExtraAction.isEmpty())
        action->ExtraAction(AExtraAction);
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

// Inserts this record as a new row, whatever it was before. Id, deleted mark and sync fields are
// reset first because the record may be a copy of an existing account, as in
// CreateChildAccountWithOffice, and must not share that account's QuickBooks link.
void TDBC_GlAccountRecord::CreateNewAccount(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    SetIdentityValue(0);
    SetDeletedValue(false);
    ClearQuickBooksSyncInfo();
    // The insert precedes PostAction, so a write that throws leaves no entry for an account that
    // was never created.
    NotifyDBC_Insert(ABroadcaster, nullptr);
    QString extra;
    if (const qint64 parent = GetParentID(); parent != 0)
        extra = QStringLiteral("as a child account to parent ")
            + GetAccountDescription(FParentDBC->DBC_Factory(), parent, true, true);
    PostAction(101, extra, ASessionMutex, ABroadcaster, AThread);
}

// Creates a copy of this account for one office and returns the new id; this record is not
// changed. It does not look for an existing child, which is what HasChildAccountWithOffice can
// answer beforehand.
qint64 TDBC_GlAccountRecord::CreateChildAccountWithOffice(
    qint64 AOfficeID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    std::unique_ptr<TDBC_GlAccountRecord> child(static_cast<TDBC_GlAccountRecord *>(GetCopy().release()));
    child->SetOfficeID_(AOfficeID);
    // Keeps families one level deep: a child made from account 12 whose parent is 5 also gets
    // parent 5, not 12. HasChildAccountWithOffice relies on this.
    child->SetParentID(GetParentID() != 0 ? GetParentID() : GetAccountID());
    child->CreateNewAccount(ASessionMutex, ABroadcaster, AThread);
    return child->GetAccountID();
}

// Writes the values already set on the record and then logs them; AExtraAction adds detail to the
// log entry and may be empty.
void TDBC_GlAccountRecord::UpdateAccount(const QString &AExtraAction,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    NotifyDBC_Update(ABroadcaster, nullptr);
    PostAction(102, AExtraAction, ASessionMutex, ABroadcaster, AThread);
}

// Clears the link and writes the row at once. An account without sync data returns early, so it
// causes neither an update nor a log entry.
void TDBC_GlAccountRecord::DeleteQuickBooksSyncInfo(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    if (!HasQuickBooksSyncInfo())
        return;
    // Drops the marks of earlier edits before the sync fields are set, so the order of these two
    // calls matters.
    ResetModified();
    ClearQuickBooksSyncInfo();
    NotifyDBC_Update(ABroadcaster, nullptr);
    PostAction(102, QStringLiteral("by clearing the QuickBooks sync"), ASessionMutex, ABroadcaster, AThread);
}

// ---- Controller

TDBC_GlAccounts::TDBC_GlAccounts(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etGlAccount, kTable, QStringLiteral("A_ID"), QStringLiteral("A_DELETED"))
{
    FMinimumTablesVersionDB = 0; // the table is as old as the schema
}

void TDBC_GlAccounts::Clear()
{
    // The base is cleared before the positions are reset, because the accessors of existing
    // records read them from this controller and would find -1.
    TDBC_CacheBase::Clear();
    // The same lock guards CreateDatabaseRecord, so the positions are not reset while a record is
    // being laid out.
    std::lock_guard guard(FColumnsLock);
    for (int *index : {&IDX_A_ID, &IDX_A_NAME, &IDX_A_COST, &IDX_A_TYPE, &IDX_A_INVOICEABLE, &IDX_A_QUICKBOOKS_LIST_ID,
             &IDX_A_DELETED, &IDX_A_QUICKBOOKS_SYNC_STATUS, &IDX_A_QUICKBOOKS_SYNC_DIRECTION,
             &IDX_A_QUICKBOOKS_SYNC_TIMESTAMP_UTC, &IDX_A_USER_ID, &IDX_CO_ID, &IDX_A_CREATED_TIMESTAMP_UTC,
             &IDX_A_UPDATED_TIMESTAMP_UTC, &IDX_A_BILLING_DESCRIPTION, &IDX_PARENT_ID, &IDX_A_BILLING_CATEGORY,
             &IDX_A_DBCMT_ID})
        *index = -1;
}

void TDBC_GlAccounts::Load()
{
    TDBC_CacheBase::Load();
    // Polling begins after the load, and only on a schema that has the A_DBCMT_ID column.
    if (TablesVersionDB() >= kPollingVersion)
        StartPolling();
}

// Lays out one blank account record and fills the controller's IDX_ members on the way. Field
// names must match the table's columns, and a new field needs a position member that Clear resets
// as well.
std::unique_ptr<TDBC_Record> TDBC_GlAccounts::CreateDatabaseRecord()
{
    std::lock_guard guard(FColumnsLock);
    auto record = std::make_unique<TDBC_GlAccountRecord>(
        this, kTable, QStringLiteral("A_ID"), 0, IDX_A_ID, QStringLiteral("A_DELETED"), false, IDX_A_DELETED, 20);
    record->AddField(QStringLiteral("A_NAME"), ftWideString, Variant::Null(), IDX_A_NAME);
    record->AddField(QStringLiteral("A_COST"), ftCurrency, Variant::Null(), IDX_A_COST);
    record->AddField(QStringLiteral("A_TYPE"), ftInteger, Variant::Null(), IDX_A_TYPE);
    record->AddField(QStringLiteral("A_INVOICEABLE"), ftBoolean, Variant::Null(), IDX_A_INVOICEABLE);
    record->AddField(QStringLiteral("A_QUICKBOOKS_LIST_ID"), ftWideString, Variant::Null(), IDX_A_QUICKBOOKS_LIST_ID);
    record->AddField(
        QStringLiteral("A_QUICKBOOKS_SYNC_STATUS"), ftBoolean, Variant(false), IDX_A_QUICKBOOKS_SYNC_STATUS);
    record->AddField(
        QStringLiteral("A_QUICKBOOKS_SYNC_DIRECTION"), ftInteger, Variant(qint32(0)), IDX_A_QUICKBOOKS_SYNC_DIRECTION);
    record->AddField(QStringLiteral("A_QUICKBOOKS_SYNC_TIMESTAMP_UTC"), ftDateTime, Variant::Null(),
        IDX_A_QUICKBOOKS_SYNC_TIMESTAMP_UTC);
    record->AddField(QStringLiteral("A_USER_ID"), ftLargeint, Variant(qint64(0)), IDX_A_USER_ID);
    record->AddField(QStringLiteral("CO_ID"), ftLargeint, Variant(qint64(0)), IDX_CO_ID);
    record->AddField(
        QStringLiteral("A_CREATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(), IDX_A_CREATED_TIMESTAMP_UTC);
    record->AddField(
        QStringLiteral("A_UPDATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(), IDX_A_UPDATED_TIMESTAMP_UTC);
    record->AddField(QStringLiteral("A_BILLING_DESCRIPTION"), ftWideString, Variant::Null(), IDX_A_BILLING_DESCRIPTION);
    record->AddField(QStringLiteral("A_PARENT_ID"), ftLargeint, Variant::Null(), IDX_PARENT_ID);
    // Version 190, for example, gets the billing category but not A_DBCMT_ID, whose position then
    // stays at -1.
    const int version = TablesVersionDB();
    if (version >= kBillingCategoryVersion)
        record->AddField(QStringLiteral("A_BILLING_CATEGORY"), ftLargeint, Variant(qint64(0)), IDX_A_BILLING_CATEGORY);
    if (version >= kPollingVersion)
        record->AddField(QStringLiteral("A_DBCMT_ID"), ftLargeint, Variant::Null(), IDX_A_DBCMT_ID);
    // Runs after the last AddField, since it addresses the fields by the positions set above.
    record->SetAllValuesToDefault();
    record->SetTimestampFields(
        IDX_A_CREATED_TIMESTAMP_UTC, IDX_A_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
    if (version >= kPollingVersion)
        record->SetDbcmtGuidField(IDX_A_DBCMT_ID);
    return record;
}

// Waits for the load, so that an early caller does not take a row not yet read for a missing one.
// Test the returned holder before use.
IDBC_CacheRecord<TDBC_GlAccountRecord> TDBC_GlAccounts::GetRecordIntf(qint64 AAccountID) const
{
    WaitForLoadingToComplete();
    return GetRecordHolder<TDBC_GlAccountRecord>(AAccountID);
}

// Passes each record on as an account and skips a record of another type. The handler runs during
// the walk, under the cache's lock, so keep it short.
bool TDBC_GlAccounts::Iterate(const TIterateHandler &AIterateHandler)
{
    return TDBC_CacheBase::Iterate(true, [&AIterateHandler](TSQL_Record *ARecord, bool &AStop) {
        if (auto *account = dynamic_cast<TDBC_GlAccountRecord *>(ARecord))
            AIterateHandler(account, AStop);
    });
}

// Returns the first live account AMatch accepts, or an empty holder. Deleted accounts are passed
// over here, so the lookups built on it need no such test. With several matches the walk order
// decides.
IDBC_CacheRecord<TDBC_GlAccountRecord> TDBC_GlAccounts::FindFirst(
    const std::function<bool(TDBC_GlAccountRecord &)> &AMatch)
{
    IDBC_CacheRecord<TDBC_GlAccountRecord> found;
    Iterate([&](TDBC_GlAccountRecord *AAccount, bool &AStop) {
        if (!AAccount->GetDeletedValue() && AMatch(*AAccount)) {
            // Taken while the walk holds the lock, so the row cannot change in between.
            found = IDBC_CacheRecord<TDBC_GlAccountRecord>(AAccount);
            AStop = true;
        }
    });
    return found;
}

// Finds an account by name, where atUnknown accepts any type and a negative office any office.
IDBC_CacheRecord<TDBC_GlAccountRecord> TDBC_GlAccounts::GetRecordIntfByAccountName(
    const QString &AAccountName, TGlAccountType AAccountType, qint64 AOfficeID)
{
    const QString key = GlAccountNameKey(AAccountName);
    const auto lookup = [&](qint64 AOffice) {
        return FindFirst([&](TDBC_GlAccountRecord &AAccount) {
            return GlAccountNameKey(AAccount.GetAccountName()) == key
                && (AAccountType == atUnknown || AAccount.GetAccountType() == AAccountType)
                && (AOffice < 0 || AAccount.GetOfficeID_() == AOffice);
        });
    };
    IDBC_CacheRecord<TDBC_GlAccountRecord> found = lookup(AOfficeID);
    // An account of the office itself wins over a shared one. Office 7 is tried first and then
    // office 0; a call with 0 or a negative office has just the one pass.
    if (!found && AOfficeID > 0)
        found = lookup(0);
    return found;
}

// The id is compared exactly, without the trimming and case folding used for names.
IDBC_CacheRecord<TDBC_GlAccountRecord> TDBC_GlAccounts::GetRecordIntfByQuickBooksListId(
    const QString &AQuickBooksListID)
{
    return FindFirst(
        [&](TDBC_GlAccountRecord &AAccount) { return AAccount.GetQuickBooksListID() == AQuickBooksListID; });
}

// Tells whether a live account already has this name. ASkipAccountID leaves out the account being
// edited, so it does not clash with itself; 0 skips none. A negative office searches all offices,
// and unlike the lookup by name there is no second try with office 0.
bool TDBC_GlAccounts::AccountExists(const QString &AAccountName, qint64 AOfficeID, qint64 ASkipAccountID)
{
    const QString key = GlAccountNameKey(AAccountName);
    return bool(FindFirst([&](TDBC_GlAccountRecord &AAccount) {
        return !(ASkipAccountID > 0 && AAccount.GetAccountID() == ASkipAccountID)
            && (AOfficeID < 0 || AAccount.GetOfficeID_() == AOfficeID)
            && GlAccountNameKey(AAccount.GetAccountName()) == key;
    }));
}

void TDBC_GlAccounts::DeleteSyncInfoForOffice(
    qint64 AOfficeID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Copies are written, so the cache takes each change only after its statement succeeded.
    QList<qint64> ids;
    // Only ids are gathered during the walk; the updates follow after it, so no database write
    // happens while the cache is locked.
    Iterate([&](TDBC_GlAccountRecord *AAccount, bool &) {
        if (!AAccount->GetDeletedValue() && AAccount->GetOfficeID_() == AOfficeID && AAccount->HasQuickBooksSyncInfo())
            ids << AAccount->GetAccountID();
    });
    for (qint64 id : ids) {
        std::unique_ptr<TDBC_GlAccountRecord> account;
        // The row is fetched again by id, because it may have left the cache since the walk; in
        // that case it is skipped.
        if (IDBC_CacheRecord<TDBC_GlAccountRecord> cached = GetRecordHolder<TDBC_GlAccountRecord>(id))
            account.reset(static_cast<TDBC_GlAccountRecord *>(cached->GetCopy().release()));
        if (account)
            account->DeleteQuickBooksSyncInfo(ASessionMutex, ABroadcaster, AThread);
    }
}

} // namespace bcv
