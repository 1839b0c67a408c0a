// The modal date pickers of the date filters: one day, or a range of two days.
#pragma once

#include "foundation/core/DateTime.h"
#include "gui/DialogHook.h"

#include <QDialog>
#include <functional>

class QCalendarWidget;

namespace bcv {

/// One calendar per date and an "Accept" button; the dates are whole days. Main thread; the caller
/// owns it.
class TfrmSelectDate : public QDialog
{
public:
    /// ARange shows two calendars under "From:" and "To:".
    TfrmSelectDate(bool ARange, QWidget *AParent = nullptr);

    QCalendarWidget *dnSelectDate() const { return FFrom; }
    QCalendarWidget *dnSelectDateFrom() const { return FFrom; }
    QCalendarWidget *dnSelectDateTo() const { return FTo; }

    /// Runs the dialog: through the test hook when one is set (it accepts or rejects the dialog),
    /// else modally.
    int Run();
    /// A hook that answers the pickers instead of a user. Returns the previous hook.
    using THook = TDialogHook<TfrmSelectDate>::THook;
    static THook SetHook(THook AHook) { return TDialogHook<TfrmSelectDate>::Set(std::move(AHook)); }

private:
    QCalendarWidget *FFrom;
    QCalendarWidget *FTo = nullptr;
};

/// Shows the day of ADate (today when 0); true with the chosen day at 00:00 on Accept.
bool SelectDate(const QString &ACaption, TDateTime &ADate);
/// The same for a range of two days.
bool SelectDateRange(const QString &ACaption, TDateTime &ADateFrom, TDateTime &ADateTo);

} // namespace bcv
