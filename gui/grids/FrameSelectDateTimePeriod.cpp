/*
 * Edits a period as begin, end and duration, holding the result in FDuration, which the controls
 * merely display. A user edit passes through EditChanged, changes FDuration, is written back to
 * all controls by UpdateControls and is reported by DoPeriodChanged. Typed duration text takes a
 * slower path: each keystroke is parsed for the preview, and the period changes only on Enter, on
 * leaving the box or through CaptureDuration. Since writing to the controls raises the same
 * signals as typing, code that writes to them does so inside Gated, and the handlers return at
 * once while it is open.
 */
#include "gui/grids/FrameSelectDateTimePeriod.h"

#include "foundation/text/CommonRoutines.h"
#include "gui/VdcDlgMessageBox.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace bcv {

namespace {

constexpr double kMsecsPerDay = 86400000.0;
const QDate kMinimumDate(1970, 1, 1);
const QDate kMaximumDate(2999, 1, 1);
// The question box's images of the two sides.
constexpr int kImageBegin = 37;
constexpr int kImageEnd = 38;
constexpr int kDateEditWidth = 85;
constexpr int kTimeEditWidth = 65;

// Floor rather than truncation, so that together with TimePart a value splits into a whole day and
// a fraction from 0 up to below 1, for negative dates too: 45000.75 gives 45000 and 0.75 (18:00),
// -1.25 gives -2 and 0.75.
TDateTime DatePart(TDateTime AValue)
{
    return std::floor(AValue);
}

TDateTime TimePart(TDateTime AValue)
{
    return AValue - std::floor(AValue);
}

/// A label above a control, as one column.
QWidget *Captioned(QWidget *AParent, const QString &ACaption, QWidget *AControl)
{
    auto *group = new QWidget(AParent);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(ACaption, group));
    layout->addWidget(AControl);
    return group;
}

} // namespace

// ---- TDateTimePeriod ------------------------------------------------------------------------------

TDateTimePeriod TDateTimePeriod::Create(
    TDateTime ABeginDateTime, TDateTime AEndDateTime, TDateTimePeriodLeadingValue ALeadingValue, bool AHasDateValue)
{
    return {ABeginDateTime, AEndDateTime, dtmDateAndTime, AHasDateValue, ALeadingValue};
}

// FDateTimeMode is not compared: two periods that differ in nothing but their mode count as equal,
// and SetPeriod then does nothing.
bool TDateTimePeriod::IsEqual(const TDateTimePeriod &ASource) const
{
    return FBeginDateTime == ASource.FBeginDateTime && FEndDateTime == ASource.FEndDateTime
        && HasDateValue == ASource.HasDateValue && DefaultLeadingValue == ASource.DefaultLeadingValue;
}

qint64 TDateTimePeriod::LengthInMinutes() const
{
    // Whole milliseconds first, so that a length of exactly n minutes is not read as n − 1.
    const qint64 msecs = std::llround(std::fabs(GetLength()) * kMsecsPerDay);
    // Begun minutes are dropped and the sign is already gone: 90,000 ms, in either direction, give
    // 1.
    return msecs / 60000;
}

void TDateTimePeriod::SetDate(TDateTime ADate)
{
    // The length is read before the begin moves, so the end can follow. A period from 100.75 to
    // 101.25 set to day 200 becomes 200.75 to 201.25: same time of day, same length.
    const double length = GetLength();
    FBeginDateTime = DatePart(ADate) + TimePart(FBeginDateTime);
    FEndDateTime = FBeginDateTime + length;
}

void TDateTimePeriod::SetBeginDateTime(TDateTime AValue)
{
    // In date-only mode the period moves as a whole and keeps its length; in the other mode the
    // end stays and the length changes. Callers that want a fixed end therefore depend on the
    // mode.
    if (FDateTimeMode == dtmDateOnly) {
        const double length = GetLength();
        FBeginDateTime = AValue;
        FEndDateTime = AValue + length;
        return;
    }
    FBeginDateTime = AValue;
}

// ---- Edits ----------------------------------------------------------------------------------------

TPeriodDateEdit::TPeriodDateEdit(QWidget *AParent) : QDateEdit(AParent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setDateRange(kMinimumDate, kMaximumDate);
    setCalendarPopup(true);
    // FSetting separates the two sources of a date change: during Show the null flag is set by
    // code and must survive, while a change by the user means that there is a date now, so null
    // ends.
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (FSetting)
            return;
        FNull = false;
        emit ValueChanged();
    });
    Show(true, kMinimumDate);
}

// Sets flag and date together without a signal; callers emit ValueChanged themselves, once. The
// text is written explicitly because it depends on the null flag as well: going from a date to
// null keeps the date, yet the text must become empty.
void TPeriodDateEdit::Show(bool ANull, const QDate &ADate)
{
    FSetting = true;
    FNull = ANull;
    setDate(ADate);
    lineEdit()->setText(textFromDateTime(dateTime()));
    FSetting = false;
}

void TPeriodDateEdit::SetNull()
{
    Show(true, date());
    emit ValueChanged();
}

TDateTime TPeriodDateEdit::Value() const
{
    return FNull ? kNullEditDate : QDateToDateTime(date());
}

void TPeriodDateEdit::SetValue(TDateTime AValue)
{
    // Null, an invalid date and a date outside the range all show as an empty edit. The range test
    // comes first because QDateEdit would otherwise move the date to the nearest limit and show a
    // day nobody gave. The previous date stays underneath.
    const QDate value = AValue == kNullEditDate ? QDate() : DateTimeToQDate(AValue);
    if (!value.isValid() || value < kMinimumDate || value > kMaximumDate)
        Show(true, date());
    else
        Show(false, value);
    emit ValueChanged();
}

QString TPeriodDateEdit::textFromDateTime(const QDateTime &ADateTime) const
{
    return FNull ? QString() : QDateEdit::textFromDateTime(ADateTime);
}

TPeriodTimeEdit::TPeriodTimeEdit(QWidget *AParent) : QTimeEdit(AParent)
{
    setDisplayFormat(QStringLiteral("HH:mm"));
    setWrapping(true);
    connect(this, &QTimeEdit::timeChanged, this, [this] {
        if (FSetting)
            return;
        FNull = false;
        emit ValueChanged();
    });
    Show(true, QTime(0, 0));
}

void TPeriodTimeEdit::Show(bool ANull, const QTime &ATime)
{
    FSetting = true;
    FNull = ANull;
    setTime(ATime);
    lineEdit()->setText(textFromDateTime(dateTime()));
    FSetting = false;
}

void TPeriodTimeEdit::SetNull()
{
    Show(true, time());
    emit ValueChanged();
}

TDateTime TPeriodTimeEdit::Value() const
{
    // A null time counts as midnight, unlike a null date, which gives kNullEditDate. Date and time
    // can therefore be added without a test: no time means the start of the day.
    return FNull ? 0 : time().msecsSinceStartOfDay() / kMsecsPerDay;
}

void TPeriodTimeEdit::SetValue(TDateTime ATimeOfDay)
{
    // Rounding can reach a full day: 0.999999999999 gives 86,400,000 ms, which is no valid time,
    // and the remainder turns it into 0, so 00:00. An ordinary 0.75 gives 64,800,000 ms, so 18:00.
    // A value of 0 is shown as 00:00; only SetNull empties the edit.
    const int msecs = int(std::llround(TimePart(ATimeOfDay) * kMsecsPerDay)) % int(kMsecsPerDay);
    Show(false, QTime::fromMSecsSinceStartOfDay(msecs));
    emit ValueChanged();
}

QString TPeriodTimeEdit::textFromDateTime(const QDateTime &ADateTime) const
{
    return FNull ? QString() : QTimeEdit::textFromDateTime(ADateTime);
}

void TPeriodTimeEdit::stepBy(int ASteps)
{
    // Null ends before the step, since textFromDateTime gives an empty text as long as it is set,
    // and the step needs the hour and minute sections.
    FNull = false;
    QTimeEdit::stepBy(ASteps);
}

TDurationComboBox::TDurationComboBox(QWidget *AParent) : QComboBox(AParent) { }

void TDurationComboBox::showPopup()
{
    // The callback runs before the list opens because it may rewrite the edit text. Its row is
    // only highlighted in the open list, not made the current item, so closing the list without a
    // choice leaves the text alone; a negative row highlights nothing.
    const int row = OnPopup ? OnPopup() : -1;
    QComboBox::showPopup();
    if (row >= 0)
        view()->setCurrentIndex(model()->index(row, 0));
}

// ---- The frame ------------------------------------------------------------------------------------

const QStringList &TfraSelectDateTimePeriod::StandardDurations()
{
    // Keep the list ascending: DurationPopup takes the first row that is not shorter than the
    // typed duration. Each text must also be readable by ParseDuration, which gives the row its
    // key, and UpdateControls looks for its own duration text among these rows.
    static const QStringList durations {QStringLiteral("0 minutes"), QStringLiteral("5 minutes"),
        QStringLiteral("10 minutes"), QStringLiteral("15 minutes"), QStringLiteral("20 minutes"),
        QStringLiteral("30 minutes"), QStringLiteral("1 hour"), QStringLiteral("2 hours"), QStringLiteral("3 hours"),
        QStringLiteral("4 hours"), QStringLiteral("5 hours"), QStringLiteral("6 hours"), QStringLiteral("7 hours"),
        QStringLiteral("8 hours"), QStringLiteral("9 hours"), QStringLiteral("10 hours"), QStringLiteral("11 hours"),
        QStringLiteral("12 hours"), QStringLiteral("18 hours"), QStringLiteral("1 day"), QStringLiteral("2 days"),
        QStringLiteral("3 days"), QStringLiteral("4 days"), QStringLiteral("1 week"), QStringLiteral("2 weeks")};
    return durations;
}

qint32 TfraSelectDateTimePeriod::DurationItemKey(const TDateTimeDuration &ADuration)
{
    // An integer that grows with the length, two per minute: 5 minutes give 10, 1 hour gives 120.
    // Lengths beyond the 32-bit range stop at its limits instead of wrapping round, which would
    // break the order of the keys.
    const qint64 key = TotalSeconds(ADuration) / 60 * 2;
    return qint32(std::clamp<qint64>(key, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

TfraSelectDateTimePeriod::TfraSelectDateTimePeriod(QWidget *AOwner) : TfraBase(AOwner)
{
    // Events stay off until the controls, the list and the connections exist; the mode is set
    // after that, because its toggled signal has to reach RadioButtonClick for the first display.
    FDisableChangeEventsCount = 1;
    BuildControls();
    for (const QString &text : StandardDurations()) {
        TDateTimeDuration duration;
        try {
            duration = ParseDuration(text);
        } catch (const EDateTimeDurationError &) {
            duration.Clear();
        }
        cbDuration->addItem(text, DurationItemKey(duration));
    }
    // Connects either kind of edit through EditChanged, so that each handler below gets the gate
    // test and the error message. The handlers check the date before they touch FDuration; a
    // refused date leaves the period as it was.
    const auto onEdit = [this](auto *AEdit, std::function<void()> AHandler) {
        connect(AEdit, &std::remove_pointer_t<decltype(AEdit)>::ValueChanged, this,
            [this, AHandler] { EditChanged(AHandler); });
    };
    onEdit(deDurationDate, [this] {
        CheckDateEdit(deDurationDate);
        FDuration.SetDate(deDurationDate->Value());
        DoPeriodChanged();
    });
    onEdit(deBeginDate, [this] {
        CheckDateEdit(deBeginDate);
        ApplyBeginChange();
    });
    onEdit(teBeginTime, [this] { ApplyBeginChange(); });
    onEdit(deEndDate, [this] {
        CheckDateEdit(deEndDate);
        ApplyEndChange();
    });
    onEdit(teEndTime, [this] { ApplyEndChange(); });
    connect(cbDuration, &QComboBox::editTextChanged, this, [this] { DurationChanged(); });
    connect(cbDuration->lineEdit(), &QLineEdit::returnPressed, this, [this] { ValidateDuration(); });
    cbDuration->installEventFilter(this);
    cbDuration->OnPopup = [this] { return DurationPopup(); };
    // Switching toggles both buttons, one off and one on. Just the one that is switched on acts,
    // so the mode change is handled and reported once.
    connect(rbtnDateOnly, &QRadioButton::toggled, this, [this](bool AChecked) {
        if (AChecked)
            RadioButtonClick();
    });
    connect(rbtnDateAndTime, &QRadioButton::toggled, this, [this](bool AChecked) {
        if (AChecked)
            RadioButtonClick();
    });
    FDisableChangeEventsCount = 0;
    SetDateTimeMode(dtmDateAndTime, false);
    FParseDurationError = false;
    FParseDurationErrorText.clear();
}

void TfraSelectDateTimePeriod::BuildControls()
{
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    auto *lgDuration = new QWidget(this);
    auto *durationLayout = new QGridLayout(lgDuration);
    durationLayout->setContentsMargins(0, 0, 0, 0);
    durationLayout->setVerticalSpacing(2);
    durationLayout->addWidget(new QLabel(QStringLiteral("Duration:"), lgDuration), 0, 0);
    liHoursAndMinutes = new QLabel(QStringLiteral("??:??"), lgDuration);
    liHoursAndMinutes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    durationLayout->addWidget(liHoursAndMinutes, 0, 1);
    cbDuration = new TDurationComboBox(lgDuration);
    cbDuration->setObjectName(QStringLiteral("cbDuration"));
    cbDuration->setEditable(true);
    // Typed text must not become a row: it would have no key and would break the ascending order.
    // The completer is removed so that a partly typed duration is not replaced by a longer
    // standard one.
    cbDuration->setInsertPolicy(QComboBox::NoInsert);
    cbDuration->setCompleter(nullptr);
    cbDuration->setFixedWidth(205);
    durationLayout->addWidget(cbDuration, 1, 0, 1, 2);
    root->addWidget(lgDuration);

    rbtnDateOnly = new QRadioButton(QStringLiteral("Date only"), this);
    lblWorkTimeFor = new QLabel(QStringLiteral("work time for:"), this);
    auto *lgDateOnly = new QWidget(this);
    auto *dateOnlyLayout = new QVBoxLayout(lgDateOnly);
    dateOnlyLayout->setContentsMargins(0, 0, 0, 0);
    dateOnlyLayout->setSpacing(2);
    dateOnlyLayout->addWidget(lblWorkTimeFor);
    dateOnlyLayout->addWidget(rbtnDateOnly);
    root->addWidget(lgDateOnly);

    deDurationDate = new TPeriodDateEdit(this);
    deDurationDate->setObjectName(QStringLiteral("deDurationDate"));
    lgDurationDate = Captioned(this, QStringLiteral("Date:"), deDurationDate);
    root->addWidget(lgDurationDate);

    rbtnDateAndTime = new QRadioButton(QStringLiteral("Date and time"), this);
    // The two buttons sit in different groups of the layout: one exclusive set all the same.
    auto *modes = new QButtonGroup(this);
    modes->addButton(rbtnDateOnly);
    modes->addButton(rbtnDateAndTime);
    root->addWidget(rbtnDateAndTime, 0, Qt::AlignBottom);

    lgBeginEndTime = new QWidget(this);
    auto *beginEnd = new QHBoxLayout(lgBeginEndTime);
    beginEnd->setContentsMargins(0, 0, 0, 0);
    deBeginDate = new TPeriodDateEdit(lgBeginEndTime);
    deBeginDate->setObjectName(QStringLiteral("deBeginDate"));
    teBeginTime = new TPeriodTimeEdit(lgBeginEndTime);
    teBeginTime->setObjectName(QStringLiteral("teBeginTime"));
    deEndDate = new TPeriodDateEdit(lgBeginEndTime);
    deEndDate->setObjectName(QStringLiteral("deEndDate"));
    teEndTime = new TPeriodTimeEdit(lgBeginEndTime);
    teEndTime->setObjectName(QStringLiteral("teEndTime"));
    lblBeginEndSeparator = new QLabel(QStringLiteral("\u2014"), lgBeginEndTime);
    beginEnd->addWidget(Captioned(lgBeginEndTime, QStringLiteral("Begin Date:"), deBeginDate));
    beginEnd->addWidget(Captioned(lgBeginEndTime, QStringLiteral("Begin Time:"), teBeginTime));
    beginEnd->addWidget(lblBeginEndSeparator, 0, Qt::AlignBottom);
    beginEnd->addWidget(Captioned(lgBeginEndTime, QStringLiteral("End Date:"), deEndDate));
    beginEnd->addWidget(Captioned(lgBeginEndTime, QStringLiteral("End Time:"), teEndTime));
    root->addWidget(lgBeginEndTime);
    root->addStretch();
    UpdateControlSizes(true, 0);
}

void TfraSelectDateTimePeriod::Gated(const std::function<void()> &AWork)
{
    // Blocks can be nested, as when ApplyBeginChange runs UpdateControls inside its own. Events
    // are enabled again on failure too; otherwise the frame would ignore the user from then on.
    DisableChangeEvents();
    try {
        AWork();
    } catch (...) {
        EnableChangeEvents();
        throw;
    }
    EnableChangeEvents();
}

void TfraSelectDateTimePeriod::DoPeriodChanged()
{
    if (FOnPeriodChanged)
        FOnPeriodChanged(this);
}

void TfraSelectDateTimePeriod::UpdateControls()
{
    // Display only: FDuration is read here, not changed. In date-only mode the begin and end edits
    // are emptied, but their values remain in FDuration and appear again when the mode is switched
    // back.
    Gated([this] {
        const TDateTime begin = FDuration.FBeginDateTime;
        const TDateTime end = FDuration.FEndDateTime;
        if (GetDateTimeMode() == dtmDateAndTime) {
            deDurationDate->SetNull();
            const auto show = [](TPeriodDateEdit *ADate, TPeriodTimeEdit *ATime, TDateTime AValue) {
                // 0 stands for no value and empties both edits, so a missing begin or end does not
                // appear as a date with 00:00.
                if (AValue != 0) {
                    ADate->SetValue(DatePart(AValue));
                    ATime->SetValue(TimePart(AValue));
                } else {
                    ADate->SetNull();
                    ATime->SetNull();
                }
            };
            show(deBeginDate, teBeginTime, begin);
            show(deEndDate, teEndTime, end);
        } else {
            deDurationDate->SetValue(DatePart(begin));
            deBeginDate->SetNull();
            teBeginTime->SetNull();
            deEndDate->SetNull();
            teEndTime->SetNull();
        }
        const TDateTimeDuration duration = DurationBetween(end, begin);
        const QString text = DateTimeDurationToText(duration, true, 2);
        // The match ignores case. A standard duration makes its row current and shows that row's
        // spelling; any other length, such as 45 minutes, is shown as free text. The edit text is
        // written in both cases, replacing whatever the user had typed.
        const int item = cbDuration->findText(text, Qt::MatchFixedString);
        if (item >= 0)
            cbDuration->setCurrentIndex(item);
        cbDuration->setEditText(item >= 0 ? cbDuration->itemText(item) : text);
        liHoursAndMinutes->setText(FormatDurationHoursMinutes(duration, begin));
    });
}

void TfraSelectDateTimePeriod::EditChanged(const std::function<void()> &AHandler)
{
    // Changes made by code end here. An Exception from the handler is shown to the user, as there
    // is no caller behind a signal who could deal with it.
    if (ChangeEventsDisabled())
        return;
    try {
        AHandler();
    } catch (const Exception &e) {
        ShowErrorMessage(e.Message());
    }
}

void TfraSelectDateTimePeriod::CheckDateEdit(TPeriodDateEdit *AEdit)
{
    if (AEdit->IsNull() || AEdit->Value() < QDateToDateTime(kMinimumDate)) {
        AEdit->setFocus();
        throw EDateTimeException(QStringLiteral("You have entered an invalid date"));
    }
}

void TfraSelectDateTimePeriod::ApplyBeginChange()
{
    // If the begin passes the end, the end is pulled along unless negative durations are allowed:
    // with an end at 09:00, a begin of 10:00 gives 10:00 to 10:00. The owner's handler runs while
    // the gate is still closed, after the controls show the new period.
    Gated([this] {
        FDuration.SetBeginDateTime(DatePart(deBeginDate->Value()) + teBeginTime->Value());
        if (!FAllowNegativeDuration)
            FDuration.FEndDateTime = qMax(FDuration.FEndDateTime, FDuration.FBeginDateTime);
        UpdateControls();
        DoPeriodChanged();
    });
}

void TfraSelectDateTimePeriod::ApplyEndChange()
{
    Gated([this] {
        // Without dates of its own the period takes the end day from the times: 08:00 to 17:00
        // ends on the begin day, 22:00 to 06:00 on the next. Equal times also end on the next day,
        // a length of 24 hours.
        if (!FDuration.HasDateValue) {
            const TDateTime beginDate = DatePart(deBeginDate->Value());
            deEndDate->SetValue(teEndTime->Value() > teBeginTime->Value() ? beginDate : beginDate + 1);
        }
        FDuration.SetEndDateTime(DatePart(deEndDate->Value()) + teEndTime->Value());
        // The counterpart of the begin change: here the edited end wins and a later begin is moved
        // back to it.
        if (!FAllowNegativeDuration)
            FDuration.SetBeginDateTime(qMin(FDuration.FBeginDateTime, FDuration.FEndDateTime));
        UpdateControls();
        DoPeriodChanged();
    });
}

void TfraSelectDateTimePeriod::RadioButtonClick()
{
    // The mode goes into FDuration first, because its SetBeginDateTime behaves differently in each
    // mode. Begin and end themselves are left as they are.
    FDuration.FDateTimeMode = GetDateTimeMode();
    lgBeginEndTime->setEnabled(FDuration.FDateTimeMode == dtmDateAndTime);
    lgDurationDate->setEnabled(FDuration.FDateTimeMode == dtmDateOnly);
    UpdateControls();
    DoPeriodChanged();
}

TDateTimeMode TfraSelectDateTimePeriod::GetDateTimeMode() const
{
    return rbtnDateAndTime->isChecked() ? dtmDateAndTime : dtmDateOnly;
}

void TfraSelectDateTimePeriod::SetDateTimeMode(TDateTimeMode AMode, bool AFireEvents)
{
    // Checking the button runs RadioButtonClick at once, which reports the change. To keep that
    // quiet, the owner's handler is taken out for the duration of the call and put back on failure
    // too. If the mode is already set, no signal comes and nothing happens.
    TNotifyEvent saved;
    if (!AFireEvents)
        std::swap(saved, FOnPeriodChanged);
    const auto restore = [&] {
        if (!AFireEvents)
            FOnPeriodChanged = std::move(saved);
    };
    try {
        (AMode == dtmDateAndTime ? rbtnDateAndTime : rbtnDateOnly)->setChecked(true);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TfraSelectDateTimePeriod::SetPeriod(const TDateTimePeriod &AValue)
{
    if (FDuration.IsEqual(AValue))
        return;
    FDuration = AValue;
    // Begin before end: for a period in date-only mode, rounding the begin carries the end along,
    // and the end is then rounded from its new place.
    FDuration.SetBeginDateTime(RoundDateTime(2, false, FDuration.FBeginDateTime));
    FDuration.SetEndDateTime(RoundDateTime(2, false, FDuration.FEndDateTime));
    UpdateControls();
    DoPeriodChanged();
}

void TfraSelectDateTimePeriod::SetPeriod(TDateTime AStartDateTime, TDateTime AEndDateTime)
{
    // HasDateValue is true here, so a later change of the end time keeps the date in the end edit
    // instead of deriving it from the begin.
    SetPeriod(TDateTimePeriod::Create(AStartDateTime, AEndDateTime, dlvEnd, true));
}

void TfraSelectDateTimePeriod::GetDuration(TDateTime &AStartDateTime, TDateTime &AEndDateTime) const
{
    // The null date plus a time of day, whichever way the time was added to the negative date.
    const auto value = [](TDateTime AValue) { return std::fabs(AValue - kNullEditDate) < 1 ? 0 : AValue; };
    AStartDateTime = value(FDuration.FBeginDateTime);
    AEndDateTime = value(FDuration.FEndDateTime);
}

// ---- The duration text ----------------------------------------------------------------------------

bool TfraSelectDateTimePeriod::ParseDurationText(const QString &AText, TDateTimeDuration &ADuration)
{
    // Parses and previews without touching the period. The error state is set before
    // FOnParseDuration runs, on success as on failure, so the owner can read it there. On failure
    // ADuration keeps its former value.
    try {
        ADuration = ParseDuration(AText);
    } catch (const EDateTimeDurationError &e) {
        liHoursAndMinutes->setText(QStringLiteral("??:??"));
        FParseDurationError = true;
        FParseDurationErrorText = QStringLiteral("Error in duration string: ") + e.Message();
        if (FOnParseDuration)
            FOnParseDuration();
        return false;
    }
    liHoursAndMinutes->setText(FormatDurationHoursMinutes(ADuration, FDuration.FBeginDateTime));
    FParseDurationError = false;
    FParseDurationErrorText.clear();
    if (FOnParseDuration)
        FOnParseDuration();
    return true;
}

void TfraSelectDateTimePeriod::DurationChanged()
{
    if (ChangeEventsDisabled())
        return;
    // Typing only marks the text as unconfirmed. The owner is notified on every keystroke, also
    // for text that cannot be parsed, while begin and end still hold the old period.
    FValidateOnLeave = true;
    TDateTimeDuration parsed;
    ParseDurationText(cbDuration->currentText(), parsed);
    DoPeriodChanged();
}

void TfraSelectDateTimePeriod::ApplyDuration(const TDateTimeDuration &AParsed)
{
    // The same length asks nothing. Otherwise one side has to give way: 08:00 to 10:00 with 3
    // hours becomes 07:00 to 10:00 when the begin moves, 08:00 to 11:00 when the end does. In
    // date-only mode the end moves without a question.
    if (TotalSeconds(AParsed) == TotalSeconds(DurationBetween(FDuration.FEndDateTime, FDuration.FBeginDateTime)))
        return;
    const bool moveBegin = GetDateTimeMode() == dtmDateAndTime && AskUpdateBeginOrEnd();
    if (moveBegin)
        FDuration.SetBeginDateTime(SubtractDuration(AParsed, FDuration.FEndDateTime));
    else
        FDuration.SetEndDateTime(AddDuration(AParsed, FDuration.FBeginDateTime));
}

bool TfraSelectDateTimePeriod::AskUpdateBeginOrEnd()
{
    const QString what = FDuration.HasDateValue ? QStringLiteral("date & time") : QStringLiteral("time");
    // The doubled ampersand is for the buttons, where a single one would mark a shortcut key; the
    // message text takes the plain form.
    const QString button = FDuration.HasDateValue ? QStringLiteral("date && time") : QStringLiteral("time");
    return ShowTwoButtonQuestion(QString(),
               QStringLiteral("Do you want to update Begin or End ") + what + QStringLiteral(" with the new duration?"),
               QStringLiteral("Begin ") + button, QStringLiteral("Update Begin ") + button,
               QStringLiteral("End ") + button, QStringLiteral("Update End ") + button, kImageBegin, kImageEnd)
        == mrYes;
}

void TfraSelectDateTimePeriod::ValidateDuration()
{
    if (ChangeEventsDisabled())
        return;
    // Cleared before anything else, so that the focus lost to the question box does not start a
    // second validation. Text that cannot be parsed sends the focus back, and PostRefocus sets the
    // mark again.
    FValidateOnLeave = false;
    TDateTimeDuration parsed;
    if (!ParseDurationText(cbDuration->currentText(), parsed)) {
        PostRefocus();
        return;
    }
    // A text that means the current length is left as typed, without a question or a redraw.
    if (TotalSeconds(parsed) == TotalSeconds(DurationBetween(FDuration.FEndDateTime, FDuration.FBeginDateTime)))
        return;
    Gated([this, parsed] {
        ApplyDuration(parsed);
        UpdateControls();
    });
}

void TfraSelectDateTimePeriod::CaptureDuration()
{
    // Unlike ValidateDuration, this also works while events are disabled, and it neither redraws
    // the controls nor clears FValidateOnLeave.
    TDateTimeDuration parsed;
    if (!ParseDurationText(cbDuration->currentText(), parsed)) {
        PostRefocus();
        return;
    }
    ApplyDuration(parsed);
}

void TfraSelectDateTimePeriod::PostRefocus()
{
    // After the box's own validation has returned: focus it again, and leaving it validates again.
    QMetaObject::invokeMethod(
        this,
        [this] {
            cbDuration->setFocus();
            // The focus may be refused, for instance while the box is disabled. No focus loss
            // would follow then, so the mark is left alone.
            if (cbDuration->hasFocus())
                FValidateOnLeave = true;
        },
        Qt::QueuedConnection);
}

int TfraSelectDateTimePeriod::DurationPopup()
{
    TDateTimeDuration duration;
    try {
        duration = ParseDuration(cbDuration->currentText());
    } catch (const EDateTimeDurationError &) {
        duration.Clear();
    }
    // The typed text is replaced by its standard wording inside the gate, so DurationChanged does
    // not see it. The mark for validation on leaving is therefore set here, unless the two differ
    // in case alone.
    const QString typed = cbDuration->currentText();
    const QString text = DateTimeDurationToText(duration, true, 2);
    Gated([this, &text] { cbDuration->setEditText(text); });
    if (text.compare(typed, Qt::CaseInsensitive) != 0)
        FValidateOnLeave = true;
    QMetaObject::invokeMethod(
        cbDuration->lineEdit(), [edit = cbDuration->lineEdit()] { edit->setCursorPosition(edit->text().size()); },
        Qt::QueuedConnection);
    // Picks the first row at least as long as the typed duration: 45 minutes have key 90, which
    // passes 30 minutes (60) and stops at 1 hour (120). Anything above 2 weeks gets the last row.
    const qint32 key = DurationItemKey(duration);
    for (int i = 0; i < cbDuration->count(); ++i)
        if (cbDuration->itemData(i).toInt() >= key)
            return i;
    return cbDuration->count() - 1;
}

bool TfraSelectDateTimePeriod::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Opening the drop-down list also takes the focus but is not leaving, hence the test of the
    // reason. The event is passed on in every case; this filter only watches it.
    if (AWatched == cbDuration && AEvent->type() == QEvent::FocusOut
        && static_cast<QFocusEvent *>(AEvent)->reason() != Qt::PopupFocusReason && FValidateOnLeave)
        ValidateDuration();
    return TfraBase::eventFilter(AWatched, AEvent);
}

// ---- Appearance -----------------------------------------------------------------------------------

void TfraSelectDateTimePeriod::SetControlsEnabled(bool AEnabled)
{
    // Acts on the controls, not on the groups around them. An edit in a group that
    // RadioButtonClick has disabled stays disabled in Qt even when it is enabled here.
    for (QWidget *control : std::initializer_list<QWidget *> {rbtnDateOnly, rbtnDateAndTime, cbDuration, deDurationDate,
             deBeginDate, deEndDate, teBeginTime, teEndTime, lblBeginEndSeparator})
        control->setEnabled(AEnabled);
}

void TfraSelectDateTimePeriod::UpdateControlSizes(bool AScaleBy, double ARatio)
{
    // The ratio counts only when AScaleBy is false and the ratio is not 0; otherwise the base
    // widths apply. With 1.5, a date edit goes from 85 to 128 and a time edit from 65 to 98. Sizes
    // start from the base each time, so repeated calls do not add up.
    const auto width
        = [AScaleBy, ARatio](int ABase) { return AScaleBy || ARatio == 0 ? ABase : int(std::lround(ABase * ARatio)); };
    for (TPeriodDateEdit *edit : {deDurationDate, deBeginDate, deEndDate})
        edit->setFixedWidth(width(kDateEditWidth));
    for (TPeriodTimeEdit *edit : {teBeginTime, teEndTime})
        edit->setFixedWidth(width(kTimeEditWidth));
    for (QRadioButton *button : {rbtnDateOnly, rbtnDateAndTime}) {
        int check = button->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button);
        if (!AScaleBy && ARatio != 0)
            check = int(std::lround(check * ARatio));
        // The text width comes from the current font and is not multiplied; twice the indicator
        // width leaves room for the circle and the gap beside it.
        button->setFixedWidth(2 * check + QFontMetrics(button->font()).horizontalAdvance(button->text()));
    }
    // Heights follow the date edits, so that each button lines up with the edit next to it.
    rbtnDateOnly->setFixedHeight(deDurationDate->sizeHint().height());
    rbtnDateAndTime->setFixedHeight(deBeginDate->sizeHint().height());
    lblWorkTimeFor->setFixedHeight(deDurationDate->sizeHint().height());
}

} // namespace bcv
