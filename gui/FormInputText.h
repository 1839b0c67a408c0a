// A modal window for entering or pasting a longer free text: Accept, Paste and Clear on the ribbon, an
// information panel for what to enter, and a memo. The caller puts an initial text into MemoInput and
// reads the accepted text from it after ShowModal answers mrOk.
#pragma once

#include "gui/frmBarManagerModalBase.h"

#include <memory>

class QFrame;
class QPlainTextEdit;

namespace bcv {

class TAction;
class TBar;
class TBarLargeButton;
class TInfoPanel;

/// Main thread; the caller owns the window.
class TfrmInputText : public TfrmBarManagerModalBase
{
    Q_OBJECT

public:
    explicit TfrmInputText(QWidget *AParent = nullptr);
    ~TfrmInputText() override;

    QPlainTextEdit *MemoInput() const { return FMemoInput; }
    TInfoPanel &InfoPanel() const { return *FInfoPanel; }
    /// Whether Accept is allowed with an empty text (false by default).
    bool AllowEmptyText() const { return FAllowEmptyText; }
    void SetAllowEmptyText(bool AValue);
    TAction *AcceptAction() const { return actAccept; }
    TAction *PasteAction() const { return actPaste; }
    TAction *ClearAction() const { return actClear; }
    TBar *ControlBar() const { return barControl; }

    void LoadInternal() override { }
    void SetActiveControl() override;
    TSaveDialogMessage GetSaveDialogMessage() override;

private:
    void MemoInputPropertiesChange();
    bool HasText() const;

    QFrame *lgDescription;
    QPlainTextEdit *FMemoInput;
    TBar *barControl;
    TBarLargeButton *barlbAccept;
    TBarLargeButton *barlbPaste;
    TBarLargeButton *barlbClear;
    TAction *actAccept;
    TAction *actPaste;
    TAction *actClear;
    bool FAllowEmptyText = false;
    bool FIsActiveControlSet = false;
    std::unique_ptr<TInfoPanel> FInfoPanel;
};

/// Registers the window's standard behaviour (700 × 500, memo at least 300 × 100).
void RegisterInputTextBehavior();

} // namespace bcv
