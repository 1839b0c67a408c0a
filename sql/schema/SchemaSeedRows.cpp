/*
 * Builds, as text only, the INSERT statements for the rows that a range of schema versions brings
 * with it. Constant arrays hold the rows, tagged with the version that introduces them.
 * SeedRowStatements walks the arrays in a fixed order, drops what lies outside the range and turns
 * each remaining row into pairs of column name and SQL literal. InsertMissingStatement wraps those
 * pairs in an INSERT that does nothing when the key columns already match a row. The caller must
 * run the resulting list in order, because on SQL Server the billing category rows depend on the
 * statements around them.
 */
#include "sql/schema/SchemaSeedRows.h"

namespace bcv {

namespace {

// One row of either settings table. Name alone is the key, so a setting that already exists keeps
// its stored value, whatever Value says here.
struct TSeedSetting {
    int Since;
    const char *Name;
    const char *Value;
};

// Rows stay in ascending version order, because the statements come out in array order. A range of
// 70 to 141 picks the last four rows.
constexpr TSeedSetting kSettings[] = {
    {4, "UserAuthenticationMode", "0"},
    {4, "AllowEmptyUserPassword", "0"},
    {70, "iPhoneMinVersion", "413"},
    {141, "EnableClientPortal", "0"},
    {141, "ClientPortalURL", ""},
    {141, "ClientPortalUploadCategoryID", "0"},
};

// These have the same shape as kSettings but go to TT_COMPANY_SETTINGS. A range of 41 to 41 yields
// only AllowOptionalReturnType.
constexpr TSeedSetting kCompanySettings[] = {
    {40, "AllowOnlyServicedReturnTypes", "0"},
    {41, "AllowOptionalReturnType", "1"},
};

// One version covers the whole list, so either all eleven services are produced or none.
constexpr int kServicesSince = 55;
// The name is both the only column written and the key. A changed spelling here counts as a new
// service and does not rename a row that exists.
constexpr const char *kServices[] = {"Tax Returns", "Monthly Accounting", "Payroll", "Sales Tax", "Income Tax",
    "Estimated Tax", "Walk-in Services", "Compilation", "Review", "Audit", "Financial Planning"};

// An account row, recognised by Name and Type together. The version decides whether the row is
// produced; the form of its cost depends on the end of the range instead.
struct TSeedAccount {
    int Since;
    const char *Name;
    // Kept as an integer so that both column forms can be written without rounding: 350000 becomes
    // 35.0000 or stays 350000.
    qint64 Cost; ///< ten-thousandths
    int Type;
    int Invoiceable;
};

// The account costs are decimal amounts until step 97 makes the column a count of ten-thousandths.
constexpr int kFixedPointCostSince = 97;
// Compared with the end of the range, not with the account's own version, so an account of version
// 60 also gets a billing description when the range ends at 169 or later.
constexpr int kBillingDescriptionSince = 169;
// Grouped by ascending version (60, 93, 99); a new account belongs at the place its version gives
// it, or the statements leave version order.
constexpr TSeedAccount kAccounts[] = {
    {60, "Number Of W2s", 100000, 11, 1},
    {60, "Number Of 1099 MISCs", 100000, 11, 1},
    {60, "Number Of 1099Rs", 100000, 11, 1},
    {60, "Number Of States", 100000, 11, 1},
    {60, "Number Of K1s", 100000, 11, 1},
    {60, "Schedule A Simple", 350000, 11, 1},
    {60, "Schedule A Complex", 500000, 11, 1},
    {60, "Schedule B Simple", 350000, 11, 1},
    {60, "Schedule B Complex", 500000, 11, 1},
    {60, "Schedule C Simple", 900000, 11, 1},
    {60, "Schedule C Complex", 1500000, 11, 1},
    {60, "Schedule D: 1-5 transactions", 250000, 11, 1},
    {60, "Schedule D: 6-25 transactions", 500000, 11, 1},
    {60, "Schedule D: >25 transactions", 1000000, 11, 1},
    {60, "Schedule E Simple", 500000, 11, 1},
    {60, "Schedule E Complex", 1250000, 11, 1},
    {60, "Schedule SE", 150000, 11, 1},
    {60, "Child Care Expenses", 250000, 11, 1},
    {60, "College Deductions", 250000, 11, 1},
    {60, "Review", 250000, 11, 1},
    {60, "Processing", 500000, 11, 1},
    {60, "Tax Payments Estimate Made", 100000, 11, 1},
    {60, "Minimum fee", 3000000, 11, 1},
    {60, "Foreign Bank Disclosure: 5 accounts or less", 2000000, 11, 1},
    {60, "Foreign Bank Disclosure: 6-15 accounts", 3500000, 11, 1},
    {60, "Foreign Bank Disclosure: >15 accounts", 5000000, 11, 1},
    {60, "Foreign Gift Disclosure", 3000000, 11, 1},
    {60, "Number of State Tax Returns", 750000, 11, 1},
    {60, "Clergy Taxes", 1250000, 11, 1},
    {60, "Discount $", 0, 11, 1},
    {60, "Discount %", 0, 11, 1},
    {60, "Other fees $", 0, 11, 1},
    {93, "Invoice Credits", 0, 2, 1},
    {93, "Unpaid Balance Due", 0, 2, 0},
    {93, "Filing Fees", 500000, 0, 1},
    {93, "Bank Fees", 150000, 0, 1},
    {93, "Credit Card Processing Fee", 150000, 0, 1},
    {93, "Postage and Delivery", 100000, 0, 1},
    {93, "Tax Preparation Services", 5000000, 1, 1},
    {93, "Tax Extension Services", 750000, 1, 1},
    {93, "Bookkeeping Services", 2500000, 1, 1},
    {99, "Hourly rate", 1000000, 3, 1},
};

// Kind and Text together are the key: "Administrative" occurs under kinds 9 and 10 and must give
// two rows. A null MySQLDescription means that MSSQLDescription serves both servers.
struct TSeedLinkType {
    int Since;
    int Kind;
    const char *Text;
    const char *MSSQLDescription;
    const char *MySQLDescription;
};

// The two servers have always received different descriptions of the user-to-user links.
constexpr TSeedLinkType kLinkTypes[] = {
    {172, 9, "Supervisory", "Superior oversees and reviews the work of the subordinate",
        "The superior oversees and reviews the work of the subordinate"},
    {172, 9, "Client Billing", "Superior issues client invoices and accepts payments for the subordinate",
        "The superior issues client invoices and accepts payments for the subordinate"},
    {172, 9, "Administrative", "Superior manages paperwork for the subordinate",
        "The superior manages paperwork for the subordinate"},
    {180, 10, "Tax Returns", "The user prepares tax returns for the client", nullptr},
    {180, 10, "Bookkeeping", "The user is in charge of the bookkeeping for the client", nullptr},
    {180, 10, "Sales Taxes", "The user is in charge of the sales tax for the client", nullptr},
    {180, 10, "Payroll", "The user is in charge of the payroll for the client", nullptr},
    {180, 10, "Administrative", "The user manages paperwork for the client", nullptr},
    {180, 10, "Billing", "The user issues client invoices and accepts payments for the client", nullptr},
    {180, 10, "Review", "The user reviews the work performed for the client by other employees", nullptr},
};

// Unlike the other seed rows, these carry their own ID, which is written to the table and is also
// the key.
struct TSeedBillingCategory {
    int ID;
    const char *Name;
    int Mask;
};

constexpr int kBillingCategoriesSince = 182;
// Since only the ID is compared, a category that was renamed in the database is left as it is and
// not added again.
constexpr TSeedBillingCategory kBillingCategories[] = {
    {1, "Regular work", 1},
    {2, "Vacation", 2},
    {3, "Sick time", 2},
    {4, "Jury", 2},
    {5, "Holiday", 2},
    {6, "Administrative", 3},
};

// Turns each byte into one character, so the constants above must stay within Latin-1; a UTF-8
// sequence of two bytes would become two characters.
QString Latin1(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

// The text it's becomes 'it''s', outer quotes included.
QString SqlTextLiteral(const QString &AText)
{
    QString quoted = AText;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// With one key column, the first setting gives on SQL Server: INSERT INTO Settings (Name, Value)
// SELECT 'UserAuthenticationMode', '0' WHERE NOT EXISTS (SELECT 1 FROM Settings WHERE (Name =
// 'UserAuthenticationMode')). The key columns must come first in AValues, and AKeyCount must be at
// least 1, or the inner WHERE has no condition.
QString InsertMissingStatement(
    TSchemaDialect ADialect, const QString &ATable, const QList<std::pair<QString, QString>> &AValues, int AKeyCount)
{
    // Table and column names enter the statement unquoted, so each is checked before it is used.
    // The values are not checked and must already be finished literals.
    CheckIdentifier(ATable);
    QStringList names, literals, keys;
    for (qsizetype i = 0; i < AValues.size(); ++i) {
        const QString &name = AValues.at(i).first;
        CheckIdentifier(name);
        names << name;
        literals << AValues.at(i).second;
        // The comparison uses "=", which never holds for NULL in SQL, so a key value must not be
        // NULL or the row would be inserted on every run.
        if (i < AKeyCount)
            keys << QStringLiteral("(%1 = %2)").arg(name, AValues.at(i).second);
    }
    // MySQL takes FROM DUAL so that a SELECT without a table can carry a WHERE; SQL Server has no
    // such table and needs no FROM. All markers are filled by a single arg call, so a percent sign
    // with a digit inside a value is not taken for a marker.
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3%4 WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %5)")
        .arg(ATable, names.join(QStringLiteral(", ")), literals.join(QStringLiteral(", ")),
            ADialect == TSchemaDialect::MSSQL ? QString() : QStringLiteral(" FROM DUAL"),
            keys.join(QStringLiteral(" AND ")));
}

// A range of 93 to 93 gives the nine accounts of that version with decimal costs and nothing else.
// If AFrom is greater than ATo, the list is empty.
QStringList SeedRowStatements(TSchemaDialect ADialect, int AFrom, int ATo)
{
    const bool mssql = ADialect == TSchemaDialect::MSSQL;
    const auto within = [&](int since) { return since >= AFrom && since <= ATo; };
    QStringList statements;
    // The array is taken by reference through auto because the two settings arrays differ in
    // length, and the loop needs the length.
    const auto addSettings = [&](const QString &table, const auto &settings) {
        for (const TSeedSetting &setting : settings)
            if (within(setting.Since))
                statements << InsertMissingStatement(ADialect, table,
                    {{QStringLiteral("Name"), SqlTextLiteral(Latin1(setting.Name))},
                        {QStringLiteral("Value"), SqlTextLiteral(Latin1(setting.Value))}},
                    1);
    };
    addSettings(QStringLiteral("Settings"), kSettings);
    addSettings(QStringLiteral("TT_COMPANY_SETTINGS"), kCompanySettings);
    if (within(kServicesSince))
        for (const char *service : kServices)
            statements << InsertMissingStatement(ADialect, QStringLiteral("TT_SERVICES_PROVIDED"),
                {{QStringLiteral("SP_NAME"), SqlTextLiteral(Latin1(service))}}, 1);
    for (const TSeedAccount &account : kAccounts) {
        if (!within(account.Since))
            continue;
        // Name and type come first because they are the key. The decimal form pads the remainder
        // to four digits: 10500 must give 1.0500, and without the padding it would read 1.500. The
        // split relies on costs that are not negative.
        QList<std::pair<QString, QString>> values {{QStringLiteral("A_NAME"), SqlTextLiteral(Latin1(account.Name))},
            {QStringLiteral("A_TYPE"), QString::number(account.Type)},
            {QStringLiteral("A_COST"),
                ATo >= kFixedPointCostSince ? QString::number(account.Cost)
                                            : QStringLiteral("%1.%2")
                                                  .arg(account.Cost / 10000)
                                                  .arg(account.Cost % 10000, 4, 10, QLatin1Char('0'))},
            {QStringLiteral("A_INVOICEABLE"), QString::number(account.Invoiceable)}};
        // Step 169 copies every account's name into its billing description.
        if (ATo >= kBillingDescriptionSince)
            values.append({QStringLiteral("A_BILLING_DESCRIPTION"), SqlTextLiteral(Latin1(account.Name))});
        // The 2 covers name and type; an account of the same name but another type does not stop
        // the insert.
        statements << InsertMissingStatement(ADialect, QStringLiteral("GL_ACCOUNTS"), values, 2);
    }
    // Both time stamps hold the server's local time, as the steps always wrote them.
    const QString now = mssql ? QStringLiteral("GETDATE()") : QStringLiteral("NOW()");
    for (const TSeedLinkType &type : kLinkTypes)
        if (within(type.Since))
            statements << InsertMissingStatement(ADialect, QStringLiteral("ORG_LINK_TYPES"),
                {{QStringLiteral("LINK_KIND"), QString::number(type.Kind)},
                    {QStringLiteral("LINK_TYPE_TEXT"), SqlTextLiteral(Latin1(type.Text))},
                    {QStringLiteral("LINK_TYPE_DESCRIPTION"),
                        SqlTextLiteral(
                            Latin1(!mssql && type.MySQLDescription ? type.MySQLDescription : type.MSSQLDescription))},
                    {QStringLiteral("CREATED_TIMESTAMP_UTC"), now}, {QStringLiteral("UPDATED_TIMESTAMP_UTC"), now}},
                2);
    if (within(kBillingCategoriesSince)) {
        // SQL Server refuses explicit values for an identity column unless this is on. The setting
        // belongs to the session, so ON, the inserts and OFF must run on one connection.
        if (mssql)
            statements << QStringLiteral("SET IDENTITY_INSERT TT_BILLING_CATEGORIES ON");
        for (const TSeedBillingCategory &category : kBillingCategories)
            statements << InsertMissingStatement(ADialect, QStringLiteral("TT_BILLING_CATEGORIES"),
                {{QStringLiteral("BC_ID"), QString::number(category.ID)},
                    {QStringLiteral("BC_CATEGORY_NAME"), SqlTextLiteral(Latin1(category.Name))},
                    {QStringLiteral("BC_BILLING_STATUS_MASK"), QString::number(category.Mask)},
                    {QStringLiteral("BC_DELETED"), QStringLiteral("0")}},
                1);
        // A session can have this on for only one table at a time, so it is turned off again
        // before any later statement needs it elsewhere.
        if (mssql)
            statements << QStringLiteral("SET IDENTITY_INSERT TT_BILLING_CATEGORIES OFF");
    }
    return statements;
}

} // namespace bcv
