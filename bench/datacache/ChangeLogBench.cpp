// The change log between workstations on a real server: the time from a committed write on one
// workstation to its delivery to a listener on another (polling woken at once, and at the natural poll
// interval), and the load that idle workstations put on the server by polling (statements per second).
#include "bench/support/BenchServer.h"
#include "datacache/DBC_Factory.h"
#include "foundation/crypto/SettingsCipher.h"
#include "sql/schema/ChangeLogTriggers.h"
#include "sql/schema/DbSchemaConnection.h"
#include "sql/schema/SchemaCreation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

namespace {

using namespace bcv;

/// The notes table as a controller.
class TBenchNotes : public TDBC_Base
{
public:
    explicit TBenchNotes(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etNote) { }
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override
    {
        auto record = std::make_unique<TDBC_Record>(this, QStringLiteral("TT_NOTES"), QStringLiteral("NOTE_ID"), 0,
            IDX_NOTE_ID, QStringLiteral("NOTE_DELETED"), false, IDX_NOTE_DELETED, 3);
        record->AddField(QStringLiteral("NOTE_DBCMT_ID"), ftLargeint, Variant::Null(), IDX_NOTE_DBCMT_ID);
        record->SetDbcmtGuidField(IDX_NOTE_DBCMT_ID);
        return record;
    }
    void Load() override
    {
        TDBC_Base::Load();
        StartPolling();
    }
    int IDX_NOTE_ID = -1, IDX_NOTE_DELETED = -1, IDX_NOTE_DBCMT_ID = -1;
};

/// The database of the benchmarks: on the server the environment names, else on a throwaway one started
/// here and stopped at exit. Also the Qt application the factories need.
class TBenchDatabase
{
public:
    static TBenchDatabase &Instance()
    {
        static TBenchDatabase database;
        return database;
    }

    TSQL_DatabaseConnectionSettings Settings;
    QString Error;

    ~TBenchDatabase()
    {
        if (Error.isEmpty() && !FDatabase.isEmpty())
            try {
                Connection(QString())->ExecSql(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(FDatabase));
            } catch (const Exception &) { }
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

private:
    TBenchDatabase()
    {
        static int argc = 1;
        static char name[] = "datacache_bench";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            FApp = std::make_unique<QCoreApplication>(argc, argv);
        TDBC_Factory::RegisterClass<TBenchNotes>();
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

    void Prepare()
    {
        FDatabase = QStringLiteral("bcvbench_dc_%1").arg(QCoreApplication::applicationPid());
        Connection(QString())->ExecSql(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(FDatabase));
        std::unique_ptr<TDbConnection> connection = Connection(FDatabase);
        connection->ExecSql(QStringLiteral("CREATE TABLE Settings (Name varchar(100) NULL, VALUE varchar(1024) NULL)"));
        connection->ExecSql(QStringLiteral("INSERT INTO Settings VALUES ('Tables', '205'), ('DatabaseGUID', '{B}')"));
        TDbSchemaConnection schema(*connection);
        for (const char *name : {"DBCMT", "TT_NOTES"}) {
            const TSchemaTable &table = *FindSchemaTable(QLatin1String(name));
            schema.Execute(CreateTableStatement(TSchemaDialect::MySQL, table, kSchemaVersion));
            if (!table.TrackedAt(kSchemaVersion))
                continue;
            const TChangeLogTarget target {QLatin1String(table.Name), table.Identity()->NameIn(TSchemaDialect::MySQL),
                QLatin1String(table.ChangeLog.ChangeIdColumn), table.ChangeLog.EntityType};
            for (const TChangeLogTrigger &trigger : ChangeLogTriggers(TSchemaDialect::MySQL, target))
                schema.Execute(trigger.Create);
        }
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

/// Counts the changes it receives.
struct TCountingListener {
    void OnTransaction(const TDBC_MonitorTransaction &AMt)
    {
        if (AMt.TransactionType == ttInsert)
            ++Changes;
    }
    std::atomic<int> Changes {0};
};

/// Runs the main thread's event loop (where changes are delivered) until the predicate holds.
template<class P> bool ServeUntil(P APredicate, int ATimeOutMsec)
{
    QElapsedTimer timer;
    timer.start();
    while (!APredicate()) {
        if (timer.elapsed() > ATimeOutMsec)
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

/// Arg 1: the reader's polling is woken right after the write (the cost of the road itself); arg 0:
/// it polls at its own interval (what a user sees).
void WriteToDeliveryLatency(benchmark::State &state)
{
    TBenchDatabase &db = TBenchDatabase::Instance();
    if (!db.Error.isEmpty() || db.Settings.DBCatalogue.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("no database: %1").arg(db.Error)));
        return;
    }
    const bool woken = state.range(0) != 0;
    TDBC_Factory writer(&db.Settings, 205), reader(&db.Settings, 205);
    writer.Connect();
    reader.Connect();
    TCountingListener listener;
    reader.Subscribe(TDBC_MonitorListener(&listener, &TCountingListener::OnTransaction), [] {
        T128BitMask mask;
        mask.Include(etNote);
        return mask;
    }());
    ServeUntil([] { return false; }, 200); // the first polling cycle
    for (auto _ : state) {
        const int before = listener.Changes.load();
        QElapsedTimer timer;
        timer.start();
        writer.sqlExec(QStringLiteral("INSERT INTO [TT_NOTES] ([NOTE_TEXT]) VALUES ('bench')"));
        if (woken)
            reader.WakeUpPolling();
        if (!ServeUntil([&] { return listener.Changes.load() > before; }, 20000)) {
            state.SkipWithError("a change was not delivered");
            break;
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    reader.Disconnect();
    writer.Disconnect();
}
BENCHMARK(WriteToDeliveryLatency)->Arg(1)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WriteToDeliveryLatency)->Arg(0)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

/// Statements per second that N idle workstations cause on the server (its "Questions" counter over a
/// window of 20 s, minus the two reads of the counter).
void IdlePollingLoad(benchmark::State &state)
{
    TBenchDatabase &db = TBenchDatabase::Instance();
    if (!db.Error.isEmpty() || db.Settings.DBCatalogue.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("no database: %1").arg(db.Error)));
        return;
    }
    const int workstations = int(state.range(0));
    std::vector<std::unique_ptr<TDBC_Factory>> factories;
    for (int i = 0; i < workstations; ++i) {
        factories.push_back(std::make_unique<TDBC_Factory>(&db.Settings, 205));
        factories.back()->Connect();
    }
    ServeUntil([] { return false; }, 500);
    std::unique_ptr<TDbConnection> probe = db.Connection(QString());
    const auto questions = [&] {
        TDbQuery query(probe.get());
        query.SetSql(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Questions'"));
        query.Open();
        return query.Field(1).Value().ToString().toLongLong();
    };
    constexpr int windowMsecs = 20000;
    for (auto _ : state) {
        const qint64 before = questions();
        ServeUntil([] { return false; }, windowMsecs);
        const qint64 after = questions();
        const double perSecond = double(after - before - 1) * 1000.0 / windowMsecs;
        state.counters["queries_per_s"] = perSecond;
        state.counters["per_workstation"] = perSecond / workstations;
    }
    for (auto &factory : factories)
        factory->Disconnect();
}
BENCHMARK(IdlePollingLoad)->Arg(1)->Arg(10)->Arg(40)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
