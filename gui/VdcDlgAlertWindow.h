// The module of desktop alert windows, as far as other parts set it up: the default image that an
// alert without its own image shows.
#pragma once

#include "platform/widgets/ImageList.h"

#include <QObject>

namespace bcv {

/// One for the process, created on first use and owned by the application object. Main thread.
class TdmAlertWindow : public QObject
{
    Q_OBJECT

public:
    /// Copies an image of a list into the module's own list and makes it the default image; an index
    /// the list lacks changes nothing.
    void SetDefaultAlertImage(const TImageList &AImageList, int AImageIndex);
    const TImageList &Images() const { return ilImages; }
    /// Index in Images() of the default image, −1 while none is set.
    int DefaultImageIndex() const { return FDefaultImageIndex; }

private:
    friend TdmAlertWindow *GetAlertWindowModule();
    TdmAlertWindow();

    TImageList ilImages;
    int FDefaultImageIndex = -1;
};

/// The single alert-window module.
TdmAlertWindow *GetAlertWindowModule();
/// GetAlertWindowModule()->SetDefaultAlertImage.
void SetDefaultAlertImage(const TImageList &AImageList, int AImageIndex);

} // namespace bcv
