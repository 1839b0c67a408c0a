// The look-up SQL that settles a lost commit, in both dialects.
#include "sql/rows/IdentityInsert.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

// Compares the SQL of IdentityLookUpSql as text: MySQL takes its lock clause after the condition,
// SQL Server as a hint after the table.
TEST(IdentityInsert, TheLookUpIsALockingReadOfTheIdentityInEachDialect)
{
    EXPECT_EQ(IdentityLookUpSql(sdtMySql, QStringLiteral("T_ROWS"), QStringLiteral("ID"), 42),
        QStringLiteral("SELECT COUNT(*) FROM [T_ROWS] WHERE [ID] = 42 LOCK IN SHARE MODE"));
    EXPECT_EQ(IdentityLookUpSql(sdtSqlServer, QStringLiteral("T_ROWS"), QStringLiteral("ID"), 42),
        QStringLiteral("SELECT COUNT(*) FROM [T_ROWS] WITH (READCOMMITTEDLOCK, ROWLOCK) WHERE [ID] = 42"));
    // A table name with a semicolon and a space is refused, not put in brackets.
    EXPECT_THROW(IdentityLookUpSql(sdtMySql, QStringLiteral("T; DROP"), QStringLiteral("ID"), 1), Exception);
}
