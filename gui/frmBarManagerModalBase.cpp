#include "gui/frmBarManagerModalBase.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>

namespace bcv {

TfrmBarManagerModalBase::TfrmBarManagerModalBase(QWidget *AParent) : TfrmBarManagerBase(AParent)
{
    setWindowFlag(Qt::Dialog);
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
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    FModalLoop = nullptr;
    return FModalResult == mrNone ? mrCancel : FModalResult;
}

void TfrmBarManagerModalBase::SaveAndClose()
{
    if (IsFormModified()) {
        BeginSaving();
        bool saved = false;
        try {
            saved = Save();
        } catch (...) {
            EndSaving();
            throw;
        }
        EndSaving();
        if (!saved)
            return;
        FModalResult = mrOk;
    } else {
        FModalResult = mrCancel;
    }
    close();
}

void TfrmBarManagerModalBase::closeEvent(QCloseEvent *AEvent)
{
    if (FModalResult == mrNone && IsFormModified()) {
        switch (ShowSaveChangesDialog(GetSaveDialogMessage())) {
        case mrYes:
            if (!Save()) {
                AEvent->ignore();
                return;
            }
            FModalResult = mrOk;
            break;
        case mrNo:
            FModalResult = mrCancel;
            break;
        default:
            AEvent->ignore();
            return;
        }
    }
    TfrmBarManagerBase::closeEvent(AEvent);
    if (!AEvent->isAccepted())
        return;
    if (FModalResult == mrNone)
        FModalResult = mrCancel;
    if (FModalLoop)
        FModalLoop->quit();
}

} // namespace bcv
