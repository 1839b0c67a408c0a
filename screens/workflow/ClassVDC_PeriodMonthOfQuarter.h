// The combo of the month within a quarter of a custom deadline: "Start month", "2nd month", "End month".
#pragma once

#include "datacache/ClassPeriodMonthOfQuarter.h"
#include "gui/inputs/ComboBoxView.h"

namespace bcv {

class TComboBoxView_PeriodMonthOfQuarter : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;
    /// pmqNone when nothing is selected.
    TPeriodMonthOfQuarter GetMonth();
    void SetMonth(TPeriodMonthOfQuarter AMonth, bool ATriggerEvents);
};

struct TInputControlData_PeriodMonthOfQuarter {
    static TComboBoxView_PeriodMonthOfQuarter *Link(
        QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox);
};

} // namespace bcv
