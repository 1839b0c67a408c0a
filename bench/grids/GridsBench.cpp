// The grid frame over 100,000 rows of ten columns beside a bare QTableView with a
// QSortFilterProxyModel over the same values: streaming the rows in (the frame through its loading
// bracket, the bare model in one row insertion), a case-insensitive search, a sort and a grouping
// (for the bare view a sort by the grouping column, the work a grouping needs), and a load followed
// by its first search. Offscreen.
#include "bench/grids/BenchFrameGrid.h"
#include "gui/grids/FrameGridView.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridTableView.h"
#include "platform/widgets/GridViewData.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

using namespace bcv;

constexpr int RowCount = 100000;
constexpr int ColumnCount = bench::FrameGridColumnCount;
const QString SearchText = QStringLiteral("ora 12");

/// The values both grids show: an ID, five texts, three numbers and a date.
struct TRows {
    std::vector<std::array<Variant, ColumnCount>> Values;

    TRows()
    {
        static const char *const words[] = {"Anderson", "Baker", "Carter", "Delgado", "Evans", "Foster", "Garcia",
            "Harper", "Ibarra", "Jordan", "Keller", "Lorenz", "Moran", "Nolan", "Ortega", "Porter"};
        static const char *const cities[] = {"Austin", "Boston", "Chicago", "Denver", "El Paso", "Fresno", "Gary",
            "Houston", "Irvine", "Jackson", "Kent", "Laredo"};
        // Fixed seed and 32-bit wraparound make every run produce the same values, with next
        // returning 0 to 65,535. Row 0 draws 56,342 first; its remainder by 16 is 6, so its first
        // text is Garcia 0.
        quint32 seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) & 0xFFFF;
        };
        Values.resize(RowCount);
        for (int r = 0; r < RowCount; ++r) {
            const QString word = QString::fromLatin1(words[next() % 16]);
            // A braced list is evaluated left to right, so the draws keep their order: city,
            // second word, note number, house number. Function arguments would not guarantee that.
            const QString texts[5]
                = {word + QStringLiteral(" ") + QString::number(r), QString::fromLatin1(cities[next() % 12]),
                    QString::fromLatin1(words[next() % 16]) + QStringLiteral(" Ltd"),
                    QStringLiteral("Note %1").arg(next()), QStringLiteral("%1 Main St").arg(next() % 900)};
            auto &v = Values[size_t(r)];
            v[0] = Variant(qint64(r + 1));
            for (int c = 0; c < 5; ++c) {
                v[size_t(c + 1)] = Variant(texts[c]);
            }
            const qint64 count = next() % 1000;
            const double amount = next() / 7.0;
            const double rate = next() / 65536.0;
            v[6] = Variant(count);
            v[7] = Variant(amount);
            v[8] = Variant(rate);
            v[9] = Variant::FromDateTime(40000 + double(next() % 3000));
        }
    }
};

// Built once and shared, so both grids load equal values and the cost of making them is paid a
// single time.
const TRows &Rows()
{
    static const TRows rows;
    return rows;
}

/// A grid frame with ten hand-made columns; the five texts are searched.
struct TFrameGrid : bench::TBenchFrameGrid {
    // This Load hides the base template of the same name, so the call has to name the base.
    void Load() { TBenchFrameGrid::Load(Rows().Values); }

    /// Searches (timed), then takes the search away (untimed).
    void Search(benchmark::State &AState)
    {
        Frame->SetSearchText(SearchText);
        Frame->ApplySearch();
        // The clock stops before the count is read and the search cleared; it must run again on
        // return, as the caller's loop goes on being timed. Clearing brings all rows back for the
        // next iteration.
        AState.PauseTiming();
        benchmark::DoNotOptimize(Frame->GetDataRowCount());
        Frame->SetSearchText(QString());
        Frame->ApplySearch();
        AState.ResumeTiming();
    }
};

/// The baseline: the values as QVariants in a minimal table model.
class TBareModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex &AParent = {}) const override { return AParent.isValid() ? 0 : int(FRows.size()); }
    int columnCount(const QModelIndex &AParent = {}) const override { return AParent.isValid() ? 0 : ColumnCount; }
    QVariant data(const QModelIndex &AIndex, int ARole) const override
    {
        if (ARole != Qt::DisplayRole || !AIndex.isValid())
            return {};
        return FRows[size_t(AIndex.row())][size_t(AIndex.column())];
    }
    /// Builds its rows from the same values as they arrive, each cell converted once.
    void Load()
    {
        // Emptying through a reset lets Load run repeatedly: the insertion below then announces
        // rows 0 to 99,999 of an empty model. From the second call on, freeing the old rows is
        // part of the load's time.
        beginResetModel();
        FRows.clear();
        endResetModel();
        std::vector<std::array<QVariant, ColumnCount>> rows;
        rows.reserve(RowCount);
        for (const auto &row : Rows().Values) {
            std::array<QVariant, ColumnCount> cells;
            for (int c = 0; c < ColumnCount; ++c)
                cells[size_t(c)] = ToQVariant(row[size_t(c)]);
            rows.push_back(std::move(cells));
        }
        // The last argument is the last row's index, not a count. The rows must change between the
        // two calls, because the proxy and the view update from these signals.
        beginInsertRows({}, 0, RowCount - 1);
        FRows = std::move(rows);
        endInsertRows();
    }
    static QVariant ToQVariant(const Variant &AValue)
    {
        if (AValue.IsText())
            return AValue.ToString();
        if (AValue.IsInteger())
            return AValue.ToInt64();
        return AValue.ToDouble();
    }

private:
    std::vector<std::array<QVariant, ColumnCount>> FRows;
};

struct TBareGrid {
    TBareModel Model;
    QSortFilterProxyModel Proxy;
    QTableView View;

    // The proxy sits between model and view from the start, so streaming in also pays for its
    // handling of the new rows.
    TBareGrid()
    {
        Proxy.setSourceModel(&Model);
        Proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        Proxy.setFilterKeyColumn(-1);
        View.setModel(&Proxy);
    }

    /// Filters (timed), then takes the filter away (untimed).
    void Search(benchmark::State &AState)
    {
        // No generated cell contains "ora 12", so the proxy tests all ten columns before it
        // rejects a row: 1,000,000 cells for 100,000 rows.
        Proxy.setFilterFixedString(SearchText);
        AState.PauseTiming();
        benchmark::DoNotOptimize(Proxy.rowCount());
        Proxy.setFilterFixedString(QString());
        AState.ResumeTiming();
    }
};

void BM_FrameStreamIn(benchmark::State &AState)
{
    // The grid outlives the iterations, so the second and third load go into a grid that has been
    // loaded before.
    TFrameGrid grid;
    for (auto _ : AState)
        grid.Load();
    // Turns the result into rows a second: 3 iterations are 300,000 rows, and 0.6 s for them
    // reports 500,000.
    AState.SetItemsProcessed(AState.iterations() * RowCount);
}
BENCHMARK(BM_FrameStreamIn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareStreamIn(benchmark::State &AState)
{
    TBareGrid grid;
    for (auto _ : AState)
        grid.Model.Load();
    AState.SetItemsProcessed(AState.iterations() * RowCount);
}
BENCHMARK(BM_BareStreamIn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FrameSearch(benchmark::State &AState)
{
    TFrameGrid grid;
    grid.Load();
    for (auto _ : AState)
        grid.Search(AState);
}
BENCHMARK(BM_FrameSearch)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareSearch(benchmark::State &AState)
{
    TBareGrid grid;
    grid.Model.Load();
    for (auto _ : AState)
        grid.Search(AState);
}
BENCHMARK(BM_BareSearch)->Unit(benchmark::kMillisecond)->Iterations(5);

// The first search after each load: the frame makes the searched cells' texts here.
void BM_FrameStreamInThenSearch(benchmark::State &AState)
{
    // Load runs under the clock and Search stops it only for its own cleanup, so the figure is
    // load plus search.
    TFrameGrid grid;
    for (auto _ : AState) {
        grid.Load();
        grid.Search(AState);
    }
}
BENCHMARK(BM_FrameStreamInThenSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareStreamInThenSearch(benchmark::State &AState)
{
    TBareGrid grid;
    for (auto _ : AState) {
        grid.Model.Load();
        grid.Search(AState);
    }
}
BENCHMARK(BM_BareStreamInThenSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FrameSort(benchmark::State &AState)
{
    TFrameGrid grid;
    grid.Load();
    for (auto _ : AState) {
        // Sorts by the first text column, whose row number makes every value distinct, so there
        // are no ties.
        grid.Frame->GetTableView()->SetSortOrder(grid.Columns[1], soAscending);
        AState.PauseTiming();
        // Without this the next iteration would ask for an order the grid already has.
        grid.Frame->GetTableView()->ClearSorting();
        AState.ResumeTiming();
    }
}
BENCHMARK(BM_FrameSort)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareSort(benchmark::State &AState)
{
    TBareGrid grid;
    grid.Model.Load();
    for (auto _ : AState) {
        grid.Proxy.sort(1, Qt::AscendingOrder);
        AState.PauseTiming();
        // Sorting by -1 returns the proxy to the source order, so the next iteration sorts from
        // the same start.
        grid.Proxy.sort(-1);
        AState.ResumeTiming();
    }
}
BENCHMARK(BM_BareSort)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FrameGroup(benchmark::State &AState)
{
    TFrameGrid grid;
    grid.Load();
    for (auto _ : AState) {
        // Column 2 holds one of twelve cities, so grouping yields at most 12 groups; passing null
        // ends the grouping before the next iteration.
        grid.Frame->SetGroupingByColumn(grid.Columns[2]);
        AState.PauseTiming();
        grid.Frame->SetGroupingByColumn(nullptr);
        AState.ResumeTiming();
    }
}
BENCHMARK(BM_FrameGroup)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareGroupAsSort(benchmark::State &AState)
{
    TBareGrid grid;
    grid.Model.Load();
    for (auto _ : AState) {
        // The same city column as in BM_FrameGroup: long runs of equal values, about 8,300 rows a
        // city.
        grid.Proxy.sort(2, Qt::AscendingOrder);
        AState.PauseTiming();
        grid.Proxy.sort(-1);
        AState.ResumeTiming();
    }
}
BENCHMARK(BM_BareGroupAsSort)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Has to precede QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Makes the rows now; otherwise the first timed Load would include generating them.
    Rows();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
