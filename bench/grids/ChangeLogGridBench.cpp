// Changes arriving through the change log at a grid of 100,000 rows: 1,000 updates delivered to the
// grid frame controller in one update batch (as the change log frames them), against a full reload of
// the same grid through its loading bracket. Reports the cost per change and per reload. Offscreen.
#include "datacache/ClassDBC_Base.h"
#include "datacache/DBC_Factory.h"
#include "gui/columns/GridViewColumnSqlRow.h"
#include "gui/grids/ClassGridViewColumnGroupManager.h"
#include "gui/grids/ClassGridViewFrameDBCMT.h"
#include "gui/grids/FrameGridView.h"
#include "sql/driver/SQL_DatabaseConnectionSettings.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace bcv;

constexpr int RowCount = 100000;
constexpr int ChangeCount = 1000;

// The note cache under the grid. Its records have two fields besides the identity and the deleted
// flag, both null until TBench fills them.
class TBenchNotes : public TDBC_Base
{
public:
    explicit TBenchNotes(TDBC_Factory *AFactory) : TDBC_Base(AFactory, etNote) { }
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override
    {
        auto record = std::make_unique<TDBC_Record>(this, QStringLiteral("TT_NOTES"), QStringLiteral("NOTE_ID"), 0,
            FIdIndex, QStringLiteral("NOTE_DELETED"), false, FDeletedIndex, 4);
        record->AddField(QStringLiteral("NOTE_TEXT"), ftWideString, Variant::Null());
        record->AddField(QStringLiteral("OWNER_ID"), ftLargeint, Variant::Null());
        return record;
    }
    int FIdIndex = -1, FDeletedIndex = -1;
};

// The order of the members matters: several take the address of one declared above them, and
// destruction runs backwards, so Rows and Root go before the Notes they were made with and before
// Window deletes Frame, its child.
struct TBench {
    TSQL_DatabaseConnectionSettings Settings;
    TDBC_Factory Factory {&Settings, 205};
    TBenchNotes Notes {&Factory};
    TGridViewColumnBehaviorManager Behaviors {8};
    TGridViewColumnGroupManager Groups {&Behaviors, 2};
    QWidget Window;
    TfraGridViewFrame *Frame;
    std::unique_ptr<TGridViewFrameDBCMT> Root;
    std::vector<std::unique_ptr<TDBC_Record>> Rows;

    TBench()
    {
        Behaviors.AddColumnBehavior(QStringLiteral("NOTE_ID"))
            ->Init(TGridValueType::LargeInt, QStringLiteral("ID"), 50, false);
        Behaviors.AddColumnBehavior(QStringLiteral("NOTE_TEXT"))
            ->Init(TGridValueType::String, QStringLiteral("Text"), 100, true);
        Behaviors.AddColumnBehavior(QStringLiteral("OWNER_ID"))
            ->Init(TGridValueType::LargeInt, QStringLiteral("Owner"), 50, false);
        TGridViewColumnGroup *group = Groups.CreateGroup(1, 3);
        group->AddColumn(QStringLiteral("NOTE_ID"), gvcvSystem);
        group->AddColumn(QStringLiteral("NOTE_TEXT"), gvcvVisible);
        group->AddColumn(QStringLiteral("OWNER_ID"), gvcvVisible);
        Frame = new TfraGridViewFrame(&Window);
        Frame->SetFrameOwnerAlwaysReady();
        Frame->SetFrameAlwaysVisible();
        Frame->CreateColumnManager(&Behaviors, &Groups, 3);
        Frame->CreateColumns(1);
        Frame->SetColumnID(Frame->GetColumn(QStringLiteral("NOTE_ID")));
        Root = std::make_unique<TGridViewFrameDBCMT>(Frame, &Notes, nullptr,
            QStringList {QStringLiteral("NOTE_ID"), QStringLiteral("NOTE_TEXT"), QStringLiteral("OWNER_ID")});
        // IDs run from 1 to 100,000 and owners from 0 to 49: i = 120 gives ID 121, text Note 120
        // and owner 20.
        for (int i = 0; i < RowCount; ++i) {
            auto row = Notes.CreateDatabaseRecord();
            row->SetIdentityValue(i + 1);
            row->SetValueByName(QStringLiteral("NOTE_TEXT"), Variant(QStringLiteral("Note %1").arg(i)));
            row->SetValueByName(QStringLiteral("OWNER_ID"), Variant(qint64(i % 50)));
            Rows.push_back(std::move(row));
        }
        Reload();
    }

    // Inserts what Rows holds now, so after BM_ChangesArriving a reload carries the changed texts,
    // not the first ones.
    void Reload()
    {
        Frame->BeginLoadingFrame(false);
        for (const auto &row : Rows) {
            TGridViewColumnSqlRow r(*row);
            Frame->InsertRecord(r, false, Root->FilteredColumnNames(), row->GetIdentityValue());
        }
        Frame->EndLoadingFrame(false);
    }

    // Hands one event straight to the frame controller. The batch brackets carry no record and
    // pass identity 0; an update passes the row itself, which must already hold the new value.
    void Deliver(TDBC_TransactionType AType, TSQL_Record *ARecord)
    {
        TDBC_MonitorTransaction mt;
        mt.Init(etNote, ARecord ? ARecord->GetIdentityValue() : 0, &Notes, &Notes, 0, true);
        mt.SetType(AType, ARecord);
        Root->HandleDBCMT(mt);
    }
};

// Created on first use, as widgets need the QApplication that main makes, and kept between calls
// because the library may run a benchmark function several times to settle its iteration count.
std::unique_ptr<TBench> GBench;

TBench &Bench()
{
    if (!GBench)
        GBench = std::make_unique<TBench>();
    return *GBench;
}

void BM_ChangesArriving(benchmark::State &AState)
{
    TBench &b = Bench();
    int round = 0;
    for (auto _ : AState) {
        ++round;
        b.Deliver(ttUpdateBatchStart, nullptr);
        for (int i = 0; i < ChangeCount; ++i) {
            // Steps of 97 rows spread the changes over the grid without hitting a row twice in a
            // round: round 1 touches indexes 1, 98, 195 and so on to 999 * 97 + 1 = 96,904. The
            // next round starts one row later.
            TDBC_Record &row = *b.Rows[size_t((i * 97 + round) % RowCount)];
            row.SetValueByName(QStringLiteral("NOTE_TEXT"), Variant(QStringLiteral("Changed %1 %2").arg(round).arg(i)));
            b.Deliver(ttUpdate, &row);
        }
        b.Deliver(ttUpdateBatchFinish, nullptr);
        // Inside the timed loop, so work that the batch posted to the event queue counts as well.
        QCoreApplication::processEvents();
    }
    // Rate and invert together give time divided by count: 10 iterations are 10,000 changes, and
    // 0.05 s for them comes to 5 microseconds each.
    AState.counters["per_change_us"] = benchmark::Counter(
        double(AState.iterations()) * ChangeCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChangesArriving)->Unit(benchmark::kMillisecond);

void BM_FullReload(benchmark::State &AState)
{
    TBench &b = Bench();
    for (auto _ : AState) {
        b.Reload();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FullReload)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The platform is chosen when QApplication is constructed, so the variable has to be set
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GBench.reset(); // before the application object goes
    return 0;
}
