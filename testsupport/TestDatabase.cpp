/*
 * Gives each database test a database of its own and removes it afterwards. SetUp finds the server
 * in the environment, picks a name and creates the database; TearDown drops it. Exec and
 * QueryColumn open a new connection on each call, so session variables and temporary tables do not
 * last from one call to the next.
 */
#include "testsupport/TestDatabase.h"

#include "foundation/core/Exception.h"
#include "testsupport/TestDatabaseRows.h"
#include "testsupport/TestEnvironment.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

namespace bcv::test {

namespace {

// The process ID separates parallel runs, the counter separates tests of one process, and six
// random hex digits separate runs that reuse an ID, as in bcvt_4711_0_00a3ff. DropTestDatabase
// refuses names with other characters than these.
QString UniqueDatabaseName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("bcvt_%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddOrdered(1))
        .arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

} // namespace

std::optional<TestServer> TestServer::FromEnvironment()
{
    TestServer s;
    s.Socket = EnvText("BCV_TEST_DB_SOCKET");
    s.Host = EnvText("BCV_TEST_DB_HOST");
    s.Port = EnvText("BCV_TEST_DB_PORT").toInt();
    s.User = EnvText("BCV_TEST_DB_USER");
    s.Password = EnvText("BCV_TEST_DB_PASSWORD");
    // A socket is enough by itself; otherwise host and port are both needed. A port that is not a
    // number reads as 0 and counts as missing.
    if (s.Socket.isEmpty() && (s.Host.isEmpty() || s.Port == 0))
        return std::nullopt;
    if (s.Host.isEmpty())
        s.Host = QStringLiteral("127.0.0.1");
    return s;
}

void TestDatabase::SetUp()
{
    const auto server = TestServer::FromEnvironment();
    if (!server) {
        if (RunningInCI())
            FAIL() << "No test database server: run the tests through `./bcv test`";
        GTEST_SKIP() << "No test database server (run through `./bcv test`)";
    }
    FServer = *server;
    // Stored before the CREATE, so TearDown also cleans up after a failed one; until then the
    // empty name tells it that there is nothing to drop.
    FDatabaseName = UniqueDatabaseName();
    TestConnection(FServer, QString())
        .Exec(
            QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(FDatabaseName));
}

void TestDatabase::TearDown()
{
    if (FDatabaseName.isEmpty())
        return;
    try {
        DropTestDatabase(FServer, FDatabaseName);
    } catch (const Exception &e) {
        ADD_FAILURE() << e.what();
    }
    FDatabaseName.clear();
}

void TestDatabase::Exec(const QString &sql) const
{
    TestConnection(FServer, FDatabaseName).Exec(sql);
}

QStringList TestDatabase::QueryColumn(const QString &sql) const
{
    QStringList out;
    for (const TestRow &row : TestConnection(FServer, FDatabaseName).QueryRows(sql))
        out << (row.empty() ? QString() : row.front().value_or(QString()));
    return out;
}

void TestDatabase::KillConnection(qint64 connectionId) const
{
    Exec(QStringLiteral("KILL %1").arg(connectionId));
    const QString alive
        = QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(connectionId);
    QElapsedTimer timer;
    timer.start();
    // Each poll uses a new connection with its own ID, so the query cannot count itself.
    while (QueryColumn(alive) != QStringList {QStringLiteral("0")}) {
        if (timer.elapsed() > 10000)
            throw Exception(QStringLiteral("Connection %1 was killed but did not end").arg(connectionId));
        QThread::msleep(2);
    }
}

} // namespace bcv::test
