// Reading 100,000 rows of ten mixed columns through the data-access layer, side by side with the
// command-line client writing the same select to /dev/null. The counter "layer_to_client" of the
// client run is the layer's mean time over the client's (target: at most 1). The same rows, and
// 100,000 rows of a table with a long-text column, are also read through the layer and through the
// MariaDB C connector in one run: wall time and the reading thread's CPU time, each alone and, in
// LayerAgainstConnector, in turns within each iteration, so that the load of a shared machine weighs
// on both alike (counters "wall_ratio" and "cpu_ratio": the layer's over the connector's).
#include "bench/support/BenchServer.h"
#include "platform/dataaccess/DbQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

#include <mysql.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>

namespace {

using namespace bcv;

constexpr int RowCount = 100000;
constexpr int SelectColumns = 10;
const QString Select = QStringLiteral(
    "SELECT ID, SEQ_NO, NAME, CITY, AMOUNT, RATE, CREATED, DUE, FLAG, GID FROM BENCH_ROWS ORDER BY ID");
// The five columns of a note, its text a long text.
const QString SelectNotes = QStringLiteral("SELECT ID, DELETED, NOTE_TEXT, OWNER_ID, CHANGE_ID FROM BENCH_NOTES");

/// The benchmark's database with its table of rows, on the benchmarks' server.
class TBenchServer
{
public:
    static TBenchServer &Instance()
    {
        static TBenchServer server;
        return server;
    }

    TDbConnectParams Params;
    QString Error;

    ~TBenchServer()
    {
        if (!Params.Database.isEmpty() && Error.isEmpty()) {
            try {
                TDbConnection connection(Params);
                connection.ExecSql(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Params.Database));
            } catch (const EDbError &) { }
        }
    }

private:
    TBenchServer()
    {
        const auto &server = bcv::bench::TBenchServer::Instance();
        if (!server.Server()) {
            Error = server.Error();
            return;
        }
        Params.Socket = server.Server()->Socket;
        Params.Server = server.Server()->Host;
        Params.Port = server.Server()->Port;
        Params.User = server.Server()->User;
        Params.Password = server.Server()->Password;
        try {
            Prepare();
        } catch (const EDbError &e) {
            Error = e.Message();
        }
    }

    void Prepare()
    {
        const QString database = QStringLiteral("bcvbench_%1").arg(QCoreApplication::applicationPid());
        {
            TDbConnection connection(Params);
            connection.ExecSql(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(database));
        }
        Params.Database = database;
        TDbConnection connection(Params);
        connection.ExecScript(QStringLiteral(
            "CREATE TABLE BENCH_ROWS (ID BIGINT NOT NULL PRIMARY KEY, SEQ_NO INT NOT NULL, NAME VARCHAR(60), "
            "CITY VARCHAR(40), AMOUNT DECIMAL(19,4), RATE DOUBLE, CREATED DATETIME, DUE DATE, FLAG TINYINT(1), "
            "GID VARCHAR(38));"
            "INSERT INTO BENCH_ROWS SELECT seq * 1000003, seq, CONCAT('Client Ø ', seq, ' Müller-Lüdenscheidt'), "
            "ELT(1 + seq % 4, 'Århus', 'Köln', 'Zürich', 'Boston'), seq * 1.2345, seq / 7, "
            "'2020-01-01' + INTERVAL seq MINUTE, '2020-01-01' + INTERVAL (seq % 3650) DAY, seq % 2, "
            "CONCAT('{', UPPER(UUID()), '}') FROM seq_1_to_100000;"
            "CREATE TABLE BENCH_NOTES (ID BIGINT NOT NULL PRIMARY KEY, DELETED TINYINT(1), NOTE_TEXT TEXT, "
            "OWNER_ID BIGINT, CHANGE_ID BIGINT);"
            "INSERT INTO BENCH_NOTES SELECT seq, 0, CONCAT('Call the client about the return ', seq), seq % 40, "
            "seq FROM seq_1_to_100000;"));
    }
};

/// The benchmark's server, or null once `state` is skipped for want of one.
TBenchServer *ServerOrSkip(benchmark::State &state)
{
    TBenchServer &server = TBenchServer::Instance();
    if (!server.Error.isEmpty() || server.Params.Socket.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("no database: %1").arg(server.Error)));
        return nullptr;
    }
    return &server;
}

/// Wall and thread CPU seconds of one call.
struct TTimes {
    double Wall = 0, Cpu = 0;
};

double ThreadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

template<typename F> TTimes Timed(F &&read)
{
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = ThreadCpuSeconds();
    read();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(), ThreadCpuSeconds() - cpu};
}

/// Every value of the select as a Variant, through the layer; the number of rows read.
qint64 ReadAllThroughTheLayer(TDbConnection &connection, const QString &sql)
{
    TDbQuery query(&connection);
    query.SetSql(sql);
    query.Open();
    const int fields = query.FieldCount();
    qint64 rows = 0;
    for (; !query.Eof(); query.Next(), ++rows)
        for (int i = 0; i < fields; ++i) {
            Variant value = query.Field(i).Value();
            benchmark::DoNotOptimize(value);
        }
    return rows;
}

using TConnector = std::unique_ptr<MYSQL, decltype(&mysql_close)>;

/// A connection of the C connector to the benchmark's database, or null once `state` is skipped.
TConnector ConnectorOrSkip(benchmark::State &state, const TDbConnectParams &params)
{
    TConnector mysql(mysql_init(nullptr), &mysql_close);
    const QByteArray user = params.User.toUtf8(), password = params.Password.toUtf8(),
                     database = params.Database.toUtf8(), socket = params.Socket.toUtf8();
    if (!mysql_real_connect(mysql.get(), nullptr, user.constData(), password.constData(), database.constData(), 0,
            socket.constData(), 0)) {
        state.SkipWithError(mysql_error(mysql.get()));
        return TConnector(nullptr, &mysql_close);
    }
    mysql_set_character_set(mysql.get(), "utf8mb4");
    return mysql;
}

/// Every row of the select fetched through the C connector and every cell's bytes touched; the rows
/// read, or -1 on failure.
qint64 ReadAllThroughTheConnector(MYSQL *mysql, const QByteArray &sql)
{
    if (mysql_real_query(mysql, sql.constData(), sql.size()) != 0)
        return -1;
    MYSQL_RES *result = mysql_use_result(mysql);
    const unsigned fields = mysql_num_fields(result);
    qint64 rows = 0;
    size_t bytes = 0;
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long *lengths = mysql_fetch_lengths(result);
        for (unsigned i = 0; i < fields; ++i)
            bytes += row[i] ? lengths[i] : 0;
        ++rows;
    }
    mysql_free_result(result);
    benchmark::DoNotOptimize(bytes);
    return rows;
}

double LayerMeanSeconds = 0;

void ReadThroughTheLayer(benchmark::State &state)
{
    TBenchServer *server = ServerOrSkip(state);
    if (!server)
        return;
    double total = 0;
    qint64 cells = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TDbConnection connection(server->Params);
        const qint64 rows = ReadAllThroughTheLayer(connection, Select);
        cells += rows * SelectColumns;
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (rows != RowCount)
            state.SkipWithError("wrong row count");
    }
    LayerMeanSeconds = total / double(state.iterations());
    state.counters["rows"] = RowCount;
    state.counters["cells_per_s"] = benchmark::Counter(double(cells), benchmark::Counter::kIsRate);
}

void ReadWithTheCommandLineClient(benchmark::State &state)
{
    TBenchServer *server = ServerOrSkip(state);
    if (!server)
        return;
    const QString client = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    if (client.isEmpty()) {
        state.SkipWithError("no mariadb client");
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MYSQL_PWD"), server->Params.Password); // not on the command line
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(client,
            {QStringLiteral("--no-defaults"), QStringLiteral("--batch"),
                QStringLiteral("--socket=") + server->Params.Socket, QStringLiteral("--user=") + server->Params.User,
                server->Params.Database, QStringLiteral("-e"), Select});
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            state.SkipWithError("the client failed");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double clientMean = total / double(state.iterations());
    state.counters["rows"] = RowCount;
    if (LayerMeanSeconds > 0)
        state.counters["layer_to_client"] = LayerMeanSeconds / clientMean;
}

BENCHMARK(ReadThroughTheLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(ReadWithTheCommandLineClient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

const QString &SelectOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? Select : SelectNotes;
}

/// The ten columns (0) and the long-text table (1), in milliseconds of wall time.
void OnBothTables(benchmark::internal::Benchmark *runs)
{
    runs->Arg(0)->Arg(1)->ArgName("long_text")->Unit(benchmark::kMillisecond)->UseRealTime();
}

/// Every value of the select as a Variant, through the layer (connected beforehand).
void LayerRead(benchmark::State &state)
{
    TBenchServer *server = ServerOrSkip(state);
    if (!server)
        return;
    TDbConnection connection(server->Params);
    connection.ExecSql(QStringLiteral("SELECT 1"));
    for (auto _ : state)
        if (ReadAllThroughTheLayer(connection, SelectOf(state)) != RowCount)
            state.SkipWithError("wrong row count");
    state.counters["rows"] = RowCount;
}
BENCHMARK(LayerRead)->Apply(OnBothTables)->Iterations(10);

/// The same select through the C connector.
void ConnectorRead(benchmark::State &state)
{
    TBenchServer *server = ServerOrSkip(state);
    if (!server)
        return;
    const TConnector mysql = ConnectorOrSkip(state, server->Params);
    if (!mysql)
        return;
    const QByteArray sql = SelectOf(state).toUtf8();
    for (auto _ : state)
        if (ReadAllThroughTheConnector(mysql.get(), sql) != RowCount) {
            state.SkipWithError("the connector's read failed");
            break;
        }
    state.counters["rows"] = RowCount;
}
BENCHMARK(ConnectorRead)->Apply(OnBothTables)->Iterations(10);

/// The connector's read and three reads through the layer, one after the other in every iteration (in
/// rotating order), so that all meet the same load of a shared machine: the whole read, the execution
/// alone (Open, then Close: the driver has stored every row on the client by then) and the rows handed
/// over without a value read. The counters hold their means and the whole read's over the connector's.
void LayerAgainstConnector(benchmark::State &state)
{
    TBenchServer *server = ServerOrSkip(state);
    if (!server)
        return;
    const TConnector mysql = ConnectorOrSkip(state, server->Params);
    if (!mysql)
        return;
    TDbConnection connection(server->Params);
    connection.ExecSql(QStringLiteral("SELECT 1"));
    const QString &select = SelectOf(state);
    const QByteArray sql = select.toUtf8();
    enum { Connector, Layer, OpenOnly, RowsOnly, Kinds };
    TTimes times[Kinds];
    int turn = 0;
    for (auto _ : state) {
        for (int k = 0; k < Kinds; ++k) {
            const int kind = (turn + k) % Kinds;
            qint64 rows = 0;
            const TTimes t = Timed([&] {
                if (kind == Connector) {
                    rows = ReadAllThroughTheConnector(mysql.get(), sql);
                } else if (kind == Layer) {
                    rows = ReadAllThroughTheLayer(connection, select);
                } else {
                    TDbQuery query(&connection);
                    query.SetSql(select);
                    query.Open();
                    rows = RowCount;
                    if (kind == RowsOnly)
                        for (rows = 0; !query.Eof(); query.Next())
                            ++rows;
                }
            });
            times[kind].Wall += t.Wall;
            times[kind].Cpu += t.Cpu;
            if (rows != RowCount)
                state.SkipWithError("wrong row count");
        }
        ++turn;
    }
    const double n = double(state.iterations());
    state.counters["connector_ms"] = times[Connector].Wall * 1000 / n;
    state.counters["layer_ms"] = times[Layer].Wall * 1000 / n;
    state.counters["layer_open_ms"] = times[OpenOnly].Wall * 1000 / n;
    state.counters["layer_rows_ms"] = times[RowsOnly].Wall * 1000 / n;
    state.counters["connector_cpu_ms"] = times[Connector].Cpu * 1000 / n;
    state.counters["layer_cpu_ms"] = times[Layer].Cpu * 1000 / n;
    state.counters["wall_ratio"] = times[Layer].Wall / times[Connector].Wall;
    state.counters["cpu_ratio"] = times[Layer].Cpu / times[Connector].Cpu;
}
BENCHMARK(LayerAgainstConnector)->Apply(OnBothTables)->Iterations(12);

} // namespace
