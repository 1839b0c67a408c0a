// The row model over 100,000 rows of twelve mixed columns: loading them into a TSQL_Table (query,
// row creation, reading by field name, the identity dictionary; with and without a foreign-key index),
// finding rows by identity and through the index, and reading values by name and by position.
#include "bench/support/BenchServer.h"
#include "foundation/crypto/SettingsCipher.h"
#include "sql/rows/ClassSQL_Table.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>
#include <mutex>

namespace {

using namespace bcv;

// Tied to the data set: Prepare fills the table from seq_1_to_100000, LoadTable checks the count
// against this number, and the lookup keys are drawn from 1 to RowCount. Change the SQL together
// with it.
constexpr int RowCount = 100000;
const QString kBenchTable = QStringLiteral("BENCH_ROWS");

/// The row class: identity, deleted flag and ten columns, with index variables as entity rows have.
class TBenchRow : public TSQL_Record
{
public:
    explicit TBenchRow(TSQL_Core *ACore)
        : TSQL_Record(
            ACore, kBenchTable, QStringLiteral("ID"), 0, IDX_ID, QStringLiteral("DELETED"), false, IDX_DELETED, 12)
    {
        // The field names here must match the columns of the CREATE TABLE in Prepare.
        AddField(QStringLiteral("SEQ_NO"), ftInteger, Variant::Null(), IDX_SEQ_NO);
        AddField(QStringLiteral("PARENT_ID"), ftLargeint, Variant::Null(), IDX_PARENT_ID);
        AddField(QStringLiteral("NAME"), ftWideString, Variant::Null(), IDX_NAME);
        AddField(QStringLiteral("CITY"), ftWideString, Variant::Null(), IDX_CITY);
        AddField(QStringLiteral("AMOUNT"), ftCurrency, Variant::Null(), IDX_AMOUNT);
        AddField(QStringLiteral("RATE"), ftFloat, Variant::Null(), IDX_RATE);
        AddField(QStringLiteral("CREATED"), ftDateTime, Variant::Null(), IDX_CREATED);
        AddField(QStringLiteral("DUE"), ftDate, Variant::Null(), IDX_DUE);
        AddField(QStringLiteral("FLAG"), ftBoolean, Variant::Null(), IDX_FLAG);
        AddField(QStringLiteral("GID"), ftGuid, Variant::Null(), IDX_GID);
    }

    // These start at -1. FindByForeignKey and ReadValues use IDX_PARENT_ID and IDX_NAME as column
    // positions, and do so only after LoadedTable has handed them a loaded table.
    static inline int IDX_ID = -1, IDX_DELETED = -1, IDX_SEQ_NO = -1, IDX_PARENT_ID = -1, IDX_NAME = -1, IDX_CITY = -1,
                      IDX_AMOUNT = -1, IDX_RATE = -1, IDX_CREATED = -1, IDX_DUE = -1, IDX_FLAG = -1, IDX_GID = -1;
};

/// The database the benchmark reads: on the server the environment names (./bcv test's or a
/// developer's), else on a throwaway one started here and stopped at exit.
class TBenchDatabase
{
public:
    static TBenchDatabase &Instance()
    {
        static TBenchDatabase database;
        return database;
    }

    // Stays null when no server was found, so BenchCore tests this as well as Error.
    std::unique_ptr<TSQL_Core> Core;
    QString Error;

    // Core is declared first and would by itself be destroyed last, after FSettings, whose address
    // it was given. The explicit reset makes it go while the settings and the application object
    // still exist. An exception from the DROP is swallowed because one leaving a destructor would
    // end the process.
    ~TBenchDatabase()
    {
        if (Core && Error.isEmpty()) {
            try {
                Core->sqlExec(QStringLiteral("DROP DATABASE IF EXISTS [%1]").arg(FDatabase));
            } catch (const Exception &) { }
        }
        Core.reset();
    }

private:
    TBenchDatabase()
    {
        // The query pool's expiry timer wants the thread's event dispatcher.
        static int argc = 1;
        // QCoreApplication keeps referring to argc and argv for its whole life, so they are static
        // rather than locals of this constructor.
        static char name[] = "rows_bench";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            FApplication = std::make_unique<QCoreApplication>(argc, argv);
        // Fetching the server inside this constructor completes that singleton first, so it is
        // destroyed after this one. A server started for the run is therefore still up when the
        // destructor drops the database.
        const auto &server = bcv::bench::TBenchServer::Instance();
        if (!server.Server() || server.Server()->Port == 0) {
            Error = server.Error().isEmpty() ? QStringLiteral("no database server with a TCP port") : server.Error();
            return;
        }
        FDataSource = server.Server()->Host + QLatin1Char(':') + QString::number(server.Server()->Port);
        FUser = server.Server()->User;
        FPassword = server.Server()->Password;
        // A failure is kept as text instead of escaping from the static's initialisation;
        // BenchCore then reports it for each benchmark that asks for the database.
        try {
            Prepare();
        } catch (const Exception &e) {
            Error = e.Message();
        }
    }

    // Rewrites the shared FSettings and replaces Core, so a reference returned by an earlier call
    // dangles after the next one. Prepare uses the first connection within a single statement for
    // that reason.
    TSQL_Core &ConnectTo(const QString &ADatabase)
    {
        FSettings.DBLogin = EncryptSettingsString(FUser);
        FSettings.DBPassword = EncryptSettingsString(FPassword);
        FSettings.DBDataSource = EncryptSettingsString(FDataSource);
        FSettings.DBCatalogue = EncryptSettingsString(ADatabase);
        FSettings.DBDriver = sdtMySql;
        Core = std::make_unique<TSQL_Core>(&FSettings, 205);
        return *Core;
    }

    void Prepare()
    {
        // The process id keeps runs at the same time on one server apart: process 4242 uses
        // bcvbench_rows_4242.
        FDatabase = QStringLiteral("bcvbench_rows_%1").arg(QCoreApplication::applicationPid());
        // A statement needs no database; the settings table makes the schema version 205 (money as
        // ten-thousandths).
        ConnectTo(QStringLiteral("mysql"))
            .sqlExec(QStringLiteral("CREATE DATABASE [%1] CHARACTER SET utf8mb4").arg(FDatabase));
        // The first connection went to the mysql system database because this one did not exist
        // yet; from here on Core works in the new database.
        TSQL_Core &core = ConnectTo(FDatabase);
        core.sqlExec(QStringLiteral("CREATE TABLE [Settings] ([Name] VARCHAR(100), [Value] VARCHAR(1024))"));
        core.sqlExec(QStringLiteral("INSERT INTO [Settings] VALUES ('Tables', '205'), ('DatabaseGUID', '{BENCH}')"));
        core.sqlExec(QStringLiteral(
            "CREATE TABLE [BENCH_ROWS] ([ID] BIGINT NOT NULL PRIMARY KEY, [DELETED] TINYINT(1) NOT NULL DEFAULT 0,"
            " [SEQ_NO] INT NOT NULL, [PARENT_ID] BIGINT, [NAME] VARCHAR(60), [CITY] VARCHAR(40), [AMOUNT] BIGINT,"
            " [RATE] DOUBLE, [CREATED] DATETIME, [DUE] DATE, [FLAG] TINYINT(1), [GID] VARCHAR(38))"));
        // Row 12345 gets ID 12345037035, which needs 64 bits, PARENT_ID 345 and an AMOUNT of
        // 152399025 ten-thousandths. Parents run from 0 to 999 with 100 rows each, and every 50th
        // row, 2,000 in all, is marked deleted. The seq_1_to_100000 table comes from MariaDB's
        // Sequence engine, so the server must offer it.
        core.sqlExec(QStringLiteral(
            "INSERT INTO [BENCH_ROWS] SELECT seq * 1000003, seq % 50 = 0, seq, seq % 1000,"
            " CONCAT('Client Ø ', seq, ' Müller-Lüdenscheidt'), ELT(1 + seq % 4, 'Århus', 'Köln', 'Zürich', 'Boston'),"
            " seq * 12345, seq / 7, '2020-01-01' + INTERVAL seq MINUTE, '2020-01-01' + INTERVAL (seq % 3650) DAY,"
            " seq % 2, CONCAT('{', UPPER(UUID()), '}') FROM seq_1_to_100000"));
        core.Connect();
    }

    TSQL_DatabaseConnectionSettings FSettings;
    QString FDataSource, FUser, FPassword, FDatabase;
    std::unique_ptr<QCoreApplication> FApplication;
};

// A null result means the benchmark is already marked as skipped, and the caller must return
// without entering its loop. The pointer stays owned by TBenchDatabase.
TSQL_Core *BenchCore(benchmark::State &AState)
{
    TBenchDatabase &database = TBenchDatabase::Instance();
    if (!database.Error.isEmpty() || !database.Core) {
        AState.SkipWithError(qPrintable(QStringLiteral("no database: %1").arg(database.Error)));
        return nullptr;
    }
    return database.Core.get();
}

// The lambda is the row factory handed to the table; it returns the base type, so the table needs
// to know nothing of TBenchRow.
std::unique_ptr<TSQL_Table> NewTable(TSQL_Core *ACore)
{
    return std::make_unique<TSQL_Table>(
        ACore, [ACore] { return std::unique_ptr<TSQL_Record>(new TBenchRow(ACore)); }, kBenchTable,
        QStringLiteral("ID"), QStringLiteral("DELETED"), QString(), 0);
}

// Only creating the query, loading and releasing the query are timed. Building the table, reading
// the heap figures and freeing the rows happen while the clock is paused.
void LoadTable(benchmark::State &AState)
{
    TSQL_Core *core = BenchCore(AState);
    if (!core)
        return;
    const bool withIndex = AState.range(0) != 0;
    size_t heapPerRow = 0;
    for (auto _ : AState) {
        AState.PauseTiming();
        std::unique_ptr<TSQL_Table> table = NewTable(core);
        // Created before the load, so that filling the index is part of the timed work.
        if (withIndex)
            table->TableIndexes().CreateNonUniqueIdTableIndex(QStringLiteral("PARENT_ID"));
        const size_t heapBefore = mallinfo2().uordblks;
        AState.ResumeTiming();

        TSQL_QueryPtr query = core->CreateQuery();
        table->Load(*query);

        AState.PauseTiming();
        // Heap growth across the load, with the query still alive, in whole bytes per row:
        // 85,000,000 bytes would give 850. Each pass overwrites the value, so the counter shows
        // the last one.
        heapPerRow = (mallinfo2().uordblks - heapBefore) / RowCount;
        if (table->GetCount() != RowCount)
            AState.SkipWithError("wrong row count");
        // Freed by hand while paused; left to the end of the scope, destroying 100,000 rows would
        // be timed.
        table.reset();
        AState.ResumeTiming();
    }
    AState.counters["rows"] = RowCount;
    // kIsRate divides the total by the measured time: 5 passes make 500,000 rows, which over 2.5
    // seconds gives 200,000 per second.
    AState.counters["rows_per_s"]
        = benchmark::Counter(double(RowCount) * double(AState.iterations()), benchmark::Counter::kIsRate);
    AState.counters["heap_bytes_per_row"] = double(heapPerRow);
}

/// One loaded table with its PARENT_ID index, shared by the lookup benchmarks.
struct TLoaded {
    std::unique_ptr<TSQL_Table> Table;
    TSQL_NonUniqueIdTableIndex *ByParent = nullptr;
};

// The library may call a benchmark function several times while settling its iteration count.
// Loading once and keeping the table avoids repeating that work, and callers fetch it before their
// loop, so the load is not timed.
const TLoaded *LoadedTable(benchmark::State &AState)
{
    static TLoaded loaded;
    TSQL_Core *core = BenchCore(AState);
    if (!core)
        return nullptr;
    if (!loaded.Table) {
        loaded.Table = NewTable(core);
        loaded.ByParent = loaded.Table->TableIndexes().CreateNonUniqueIdTableIndex(QStringLiteral("PARENT_ID"));
        TSQL_QueryPtr query = core->CreateQuery();
        loaded.Table->Load(*query);
    }
    return &loaded;
}

void FindByKey(benchmark::State &AState)
{
    const TLoaded *loaded = LoadedTable(AState);
    if (!loaded)
        return;
    // The fixed seed gives the same keys on each run, and the same ones as BareDictionaryLookup,
    // so the two timings can be compared.
    QRandomGenerator random(1);
    std::vector<qint64> keys(4096);
    for (qint64 &key : keys)
        key = qint64(random.bounded(1, RowCount + 1)) * 1000003; // every one present
    // 4096 is a power of two, so the mask 4095 wraps the index cheaply: 4096 goes back to 0.
    size_t i = 0;
    qint64 found = 0;
    for (auto _ : AState)
        found += loaded->Table->FindRecordByEntityID(keys[i++ & 4095]) != nullptr;
    if (found != qint64(AState.iterations()))
        AState.SkipWithError("a key was not found");
}

/// The table's re-entrant lock alone, which every lookup takes.
void TableLock(benchmark::State &AState)
{
    const TLoaded *loaded = LoadedTable(AState);
    if (!loaded)
        return;
    for (auto _ : AState) {
        loaded->Table->Lock();
        loaded->Table->Unlock();
    }
}

/// What the table lock is measured against: an uncontended std::mutex.
void StdMutex(benchmark::State &AState)
{
    std::mutex lock;
    for (auto _ : AState) {
        lock.lock();
        lock.unlock();
        // Makes the compiler assume memory is observed here, so it cannot drop the lock and unlock
        // as having no effect.
        benchmark::ClobberMemory();
    }
}

/// What a look-up by identity is measured against: the same keys in a bare id dictionary, no lock.
void BareDictionaryLookup(benchmark::State &AState)
{
    const TLoaded *loaded = LoadedTable(AState);
    if (!loaded)
        return;
    // Filled before the timed loop with pointers to records that the shared table goes on owning.
    TStdUniqueIdKeyValDictionary<TSQL_Record *> dictionary(RowCount, false);
    for (int i = 0; i < loaded->Table->GetCount(); ++i) {
        TSQL_Record *record = loaded->Table->GetItem(i);
        dictionary.Add(record->GetIdentityValue(), record);
    }
    QRandomGenerator random(1);
    std::vector<qint64> keys(4096);
    for (qint64 &key : keys)
        key = qint64(random.bounded(1, RowCount + 1)) * 1000003;
    size_t i = 0;
    qint64 found = 0;
    for (auto _ : AState) {
        TSQL_Record *record = nullptr;
        found += dictionary.TryGetValueByKey(keys[i++ & 4095], record);
    }
    if (found != qint64(AState.iterations()))
        AState.SkipWithError("a key was not found");
}

/// The rows of one parent (100 of them): through the non-unique index, and by scanning every row.
void FindByForeignKey(benchmark::State &AState)
{
    const TLoaded *loaded = LoadedTable(AState);
    if (!loaded)
        return;
    const bool throughIndex = AState.range(0) != 0;
    qint64 children = 0;
    qint64 parent = 0;
    for (auto _ : AState) {
        // Cycles through parents 0 to 999, matching the seq % 1000 in Prepare, so each key has
        // children.
        const qint64 key = parent++ % 1000;
        // The index calls back for each row, whereas the scan returns a collection, whose building
        // is part of its time.
        if (throughIndex)
            loaded->ByParent->Iterate(key, [&](TSQL_Record *) { ++children; });
        else
            children += loaded->Table->FindRecordsWithIdFieldValue(TBenchRow::IDX_PARENT_ID, key).size();
    }
    // Should read 100 for both routes, which also shows that they find the same number of rows.
    AState.counters["rows_per_lookup"] = double(children) / double(AState.iterations());
}

void ReadValues(benchmark::State &AState)
{
    const TLoaded *loaded = LoadedTable(AState);
    if (!loaded)
        return;
    const bool byName = AState.range(0) != 0;
    const QString name = QStringLiteral("NAME");
    // This is a position in the table, not an identity. NAME is filled in each row, so the value
    // read is not empty.
    const TSQL_Record *row = loaded->Table->GetItem(12345);
    qint64 length = 0;
    for (auto _ : AState) {
        const QString value = byName ? row->GetStringByName(name) : row->GetStringByIndex(TBenchRow::IDX_NAME);
        length += value.size();
    }
    // Summing the lengths and handing over the total keeps the reads from being optimised away.
    benchmark::DoNotOptimize(length);
}

// The count is fixed at 5 because one pass loads the whole table.
BENCHMARK(LoadTable)->Arg(0)->Arg(1)->ArgName("with_parent_index")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(FindByKey);
BENCHMARK(TableLock);
BENCHMARK(StdMutex);
BENCHMARK(BareDictionaryLookup);
BENCHMARK(FindByForeignKey)->Arg(1)->Arg(0)->ArgName("through_index")->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadValues)->Arg(1)->Arg(0)->ArgName("by_name");

} // namespace
