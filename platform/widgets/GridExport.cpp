/*
 * Exports an item model to a file in one of five formats. ExportGridModel checks the kind, lets
 * Flatten turn the model's tree into a header and a plain list of rows, and hands those to one
 * writer, so the writers never touch the model. XLSX goes through libxlsxwriter and XLS through
 * libgsf, while XML, text and HTML are written to a QSaveFile and take the target's place on
 * commit. Cells carry the model's display text, not typed values. Errors end in an
 * EGridExportError, mostly thrown by Fail.
 */
#include "platform/widgets/GridExport.h"

#include "foundation/text/Format.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <QtEndian>

#include <gsf/gsf-infile.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <xlsxwriter.h>

namespace bcv {

namespace {

// Indexed by export kind, as is Filters, so both must keep the order of TGridExportKind; otherwise
// the extension would not fit the format ExportGridModel writes.
const char *const Extensions[GridExportKindCount] = {"xlsx", "xls", "xml", "txt", "html"};
const char *const Filters[GridExportKindCount] = {
    "Microsoft Excel 2007-2010 (*.xlsx)|*.xlsx",
    "Microsoft Excel 97-2003 Worksheet (*.xls)|*.xls",
    "XML File (*.xml)|*.xml",
    "Text file (*.txt)|*.txt",
    "HTML File (*.html)|*.html",
};

/// The grid flattened: the header, then data and group rows in display order with groups expanded.
struct TGridRows {
    QStringList Header;
    struct TRow {
        QStringList Cells;
        // A group row has a single cell, while a data row has one per exported column. XLSX and
        // HTML use the flag to set group rows apart.
        bool IsGroup = false;
    };
    QVector<TRow> Rows;
};

// Walks the tree depth first, so a group's rows follow it directly and nested groups come out in
// display order. What counts as a group is decided by hasChildren alone.
void AddRows(
    const QAbstractItemModel &AModel, const QModelIndex &AParent, const QVector<int> &AColumns, TGridRows &AOut)
{
    for (int row = 0; row < AModel.rowCount(AParent); ++row) {
        // Children hang below the index in column 0, whichever columns are exported, so this index
        // is also the parent for the recursion.
        const QModelIndex first = AModel.index(row, 0, AParent);
        if (AModel.hasChildren(first)) {
            // A group row's text stands in the first exported column.
            const QModelIndex text = AColumns.isEmpty() ? first : AModel.index(row, AColumns.first(), AParent);
            AOut.Rows.append({{AModel.data(text).toString()}, true});
            AddRows(AModel, first, AColumns, AOut);
            continue;
        }
        TGridRows::TRow r;
        for (int col : AColumns)
            r.Cells.append(AModel.data(AModel.index(row, col, AParent)).toString());
        AOut.Rows.append(r);
    }
}

// An empty column list means all columns of the model. Otherwise the list sets both the choice and
// the order, and header and data cells use the same list so that they line up.
TGridRows Flatten(const QAbstractItemModel &AModel, QVector<int> AColumns)
{
    if (AColumns.isEmpty())
        for (int col = 0; col < AModel.columnCount(); ++col)
            AColumns.append(col);
    TGridRows rows;
    for (int col : std::as_const(AColumns))
        rows.Header.append(AModel.headerData(col, Qt::Horizontal).toString());
    AddRows(AModel, QModelIndex(), AColumns, rows);
    return rows;
}

// Never returns, so callers go on without a check after it. The removal comes first because
// nothing after the throw would run, and it keeps a half-written workbook from staying behind.
[[noreturn]] void Fail(const QString &AFileName, const QString &AReason)
{
    QFile::remove(AFileName);
    throw EGridExportError(Format("Cannot export the grid to \"%s\": %s", {AFileName, AReason}));
}

// ---- XLSX ------------------------------------------------------------------------------------------

QString SheetName(const QString &ATitle)
{
    QString name = ATitle;
    // Excel does not accept these characters in a sheet name, nor names longer than 31 characters.
    // The title " A/B " becomes "A_B", and a title with nothing left after trimming becomes
    // "Sheet1".
    for (const QChar bad : QStringLiteral("[]:*?/\\"))
        name.replace(bad, QLatin1Char('_'));
    name = name.trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

void WriteXlsx(const TGridRows &ARows, const QString &AFileName, const QString &ATitle)
{
    const QByteArray path = QFile::encodeName(AFileName);
    lxw_workbook *book = workbook_new(path.constData());
    if (!book)
        Fail(AFileName, QStringLiteral("the workbook could not be created."));
    const QByteArray sheetName = SheetName(ATitle).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName.constData());
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    auto put = [&](int ARow, int ACol, const QString &AText, lxw_format *AFormat) {
        // Empty texts are skipped, so their cells do not exist in the sheet.
        if (!AText.isEmpty())
            worksheet_write_string(sheet, lxw_row_t(ARow), lxw_col_t(ACol), AText.toUtf8().constData(), AFormat);
    };
    for (int col = 0; col < ARows.Header.size(); ++col)
        put(0, col, ARows.Header.at(col), bold);
    for (int row = 0; row < ARows.Rows.size(); ++row) {
        const TGridRows::TRow &r = ARows.Rows.at(row);
        for (int col = 0; col < r.Cells.size(); ++col)
            put(row + 1, col, r.Cells.at(col), r.IsGroup ? bold : nullptr);
    }
    // The file is written here, and the call also frees the book with its sheet and formats, even
    // on error. None of them may be used afterwards.
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        Fail(AFileName, QString::fromUtf8(lxw_strerror(error)));
}

// ---- XLS (BIFF8) -----------------------------------------------------------------------------------

class TBiffWriter
{
public:
    // A record is its type, the byte length of its data and the data itself. The length field has
    // 16 bits, so callers must keep the data short enough; the label limit sees to that for cell
    // texts.
    void Record(quint16 AType, const QByteArray &AData)
    {
        U16(FOut, AType);
        U16(FOut, quint16(AData.size()));
        FOut += AData;
    }
    QByteArray &Out() { return FOut; }

    static void U16(QByteArray &AOut, quint16 AValue)
    {
        char b[2];
        // BIFF is little-endian whatever the machine's byte order, so numbers are converted rather
        // than copied.
        qToLittleEndian(AValue, b);
        AOut.append(b, 2);
    }
    static void U32(QByteArray &AOut, quint32 AValue)
    {
        char b[4];
        qToLittleEndian(AValue, b);
        AOut.append(b, 4);
    }
    static void Utf16(QByteArray &AOut, const QString &AText)
    {
        for (const QChar ch : AText)
            U16(AOut, ch.unicode());
    }

private:
    QByteArray FOut;
};

// One LABEL record holds at most 8224 bytes, so an inline cell text is limited to this many characters.
constexpr int XlsMaxLabelChars = (8224 - 9) / 2;
constexpr int XlsMaxRows = 65536;
constexpr int XlsMaxColumns = 256;
constexpr quint16 XlsCellXf = 15; // the first cell XF after the 15 style XFs

QByteArray Bof(quint16 AType)
{
    QByteArray d;
    TBiffWriter::U16(d, 0x0600);
    TBiffWriter::U16(d, AType);
    TBiffWriter::U16(d, 0x0DBB);
    TBiffWriter::U16(d, 0x07CC);
    TBiffWriter::U32(d, 0);
    TBiffWriter::U32(d, 0x06);
    return d;
}

// Builds the whole stream in memory: first the workbook-wide records, then the single sheet. The
// order matters, because the sheet's position is known only once the workbook-wide part is
// complete.
QByteArray XlsWorkbookStream(const TGridRows &ARows, const QString &ATitle)
{
    using W = TBiffWriter;
    W globals;
    globals.Record(0x0809, Bof(0x0005));
    QByteArray d;
    W::U16(d, 1200); // UTF-16 code page
    globals.Record(0x0042, d);
    d.clear();
    for (quint16 v : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258})
        W::U16(d, v);
    globals.Record(0x003D, d); // WINDOW1
    for (int i = 0; i < 5; ++i) { // font 4 is never used by readers, so five are written
        d.clear();
        W::U16(d, 200); // 10 pt
        W::U16(d, 0);
        W::U16(d, 0x7FFF);
        W::U16(d, i == 1 ? 700 : 400);
        W::U16(d, 0);
        d.append(char(0)).append(char(0)).append(char(0)).append(char(0));
        d.append(char(5)).append(char(0)).append("Arial");
        globals.Record(0x0031, d);
    }
    // Writes indexes 0 to 15: fifteen style XFs, then the one cell XF that each label refers to as
    // XlsCellXf.
    for (int i = 0; i <= XlsCellXf; ++i) {
        d.clear();
        W::U16(d, 0); // font
        W::U16(d, 0); // number format
        W::U16(d, i < XlsCellXf ? 0xFFF5 : 0x0001); // style XF / locked cell XF of parent 0
        d.append(char(0x20)).append(char(0)).append(char(0)).append(char(i < XlsCellXf ? 0xF4 : 0));
        W::U32(d, 0);
        W::U32(d, 0);
        W::U16(d, 0x20C0);
        globals.Record(0x00E0, d);
    }
    d.clear();
    W::U16(d, 0x8000);
    d.append(char(0)).append(char(0xFF));
    globals.Record(0x0293, d); // STYLE "Normal"

    const QString name = SheetName(ATitle);
    QByteArray sheetRecord;
    W::U32(sheetRecord, 0); // patched below
    // The name length is a single byte, which is enough because SheetName returns at most 31
    // characters. The 1 after it marks the characters as 16-bit.
    sheetRecord.append(char(0)).append(char(0)).append(char(name.size())).append(char(1));
    W::Utf16(sheetRecord, name);
    // Taken before the record is added: the 4 skips its type and length, so this points at the
    // placeholder. If 500 bytes are already written, the placeholder starts at byte 504.
    const qsizetype boundSheetAt = globals.Out().size() + 4;
    globals.Record(0x0085, sheetRecord);
    globals.Record(0x000A, QByteArray());

    W sheet;
    sheet.Record(0x0809, Bof(0x0010));
    const int rowCount = int(ARows.Rows.size()) + 1;
    d.clear();
    W::U32(d, 0);
    // The upper bounds are one past the last used index: 10 rows plus the header give 11, for
    // sheet rows 0 to 10.
    W::U32(d, quint32(rowCount));
    W::U16(d, 0);
    W::U16(d, quint16(ARows.Header.size()));
    W::U16(d, 0);
    sheet.Record(0x0200, d); // DIMENSIONS
    auto label = [&](int ARow, int ACol, const QString &AText) {
        if (AText.isEmpty())
            return;
        // The row, column, XF, length and flag take 9 bytes, leaving (8224 - 9) / 2 = 4107
        // characters. Longer texts are cut there without an error.
        const QString text = AText.left(XlsMaxLabelChars);
        QByteArray r;
        W::U16(r, quint16(ARow));
        W::U16(r, quint16(ACol));
        W::U16(r, XlsCellXf);
        W::U16(r, quint16(text.size()));
        r.append(char(1));
        W::Utf16(r, text);
        sheet.Record(0x0204, r);
    };
    for (int col = 0; col < ARows.Header.size(); ++col)
        label(0, col, ARows.Header.at(col));
    for (int row = 0; row < ARows.Rows.size(); ++row)
        for (int col = 0; col < ARows.Rows.at(row).Cells.size(); ++col)
            label(row + 1, col, ARows.Rows.at(row).Cells.at(col));
    d.clear();
    for (quint16 v : {0x06B6, 0, 0})
        W::U16(d, v);
    W::U32(d, 64);
    W::U16(d, 0);
    W::U16(d, 0);
    W::U32(d, 0);
    sheet.Record(0x023E, d); // WINDOW2
    sheet.Record(0x000A, QByteArray());

    QByteArray stream = globals.Out();
    // The sheet follows the workbook-wide records directly, so their total size is the sheet's
    // offset in the stream.
    qToLittleEndian(quint32(stream.size()), stream.data() + boundSheetAt);
    return stream + sheet.Out();
}

void WriteXls(const TGridRows &ARows, const QString &AFileName, const QString &ATitle)
{
    // Checked before the stream is built, because row and column numbers are written as 16-bit
    // values. The header takes one row, so at most 65535 rows of the grid fit.
    if (ARows.Rows.size() + 1 > XlsMaxRows || ARows.Header.size() > XlsMaxColumns)
        Fail(AFileName,
            QStringLiteral("the grid has more rows or columns than an .xls file can hold (65536 rows, 256 "
                           "columns). Export to XLSX instead."));
    const QByteArray stream = XlsWorkbookStream(ARows, ATitle);
    gsf_init();
    GError *error = nullptr;
    const QByteArray path = QFile::encodeName(AFileName);
    GsfOutput *sink = gsf_output_stdio_new(path.constData(), &error);
    if (!sink) {
        // The message is copied before the GError is freed, and both happen before Fail throws.
        const QString reason = error ? QString::fromUtf8(error->message) : QStringLiteral("cannot create the file.");
        if (error)
            g_error_free(error);
        Fail(AFileName, reason);
    }
    GsfOutfile *ole = gsf_outfile_msole_new(sink);
    // Programs that read BIFF8 files look for the stream by this name inside the compound file.
    GsfOutput *book = gsf_outfile_new_child(ole, "Workbook", FALSE);
    bool ok = gsf_output_write(book, size_t(stream.size()), reinterpret_cast<const guint8 *>(stream.constData()));
    // The close call stands left of && so that it runs even after an earlier failure. The child is
    // closed before its container, and the container before the sink, since each writes into the
    // next.
    ok = gsf_output_close(book) && ok;
    g_object_unref(book);
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
    // Closing the container may already have closed the sink, so that is asked first.
    ok = (gsf_output_is_closed(sink) || gsf_output_close(sink)) && ok;
    g_object_unref(sink);
    // Comes after the last unref, because the throw would skip any release below it.
    if (!ok)
        Fail(AFileName, QStringLiteral("the file could not be written."));
}

// ---- XML, text, HTML -------------------------------------------------------------------------------

void Commit(QSaveFile &AFile, const QString &AFileName)
{
    // QSaveFile remembers a failed write and then refuses to commit, so the writers need not check
    // each write. The target is replaced only here.
    if (!AFile.commit())
        Fail(AFileName, AFile.errorString());
}

void OpenSaveFile(QSaveFile &AFile, const QString &AFileName)
{
    if (!AFile.open(QIODevice::WriteOnly))
        Fail(AFileName, AFile.errorString());
}

void WriteXml(const TGridRows &ARows, const QString &AFileName, const QString &ATitle)
{
    QSaveFile file(AFileName);
    OpenSaveFile(file, AFileName);
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    const QString ns = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    xml.writeDefaultNamespace(ns);
    // The same namespace is also bound to a prefix because a default namespace does not apply to
    // attributes, and Name and Type must belong to it.
    xml.writeNamespace(ns, QStringLiteral("ss"));
    xml.writeStartElement(ns, QStringLiteral("Workbook"));
    xml.writeStartElement(ns, QStringLiteral("Worksheet"));
    xml.writeAttribute(ns, QStringLiteral("Name"), SheetName(ATitle));
    xml.writeStartElement(ns, QStringLiteral("Table"));
    auto row = [&](const QStringList &ACells) {
        xml.writeStartElement(ns, QStringLiteral("Row"));
        for (const QString &cell : ACells) {
            xml.writeStartElement(ns, QStringLiteral("Cell"));
            xml.writeStartElement(ns, QStringLiteral("Data"));
            // Every cell is typed as a string, so formatted numbers and dates appear as the grid
            // shows them.
            xml.writeAttribute(ns, QStringLiteral("Type"), QStringLiteral("String"));
            xml.writeCharacters(cell);
            xml.writeEndElement();
            xml.writeEndElement();
        }
        xml.writeEndElement();
    };
    row(ARows.Header);
    for (const TGridRows::TRow &r : ARows.Rows)
        row(r.Cells);
    // Also closes Table, Worksheet and Workbook, which are still open, so it must come before the
    // commit.
    xml.writeEndDocument();
    Commit(file, AFileName);
}

// Tabs and line breaks inside a cell would split it, so they become spaces.
QString TextCell(QString AText)
{
    // Each character is replaced by itself, so a CR LF pair turns into two spaces.
    for (const QChar c : {QLatin1Char('\t'), QLatin1Char('\r'), QLatin1Char('\n')})
        AText.replace(c, QLatin1Char(' '));
    return AText;
}

void WriteText(const TGridRows &ARows, const QString &AFileName)
{
    QSaveFile file(AFileName);
    OpenSaveFile(file, AFileName);
    auto line = [&](const QStringList &ACells) {
        QStringList cells;
        for (const QString &cell : ACells)
            cells.append(TextCell(cell));
        // The output is UTF-8 without a byte order mark. A group row yields just its text, with no
        // tabs for the other columns.
        file.write((cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n")).toUtf8());
    };
    line(ARows.Header);
    for (const TGridRows::TRow &r : ARows.Rows)
        line(r.Cells);
    Commit(file, AFileName);
}

void WriteHtml(const TGridRows &ARows, const QString &AFileName, const QString &ATitle)
{
    // The page is put together in memory before the file is opened. Titles and cells are escaped,
    // so a text such as "a<b" is shown and not read as markup.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>")
        + ATitle.toHtmlEscaped()
        + QStringLiteral("</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\">\n<tr>");
    for (const QString &title : ARows.Header)
        html += QStringLiteral("<th>") + title.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n");
    for (const TGridRows::TRow &r : ARows.Rows) {
        html += QStringLiteral("<tr>");
        if (r.IsGroup) {
            // A group row has one cell, which spans the table's width. The span stays at least 1
            // even when no columns are exported.
            html += QStringLiteral("<td colspan=\"%1\"><b>").arg(qMax(1, int(ARows.Header.size())))
                + r.Cells.value(0).toHtmlEscaped() + QStringLiteral("</b></td>");
        } else {
            for (const QString &cell : r.Cells)
                html += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    QSaveFile file(AFileName);
    OpenSaveFile(file, AFileName);
    file.write(html.toUtf8());
    Commit(file, AFileName);
}

} // namespace

QString GridExportExtension(int AKind)
{
    // An unknown kind gives an empty string here, whereas ExportGridModel throws for it.
    return AKind >= 0 && AKind < GridExportKindCount ? QString::fromLatin1(Extensions[AKind]) : QString();
}

QString GridExportFilter(int AKind)
{
    return AKind >= 0 && AKind < GridExportKindCount ? QString::fromLatin1(Filters[AKind]) : QString();
}

void ExportGridModel(const QAbstractItemModel &AModel, int AKind, const QString &AFileName, const QString &ATitle,
    const QVector<int> &AColumns)
{
    // Checked before any work, so an unknown kind leaves an existing file untouched, and the
    // switch below needs no default.
    if (AKind < 0 || AKind >= GridExportKindCount)
        throw EGridExportError(Format("Unknown grid export kind %d.", {AKind}));
    const TGridRows rows = Flatten(AModel, AColumns);
    switch (TGridExportKind(AKind)) {
    case gekXLSX:
        WriteXlsx(rows, AFileName, ATitle);
        break;
    case gekXLS:
        WriteXls(rows, AFileName, ATitle);
        break;
    case gekXML:
        WriteXml(rows, AFileName, ATitle);
        break;
    case gekTXT:
        WriteText(rows, AFileName);
        break;
    case gekHTML:
        WriteHtml(rows, AFileName, ATitle);
        break;
    }
}

} // namespace bcv
