/*
 * Turns rows of GL_INVOICES2 into invoice records and carries out the audited changes on them. The
 * controller builds each record with the columns the current schema has and keeps their positions
 * in its IDX_ members, and the record methods read and write values through those positions. A
 * change sets values in the record, writes the row through the NotifyDBC calls and only then
 * prepares and posts a user action, so the audit text describes the row as written. Queued user
 * actions wait in the record behind a lock and travel with the next audited write. Bulk changes
 * read each invoice anew and run the single-invoice method on it.
 */
#include "records/billing/ClassDBC_GlInvoices.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DescriptionTexts.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/CurrencyRoutines.h"
#include "records/billing/ClassDBC_GlInvoiceItems.h"
#include "records/billing/ClassDBC_GlInvoiceTemplates.h"
#include "security/DBC_UserActionRecord.h"
#include "security/DBC_UserActionRecordTable.h"
#include "sql/driver/ServerTimeManager.h"
#include "sql/driver/ValueTexts.h"

#include <QDate>
#include <cmath>

namespace bcv {

namespace {

// Schema gates of the later invoice columns.
constexpr int kNumberVersion = 184; // above
// The gates are tested with "greater than", so this one opens at schema 200: at 199 the template
// columns are neither added to the record nor touched by the accessors.
constexpr int kTemplateVersion = 199; // above
constexpr int kPublishedVersion = 205; // above

QString StatusText(TGlInvoiceStatus AStatus)
{
    return TGlInvoiceStatusHelper::AsString(AStatus);
}

QString Quoted(const QString &AText)
{
    return QLatin1Char('"') + AText + QLatin1Char('"');
}

} // namespace

// ---- Record

TDBC_GlInvoiceRecord::~TDBC_GlInvoiceRecord() = default;

// The cast is unchecked, so a record must have a TDBC_GlInvoices as its parent.
// CreateDatabaseRecord keeps this rule by passing itself.
static const TDBC_GlInvoices &InvoicesOf(const TDBC_Base *AParent)
{
    return *static_cast<const TDBC_GlInvoices *>(AParent);
}

int TDBC_GlInvoiceRecord::Version() const
{
    return FParentDBC->DBC_Factory()->TablesVersionDB();
}

// The copy comes from the controller, so it has the same columns as any other record of the
// current schema. The const_cast is needed because building a record is a non-const call that also
// fills the controller's column positions. The caller owns the copy, and queued user actions stay
// with the source.
std::unique_ptr<TSQL_Record> TDBC_GlInvoiceRecord::GetCopy() const
{
    auto copy = std::unique_ptr<TDBC_GlInvoiceRecord>(
        static_cast<TDBC_GlInvoiceRecord *>(const_cast<TDBC_Base *>(FParentDBC)->CreateDatabaseRecord().release()));
    copy->CopyFrom(*this);
    return copy;
}

// Actions queued for the values held until now must not be audited with the copied ones, so the
// queue is dropped before the values are replaced.
void TDBC_GlInvoiceRecord::CopyFrom(const TSQL_Record &ADatabaseRecord)
{
    DropPendingUserActions();
    TDBC_GlRecord::CopyFrom(ADatabaseRecord);
}

// A fresh read replaces the values, so actions queued for the earlier state are dropped here as
// well.
void TDBC_GlInvoiceRecord::ExecSelect(TSQL_Query &AQuery)
{
    DropPendingUserActions();
    TDBC_GlRecord::ExecSelect(AQuery);
}

// Runs the base defaults first and then sets the invoice's own starting values: a draft with
// nothing paid, no owner, no dates and no QuickBooks link.
void TDBC_GlInvoiceRecord::SetAllValuesToDefault()
{
    DropPendingUserActions();
    TDBC_GlRecord::SetAllValuesToDefault();
    const TDBC_GlInvoices &c = InvoicesOf(FParentDBC);
    SetValueByIndex(c.IDX_INVOICE_ID, Variant::Null());
    SetValueByIndex(c.IDX_INVOICE_DELETED, Variant(false));
    SetValueByIndex(c.IDX_CUSTOMER_ID, Variant::Null());
    SetValueByIndex(c.IDX_CO_ID, Variant::Null());
    SetValueByIndex(c.IDX_INVOICE_CURRENCY_ID, Variant(qint32(1)));
    SetValueByIndex(c.IDX_INVOICE_TYPE, Variant(qint32(0)));
    SetValueByIndex(c.IDX_INVOICE_ISSUED, Variant::Null());
    SetValueByIndex(c.IDX_INVOICE_STATUS, Variant(qint32(isDraft)));
    SetValueByIndex(c.IDX_INVOICE_PAID, Variant(Currency()));
    for (int index : {c.IDX_INVOICE_ITEMS, c.IDX_INVOICE_COMMENTS, c.IDX_INVOICE_COMMENTS_RTF,
             c.IDX_INVOICE_CREATED_TIMESTAMP_UTC, c.IDX_INVOICE_UPDATED_TIMESTAMP_UTC, c.IDX_INVOICE_QUICKBOOKS_LIST_ID,
             c.IDX_INVOICE_QUICKBOOKS_SYNC_TIMESTAMP_UTC})
        SetValueByIndex(index, Variant::Null());
    SetValueByIndex(c.IDX_INVOICE_QUICKBOOKS_SYNC_STATUS, Variant(false));
    SetValueByIndex(c.IDX_INVOICE_QUICKBOOKS_SYNC_DIRECTION, Variant(qint32(0)));
    // CreateDatabaseRecord adds these two columns only above this gate. On an older schema there
    // is no valid position to write to.
    if (Version() > kNumberVersion) {
        SetValueByIndex(c.IDX_INVOICE_NUMBER, Variant::Null());
        SetValueByIndex(c.IDX_INVOICE_FOR, Variant::Null());
    }
}

qint64 TDBC_GlInvoiceRecord::GetCustomerID() const
{
    return GetIdOrZeroByIndex(InvoicesOf(FParentDBC).IDX_CUSTOMER_ID);
}

// Writes the id just as given, 0 included, whereas SetOfficeID goes through the id-or-zero helper.
void TDBC_GlInvoiceRecord::SetCustomerID(qint64 ACustomerID)
{
    SetValueByIndex(InvoicesOf(FParentDBC).IDX_CUSTOMER_ID, Variant(ACustomerID));
}

qint64 TDBC_GlInvoiceRecord::GetOfficeID() const
{
    return GetIdOrZeroByIndex(InvoicesOf(FParentDBC).IDX_CO_ID);
}

void TDBC_GlInvoiceRecord::SetOfficeID(qint64 AOfficeID)
{
    SetIdOrZeroByIndex(InvoicesOf(FParentDBC).IDX_CO_ID, AOfficeID);
}

TGlInvoiceStatus TDBC_GlInvoiceRecord::GetInvoiceStatus() const
{
    return TGlInvoiceStatusHelper::FromInt(GetIntegerOrZeroByIndex(InvoicesOf(FParentDBC).IDX_INVOICE_STATUS));
}

void TDBC_GlInvoiceRecord::SetInvoiceStatus(TGlInvoiceStatus AInvoiceStatus)
{
    SetValueByIndex(
        InvoicesOf(FParentDBC).IDX_INVOICE_STATUS, Variant(qint32(TGlInvoiceStatusHelper::ToInt(AInvoiceStatus))));
}

// Any stored number other than itServicesWizard reads as itOrdinary, Null included, so callers
// meet only these two values.
TGlInvoiceType TDBC_GlInvoiceRecord::GetInvoiceType() const
{
    return GetIntegerOrZeroByIndex(InvoicesOf(FParentDBC).IDX_INVOICE_TYPE) == itServicesWizard ? itServicesWizard
                                                                                                : itOrdinary;
}

void TDBC_GlInvoiceRecord::SetInvoiceType(TGlInvoiceType AInvoiceType)
{
    SetValueByIndex(InvoicesOf(FParentDBC).IDX_INVOICE_TYPE, Variant(qint32(AInvoiceType)));
}

QString TDBC_GlInvoiceRecord::GetInvoiceNumber() const
{
    return Version() > kNumberVersion ? GetStringByIndex(InvoicesOf(FParentDBC).IDX_INVOICE_NUMBER) : QString();
}

// An empty number asks for a generated one, while a number made only of blanks is not empty at
// that test, is trimmed to nothing and is stored as Null. For example " A-7 " is stored as "A-7".
// Below schema 185 the call does nothing.
void TDBC_GlInvoiceRecord::SetInvoiceNumber(const QString &AInvoiceNumber)
{
    if (Version() <= kNumberVersion)
        return;
    const QString number = Trim(
        AInvoiceNumber.isEmpty() ? FParentDBC->DBC_Factory()->ServerTimeManager()->CreateCodeNumber() : AInvoiceNumber);
    SetValueByIndex(InvoicesOf(FParentDBC).IDX_INVOICE_NUMBER, number.isEmpty() ? Variant::Null() : Variant(number));
}

// Gives a usable template rather than the stored value: with no stored id, or on a schema without
// the column, it returns the default for office 0. Code that must know whether the invoice names a
// template itself has to read the column, as ChangeInvoiceTemplate does.
qint64 TDBC_GlInvoiceRecord::GetInvoiceTemplateID() const
{
    const qint64 stored
        = Version() > kTemplateVersion ? GetIdOrZeroByIndex(InvoicesOf(FParentDBC).IDX_INVOICE_TEMPLATE_ID) : 0;
    return stored != 0 ? stored : GlDefaultInvoiceTemplateID(FParentDBC->DBC_Factory(), 0);
}

void TDBC_GlInvoiceRecord::SetInvoiceTemplateID(qint64 AInvoiceTemplateID)
{
    if (Version() > kTemplateVersion)
        SetIdOrZeroByIndex(InvoicesOf(FParentDBC).IDX_INVOICE_TEMPLATE_ID, AInvoiceTemplateID);
}

// The version is tested first, so the column position is not used on a schema that lacks the
// column; there the invoice counts as not published.
bool TDBC_GlInvoiceRecord::GetPublishedForClientPortal() const
{
    return Version() > kPublishedVersion && GetBoolOrFalseByIndex(InvoicesOf(FParentDBC).IDX_INVOICE_PUBLISHED);
}

void TDBC_GlInvoiceRecord::SetPublishedForClientPortal(bool AValue)
{
    if (Version() > kPublishedVersion)
        SetValueByIndex(InvoicesOf(FParentDBC).IDX_INVOICE_PUBLISHED, Variant(AValue));
}

Variant TDBC_GlInvoiceRecord::GetInvoiceItemTableVariant() const
{
    return GetValueByIndex(InvoicesOf(FParentDBC).IDX_INVOICE_ITEMS);
}

void TDBC_GlInvoiceRecord::SetInvoiceItemTableVariant(const Variant &AInvoiceItemTableVariant)
{
    SetValueByIndex(InvoicesOf(FParentDBC).IDX_INVOICE_ITEMS, AInvoiceItemTableVariant);
}

TDateTime TDBC_GlInvoiceRecord::GetIssuedDate() const
{
    return GetDateTimeOrZeroByIndex(InvoicesOf(FParentDBC).IDX_INVOICE_ISSUED);
}

Currency TDBC_GlInvoiceRecord::GetPaidAmount() const
{
    return GetMoneyByIndex(InvoicesOf(FParentDBC).IDX_INVOICE_PAID);
}

// The total is not a column of its own. It is worked out from the stored items on each call, so it
// follows every change of the item table.
Currency TDBC_GlInvoiceRecord::GetTotalAmount() const
{
    return TDBC_GlInvoiceItemTable::GetTotalAmount(FParentDBC->DBC_Factory(), GetInvoiceItemTableVariant());
}

bool TDBC_GlInvoiceRecord::IsDeleted() const
{
    return GetBoolOrFalseByIndex(InvoicesOf(FParentDBC).IDX_INVOICE_DELETED);
}

bool TDBC_GlInvoiceRecord::IsEditable() const
{
    return !IsDeleted() && GetIntegerOrZeroByIndex(InvoicesOf(FParentDBC).IDX_INVOICE_STATUS) == isDraft;
}

// The range test relies on the numeric order of the status values, so a new status placed between
// isDraft and isPaidInPart would become payable too. Drafts count as payable. The due amount is
// asked for last, only when the status qualifies, and must be above zero.
bool TDBC_GlInvoiceRecord::IsPayable() const
{
    if (IsDeleted())
        return false;
    const TGlInvoiceStatus status = GetInvoiceStatus();
    return status >= isDraft && status <= isPaidInPart && GetDueAmount() > Currency();
}

// Drafts and invoices paid in full can be cancelled as well; only deleted, unknown and already
// cancelled ones are refused.
bool TDBC_GlInvoiceRecord::IsCancellable() const
{
    if (IsDeleted())
        return false;
    const TGlInvoiceStatus status = GetInvoiceStatus();
    return status != isUnknown && status != isCancelled;
}

// ---- Texts

QString TDBC_GlInvoiceRecord::GetInvoiceTitle() const
{
    const TDBC_GlInvoices &c = InvoicesOf(FParentDBC);
    return GetInvoiceTitle(GetInvoiceID(), GetInvoiceStatus(), GetInvoiceNumber(),
        GetDateTimeOrZeroByIndex(c.IDX_INVOICE_ISSUED), GetDateTimeOrZeroByIndex(c.IDX_INVOICE_CREATED_TIMESTAMP_UTC));
}

// Builds the title from parts that may be absent. The number wins over the id and the issue date
// over the creation date, and a date of 0 counts as none. A draft with id 12, no number and no
// issue date gives "Draft Invoice #12 created on" and the date.
QString TDBC_GlInvoiceRecord::GetInvoiceTitle(qint64 AInvoiceID, TGlInvoiceStatus AInvoiceStatus,
    const QString &AInvoiceNumber, TDateTime AInvoiceIssuedDate, TDateTime AInvoiceCreatedDate)
{
    QString title = AInvoiceStatus == isDraft ? QStringLiteral("Draft Invoice") : QStringLiteral("Invoice");
    if (!AInvoiceNumber.isEmpty())
        title += QStringLiteral(" #") + AInvoiceNumber;
    else if (AInvoiceID != 0)
        title += QStringLiteral(" #") + QString::number(AInvoiceID);
    if (AInvoiceIssuedDate != 0)
        title += QStringLiteral(" issued on ") + DateToYmdText(true, AInvoiceIssuedDate);
    else if (AInvoiceCreatedDate != 0)
        title += QStringLiteral(" created on ") + DateToYmdText(true, AInvoiceCreatedDate);
    return title;
}

// The order of the tests matters: an unsaved invoice is answered before its id of 0 could be
// shown, and a deleted one before editability is asked. The caption shows the id, not the invoice
// number.
QString TDBC_GlInvoiceRecord::GetInvoiceFormCaption() const
{
    const QString id = QString::number(GetInvoiceID());
    if (GetInvoiceID() == 0)
        return QStringLiteral("Create New Invoice");
    if (IsDeleted())
        return QStringLiteral("View Invoice #") + id + QStringLiteral(" *DELETED*");
    return (IsEditable() ? QStringLiteral("Edit Invoice #") : QStringLiteral("View Invoice #")) + id;
}

QString TDBC_GlInvoiceRecord::GetInvoiceDescription(bool APartOfSentence, bool AShowDeleted) const
{
    if (GetInvoiceID() == 0)
        return APartOfSentence ? QStringLiteral("new invoice") : QStringLiteral("New Invoice");
    const TDBC_GlInvoices &c = InvoicesOf(FParentDBC);
    // A date-time counts days with the time of day as the fraction, so rounding down leaves the
    // bare date: 45000.75 becomes 45000.
    return GetInvoiceDescription(FParentDBC->DBC_Factory(), GetInvoiceID(), GetInvoiceStatus(), GetOfficeID(),
        GetCustomerID(), std::floor(GetDateTimeOrZeroByIndex(c.IDX_INVOICE_CREATED_TIMESTAMP_UTC)),
        std::floor(GetIssuedDate()), GetTotalAmount(), GetPaidAmount(), IsDeleted(), APartOfSentence, AShowDeleted);
}

// Reads the invoice from the database for every id except 0, so a caller that already holds the
// record should use the member version.
QString TDBC_GlInvoiceRecord::GetInvoiceDescription(
    TDBC_Factory *ADBC_Factory, qint64 AInvoiceID, bool APartOfSentence, bool AShowDeleted)
{
    if (AInvoiceID == 0)
        return APartOfSentence ? QStringLiteral("new invoice") : QStringLiteral("New Invoice");
    return ADBC_Factory->GetDBC<TDBC_GlInvoices>()
        ->ReadInvoice(AInvoiceID)
        ->GetInvoiceDescription(APartOfSentence, AShowDeleted);
}

QString TDBC_GlInvoiceRecord::GetInvoiceDescription(TDBC_Factory *ADBC_Factory, qint64 AInvoiceID,
    TGlInvoiceStatus AInvoiceStatus, qint64 AOfficeID, qint64 ACustomerID, TDateTime AInvoiceCreatedDate,
    TDateTime AInvoiceIssuedDate, Currency ATotalAmount, Currency APaidAmount, bool AIsDeleted, bool APartOfSentence,
    bool AShowDeleted)
{
    if (AInvoiceID == 0)
        return APartOfSentence ? QStringLiteral("new invoice") : QStringLiteral("New Invoice");
    QString text = QStringLiteral("Invoice #%1").arg(AInvoiceID);
    // Lowered before the office and client names are added, so those names keep their capitals.
    if (APartOfSentence)
        text = text.toLower();
    // The office and client pieces bring their own leading blank and word, so a missing one leaves
    // neither a gap nor a dangling "by" or "for" in the sentence.
    const QString office = AOfficeID != 0
        ? QStringLiteral(" by ") + ADBC_Factory->GetDescription(etOffice, AOfficeID, true, true)
        : QString();
    const QString client = ACustomerID != 0
        ? QStringLiteral(" for ") + ADBC_Factory->GetDescription(etCustomer, ACustomerID, true, false)
        : QString();
    const QString total = CurrencyToText(ATotalAmount, 2, true);
    const QString created = DateToYmdText(false, AInvoiceCreatedDate);
    const QString issued = DateToYmdText(false, AInvoiceIssuedDate);
    // A draft is dated by its creation and the other known statuses by their issue date. An
    // unknown status adds nothing, which leaves just "Invoice #12".
    switch (AInvoiceStatus) {
    case isDraft:
        // All values go into one arg call, which fills the places in a single pass. With chained
        // calls, a name that contains "%2" would be taken for a place to fill.
        text += QStringLiteral(": created%1 on %2%3 with the total amount of %4").arg(office, created, client, total);
        break;
    case isIssued:
        text += QStringLiteral(": issued%1 on %2%3 with the total amount of %4").arg(office, issued, client, total);
        break;
    case isPaidInPart:
        text += QStringLiteral(": issued%1 on %2%3 with the total amount of %4 and the amount paid of %5")
                    .arg(office, issued, client, total, CurrencyToText(APaidAmount, 2, true));
        break;
    case isPaidInFull:
        text += QStringLiteral(": issued%1 on %2%3 with the total amount of %4 and paid in full")
                    .arg(office, issued, client, total);
        break;
    case isCancelled:
        text += QStringLiteral(": issued%1 on %2%3 with the total amount of %4 and cancelled")
                    .arg(office, issued, client, total);
        break;
    case isUnknown:
        break;
    }
    if (AIsDeleted && AShowDeleted)
        text.prepend(DeletedMarkerPrefix);
    return text;
}

// Combines the status, 1 to 5, with a sync group that adds 0, 5 or 10. An invoice paid in part
// gives 3 without timestamps, 8 when both times are close together and 13 when they are apart.
int TDBC_GlInvoiceRecord::GetIconMask(
    TGlInvoiceStatus AInvoiceStatus, TDateTime AUpdatedTimeStampUTC, TDateTime ASyncedTimeStampUTC)
{
    int base = 1;
    switch (AInvoiceStatus) {
    case isIssued:
        base = 2;
        break;
    case isPaidInPart:
        base = 3;
        break;
    case isPaidInFull:
        base = 4;
        break;
    case isCancelled:
        base = 5;
        break;
    default:
        break;
    }
    // Only when both times are missing is there no sync group. With just one of them set, the
    // difference spans the whole date value and the result falls into the group that adds 10.
    if (AUpdatedTimeStampUTC == 0 && ASyncedTimeStampUTC == 0)
        return base;
    // The difference is in days, and 86400 turns it into seconds. The small addition makes up for
    // rounding in the fraction: 31 seconds may come out as 30.9999995 and would otherwise be cut
    // to 30, which falls on the other side of the limit below.
    const qint64 seconds = qint64(std::floor(std::abs(AUpdatedTimeStampUTC - ASyncedTimeStampUTC) * 86400.0 + 1e-6));
    // A gap of up to 30 whole seconds still counts as close; 31 is the first that does not.
    return seconds < 31 ? base + 5 : base + 10;
}

// ---- Writes

void TDBC_GlInvoiceRecord::AfterStamped(TDBC_TransactionType ATransactionType)
{
    // Keeps the issue date in step with the status, but only for updates. An invoice that was
    // issued or paid without a date gets its updated timestamp, and one set back to draft loses
    // its date. In other cases the date stays as it is.
    if (ATransactionType != ttUpdate)
        return;
    const TDBC_GlInvoices &c = InvoicesOf(FParentDBC);
    const qint32 status = GetIntegerOrZeroByIndex(c.IDX_INVOICE_STATUS);
    const bool hasIssueDate = !GetValueByIndex(c.IDX_INVOICE_ISSUED).IsNull();
    if (!hasIssueDate && status >= isIssued && status <= isPaidInFull)
        SetValueByIndex(c.IDX_INVOICE_ISSUED, GetValueByIndex(c.IDX_INVOICE_UPDATED_TIMESTAMP_UTC));
    else if (hasIssueDate && status == isDraft)
        SetValueByIndex(c.IDX_INVOICE_ISSUED, Variant::Null());
}

// The issue date is adjusted before the base class writes, so it belongs to the same update as the
// status that caused it.
bool TDBC_GlInvoiceRecord::NotifyDBC_Update(void *ABroadcaster, TStdPooledThread *AThread)
{
    AfterStamped(ttUpdate);
    return TDBC_GlRecord::NotifyDBC_Update(ABroadcaster, AThread);
}

// Takes ownership of the action and creates the queue on first use. The actions wait until
// PrepareUserAction hands them over, or are lost when the record is copied into, read again or
// reset to defaults.
void TDBC_GlInvoiceRecord::PushUserAction(std::unique_ptr<TDBC_UserActionRecord> ADBC_UserActionRecord)
{
    std::lock_guard guard(FPendingLock);
    if (!FUserActionRecords)
        FUserActionRecords = std::make_unique<TDBC_UserActionRecordTable>(FParentDBC->DBC_Factory());
    FUserActionRecords->Push(std::move(ADBC_UserActionRecord));
}

int TDBC_GlInvoiceRecord::PendingUserActionCount() const
{
    std::lock_guard guard(FPendingLock);
    return FUserActionRecords ? FUserActionRecords->GetCount() : 0;
}

void TDBC_GlInvoiceRecord::DropPendingUserActions()
{
    std::lock_guard guard(FPendingLock);
    FUserActionRecords.reset();
}

// Builds the audit entry from the record's present values. It has to run after the row is written,
// since a new invoice has no id before that.
std::unique_ptr<TDBC_UserActionRecord> TDBC_GlInvoiceRecord::PrepareUserAction(
    int AActionCode, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex)
{
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        FParentDBC->DBC_Factory(), TUserActionType(AActionCode), taeInvoice, GetInvoiceID(), ASessionMutex);
    // The callback moves the whole queue out under the lock and leaves the member empty, so the
    // same queued actions are not handed over a second time with a later write.
    action->PopUserActions([this]() {
        std::lock_guard guard(FPendingLock);
        return std::move(FUserActionRecords);
    });
    action->ForCustomerID(GetCustomerID()).ForOfficeID(GetOfficeID()).ForObject(GetInvoiceDescription(true, false));
    return action;
}

namespace {

// Takes over the action and posts it. The extra text is set only when there is some.
void PostWithExtra(std::unique_ptr<TDBC_UserActionRecord> AAction, const QString &AExtraAction, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    if (!AExtraAction.isEmpty())
        AAction->ExtraAction(AExtraAction);
    TDBC_UserActionRecord::Post(std::move(AAction), ABroadcaster, AThread);
}

} // namespace

void TDBC_GlInvoiceRecord::CreateNewInvoice(const QString &AExtraAction,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    const TDBC_GlInvoices &c = InvoicesOf(FParentDBC);
    // Forgets the old identity, so a record that was loaded or copied becomes a row of its own.
    // The QuickBooks fields are cleared for the same reason: the new invoice must not stay tied to
    // the entry of the one it came from.
    SetIdentityValue(0);
    SetValueByIndex(c.IDX_INVOICE_ID, Variant::Null());
    SetValueByIndex(c.IDX_INVOICE_DELETED, Variant(false));
    SetValueByIndex(c.IDX_INVOICE_QUICKBOOKS_LIST_ID, Variant::Null());
    SetValueByIndex(c.IDX_INVOICE_QUICKBOOKS_SYNC_STATUS, Variant(false));
    SetValueByIndex(c.IDX_INVOICE_QUICKBOOKS_SYNC_DIRECTION, Variant(qint32(0)));
    SetValueByIndex(c.IDX_INVOICE_QUICKBOOKS_SYNC_TIMESTAMP_UTC, Variant::Null());
    // The insert comes first because the audit entry needs the new id. If it throws, nothing is
    // posted. AThread goes only to the post, not to the write.
    NotifyDBC_Insert(ABroadcaster);
    PostWithExtra(PrepareUserAction(101, ASessionMutex), AExtraAction, ABroadcaster, AThread);
}

// Writes the record as it stands and then audits it. An exception from the write skips the audit
// entry.
void TDBC_GlInvoiceRecord::UpdateInvoice(const QString &AExtraAction,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    NotifyDBC_Update(ABroadcaster);
    PostWithExtra(PrepareUserAction(102, ASessionMutex), AExtraAction, ABroadcaster, AThread);
}

// Changes a saved invoice in the database at once, but an unsaved one only in memory, where the
// new status waits for CreateNewInvoice. Setting the status it already has writes and audits
// nothing.
void TDBC_GlInvoiceRecord::ChangeInvoiceStatus(TGlInvoiceStatus AInvoiceStatus,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    const TGlInvoiceStatus old = GetInvoiceStatus();
    if (old == AInvoiceStatus)
        return;
    // Clears the marks of earlier edits, so this update carries the status change and not other
    // unsaved edits. A new invoice keeps its marks, as it has not been written yet.
    if (GetInvoiceID() != 0)
        ResetModified();
    SetInvoiceStatus(AInvoiceStatus);
    const int issued = InvoicesOf(FParentDBC).IDX_INVOICE_ISSUED;
    // The date set here is today's date on this computer. It is in place before the update, so
    // AfterStamped finds a date and does not replace it with the updated timestamp. A date that is
    // already there is kept.
    if (AInvoiceStatus == isDraft)
        SetValueByIndex(issued, Variant::Null());
    else if (AInvoiceStatus >= isIssued && AInvoiceStatus <= isPaidInFull && GetValueByIndex(issued).IsNull())
        SetValueByIndex(issued, Variant::FromDateTime(QDateToDateTime(QDate::currentDate())));
    if (GetInvoiceID() == 0)
        return;
    NotifyDBC_Update(ABroadcaster);
    // Uses the status remembered at the top, because the record holds the new one by now. An
    // unknown old status is left out, and the text then has only the "to" part.
    const QString extra = old == isUnknown ? QStringLiteral("to ") + Quoted(StatusText(AInvoiceStatus))
                                           : QStringLiteral("from ") + Quoted(StatusText(old)) + QStringLiteral(" to ")
            + Quoted(StatusText(AInvoiceStatus));
    PostWithExtra(PrepareUserAction(219, ASessionMutex), extra, ABroadcaster, AThread);
}

void TDBC_GlInvoiceRecord::ChangeInvoiceTemplate(qint64 AInvoiceTemplateID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    if (Version() <= kTemplateVersion)
        return;
    // The stored id is read directly because GetInvoiceTemplateID would put the default in place
    // of 0. Choosing the default template by its id on an invoice that names none is therefore
    // still a change.
    const int column = InvoicesOf(FParentDBC).IDX_INVOICE_TEMPLATE_ID;
    const qint64 old = GetIdOrZeroByIndex(column);
    if (old == AInvoiceTemplateID)
        return;
    ResetModified();
    SetIdOrZeroByIndex(column, AInvoiceTemplateID);
    NotifyDBC_Update(ABroadcaster);
    TDBC_Factory *factory = FParentDBC->DBC_Factory();
    // Names a template for the audit text. Id 0 and a template with no name to be found both read
    // as "default", so a change may read "from default to invoice template #12: Standard".
    const auto describe = [factory](qint64 AID) {
        if (AID == 0)
            return QStringLiteral("default");
        const Variant name = factory->sqlGetValueOrNull(*factory->CreateQuery(),
            QStringLiteral("SELECT IT_NAME FROM GL_INVOICE_TEMPLATES WHERE IT_ID=") + QString::number(AID));
        return name.IsEmptyOrNull() ? QStringLiteral("default")
                                    : QStringLiteral("invoice template #%1: %2").arg(AID).arg(name.ToString());
    };
    PostWithExtra(PrepareUserAction(247, ASessionMutex),
        QStringLiteral("from %1 to %2").arg(describe(old), describe(AInvoiceTemplateID)), ABroadcaster, AThread);
}

// ---- QuickBooks sync information and bulk changes

bool TDBC_GlInvoiceRecord::HasQuickBooksSyncInfo() const
{
    // One filled field of the four is enough. DeleteQuickBooksSyncInfo clears the same four, so a
    // field added here must be cleared there too, or each repeated call would write and audit
    // again.
    const TDBC_GlInvoices &c = InvoicesOf(FParentDBC);
    return !GetStringByIndex(c.IDX_INVOICE_QUICKBOOKS_LIST_ID).isEmpty()
        || GetBoolOrFalseByIndex(c.IDX_INVOICE_QUICKBOOKS_SYNC_STATUS)
        || GetIntegerOrZeroByIndex(c.IDX_INVOICE_QUICKBOOKS_SYNC_DIRECTION) != 0
        || GetDateTimeOrZeroByIndex(c.IDX_INVOICE_QUICKBOOKS_SYNC_TIMESTAMP_UTC) != 0;
}

// An invoice without sync information is left alone, which keeps a bulk run from writing and
// auditing rows that would not change.
void TDBC_GlInvoiceRecord::DeleteQuickBooksSyncInfo(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    if (!HasQuickBooksSyncInfo())
        return;
    const TDBC_GlInvoices &c = InvoicesOf(FParentDBC);
    ResetModified();
    SetValueByIndex(c.IDX_INVOICE_QUICKBOOKS_LIST_ID, Variant::Null());
    SetValueByIndex(c.IDX_INVOICE_QUICKBOOKS_SYNC_STATUS, Variant(false));
    SetValueByIndex(c.IDX_INVOICE_QUICKBOOKS_SYNC_DIRECTION, Variant(qint32(0)));
    SetValueByIndex(c.IDX_INVOICE_QUICKBOOKS_SYNC_TIMESTAMP_UTC, Variant::Null());
    NotifyDBC_Update(ABroadcaster);
    PostWithExtra(PrepareUserAction(102, ASessionMutex), QStringLiteral("by clearing the QuickBooks sync"),
        ABroadcaster, AThread);
}

namespace {

/// Runs AChange on each listed invoice that exists and is not deleted.
void ForLiveInvoices(TDBC_Factory *ADBC_Factory, const QList<qint64> &AInvoiceIDs,
    const std::function<void(TDBC_GlInvoiceRecord &AInvoice)> &AChange)
{
    // Each invoice is read just before its change, so an id listed twice is seen the second time
    // with the first change in it; a status change then finds nothing to do. An exception ends the
    // loop, with the invoices before it already handled.
    TDBC_GlInvoices &invoices = *ADBC_Factory->GetDBC<TDBC_GlInvoices>();
    for (qint64 id : AInvoiceIDs) {
        if (id == 0)
            continue;
        std::unique_ptr<TDBC_GlInvoiceRecord> invoice = invoices.ReadInvoice(id);
        if (!invoice->IsDeleted())
            AChange(*invoice);
    }
}

} // namespace

void TDBC_GlInvoiceRecord::ChangeInvoiceStatuses(TDBC_Factory *ADBC_Factory, const QList<qint64> &AInvoiceIDs,
    TGlInvoiceStatus AInvoiceStatus, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    ForLiveInvoices(ADBC_Factory, AInvoiceIDs, [&](TDBC_GlInvoiceRecord &AInvoice) {
        AInvoice.ChangeInvoiceStatus(AInvoiceStatus, ASessionMutex, ABroadcaster, AThread);
    });
}

void TDBC_GlInvoiceRecord::ChangeInvoiceTemplates(TDBC_Factory *ADBC_Factory, const QList<qint64> &AInvoiceIDs,
    qint64 AInvoiceTemplateID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    // On a schema without the column each single change would return at once, so this test spares
    // reading all the listed invoices.
    if (ADBC_Factory->TablesVersionDB() <= kTemplateVersion)
        return;
    ForLiveInvoices(ADBC_Factory, AInvoiceIDs, [&](TDBC_GlInvoiceRecord &AInvoice) {
        AInvoice.ChangeInvoiceTemplate(AInvoiceTemplateID, ASessionMutex, ABroadcaster, AThread);
    });
}

void TDBC_GlInvoices::DeleteQuickBooksSyncInfoForOffice(
    qint64 AOfficeID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // The ids are gathered first and the query is released before the first change, so no select
    // is open while the rows it runs over are being written. Invoices with a Null office do not
    // match, even for office 0.
    QList<qint64> ids;
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    DBC_Factory()->sqlIterate(*query,
        QStringLiteral("SELECT [INVOICE_ID] FROM [GL_INVOICES2] WHERE ([CO_ID]=%1) AND ([INVOICE_DELETED]=0) "
                       "ORDER BY [INVOICE_ID]")
            .arg(AOfficeID),
        [&](TSQL_Query &ARow) { ids << ARow.Field(0).Value().ToInt64(); });
    query.reset();
    ForLiveInvoices(DBC_Factory(), ids, [&](TDBC_GlInvoiceRecord &AInvoice) {
        AInvoice.DeleteQuickBooksSyncInfo(ASessionMutex, ABroadcaster, AThread);
    });
}

// ---- Controller

TDBC_GlInvoices::TDBC_GlInvoices(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etInvoice) { }

// Marks all column positions as unset, since the schema may differ after the next load. The lock
// is the one CreateDatabaseRecord holds while it fills them.
void TDBC_GlInvoices::Clear()
{
    TDBC_Base::Clear();
    std::lock_guard guard(FColumnsLock);
    for (int *index : {&IDX_INVOICE_ID, &IDX_CUSTOMER_ID, &IDX_CO_ID, &IDX_INVOICE_CURRENCY_ID, &IDX_INVOICE_TYPE,
             &IDX_INVOICE_ISSUED, &IDX_INVOICE_STATUS, &IDX_INVOICE_PAID, &IDX_INVOICE_ITEMS, &IDX_INVOICE_COMMENTS,
             &IDX_INVOICE_COMMENTS_RTF, &IDX_INVOICE_CREATED_TIMESTAMP_UTC, &IDX_INVOICE_UPDATED_TIMESTAMP_UTC,
             &IDX_INVOICE_DELETED, &IDX_INVOICE_QUICKBOOKS_LIST_ID, &IDX_INVOICE_QUICKBOOKS_SYNC_STATUS,
             &IDX_INVOICE_QUICKBOOKS_SYNC_DIRECTION, &IDX_INVOICE_QUICKBOOKS_SYNC_TIMESTAMP_UTC, &IDX_INVOICE_NUMBER,
             &IDX_INVOICE_FOR, &IDX_INVOICE_DBCMT_ID, &IDX_INVOICE_TEMPLATE_ID, &IDX_INVOICE_PAYMENT_LINK,
             &IDX_INVOICE_PUBLISHED})
        *index = -1;
}

void TDBC_GlInvoices::Load()
{
    TDBC_Base::Load();
    // Polling starts at the same schema as the INVOICE_DBCMT_ID column, the first one whose
    // records carry that field.
    if (TablesVersionDB() > kTemplateVersion)
        StartPolling();
}

// Building a record also fills the controller's column positions, which are handed on by
// reference; hence the lock. The id and deleted columns go in through the constructor and the rest
// are added below.
std::unique_ptr<TDBC_Record> TDBC_GlInvoices::CreateDatabaseRecord()
{
    std::lock_guard guard(FColumnsLock);
    auto record
        = std::make_unique<TDBC_GlInvoiceRecord>(this, QStringLiteral("GL_INVOICES2"), QStringLiteral("INVOICE_ID"), 0,
            IDX_INVOICE_ID, QStringLiteral("INVOICE_DELETED"), false, IDX_INVOICE_DELETED, 30);
    const auto add = [&](const char *AName, TFieldType AType, const Variant &ADefault, int &AIndex) {
        record->AddField(QString::fromLatin1(AName), AType, ADefault, AIndex);
    };
    const Variant null = Variant::Null();
    add("CUSTOMER_ID", ftLargeint, null, IDX_CUSTOMER_ID);
    add("CO_ID", ftLargeint, null, IDX_CO_ID);
    add("INVOICE_CURRENCY_ID", ftInteger, Variant(qint32(1)), IDX_INVOICE_CURRENCY_ID);
    add("INVOICE_TYPE", ftInteger, Variant(qint32(0)), IDX_INVOICE_TYPE);
    add("INVOICE_ISSUED", ftDate, null, IDX_INVOICE_ISSUED);
    add("INVOICE_STATUS", ftInteger, Variant(qint32(isDraft)), IDX_INVOICE_STATUS);
    add("INVOICE_PAID", ftCurrency, Variant(Currency()), IDX_INVOICE_PAID);
    add("INVOICE_ITEMS", ftBlob, null, IDX_INVOICE_ITEMS);
    add("INVOICE_COMMENTS", ftWideString, null, IDX_INVOICE_COMMENTS);
    add("INVOICE_COMMENTS_RTF", ftBlob, null, IDX_INVOICE_COMMENTS_RTF);
    add("INVOICE_CREATED_TIMESTAMP_UTC", ftDateTime, null, IDX_INVOICE_CREATED_TIMESTAMP_UTC);
    add("INVOICE_UPDATED_TIMESTAMP_UTC", ftDateTime, null, IDX_INVOICE_UPDATED_TIMESTAMP_UTC);
    add("INVOICE_QUICKBOOKS_LIST_ID", ftWideString, null, IDX_INVOICE_QUICKBOOKS_LIST_ID);
    add("INVOICE_QUICKBOOKS_SYNC_STATUS", ftBoolean, Variant(false), IDX_INVOICE_QUICKBOOKS_SYNC_STATUS);
    add("INVOICE_QUICKBOOKS_SYNC_DIRECTION", ftInteger, Variant(qint32(0)), IDX_INVOICE_QUICKBOOKS_SYNC_DIRECTION);
    add("INVOICE_QUICKBOOKS_SYNC_TIMESTAMP_UTC", ftDateTime, null, IDX_INVOICE_QUICKBOOKS_SYNC_TIMESTAMP_UTC);
    const int version = TablesVersionDB();
    // The tests here must match those in the accessors. A column added under a different gate
    // would leave a getter or setter working with an unset position.
    if (version > kNumberVersion) {
        add("INVOICE_NUMBER", ftWideString, null, IDX_INVOICE_NUMBER);
        add("INVOICE_FOR", ftWideString, null, IDX_INVOICE_FOR);
    }
    if (version > kTemplateVersion) {
        add("INVOICE_DBCMT_ID", ftLargeint, null, IDX_INVOICE_DBCMT_ID);
        add("INVOICE_TEMPLATE_ID", ftLargeint, null, IDX_INVOICE_TEMPLATE_ID);
        add("INVOICE_PAYMENT_LINK", ftWideString, null, IDX_INVOICE_PAYMENT_LINK);
    }
    if (version > kPublishedVersion)
        add("INVOICE_PUBLISHED", ftBoolean, Variant(false), IDX_INVOICE_PUBLISHED);
    // Has to follow the add calls, because it passes on the positions they have filled in. Both
    // timestamps are kept in the server's UTC time.
    record->SetTimestampFields(
        IDX_INVOICE_CREATED_TIMESTAMP_UTC, IDX_INVOICE_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
    if (version > kTemplateVersion)
        record->SetDbcmtGuidField(IDX_INVOICE_DBCMT_ID);
    return record;
}

// Returns an unsaved record that the caller owns. The cast holds because CreateDatabaseRecord
// makes exactly this type.
std::unique_ptr<TDBC_GlInvoiceRecord> TDBC_GlInvoices::NewInvoice()
{
    return std::unique_ptr<TDBC_GlInvoiceRecord>(static_cast<TDBC_GlInvoiceRecord *>(CreateDatabaseRecord().release()));
}

std::unique_ptr<TDBC_GlInvoiceRecord> TDBC_GlInvoices::ReadInvoice(qint64 AInvoiceID)
{
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    return ReadInvoice(*query, AInvoiceID);
}

// The id has to be set before the select, which looks the row up by it. Resetting the marks
// afterwards keeps the loaded values from counting as edits. The result is not null, so callers
// use it without a test.
std::unique_ptr<TDBC_GlInvoiceRecord> TDBC_GlInvoices::ReadInvoice(TSQL_Query &AQuery, qint64 AInvoiceID)
{
    std::unique_ptr<TDBC_GlInvoiceRecord> invoice = NewInvoice();
    invoice->SetIdentityValue(AInvoiceID);
    invoice->ExecSelect(AQuery);
    invoice->ResetModified();
    return invoice;
}

void TDBC_GlInvoices::EvaluateCommonOfficeAndCustomerID(
    const QList<qint64> &AInvoiceIDs, qint64 &ACustomerID, qint64 &AOfficeID) const
{
    ACustomerID = 0;
    AOfficeID = 0;
    // An empty list would produce "IN ()", which is not valid SQL, so both results stay 0 and no
    // query is run.
    if (AInvoiceIDs.isEmpty())
        return;
    QStringList ids;
    for (qint64 id : AInvoiceIDs)
        ids << QString::number(id);
    // While folding, 0 means no value yet and -1 means that values differ. 7 and 7 give 7; 7 and 9
    // give -1, which stays even if another 7 follows, because neither branch touches a negative
    // result.
    const auto fold = [](qint64 &AResult, qint64 AValue) {
        if (AResult == 0)
            AResult = AValue;
        else if (AResult > 0 && AValue != AResult)
            AResult = -1;
    };
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    DBC_Factory()->sqlIterate(*query,
        QStringLiteral("SELECT [CUSTOMER_ID], [CO_ID] FROM [GL_INVOICES2] WHERE [INVOICE_ID] IN (")
            + ids.join(QLatin1Char(',')) + QLatin1Char(')'),
        [&](TSQL_Query &ARow) {
            const Variant customer = ARow.Field(0).Value();
            const Variant office = ARow.Field(1).Value();
            fold(ACustomerID, customer.IsNull() ? 0 : customer.ToInt64());
            fold(AOfficeID, office.IsNull() ? 0 : office.ToInt64());
        });
    // The mark for differing values is internal, so callers get 0 both when nothing was found and
    // when the invoices disagree.
    if (ACustomerID < 0)
        ACustomerID = 0;
    if (AOfficeID < 0)
        AOfficeID = 0;
}

// Lets invoice code ask for a default template without dealing with the template controller
// itself. Office 0 stands for the general default, and a result of 0 means there is none.
qint64 GlDefaultInvoiceTemplateID(TDBC_Factory *ADBC_Factory, qint64 AOfficeID)
{
    return ADBC_Factory->GetDBC<TDBC_GlInvoiceTemplates>()->GetDefaultInvoiceTemplateID(AOfficeID);
}

} // namespace bcv
