// Invoice item and billing account columns: the item's account and amount, its period texts, and the
// account's fixed-form fields, names and billing category.
#include "datacache/ClassGlAccountType.h"
#include "datacache/ClassPeriodMonth.h"
#include "datacache/ClassPeriodQuarter.h"
#include "datacache/ClassPeriodWeek.h"
#include "datacache/ClassPeriodYear.h"
#include "datacache/DBC_Factory.h"
#include "gui/columns/GridViewColumnBillingRecords.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/columns/GridViewColumnValueRoutines.h"
#include "records/offices/ClassDBC_Offices.h"
#include "security/ClassDBC_Users.h"
#include "sql/driver/ValueTexts.h"

namespace bcv {

namespace {

using namespace ColumnValues;
using TRow = IGridViewColumnRow;

// The account's category id exists from schema 181 and the joined category name from 182, so 181
// is the one version where the name has to be looked up by id.
constexpr int kAccountCategoryVersion = 181;
constexpr int kJoinedCategoryVersion = 182;

QString Field(const char *AName)
{
    return QString::fromLatin1(AName);
}

/// The low 32 bits of the field read as a 64-bit id, as the period helpers take it.
qint32 Low32(const TRow &ARow, const char *AField)
{
    // The narrowing is deliberate and keeps the low 32 bits: a stored 4294967301, which is 2^32 +
    // 5, comes out as 5. Values within the 32-bit range pass unchanged.
    return qint32(Id(ARow, Field(AField)));
}

// Finds the account that the item's ACCOUNT_ID points to. The result is empty when there is no
// such account, so callers must test it before using a member. The name and office columns each
// call it anew for their cell; nothing is kept between them.
std::optional<TGridViewBillingAccount> ItemAccount(const TRow &ARow)
{
    IGridViewBillingRecords &accounts = BillingRecords("TDBC_GlAccounts");
    return accounts.FindAccount(Id(ARow, QStringLiteral("ACCOUNT_ID")));
}

template<const char *AField> Variant UtcDate(const TRow &ARow)
{
    return UtcToLocalDateText(Float(ARow, Field(AField)));
}

// Passes an id field through unchanged as a number. An id of 0 stays 0 in the cell and is not
// blanked.
template<const char *AField> Variant IdOf(const TRow &ARow)
{
    return Id(ARow, Field(AField));
}

// Turns an office id field of the row into the office's name, with an empty text when the lookup
// has none.
template<const char *AField> Variant OfficeNameOf(const TRow &ARow)
{
    TDBC_Offices *offices = Factory().GetDBC<TDBC_Offices>();
    return offices->GetOfficeNameOrEmpty(Id(ARow, Field(AField)));
}

// Arrays instead of literals, so that the names can serve as template arguments of UtcDate, IdOf
// and OfficeNameOf. CO_ID feeds two columns this way, once as the id and once as the office name.
constexpr char kCreated[] = "II_CREATED_TIMESTAMP_UTC", kUpdated[] = "II_UPDATED_TIMESTAMP_UTC",
               kAccountCreated[] = "A_CREATED_TIMESTAMP_UTC", kAccountUpdated[] = "A_UPDATED_TIMESTAMP_UTC",
               kUser[] = "A_USER_ID", kOffice[] = "CO_ID", kParent[] = "A_PARENT_ID";

// Column names paired with their routines. Apart from AccountBillingCategoryName no routine here
// tests the schema version, so a field added to this table from a later version on needs its own
// gate.
const TGridViewColumnValueRoutine kRoutines[] = {
    {"InvoiceItemAccountName",
        [](const TRow &r) -> Variant {
            const auto account = ItemAccount(r);
            return account ? account->Name : QString();
        },
        {}},
    {"InvoiceItemAccountOfficeName",
        [](const TRow &r) -> Variant {
            const auto account = ItemAccount(r);
            // Two lookups in a row: the item leads to its account, and the account's OfficeID
            // leads to the office name. Without an account the second lookup is skipped and the
            // cell is blank.
            return account ? Factory().GetDBC<TDBC_Offices>()->GetOfficeNameOrEmpty(account->OfficeID) : QString();
        },
        {}},
    {"InvoiceItemAmount",
        [](const TRow &r) -> Variant {
            // Rate and quantity are fetched as raw variants, with null for a field the row lacks,
            // and not through Money. InvoiceItemAmount thus still sees the difference between a
            // null and a zero.
            const Variant rate = r.TryValueByName(QStringLiteral("II_RATE"), Variant::Null());
            return InvoiceItemAmount(rate, r.TryValueByName(QStringLiteral("II_QTY"), Variant::Null()));
        },
        {}},
    {"II_WEEK",
        [](const TRow &r) -> Variant {
            // Week, month, quarter and year follow one pattern: the low 32 bits of the field, then
            // the period enum, then its text. Each column must keep to the helper of its own
            // period, since the stored numbers do not say which one they belong to.
            return TPeriodWeekHelper::AsString(TPeriodWeekHelper::FromInt(Low32(r, "II_WEEK")));
        },
        {}},
    {"II_MONTH",
        [](const TRow &r) -> Variant {
            return TPeriodMonthHelper::AsString(TPeriodMonthHelper::FromInt(Low32(r, "II_MONTH")));
        },
        {}},
    {"II_QUARTER",
        [](const TRow &r) -> Variant {
            return TPeriodQuarterHelper::AsString(TPeriodQuarterHelper::FromInt(Low32(r, "II_QUARTER")));
        },
        {}},
    {"II_YEAR",
        [](const TRow &r) -> Variant {
            return TPeriodYearHelper::AsString(TPeriodYearHelper::FromInt(Low32(r, "II_YEAR")));
        },
        {}},
    {"II_SERVICED",
        [](const TRow &r) -> Variant { return DateToYmdText(true, Float(r, QStringLiteral("II_SERVICED"))); }, {}},
    {"II_CREATED_TIMESTAMP_UTC", UtcDate<kCreated>, {}},
    {"II_UPDATED_TIMESTAMP_UTC", UtcDate<kUpdated>, {}},
    {"AccountTypeName",
        [](const TRow &r) -> Variant {
            // The account type goes through the same narrowing as the period fields before it
            // becomes an enum and then a text.
            return TGlAccountTypeHelper::AsString(TGlAccountTypeHelper::FromInt(Low32(r, "A_TYPE")));
        },
        {}},
    {"A_QUICKBOOKS_LIST_ID", [](const TRow &r) -> Variant { return Text(r, QStringLiteral("A_QUICKBOOKS_LIST_ID")); },
        {}},
    {"A_QUICKBOOKS_SYNC_STATUS",
        [](const TRow &r) -> Variant { return Flag(r, QStringLiteral("A_QUICKBOOKS_SYNC_STATUS")); }, {}},
    {"A_QUICKBOOKS_SYNC_DIRECTION",
        [](const TRow &r) -> Variant { return Integer(r, QStringLiteral("A_QUICKBOOKS_SYNC_DIRECTION")); }, {}},
    {"A_QUICKBOOKS_SYNC_TIMESTAMP_UTC",
        [](const TRow &r) -> Variant {
            // While the server clock is being measured the stamp shows 0 and the grid refreshes later.
            const auto local = ServerUtcToLocal(Float(r, QStringLiteral("A_QUICKBOOKS_SYNC_TIMESTAMP_UTC")));
            return Variant::FromDateTime(local.value_or(0));
        },
        {}},
    {"A_USER_ID", IdOf<kUser>, {}},
    {"AccountUserName",
        [](const TRow &r) -> Variant {
            TDBC_Users *users = Factory().GetDBC<TDBC_Users>();
            return users->GetNameOrEmptyByID(Id(r, QStringLiteral("A_USER_ID")));
        },
        {}},
    {"AccountOfficeID", IdOf<kOffice>, {}},
    {"AccountOfficeName", OfficeNameOf<kOffice>, {}},
    {"A_CREATED_TIMESTAMP_UTC", UtcDate<kAccountCreated>, {}},
    {"A_UPDATED_TIMESTAMP_UTC", UtcDate<kAccountUpdated>, {}},
    {"A_BILLING_DESCRIPTION", [](const TRow &r) -> Variant { return Text(r, QStringLiteral("A_BILLING_DESCRIPTION")); },
        {}},
    {"A_PARENT_ID", IdOf<kParent>, {}},
    {"AccountBillingCategoryName",
        [](const TRow &r) -> Variant {
            // The version is read once and splits three ways: from 182 on the name comes from the
            // row, at 181 it is looked up through A_BILLING_CATEGORY, and below 181 the cell is
            // blank.
            const int version = TablesVersionDB();
            if (version >= kJoinedCategoryVersion)
                return Text(r, QStringLiteral("BC_CATEGORY_NAME"));
            // Must stand before the lookup, because A_BILLING_CATEGORY is not there to be read
            // below schema 181.
            if (version < kAccountCategoryVersion)
                return QString();
            return BillingRecords("TDBC_GlBillingCategories")
                .GetBillingCategoryName(Id(r, QStringLiteral("A_BILLING_CATEGORY")));
        },
        {}},
};

} // namespace

// The span refers to static storage, so it stays valid after the call and costs no copy.
std::span<const TGridViewColumnValueRoutine> InvoiceItemAccountColumnValueRoutines()
{
    return kRoutines;
}

} // namespace bcv
