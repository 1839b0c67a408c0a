// The confirmation asked before a document that can run as a program goes to the desktop.
#include "gui/DocumentOpenQuestion.h"
#include "gui/VdcDlgMessageBox.h"
#include "testsupport/PrintQt.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace bcv;

TEST(DocumentOpenQuestion, OnlyYesOpensTheDocument)
{
    // Button 1 is Yes, button 3 No; a hook that presses nothing closes the box.
    const struct {
        int Button;
        bool Opens;
    } cases[] = {{1, true}, {3, false}, {0, false}};
    for (const auto &c : cases) {
        QString question;
        const TdlgMessageBox::THook previous = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
            question = ADialog.QuestionLabel()->text();
            if (c.Button != 0)
                ADialog.PressButton(c.Button);
        });
        const bool opens = ConfirmOpenOfLaunchableDocument(QStringLiteral("It can run.\r\rOpen it anyway?"));
        TdlgMessageBox::SetHook(previous);
        EXPECT_EQ(opens, c.Opens) << c.Button;
        EXPECT_EQ(question, "It can run.\n\nOpen it anyway?");
    }
}
