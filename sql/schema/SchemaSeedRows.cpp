#include "sql/schema/SchemaSeedRows.h"

namespace bcv {

namespace {

struct TSeedSetting {
    int Since;
    const char *Name;
    const char *Value;
};

constexpr TSeedSetting kSettings[] = {
    {141, "EnableClientPortal", "0"},
    {141, "ClientPortalURL", ""},
    {141, "ClientPortalUploadCategoryID", "0"},
};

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

struct TSeedBillingCategory {
    int ID;
    const char *Name;
    int Mask;
};

constexpr int kBillingCategoriesSince = 182;
constexpr TSeedBillingCategory kBillingCategories[] = {
    {1, "Regular work", 1},
    {2, "Vacation", 2},
    {3, "Sick time", 2},
    {4, "Jury", 2},
    {5, "Holiday", 2},
    {6, "Administrative", 3},
};

QString Latin1(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

QString SqlTextLiteral(const QString &AText)
{
    QString quoted = AText;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString InsertMissingStatement(
    TSchemaDialect ADialect, const QString &ATable, const QList<std::pair<QString, QString>> &AValues, int AKeyCount)
{
    CheckIdentifier(ATable);
    QStringList names, literals, keys;
    for (qsizetype i = 0; i < AValues.size(); ++i) {
        const QString &name = AValues.at(i).first;
        CheckIdentifier(name);
        names << name;
        literals << AValues.at(i).second;
        if (i < AKeyCount)
            keys << QStringLiteral("(%1 = %2)").arg(name, AValues.at(i).second);
    }
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3%4 WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %5)")
        .arg(ATable, names.join(QStringLiteral(", ")), literals.join(QStringLiteral(", ")),
            ADialect == TSchemaDialect::MSSQL ? QString() : QStringLiteral(" FROM DUAL"),
            keys.join(QStringLiteral(" AND ")));
}

QStringList SeedRowStatements(TSchemaDialect ADialect, int AFrom, int ATo)
{
    const bool mssql = ADialect == TSchemaDialect::MSSQL;
    const auto within = [&](int since) { return since >= AFrom && since <= ATo; };
    QStringList statements;
    for (const TSeedSetting &setting : kSettings)
        if (within(setting.Since))
            statements << InsertMissingStatement(ADialect, QStringLiteral("Settings"),
                {{QStringLiteral("Name"), SqlTextLiteral(Latin1(setting.Name))},
                    {QStringLiteral("Value"), SqlTextLiteral(Latin1(setting.Value))}},
                1);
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
        if (mssql)
            statements << QStringLiteral("SET IDENTITY_INSERT TT_BILLING_CATEGORIES ON");
        for (const TSeedBillingCategory &category : kBillingCategories)
            statements << InsertMissingStatement(ADialect, QStringLiteral("TT_BILLING_CATEGORIES"),
                {{QStringLiteral("BC_ID"), QString::number(category.ID)},
                    {QStringLiteral("BC_CATEGORY_NAME"), SqlTextLiteral(Latin1(category.Name))},
                    {QStringLiteral("BC_BILLING_STATUS_MASK"), QString::number(category.Mask)},
                    {QStringLiteral("BC_DELETED"), QStringLiteral("0")}},
                1);
        if (mssql)
            statements << QStringLiteral("SET IDENTITY_INSERT TT_BILLING_CATEGORIES OFF");
    }
    return statements;
}

} // namespace bcv
