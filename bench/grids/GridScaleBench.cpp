// The grid frame beside a bare QTableView over a plain QAbstractTableModel, 100,000 rows of ten
// columns, offscreen: the first load into a new grid (time and heap bytes a row, from mallinfo2),
// and typing a search into a grid sorted by a text column (the bare view through a
// QSortFilterProxyModel, which is how a bare view filters). Each step runs in interleaved rounds;
// the medians and the ratios frame / bare are printed.
#include "bench/grids/BenchFrameGrid.h"
#include "gui/grids/FrameGridView.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridTableView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace bcv;

constexpr int RowCount = 100000;
constexpr int ColumnCount = bench::FrameGridColumnCount;
constexpr int Rounds = 3;
// Each text extends the one before, as typing does. For the proxy's plain substring match, "or"
// keeps rows with Jordan, Lorenz, Moran, Ortega or Porter, "ora" only those with Moran, and from
// the fourth text on no cell matches, as no word ends in "ora".
const QStringList Keystrokes = {QStringLiteral("o"), QStringLiteral("or"), QStringLiteral("ora"),
    QStringLiteral("ora "), QStringLiteral("ora 1"), QStringLiteral("ora 12")};

using TRow = std::array<Variant, ColumnCount>;

/// An ID, five texts, three numbers and a date per row; every text its own string.
std::vector<TRow> MakeRows()
{
    static const char *const words[] = {"Anderson", "Baker", "Carter", "Delgado", "Evans", "Foster", "Garcia", "Harper",
        "Ibarra", "Jordan", "Keller", "Lorenz", "Moran", "Nolan", "Ortega", "Porter"};
    static const char *const cities[] = {"Austin", "Boston", "Chicago", "Denver", "El Paso", "Fresno", "Gary",
        "Houston", "Irvine", "Jackson", "Kent", "Laredo"};
    // The fixed seed gives the same rows on every run. The product wraps at 32 bits by unsigned
    // arithmetic, and next drops the low 8 bits and returns 0 to 65,535. The first call returns
    // 56,342, whose remainder by 16 is 6, so row 0 starts with the text Garcia 0.
    quint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    std::vector<TRow> rows(RowCount);
    for (int r = 0; r < RowCount; ++r) {
        TRow &v = rows[size_t(r)];
        v[0] = Variant(qint64(r + 1));
        v[1] = Variant(QString::fromLatin1(words[next() % 16]) + QStringLiteral(" ") + QString::number(r));
        v[2] = Variant(QString::fromLatin1(cities[next() % 12]));
        v[3] = Variant(QString::fromLatin1(words[next() % 16]) + QStringLiteral(" Ltd"));
        v[4] = Variant(QStringLiteral("Note %1").arg(next()));
        v[5] = Variant(QStringLiteral("%1 Main St").arg(next() % 900));
        v[6] = Variant(qint64(next() % 1000));
        // The count stays below 1,000, the amount below 9,363 and the rate below 1; the date is a
        // day number from 40,000 to 42,999.
        v[7] = Variant(next() / 7.0);
        v[8] = Variant(next() / 65536.0);
        v[9] = Variant::FromDateTime(40000 + double(next() % 3000));
    }
    return rows;
}

/// Bytes in use from the heap, large blocks the allocator maps on their own included.
size_t HeapInUse()
{
    // A figure for the whole process, so only the difference between two readings tells anything
    // about a grid.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct TFrameGrid : bench::TBenchFrameGrid {
    void Type()
    {
        for (const QString &text : Keystrokes) {
            Frame->SetSearchText(text);
            Frame->ApplySearch();
        }
    }
};

class TBareModel : public QAbstractTableModel
{
public:
    // A valid parent is a cell, and the cells of a table have no children.
    int rowCount(const QModelIndex &AParent = {}) const override { return AParent.isValid() ? 0 : int(FRows.size()); }
    int columnCount(const QModelIndex &AParent = {}) const override { return AParent.isValid() ? 0 : ColumnCount; }
    QVariant data(const QModelIndex &AIndex, int ARole) const override
    {
        if (ARole != Qt::DisplayRole || !AIndex.isValid())
            return {};
        return FRows[size_t(AIndex.row())][size_t(AIndex.column())];
    }
    /// The same values, each converted once to a QVariant as it arrives.
    void Load(const std::vector<TRow> &ARows)
    {
        // Conversion happens before the reset, so the model is in its reset state only for the
        // move, but Measure's clock covers both.
        std::vector<std::array<QVariant, ColumnCount>> rows;
        rows.reserve(ARows.size());
        for (const TRow &row : ARows) {
            std::array<QVariant, ColumnCount> cells;
            for (int c = 0; c < ColumnCount; ++c) {
                const Variant &value = row[size_t(c)];
                cells[size_t(c)] = value.IsText() ? QVariant(value.ToString())
                    : value.IsInteger()           ? QVariant(value.ToInt64())
                                                  : QVariant(value.ToDouble());
            }
            rows.push_back(std::move(cells));
        }
        beginResetModel();
        FRows = std::move(rows);
        endResetModel();
    }

private:
    std::vector<std::array<QVariant, ColumnCount>> FRows;
};

struct TBareGrid {
    TBareModel Model;
    QSortFilterProxyModel Proxy;
    QTableView View;

    // The view starts directly on the model, so the load and its heap figure contain no proxy
    // mapping; SortForTyping puts the proxy in between afterwards.
    TBareGrid() { View.setModel(&Model); }
    void Load(const std::vector<TRow> &ARows) { Model.Load(ARows); }
    void SortForTyping()
    {
        Proxy.setSourceModel(&Model);
        Proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        // Column -1 makes the filter look in every column, where the default is the first alone.
        Proxy.setFilterKeyColumn(-1);
        View.setModel(&Proxy);
        Proxy.sort(1, Qt::AscendingOrder);
    }
    void Type()
    {
        for (const QString &text : Keystrokes)
            Proxy.setFilterFixedString(text);
    }
};

struct TSample {
    double LoadMs = 0;
    double HeapPerRow = 0;
    double TypeMs = 0;
};

// One round for one grid: a fresh grid is loaded under the clock, sorted off the clock, then typed
// into under the clock. It is destroyed on return, so the next call starts from a new one.
template<class TGrid, class TSortFn> TSample Measure(const std::vector<TRow> &ARows, TSortFn ASort)
{
    TSample sample;
    auto grid = std::make_unique<TGrid>();
    // Read after the empty grid exists, so that its own widgets are not counted as load.
    const size_t heapBefore = HeapInUse();
    QElapsedTimer timer;
    timer.start();
    grid->Load(ARows);
    sample.LoadMs = timer.nsecsElapsed() / 1e6;
    // Both readings become doubles before the subtraction, since size_t would wrap if the heap had
    // shrunk. Growth of 80,000,000 bytes gives 800 per row.
    sample.HeapPerRow = (double(HeapInUse()) - double(heapBefore)) / RowCount;
    ASort(*grid);
    timer.restart();
    grid->Type();
    sample.TypeMs = timer.nsecsElapsed() / 1e6;
    return sample;
}

// Takes a copy to sort. Needs at least one value; 12, 9 and 30 sort to 9, 12, 30, and index 3 / 2
// = 1 picks 12.
double Median(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<TRow> rows = MakeRows();
    std::vector<double> frameLoad, bareLoad, frameHeap, bareHeap, frameType, bareType;
    // Taking turns within a round lets a slow spell of the machine fall on both grids rather than
    // one.
    for (int round = 0; round < Rounds; ++round) {
        const TSample frame = Measure<TFrameGrid>(
            rows, [](TFrameGrid &AGrid) { AGrid.Frame->GetTableView()->SetSortOrder(AGrid.Columns[1], soAscending); });
        const TSample bare = Measure<TBareGrid>(rows, [](TBareGrid &AGrid) { AGrid.SortForTyping(); });
        frameLoad.push_back(frame.LoadMs);
        bareLoad.push_back(bare.LoadMs);
        frameHeap.push_back(frame.HeapPerRow);
        bareHeap.push_back(bare.HeapPerRow);
        frameType.push_back(frame.TypeMs);
        bareType.push_back(bare.TypeMs);
    }
    const auto line = [](const char *AStep, const char *AUnit, const std::vector<double> &AFrame,
                          const std::vector<double> &ABare) {
        // The ratio divides the two medians, which may come from different rounds: 120 ms against
        // 80 ms prints 1.50x.
        const double frame = Median(AFrame);
        const double bare = Median(ABare);
        std::printf("%-34s %10.1f %s %10.1f %s %8.2fx\n", AStep, frame, AUnit, bare, AUnit, frame / bare);
    };
    std::printf("%d rows x %d columns, median of %d interleaved rounds\n", RowCount, ColumnCount, Rounds);
    std::printf("%-34s %13s %13s %9s\n", "step", "frame", "bare", "ratio");
    line("first load", "ms", frameLoad, bareLoad);
    line("heap after first load", "B ", frameHeap, bareHeap);
    line("typing 6 keys into a sorted grid", "ms", frameType, bareType);
    return 0;
}
