// The modal variant of the ribbon window base: it answers a modal result, and closing it with unsaved
// changes asks whether to save them.
#pragma once

#include "gui/VdcDlgMessageBox.h"
#include "gui/frmBarManagerBase.h"
#include "platform/widgets/ModalResult.h"

class QEventLoop;

namespace bcv {

/// Main thread. The caller owns the window; ShowModal runs it until it closes and answers mrOk or
/// mrCancel. Exceptions of Save pass to the caller of the command that saves.
class TfrmBarManagerModalBase : public TfrmBarManagerBase
{
    Q_OBJECT

public:
    explicit TfrmBarManagerModalBase(QWidget *AParent = nullptr);

    /// Shows the window modally and returns its modal result (mrCancel when it closed without one).
    TModalResult ShowModal();
    TModalResult ModalResult() const { return FModalResult; }
    /// The texts of the question asked when the window closes with changes.
    virtual TSaveDialogMessage GetSaveDialogMessage();
    /// Stores the window's data; true in the base.
    virtual bool Save() { return true; }
    /// When modified: saves and answers OK; otherwise answers Cancel. Then closes.
    void SaveAndClose();

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    TModalResult FModalResult = mrNone;
    QEventLoop *FModalLoop = nullptr;
};

} // namespace bcv
