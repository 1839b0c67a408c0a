// Hand-written RTF of the kinds stored texts hold, read, written and read again.
#include "platform/richtext/ExtRichText.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/tests/RtfTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// RTF_FIXTURES is a string literal supplied by the build and joined to the slash at compile time.
// A file that cannot be opened is reported here and yields empty data, which LoadRtf then rejects.
QByteArray Fixture(const char *AName)
{
    QFile file(QStringLiteral(RTF_FIXTURES "/") + QLatin1String(AName));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << AName;
    return file.readAll();
}

// A text that is not found gives an invalid block, with empty text and no list. Callers should
// therefore search for words that the plain-text comparison has already shown to be present.
QTextBlock BlockOf(const QTextDocument &ADocument, const QString &AText)
{
    return ADocument.find(AText).block();
}

// Walks the fragments of the blocks in document order. A fragment is a run of one format, so
// neighbouring images with identical formats would count as one.
QList<QTextImageFormat> Images(const QTextDocument &ADocument)
{
    QList<QTextImageFormat> images;
    for (QTextBlock b = ADocument.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                images.append(it.fragment().charFormat().toImageFormat());
    return images;
}

// Checks the document read from the fixture, then from its saved form; the second save must
// equal the first.
void RoundTrip(
    const QByteArray &ARtf, const QString &APlainText, const std::function<void(const QTextDocument &)> &ACheck)
{
    QTextDocument first;
    LoadRtf(first, ARtf);
    EXPECT_EQ(first.toPlainText(), APlainText);
    // Runs on both documents, so a check may rely only on properties that the writer saves. A
    // failed ASSERT inside it leaves the check, not this function.
    ACheck(first);
    const QByteArray saved = SaveRtf(first);
    QTextDocument second;
    LoadRtf(second, saved);
    EXPECT_EQ(second.toPlainText(), APlainText);
    ACheck(second);
    // The fixture itself may be written differently from the saved form; what must hold is that
    // saving settles after one pass and a further load and save changes no byte.
    EXPECT_EQ(SaveRtf(second), saved);
}

} // namespace

TEST(RtfFixturesTest, TableRoundTrips)
{
    RoundTrip(Fixture("table.rtf"), "Fees\n\nService\nAmount\nPayroll\n120.00\nAfter the table\n",
        [](const QTextDocument &doc) {
            QTextTable *table = FirstTable(doc);
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->rows(), 2);
            EXPECT_EQ(table->columns(), 2);
            // Rows and columns count from zero, so this is the last cell. The cursor starts
            // without a selection; moving with KeepAnchor selects the cell's paragraph.
            QTextCursor cell = table->cellAt(1, 1).firstCursorPosition();
            cell.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            EXPECT_EQ(cell.selectedText(), "120.00");
            EXPECT_EQ(FormatAt(doc, "Amount").fontWeight(), QFont::Bold);
            EXPECT_NE(FormatAt(doc, "Payroll").fontWeight(), QFont::Bold);
            EXPECT_EQ(BlockOf(doc, "After the table").text(), "After the table");
        });
}

TEST(RtfFixturesTest, PngPictureRoundTripsAndItsMetafileStandInIsDropped)
{
    const QString replacement(QChar::ObjectReplacementCharacter);
    RoundTrip(Fixture("picture.rtf"), "Logo: " + replacement + " end\n", [](const QTextDocument &doc) {
        const QList<QTextImageFormat> images = Images(doc);
        ASSERT_EQ(images.size(), 1);
        // 300 twips are 15 points, and at 96 pixels to 72 points that makes 20 pixels.
        EXPECT_DOUBLE_EQ(images.first().width(), 20.0); // 300 twips
        // The format holds just a name; the picture's bytes are a document resource stored under
        // that name.
        const QByteArray data = doc.resource(QTextDocument::ImageResource, QUrl(images.first().name())).toByteArray();
        EXPECT_TRUE(data.startsWith("\x89PNG"));
        EXPECT_EQ(QImage::fromData(data).pixelColor(0, 0), QColor(Qt::red));
    });
}

TEST(RtfFixturesTest, JpegPictureKeepsItsBytes)
{
    // The JPEG is encoded here so that its exact bytes are known. JPEG is lossy, so comparing
    // bytes after the round trip shows that the picture is passed through and not decoded and
    // encoded again.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPG"));
    const QByteArray rtf = "{\\rtf1 A{\\pict\\jpegblip\\picw4\\pich3 " + jpeg.toHex() + "}B}";
    RoundTrip(rtf, "A" + QString(QChar::ObjectReplacementCharacter) + "B", [&](const QTextDocument &doc) {
        const QList<QTextImageFormat> images = Images(doc);
        ASSERT_EQ(images.size(), 1);
        EXPECT_EQ(images.first().width(), 4);
        EXPECT_EQ(doc.resource(QTextDocument::ImageResource, QUrl(images.first().name())).toByteArray(), jpeg);
    });
}

TEST(RtfFixturesTest, ListsRoundTripWithStyleAndLevel)
{
    RoundTrip(Fixture("list.rtf"),
        "Documents needed:\nPayslips\nJanuary\nBank statements\nFirst step\nWordpad style:\nOld bullet\n",
        [](const QTextDocument &doc) {
            QTextList *bullets = BlockOf(doc, "Payslips").textList();
            ASSERT_NE(bullets, nullptr);
            EXPECT_EQ(bullets->format().style(), QTextListFormat::ListDisc);
            EXPECT_EQ(bullets->format().indent(), 1);
            // Compares the list objects, not their styles: the nested item between the two must
            // not split the outer list, which would restart the numbering in a numbered one.
            EXPECT_EQ(BlockOf(doc, "Bank statements").textList(), bullets);
            QTextList *nested = BlockOf(doc, "January").textList();
            ASSERT_NE(nested, nullptr);
            EXPECT_EQ(nested->format().style(), QTextListFormat::ListDecimal);
            EXPECT_EQ(nested->format().indent(), 2);
            QTextList *numbered = BlockOf(doc, "First step").textList();
            ASSERT_NE(numbered, nullptr);
            // Both lists are decimal, so style alone would not show that they had been merged.
            EXPECT_NE(numbered, nested);
            EXPECT_EQ(numbered->format().style(), QTextListFormat::ListDecimal);
            EXPECT_EQ(BlockOf(doc, "Documents needed").textList(), nullptr);
            EXPECT_EQ(BlockOf(doc, "Wordpad style").textList(), nullptr);
            QTextList *old = BlockOf(doc, "Old bullet").textList();
            ASSERT_NE(old, nullptr);
            EXPECT_EQ(old->format().style(), QTextListFormat::ListDisc);
        });
}

TEST(RtfFixturesTest, Windows1252TextColourAndHyperlinkRoundTrip)
{
    RoundTrip(Fixture("cp1252.rtf"), QString::fromUtf8("Straße äöü € 5– red\nsite\n"), [](const QTextDocument &doc) {
        EXPECT_EQ(FormatAt(doc, "red").foreground().color(), QColor(255, 0, 0));
        // Tests for the property, not for black: text in the default colour must stay without a
        // colour of its own, also after a save.
        EXPECT_FALSE(FormatAt(doc, "Stra").hasProperty(QTextFormat::ForegroundBrush));
        const QTextCharFormat link = FormatAt(doc, "site");
        EXPECT_TRUE(link.isAnchor());
        EXPECT_EQ(link.anchorHref(), "https://example.org/a?b=1");
        EXPECT_TRUE(link.fontUnderline());
        // The alignment value can also carry vertical flags, so it is masked before the
        // comparison.
        EXPECT_EQ(BlockOf(doc, "site").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    });
}

TEST(RtfFixturesTest, FontCharacterSetsChooseTheCodePage)
{
    // No single Windows code page contains all three words, so the bytes must be decoded by the
    // character set of the current font and not by one page for the document.
    RoundTrip(Fixture("charsets.rtf"), QString::fromUtf8("café Привет ąćé\n"), [](const QTextDocument &doc) {
        EXPECT_EQ(FormatAt(doc, "Привет").fontFamilies().toStringList(), QStringList {"Arial CYR"});
    });
}

TEST(RtfFixturesTest, UnicodeTextRoundTrips)
{
    RoundTrip(Fixture("unicode.rtf"), QString::fromUtf8("Grüße 日本 😀 Жx\n"), [](const QTextDocument &) {});
}

TEST(RtfFixturesTest, EachFixtureSurvivesThePackedRecord)
{
    for (const char *name : {"table.rtf", "picture.rtf", "list.rtf", "cp1252.rtf", "charsets.rtf", "unicode.rtf"}) {
        QTextDocument doc;
        LoadRtf(doc, Fixture(name));
        TExtRichText text;
        text.Assign(doc);
        QTextDocument shown;
        QTextCursor cursor(&shown);
        // Inserting at a cursor in an empty document must give the same result as loading
        // directly, down to the saved bytes.
        text.InsertInto(cursor);
        EXPECT_EQ(shown.toPlainText(), doc.toPlainText()) << name;
        EXPECT_EQ(SaveRtf(shown), SaveRtf(doc)) << name;
    }
}

TEST(RtfFixturesTest, CutShortFixturesChangeNothing)
{
    for (const char *name : {"table.rtf", "picture.rtf", "list.rtf", "cp1252.rtf", "charsets.rtf", "unicode.rtf"}) {
        const QByteArray rtf = Fixture(name);
        QTextDocument doc;
        doc.setPlainText("kept");
        // Half a fixture still begins as RTF but leaves its outer group open. LoadRtf replaces the
        // content, so the old text survives only if the data is checked before the document is
        // cleared.
        EXPECT_THROW(LoadRtf(doc, rtf.left(rtf.size() / 2)), ERtfError) << name;
        EXPECT_EQ(doc.toPlainText(), "kept");
    }
}
