/*
 * Builds the SELECT, filter and count texts behind the payment and deposit grids, and the empty
 * row objects that receive their results. Column names sit in static tables, which a small text
 * builder joins into one SELECT list, adding the newer columns only when the database version has
 * them. The methods that fill a caller's builder reset it first, then set the SELECT text, then
 * let the filters add conditions, so nothing put there earlier survives. The grid records extend
 * the controller's own record with the same customer table the SELECT uses, which keeps the two in
 * step.
 */
#include "records/billing/ClassDBC_GlPaymentsGuiHelper.h"

#include "datacache/DBC_Factory.h"
#include "records/billing/ClassDBC_GlDeposits.h"
#include "records/billing/ClassDBC_GlPayments.h"

namespace bcv {

namespace {

// Shared by both grid SELECTs, the grid records and GlGridCustomerColumns, so a name added or
// moved here changes all of them together. A new column that is not text also needs its type
// handled in AddCustomerColumns.
const char *const kCustomerColumns[] = {"CUSTOMER_CODE", "CUSTOMER_EIN", "CUSTOMER_NAME", "CUSTOMER_POSITION",
    "CUSTOMER_ENTITY_TYPE", "PRIMARY_CUSTOMER_ID", "CUSTOMER_SERVICED_BY_USER_ID", "CUSTOMER_LANGUAGE",
    "CUSTOMER_FILING_STATUS", "CUSTOMER_TAX_YEAR_END", "CUSTOMER_NOTES", "CUSTOMER_TP_FIRST_NAME",
    "CUSTOMER_TP_LAST_NAME", "CUSTOMER_TP_PREFIX", "CUSTOMER_TP_MIDDLE_NAME", "CUSTOMER_TP_SUFFIX", "CUSTOMER_TP_EMAIL",
    "CUSTOMER_TP_CELL_PHONE", "CUSTOMER_TP_WORK_PHONE", "CUSTOMER_TP_HOME_PHONE", "CUSTOMER_TP_OTHER_PHONE",
    "CUSTOMER_TP_FAX", "CUSTOMER_TP_BIRTH_DATE", "CUSTOMER_TP_SSN4", "CUSTOMER_SP_FIRST_NAME", "CUSTOMER_SP_LAST_NAME",
    "CUSTOMER_SP_PREFIX", "CUSTOMER_SP_MIDDLE_NAME", "CUSTOMER_SP_SUFFIX", "CUSTOMER_SP_EMAIL",
    "CUSTOMER_SP_CELL_PHONE", "CUSTOMER_SP_WORK_PHONE", "CUSTOMER_SP_HOME_PHONE", "CUSTOMER_SP_OTHER_PHONE",
    "CUSTOMER_SP_FAX", "CUSTOMER_SP_BIRTH_DATE", "CUSTOMER_SP_SSN4", "CUSTOMER_ADDRESS_LINE1", "CUSTOMER_ADDRESS_LINE2",
    "CUSTOMER_ADDRESS_LINE3", "CUSTOMER_ADDRESS_CITY", "CUSTOMER_ADDRESS_STATE", "CUSTOMER_ADDRESS_ZIP",
    "CUSTOMER_ADDRESS_COUNTRY"};

const char *const kPaymentColumns[] = {"P_ID", "P_DATE", "CUSTOMER_ID", "CO_ID", "P_CURRENCY_ID", "P_TYPE_ID",
    "P_NET_PAYMENT", "P_SERVICE_CHARGES", "P_GROSS_PAYMENT", "P_REFERENCE", "P_STATUS", "P_DEPOSIT", "P_REFUND",
    "P_UNDER_PAYMENT", "P_WRITE_OFF", "P_COMMENTS", "P_COMMENTS_RTF", "P_INVOICES", "P_DELETED",
    "P_CREATED_TIMESTAMP_UTC", "P_UPDATED_TIMESTAMP_UTC", "P_QUICKBOOKS_LIST_ID", "P_QUICKBOOKS_SYNC_STATUS",
    "P_QUICKBOOKS_SYNC_DIRECTION", "P_QUICKBOOKS_SYNC_TIMESTAMP_UTC"};
// Kept apart from kPaymentColumns because naming them against an older database would make the
// whole SELECT fail.
const char *const kPaymentColumns188[] = {"P_APPLIED_DEPOSIT_ID", "P_APPLIED_DEPOSIT_AMOUNT"};

const char *const kDepositColumns[] = {"DEPOSIT_ID", "DEPOSIT_AMOUNT", "DEPOSIT_PAID", "DEPOSIT_STATUS",
    "DEPOSIT_CURRENCY_ID", "DEPOSIT_DATE", "PAYMENT_ID", "CUSTOMER_ID", "CO_ID", "DEPOSIT_DELETED",
    "DEPOSIT_CREATED_TIMESTAMP_UTC", "DEPOSIT_UPDATED_TIMESTAMP_UTC"};
const char *const kDepositGridColumns188[]
    = {"DEPOSIT_PAYMENTS", "INVOICE_ID", "DEPOSIT_REFUND_AMOUNT", "DEPOSIT_MERGED_AMOUNT", "DEPOSIT_WRITE_OFF_AMOUNT",
        "DEPOSIT_MERGED_DEPOSIT_ID", "DEPOSIT_COMMENTS", "DEPOSIT_QUICKBOOKS_LIST_ID", "DEPOSIT_QUICKBOOKS_SYNC_STATUS",
        "DEPOSIT_QUICKBOOKS_SYNC_DIRECTION", "DEPOSIT_QUICKBOOKS_SYNC_TIMESTAMP_UTC"};
// A subset of kDepositGridColumns188 for the plain deposit SELECT: the invoice id, the refund,
// merged and write-off amounts, the merged deposit id and the comments are left out. A deposit
// column from 188 on may have to be added to both tables.
const char *const kDepositColumns188[] = {"DEPOSIT_PAYMENTS", "DEPOSIT_QUICKBOOKS_LIST_ID",
    "DEPOSIT_QUICKBOOKS_SYNC_STATUS", "DEPOSIT_QUICKBOOKS_SYNC_DIRECTION", "DEPOSIT_QUICKBOOKS_SYNC_TIMESTAMP_UTC"};

// Compared with a strict >, so 187 still gets the old column list and 188 is the first version
// with the new one.
constexpr int kAppliedDepositVersion = 187; // above

/// "SELECT [T].[A]" CR LF ", [T].[B]" … for each group of (table, columns).
class TSelectText
{
public:
    // Takes the array by reference so that N is deduced from it; a plain pointer would not
    // compile, which rules out a wrong length. Returns itself so calls can be chained.
    template<size_t N> TSelectText &Add(const char *ATable, const char *const (&AColumns)[N])
    {
        for (const char *column : AColumns) {
            // The empty text marks the very first column, not the first of a group, so a second
            // Add call carries on with a comma instead of starting another SELECT.
            FText += FText.isEmpty() ? QStringLiteral("SELECT ") : QStringLiteral("\r\n, ");
            FText += QStringLiteral("[%1].[%2]").arg(QLatin1String(ATable), QLatin1String(column));
        }
        return *this;
    }
    // Leaves FText unchanged. At least one Add must come first, since the word SELECT is written
    // with the first column.
    QString Finish(const QString &ATail) const { return FText + QStringLiteral("\r\n") + ATail; }

private:
    QString FText;
};

void Apply(const TGlWhereFilter &AFilter, TSQL_SelectQueryBuilder &ABuilder, const QString &AField,
    TServerTimeManager::TTimeZoneConversion AConversion = TServerTimeManager::tzcDoNotConvert)
{
    // Calling an empty std::function throws std::bad_function_call, so a filter that is not set
    // has to be skipped here.
    if (AFilter)
        AFilter(ABuilder, AField, AConversion);
}

void Reset(TSQL_SelectQueryBuilder &ABuilder)
{
    // Replaces the whole builder, so old conditions and sort order go too. It must run before any
    // filter is applied.
    ABuilder = TSQL_SelectQueryBuilder();
}

// Brackets the new condition so an OR inside it cannot escape the AND: "A=1" and then "B=2" give
// "(A=1) AND (B=2)". Text already in WhereSQL is kept as it stands, so a filter that uses OR must
// bring its own brackets.
void AppendWhere(TSQL_SelectQueryBuilder &ABuilder, const QString &ACondition)
{
    if (!ABuilder.WhereSQL.isEmpty())
        ABuilder.WhereSQL += QStringLiteral(" AND ");
    ABuilder.WhereSQL += QLatin1Char('(') + ACondition + QLatin1Char(')');
}

void AddCustomerColumns(TDBC_Record &ARecord)
{
    for (const char *column : kCustomerColumns) {
        // Only these two ids are declared as 64-bit numbers; the rest, birth dates included, are
        // declared as text. qstrcmp compares the characters, where == would compare addresses.
        const bool id
            = qstrcmp(column, "PRIMARY_CUSTOMER_ID") == 0 || qstrcmp(column, "CUSTOMER_SERVICED_BY_USER_ID") == 0;
        ARecord.AddNonUpdateableField(QLatin1String(column), id ? ftLargeint : ftWideString, Variant::Null());
    }
}

TSQL_SelectQueryBuilder CountOf(const char *ATable, const char *ADeleted, const TGlWhereFilter &ACustomerFilter)
{
    TSQL_SelectQueryBuilder builder;
    builder.SelectSQL = QStringLiteral("SELECT Count(*) FROM [%1]").arg(QLatin1String(ATable));
    // The customer filter goes first and the deleted test is joined to it. Without a filter the
    // WHERE text is just "([GL_PAYMENTS].[P_DELETED]=0)", which counts the live rows of all
    // customers.
    Apply(ACustomerFilter, builder, QStringLiteral("[%1].[CUSTOMER_ID]").arg(QLatin1String(ATable)));
    AppendWhere(builder, QStringLiteral("[%1].[%2]=0").arg(QLatin1String(ATable), QLatin1String(ADeleted)));
    return builder;
}

} // namespace

const QStringList &GlGridCustomerColumns()
{
    // Built once on first use; C++ makes the initialisation of a local static thread-safe, and the
    // returned reference stays valid while the program runs.
    static const QStringList columns = [] {
        QStringList list;
        for (const char *column : kCustomerColumns)
            list << QLatin1String(column);
        return list;
    }();
    return columns;
}

// ---- Payments

QString TDBC_GlPaymentsGuiHelper::GetPaymentGridSelectSQL(const TDBC_GlPayments &APayments)
{
    TSelectText text;
    text.Add("GL_PAYMENTS", kPaymentColumns);
    if (APayments.DBC_Factory()->TablesVersionDB() > kAppliedDepositVersion)
        text.Add("GL_PAYMENTS", kPaymentColumns188);
    text.Add("TT_CUSTOMERS", kCustomerColumns);
    // The LEFT JOIN keeps payments whose customer row is missing; their customer columns come back
    // Null. An inner join would drop them from the grid.
    return text.Finish(QStringLiteral("FROM [GL_PAYMENTS]\r\nLEFT JOIN [TT_CUSTOMERS] ON "
                                      "[GL_PAYMENTS].[CUSTOMER_ID]=[TT_CUSTOMERS].[CUSTOMER_ID]"));
}

void TDBC_GlPaymentsGuiHelper::BuildPaymentGridSelect(const TDBC_GlPayments &APayments,
    TSQL_SelectQueryBuilder &ABuilder, const TGlWhereFilter &ACustomerFilter, const TGlWhereFilter &AOfficeFilter,
    const TGlWhereFilter &ACreatedDateFilter, const TGlWhereFilter &APaymentStatusFilter,
    const TGlWhereFilter &ADeletedFilter)
{
    Reset(ABuilder);
    ABuilder.SelectSQL = GetPaymentGridSelectSQL(APayments);
    Apply(ACustomerFilter, ABuilder, QStringLiteral("[GL_PAYMENTS].[CUSTOMER_ID]"));
    Apply(AOfficeFilter, ABuilder, QStringLiteral("[GL_PAYMENTS].[CO_ID]"));
    // The column holds a UTC timestamp, so the filter is asked to convert its bounds to server
    // UTC; the other payment filters use the default without conversion.
    Apply(ACreatedDateFilter, ABuilder, QStringLiteral("[GL_PAYMENTS].[P_CREATED_TIMESTAMP_UTC]"),
        TServerTimeManager::tzcConvertToServerUTC);
    Apply(APaymentStatusFilter, ABuilder, QStringLiteral("[GL_PAYMENTS].[P_STATUS]"));
    Apply(ADeletedFilter, ABuilder, QStringLiteral("[GL_PAYMENTS].[P_DELETED]"));
}

std::unique_ptr<TDBC_Record> TDBC_GlPaymentsGuiHelper::CreatePaymentGridRecord(TDBC_GlPayments &APayments)
{
    std::unique_ptr<TDBC_Record> record = APayments.CreateDatabaseRecord();
    // Added after the controller's own fields, so the positions of those fields do not move.
    AddCustomerColumns(*record);
    return record;
}

TSQL_SelectQueryBuilder TDBC_GlPaymentsGuiHelper::BuildPaymentCount(const TGlWhereFilter &ACustomerFilter)
{
    return CountOf("GL_PAYMENTS", "P_DELETED", ACustomerFilter);
}

void TDBC_GlPaymentsGuiHelper::SendPaymentCount(TDBC_GlPayments &APayments, const TGlWhereFilter &ACustomerFilter,
    const TDBC_ValueConsumer &AConsumer, const TDBC_OnFinishHandler &AOnFinishHandler)
{
    APayments.SendToConsumer(AConsumer, BuildPaymentCount(ACustomerFilter), AOnFinishHandler);
}

// ---- Deposits

QString TDBC_GlDepositsGuiHelper::GetDepositGridSelectSQL(const TDBC_GlDeposits &ADeposits)
{
    TSelectText text;
    text.Add("GL_DEPOSITS", kDepositColumns);
    if (ADeposits.DBC_Factory()->TablesVersionDB() > kAppliedDepositVersion)
        text.Add("GL_DEPOSITS", kDepositGridColumns188);
    text.Add("TT_CUSTOMERS", kCustomerColumns);
    return text.Finish(QStringLiteral("FROM [GL_DEPOSITS]\r\nLEFT JOIN [TT_CUSTOMERS] ON "
                                      "[GL_DEPOSITS].[CUSTOMER_ID]=[TT_CUSTOMERS].[CUSTOMER_ID]"));
}

QString TDBC_GlDepositsGuiHelper::GetDepositSelectSQL(const TDBC_GlDeposits &ADeposits)
{
    TSelectText text;
    text.Add("GL_DEPOSITS", kDepositColumns);
    if (ADeposits.DBC_Factory()->TablesVersionDB() > kAppliedDepositVersion)
        text.Add("GL_DEPOSITS", kDepositColumns188);
    return text.Finish(QStringLiteral("FROM [GL_DEPOSITS]"));
}

void TDBC_GlDepositsGuiHelper::BuildDepositGridSelect(const TDBC_GlDeposits &ADeposits,
    TSQL_SelectQueryBuilder &ABuilder, const TGlWhereFilter &ACustomerFilter, const TGlWhereFilter &AOfficeFilter,
    const TStdUniqueIdList *AStatusIDs, const TGlWhereFilter &ADeletedFilter, const TGlWhereFilter &ACreatedDateFilter,
    const TGlWhereFilter &AUpdatedDateFilter, const TGlWhereFilter &ADepositDateFilter)
{
    Reset(ABuilder);
    ABuilder.SelectSQL = GetDepositGridSelectSQL(ADeposits);
    Apply(ACustomerFilter, ABuilder, QStringLiteral("[GL_DEPOSITS].[CUSTOMER_ID]"));
    Apply(AOfficeFilter, ABuilder, QStringLiteral("[GL_DEPOSITS].[CO_ID]"));
    // A null or empty list means no status condition, so deposits of every status are listed.
    // Writing "IN ()" instead would be invalid SQL.
    if (AStatusIDs && AStatusIDs->Count() > 0)
        AppendWhere(ABuilder,
            QStringLiteral("[GL_DEPOSITS].[DEPOSIT_STATUS] IN (") + AStatusIDs->GetListOfIDs(QStringLiteral(","))
                + QLatin1Char(')'));
    Apply(ADeletedFilter, ABuilder, QStringLiteral("[GL_DEPOSITS].[DEPOSIT_DELETED]"));
    Apply(ACreatedDateFilter, ABuilder, QStringLiteral("[GL_DEPOSITS].[DEPOSIT_CREATED_TIMESTAMP_UTC]"),
        TServerTimeManager::tzcConvertToServerUTC);
    Apply(AUpdatedDateFilter, ABuilder, QStringLiteral("[GL_DEPOSITS].[DEPOSIT_UPDATED_TIMESTAMP_UTC]"),
        TServerTimeManager::tzcConvertToServerUTC);
    // Passed without conversion, unlike the two timestamps above: shifting a plain date by a time
    // zone could move it to a neighbouring day.
    Apply(ADepositDateFilter, ABuilder, QStringLiteral("[GL_DEPOSITS].[DEPOSIT_DATE]"),
        TServerTimeManager::tzcDoNotConvert);
}

namespace {

// Shared by the two selects by id; AColumn names the column to match and goes into the SQL
// unescaped, so it must be a fixed column name. Ids 5 and 7 on PAYMENT_ID give
// "([GL_DEPOSITS].[DEPOSIT_DELETED]=0) AND ([GL_DEPOSITS].[PAYMENT_ID] IN (5,7))".
void BuildByIDs(const TDBC_GlDeposits &ADeposits, TSQL_SelectQueryBuilder &ABuilder, const TStdUniqueIdList *AIDs,
    const char *AColumn)
{
    Reset(ABuilder);
    ABuilder.SelectSQL = TDBC_GlDepositsGuiHelper::GetDepositSelectSQL(ADeposits);
    AppendWhere(ABuilder, QStringLiteral("[GL_DEPOSITS].[DEPOSIT_DELETED]=0"));
    // With a null or empty list only the deleted test remains and every live deposit is selected.
    // A caller that wants no rows for no ids must check before calling.
    if (AIDs && AIDs->Count() > 0)
        AppendWhere(ABuilder,
            QStringLiteral("[GL_DEPOSITS].[%1] IN (").arg(QLatin1String(AColumn))
                + AIDs->GetListOfIDs(QStringLiteral(",")) + QLatin1Char(')'));
    // The unqualified name is clear here because the plain SELECT reads a single table; with a
    // join it would need its table in front.
    ABuilder.OrderBySQL
        += (ABuilder.OrderBySQL.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("[DEPOSIT_ID] ASC");
}

} // namespace

void TDBC_GlDepositsGuiHelper::BuildDepositSelectByDepositIDs(
    const TDBC_GlDeposits &ADeposits, TSQL_SelectQueryBuilder &ABuilder, const TStdUniqueIdList *AIDs)
{
    BuildByIDs(ADeposits, ABuilder, AIDs, "DEPOSIT_ID");
}

void TDBC_GlDepositsGuiHelper::BuildDepositSelectByPaymentIDs(
    const TDBC_GlDeposits &ADeposits, TSQL_SelectQueryBuilder &ABuilder, const TStdUniqueIdList *AIDs)
{
    // One payment id may match several deposits or none, so the number of rows need not equal the
    // number of ids.
    BuildByIDs(ADeposits, ABuilder, AIDs, "PAYMENT_ID");
}

std::unique_ptr<TDBC_Record> TDBC_GlDepositsGuiHelper::CreateDepositGridRecord(TDBC_GlDeposits &ADeposits)
{
    std::unique_ptr<TDBC_Record> record = ADeposits.CreateDatabaseRecord();
    AddCustomerColumns(*record);
    return record;
}

TSQL_SelectQueryBuilder TDBC_GlDepositsGuiHelper::BuildDepositCount(const TGlWhereFilter &ACustomerFilter)
{
    // Deposits have their own deleted column, so its name is passed along with the table.
    return CountOf("GL_DEPOSITS", "DEPOSIT_DELETED", ACustomerFilter);
}

void TDBC_GlDepositsGuiHelper::SendDepositCount(TDBC_GlDeposits &ADeposits, const TGlWhereFilter &ACustomerFilter,
    const TDBC_ValueConsumer &AConsumer, const TDBC_OnFinishHandler &AOnFinishHandler)
{
    ADeposits.SendToConsumer(AConsumer, BuildDepositCount(ACustomerFilter), AOnFinishHandler);
}

} // namespace bcv
