/*
 * Turns a pasted invitation string into a stored connection and can connect to it at once. Each
 * change of the text decodes it on trial and enables Accept only when that succeeds; Accept
 * decodes the text again, settles the name, saves the settings and then connects, after a question
 * if other connections existed before. The main window does the connecting, after the dialog has
 * been closed. Closing passes through done, which also stores the menu layout.
 */
#include "app/FormAcceptInvitation.h"

#include "app/ConnectionNames.h"
#include "app/FormMainWindow.h"
#include "app/ShellDialogCommands.h"
#include "foundation/core/Exception.h"
#include "gui/GuiLayoutManager.h"
#include "gui/VdcDlgMessageBox.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/ThemeIcons.h"
#include "sql/session/ClassSQL_FrameWorkSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace bcv {

namespace {

// Used for connection names in messages: Office is shown as "Office".
QString Quoted(const QString &AText)
{
    return QLatin1Char('"') + AText + QLatin1Char('"');
}

} // namespace

TfrmAcceptInvitation::TfrmAcceptInvitation(TfrmMainWindow *AMainWindow, QWidget *AOwner)
    : QDialog(AOwner), FMainWindow(AMainWindow)
{
    setObjectName(QStringLiteral("frmAcceptInvitation"));
    setWindowTitle(QStringLiteral("Accept Invitation"));
    setModal(true);
    resize(700, 500);

    bmBase = new TBarManager(this);
    bmBase->setObjectName(QStringLiteral("TfrmAcceptInvitation.BarManager"));
    bmBase->SetLargeImages(&FImages);
    TBar *barControl = bmBase->AddBar(QStringLiteral("Control"), QStringLiteral("barControl"));
    TBar *barSystem = bmBase->AddBar(QStringLiteral("System"), QStringLiteral("barSystem"));
    AddDialogCommand(this, bmBase, barControl, FImages, QStringLiteral("actAccept"), QStringLiteral("Accept"), 0,
        QStringLiteral("Adds the connection from the invitation code"));
    AddDialogCommand(this, bmBase, barControl, FImages, QStringLiteral("actPaste"), QStringLiteral("Paste"), 0,
        QStringLiteral("Pastes the invitation code from clipboard"));
    AddDialogCommand(this, bmBase, barControl, FImages, QStringLiteral("actClear"), QStringLiteral("Clear"));
    AddDialogCommand(this, bmBase, barSystem, FImages, QStringLiteral("actHelp"), QStringLiteral("Help"));
    AddDialogCommand(this, bmBase, barSystem, FImages, QStringLiteral("actClose"), QStringLiteral("Close"));
    Action(QStringLiteral("actAccept"))
        ->SetOnExecute(
            [this] {
                // A bcv::Exception from naming or saving is shown here while the dialog is still
                // open, so the user can try again. One raised while connecting arrives after done
                // has already closed it.
                try {
                    AcceptExecute();
                } catch (const Exception &e) {
                    ShowErrorMessage(e.Message());
                }
            },
            this);
    Action(QStringLiteral("actPaste"))
        ->SetOnExecute(
            [this] {
                reAcceptString->clear();
                // Setting the text fires textChanged, so the pasted code is checked at once
                // without a call from here.
                reAcceptString->setPlainText(QApplication::clipboard()->text());
            },
            this);
    Action(QStringLiteral("actClear"))->SetOnExecute([this] { reAcceptString->clear(); }, this);
    Action(QStringLiteral("actHelp"))->SetOnExecute([this] { emit HelpRequested(kHelpContext); }, this);
    // Goes through the override of done, so the menu layout is saved on cancelling as well.
    Action(QStringLiteral("actClose"))->SetOnExecute([this] { done(mrCancel); }, this);

    QVBoxLayout *layout = AddDialogRibbon(this, bmBase, {barControl, barSystem});
    AddDialogDescription(this, layout,
        QStringLiteral("Please copy the invitation string to clipboard and then paste it in "
                       "the editor below. Then click Accept to add a new connection."));
    reAcceptString = new QPlainTextEdit(this);
    reAcceptString->setObjectName(QStringLiteral("reAcceptString"));
    reAcceptString->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(reAcceptString, &QPlainTextEdit::textChanged, this, &TfrmAcceptInvitation::AcceptStringChanged);
    layout->addWidget(reAcceptString, 1);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(StatusLabel);
    // Loaded once all bars and commands exist, under the same key that done saves to.
    if (TGuiLayoutManager *layouts = GuiLayoutManager())
        layouts->LoadMenuLayout(*bmBase, QStringLiteral("TfrmAcceptInvitation.BarManager"));
    // No text change has fired yet, so the first state is set by hand: the empty editor shows the
    // request to paste and disables Clear and Accept. The editor, the label and both actions must
    // exist by now.
    AcceptStringChanged();
    reAcceptString->setFocus();
}

TfrmAcceptInvitation::~TfrmAcceptInvitation() = default;

// Finds a command by its object name among the dialog's direct children. An unknown name gives
// null, so the names used in this class must match those handed to AddDialogCommand.
TAction *TfrmAcceptInvitation::Action(const QString &AName) const
{
    return findChild<TAction *>(AName, Qt::FindDirectChildrenOnly);
}

QString TfrmAcceptInvitation::StatusText() const
{
    return StatusLabel->text();
}

void TfrmAcceptInvitation::AcceptStringChanged()
{
    const QString text = reAcceptString->toPlainText();
    bool accepted = false;
    if (text.isEmpty()) {
        StatusLabel->setText(QStringLiteral("Please paste the invitation code"));
    } else {
        // Decoding goes into throwaway settings because only the yes or no matters while the user
        // is typing; the proposed name is dropped as well.
        TSQL_FrameWorkSettings scratch;
        QString name;
        accepted = scratch.LoadFromInvitationString(text, name);
        StatusLabel->setText(
            accepted ? QStringLiteral("Invitation code is accepted") : QStringLiteral("Invitation code is incorrect"));
    }
    Action(QStringLiteral("actClear"))->setEnabled(!text.isEmpty());
    Action(QStringLiteral("actAccept"))->setEnabled(accepted);
}

void TfrmAcceptInvitation::AcceptExecute()
{
    // Must be read before SaveToRegistry: afterwards the new connection would itself count as
    // existing, and the branch for a first connection would not be reached.
    const bool otherConnections = TSQL_FrameWorkSettings::AnyConnectionExistsInRegistry();
    TSQL_FrameWorkSettings settings;
    QString proposed;
    // The check during typing kept nothing, so the text is decoded again, this time into the
    // settings that are saved.
    if (!settings.LoadFromInvitationString(reAcceptString->toPlainText(), proposed)) {
        ShowErrorMessage(QStringLiteral("Failed to decode connection settings.\rPlease copy the invitation string "
                                        "again or ask for a new invitation."));
        return;
    }
    const QString name = ValidateConnectionNameWithPrompt(proposed);
    // An empty name means the user cancelled the prompt. Nothing has been stored, and the dialog
    // stays open with its text.
    if (name.isEmpty())
        return;
    settings.SaveToRegistry(name);
    if (otherConnections) {
        // The connection is already stored when this is asked; the answer decides only whether to
        // connect to it now.
        const TModalResult answer = AskConfirmation(QStringLiteral("The connection ") + Quoted(name)
                + QStringLiteral(" has been successfully added to your list of connections. Do you want to connect "
                                 "to it now?"),
            QStringLiteral("Connect"), QStringLiteral("Do not connect"));
        // Closes the dialog before the main window starts connecting, so it does not stand modally
        // in front of that work. The handler continues after done, and name is a local that stays
        // valid.
        done(mrOk);
        if (answer == mrYes && FMainWindow)
            FMainWindow->ConnectToAnotherConnection(name);
        return;
    }
    // With no other connection to choose from there is no question: the new one becomes the
    // default and is connected to directly. Without a main window it is only stored and made the
    // default.
    TSQL_FrameWorkSettings::SetDefaultConnectionInRegistry(name);
    ShowInformationMessage(QStringLiteral("The connection ") + Quoted(name)
        + QStringLiteral(" has been successfully added and made a default active connection."));
    done(mrOk);
    if (FMainWindow)
        FMainWindow->ConnectToAnotherConnection(name);
}

void ShowAcceptInvitation(TfrmMainWindow &AMainWindow)
{
    TfrmAcceptInvitation form(&AMainWindow, &AMainWindow);
    form.Execute();
}

// QDialog's own accept and reject, and with them the Escape key, also end in this virtual method,
// so the layout is saved on those ways out too. The layout manager may be null, in which case the
// dialog just closes.
void TfrmAcceptInvitation::done(int AResult)
{
    if (TGuiLayoutManager *layouts = GuiLayoutManager(); layouts && layouts->CanAutoSaveLayout())
        layouts->SaveMenuLayout(*bmBase, QStringLiteral("TfrmAcceptInvitation.BarManager"));
    QDialog::done(AResult);
}

} // namespace bcv
