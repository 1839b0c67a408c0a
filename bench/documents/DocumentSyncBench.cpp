// Indexing a folder tree of many small files (size, time, identity and SHA-512 of each) against
// sha512sum reading the same files, in one run. BCV_BENCH_SYNC_FILES sets the file count
// (default 100000, 1 KiB each, 100 per folder).
#include "documents/sync/ClassDmsLocalFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace bcv;

namespace {

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "documents_sync_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    Q_UNUSED(app);
}

struct Tree {
    QTemporaryDir Dir;
    QStringList Files; // native paths
    QStringList RelPaths; // sync paths

    explicit Tree(int ACount)
    {
        QByteArray bytes(1024, '\0');
        for (int i = 0; i < ACount; ++i) {
            const QString folder = QStringLiteral("f%1").arg(i / 100);
            if (i % 100 == 0)
                QDir().mkpath(Dir.filePath(folder));
            const QString name = QStringLiteral("file%1.pdf").arg(i);
            const QString path = Dir.filePath(folder + QLatin1Char('/') + name);
            std::memcpy(bytes.data(), &i, sizeof i);
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(bytes);
            Files << path;
            RelPaths << QLatin1Char('\\') + folder + QLatin1Char('\\') + name;
        }
    }
};

int FileCount()
{
    const int count = qEnvironmentVariableIntValue("BCV_BENCH_SYNC_FILES");
    return count > 0 ? count : 100000;
}

Tree &SharedTree()
{
    static Tree *tree = new Tree(FileCount());
    return *tree;
}

// The first full index of the tree: every file is opened, identified and hashed on the indexer thread.
void BM_LocalFileIndexFirstRun(benchmark::State &AState)
{
    EnsureApplication();
    Tree &tree = SharedTree();
    TStdWinSynchronizer sync(QStringLiteral("bench"));
    for (auto _ : AState) {
        TDmsLocalFileManager manager(&sync);
        manager.StartIndexing();
        for (int i = 0; i < tree.Files.size(); ++i)
            manager.AddRecord(tree.Files[i], tree.RelPaths[i]);
        manager.WaitForIndexing();
    }
    AState.counters["files"] = double(tree.Files.size());
}
BENCHMARK(BM_LocalFileIndexFirstRun)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same files read and hashed by sha512sum, a thousand paths per call.
void BM_Sha512sumSameTree(benchmark::State &AState)
{
    EnsureApplication();
    Tree &tree = SharedTree();
    for (auto _ : AState) {
        for (int i = 0; i < tree.Files.size(); i += 1000) {
            QProcess process;
            process.start(QStringLiteral("sha512sum"), tree.Files.mid(i, 1000));
            process.waitForFinished(-1);
            benchmark::DoNotOptimize(process.readAllStandardOutput());
        }
    }
    AState.counters["files"] = double(tree.Files.size());
}
BENCHMARK(BM_Sha512sumSameTree)->Unit(benchmark::kMillisecond)->Iterations(1);

// A second run with the cache: nothing is read again.
void BM_LocalFileIndexFromCache(benchmark::State &AState)
{
    EnsureApplication();
    Tree &tree = SharedTree();
    TStdWinSynchronizer sync(QStringLiteral("bench"));
    {
        TDmsLocalFileManager manager(&sync);
        manager.Load(tree.Dir.path());
        for (int i = 0; i < tree.Files.size(); ++i)
            manager.AddRecord(tree.Files[i], tree.RelPaths[i]);
        manager.StartIndexing();
        manager.WaitForIndexing();
        manager.Save();
    }
    for (auto _ : AState) {
        TDmsLocalFileManager manager(&sync);
        manager.Load(tree.Dir.path());
        manager.StartIndexing();
        for (int i = 0; i < tree.Files.size(); ++i)
            manager.AddRecord(tree.Files[i], tree.RelPaths[i]);
        manager.WaitForIndexing();
    }
}
BENCHMARK(BM_LocalFileIndexFromCache)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
