// The module of desktop alert windows: short notices that slide in at the bottom right of the screen
// and disappear by themselves, with an optional action run when the user clicks them.
#pragma once

#include "foundation/threads/StdMethodTypes.h"
#include "platform/widgets/ImageList.h"

#include <QObject>
#include <memory>

namespace bcv {

class TAlertWindow;
class TAlertWindowManager;
class TStdWinSynchronizer;

/// The actions of an alert, attached to its window and owned by it.
struct TAlertWindowRecord {
    TProcedureOfObject OnClick1;
    TReferenceToProcedure OnClick2;
};

/// One for the process, created on first use and owned by the application object. Main thread.
/// Click actions run through the module's synchroniser after the click has been handled; their
/// exceptions reach the synchroniser's error hook.
class TdmAlertWindow : public QObject
{
    Q_OBJECT

public:
    ~TdmAlertWindow() override;

    /// Copies an image of a list into the module's own list and makes it the default image; an index
    /// the list lacks changes nothing.
    void SetDefaultAlertImage(const TImageList &AImageList, int AImageIndex);
    const TImageList &Images() const { return ilImages; }
    /// Index in Images() of the default image, −1 while none is set.
    int DefaultImageIndex() const { return FDefaultImageIndex; }
    TAlertWindowManager *AlertWindowManager() const { return awmAlertWindowManager; }
    TStdWinSynchronizer *Synchronizer() const { return FSynchronizer.get(); }

    /// Shows an alert with a copy of the list's image (the default image when the list is none, the
    /// index lies outside it, or its images are not 32 × 32). Returns the window (owned by Qt).
    TAlertWindow *ShowAlertWindow(
        const QString &ACaption, const QString &ABody, int AImgIndex, const TImageList *AImgList);

private:
    friend TdmAlertWindow *GetAlertWindowModule();
    TdmAlertWindow();
    int AddImage(const TImageList *AImgList, int AImgIndex);
    void OnDpiChanged(int ADpi, double AFactor);
    void AlertClick(TAlertWindow *AWindow);
    void AlertClose(TAlertWindow *AWindow);

    TImageList ilImages;
    TAlertWindowManager *awmAlertWindowManager;
    bool FLookAndFeelInitialized = false;
    int FDefaultImageIndex = -1;
    std::unique_ptr<TStdWinSynchronizer> FSynchronizer;
};

/// The single alert-window module.
TdmAlertWindow *GetAlertWindowModule();
/// GetAlertWindowModule()->SetDefaultAlertImage.
void SetDefaultAlertImage(const TImageList &AImageList, int AImageIndex);
TAlertWindow *ShowDesktopAlert(
    const QString &ACaption, const QString &ABody, const TImageList *AImageList, int AImageIndex);
/// The same with an action run on the main thread when the user clicks the alert (which then closes).
TAlertWindow *ShowDesktopAlertWithClick(const QString &ACaption, const QString &ABody, const TImageList *AImageList,
    int AImageIndex, const TProcedureOfObject &AOnClick);

} // namespace bcv
