// Cached controllers on a real server: 100,000 rows of five columns and 10,000 rows of the 94 columns of
// the customers table. The time from Load to the first reader being served, and the heap the cached
// rows take per row (glibc's count of allocated bytes before and after). Beside them, the same notes read
// through the data-access layer into a plain vector of structs with a hash index by id: what a cache
// of these rows cannot do with less.
#include "bench/datacache/DataCacheBenchDatabase.h"
#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/DBC_Factory.h"
#include "platform/dataaccess/DbQuery.h"
#include "sql/schema/DbSchemaConnection.h"
#include "sql/schema/SchemaCreation.h"
#include "sql/schema/SchemaDescription.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QHash>
#include <memory>
#include <vector>

namespace {

using namespace bcv;

constexpr int kRows = 100000;
constexpr int kCustomerRows = 10000;

const TSchemaTable &CustomersTable()
{
    return *FindSchemaTable(QStringLiteral("TT_CUSTOMERS"));
}

TFieldType FieldTypeOf(TSchemaType AType)
{
    switch (AType) {
    case TSchemaType::Integer:
        return ftInteger;
    case TSchemaType::Boolean:
    case TSchemaType::Bit:
    case TSchemaType::ByteFlag:
        return ftBoolean;
    case TSchemaType::DateTime:
        return ftDateTime;
    case TSchemaType::Blob:
        return ftBlob;
    case TSchemaType::Largeint:
        return ftLargeint;
    case TSchemaType::Guid:
        return ftGuid;
    case TSchemaType::AnsiText:
        return ftString;
    case TSchemaType::Float:
        return ftFloat;
    default:
        return ftWideString;
    }
}

bool IsTextType(TSchemaType AType)
{
    return AType == TSchemaType::WideString || AType == TSchemaType::Text || AType == TSchemaType::NText
        || AType == TSchemaType::NVarChar || AType == TSchemaType::AnsiText;
}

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

/// The customers as a cached controller declaring every column of the table.
class TBenchCachedCustomers : public TDBC_CacheBase
{
public:
    explicit TBenchCachedCustomers(TDBC_Factory *ADBC_Factory)
        : TDBC_CacheBase(ADBC_Factory, etCustomer, QStringLiteral("TT_CUSTOMERS"), QStringLiteral("CUSTOMER_ID"),
            QStringLiteral("CUSTOMER_DELETED"))
    { }
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override
    {
        const TSchemaTable &table = CustomersTable();
        auto record
            = std::make_unique<TDBC_CacheRecord>(this, QStringLiteral("TT_CUSTOMERS"), QStringLiteral("CUSTOMER_ID"), 0,
                IDX_ID, QStringLiteral("CUSTOMER_DELETED"), false, IDX_DELETED, int(table.Columns.size()));
        for (const TSchemaColumn &column : table.Columns) {
            const QString name = QString::fromLatin1(column.Name);
            if (column.Since <= kSchemaVersion && !record->HasField(name))
                record->AddField(name, FieldTypeOf(column.Type), Variant::Null());
        }
        record->SetDbcmtGuidField(record->GetIndexByName(QStringLiteral("CUSTOMER_DBCMT_ID")));
        return record;
    }
    int IDX_ID = -1, IDX_DELETED = -1;
};

/// A database of its own with kRows notes and kCustomerRows customers (every text column filled).
bench::TDataCacheBenchDatabase &Database()
{
    static bench::TDataCacheBenchDatabase database("datacache_cache_bench", [](TDbConnection &AConnection) {
        TDbSchemaConnection schema(AConnection);
        for (const char *name : {"DBCMT", "TT_NOTES", "TT_CUSTOMERS"})
            schema.Execute(
                CreateTableStatement(TSchemaDialect::MySQL, *FindSchemaTable(QLatin1String(name)), kSchemaVersion));
        // Texts of a typical length, owners and change ids as a tracked table has them.
        AConnection.ExecSql(QStringLiteral("SET SESSION max_recursive_iterations = %1").arg(kRows + 1));
        AConnection.ExecSql(QStringLiteral("INSERT INTO TT_NOTES (NOTE_TEXT, OWNER_ID, NOTE_DBCMT_ID) "
                                           "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq "
                                           "WHERE n < %1) SELECT CONCAT('Call the client about the return ', n), "
                                           "n MOD 40, n FROM seq")
                                .arg(kRows));
        QStringList columns;
        QStringList values;
        for (const TSchemaColumn &column : CustomersTable().Columns)
            if (column.Since <= kSchemaVersion && IsTextType(column.Type)) {
                columns << column.NameIn(TSchemaDialect::MySQL);
                values << (column.Length > 0
                        ? QStringLiteral("LEFT(CONCAT('Text of a customer ', n), %1)").arg(column.Length)
                        : QStringLiteral("CONCAT('Text of a customer ', n)"));
            }
        AConnection.ExecSql(QStringLiteral("INSERT INTO TT_CUSTOMERS (%1) WITH RECURSIVE seq(n) AS (SELECT 1 UNION "
                                           "ALL SELECT n + 1 FROM seq WHERE n < %2) SELECT %3 FROM seq")
                                .arg(columns.join(QLatin1String(", ")))
                                .arg(kCustomerRows)
                                .arg(values.join(QLatin1String(", "))));
    });
    return database;
}

/// Load of the whole table up to the first answered reader; bytes of heap per cached row.
template<class TCache> void CachedLoad(benchmark::State &state, int ARows)
{
    bench::TDataCacheBenchDatabase &db = Database();
    if (!db.IsReady(state))
        return;
    static const bool registered = (TDBC_Factory::RegisterClass<TCache>(), true);
    Q_UNUSED(registered);
    TDBC_Factory factory(&db.Settings, 205);
    factory.Connect();
    auto *cache = factory.GetDBC<TCache>();
    cache->GetRecordCount();
    double bytesPerRow = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cache->Clear();
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        cache->Load();
        const int count = cache->GetRecordCount();
        state.PauseTiming();
        if (count != ARows) {
            state.SkipWithError("the cache did not load every row");
            break;
        }
        bytesPerRow = double(mallinfo2().uordblks - before) / count;
        state.ResumeTiming();
    }
    state.counters["rows"] = ARows;
    state.counters["bytes_per_row"] = bytesPerRow;
    state.counters["row_object_bytes"] = double(sizeof(TDBC_CacheRecord));
    factory.Disconnect();
}

void CachedControllerLoad(benchmark::State &state)
{
    CachedLoad<TBenchCachedNotes>(state, kRows);
}
BENCHMARK(CachedControllerLoad)->Iterations(5)->Unit(benchmark::kMillisecond);

void CachedCustomersLoad(benchmark::State &state)
{
    CachedLoad<TBenchCachedCustomers>(state, kCustomerRows);
}
BENCHMARK(CachedCustomersLoad)->Iterations(5)->Unit(benchmark::kMillisecond);

/// One note as a plain struct.
struct TPlainNote {
    qint64 Id = 0;
    bool Deleted = false;
    QString Text;
    qint64 OwnerId = 0;
    qint64 DbcmtId = 0;
};

qint64 IdOf(const Variant &AValue)
{
    return AValue.IsNull() ? 0 : AValue.ToInt64();
}

/// The columns the cached notes declare, read through the data-access layer into the plain structs
/// and their index: the time to the last row and the heap per row.
void PlainStructsThroughTheLayer(benchmark::State &state)
{
    bench::TDataCacheBenchDatabase &db = Database();
    if (!db.IsReady(state))
        return;
    std::unique_ptr<TDbConnection> connection = db.Connection(db.DatabaseName());
    double bytesPerRow = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        std::vector<TPlainNote> notes;
        QHash<qint64, qsizetype> byId;
        TDbQuery query(connection.get());
        query.SetSql(QStringLiteral("SELECT NOTE_ID, NOTE_DELETED, NOTE_TEXT, OWNER_ID, NOTE_DBCMT_ID FROM TT_NOTES"));
        query.Open();
        for (; !query.Eof(); query.Next()) {
            TPlainNote note;
            note.Id = IdOf(query.Field(0).Value());
            note.Deleted = query.Field(1).Value().IsNull() ? false : query.Field(1).Value().ToBool();
            note.Text = query.Field(2).Value().ToString();
            note.OwnerId = IdOf(query.Field(3).Value());
            note.DbcmtId = IdOf(query.Field(4).Value());
            byId.insert(note.Id, qsizetype(notes.size()));
            notes.push_back(std::move(note));
        }
        query.Close();
        state.PauseTiming();
        if (notes.size() != size_t(kRows)) {
            state.SkipWithError("the layer did not read every row");
            break;
        }
        bytesPerRow = double(mallinfo2().uordblks - before) / double(notes.size());
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
    state.counters["bytes_per_row"] = bytesPerRow;
}
BENCHMARK(PlainStructsThroughTheLayer)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
