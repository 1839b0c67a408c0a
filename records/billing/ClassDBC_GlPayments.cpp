/*
 * Gives payment rows typed access by column and words them for display and for audit records. The
 * accessors ask the controller for a column's position; where a column may be missing from the
 * database, a negative position reads as zero or Null and a write to it is dropped.
 * SetPaymentStatus keeps the status and its amount columns in step, and GetPaymentDescription
 * later picks the amount to show from that status. The controller creates blank rows and fills
 * them by id, while the setters change the row in memory only.
 */
#include "records/billing/ClassDBC_GlPayments.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DescriptionTexts.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/CurrencyRoutines.h"
#include "security/DBC_UserActionRecord.h"
#include "sql/driver/ValueTexts.h"

#include <cmath>

namespace bcv {

namespace {

using P = TDBC_GlPaymentRecord;

constexpr TGlColumnDecl kPaymentColumns[] = {
    {"P_ID", ftLargeint, 0, -1},
    {"P_DELETED", ftBoolean, 1, -1},
    {"P_DATE", ftDateTime, 0, -1},
    {"CUSTOMER_ID", ftLargeint, 0, -1},
    {"CO_ID", ftLargeint, 0, -1},
    {"P_CURRENCY_ID", ftInteger, 0, -1},
    {"P_TYPE_ID", ftInteger, 0, -1},
    {"P_NET_PAYMENT", ftCurrency, 0, -1},
    {"P_SERVICE_CHARGES", ftCurrency, 0, -1},
    {"P_GROSS_PAYMENT", ftCurrency, 0, -1},
    {"P_REFERENCE", ftWideString, 0, -1},
    {"P_STATUS", ftInteger, 0, -1},
    {"P_DEPOSIT", ftCurrency, 0, -1},
    {"P_REFUND", ftCurrency, 0, -1},
    {"P_UNDER_PAYMENT", ftCurrency, 0, -1},
    {"P_WRITE_OFF", ftCurrency, 0, -1},
    {"P_COMMENTS", ftWideString, 0, -1},
    {"P_COMMENTS_RTF", ftBlob, 0, -1},
    {"P_INVOICES", ftBlob, 0, -1},
    {"P_CREATED_TIMESTAMP_UTC", ftDateTime, 0, -1},
    {"P_UPDATED_TIMESTAMP_UTC", ftDateTime, 0, -1},
    {"P_QUICKBOOKS_LIST_ID", ftWideString, 0, -1},
    {"P_QUICKBOOKS_SYNC_STATUS", ftBoolean, 1, -1},
    {"P_QUICKBOOKS_SYNC_DIRECTION", ftInteger, 2, -1},
    {"P_QUICKBOOKS_SYNC_TIMESTAMP_UTC", ftDateTime, 0, -1},
    {"P_APPLIED_DEPOSIT_ID", ftLargeint, 0, 187},
    {"P_APPLIED_DEPOSIT_AMOUNT", ftCurrency, 0, 187},
    {"P_DBCMT_ID", ftLargeint, 0, 199},
    {"P_PUBLISHED", ftBoolean, 1, 205},
};

// Indexed by payment type, so the order must follow TGlPaymentType, and a new type needs a phrase
// here as well as a new upper bound in GetPaymentType. The leading spaces matter, since the phrase
// is joined straight onto "received".
const char *const kTypePhrases[] = {"", " in cash", " via check", " via debit/credit card", " via e-check", " via wire",
    " via payment gateway", " withdrawn from deposit"};

} // namespace

// ---- Record

const TDBC_GlColumnController &TDBC_GlPaymentRecord::Columns() const
{
    // The cast is unchecked: a payment record must belong to a controller derived from
    // TDBC_GlColumnController.
    return *static_cast<const TDBC_GlColumnController *>(FParentDBC);
}

int TDBC_GlPaymentRecord::Index(TColumn AColumn) const
{
    return Columns().Index(AColumn);
}

std::unique_ptr<TSQL_Record> TDBC_GlPaymentRecord::GetCopy() const
{
    return std::make_unique<TDBC_GlPaymentRecord>(*this);
}

bool TDBC_GlPaymentRecord::IsDeleted() const
{
    return GetBoolOrFalseByIndex(Index(P_DELETED));
}

TDateTime TDBC_GlPaymentRecord::GetPaymentDate() const
{
    return GetDateTimeOrZeroByIndex(Index(P_DATE));
}

void TDBC_GlPaymentRecord::SetPaymentDate(TDateTime ADate)
{
    // A TDateTime counts days with the time of day as the fraction, so 45000.75 is stored as 45000
    // and the payment keeps only its date.
    SetValueByIndex(Index(P_DATE), Variant::FromDateTime(std::floor(ADate)));
}

qint64 TDBC_GlPaymentRecord::GetCustomerID() const
{
    return GetIdOrZeroByIndex(Index(CUSTOMER_ID));
}

void TDBC_GlPaymentRecord::SetCustomerID(qint64 AValue)
{
    SetIdOrZeroByIndex(Index(CUSTOMER_ID), AValue);
}

qint64 TDBC_GlPaymentRecord::GetOfficeID() const
{
    return GetIdOrZeroByIndex(Index(CO_ID));
}

void TDBC_GlPaymentRecord::SetOfficeID(qint64 AValue)
{
    SetIdOrZeroByIndex(Index(CO_ID), AValue);
}

qint32 TDBC_GlPaymentRecord::GetCurrencyID() const
{
    return GetIntegerOrZeroByIndex(Index(P_CURRENCY_ID));
}

void TDBC_GlPaymentRecord::SetCurrencyID(qint32 AValue)
{
    SetValueByIndex(Index(P_CURRENCY_ID), Variant(AValue));
}

TGlPaymentType TDBC_GlPaymentRecord::GetPaymentType() const
{
    const qint32 type = GetIntegerOrZeroByIndex(Index(P_TYPE_ID));
    // A stored code outside the known range reads as ptUNKNOWN, which also keeps the lookup in
    // kTypePhrases within bounds.
    return type >= ptUNKNOWN && type <= ptDEPOSIT ? TGlPaymentType(type) : ptUNKNOWN;
}

void TDBC_GlPaymentRecord::SetPaymentType(TGlPaymentType AValue)
{
    SetValueByIndex(Index(P_TYPE_ID), Variant(qint32(AValue)));
}

TGlPaymentStatus TDBC_GlPaymentRecord::GetPaymentStatus() const
{
    return TGlPaymentStatusHelper::FromInt(GetIntegerOrZeroByIndex(Index(P_STATUS)));
}

// Changes the status alone and leaves the amounts as they are. SetPaymentStatus accepts neither
// psVoid nor psUnknown, so those two can only be set through here.
void TDBC_GlPaymentRecord::SetPaymentStatusValue(TGlPaymentStatus AValue)
{
    SetValueByIndex(Index(P_STATUS), Variant(qint32(TGlPaymentStatusHelper::ToInt(AValue))));
}

// Moves the amount into the one column that belongs to the status and zeroes the other three. The
// amount is signed: what was overpaid comes in positive, what is missing negative.
void TDBC_GlPaymentRecord::SetPaymentStatus(TGlPaymentStatus AStatus, Currency AAmount)
{
    SetPaymentStatusValue(AStatus);
    TColumn column;
    Currency amount = AAmount;
    switch (AStatus) {
    case psPaidInFull:
        column = P_DEPOSIT;
        // The given amount is ignored. P_DEPOSIT is named only to give the loop below a column,
        // and all four end up zero.
        amount = Currency();
        break;
    case psPaidAndCreatedDeposit:
        column = P_DEPOSIT;
        break;
    case psRefunded:
        column = P_REFUND;
        break;
    case psPaidInPart:
        column = P_UNDER_PAYMENT;
        // The shortfall is stored with its sign turned: -25.00 becomes 25.00 in P_UNDER_PAYMENT,
        // which the description prints as the underpaid amount.
        amount = -AAmount;
        break;
    case psWrittenOff:
        column = P_WRITE_OFF;
        amount = -AAmount;
        break;
    default:
        throw Exception(
            QStringLiteral("Invalid payment status in TDBC_PaymentRecord.SetPaymentStatus: %1").arg(int(AStatus)));
    }
    // All four are rewritten so that no amount of an earlier status stays behind. Going from a
    // refund of 30.00 to psWrittenOff with -10.00 leaves P_REFUND at zero and P_WRITE_OFF at
    // 10.00.
    for (TColumn each : {P_DEPOSIT, P_REFUND, P_UNDER_PAYMENT, P_WRITE_OFF})
        SetMoney(each, each == column ? amount : Currency());
    // Only the amount is cleared, the applied deposit id stays. SetAppliedDeposit therefore has to
    // come after SetPaymentStatus, or its amount is lost.
    SetMoney(P_APPLIED_DEPOSIT_AMOUNT, Currency());
}

Currency TDBC_GlPaymentRecord::GetMoney(TColumn AColumn) const
{
    const int index = Index(AColumn);
    return index < 0 ? Currency() : GetMoneyByIndex(index);
}

void TDBC_GlPaymentRecord::SetMoney(TColumn AColumn, Currency AValue)
{
    // A missing column is skipped without an error, so callers need no schema check, but they also
    // get no sign that the value was not kept.
    const int index = Index(AColumn);
    if (index >= 0)
        SetValueByIndex(index, Variant(AValue));
}

Variant TDBC_GlPaymentRecord::GetValue(TColumn AColumn) const
{
    const int index = Index(AColumn);
    return index < 0 ? Variant::Null() : GetValueByIndex(index);
}

void TDBC_GlPaymentRecord::SetValue(TColumn AColumn, const Variant &AValue)
{
    const int index = Index(AColumn);
    if (index >= 0)
        SetValueByIndex(index, AValue);
}

// The blob is in the form the static methods of TDBC_GlPaymentInvoiceTable take, Null included.
Variant TDBC_GlPaymentRecord::GetPaymentInvoiceTableVariant() const
{
    return GetValueByIndex(Index(P_INVOICES));
}

void TDBC_GlPaymentRecord::SetPaymentInvoiceTableVariant(const Variant &AValue)
{
    SetValueByIndex(Index(P_INVOICES), AValue);
}

qint64 TDBC_GlPaymentRecord::GetAppliedDepositID() const
{
    const int index = Index(P_APPLIED_DEPOSIT_ID);
    return index < 0 ? 0 : GetIdOrZeroByIndex(index);
}

void TDBC_GlPaymentRecord::SetAppliedDeposit(qint64 ADepositID, Currency AAmount)
{
    const int index = Index(P_APPLIED_DEPOSIT_ID);
    // Without the id column neither value is stored, so an amount is not kept without the deposit
    // it came from.
    if (index < 0)
        return;
    SetIdOrZeroByIndex(index, ADepositID);
    SetMoney(P_APPLIED_DEPOSIT_AMOUNT, AAmount);
}

void TDBC_GlPaymentRecord::ClearQuickBooksSyncInfo()
{
    SetValueByIndex(Index(P_QUICKBOOKS_LIST_ID), Variant::Null());
    SetValueByIndex(Index(P_QUICKBOOKS_SYNC_STATUS), Variant(false));
    SetValueByIndex(Index(P_QUICKBOOKS_SYNC_DIRECTION), Variant(qint32(0)));
    SetValueByIndex(Index(P_QUICKBOOKS_SYNC_TIMESTAMP_UTC), Variant::Null());
}

QString TDBC_GlPaymentRecord::GetPaymentDescription(bool APartOfSentence, bool AShowDeleted) const
{
    const qint64 id = GetPaymentID();
    if (id == 0)
        return APartOfSentence ? QStringLiteral("new payment") : QStringLiteral("New Payment");
    TDBC_Factory *factory = FParentDBC->DBC_Factory();
    QString text = QStringLiteral("Payment #%1").arg(id);
    // Lowering happens before the rest is appended, so the names of office and client keep their
    // capitals.
    if (APartOfSentence)
        text = text.toLower();
    const QString type = QString::fromLatin1(kTypePhrases[GetPaymentType()]);
    const QString office = GetOfficeID() != 0
        ? QStringLiteral(" by ") + factory->GetDescription(etOffice, GetOfficeID(), true, true)
        : QString();
    const QString client = GetCustomerID() != 0
        ? QStringLiteral(" for ") + factory->GetDescription(etCustomer, GetCustomerID(), true, false)
        : QString();
    // All five texts go into a single arg call, which replaces the markers in one pass; chained
    // calls would also replace a "%1" that happens to stand in a client's name.
    const QString head = QStringLiteral(": received%1%2 on %3%4 with the gross amount of %5")
                             .arg(type, office, DateToYmdText(false, GetPaymentDate()), client,
                                 CurrencyToText(GetMoney(P_GROSS_PAYMENT), 2, true));
    const auto amount = [&](TColumn AColumn) { return CurrencyToText(GetMoney(AColumn), 2, true); };
    switch (GetPaymentStatus()) {
    case psPaidInFull:
        text += head;
        break;
    case psPaidAndCreatedDeposit:
        text += head + QStringLiteral(" with a deposit of the remaining overpaid amount of ") + amount(P_DEPOSIT);
        break;
    case psRefunded:
        text += head + QStringLiteral(" with a refund of the remaining overpaid amount of ") + amount(P_REFUND);
        break;
    case psPaidInPart:
        text += head + QStringLiteral(" and the underpaid amount of ") + amount(P_UNDER_PAYMENT);
        break;
    case psWrittenOff:
        text += head + QStringLiteral(" and the written-off amount of ") + amount(P_WRITE_OFF);
        break;
    case psVoid:
        text += head + QStringLiteral(" that is now voided");
        break;
    // An unknown status adds nothing, so the text stays at "Payment #12" without type, date or
    // amount.
    case psUnknown:
        break;
    }
    // The marker goes in last, to stand before the whole text and escape the lowering above.
    if (AShowDeleted && IsDeleted())
        text.prepend(DeletedMarkerPrefix);
    return text;
}

QString TDBC_GlPaymentRecord::GetPaymentDescription(
    TDBC_Factory *ADBC_Factory, qint64 APaymentID, bool APartOfSentence, bool AShowDeleted)
{
    // An id of 0 has no row to read, so it is answered without a query.
    if (APaymentID == 0)
        return APartOfSentence ? QStringLiteral("new payment") : QStringLiteral("New Payment");
    TSQL_QueryPtr query = ADBC_Factory->CreateQuery();
    return ADBC_Factory->GetDBC<TDBC_GlPayments>()
        ->ReadPayment(*query, APaymentID)
        ->GetPaymentDescription(APartOfSentence, AShowDeleted);
}

std::unique_ptr<TDBC_UserActionRecord> TDBC_GlPaymentRecord::PrepareUserAction(
    int AActionCode, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        FParentDBC->DBC_Factory(), TUserActionType(AActionCode), taePayment, GetPaymentID(), ASessionMutex);
    // The description is taken at the time of this call, and a payment without id reads as "new
    // payment". For a new row, prepare the record after the insert has given it its id.
    action->ForCustomerID(GetCustomerID()).ForOfficeID(GetOfficeID()).ForObject(GetPaymentDescription(true, false));
    return action;
}

// ---- Controller

TDBC_GlPayments::TDBC_GlPayments(TDBC_Factory *ADBC_Factory)
    : TDBC_GlColumnController(ADBC_Factory, etPayment, kPaymentColumns, "GL_PAYMENTS", 40)
{ }

void TDBC_GlPayments::Load()
{
    TDBC_Base::Load();
    // The base load runs first on every schema. Version 199 itself does not poll; 200 is the first
    // that does.
    if (TablesVersionDB() > 199)
        StartPolling();
}

std::unique_ptr<TDBC_Record> TDBC_GlPayments::CreateDatabaseRecord()
{
    return MakeRecord<TDBC_GlPaymentRecord>(P::P_CREATED_TIMESTAMP_UTC, P::P_UPDATED_TIMESTAMP_UTC, P::P_DBCMT_ID);
}

std::unique_ptr<TDBC_GlPaymentRecord> TDBC_GlPayments::NewPayment()
{
    // The cast holds because CreateDatabaseRecord makes a TDBC_GlPaymentRecord; an override
    // returning another class would break it. Releasing and wrapping again keeps a single owner.
    return std::unique_ptr<TDBC_GlPaymentRecord>(static_cast<TDBC_GlPaymentRecord *>(CreateDatabaseRecord().release()));
}

std::unique_ptr<TDBC_GlPaymentRecord> TDBC_GlPayments::ReadPayment(TSQL_Query &AQuery, qint64 APaymentID)
{
    std::unique_ptr<TDBC_GlPaymentRecord> payment = NewPayment();
    // The id must be set before ExecSelect, which is given no other hint of the row to fetch.
    // ResetModified comes after both, so the caller starts with a row that counts as unchanged.
    payment->SetIdentityValue(APaymentID);
    payment->ExecSelect(AQuery);
    payment->ResetModified();
    return payment;
}

} // namespace bcv
