/*
 * Translates between the combo's selected item id and a month within a quarter, with pmqNone
 * standing for no selection both ways. Link creates the view with its list source and gives it to
 * the manager, which owns it.
 */
#include "screens/workflow/ClassVDC_PeriodMonthOfQuarter.h"

#include "gui/inputs/ClassVDC_Period.h"

namespace bcv {

TPeriodMonthOfQuarter TComboBoxView_PeriodMonthOfQuarter::GetMonth()
{
    return HasID() ? TPeriodMonthOfQuarterHelper::FromInt(GetID()) : pmqNone;
}

void TComboBoxView_PeriodMonthOfQuarter::SetMonth(TPeriodMonthOfQuarter AMonth, bool ATriggerEvents)
{
    // pmqNone has no item to select, so it clears the combo instead.
    if (AMonth == pmqNone)
        UnselectComboBox(ATriggerEvents);
    else
        SetID(TPeriodMonthOfQuarterHelper::ToInt(AMonth), ATriggerEvents);
}

TComboBoxView_PeriodMonthOfQuarter *TInputControlData_PeriodMonthOfQuarter::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox)
{
    return AInputControlManager->Add(
        std::make_unique<TComboBoxView_PeriodMonthOfQuarter>(AForm, AInputControlManager, AComboBox,
            std::make_unique<TInputControlData_Period>(
                [](TStringObjectList &AStrings, bool, const QString &) {
                    // The list is the same for every call, so the other two arguments are left
                    // unused.
                    TPeriodMonthOfQuarterHelper::FillStrings(AStrings);
                },
                false)));
}

} // namespace bcv
