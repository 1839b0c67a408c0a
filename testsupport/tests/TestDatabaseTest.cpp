/*
 * Checks the database that the fixture gives a test: its name, its server settings and its
 * isolation from other tests.
 */
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

namespace bcv::test {
namespace {

class TestDatabaseTest : public TestDatabase
{
};

TEST_F(TestDatabaseTest, CreatesAPrivateDatabaseWithTheServerSettingsTheSystemNeeds)
{
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT DATABASE()")), QStringList {DatabaseName()});
    // The Windows servers compare table names without case; the private servers must do the same.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT @@lower_case_table_names")), QStringList {QStringLiteral("1")});
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT @@character_set_database")), QStringList {QStringLiteral("utf8mb4")});
    // Three spellings of one table name work only if the server ignores case in table names.
    Exec(QStringLiteral("CREATE TABLE TT_Probe (ID BIGINT PRIMARY KEY); INSERT INTO tt_probe VALUES (7)"));
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT ID FROM TT_PROBE")), QStringList {QStringLiteral("7")});
}

TEST_F(TestDatabaseTest, EachFixtureGetsItsOwnDatabase)
{
    // Static, so the name outlives the fixture object and a repeat in the same process compares
    // with the run before.
    static QString previous;
    EXPECT_NE(DatabaseName(), previous);
    previous = DatabaseName();
}

TEST_F(TestDatabaseTest, EachFixtureGetsItsOwnDatabaseAgain)
{
    // A TT_Probe table left visible from the first test would fail this.
    EXPECT_TRUE(QueryColumn(QStringLiteral("SHOW TABLES")).isEmpty());
}

} // namespace
} // namespace bcv::test
