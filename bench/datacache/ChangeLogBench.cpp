// The change log between workstations on a real server: the time from a committed write on one
// workstation to its delivery to a listener on another (polling woken at once, and at the natural poll
// interval), and the load that idle workstations put on the server by polling (statements per second).
#include "bench/datacache/DataCacheBenchDatabase.h"
#include "datacache/DBC_Factory.h"
#include "datacache/tests/DataCacheTestSupport.h"
#include "sql/schema/SchemaDescription.h"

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

/// The database of the benchmarks, with the change log and the tracked notes table.
bench::TDataCacheBenchDatabase &Database()
{
    static const bool registered = (TDBC_Factory::RegisterClass<TBenchNotes>(), true);
    Q_UNUSED(registered);
    static bench::TDataCacheBenchDatabase database("datacache_bench", [](TDbConnection &AConnection) {
        test::CreateTrackedTables(AConnection, {QStringLiteral("DBCMT"), QStringLiteral("TT_NOTES")}, kSchemaVersion);
    });
    return database;
}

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
    bench::TDataCacheBenchDatabase &db = Database();
    if (!db.IsReady(state))
        return;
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
    bench::TDataCacheBenchDatabase &db = Database();
    if (!db.IsReady(state))
        return;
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
