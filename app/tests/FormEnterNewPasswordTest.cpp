// The new-password window offscreen: the rules table, the proposed password, the visibility switch
// and the enciphered result.
#include "app/FormEnterNewPassword.h"
#include "foundation/crypto/SettingsCipher.h"
#include "gui/session/GuiFoundation.h"
#include "platform/widgets/Action.h"
#include "testsupport/PrintQt.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace bcv;

TEST(FormEnterNewPasswordTest, ThePasswordRulesGiveTheFirstFailureInOrder)
{
    // Each refused row breaks a single rule, so the message points at that rule alone: "Ab1!" has
    // every kind of character but only 4 of the 8 needed. "Ab~defg1" passes with exactly 8
    // characters and a tilde as its special symbol.
    const struct {
        const char *Password;
        const char *Refusal;
    } cases[] = {
        {"Abcdef1!x", ""},
        {"Abcdef1yx", "Password must contain a special symbol character."},
        {"Ab1!", "Password must be at least 8 characters long."},
        {"Abc def1!", "Password must not contain spaces."},
        {"abcdef1!", "Password must contain an upper case character."},
        {"ABCDEF1!", "Password must contain a lower case character."},
        {"Abcdefg!", "Password must contain a numeric character."},
        {"Ab~defg1", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TfrmEnterNewPassword::CheckPassword(QLatin1String(c.Password)), QLatin1String(c.Refusal))
            << c.Password;
}

TEST(FormEnterNewPasswordTest, OpensWithAValidGeneratedPasswordShownInOneField)
{
    RegisterGuiFoundation();
    TfrmEnterNewPassword form;
    form.show();
    const QString proposed = form.NewPasswordEdit()->text();
    EXPECT_EQ(proposed.size(), 12);
    EXPECT_EQ(TfrmEnterNewPassword::CheckPassword(proposed), QString());
    EXPECT_EQ(form.StatusLabel()->text(), QStringLiteral("Password is valid"));
    EXPECT_TRUE(form.PasswordsShown());
    // One readable field needs no second typing, so the confirmation stays out of sight. The
    // caption names what the next click does, not the present state.
    EXPECT_FALSE(form.ConfirmPasswordItem()->isVisible());
    EXPECT_EQ(form.VisibilityAction()->Caption(), QStringLiteral("Hide Passwords"));
    EXPECT_TRUE(form.OKAction()->isEnabled());

    // Another proposal is another password (a cryptographic source does not repeat itself).
    form.AutoGenerateAction()->Execute();
    EXPECT_NE(form.NewPasswordEdit()->text(), proposed);
}

TEST(FormEnterNewPasswordTest, HidingEmptiesTheConfirmationUntilItIsRetyped)
{
    RegisterGuiFoundation();
    TfrmEnterNewPassword form;
    form.show();
    // The form opens with passwords shown, so this first toggle hides them. The confirmation is
    // then empty and the two fields differ, hence the mismatch and the disabled OK below.
    form.VisibilityAction()->Execute();
    EXPECT_FALSE(form.PasswordsShown());
    EXPECT_TRUE(form.ConfirmPasswordItem()->isVisible());
    EXPECT_EQ(form.ConfPasswordEdit()->text(), QString());
    EXPECT_EQ(form.NewPasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.StatusLabel()->text(), QStringLiteral("Passwords do not match"));
    EXPECT_FALSE(form.OKAction()->isEnabled());

    // Both fields get the same text, so they match and it is the rule about spaces that keeps OK
    // disabled: equality alone is not enough.
    form.NewPasswordEdit()->setText(QStringLiteral("Abc def1!"));
    QTest::keyClicks(form.ConfPasswordEdit(), QStringLiteral("Abc def1!"));
    EXPECT_EQ(form.StatusLabel()->text(), QStringLiteral("Password must not contain spaces."));
    EXPECT_FALSE(form.OKAction()->isEnabled());

    form.NewPasswordEdit()->setText(QStringLiteral("Abcdef1!x"));
    // Until this line the confirmation still holds "Abc def1!", so only the state after both are
    // set is checked.
    form.ConfPasswordEdit()->setText(QStringLiteral("Abcdef1!x"));
    EXPECT_EQ(form.StatusLabel()->text(), QStringLiteral("Passwords match"));
    EXPECT_TRUE(form.OKAction()->isEnabled());
}

TEST(FormEnterNewPasswordTest, ApplyHandsBackTheEncipheredPasswordAndCancelLeavesItUnchanged)
{
    RegisterGuiFoundation();
    // EnterNewPassword does not return until its form is closed, so the hook plays the user from
    // inside the call. The earlier hook is kept and put back at the end.
    const auto previous = TfrmEnterNewPassword::SetHook([](TfrmEnterNewPassword &AForm) {
        AForm.NewPasswordEdit()->setText(QStringLiteral("Secret#2026"));
        QTest::keyClick(AForm.NewPasswordEdit(), Qt::Key_Return);
    });
    QString stored = QStringLiteral("unchanged");
    EXPECT_TRUE(EnterNewPassword(stored));
    // This comparison needs a cipher that gives the same output each time for the same text.
    EXPECT_EQ(stored, EncryptSettingsString(QStringLiteral("Secret#2026")));

    TfrmEnterNewPassword::SetHook([](TfrmEnterNewPassword &AForm) {
        // Enter does nothing while the password breaks a rule; Escape cancels.
        AForm.NewPasswordEdit()->setText(QStringLiteral("short"));
        QTest::keyClick(AForm.NewPasswordEdit(), Qt::Key_Return);
        // A result of 0 means Return left the form open. Had it been accepted, Escape would be
        // skipped and the call would return true, failing the test.
        if (AForm.result() == 0)
            QTest::keyClick(&AForm, Qt::Key_Escape);
    });
    stored = QStringLiteral("unchanged");
    EXPECT_FALSE(EnterNewPassword(stored));
    EXPECT_EQ(stored, QStringLiteral("unchanged"));
    TfrmEnterNewPassword::SetHook(previous);
}
