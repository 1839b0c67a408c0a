// The log-in window: a user types an account and a password, and the window closes with OK only for
// credentials the users cache accepts, so the log-in loop receives either good credentials or a cancel.
#pragma once

#include "gui/DialogHook.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/ModalResult.h"

#include <QDialog>
#include <functional>
#include <memory>

class QFrame;
class QLineEdit;

namespace bcv {

class TAction;
class TBar;
class TBarManager;
class TInfoPanel;
class TRibbon;
class TSQL_FrameWork;

/// Main thread. The framework object is borrowed and must outlive the window; the caller owns the
/// window (ShowEnterLoginPasswordDialog makes and frees its own). Every refusal is an error box; no
/// exception leaves the window's commands except the one reading a malformed "AllowEmptyUserPassword"
/// setting raises. Nothing typed is logged.
class TfrmEnterLoginPassword : public QDialog
{
    Q_OBJECT

public:
    TfrmEnterLoginPassword(TSQL_FrameWork &ASQL_FrameWork, QWidget *AOwner = nullptr);
    ~TfrmEnterLoginPassword() override;

    /// The text of the information panel: the prompt trimmed and ended by "." unless it ends with ".",
    /// "?" or "!"; "Please enter your login and password." for an empty prompt.
    static QString PromptText(const QString &APrompt);
    void SetPrompt(const QString &APrompt);

    QLineEdit *LoginEdit() const { return FLoginEdit; }
    QLineEdit *PasswordEdit() const { return FPasswordEdit; }
    TAction *AcceptAction() const { return actAccept; }
    TAction *HelpAction() const { return actHelp; }
    TAction *CancelAction() const { return actCancel; }
    TInfoPanel &InfoPanel() const { return *FInfoPanel; }
    TRibbon *Ribbon() const { return ribBase; }

    /// Runs the window: through the test hook when one is set, else modally. mrOk or mrCancel.
    TModalResult Execute();
    /// A hook that plays the user: it gets the prepared window, fills it and accepts or cancels it (or
    /// does nothing: Cancel). Returns the previous hook.
    using THook = TDialogHook<TfrmEnterLoginPassword>::THook;
    static THook SetHook(THook AHook) { return TDialogHook<TfrmEnterLoginPassword>::Set(std::move(AHook)); }

    /// The help topic of the window.
    static constexpr int kHelpContext = 205;

signals:
    /// Help was asked for the topic.
    void HelpRequested(int AHelpContext);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void actAcceptExecute();
    /// The refusal of the typed credentials, or empty when they are good.
    QString CheckCredentials(QWidget *&AFocus) const;

    TSQL_FrameWork &FSQL_FrameWork;
    TImageList FImages {32, 32}; // Accept, Help, Cancel
    TBarManager *bmBase;
    TRibbon *ribBase;
    TBar *barControl;
    TBar *barSystem;
    TAction *actAccept;
    TAction *actHelp;
    TAction *actCancel;
    QLineEdit *FLoginEdit;
    QLineEdit *FPasswordEdit;
    QFrame *lgDescription;
    std::unique_ptr<TInfoPanel> FInfoPanel;
};

/// Shows the log-in window with the prompt, the login field holding ALogin, owned by the main window
/// when it is visible. On OK: ALogin becomes the trimmed login and APassword the typed password (not
/// trimmed) enciphered with the settings cipher, i.e. in the form the users table stores; true. Any
/// other end leaves both unchanged and answers false. Main thread.
bool ShowEnterLoginPasswordDialog(
    TSQL_FrameWork &ASQL_FrameWork, QString &ALogin, QString &APassword, const QString &APrompt);

/// Registers the window's standard behaviour (490 × 350, the standard form behaviour).
void RegisterEnterLoginPasswordBehavior();

} // namespace bcv
