/*
 * Exports one small grouped model in five formats and reads the files back by other means:
 * minizip, QXmlStreamReader, libgsf's OLE2 reader and plain text comparison. Most results are held
 * against one shared table of rows, in which a group's children follow their group row. The files
 * go into a QTemporaryDir, which removes them when the test ends. Targets that cannot be written
 * and an unknown kind must end in an exception.
 */
#include "platform/widgets/GridExport.h"

#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>
#include <gtest/gtest.h>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>
#include <minizip/unzip.h>

using namespace bcv;

namespace {

// A grid grouped by status: one group with two clients, then an ungrouped row.
void FillModel(QStandardItemModel &AModel)
{
    AModel.setHorizontalHeaderLabels({"Client", "City"});
    // The group row has a single item and so yields one cell where the other rows yield two. Its
    // children carry the awkward content: markup characters, a non-ASCII letter, a tab and an
    // empty cell.
    auto *group = new QStandardItem("Status: Active");
    group->appendRow({new QStandardItem("Smith & Co <Ltd>"), new QStandardItem("Zürich")});
    group->appendRow({new QStandardItem("Tab\there"), new QStandardItem("")});
    AModel.appendRow(group);
    AModel.appendRow({new QStandardItem("Jones"), new QStandardItem("Bern")});
}

// What a reader of each format finds, as rows of cells.
const QVector<QStringList> Expected = {
    {"Client", "City"},
    {"Status: Active"},
    {"Smith & Co <Ltd>", "Zürich"},
    {"Tab\there", ""},
    {"Jones", "Bern"},
};

// Returns an empty array when the archive or the entry cannot be opened, so a missing entry shows
// up as a failed check in the caller.
QByteArray ReadZipEntry(const QString &AZip, const char *AEntry)
{
    unzFile zip = unzOpen(QFile::encodeName(AZip).constData());
    if (!zip)
        return {};
    QByteArray data;
    if (unzLocateFile(zip, AEntry, 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[4096];
        int n = 0;
        // The result is the number of bytes read, 0 at the end of the entry and negative on an
        // error; the last two both end the loop.
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            data.append(buffer, n);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return data;
}

// Collects the texts of the elements with this local name in document order. Entities are already
// decoded, so callers compare with plain text such as Smith & Co <Ltd>. Malformed XML ends the
// loop with what was found so far.
QStringList XmlTexts(const QByteArray &AXml, const QString &AElement)
{
    QStringList texts;
    QXmlStreamReader reader(AXml);
    // readNextStartElement is false at a closing tag as well as at the end of the document, so
    // atEnd decides whether to go on, and the last branch steps past that tag.
    while (reader.readNextStartElement() || !reader.atEnd()) {
        if (reader.isStartElement() && reader.name() == AElement)
            texts.append(reader.readElementText(QXmlStreamReader::IncludeChildElements));
        else if (!reader.isStartElement())
            reader.readNext();
    }
    return texts;
}

// The LABEL cells of the BIFF8 workbook stream, read through libgsf's OLE2 reader.
QVector<QStringList> ReadXlsLabels(const QString &AFileName)
{
    gsf_init();
    QVector<QStringList> rows;
    GError *error = nullptr;
    GsfInput *input = gsf_input_stdio_new(QFile::encodeName(AFileName).constData(), &error);
    if (!input)
        return rows;
    GsfInfile *ole = gsf_infile_msole_new(input, &error);
    // For a file that is no OLE2 container ole is null and no stream is opened. The buffer then
    // stays empty, the record loop does not run and no rows come back.
    GsfInput *book = ole ? gsf_infile_child_by_name(ole, "Workbook") : nullptr;
    QByteArray stream;
    if (book) {
        const gsf_off_t size = gsf_input_size(book);
        stream.resize(qsizetype(size));
        gsf_input_read(book, size_t(size), reinterpret_cast<guint8 *>(stream.data()));
        g_object_unref(book);
    }
    if (ole)
        g_object_unref(ole);
    g_object_unref(input);
    // A record is a 2-byte type, a 2-byte length and then that many bytes, little endian. Other
    // types are stepped over by their length: a record at 0 with 12 data bytes puts the next one
    // at 16.
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = qFromLittleEndian<quint16>(stream.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        const char *data = stream.constData() + at + 4;
        if (type == 0x0204) {
            const int row = qFromLittleEndian<quint16>(data);
            const int col = qFromLittleEndian<quint16>(data + 2);
            const int chars = qFromLittleEndian<quint16>(data + 6);
            const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(data + 9), chars);
            // Labels may skip rows and columns, so the table grows on demand: a first label at row
            // 2, column 1 makes three rows and gives the last one two cells.
            while (rows.size() <= row)
                rows.append(QStringList());
            while (rows[row].size() <= col)
                rows[row].append(QString());
            rows[row][col] = text;
        }
        at += 4 + length;
    }
    return rows;
}

// Drops empty cells from the end of each row, so that a row with an empty last cell equals one for
// which no label was stored there. It changes its own copy of the argument.
QVector<QStringList> Padded(QVector<QStringList> ARows)
{
    for (QStringList &row : ARows)
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
    return ARows;
}

} // namespace

TEST(GridExportTest, KindsHaveTheirExtensionsAndFilters)
{
    EXPECT_EQ(GridExportExtension(gekXLSX), "xlsx");
    EXPECT_EQ(GridExportExtension(gekHTML), "html");
    EXPECT_EQ(GridExportFilter(gekXLS), "Microsoft Excel 97-2003 Worksheet (*.xls)|*.xls");
    EXPECT_EQ(GridExportFilter(gekTXT), "Text file (*.txt)|*.txt");
}

TEST(GridExportTest, XlsxIsReadBackWithEveryRowAndGroupExpanded)
{
    QStandardItemModel model;
    FillModel(model);
    QTemporaryDir dir;
    const QString path = dir.filePath("clients.xlsx");
    ExportGridModel(model, gekXLSX, path, "Clients: all");
    const QStringList strings = XmlTexts(ReadZipEntry(path, "xl/sharedStrings.xml"), "t");
    for (const char *text : {"Client", "City", "Status: Active", "Smith & Co <Ltd>", "Zürich", "Tab\there", "Jones"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(text))) << text;
    const QByteArray sheet = ReadZipEntry(path, "xl/worksheets/sheet1.xml");
    // One row is the header, one the group, two its children and one the ungrouped client. The
    // space in the search text keeps longer tag names out of the count.
    EXPECT_EQ(sheet.count("<row "), 5);
    // Excel does not allow a colon in a sheet name, so the one in the title comes out as an
    // underscore.
    EXPECT_TRUE(ReadZipEntry(path, "xl/workbook.xml").contains("name=\"Clients_ all\""));
}

TEST(GridExportTest, XlsIsAnOle2WorkbookWhoseCellsReadBack)
{
    QStandardItemModel model;
    FillModel(model);
    QTemporaryDir dir;
    const QString path = dir.filePath("clients.xls");
    ExportGridModel(model, gekXLS, path, "Clients");
    EXPECT_EQ(Padded(ReadXlsLabels(path)), Padded(Expected));
}

TEST(GridExportTest, XmlTextAndHtmlHoldEveryCell)
{
    QStandardItemModel model;
    FillModel(model);
    QTemporaryDir dir;

    const QString xml = dir.filePath("c.xml");
    ExportGridModel(model, gekXML, xml, "Clients");
    QFile xmlFile(xml);
    ASSERT_TRUE(xmlFile.open(QIODevice::ReadOnly));
    QStringList cells;
    // Flattened, the rows make 2 + 1 + 2 + 2 + 2 = 9 cells. The empty one counts too, so the XML
    // must hold a Data element for it.
    for (const QStringList &row : Expected)
        cells += row;
    EXPECT_EQ(XmlTexts(xmlFile.readAll(), "Data"), cells);

    const QString txt = dir.filePath("c.txt");
    ExportGridModel(model, gekTXT, txt, "Clients");
    QFile txtFile(txt);
    ASSERT_TRUE(txtFile.open(QIODevice::ReadOnly));
    // Tabs separate the cells, so the tab inside a cell becomes a space. The empty last cell keeps
    // its separator, while the group row has one cell and none.
    EXPECT_EQ(QString::fromUtf8(txtFile.readAll()),
        "Client\tCity\r\nStatus: Active\r\nSmith & Co <Ltd>\tZürich\r\nTab here\t\r\nJones\tBern\r\n");

    const QString html = dir.filePath("c.html");
    ExportGridModel(model, gekHTML, html, "Clients");
    QFile htmlFile(html);
    ASSERT_TRUE(htmlFile.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(htmlFile.readAll());
    EXPECT_TRUE(page.contains("<th>Client</th><th>City</th>"));
    EXPECT_TRUE(page.contains("<td colspan=\"2\"><b>Status: Active</b></td>"));
    EXPECT_TRUE(page.contains("<td>Smith &amp; Co &lt;Ltd&gt;</td><td>Zürich</td>"));
}

TEST(GridExportTest, AFileThatCannotBeWrittenIsAnErrorForEveryKind)
{
    QStandardItemModel model;
    FillModel(model);
    for (int kind = 0; kind < GridExportKindCount; ++kind) {
        const QString path = "/nonexistent-folder/grid." + GridExportExtension(kind);
        try {
            ExportGridModel(model, kind, path, "Clients");
            // ADD_FAILURE lets the loop go on to the remaining kinds, where FAIL would leave the
            // test.
            ADD_FAILURE() << kind;
        } catch (const EGridExportError &e) {
            EXPECT_TRUE(e.Message().startsWith("Cannot export the grid to \"" + path + "\": "))
                << qPrintable(e.Message());
        }
    }
    EXPECT_THROW(ExportGridModel(model, 5, "/tmp/x", "Clients"), EGridExportError);
}
