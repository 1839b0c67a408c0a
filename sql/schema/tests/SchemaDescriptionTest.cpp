/*
 * Checks the hand-written schema description against independent lists and against its own rules,
 * without a server. The first test compares the change-log data of the described tables with a
 * literal list, in both directions. The second pins which tables and columns lie above the current
 * schema version. The last walks the tables, columns and indexes for both dialects and looks for
 * clashes of names, versions, lengths, defaults and key sizes. The tests only read the data that
 * SchemaTables() and FindSchemaTable() return, so they can run in any order.
 */
#include "sql/schema/SchemaDescription.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

namespace bcv {
namespace {

// Names and defaults can differ by dialect, so the consistency checks below run once for each
// entry here.
constexpr TSchemaDialect kDialects[] = {TSchemaDialect::MSSQL, TSchemaDialect::MySQL};

// The tracked tables as the change-log table lists them, independently of the table descriptions.
TEST(SchemaDescription, TracksExactlyTheChangeLogTables)
{
    // One expected row: table, entity type, identity column, change-id column and the version from
    // which changes are logged. The values are repeated by hand on purpose, since reading them
    // from the description would compare it with itself.
    struct Case {
        const char *table;
        int entityType;
        const char *identity;
        const char *changeId;
        int since;
    } cases[] = {
        {"TT_ACTIONS", 1, "ACTION_ID", "ACTION_DBCMT_ID", 196},
        {"GL_ACCOUNTS", 4, "A_ID", "A_DBCMT_ID", 196},
        {"TT_WORK_TIME", 5, "WT_ID", "WT_DBCMT_ID", 200},
        {"EE_SYNC_EMAIL_ACCOUNTS", 6, "EA_ID", "EA_DBCMT_ID", 198},
        {"EE_EMAILS", 7, "EE_ID", "EE_DBCMT_ID", 194},
        {"CAL_ACCOUNTS", 8, "CA_ID", "CA_DBCMT_ID", 190},
        {"CAL_CALENDARS", 9, "CAL_ID", "CAL_DBCMT_ID", 190},
        {"CF_TEMPLATES", 11, "CFT_ID", "CFT_DBCMT_ID", 196},
        {"CF_INSTANCES", 12, "CFI_ID", "CFI_DBCMT_ID", 196},
        {"GL_PAYMENTS", 13, "P_ID", "P_DBCMT_ID", 200},
        {"TT_CUSTOMERS", 14, "CUSTOMER_ID", "CUSTOMER_DBCMT_ID", 196},
        {"ORG_LINK_TYPES", 22, "ID", "DBCMT_ID", 196},
        {"GL_DEPOSITS", 32, "DEPOSIT_ID", "DEPOSIT_DBCMT_ID", 200},
        {"GL_INVOICES2", 33, "INVOICE_ID", "INVOICE_DBCMT_ID", 200},
        {"TT_NOTES", 34, "NOTE_ID", "NOTE_DBCMT_ID", 196},
        {"ORG_LINK_USER_USER", 36, "ID", "DBCMT_ID", 196},
        {"TT_TASK_TYPES", 38, "TASK_TYPE_ID", "TASK_TYPE_DBCMT_ID", 196},
        {"TT_TASKS", 39, "TASK_ID", "TASK_DBCMT_ID", 196},
        {"TT_TICKET_TYPES", 40, "TICKET_TYPE_ID", "TICKET_TYPE_DBCMT_ID", 196},
        {"TT_TICKETS", 41, "TICKET_ID", "TICKET_DBCMT_ID", 196},
        {"TT_EXCEPTION_CATEGORIES", 42, "EC_ID", "EC_DBCMT_ID", 196},
        {"TT_EXCEPTION_TYPES", 43, "ET_ID", "ET_DBCMT_ID", 196},
        {"TT_EXCEPTIONS", 44, "EX_ID", "EX_DBCMT_ID", 196},
        {"TT_GUI_REPORTS", 48, "REPORT_ID", "REPORT_DBCMT_ID", 196},
        {"EE_SEND_EMAIL_ACCOUNTS", 49, "SEA_ID", "SEA_DBCMT_ID", 199},
        {"ORG_LINK_CLIENT_USER", 50, "ID", "DBCMT_ID", 196},
        {"TT_EMAILS_OUTGOING", 55, "EMAIL_ID", "EMAIL_DBCMT_ID", 194},
        {"TT_DOCS", 56, "DOC_ID", "DOC_DBCMT_ID", 195},
        {"TT_CATEGORIES", 57, "CATEGORY_ID", "CATEGORY_DBCMT_ID", 196},
        {"TT_BILLING_CATEGORIES", 60, "BC_ID", "BC_DBCMT_ID", 196},
        {"GL_INVOICE_TEMPLATES", 61, "IT_ID", "IT_DBCMT_ID", 200},
        {"TT_DOCUSIGN_TEMPLATES", 62, "DST_TEMPLATE_ID", "DST_DBCMT_ID", 195},
        {"CAL_EVENTS", 63, "CE_ID", "CE_DBCMT_ID", 190},
        {"TT_USERS", 64, "USER_ID", "USER_DBCMT_ID", 191},
        {"TT_RIGHTSIGNATURE_TEMPLATES", 65, "RST_TEMPLATE_ID", "RST_DBCMT_ID", 195},
        {"TT_RETURN_TYPES", 69, "RT_ID", "RT_DBCMT_ID", 201},
        {"TT_SERVICES_PROVIDED", 70, "SP_ID", "SP_DBCMT_ID", 201},
        {"TT_EMAIL_TEMPLATES", 71, "EMT_ID", "EMT_DBCMT_ID", 203},
        {"TT_COMPANIES", 72, "CO_ID", "CO_DBCMT_ID", 204},
    };
    // Collects the names seen here, for the reverse check after the loop.
    QSet<QString> listed;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        listed.insert(QLatin1String(c.table));
        const TSchemaTable *table = FindSchemaTable(QLatin1String(c.table));
        // An ASSERT and not an EXPECT, because the lines below dereference the pointer. It ends
        // the whole test, so the rows after a missing table are not checked.
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->ChangeLog.EntityType, c.entityType);
        ASSERT_NE(table->Identity(), nullptr);
        EXPECT_STREQ(table->Identity()->Name, c.identity);
        EXPECT_STREQ(table->ChangeLog.ChangeIdColumn, c.changeId);
        EXPECT_EQ(table->ChangeLog.Since, c.since);
        const TSchemaColumn *changeId = table->FindColumn(QLatin1String(c.changeId));
        ASSERT_NE(changeId, nullptr);
        EXPECT_EQ(changeId->Type, TSchemaType::Largeint);
        // The change-id column has to accept NULL: a row that existed before its table was logged
        // has no change-log entry to point to.
        EXPECT_EQ(changeId->Null, TSchemaNull::Nullable);
        // The column may be older than the logging but not younger, as the triggers write to it
        // from c.since on.
        EXPECT_LE(changeId->Since, c.since);
    }
    // The other direction: a table with a non-zero entity type that is absent from the list fails,
    // and so does a listed one whose type is 0. A newly tracked table therefore needs a row above.
    for (const TSchemaTable &table : SchemaTables())
        EXPECT_EQ(table.ChangeLog.EntityType != 0, listed.contains(QLatin1String(table.Name))) << table.Name;
}

TEST(SchemaDescription, HoldsFiftyNineTablesAtItsVersionAndTheUnreachedOnesAbove)
{
    QStringList unreached;
    int atVersion = 0;
    for (const TSchemaTable &table : SchemaTables()) {
        // A table above the current version goes into the text list with its version, as in
        // "CF_CHECKLISTS 1003", so a changed version number fails as clearly as a changed name.
        if (table.ExistsAt(kSchemaVersion))
            ++atVersion;
        else
            unreached << QStringLiteral("%1 %2").arg(QLatin1String(table.Name)).arg(table.Since);
    }
    EXPECT_EQ(atVersion, 59);
    // The lists are compared in order, so moving a table within the description also breaks this
    // expectation.
    EXPECT_EQ(unreached,
        (QStringList {QStringLiteral("ORG_CLIENTS 1001"), QStringLiteral("ORG_PERSONS 1001"),
            QStringLiteral("ORG_COMPANIES 1001"), QStringLiteral("ORG_CONTACT_URLS 1001"),
            QStringLiteral("ORG_EMAILS 1001"), QStringLiteral("ORG_PHONES 1001"), QStringLiteral("ORG_ADDRESSES 1001"),
            QStringLiteral("ORG_LINK_CLIENT_COMPANY 1001"), QStringLiteral("ORG_LINK_CLIENT_PERSON 1001"),
            QStringLiteral("ORG_LINK_PERSON_PERSON 1001"), QStringLiteral("ORG_LINK_COMPANY_PERSON 1001"),
            QStringLiteral("ORG_LINK_COMPANY_COMPANY 1001"), QStringLiteral("GEO_PERSON_TRIPS 1002"),
            QStringLiteral("GEO_PERSON_LOCATIONS 1002"), QStringLiteral("CF_CHECKLISTS 1003")}));

    // The columns the unreached steps add to tables of the current version, and the indexes on them.
    QStringList laterColumns;
    // Only columns that lie above the version while their table does not are gathered. Columns of
    // the unreached tables are left out, since the list above already covers those tables.
    for (const TSchemaTable &table : SchemaTables())
        for (const TSchemaColumn &column : table.Columns)
            if (table.ExistsAt(kSchemaVersion) && column.Since > kSchemaVersion)
                laterColumns << QStringLiteral("%1.%2 %3")
                                    .arg(QLatin1String(table.Name), QLatin1String(column.Name))
                                    .arg(column.Since);
    EXPECT_EQ(laterColumns,
        (QStringList {QStringLiteral("TT_CUSTOMERS.REFERRAL_COMMENTS_RTF 1004"),
            QStringLiteral("TT_USERS.USER_DISABLE_ACCESS_CLIENTS 1005"),
            QStringLiteral("TT_USERS.USER_DISABLE_ACCESS_DOCUMENTS 1005"),
            QStringLiteral("TT_USERS.USER_DISABLE_ACCESS_EMAILS 1005"),
            QStringLiteral("TT_USERS.USER_DISABLE_ACCESS_TICKETS_AND_TASKS 1005"),
            QStringLiteral("GL_INVOICES2.INVOICE_PUBLISHED 206"), QStringLiteral("GL_PAYMENTS.P_PUBLISHED 206"),
            QStringLiteral("CF_TEMPLATES.CFT_CHECKLIST_ID 1003")}));
    const TSchemaTable *payments = FindSchemaTable(QStringLiteral("GL_PAYMENTS"));
    // Takes the last index of the table, so an index declared after it in GL_PAYMENTS makes the
    // name check below fail.
    const TSchemaIndex &published = payments->Indexes.back();
    EXPECT_EQ(published.NameOn(payments->Name), QStringLiteral("IDX_GL_PAYMENTS_P_PUBLISHED"));
    // The index covers P_PUBLISHED, which arrives at 206. It must not exist before its column
    // does, or a creation at the current version would index a missing column.
    EXPECT_FALSE(payments->IndexExistsAt(published, kSchemaVersion));
    EXPECT_TRUE(payments->IndexExistsAt(published, 206));
}

// Checks of the hand-written data that a creation would otherwise only reveal on a server.
TEST(SchemaDescription, IsConsistent)
{
    QSet<QString> tableNames;
    QSet<int> entityTypes;
    for (const TSchemaTable &table : SchemaTables()) {
        SCOPED_TRACE(table.Name);
        EXPECT_TRUE(IsPlainIdentifier(QLatin1String(table.Name)));
        // Names are compared in upper case, so two tables that differ only in case count as
        // duplicates, as they would on a server that ignores case.
        EXPECT_FALSE(tableNames.contains(QString::fromLatin1(table.Name).toUpper()));
        tableNames.insert(QString::fromLatin1(table.Name).toUpper());
        if (table.ChangeLog.EntityType != 0) {
            // The entity type tells the change log's readers which table a row belongs to, so two
            // tables may not share one. Zero means untracked and may repeat, hence the condition
            // around this.
            EXPECT_FALSE(entityTypes.contains(table.ChangeLog.EntityType));
            entityTypes.insert(table.ChangeLog.EntityType);
            // Triggers cannot be put on a table before the version that creates it.
            EXPECT_GE(table.ChangeLog.Since, table.Since);
        }

        QSet<QString> columnNames;
        int identities = 0;
        for (const TSchemaColumn &column : table.Columns) {
            SCOPED_TRACE(column.Name);
            for (TSchemaDialect dialect : kDialects) {
                const QString name = column.NameIn(dialect).toUpper();
                EXPECT_TRUE(IsPlainIdentifier(name));
                // The dialect number is put in front of the name, so the same column may carry one
                // name in both dialects, while two columns of one table may not collide within a
                // dialect.
                EXPECT_FALSE(columnNames.contains(QString::number(int(dialect)) + name));
                columnNames.insert(QString::number(int(dialect)) + name);
            }
            EXPECT_GE(column.Since, table.Since);
            identities += column.Null == TSchemaNull::Identity ? 1 : 0;
            const bool hasLength = column.Type == TSchemaType::Text || column.Type == TSchemaType::AnsiText
                || column.Type == TSchemaType::NVarChar;
            // Checked both ways: the three sized text types need a length above 0, and the other
            // types must leave it at 0.
            EXPECT_EQ(column.Length > 0, hasLength);
            for (TSchemaDialect dialect : kDialects) {
                // An empty default means there is none and passes. Other defaults must parse as a
                // whole number, so a quoted text or a function call fails here.
                bool numeric = true;
                if (!column.DefaultIn(dialect).isEmpty())
                    column.DefaultIn(dialect).toLongLong(&numeric);
                EXPECT_TRUE(numeric);
            }
        }
        // A table may have no identity column, but a second one would be refused by both servers.
        EXPECT_LE(identities, 1);

        for (TSchemaDialect dialect : kDialects) {
            // The set starts anew for each table and dialect, so two indexes may share a name if
            // they exist in different dialects.
            QSet<QString> indexNames;
            for (const TSchemaIndex &index : table.Indexes) {
                if (!index.ExistsIn(dialect))
                    continue;
                const QString name = index.NameOn(table.Name);
                SCOPED_TRACE(name.toStdString());
                // MySQL and MariaDB limit an identifier to 64 characters.
                EXPECT_LE(name.size(), 64);
                EXPECT_FALSE(indexNames.contains(name.toUpper()));
                indexNames.insert(name.toUpper());
                int keyBytes = 0;
                for (const QString &columnName : IndexColumnNames(QLatin1String(index.Columns))) {
                    const TSchemaColumn *column = table.FindColumn(columnName);
                    // Catches an index that names a column the table does not have; the size sum
                    // below needs the pointer.
                    ASSERT_NE(column, nullptr) << columnName.toStdString();
                    // Adds up an upper bound for the key at four bytes a character. A column
                    // without a length counts as 4 * 38 + 8 = 160 bytes, and a text of 100
                    // characters as 4 * 100 + 8 = 408. For SQL Server the sum stays 0, so the
                    // limit below only bites on MySQL.
                    if (dialect == TSchemaDialect::MySQL)
                        keyBytes += NeedsMySqlIndexPrefix(column->Type, column->Length)
                            ? 4 * kMySqlIndexPrefix
                            : 4 * qMax(column->Length, 38) + 8;
                }
                // MariaDB refuses longer keys in strict mode.
                EXPECT_LE(keyBytes, 3072);
            }
        }
    }
}

} // namespace
} // namespace bcv
