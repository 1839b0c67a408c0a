/*
 * Pins the text rules that the schema SQL is built from: column types, index names, quoting, index
 * prefixes and the normal form of MySQL types. The functions under test are called with plain
 * values and no server is needed. The expected strings end up in real databases, where index names
 * are later looked up by name, so changing one here means that existing databases no longer match.
 */
#include "sql/schema/SchemaDialect.h"
#include "foundation/core/Exception.h"
#include "sql/schema/SchemaComparison.h"

#include <gtest/gtest.h>

namespace bcv {
namespace {

TEST(SchemaDialect, MapsEveryTypeToBothDialects)
{
    struct Case {
        TSchemaType type;
        const char *mssql;
        const char *mysql;
    } cases[] = {
        {TSchemaType::Integer, "int", "int"},
        {TSchemaType::Boolean, "bit", "tinyint(1)"},
        {TSchemaType::DateTime, "datetime", "datetime"},
        {TSchemaType::Blob, "image", "longblob"},
        {TSchemaType::WideString, "nvarchar(max)", "longtext"},
        {TSchemaType::Largeint, "bigint", "bigint"},
        {TSchemaType::Guid, "uniqueidentifier", "varchar(38)"},
        {TSchemaType::Text, "nvarchar(40)", "varchar(40)"},
        {TSchemaType::AnsiText, "varchar(40)", "varchar(40)"},
        {TSchemaType::NText, "ntext", "longtext"},
        {TSchemaType::Float, "float", "double"},
        {TSchemaType::Bit, "bit", "bit"},
        {TSchemaType::NVarChar, "nvarchar(40)", "nvarchar(40)"},
        {TSchemaType::ByteFlag, "bit", "tinyint(3) unsigned"},
    };
    // A length of 40 is passed for each type, which also shows that types without a length, such
    // as int or bigint, ignore it.
    for (const Case &c : cases) {
        EXPECT_EQ(MSSQL_ColumnType(c.type, 40), QLatin1String(c.mssql));
        EXPECT_EQ(MySQL_ColumnType(c.type, 40), QLatin1String(c.mysql));
        EXPECT_EQ(ColumnType(TSchemaDialect::MySQL, c.type, 40), QLatin1String(c.mysql));
    }
    // A value outside the enumeration must throw and not yield an empty or guessed type that would
    // reach the SQL.
    EXPECT_THROW(MSSQL_ColumnType(static_cast<TSchemaType>(99)), Exception);
}

TEST(SchemaDialect, NamesIndexesByTheBuilderRule)
{
    EXPECT_EQ(IndexName(QStringLiteral("TT_CUSTOMERS"), QStringLiteral("CUSTOMER_ID")),
        QStringLiteral("IDX_TT_CUSTOMERS_CUSTOMER_ID"));
    // The column list goes into the name as it is written, comma and blank included, so such names
    // need the list form of quoting tested below.
    EXPECT_EQ(IndexName(QStringLiteral("TT_TASKS"), QStringLiteral("TASK_UPDATED_TIMESTAMP_UTC, TASK_CREATOR")),
        QStringLiteral("IDX_TT_TASKS_TASK_UPDATED_TIMESTAMP_UTC, TASK_CREATOR"));
    // 66 characters joined, so the column alone; 64 characters stay joined.
    EXPECT_EQ(
        IndexName(QStringLiteral("TT_RIGHTSIGNATURE_TEMPLATES"), QStringLiteral("RST_TEMPLATE_CREATED_TIMESTAMP_UTC")),
        QStringLiteral("IDX_RST_TEMPLATE_CREATED_TIMESTAMP_UTC"));
    // The joined form is "IDX_" + table + "_" + column, here 4 + 30 + 1 + 29 = 64, which just
    // fits. One more character makes 65, and the table name is left out.
    const QString table(30, QLatin1Char('T')), column(29, QLatin1Char('C'));
    EXPECT_EQ(IndexName(table, column).size(), 64);
    EXPECT_EQ(IndexName(table, column + QLatin1Char('C')), QStringLiteral("IDX_") + column + QLatin1Char('C'));
    EXPECT_EQ(IndexColumnNames(QStringLiteral("A, B")), (QStringList {QStringLiteral("A"), QStringLiteral("B")}));
}

TEST(SchemaDialect, QuotesOnlyPlainIdentifiers)
{
    EXPECT_EQ(QuoteName(TSchemaDialect::MSSQL, QStringLiteral("TT_DOCS")), QStringLiteral("[TT_DOCS]"));
    EXPECT_EQ(QuoteName(TSchemaDialect::MySQL, QStringLiteral("TT_DOCS")), QStringLiteral("`TT_DOCS`"));
    // The last argument admits a list separated by comma and blank, as index names over several
    // columns contain one.
    EXPECT_EQ(QuoteName(TSchemaDialect::MySQL, QStringLiteral("IDX_T_A, B"), true), QStringLiteral("`IDX_T_A, B`"));
    // With the list form allowed, "A,B" is still refused, because its comma is not followed by a
    // blank. The closing quote characters of both dialects are among the cases.
    for (const char *bad : {"", "A B", "A`", "A]", "A;DROP TABLE X", "A-B", "A,B", "Ä"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(QuoteName(TSchemaDialect::MySQL, QString::fromUtf8(bad)), Exception);
        EXPECT_THROW(QuoteName(TSchemaDialect::MSSQL, QString::fromUtf8(bad), true), Exception);
    }
    try {
        CheckIdentifier(QStringLiteral("X]"));
        // Reached only if no exception came; without it a silent acceptance would pass.
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid identifier in schema SQL: X]"));
    }
}

TEST(SchemaDialect, IndexesLongTextsByTheirPrefixOnMySql)
{
    // The limit lies between 255 and 256 characters. An unlimited text needs a prefix although its
    // length is given as 0, while a Guid or a Largeint with length 0 does not.
    EXPECT_FALSE(NeedsMySqlIndexPrefix(TSchemaType::Text, 255));
    EXPECT_TRUE(NeedsMySqlIndexPrefix(TSchemaType::Text, 256));
    EXPECT_TRUE(NeedsMySqlIndexPrefix(TSchemaType::AnsiText, 1024));
    EXPECT_TRUE(NeedsMySqlIndexPrefix(TSchemaType::WideString, 0));
    EXPECT_FALSE(NeedsMySqlIndexPrefix(TSchemaType::Guid, 0));
    EXPECT_FALSE(NeedsMySqlIndexPrefix(TSchemaType::Largeint, 0));
}

TEST(SchemaDialect, NormalizesMySqlTypesAsTheServerReportsThem)
{
    // The left side may come from the description or from a server, and both must meet in one
    // form. The display width of int and bigint is dropped, that of tinyint is kept, nvarchar
    // becomes varchar, and a bare bit gets its implied width of 1.
    struct Case {
        const char *type;
        const char *normal;
    } cases[] = {
        {"int(11)", "int"},
        {"bigint(20)", "bigint"},
        {"INT", "int"},
        {"tinyint(1)", "tinyint(1)"},
        {"tinyint(3) unsigned", "tinyint(3) unsigned"},
        {"nvarchar(50)", "varchar(50)"},
        {"bit", "bit(1)"},
        {"bit(1)", "bit(1)"},
        {"longtext", "longtext"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NormalizeMySqlType(QLatin1String(c.type)), QLatin1String(c.normal)) << c.type;
}

} // namespace
} // namespace bcv
