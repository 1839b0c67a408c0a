/*
 * Holds the items of an invoice as an in-memory table that is loaded from and saved to a single
 * Variant. Each item is a record with a fixed set of fields, chosen by schema version. Adding or
 * updating an item changes the table first and then posts an audit action, which is routed through
 * the owning invoice. The static helpers unpack a Variant into a temporary table, walk it and
 * discard it, so records they hand to a callback last only for that call. A change to a table
 * reaches the stored form only through SaveToVariant.
 */
#include "records/billing/ClassDBC_GlInvoiceItems.h"

#include "datacache/ClassGlAccountType.h"
#include "datacache/DBC_Factory.h"
#include "foundation/text/StdStringCutter.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/CurrencyRoutines.h"
#include "records/billing/ClassDBC_GlAccounts.h"
#include "records/billing/ClassDBC_GlInvoices.h"
#include "records/billing/GlTableStreams.h"
#include "security/DBC_UserActionRecord.h"
#include "sql/driver/ServerTimeManager.h"
#include "sql/driver/ValueTexts.h"

#include <cmath>

namespace bcv {

namespace {

// One field of an item. The record's constructor looks the entries up by the record's column
// constants, so a new entry needs the same position in both.
struct TItemColumn {
    const char *Name;
    TFieldType Type;
};

// Declaration order is the order of the stored fields; II_ID and II_DELETED come from the row itself.
constexpr TItemColumn kItemColumns[] = {
    {"II_ID", ftLargeint},
    {"II_DELETED", ftBoolean},
    {"ACCOUNT_ID", ftLargeint},
    {"II_RATE", ftCurrency},
    {"II_QTY", ftCurrency},
    {"II_WEEK", ftInteger},
    {"II_MONTH", ftInteger},
    {"II_QUARTER", ftInteger},
    {"II_YEAR", ftInteger},
    {"II_BILLING_DESCRIPTION", ftString},
    {"II_COMMENTS", ftString},
    {"II_COMMENTS_RTF", ftBlob},
    {"II_SERVICED", ftDate},
    {"II_CREATED_TIMESTAMP_UTC", ftDateTime},
    {"II_UPDATED_TIMESTAMP_UTC", ftDateTime},
    {"WT_ID", ftLargeint},
    {"REFERRAL_CREDIT_ID", ftLargeint},
};

// Without a factory the highest possible number stands in, which makes records and tables carry
// the newest set of fields.
int VersionOf(TDBC_Factory *ADBC_Factory)
{
    return ADBC_Factory ? ADBC_Factory->TablesVersionDB() : std::numeric_limits<int>::max();
}

// Text of blanks only becomes Null, so "no text" has one stored form; "  abc " is stored as "abc".
Variant TrimmedOrNull(const QString &AText)
{
    const QString trimmed = Trim(AText);
    return trimmed.isEmpty() ? Variant::Null() : Variant(trimmed);
}

// For ids and period parts, where zero means "not set".
Variant NullForZero(qint64 AValue)
{
    return AValue == 0 ? Variant::Null() : Variant(AValue);
}

TDateTime ServerNowUtc(TDBC_Factory *ADBC_Factory)
{
    const TDateTime now = TServerTimeManager::GetLocalTimeNowUTC();
    if (!ADBC_Factory)
        return now;
    // Corrects the local clock by its distance from the server's: with a delta of two minutes,
    // 10:02 here becomes 10:00. Timestamps from different workstations therefore compare sensibly.
    // Without a factory the local clock is used as it is.
    return now - ADBC_Factory->ServerTimeManager()->GetServerTimeUtcDelta();
}

} // namespace

Currency GlInvoiceItemAmount(Currency ARate, Currency AQuantity)
{
    // Rounds each item by itself to two decimals: a rate of 10.00 and a quantity of 0.3333 give
    // 3.333, which becomes 3.33.
    return RoundCurrency(MultiplyCurrency(ARate, AQuantity), 2);
}

Currency GlWorkTimeDurationToQuantity(qint64 ADurationInMinutes)
{
    // minutes × 10000 / 60 ten-thousandths, the half away from zero
    const qint64 scaled = ADurationInMinutes * Currency::Scale;
    // Division truncates toward zero and the rest takes the sign of the duration, hence the two
    // tests. 40 minutes: 400000 / 60 is 6666, rest 40, so 6667 or 0.6667 hours. 20 minutes: 3333,
    // rest 20, so 0.3333. Minus 40 minutes gives -0.6667.
    const qint64 quotient = scaled / 60;
    const qint64 rest = scaled % 60;
    return Currency::FromRaw(quotient + (rest >= 30 ? 1 : rest <= -30 ? -1 : 0));
}

QString GlAccountTypeItemCaption(TDBC_Factory *ADBC_Factory, qint64 AAccountID, bool APartOfSentence)
{
    QString type;
    // With no account id, no factory or no such account the type stays empty, and the plain
    // "invoice item" caption below is used.
    if (AAccountID != 0 && ADBC_Factory) {
        if (IDBC_CacheRecord<TDBC_GlAccountRecord> account
            = ADBC_Factory->GetDBC<TDBC_GlAccounts>()->GetRecordIntf(AAccountID))
            type = Trim(TStdStringCutter::ToSentenceCase(
                TGlAccountTypeHelper::AsString(TGlAccountTypeHelper::FromInt(account->GetAccountType())),
                !APartOfSentence));
    }
    if (type.isEmpty())
        return APartOfSentence ? QStringLiteral("invoice item") : QStringLiteral("Invoice item");
    return JoinWithSeparator(type, QStringLiteral("invoice item"), QStringLiteral(" "));
}

// ---- Item

TDBC_GlInvoiceItemRecord::TDBC_GlInvoiceItemRecord(TSQL_Core *ASQL_Core, int ATablesVersion)
    : TSQL_Record(ASQL_Core, QString(), QStringLiteral("II_ID"), 0, GlFixedIdentityIndex(),
        QStringLiteral("II_DELETED"), false, GlFixedDeletedIndex(), 16),
      FHasReferralCredit(ATablesVersion > kGlReferralCreditItemVersion)
{
    // Older schemas have no referral credit column, so the list stops one field earlier. This
    // works only while REFERRAL_CREDIT_ID is the last column; a new one placed after it needs its
    // own version check.
    const int last = FHasReferralCredit ? REFERRAL_CREDIT_ID : WT_ID;
    for (int column = ACCOUNT_ID; column <= last; ++column) {
        int index = column;
        // Fields are added in enum order so that constants such as II_RATE can serve directly as
        // field indexes throughout this class.
        AddField(QString::fromLatin1(kItemColumns[column].Name), kItemColumns[column].Type, Variant::Null(), index);
    }
    // Building the fields must not make a fresh record look changed.
    ResetModified();
}

std::unique_ptr<TDBC_GlInvoiceItemRecord> TDBC_GlInvoiceItemRecord::Create(TDBC_Factory *ADBC_Factory)
{
    return std::make_unique<TDBC_GlInvoiceItemRecord>(ADBC_Factory, VersionOf(ADBC_Factory));
}

std::unique_ptr<TSQL_Record> TDBC_GlInvoiceItemRecord::GetCopy() const
{
    // Only the outcome of the version test matters here: INT_MAX turns the referral credit field
    // on and 0 turns it off. The copy thus has the same fields as its source before CopyFrom fills
    // them.
    auto copy = std::make_unique<TDBC_GlInvoiceItemRecord>(SQL_Core(), FHasReferralCredit ? INT_MAX : 0);
    copy->CopyFrom(*this);
    return copy;
}

void TDBC_GlInvoiceItemRecord::SetAllValuesToDefault()
{
    for (int i = 0; i < GetFieldCount(); ++i)
        SetValueByIndex(i, Variant::Null());
    // The loop has also set the deleted flag to Null; a fresh item should hold a definite false.
    SetValueByIndex(II_DELETED, Variant(false));
}

void TDBC_GlInvoiceItemRecord::SetPeriod(qint32 AYear, qint32 AQuarter, qint32 AMonth, qint32 AWeek)
{
    // The parts are stored as given; whether quarter, month and week agree with each other is up
    // to the caller.
    SetYear(AYear);
    SetQuarter(AQuarter);
    SetMonth(AMonth);
    SetWeek(AWeek);
}

TDateTime TDBC_GlInvoiceItemRecord::GetServicedDate() const
{
    // Whole days are the integer part of a TDateTime, so the floor drops any time of day. A Null
    // date reads as 0, which callers take as "no service date".
    return std::floor(GetDateTimeOrZeroByIndex(II_SERVICED));
}

void TDBC_GlInvoiceItemRecord::SetServicedDate(TDateTime AServicedDate)
{
    // Stored as a whole day number: 45000.75 becomes 45000. A zero is stored as 0 and not as Null,
    // unlike in AppendInvoiceItem, though both read back as 0.
    SetValueByIndex(II_SERVICED, Variant(qint32(std::floor(AServicedDate))));
}

void TDBC_GlInvoiceItemRecord::SetBillingDescription(const QString &AValue)
{
    SetValueByIndex(II_BILLING_DESCRIPTION, TrimmedOrNull(AValue));
}

TExtRichText TDBC_GlInvoiceItemRecord::GetComments() const
{
    TExtRichText text;
    text.PlainText = GetStringByIndex(II_COMMENTS);
    text.RichTextZip = GetValueByIndex(II_COMMENTS_RTF);
    return text;
}

void TDBC_GlInvoiceItemRecord::SetComments(const TExtRichText &AComments)
{
    // Plain and rich text are two forms of one comment and are replaced together, so neither is
    // left over from an earlier value.
    SetValueByIndex(II_COMMENTS, TrimmedOrNull(AComments.PlainText));
    SetValueByIndex(II_COMMENTS_RTF, AComments.RichTextZip);
}

void TDBC_GlInvoiceItemRecord::SetComments(const QString &AComments)
{
    SetValueByIndex(II_COMMENTS, TrimmedOrNull(AComments));
    // The old formatted text no longer matches the new plain text, so it is cleared.
    SetValueByIndex(II_COMMENTS_RTF, Variant::Null());
}

qint64 TDBC_GlInvoiceItemRecord::GetReferralCreditID() const
{
    // On an older schema the field was never added, so its index must not be used; the answer is
    // then 0, meaning no link.
    return FHasReferralCredit ? GetIdOrZeroByIndex(REFERRAL_CREDIT_ID) : 0;
}

void TDBC_GlInvoiceItemRecord::SetReferralCreditID(qint64 AValue)
{
    // Without the field the value is dropped without an error.
    if (FHasReferralCredit)
        SetValueByIndex(REFERRAL_CREDIT_ID, Variant(AValue));
}

void TDBC_GlInvoiceItemRecord::SetUpdatedTimeStampUTC(TDateTime AUpdatedDateTimeUTC)
{
    SetValueByIndex(II_UPDATED_TIMESTAMP_UTC, Variant::FromDateTime(AUpdatedDateTimeUTC));
}

void TDBC_GlInvoiceItemRecord::UpdateTimestampFields(TDBC_Factory *ADBC_Factory)
{
    // Read once, so a new item gets identical creation and update times.
    const TDateTime now = ServerNowUtc(ADBC_Factory);
    // An item without an id gets a new creation time even if it already holds one. A stored item
    // keeps its own and has it filled in only when it is missing.
    if (GetInvoiceItemID() == 0 || GetDateTimeOrZeroByIndex(II_CREATED_TIMESTAMP_UTC) == 0)
        SetValueByIndex(II_CREATED_TIMESTAMP_UTC, Variant::FromDateTime(now));
    SetUpdatedTimeStampUTC(now);
}

Currency TDBC_GlInvoiceItemRecord::GetAmount() const
{
    return GlInvoiceItemAmount(GetRate(), GetQty());
}

QString TDBC_GlInvoiceItemRecord::GetInvoiceItemDescription(
    TDBC_Factory *ADBC_Factory, bool APartOfSentence, bool AShowDeleted) const
{
    if (GetInvoiceItemID() == 0)
        return APartOfSentence ? QStringLiteral("new invoice item") : QStringLiteral("New Invoice Item");
    // Builds a text such as: invoice item #7: "Hosting" serviced on (date) in the amount of (sum).
    // The parts for billing text, service date and amount are left out when empty or zero.
    QString text = GlAccountTypeItemCaption(ADBC_Factory, GetAccountID(), APartOfSentence);
    text += QStringLiteral(" #") + QString::number(GetInvoiceItemID());
    const QString billing = GetBillingDescription();
    if (!billing.isEmpty())
        text += QStringLiteral(": \"") + TruncateWithEllipsis(billing, 40) + QLatin1Char('"');
    if (GetServicedDate() != 0)
        text += QStringLiteral(" serviced on ") + DateToYmdText(true, GetServicedDate());
    const Currency amount = GetAmount();
    if (amount.Raw != 0)
        text += QStringLiteral(" in the amount of ") + CurrencyToText(amount, 2, true);
    // Added last so that the marker stands in front of the whole text.
    if (AShowDeleted && IsDeleted())
        text.prepend(QStringLiteral("*DELETED* "));
    return text;
}

void TDBC_GlInvoiceItemRecord::PostUserAction(TDBC_Factory *ADBC_Factory, TDBC_GlInvoiceRecord &AInvoice,
    int AActionCode, const QString &AExtraAction, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    void *ABroadcaster, TStdPooledThread *AThread)
{
    // The action takes the item's id at this point, so a new item should be in the table before
    // this is called.
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        ADBC_Factory, TUserActionType(AActionCode), taeInvoiceItem, GetInvoiceItemID(), ASessionMutex);
    TDBC_GlInvoiceRecord *invoice = &AInvoice;
    // Hands the invoice each record the action pushes, so the invoice can collect the actions of
    // its items. The handler keeps a plain pointer, so the invoice must stay alive for as long as
    // the handler can run.
    action->PushUserActions(
        [invoice](std::unique_ptr<TDBC_UserActionRecord> ARecord) { invoice->PushUserAction(std::move(ARecord)); });
    // Customer and office come from the invoice, because the item has no fields for them.
    action->ForWorkTimeID(GetWorkTimeID())
        .ForGlAccountID(GetAccountID())
        .ForInvoiceID(AInvoice.GetIdentityValue())
        .ForCustomerID(AInvoice.GetCustomerID())
        .ForOfficeID(AInvoice.GetOfficeID())
        .ForObject(GetInvoiceItemDescription(ADBC_Factory, true, false));
    if (!AExtraAction.isEmpty())
        action->ExtraAction(AExtraAction);
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

void TDBC_GlInvoiceItemRecord::CreateNewInvoiceItem(TDBC_Factory *ADBC_Factory, TDBC_GlInvoiceRecord &AInvoice,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Posts the audit record only; putting the item into the table is the job of AddInvoiceItem
    // and its siblings.
    PostUserAction(ADBC_Factory, AInvoice, 101, QString(), ASessionMutex, ABroadcaster, AThread);
}

void TDBC_GlInvoiceItemRecord::UpdateInvoiceItem(TDBC_Factory *ADBC_Factory, TDBC_GlInvoiceRecord &AInvoice,
    const QString &AExtraAction, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    // Posts the audit record only. The changed values must already be in the item, since the
    // description is built from them.
    PostUserAction(ADBC_Factory, AInvoice, 102, AExtraAction, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_GlInvoiceItemRecord::DeleteInvoiceItem(TDBC_Factory *ADBC_Factory, TDBC_GlInvoiceRecord &AInvoice,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // A repeated delete does nothing, which keeps a second audit record from being posted.
    if (IsDeleted())
        return;
    // The row is flagged and not removed, so it stays in the table and is skipped by the walks
    // that ask for fNonDeleted.
    SetValueByIndex(II_DELETED, Variant(true));
    PostUserAction(ADBC_Factory, AInvoice, 229, QString(), ASessionMutex, ABroadcaster, AThread);
}

void TDBC_GlInvoiceItemRecord::UnlinkInvoiceItemFromWorkTimeItem(TDBC_Factory *ADBC_Factory,
    TDBC_GlInvoiceRecord &AInvoice, const QString &AWorkTimeDescription,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    if (!LinkedToWorkTime())
        return;
    // Posted before the link is cleared, because the audit record takes the work time id from the
    // item. In the other order it would record 0.
    PostUserAction(ADBC_Factory, AInvoice, 230, QStringLiteral("from ") + AWorkTimeDescription, ASessionMutex,
        ABroadcaster, AThread);
    SetWorkTimeID(0);
}

// ---- Table

TDBC_GlInvoiceItemTable::TDBC_GlInvoiceItemTable(TDBC_Factory *ADBC_Factory)
    : TDBC_GlInvoiceItemTable(ADBC_Factory, VersionOf(ADBC_Factory))
{
    // The delegated constructor leaves the factory null, so it is set afterwards. Without it,
    // items would get no server time correction and no account caption.
    FDBC_Factory = ADBC_Factory;
}

TDBC_GlInvoiceItemTable::TDBC_GlInvoiceItemTable(TSQL_Core *ASQL_Core, int ATablesVersion)
    : TSQL_IdentityTable(
        ASQL_Core,
        [ASQL_Core, ATablesVersion]() -> std::unique_ptr<TSQL_Record> {
            // The lambda captures by value because the table calls it whenever it needs an empty
            // record, long after the constructor's arguments are gone.
            return std::make_unique<TDBC_GlInvoiceItemRecord>(ASQL_Core, ATablesVersion);
        },
        QString(), QStringLiteral("II_ID"), QStringLiteral("II_DELETED"), QString(), false, 0),
      FDBC_Factory(nullptr),
      FTablesVersion(ATablesVersion)
{ }

std::unique_ptr<TDBC_GlInvoiceItemRecord> TDBC_GlInvoiceItemTable::CreateDatabaseRecord() const
{
    // Uses the table's own version, so the record has the same fields as those the table makes
    // itself.
    return std::make_unique<TDBC_GlInvoiceItemRecord>(SQL_Core(), FTablesVersion);
}

void TDBC_GlInvoiceItemTable::LoadFromVariant(const Variant &AValue)
{
    // A Null leaves the table as it is and does not empty it, so load into a fresh table.
    if (!AValue.IsNull())
        LoadGlTableFromVariant(*this, kGlInvoiceItemTableLabel, AValue);
}

Variant TDBC_GlInvoiceItemTable::SaveToVariant()
{
    // Has to use the same label as LoadFromVariant, or the saved value could not be matched on
    // loading.
    return SaveGlTableToVariant(*this, kGlInvoiceItemTableLabel);
}

Currency TDBC_GlInvoiceItemTable::GetTotalAmount()
{
    Currency total;
    // Adds amounts that are already rounded, so the total equals the sum of the printed lines:
    // three items of 3.33 give 9.99, even where the unrounded product would come to 10.00.
    Iterate(fNonDeleted, [&](TDBC_GlInvoiceItemRecord *AItem) { total += AItem->GetAmount(); });
    return total;
}

bool TDBC_GlInvoiceItemTable::Iterate(TRecordFilter ARecordFilter, const TIterateHandler1 &AIterateHandler)
{
    // This form lets the handler end the walk through AStop. The cast holds because the table's
    // record maker, set in the constructor, makes only this type.
    return TSQL_Table::Iterate(ARecordFilter, [&](TSQL_Record *ARecord, bool &AStop) {
        AIterateHandler(static_cast<TDBC_GlInvoiceItemRecord *>(ARecord), AStop);
    });
}

void TDBC_GlInvoiceItemTable::Iterate(TRecordFilter ARecordFilter, const TIterateHandler2 &AIterateHandler)
{
    // This form has no stop flag, so a handler that has found what it wants must ignore the
    // remaining items itself.
    ForEach(ARecordFilter,
        [&](TSQL_Record *ARecord) { AIterateHandler(static_cast<TDBC_GlInvoiceItemRecord *>(ARecord)); });
}

std::unique_ptr<TStdUniqueIdList> TDBC_GlInvoiceItemTable::GetAccountIDs()
{
    auto ids = std::make_unique<TStdUniqueIdList>(10, true);
    // TryAdd skips an id that is already there, so an account used by several items is listed
    // once.
    Iterate(fNonDeleted, [&](TDBC_GlInvoiceItemRecord *AItem) { ids->TryAdd(AItem->GetAccountID()); });
    return ids;
}

TDBC_GlInvoiceItemRecord *TDBC_GlInvoiceItemTable::AppendInvoiceItem(qint64 AAccountID, Currency ARate,
    Currency AQuantity, TDateTime AServicedDate, qint32 AYear, qint32 AQuarter, qint32 AMonth, qint32 AWeek,
    const QString &ABillingDescription, const QString &AComments, const Variant &ACommentsRtf)
{
    using R = TDBC_GlInvoiceItemRecord;
    std::unique_ptr<R> item = CreateDatabaseRecord();
    item->SetValueByIndex(R::ACCOUNT_ID, NullForZero(AAccountID));
    item->SetRate(ARate);
    item->SetQty(AQuantity);
    // The time of day is cut off, and a zero date becomes Null so that the item counts as having
    // no service date.
    const double serviced = std::floor(AServicedDate);
    item->SetValueByIndex(R::II_SERVICED, serviced == 0 ? Variant::Null() : Variant::FromDateTime(serviced));
    // Both timestamps below come from this one reading, so a new item starts with equal creation
    // and update times.
    const TDateTime now = ServerNowUtc(FDBC_Factory);
    item->SetValueByIndex(R::II_CREATED_TIMESTAMP_UTC, now == 0 ? Variant::Null() : Variant::FromDateTime(now));
    item->SetValueByIndex(R::II_UPDATED_TIMESTAMP_UTC, now == 0 ? Variant::Null() : Variant::FromDateTime(now));
    item->SetValueByIndex(R::II_WEEK, NullForZero(AWeek));
    item->SetValueByIndex(R::II_MONTH, NullForZero(AMonth));
    item->SetValueByIndex(R::II_QUARTER, NullForZero(AQuarter));
    item->SetValueByIndex(R::II_YEAR, NullForZero(AYear));
    item->SetValueByIndex(R::II_BILLING_DESCRIPTION, TrimmedOrNull(ABillingDescription));
    item->SetValueByIndex(R::II_COMMENTS, TrimmedOrNull(AComments));
    item->SetValueByIndex(R::II_COMMENTS_RTF, ACommentsRtf.IsEmpty() ? Variant::Null() : ACommentsRtf);
    // Ownership passes to the table. The returned pointer is only borrowed and must not be deleted
    // or used after the table is gone.
    R *added = item.release();
    AddRecord(added, true);
    return added;
}

TDBC_GlInvoiceItemRecord *TDBC_GlInvoiceItemTable::AddInvoiceItem(TDBC_GlInvoiceRecord &AInvoice, qint64 AAccountID,
    Currency ARate, Currency AQuantity, TDateTime AServicedDate, qint32 AYear, qint32 AQuarter, qint32 AMonth,
    qint32 AWeek, const QString &ABillingDescription, const QString &AComments, const Variant &ACommentsRtf,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // The item joins the table before the audit is posted, since the audit record refers to the
    // item by its id.
    TDBC_GlInvoiceItemRecord *item = AppendInvoiceItem(AAccountID, ARate, AQuantity, AServicedDate, AYear, AQuarter,
        AMonth, AWeek, ABillingDescription, AComments, ACommentsRtf);
    item->CreateNewInvoiceItem(FDBC_Factory, AInvoice, ASessionMutex, ABroadcaster, AThread);
    return item;
}

TDBC_GlInvoiceItemRecord *TDBC_GlInvoiceItemTable::AddWorkTimeInvoiceItem(TDBC_GlInvoiceRecord &AInvoice,
    qint64 AWorkTimeID, qint64 AWorkTimeAccountID, Currency ABudgetedRate, qint64 ADurationInMinutes,
    TDateTime AServicedDate, qint32 AYear, qint32 AQuarter, qint32 AMonth, qint32 AWeek,
    const QString &AWorkTimeBillingDescription, const QString &AWorkTimeComments, const Variant &AWorkTimeCommentsRtf,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // The duration is billed in hours: 90 minutes become a quantity of 1.5000, which at a rate of
    // 80.00 makes an amount of 120.00.
    TDBC_GlInvoiceItemRecord *item = AppendInvoiceItem(AWorkTimeAccountID, ABudgetedRate,
        GlWorkTimeDurationToQuantity(ADurationInMinutes), AServicedDate, AYear, AQuarter, AMonth, AWeek,
        AWorkTimeBillingDescription, AWorkTimeComments, AWorkTimeCommentsRtf);
    // Set before the audit is posted, or the record would lack the link to the work time.
    item->SetWorkTimeID(AWorkTimeID);
    item->CreateNewInvoiceItem(FDBC_Factory, AInvoice, ASessionMutex, ABroadcaster, AThread);
    return item;
}

qint64 TDBC_GlInvoiceItemTable::UpdateInvoiceItem(TDBC_GlInvoiceRecord &AInvoice, TDBC_GlInvoiceItemRecord &AItem,
    const QString &AExtraAction, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    // Remembered because UpdateRecord may store the item under another id, and comparing the two
    // tells an update from an insert.
    const qint64 before = AItem.GetInvoiceItemID();
    const qint64 id = UpdateRecord(AItem);
    // The id is written back to the caller's record first, so the audit below names the stored
    // item. An item that had 0 and comes back as 5 is audited as created; one that had 5 and still
    // has 5, as updated.
    AItem.SetValueByIndex(TDBC_GlInvoiceItemRecord::II_ID, NullForZero(id));
    if (id == before)
        AItem.UpdateInvoiceItem(FDBC_Factory, AInvoice, AExtraAction, ASessionMutex, ABroadcaster, AThread);
    else
        AItem.CreateNewInvoiceItem(FDBC_Factory, AInvoice, ASessionMutex, ABroadcaster, AThread);
    return id;
}

Currency TDBC_GlInvoiceItemTable::GetTotalAmount(TDBC_Factory *ADBC_Factory, const Variant &AInvoiceItemTableVariant)
{
    // An invoice without a stored table simply totals zero, and no temporary table is built.
    if (AInvoiceItemTableVariant.IsEmptyOrNull())
        return Currency();
    TDBC_GlInvoiceItemTable table(ADBC_Factory);
    table.LoadFromVariant(AInvoiceItemTableVariant);
    return table.GetTotalAmount();
}

int TDBC_GlInvoiceItemTable::GetNonDeletedCount(TDBC_Factory *ADBC_Factory, const Variant &AInvoiceItemTableVariant)
{
    if (AInvoiceItemTableVariant.IsEmptyOrNull())
        return 0;
    TDBC_GlInvoiceItemTable table(ADBC_Factory);
    table.LoadFromVariant(AInvoiceItemTableVariant);
    // The base class has to be named: the static function of the same name in this class hides its
    // method.
    return table.TSQL_Table::GetNonDeletedCount();
}

void TDBC_GlInvoiceItemTable::Iterate(TDBC_Factory *ADBC_Factory, const Variant &AInvoiceItemTableVariant,
    TRecordFilter ARecordFilter, const TIterateHandler2 &AIterateHandler)
{
    if (AInvoiceItemTableVariant.IsEmptyOrNull())
        return;
    // The table is destroyed on return, so the handler must copy whatever it wants to keep.
    // Changes it makes to an item are lost, because nothing is saved back.
    TDBC_GlInvoiceItemTable table(ADBC_Factory);
    table.LoadFromVariant(AInvoiceItemTableVariant);
    table.Iterate(ARecordFilter, AIterateHandler);
}

void TDBC_GlInvoiceItemTable::UpdateLinkFlags(TDBC_Factory *ADBC_Factory, const Variant &AInvoiceItemTableVariant,
    bool &ALinkedToWorkTime, bool &ALinkedToReferralCredit, const TStdUniqueIdList *AInvoiceItemIdList)
{
    Iterate(ADBC_Factory, AInvoiceItemTableVariant, fNonDeleted, [&](TDBC_GlInvoiceItemRecord *AItem) {
        // A null list means that every live item counts; an empty one matches nothing and leaves
        // both flags unchanged.
        if (AInvoiceItemIdList && !AInvoiceItemIdList->HasKey(AItem->GetInvoiceItemID()))
            return;
        // The flags are only ever switched on, so the caller must initialise them and can gather
        // results over several invoices.
        ALinkedToWorkTime = ALinkedToWorkTime || AItem->LinkedToWorkTime();
        ALinkedToReferralCredit = ALinkedToReferralCredit || AItem->LinkedToReferralCredit();
    });
}

std::unique_ptr<TDBC_GlInvoiceItemRecord> TDBC_GlInvoiceItemTable::GetInvoiceItemRecord(
    TDBC_Factory *ADBC_Factory, const Variant &AInvoiceItemTableVariant, qint64 AInvoiceItemID)
{
    std::unique_ptr<TDBC_GlInvoiceItemRecord> found;
    Iterate(ADBC_Factory, AInvoiceItemTableVariant, fNonDeleted, [&](TDBC_GlInvoiceItemRecord *AItem) {
        // A copy is returned because the item dies with the temporary table. The result is null
        // when the id is unknown or belongs to a deleted item.
        if (!found && AItem->GetInvoiceItemID() == AInvoiceItemID)
            found.reset(static_cast<TDBC_GlInvoiceItemRecord *>(AItem->GetCopy().release()));
    });
    return found;
}

Variant TDBC_GlInvoiceItemTable::DuplicateInvoiceItems(
    TDBC_Factory *ADBC_Factory, const Variant &AInvoiceItemTableVariant)
{
    TDBC_GlInvoiceItemTable copies(ADBC_Factory);
    Iterate(ADBC_Factory, AInvoiceItemTableVariant, fNonDeleted, [&](TDBC_GlInvoiceItemRecord *AItem) {
        if (!AItem->CanBeDuplicated())
            return;
        std::unique_ptr<TDBC_GlInvoiceItemRecord> copy = copies.CreateDatabaseRecord();
        copy->CopyFrom(*AItem);
        // The old id must go, or the copy would claim to be the original item.
        copy->SetValueByIndex(TDBC_GlInvoiceItemRecord::II_ID, Variant::Null());
        copies.AddRecord(copy.release(), true);
    });
    // Input without items still goes through SaveToVariant, so the caller gets the saved form of
    // an empty table.
    return copies.SaveToVariant();
}

} // namespace bcv
