// A cached controller of 100,000 rows on a real server: the time from Load to the first reader being
// served, and the heap the cached rows take per row (glibc's count of allocated bytes before and after).
#include "bench/datacache/DataCacheBenchDatabase.h"
#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/DBC_Factory.h"
#include "sql/schema/DbSchemaConnection.h"
#include "sql/schema/SchemaCreation.h"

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

/// A database of its own with kRows notes.
bench::TDataCacheBenchDatabase &Database()
{
    static const bool registered = (TDBC_Factory::RegisterClass<TBenchCachedNotes>(), true);
    Q_UNUSED(registered);
    static bench::TDataCacheBenchDatabase database("datacache_cache_bench", [](TDbConnection &AConnection) {
        TDbSchemaConnection schema(AConnection);
        for (const char *name : {"DBCMT", "TT_NOTES"})
            schema.Execute(
                CreateTableStatement(TSchemaDialect::MySQL, *FindSchemaTable(QLatin1String(name)), kSchemaVersion));
        // Texts of a typical length, owners and change ids as a tracked table has them.
        AConnection.ExecSql(QStringLiteral("SET SESSION max_recursive_iterations = %1").arg(kRows + 1));
        AConnection.ExecSql(QStringLiteral("INSERT INTO TT_NOTES (NOTE_TEXT, OWNER_ID, NOTE_DBCMT_ID) "
                                           "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq "
                                           "WHERE n < %1) SELECT CONCAT('Call the client about the return ', n), "
                                           "n MOD 40, n FROM seq")
                                .arg(kRows));
    });
    return database;
}

/// Load of the whole table up to the first answered reader; bytes of heap per cached row.
void CachedControllerLoad(benchmark::State &state)
{
    bench::TDataCacheBenchDatabase &db = Database();
    if (!db.IsReady(state))
        return;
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
