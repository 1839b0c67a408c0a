/*
 * Translates between the combo's selected item id and a calendar month, with pmNone standing for
 * no selection both ways. A month set through SetMonth is read back by GetMonth through the same
 * helper's ToInt and FromInt.
 */
#include "screens/workflow/ClassVDC_PeriodMonthOfYear.h"

#include "gui/inputs/ClassVDC_Period.h"

namespace bcv {

TPeriodMonth TComboBoxView_PeriodMonthOfYear::GetMonth()
{
    return HasID() ? TPeriodMonthHelper::FromInt(GetID()) : pmNone;
}

void TComboBoxView_PeriodMonthOfYear::SetMonth(TPeriodMonth AMonth, bool ATriggerEvents)
{
    // pmNone clears the combo rather than being looked up as an id.
    if (AMonth == pmNone)
        UnselectComboBox(ATriggerEvents);
    else
        SetID(TPeriodMonthHelper::ToInt(AMonth), ATriggerEvents);
}

TComboBoxView_PeriodMonthOfYear *TInputControlData_PeriodMonthOfYear::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox)
{
    return AInputControlManager->Add(
        std::make_unique<TComboBoxView_PeriodMonthOfYear>(AForm, AInputControlManager, AComboBox,
            std::make_unique<TInputControlData_Period>(
                [](TStringObjectList &AStrings, bool, const QString &) {
                    // The fill ignores the flag and the text it is called with, as the months do
                    // not depend on them.
                    TPeriodMonthHelper::FillStrings(AStrings, false, pmNone, false);
                },
                false)));
}

} // namespace bcv
