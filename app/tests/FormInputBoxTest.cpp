// The input box: what it hands back for OK and cancel, the password mode, Enter and Escape.
#include "gui/inputs/FormInputBox.h"
#include "gui/session/GuiFoundation.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

class FormInputBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGuiFoundation();
        // The static initialiser runs once per process, so the behaviour is registered a single
        // time although SetUp runs before each test.
        static const bool registered = (RegisterInputBoxBehavior(), true);
        (void)registered;
    }
    // The hooks capture locals of the test, so none may stay installed after it.
    void TearDown() override { TdlgInputBox::SetHook({}); }
};

} // namespace

TEST_F(FormInputBoxTest, EnterConfirmsTheTypedTextAndEscapeEmptiesTheValue)
{
    // Return gives back the typed text with its outer spaces kept; Escape gives result 2 and an
    // empty value, neither "old" nor the typed text.
    const struct {
        Qt::Key Key;
        int Result;
        const char *Value;
    } cases[] = {{Qt::Key_Return, 1, " new name "}, {Qt::Key_Escape, 2, ""}};
    for (const auto &c : cases) {
        TdlgInputBox::SetHook([&c](TdlgInputBox &ADialog) {
            EXPECT_EQ(ADialog.windowTitle(), QStringLiteral("Caption"));
            EXPECT_EQ(ADialog.ValueLabel()->text(), QStringLiteral("Prompt:"));
            EXPECT_EQ(ADialog.ValueEdit()->text(), QStringLiteral("old"));
            ADialog.ValueEdit()->setText(QStringLiteral(" new name "));
            QTest::keyClick(ADialog.ValueEdit(), c.Key);
        });
        QString value = QStringLiteral("old");
        EXPECT_EQ(QueryInputTextResult(QStringLiteral("Caption"), QStringLiteral("Prompt:"), value), c.Result);
        EXPECT_EQ(value, QLatin1String(c.Value));
    }
}

TEST_F(FormInputBoxTest, PasswordModeHidesTheTextUntilShowPasswordIsChecked)
{
    for (const bool password : {false, true}) {
        TdlgInputBox::SetHook([password](TdlgInputBox &ADialog) {
            // isHidden tells whether the box itself was hidden, and unlike isVisible it does not
            // depend on the window being on screen.
            EXPECT_EQ(!ADialog.ShowPasswordCheckBox()->isHidden(), password);
            EXPECT_EQ(ADialog.ValueEdit()->echoMode(), password ? QLineEdit::Password : QLineEdit::Normal);
            if (password) {
                // The two clicks check and uncheck the box, so the echo mode must follow in both
                // directions.
                ADialog.ShowPasswordCheckBox()->click();
                EXPECT_EQ(ADialog.ValueEdit()->echoMode(), QLineEdit::Normal);
                ADialog.ShowPasswordCheckBox()->click();
                EXPECT_EQ(ADialog.ValueEdit()->echoMode(), QLineEdit::Password);
            }
            ADialog.OkButton()->click();
        });
        // Nothing is typed here: OK must hand back the starting value whatever the echo mode.
        QString value = QStringLiteral("secret");
        EXPECT_TRUE(QueryInputText(QStringLiteral("Password"), QStringLiteral("Password:"), value, password));
        EXPECT_EQ(value, QStringLiteral("secret"));
    }
}
