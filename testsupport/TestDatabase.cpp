#include "testsupport/TestDatabase.h"

#include "foundation/core/Exception.h"
#include "testsupport/TestEnvironment.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <mysql.h>

#include <memory>

namespace bcv::test {

namespace {

struct MysqlCloser {
    void operator()(MYSQL *m) const { mysql_close(m); }
};
using MysqlHandle = std::unique_ptr<MYSQL, MysqlCloser>;

MysqlHandle Connect(const TestServer &server, const QString &database)
{
    MysqlHandle handle(mysql_init(nullptr));
    if (!handle)
        throw Exception(QStringLiteral("Out of memory creating a MariaDB client handle"));
    const QByteArray host = server.Socket.isEmpty() ? server.Host.toUtf8() : QByteArrayLiteral("localhost");
    const QByteArray user = server.User.toUtf8(), password = server.Password.toUtf8();
    const QByteArray socket = server.Socket.toUtf8(), db = database.toUtf8();
    mysql_options(handle.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(handle.get(), host.constData(), user.constData(), password.constData(),
            db.isEmpty() ? nullptr : db.constData(), static_cast<unsigned>(server.Port),
            socket.isEmpty() ? nullptr : socket.constData(), CLIENT_MULTI_STATEMENTS))
        throw Exception(QStringLiteral("Cannot connect to the test database server: %1")
                            .arg(QString::fromUtf8(mysql_error(handle.get()))));
    return handle;
}

void RunStatement(MYSQL *m, const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(m, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        throw Exception(QStringLiteral("Test statement failed: %1\n%2").arg(QString::fromUtf8(mysql_error(m)), sql));
    // Drain every result of a multi-statement text so the connection stays usable.
    do {
        if (MYSQL_RES *res = mysql_store_result(m))
            mysql_free_result(res);
    } while (mysql_next_result(m) == 0);
    if (mysql_errno(m) != 0)
        throw Exception(QStringLiteral("Test statement failed: %1\n%2").arg(QString::fromUtf8(mysql_error(m)), sql));
}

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
    FDatabaseName = UniqueDatabaseName();
    auto m = Connect(FServer, QString());
    RunStatement(m.get(),
        QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(FDatabaseName));
}

void TestDatabase::TearDown()
{
    if (FDatabaseName.isEmpty())
        return;
    try {
        auto m = Connect(FServer, QString());
        RunStatement(m.get(), QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(FDatabaseName));
    } catch (const Exception &e) {
        ADD_FAILURE() << e.what();
    }
    FDatabaseName.clear();
}

void TestDatabase::Exec(const QString &sql) const
{
    auto m = Connect(FServer, FDatabaseName);
    RunStatement(m.get(), sql);
}

QStringList TestDatabase::QueryColumn(const QString &sql) const
{
    auto m = Connect(FServer, FDatabaseName);
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(m.get(), text.constData(), static_cast<unsigned long>(text.size())) != 0)
        throw Exception(QStringLiteral("Test query failed: %1\n%2").arg(QString::fromUtf8(mysql_error(m.get())), sql));
    QStringList out;
    if (MYSQL_RES *res = mysql_store_result(m.get())) {
        while (MYSQL_ROW row = mysql_fetch_row(res))
            out << (row[0] ? QString::fromUtf8(row[0]) : QString());
        mysql_free_result(res);
    }
    return out;
}

} // namespace bcv::test
