/*
 * Checks the RTF reader and writer, and the packed record that stores RTF. Hand-written RTF is
 * loaded and the resulting blocks, formats and tables are inspected; documents built with a cursor
 * are saved, loaded again and compared with what went in. Further tests use malformed input: an
 * unclosed group must be refused with the document unchanged, while surplus closing braces and
 * broken escapes are tolerated. The last group of tests passes text through the record's packing,
 * hashing and insertion. The tests share no documents and can run in any order.
 */
#include "platform/richtext/Rtf.h"
#include "platform/richtext/ExtRichText.h"
#include "platform/richtext/tests/RtfTestSupport.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

TEST(RtfTest, ReadsTheCharacterAndParagraphSubset)
{
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fswiss Courier New;}}"
                           "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
                           "{\\*\\generator Some Writer;}{\\info{\\title ignored}}"
                           "\\pard\\qc\\sa300 {\\b bold} {\\i italic} {\\ul under}\\ulnone  {\\f1\\fs28 big}\\par\n"
                           "\\pard {\\cf1 red}\\tab{\\highlight2 marked} caf\\'e9 \\u8364? \\{x\\}\\line next\\par\n"
                           "last}";
    QTextDocument doc;
    LoadRtf(doc, rtf);
    // Two \par marks and the closing brace end three paragraphs. \line stays inside its paragraph,
    // and the raw line feeds in the data are not text.
    ASSERT_EQ(doc.blockCount(), 3);
    EXPECT_EQ(doc.begin().text(), "bold italic under big");
    EXPECT_EQ(doc.begin().next().text(), QString("red\tmarked caf\u00e9 \u20ac {x}") + QChar::LineSeparator + "next");
    EXPECT_EQ(doc.lastBlock().text(), "last");
    EXPECT_FALSE(doc.toPlainText().contains("ignored"));

    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // \sa300 is 300 twips, or 15 points, which is 20 pixels at 96 dpi.
    EXPECT_DOUBLE_EQ(doc.begin().blockFormat().bottomMargin(), 20.0);
    // \pard resets the paragraph format, so the centring of the first paragraph does not carry
    // over.
    EXPECT_EQ(doc.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(FormatAt(doc, "bold").fontWeight(), QFont::Bold);
    EXPECT_TRUE(FormatAt(doc, "italic").fontItalic());
    EXPECT_FALSE(FormatAt(doc, "italic").fontWeight() == QFont::Bold);
    EXPECT_TRUE(FormatAt(doc, "under").fontUnderline());
    // \fs counts half points, so \fs28 is 14 points.
    EXPECT_EQ(FormatAt(doc, "big").fontPointSize(), 14.0);
    EXPECT_EQ(FormatAt(doc, "big").fontFamilies().toStringList(), QStringList {"Courier New"});
    EXPECT_EQ(FormatAt(doc, "red").foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(FormatAt(doc, "marked").background().color(), QColor(0, 128, 0));
}

TEST(RtfTest, ReadsTablesIntoTextTables)
{
    // Two rows of two cells that follow each other directly must become one table. The second row
    // covers two edge cases: a cell with no text, and a cell whose \par makes two paragraphs
    // inside it.
    const QByteArray rtf = "{\\rtf1\\ansi before\\par"
                           "\\trowd\\cellx1000\\cellx2000\\pard\\intbl Name\\cell\\pard\\intbl Value\\cell\\row"
                           "\\trowd\\cellx1000\\cellx2000\\pard\\intbl\\cell\\pard\\intbl two\\par lines\\cell\\row"
                           "\\pard after}";
    QTextDocument doc;
    LoadRtf(doc, rtf);
    QTextTable *table = FirstTable(doc);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 2);
    ASSERT_EQ(table->columns(), 2);
    auto cellText = [&](int r, int c) {
        QTextCursor cursor = table->cellAt(r, c).firstCursorPosition();
        // Selects from the first to the last position in the cell, so that cells with several
        // paragraphs are read whole. selectedText() marks paragraph breaks with U+2029, not a line
        // feed.
        cursor.setPosition(table->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cursor.selectedText();
    };
    EXPECT_EQ(cellText(0, 0), "Name");
    EXPECT_EQ(cellText(0, 1), "Value");
    EXPECT_EQ(cellText(1, 0), "");
    EXPECT_EQ(cellText(1, 1), QString("two") + QChar::ParagraphSeparator + "lines");
    EXPECT_TRUE(doc.toPlainText().startsWith("before"));
    EXPECT_TRUE(doc.toPlainText().endsWith("after"));
}

TEST(RtfTest, WriterOutputReadsBackWithTextFormatsAndTables)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    right.setTopMargin(8);
    c.setBlockFormat(right);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(14);
    bold.setForeground(QColor(0x80, 0, 0));
    // Braces and the backslash are RTF syntax, so this text comes back intact only if the writer
    // escapes them.
    c.insertText("Header {1} \\ 100%", bold);
    // Passes default formats explicitly, because a plain insertBlock() would carry on the right
    // alignment and the bold text.
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    c.insertText(QString("Grüße \u20ac\tend"));
    c.insertBlock();
    QTextTable *table = c.insertTable(2, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText("a");
    table->cellAt(1, 1).firstCursorPosition().insertText("d");
    // insertTable() leaves the cursor in the first cell; moving to the end takes it out of the
    // table before the tail is written.
    c.movePosition(QTextCursor::End);
    c.insertText("tail");

    QTextDocument back;
    LoadRtf(back, SaveRtf(doc));
    EXPECT_EQ(back.begin().text(), "Header {1} \\ 100%");
    EXPECT_EQ(back.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // 8 pixels are 6 points or 120 twips, a whole number, so the margin comes back exactly.
    EXPECT_DOUBLE_EQ(back.begin().blockFormat().topMargin(), 8.0);
    const QTextCharFormat f = FormatAt(back, "Header");
    EXPECT_EQ(f.fontWeight(), QFont::Bold);
    EXPECT_EQ(f.fontPointSize(), 14.0);
    EXPECT_EQ(f.foreground().color(), QColor(0x80, 0, 0));
    EXPECT_TRUE(back.toPlainText().contains(QString("Grüße \u20ac\tend")));
    EXPECT_FALSE(FormatAt(back, "Gr").fontWeight() == QFont::Bold);
    QTextTable *t = FirstTable(back);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows(), 2);
    EXPECT_EQ(t->columns(), 2);
    EXPECT_TRUE(back.toPlainText().endsWith("tail"));
}

TEST(RtfTest, RejectsDataThatIsNotWholeRtfWithoutTouchingTheDocument)
{
    // The third case has a valid start but opens two groups and closes one, so it reaches the
    // balance check and gets the other message.
    const struct {
        QByteArray Data;
        const char *Message;
    } cases[] = {
        {"plain text", "The rich text is not in RTF format."},
        {"", "The rich text is not in RTF format."},
        {"{\\rtf1 open {\\b group}", "The rich text is incomplete."},
    };
    for (const auto &tc : cases) {
        QTextDocument doc;
        doc.setPlainText("kept");
        try {
            LoadRtf(doc, tc.Data);
            ADD_FAILURE() << tc.Data.constData();
        } catch (const ERtfError &e) {
            EXPECT_EQ(e.Message(), tc.Message);
        }
        EXPECT_EQ(doc.toPlainText(), "kept");
    }
}

TEST(RtfTest, StrayBracesAndEscapesStayInsideTheDocument)
{
    // An escape that would swallow a brace, a brace too many, and text after the document's group.
    const struct {
        QByteArray Data;
        const char *Text;
    } cases[] = {
        {"{\\rtf1\\' {}}", " "}, // no hex digits: the blank is text
        {"{\\rtf1}}", ""},
        {"{\\rtf1 a}}}{b}", "a"},
        {"{\\rtf1 x\\'4}", "x"}, // one hex digit, then the closing brace
        {"{\\rtf1 \\'41\\'4{}b}", "Ab"}, // the control character 4 is dropped
        {"{\\rtf1\\'}", ""},
    };
    // None of these may throw, as they have too many closing braces and not too few. In "a}}}{b}"
    // the first brace ends the document, so "b" is ignored. In the \'4{}b case the opening brace
    // must still count: were it swallowed, the next one would close the document and "b" would be
    // lost.
    for (const auto &tc : cases) {
        QTextDocument doc;
        LoadRtf(doc, tc.Data);
        EXPECT_EQ(doc.toPlainText(), QString::fromLatin1(tc.Text)) << tc.Data.constData();
    }
}

TEST(RtfTest, ControlCharactersReadAsTheyReloadAfterASave)
{
    QByteArray rtf = "{\\rtf1 a";
    for (int c = 0; c < 0x20; ++c)
        rtf += "\\'" + QByteArray::number(c, 16).rightJustified(2, '0') + "\\u" + QByteArray::number(c) + "?";
    rtf += "\\u127?\\u-4?z}";
    QTextDocument first;
    LoadRtf(first, rtf);
    const QString text = first.toPlainText();
    EXPECT_TRUE(text.startsWith(u'a') && text.endsWith(u'z'));
    // toPlainText() turns paragraph ends and line separators into line feeds, so these and tabs
    // are the control characters allowed to remain.
    for (const QChar c : text)
        EXPECT_TRUE(c.unicode() >= 0x20 || c == u'\t' || c == u'\n') << int(c.unicode());
    QTextDocument reloaded;
    LoadRtf(reloaded, SaveRtf(first));
    // Characters that a save would lose must already be dropped or converted by the first load;
    // otherwise the text would change after it was stored.
    EXPECT_EQ(reloaded.toPlainText(), text);
}

TEST(ExtRichTextTest, StoredTextWithStrayBracesInsertsSafely)
{
    for (const QByteArray rtf :
        {QByteArray("{\\rtf1\\' {}}"), QByteArray("{\\rtf1}}"), QByteArray("{\\rtf1 A\\'00B}")}) {
        TExtRichText text;
        text.SetRtf(rtf);
        QTextDocument doc;
        QTextCursor cursor(&doc);
        cursor.insertText("before ");
        // The insertion happens between existing texts: what stands before must stay, and the
        // cursor must end behind the inserted text so that typing continues there.
        text.InsertInto(cursor);
        cursor.insertText(" after");
        EXPECT_TRUE(doc.toPlainText().startsWith("before ")) << rtf.constData();
        EXPECT_TRUE(doc.toPlainText().endsWith(" after")) << rtf.constData();
        EXPECT_FALSE(doc.toPlainText().contains(QChar(0)));
    }
}

TEST(ExtRichTextTest, PacksAndUnpacksRtfAndKnowsWhenItIsBlank)
{
    TExtRichText text;
    EXPECT_TRUE(text.IsBlank());
    EXPECT_EQ(text.GetRichTextHashCode(), 0);

    QTextDocument doc;
    doc.setPlainText("Call the client back.");
    text.Assign(doc);
    EXPECT_FALSE(text.IsBlank());
    EXPECT_EQ(text.PlainText, "Call the client back.");
    ASSERT_TRUE(text.HasRichText());
    EXPECT_TRUE(text.GetRtf().startsWith("{\\rtf1"));
    const qint32 hash = text.GetRichTextHashCode();
    EXPECT_NE(hash, 0);

    TExtRichText other;
    other.Assign(doc);
    // Equal documents must pack to identical bytes, so the writer's output may not depend on
    // anything but the document. Code comparing texts by hash relies on this.
    EXPECT_EQ(other.GetRichTextHashCode(), hash);
    doc.setPlainText("Something else.");
    other.Assign(doc);
    EXPECT_NE(other.GetRichTextHashCode(), hash);

    QTextDocument shown;
    QTextCursor cursor(&shown);
    text.InsertInto(cursor);
    EXPECT_EQ(shown.toPlainText(), "Call the client back.");

    text.MakeBlank();
    EXPECT_TRUE(text.IsBlank());
    EXPECT_TRUE(text.RichTextZip.IsNull());
}

TEST(ExtRichTextTest, DamagedPackedTextIsAnErrorAndInsertsNothing)
{
    TExtRichText text;
    text.RichTextZip = Variant(QByteArray("not a zlib stream"));
    QTextDocument doc;
    QTextCursor cursor(&doc);
    // The unpacking failure must arrive as ERtfError, the same type as for bad RTF, and before
    // anything reaches the cursor.
    EXPECT_THROW(text.InsertInto(cursor), ERtfError);
    EXPECT_TRUE(doc.isEmpty());
}

TEST(RtfTest, TextBoxTextParagraphShadingAndLastParagraphFormatSurviveASave)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("Before");
    QTextFrameFormat box;
    box.setBorder(1);
    c.insertFrame(box);
    c.insertText("Inside the box");
    // Leaves the frame, so that the shaded paragraph is added to the document and not to the box.
    c.movePosition(QTextCursor::End);
    QTextBlockFormat shaded;
    shaded.setBackground(QColor(255, 255, 0));
    c.insertBlock(shaded);
    c.insertText("Shaded");

    QTextDocument read;
    LoadRtf(read, SaveRtf(doc));
    // The text of the box comes back as an ordinary paragraph. The empty line is the block that Qt
    // keeps after a frame.
    EXPECT_EQ(read.toPlainText(), "Before\nInside the box\n\nShaded");
    const QTextBlock last = read.lastBlock();
    EXPECT_EQ(last.text(), "Shaded");
    EXPECT_EQ(last.blockFormat().background().color(), QColor(255, 255, 0));
    // The shading must stay with its own paragraph and not spread to the first.
    EXPECT_EQ(read.firstBlock().blockFormat().background().style(), Qt::NoBrush);

    // The last paragraph, closed by the document's brace rather than \par, keeps its format.
    QTextDocument centred;
    LoadRtf(centred, "{\\rtf1\\ansi\\pard\\qc Centred}");
    EXPECT_EQ(centred.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}
