/*
 * Pops up desktop notices and runs an action when one is clicked. The free functions at the end go
 * through one module, created at the first call, which passes caption, text and an image index to
 * the window manager. Images are copied into the module's own list first, since the index refers
 * to that list. A click action travels in a record attached to the window: AlertClick takes it
 * off, closes the window and queues the action, while AlertClose drops an unused record.
 */
#include "gui/VdcDlgAlertWindow.h"

#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/VdcDpiManager.h"
#include "gui/VdcMainForm.h"
#include "platform/widgets/AlertWindow.h"

#include <QApplication>
#include <QPointer>

namespace bcv {

TdmAlertWindow::TdmAlertWindow() : QObject(QCoreApplication::instance()), ilImages(32, 32)
{
    FSynchronizer = std::make_unique<TStdWinSynchronizer>(QStringLiteral("AlertWindow"));
    awmAlertWindowManager = new TAlertWindowManager(this);
    awmAlertWindowManager->SetImages(&ilImages);
    awmAlertWindowManager->SetOnClick([this](TAlertWindow *AWindow) { AlertClick(AWindow); });
    awmAlertWindowManager->SetOnClose([this](TAlertWindow *AWindow) { AlertClose(AWindow); });
    for (QFont *font : {&awmAlertWindowManager->TextFont(), &awmAlertWindowManager->CaptionFont(),
             &awmAlertWindowManager->NavigationPanelFont()})
        TVdcMainForm::AdjustFontSize(*font);
    awmAlertWindowManager->CaptionFont().setBold(true);
    SubscribeDpiChanged(true, TDpiChangedHandler(this, &TdmAlertWindow::OnDpiChanged));
}

TdmAlertWindow::~TdmAlertWindow()
{
    // The handler is built from the same object and method as in the constructor; without this
    // call the subscription would outlive the module.
    UnsubscribeDpiChanged(TDpiChangedHandler(this, &TdmAlertWindow::OnDpiChanged));
}

void TdmAlertWindow::OnDpiChanged(int, double AFactor)
{
    if (AFactor == 0)
        return;
    // The size is computed afresh from the current DPI, not multiplied by the factor, so repeated
    // changes add no rounding drift. The caption font stays bold.
    const int size = GetFontSizeForDpi(GetCurrentDpi());
    for (QFont *font : {&awmAlertWindowManager->TextFont(), &awmAlertWindowManager->CaptionFont(),
             &awmAlertWindowManager->NavigationPanelFont()})
        font->setPointSize(size);
}

void TdmAlertWindow::SetDefaultAlertImage(const TImageList &AImageList, int AImageIndex)
{
    if (!AImageList.IsValidIndex(AImageIndex))
        return;
    FDefaultImageIndex = ilImages.Add(AImageList.GetImage(AImageIndex));
}

int TdmAlertWindow::AddImage(const TImageList *AImgList, int AImgIndex)
{
    // The caller must pass a list. A picture of another size, say 16 × 16, is refused with -1,
    // which makes ShowAlertWindow fall back to the default image.
    if (!AImgList->IsValidIndex(AImgIndex) || AImgList->Width() != ilImages.Width()
        || AImgList->Height() != ilImages.Height())
        return -1;
    return ilImages.Add(AImgList->GetImage(AImgIndex));
}

TAlertWindow *TdmAlertWindow::ShowAlertWindow(
    const QString &ACaption, const QString &ABody, int AImgIndex, const TImageList *AImgList)
{
    if (!FLookAndFeelInitialized) {
        awmAlertWindowManager->SetLookAndFeel(QApplication::palette());
        FLookAndFeelInitialized = true;
    }
    int imageIndex = -1;
    if (AImgList && AImgIndex >= 0)
        imageIndex = AddImage(AImgList, AImgIndex);
    if (imageIndex < 0)
        imageIndex = FDefaultImageIndex;
    return awmAlertWindowManager->Show(ACaption, ABody, imageIndex);
}

void TdmAlertWindow::AlertClick(TAlertWindow *AWindow)
{
    // Taking the data before closing means that an AlertClose caused by close() finds nothing
    // left, and a second click on the same window ends at the null check.
    const std::shared_ptr<void> data = AWindow->TakeData();
    if (!data)
        return;
    const TAlertWindowRecord record = *static_cast<const TAlertWindowRecord *>(data.get());
    AWindow->close();
    // The actions may open windows: they run after the alert's own event has returned.
    if (record.OnClick1)
        FSynchronizer->Sync(record.OnClick1);
    if (record.OnClick2)
        FSynchronizer->Sync(record.OnClick2);
}

void TdmAlertWindow::AlertClose(TAlertWindow *AWindow)
{
    AWindow->TakeData();
}

TdmAlertWindow *GetAlertWindowModule()
{
    static QPointer<TdmAlertWindow> module;
    // Qt clears this pointer when the application object deletes the module, so no stale address
    // is returned.
    if (!module)
        module = new TdmAlertWindow();
    return module;
}

void SetDefaultAlertImage(const TImageList &AImageList, int AImageIndex)
{
    GetAlertWindowModule()->SetDefaultAlertImage(AImageList, AImageIndex);
}

TAlertWindow *ShowDesktopAlert(
    const QString &ACaption, const QString &ABody, const TImageList *AImageList, int AImageIndex)
{
    return GetAlertWindowModule()->ShowAlertWindow(ACaption, ABody, AImageIndex, AImageList);
}

TAlertWindow *ShowDesktopAlertWithClick(const QString &ACaption, const QString &ABody, const TImageList *AImageList,
    int AImageIndex, const TProcedureOfObject &AOnClick)
{
    TAlertWindow *window = ShowDesktopAlert(ACaption, ABody, AImageList, AImageIndex);
    auto record = std::make_shared<TAlertWindowRecord>();
    record->OnClick1 = AOnClick;
    window->SetData(std::move(record));
    return window;
}

} // namespace bcv
