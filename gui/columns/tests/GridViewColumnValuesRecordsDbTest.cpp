// The user, client and billing value routines over the real office, client and user caches, the
// server clock, and the schema gates at each version that moves one.
#include "foundation/threads/CurrencyRoutines.h"
#include "gui/columns/GridViewColumnCatalogue.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/columns/tests/ColumnValueTestSupport.h"
#include "records/clients/ClientRecordsRegistration.h"
#include "records/clients/tests/ClientRecordsDbTestSupport.h"
#include "records/offices/ClassDBC_Offices.h"
#include "records/offices/OfficeRecordsRegistration.h"
#include "security/ClassDBC_Users.h"
#include "sql/driver/ServerTimeManager.h"
#include "sql/driver/ValueTexts.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// The default argument stands for a row that holds none of the column's fields.
QString Text(const char *AColumn, QHash<QString, Variant> AValues = {})
{
    return ColumnValue(AColumn, std::move(AValues)).ToString();
}

// Amounts are written as decimal text so that an expected value such as 133.33 does not start out
// as an inexact double.
Currency Money(const char *AText)
{
    return TextToCurrency(QString::fromLatin1(AText));
}

/// Billing records held in maps: account 5 "Consulting" of office 2 and 6 without an office, invoice
/// templates 4 "Own" and 8 "Standard" (the default), billing category 3 "Cached". The values read
/// through workstation A.
class ColumnValuesOnWorkstation : public RecordsDatabase
{
protected:
    // The billing maps are filled before the context is set, and only once the base class has
    // supplied FA without a skip or failure.
    void SetUp() override
    {
        RecordsDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FBilling.Accounts[5] = {QStringLiteral("Consulting"), 2};
        // Office 0 means that the account has no office, which the account office column must show
        // as an empty text.
        FBilling.Accounts[6] = {QStringLiteral("Internal"), 0};
        FBilling.Templates[4] = QStringLiteral("Own");
        FBilling.Templates[8] = QStringLiteral("Standard");
        FBilling.DefaultTemplate = 8;
        FBilling.Categories[3] = QStringLiteral("Cached");
        // The bytes serve only as a key: a row whose INVOICE_ITEMS or P_INVOICES holds "items"
        // leads to this one item. Its 250 is the total that the invoice description expects.
        FBilling.Items[QByteArrayLiteral("items")] = {{1, false, Money("250"), Money("1")}};
        TGridViewColumnValueContext context;
        context.Factory = FA;
        // The context keeps a pointer to a member of this object, so FBilling must outlive every
        // routine call made through it.
        context.BillingRecords = &FBilling;
        SetGridViewColumnValueContext(context);
    }
    void TearDown() override
    {
        // Drops the pointers to FA and FBilling before the database goes down and this object is
        // destroyed.
        SetGridViewColumnValueContext({});
        RecordsDatabase::TearDown();
    }

    // The test framework makes a new object for each test, so changes to these maps do not reach
    // the next test.
    TFakeBillingRecords FBilling;
};

/// Users 21 "Ann Lee"; offices 2 "Downtown" and 3 "Uptown"; clients 10 "Acme" (primary), 11 John Smith
/// (secondary of 10, primary of 12), 12 (secondary of 11), 13 alone and 14 deleted, secondary of 13;
/// services 501 "Payroll" and 502 "Bookkeeping".
class RecordColumnValues : public ColumnValuesOnWorkstation
{
protected:
    void RegisterRecords() override
    {
        TDBC_Factory::RegisterClass<TDBC_Users>();
        TDBC_Factory::RegisterClass<TDBC_TestFolderDocuments>();
        RegisterClientRecords();
        RegisterOfficeRecords();
    }
    QStringList Tables() const override
    {
        return {QStringLiteral("TT_USERS"), QStringLiteral("TT_CUSTOMERS"), QStringLiteral("TT_SERVICES_PROVIDED"),
            QStringLiteral("TT_CATEGORIES"), QStringLiteral("TT_DOCS"), QStringLiteral("TT_COMPANIES"),
            QStringLiteral("TT_RETURN_TYPES"), QStringLiteral("TT_COMPANY_SETTINGS"),
            QStringLiteral("ORG_LINK_USER_USER"), QStringLiteral("ORG_LINK_CLIENT_USER"), QStringLiteral("TT_ACTIONS"),
            QStringLiteral("TT_EMAIL_TEMPLATES")};
    }
    void PrepareTables() override
    {
        Exec(QStringLiteral(
            "INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_LAST_NAME, USER_ROLE_MASK, USER_ACTIVE, "
            "USER_HIDDEN, USER_LOGIN) VALUES (21, 'Ann', 'Lee', 1, 1, 0, 'ann')"));
        Exec(QStringLiteral(
            "INSERT INTO TT_COMPANY_SETTINGS (Name, Value) VALUES ('AllowOnlyServicedReturnTypes', '0'), "
            "('AllowOptionalReturnType', '1')"));
        Exec(QStringLiteral(
            "INSERT INTO TT_COMPANIES (CO_ID, CO_NAME, CO_DELETED) VALUES (2, 'Downtown', 0), (3, 'Uptown', 0)"));
        // The clients form the chain 12 to 11 to 10, which makes 11 both secondary and primary.
        // Client 11 has a null CUSTOMER_NAME, so its name must be put together from the first and
        // last name fields.
        Exec(QStringLiteral(
            "INSERT INTO TT_CUSTOMERS (CUSTOMER_ID, CUSTOMER_NAME, CUSTOMER_TP_FIRST_NAME, CUSTOMER_TP_LAST_NAME, "
            "PRIMARY_CUSTOMER_ID, CUSTOMER_ACTIVE, CUSTOMER_DELETED) VALUES "
            "(10, 'Acme', NULL, NULL, NULL, 1, 0), (11, NULL, 'John', 'Smith', 10, 1, 0), "
            "(12, 'Beta', NULL, NULL, 11, 1, 0), (13, 'Gamma', NULL, NULL, NULL, 1, 0), "
            "(14, 'Delta', NULL, NULL, 13, 1, 1)"));
        // The service with the lower id has the later name, so a list sorted by name differs from
        // one in id order.
        Exec(QStringLiteral("INSERT INTO TT_SERVICES_PROVIDED (SP_ID, SP_NAME, SP_DELETED) VALUES (501, 'Payroll', 0), "
                            "(502, 'Bookkeeping', 0)"));
    }
};

/// No record caches: the gated columns read the schema version and the billing records only.
class GatedColumnValues : public ColumnValuesOnWorkstation, public ::testing::WithParamInterface<int>
{
protected:
    // Without registered records a routine that looks into a cache may throw here; the last test
    // of this file allows for that.
    void RegisterRecords() override { }
    QStringList Tables() const override { return {QStringLiteral("TT_ACTIONS")}; }
    // The test parameter is the schema version, so each version gets its own run of every test on
    // this class.
    int TablesVersion() const override { return GetParam(); }
};

const QString kCustomerID = QStringLiteral("CUSTOMER_ID");
const QString kPrimaryID = QStringLiteral("PRIMARY_CUSTOMER_ID");

} // namespace

TEST_F(RecordColumnValues, NamesComeFromTheOfficeUserAndServiceCaches)
{
    // Id 0 gives an empty name throughout. An id that is not in the cache stays empty for an
    // office but reads "Unknown User" for a user. The account office takes two steps: account 5
    // leads to office 2, which leads to "Downtown".
    const struct {
        const char *Column, *Field;
        qint64 ID;
        const char *Name;
    } lookups[] = {
        {"OfficeName", "CO_ID", 2, "Downtown"},
        {"OfficeName", "CO_ID", 99, ""},
        {"OfficeName", "CO_ID", 0, ""},
        {"UserOfficeName", "USER_COMPANY_ID", 3, "Uptown"},
        {"CustomerServicedByOffice", "CUSTOMER_SERVICED_BY_OFFICE_ID", 2, "Downtown"},
        {"AccountOfficeName", "CO_ID", 3, "Uptown"},
        {"Manager", "CUSTOMER_SERVICED_BY_USER_ID", 21, "Ann Lee"},
        {"Manager", "CUSTOMER_SERVICED_BY_USER_ID", 0, ""},
        {"Manager", "CUSTOMER_SERVICED_BY_USER_ID", 999, "Unknown User"},
        {"AccountUserName", "A_USER_ID", 999, "Unknown User"},
        {"WorkTimeOwnerName", "WT_OWNER", 21, "Ann Lee"},
        {"WorkTimeOwnerName", "WT_OWNER", 0, ""},
        {"InvoiceItemAccountOfficeName", "ACCOUNT_ID", 5, "Downtown"},
        {"InvoiceItemAccountOfficeName", "ACCOUNT_ID", 6, ""},
        {"InvoiceItemAccountOfficeName", "ACCOUNT_ID", 0, ""},
    };
    for (const auto &l : lookups)
        EXPECT_EQ(Text(l.Column, {{QString::fromLatin1(l.Field), l.ID}}), QString::fromLatin1(l.Name))
            << l.Column << " " << l.ID;
    // The field is a text of ids in angle brackets. The unknown 99 is dropped without leaving a
    // gap, and the names come out in alphabetical order although 501 stands first.
    EXPECT_EQ(Text("ServicesProvided", {{"CUSTOMER_SERVICES_PROVIDED", QStringLiteral("<501><99><502>")}}),
        QStringLiteral("Bookkeeping, Payroll"));
    EXPECT_EQ(Text("ServicesProvided"), QString());
}

TEST_F(RecordColumnValues, ClientGroupsShowThePrimaryClientsName)
{
    // Master is the primary client's name and stays empty without one, while MasterGroup then
    // falls back to the client's own name. An id that is not in the cache, such as 77, shows as
    // "Client #77". The last row has no client at all and still has the role "Primary".
    const struct {
        Variant Primary;
        qint64 Client;
        const char *Master, *Group, *Role;
    } clients[] = {
        {Variant::Null(), 10, "", "Acme", "Primary"},
        {qint64(10), 11, "Acme", "Acme", "Secondary and Primary"},
        {qint64(11), 12, "John Smith", "John Smith", "Secondary"},
        {Variant::Null(), 13, "", "Gamma", "Primary"}, // its only secondary is deleted
        {qint64(77), 20, "Client #77", "Client #77", "Secondary"},
        {Variant::Null(), 0, "", "", "Primary"},
    };
    for (const auto &c : clients) {
        // The row says only whether the client has a primary. That 11 also has a secondary must
        // come from the cached records, where 12 points to it.
        const QHash<QString, Variant> row = {{kPrimaryID, c.Primary}, {kCustomerID, c.Client}};
        EXPECT_EQ(Text("Master", row), QString::fromLatin1(c.Master)) << c.Client;
        EXPECT_EQ(Text("MasterGroup", row), QString::fromLatin1(c.Group)) << c.Client;
        EXPECT_EQ(Text("SecondaryOrPrimary", row), QString::fromLatin1(c.Role)) << c.Client;
    }
}

TEST_F(RecordColumnValues, InvoiceDescriptionNamesItsOfficeAndClient)
{
    // TDateTime counts days from 30 December 1899, so the distance between the two dates is the
    // value itself: 42065, at midnight.
    const TDateTime issued = QDate(1899, 12, 30).daysTo(QDate(2015, 3, 2));
    const QHash<QString, Variant> row
        = {{"INVOICE_ID", qint64(15)}, {"INVOICE_STATUS", qint32(2)}, {"CO_ID", qint64(2)}, {"CUSTOMER_ID", qint64(10)},
            {"INVOICE_ISSUED", issued}, {"INVOICE_ITEMS", QByteArrayLiteral("items")}};
    // Office and client texts come from the record classes, so the check covers how the sentence
    // is put together and not how each part is worded. The two-argument form of arg replaces both
    // marks in one pass, so a percent sign inside a name does no harm.
    EXPECT_EQ(Text("InvoiceDescription", row),
        QStringLiteral("Invoice #15: issued by %1 on 2015-03-02 for %2 with the total amount of $250.00")
            .arg(TDBC_OfficeRecord::GetOfficeDescription(FA, 2, true, true),
                TDBC_Customers::GetCustomerDescription(FA, 10, true, false)));
    // These two checks keep the comparison above from passing when both sides lack the names.
    EXPECT_TRUE(Text("InvoiceDescription", row).contains(QLatin1String("Downtown")));
    EXPECT_TRUE(Text("InvoiceDescription", row).contains(QLatin1String("Acme")));
}

TEST_F(RecordColumnValues, StampsShowInLocalTimeOnceTheServerClockIsKnown)
{
    TServerTimeManager &clock = *FA->ServerTimeManager();
    clock.GetServerTimeUtcDelta(); // waits, serving the main thread, for the first measurement
    ASSERT_TRUE(clock.AreDeltasInitialized());
    // Day 45000 at 600 minutes past midnight, that is 10:00 sharp, so the seconds added below fall
    // on a known side of the half minute.
    const TDateTime minute = 45000.0 + 600.0 / 1440;
    const double second = 1.0 / 86400;
    const QString begin = QStringLiteral("WT_BEGIN_TIMESTAMP_UTC");
    // Work times are rounded to the nearest minute and not cut off: 29 seconds past stays at
    // 10:00, and 31 seconds past, in the next check, becomes 10:01, both then moved to local time.
    EXPECT_EQ(Text("WT_BEGIN_TIMESTAMP_UTC", {{begin, minute + 29 * second}}),
        DateTimeToYmdHmText(clock.ServerTimeUtcToLocalTime(minute)));
    EXPECT_EQ(Text("WT_END_TIMESTAMP_UTC", {{"WT_END_TIMESTAMP_UTC", minute + 31 * second}}),
        DateTimeToYmdHmText(clock.ServerTimeUtcToLocalTime(minute + 1.0 / 1440)));
    EXPECT_EQ(Text("WT_BEGIN_TIMESTAMP_UTC"), QString());
    const TDateTime stamp = minute + 7 * second;
    // The send time of a mail keeps its 7 seconds, unlike the work times above.
    EXPECT_EQ(Text("EE_Timestamp", {{"EE_MESSAGE_SEND_TIMESTAMP_UTC", stamp}}),
        DateTimeToYmdHmsText(true, clock.ServerTimeUtcToLocalTime(stamp)));
    // A stamp of zero counts as not set; converted, it would show a date around 1899.
    EXPECT_EQ(Text("EE_Timestamp", {{"EE_MESSAGE_SEND_TIMESTAMP_UTC", 0.0}}), QString());
    // The day is taken after the conversion, because the shift to local time can move a stamp
    // across midnight.
    const QString localDay = DateToYmdText(false, clock.ServerTimeUtcToLocalTime(stamp));
    // In these columns the column name is also the field name, so one text serves as both. The
    // invoice column after the loop has a name of its own.
    for (const char *column : {"CUSTOMER_CREATED_TIMESTAMP_UTC", "II_UPDATED_TIMESTAMP_UTC", "A_CREATED_TIMESTAMP_UTC",
             "WT_CREATED_TIMESTAMP_UTC"}) {
        EXPECT_EQ(Text(column, {{QString::fromLatin1(column), stamp}}), localDay) << column;
        EXPECT_EQ(Text(column), QString()) << column;
    }
    EXPECT_EQ(Text("InvoiceCreatedTimestampUtcDateString", {{"INVOICE_CREATED_TIMESTAMP_UTC", stamp}}), localDay);
    // This column returns a date value instead of text, and the comparison as a double shows that
    // the time of day is kept without rounding.
    const Variant synced = ColumnValue("A_QUICKBOOKS_SYNC_TIMESTAMP_UTC", {{"A_QUICKBOOKS_SYNC_TIMESTAMP_UTC", stamp}});
    EXPECT_EQ(synced.VarType(), varDate);
    EXPECT_EQ(synced.ToDouble(), clock.ServerTimeUtcToLocalTime(stamp));
}

TEST_P(GatedColumnValues, ColumnsOfLaterSchemasShowTheirFixedValueBeforeTheirVersion)
{
    const int v = GetParam();
    // The row fills every field on every version, so an empty or default result below a gate comes
    // from the version check.
    const QHash<QString, Variant> invoice = {{"INVOICE_NUMBER", QStringLiteral("A-1")},
        {"INVOICE_FOR", QStringLiteral("Audit")}, {"INVOICE_TEMPLATE_ID", qint64(4)}, {"INVOICE_PUBLISHED", true}};
    EXPECT_EQ(Text("INVOICE_NUMBER", invoice), v >= 185 ? QStringLiteral("A-1") : QString());
    EXPECT_EQ(Text("INVOICE_FOR", invoice), v >= 185 ? QStringLiteral("Audit") : QString());
    // The template id has three stages: 0 below 184, the default template 8 from 184 whatever the
    // row says, and the row's own 4 from 200.
    EXPECT_EQ(ColumnValue("INVOICE_TEMPLATE_ID", invoice).ToInt64(), v >= 200 ? 4 : v >= 184 ? 8 : 0);
    // An invoice with template id 0 uses the default from 184 on, also on schemas that can store
    // its own template.
    EXPECT_EQ(ColumnValue("INVOICE_TEMPLATE_ID", {{"INVOICE_TEMPLATE_ID", qint64(0)}}).ToInt64(), v >= 184 ? 8 : 0);
    EXPECT_EQ(Text("InvoiceTemplateNameForInvoice", invoice), v >= 200 ? "Own" : v >= 184 ? "Standard" : "");
    EXPECT_EQ(ColumnValue("InvoicePublishedIcon", invoice).ToInt32(), v >= 206 ? 1 : 0);

    const QHash<QString, Variant> account = {{"BC_CATEGORY_NAME", QStringLiteral("Joined")},
        {"A_BILLING_CATEGORY", qint64(3)}, {"WT_BILLING_CATEGORY", qint64(3)}};
    // From 182 the name joined into the row wins. At 181 only the id is used, and category 3 is
    // looked up in the billing records. Below that the account shows nothing, while the work time
    // column in the next check still uses the lookup.
    EXPECT_EQ(Text("AccountBillingCategoryName", account), v >= 182 ? "Joined" : v >= 181 ? "Cached" : "");
    EXPECT_EQ(Text("WorkTimeBillingCategoryName", account), v >= 182 ? "Joined" : "Cached");

    const QHash<QString, Variant> workTime = {{"A_ID", qint64(5)}, {"WT_BUDGETED_RATE", Money("100")},
        {"WT_DURATION", qint64(80)}, {"WT_BILLING_DESCRIPTION", QStringLiteral(" a  b ")}};
    const Variant accountID = ColumnValue("WorkTimeAccountID", workTime);
    // Below the gate the value is a fixed zero of type byte, neither null nor int64, so code that
    // looks at the type sees a difference.
    EXPECT_EQ(accountID.VarType(), v >= 181 ? varInt64 : varByte);
    EXPECT_EQ(accountID.ToInt64(), v >= 181 ? 5 : 0);
    EXPECT_EQ(Text("WorkTimeAccountName", workTime), v >= 181 ? "Consulting" : "");
    EXPECT_EQ(Text("WT_BILLING_DESCRIPTION", workTime), v >= 179 ? "a b" : "");
    const Variant rate = ColumnValue("WorkTimeBudgetedRate", workTime);
    const Variant actual = ColumnValue("WorkTimeActualAmount", workTime);
    if (v >= 181) {
        EXPECT_EQ(rate.ToCurrency(), Money("100"));
        // The rate of 100 times 80/60 is 133.3333, so the expected 133.33 also shows rounding to
        // cents.
        EXPECT_EQ(actual.ToCurrency(), Money("133.33")) << "80 minutes are 1.3333 hours";
        QHash<QString, Variant> noAccount = workTime;
        // Both values depend on the account: with a null A_ID they are empty, although the rate
        // and the duration are still in the row.
        noAccount.insert(QStringLiteral("A_ID"), Variant::Null());
        EXPECT_TRUE(ColumnValue("WorkTimeActualAmount", noAccount).IsEmptyOrNull());
        EXPECT_TRUE(ColumnValue("WorkTimeBudgetedRate", noAccount).IsEmptyOrNull());
    } else {
        // Before 181 the amounts are empty and not zero, unlike the account id above.
        EXPECT_TRUE(rate.IsEmptyOrNull());
        EXPECT_TRUE(actual.IsEmptyOrNull());
    }

    // Below its gate a column's dependency list names nothing, so no grid asks for the missing field.
    const struct {
        const char *Column;
        // From is the first version whose dependency list names a field, which can be later than
        // the first visible value: INVOICE_TEMPLATE_ID shows the default from 184 but reads its
        // field only from 200.
        int From;
    } gates[] = {{"INVOICE_NUMBER", 185}, {"INVOICE_TEMPLATE_ID", 200}, {"InvoicePublishedIcon", 206},
        {"WorkTimeActualAmount", 181}, {"WT_BILLING_DESCRIPTION", 179}, {"AccountBillingCategoryName", 181}};
    for (const auto &g : gates)
        for (const TColumnCatalogueEntry *entry : GridViewColumnCatalogueEntries())
            if (qstrcmp(entry->Name, g.Column) == 0)
                EXPECT_EQ(ColumnDependencyFields(entry->Dependency, v).isEmpty(), v < g.From) << g.Column;
}

// Runs each routine on rows that record which fields are asked for, then compares those with the
// catalogue's dependency list. A field read but not listed would be missing from a grid that
// requests only the listed ones.
TEST_P(GatedColumnValues, EachRoutineReadsOnlyTheFieldsOfItsListAtThisVersion)
{
    const int v = GetParam();
    QHash<QString, const TColumnCatalogueEntry *> entries;
    for (const TColumnCatalogueEntry *e : GridViewColumnCatalogueEntries())
        entries.insert(QString::fromLatin1(e->Name), e);
    // Values that lead every routine down its longest branch: ids set, a billed work time of an invoice
    // whose items hold the billing item, a QuickBooks list id, an issued invoice.
    QHash<QString, Variant> values;
    // The ids must not be zero, since a zero id makes lookups stop early. The value 5 is also an
    // account in FBilling, so the path through the account to its office is followed.
    for (const char *id : {"CO_ID", "CUSTOMER_ID", "PRIMARY_CUSTOMER_ID", "USER_ID", "ACCOUNT_ID", "A_ID", "A_USER_ID",
             "A_BILLING_CATEGORY", "WT_BILLING_CATEGORY", "WT_OWNER", "I_ID", "INVOICE_ID", "INVOICE_TEMPLATE_ID",
             "EE_TICKET_ID", "EE_TASK_ID", "EE_EXCEPTION_ID"})
        values.insert(QString::fromLatin1(id), qint64(5));
    // Has to match the 1 in the item stored under "items", or the search through the invoice's
    // items would find nothing.
    values.insert(QStringLiteral("II_ID"), qint64(1));
    values.insert(QStringLiteral("WT_BILLING_STATUS"), qint32(2));
    values.insert(QStringLiteral("INVOICE_STATUS"), qint32(3));
    values.insert(QStringLiteral("INVOICE_ITEMS"), QByteArrayLiteral("items"));
    values.insert(QStringLiteral("P_INVOICES"), QByteArrayLiteral("items"));
    values.insert(QStringLiteral("INVOICE_QUICKBOOKS_LIST_ID"), QStringLiteral("80000-1"));
    values.insert(QStringLiteral("CUSTOMER_TP_EMAIL"), QStringLiteral("a@b.c"));
    values.insert(QStringLiteral("CUSTOMER_SP_EMAIL"), QStringLiteral("d@e.f"));
    for (auto family : {UserColumnValueRoutines(), ClientColumnValueRoutines(), InvoicePaymentColumnValueRoutines(),
             InvoiceItemAccountColumnValueRoutines(), EmailWorkTimeColumnValueRoutines()})
        for (const TGridViewColumnValueRoutine &routine : family) {
            const TColumnCatalogueEntry *entry = entries.value(QString::fromLatin1(routine.ColumnName));
            // Stops the test when a routine has no catalogue entry or the entry is not a
            // calculated one. The lookup returns a null pointer for an unknown name, and the next
            // line would follow it.
            ASSERT_TRUE(entry && entry->Calculated()) << routine.ColumnName;
            const QStringList allowed = ColumnDependencyFields(entry->Dependency, v);
            // The filled row drives the long branches and the empty row the fallbacks, which may
            // ask for other fields. Both are made anew for each routine, so Reads holds only that
            // routine's fields.
            for (const auto &row : {TColumnValueRow(values), TColumnValueRow({})}) {
                try {
                    routine.Convertor(row);
                } catch (const std::exception &) {
                    // caches this fixture lacks: the fields read before the lookup still count
                }
                // The check goes one way: every field read must be listed, but a listed field that
                // neither row led to is accepted.
                for (const QString &read : row.Reads)
                    EXPECT_TRUE(allowed.contains(read))
                        << routine.ColumnName << " reads " << read.toStdString() << " at " << v;
            }
        }
}

// The versions sit on or next to the gates: 178 is below 179, 181 and 182 are gates themselves,
// 184 starts the default template and is the last before 185, 200 starts the invoice's own
// template, and 205 is the last before 206. A new gate needs a version on each side of it here.
INSTANTIATE_TEST_SUITE_P(SchemaVersions, GatedColumnValues, ::testing::Values(178, 181, 182, 184, 200, 205));
