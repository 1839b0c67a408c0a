// The combo of the month of a custom deadline: "January" .. "December".
#pragma once

#include "datacache/ClassPeriodMonth.h"
#include "gui/inputs/ComboBoxView.h"

namespace bcv {

class TComboBoxView_PeriodMonthOfYear : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;
    /// pmNone when nothing is selected.
    TPeriodMonth GetMonth();
    void SetMonth(TPeriodMonth AMonth, bool ATriggerEvents);
};

struct TInputControlData_PeriodMonthOfYear {
    static TComboBoxView_PeriodMonthOfYear *Link(
        QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox);
};

} // namespace bcv
