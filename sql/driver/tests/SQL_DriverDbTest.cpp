// The driver against the throwaway MariaDB: pooled connections across threads, lost connections,
// statement lists with transactions and trigger bodies, stored procedures and the live dialect.
#include "sql/driver/tests/DriverTestSupport.h"

#include <QSet>
#include <gmock/gmock.h>
#include <thread>

using namespace bcv;
using namespace bcv::test;

namespace {

// Runs TSQL_Core and TSQL_Driver on a live server, with each test building its own core or driver
// on the fixture's settings. A TSQL_QueryPtr gives its query back when it goes out of scope, so
// the blocks and resets in the tests decide when a connection is idle. ConnectionId tells which
// server connection a query sits on, and QueryColumn reads back what the statements left in the
// tables. Tests about sharing call Pool().Init before they take a query, because queries made
// without a mode are not pooled.
class SqlDriverDb : public DriverDatabase
{
};

TEST_F(SqlDriverDb, MySqlConnectionsAreSharedAcrossThreadsThroughThePool)
{
    TSQL_Core core(&FSettings, 205);
    core.Pool().Init(sdtMySql);
    qint64 id = 0;
    {
        TSQL_QueryPtr q = core.CreateQuery();
        id = ConnectionId(core, *q);
    }
    qint64 fromThread = 0, secondAtOnce = 0;
    std::thread([&] {
        TSQL_QueryPtr q = core.CreateQuery();
        fromThread = ConnectionId(core, *q);
        // The first query is still held here, so the pool has nothing idle and must open a second
        // connection.
        TSQL_QueryPtr other = core.CreateQuery();
        secondAtOnce = ConnectionId(core, *other);
    }).join();
    EXPECT_EQ(fromThread, id) << "the idle connection was reused on another thread";
    EXPECT_NE(secondAtOnce, id) << "a connection in use is never handed out twice";
    // Both queries of the thread went back when its function ended: the reused one and the new one
    // make two.
    EXPECT_EQ(core.Pool().GetCount(), 2);
}

// The forms of sqlExec and sqlGetValue without a query argument must find the connection on which
// the calling thread has its transaction open. The server itself writes CONNECTION_ID() into each
// row, so a statement that strayed to another connection can be told from the stored data.
TEST_F(SqlDriverDb, EachThreadsTransactionKeepsEveryStatementOfThatThreadOnItsOwnConnection)
{
    // Each transaction writes one row on its own query and one through the forms that take a query
    // from the pool, and counts its rows through them as well; odd transactions are rolled back.
    Exec(QStringLiteral("CREATE TABLE T_TX (THREAD INT NOT NULL, N INT NOT NULL, PART CHAR(1) NOT NULL, "
                        "CONN BIGINT NOT NULL, PRIMARY KEY (THREAD, N, PART)) ENGINE=InnoDB"));
    constexpr int kThreads = 2;
    constexpr int kTransactions = 1000;
    TSQL_Core core(&FSettings, 205);
    core.Pool().Init(sdtMySql);
    // All elements exist before the threads start and each thread writes to its own, so no lock is
    // needed and nothing is reallocated under them.
    std::vector<std::vector<qint64>> connections(kThreads, std::vector<qint64>(kTransactions, 0));
    std::vector<int> counted(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // An exception that leaves a thread's function ends the whole process, so it is turned
            // into a test failure here.
            try {
                for (int n = 0; n < kTransactions; ++n) {
                    const QString row = QStringLiteral("%1, %2").arg(t).arg(n);
                    TSQL_QueryPtr query = core.CreateQuery();
                    TDbConnection &connection = *query->Connection();
                    connection.StartTransaction();
                    // Noted inside the transaction and compared after the run with the CONN value
                    // of the stored rows.
                    connections[size_t(t)][size_t(n)] = ConnectionId(core, *query);
                    core.sqlExec(
                        *query, QStringLiteral("INSERT INTO [T_TX] VALUES (%1, 'a', CONNECTION_ID())").arg(row));
                    core.sqlExec(QStringLiteral("INSERT INTO [T_TX] VALUES (%1, 'b', CONNECTION_ID())").arg(row));
                    // The two rows are not committed yet, so they are visible just to their own
                    // transaction. Run on another connection, this count would give 0 instead of
                    // 2.
                    if (core.sqlGetValue(QStringLiteral("SELECT COUNT(*) FROM [T_TX] WHERE [THREAD]=%1 AND [N]=%2")
                                             .arg(t)
                                             .arg(n))
                            .ToInt64()
                        == 2)
                        ++counted[size_t(t)];
                    // Transactions 0, 2, 4 and so on are kept; 1, 3, 5 and so on must leave no row
                    // behind.
                    if (n % 2 == 0)
                        connection.Commit();
                    else
                        connection.Rollback();
                }
            } catch (const Exception &e) {
                ADD_FAILURE() << "thread " << t << ": " << e.Message().toStdString();
            }
        });
    }
    // The counters and connection numbers are read without a lock below, so both threads must have
    // finished.
    for (std::thread &thread : threads)
        thread.join();

    EXPECT_EQ(counted, std::vector<int>(kThreads, kTransactions)) << "each transaction saw its own rows";
    QStringList expected;
    // Builds the same text that CONCAT_WS returns below, such as "0 2 a 57" for thread 0,
    // transaction 2, part a on connection 57. Two threads with 500 committed transactions of two
    // rows give 2000 entries.
    for (int t = 0; t < kThreads; ++t)
        for (int n = 0; n < kTransactions; n += 2)
            for (const char *part : {"a", "b"})
                expected << QStringLiteral("%1 %2 %3 %4")
                                .arg(t)
                                .arg(n)
                                .arg(QLatin1String(part))
                                .arg(connections[size_t(t)][size_t(n)]);
    const QStringList stored = QueryColumn(QStringLiteral("SELECT CONCAT_WS(' ', THREAD, N, PART, CONN) FROM T_TX"));
    // Committed rows once each (the key forbids a second), rolled-back rows not at all, and every
    // statement on its own transaction's connection.
    const QSet<QString> storedSet(stored.begin(), stored.end());
    const QSet<QString> expectedSet(expected.begin(), expected.end());
    // The sets below make the order of the rows irrelevant but would hide repeats, so the sizes of
    // the lists are compared as well.
    EXPECT_EQ(stored.size(), expected.size());
    // At most five entries are shown, to keep a failure message readable when thousands of rows
    // differ.
    const QStringList missing = QStringList((expectedSet - storedSet).values()).mid(0, 5);
    const QStringList unexpected = QStringList((storedSet - expectedSet).values()).mid(0, 5);
    EXPECT_TRUE(missing.isEmpty()) << "missing: " << missing.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(unexpected.isEmpty()) << "not expected: " << unexpected.join(QStringLiteral(", ")).toStdString();
}

TEST_F(SqlDriverDb, ALostConnectionIsNotPooledAgain)
{
    TSQL_Core core(&FSettings, 205);
    core.Pool().Init(sdtMySql);
    TSQL_QueryPtr q = core.CreateQuery();
    KillConnection(ConnectionId(core, *q));
    q->SetSql(QStringLiteral("SELECT 1"));
    // The client learns of the killed connection when it next uses it, so a statement has to fail
    // before IsBroken can be true.
    EXPECT_THROW(q->Open(), EDbError);
    ASSERT_TRUE(q->Connection()->IsBroken());
    // Giving the query back must drop it. If it were pooled, the next caller would be handed a
    // dead connection.
    q.reset();
    EXPECT_EQ(core.Pool().GetCount(), 0);
}

TEST_F(SqlDriverDb, StatementListsCommitOrRollBackAsOne)
{
    Exec(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, S VARCHAR(20))"));
    TSQL_Driver driver(&FSettings);
    // The first INSERT has no terminator of its own; the ";" in the next element ends it. The
    // first flag asks for one transaction around the list, as the call with false further down
    // shows.
    driver.ExecuteStatements({QStringLiteral("INSERT INTO [T] VALUES (1, 'a')"), QStringLiteral(";"),
                                 QStringLiteral("INSERT INTO [T] VALUES (2, 'b');")},
        true, false, false);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT ID FROM T ORDER BY ID")), (QStringList {"1", "2"}));

    // The failing statement is passed as [T] but reported with backticks: the error message
    // carries the text in the form sent to the server.
    const QString failing = QStringLiteral("INSERT INTO `T` VALUES (1, 'duplicate')");
    try {
        // Row 3 is valid and goes in first, so its absence afterwards proves the rollback.
        driver.ExecuteStatements({QStringLiteral("INSERT INTO [T] VALUES (3, 'c');"),
                                     QStringLiteral("INSERT INTO [T] VALUES (1, 'duplicate')")},
            true, false, false);
        FAIL() << "a duplicate key went through";
    } catch (const EDbError &e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("\r\n\r\n") + failing)) << e.what();
        EXPECT_THAT(e.what(), testing::HasSubstr("Duplicate entry"));
    }
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT ID FROM T ORDER BY ID")), (QStringList {"1", "2"}))
        << "the first statement was rolled back with the failing one";

    // Without the transaction each statement stands: the first is kept.
    EXPECT_THROW(
        driver.ExecuteStatements({QStringLiteral("INSERT INTO [T] VALUES (3, 'c');"), failing}, false, false, false),
        EDbError);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT ID FROM T ORDER BY ID")), (QStringList {"1", "2", "3"}));

    // An empty list and an empty statement are accepted and do nothing.
    EXPECT_NO_THROW(driver.ExecuteStatements({}, true, false, false));
    EXPECT_NO_THROW(driver.ExecuteStatement(QString(), true, false, false));
}

TEST_F(SqlDriverDb, ScriptsKeepTriggerBodiesWhole)
{
    TSQL_Driver driver(&FSettings);
    // The script comes one line per element, and the semicolons inside BEGIN and END must not end
    // the CREATE TRIGGER statement. Inserting ID 4 into A then fires both inner statements and
    // leaves 4 and 40 in L. MySQL commits implicitly at each CREATE, so the transaction flag could
    // not undo the tables or the trigger.
    driver.ExecuteStatements(
        {
            QStringLiteral("CREATE TABLE [A] ([ID] INT PRIMARY KEY, [N] INT);"),
            QStringLiteral("CREATE TABLE [L] ([ID] INT);"),
            QStringLiteral("CREATE TRIGGER [A_INS] AFTER INSERT ON [A] FOR EACH ROW"),
            QStringLiteral("BEGIN"),
            QStringLiteral("  INSERT INTO [L] VALUES (NEW.[ID]);"),
            QStringLiteral("  INSERT INTO [L] VALUES (NEW.[ID] * 10);"),
            QStringLiteral("END;"),
            QStringLiteral("INSERT INTO [A] VALUES (4, 0);"),
        },
        true, false, false);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT ID FROM L ORDER BY ID")), (QStringList {"4", "40"}));
}

TEST_F(SqlDriverDb, StoredProceduresRunOnTheirOwnConnection)
{
    Exec(QStringLiteral("CREATE PROCEDURE ADD_ONE(IN X INT, OUT Y INT) BEGIN SET Y = X + 1; END"));
    TSQL_Driver driver(&FSettings);
    std::unique_ptr<TSQL_StoredProc> proc = driver.CreateStoredProc();
    // The procedure object owns the connection it was made with, so nothing else has to free it.
    EXPECT_TRUE(proc->AutoFreeConnection());
    proc->SetStoredProcName(QStringLiteral("ADD_ONE"));
    // Must come before ParamByName: the test adds no parameters itself, so X and Y exist only once
    // this call has set them up.
    proc->PrepareParams();
    proc->ParamByName(QStringLiteral("X")).Value = qint32(41);
    proc->ExecProc();
    EXPECT_EQ(proc->ParamByName(QStringLiteral("Y")).Value.ToInt32(), 42);
}

TEST_F(SqlDriverDb, TheRewrittenDialectRunsOnMySql)
{
    Exec(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, D DATETIME, S VARCHAR(20))"));
    // Row 4 alone lies in the future, so a comparison with the present time finds 5 of the 6 rows.
    Exec(QStringLiteral("INSERT INTO T VALUES (1,'2000-01-01',''),(2,'2000-01-01',''),(3,'2000-01-01',''),"
                        "(4,'2099-01-01',''),(5,'2000-01-01',''),(6,'2000-01-01','')"));
    TSQL_Core core(&FSettings, 205);
    TSQL_QueryPtr q = core.CreateQuery();
    QStringList ids;
    // The TOP 5 is sent as LIMIT 5 after the ORDER BY, so the descending list stops at 2 and
    // leaves out ID 1.
    core.sqlIterate(*q, QStringLiteral("SELECT TOP 5 * FROM [T] ORDER BY [ID] DESC"),
        [&](TSQL_Query &AQuery) { ids << AQuery.FieldByName(QStringLiteral("ID")).Value().ToString(); });
    EXPECT_EQ(ids, (QStringList {"6", "5", "4", "3", "2"}));
    EXPECT_THROW(core.sqlOpen(*q, QStringLiteral(" SELECT TOP 5 * FROM [T]")), EDbError) << "TOP kept: no MySQL";

    EXPECT_EQ(core.sqlGetValue(*q, QStringLiteral("SELECT COUNT(*) FROM [T] WHERE [D] < getdate()")).ToInt64(), 5);
    // Without a blank before it getdate() is not rewritten, and MySQL has no function of that
    // name.
    EXPECT_THROW(core.sqlGetValue(*q, QStringLiteral("SELECT COUNT(*) FROM [T] WHERE [D]<getdate()")), EDbError);

    core.sqlExec(*q, QStringLiteral("UPDATE [T] SET [S] = '[x]' WHERE [ID] = 1"));
    // The bracket rewrite does not spare string literals, so the text '[x]' reaches the table with
    // backticks. Values that contain brackets change when written into the statement text.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT S FROM T WHERE ID = 1")), QStringList {"`x`"});
}

} // namespace
