// Invoice and payment columns: codes as texts, totals from the stored item tables, the QuickBooks icon,
// the invoice's description sentence and the columns that exist from a schema version on.
#include "datacache/ClassGlInvoicePublishedStatus.h"
#include "datacache/ClassGlInvoiceStatus.h"
#include "datacache/ClassGlPaymentStatus.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/CurrencyRoutines.h"
#include "gui/columns/GridViewColumnBillingRecords.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/columns/GridViewColumnValueRoutines.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/offices/ClassDBC_Offices.h"
#include "sql/driver/ValueTexts.h"

#include <cmath>

namespace bcv {

namespace {

using namespace ColumnValues;
using TRow = IGridViewColumnRow;

// Schema gates in rising order: default templates from 184, number and recipient text from 185,
// the invoice's own template id from 200 and the published flag from 206.
constexpr int kDefaultTemplateVersion = 184;
constexpr int kNumberVersion = 185;
constexpr int kTemplateVersion = 200;
constexpr int kPublishedVersion = 206;

QString Field(const char *AName)
{
    return QString::fromLatin1(AName);
}

/// The text of a stored currency code; raises "Invalid currency type entity value: N" outside 0 to 4.
QString CurrencyCodeText(qint32 ACode)
{
    // The stored code is the index into this list, so the order is part of the data format: 1
    // gives USD and 3 gives EUR. New codes go at the end, together with the upper bound in the
    // check below.
    static const char *const codes[] = {"ALL", "USD", "GBP", "EUR", "CAD"};
    // Must run before the array is indexed, as a code such as -1 or 5 would read outside it.
    if (ACode < 0 || ACode > 4)
        throw Exception(QStringLiteral("Invalid currency type entity value: ") + QString::number(ACode));
    return QLatin1String(codes[ACode]);
}

/// The text of a stored payment type; raises "Invalid payment type entity value: N" outside 0 to 7.
QString PaymentTypeText(qint32 AType)
{
    // Indexed by the stored type, so 0 gives ALL and 7 gives FROM DEPOSIT. The entries must not be
    // reordered, and the limit 7 below has to grow with the list.
    static const char *const types[]
        = {"ALL", "CASH", "CHECK", "CREDIT/DEBIT CARD", "E-CHECK", "WIRE", "PAYMENT GATEWAY", "FROM DEPOSIT"};
    if (AType < 0 || AType > 7)
        throw Exception(QStringLiteral("Invalid payment type entity value: ") + QString::number(AType));
    return QLatin1String(types[AType]);
}

// Reads the status code as an enum; shared by the status name and the alert icon, so both see the
// same status.
TGlInvoiceStatus InvoiceStatus(const TRow &ARow)
{
    return TGlInvoiceStatusHelper::FromInt(Integer(ARow, QStringLiteral("INVOICE_STATUS")));
}

/// The status part 1 to 5, plus 5 when the QuickBooks stamps lie at most 30 whole seconds apart and 10
/// when further.
qint32 InvoiceIconMask(TGlInvoiceStatus AStatus, TDateTime AUpdated, TDateTime ASynced)
{
    // An unknown status takes the value 1 here; the others keep their enum number.
    const qint32 status = AStatus == isUnknown ? 1 : qint32(AStatus);
    // Two zero stamps mean there is nothing to compare, so the bare status is returned. If just
    // one is 0, the gap to a real stamp is huge and the result is status + 10.
    if (AUpdated == 0 && ASynced == 0)
        return status;
    // The stamps count days, so the gap is scaled to milliseconds, rounded, and cut to whole
    // seconds by the integer division. A gap of 30.9 seconds counts as 30, so a status of 3 gives
    // 8; at 31 seconds it gives 13.
    const qint64 seconds = std::llround(std::fabs(AUpdated - ASynced) * 86400000.0) / 1000;
    return status + (seconds <= 30 ? 5 : 10);
}

/// The invoice's template: its own from schema 200 on, else (from 184 on) the default of no office.
qint64 InvoiceTemplateID(const TRow &ARow)
{
    const int version = TablesVersionDB();
    // On schema 200 and later an invoice with template 7 gives 7, and one with 0 goes on to the
    // default. Schemas 184 to 199 start from 0 and so take the default as well. Below 184 the
    // result stays 0, which callers must treat as no template.
    qint64 id = version >= kTemplateVersion ? Id(ARow, QStringLiteral("INVOICE_TEMPLATE_ID")) : 0;
    if (id == 0 && version >= kDefaultTemplateVersion)
        id = BillingRecords("TDBC_GlInvoiceTemplates").GetDefaultInvoiceTemplateID(0);
    return id;
}

QString Amount(Currency AValue)
{
    return CurrencyToText(AValue, 2, true);
}

// Builds one sentence from optional parts, such as "Invoice #12: issued by A on D for B with the
// total amount of T and the amount paid of P". The office, client and payment parts drop out when
// they do not apply.
QString InvoiceDescription(const TRow &ARow)
{
    const qint64 id = Id(ARow, QStringLiteral("INVOICE_ID"));
    // A row without an invoice gives an empty text before anything else is read.
    if (id == 0)
        return QString();
    const qint32 statusCode = Integer(ARow, QStringLiteral("INVOICE_STATUS"));
    const qint64 officeID = Id(ARow, QStringLiteral("CO_ID"));
    const qint64 customerID = Id(ARow, QStringLiteral("CUSTOMER_ID"));
    // The floor removes the time of day from a stamp counted in days. No zone conversion is made,
    // so the creation date in the sentence is the UTC day and may differ from the local date in
    // the grid's created column.
    const TDateTime created = std::floor(Float(ARow, QStringLiteral("INVOICE_CREATED_TIMESTAMP_UTC")));
    const TDateTime issued = std::floor(Float(ARow, QStringLiteral("INVOICE_ISSUED")));
    const Currency total
        = InvoiceItemsTotalAmount(ARow.TryValueByName(QStringLiteral("INVOICE_ITEMS"), Variant::Null()));
    const Currency paid = Money(ARow, QStringLiteral("INVOICE_PAID"));
    const bool deleted = Flag(ARow, QStringLiteral("INVOICE_DELETED"));
    const TGlInvoiceStatus status = TGlInvoiceStatusHelper::FromInt(statusCode);

    QString text = QStringLiteral("Invoice #") + QString::number(id);
    // With an unknown status the text ends after the number; the rest of the sentence depends on
    // the status.
    if (status != isUnknown) {
        // Each optional part carries its own leading space, so leaving one out does not leave a
        // double space. The client part and the endings below follow the same rule.
        const QString office = officeID == 0
            ? QString()
            : QStringLiteral(" by ") + TDBC_OfficeRecord::GetOfficeDescription(&Factory(), officeID, true, true);
        const QString client = customerID == 0
            ? QString()
            : QStringLiteral(" for ") + TDBC_Customers::GetCustomerDescription(&Factory(), customerID, true, false);
        // The verb and the date must agree: a draft is "created" on its creation day, and the
        // other statuses are "issued" on the issue day.
        const QString verb = status == isDraft ? QStringLiteral(": created") : QStringLiteral(": issued");
        text += verb + office + QStringLiteral(" on ") + DateToYmdText(false, status == isDraft ? created : issued)
            + client + QStringLiteral(" with the total amount of ") + Amount(total);
        // The amount paid is named for a part payment alone. Full payment and cancellation get a
        // fixed ending, and the remaining statuses stop after the total.
        if (status == isPaidInPart)
            text += QStringLiteral(" and the amount paid of ") + Amount(paid);
        else if (status == isPaidInFull)
            text += QStringLiteral(" and paid in full");
        else if (status == isCancelled)
            text += QStringLiteral(" and cancelled");
    }
    // The mark goes in front of the finished text, so a deleted invoice with an unknown status is
    // marked too.
    return deleted ? QStringLiteral("*DELETED* ") + text : text;
}

// Field name and first schema version are both template arguments, so a gated text column needs no
// lambda of its own. Below AVersion the cell is blank and the field is not read.
template<const char *AField, int AVersion> Variant GatedText(const TRow &ARow)
{
    return TablesVersionDB() < AVersion ? QString() : Text(ARow, Field(AField));
}

template<const char *AField> Variant UtcDate(const TRow &ARow)
{
    return UtcToLocalDateText(Float(ARow, Field(AField)));
}

template<const char *AField> Variant CurrencyText(const TRow &ARow)
{
    return CurrencyCodeText(Integer(ARow, Field(AField)));
}

// The raw item table of the row, or null if the row has none. Total, amount due and item count all
// start from it, so they work on the same stored data.
Variant ItemsOf(const TRow &ARow)
{
    return ARow.TryValueByName(QStringLiteral("INVOICE_ITEMS"), Variant::Null());
}

constexpr char kNumber[] = "INVOICE_NUMBER", kFor[] = "INVOICE_FOR", kCreated[] = "INVOICE_CREATED_TIMESTAMP_UTC",
               kUpdated[] = "INVOICE_UPDATED_TIMESTAMP_UTC", kInvoiceCurrency[] = "INVOICE_CURRENCY_ID",
               kPaymentCurrency[] = "P_CURRENCY_ID";

const TGridViewColumnValueRoutine kRoutines[] = {
    {"INVOICE_TEMPLATE_ID", [](const TRow &r) -> Variant { return InvoiceTemplateID(r); }, {}},
    {"InvoiceAlert",
        [](const TRow &r) -> Variant {
            const TGlInvoiceStatus status = InvoiceStatus(r);
            TDateTime updated = 0, synced = 0;
            // The stamps are read just for invoices with a QuickBooks list id. For the rest both
            // stay 0, which InvoiceIconMask answers with the plain status.
            if (!Text(r, QStringLiteral("INVOICE_QUICKBOOKS_LIST_ID")).isEmpty()) {
                updated = Float(r, QStringLiteral("INVOICE_UPDATED_TIMESTAMP_UTC"));
                synced = Float(r, QStringLiteral("INVOICE_QUICKBOOKS_SYNC_TIMESTAMP_UTC"));
            }
            return InvoiceIconMask(status, updated, synced);
        },
        {}},
    {"InvoiceCurrency", CurrencyText<kInvoiceCurrency>, {}},
    {"InvoiceIssuedDateString",
        [](const TRow &r) -> Variant { return DateToYmdText(true, Float(r, QStringLiteral("INVOICE_ISSUED"))); }, {}},
    {"InvoiceStatusName", [](const TRow &r) -> Variant { return TGlInvoiceStatusHelper::AsString(InvoiceStatus(r)); },
        {}},
    {"InvoiceTotalAmount", [](const TRow &r) -> Variant { return InvoiceItemsTotalAmount(ItemsOf(r)); }, {}},
    {"InvoiceAmountDue",
        [](const TRow &r) -> Variant {
            // Amount due is the total of the stored items less what was paid: items of 250 with
            // 100 paid leave 150. The result is not held at zero, so an overpaid invoice shows a
            // negative amount.
            const Currency paid = Money(r, QStringLiteral("INVOICE_PAID"));
            return InvoiceItemsTotalAmount(ItemsOf(r)) - paid;
        },
        {}},
    {"InvoiceItemsCount", [](const TRow &r) -> Variant { return qint32(InvoiceItemsNonDeletedCount(ItemsOf(r))); }, {}},
    {"InvoiceCreatedTimestampUtcDateString", UtcDate<kCreated>, {}},
    {"InvoiceUpdatedTimestampUtcDateString", UtcDate<kUpdated>, {}},
    {"InvoicePublishedIcon",
        [](const TRow &r) -> Variant {
            // Below schema 206 the flag is not read and the invoice counts as unpublished, so the
            // icon is still defined for older databases.
            const bool published
                = TablesVersionDB() >= kPublishedVersion && Flag(r, QStringLiteral("INVOICE_PUBLISHED"));
            return qint32(
                TGlInvoicePublishedStatusHelper::ToInt(TGlInvoicePublishedStatusHelper::FromBoolean(published)));
        },
        {}},
    {"InvoiceDescription", [](const TRow &r) -> Variant { return InvoiceDescription(r); }, {}},
    {"INVOICE_NUMBER", GatedText<kNumber, kNumberVersion>, {}},
    {"INVOICE_FOR", GatedText<kFor, kNumberVersion>, {}},
    {"InvoiceTemplateNameForInvoice",
        [](const TRow &r) -> Variant {
            // Goes through InvoiceTemplateID, so an invoice on the default template shows that
            // template's name. An id of 0 and an id without a matching template both give a blank
            // cell.
            const qint64 id = InvoiceTemplateID(r);
            if (id == 0)
                return QString();
            return BillingRecords("TDBC_GlInvoiceTemplates").FindInvoiceTemplateName(id).value_or(QString());
        },
        {}},
    {"P_DATE", [](const TRow &r) -> Variant { return DateToYmdText(true, Float(r, QStringLiteral("P_DATE"))); }, {}},
    {"PaymentCurrency", CurrencyText<kPaymentCurrency>, {}},
    {"PaymentTypeName",
        [](const TRow &r) -> Variant { return PaymentTypeText(Integer(r, QStringLiteral("P_TYPE_ID"))); }, {}},
    {"PaymentStatusName",
        [](const TRow &r) -> Variant {
            return TGlPaymentStatusHelper::AsString(
                TGlPaymentStatusHelper::FromInt(Integer(r, QStringLiteral("P_STATUS"))));
        },
        {}},
    {"PaymentInvoicesCount",
        [](const TRow &r) -> Variant {
            // A null or empty table counts as 0 without being handed to the loader; otherwise the
            // entries not marked deleted are counted.
            const Variant invoices = r.TryValueByName(QStringLiteral("P_INVOICES"), Variant::Null());
            if (invoices.IsEmptyOrNull())
                return qint32(0);
            return qint32(BillingRecords("TDBC_GlPaymentInvoiceTable").GetPaymentInvoicesNonDeletedCount(invoices));
        },
        {}},
};

} // namespace

// Returns a view of the static table above; the entries are neither copied nor owned by the
// caller.
std::span<const TGridViewColumnValueRoutine> InvoicePaymentColumnValueRoutines()
{
    return kRoutines;
}

} // namespace bcv
