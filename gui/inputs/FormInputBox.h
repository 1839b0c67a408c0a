// A small modal dialog that asks for one line of text, optionally as a password with a "Show
// password" box, and the two routines that run it.
#pragma once

#include "gui/DialogHook.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bcv {

/// Main thread; created and freed by the routines below.
class TdlgInputBox : public QDialog
{
    Q_OBJECT

public:
    explicit TdlgInputBox(QWidget *AParent = nullptr);

    QLineEdit *ValueEdit() const { return FValueEdit; }
    QLabel *ValueLabel() const { return FValueLabel; }
    QCheckBox *ShowPasswordCheckBox() const { return FShowPassword; }
    QPushButton *OkButton() const { return FOk; }
    QPushButton *CancelButton() const { return FCancel; }

    /// Password mode: the text is echoed as "*" and the show-password box is shown.
    void SetPasswordMode();
    /// The modal result (QDialog::Accepted or Rejected); the test hook runs instead of exec.
    int Execute();

    /// Tests: called with the prepared dialog instead of showing it; returns the previous hook.
    using THook = TDialogHook<TdlgInputBox>::THook;
    static THook SetHook(THook AHook) { return TDialogHook<TdlgInputBox>::Set(std::move(AHook)); }

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    QLabel *FValueLabel;
    QLineEdit *FValueEdit;
    QCheckBox *FShowPassword;
    QPushButton *FOk;
    QPushButton *FCancel;
};

/// Asks with the caption and the prompt, pre-filled with AValue. True and the edited text (not
/// trimmed) on OK; false and AValue emptied otherwise. Main thread.
bool QueryInputText(const QString &ACaption, const QString &APrompt, QString &AValue, bool APassword = false);
/// The same with the result 1 (OK) or 2 (cancelled).
int QueryInputTextResult(const QString &ACaption, const QString &APrompt, QString &AValue, bool APassword = false);

/// Registers the dialog's standard behaviour (no ribbon; the show-password box hidden).
void RegisterInputBoxBehavior();

} // namespace bcv
