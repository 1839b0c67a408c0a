// The grid frame the grid benchmarks measure: ten hand-made columns (an ID, five searched texts, three
// numbers and a date) loaded in one batch from rows of ten values.
#pragma once

#include "gui/grids/FrameGridView.h"
#include "platform/widgets/GridDataController.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace bcv::bench {

constexpr int FrameGridColumnCount = 10;

struct TBenchFrameGrid {
    QWidget Window;
    TfraGridViewFrame *Frame;
    std::vector<TGridColumn *> Columns;

    TBenchFrameGrid()
    {
        Frame = new TfraGridViewFrame(&Window);
        Frame->SetFrameOwnerAlwaysReady();
        Frame->SetFrameAlwaysVisible();
        const TGridValueType types[FrameGridColumnCount] = {TGridValueType::LargeInt, TGridValueType::String,
            TGridValueType::String, TGridValueType::String, TGridValueType::String, TGridValueType::String,
            TGridValueType::Integer, TGridValueType::Currency, TGridValueType::Float, TGridValueType::DateTime};
        for (int c = 0; c < FrameGridColumnCount; ++c)
            Columns.push_back(Frame->AddColumn(types[c], QStringLiteral("Column %1").arg(c), true, true, 80));
        Frame->SetColumnID(Columns[0]);
        Frame->SetOnAddLikeFilterColumns([this](const std::function<void(TGridColumn *)> &AAdd) {
            for (int c = 1; c <= 5; ++c)
                AAdd(Columns[size_t(c)]);
        });
    }

    /// Loads every row (indexable by column, the ID first) in one batch.
    template<class TRowRange> void Load(const TRowRange &ARows)
    {
        TGridDataController *controller = Frame->GetDataController();
        Frame->BeginLoadingFrame(false);
        Frame->BeginBatchLoading();
        for (const auto &row : ARows) {
            const int record = Frame->AppendRecord(row[0].ToInt64());
            for (int c = 0; c < FrameGridColumnCount; ++c)
                controller->SetValue(record, Columns[size_t(c)]->ItemIndex, row[size_t(c)]);
        }
        Frame->EndBatchLoading();
        Frame->EndLoadingFrame(false);
    }
};

} // namespace bcv::bench
