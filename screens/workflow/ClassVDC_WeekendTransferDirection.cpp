/*
 * Connects a combo to the weekend transfer directions and converts between its integer item ids
 * and the enum. The list reuses the period data class with a fill function that supplies the
 * direction strings, and tddNone is expressed in both directions by having no selection.
 */
#include "screens/workflow/ClassVDC_WeekendTransferDirection.h"

#include "gui/inputs/ClassVDC_Period.h"

namespace bcv {

TWeekendTransferDirection TComboBoxView_WeekendTransferDirection::GetWeekendTransferDirection()
{
    return HasID() ? IntToWeekendTransferDirection(GetID()) : tddNone;
}

void TComboBoxView_WeekendTransferDirection::SetWeekendTransferDirection(
    TWeekendTransferDirection ADirection, bool ATriggerEvents)
{
    // tddNone is shown by clearing the combo, which is also how the getter recognises it.
    if (ADirection == tddNone)
        UnselectComboBox(ATriggerEvents);
    else
        SetID(WeekendTransferDirectionToInt(ADirection), ATriggerEvents);
}

TComboBoxView_WeekendTransferDirection *TInputControlData_WeekendTransferDirection::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox)
{
    auto *view = AInputControlManager->Add(std::make_unique<TComboBoxView_WeekendTransferDirection>(AForm,
        AInputControlManager, AComboBox,
        std::make_unique<TInputControlData_Period>(
            [](TStringObjectList &AStrings, bool, const QString &) { FillWeekendTransferDirectionStrings(AStrings); },
            false)));
    view->SetToBeSelectedID(WeekendTransferDirectionToInt(tddForward));
    return view;
}

} // namespace bcv
