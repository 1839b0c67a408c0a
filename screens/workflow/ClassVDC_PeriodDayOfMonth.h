// The combo of the days of month a recurrence type allows: 1st..28th and the last day of the month.
#pragma once

#include "datacache/ClassPeriodDayOfMonth.h"
#include "screens/workflow/ClassVDC_ProjectDeadlineType.h"

namespace bcv {

class TComboBoxView_PeriodDayOfMonth : public TComboBoxView_RecurrencyList
{
public:
    using TComboBoxView_RecurrencyList::TComboBoxView_RecurrencyList;
    /// Type none when nothing is selected.
    TPeriodDayOfMonth GetDay();
    /// A day without a type clears the selection.
    void SetDay(const TPeriodDayOfMonth &ADay, bool ATriggerEvents);
};

struct TInputControlData_PeriodDayOfMonth {
    /// Item ids are the days' integer forms (31 for the last day).
    static TComboBoxView_PeriodDayOfMonth *Link(
        QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox);
};

} // namespace bcv
