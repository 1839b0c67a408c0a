// The grid frames' export command: asks for the target file, writes the whole grid in the chosen
// format and offers to open it; and the selection of a grid's first data row.
#pragma once

#include <QString>
#include <QVector>

class QTreeView;

namespace bcv {

/// Main thread. AKind is a TGridExportKind (0 XLSX, 1 XLS, 2 XML, 3 TXT, 4 HTML); AFileName is the
/// proposed name (also the sheet's title). Runs the save dialog of the export location ("Export to
/// file"); a cancelled dialog writes and asks nothing. Writes with the hourglass shown, then asks
/// whether to open the file. EGridExportError (a locked file, a full disk, an unknown kind) reaches
/// the caller after the hourglass is hidden.
void ExportGridToFile(int AKind, QTreeView *AGrid, const QString &AFileName);

/// The model columns the grid shows, in the order it shows them: hidden and system columns stay out.
QVector<int> ShownGridColumns(QTreeView *AGrid);

/// Selects and focuses the first row without children (group rows have them); false, changing
/// nothing, when there is none.
bool SelectFirstDataRow(QTreeView *AGrid);

} // namespace bcv
