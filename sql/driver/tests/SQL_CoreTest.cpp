// The query runner against the throwaway MariaDB: every parameter type, the retry policy, the value
// readers, connecting and the settings table.
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/Convert.h"
#include "sql/driver/tests/DriverTestSupport.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <gmock/gmock.h>

using namespace bcv;
using namespace bcv::test;

namespace {

TSQL_Parameter Param(const char *AName, TFieldType AType, const Variant &AValue)
{
    TSQL_Parameter p;
    p.Name = QString::fromUtf8(AName);
    p.DataType = AType;
    p.Value = AValue;
    return p;
}

class SqlCore : public DriverDatabase
{
protected:
    // Creates the settings table before connecting, because Connect reads the schema version from
    // it. A test that calls this twice must drop the table in between, since CREATE TABLE fails on
    // an existing one.
    void ConnectAt(int ATablesVersion)
    {
        CreateSettingsTable(ATablesVersion);
        FCore.Connect();
    }

    // 205 is the schema version the core expects; a database at 206 asks for a newer application
    // and one at 190 for a database upgrade. FSettings is handed over by address, so a test can
    // change the settings after the core is built.
    TSQL_Core FCore {&FSettings, 205};
};

// Sends one row with a parameter of each listed type, then reads every column back through the
// same field type and expects the value that went out.
TEST_F(SqlCore, EveryParameterTypeTravelsBoundAndComesBackAsWritten)
{
    ConnectAt(205);
    Exec(QStringLiteral("CREATE TABLE V (ID BIGINT PRIMARY KEY, S LONGTEXT, M BIGINT, D DATETIME, DD DATETIME,"
                        " G VARCHAR(38), B LONGBLOB, F TINYINT(1), N VARCHAR(10))"));
    // Holds several scripts, a character outside the 16-bit range, a quote, a backslash, something
    // shaped like a parameter and square brackets. Any rewriting of the value as if it were
    // statement text would change it.
    const QString text = QStringLiteral("Ærø Ø Ù Û יוֹד 日本語 😀 ' \\ :NOT_A_PARAM [x]");
    // This is 2^53 + 1, the first whole number a double cannot hold; a detour through double would
    // return 9007199254740992.
    const qint64 id = 9007199254740993;
    QByteArray blob(5 * 1024 * 1024 + 17, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(blob.data()), blob.size() / 4);
    // A leap day just before midnight shows up errors in the date conversion. The time has whole
    // seconds because a plain DATETIME column keeps no fractions.
    const TDateTime when = EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 58, 0);
    const QString guid = QStringLiteral("{12345678-9ABC-DEF0-1234-56789ABCDEF0}");

    const TSQL_ParamArray params {
        Param("ID", ftLargeint, Variant(id)),
        Param("S", ftWideString, Variant(text)),
        Param("M", ftCurrency, Variant(Currency::FromRaw(123400))),
        Param("D", ftDateTime, Variant::FromDateTime(when)),
        Param("DD", ftDate, Variant(qint32(EncodeDate(2014, 5, 12)))),
        Param("G", ftGuid, Variant(guid)),
        Param("B", ftBlob, Variant(blob)),
        Param("F", ftBoolean, Variant(true)),
        Param("N", ftWideString, Variant::Null()),
    };
    // sqlExec returns the number of affected rows, here the one inserted.
    EXPECT_EQ(
        FCore.sqlExec(QStringLiteral("INSERT INTO [V] VALUES (:ID, :S, :M, :D, :DD, :G, :B, :F, :N)"), params), 1);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT M FROM V")), QStringList {"123400"})
        << "money is stored as ten-thousandths";

    TSQL_QueryPtr q = FCore.CreateQuery();
    FCore.sqlOpen(*q, QStringLiteral("SELECT * FROM [V] WHERE [ID] = :ID"), {Param("ID", ftLargeint, Variant(id))});
    ASSERT_FALSE(q->Eof());
    // The requested type decides the conversion: M is a BIGINT holding 123400, and only reading it
    // as ftCurrency gives 12.34 again.
    auto field = [&](const char *AName, TFieldType AType) {
        return FCore.ConvertFieldValueFromQuery(AType, q->FieldByName(QString::fromUtf8(AName)).Value());
    };
    EXPECT_EQ(field("ID", ftLargeint).ToInt64(), id);
    EXPECT_EQ(field("S", ftWideString).ToString(), text);
    EXPECT_EQ(field("M", ftCurrency), Variant(Currency::FromRaw(123400)));
    EXPECT_EQ(field("D", ftDateTime).ToDateTime(), when);
    // The date went out as a whole day number and comes back as midnight of that day.
    EXPECT_EQ(field("DD", ftDate).ToDateTime(), EncodeDate(2014, 5, 12));
    EXPECT_EQ(field("G", ftGuid).ToString(), guid);
    EXPECT_EQ(field("B", ftBlob).ToByteArray(), blob);
    EXPECT_TRUE(field("F", ftBoolean).ToBool());
    EXPECT_TRUE(field("N", ftWideString).IsNull());
}

TEST_F(SqlCore, MoneyTravelsAsCurrencyBeforeSchemaVersion97AndAsTenThousandthsFrom97)
{
    // The same amount of 12.34 is written in both cases; the version in the settings table alone
    // decides whether it leaves as 12.3400 or as 12.34 * 10000 = 123400.
    struct Case {
        int version;
        const char *column;
        const char *stored;
    } cases[] = {{96, "DECIMAL(19,4)", "12.3400"}, {97, "BIGINT", "123400"}};
    for (const Case &c : cases) {
        // ConnectAt creates Settings anew for each case, so the old table has to go first.
        Exec(QStringLiteral("DROP TABLE IF EXISTS Settings, M"));
        Exec(QStringLiteral("CREATE TABLE M (V %1)").arg(QLatin1String(c.column)));
        // Dropping the old connection state lets ConnectAt take up the version of this case.
        FCore.Disconnect();
        ConnectAt(c.version);
        ASSERT_EQ(FCore.TablesVersionDB(), c.version);
        FCore.sqlExec(QStringLiteral("INSERT INTO [M] VALUES (:V)"),
            {Param("V", ftCurrency, Variant(Currency::FromDouble(12.34)))});
        EXPECT_EQ(QueryColumn(QStringLiteral("SELECT V FROM M")), QStringList {QLatin1String(c.stored)}) << c.version;
        const Variant read
            = FCore.ConvertFieldValueFromQuery(ftCurrency, FCore.sqlGetValue(QStringLiteral("SELECT V FROM M")));
        EXPECT_EQ(read.ToCurrency(), Currency::FromDouble(12.34)) << c.version;
    }
    // The core is still connected at version 97 from the last case, so the zero is stored as "0"
    // and not as "0.0000".
    FCore.sqlExec(QStringLiteral("DELETE FROM [M]"));
    FCore.sqlExec(QStringLiteral("INSERT INTO [M] VALUES (:V)"), {Param("V", ftCurrency, Variant::Null())});
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT V FROM M")), QStringList {"0"}) << "Null money is stored as 0";
    // A value of the wrong type must raise an error that names the parameter, its value and the
    // statement, and not be converted silently.
    try {
        FCore.sqlExec(
            QStringLiteral("INSERT INTO [M] VALUES (:V)"), {Param("V", ftCurrency, Variant(QStringLiteral("x")))});
        FAIL() << "text went out as money";
    } catch (const EDbError &e) {
        EXPECT_EQ(e.Message(),
            QStringLiteral(
                "Invalid parameter \"V\"=\"x\". Variant is not of type currency in GetVarNullOrZeroCurrency: "
                "VarType=258\r\n. SQL = INSERT INTO [M] VALUES (:V)"));
    }
}

// A procedure that logs every call and then fails with the given error (while fewer than `succeedAt`
// calls were logged): the log counts the attempts the runner made.
class SqlCoreRetries : public SqlCore
{
protected:
    void SetUp() override
    {
        SqlCore::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be checked here before the database is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        ConnectAt(205);
        Exec(QStringLiteral("CREATE TABLE L (ID INT AUTO_INCREMENT PRIMARY KEY) ENGINE=InnoDB"));
        Exec(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, V INT) ENGINE=InnoDB"));
        Exec(QStringLiteral("INSERT INTO T VALUES (1, 0)"));
        // The call is logged before the count is taken, so it counts itself: with SUCCEED_AT 3 the
        // calls that find 1 and 2 rows fail and the one that finds 3 passes. Outside a transaction
        // the insert is committed at once and survives the error that follows. Error 1213 is the
        // server's own deadlock code, while 1644 is the code of an error raised by SIGNAL.
        Exec(QStringLiteral(
            "CREATE PROCEDURE FAIL_WITH(IN ERRNO INT, IN SUCCEED_AT INT) BEGIN"
            "  INSERT INTO L VALUES ();"
            "  IF (SELECT COUNT(*) FROM L) < SUCCEED_AT THEN"
            "    IF ERRNO = 1213 THEN SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock';"
            "    ELSE SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 1644, MESSAGE_TEXT = 'Refused'; END IF;"
            "  END IF;"
            " END"));
    }

    int Attempts() { return QueryColumn(QStringLiteral("SELECT COUNT(*) FROM L")).value(0).toInt(); }
};

// Runs the failing procedure under each condition and compares the number of logged calls with the
// attempts expected. The cases show a limit of three attempts for a deadlock and a single one for
// a lasting error or inside a transaction.
TEST_F(SqlCoreRetries, OnlyTransientFailuresOutsideATransactionAreRetried)
{
    struct Case {
        const char *name;
        int errno_, succeedAt;
        bool inTransaction;
        int attempts;
        const char *message; ///< "" when the statement succeeds
    } cases[] = {
        {"deadlock twice, then through", 1213, 3, false, 3, ""},
        {"deadlock every time", 1213, 99, false, 3, "Deadlock\r\n. SQL = CALL FAIL_WITH(1213, 99)"},
        {"a lasting failure is not retried", 1644, 99, false, 1, "Refused\r\n. SQL = CALL FAIL_WITH(1644, 99)"},
        {"nothing is retried in a transaction", 1213, 3, true, 1, "Deadlock\r\n. SQL = CALL FAIL_WITH(1213, 3)"},
    };
    for (const Case &c : cases) {
        // Attempts counts rows, and the procedure compares the same count with SUCCEED_AT, so a
        // case must not inherit the log of the one before.
        Exec(QStringLiteral("DELETE FROM L"));
        TSQL_QueryPtr q = FCore.CreateQuery();
        // The transaction belongs to the connection of q, so the statement has to run through q to
        // be part of it.
        if (c.inTransaction)
            q->Connection()->StartTransaction();
        const QString sql = QStringLiteral("CALL FAIL_WITH(%1, %2)").arg(c.errno_).arg(c.succeedAt);
        try {
            FCore.sqlExec(*q, sql);
            // A success where a message was expected fails here; a failure where none was expected
            // fails in the handler, which compares the message with the empty text.
            EXPECT_STREQ(c.message, "") << c.name << ": succeeded";
        } catch (const EDbError &e) {
            // Three deadlocks with the same text are reported as one message without numbers;
            // compare DifferentMessagesOfTheAttemptsAreNumbered.
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message)) << c.name;
            EXPECT_EQ(e.NativeError(), c.errno_) << c.name;
        }
        // Commits in spite of the failure, so that the row logged by the procedure is kept and can
        // be counted.
        if (c.inTransaction)
            q->Connection()->Commit();
        EXPECT_EQ(Attempts(), c.attempts) << c.name;
    }
}

// Kills the connection under a query outside a transaction, once before a read and once before a
// write, and expects both to succeed on a new connection.
TEST_F(SqlCoreRetries, AKilledConnectionIsMadeAgainAndTheStatementRetried)
{
    // The read goes first because it expects the 0 from SetUp, which the write then raises to 1.
    for (bool write : {false, true}) {
        TSQL_QueryPtr q = FCore.CreateQuery();
        // The id is asked through q, so that the connection killed is the one the next statement
        // would use.
        const qint64 before = ConnectionId(FCore, *q);
        KillConnection(before);
        if (write)
            EXPECT_EQ(FCore.sqlExec(*q, QStringLiteral("UPDATE [T] SET [V] = [V] + 1")), 1);
        else
            EXPECT_EQ(FCore.sqlGetValue(*q, QStringLiteral("SELECT [V] FROM [T]")).ToInt32(), 0);
        EXPECT_NE(ConnectionId(FCore, *q), before) << (write ? "write" : "read");
    }
    // The increment makes a repeated write visible: a second run would leave 2.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT V FROM T")), QStringList {"1"}) << "the write ran once";
}

// A new connection would not hold the earlier update, so carrying on there would commit half of
// the work. The runner has to report the failure instead.
TEST_F(SqlCoreRetries, AKilledConnectionInsideATransactionIsNotReplaced)
{
    TSQL_QueryPtr q = FCore.CreateQuery();
    q->Connection()->StartTransaction();
    FCore.sqlExec(*q, QStringLiteral("UPDATE [T] SET [V] = 5"));
    KillConnection(ConnectionId(FCore, *q));
    try {
        FCore.sqlExec(*q, QStringLiteral("UPDATE [T] SET [V] = 6"));
        FAIL() << "the transaction went on on a new connection";
    } catch (const EDbError &e) {
        EXPECT_TRUE(e.IsConnectionError()) << e.what();
        // No number in front means that the message is not a list of differing attempts.
        EXPECT_FALSE(e.Message().startsWith(QStringLiteral("1. ")));
    }
    EXPECT_TRUE(q->Connection()->IsBroken());
    // The server rolls back the open transaction when its connection ends, so the uncommitted 5 is
    // gone and the 0 from SetUp remains.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT V FROM T")), QStringList {"0"});
}

TEST_F(SqlCoreRetries, DifferentMessagesOfTheAttemptsAreNumbered)
{
    // Attempt 1 meets a killed connection, attempts 2 and 3 a row another connection keeps locked.
    std::unique_ptr<TDbConnection> holder = OtherConnection();
    // The open transaction keeps the row locked until the rollback at the end of the test.
    holder->StartTransaction();
    holder->ExecSql(QStringLiteral("UPDATE T SET V = 9 WHERE ID = 1"));
    TSQL_QueryPtr q = FCore.CreateQuery();
    KillConnection(ConnectionId(FCore, *q));
    // The limit of one second applies to this statement only and keeps the two locked attempts
    // short.
    const QString sql = QStringLiteral("SET STATEMENT innodb_lock_wait_timeout=1 FOR UPDATE [T] SET [V] = 2");
    try {
        FCore.sqlExec(*q, sql);
        FAIL() << "the locked row was updated";
    } catch (const EDbError &e) {
        const QStringList lines = e.Message().split(QStringLiteral("\r\n"));
        // Attempts 2 and 3 fail with the same text and share one entry, which leaves two numbered
        // messages and the statement. The statement is quoted as it was sent, with backticks in
        // place of the square brackets.
        ASSERT_EQ(lines.size(), 3) << e.what();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("1. "))) << e.what();
        EXPECT_THAT(lines[1].toStdString(), testing::StartsWith("2. Lock wait timeout exceeded"));
        EXPECT_EQ(
            lines[2], QStringLiteral(". SQL = SET STATEMENT innodb_lock_wait_timeout=1 FOR UPDATE `T` SET `V` = 2"));
        // The error code is that of the last failure, the lock wait timeout, and not that of the
        // lost connection.
        EXPECT_EQ(e.NativeError(), 1205);
    }
    holder->Rollback();
}

TEST_F(SqlCore, AnUnreachableServerIsTriedThreeTimesAndReportedOnce)
{
    // Nothing is expected to listen on port 1, so connecting fails quickly. The core reads the
    // changed settings through its pointer, and the query connects by itself without a call to
    // Connect.
    FSettings.DBDataSource = EncryptSettingsString(QStringLiteral("127.0.0.1:1"));
    TSQL_QueryPtr q = FCore.CreateQuery();
    try {
        FCore.sqlOpen(*q, QStringLiteral("SELECT 1"));
        FAIL() << "connected to nothing";
    } catch (const EDbError &e) {
        EXPECT_TRUE(e.IsConnectFailure());
        // Equal messages are merged into one, and no statement is added because the failure came
        // before any could run.
        EXPECT_FALSE(e.Message().contains(QLatin1Char('\n'))) << "one message, no statement: " << e.what();
        EXPECT_FALSE(e.Message().startsWith(QStringLiteral("1. ")));
    }
}

TEST_F(SqlCore, ValueReadersTakeOneRowAndAlwaysClose)
{
    ConnectAt(205);
    Exec(QStringLiteral("CREATE TABLE T (ID INT, DEL TINYINT, S VARCHAR(20))"));
    Exec(QStringLiteral("INSERT INTO T VALUES (1, 0, 'a:b'), (2, 1, NULL), (3, 0, 'c')"));
    TSQL_QueryPtr q = FCore.CreateQuery();
    // No matching row gives Null and is not an error.
    EXPECT_TRUE(FCore.sqlGetValue(*q, QStringLiteral("SELECT [ID] FROM [T] WHERE [ID] = 9")).IsNull());
    EXPECT_EQ(FCore
                  .sqlGetValue(*q, QStringLiteral("SELECT [ID] FROM [T] WHERE [S] = :S"),
                      {Param("S", ftWideString, Variant(QStringLiteral("a:b")))})
                  .ToInt32(),
        1);
    // Field indexes start at 0, so 1 picks S.
    EXPECT_EQ(FCore.sqlGetValueByFieldIndex(*q, QStringLiteral("SELECT [ID], [S] FROM [T] WHERE [ID] = 3"), 1),
        Variant(QStringLiteral("c")));
    try {
        FCore.sqlGetValue(*q, QStringLiteral("SELECT [ID] FROM [T]"));
        FAIL() << "three rows read as one";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The command returned more than one row."));
    }
    // The query is closed even when the reader throws, so q can be used again for the calls that
    // follow.
    EXPECT_FALSE(q->Active());
    EXPECT_TRUE(FCore.sqlCheckValue(*q, QStringLiteral("SELECT 1 FROM [T] WHERE [ID] = 2")));
    EXPECT_FALSE(FCore.sqlCheckValue(
        *q, QStringLiteral("SELECT 1 FROM [T] WHERE [ID] = :ID"), {Param("ID", ftInteger, Variant(qint32(9)))}));
    EXPECT_FALSE(q->Active());

    // A colon inside a literal is no parameter for the plain form.
    EXPECT_EQ(FCore.sqlExec(*q, QStringLiteral("UPDATE [T] SET [S] = 'x:y' WHERE [S] = 'a:b'")), 1);

    // With an empty name for the deletion column, row 2 is counted although its DEL is 1; the next
    // call names the column and gets 0. A null query is allowed here.
    EXPECT_EQ(
        FCore.sqlGetCountByID(nullptr, QStringLiteral("T"), QStringLiteral("ID"), QString(), QStringLiteral("ID"), 2),
        1);
    EXPECT_EQ(FCore.sqlGetCountByID(
                  q.get(), QStringLiteral("T"), QStringLiteral("ID"), QStringLiteral("DEL"), QStringLiteral("ID"), 2),
        0);
    // Table and column names become part of the statement and cannot be bound, so a name with a
    // closing bracket is refused. The count of three afterwards shows that the table was left
    // alone.
    EXPECT_THROW(FCore.sqlGetCountByID(q.get(), QStringLiteral("T]; DROP TABLE T; --"), QStringLiteral("ID"), {},
                     QStringLiteral("ID"), 1),
        Exception);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM T")), QStringList {"3"});
}

TEST_F(SqlCore, IterationVisitsRowsInOrderAndLeavesAFailingQueryOpen)
{
    ConnectAt(205);
    Exec(QStringLiteral("CREATE TABLE T (ID INT)"));
    Exec(QStringLiteral("INSERT INTO T VALUES (3), (1), (2)"));
    QList<int> seen;
    TSQL_Parameters p;
    p.SetSqlAndParameters(QStringLiteral("SELECT [ID] FROM [T] WHERE [ID] > :MIN ORDER BY [ID]"),
        {Param("MIN", ftInteger, Variant(qint32(1)))});
    // MIN is 1 and the comparison is strict, so row 1 is left out and the rows inserted as 3, 1, 2
    // arrive as 2, 3.
    FCore.sqlIterate(p, [&](TSQL_Query &AQuery) { seen << AQuery.Field(0).Value().ToInt32(); });
    EXPECT_EQ(seen, (QList<int> {2, 3}));

    TSQL_QueryPtr q = FCore.CreateQuery();
    EXPECT_THROW(FCore.sqlIterate(*q, QStringLiteral("SELECT [ID] FROM [T]"),
                     [](TSQL_Query &) { throw Exception(QStringLiteral("handler failed")); }),
        Exception);
    // Unlike the value readers, iteration does not close the query when the handler throws; that
    // is left to the owner of q.
    EXPECT_TRUE(q->Active());
}

TEST_F(SqlCore, ConnectingReadsTheSchemaVersionAndGivesTheDatabaseAnIdentity)
{
    // An empty password counts as settings that are not defined, so Connect refuses them with its
    // own message.
    FSettings.DBPassword.clear();
    try {
        FCore.Connect();
        FAIL() << "connected without a password";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
            QStringLiteral("Failed to connect to the database - the database connection settings are not defined"));
    }
    EXPECT_FALSE(FCore.IsConnectionEstablished());
    FSettings.DBPassword = EncryptSettingsString(Server().Password);

    // The GUID is stored empty, which makes Connect create one and write it both to the table and
    // to FSettings.
    CreateSettingsTable(205, QString());
    FCore.Connect();
    EXPECT_TRUE(FCore.IsConnectionEstablished());
    EXPECT_EQ(FCore.Pool().PoolMode(), TSQL_QueryPool::pmAll);
    const QStringList stored = QueryColumn(QStringLiteral("SELECT VALUE FROM Settings WHERE Name = 'DatabaseGUID'"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$")).match(stored[0]).hasMatch())
        << stored[0].toStdString();
    EXPECT_EQ(FSettings.DBGUID, stored[0]);

    // With 205 expected, 206 means that the application is too old, 190 that the database is, and
    // 205 that neither needs an upgrade.
    struct Case {
        int version;
        bool application, database;
    } cases[] = {{206, true, false}, {190, false, true}, {205, false, false}};
    for (const Case &c : cases) {
        Exec(QStringLiteral("UPDATE Settings SET VALUE = '%1' WHERE Name = 'Tables'").arg(c.version));
        FCore.Disconnect();
        // Disconnect resets the version and the pool mode, so the checks after Connect cannot pass
        // on values left from the previous case.
        EXPECT_EQ(FCore.TablesVersionDB(), 0);
        EXPECT_EQ(FCore.Pool().PoolMode(), TSQL_QueryPool::pmNone);
        FCore.Connect();
        EXPECT_EQ(FCore.TablesVersionDB(), c.version);
        EXPECT_EQ(FCore.NeedToUpgradeApplication(), c.application) << c.version;
        EXPECT_EQ(FCore.NeedToUpgradeDatabase(), c.database) << c.version;
    }
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT VALUE FROM Settings WHERE Name = 'DatabaseGUID'")), stored)
        << "an identity is given once";
    // The settings carry no TLS texts here, and both values are expected to be empty.
    EXPECT_EQ(FCore.GetEncryptionStatus(), QStringLiteral("SSL Version=\"\", SSL Cipher=\"\""));
}

TEST_F(SqlCore, ABrokenSettingsTableLeavesTheCoreDisconnected)
{
    CreateSettingsTable(205);
    // The server accepts the connection, but this value cannot be read as a yes or no. Connect
    // therefore fails after the connection itself has worked, and has to return the core and its
    // pool to the disconnected state.
    Exec(QStringLiteral("INSERT INTO Settings VALUES ('EnableClientPortal', 'perhaps')"));
    EXPECT_THROW(FCore.Connect(), Exception);
    EXPECT_FALSE(FCore.IsConnectionEstablished());
    EXPECT_EQ(FCore.Pool().PoolMode(), TSQL_QueryPool::pmNone);
}

} // namespace
