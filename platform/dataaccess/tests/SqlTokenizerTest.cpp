/*
 * Pins down how SQL text is scanned before it is sent: named parameters become positional markers,
 * and scripts are cut into statements. Both jobs need the same knowledge of where literals, quoted
 * names and comments begin and end, which differs between MySQL and SQL Server, so each case
 * carries its provider. The tests are tables of input and exact expected output, and no database
 * is involved.
 */
#include "platform/dataaccess/SqlTokenizer.h"

#include <gtest/gtest.h>

namespace bcv {
namespace {

constexpr auto MySql = TDbProvider::MySql;
constexpr auto SqlServer = TDbProvider::SqlServer;

// Every occurrence of a name gives one ? and one entry in Names, in the order of the text, so that
// values can be bound by position. X=:V WHERE Y=:V therefore yields V twice; merging the two would
// leave the second marker without a value.
TEST(ConvertNamedParameters, ReplacesNamesOutsideLiteralsNamesAndComments)
{
    struct Case {
        const char *name;
        TDbProvider provider;
        QString sql;
        QString expected;
        QStringList names;
    } cases[] = {
        {"plain", MySql, "SELECT * FROM T WHERE A=:A AND B = :b_2", "SELECT * FROM T WHERE A=? AND B = ?",
            {"A", "b_2"}},
        {"repeated name", MySql, "UPDATE T SET X=:V WHERE Y=:V", "UPDATE T SET X=? WHERE Y=?", {"V", "V"}},
        {"string literal", MySql, "SELECT ':no', 'it''s :no' WHERE A=:yes", "SELECT ':no', 'it''s :no' WHERE A=?",
            {"yes"}},
        {"backslash escape on MySQL", MySql, R"(SELECT 'a\':no' , :yes)", R"(SELECT 'a\':no' , ?)", {"yes"}},
        {"backslash is plain on SQL Server", SqlServer, R"(SELECT 'C:\' , :yes)", R"(SELECT 'C:\' , ?)", {"yes"}},
        {"double quotes", MySql, R"(SELECT ":no" , :yes)", R"(SELECT ":no" , ?)", {"yes"}},
        {"bracketed name", SqlServer, "SELECT [a:no]], b] FROM [T] WHERE [T].[ID]=:ID",
            "SELECT [a:no]], b] FROM [T] WHERE [T].[ID]=?", {"ID"}},
        {"back-quoted name", MySql, "SELECT `a:no``x` FROM `T` WHERE `ID`=:ID",
            "SELECT `a:no``x` FROM `T` WHERE `ID`=?", {"ID"}},
        {"line comment", MySql, "SELECT 1 -- where :no\nFROM T WHERE A=:yes", "SELECT 1 -- where :no\nFROM T WHERE A=?",
            {"yes"}},
        {"hash comment on MySQL", MySql, "SELECT 1 # :no\n, :yes", "SELECT 1 # :no\n, ?", {"yes"}},
        {"hash is a temp table on SQL Server", SqlServer, "SELECT * FROM #T WHERE A=:yes", "SELECT * FROM #T WHERE A=?",
            {"yes"}},
        {"block comment", MySql, "SELECT /* :no */ :yes", "SELECT /* :no */ ?", {"yes"}},
        {"nested block comment on SQL Server", SqlServer, "SELECT /* a /* :no */ :no */ :yes",
            "SELECT /* a /* :no */ :no */ ?", {"yes"}},
        {"double colon", SqlServer, "SELECT geometry::Point(:X, 1, 0)", "SELECT geometry::Point(?, 1, 0)", {"X"}},
        {"assignment and lone colon", MySql, "SET @a := 5; SELECT 'x' : 1", "SET @a := 5; SELECT 'x' : 1", {}},
        {"name ends at a non-name character", MySql, "VALUES (:A,:B)", "VALUES (?,?)", {"A", "B"}},
        {"minus minus is arithmetic on MySQL", MySql, "SELECT 5--:x", "SELECT 5--?", {"x"}},
        {"non-Latin text stays", MySql, "SELECT 'Ärger :no ✓' , :yes", "SELECT 'Ärger :no ✓' , ?", {"yes"}},
    };
    for (const Case &c : cases) {
        // Not every colon outside a literal starts a parameter: geometry::Point, @a := 5 and 'x' :
        // 1 must come back unchanged.
        const TPositionalSql out = ConvertNamedParameters(c.sql, c.provider);
        EXPECT_EQ(out.Sql, c.expected) << c.name;
        EXPECT_EQ(out.Names, c.names) << c.name;
    }
}

TEST(ConvertNamedParameters, RefusesAPositionalMarkerThatWouldShiftTheValues)
{
    // The result marks values by ? alone, so a ? already in the text would look like a converted
    // one. Here two markers would face the single name B, and its value would land on A.
    EXPECT_THROW(ConvertNamedParameters(QStringLiteral("SELECT * FROM T WHERE A=? AND B=:B"), MySql), EDbError);
    // Inside a string or a back-quoted name the ? is plain text, so it must not trigger the
    // refusal.
    EXPECT_NO_THROW(ConvertNamedParameters(QStringLiteral("SELECT '?' , `?` , :B"), MySql));
}

TEST(SplitSqlScript, SplitsAtSemicolonsOutsideLiteralsAndComments)
{
    const QString script = QStringLiteral("CREATE TABLE A (X INT);\n"
                                          "-- a comment; not a statement\n"
                                          "INSERT INTO A VALUES (1); INSERT INTO A VALUES (';');\n"
                                          "/* ; */ ;;\n"
                                          "UPDATE A SET X = 2");
    EXPECT_EQ(SplitSqlScript(script, MySql),
        (QStringList {"CREATE TABLE A (X INT)", "-- a comment; not a statement\nINSERT INTO A VALUES (1)",
            "INSERT INTO A VALUES (';')", "UPDATE A SET X = 2"}));
}

TEST(SplitSqlScript, KeepsStoredProgramBodiesWhole)
{
    // A DELIMITER line changes the terminator, here to $$, and is dropped from the output because
    // it is a client command that the server does not know. Without it, blocks must be matched
    // with their END: in P() the END of SELECT CASE closes the expression, and the procedure runs
    // on to the one after it.
    struct Case {
        const char *name;
        TDbProvider provider;
        QString script;
        QStringList expected;
    } cases[] = {
        {"MySQL trigger with DELIMITER", MySql,
            "DROP TRIGGER IF EXISTS `TG_A`;\n"
            "DELIMITER $$\n"
            "CREATE TRIGGER TG_A BEFORE INSERT ON A FOR EACH ROW BEGIN   INSERT INTO L VALUES(1);   SET NEW.X = "
            "LAST_INSERT_ID(); END $$\n"
            "DELIMITER ;\n"
            "SELECT 1;",
            {"DROP TRIGGER IF EXISTS `TG_A`",
                "CREATE TRIGGER TG_A BEFORE INSERT ON A FOR EACH ROW BEGIN   INSERT INTO L VALUES(1);   SET NEW.X = "
                "LAST_INSERT_ID(); END",
                "SELECT 1"}},
        {"MySQL guard procedure with DELIMITER", MySql,
            "DELIMITER $$\n"
            "DROP PROCEDURE IF EXISTS TT_TEMP_IF_THEN_PROC $$\n"
            "CREATE PROCEDURE TT_TEMP_IF_THEN_PROC()\n"
            "BEGIN\n"
            "IF NOT EXISTS(SELECT NULL FROM INFORMATION_SCHEMA.TABLES WHERE (TABLE_NAME='A')) THEN\n"
            "CREATE TABLE `A` (`ID` bigint NOT NULL AUTO_INCREMENT, PRIMARY KEY (`ID`));\n"
            "END IF;\n"
            "END $$\n"
            "CALL TT_TEMP_IF_THEN_PROC() $$\n"
            "DROP PROCEDURE TT_TEMP_IF_THEN_PROC $$\n"
            "DELIMITER ;",
            {"DROP PROCEDURE IF EXISTS TT_TEMP_IF_THEN_PROC",
                "CREATE PROCEDURE TT_TEMP_IF_THEN_PROC()\nBEGIN\nIF NOT EXISTS(SELECT NULL FROM "
                "INFORMATION_SCHEMA.TABLES WHERE (TABLE_NAME='A')) THEN\nCREATE TABLE `A` (`ID` bigint NOT NULL "
                "AUTO_INCREMENT, PRIMARY KEY (`ID`));\nEND IF;\nEND",
                "CALL TT_TEMP_IF_THEN_PROC()", "DROP PROCEDURE TT_TEMP_IF_THEN_PROC"}},
        {"MySQL procedure without DELIMITER, nested blocks, labels and CASE", MySql,
            "CREATE DEFINER=`u`@`%` PROCEDURE P() BEGIN DECLARE i INT; l1: LOOP SET i = i + 1; IF i > 3 THEN LEAVE "
            "l1; END IF; END LOOP l1; CASE i WHEN 1 THEN SELECT 1; ELSE BEGIN SELECT 2; END; END CASE; SELECT CASE "
            "WHEN i THEN 1 END; END;\nSELECT 'after'",
            {"CREATE DEFINER=`u`@`%` PROCEDURE P() BEGIN DECLARE i INT; l1: LOOP SET i = i + 1; IF i > 3 THEN LEAVE "
             "l1; END IF; END LOOP l1; CASE i WHEN 1 THEN SELECT 1; ELSE BEGIN SELECT 2; END; END CASE; SELECT CASE "
             "WHEN i THEN 1 END; END",
                "SELECT 'after'"}},
        {"a plain BEGIN starts a transaction on MySQL", MySql, "BEGIN; UPDATE A SET X=1; COMMIT",
            {"BEGIN", "UPDATE A SET X=1", "COMMIT"}},
        {"SQL Server trigger with a cursor loop", SqlServer,
            "IF (OBJECT_ID(N'TG_A_AFTER_INSERT') IS NOT NULL) DROP TRIGGER TG_A_AFTER_INSERT;\n"
            "CREATE TRIGGER TG_A_AFTER_INSERT ON A AFTER INSERT AS\r\nBEGIN\r\n"
            "IF ((SELECT TRIGGER_NESTLEVEL()) > 1 ) RETURN;\r\nDECLARE @ID bigint;\r\n"
            "DECLARE c CURSOR LOCAL FAST_FORWARD FOR\r\nSELECT ID FROM inserted;\r\nOPEN c;\r\n"
            "FETCH NEXT FROM c INTO @ID;\r\nWHILE @@FETCH_STATUS = 0\r\nBEGIN\r\n"
            "INSERT INTO DBCMT (X) VALUES (@ID);\r\nFETCH NEXT FROM c INTO @ID;\r\nEND\r\n"
            "CLOSE c;\r\nDEALLOCATE c;\r\nEND;\n"
            "SELECT 1;",
            {"IF (OBJECT_ID(N'TG_A_AFTER_INSERT') IS NOT NULL) DROP TRIGGER TG_A_AFTER_INSERT",
                "CREATE TRIGGER TG_A_AFTER_INSERT ON A AFTER INSERT AS\r\nBEGIN\r\n"
                "IF ((SELECT TRIGGER_NESTLEVEL()) > 1 ) RETURN;\r\nDECLARE @ID bigint;\r\n"
                "DECLARE c CURSOR LOCAL FAST_FORWARD FOR\r\nSELECT ID FROM inserted;\r\nOPEN c;\r\n"
                "FETCH NEXT FROM c INTO @ID;\r\nWHILE @@FETCH_STATUS = 0\r\nBEGIN\r\n"
                "INSERT INTO DBCMT (X) VALUES (@ID);\r\nFETCH NEXT FROM c INTO @ID;\r\nEND\r\n"
                "CLOSE c;\r\nDEALLOCATE c;\r\nEND",
                "SELECT 1"}},
        {"SQL Server BEGIN TRANSACTION, TRY and a variable named begin", SqlServer,
            "BEGIN TRANSACTION; BEGIN TRY DECLARE @begin int; SET @begin = 1; END TRY BEGIN CATCH SELECT 0; END "
            "CATCH; COMMIT",
            {"BEGIN TRANSACTION",
                "BEGIN TRY DECLARE @begin int; SET @begin = 1; END TRY BEGIN CATCH SELECT 0; END CATCH", "COMMIT"}},
    };
    // BEGIN does not open a block in every row: BEGIN; on MySQL and BEGIN TRANSACTION are
    // statements of their own, and @begin is a variable. END TRY BEGIN CATCH has no semicolon
    // between its halves, so they stay one statement.
    for (const Case &c : cases)
        EXPECT_EQ(SplitSqlScript(c.script, c.provider), c.expected) << c.name;
}

} // namespace
} // namespace bcv
