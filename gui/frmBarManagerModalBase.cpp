/*
 * Runs a ribbon window as a modal dialog and turns the way it closes into a result. ShowModal
 * waits in a nested event loop; SetModalResult and the keys lead to closeEvent, which asks about
 * unsaved changes, lets the base class accept or refuse, and ends the loop. FModalResult carries
 * the answer between them: mrNone means undecided, and ShowModal returns it as mrCancel.
 */
#include "gui/frmBarManagerModalBase.h"

#include "platform/widgets/BarControls.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLayout>

namespace bcv {

TfrmBarManagerModalBase::TfrmBarManagerModalBase(QWidget *AParent) : TfrmBarManagerBase(AParent)
{
    setWindowFlag(Qt::Dialog);
    barStatusBar = BarManager()->AddBar(QStringLiteral("Status bar"), QStringLiteral("barStatusBar"));
    barbStatusBar = new TBarButton(BarManager());
    barbStatusBar->setObjectName(QStringLiteral("barbStatusBar"));
    const QString hint = QStringLiteral("Press CTRL-ENTER to save and close; ESC to cancel and close");
    barbStatusBar->SetCaption(hint);
    barbStatusBar->SetHint(hint);
    barStatusBar->ItemLinks().Add(barbStatusBar);
    layout()->addWidget(new TBarToolBar(barStatusBar, this));
    FStatusBarDefaultText = hint;
}

TSaveDialogMessage TfrmBarManagerModalBase::GetSaveDialogMessage()
{
    return {QStringLiteral("Unsaved changes"),
        QStringLiteral("You have made changes on this window. What do you want to do?"),
        QStringLiteral("Save the changes"), QStringLiteral("Save changes and close this window."),
        QStringLiteral("Discard the changes"), QStringLiteral("Discard changes and close this window."),
        QStringLiteral("Cancel"), QStringLiteral("Go back to editing")};
}

TModalResult TfrmBarManagerModalBase::ShowModal()
{
    FModalResult = mrNone;
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    FModalLoop = &loop;
    // If showing the window already led to its closing, no later close would end the loop, so it
    // is not entered.
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    FModalLoop = nullptr;
    return FModalResult == mrNone ? mrCancel : FModalResult;
}

void TfrmBarManagerModalBase::SetModalResult(TModalResult AModalResult)
{
    // Set before close() so that closeEvent does not fill in mrCancel. CloseQuery may still
    // replace it: ESC sets mrCancel, but answering mrYes with a successful save makes it mrOk.
    FModalResult = AModalResult;
    if (AModalResult != mrNone && !close())
        FModalResult = mrNone; // refused (a load or save runs): the window stays and may be closed again
}

bool TfrmBarManagerModalBase::Save()
{
    BeginSaving();
    bool saved = false;
    try {
        saved = SaveData();
    } catch (...) {
        // Has to stay inside the catch block: the argument defaults to true, and EndSaving
        // recognises the failure only by the exception being handled.
        EndSaving();
        throw;
    }
    EndSaving(saved);
    return saved;
}

void TfrmBarManagerModalBase::SaveAndClose()
{
    // Unless FIgnoreFormModifiedOnSave is set, an unmodified window writes nothing and closes with
    // mrCancel. A failed save leaves it open.
    if (IsFormModified() || FIgnoreFormModifiedOnSave) {
        if (Save())
            SetModalResult(mrOk);
    } else {
        SetModalResult(mrCancel);
    }
}

void TfrmBarManagerModalBase::SetStatusBarVisible(bool AVisible)
{
    barStatusBar->SetVisible(AVisible);
}

bool TfrmBarManagerModalBase::IsStatusBarVisible() const
{
    return barStatusBar->Visible();
}

void TfrmBarManagerModalBase::SetStatusBarText(const QString &AText)
{
    barbStatusBar->SetCaption(AText);
}

QString TfrmBarManagerModalBase::StatusBarText() const
{
    return barbStatusBar->Caption();
}

void TfrmBarManagerModalBase::ResetStatusBarText()
{
    SetStatusBarText(FStatusBarDefaultText);
}

// True means only that unsaved changes do not object. During a load or save it is answered without
// asking, and the base closeEvent then refuses.
bool TfrmBarManagerModalBase::CloseQuery()
{
    // Every close of a modified window asks, whatever result was set; a successful save has cleared
    // the modified state before Save and Close gets here.
    if (!IsFormModified() || IsLoading() || IsSaving())
        return true;
    switch (ShowSaveChangesDialog(GetSaveDialogMessage())) {
    case mrYes:
        if (!Save())
            return false;
        FModalResult = mrOk;
        return true;
    case mrNo:
        FModalResult = mrCancel;
        return true;
    default:
        return false;
    }
}

void TfrmBarManagerModalBase::closeEvent(QCloseEvent *AEvent)
{
    if (!CloseQuery()) {
        AEvent->ignore();
        return;
    }
    TfrmBarManagerBase::closeEvent(AEvent);
    // The base class may have refused; the result and the loop are then left as they are.
    if (!AEvent->isAccepted())
        return;
    if (FModalResult == mrNone)
        FModalResult = mrCancel;
    if (FModalLoop)
        FModalLoop->quit();
}

void TfrmBarManagerModalBase::keyPressEvent(QKeyEvent *AEvent)
{
    // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter.
    const bool enter = AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter;
    const bool escape = AEvent->key() == Qt::Key_Escape;
    if (!(enter && AEvent->modifiers().testFlag(Qt::ControlModifier)) && !escape) {
        TfrmBarManagerBase::keyPressEvent(AEvent);
        return;
    }
    // The keys belong to the status bar's hint: without it they do nothing here.
    if (Ribbon()->isHidden() || !IsStatusBarVisible()) {
        AEvent->ignore();
        return;
    }
    AEvent->accept();
    // ESC goes through SetModalResult instead of the base handler's plain close(), so a refused
    // close resets the result to mrNone.
    if (escape)
        SetModalResult(mrCancel);
    else
        SaveAndClose();
}

} // namespace bcv
