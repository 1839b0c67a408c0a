/*
 * Exports a grid through its model and selects its first data row. An export checks the kind, asks
 * for the target, writes the shown columns in screen order and then offers to open the file.
 */
#include "gui/GridExportRoutines.h"

#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"
#include "gui/VdcPathDialogManager.h"
#include "platform/widgets/GridExport.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeView>

namespace bcv {

namespace {

// Searches depth first: a row with children is entered before its next sibling is tried. A branch
// without a leaf gives an invalid index, and the loop goes on with the next row.
QModelIndex FirstDataRow(const QAbstractItemModel &AModel, const QModelIndex &AParent)
{
    for (int row = 0; row < AModel.rowCount(AParent); ++row) {
        const QModelIndex index = AModel.index(row, 0, AParent);
        if (!AModel.hasChildren(index))
            return index;
        const QModelIndex inner = FirstDataRow(AModel, index);
        if (inner.isValid())
            return inner;
    }
    return {};
}

} // namespace

void ExportGridToFile(int AKind, QTreeView *AGrid, const QString &AFileName)
{
    // Checked first because the kind also picks the dialog's extension and filter.
    if (AKind < 0 || AKind >= GridExportKindCount)
        throw EGridExportError(QStringLiteral("Unknown grid export kind %1.").arg(AKind));
    const QString fileName = TVdcPathDialogManager::Instance().ExecuteCustomSaveDialog(
        dtLocExport, AFileName, QStringLiteral("Export to file"), GridExportExtension(AKind), GridExportFilter(AKind));
    if (fileName.isEmpty())
        return;
    {
        // The enclosing block ends the hourglass before the question below appears, and also when
        // the export throws.
        const auto hourglass = TVdcMainForm::AutoHourglass();
        ExportGridModel(*AGrid->model(), AKind, fileName, AFileName, ShownGridColumns(AGrid));
    }
    AskToOpenFile(fileName);
}

QVector<int> ShownGridColumns(QTreeView *AGrid)
{
    QVector<int> columns;
    // Walks screen positions but collects logical numbers: with logical columns 2, 0, 1 from left
    // to right and 0 hidden, the result is 2, 1.
    for (int visual = 0; visual < AGrid->header()->count(); ++visual) {
        const int logical = AGrid->header()->logicalIndex(visual);
        if (!AGrid->header()->isSectionHidden(logical))
            columns.append(logical);
    }
    return columns;
}

bool SelectFirstDataRow(QTreeView *AGrid)
{
    if (!AGrid->model())
        return false;
    const QModelIndex index = FirstDataRow(*AGrid->model(), QModelIndex());
    if (!index.isValid())
        return false;
    AGrid->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    AGrid->setCurrentIndex(index);
    AGrid->scrollTo(index);
    AGrid->setFocus();
    return true;
}

} // namespace bcv
