// An embeddable frame for choosing a period of time: one day, or a begin and an end date and time,
// with the period's length as an editable duration text and its HH:MM read-out.
#pragma once

#include "foundation/core/DateTime.h"
#include "foundation/core/Exception.h"
#include "gui/VdcFraBase.h"
#include "gui/inputs/ClassDateTimeDuration.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <functional>

class QLabel;
class QRadioButton;
class QWidget;

namespace bcv {

/// A date the user entered that the frame cannot take (empty or before 1970).
class EDateTimeException : public Exception
{
public:
    using Exception::Exception;
};

enum TDateTimeMode { dtmDateOnly, dtmDateAndTime };
enum TDateTimePeriodLeadingValue { dlvBegin, dlvEnd };

/// A begin and an end date-time; a value type, any thread.
struct TDateTimePeriod {
    TDateTime FBeginDateTime = 0;
    TDateTime FEndDateTime = 0;
    /// In dtmDateOnly a new begin moves the end with it, keeping the length.
    TDateTimeMode FDateTimeMode = dtmDateAndTime;
    /// False: only the times matter and the end date follows the begin date.
    bool HasDateValue = false;
    /// Carried and compared; the owner decides what it means.
    TDateTimePeriodLeadingValue DefaultLeadingValue = dlvBegin;

    /// Mode dtmDateAndTime.
    static TDateTimePeriod Create(TDateTime ABeginDateTime, TDateTime AEndDateTime,
        TDateTimePeriodLeadingValue ALeadingValue, bool AHasDateValue);
    /// Both date-times, HasDateValue and DefaultLeadingValue; the mode is not compared.
    bool IsEqual(const TDateTimePeriod &ASource) const;
    /// End − begin, in days.
    double GetLength() const { return FEndDateTime - FBeginDateTime; }
    /// Whole minutes between begin and end (absolute, rounded down).
    qint64 LengthInMinutes() const;
    /// The same time of day and length on another day.
    void SetDate(TDateTime ADate);
    void SetBeginDateTime(TDateTime AValue);
    void SetEndDateTime(TDateTime AValue) { FEndDateTime = AValue; }
};

/// The null value of the frame's date edits.
inline constexpr TDateTime kNullEditDate = -700000;

/// A date edit that can be empty ("YYYY-MM-DD", 1970-01-01 to 2999-01-01). Main thread.
class TPeriodDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit TPeriodDateEdit(QWidget *AParent = nullptr);
    bool IsNull() const { return FNull; }
    void SetNull();
    /// The date at midnight, kNullEditDate when empty.
    TDateTime Value() const;
    /// Empty for kNullEditDate or a value without a calendar date.
    void SetValue(TDateTime AValue);

signals:
    /// A change of the value, by the user or by SetValue / SetNull.
    void ValueChanged();

protected:
    QString textFromDateTime(const QDateTime &ADateTime) const override;

private:
    void Show(bool ANull, const QDate &ADate);
    bool FNull = true;
    bool FSetting = false;
};

/// A time edit of hours and minutes that can be empty; spins round. Main thread.
class TPeriodTimeEdit : public QTimeEdit
{
    Q_OBJECT

public:
    explicit TPeriodTimeEdit(QWidget *AParent = nullptr);
    bool IsNull() const { return FNull; }
    void SetNull();
    /// The time of day as a fraction of a day; 0 when empty.
    TDateTime Value() const;
    void SetValue(TDateTime ATimeOfDay);

signals:
    void ValueChanged();

protected:
    QString textFromDateTime(const QDateTime &ADateTime) const override;
    void stepBy(int ASteps) override;

private:
    void Show(bool ANull, const QTime &ATime);
    bool FNull = true;
    bool FSetting = false;
};

/// The editable duration box: reports when its list is about to open.
class TDurationComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TDurationComboBox(QWidget *AParent = nullptr);
    /// Called before the list opens; answers the row to highlight (−1: none).
    std::function<int()> OnPopup;
    void showPopup() override;
};

/// Main thread. The owner sets AllowNegativeDuration, the two events, the mode and the period, and
/// calls CaptureDuration before it reads the period to save it. Errors of the date edits reach the
/// user in the error box; an unparsable duration is kept for the owner (GetParseDurationError).
class TfraSelectDateTimePeriod : public TfraBase
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TfraSelectDateTimePeriod *ASender)>;

    /// A zero period in date-and-time mode: empty edits, "0 minutes", "00:00".
    explicit TfraSelectDateTimePeriod(QWidget *AOwner = nullptr);

    void SetPeriod(const TDateTimePeriod &AValue);
    /// SetPeriod of TDateTimePeriod::Create(start, end, dlvEnd, true).
    void SetPeriod(TDateTime AStartDateTime, TDateTime AEndDateTime);
    TDateTimePeriod GetPeriod() const { return FDuration; }
    /// Begin and end, each 0 where it holds the null date of the edits.
    void GetDuration(TDateTime &AStartDateTime, TDateTime &AEndDateTime) const;
    TDateTimeMode GetDateTimeMode() const;
    void SetDateTimeMode(TDateTimeMode AMode, bool AFireEvents);
    /// Commits the duration text to the period, asking which side moves; no events.
    void CaptureDuration();
    void SetControlsEnabled(bool AEnabled);
    bool GetParseDurationError() const { return FParseDurationError; }
    const QString &GetParseDurationErrorText() const { return FParseDurationErrorText; }
    /// Sizes the edits and radio buttons for the screen's scaling.
    void UpdateControlSizes(bool AScaleBy, double ARatio);

    void SetOnPeriodChanged(TNotifyEvent AHandler) { FOnPeriodChanged = std::move(AHandler); }
    void SetOnParseDuration(std::function<void()> AHandler) { FOnParseDuration = std::move(AHandler); }
    void SetAllowNegativeDuration(bool AAllow) { FAllowNegativeDuration = AAllow; }

    /// The sort key of a duration in the list: whole minutes × 2, clamped to 32 bits.
    static qint32 DurationItemKey(const TDateTimeDuration &ADuration);
    /// The texts of the standard list, in order.
    static const QStringList &StandardDurations();

    TDurationComboBox *DurationBox() const { return cbDuration; }
    QLabel *HoursAndMinutesLabel() const { return liHoursAndMinutes; }
    TPeriodDateEdit *DurationDateEdit() const { return deDurationDate; }
    TPeriodDateEdit *BeginDateEdit() const { return deBeginDate; }
    TPeriodTimeEdit *BeginTimeEdit() const { return teBeginTime; }
    TPeriodDateEdit *EndDateEdit() const { return deEndDate; }
    TPeriodTimeEdit *EndTimeEdit() const { return teEndTime; }
    QRadioButton *DateOnlyButton() const { return rbtnDateOnly; }
    QRadioButton *DateAndTimeButton() const { return rbtnDateAndTime; }
    /// The Begin/End groups, enabled in date-and-time mode only, and the Date group.
    QWidget *BeginEndGroup() const { return lgBeginEndTime; }
    QWidget *DurationDateGroup() const { return lgDurationDate; }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void BuildControls();
    void DisableChangeEvents() { ++FDisableChangeEventsCount; }
    void EnableChangeEvents() { --FDisableChangeEventsCount; }
    bool ChangeEventsDisabled() const { return FDisableChangeEventsCount > 0; }
    /// Runs AWork with the change events disabled, enabling them again also on exceptions.
    void Gated(const std::function<void()> &AWork);
    void DoPeriodChanged();
    void UpdateControls();
    void CheckDateEdit(TPeriodDateEdit *AEdit);
    void ApplyBeginChange();
    void ApplyEndChange();
    /// A value-change handler of an edit; its errors go to the error box.
    void EditChanged(const std::function<void()> &AHandler);
    void RadioButtonClick();
    /// The parse of the box's text and its outcome in the read-out and the error state; false on a
    /// parser error.
    bool ParseDurationText(const QString &AText, TDateTimeDuration &ADuration);
    void ApplyDuration(const TDateTimeDuration &AParsed);
    bool AskUpdateBeginOrEnd();
    void DurationChanged();
    void ValidateDuration();
    void PostRefocus();
    /// Rewrites the text as its parsed duration and answers the first item at least as long.
    int DurationPopup();

    QLabel *liHoursAndMinutes;
    TDurationComboBox *cbDuration;
    QRadioButton *rbtnDateOnly;
    QRadioButton *rbtnDateAndTime;
    QWidget *lgDurationDate;
    QWidget *lgBeginEndTime;
    QLabel *lblBeginEndSeparator;
    QLabel *lblWorkTimeFor;
    TPeriodDateEdit *deDurationDate;
    TPeriodDateEdit *deBeginDate;
    TPeriodTimeEdit *teBeginTime;
    TPeriodDateEdit *deEndDate;
    TPeriodTimeEdit *teEndTime;

    TNotifyEvent FOnPeriodChanged;
    std::function<void()> FOnParseDuration;
    TDateTimePeriod FDuration;
    qint32 FDisableChangeEventsCount = 0;
    bool FAllowNegativeDuration = false;
    bool FParseDurationError = false;
    QString FParseDurationErrorText;
    /// Set after a failed parse refocused the box: leaving it validates the text again.
    bool FValidateOnLeave = false;
};

} // namespace bcv
