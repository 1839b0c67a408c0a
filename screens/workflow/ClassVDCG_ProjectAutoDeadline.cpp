/*
 * Builds and runs the group of controls with which a user sets a project's automatic deadline: its
 * type, a custom date or period, and a shift away from weekends. The constructor creates the
 * widgets, links a view to each and routes their changes to ControlChanged, which refreshes the
 * layout and then tells the owner. GetDeadline and SetDeadline translate between the controls and
 * a TWF_ProjectDeadline. Both depend on the current recurrence type, which decides the allowed
 * deadline types and the date fields in use, so SetRecurrencyType has to run before a deadline of
 * that recurrence is set.
 */
#include "screens/workflow/ClassVDCG_ProjectAutoDeadline.h"

#include "gui/IntegerSpinEditView.h"
#include "gui/inputs/CheckBoxView.h"
#include "platform/widgets/InputEditors.h"
#include "platform/widgets/SpinEdit.h"
#include "records/workflow/ClassWF_ProjectDeadlineType.h"
#include "screens/workflow/ClassVDC_PeriodDayOfMonth.h"
#include "screens/workflow/ClassVDC_PeriodMonthOfQuarter.h"
#include "screens/workflow/ClassVDC_PeriodMonthOfYear.h"
#include "screens/workflow/ClassVDC_ProjectDeadlineType.h"
#include "screens/workflow/ClassVDC_WeekendTransferDirection.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace bcv {

namespace {

/// The type the combo falls back to when its type is not allowed for a new recurrence type.
constexpr qint64 kFallbackDeadlineType = 17;

QHBoxLayout *AddRow(QWidget *AParent, QBoxLayout *AParentLayout)
{
    // Each row is a widget of its own with no margins, so both rows start at the same left edge,
    // which FitControls relies on.
    auto *row = new QWidget(AParent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    AParentLayout->addWidget(row);
    return layout;
}

TComboBoxEdit *AddCombo(QWidget *AParent, QHBoxLayout *ARow, const QString &AName, int AWidth)
{
    auto *combo = new TComboBoxEdit(AParent);
    combo->setObjectName(AName);
    combo->setFixedWidth(AWidth);
    combo->setMaxVisibleItems(13);
    ARow->addWidget(combo);
    return combo;
}

/// A spin with its caption on the right, in one item that shows and hides as a whole.
QWidget *AddSpin(QWidget *AParent, QHBoxLayout *ARow, const QString &AName, const QString &ACaption, TSpinEdit *&ASpin)
{
    auto *item = new QWidget(AParent);
    auto *layout = new QHBoxLayout(item);
    layout->setContentsMargins(0, 0, 0, 0);
    // The spin is handed out through the reference for linking, while the returned item is what
    // UpdateControls shows and hides.
    ASpin = new TSpinEdit(item);
    ASpin->setObjectName(AName);
    // Periods entered here cannot be negative.
    ASpin->setRange(0, 999);
    ASpin->setFixedWidth(50);
    layout->addWidget(ASpin);
    layout->addWidget(new QLabel(ACaption, item));
    ARow->addWidget(item);
    return item;
}

} // namespace

TInputControlGroup_ProjectAutoDeadline::TInputControlGroup_ProjectAutoDeadline(QWidget *AForm,
    TInputControlManager *AInputControlManager, QWidget *AParentLayoutControl, QBoxLayout *AParentLayout)
    : TInputControlGroup(AForm, AInputControlManager), FParentLayoutControl(AParentLayoutControl)
{
    QWidget *parent = AParentLayoutControl;
    QHBoxLayout *row1 = AddRow(parent, AParentLayout);
    FDeadlineCheckBox = new TCheckBox(QStringLiteral("Set automatic deadline"), parent);
    FDeadlineCheckBox->setObjectName(QStringLiteral("chkDeadline"));
    row1->addWidget(FDeadlineCheckBox);
    FDeadlineTypeCombo = AddCombo(parent, row1, QStringLiteral("cbxDeadlineType"), 360);
    // The date combos and the period spins share the row with the type combo. A type is either a
    // custom date or a custom period, so UpdateControls never shows both sets together.
    TComboBoxEdit *monthOfYear = AddCombo(parent, row1, QStringLiteral("cbxForceDateMonthOfYear"), 110);
    TComboBoxEdit *monthOfQuarter = AddCombo(parent, row1, QStringLiteral("cbxForceDateMonthOfQuarter"), 150);
    TComboBoxEdit *dayOfMonth = AddCombo(parent, row1, QStringLiteral("cbxForceDateDayOfMonth"), 170);
    // The spins need no fields of their own: after linking they are reached through their views,
    // and their visibility goes through the items.
    TSpinEdit *months;
    TSpinEdit *weeks;
    TSpinEdit *days;
    FMonthsItem = AddSpin(parent, row1, QStringLiteral("edtCustomPeriodMonths"), QStringLiteral("months"), months);
    FWeeksItem = AddSpin(parent, row1, QStringLiteral("edtCustomPeriodWeeks"), QStringLiteral("weeks"), weeks);
    FDaysItem = AddSpin(parent, row1, QStringLiteral("edtCustomPeriodDays"), QStringLiteral("days"), days);
    QHBoxLayout *row2 = AddRow(parent, AParentLayout);
    FTransferDateCheckBox
        = new TCheckBox(QStringLiteral("If the due date falls on Sat/Sun, set the due date to"), parent);
    FTransferDateCheckBox->setObjectName(QStringLiteral("chkTransferDate"));
    row2->addWidget(FTransferDateCheckBox);
    FTransferDateCombo = AddCombo(parent, row2, QStringLiteral("cbxTransferDate"), 150);

    TInputControlManager *manager = AInputControlManager;
    v_DeadlineCheckBox = TCheckBoxView::Link(AForm, manager, FDeadlineCheckBox, nullptr, nullptr);
    v_cbxDeadlineType = TInputControlData_ProjectDeadlineType::Link(AForm, manager, FDeadlineTypeCombo);
    v_TransferDateCheckBox = TCheckBoxView::Link(AForm, manager, FTransferDateCheckBox, nullptr, nullptr);
    v_cbxTransferDate = TInputControlData_WeekendTransferDirection::Link(AForm, manager, FTransferDateCombo);
    v_CustomPeriodMonthSpinEdit = TIntegerSpinEditView::Link(AForm, manager, months, nullptr, nullptr);
    v_CustomPeriodWeekSpinEdit = TIntegerSpinEditView::Link(AForm, manager, weeks, nullptr, nullptr);
    v_CustomPeriodDaySpinEdit = TIntegerSpinEditView::Link(AForm, manager, days, nullptr, nullptr);
    v_cbxForceDateMonthOfYear = TInputControlData_PeriodMonthOfYear::Link(AForm, manager, monthOfYear);
    v_cbxForceDateMonthOfQuarter = TInputControlData_PeriodMonthOfQuarter::Link(AForm, manager, monthOfQuarter);
    v_cbxForceDateDayOfMonth = TInputControlData_PeriodDayOfMonth::Link(AForm, manager, dayOfMonth);

    // All controls report to the same routine, since a change in one of them can alter which
    // others are shown or enabled.
    v_DeadlineCheckBox->SetOnChange([this](bool) { ControlChanged(); });
    v_TransferDateCheckBox->SetOnChange([this](bool) { ControlChanged(); });
    for (TComboBoxView *view : std::initializer_list<TComboBoxView *> {v_cbxDeadlineType, v_cbxTransferDate,
             v_cbxForceDateMonthOfYear, v_cbxForceDateMonthOfQuarter, v_cbxForceDateDayOfMonth})
        view->SetOnChange([this](qint64) { ControlChanged(); });
    for (TIntegerSpinEditView *view :
        {v_CustomPeriodMonthSpinEdit, v_CustomPeriodWeekSpinEdit, v_CustomPeriodDaySpinEdit})
        view->SetOnChange([this](int) { ControlChanged(); });
    // Brings the new widgets into a consistent state at once; without it all date combos and
    // period spins would show until the first change.
    UpdateControls();
}

TInputControlGroup_ProjectAutoDeadline *TInputControlGroup_ProjectAutoDeadline::Create(QWidget *AForm,
    TInputControlManager *AInputControlManager, QWidget *AParentLayoutControl, QBoxLayout *AParentLayout)
{
    // The manager takes ownership through the unique_ptr; the returned pointer is for use only and
    // must not be deleted by the caller.
    return AInputControlManager->AddGroup(std::make_unique<TInputControlGroup_ProjectAutoDeadline>(
        AForm, AInputControlManager, AParentLayoutControl, AParentLayout));
}

// Reads only the controls that matter for the selected type; the other fields keep the values Init
// gave them for the recurrence. Hidden controls may hold old choices, and these do not leak into
// the result.
TWF_ProjectDeadline TInputControlGroup_ProjectAutoDeadline::GetDeadline()
{
    TWF_ProjectDeadline deadline;
    deadline.Init(FRecurrencyType);
    // With the box off, the deadline is the initial one, whatever the other controls contain.
    if (!v_DeadlineCheckBox->GetChecked())
        return deadline;
    const qint64 type = v_cbxDeadlineType->GetProjectDeadlineType();
    // A negative type means that nothing is selected in the combo; the type from Init then stays,
    // and Validate reports the missing choice.
    if (type >= 0)
        deadline.SetDeadlineType(type, FRecurrencyType);
    // The type has to be set before this point, because the force date's own type decides which of
    // the three combos are read.
    if (IsCustomProjectDeadlineTypeAllowed(deadline.FDeadlineType, FRecurrencyType)
        && deadline.ForceDate.ForceDateType != fdtNone) {
        if (deadline.ForceDate.UsesMonth())
            deadline.ForceDate.MonthOfYear = v_cbxForceDateMonthOfYear->GetMonth();
        if (deadline.ForceDate.UsesMonthOfQuarter())
            deadline.ForceDate.MonthOfQuarter = v_cbxForceDateMonthOfQuarter->GetMonth();
        if (deadline.ForceDate.UsesDayOfMonth())
            deadline.ForceDate.DayOfMonth = v_cbxForceDateDayOfMonth->GetDay();
    }
    // The three spins add up to one period: 1, 2 and 3 mean one month, two weeks and three days.
    if (deadline.FDeadlineType == pdtCustomPeriodEnd
        && IsProjectDeadlineTypeAllowed(pdtCustomPeriodEnd, FRecurrencyType)) {
        deadline.CustomDeadlinePeriod.Months = v_CustomPeriodMonthSpinEdit->GetValue();
        deadline.CustomDeadlinePeriod.Weeks = v_CustomPeriodWeekSpinEdit->GetValue();
        deadline.CustomDeadlinePeriod.Days = v_CustomPeriodDaySpinEdit->GetValue();
    }
    if (v_TransferDateCheckBox->GetChecked())
        deadline.MoveToBusinessDate = v_cbxTransferDate->GetWeekendTransferDirection();
    return deadline;
}

void TInputControlGroup_ProjectAutoDeadline::SetDeadline(const TWF_ProjectDeadline &ADeadline, bool ATriggerEvents)
{
    // An equal deadline leaves the controls untouched, so setting the same value again raises no
    // events.
    if (ADeadline.IsEqual(GetDeadline()))
        return;
    // Only the check box is cleared here; the type and date choices remain in their controls and
    // are ignored by GetDeadline while the box is off.
    if (ADeadline.FDeadlineType <= pdtNoDeadline) {
        v_DeadlineCheckBox->SetChecked(false, ATriggerEvents);
        UpdateControls();
        return;
    }
    v_DeadlineCheckBox->SetChecked(true, ATriggerEvents);
    v_cbxDeadlineType->SetProjectDeadlineType(ADeadline.FDeadlineType, ATriggerEvents);
    // Custom values are taken over only if the type is allowed for the group's current recurrence,
    // not for one stored with the deadline.
    if (IsCustomProjectDeadlineTypeAllowed(ADeadline.FDeadlineType, FRecurrencyType)) {
        const TWF_ProjectForceDate &date = ADeadline.ForceDate;
        if (date.UsesMonth())
            v_cbxForceDateMonthOfYear->SetMonth(date.MonthOfYear, ATriggerEvents);
        if (date.UsesMonthOfQuarter())
            v_cbxForceDateMonthOfQuarter->SetMonth(date.MonthOfQuarter, ATriggerEvents);
        if (date.UsesDayOfMonth())
            v_cbxForceDateDayOfMonth->SetDay(date.DayOfMonth, ATriggerEvents);
    }
    if (ADeadline.FDeadlineType == pdtCustomPeriodEnd
        && IsProjectDeadlineTypeAllowed(pdtCustomPeriodEnd, FRecurrencyType)) {
        v_CustomPeriodMonthSpinEdit->SetValue(ADeadline.CustomDeadlinePeriod.Months, ATriggerEvents);
        v_CustomPeriodWeekSpinEdit->SetValue(ADeadline.CustomDeadlinePeriod.Weeks, ATriggerEvents);
        v_CustomPeriodDaySpinEdit->SetValue(ADeadline.CustomDeadlinePeriod.Days, ATriggerEvents);
    }
    if (ADeadline.MoveToBusinessDate != tddNone) {
        v_TransferDateCheckBox->SetChecked(true, ATriggerEvents);
        v_cbxTransferDate->SetWeekendTransferDirection(ADeadline.MoveToBusinessDate, ATriggerEvents);
    } else {
        // The direction combo keeps its last choice, which has no effect while this box is off.
        v_TransferDateCheckBox->SetChecked(false, ATriggerEvents);
    }
    // Called directly because with ATriggerEvents false the change handlers cannot be relied on to
    // refresh the layout.
    UpdateControls();
}

void TInputControlGroup_ProjectAutoDeadline::SetRecurrencyType(
    TWF_ProjectRecurrencyType ARecurrencyType, bool AFireChange)
{
    if (ARecurrencyType == FRecurrencyType)
        return;
    // The old deadline, type and day are read before FRecurrencyType changes and the lists are
    // rebuilt, since GetDeadline interprets the controls by the current recurrence.
    const TWF_ProjectDeadline previous = GetDeadline();
    const qint64 type = v_cbxDeadlineType->GetProjectDeadlineType();
    const bool hadDay = v_cbxForceDateDayOfMonth->GetDay().IsDefined();
    FRecurrencyType = ARecurrencyType;

    v_cbxDeadlineType->SetRecurrencyType(ARecurrencyType);
    v_cbxDeadlineType->Rebuild();
    // Uses the type read before the rebuild. If nothing was selected, or the new recurrence does
    // not allow it, the fallback is selected silently.
    if (type < 0 || !IsProjectDeadlineTypeAllowed(type, ARecurrencyType))
        v_cbxDeadlineType->SetProjectDeadlineType(kFallbackDeadlineType, false);

    v_cbxForceDateDayOfMonth->SetRecurrencyType(ARecurrencyType);
    v_cbxForceDateDayOfMonth->Rebuild();
    // The rebuilt list may lack the selected day. A combo that was empty before tries day 1 first;
    // one that lost its day skips that step. If the day is still undefined, as when the new list
    // has no day 1, the default day of the recurrence is used.
    if (!v_cbxForceDateDayOfMonth->GetDay().IsDefined()) {
        if (!hadDay)
            v_cbxForceDateDayOfMonth->SetDay(TPeriodDayOfMonth::FromInt(1), false);
        if (!v_cbxForceDateDayOfMonth->GetDay().IsDefined())
            v_cbxForceDateDayOfMonth->SetDay(
                TPeriodDayOfMonth::FromInt(GetDefaultDayOfMonthValue(qMax<qint64>(0, ARecurrencyType))), false);
    }
    UpdateControls();
    // The selections above were made without events, so the owner hears at most once, and only if
    // the resulting deadline differs.
    if (AFireChange && !GetDeadline().IsEqual(previous))
        FireChange();
}

// Derives visibility and enabled state from the check box, the type and the recurrence. It raises
// no change events itself, so it can be called from any path without starting a loop.
void TInputControlGroup_ProjectAutoDeadline::UpdateControls()
{
    const bool checked = v_DeadlineCheckBox->GetChecked();
    const qint64 type = v_cbxDeadlineType->GetProjectDeadlineType();
    v_cbxDeadlineType->SetEnabled(checked);

    const bool customDate = type == pdtCustomDate && IsProjectDeadlineTypeAllowed(pdtCustomDate, FRecurrencyType);
    // Any type other than an allowed custom date gives no fields, which hides all three combos.
    const TWF_ForceDateFields fields = customDate ? GetForceDateFieldsForDeadline(pdtCustomDate, FRecurrencyType) : 0;
    const std::pair<TComboBoxView *, bool> forceDate[] = {
        {v_cbxForceDateMonthOfYear, (fields & fdfMonthOfYear) != 0},
        {v_cbxForceDateMonthOfQuarter, (fields & fdfMonthOfQuarter) != 0},
        {v_cbxForceDateDayOfMonth, (fields & fdfDayOfMonth) != 0},
    };
    // Visibility follows the type alone, while enabling also needs the check box, so switching the
    // deadline off greys the controls without moving the layout. With the fields month of year and
    // day of month, those two combos show and the month-of-quarter combo is hidden.
    for (const auto &[view, used] : forceDate) {
        view->ComboBox()->setVisible(used);
        view->SetEnabled(used && checked);
    }

    const bool customPeriod
        = type == pdtCustomPeriodEnd && IsProjectDeadlineTypeAllowed(pdtCustomPeriodEnd, FRecurrencyType);
    for (QWidget *item : {FMonthsItem, FWeeksItem, FDaysItem})
        item->setVisible(customPeriod);
    for (TIntegerSpinEditView *view :
        {v_CustomPeriodMonthSpinEdit, v_CustomPeriodWeekSpinEdit, v_CustomPeriodDaySpinEdit})
        view->SetEnabled(customPeriod && checked);

    v_TransferDateCheckBox->SetEnabled(checked);
    // A weekend shift makes no sense without a deadline, so its box is cleared, silently because
    // the caller decides about reporting.
    if (!checked && v_TransferDateCheckBox->GetChecked())
        v_TransferDateCheckBox->SetChecked(false, false);
    // Must follow the clearing above, as it reads the box's final state.
    v_cbxTransferDate->SetEnabled(v_TransferDateCheckBox->GetChecked());
}

void TInputControlGroup_ProjectAutoDeadline::ControlChanged()
{
    // The layout is refreshed first, so an owner that asks IsCustomPeriodShown or
    // IsCustomDateShown in its handler gets the new answer.
    UpdateControls();
    FireChange();
}

void TInputControlGroup_ProjectAutoDeadline::FireChange()
{
    // A change that arrives while events are locked or the owner is not ready is dropped, not kept
    // for later.
    if (!FUserOnDeadlineChangeHandler || FLockUserOnChangeEvents || !InputControlManager()->IsOwnerReady())
        return;
    FUserOnDeadlineChangeHandler(this);
}

// Answers the message of the first failed check, or an empty string if the input is valid. It
// checks against the recurrence passed in, which may differ from the one the group currently
// shows.
QString TInputControlGroup_ProjectAutoDeadline::Validate(
    const TWF_ProjectRecurrency &ARecurrency, TFocusHandler *AFocusHandler)
{
    // Without an automatic deadline the remaining controls are not checked.
    if (!v_DeadlineCheckBox->GetChecked())
        return QString();
    const TWF_ProjectRecurrencyType recurrency = ARecurrency.RecurrencyType;
    const qint64 type = v_cbxDeadlineType->GetProjectDeadlineType();
    // Type errors do not move the focus themselves but give the caller a handler for it, if one is
    // wanted. The handler refers to this group, so it must not be called after the group is gone.
    const auto typeError = [this, AFocusHandler](const QString &AMessage) {
        if (AFocusHandler)
            *AFocusHandler = [this] { v_cbxDeadlineType->SetFocus(); };
        return AMessage;
    };
    // With an offset of 3 days the project starts three days after its period does, so a deadline
    // at the period start would already have passed.
    if ((recurrency == prtSemiMonthly15thAndLast || recurrency == prtSemiMonthly1stAnd15th) && type == pdtPeriodStart
        && ARecurrency.ForceDate.OffsetDays() > 0)
        return typeError(QStringLiteral("You can not select the deadline type \"Project period start\" when there is "
                                        "a positive offset to the start date, because then the deadline will be "
                                        "before the project start date."));
    if (type < 0)
        return typeError(QStringLiteral("Please select period for automatically created deadline."));
    if (!IsProjectDeadlineTypeAllowed(type, recurrency))
        return typeError(QStringLiteral("Setting automatically created deadline to %1 is not allowed for %2 project. ")
                             .arg(ProjectDeadlineTypeToStr(type, recurrency).toLower(),
                                 TWF_ProjectRecurrencyTypeHelper::AsString(recurrency, true).toLower())
            + QStringLiteral("Please select another schedule for project creation, ")
            + QStringLiteral("or select another period for automatic deadline."));
    if (IsCustomProjectDeadlineTypeAllowed(type, recurrency)) {
        // Only the fields this type and recurrence use are required; an empty combo that is not
        // needed is no error. These checks set the focus directly.
        const TWF_ForceDateFields fields = GetForceDateFieldsForDeadline(type, recurrency);
        if ((fields & fdfMonthOfYear) && v_cbxForceDateMonthOfYear->GetMonth() == pmNone) {
            v_cbxForceDateMonthOfYear->SetFocus();
            return QStringLiteral("Please select the month of custom deadline from the list.");
        }
        if ((fields & fdfMonthOfQuarter) && v_cbxForceDateMonthOfQuarter->GetMonth() == pmqNone) {
            v_cbxForceDateMonthOfQuarter->SetFocus();
            return QStringLiteral("Please select the month of custom deadline from the list.");
        }
        if ((fields & fdfDayOfMonth) && !v_cbxForceDateDayOfMonth->GetDay().IsDefined()) {
            v_cbxForceDateDayOfMonth->SetFocus();
            return QStringLiteral("Please select the day of custom deadline from the list.");
        }
    }
    // Ticking the box is not enough: without a direction GetDeadline would answer tddNone, the
    // same as no shift.
    if (v_TransferDateCheckBox->GetChecked() && v_cbxTransferDate->GetWeekendTransferDirection() == tddNone) {
        v_cbxTransferDate->SetFocus();
        return QStringLiteral("Please select the day you want to move deadline to.");
    }
    return QString();
}

void TInputControlGroup_ProjectAutoDeadline::ResetAllControls()
{
    // The lock keeps the owner from hearing about the single steps of the reset. The type and date
    // combos keep their selection, which does not count while the deadline box is off.
    FLockUserOnChangeEvents = true;
    for (TIntegerSpinEditView *view :
        {v_CustomPeriodMonthSpinEdit, v_CustomPeriodWeekSpinEdit, v_CustomPeriodDaySpinEdit})
        view->SetValue(0, false);
    v_DeadlineCheckBox->SetChecked(false, false);
    v_TransferDateCheckBox->SetChecked(false, false);
    FLockUserOnChangeEvents = false;
    UpdateControls();
}

void TInputControlGroup_ProjectAutoDeadline::FitControls()
{
    // Lines up the right edge of the direction combo with that of the type combo above. With check
    // boxes 150 and 300 wide and a type combo of 360, the width is 150 + 360 - 300 = 210.
    const int width = FDeadlineCheckBox->sizeHint().width() + FDeadlineTypeCombo->width()
        - FTransferDateCheckBox->sizeHint().width();
    // If the lower caption takes up all the room, the combo keeps its previous width.
    if (width > 0)
        FTransferDateCombo->setFixedWidth(width);
}

// Changes only the enabled state; which controls are visible stays as UpdateControls left it.
void TInputControlGroup_ProjectAutoDeadline::SetEnabled(bool AEnabled)
{
    for (TInputControlView *view :
        std::initializer_list<TInputControlView *> {v_DeadlineCheckBox, v_cbxDeadlineType, v_TransferDateCheckBox,
            v_cbxTransferDate, v_CustomPeriodMonthSpinEdit, v_CustomPeriodWeekSpinEdit, v_CustomPeriodDaySpinEdit,
            v_cbxForceDateMonthOfYear, v_cbxForceDateMonthOfQuarter, v_cbxForceDateDayOfMonth})
        view->SetEnabled(AEnabled);
}

bool TInputControlGroup_ProjectAutoDeadline::IsCustomPeriodShown() const
{
    // isHidden is used because isVisible would answer false as long as the window itself is not
    // shown. One item stands for all three, since they are switched together.
    return !FMonthsItem->isHidden();
}

bool TInputControlGroup_ProjectAutoDeadline::IsCustomDateShown() const
{
    // All three combos are asked, as each recurrence may use a different selection of them.
    return !v_cbxForceDateMonthOfYear->ComboBox()->isHidden() || !v_cbxForceDateMonthOfQuarter->ComboBox()->isHidden()
        || !v_cbxForceDateDayOfMonth->ComboBox()->isHidden();
}

} // namespace bcv
