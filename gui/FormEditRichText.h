// A window that shows a plain or formatted text in the rich-text editor frame, read-only, with an
// information panel above it; closing with unsaved changes asks whether to save them.
#pragma once

#include "gui/frmBarManagerBase.h"
#include "platform/richtext/ExtRichText.h"

#include <memory>

class QFrame;
class QCloseEvent;

namespace bcv {

class TfraRichTextEditor;
class TInfoPanel;

/// Main thread. Shown non-modally; freed when closed.
class TfrmEditRichText : public TfrmBarManagerBase
{
    Q_OBJECT

public:
    explicit TfrmEditRichText(QWidget *AParent = nullptr);
    ~TfrmEditRichText() override;

    TfraRichTextEditor *Editor() const { return fraRichTextEditor; }
    /// A non-empty text fills the information panel (ending with a full stop); an empty one hides it.
    void SetInformationText(const QString &AText);
    /// Read-only window: the frame's lock is pressed and cannot be lifted, spelling is off.
    void MakeReadOnly();

    void LoadInternal() override { }
    void SetActiveControl() override;
    /// Merges the frame's menu into the ribbon instead of applying a stored layout.
    bool LoadMenuLayout() override;
    void InitializeForm() override;
    bool IsInitialized() const { return FInitialized; }
    TInfoPanel *InfoPanel() const { return FInfoPanel.get(); }
    QFrame *DescriptionGroup() const { return lgDescription; }

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    QFrame *lgDescription;
    TfraRichTextEditor *fraRichTextEditor;
    std::unique_ptr<TInfoPanel> FInfoPanel;
    bool FInitialized = false;
    bool FIsActiveControlSet = false;
};

/// Opens a window owned by the main window showing the plain text read-only; with AForceCourier in
/// one fixed font. Answers the window (it frees itself when closed).
TfrmEditRichText *ShowFormViewPlainText(const QString &ACaption, const QString &AInformationText,
    const QString &APlainText, int AHelpContext, bool AForceCourier);
/// The same for a formatted text; ERtfError when its packed part cannot be read (no window stays).
TfrmEditRichText *ShowFormViewRichText(
    const QString &ACaption, const QString &AInformationText, const TExtRichText &AValue);

} // namespace bcv
