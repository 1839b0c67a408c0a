/*
 * Runs connections and queries against a live MySQL-compatible server, using the fixture's
 * database. It covers opening and closing, transactions and their observer, scripts, error
 * numbers, lost connections, time limits and use from several threads. The tests usually act
 * through one connection and check the result through another or through the fixture's helpers, so
 * that they see what the server really stored. Failures are provoked on purpose, and the tests
 * then check both the error raised and the state in which the connection is left.
 */
#include "platform/dataaccess/DbConnection.h"
#include "platform/dataaccess/DbQuery.h"
#include "platform/dataaccess/tests/DbTestSupport.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace bcv::test {
namespace {

class DbConnectionTest : public DataAccessDatabase
{
protected:
    // Returns the first field of the first row. The query lives only for this call, and opening it
    // also opens a connection that is still closed.
    static Variant Scalar(TDbConnection &connection, const QString &sql)
    {
        TDbQuery q(&connection);
        q.SetSql(sql);
        q.Open();
        return q.Field(0).Value();
    }

    // The table name goes into the statement as it stands, so pass plain names only.
    qint64 Count(TDbConnection &connection, const QString &table)
    {
        return Scalar(connection, QStringLiteral("SELECT COUNT(*) FROM ") + table).ToInt64();
    }
};

// Creating the object does not connect; the first query does. Connected() is therefore checked
// before and after it, and again after Close.
TEST_F(DbConnectionTest, ConnectsBySocketAndByTcp)
{
    struct Case {
        const char *name;
        TDbConnectParams params;
        bool tcp;
    } cases[] = {{"socket", SocketParams(), false}, {"tcp", TcpParams(), true}};
    for (const Case &c : cases) {
        TDbConnection connection(c.params);
        EXPECT_FALSE(connection.Connected());
        EXPECT_EQ(Scalar(connection, QStringLiteral("SELECT DATABASE()")).ToString(), DatabaseName()) << c.name;
        EXPECT_TRUE(connection.Connected());
        // The server's own process list tells how the session came in: a TCP client is listed with
        // address and port, a socket client as localhost.
        const QString host = Scalar(
            connection, QStringLiteral("SELECT HOST FROM information_schema.PROCESSLIST WHERE ID = CONNECTION_ID()"))
                                 .ToString();
        EXPECT_EQ(host.startsWith(QStringLiteral("127.0.0.1:")), c.tcp) << c.name << " " << qPrintable(host);
        connection.Close();
        EXPECT_FALSE(connection.Connected());
    }
}

TEST_F(DbConnectionTest, FailedConnectsAreConnectionLevelAndNeverShowThePassword)
{
    TDbConnectParams wrongPassword = TcpParams();
    // Holds a word that no driver or server message would use by itself, so finding it in an error
    // means that the password leaked.
    wrongPassword.Password = QStringLiteral("not-the-Secret-42");
    TDbConnectParams closedPort = TcpParams();
    closedPort.Port = 1;
    // No SQL Server runs here: this proves that the FreeTDS driver loads and reads the string.
    TDbConnectParams sqlServer = TcpParams();
    sqlServer.Provider = TDbProvider::SqlServer;
    // Nothing is expected to listen on port 1, so the attempt is refused at once instead of
    // waiting for a time-out.
    sqlServer.Port = 1;
    sqlServer.Password = QStringLiteral("not-the-Secret-42");
    struct Case {
        const char *name;
        TDbConnectParams params;
        // 1045 is the server's refusal of a login; 2002 and 2003 come from the client library when
        // it reaches no server.
        QList<int> natives; ///< empty: any, with an SQLSTATE of class 08
    } cases[] = {{"wrong password", wrongPassword, {1045}}, {"closed port", closedPort, {2002, 2003}},
        {"SQL Server", sqlServer, {}}};
    for (const Case &c : cases) {
        TDbConnection connection(c.params);
        try {
            connection.Open();
            ADD_FAILURE() << c.name << " connected";
        } catch (const EDbError &e) {
            EXPECT_TRUE(e.IsConnectFailure()) << c.name;
            EXPECT_TRUE(e.IsConnectionError()) << c.name;
            if (!c.natives.isEmpty())
                EXPECT_TRUE(c.natives.contains(e.NativeError())) << c.name << ": " << e.NativeError() << e.what();
            else
                EXPECT_TRUE(e.SqlState().startsWith(QStringLiteral("08"))) << c.name << ": " << e.what();
            EXPECT_FALSE(e.Message().contains(QStringLiteral("Secret"))) << e.what();
            // The MariaDB driver puts its own name and version in brackets before its messages;
            // DiagnosticError is to strip that.
            EXPECT_FALSE(e.Message().contains(QStringLiteral("ma-3"))) << "driver prefix kept: " << e.what();
        }
        EXPECT_FALSE(connection.Connected());
    }
}

TEST_F(DbConnectionTest, PasswordsWithConnectionStringCharactersConnect)
{
    const QString user = DatabaseName() + QStringLiteral("_u");
    // Has the characters that mean something in either connection string: braces, semicolon,
    // equals sign and both quotes.
    const QString password = QStringLiteral("p}w;d{=\"x'y");
    // The literal spells the same password with its apostrophe escaped by a backslash, so both
    // spellings must be changed together. The account is needed once per host, as the server
    // matches the socket login to localhost and the TCP login to 127.0.0.1.
    Exec(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY 'p}w;d{=\"x\\'y'").arg(user));
    Exec(QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY 'p}w;d{=\"x\\'y'").arg(user));
    // Accounts belong to the server and not to a database, so they have to be dropped separately.
    // The exception is caught because one that left the guard's destructor would end the process.
    const auto dropUser = qScopeGuard([&] {
        try {
            Exec(QStringLiteral("DROP USER '%1'@'localhost', '%1'@'127.0.0.1'").arg(user));
        } catch (const Exception &e) {
            ADD_FAILURE() << e.what();
        }
    });
    // Without a right on the database the server would refuse it as the default database of the
    // login.
    Exec(QStringLiteral("GRANT SELECT ON `%1`.* TO '%2'@'localhost', '%2'@'127.0.0.1'").arg(DatabaseName(), user));
    for (TDbConnectParams params : {SocketParams(), TcpParams()}) {
        params.User = user;
        params.Password = password;
        // Through the stored text form as well, which must quote what the ODBC form braces.
        TDbConnection connection(TDbConnectParams::FromConnectionString(params.ConnectionString()));
        // CURRENT_USER() answers as user@host; only the part before the "@" is compared.
        EXPECT_EQ(
            Scalar(connection, QStringLiteral("SELECT CURRENT_USER()")).ToString().section(QLatin1Char('@'), 0, 0),
            user);
    }
}

// Ends a transaction in five ways; each must produce one call with true at the start and one with
// false at the end.
TEST_F(DbConnectionTest, TheTransactionObserverHearsEveryWayATransactionEnds)
{
    struct Case {
        const char *name;
        std::function<void(TDbConnection &)> end; ///< empty: the connection is destroyed
    } cases[] = {
        {"commit", [](TDbConnection &c) { c.Commit(); }},
        {"rollback", [](TDbConnection &c) { c.Rollback(); }},
        {"close", [](TDbConnection &c) { c.Close(); }},
        {"lost connection",
            [this](TDbConnection &c) {
                // The number has to be read on the connection itself while it still works.
                KillConnection(Scalar(c, QStringLiteral("SELECT CONNECTION_ID()")).ToInt64());
                // The client does not notice the kill by itself; the next statement fails, and
                // that failure ends the transaction.
                EXPECT_THROW(c.ExecSql(QStringLiteral("SELECT 1")), EDbError);
            }},
        {"destruction", {}},
    };
    for (const Case &c : cases) {
        // Declared before the connection and thus destroyed after it, because the observer may
        // still write here while the connection is being destroyed.
        std::vector<std::pair<TDbConnection *, bool>> heard;
        auto connection = std::make_unique<TDbConnection>(SocketParams());
        // Kept separately, as the pointer is empty after the destruction case but the address is
        // still compared.
        TDbConnection *address = connection.get();
        connection->SetTransactionObserver(
            [&](TDbConnection &AConnection, bool AActive) { heard.emplace_back(&AConnection, AActive); });
        connection->StartTransaction();
        EXPECT_EQ(heard, (std::vector<std::pair<TDbConnection *, bool>> {{address, true}})) << c.name;
        if (c.end)
            c.end(*connection);
        else
            connection.reset();
        EXPECT_EQ(heard, (std::vector<std::pair<TDbConnection *, bool>> {{address, true}, {address, false}})) << c.name;
        // Only explicit transactions are told of, each end once.
        if (connection) {
            // Neither call has a transaction left to end, so both must pass without an error and
            // without telling the observer again.
            connection->Rollback();
            connection->Close();
        }
        EXPECT_EQ(heard.size(), 2u) << c.name;
    }
}

TEST_F(DbConnectionTest, TransactionsCommitAndRollBack)
{
    // Needs an engine with transactions; without one the rollback below would leave the row in
    // place.
    Exec(QStringLiteral("CREATE TABLE T (ID BIGINT PRIMARY KEY) ENGINE=InnoDB"));
    TDbConnection writer(SocketParams()), reader(SocketParams());
    writer.SetIsolationLevel(ilRepeatableRead);
    EXPECT_FALSE(writer.InTransaction());
    // In auto-commit mode a Commit without a started transaction is an error, not a silent
    // success.
    EXPECT_THROW(writer.Commit(), EDbError);

    writer.StartTransaction();
    EXPECT_TRUE(writer.InTransaction());
    EXPECT_THROW(writer.StartTransaction(), EDbError);
    writer.ExecSql(QStringLiteral("INSERT INTO T VALUES (1)"));
    // The second connection must not see the row before it is committed.
    EXPECT_EQ(Count(reader, QStringLiteral("T")), 0);
    writer.Rollback();
    EXPECT_FALSE(writer.InTransaction());
    EXPECT_EQ(Count(writer, QStringLiteral("T")), 0);

    writer.StartTransaction();
    writer.ExecSql(QStringLiteral("INSERT INTO T VALUES (2)"));
    writer.Commit();
    EXPECT_EQ(Count(reader, QStringLiteral("T")), 1);
    // Auto-commit is back on after the transaction.
    writer.ExecSql(QStringLiteral("INSERT INTO T VALUES (3)"));
    // The next count opens the reader again, so it reads through a new session and finds rows 2
    // and 3.
    reader.Close();
    EXPECT_EQ(Count(reader, QStringLiteral("T")), 2);

    // Without auto-commit statements wait for Commit, and closing drops them.
    writer.SetAutoCommit(false);
    EXPECT_TRUE(writer.InTransaction());
    writer.ExecSql(QStringLiteral("INSERT INTO T VALUES (4)"));
    writer.Close();
    // Opens the closed connection again. Commit is accepted afterwards without StartTransaction,
    // which shows that auto-commit remained off across the close.
    writer.ExecSql(QStringLiteral("INSERT INTO T VALUES (5)"));
    writer.Commit();
    writer.SetAutoCommit(true);
    // Row 1 was rolled back and row 4 was lost with the close.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT ID FROM T ORDER BY ID")), (QStringList {"2", "3", "5"}));
}

TEST_F(DbConnectionTest, ScriptsRunTriggerBodiesAndDelimiterBlocks)
{
    TDbConnection connection(SocketParams());
    // Mixes the forms a script may take: a trigger under its own delimiter, one under the plain
    // semicolon that is held together by its BEGIN and END, and a procedure with END IF inside.
    // The last two inserts depend on all of them.
    connection.ExecScript(QStringLiteral(
        "CREATE TABLE A (ID BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, NAME VARCHAR(20), LOGID BIGINT NULL);\n"
        "CREATE TABLE L (LOGID BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, KIND INT, ENTITY BIGINT NULL);\n"
        "DROP TRIGGER IF EXISTS `TG_A_BEFORE_INSERT`;\n"
        "DELIMITER $$\n"
        "CREATE TRIGGER TG_A_BEFORE_INSERT BEFORE INSERT ON A FOR EACH ROW BEGIN   INSERT INTO L (KIND) VALUES(1);   "
        "SET NEW.LOGID = LAST_INSERT_ID(); END $$\n"
        "DELIMITER ;\n"
        "CREATE TRIGGER TG_A_AFTER_INSERT AFTER INSERT ON A FOR EACH ROW BEGIN\n"
        "  UPDATE L SET ENTITY = NEW.ID WHERE LOGID = NEW.LOGID;\n"
        "END;\n"
        "DELIMITER $$\n"
        "DROP PROCEDURE IF EXISTS TT_TEMP_IF_THEN_PROC $$\n"
        "CREATE PROCEDURE TT_TEMP_IF_THEN_PROC()\n"
        "BEGIN\n"
        "IF NOT EXISTS(SELECT NULL FROM INFORMATION_SCHEMA.COLUMNS WHERE (TABLE_SCHEMA = DATABASE()) AND "
        "(TABLE_NAME='A') AND (COLUMN_NAME='NOTE')) THEN\n"
        "ALTER TABLE `A` ADD COLUMN `NOTE` varchar(10) NULL;\n"
        "END IF;\n"
        "END $$\n"
        "CALL TT_TEMP_IF_THEN_PROC() $$\n"
        "DROP PROCEDURE TT_TEMP_IF_THEN_PROC $$\n"
        "DELIMITER ;\n"
        "INSERT INTO A (NAME, NOTE) VALUES ('one; two', 'n');\n"
        "INSERT INTO A (NAME) VALUES ('three');"));
    // The first trigger writes the log row with KIND 1, the second adds the new ID to it. "1:1"
    // and "1:2" therefore need both bodies to have arrived whole.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT(KIND, ':', ENTITY) FROM L ORDER BY LOGID")),
        (QStringList {"1:1", "1:2"}));
    // The NOTE column exists only if the procedure was created and called, and the semicolon in
    // the text must not have split the insert.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT NAME FROM A WHERE NOTE = 'n'")), QStringList {"one; two"});

    try {
        connection.ExecScript(QStringLiteral("INSERT INTO A (NAME) VALUES ('four');\nINSERT INTO Missing VALUES (1);\n"
                                             "INSERT INTO A (NAME) VALUES ('five');"));
        FAIL() << "the script ran through a failing statement";
    } catch (const EDbError &e) {
        // The error carries the one failing statement, trimmed and without its terminator, not the
        // whole script.
        EXPECT_EQ(e.Statement(), QStringLiteral("INSERT INTO Missing VALUES (1)"));
        EXPECT_EQ(e.NativeError(), 1146);
    }
    // The first script used IDs 1 and 2. The statement before the failure stays in force, and the
    // one after it was not run.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT NAME FROM A WHERE ID > 2")), QStringList {"four"});
}

// Errors of single statements must leave the connection usable, so all cases run on the same one.
TEST_F(DbConnectionTest, StatementFailuresCarryNativeNumbersAndKeepTheConnection)
{
    Exec(QStringLiteral("CREATE TABLE T (ID BIGINT PRIMARY KEY, V INT) ENGINE=InnoDB; INSERT INTO T VALUES (1, 0)"));
    TDbConnection connection(SocketParams());
    struct Case {
        QString sql;
        int native;
        const char *state;
    } cases[] = {
        {"INSERT INTO T VALUES (1, 1)", 1062, "23000"},
        {"SELEKT 1", 1064, "42000"},
        {"SELECT * FROM Nowhere", 1146, "42S02"},
        {"SELECT Nothing FROM T", 1054, "42S22"},
    };
    for (const Case &c : cases) {
        try {
            connection.ExecSql(c.sql);
            ADD_FAILURE() << "ran: " << qPrintable(c.sql);
        } catch (const EDbError &e) {
            EXPECT_EQ(e.NativeError(), c.native) << e.what();
            EXPECT_EQ(e.SqlState(), QLatin1String(c.state)) << e.what();
            EXPECT_FALSE(e.IsConnectionError()) << e.what();
            // A bracket at the start would be a driver prefix left in the message.
            EXPECT_FALSE(e.Message().startsWith(QLatin1Char('['))) << e.what();
        }
        EXPECT_FALSE(connection.IsBroken());
    }

    // A lock wait time-out, the kind of failure a caller retries.
    TDbConnection holder(SocketParams());
    // Leaves the update uncommitted, so the lock on row 1 is held until the rollback below.
    holder.StartTransaction();
    holder.ExecSql(QStringLiteral("UPDATE T SET V = 1 WHERE ID = 1"));
    // The server's default wait is far longer; one second keeps the test short, and the setting
    // applies to this session alone.
    connection.ExecSql(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    try {
        connection.ExecSql(QStringLiteral("UPDATE T SET V = 2 WHERE ID = 1"));
        ADD_FAILURE() << "no lock wait time-out";
    } catch (const EDbError &e) {
        EXPECT_EQ(e.NativeError(), 1205) << e.what();
        EXPECT_FALSE(e.IsConnectionError());
    }
    // Frees the row. The same update then succeeds on the connection that had timed out, which
    // shows that a retry needs no reconnect.
    holder.Rollback();
    EXPECT_EQ(connection.ExecSql(QStringLiteral("UPDATE T SET V = 2 WHERE ID = 1")), 1);
}

TEST_F(DbConnectionTest, AKilledConnectionIsReportedAsConnectionLevelAndStaysDownUntilReopened)
{
    Exec(QStringLiteral("CREATE TABLE T (ID BIGINT PRIMARY KEY)"));
    TDbConnection victim(SocketParams());
    TDbQuery insert(&victim);
    insert.SetSql(QStringLiteral("INSERT INTO T VALUES (:ID)"));
    insert.ParamByName(QStringLiteral("ID")).Value = qint64(1);
    // Prepared before the kill, so that the test also covers a statement handle that dies with its
    // connection.
    insert.Prepare();
    insert.Execute();
    // Row 1 was inserted before this and is already committed, so it outlives the lost
    // transaction.
    victim.StartTransaction();
    const qint64 id = Scalar(victim, QStringLiteral("SELECT CONNECTION_ID()")).ToInt64();
    KillConnection(id);

    insert.ParamByName(QStringLiteral("ID")).Value = qint64(2);
    try {
        insert.Execute();
        FAIL() << "ran on a killed connection";
    } catch (const EDbError &e) {
        EXPECT_TRUE(e.IsConnectionError()) << e.NativeError() << " " << qPrintable(e.SqlState()) << " " << e.what();
        // A lost connection is told apart from one that could not be opened.
        EXPECT_FALSE(e.IsConnectFailure());
    }
    EXPECT_TRUE(victim.IsBroken());
    EXPECT_FALSE(victim.Connected());
    // Tearing the connection down frees the statements of its queries, so the query must not take
    // itself for prepared.
    EXPECT_FALSE(insert.Prepared());
    EXPECT_FALSE(victim.InTransaction());
    // The lost transaction is not continued in auto-commit: nothing runs until the connection is reopened.
    try {
        insert.Execute();
        FAIL() << "a broken connection reconnected by itself";
    } catch (const EDbError &e) {
        EXPECT_TRUE(e.IsConnectionError());
    }
    // The server has already dropped the transaction, so there is nothing to undo and Rollback
    // passes. Commit has to fail, or the caller would believe the lost work was saved.
    EXPECT_NO_THROW(victim.Rollback());
    EXPECT_THROW(victim.Commit(), EDbError);

    // An explicit Open is what clears the broken state; the new session has another number.
    victim.Open();
    EXPECT_FALSE(victim.IsBroken());
    EXPECT_NE(Scalar(victim, QStringLiteral("SELECT CONNECTION_ID()")).ToInt64(), id);
    // The query kept its text and the value 2, and prepares itself again on the new session.
    EXPECT_EQ(insert.Execute(), 1);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT ID FROM T ORDER BY ID")), (QStringList {"1", "2"}));
}

TEST_F(DbConnectionTest, StatementTimeLimitsApplyToTheirQueryOnly)
{
    TDbConnection connection(SocketParams());
    TDbQuery slow(&connection);
    // One second against a sleep of three, so the limit is what ends the statement.
    slow.SetCommandTimeout(1);
    slow.SetSql(QStringLiteral("SELECT SLEEP(3)"));
    try {
        slow.Open();
        FAIL() << "no time limit";
    } catch (const EDbError &e) {
        // The server's number for a statement stopped by max_statement_time; it concerns the
        // statement and not the connection.
        EXPECT_EQ(e.NativeError(), 1969) << e.what();
        EXPECT_FALSE(e.IsConnectionError());
    }
    // Statements without a limit on the same session are not cut off by the query's limit.
    EXPECT_EQ(connection.ExecSql(QStringLiteral("DO SLEEP(1.5)")), 0);
    // On MySQL the limit is a session variable, so it has to be reset before a query without one.
    // The 1.5 seconds exceed the earlier limit and would be cut off if it were still in force.
    TDbQuery unlimited(&connection);
    unlimited.SetSql(QStringLiteral("SELECT SLEEP(1.5)"));
    unlimited.Open();
    // SLEEP answers 0 when it ran to its end and 1 when it was interrupted.
    EXPECT_EQ(unlimited.Field(0).Value().ToInt64(), 0);
}

TEST_F(DbConnectionTest, AnyThreadMayUseAConnectionOneAtATime)
{
    Exec(QStringLiteral("CREATE TABLE T (ID BIGINT PRIMARY KEY)"));
    TDbConnection shared(SocketParams());
    TDbQuery insert(&shared);
    insert.SetSql(QStringLiteral("INSERT INTO T VALUES (:ID)"));
    for (qint64 id = 1; id <= 3; ++id) {
        // Takes id and the query by reference, which holds because the thread is joined within the
        // same turn. The query moves from thread to thread but is never used by two at once.
        std::thread worker([&] {
            insert.ParamByName(QStringLiteral("ID")).Value = id;
            insert.Execute();
        });
        worker.join();
    }
    // Connections of their own on parallel threads.
    std::vector<std::thread> workers;
    // Counted by several threads at the same time, hence atomic.
    std::atomic<int> failures {0};
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            // An exception that left the thread function would end the whole process, so it is
            // turned into a test failure here.
            try {
                TDbConnection own(SocketParams());
                TDbQuery q(&own);
                q.SetSql(QStringLiteral("INSERT INTO T VALUES (:ID)"));
                for (int i = 0; i < 25; ++i) {
                    // Gives each thread its own range, 100 to 124, 200 to 224 and so on, which
                    // meets neither the other threads' keys nor rows 1 to 3.
                    q.ParamByName(QStringLiteral("ID")).Value = qint64(100 + t * 100 + i);
                    q.Execute();
                }
            } catch (const EDbError &e) {
                ADD_FAILURE() << e.what();
                ++failures;
            }
        });
    // All threads must be joined before the count is read and before the vector is destroyed.
    for (auto &w : workers)
        w.join();
    EXPECT_EQ(failures, 0);
    // Three rows from the shared connection plus four threads with 25 rows each.
    EXPECT_EQ(Count(shared, QStringLiteral("T")), 103);
}

} // namespace
} // namespace bcv::test
