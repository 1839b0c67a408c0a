// The combo of where a deadline on a weekend moves: "Monday" or "Friday".
#pragma once

#include "gui/inputs/ComboBoxView.h"
#include "records/workflow/ClassWeekendTransferDirection.h"

namespace bcv {

class TComboBoxView_WeekendTransferDirection : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;
    /// tddNone when nothing is selected.
    TWeekendTransferDirection GetWeekendTransferDirection();
    void SetWeekendTransferDirection(TWeekendTransferDirection ADirection, bool ATriggerEvents);
};

struct TInputControlData_WeekendTransferDirection {
    /// "Monday" is preselected.
    static TComboBoxView_WeekendTransferDirection *Link(
        QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox);
};

} // namespace bcv
