/*
 * Converts between the combo's selected item id and a day of month, in both directions. The list
 * comes from FillDayOfMonthStrings, which the recurrency list data calls.
 */
#include "screens/workflow/ClassVDC_PeriodDayOfMonth.h"

namespace bcv {

TPeriodDayOfMonth TComboBoxView_PeriodDayOfMonth::GetDay()
{
    // HasID is asked first so that the id of an empty selection is never converted to a day.
    return HasID() ? TPeriodDayOfMonth::FromInt(GetID()) : TPeriodDayOfMonth();
}

void TComboBoxView_PeriodDayOfMonth::SetDay(const TPeriodDayOfMonth &ADay, bool ATriggerEvents)
{
    if (ADay.IsDefined())
        SetID(ADay.ToInt(), ATriggerEvents);
    else
        UnselectComboBox(ATriggerEvents);
}

TComboBoxView_PeriodDayOfMonth *TInputControlData_PeriodDayOfMonth::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox)
{
    return AInputControlManager->Add(std::make_unique<TComboBoxView_PeriodDayOfMonth>(AForm, AInputControlManager,
        AComboBox, std::make_unique<TInputControlData_RecurrencyList>(&FillDayOfMonthStrings)));
}

} // namespace bcv
