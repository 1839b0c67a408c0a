// Building the grid column catalogue into a fresh manager (every registration with its routines and
// status modules), and the dependency dictionary a grid takes from it per connection. Offscreen.
#include "gui/columns/GridViewColumnCatalogue.h"

#include <QApplication>
#include <QLoggingCategory>
#include <benchmark/benchmark.h>

namespace {

using namespace bcv;

void BM_BuildCatalogue(benchmark::State &AState)
{
    for (auto _ : AState) {
        TGridViewColumnBehaviorManager manager(500);
        AddDefaultColumns(&manager);
        benchmark::DoNotOptimize(manager.Count());
    }
}
BENCHMARK(BM_BuildCatalogue)->Unit(benchmark::kMicrosecond);

void BM_DependencyDictionary(benchmark::State &AState)
{
    TGridViewColumnBehaviorManager manager(500);
    AddDefaultColumns(&manager);
    for (auto _ : AState) {
        const auto dictionary = manager.CreateColumnDependencyDictionary(nullptr);
        benchmark::DoNotOptimize(dictionary.get());
    }
}
BENCHMARK(BM_DependencyDictionary)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("bcv.columns.warning=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
