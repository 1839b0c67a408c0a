// The one modal dialog through which every message, warning, error and question is shown, and the
// routines that fix its captions, buttons and images per kind of message.
#pragma once

#include "gui/DialogHook.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/ModalResult.h"

#include <QDialog>
#include <QString>
#include <functional>

class QCommandLinkButton;
class QLabel;
class QVBoxLayout;

namespace bcv {

/// The texts of a save-changes question; empty texts keep the dialog's defaults.
struct TSaveDialogMessage {
    QString FormCaption;
    QString FormQuestion;
    QString Btn1Caption;
    QString Btn1Description;
    QString Btn2Caption;
    QString Btn2Description;
    QString Btn3Caption;
    QString Btn3Description;
};

/// Image index that keeps a button's design image.
inline constexpr int KeepDesignImage = 999999999;

/// A caption, a question and up to three command-link buttons (caption, description, 32 × 32 image)
/// answering Yes, No and Cancel; closing it any other way answers Cancel. Sizes itself to its
/// texts. Main thread; each routine creates, shows and frees its own.
class TdlgMessageBox : public QDialog
{
    Q_OBJECT

public:
    explicit TdlgMessageBox(QWidget *AOwner = nullptr);
    ~TdlgMessageBox() override;

    /// Sets the texts and images; an empty caption, question or button caption keeps the design
    /// text, an empty description of a given button clears its design one, an image index the list
    /// lacks keeps the design image and a negative one removes it. Then arranges the layout.
    void SetupDialog(const QString &ACaption, const QString &AQuestion, const QString &ABtn1Caption,
        const QString &ABtn1Description, const QString &ABtn2Caption, const QString &ABtn2Description,
        const QString &ABtn3Caption, const QString &ABtn3Description, int ABtn1ImageIndex, int ABtn2ImageIndex,
        int ABtn3ImageIndex);

    /// The question label and the buttons 1 to 3 (nullptr for another number).
    QLabel *QuestionLabel() const { return lblQuestion; }
    QCommandLinkButton *Button(int ANumber) const;
    /// The image index a button shows, −1 for none.
    int ButtonImageIndex(int ANumber) const;
    /// The window icon of single-button messages: 0 error, 1 warning, 2 information, −1 none.
    int FormIconIndex() const { return FFormIconIndex; }
    /// Whether the button's item is shown (independent of the dialog being visible).
    bool IsButtonShown(int ANumber) const;

    /// Hides the items of unused buttons.
    void HideButton(int ANumber);
    /// Single-button message: fixed border, window icon (0 error, 1 warning, 2 information), the
    /// one button centred.
    void SetupSingleButton(int AFormIconIndex);
    /// Recomputes the sizes of the label and the buttons from their texts (called by SetupDialog).
    void ArrangeLayout();

    /// Presses a button as the user would; the dialog ends with that button's result.
    void PressButton(int ANumber);

    /// Runs the dialog: through the test hook when one is set, else modally. Returns the result.
    TModalResult Execute();

    /// A hook that answers dialogs instead of a user: it gets the prepared dialog and presses a
    /// button, sends a key or does nothing (Cancel). Returns the previous hook.
    using THook = TDialogHook<TdlgMessageBox>::THook;
    static THook SetHook(THook AHook) { return TDialogHook<TdlgMessageBox>::Set(std::move(AHook)); }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    QSize ButtonSize(int ANumber) const;
    QSize LabelSize() const;
    void SetButtonImage(int ANumber, int AImageIndex);

    QVBoxLayout *lgRoot = nullptr;
    QVBoxLayout *lgButtons = nullptr;
    QLabel *lblQuestion = nullptr;
    QCommandLinkButton *FButtons[3] = {};
    bool FButtonShown[3] = {true, true, true};
    int FButtonImages[3] = {0, 1, 2};
    int FFormIconIndex = -1;
    TImageList ilButtonIcons;
    TImageList ilFormIcons;
};

/// Registers the dialog's standard behaviour; part of the GUI's start-up registrations.
void RegisterMessageBoxBehavior();

// The routines: modal, main thread only; workers hand them to the main thread first.
void ShowErrorMessage(const QString &AText);
void ShowWarningMessage(const QString &AText);
void ShowInformationMessage(const QString &AText);
/// "Yes" answers mrYes, "No" (the third button) mrCancel.
TModalResult AskErrorQuestion(const QString &AQuestion, const QString &AYesDescription, const QString &ANoDescription);
TModalResult AskWarningQuestion(
    const QString &AQuestion, const QString &AYesDescription, const QString &ANoDescription);
TModalResult AskConfirmation(const QString &AQuestion, const QString &AYesDescription, const QString &ANoDescription);
/// mrYes, mrNo or mrCancel.
TModalResult AskConfirmationYesNoCancel(const QString &AQuestion);
/// mrYes save, mrNo discard, mrCancel go back.
TModalResult AskSaveChanges(const QString &AQuestion);
TModalResult ShowSaveChangesDialog(const TSaveDialogMessage &AMessage);
TModalResult ShowThreeButtonQuestion(const QString &ACaption, const QString &AQuestion, const QString &ABtn1Caption,
    const QString &ABtn1Description, const QString &ABtn2Caption, const QString &ABtn2Description,
    const QString &ABtn3Caption, const QString &ABtn3Description, int ABtn1ImageIndex, int ABtn2ImageIndex,
    int ABtn3ImageIndex);
/// Button 2 hidden: mrYes for button 1, mrCancel for the other button or a close.
TModalResult ShowTwoButtonQuestion(const QString &ACaption, const QString &AQuestion, const QString &ABtn1Caption,
    const QString &ABtn1Description, const QString &ABtn3Caption, const QString &ABtn3Description, int ABtn1ImageIndex,
    int ABtn3ImageIndex);
/// Buttons 1 and 2 as given, button 3 as designed ("Cancel", "Go back to editing.").
TModalResult ShowTwoChoiceQuestion(const QString &ACaption, const QString &AQuestion, const QString &ABtn1Caption,
    const QString &ABtn1Description, const QString &ABtn2Caption, const QString &ABtn2Description);
/// Asks "Would you like to open file …?" and on Yes opens the file with the desktop's handler.
void AskToOpenFile(const QString &AFileName);
/// True when the file does not exist or the user chose to overwrite it.
bool ConfirmFileOverwrite(const QString &AFileName);
TModalResult AskOverwriteExistingFile();
/// True when the file exists; otherwise shows "File not found: " and the name as given, and false.
bool CheckFileExistsWithMessage(const QString &AFileName);

} // namespace bcv
