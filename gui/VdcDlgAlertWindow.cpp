#include "gui/VdcDlgAlertWindow.h"

#include <QCoreApplication>
#include <QPointer>

namespace bcv {

TdmAlertWindow::TdmAlertWindow() : QObject(QCoreApplication::instance()), ilImages(32, 32) { }

void TdmAlertWindow::SetDefaultAlertImage(const TImageList &AImageList, int AImageIndex)
{
    if (!AImageList.IsValidIndex(AImageIndex))
        return;
    FDefaultImageIndex = ilImages.Add(AImageList.GetImage(AImageIndex));
}

TdmAlertWindow *GetAlertWindowModule()
{
    static QPointer<TdmAlertWindow> module;
    if (!module)
        module = new TdmAlertWindow();
    return module;
}

void SetDefaultAlertImage(const TImageList &AImageList, int AImageIndex)
{
    GetAlertWindowModule()->SetDefaultAlertImage(AImageList, AImageIndex);
}

} // namespace bcv
