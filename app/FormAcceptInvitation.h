// The dialog in which a new user pastes an invitation string: the string is checked while it is typed,
// stored as a connection under a name no other connection has, and connected to on request.
#pragma once

#include "app/ShellDialogCommands.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/ModalResult.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;

namespace bcv {

class TAction;
class TBarManager;
class TfrmMainWindow;

/// Main thread. The main window is borrowed and outlives the dialog; nothing is connected without it.
class TfrmAcceptInvitation : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAcceptInvitation(TfrmMainWindow *AMainWindow, QWidget *AOwner = nullptr);
    ~TfrmAcceptInvitation() override;

    /// Runs the dialog: through the test hook when one is set, else modally.
    TModalResult Execute() { return TDialogHook<TfrmAcceptInvitation>::Run(*this); }
    using THook = TDialogHook<TfrmAcceptInvitation>::THook;
    static THook SetHook(THook AHook) { return TDialogHook<TfrmAcceptInvitation>::Set(std::move(AHook)); }

    QPlainTextEdit *Editor() const { return reAcceptString; }
    QString StatusText() const;
    TAction *Action(const QString &AName) const;

    static constexpr int kHelpContext = 202;

signals:
    void HelpRequested(int AHelpContext);

public slots:
    /// Saves the menu layout when the user's autosave setting allows, then closes.
    void done(int AResult) override;

private:
    void AcceptStringChanged();
    void AcceptExecute();

    TfrmMainWindow *FMainWindow;
    TImageList FImages {32, 32};
    TBarManager *bmBase = nullptr;
    QPlainTextEdit *reAcceptString = nullptr;
    QLabel *StatusLabel = nullptr;
};

/// Shows the dialog over the main window.
void ShowAcceptInvitation(TfrmMainWindow &AMainWindow);

} // namespace bcv
