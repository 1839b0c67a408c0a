// A client-library connection to a test database that keeps its session and reads rows of several
// columns, for tests that need more than TestDatabase::Exec and QueryColumn.
#pragma once

#include "testsupport/TestDatabase.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace bcv::test {

/// One row: each field as text, std::nullopt for Null.
using TestRow = std::vector<std::optional<QString>>;

/// One open connection to a database of the test server, kept for the object's life so that
/// session variables and temporary tables survive between calls. Use from one thread. Every method
/// throws bcv::Exception with the server's message on failure.
class TestConnection
{
public:
    TestConnection(const TestServer &server, const QString &database);
    ~TestConnection();
    TestConnection(const TestConnection &) = delete;
    TestConnection &operator=(const TestConnection &) = delete;

    /// Runs a statement (or several, separated by ";") and discards any results.
    void Exec(const QString &sql);
    /// The rows of the last result set that the statements return (so "CALL p(@a); SELECT @a"
    /// gives the SELECT's rows); empty when none returns rows.
    std::vector<TestRow> QueryRows(const QString &sql);
    /// The server's error number of the last statement, 0 after success.
    unsigned LastErrorNumber() const;

private:
    struct Handle;
    std::unique_ptr<Handle> FHandle;
};

/// Drops a test database ([a-z0-9_] name). MariaDB 10.11 can leave the backup copy of a table's
/// trigger file (".TRG-") behind when other DDL runs at the moment a CREATE TRIGGER completes, and
/// DROP DATABASE then fails with "Directory not empty"; such copies are removed from the server's
/// data folder, which for the test server is on this machine, and the drop is repeated. A fixture
/// whose tests create triggers calls it before TestDatabase::TearDown. Throws bcv::Exception.
void DropTestDatabase(const TestServer &server, const QString &database);

} // namespace bcv::test
