/*
 * Adds a check column to the grid frame and keeps the popup menu's item and an optional ribbon
 * button in step with it. The column's visibility is the one record of the mode. A click on either
 * button reaches the same handler, which inverts the mode and writes the result back to both. Code
 * uses the same setter and chooses whether the owner hears of the change.
 */
#include "gui/FrameCheckedGridView.h"

#include "gui/BarMenuReportManager.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/GridTableView.h"

namespace bcv {

TfraCheckedGridViewFrame::TfraCheckedGridViewFrame(QWidget *AOwner) : TfraGridViewFrame(AOwner)
{
    FColumnChecked = grtvGridView->CreateColumn(QStringLiteral("grtvGridViewColumnChecked"), QStringLiteral("X"));
    FColumnChecked->ValueType = TGridValueType::Boolean;
    FColumnChecked->Width = 25;
    FColumnChecked->Visible = false;

    barbCheckedMode = new TBarButton(bmGridView);
    barbCheckedMode->setObjectName(QStringLiteral("barbCheckedMode"));
    barbCheckedMode->SetCaption(QStringLiteral("Multiselect mode"));
    barbCheckedMode->SetHint(QStringLiteral("Multiselect mode"));
    barbCheckedMode->SetButtonStyle(bsChecked);
    barbCheckedMode->SetOnClick(TNotifyEvent(this, &TfraCheckedGridViewFrame::barbCheckedModeClick));
    barpmGridView->ItemLinks().Add(barbCheckedMode);
}

TfraCheckedGridViewFrame::~TfraCheckedGridViewFrame()
{
    // The weak pointer is null when the button went first. The handler is removed only if it is
    // still this frame's, so one installed later by somebody else stays.
    if (FMultiCheckButton
        && FMultiCheckButton->OnClick() == TNotifyEvent(this, &TfraCheckedGridViewFrame::barbCheckedModeClick))
        FMultiCheckButton->SetOnClick(TNotifyEvent());
}

bool TfraCheckedGridViewFrame::CheckedMode() const
{
    return FColumnChecked->Visible;
}

void TfraCheckedGridViewFrame::SetCheckedMode(bool AValue, bool AFireUAC)
{
    // The column changes before the early return, so a silent call still switches the mode. The
    // event precedes the refresh, so the refresh sees what the handler did.
    FColumnChecked->Visible = AValue;
    if (!AFireUAC || !IsFrameOwnerReady() || GetBarReportManager()->IsLoadingFilters())
        return;
    if (FOnCheckedModeChanged)
        FOnCheckedModeChanged(this);
    FireUpdateAllControls();
}

void TfraCheckedGridViewFrame::SetCheckedModeButton(TBarLargeButton *AMultiCheckButton)
{
    // The button must not be null. Its state is taken over silently, so no event fires here.
    SetCheckedMode(AMultiCheckButton->Down(), false);
    FMultiCheckButton = AMultiCheckButton;
    AMultiCheckButton->SetOnClick(TNotifyEvent(this, &TfraCheckedGridViewFrame::barbCheckedModeClick));
}

void TfraCheckedGridViewFrame::barbCheckedModeClick(QObject *ASender)
{
    SetCheckedMode(!CheckedMode(), true);
    // A check button toggles itself before its click handler; both buttons end on the mode.
    barbCheckedMode->SetDown(CheckedMode());
    if (FMultiCheckButton)
        FMultiCheckButton->SetDown(CheckedMode());
}

void TfraCheckedGridViewFrame::SetPopupMenuItemImageIndexCheckedMode(int AValue)
{
    barbCheckedMode->SetImageIndex(AValue);
}

void TfraCheckedGridViewFrame::SetPopupMenuItemCaptionCheckedMode(const QString &AValue)
{
    barbCheckedMode->SetCaption(AValue);
}

void TfraCheckedGridViewFrame::SetPopupMenuItemEnabledCheckedMode(bool AValue)
{
    barbCheckedMode->SetEnabled(AValue);
    if (FMultiCheckButton)
        FMultiCheckButton->SetEnabled(AValue);
}

bool TfraCheckedGridViewFrame::UpdateAllControls()
{
    const bool result = TfraGridViewFrame::UpdateAllControls();
    barbCheckedMode->SetDown(CheckedMode());
    return result;
}

} // namespace bcv
