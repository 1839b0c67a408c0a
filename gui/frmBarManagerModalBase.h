// The modal variant of the ribbon window base: a status bar with the keyboard hint, a modal result,
// Save / Save and Close, and the save-changes question when it closes with unsaved changes.
#pragma once

#include "gui/VdcDlgMessageBox.h"
#include "gui/frmBarManagerBase.h"
#include "platform/widgets/ModalResult.h"

class QEventLoop;

namespace bcv {

class TBarButton;

/// Main thread. The caller owns the window; ShowModal runs it until it closes and answers its modal
/// result. Exceptions of Save pass to the caller of the command that saves; the saving lock is
/// released in every case.
class TfrmBarManagerModalBase : public TfrmBarManagerBase
{
    Q_OBJECT

public:
    explicit TfrmBarManagerModalBase(QWidget *AParent = nullptr);

    /// Shows the window modally and returns its modal result (mrCancel when it closed without one).
    TModalResult ShowModal();
    TModalResult ModalResult() const { return FModalResult; }
    /// Sets the result; any result but mrNone closes the window (through its close query).
    void SetModalResult(TModalResult AModalResult);
    /// The texts of the question asked when the window closes with changes.
    virtual TSaveDialogMessage GetSaveDialogMessage();
    /// Runs SaveData between BeginSaving and EndSaving; answers whether it saved.
    bool Save();
    /// When modified (or FIgnoreFormModifiedOnSave is set): saves, and on success closes with OK. When
    /// not: closes with Cancel.
    void SaveAndClose();

    TBar *StatusBar() const { return barStatusBar; }
    void SetStatusBarVisible(bool AVisible);
    bool IsStatusBarVisible() const;
    /// The status button's caption; ResetStatusBarText restores the keyboard hint.
    void SetStatusBarText(const QString &AText);
    QString StatusBarText() const;
    void ResetStatusBarText();

protected:
    /// Stores the window's data; true in the base. Descendants save here; Save brackets it.
    virtual bool SaveData() { return true; }
    /// Asked when the window is to close, before the loading and saving locks are checked; false keeps
    /// it open. The base asks the save-changes question when the window is modified.
    virtual bool CloseQuery();
    /// Sets the result that ShowModal answers without closing the window.
    void StoreModalResult(TModalResult AModalResult) { FModalResult = AModalResult; }
    void closeEvent(QCloseEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

    /// When set, Save and Close saves even a window that is not modified.
    bool FIgnoreFormModifiedOnSave = false;

private:
    TBar *barStatusBar;
    TBarButton *barbStatusBar;
    QString FStatusBarDefaultText;
    TModalResult FModalResult = mrNone;
    QEventLoop *FModalLoop = nullptr;
};

} // namespace bcv
