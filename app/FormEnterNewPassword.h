// The window in which an administrator sets a user's new password: it proposes a generated password,
// checks the typed one against the password rules while it is typed, and hands back the accepted
// password enciphered for storage.
#pragma once

#include "gui/DialogHook.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/ModalResult.h"

#include <QDialog>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

namespace bcv {

class TAction;
class TBarManager;
class TInfoPanel;
class TRibbon;

/// Main thread. The caller owns the window (EnterNewPassword makes and frees its own). Nothing typed
/// is logged.
class TfrmEnterNewPassword : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmEnterNewPassword(QWidget *AOwner = nullptr);
    ~TfrmEnterNewPassword() override;

    /// The rule that refuses the password (length 8, no blanks, upper and lower case letters, a digit,
    /// a symbol), empty when it passes. Pure.
    static QString CheckPassword(const QString &APassword);

    QLineEdit *NewPasswordEdit() const { return FNewPasswordEdit; }
    QLineEdit *ConfPasswordEdit() const { return FConfPasswordEdit; }
    /// The row of the confirmation field, hidden while passwords are shown.
    QWidget *ConfirmPasswordItem() const { return liEditConfirmPassword; }
    QLabel *StatusLabel() const { return FStatusLabel; }
    TAction *OKAction() const { return actOK; }
    TAction *VisibilityAction() const { return actChangePasswordVisibility; }
    TAction *AutoGenerateAction() const { return actAutoGenerate; }
    TAction *CancelAction() const { return actCancel; }
    bool PasswordsShown() const { return FShowPasswords; }

    /// Runs the window: through the test hook when one is set, else modally. mrOk or mrCancel.
    TModalResult Execute();
    /// A hook that plays the user on the prepared window. Returns the previous hook.
    using THook = TDialogHook<TfrmEnterNewPassword>::THook;
    static THook SetHook(THook AHook) { return TDialogHook<TfrmEnterNewPassword>::Set(std::move(AHook)); }

public slots:
    void reject() override;
    /// Saves the menu layout when the user's autosave setting allows, then closes.
    void done(int AResult) override;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void AutoGenerate();
    void ChangePasswordVisibility();
    void CheckPasswords();

    TImageList FImages {32, 32};
    TBarManager *bmBase;
    TRibbon *ribBase;
    TAction *actOK;
    TAction *actChangePasswordVisibility;
    TAction *actAutoGenerate;
    TAction *actCancel;
    QLineEdit *FNewPasswordEdit;
    QLineEdit *FConfPasswordEdit;
    QWidget *liEditConfirmPassword;
    QLabel *FStatusLabel;
    QFrame *lgInfo;
    std::unique_ptr<TInfoPanel> FInfoPanel;
    bool FShowPasswords = false;
    bool FSettingPassword = false;
};

/// Shows the window owned by the main form. On OK: true and the new password enciphered with the
/// settings cipher in AEncryptedPassword; otherwise false and AEncryptedPassword unchanged.
bool EnterNewPassword(QString &AEncryptedPassword);

} // namespace bcv
