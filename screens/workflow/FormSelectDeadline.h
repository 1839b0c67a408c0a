// The deadline picker of tasks and projects: a check box "Set deadline:" and a month calendar, or no
// deadline at all.
#pragma once

#include "foundation/core/DateTime.h"

#include <QDialog>
#include <functional>

class QCalendarWidget;
class QCheckBox;
class QPushButton;

namespace bcv {

/// Main thread; the caller owns it. Enter is OK, Escape and every other way of closing cancel.
class TfrmSelectDeadline : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSelectDeadline(QWidget *AParent = nullptr);

    QCheckBox *chkSetDeadline() const { return FSetDeadline; }
    QCalendarWidget *cxDateNavigator1() const { return FCalendar; }
    QPushButton *btnOK() const { return FOK; }
    QPushButton *btnCancel() const { return FCancel; }
    bool IsCancelled() const { return FCancelled; }

    /// 0 unchecks the box and hides the calendar; a date checks it and shows that day (time dropped).
    void SetDeadline(TDateTime ADeadline);
    /// The calendar's day when the box is checked, else 0.
    TDateTime GetDeadline() const;

    void chkSetDeadlineClick();
    void cxDateNavigator1Click();
    void btnOKClick();
    void btnCancelClick();

    /// Runs the dialog: through the test hook when one is set (it acts on the dialog), else modally.
    void Run();
    /// A hook that answers the dialog instead of a user. Returns the previous hook.
    using THook = std::function<void(TfrmSelectDeadline &ADialog)>;
    static THook SetHook(THook AHook);

protected:
    void done(int AResult) override;

private:
    void UpdateCaption();

    QCheckBox *FSetDeadline;
    QCalendarWidget *FCalendar;
    QPushButton *FOK;
    QPushButton *FCancel;
    bool FCancelled = true;
};

/// Shows the dialog with ADeadline (0 for none). True with the chosen day (0 for none) on OK; false
/// with ADeadline unchanged otherwise.
bool SelectDeadline(TDateTime &ADeadline);

/// The dialog's standard behaviour, without extra options. Once at start-up.
void RegisterSelectDeadlineBehavior();

} // namespace bcv
