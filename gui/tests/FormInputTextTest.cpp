/*
 * Drives the text input dialog through its actions, its memo and its close path, and checks which
 * modal result each path leaves behind. Every test builds its own form, so nothing carries over
 * between them except the application clipboard and the message box hook, which is put back after
 * each use.
 */
#include "gui/FormInputText.h"

#include "gui/VdcDlgMessageBox.h"
#include "platform/widgets/Action.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace bcv;

TEST(FormInputTextTest, AcceptAndClearNeedAChangedNonEmptyText)
{
    TfrmInputText form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Input Text"));
    EXPECT_FALSE(form.AcceptAction()->isEnabled());
    EXPECT_FALSE(form.ClearAction()->isEnabled());
    EXPECT_TRUE(form.PasteAction()->isEnabled());
    // Allowing empty text is enough to enable accept on an untouched form. It is taken back here
    // so that the emptied memo at the end disables accept again.
    form.SetAllowEmptyText(true);
    EXPECT_TRUE(form.AcceptAction()->isEnabled());
    form.SetAllowEmptyText(false);

    QTest::keyClicks(form.MemoInput(), QStringLiteral("note"));
    EXPECT_TRUE(form.IsFormModified());
    EXPECT_TRUE(form.AcceptAction()->isEnabled());
    EXPECT_TRUE(form.ClearAction()->isEnabled());
    form.ClearAction()->Execute();
    EXPECT_TRUE(form.MemoInput()->toPlainText().isEmpty());
    EXPECT_FALSE(form.AcceptAction()->isEnabled());
}

TEST(FormInputTextTest, PasteReplacesTheWholeTextAndAcceptAnswersOk)
{
    TfrmInputText form;
    form.MemoInput()->setPlainText(QStringLiteral("old text"));
    // With the caret at the start, a paste that merely inserted would give "pastedold text", so
    // the check below can tell replacing from inserting.
    form.MemoInput()->moveCursor(QTextCursor::Start);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    form.PasteAction()->Execute();
    EXPECT_EQ(form.MemoInput()->toPlainText(), QStringLiteral("pasted"));
    ASSERT_TRUE(form.AcceptAction()->isEnabled());
    form.AcceptAction()->Execute();
    EXPECT_EQ(form.ModalResult(), mrOk);
}

TEST(FormInputTextTest, AcceptWithoutChangesAnswersCancel)
{
    TfrmInputText form;
    form.SetAllowEmptyText(true);
    form.AcceptAction()->Execute();
    EXPECT_EQ(form.ModalResult(), mrCancel);
}

TEST(FormInputTextTest, ClosingWithChangesAsksTheSaveQuestion)
{
    // Button 1 keeps the text and closes with mrOk, button 2 drops it and closes with mrCancel,
    // and button 3 leaves the form open with no result.
    const struct {
        int Button;
        bool Closed;
        TModalResult Result;
    } cases[] = {{1, true, mrOk}, {2, true, mrCancel}, {3, false, mrNone}};
    for (const auto &c : cases) {
        TfrmInputText form;
        form.show();
        QTest::keyClicks(form.MemoInput(), QStringLiteral("x"));
        QString question;
        // The hook refers to the loop's own variables, so it has to be put back before the
        // iteration ends.
        const TdlgMessageBox::THook previous = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
            question = ADialog.QuestionLabel()->text();
            ADialog.PressButton(c.Button);
        });
        form.close();
        TdlgMessageBox::SetHook(previous);
        EXPECT_EQ(question, QStringLiteral("You want to save the text?"));
        EXPECT_EQ(!form.isVisible(), c.Closed) << c.Button;
        EXPECT_EQ(form.ModalResult(), c.Result) << c.Button;
    }
}
