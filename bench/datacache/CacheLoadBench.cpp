// A cached controller of 100,000 rows on a real server: the time from Load to the first reader being
// served, and the heap the cached rows take per row (glibc's count of allocated bytes before and after).
#include "bench/support/BenchServer.h"
#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/DBC_Factory.h"
#include "foundation/crypto/SettingsCipher.h"
#include "sql/schema/DbSchemaConnection.h"
#include "sql/schema/SchemaCreation.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

namespace {

using namespace bcv;

constexpr int kRows = 100000;

/// The notes as a cached controller: the columns a typical small cached table has.
class TBenchCachedNotes : public TDBC_CacheBase
{
public:
    explicit TBenchCachedNotes(TDBC_Factory *ADBC_Factory)
        : TDBC_CacheBase(
            ADBC_Factory, etNote, QStringLiteral("TT_NOTES"), QStringLiteral("NOTE_ID"), QStringLiteral("NOTE_DELETED"))
    { }
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override
    {
        auto record = std::make_unique<TDBC_CacheRecord>(this, QStringLiteral("TT_NOTES"), QStringLiteral("NOTE_ID"), 0,
            IDX_NOTE_ID, QStringLiteral("NOTE_DELETED"), false, IDX_NOTE_DELETED, 5);
        record->AddField(QStringLiteral("NOTE_TEXT"), ftWideString, Variant::Null(), IDX_NOTE_TEXT);
        record->AddField(QStringLiteral("OWNER_ID"), ftLargeint, Variant::Null(), IDX_OWNER_ID);
        record->AddField(QStringLiteral("NOTE_DBCMT_ID"), ftLargeint, Variant::Null(), IDX_NOTE_DBCMT_ID);
        record->SetDbcmtGuidField(IDX_NOTE_DBCMT_ID);
        return record;
    }
    int IDX_NOTE_ID = -1, IDX_NOTE_DELETED = -1, IDX_NOTE_TEXT = -1, IDX_OWNER_ID = -1, IDX_NOTE_DBCMT_ID = -1;
};

/// A database of its own with kRows notes, dropped at exit; also the Qt application the factory needs.
class TCacheBenchDatabase
{
public:
    static TCacheBenchDatabase &Instance()
    {
        static TCacheBenchDatabase database;
        return database;
    }
    ~TCacheBenchDatabase()
    {
        if (Error.isEmpty() && !FDatabase.isEmpty())
            try {
                Connection(QString())->ExecSql(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(FDatabase));
            } catch (const Exception &) { }
    }

    TSQL_DatabaseConnectionSettings Settings;
    QString Error;

private:
    TCacheBenchDatabase()
    {
        static int argc = 1;
        static char name[] = "datacache_cache_bench";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            FApp = std::make_unique<QCoreApplication>(argc, argv);
        TDBC_Factory::RegisterClass<TBenchCachedNotes>();
        const auto &server = bcv::bench::TBenchServer::Instance();
        if (!server.Server() || server.Server()->Port == 0) {
            Error = server.Error().isEmpty() ? QStringLiteral("no database server with a TCP port") : server.Error();
            return;
        }
        FServer = *server.Server();
        try {
            Prepare();
        } catch (const Exception &e) {
            Error = e.Message();
        }
    }

    std::unique_ptr<TDbConnection> Connection(const QString &ADatabase) const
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

    void Prepare()
    {
        FDatabase = QStringLiteral("bcvbench_cache_%1").arg(QCoreApplication::applicationPid());
        Connection(QString())->ExecSql(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(FDatabase));
        std::unique_ptr<TDbConnection> connection = Connection(FDatabase);
        connection->ExecSql(QStringLiteral("CREATE TABLE Settings (Name varchar(100) NULL, VALUE varchar(1024) NULL)"));
        connection->ExecSql(QStringLiteral("INSERT INTO Settings VALUES ('Tables', '205'), ('DatabaseGUID', '{B}')"));
        TDbSchemaConnection schema(*connection);
        for (const char *name : {"DBCMT", "TT_NOTES"})
            schema.Execute(
                CreateTableStatement(TSchemaDialect::MySQL, *FindSchemaTable(QLatin1String(name)), kSchemaVersion));
        // Texts of a typical length, owners and change ids as a tracked table has them.
        connection->ExecSql(QStringLiteral("SET SESSION max_recursive_iterations = %1").arg(kRows + 1));
        connection->ExecSql(QStringLiteral("INSERT INTO TT_NOTES (NOTE_TEXT, OWNER_ID, NOTE_DBCMT_ID) "
                                           "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq "
                                           "WHERE n < %1) SELECT CONCAT('Call the client about the return ', n), "
                                           "n MOD 40, n FROM seq")
                                .arg(kRows));
        Settings.DBLogin = EncryptSettingsString(FServer.User);
        Settings.DBPassword = EncryptSettingsString(FServer.Password);
        Settings.DBDataSource = EncryptSettingsString(FServer.Host + QLatin1Char(':') + QString::number(FServer.Port));
        Settings.DBCatalogue = EncryptSettingsString(FDatabase);
        Settings.DBDriver = sdtMySql;
    }

    std::unique_ptr<QCoreApplication> FApp;
    test::TestServer FServer;
    QString FDatabase;
};

/// Load of the whole table up to the first answered reader; bytes of heap per cached row.
void CachedControllerLoad(benchmark::State &state)
{
    TCacheBenchDatabase &db = TCacheBenchDatabase::Instance();
    if (!db.Error.isEmpty() || db.Settings.DBCatalogue.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("no database: %1").arg(db.Error)));
        return;
    }
    TDBC_Factory factory(&db.Settings, 205);
    factory.Connect();
    auto *notes = factory.GetDBC<TBenchCachedNotes>();
    notes->GetRecordCount();
    double bytesPerRow = 0;
    for (auto _ : state) {
        state.PauseTiming();
        notes->Clear();
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        notes->Load();
        const int count = notes->GetRecordCount();
        state.PauseTiming();
        if (count != kRows) {
            state.SkipWithError("the cache did not load every row");
            break;
        }
        bytesPerRow = double(mallinfo2().uordblks - before) / count;
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
    state.counters["bytes_per_row"] = bytesPerRow;
    factory.Disconnect();
}
BENCHMARK(CachedControllerLoad)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
