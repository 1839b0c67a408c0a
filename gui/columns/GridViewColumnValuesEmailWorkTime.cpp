// Stored e-mail and work-time columns: the e-mail's links and texts, the work time's stamps, durations,
// billing texts and the amounts of its account and of the invoice item that bills it.
#include "datacache/ClassGlBillingStatus.h"
#include "datacache/DBC_Factory.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/CurrencyRoutines.h"
#include "gui/columns/GridViewColumnBillingRecords.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/columns/GridViewColumnValueRoutines.h"
#include "security/ClassDBC_Users.h"
#include "sql/driver/SQL_Core.h"
#include "sql/driver/ValueTexts.h"

#include <exception>

namespace bcv {

namespace {

using namespace ColumnValues;
using TRow = IGridViewColumnRow;

// Schema gates of the work-time columns: the billing description from 179, the account from 181,
// and from 182 the category name delivered with the row itself instead of through a lookup.
constexpr int kBillingDescriptionVersion = 179;
constexpr int kAccountVersion = 181;
constexpr int kJoinedCategoryVersion = 182;

// Turns a name given as a template argument into the QString that the row readers take. The
// conversion is Latin-1, so the names must stay within that character set.
QString Field(const char *AName)
{
    return QString::fromLatin1(AName);
}

/// Begin and end stamps to the nearest minute (half a minute up), local, "YYYY-MM-DD HH:NN".
template<const char *AField> Variant LocalMinuteText(const TRow &ARow)
{
    // Rounding is done on the UTC stamp, before the zone conversion. A begin of 09:14:30 becomes
    // 09:15, and 09:14:29 becomes 09:14.
    const TDateTime stamp = RoundDateTime(2, false, Float(ARow, Field(AField)));
    const std::optional<TDateTime> local = ServerUtcToLocal(stamp);
    // The cell stays blank both when the conversion has no result yet and when the converted stamp
    // is 0, so an unset time does not show as the calendar's zero date.
    return !local || *local == 0 ? QString() : DateTimeToYmdHmText(*local);
}

template<const char *AField> Variant UtcDate(const TRow &ARow)
{
    return UtcToLocalDateText(Float(ARow, Field(AField)));
}

template<const char *AField> Variant Compact(const TRow &ARow)
{
    return CompactText(ARow, Field(AField));
}

// Selects at compile time which value BilledItemValue returns, so that three columns can share one
// search through the invoice items.
enum class TBilledValue { Amount, Rate, Quantity };

/// A value of the invoice item that bills a billed work time; null when it is not billed, its item is
/// not in the invoice's item table, or that table cannot be read.
template<TBilledValue AValue> Variant BilledItemValue(const TRow &ARow)
{
    const TGlBillingStatus status = TGlBillingStatusHelper::FromInt(Integer(ARow, QStringLiteral("WT_BILLING_STATUS")));
    // Both conditions are tested before the item table is loaded, so a row that is not billed or
    // has no invoice costs no table read. The result is null and not 0, which keeps "not billed"
    // apart from "billed at zero".
    if (status != bsBilled || Id(ARow, QStringLiteral("I_ID")) == 0)
        return Variant::Null();
    const qint64 itemID = Id(ARow, QStringLiteral("II_ID"));
    // The try block spans the loading of the table and the conversion of the values, since either
    // may raise on damaged data. An exception that left here would reach the code that asked for
    // the cell.
    try {
        const Variant stored = ARow.TryValueByName(QStringLiteral("INVOICE_ITEMS"), Variant::Null());
        if (stored.IsEmptyOrNull())
            return Variant::Null();
        // Walks the invoice's items until the ID equals II_ID. The first match decides, as each
        // case of the switch returns.
        for (const TGridViewInvoiceItem &item : BillingRecords("TDBC_GlInvoiceItemTable").LoadInvoiceItems(stored)) {
            if (item.ID != itemID)
                continue;
            // Tests the template parameter, not a run-time value. A new enumerator needs its own
            // case, or a matching item would fall out of the switch and the search would go on to
            // the next item.
            switch (AValue) {
            case TBilledValue::Amount:
                return InvoiceItemAmount(item.Rate, item.Quantity);
            case TBilledValue::Rate:
                return GetVarNullOrZeroCurrency(item.Rate);
            case TBilledValue::Quantity:
                return GetVarNullOrZeroCurrency(item.Quantity);
            }
        }
    } catch (const std::exception &) {
        // a damaged item table or value leaves the cell empty
    }
    // Reached when no item has the wanted ID and after a caught exception, so both cases give
    // null.
    return Variant::Null();
}

/// Whether the work time is charged to an account: from schema 181 on with A_ID set.
bool HasAccount(const TRow &ARow)
{
    // The version is tested first, so A_ID is not read below schema 181. The actual amount and the
    // budgeted rate depend on this check.
    return TablesVersionDB() >= kAccountVersion && Id(ARow, QStringLiteral("A_ID")) != 0;
}

// Field names as named arrays, because a template argument of type const char * cannot be a string
// literal.
constexpr char kBegin[] = "WT_BEGIN_TIMESTAMP_UTC", kEnd[] = "WT_END_TIMESTAMP_UTC",
               kCreated[] = "WT_CREATED_TIMESTAMP_UTC", kInfo[] = "WT_INFO", kComments[] = "WT_COMMENTS";

const TGridViewColumnValueRoutine kRoutines[] = {
    {"EE_Attributes",
        [](const TRow &r) -> Variant {
            // Builds a bit mask from four independent facts: 8 for attachments, 4 for a ticket, 2
            // for a task and 1 for an exception. An e-mail with attachments and a task gives 8 + 2
            // = 10. The weights must stay distinct powers of two, or different combinations would
            // share one number.
            qint32 mask = Flag(r, QStringLiteral("EE_ATTACHMENTS")) ? 8 : 0;
            mask += Id(r, QStringLiteral("EE_TICKET_ID")) != 0 ? 4 : 0;
            mask += Id(r, QStringLiteral("EE_TASK_ID")) != 0 ? 2 : 0;
            mask += Id(r, QStringLiteral("EE_EXCEPTION_ID")) != 0 ? 1 : 0;
            return mask;
        },
        {}},
    {"EE_Timestamp",
        [](const TRow &r) -> Variant {
            return StampText(Float(r, QStringLiteral("EE_MESSAGE_SEND_TIMESTAMP_UTC")), TStampZone::Utc,
                TStampForm::Timestamp, false);
        },
        {}},
    {"EE_Recipients",
        [](const TRow &r) -> Variant {
            // Joins the three address fields in the fixed order To, Cc, Bcc into one text.
            return JoinArrayWithSeparator(
                {Text(r, QStringLiteral("EE_TO")), Text(r, QStringLiteral("EE_CC")), Text(r, QStringLiteral("EE_BCC"))},
                QStringLiteral(", "));
        },
        {}},
    {"EE_Body", [](const TRow &r) -> Variant { return Trim(CompactText(r, QStringLiteral("EE_BODY_TXT"))); }, {}},
    {"WorkTimeEntityTypeIcon", [](const TRow &r) -> Variant { return Integer(r, QStringLiteral("WT_ENTITY_TYPE")); },
        {}},
    {"WT_DATE", [](const TRow &r) -> Variant { return DateToYmdText(true, Float(r, QStringLiteral("WT_DATE"))); }, {}},
    {"WorkTimeOwnerName",
        [](const TRow &r) -> Variant {
            return Factory().GetDBC<TDBC_Users>()->GetNameOrEmptyByID(Id(r, QStringLiteral("WT_OWNER")));
        },
        {}},
    {"WT_CREATED_TIMESTAMP_UTC", UtcDate<kCreated>, {}},
    {"WT_BEGIN_TIMESTAMP_UTC", LocalMinuteText<kBegin>, {}},
    {"WT_END_TIMESTAMP_UTC", LocalMinuteText<kEnd>, {}},
    {"WorkTimeDurationValue", [](const TRow &r) -> Variant { return Id(r, QStringLiteral("WT_DURATION")); }, {}},
    {"WorkTimeDuration",
        [](const TRow &r) -> Variant {
            const qint64 minutes = Id(r, QStringLiteral("WT_DURATION"));
            const TDateTime date = Float(r, QStringLiteral("WT_DATE"));
            // Minutes become a fraction of a day: 90 minutes are 90 * 60 / 86400 = 0.0625. The
            // date is added and taken off again, so the value carries the same floating-point
            // rounding as the difference of two stamps on that day. Dropping the pair could change
            // the last digits that DurationToText receives.
            return DurationToText(false, (date + double(minutes) * 60 / 86400) - date);
        },
        {}},
    {"WorkTimeDurationForExcel",
        [](const TRow &r) -> Variant { return double(Id(r, QStringLiteral("WT_DURATION"))) / 60; }, {}},
    {"WorkTimeBillingStatusName",
        [](const TRow &r) -> Variant {
            return TGlBillingStatusHelper::AsString(
                TGlBillingStatusHelper::FromInt(Integer(r, QStringLiteral("WT_BILLING_STATUS"))));
        },
        {}},
    {"WT_BILLING_CATEGORY", [](const TRow &r) -> Variant { return Id(r, QStringLiteral("WT_BILLING_CATEGORY")); }, {}},
    {"WorkTimeBillingCategoryName",
        [](const TRow &r) -> Variant {
            // From schema 182 on the row brings the category name with it. Older rows hold just
            // the id, which is looked up in the billing categories.
            if (TablesVersionDB() >= kJoinedCategoryVersion)
                return Text(r, QStringLiteral("BC_CATEGORY_NAME"));
            return BillingRecords("TDBC_GlBillingCategories")
                .GetBillingCategoryName(Id(r, QStringLiteral("WT_BILLING_CATEGORY")));
        },
        {}},
    {"WT_INFO", Compact<kInfo>, {}},
    {"WorkTimeComments", Compact<kComments>, {}},
    {"WorkTimeAmount", BilledItemValue<TBilledValue::Amount>, {}},
    {"WorkTimeActualAmount",
        [](const TRow &r) -> Variant {
            // Without an account there is no amount, so the cell is null instead of 0.
            if (!HasAccount(r))
                return Variant::Null();
            // The duration in minutes is first turned into a billing quantity, then multiplied by
            // the budgeted rate, and the product is rounded to two decimals at the end. This is
            // computed from the work time itself, while WorkTimeAmount comes from the invoice
            // item.
            const Currency quantity = DurationToQuantity(Id(r, QStringLiteral("WT_DURATION")));
            return RoundCurrency(CurrencyProduct(quantity, Money(r, QStringLiteral("WT_BUDGETED_RATE"))), 2);
        },
        {}},
    {"WT_BILLING_DESCRIPTION",
        [](const TRow &r) -> Variant {
            return TablesVersionDB() < kBillingDescriptionVersion
                ? QString()
                : CompactText(r, QStringLiteral("WT_BILLING_DESCRIPTION"));
        },
        {}},
    {"WorkTimeAccountID",
        [](const TRow &r) -> Variant {
            if (TablesVersionDB() < kAccountVersion)
                return Variant::FromInteger(varByte, 0);
            return Id(r, QStringLiteral("A_ID"));
        },
        {}},
    {"WorkTimeAccountName",
        [](const TRow &r) -> Variant {
            if (TablesVersionDB() < kAccountVersion)
                return QString();
            IGridViewBillingRecords &accounts = BillingRecords("TDBC_GlAccounts");
            // The search may find nothing, for example when A_ID is 0 or names no known account,
            // so the result is tested before its name is used.
            const auto account = accounts.FindAccount(Id(r, QStringLiteral("A_ID")));
            return account ? account->Name : QString();
        },
        {}},
    {"WorkTimeBudgetedRate",
        [](const TRow &r) -> Variant {
            // The explicit Variant is needed so that the money value and the null share one type
            // in the conditional.
            return HasAccount(r) ? Variant(Money(r, QStringLiteral("WT_BUDGETED_RATE"))) : Variant::Null();
        },
        {}},
    {"WorkTimeBilledRate", BilledItemValue<TBilledValue::Rate>, {}},
    {"WorkTimeBilledDuration", BilledItemValue<TBilledValue::Quantity>, {}},
    {"WorkTimeDateValue",
        [](const TRow &r) -> Variant { return Variant::FromDateTime(Float(r, QStringLiteral("WT_DATE"))); }, {}},
};

} // namespace

// Hands out a view of this file's own array. The name kRoutines is repeated in the sibling files
// but does not clash, because each one sits in an unnamed namespace.
std::span<const TGridViewColumnValueRoutine> EmailWorkTimeColumnValueRoutines()
{
    return kRoutines;
}

} // namespace bcv
