// The grid frame with a check column for choosing several rows: the "Multiselect mode" command of
// its popup menu, a ribbon button of the owner window that mirrors it, and the mode itself.
#pragma once

#include "foundation/threads/NotifyEventHandler.h"
#include "gui/FrameGridView.h"

#include <QPointer>

namespace bcv {

class TBarButton;
class TBarLargeButton;
struct TGridColumn;

/// A grid frame whose rows can be checked. Checked mode is the visibility of the check column (a
/// Boolean column captioned "X", hidden at first). Main thread; owned by its Qt parent; the mirrored
/// ribbon button is borrowed and gets its click handler back when the frame goes first.
class TfraCheckedGridViewFrame : public TfraGridViewFrame
{
    Q_OBJECT

public:
    explicit TfraCheckedGridViewFrame(QWidget *AOwner = nullptr);
    ~TfraCheckedGridViewFrame() override;

    TGridColumn *GetCheckedColumn() const { return FColumnChecked; }
    bool CheckedMode() const;
    bool IsCheckedMode() const override { return CheckedMode(); }
    /// Shows or hides the check column. With AFireUAC, when the owner is ready and the filters are
    /// not loading, the mode-changed event fires and the controls are updated.
    void SetCheckedMode(bool AValue, bool AFireUAC);
    /// Mirrors the mode to a check button of the owner window: the mode takes the button's state and
    /// a click on the button switches the mode.
    void SetCheckedModeButton(TBarLargeButton *AMultiCheckButton);
    void SetOnCheckedModeChanged(const TNotifyEvent &AHandler) { FOnCheckedModeChanged = AHandler; }

    /// The popup menu's "Multiselect mode" item.
    TBarButton *CheckedModeBarButton() const { return barbCheckedMode; }
    void SetPopupMenuItemImageIndexCheckedMode(int AValue);
    void SetPopupMenuItemCaptionCheckedMode(const QString &AValue);
    /// Also the mirrored button.
    void SetPopupMenuItemEnabledCheckedMode(bool AValue);

    /// The grid frame's pass; then the "Multiselect mode" item shows the mode.
    bool UpdateAllControls() override;

private:
    void barbCheckedModeClick(QObject *ASender);

    TGridColumn *FColumnChecked;
    TBarButton *barbCheckedMode;
    TNotifyEvent FOnCheckedModeChanged;
    QPointer<TBarLargeButton> FMultiCheckButton;
};

} // namespace bcv
