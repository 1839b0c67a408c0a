/*
 * Lets the user pick one day or no deadline at all, with 0 standing for none. SelectDeadline fills
 * the dialog through SetDeadline, runs it and reads the day back with GetDeadline unless it was
 * cancelled. The check box drives the rest: while it is checked the calendar is visible and
 * enabled and the caption names the day. The dialog counts as cancelled from the start, and
 * btnOKClick is the one place that clears this.
 */
#include "screens/workflow/FormSelectDeadline.h"

#include "gui/VdcMainForm.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <cmath>

namespace bcv {

namespace {

TfrmSelectDeadline::THook &Hook()
{
    static TfrmSelectDeadline::THook hook;
    return hook;
}

} // namespace

TfrmSelectDeadline::TfrmSelectDeadline(QWidget *AParent) : QDialog(AParent ? AParent : TVdcMainForm::MainForm())
{
    setWindowTitle(QStringLiteral("Select Deadline"));
    auto *layout = new QGridLayout(this);
    FSetDeadline = new QCheckBox(QStringLiteral("Set deadline:"), this);
    FCalendar = new QCalendarWidget(this);
    FCalendar->setFirstDayOfWeek(Qt::Sunday);
    FCalendar->setSelectedDate(QDate::currentDate());
    FOK = new QPushButton(QStringLiteral("OK"), this);
    FOK->setDefault(true);
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FOK);
    buttons->addWidget(FCancel);
    layout->addWidget(FSetDeadline, 0, 0);
    layout->addWidget(FCalendar, 1, 0);
    layout->addLayout(buttons, 2, 0);
    // The fixed size follows the layout's size hint, so the window shrinks and grows as the
    // calendar is hidden and shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(FSetDeadline, &QCheckBox::clicked, this, [this] { chkSetDeadlineClick(); });
    connect(FCalendar, &QCalendarWidget::clicked, this, [this] { cxDateNavigator1Click(); });
    connect(FOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(FCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    FSetDeadline->setFocus();
}

// The clicked signals do not fire for changes made in code, so this sets the calendar's state and
// the caption itself. A value such as 45000.75 is floored to 45000 to drop the time.
void TfrmSelectDeadline::SetDeadline(TDateTime ADeadline)
{
    const bool set = ADeadline != 0;
    FSetDeadline->setChecked(set);
    if (set)
        FCalendar->setSelectedDate(DateTimeToQDate(std::floor(ADeadline)));
    FCalendar->setEnabled(set);
    FCalendar->setVisible(set);
    UpdateCaption();
}

TDateTime TfrmSelectDeadline::GetDeadline() const
{
    return FSetDeadline->isChecked() ? QDateToDateTime(FCalendar->selectedDate()) : 0;
}

void TfrmSelectDeadline::chkSetDeadlineClick()
{
    // Unchecking leaves the calendar's day in place, so checking again brings the same day back.
    const bool set = FSetDeadline->isChecked();
    FCalendar->setEnabled(set);
    FCalendar->setVisible(set);
    UpdateCaption();
}

void TfrmSelectDeadline::cxDateNavigator1Click()
{
    UpdateCaption();
}

void TfrmSelectDeadline::btnOKClick()
{
    FCancelled = false;
    accept();
}

void TfrmSelectDeadline::btnCancelClick()
{
    reject();
}

void TfrmSelectDeadline::done(int AResult)
{
    // Escape and the window's close button end here without OK.
    if (AResult != QDialog::Accepted)
        FCancelled = true;
    QDialog::done(AResult);
}

void TfrmSelectDeadline::UpdateCaption()
{
    FSetDeadline->setText(FSetDeadline->isChecked()
            ? QStringLiteral("Set deadline: ") + FCalendar->selectedDate().toString(QStringLiteral("yyyy-MM-dd"))
            : QStringLiteral("Set deadline: (no deadline)"));
}

void TfrmSelectDeadline::Run()
{
    // A hook replaces the event loop. It has to go through btnOKClick, or the dialog still counts
    // as cancelled.
    if (Hook()) {
        Hook()(*this);
        return;
    }
    exec();
}

TfrmSelectDeadline::THook TfrmSelectDeadline::SetHook(THook AHook)
{
    return std::exchange(Hook(), std::move(AHook));
}

bool SelectDeadline(TDateTime &ADeadline)
{
    TfrmSelectDeadline dialog;
    dialog.SetDeadline(ADeadline);
    dialog.Run();
    if (dialog.IsCancelled())
        return false;
    ADeadline = dialog.GetDeadline();
    return true;
}

void RegisterSelectDeadlineBehavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmSelectDeadline>(
        [](QWidget *AForm) { TVdcMainForm::SetStandardFormBehavior(AForm); });
}

} // namespace bcv
