/*
 * Sets up a scratch MySQL database for one benchmark program and removes it again. The constructor
 * makes a Qt application if none exists, copies the shared server's address, then lets Prepare
 * create the database, fill it and publish its encrypted login in Settings. A failure ends as text
 * in Error, and IsReady turns that text into a skipped benchmark. The destructor drops the
 * database over a connection that has chosen none.
 */
#include "bench/datacache/DataCacheBenchDatabase.h"

#include "bench/support/BenchServer.h"
#include "foundation/core/Exception.h"
#include "foundation/crypto/SettingsCipher.h"

namespace bcv::bench {

TDataCacheBenchDatabase::TDataCacheBenchDatabase(
    const char *AName, const std::function<void(TDbConnection &)> &APrepare)
    : FName(AName)
{
    // FArgv points into FName's own buffer, so FName must not be changed while the application
    // lives.
    FArgv[0] = FName.data();
    if (!QCoreApplication::instance())
        FApp = std::make_unique<QCoreApplication>(FArgc, FArgv);
    const auto &server = TBenchServer::Instance();
    if (!server.Server() || server.Server()->Port == 0) {
        Error = server.Error().isEmpty() ? QStringLiteral("no database server with a TCP port") : server.Error();
        return;
    }
    FServer = *server.Server();
    try {
        Prepare(APrepare);
    } catch (const Exception &e) {
        Error = e.Message();
    }
}

TDataCacheBenchDatabase::~TDataCacheBenchDatabase()
{
    if (Error.isEmpty() && !FDatabase.isEmpty())
        try {
            Connection(QString())->ExecSql(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(FDatabase));
        } catch (const Exception &) { }
}

bool TDataCacheBenchDatabase::IsReady(benchmark::State &AState) const
{
    // An exception with an empty message leaves Error empty too; the catalogue, set near the end
    // of Prepare, shows that it got that far.
    if (Error.isEmpty() && !Settings.DBCatalogue.isEmpty())
        return true;
    AState.SkipWithError(qPrintable(QStringLiteral("no database: %1").arg(Error)));
    return false;
}

std::unique_ptr<TDbConnection> TDataCacheBenchDatabase::Connection(const QString &ADatabase) const
{
    TDbConnectParams p;
    p.Provider = TDbProvider::MySql;
    p.Server = FServer.Host;
    p.Port = FServer.Port;
    p.Database = ADatabase;
    p.User = FServer.User;
    p.Password = FServer.Password;
    return std::make_unique<TDbConnection>(p);
}

void TDataCacheBenchDatabase::Prepare(const std::function<void(TDbConnection &)> &APrepare)
{
    // The process id keeps two programs running at once apart: name x in process 4711 gives
    // bcvbench_x_4711.
    FDatabase
        = QStringLiteral("bcvbench_%1_%2").arg(QString::fromLatin1(FName)).arg(QCoreApplication::applicationPid());
    Connection(QString())->ExecSql(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(FDatabase));
    std::unique_ptr<TDbConnection> connection = Connection(FDatabase);
    connection->ExecSql(QStringLiteral("CREATE TABLE Settings (Name varchar(100) NULL, VALUE varchar(1024) NULL)"));
    connection->ExecSql(QStringLiteral("INSERT INTO Settings VALUES ('Tables', '205'), ('DatabaseGUID', '{B}')"));
    APrepare(*connection);
    Settings.DBLogin = EncryptSettingsString(FServer.User);
    Settings.DBPassword = EncryptSettingsString(FServer.Password);
    Settings.DBDataSource = EncryptSettingsString(FServer.Host + QLatin1Char(':') + QString::number(FServer.Port));
    Settings.DBCatalogue = EncryptSettingsString(FDatabase);
    Settings.DBDriver = sdtMySql;
}

} // namespace bcv::bench
