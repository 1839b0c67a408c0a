/*
 * Drives a TInfoPanel through its public calls and compares the labels it builds as one string, so
 * that text, order and style are checked together. The fixture puts the panel into a shown form on
 * a manual clock: queued work runs when ServeQueue is called and delayed work when a test advances
 * the clock, so nothing depends on real time. The later tests cover the state strings that decide
 * whether a panel is rebuilt, and the builder that joins phrases into a sentence.
 */
#include "gui/InfoPanel.h"
#include "foundation/threads/StdClock.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/InfoPanelSentenceBuilder.h"
#include "platform/widgets/LinkLabel.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// A form with a panel frame in its layout, the panel on a manual clock.
class InfoPanelTest : public testing::Test
{
protected:
    // The form is shown so that Frame->isVisible() reflects the panel's own hiding; a child of a
    // hidden form is never visible.
    InfoPanelTest()
    {
        auto *layout = new QVBoxLayout(&Form);
        Frame = new QFrame(&Form);
        layout->addWidget(Frame);
        Panel = std::make_unique<TInfoPanel>(&Form, Frame, &Clock);
        Form.resize(400, 200);
        Form.show();
    }

    // "word[style]" for each label: t plain, L link, d dot.
    QString Shape() const
    {
        QStringList words;
        for (QLabel *label : Panel->Labels()) {
            // Indexed by the number behind LabelStyle, so the order of the three letters has to
            // follow the order of that enumeration.
            const char *style[] = {"t", "L", "d"};
            words.append(label->text() + QLatin1Char('[') + QLatin1String(style[TInfoPanel::LabelStyle(label)])
                + QLatin1Char(']'));
        }
        return words.join(QLatin1Char(' '));
    }
    void ServeQueue() { Panel->Synchronizer().ProcessQueue(false); }

    TStdManualClock Clock;
    QWidget Form;
    QFrame *Frame = nullptr;
    // Declared last and so destroyed first, while the clock, the form and the frame it was given
    // still exist.
    std::unique_ptr<TInfoPanel> Panel;
};

} // namespace

TEST_F(InfoPanelTest, ANewPanelShowsTheHourglassAndLoading)
{
    EXPECT_EQ(Panel->GetGlyphType(), TInfoPanel::gtHourglass);
    EXPECT_TRUE(Panel->HasGlyphImage());
    EXPECT_EQ(Shape(), QStringLiteral("Loading...[t]"));
    EXPECT_TRUE(Frame->isVisible());
}

TEST_F(InfoPanelTest, TextIsWrittenWordByWordWithLinksAndPunctuationApart)
{
    Panel->Clear();
    int clicks = 0;
    // With a handler each word becomes a link of its own and the closing full stop a separate dot
    // label, so three words give four labels.
    Panel->AddText(QStringLiteral("Open the client."), TReferenceToProcedure([&] { ++clicks; }));
    EXPECT_EQ(Shape(), QStringLiteral("Open[L] the[L] client[L] .[d]"));

    Panel->Clear();
    // Without a handler the full stop stays on its word, and the double space and the line break
    // leave no empty labels.
    Panel->AddText(QStringLiteral("Open  the\r\nclient."));
    EXPECT_EQ(Shape(), QStringLiteral("Open[t] the[t] client.[t]"));

    Panel->Clear();
    Panel->AddText(QStringLiteral("Related to"));
    Panel->AddText(QStringLiteral("A, B"), TReferenceToProcedure([&] { ++clicks; }));
    EXPECT_EQ(Shape(), QStringLiteral("Related[t] to[t] A,[L] B[L]")) << "only the last word loses its comma";

    // A click runs the handler only once the synchroniser serves it.
    auto *link = static_cast<TLinkLabel *>(Panel->Labels().last());
    emit link->Clicked();
    EXPECT_EQ(clicks, 0);
    ServeQueue();
    EXPECT_EQ(clicks, 1);
}

TEST_F(InfoPanelTest, SetTextRebuildsOnlyForANewText)
{
    // The plain form puts the whole text into one wrapping label, unlike AddText, which makes a
    // label for each word.
    Panel->SetText(QStringLiteral("Three clients are selected."));
    QLabel *first = Panel->Labels().value(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->wordWrap());
    EXPECT_EQ(Panel->GetGlyphType(), TInfoPanel::gtNone);
    Panel->SetText(QStringLiteral("Three clients are selected."));
    EXPECT_EQ(Panel->Labels().value(0), first) << "same text, nothing rebuilt";

    Panel->AddLabel(QStringLiteral("More."));
    Panel->SetText(QStringLiteral("Three clients are selected."));
    EXPECT_EQ(Shape(), QStringLiteral("Three clients are selected.[t]")) << "a label in between forces the rebuild";

    Panel->SetText(QStringLiteral("Open it"), TReferenceToProcedure());
    EXPECT_EQ(Shape(), QStringLiteral("Open[t] it[t]")) << "procedure form without handler: word by word";
    Panel->SetText(QStringLiteral("Open it now"), TReferenceToProcedure([] {}));
    EXPECT_EQ(Shape(), QStringLiteral("Open it now[L]"));

    Panel->SetTextAndGlyph(QStringLiteral("Deleted."), TInfoPanel::gtDeleted);
    EXPECT_TRUE(Panel->HasGlyphImage());
    EXPECT_EQ(Shape(), QStringLiteral("Deleted.[t]"));
}

TEST_F(InfoPanelTest, AGlyphOnlyComesBeforeTheFirstText)
{
    Panel->Clear();
    EXPECT_TRUE(Panel->IsClear());
    EXPECT_FALSE(Panel->HasGlyphImage());
    // Once text is there, SetGlyphType still records the type but adds no image; the order further
    // down, glyph and then text, gives one.
    Panel->AddText(QStringLiteral("Some text"));
    Panel->SetGlyphType(TInfoPanel::gtWarning);
    EXPECT_EQ(Panel->GetGlyphType(), TInfoPanel::gtWarning);
    EXPECT_FALSE(Panel->HasGlyphImage());

    Panel->Clear();
    Panel->SetGlyphType(TInfoPanel::gtError);
    Panel->AddText(QStringLiteral("Failed."));
    EXPECT_TRUE(Panel->HasGlyphImage());
}

TEST_F(InfoPanelTest, AnEmptyPanelIsHiddenAndShowsAgainWithItsFirstLabel)
{
    Panel->Clear();
    EXPECT_FALSE(Frame->isVisible());
    Panel->BeginUpdate();
    Panel->AddLabel(QStringLiteral("Back."));
    EXPECT_FALSE(Frame->isVisible()) << "not before the outermost EndUpdate";
    Panel->EndUpdate();
    EXPECT_TRUE(Frame->isVisible());
}

TEST_F(InfoPanelTest, BuildTextRunsTheBuilderOnlyForAChangedState)
{
    int builds = 0;
    auto builder = [&](TInfoPanel *panel) {
        ++builds;
        panel->SetTextAndGlyph(QStringLiteral("Built."), TInfoPanel::gtInfo);
    };
    const TInfoPanelState state = TInfoPanelState::Create(QStringLiteral("Client"), qint64(12), true);
    Panel->BuildText(state, builder);
    ServeQueue();
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(Shape(), QStringLiteral("Built.[t]"));

    Clock.Advance(1000);
    Panel->BuildText(state, builder);
    Panel->Clear();
    Panel->BuildText(state, builder);
    ServeQueue();
    // Moves the clock past a pending delay, so a build that was only postponed would be counted
    // here.
    Clock.Advance(1000);
    EXPECT_EQ(builds, 1) << "same state; Clear does not forget it";
    EXPECT_FALSE(Panel->IsStateChanged(state));

    Panel->BuildText(TInfoPanelState::Create(QStringLiteral("Client"), qint64(13), true), builder);
    ServeQueue();
    EXPECT_EQ(builds, 2);
}

TEST_F(InfoPanelTest, DelayedTextsOfABurstEndWithTheLastText)
{
    // Ten calls with no clock movement in between form one burst. Which text shows before the
    // period ends is left open; it just must not be the last one yet.
    for (int i = 0; i < 10; ++i)
        Panel->SetTextDelayed(QStringLiteral("Text %1").arg(i));
    ServeQueue();
    const QString early = Shape();
    EXPECT_NE(early, QStringLiteral("Text[t] 9[t]")) << "the rest waits for the end of the period";
    Clock.Advance(500);
    EXPECT_EQ(Shape(), QStringLiteral("Text[t] 9[t]"));

    // Nothing queued survives the panel.
    Panel->SetTextDelayed(QStringLiteral("Late"));
    Panel->SetTextDelayed(QStringLiteral("Later"));
    Panel->SetTextDelayed(QStringLiteral("Latest"));
    Panel.reset();
    // The waiting texts would fall due now; a callback left behind by the destroyed panel would
    // run on freed memory.
    Clock.Advance(1000);
    SUCCEED();
}

TEST(InfoPanelStateTest, StatesCompareByTheTextOfTheirValues)
{
    TInfoPanelState a = TInfoPanelState::Create(QStringLiteral("x"), 1, Variant::Null());
    // The values are joined with line breaks and a null counts as an empty text, so x, 1 and null
    // end in a break with nothing after it.
    EXPECT_EQ(a.FStateString, QStringLiteral("x\r\n1\r\n"));
    TInfoPanelState b;
    EXPECT_TRUE(b.IsClear());
    b.Add(QStringLiteral("x"));
    b.Add(1, Variant());
    EXPECT_TRUE(a.IsEqual(b));
    TInfoPanelState::StaticState(b);
    EXPECT_FALSE(a.IsEqual(b));

    TInfoPanelBuilderList list;
    list.Add([] { return TInfoPanelState::Create(QStringLiteral("one")); }, nullptr);
    list.Add([] { return TInfoPanelState::Create(QStringLiteral("two"), 2); }, nullptr);
    // The list joins the states of its entries in the same way, in the order they were added.
    EXPECT_EQ(list.GetInfoPanelState().FStateString, QStringLiteral("one\r\ntwo\r\n2"));
    EXPECT_FALSE(list.HasGreetingText());
}

TEST_F(InfoPanelTest, SentenceBuilderListsPhrasesWithCommasAndTheSeparator)
{
    // The lambda keeps only the pointer, so the characters have to live until the phrase has been
    // called.
    auto phrase = [](const char *AText, bool ALink) {
        return [AText, ALink](QString &text, TReferenceToProcedure &handler) {
            text = QString::fromLatin1(AText);
            if (ALink)
                handler = [] {};
        };
    };
    // Two phrases are joined by the separator alone; with three, each but the last is followed by
    // a comma: A, B, or C. Empty phrases drop out before this is decided, so A, empty, B reads
    // like two. A suffix takes over the closing full stop, a phrase ending in a question mark gets
    // none, and without phrases even the opening "See" is left out.
    const struct {
        QStringList Phrases;
        const char *Suffix;
        const char *Shape;
    } cases[] = {
        {{"A"}, "", "See[t] A[L] .[d]"},
        {{"A", "B"}, "", "See[t] A[L] or[t] B[L] .[d]"},
        {{"A", "B", "C"}, "", "See[t] A[L] ,[d] B[L] ,[d] or[t] C[L] .[d]"},
        {{"A", "", "B"}, "", "See[t] A[L] or[t] B[L] .[d]"},
        {{"", "B", ""}, "", "See[t] B[L] .[d]"},
        {{"A", "B"}, "for details", "See[t] A[L] or[t] B[L] for[t] details.[t]"},
        {{"Why?"}, "", "See[t] Why?[L]"},
        {{}, "ignored", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Shape);
        Panel->Clear();
        TInfoPanelSentenceBuilder builder = CreateInfoPanelSentenceBuilder(Panel.get(), QStringLiteral("See"));
        for (const QString &p : c.Phrases) {
            const QByteArray text = p.toLatin1();
            builder.Add(phrase(text.constData(), true));
        }
        builder.Post(QString::fromLatin1(c.Suffix));
        EXPECT_EQ(Shape(), QString::fromLatin1(c.Shape));
        builder.Post();
        EXPECT_EQ(Shape(), QString::fromLatin1(c.Shape)) << "a builder posts once";
    }

    Panel->Clear();
    // An empty opening adds no label, and a phrase whose handler stays unset is written as plain
    // words.
    CreateInfoPanelSentenceBuilder(Panel.get(), QString())
        .SetSeparator(QStringLiteral("and"))
        .Add(phrase("plain one", false))
        .Add(phrase("linked", true))
        .Post();
    EXPECT_EQ(Shape(), QStringLiteral("plain[t] one[t] and[t] linked[L] .[d]"));
}
