/*
 * Builds the row shapes, SELECT statements and row filters behind customer and referral lists. A
 * row shape and its select have to name the same columns, so where the tables version changes one,
 * the other must follow. The Init methods reset the caller's builder, fill in the select and then
 * add conditions. The Copy methods fill a referral row from a customer record and an invoice
 * record under the same version test. The remaining methods count associates in SQL or filter
 * records with a predicate.
 */
#include "gui/customfields/ClassDBC_CustomersGuiHelper.h"

#include "datacache/DBC_Factory.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "gui/grids/WorkTimeQueries.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "gui/inputs/ClassVDC_CustomDateRange.h"
#include "records/clients/ClassDBC_Customers.h"
#include "sql/rows/ClassSQL_Record.h"

namespace bcv {

namespace {

// Taxpayer, spouse and address columns, shared by both row shapes and selects.
const char *const kPersonAndAddressFields[]
    = {"CUSTOMER_TP_FIRST_NAME", "CUSTOMER_TP_MIDDLE_NAME", "CUSTOMER_TP_LAST_NAME", "CUSTOMER_TP_WORK_PHONE",
        "CUSTOMER_TP_HOME_PHONE", "CUSTOMER_TP_EMAIL", "CUSTOMER_TP_FAX", "CUSTOMER_SP_FIRST_NAME",
        "CUSTOMER_SP_LAST_NAME", "CUSTOMER_ADDRESS_LINE1", "CUSTOMER_ADDRESS_LINE2", "CUSTOMER_ADDRESS_LINE3",
        "CUSTOMER_ADDRESS_CITY", "CUSTOMER_ADDRESS_STATE", "CUSTOMER_ADDRESS_ZIP", "CUSTOMER_ADDRESS_COUNTRY"};
// Part of the customer select only; the referral row shape has no such fields.
const char *const kQuickBooksFields[] = {"CUSTOMER_QUICKBOOKS_LIST_ID", "CUSTOMER_QUICKBOOKS_SYNC_STATUS",
    "CUSTOMER_QUICKBOOKS_SYNC_DIRECTION", "CUSTOMER_QUICKBOOKS_SYNC_TIMESTAMP_UTC"};
// Read from the joined invoice table. CreateReferralRecordTemplate and CopyReferralInvoiceFields
// name the same fields, so a new one has to be added in all three places.
const char *const kInvoiceFields[] = {"INVOICE_STATUS", "INVOICE_CREATED_TIMESTAMP_UTC", "INVOICE_ISSUED",
    "INVOICE_ITEMS", "INVOICE_PAID", "INVOICE_TYPE", "INVOICE_DELETED"};

// Starts with a line break and a comma, so it can only follow a first column. For TT_CUSTOMERS and
// CUSTOMER_NAME it gives ", [TT_CUSTOMERS].[CUSTOMER_NAME]" on a new line.
QString Column(const char *ATable, const char *AField)
{
    return QStringLiteral("\r\n, [%1].[%2]").arg(QLatin1String(ATable), QLatin1String(AField));
}

// The array is taken by reference so that its length N is known to the loop; a plain pointer would
// lose it.
template<size_t N> QString Columns(const char *ATable, const char *const (&AFields)[N])
{
    QString text;
    for (const char *field : AFields)
        text += Column(ATable, field);
    return text;
}

// The version of the connected database's tables, which decides which columns the selects and row
// shapes may use.
int TablesVersion(TDBC_Customers *ACustomers)
{
    return ACustomers->DBC_Factory()->TablesVersionDB();
}

// A caller may pass a builder that was used before. Conditions are appended to what is there, so
// old conditions or parameters would otherwise leak into the new query.
void ResetBuilder(TSQL_SelectQueryBuilder &ABuilder)
{
    ABuilder.SelectSQL.clear();
    ABuilder.FromSQL.clear();
    ABuilder.WhereSQL.clear();
    ABuilder.OrderBySQL.clear();
    ABuilder.GroupBySQL.clear();
    ABuilder.Parameters.clear();
}

void AddWideStrings(TSQL_Record &ARecord, std::initializer_list<const char *> AFields)
{
    for (const char *field : AFields)
        ARecord.AddField(QLatin1String(field), ftWideString, Variant::Null());
}

void AddPersonAndAddressFields(TSQL_Record &ARecord)
{
    for (const char *field : kPersonAndAddressFields)
        ARecord.AddField(QLatin1String(field), ftWideString, Variant::Null());
}

// The OrZero getters return 0 for a missing date; this turns it back into Null so that the row
// does not show a zero date as a real one.
Variant NullForZeroDate(TDateTime AValue)
{
    return AValue == 0 ? Variant::Null() : Variant::FromDateTime(AValue);
}

// The same for ids: 0 stands for no reference and must not be written as an id.
Variant NullForZeroId(qint64 AValue)
{
    return AValue == 0 ? Variant::Null() : Variant(AValue);
}

} // namespace

// The id and deleted columns are named in the constructor call, which is why they are not among
// the fields added below.
std::unique_ptr<TSQL_Record> TDBC_CustomersGuiHelper::CreateCustomerRecordTemplate(TDBC_Customers *ACustomers)
{
    auto record = std::make_unique<TSQL_Record>(ACustomers->DBC_Factory(), QStringLiteral("TT_CUSTOMERS"),
        QStringLiteral("CUSTOMER_ID"), 0, QStringLiteral("CUSTOMER_DELETED"), false, 24);
    AddWideStrings(*record, {"CUSTOMER_NAME", "CUSTOMER_POSITION"});
    record->AddField(QStringLiteral("CUSTOMER_SERVICED_BY_OFFICE_ID"), ftLargeint, Variant::Null());
    // Repeats the names of kPersonAndAddressFields and adds the list id. BuildCustomersSelect
    // reads that array, so a change there has to be made here too.
    AddWideStrings(*record,
        {"CUSTOMER_TP_FIRST_NAME", "CUSTOMER_TP_MIDDLE_NAME", "CUSTOMER_TP_LAST_NAME", "CUSTOMER_TP_WORK_PHONE",
            "CUSTOMER_TP_HOME_PHONE", "CUSTOMER_TP_EMAIL", "CUSTOMER_TP_FAX", "CUSTOMER_SP_FIRST_NAME",
            "CUSTOMER_SP_LAST_NAME", "CUSTOMER_ADDRESS_LINE1", "CUSTOMER_ADDRESS_LINE2", "CUSTOMER_ADDRESS_LINE3",
            "CUSTOMER_ADDRESS_CITY", "CUSTOMER_ADDRESS_STATE", "CUSTOMER_ADDRESS_ZIP", "CUSTOMER_ADDRESS_COUNTRY",
            "CUSTOMER_QUICKBOOKS_LIST_ID"});
    // Status and direction start at false and 0 instead of Null, so a fresh row already has a
    // definite sync state.
    record->AddField(QStringLiteral("CUSTOMER_QUICKBOOKS_SYNC_STATUS"), ftBoolean, Variant(false));
    record->AddField(QStringLiteral("CUSTOMER_QUICKBOOKS_SYNC_DIRECTION"), ftInteger, Variant(qint32(0)));
    record->AddField(QStringLiteral("CUSTOMER_QUICKBOOKS_SYNC_TIMESTAMP_UTC"), ftDateTime, Variant::Null());
    record->AddField(QStringLiteral("CUSTOMER_ACTIVE"), ftBoolean, Variant::Null());
    return record;
}

std::unique_ptr<TSQL_Record> TDBC_CustomersGuiHelper::CreateReferralRecordTemplate(TDBC_Customers *ACustomers)
{
    // BuildReferralsSelect makes the same comparison, which keeps the fields of this row in line
    // with the columns of that query.
    const bool invoices = TablesVersion(ACustomers) >= kReferralInvoicesVersion;
    auto record = std::make_unique<TSQL_Record>(ACustomers->DBC_Factory(), QStringLiteral("TT_CUSTOMERS"),
        QStringLiteral("CUSTOMER_ID"), 0, QString(), false, invoices ? 33 : 24);
    record->AddField(QStringLiteral("REFERRAL_BY"), ftLargeint, Variant::Null());
    record->AddField(QStringLiteral("REFERRAL_ON"), ftDateTime, Variant::Null());
    record->AddField(QStringLiteral("REFERRAL_CREDIT"), ftCurrency, Variant::Null());
    record->AddField(QStringLiteral("REFERRAL_APPLIED"), ftDateTime, Variant::Null());
    record->AddField(QStringLiteral("REFERRAL_STATUS"), ftInteger, Variant::Null());
    AddWideStrings(*record, {"REFERRAL_COMMENTS", "CUSTOMER_NAME", "CUSTOMER_POSITION"});
    record->AddField(QStringLiteral("CUSTOMER_SERVICED_BY_OFFICE_ID"), ftLargeint, Variant::Null());
    AddPersonAndAddressFields(*record);
    record->AddField(QStringLiteral("CUSTOMER_ACTIVE"), ftBoolean, Variant::Null());
    if (invoices) {
        // The two reference ids belong to TT_CUSTOMERS and stay updateable. The INVOICE fields
        // come from the joined table, so they are marked as not updateable to keep them out of a
        // write to TT_CUSTOMERS.
        record->AddField(QStringLiteral("REFERRAL_I_ID"), ftLargeint, Variant::Null());
        record->AddField(QStringLiteral("REFERRAL_II_ID"), ftLargeint, Variant::Null());
        record->AddNonUpdateableField(QStringLiteral("INVOICE_STATUS"), ftInteger, Variant::Null());
        record->AddNonUpdateableField(QStringLiteral("INVOICE_CREATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null());
        record->AddNonUpdateableField(QStringLiteral("INVOICE_ISSUED"), ftDate, Variant::Null());
        record->AddNonUpdateableField(QStringLiteral("INVOICE_ITEMS"), ftBlob, Variant::Null());
        record->AddNonUpdateableField(QStringLiteral("INVOICE_PAID"), ftCurrency, Variant::Null());
        record->AddNonUpdateableField(QStringLiteral("INVOICE_TYPE"), ftInteger, Variant(qint32(0)));
        record->AddNonUpdateableField(QStringLiteral("INVOICE_DELETED"), ftBoolean, Variant(false));
    }
    return record;
}

// Sets only the SELECT and FROM parts and no condition, so used alone it reads deleted customers
// as well.
void TDBC_CustomersGuiHelper::BuildCustomersSelect(int ATablesVersion, TSQL_SelectQueryBuilder &ABuilder)
{
    QString select = QStringLiteral("SELECT [TT_CUSTOMERS].[CUSTOMER_ID]");
    for (const char *field : {"CUSTOMER_NAME", "CUSTOMER_POSITION", "CUSTOMER_DELETED", "CUSTOMER_ACTIVE"})
        select += Column("TT_CUSTOMERS", field);
    select += Columns("TT_CUSTOMERS", kPersonAndAddressFields) + Columns("TT_CUSTOMERS", kQuickBooksFields);
    // Older tables hold the office in CO_ID. The alias gives it the newer name, so row shapes and
    // readers need no version test of their own.
    select += ATablesVersion < kServicedByOfficeVersion
        ? QStringLiteral("\r\n, [TT_CUSTOMERS].[CO_ID] AS [CUSTOMER_SERVICED_BY_OFFICE_ID]")
        : Column("TT_CUSTOMERS", "CUSTOMER_SERVICED_BY_OFFICE_ID");
    ABuilder.SelectSQL = select;
    ABuilder.FromSQL = QStringLiteral("FROM [TT_CUSTOMERS]");
}

void TDBC_CustomersGuiHelper::BuildReferralsSelect(int ATablesVersion, TSQL_SelectQueryBuilder &ABuilder)
{
    QString select = QStringLiteral("SELECT [TT_CUSTOMERS].[CUSTOMER_ID]");
    for (const char *field : {"REFERRAL_BY", "REFERRAL_ON", "REFERRAL_CREDIT", "REFERRAL_APPLIED", "REFERRAL_STATUS",
             "REFERRAL_COMMENTS", "CUSTOMER_NAME", "CUSTOMER_POSITION", "CUSTOMER_DELETED", "CUSTOMER_ACTIVE"})
        select += Column("TT_CUSTOMERS", field);
    select += Columns("TT_CUSTOMERS", kPersonAndAddressFields);
    ABuilder.FromSQL = QStringLiteral("FROM [TT_CUSTOMERS]");
    // Older tables have neither the reference columns nor the join, so naming them would make the
    // whole query fail.
    if (ATablesVersion >= kReferralInvoicesVersion) {
        select += Column("TT_CUSTOMERS", "REFERRAL_I_ID") + Column("TT_CUSTOMERS", "REFERRAL_II_ID")
            + Columns("GL_INVOICES2", kInvoiceFields);
        // A left join keeps referrals without an invoice, with NULL in the invoice columns; an
        // inner join would drop them. The join uses REFERRAL_I_ID only, while REFERRAL_II_ID is
        // just selected.
        ABuilder.FromSQL += QStringLiteral(
            "\r\nLEFT JOIN [GL_INVOICES2] ON [TT_CUSTOMERS].[REFERRAL_I_ID]=[GL_INVOICES2].[INVOICE_ID]");
    }
    ABuilder.SelectSQL = select;
}

void TDBC_CustomersGuiHelper::InitCustomersQuery(
    TDBC_Customers *ACustomers, TSQL_SelectQueryBuilder &ABuilder, const TStdUniqueIdList *AIDs)
{
    ResetBuilder(ABuilder);
    BuildCustomersSelect(TablesVersion(ACustomers), ABuilder);
    // A missing or empty list adds no condition, so the query then returns all customers, not
    // none. A caller that means none must not run the query.
    if (AIDs && AIDs->Count() > 0)
        ABuilder.AddIdListCondition(QStringLiteral("[TT_CUSTOMERS].[CUSTOMER_ID]"), *AIDs);
}

void TDBC_CustomersGuiHelper::InitCustomersQueryByQuickBooksListId(
    TDBC_Customers *ACustomers, TSQL_SelectQueryBuilder &ABuilder, const QString &AListId)
{
    ResetBuilder(ABuilder);
    const int version = TablesVersion(ACustomers);
    BuildCustomersSelect(version, ABuilder);
    if (version >= kQuickBooksListIdVersion)
        ABuilder.AddCondition(QStringLiteral("[TT_CUSTOMERS].[CUSTOMER_QUICKBOOKS_LIST_ID]"), Variant(AListId),
            ftWideString, QStringLiteral("="), QStringLiteral("AND"));
    // Deleted customers are left out here, unlike in InitCustomersQuery, where a caller can still
    // ask for them by id.
    AppendWhereCondition(ABuilder, QStringLiteral("[TT_CUSTOMERS].[CUSTOMER_DELETED]=0"));
}

// Each filter is optional, and a null pointer adds no condition. The two fixed conditions apply in
// any case.
void TDBC_CustomersGuiHelper::InitReferralsQuery(TDBC_Customers *ACustomers, TSQL_SelectQueryBuilder &ABuilder,
    const TBarMenuFilterView_ID *AReferredByFilter, const TBarMenuFilterView_CustomDateRange *AAppliedDateFilter,
    const TBarMenuFilterView_CustomDateRange *AReferralDateFilter,
    const TBarMenuFilterView_ReferralStatus *AReferralStatusFilter)
{
    ResetBuilder(ABuilder);
    BuildReferralsSelect(TablesVersion(ACustomers), ABuilder);
    // Having a referrer is what makes a customer row a referral in this list.
    AppendWhereCondition(ABuilder, QStringLiteral("NOT (REFERRAL_BY IS NULL)"));
    AppendWhereCondition(ABuilder, QStringLiteral("[TT_CUSTOMERS].[CUSTOMER_DELETED]=0"));
    if (AReferredByFilter)
        AReferredByFilter->AddWhereCondition(ABuilder, QStringLiteral("[TT_CUSTOMERS].[REFERRAL_BY]"));
    if (AReferralStatusFilter)
        AReferralStatusFilter->AddWhereCondition(ABuilder, QStringLiteral("[TT_CUSTOMERS].[REFERRAL_STATUS]"));
    // Both date filters get the same time manager and the same tzcDoNotConvert mode, so the
    // referral date and the applied date are treated alike.
    const TServerTimeManager *serverTime = ACustomers->DBC_Factory()->ServerTimeManager();
    if (AReferralDateFilter)
        AReferralDateFilter->AddWhereCondition(
            ABuilder, QStringLiteral("[TT_CUSTOMERS].[REFERRAL_ON]"), serverTime, TServerTimeManager::tzcDoNotConvert);
    if (AAppliedDateFilter)
        AAppliedDateFilter->AddWhereCondition(ABuilder, QStringLiteral("[TT_CUSTOMERS].[REFERRAL_APPLIED]"), serverTime,
            TServerTimeManager::tzcDoNotConvert);
}

// Copies the customer id and the REFERRAL columns only; name, address and office in AReferral keep
// their values. A null record on either side makes the call do nothing.
void TDBC_CustomersGuiHelper::CopyReferralFields(
    TDBC_Customers *ACustomers, TSQL_Fields *AReferral, const TSQL_Fields *ACustomer)
{
    if (!AReferral || !ACustomer)
        return;
    AReferral->SetValueByName(
        QStringLiteral("CUSTOMER_ID"), NullForZeroId(ACustomer->GetIdOrZeroByName(QStringLiteral("CUSTOMER_ID"))));
    AReferral->SetValueByName(
        QStringLiteral("REFERRAL_BY"), NullForZeroId(ACustomer->GetIdOrZeroByName(QStringLiteral("REFERRAL_BY"))));
    AReferral->SetValueByName(QStringLiteral("REFERRAL_ON"),
        NullForZeroDate(ACustomer->GetDateTimeOrZeroByName(QStringLiteral("REFERRAL_ON"))));
    AReferral->SetValueByName(
        QStringLiteral("REFERRAL_CREDIT"), Variant(ACustomer->GetMoneyByName(QStringLiteral("REFERRAL_CREDIT"))));
    AReferral->SetValueByName(QStringLiteral("REFERRAL_APPLIED"),
        NullForZeroDate(ACustomer->GetDateTimeOrZeroByName(QStringLiteral("REFERRAL_APPLIED"))));
    // Status 0 is written as Null, the same value a new referral row starts with; a status of 2 is
    // written as 2.
    const qint32 status = ACustomer->GetIntegerOrZeroByName(QStringLiteral("REFERRAL_STATUS"));
    AReferral->SetValueByName(QStringLiteral("REFERRAL_STATUS"), status == 0 ? Variant::Null() : Variant(status));
    AReferral->SetValueByName(
        QStringLiteral("REFERRAL_COMMENTS"), Variant(ACustomer->GetStringByName(QStringLiteral("REFERRAL_COMMENTS"))));
    // The referral row has these two fields only from this version on, so the test has to match
    // the one in CreateReferralRecordTemplate.
    if (TablesVersion(ACustomers) >= kReferralInvoicesVersion)
        for (const QString &field : {QStringLiteral("REFERRAL_I_ID"), QStringLiteral("REFERRAL_II_ID")})
            AReferral->SetValueByName(field, NullForZeroId(ACustomer->GetIdOrZeroByName(field)));
}

// Fills the columns that the left join would otherwise supply. Below the invoice version the row
// has no such fields, so nothing is written.
void TDBC_CustomersGuiHelper::CopyReferralInvoiceFields(
    TDBC_Customers *ACustomers, TSQL_Fields *AReferral, const TSQL_Fields *AInvoice)
{
    if (!AReferral || !AInvoice || TablesVersion(ACustomers) < kReferralInvoicesVersion)
        return;
    // Unlike the referral status, an invoice status of 0 is kept as 0 and not turned into Null;
    // the same goes for the invoice type below.
    AReferral->SetValueByName(
        QStringLiteral("INVOICE_STATUS"), Variant(AInvoice->GetIntegerOrZeroByName(QStringLiteral("INVOICE_STATUS"))));
    for (const QString &field : {QStringLiteral("INVOICE_CREATED_TIMESTAMP_UTC"), QStringLiteral("INVOICE_ISSUED")})
        AReferral->SetValueByName(field, NullForZeroDate(AInvoice->GetDateTimeOrZeroByName(field)));
    // Copied as the raw variant, so a Null in the invoice stays Null; the deleted flag below is
    // treated the same way.
    AReferral->SetValueByName(
        QStringLiteral("INVOICE_ITEMS"), AInvoice->GetValueByName(QStringLiteral("INVOICE_ITEMS")));
    AReferral->SetValueByName(
        QStringLiteral("INVOICE_PAID"), Variant(AInvoice->GetMoneyByName(QStringLiteral("INVOICE_PAID"))));
    AReferral->SetValueByName(
        QStringLiteral("INVOICE_TYPE"), Variant(AInvoice->GetIntegerOrZeroByName(QStringLiteral("INVOICE_TYPE"))));
    AReferral->SetValueByName(
        QStringLiteral("INVOICE_DELETED"), AInvoice->GetValueByName(QStringLiteral("INVOICE_DELETED")));
}

// Without a customer filter the count covers the associates of all customers.
void TDBC_CustomersGuiHelper::SendCustomerAssociatesCount(TDBC_Customers *ACustomers,
    const TBarMenuFilterView_ID *AFilter_CustomerID, bool ADeleted, const TDBC_ValueConsumer &AConsumer)
{
    TSQL_SelectQueryBuilder builder;
    builder.SelectSQL = QStringLiteral("SELECT Count(*)");
    builder.FromSQL = QStringLiteral("FROM [TT_CUSTOMER_ASSOCIATES]");
    if (AFilter_CustomerID)
        AFilter_CustomerID->AddWhereCondition(builder, QStringLiteral("[TT_CUSTOMER_ASSOCIATES].[CUSTOMER_ID]"));
    // Counts either the deleted or the live associates, never both together. In SQL a NULL flag
    // satisfies neither comparison, so such a row is in neither count.
    AppendWhereCondition(builder,
        ADeleted ? QStringLiteral("[TT_CUSTOMER_ASSOCIATES].[ASSOC_DELETED]<>0")
                 : QStringLiteral("[TT_CUSTOMER_ASSOCIATES].[ASSOC_DELETED]=0"));
    ACustomers->SendToConsumer(AConsumer, builder, {});
}

// A null filter lets each row through. The tests run one after another, and the first that fails
// rejects the row.
bool TDBC_CustomersGuiHelper::PassesCustomersFrameFilters(const TSQL_Fields &ARecord,
    const TBarMenuFilterView_CustomerStatus *AFilter_CustomerStatus,
    const TBarMenuFilterView_ProspectStatus *AFilter_ProspectStatus,
    const TBarMenuFilterView_ID *AFilter_MasterCustomerID)
{
    if (AFilter_CustomerStatus
        && !AFilter_CustomerStatus->EvaluateFilter(ARecord.GetBoolOrFalseByName(QStringLiteral("CUSTOMER_DELETED")),
            ARecord.GetBoolOrFalseByName(QStringLiteral("CUSTOMER_ACTIVE"))))
        return false;
    if (AFilter_ProspectStatus
        && !AFilter_ProspectStatus->EvaluateFilter(ARecord.GetBoolOrFalseByName(QStringLiteral("CUSTOMER_PROSPECT"))))
        return false;
    if (!AFilter_MasterCustomerID)
        return true;
    // A row passes through its primary customer or through its own id. With customer 7 chosen, row
    // 12 with primary customer 7 passes, row 7 itself passes, and row 9 without a primary customer
    // does not.
    return AFilter_MasterCustomerID->EvaluateFilter(ARecord.GetIdOrZeroByName(QStringLiteral("PRIMARY_CUSTOMER_ID")))
        || AFilter_MasterCustomerID->EvaluateFilter(ARecord.GetIdOrZeroByName(QStringLiteral("CUSTOMER_ID")));
}

// Hands the record selection to the controller, with PassesCustomersFrameFilters as the test for
// each record.
void TDBC_CustomersGuiHelper::SendToListener_CustomersFrame(TDBC_Customers *ACustomers,
    const TBarMenuFilterView_CustomerStatus *AFilter_CustomerStatus,
    const TBarMenuFilterView_ProspectStatus *AFilter_ProspectStatus, const TDBC_OnFinishHandler &AOnFinishHandler,
    const TBarMenuFilterView_ID *AFilter_MasterCustomerID, const TDBC_MonitorListener &AListener)
{
    // The predicate captures the filter pointers and not copies, so the filter objects have to
    // stay alive for as long as the controller may call it. It reads their state at the time of
    // each call.
    ACustomers->SendToListener(
        AListener,
        [AFilter_CustomerStatus, AFilter_ProspectStatus, AFilter_MasterCustomerID](TSQL_Record *ARecord) {
            return PassesCustomersFrameFilters(
                *ARecord, AFilter_CustomerStatus, AFilter_ProspectStatus, AFilter_MasterCustomerID);
        },
        AOnFinishHandler);
}

} // namespace bcv
