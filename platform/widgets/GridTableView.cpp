#include "platform/widgets/GridTableView.h"

namespace bcv {

TGridTableView::TGridTableView(QObject *AParent) : QObject(AParent) { }

TGridTableView::~TGridTableView() = default;

TGridColumn *TGridTableView::CreateColumn(const QString &AName, const QString &ACaption)
{
    auto entry = std::make_unique<TColumnEntry>();
    entry->Column = std::make_unique<TGridColumn>();
    entry->Column->Name = AName;
    entry->Column->Caption = ACaption;
    FColumns.push_back(std::move(entry));
    return FColumns.back()->Column.get();
}

TGridTableView::TColumnEntry *TGridTableView::Entry(const TGridColumn *AColumn) const
{
    for (const auto &entry : FColumns)
        if (entry->Column.get() == AColumn)
            return entry.get();
    return nullptr;
}

void TGridTableView::SetOnCustomDrawCell(const TGridColumn *AColumn, TCustomDrawCellHandler AHandler)
{
    if (TColumnEntry *entry = Entry(AColumn))
        entry->OnCustomDrawCell = std::move(AHandler);
}

bool TGridTableView::HasCustomDrawCell(const TGridColumn *AColumn) const
{
    const TColumnEntry *entry = Entry(AColumn);
    return entry && entry->OnCustomDrawCell;
}

void TGridTableView::DrawCell(TGridColumn *AColumn, TGridCellDrawInfo &AInfo) const
{
    if (const TColumnEntry *entry = Entry(AColumn); entry && entry->OnCustomDrawCell)
        entry->OnCustomDrawCell(AColumn, AInfo);
}

} // namespace bcv
