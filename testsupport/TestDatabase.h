// The fixture of database tests: a uniquely named database on the throwaway MariaDB of `./bcv test`.
#pragma once

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

namespace bcv::test {

/// How to reach the throwaway server; `./bcv test` sets BCV_TEST_DB_SOCKET, BCV_TEST_DB_PORT,
/// BCV_TEST_DB_HOST, BCV_TEST_DB_USER and BCV_TEST_DB_PASSWORD.
struct TestServer {
    QString Host;
    int Port = 0;
    QString Socket;
    QString User;
    QString Password;

    /// The server named by the environment, or nothing when no server was started for the run.
    static std::optional<TestServer> FromEnvironment();
};

/// Creates a database with a unique name before each test and drops it afterwards. Without a
/// server the test fails in CI and is skipped elsewhere. Use from the test's own thread only.
class TestDatabase : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// The database created for this test (lower case, [a-z0-9_]).
    const QString &DatabaseName() const { return FDatabaseName; }
    const TestServer &Server() const { return FServer; }

    /// Runs statements on the test database through the client library; throws bcv::Exception
    /// with the server's message on failure. For setting up and checking, not for code under test.
    void Exec(const QString &sql) const;
    /// The first column of every row of a query, Null as an empty text.
    QStringList QueryColumn(const QString &sql) const;
    /// Kills a server connection and waits until the server has closed it (KILL only flags the
    /// connection), so that the client's next statement meets a closed socket, not a reply cut short.
    void KillConnection(qint64 connectionId) const;

private:
    TestServer FServer;
    QString FDatabaseName;
};

} // namespace bcv::test
