/*
 * Builds a window around the rich-text editor frame and opens it as a read-only viewer. Both
 * public functions go through ShowFormView, which creates the window, locks it, lets a callback
 * put the text in, initialises, loads and shows it, then hands it over to its own delete-on-close.
 * Closing is refused until InitializeForm has run, and asks about saving when the frame holds
 * changes and has a save handler.
 */
#include "gui/FormEditRichText.h"

#include "foundation/text/TextRoutines.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/InfoPanel.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"
#include "platform/widgets/InputEditors.h"

#include <QCloseEvent>
#include <QFrame>
#include <QVBoxLayout>

namespace bcv {

TfrmEditRichText::TfrmEditRichText(QWidget *AParent) : TfrmBarManagerBase(AParent)
{
    FLayoutBarManagerPath = QStringLiteral("TfrmEditRichText.BarManager");
    // The window deletes itself on closing, which is what allows ShowFormView to give up its own
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(800, 600);
    HideReloadButton();

    auto *layout = new QVBoxLayout(ContentPanel());
    lgDescription = new QFrame(ContentPanel());
    lgDescription->setObjectName(QStringLiteral("lgDescription"));
    layout->addWidget(lgDescription);
    fraRichTextEditor = new TfraRichTextEditor(ContentPanel());
    fraRichTextEditor->setObjectName(QStringLiteral("fraRichTextEditor"));
    layout->addWidget(fraRichTextEditor, 1);
}

TfrmEditRichText::~TfrmEditRichText()
{
    // The panel was built on lgDescription, so it goes while that child frame still exists; the
    // base destructor deletes the frame later.
    FInfoPanel.reset();
}

void TfrmEditRichText::SetInformationText(const QString &AText)
{
    // An empty text frees the panel as well as hiding the frame, so a later non-empty text builds
    // a new panel.
    if (AText.isEmpty()) {
        FInfoPanel.reset();
        lgDescription->hide();
        return;
    }
    if (!FInfoPanel)
        FInfoPanel = std::make_unique<TInfoPanel>(this, lgDescription);
    lgDescription->show();
    FInfoPanel->SetTextAndGlyph(EnsureSentenceEnd(AText), TInfoPanel::gtInfo);
}

void TfrmEditRichText::MakeReadOnly()
{
    SetFormReadOnly(true);
    fraRichTextEditor->SetSpellingEnabled(false);
    fraRichTextEditor->SetReadOnly(true);
}

void TfrmEditRichText::SetActiveControl()
{
    // The flag is set only when focusing succeeded: a failed attempt is repeated on the next call,
    // and after a success later calls leave the focus where the user put it.
    if (!FIsActiveControlSet)
        FIsActiveControlSet = TVdcMainForm::SetActiveControl(this, fraRichTextEditor->Editor());
}

bool TfrmEditRichText::LoadMenuLayout()
{
    fraRichTextEditor->MergeToolBars(0);
    return true;
}

void TfrmEditRichText::InitializeForm()
{
    // Text put in before this point does not count as an unsaved change, so the fill has to come
    // first.
    fraRichTextEditor->ClearModified();
    fraRichTextEditor->MoveCaretToTheBeginning();
    if (HelpContext() == 0)
        HideHelpButton();
    TfrmBarManagerBase::InitializeForm();
    FInitialized = true;
}

void TfrmEditRichText::closeEvent(QCloseEvent *AEvent)
{
    if (IsLoading() || IsSaving() || !FInitialized) {
        AEvent->ignore();
        return;
    }
    // Without a save handler there is nothing to offer, so the window closes without asking.
    if (fraRichTextEditor->IsModified() && fraRichTextEditor->HasSaveEvent()) {
        const TModalResult answer = ShowSaveChangesDialog({QStringLiteral("Unsaved changes"),
            QStringLiteral("You have made changes to this document. What do you want to do?"),
            QStringLiteral("Save the changes"), QStringLiteral("Save changes and close this window."),
            QStringLiteral("Discard the changes"), QStringLiteral("Discard changes and close this window."),
            QStringLiteral("Cancel"), QStringLiteral("Go back to editing")});
        // Yes saves and then closes, No closes straight away, and every other answer keeps the
        // window open.
        if (answer == mrYes) {
            fraRichTextEditor->Save();
        } else if (answer != mrNo) {
            AEvent->ignore();
            return;
        }
    }
    TfrmBarManagerBase::closeEvent(AEvent);
}

namespace {

// Creates the window, lets AFill put the text in, and shows it; a failing fill frees the window.
TfrmEditRichText *ShowFormView(const QString &ACaption, const QString &AInformationText, int AHelpContext,
    const std::function<void(TfraRichTextEditor *)> &AFill)
{
    auto window = std::make_unique<TfrmEditRichText>(TVdcMainForm::MainForm());
    // Keeps this a separate window although it has a parent.
    window->setWindowFlag(Qt::Window);
    // Has to precede InitializeForm, which hides the Help button when the context is 0.
    window->SetHelpContext(AHelpContext);
    window->setWindowTitle(ACaption);
    window->SetInformationText(AInformationText);
    window->MakeReadOnly();
    window->Editor()->Clear();
    AFill(window->Editor());
    window->Editor()->SetWhiteBackground();
    window->InitializeForm();
    window->Load();
    window->show();
    // Up to here an exception frees the window; from here on closing it does.
    return window.release();
}

} // namespace

TfrmEditRichText *ShowFormViewPlainText(const QString &ACaption, const QString &AInformationText,
    const QString &APlainText, int AHelpContext, bool AForceCourier)
{
    // The lambda captures by reference, which holds because ShowFormView calls it before
    // returning.
    return ShowFormView(ACaption, AInformationText, AHelpContext, [&](TfraRichTextEditor *AFrame) {
        AFrame->SetPlainText(APlainText);
        AFrame->SetTextOnlyMode(true, AForceCourier);
    });
}

TfrmEditRichText *ShowFormViewRichText(
    const QString &ACaption, const QString &AInformationText, const TExtRichText &AValue)
{
    // Help context 0 makes InitializeForm hide the Help button.
    return ShowFormView(
        ACaption, AInformationText, 0, [&](TfraRichTextEditor *AFrame) { AFrame->SetRichText(AValue); });
}

} // namespace bcv
