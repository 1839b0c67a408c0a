// The database of the data-cache benchmarks: one of their own on the benchmarks' server, made on first
// use and dropped at exit, together with the Qt application the factories need.
#pragma once

#include "platform/dataaccess/DbConnection.h"
#include "sql/driver/SQL_DatabaseConnectionSettings.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QString>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace bcv::bench {

/// A database with the settings table of schema 205 and what the preparation adds, reached through
/// Settings. Main thread; one per benchmark program, held in a function-local static. Failures to
/// reach the server or to prepare the database are kept in Error, never thrown.
class TDataCacheBenchDatabase
{
public:
    /// AName names the Qt application and, with the process id, the database. APrepare creates and
    /// fills the tables over a connection to the new database.
    TDataCacheBenchDatabase(const char *AName, const std::function<void(TDbConnection &)> &APrepare);
    ~TDataCacheBenchDatabase();
    TDataCacheBenchDatabase(const TDataCacheBenchDatabase &) = delete;
    TDataCacheBenchDatabase &operator=(const TDataCacheBenchDatabase &) = delete;

    /// False, with the benchmark skipped and told why, when there is no database.
    bool IsReady(benchmark::State &AState) const;
    /// A new connection to ADatabase on the server; an empty name chooses none.
    std::unique_ptr<TDbConnection> Connection(const QString &ADatabase) const;
    /// The name of this benchmark's database.
    const QString &DatabaseName() const { return FDatabase; }

    TSQL_DatabaseConnectionSettings Settings;
    QString Error;

private:
    void Prepare(const std::function<void(TDbConnection &)> &APrepare);

    // QCoreApplication keeps the argument count and vector: they live as long as it.
    int FArgc = 1;
    QByteArray FName;
    char *FArgv[2] = {nullptr, nullptr};
    std::unique_ptr<QCoreApplication> FApp;
    test::TestServer FServer;
    QString FDatabase;
};

} // namespace bcv::bench
