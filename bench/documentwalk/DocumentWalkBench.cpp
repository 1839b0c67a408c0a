// The document sync's walk of a folder tree whose cache is current (every file unchanged since the
// last run) against `find -printf` listing size, time and path of the same tree, run as a child
// process. BCV_BENCH_SYNC_FILES sets the file count (default 100000, 1 KiB each, 100 per folder).
// Prints the best of a few alternating runs of each and the median of their ratios.
#include "datacache/DBC_Factory.h"
#include "documents/sync/ClassDmsSyncTree.h"
#include "sql/driver/SQL_DatabaseConnectionSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace bcv;

namespace {

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "document_walk_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    Q_UNUSED(app);
}

int FileCount()
{
    const int count = qEnvironmentVariableIntValue("BCV_BENCH_SYNC_FILES");
    return count > 0 ? count : 100000;
}

void BuildTree(const QString &ARoot, int ACount)
{
    QByteArray bytes(1024, '\0');
    for (int i = 0; i < ACount; ++i) {
        const QString folder = ARoot + QStringLiteral("/client%1").arg(i / 100);
        if (i % 100 == 0)
            QDir().mkpath(folder);
        std::memcpy(bytes.data(), &i, sizeof i);
        QFile f(folder + QStringLiteral("/document%1.pdf").arg(i));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
}

// One load of the tree as a sync run starts it: the cache read, the walk and the index settled.
// Returns the milliseconds taken and the number of files found.
double TimeWalk(TDBC_Factory &AFactory, const QString &ARoot, int &AFiles)
{
    QElapsedTimer timer;
    timer.start();
    TDmsSyncTree tree(&AFactory, nullptr);
    tree.LoadFromFolder(ARoot, false);
    while (!tree.IsLocalFileIndexingFinished())
        tree.LocalFileManager()->CheckForThreads();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    AFiles = tree.GetRootFolderInfo()->GetFileCount(true);
    return ms;
}

double TimeFind(const QString &ARoot)
{
    QElapsedTimer timer;
    timer.start();
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    find.start(QStringLiteral("find"), {ARoot, QStringLiteral("-printf"), QStringLiteral("%s %T@ %p\\n")});
    find.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_SyncWalkFromCacheAgainstFind(benchmark::State &AState)
{
    EnsureApplication();
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    BuildTree(root, FileCount());
    TDBC_Factory::ClearRegistrations();
    TSQL_DatabaseConnectionSettings settings;
    TDBC_Factory factory(&settings, 205);
    {
        // The first run hashes every file and writes the cache the measured runs read.
        TDmsSyncTree tree(&factory, nullptr);
        tree.LoadFromFolder(root, false);
        while (!tree.IsLocalFileIndexingFinished())
            tree.LocalFileManager()->CheckForThreads();
        tree.SaveFileCache();
    }
    // The machine may be busy: each round times both back to back, and the median of the rounds'
    // ratios is reported with the best time of each.
    std::vector<double> ratios;
    double bestWalk = 1e12, bestFind = 1e12;
    int files = 0;
    for (auto _ : AState) {
        for (int round = 0; round < 7; ++round) {
            const double walk = TimeWalk(factory, root, files);
            const double find = TimeFind(root);
            ratios.push_back(walk / find);
            bestWalk = std::min(bestWalk, walk);
            bestFind = std::min(bestFind, find);
        }
        AState.SetIterationTime(bestWalk / 1000.0);
    }
    std::sort(ratios.begin(), ratios.end());
    const double ratio = ratios[ratios.size() / 2];
    AState.counters["files"] = double(files);
    AState.counters["walk_ms"] = bestWalk;
    AState.counters["find_ms"] = bestFind;
    AState.counters["ratio"] = ratio;
    std::printf("sync walk from cache: best %.0f ms for %d files; find -printf: best %.0f ms; median ratio %.2f\n",
        bestWalk, files, bestFind, ratio);
}
BENCHMARK(BM_SyncWalkFromCacheAgainstFind)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
