// Shared pieces of the driver tests: connection settings for the throwaway database (stored in their
// enciphered form, as profiles keep them), a second connection for killing and locking, and a hook that
// turns background failures into test failures.
#pragma once

#include "foundation/crypto/SettingsCipher.h"
#include "foundation/threads/StdEvent.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "platform/dataaccess/DbQuery.h"
#include "sql/driver/SQL_Core.h"
#include "testsupport/TestDatabase.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace bcv::test {

/// Settings of a profile whose values are given in the clear.
inline TSQL_DatabaseConnectionSettings StoredSettings(const QString &ALogin, const QString &APassword,
    const QString &ADataSource, const QString &ACatalogue, TSqlDriverType ADriver)
{
    TSQL_DatabaseConnectionSettings s;
    s.DBLogin = EncryptSettingsString(ALogin);
    s.DBPassword = EncryptSettingsString(APassword);
    s.DBDataSource = EncryptSettingsString(ADataSource);
    s.DBCatalogue = EncryptSettingsString(ACatalogue);
    s.DBDriver = ADriver;
    return s;
}

/// Polls the predicate (serving nothing) until it holds or the time is up.
template<class Predicate> bool WaitUntil(Predicate APredicate, int ATimeOutMsec = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!APredicate()) {
        if (timer.elapsed() > ATimeOutMsec)
            return false;
        SleepMsecs(2);
    }
    return true;
}

/// A database test whose background failures fail the test.
class DriverDatabase : public TestDatabase
{
protected:
    void SetUp() override
    {
        TestDatabase::SetUp();
        FPreviousHandler = SetThreadErrorHandler([](const QString &AWhere, const QString &AMessage) {
            ADD_FAILURE() << "background failure in " << AWhere.toStdString() << ": " << AMessage.toStdString();
        });
        FSettings = StoredSettings(Server().User, Server().Password,
            Server().Host + QLatin1Char(':') + QString::number(Server().Port), DatabaseName(), sdtMySql);
    }
    void TearDown() override
    {
        SetThreadErrorHandler(FPreviousHandler);
        TestDatabase::TearDown();
    }

    /// The settings table at the schema version, optionally with a database GUID.
    void CreateSettingsTable(int ATablesVersion, const QString &AGuid = QStringLiteral("{GUID}"))
    {
        Exec(QStringLiteral("CREATE TABLE Settings (Name varchar(100) NULL, VALUE varchar(1024) NULL)"));
        Exec(QStringLiteral("INSERT INTO Settings VALUES ('Tables', '%1'), ('DatabaseGUID', '%2')")
                 .arg(ATablesVersion)
                 .arg(AGuid));
    }

    /// A connection of the test's own through the data-access layer, for killing and locking.
    std::unique_ptr<TDbConnection> OtherConnection() const
    {
        TDbConnectParams p;
        p.Provider = TDbProvider::MySql;
        p.Server = Server().Host;
        p.Port = Server().Port;
        p.Database = DatabaseName();
        p.User = Server().User;
        p.Password = Server().Password;
        return std::make_unique<TDbConnection>(p);
    }

    static qint64 ConnectionId(TSQL_Core &ACore, TSQL_Query &AQuery)
    {
        return ACore.sqlGetValue(AQuery, QStringLiteral("SELECT CONNECTION_ID()")).ToInt64();
    }

    TSQL_DatabaseConnectionSettings FSettings;

private:
    TThreadErrorHandler FPreviousHandler;
};

} // namespace bcv::test
