// The input controls that edit a project's automatic deadline for a recurrence type: whether there is
// one, its type, the custom date or custom period it needs, and the move off a weekend. The lists and
// the value follow the records' own allowance rules and conversions.
#pragma once

#include "gui/InputControlManager.h"
#include "records/workflow/ClassWF_ProjectRecurrency.h"

#include <functional>

class QBoxLayout;
class QLabel;

namespace bcv {

class TCheckBox;
class TCheckBoxView;
class TComboBoxEdit;
class TComboBoxView_PeriodDayOfMonth;
class TComboBoxView_PeriodMonthOfQuarter;
class TComboBoxView_PeriodMonthOfYear;
class TComboBoxView_ProjectDeadlineType;
class TComboBoxView_WeekendTransferDirection;
class TIntegerSpinEditView;
class TSpinEdit;

/// Main thread; owned by the manager it registers with; its controls belong to AParentLayoutControl and
/// go, in two rows, into AParentLayout.
class TInputControlGroup_ProjectAutoDeadline : public TInputControlGroup
{
public:
    using TOnChangeEvent = std::function<void(TInputControlGroup_ProjectAutoDeadline *ASender)>;
    using TFocusHandler = std::function<void()>;

    TInputControlGroup_ProjectAutoDeadline(QWidget *AForm, TInputControlManager *AInputControlManager,
        QWidget *AParentLayoutControl, QBoxLayout *AParentLayout);
    static TInputControlGroup_ProjectAutoDeadline *Create(QWidget *AForm, TInputControlManager *AInputControlManager,
        QWidget *AParentLayoutControl, QBoxLayout *AParentLayout);

    /// The value the controls hold; type 0 unless "Set automatic deadline" is checked.
    TWF_ProjectDeadline GetDeadline();
    /// Nothing when equal to the current value.
    void SetDeadline(const TWF_ProjectDeadline &ADeadline, bool ATriggerEvents);
    TWF_ProjectRecurrencyType GetRecurrencyType() const { return FRecurrencyType; }
    /// Refills the type and day lists for the recurrence type, keeping what is still allowed (else type
    /// 17 and the type's default day). AFireChange calls the handler when the value changed.
    void SetRecurrencyType(TWF_ProjectRecurrencyType ARecurrencyType, bool AFireChange);
    const TOnChangeEvent &GetOnChangeEvent() const { return FUserOnDeadlineChangeHandler; }
    void SetOnChangeEvent(TOnChangeEvent AHandler) { FUserOnDeadlineChangeHandler = std::move(AHandler); }

    /// The first input error for the recurrence, empty when valid (only checked while "Set automatic
    /// deadline" is). AFocusHandler, when given, receives the focus step of the type errors; other
    /// errors focus their combo at once.
    QString Validate(const TWF_ProjectRecurrency &ARecurrency, TFocusHandler *AFocusHandler);
    /// Spins to 0 and both boxes unchecked, without events.
    void ResetAllControls();
    /// Makes both rows end at the same place.
    void FitControls();
    void SetEnabled(bool AEnabled) override;

    TCheckBox *DeadlineCheckBox() const { return FDeadlineCheckBox; }
    TCheckBox *TransferDateCheckBox() const { return FTransferDateCheckBox; }
    TComboBoxView_ProjectDeadlineType *DeadlineTypeView() const { return v_cbxDeadlineType; }
    TComboBoxView_WeekendTransferDirection *TransferDateView() const { return v_cbxTransferDate; }
    TComboBoxView_PeriodMonthOfYear *MonthOfYearView() const { return v_cbxForceDateMonthOfYear; }
    TComboBoxView_PeriodMonthOfQuarter *MonthOfQuarterView() const { return v_cbxForceDateMonthOfQuarter; }
    TComboBoxView_PeriodDayOfMonth *DayOfMonthView() const { return v_cbxForceDateDayOfMonth; }
    TIntegerSpinEditView *MonthsView() const { return v_CustomPeriodMonthSpinEdit; }
    TIntegerSpinEditView *WeeksView() const { return v_CustomPeriodWeekSpinEdit; }
    TIntegerSpinEditView *DaysView() const { return v_CustomPeriodDaySpinEdit; }
    /// Shown and enabled state as the controls were last updated.
    bool IsCustomPeriodShown() const;
    bool IsCustomDateShown() const;

private:
    void UpdateControls();
    void ControlChanged();
    void FireChange();

    QWidget *FParentLayoutControl;
    TWF_ProjectRecurrencyType FRecurrencyType = prtNonRecurrent;
    TOnChangeEvent FUserOnDeadlineChangeHandler;
    bool FLockUserOnChangeEvents = false;
    TCheckBox *FDeadlineCheckBox;
    TComboBoxEdit *FDeadlineTypeCombo;
    TCheckBox *FTransferDateCheckBox;
    TComboBoxEdit *FTransferDateCombo;
    QWidget *FMonthsItem;
    QWidget *FWeeksItem;
    QWidget *FDaysItem;
    TCheckBoxView *v_DeadlineCheckBox = nullptr;
    TComboBoxView_ProjectDeadlineType *v_cbxDeadlineType = nullptr;
    TCheckBoxView *v_TransferDateCheckBox = nullptr;
    TComboBoxView_WeekendTransferDirection *v_cbxTransferDate = nullptr;
    TIntegerSpinEditView *v_CustomPeriodMonthSpinEdit = nullptr;
    TIntegerSpinEditView *v_CustomPeriodWeekSpinEdit = nullptr;
    TIntegerSpinEditView *v_CustomPeriodDaySpinEdit = nullptr;
    TComboBoxView_PeriodMonthOfYear *v_cbxForceDateMonthOfYear = nullptr;
    TComboBoxView_PeriodMonthOfQuarter *v_cbxForceDateMonthOfQuarter = nullptr;
    TComboBoxView_PeriodDayOfMonth *v_cbxForceDateDayOfMonth = nullptr;
};

} // namespace bcv
