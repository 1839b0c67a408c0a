// Writing the whole content of a grid (header, every row, groups expanded) to a file as an Excel 2007
// workbook, an Excel 97 workbook, an XML spreadsheet, tab-separated text or an HTML table.
#pragma once

#include "foundation/core/Exception.h"

#include <QString>
#include <QVector>

class QAbstractItemModel;

namespace bcv {

/// The export kinds; the values are the tags of the export buttons.
enum TGridExportKind { gekXLSX = 0, gekXLS = 1, gekXML = 2, gekTXT = 3, gekHTML = 4 };
inline constexpr int GridExportKindCount = 5;

/// Raised when the file cannot be written (locked, disk full, no such folder); the message names the
/// file and the reason.
class EGridExportError : public Exception
{
public:
    using Exception::Exception;
};

/// The extension of a kind ("xlsx", "xls", "xml", "txt", "html").
QString GridExportExtension(int AKind);
/// The save-dialog filter of a kind ("Microsoft Excel 2007-2010 (*.xlsx)|*.xlsx", …).
QString GridExportFilter(int AKind);

/// Writes the model as the grid shows it: the horizontal header's texts, then every row in order; a
/// row with children is a group row (its first column's text on a row of its own) followed by its
/// children, whether or not a view has it expanded. Cells are the display texts. Main thread (the
/// model's). .xlsx through libxlsxwriter; .xls as a BIFF8 workbook in an OLE2 container written
/// through libgsf (no Debian library writes that format); XML (Excel 2003 spreadsheet), text and
/// HTML with Qt. Throws EGridExportError for a kind outside 0 to 4 or a file that cannot be written;
/// a partly written file is removed then. AColumns names the model columns to write, in order (all
/// of them when empty); a group row's text is read from the first of them.
void ExportGridModel(const QAbstractItemModel &AModel, int AKind, const QString &AFileName, const QString &ATitle,
    const QVector<int> &AColumns = {});

} // namespace bcv
