/*
 * Wraps one MariaDB client connection for tests and drops test databases with it. The constructor
 * connects or throws, and QueryRows sends the text and reads every result before it returns; Exec
 * is the same with the rows thrown away. DropTestDatabase relies on the connection staying usable
 * after a failed statement, because it reads the error number and then goes on with it.
 */
#include "testsupport/TestDatabaseRows.h"

#include "foundation/core/Exception.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <mysql.h>

namespace bcv::test {

// Closes the client handle even when the connection constructor throws after mysql_init, since the
// member is already built by then.
struct TestConnection::Handle {
    MYSQL *Mysql = nullptr;
    ~Handle()
    {
        if (Mysql)
            mysql_close(Mysql);
    }
};

namespace {

[[noreturn]] void Fail(MYSQL *m, const QString &sql)
{
    throw Exception(QStringLiteral("Test statement failed: %1\n%2").arg(QString::fromUtf8(mysql_error(m)), sql));
}

// MariaDB's error when the folder of a dropped database cannot be removed.
constexpr unsigned kErrorDropRmdir = 1010;

} // namespace

TestConnection::TestConnection(const TestServer &server, const QString &database) : FHandle(std::make_unique<Handle>())
{
    FHandle->Mysql = mysql_init(nullptr);
    if (!FHandle->Mysql)
        throw Exception(QStringLiteral("Out of memory creating a MariaDB client handle"));
    // The client library uses a Unix socket for the host name localhost, so a given socket
    // overrides the host.
    const QByteArray host = server.Socket.isEmpty() ? server.Host.toUtf8() : QByteArrayLiteral("localhost");
    const QByteArray user = server.User.toUtf8(), password = server.Password.toUtf8();
    const QByteArray socket = server.Socket.toUtf8(), db = database.toUtf8();
    // Takes effect at connect time, so it has to stand between mysql_init and mysql_real_connect.
    mysql_options(FHandle->Mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(FHandle->Mysql, host.constData(), user.constData(), password.constData(),
            db.isEmpty() ? nullptr : db.constData(), static_cast<unsigned>(server.Port),
            socket.isEmpty() ? nullptr : socket.constData(), CLIENT_MULTI_STATEMENTS))
        throw Exception(QStringLiteral("Cannot connect to the test database server: %1")
                            .arg(QString::fromUtf8(mysql_error(FHandle->Mysql))));
}

// Defined here because the header knows Handle only by name, and unique_ptr needs the full type to
// delete it.
TestConnection::~TestConnection() = default;

unsigned TestConnection::LastErrorNumber() const
{
    return mysql_errno(FHandle->Mysql);
}

void TestConnection::Exec(const QString &sql)
{
    QueryRows(sql);
}

std::vector<TestRow> TestConnection::QueryRows(const QString &sql)
{
    MYSQL *m = FHandle->Mysql;
    const QByteArray text = sql.toUtf8();
    // Reports a failure of the first statement only; errors of later ones come from
    // mysql_next_result below.
    if (mysql_real_query(m, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        Fail(m, sql);
    std::vector<TestRow> rows;
    // Every result is drained so that the connection stays usable; the last one with rows wins.
    for (;;) {
        if (MYSQL_RES *res = mysql_store_result(m)) {
            std::vector<TestRow> current;
            const unsigned fields = mysql_num_fields(res);
            while (MYSQL_ROW row = mysql_fetch_row(res)) {
                // The lengths belong to the row just fetched and must be read again for each row.
                // They keep values with zero bytes whole.
                const unsigned long *lengths = mysql_fetch_lengths(res);
                TestRow values;
                for (unsigned i = 0; i < fields; ++i)
                    values.push_back(
                        row[i] ? std::optional<QString>(QString::fromUtf8(row[i], lengths[i])) : std::nullopt);
                current.push_back(std::move(values));
            }
            mysql_free_result(res);
            // For "SELECT 1; SELECT 2; DO 0" the result is the row with 2: DO returns no result
            // set and leaves the rows alone.
            if (fields > 0)
                rows = std::move(current);
        } else if (mysql_field_count(m) != 0) {
            // No result although the statement has columns means that fetching it failed; with
            // zero columns it was a statement such as INSERT.
            Fail(m, sql);
        }
        // Gives 0 when another result follows, -1 at the end and a positive number when the next
        // statement failed.
        const int next = mysql_next_result(m);
        if (next > 0)
            Fail(m, sql);
        if (next < 0)
            break;
    }
    return rows;
}

void DropTestDatabase(const TestServer &server, const QString &database)
{
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9_]+$"));
    // The name goes into the SQL text and into a folder path, so it is checked before either is
    // built.
    if (!plain.match(database).hasMatch())
        throw Exception(QStringLiteral("Not a test database name: ") + database);
    TestConnection connection(server, QString());
    const QString drop = QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(database);
    try {
        connection.Exec(drop);
        return;
    } catch (const Exception &) {
        // Must be read before the next statement on this connection replaces the number. Other
        // errors go on to the caller.
        if (connection.LastErrorNumber() != kErrorDropRmdir)
            throw;
    }
    // The tables are gone; what keeps the folder are stray trigger-file copies, which the server
    // never removes. The test server's data folder is on this machine.
    const auto rows = connection.QueryRows(QStringLiteral("SELECT @@datadir"));
    const QDir folder(QDir(rows.at(0).at(0).value_or(QString())).filePath(database));
    for (const QString &name : folder.entryList({QStringLiteral("*.TRG-")}, QDir::Files))
        QFile::remove(folder.filePath(name));
    connection.Exec(drop);
}

} // namespace bcv::test
