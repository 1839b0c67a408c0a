/*
 * Lets the user pick one day or a range of two in a modal calendar dialog. SelectDate and
 * SelectDateRange preset the calendars, call Run, and write the picked days back only after
 * acceptance. The constructor's flag decides whether a second calendar exists.
 */
#include "gui/inputs/FormSelectDate.h"

#include <QCalendarWidget>
#include <QDate>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace bcv {

namespace {

QDate DayOrToday(TDateTime AValue)
{
    return AValue == 0 ? QDate::currentDate() : DateTimeToQDate(std::floor(AValue));
}

} // namespace

TfrmSelectDate::TfrmSelectDate(bool ARange, QWidget *AParent) : QDialog(AParent)
{
    setWindowTitle(ARange ? QStringLiteral("Select Date Range") : QStringLiteral("Select Date"));
    auto *layout = new QGridLayout(this);
    FFrom = new QCalendarWidget(this);
    FFrom->setFirstDayOfWeek(Qt::Sunday);
    // In single-day mode FTo stays null, so dnSelectDateTo() may be used only on a dialog built
    // with ARange true.
    if (ARange) {
        FTo = new QCalendarWidget(this);
        FTo->setFirstDayOfWeek(Qt::Sunday);
        layout->addWidget(new QLabel(QStringLiteral("From:"), this), 0, 0);
        layout->addWidget(new QLabel(QStringLiteral("To:"), this), 0, 1);
        layout->addWidget(FFrom, 1, 0);
        layout->addWidget(FTo, 1, 1);
        resize(500, 330);
    } else {
        layout->addWidget(FFrom, 1, 0);
        resize(320, 330);
    }
    auto *buttons = new QDialogButtonBox(this);
    // The AcceptRole makes this custom-labelled button raise the box's accepted signal, which
    // closes the dialog as Accepted.
    buttons->addButton(QStringLiteral("Accept"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The button row spans both calendar columns in range mode.
    layout->addWidget(buttons, 2, 0, 1, ARange ? 2 : 1);
}

int TfrmSelectDate::Run()
{
    // With a hook set nothing is shown, and the result is whatever the hook left through accept or
    // reject.
    if (TDialogHook<TfrmSelectDate>::Get()) {
        TDialogHook<TfrmSelectDate>::Get()(*this);
        return result();
    }
    return exec();
}

bool SelectDate(const QString &ACaption, TDateTime &ADate)
{
    TfrmSelectDate dialog(false);
    dialog.setWindowTitle(ACaption);
    dialog.dnSelectDate()->setSelectedDate(DayOrToday(ADate));
    // Returning here leaves ADate as the caller passed it, so a 0 stays 0 although today was
    // shown.
    if (dialog.Run() != QDialog::Accepted)
        return false;
    ADate = QDateToDateTime(dialog.dnSelectDate()->selectedDate());
    return true;
}

bool SelectDateRange(const QString &ACaption, TDateTime &ADateFrom, TDateTime &ADateTo)
{
    TfrmSelectDate dialog(true);
    dialog.setWindowTitle(ACaption);
    dialog.dnSelectDateFrom()->setSelectedDate(DayOrToday(ADateFrom));
    dialog.dnSelectDateTo()->setSelectedDate(DayOrToday(ADateTo));
    if (dialog.Run() != QDialog::Accepted)
        return false;
    // Both ends are written together after acceptance, so a cancelled dialog never changes just
    // one of them.
    ADateFrom = QDateToDateTime(dialog.dnSelectDateFrom()->selectedDate());
    ADateTo = QDateToDateTime(dialog.dnSelectDateTo()->selectedDate());
    return true;
}

} // namespace bcv
