/*
 * Tests the rich text window from opening to closing: the read-only views, a damaged text, the
 * question about unsaved changes, and the merge of the editor's bars into the ribbon. Loading and
 * deletion finish later than the calls that start them, so two helpers run the event loop for up
 * to 5 seconds until the window reports that it is loaded or is gone. A closed window deletes
 * itself, which is why the tests hold it in a QPointer that turns null by itself.
 */
#include "gui/FormEditRichText.h"

#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/InfoPanel.h"
#include "gui/VdcDlgMessageBox.h"
#include "platform/richtext/Rtf.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/InputEditors.h"
#include "platform/widgets/Ribbon.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

bool WaitUntilDeleted(const QPointer<TfrmEditRichText> &AWindow)
{
    return QTest::qWaitFor(
        [&] {
            // Plain event processing does not deliver deferred deletes, so they are sent with each
            // check.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return AWindow.isNull();
        },
        5000);
}

bool WaitUntilLoaded(const QPointer<TfrmEditRichText> &AWindow)
{
    return QTest::qWaitFor(
        [&] {
            // Runs what other threads have queued for the main thread before asking again. The
            // window must stay alive during the wait, as it is used without a null check.
            TStdWinSynchronizer::ProcessThreadQueues();
            return AWindow->IsFormLoaded();
        },
        5000);
}

// Joins the labels with spaces, so a text spread over several labels compares as one sentence.
QString PanelText(const TfrmEditRichText &AWindow)
{
    QStringList words;
    for (const QLabel *label : AWindow.InfoPanel()->Labels())
        words.append(label->text());
    return words.join(' ');
}

} // namespace

TEST(FormEditRichTextTest, ViewsShowTheTextReadOnlyAndFreeThemselvesWhenClosed)
{
    QPointer<TfrmEditRichText> window
        = ShowFormViewPlainText("Log entry", "The entry as it was stored", "  first line\nsecond line  ", 0, true);
    ASSERT_TRUE(window);
    ASSERT_TRUE(WaitUntilLoaded(window));
    TfraRichTextEditor *frame = window->Editor();
    EXPECT_EQ(window->windowTitle(), "Log entry");
    EXPECT_TRUE(window->isVisible());
    // Blanks at both ends are trimmed, while the line break inside stays.
    EXPECT_EQ(frame->GetPlainText(), "first line\nsecond line");
    EXPECT_TRUE(frame->GetReadOnly());
    EXPECT_FALSE(frame->findChild<QToolButton *>("bbLocked")->isEnabled()); // the user cannot unlock it
    EXPECT_TRUE(frame->IsPlainTextOnly());
    EXPECT_EQ(frame->Editor()->currentFont().family(), "Courier New");
    // Filling in the text must not count as an edit, or closing a view would ask about unsaved
    // changes.
    EXPECT_FALSE(frame->IsModified());
    EXPECT_EQ(frame->Editor()->textCursor().position(), 0);
    EXPECT_FALSE(window->SystemHelpAction()->isVisible()); // no help context
    // The panel adds the full stop that the given description lacks.
    EXPECT_EQ(PanelText(*window), "The entry as it was stored.");
    window->close();
    EXPECT_TRUE(WaitUntilDeleted(window));

    QTextDocument doc;
    // Bold gives the document formatting that plain text could not carry.
    QTextCursor(&doc).insertText("Rich", [] {
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        return bold;
    }());
    TExtRichText value;
    value.Assign(doc);
    window = ShowFormViewRichText("Note", "", value);
    ASSERT_TRUE(WaitUntilLoaded(window));
    EXPECT_EQ(window->Editor()->GetPlainText(), "Rich");
    EXPECT_FALSE(window->Editor()->IsModified());
    EXPECT_FALSE(window->Editor()->findChild<QLabel *>("bbModified")->isVisible());
    EXPECT_FALSE(window->Editor()->IsPlainTextOnly());
    // An empty description hides the whole group instead of leaving a blank panel.
    EXPECT_FALSE(window->DescriptionGroup()->isVisible());
    window->close();
    EXPECT_TRUE(WaitUntilDeleted(window));
}

TEST(FormEditRichTextTest, ADamagedTextOpensNoWindow)
{
    TExtRichText damaged;
    damaged.PlainText = "text";
    // These bytes cannot be unpacked, and the usable PlainText beside them is not taken as a
    // substitute: the call throws.
    damaged.RichTextZip = Variant(QByteArray("not packed at all"));
    EXPECT_THROW(ShowFormViewRichText("Note", "", damaged), Exception);
    // A window made before the exception may still await its deferred delete, so that is delivered
    // before the top-level widgets are searched.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TfrmEditRichText *>(widget), nullptr);
}

TEST(FormEditRichTextTest, ClosingWithUnsavedChangesAsksWhatToDo)
{
    const struct {
        // With a save handler, button 1 saves and closes, 2 closes without saving, and 3 keeps the
        // window open. Without a handler nothing is asked and the window closes despite the
        // change.
        bool Handler;
        int Button; // 0: no question expected
        bool Saved;
        bool Closed;
    } cases[] = {{true, 1, true, true}, {true, 2, false, true}, {true, 3, false, false}, {false, 0, false, true}};
    for (const auto &c : cases) {
        // Built by hand, since the text has to be editable here and the plain text view above is
        // read-only.
        QPointer<TfrmEditRichText> window = new TfrmEditRichText;
        window->InitializeForm();
        window->Reload();
        window->show();
        int saved = 0;
        if (c.Handler)
            window->Editor()->SetOnSave([&](TfraRichTextEditor *) { ++saved; });
        window->Editor()->Editor()->insertPlainText("changed");
        ASSERT_TRUE(window->Editor()->IsModified());
        int asked = 0;
        QString question;
        const TdlgMessageBox::THook previous = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
            ++asked;
            question = ADialog.windowTitle();
            ADialog.PressButton(c.Button);
        });
        window->close();
        // The question is asked inside close, so the hook is needed only around that call. It
        // refers to locals of this pass and must be gone before they are.
        TdlgMessageBox::SetHook(previous);
        EXPECT_EQ(asked, c.Button ? 1 : 0) << c.Button;
        if (c.Button)
            EXPECT_EQ(question, "Unsaved changes");
        EXPECT_EQ(saved, c.Saved ? 1 : 0) << c.Button;
        if (c.Closed) {
            EXPECT_TRUE(WaitUntilDeleted(window)) << c.Button;
        } else {
            EXPECT_TRUE(window->isVisible());
            // The refused close left the window alive, so nothing else would free it.
            delete window;
        }
    }
}

TEST(FormEditRichTextTest, TheMenuIsMergedIntoTheRibbonAndAFailedMergeLeavesItUnmerged)
{
    QPointer<TfrmEditRichText> window = ShowFormViewRichText("Note", "", TExtRichText());
    ASSERT_TRUE(WaitUntilLoaded(window));
    TfraRichTextEditor *frame = window->Editor();
    EXPECT_TRUE(frame->IsMergedIntoRibbon());
    EXPECT_FALSE(frame->MainMenu()->isVisible());
    QStringList groups;
    TRibbonTab *tab = window->Ribbon()->Tab(0);
    // Hidden bars are passed over, so the list holds the visible groups in ribbon order.
    for (int i = 0; i < tab->GroupCount(); ++i)
        if (tab->Group(i)->ToolBar()->Visible())
            groups.append(tab->Group(i)->ToolBar()->Caption());
    EXPECT_EQ(groups, QStringList({"File", "Edit", "Format", "Colors", "Paragraph", "Insert", "Table", "System"}));
    // The drop-downs stay menus; the Format group lost its colour entries to "Colors".
    for (const TBarItemLink &link : frame->MenuBar()->ItemLinks().Links()) {
        const QString name = link.Item->objectName();
        // The tag is 1 for the three drop-downs and 0 for every other entry of the menu bar.
        EXPECT_EQ(link.Item->Tag(), name == "siParagraph" || name == "siInsert" || name == "siTable" ? 1 : 0)
            << name.toStdString();
        if (name == "siFormat")
            for (const TBarItemLink &entry : static_cast<TBarSubItem *>(link.Item)->ItemLinks().Links())
                EXPECT_FALSE(entry.Item->objectName().contains("Color")) << entry.Item->objectName().toStdString();
    }
    window->close();
    EXPECT_TRUE(WaitUntilDeleted(window));

    TfraRichTextEditor alone; // no window with a ribbon around it
    alone.show();
    try {
        alone.MergeToolBars(0);
        FAIL() << "merged without a ribbon";
    } catch (const Exception &e) {
        EXPECT_STREQ(e.what(), "Form Ribbon for \"dxbMain\" not found.");
    }
    // After the failed merge the editor must still work on its own: its menu, hidden in the merged
    // window above, stays visible here along with its Format bar.
    EXPECT_FALSE(alone.IsMergedIntoRibbon());
    EXPECT_TRUE(alone.MainMenu()->isVisible());
    EXPECT_TRUE(alone.findChild<QToolBar *>("dxbFormat")->isVisible());
}
