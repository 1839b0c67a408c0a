#include "gui/FrameRichTextEditor.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/SpellChecker.h"
#include "platform/widgets/InputEditors.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

struct TEditorFixture : ::testing::Test {
    TfraRichTextEditor Frame;
    TEditorFixture()
    {
        Frame.resize(800, 500);
        Frame.show();
    }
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
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(changes, 11);

    Frame.Editor()->selectAll();
    Frame.Action("actBold")->trigger();
    const TExtRichText value = Frame.GetRichText();
    EXPECT_EQ(value.PlainText, "Hello world");
    QTextDocument stored;
    LoadRtf(stored, value.GetRtf());
    QTextCursor c(&stored);
    c.setPosition(3);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);

    Frame.ClearModified();
    EXPECT_FALSE(Frame.IsModified());
    TfraRichTextEditor other;
    other.SetRichText(value);
    EXPECT_EQ(other.GetPlainText(), "Hello world");
}

TEST_F(TEditorFixture, EmptyAndPlaceholderGiveABlankValue)
{
    EXPECT_TRUE(Frame.GetRichText().IsBlank());
    Frame.SetDefaultPlainText("Write your message here");
    EXPECT_TRUE(Frame.IsEmpty());
    EXPECT_TRUE(Frame.GetRichText().IsBlank());
    EXPECT_TRUE(Frame.GetRichText().RichTextZip.IsNull());
    EXPECT_FALSE(Frame.IsModified());
    Type("Hi");
    EXPECT_FALSE(Frame.IsShowingPlaceholder());
    EXPECT_EQ(Frame.GetPlainText(), "Hi");
}

TEST_F(TEditorFixture, PlainTextStartingWithMarkupIsReadAsHtml)
{
    Frame.SetPlainText("  <b>bold</b> text");
    EXPECT_EQ(Frame.GetPlainText(), "bold text");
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
    EXPECT_EQ(Frame.ReplacePlainText("one", "one"), 0);
    EXPECT_FALSE(Frame.IsModified());
    EXPECT_EQ(Frame.ReplacePlainText("one", "one one"), 3); // the replacement is not searched again
    EXPECT_EQ(Frame.GetPlainText(), "one one two one one three one one");
    EXPECT_EQ(Frame.ReplacePlainText("one ", ""), 5);
    EXPECT_EQ(Frame.GetPlainText(), "two three one");

    Frame.SetPlainText(QString("x ").repeated(100));
    EXPECT_EQ(Frame.ReplacePlainText("x", "y"), 100);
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
    const struct {
        const char *Entry;
        int Zoom;
    } cases[] = {{"150%", 150}, {"abc", 100}, {"1000", 500}, {"2", 5}, {" 75 % ", 75}};
    for (const auto &c : cases) {
        Frame.SetZoomText(c.Entry);
        EXPECT_EQ(Frame.Zoom(), c.Zoom) << c.Entry;
    }
}

TEST_F(TEditorFixture, ReadOnlyFromTheOwnerCannotBeUnlockedAndHidesEditing)
{
    Frame.SetReadOnly(true);
    EXPECT_TRUE(Frame.GetReadOnly());
    EXPECT_TRUE(Frame.Editor()->isReadOnly());
    auto *locked = Frame.findChild<QToolButton *>("bbLocked");
    ASSERT_NE(locked, nullptr);
    EXPECT_FALSE(locked->isEnabled());
    EXPECT_EQ(locked->text(), "Read-only");
    EXPECT_FALSE(Frame.Action("actBold")->isEnabled());
    EXPECT_FALSE(Frame.Action("actPaste")->isEnabled());
    EXPECT_TRUE(Frame.Action("actCopy")->isEnabled());
    EXPECT_FALSE(Frame.IsSpellingStarted());

    Frame.SetReadOnly(false);
    Frame.SetTextOnlyMode(true, false);
    EXPECT_FALSE(Frame.Action("actBold")->isEnabled());
    EXPECT_FALSE(Frame.Action("bbFontDialog")->isVisible());
    EXPECT_TRUE(Frame.Action("actPaste")->isEnabled());
}

TEST_F(TEditorFixture, SaveButtonFollowsHandlerAndModifiedState)
{
    QAction *save = Frame.Action("bbSave");
    EXPECT_FALSE(save->isVisible());
    int saved = 0;
    Frame.SetOnSave([&](TfraRichTextEditor *) { ++saved; });
    EXPECT_TRUE(save->isVisible());
    EXPECT_FALSE(save->isEnabled());
    Type("x");
    EXPECT_TRUE(save->isEnabled());
    save->trigger();
    EXPECT_EQ(saved, 1);
}

TEST_F(TEditorFixture, MisspeltWordIsMarked)
{
    ASSERT_TRUE(TSpellChecker::Instance().IsReady()) << "hunspell-en-us is not installed";
    EXPECT_TRUE(Frame.IsSpellingStarted());
    Frame.SetPlainText("The recieve form");
    EXPECT_TRUE(Frame.IsMarkedMisspelt(5));
    EXPECT_FALSE(Frame.IsMarkedMisspelt(1));
    EXPECT_FALSE(Frame.IsMarkedMisspelt(13));
    EXPECT_TRUE(TSpellChecker::Instance().Suggestions("recieve").contains("receive"));
}

TEST(SpellCheckerTest, WithoutADictionaryOnlyTheUserDictionaryExists)
{
    TSpellChecker checker("/nonexistent", "en_US");
    EXPECT_FALSE(checker.IsReady());
    EXPECT_TRUE(checker.IsCorrect("qwzx"));
    EXPECT_TRUE(checker.Suggestions("qwzx").isEmpty());
}
