/*
 * Reads deposit rows, gives typed access to their columns and words one deposit as text for
 * descriptions and audit records. The controller declares the columns and makes the records. A
 * record asks the controller for a column's position on each access, so one class serves schemas
 * with and without the later columns. A read goes from ReadDeposit through NewDeposit and
 * CreateDatabaseRecord to a select by identity, and the caller owns the result.
 */
#include "records/billing/ClassDBC_GlDeposits.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DescriptionTexts.h"
#include "foundation/threads/CurrencyRoutines.h"
#include "records/billing/ClassDBC_GlInvoices.h"
#include "security/DBC_UserActionRecord.h"
#include "sql/driver/ValueTexts.h"

namespace bcv {

namespace {

using D = TDBC_GlDepositRecord;

// The entries run in the same order as TColumn, whose values are passed to the controller's Index,
// so a new column needs the same place in both lists.
constexpr TGlColumnDecl kDepositColumns[] = {
    {"DEPOSIT_ID", ftLargeint, 0, -1},
    {"DEPOSIT_DELETED", ftBoolean, 1, -1},
    {"DEPOSIT_AMOUNT", ftCurrency, 0, -1},
    {"DEPOSIT_PAID", ftCurrency, 3, -1},
    {"DEPOSIT_STATUS", ftInteger, 4, -1},
    {"DEPOSIT_CURRENCY_ID", ftInteger, 0, -1},
    {"DEPOSIT_DATE", ftDateTime, 0, -1},
    {"PAYMENT_ID", ftLargeint, 0, -1},
    {"CUSTOMER_ID", ftLargeint, 0, -1},
    {"CO_ID", ftLargeint, 0, -1},
    {"DEPOSIT_CREATED_TIMESTAMP_UTC", ftDateTime, 0, -1},
    {"DEPOSIT_UPDATED_TIMESTAMP_UTC", ftDateTime, 0, -1},
    {"DEPOSIT_PAYMENTS", ftBlob, 0, 187},
    {"INVOICE_ID", ftLargeint, 0, 187},
    {"DEPOSIT_REFUND_AMOUNT", ftCurrency, 3, 187},
    {"DEPOSIT_MERGED_AMOUNT", ftCurrency, 3, 187},
    {"DEPOSIT_WRITE_OFF_AMOUNT", ftCurrency, 3, 187},
    {"DEPOSIT_MERGED_DEPOSIT_ID", ftLargeint, 0, 187},
    {"DEPOSIT_COMMENTS", ftWideString, 0, 187},
    {"DEPOSIT_COMMENTS_RTF", ftBlob, 0, 187},
    {"DEPOSIT_QUICKBOOKS_LIST_ID", ftWideString, 0, 187},
    {"DEPOSIT_QUICKBOOKS_SYNC_STATUS", ftBoolean, 1, 187},
    {"DEPOSIT_QUICKBOOKS_SYNC_DIRECTION", ftInteger, 2, 187},
    {"DEPOSIT_QUICKBOOKS_SYNC_TIMESTAMP_UTC", ftDateTime, 0, 187},
    {"DEPOSIT_DBCMT_ID", ftLargeint, 0, 199},
};

} // namespace

int TDBC_GlDepositRecord::Index(TColumn AColumn) const
{
    // The cast is unchecked: the record has to belong to a controller derived from
    // TDBC_GlColumnController.
    return static_cast<const TDBC_GlColumnController *>(FParentDBC)->Index(AColumn);
}

std::unique_ptr<TSQL_Record> TDBC_GlDepositRecord::GetCopy() const
{
    return std::make_unique<TDBC_GlDepositRecord>(*this);
}

bool TDBC_GlDepositRecord::IsDeleted() const
{
    return GetBoolOrFalseByIndex(Index(DEPOSIT_DELETED));
}

TGlDepositStatus TDBC_GlDepositRecord::GetDepositStatus() const
{
    // Checked raises on an unknown number, so the switch in GetDepositDescription meets only
    // declared statuses.
    return TGlDepositStatus(GlDepositStatusTexts.Checked(
        GetIntegerOrZeroByIndex(Index(DEPOSIT_STATUS)), QStringLiteral("Invalid deposit status entity type value: ")));
}

void TDBC_GlDepositRecord::SetDepositStatus(TGlDepositStatus AValue)
{
    SetValueByIndex(Index(DEPOSIT_STATUS), Variant(qint32(AValue)));
}

Currency TDBC_GlDepositRecord::GetMoney(TColumn AColumn) const
{
    const int index = Index(AColumn);
    // A negative index means this schema has no such column. Reading it as zero lets
    // GetRemainingBalanceAmount use one formula for old and new schemas.
    return index < 0 ? Currency() : GetMoneyByIndex(index);
}

void TDBC_GlDepositRecord::SetMoney(TColumn AColumn, Currency AValue)
{
    const int index = Index(AColumn);
    // A write to an absent column is dropped without an error, so a caller that must know has to
    // read the value back.
    if (index >= 0)
        SetValueByIndex(index, Variant(AValue));
}

qint64 TDBC_GlDepositRecord::GetId(TColumn AColumn) const
{
    const int index = Index(AColumn);
    return index < 0 ? 0 : GetIdOrZeroByIndex(index);
}

void TDBC_GlDepositRecord::SetId(TColumn AColumn, qint64 AValue)
{
    const int index = Index(AColumn);
    if (index >= 0)
        SetIdOrZeroByIndex(index, AValue);
}

void TDBC_GlDepositRecord::SetValue(TColumn AColumn, const Variant &AValue)
{
    const int index = Index(AColumn);
    if (index >= 0)
        SetValueByIndex(index, AValue);
}

Variant TDBC_GlDepositRecord::GetValue(TColumn AColumn) const
{
    const int index = Index(AColumn);
    return index < 0 ? Variant::Null() : GetValueByIndex(index);
}

Currency TDBC_GlDepositRecord::GetRemainingBalanceAmount() const
{
    // With an amount of 100.00, 30.00 paid, 10.00 written off, 20.00 refunded and nothing merged,
    // 40.00 remains. Nothing is clamped: the result is negative when the parts exceed the amount.
    return GetMoney(DEPOSIT_AMOUNT) - GetMoney(DEPOSIT_PAID) - GetMoney(DEPOSIT_WRITE_OFF_AMOUNT)
        - GetMoney(DEPOSIT_REFUND_AMOUNT) - GetMoney(DEPOSIT_MERGED_AMOUNT);
}

void TDBC_GlDepositRecord::ClearQuickBooksSyncInfo()
{
    // The four fields are reset together so that no status or time outlives the list id it
    // belonged to. This changes the record only; the caller still has to write it.
    SetValue(DEPOSIT_QUICKBOOKS_LIST_ID, Variant::Null());
    SetValue(DEPOSIT_QUICKBOOKS_SYNC_STATUS, Variant(false));
    SetValue(DEPOSIT_QUICKBOOKS_SYNC_DIRECTION, Variant(qint32(0)));
    SetValue(DEPOSIT_QUICKBOOKS_SYNC_TIMESTAMP_UTC, Variant::Null());
}

QString TDBC_GlDepositRecord::GetDepositDescription(bool APartOfSentence, bool AShowDeleted) const
{
    const qint64 id = GetDepositID();
    if (id == 0)
        return APartOfSentence ? QStringLiteral("new deposit") : QStringLiteral("New Deposit");
    TDBC_Factory *factory = FParentDBC->DBC_Factory();
    QString text = QStringLiteral("Deposit #%1").arg(id);
    // Lower-casing comes before the office and customer names are appended, so those keep their
    // own case.
    if (APartOfSentence)
        text = text.toLower();
    const qint64 office = GetId(CO_ID);
    const qint64 client = GetId(CUSTOMER_ID);
    const QString by
        = office != 0 ? QStringLiteral(" by ") + factory->GetDescription(etOffice, office, true, true) : QString();
    const QString forClient
        = client != 0 ? QStringLiteral(" for ") + factory->GetDescription(etCustomer, client, true, false) : QString();
    // The office and customer parts bring their own leading space, so leaving one out gives ":
    // received on ..." with no gap. The multi-argument arg replaces all markers in one pass;
    // chained calls would also replace a "%1" that occurs inside a name.
    const QString head = QStringLiteral(": received%1 on %2%3 with the total deposit amount of %4")
                             .arg(by, DateToYmdText(false, GetDateTimeOrZeroByIndex(Index(DEPOSIT_DATE))), forClient,
                                 CurrencyToText(GetMoney(DEPOSIT_AMOUNT), 2, true));
    // dsUnknown adds nothing, which leaves just "Deposit #12" and, if asked for, the deleted
    // marker.
    switch (GetDepositStatus()) {
    case dsWithdrawable:
        text += head;
        break;
    case dsWithdrawnInPart:
        text += head + QStringLiteral(" and remaining balance amount of ")
            + CurrencyToText(GetRemainingBalanceAmount(), 2, true);
        break;
    case dsWithdrawnInFull:
        text += head + QStringLiteral(" that was fully withdrawn");
        break;
    case dsRefundedInFull:
        text += head + QStringLiteral(" that was fully refunded");
        break;
    case dsWrittenOffInFull:
        text += head + QStringLiteral(" that was fully written off");
        break;
    case dsUnknown:
        break;
    }
    // The marker goes on last, so the lower-casing above doesn't touch it.
    if (AShowDeleted && IsDeleted())
        text.prepend(DeletedMarkerPrefix);
    return text;
}

QString TDBC_GlDepositRecord::GetDepositDescription(
    TDBC_Factory *ADBC_Factory, qint64 ADepositID, bool APartOfSentence, bool AShowDeleted)
{
    if (ADepositID == 0)
        return APartOfSentence ? QStringLiteral("new deposit") : QStringLiteral("New Deposit");
    TSQL_QueryPtr query = ADBC_Factory->CreateQuery();
    // The temporary record lives until the end of the whole expression, so the text is finished
    // before the row is released.
    return ADBC_Factory->GetDBC<TDBC_GlDeposits>()
        ->ReadDeposit(*query, ADepositID)
        ->GetDepositDescription(APartOfSentence, AShowDeleted);
}

std::unique_ptr<TDBC_UserActionRecord> TDBC_GlDepositRecord::PrepareUserAction(
    int AActionCode, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        FParentDBC->DBC_Factory(), TUserActionType(AActionCode), taeDeposit, GetDepositID(), ASessionMutex);
    // Only prepares the action; posting it is left to the caller. The description is worded for
    // mid-sentence use and without the deleted marker.
    action->ForCustomerID(GetId(CUSTOMER_ID))
        .ForOfficeID(GetId(CO_ID))
        .ForPaymentID(GetId(PAYMENT_ID))
        .ForInvoiceID(GetId(INVOICE_ID))
        .ForObject(GetDepositDescription(true, false));
    return action;
}

TDBC_GlDeposits::TDBC_GlDeposits(TDBC_Factory *ADBC_Factory)
    : TDBC_GlColumnController(ADBC_Factory, etDeposit, kDepositColumns, "GL_DEPOSITS", 30)
{ }

void TDBC_GlDeposits::Load()
{
    TDBC_Base::Load();
    // The test is strict: at version 199 itself no polling starts. DEPOSIT_DBCMT_ID is declared
    // with the same number, so change both together.
    if (TablesVersionDB() > 199)
        StartPolling();
}

std::unique_ptr<TDBC_Record> TDBC_GlDeposits::CreateDatabaseRecord()
{
    return MakeRecord<TDBC_GlDepositRecord>(
        D::DEPOSIT_CREATED_TIMESTAMP_UTC, D::DEPOSIT_UPDATED_TIMESTAMP_UTC, D::DEPOSIT_DBCMT_ID);
}

std::unique_ptr<TDBC_GlDepositRecord> TDBC_GlDeposits::NewDeposit()
{
    // The downcast holds because CreateDatabaseRecord makes exactly this type; an override that
    // returned another one would break it.
    return std::unique_ptr<TDBC_GlDepositRecord>(static_cast<TDBC_GlDepositRecord *>(CreateDatabaseRecord().release()));
}

std::unique_ptr<TDBC_GlDepositRecord> TDBC_GlDeposits::ReadDeposit(TSQL_Query &AQuery, qint64 ADepositID)
{
    std::unique_ptr<TDBC_GlDepositRecord> deposit = NewDeposit();
    // The identity has to be set before the select, which finds the row by it. ResetModified comes
    // last so that neither the identity nor the loaded values count as changes.
    deposit->SetIdentityValue(ADepositID);
    deposit->ExecSelect(AQuery);
    deposit->ResetModified();
    return deposit;
}

qint64 TDBC_GlDeposits::GetDepositIDByPayment(TSQL_Query &AQuery, qint64 APaymentID) const
{
    // Deleted rows are filtered out, so a payment whose deposit was deleted answers 0, just like
    // one that never had a deposit.
    const Variant id = DBC_Factory()->sqlGetValueOrNull(AQuery,
        QStringLiteral("SELECT DEPOSIT_ID FROM GL_DEPOSITS WHERE (PAYMENT_ID=%1) AND (DEPOSIT_DELETED=0)")
            .arg(APaymentID));
    return id.IsEmptyOrNull() ? 0 : id.ToInt64();
}

} // namespace bcv
