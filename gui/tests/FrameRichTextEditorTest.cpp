/*
 * Exercises the rich text editor frame from typing and formatting through search, zoom, locking,
 * spelling, tables, printing and file commands. Most tests act on the frame shown by the fixture
 * and then compare its plain text, its document or its stored value, which a second editor or a
 * bare document loads back. Message boxes and file dialogs are answered through hooks shared by
 * the whole program, so a test that sets one puts the previous one back when it is done. The table
 * tests share helpers that build a table, place the caret in a cell and read the cells back.
 */
#include "gui/FrameRichTextEditor.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcDpiManager.h"
#include "gui/VdcPathDialogManager.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/SpellChecker.h"
#include "platform/widgets/InputEditors.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// GoogleTest builds a new fixture for every test, so each one starts with a fresh, visible frame
// that holds no text.
struct TEditorFixture : ::testing::Test {
    TfraRichTextEditor Frame;
    TEditorFixture()
    {
        Frame.resize(800, 500);
        Frame.show();
    }
    // Sends real key events to the editor at the current caret, so the frame sees the text arrive
    // one character at a time, as it does from a user.
    void Type(const QString &AText)
    {
        QApplication::setActiveWindow(&Frame); // offscreen windows get the focus only when active
        Frame.Editor()->setFocus();
        QTest::keyClicks(Frame.Editor(), AText);
    }
};

} // namespace

TEST_F(TEditorFixture, TypingMarksModifiedOnceAndFormatsTheSelection)
{
    int modified = 0, changes = 0;
    Frame.SetOnModify([&] { ++modified; });
    Frame.SetOnTextChange([&] { ++changes; });
    Type("Hello world");
    EXPECT_EQ(Frame.GetPlainText(), "Hello world");
    EXPECT_TRUE(Frame.IsModified());
    // The modify callback fires on the step from unmodified to modified, while the change callback
    // fires per keystroke: "Hello world" has 11 characters, so the counts are 1 and 11.
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(changes, 11);
    const QList<QLabel *> labels = Frame.findChildren<QLabel *>();
    // The label counts positions from 1, so the caret behind 11 characters shows as 12. The search
    // goes by text because the label is not looked up by name.
    EXPECT_TRUE(
        std::any_of(labels.begin(), labels.end(), [](QLabel *ALabel) { return ALabel->text() == " Position:  12 "; }));

    Frame.Editor()->selectAll();
    Frame.Action("actBold")->trigger();
    const TExtRichText value = Frame.GetRichText();
    EXPECT_EQ(value.PlainText, "Hello world");
    // Reading the RTF into a bare document shows that the bold is in the stored value itself and
    // not just in the editor's view of it.
    QTextDocument stored;
    LoadRtf(stored, value.GetRtf());
    QTextCursor c(&stored);
    // charFormat() describes the character before the cursor, so position 3 looks at the third
    // letter of "Hello".
    c.setPosition(3);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);

    Frame.ClearModified();
    EXPECT_FALSE(Frame.IsModified());
    TfraRichTextEditor other;
    other.SetRichText(value);
    EXPECT_EQ(other.GetPlainText(), "Hello world");
    other.Editor()->insertPlainText("!"); // an edit after loading is a change
    EXPECT_TRUE(other.IsModified());
}

TEST_F(TEditorFixture, EmptyAndPlaceholderGiveABlankValue)
{
    EXPECT_TRUE(Frame.GetRichText().IsBlank());
    // The placeholder is shown in the editor but is not content: the frame still counts as empty
    // and unmodified, and the value stays blank with no stored rich text.
    Frame.SetDefaultPlainText("Write your message here");
    EXPECT_TRUE(Frame.IsEmpty());
    EXPECT_TRUE(Frame.GetRichText().IsBlank());
    EXPECT_TRUE(Frame.GetRichText().RichTextZip.IsNull());
    EXPECT_FALSE(Frame.IsModified());
    // Typing takes the placeholder away first, so the text is "Hi" alone and not "Hi" joined to
    // the prompt.
    Type("Hi");
    EXPECT_FALSE(Frame.IsShowingPlaceholder());
    EXPECT_EQ(Frame.GetPlainText(), "Hi");
}

TEST_F(TEditorFixture, PlainTextStartingWithMarkupIsReadAsHtml)
{
    // Blanks before the first tag do not stop the text from being read as HTML, and they do not
    // show up in the result.
    Frame.SetPlainText("  <b>bold</b> text");
    EXPECT_EQ(Frame.GetPlainText(), "bold text");
    // A tag further inside does not count as markup, so the text is kept literally, angle brackets
    // included.
    Frame.SetPlainText("Use <b> for bold");
    EXPECT_EQ(Frame.GetPlainText(), "Use <b> for bold");
}

TEST_F(TEditorFixture, SearchAndReplaceOverTheWholeDocument)
{
    Frame.SetPlainText("one two one three one");
    ASSERT_TRUE(Frame.SearchText("three"));
    EXPECT_EQ(Frame.Editor()->textCursor().selectedText(), "three");
    EXPECT_FALSE(Frame.SearchText("four"));

    Frame.ClearModified();
    // Replacing a text with itself counts as no replacement and must not mark the document as
    // modified.
    EXPECT_EQ(Frame.ReplacePlainText("one", "one"), 0);
    EXPECT_FALSE(Frame.IsModified());
    EXPECT_EQ(Frame.ReplacePlainText("one", "one one"), 3); // the replacement is not searched again
    EXPECT_EQ(Frame.GetPlainText(), "one one two one one three one one");
    // The text now holds six times "one", but the last has no blank behind it, so "one " matches
    // five times and the final "one" stays.
    EXPECT_EQ(Frame.ReplacePlainText("one ", ""), 5);
    EXPECT_EQ(Frame.GetPlainText(), "two three one");

    Frame.SetPlainText(QString("x ").repeated(100));
    EXPECT_EQ(Frame.ReplacePlainText("x", "y"), 100);
    // With 102 matches the error comes once 101 replacements are made. They are not rolled back,
    // which is why the document holds 101 times "y" and one "x" is left over.
    Frame.SetPlainText(QString("x ").repeated(102));
    try {
        Frame.ReplacePlainText("x", "y");
        FAIL() << "no error after 101 replacements";
    } catch (const Exception &e) {
        EXPECT_STREQ(e.what(), "Too many search occurrences detected -- replace aborted to avoid eternal loop");
    }
    EXPECT_EQ(Frame.GetPlainText().count('y'), 101);
}

TEST_F(TEditorFixture, ZoomEntriesAreReadAndBounded)
{
    // The percent sign and blanks are ignored, and numbers are held between 5 and 500. The entry
    // "abc" follows a zoom of 150, so its 100 shows that unreadable text resets the zoom and does
    // not keep the old one.
    const struct {
        const char *Entry;
        int Zoom;
    } cases[] = {{"150%", 150}, {"abc", 100}, {"1000", 500}, {"2", 5}, {" 75 % ", 75}};
    for (const auto &c : cases) {
        Frame.SetZoomText(c.Entry);
        EXPECT_EQ(Frame.Zoom(), c.Zoom) << c.Entry;
    }
    Frame.SetZoom(200);
    SetDpi(144, false); // a DPI change puts the zoom back to 100 %
    // The DPI is set for the whole program, so it goes back to the base value before other tests
    // run.
    SetDpi(BaseDpi, false);
    EXPECT_EQ(Frame.Zoom(), 100);
}

TEST_F(TEditorFixture, ReadOnlyFromTheOwnerCannotBeUnlockedAndHidesEditing)
{
    Frame.SetReadOnly(true);
    EXPECT_TRUE(Frame.GetReadOnly());
    EXPECT_TRUE(Frame.Editor()->isReadOnly());
    // The lock button is looked up by its object name. When the owner sets read-only it is
    // disabled, so the user cannot switch the lock off from the toolbar.
    auto *locked = Frame.findChild<QToolButton *>("bbLocked");
    ASSERT_NE(locked, nullptr);
    EXPECT_FALSE(locked->isEnabled());
    EXPECT_EQ(locked->text(), "Read-only");
    EXPECT_FALSE(Frame.Action("actBold")->isEnabled());
    EXPECT_FALSE(Frame.Action("actPaste")->isEnabled());
    // Copying does not change the text, so it stays available where bold and paste do not.
    EXPECT_TRUE(Frame.Action("actCopy")->isEnabled());
    EXPECT_FALSE(Frame.IsSpellingStarted());
    EXPECT_EQ(Frame.Editor()->cursorWidth(), 1);
    // Hiding the caret means a cursor width of 0. Leaving read-only below brings the width back to
    // 1, so typing has a visible caret again.
    Frame.HideCaret();
    EXPECT_EQ(Frame.Editor()->cursorWidth(), 0);

    Frame.SetReadOnly(false);
    EXPECT_EQ(Frame.Editor()->cursorWidth(), 1);
    // Text-only mode blocks formatting but not editing: bold is disabled and the font dialog
    // button is hidden, while paste still works.
    Frame.SetTextOnlyMode(true, false);
    EXPECT_FALSE(Frame.Action("actBold")->isEnabled());
    EXPECT_FALSE(Frame.Action("bbFontDialog")->isVisible());
    EXPECT_TRUE(Frame.Action("actPaste")->isEnabled());
}

TEST_F(TEditorFixture, SaveButtonFollowsHandlerAndModifiedState)
{
    // Two conditions work separately here: a save handler makes the button visible, and a modified
    // text makes it enabled.
    QAction *save = Frame.Action("bbSave");
    EXPECT_FALSE(save->isVisible());
    int saved = 0;
    Frame.SetOnSave([&](TfraRichTextEditor *) { ++saved; });
    EXPECT_TRUE(save->isVisible());
    EXPECT_FALSE(save->isEnabled());
    Type("x");
    EXPECT_TRUE(save->isEnabled());
    // The handler does nothing but count, so it must be the frame that clears the modified state
    // once the save has run, and that in turn disables the button.
    save->trigger();
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(Frame.IsModified());
    EXPECT_FALSE(save->isEnabled());
}

TEST_F(TEditorFixture, MisspeltWordIsMarked)
{
    // Without a dictionary the checker accepts words it does not know, and the checks below would
    // fail for a reason unrelated to the editor. The test therefore stops here.
    ASSERT_TRUE(TSpellChecker::Instance().IsReady()) << "hunspell-en-us is not installed";
    EXPECT_TRUE(Frame.IsSpellingStarted());
    Frame.SetPlainText("The recieve form");
    // Positions count from 0: 5 lies in "recieve" (4 to 10), 1 in "The" and 13 in "form".
    EXPECT_TRUE(Frame.IsMarkedMisspelt(5));
    EXPECT_FALSE(Frame.IsMarkedMisspelt(1));
    EXPECT_FALSE(Frame.IsMarkedMisspelt(13));
    EXPECT_TRUE(TSpellChecker::Instance().Suggestions("recieve").contains("receive"));
}

TEST(SpellCheckerTest, WithoutADictionaryOnlyTheUserDictionaryExists)
{
    // A folder that does not exist leaves the checker not ready. It then takes an unknown word as
    // correct and suggests nothing, so a missing dictionary does not mark a whole text as
    // misspelt.
    TSpellChecker checker("/nonexistent", "en_US");
    EXPECT_FALSE(checker.IsReady());
    EXPECT_TRUE(checker.IsCorrect("qwzx"));
    EXPECT_TRUE(checker.Suggestions("qwzx").isEmpty());
}

namespace {

// A table of three columns whose rows hold the given cells; the caret in the given cell.
QTextTable *MakeTable(TfraRichTextEditor &AFrame, const QList<QStringList> &ARows)
{
    // The paragraph above gives the document a place outside the table, which the selection test
    // needs for its first check.
    AFrame.SetPlainText("Above");
    QTextCursor cursor(AFrame.Editor()->document());
    cursor.movePosition(QTextCursor::End);
    // The first row sets the number of columns, so the list must not be empty and no later row may
    // be longer than the first.
    QTextTable *table = cursor.insertTable(int(ARows.size()), int(ARows.first().size()));
    for (int r = 0; r < ARows.size(); ++r)
        for (int c = 0; c < ARows.at(r).size(); ++c)
            table->cellAt(r, c).firstCursorPosition().insertText(ARows.at(r).at(c));
    // The document owns the table, so the pointer is good while the table stays in that document.
    return table;
}

// Setting a new cursor without an anchor also drops any selection left by an earlier command.
void PutCaretIn(TfraRichTextEditor &AFrame, QTextTable *ATable, int ARow, int AColumn)
{
    AFrame.Editor()->setTextCursor(ATable->cellAt(ARow, AColumn).firstCursorPosition());
}

// Reads a column from top to bottom by selecting each cell's content. A cell with several
// paragraphs would come back with U+2029 between them, as selectedText() does not use line feeds.
QStringList ColumnTexts(QTextTable *ATable, int AColumn)
{
    QStringList texts;
    for (int r = 0; r < ATable->rows(); ++r) {
        QTextCursor cursor = ATable->cellAt(r, AColumn).firstCursorPosition();
        cursor.setPosition(ATable->cellAt(r, AColumn).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        texts.append(cursor.selectedText());
    }
    return texts;
}

// Looks at the direct children of the root frame, so a table nested in a cell or in another frame
// is not found. Frames that are not tables are skipped.
QList<QTextTable *> Tables(QTextDocument *ADocument)
{
    QList<QTextTable *> tables;
    for (QTextFrame *frame : ADocument->rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            tables.append(table);
    return tables;
}

} // namespace

TEST_F(TEditorFixture, TableRowsSortSplitAndTurnIntoText)
{
    const QList<QStringList> rows {{"Name", "City"}, {"bravo", "Bern"}, {"Alpha", "Aarau"}, {"charlie", "Chur"}};
    QTextTable *table = MakeTable(Frame, rows);
    PutCaretIn(Frame, table, 1, 0);
    // Ascending by the caret's column with the heading row held in place. If the heading were
    // sorted too, "Name" would end up last, behind "charlie".
    Frame.SortTable(false, true);
    EXPECT_EQ(ColumnTexts(table, 0), QStringList({"Name", "Alpha", "bravo", "charlie"}));
    EXPECT_EQ(ColumnTexts(table, 1), QStringList({"City", "Aarau", "Bern", "Chur"})); // rows move whole
    PutCaretIn(Frame, table, 1, 1);
    // Descending by the second column, this time without holding the heading. "City" still comes
    // first because it sorts above "Chur" in descending order.
    Frame.SortTable(true, false);
    EXPECT_EQ(ColumnTexts(table, 1), QStringList({"City", "Chur", "Bern", "Aarau"}));

    PutCaretIn(Frame, table, 2, 0);
    // The caret's row becomes the first row of the lower table: rows 0 and 1 stay above, while
    // Bern and Aarau go below.
    Frame.SplitTable();
    // The tables are collected again because the split changes which tables the document holds.
    QList<QTextTable *> tables = Tables(Frame.Editor()->document());
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(ColumnTexts(tables.at(0), 1), QStringList({"City", "Chur"}));
    EXPECT_EQ(ColumnTexts(tables.at(1), 1), QStringList({"Bern", "Aarau"}));

    PutCaretIn(Frame, tables.at(1), 0, 0);
    // Cells are joined by tabs and rows by line breaks. The upper table is untouched, so one table
    // is left, and the converted rows end the text.
    Frame.ConvertTableToText();
    EXPECT_EQ(Tables(Frame.Editor()->document()).size(), 1);
    EXPECT_TRUE(Frame.GetPlainText().endsWith("bravo\tBern\nAlpha\tAarau")) << Frame.GetPlainText().toStdString();
    Frame.Editor()->undo(); // one step brings the table back
    EXPECT_EQ(Tables(Frame.Editor()->document()).size(), 2);
}

TEST_F(TEditorFixture, TableSelectionAlignmentAndBordersApplyToTheSelectedCells)
{
    QTextTable *table = MakeTable(Frame, {{"a", "b", "c"}, {"d", "e", "f"}});
    EXPECT_FALSE(Frame.SelectInTable(TfraRichTextEditor::TTableSelection::Table)); // caret above the table
    PutCaretIn(Frame, table, 1, 1);
    // With the caret in row 1, column 1, the column selection covers both rows of that column,
    // which reads as first row 0, 2 rows, first column 1, 1 column.
    ASSERT_TRUE(Frame.SelectInTable(TfraRichTextEditor::TTableSelection::Columns));
    int firstRow = 0, rowCount = 0, firstColumn = 0, columnCount = 0;
    Frame.Editor()->textCursor().selectedTableCells(&firstRow, &rowCount, &firstColumn, &columnCount);
    EXPECT_EQ(std::tuple(firstRow, rowCount, firstColumn, columnCount), std::tuple(0, 2, 1, 1));

    Frame.AlignCellContents(QTextCharFormat::AlignBottom);
    Frame.SetCellBorders(TfraRichTextEditor::cbLeft | TfraRichTextEditor::cbBottom);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const QTextTableCellFormat f = table->cellAt(r, c).format().toTableCellFormat();
            // Comparing with this flag checks both directions: column 1 must have the new format,
            // and columns 0 and 2 must not have picked it up. The top border must stay 0, as it
            // was not asked for.
            const bool selected = c == 1;
            EXPECT_EQ(f.verticalAlignment() == QTextCharFormat::AlignBottom, selected) << r << c;
            EXPECT_EQ(f.leftBorder() == 1 && f.bottomBorder() == 1 && f.topBorder() == 0, selected) << r << c;
        }

    // The row selection reaches across the three columns, so the merged cell has a column span of
    // 3 until SplitCells takes it apart from a plain caret inside it.
    ASSERT_TRUE(Frame.SelectInTable(TfraRichTextEditor::TTableSelection::Rows));
    table->mergeCells(Frame.Editor()->textCursor());
    EXPECT_EQ(table->cellAt(1, 0).columnSpan(), 3);
    PutCaretIn(Frame, table, 1, 0);
    Frame.SplitCells();
    EXPECT_EQ(table->cellAt(1, 0).columnSpan(), 1);
}

TEST_F(TEditorFixture, PrintsToPdfAtTheUnzoomedSizeAndReportsAFailedPrinter)
{
    QTemporaryDir dir;
    // Enough lines to fill more than one page, since comparing page counts would prove little if
    // everything fitted on a single one.
    Frame.SetPlainText(QStringList(200, QStringLiteral("A line of the document to print.")).join('\n'));
    Frame.SetZoom(400);
    // Prints to a PDF in the temporary folder and counts the page objects in its raw bytes. The
    // character after "/Page" is part of each pattern so that the "/Pages" tree node is not
    // counted as a page.
    const auto pages = [&](const QString &AName) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(AName));
        EXPECT_TRUE(Frame.PrintTo(printer));
        QFile pdf(dir.filePath(AName));
        EXPECT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QByteArray data = pdf.readAll();
        EXPECT_TRUE(data.startsWith("%PDF"));
        return data.count("/Type /Page\n") + data.count("/Type /Page ") + data.count("/Type /Page>");
    };
    const qsizetype atZoom400 = pages("zoomed.pdf");
    Frame.SetZoom(100);
    // Text printed at its zoomed size would need more pages at 400 % than at 100 %, so equal
    // counts show that the zoom does not reach the printer.
    EXPECT_EQ(pages("actual.pdf"), atZoom400);
    EXPECT_GT(atZoom400, 1);
    EXPECT_EQ(Frame.Zoom(), 100);

    QPrinter broken(QPrinter::HighResolution);
    broken.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the output file cannot be created and PrintTo must answer
    // false.
    broken.setOutputFileName(dir.filePath("missing/folder/out.pdf"));
    EXPECT_FALSE(Frame.PrintTo(broken));
}

TEST_F(TEditorFixture, InsertedFilesGoToTheCaretAndADamagedOneInsertsNothing)
{
    QTemporaryDir dir;
    // Returns the full path of the new file. The QFile goes out of scope on return, which closes
    // it, so the content is on disk before the editor reads it.
    const auto write = [&](const QString &AName, const QByteArray &AData) {
        QFile file(dir.filePath(AName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AData);
        return file.fileName();
    };
    Frame.SetPlainText("Start End");
    QTextCursor caret = Frame.Editor()->textCursor();
    // Position 6 is right before "End". The RTF ends in a blank after the bold group, which gives
    // "Start Bold End" without a doubled or missing blank.
    caret.setPosition(6);
    Frame.Editor()->setTextCursor(caret);
    EXPECT_TRUE(Frame.InsertFile(write("part.rtf", "{\\rtf1\\ansi {\\b Bold} }")));
    EXPECT_EQ(Frame.GetPlainText(), "Start Bold End");
    QTextCursor probe(Frame.Editor()->document());
    // "Bold" begins at 6, so position 8 looks at its second letter and shows that the formatting
    // came along with the text.
    probe.setPosition(8);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);

    int messages = 0;
    const TdlgMessageBox::THook previous = TdlgMessageBox::SetHook([&](TdlgMessageBox &) { ++messages; });
    // This RTF breaks off inside an open group. The readable "Bo" must not get in either: a
    // damaged file is refused as a whole. The missing file and the unsupported type below are
    // reported in the same way, one message each.
    EXPECT_FALSE(Frame.InsertFile(write("cut.rtf", "{\\rtf1\\ansi {\\b Bo")));
    EXPECT_FALSE(Frame.InsertFile(dir.filePath("none.rtf")));
    EXPECT_FALSE(Frame.InsertFile(write("old.doc", "x")));
    TdlgMessageBox::SetHook(previous);
    EXPECT_EQ(messages, 3);
    EXPECT_EQ(Frame.GetPlainText(), "Start Bold End");
    // The inserted file is still first in the list, so the three failed ones have not been put
    // ahead of it.
    EXPECT_EQ(TfraRichTextEditor::RecentDocuments().value(0), dir.filePath("part.rtf"));
}

TEST_F(TEditorFixture, TextBoxAndParagraphCommandsKeepTheirTextInTheStoredValue)
{
    Frame.SetPlainText("Intro");
    // The box goes in at the caret, so the caret has to be behind "Intro" first. The command then
    // leaves it inside the box, where the next text lands.
    Frame.MoveCaretToTheEnd();
    Frame.Action("actInsertTextBox")->trigger();
    Frame.Editor()->textCursor().insertText("Boxed");
    Frame.Action("actWordWrap")->trigger(); // off for this paragraph
    EXPECT_TRUE(Frame.Editor()->textCursor().blockFormat().nonBreakableLines());
    EXPECT_FALSE(Frame.Action("actWordWrap")->isChecked());
    TfraRichTextEditor other;
    // A second editor loads the stored value, so the text in the box must survive the way through
    // GetRichText and not just show in the first frame.
    other.SetRichText(Frame.GetRichText());
    EXPECT_EQ(other.GetPlainText(), "Intro\nBoxed");
}

TEST_F(TEditorFixture, NewAndOpenAskBeforeChangedTextIsLost)
{
    Frame.SetContentName("The note");
    Type("keep me");
    QStringList questions;
    TModalResult answer = mrCancel;
    // The hook reads the answer when a box opens, so changing the variable later changes the
    // reply: button 1 for mrYes, button 3 otherwise.
    const TdlgMessageBox::THook previous = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        questions.append(ADialog.findChild<QLabel *>("lblQuestion") ? ADialog.findChild<QLabel *>("lblQuestion")->text()
                                                                    : QString());
        ADialog.PressButton(answer == mrYes ? 1 : 3);
    });
    QStringList dialogs;
    // Returning false stands for a cancelled file dialog. Open therefore leaves the text alone
    // even after a yes, and the New command that follows still has something to ask about.
    const TVdcFileDialog::THook previousFile = TVdcFileDialog::SetHook([&](TVdcFileDialog &ADialog) {
        dialogs.append(ADialog.Title + " " + ADialog.Filter);
        return false;
    });
    Frame.Action("bbOpen")->trigger();
    Frame.Action("bbNew")->trigger();
    EXPECT_EQ(Frame.GetPlainText(), "keep me");
    EXPECT_TRUE(dialogs.isEmpty());
    // The first round was declined twice, so no file dialog opened. This round asks the same two
    // questions again, which makes four in all, and opens one dialog.
    answer = mrYes;
    Frame.Action("bbOpen")->trigger();
    Frame.Action("bbNew")->trigger();
    TdlgMessageBox::SetHook(previous);
    TVdcFileDialog::SetHook(previousFile);
    EXPECT_EQ(questions.size(), 4);
    EXPECT_EQ(questions.value(0), "The note will be overwritten. Do you want to continue?");
    EXPECT_EQ(questions.value(1), "The note will be cleared. Do you want to continue?");
    EXPECT_EQ(
        dialogs, QStringList({"Load text from file *.rtf|*.rtf|*.txt|*.txt|*.htm|*.htm|*.html|*.html|*.md|*.md"}));
    EXPECT_TRUE(Frame.IsEmpty());
    Frame.Action("bbNew")->trigger(); // empty: no question
    EXPECT_EQ(questions.size(), 4);

    // A chosen file the reader refuses is reported, and the text stays.
    QTemporaryDir dir;
    QFile cut(dir.filePath("cut.rtf"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write("{\\rtf1\\ansi {\\b Bo");
    // Closing writes the buffered bytes to disk before the editor opens the same file.
    cut.close();
    Frame.SetPlainText("stays");
    // The variable holds the hook that was set before, not the one that chooses the file, and it
    // is what gets put back below.
    const TVdcFileDialog::THook chooseCut = TVdcFileDialog::SetHook([&](TVdcFileDialog &ADialog) {
        ADialog.FileName = cut.fileName();
        return true;
    });
    int errors = 0;
    // Here too the variable keeps the earlier hook, while the counting is done by the lambda.
    const TdlgMessageBox::THook countErrors = TdlgMessageBox::SetHook([&](TdlgMessageBox &) { ++errors; });
    Frame.Action("bbOpen")->trigger();
    TdlgMessageBox::SetHook(countErrors);
    TVdcFileDialog::SetHook(chooseCut);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(Frame.GetPlainText(), "stays");
}
