/*
 * Turns the recurrency codes -1..12 into texts, period lengths and forced start kinds through one
 * constant table, and decides which days of the month a recurrence may use. ToInt, FromInt,
 * AsString and GetPeriodDays reach the table through Info, which raises for a code outside the
 * range. The yes/no checks and the force date lookup compare the code themselves and give a plain
 * answer for a bad one. The day list is built by testing each candidate day with
 * IsDayOfMonthAllowed.
 */
#include "records/workflow/ClassWF_ProjectRecurrencyType.h"

#include "foundation/text/StdStringCutter.h"
#include "records/workflow/ClassWF_PeriodWeightType.h"
#include "sql/driver/ValueTexts.h"

#include <array>

namespace bcv {

namespace {

// One period is WeightCount units of WeightType: Quarterly is 3 months, Every 3rd week is 3 weeks.
struct TRecurrencyTypeInfo {
    const char *Text;
    const char *ShortText; ///< null: the display text
    TWF_PeriodWeightType WeightType;
    qint32 WeightCount;
    TWF_ProjectForceDateType ForceStartKind;
};

// Indexed by code + 2; -2 (invalid) has no texts and is rejected before its row is read.
constexpr std::array<TRecurrencyTypeInfo, 15> kRecurrencyTypes {{
    {"", nullptr, pwtDay, 0, fdtNone},
    {"Stopped", nullptr, pwtDay, 0, fdtNone},
    {"Non-recurrent", nullptr, pwtDay, 0, fdtNone},
    {"Weekly", nullptr, pwtWeek, 1, fdtDayOfWeek},
    {"Bi-weekly", nullptr, pwtWeek, 2, fdtDayOfWeek},
    {"Semi-monthly (on 15th and last day of the month)", nullptr, pwtWeek, 2, fdtDaysOffset},
    {"Monthly", nullptr, pwtMonth, 1, fdtDayOfMonth},
    {"Quarterly", nullptr, pwtMonth, 3, fdtDayOfMonth},
    {"Yearly", nullptr, pwtYear, 1, fdtMonthAndDay},
    {"Semi-yearly", nullptr, pwtMonth, 6, fdtNone},
    {"Every 3rd week", "Triweekly", pwtWeek, 3, fdtDayOfWeek},
    {"Every 4th week", "Four-weekly", pwtWeek, 4, fdtDayOfWeek},
    {"Custom schedule", "custom", pwtYear, 1, fdtCustomSchedule},
    {"Every 2 years", nullptr, pwtYear, 2, fdtMonthAndDay},
    {"Semi-monthly (on 1st and 15th day of the month)", nullptr, pwtWeek, 2, fdtDaysOffset},
}};

const QString kInvalidRecurrencyType = QStringLiteral("Invalid project recurrency type value: ");

// The shift by 2 puts code -1 in row 1 and code 12 in row 14, the last of the 15.
const TRecurrencyTypeInfo &Info(qint64 AValue)
{
    // The check must precede the indexing: operator[] does not test its index, and a sum below
    // zero would become a huge std::size_t.
    if (AValue < prtStopped || AValue > prtSemiMonthly1stAnd15th)
        RaiseInvalidEnumerationValue(kInvalidRecurrencyType, AValue);
    return kRecurrencyTypes[std::size_t(AValue + 2)];
}

} // namespace

qint32 TWF_ProjectRecurrencyTypeHelper::ToInt(TWF_ProjectRecurrencyType AValue)
{
    // Called for its range check alone; the row it returns is not used.
    Info(AValue);
    return AValue;
}

TWF_ProjectRecurrencyType TWF_ProjectRecurrencyTypeHelper::FromInt(qint64 AValue)
{
    // Checks the wide value before the cast, since narrowing to the qint8 enum could turn 260 into
    // 4, a valid code.
    Info(AValue);
    return TWF_ProjectRecurrencyType(AValue);
}

QString TWF_ProjectRecurrencyTypeHelper::AsString(TWF_ProjectRecurrencyType AValue, bool AShortFormat)
{
    const TRecurrencyTypeInfo &info = Info(AValue);
    return QString::fromUtf8(AShortFormat && info.ShortText ? info.ShortText : info.Text);
}

QString TWF_ProjectRecurrencyTypeHelper::AsDatedString(qint64 AValue, bool AShortFormat, TDateTime ADate)
{
    // The conversion runs first, so an invalid code raises even when there is no date to show.
    const QString text = AsString(FromInt(AValue), AShortFormat);
    if (ADate != 0 && AValue > 0)
        return QStringLiteral("dated as of ") + DateToYmdText(false, ADate) + QLatin1Char(' ') + text;
    return text;
}

void TWF_ProjectRecurrencyTypeHelper::FillStrings(TStringObjectList &AStrings)
{
    AStrings.clear();
    // The integer counter can step to 13 and end the loop; starting at 0 keeps "Stopped" out of
    // the list.
    for (qint64 code = prtNonRecurrent; code <= prtSemiMonthly1stAnd15th; ++code)
        AStrings.append({AsString(TWF_ProjectRecurrencyType(code), false), code});
}

bool TWF_ProjectRecurrencyTypeHelper::HasRegularPeriod(TWF_ProjectRecurrencyType AValue)
{
    // Compares only, so prtInvalid gives false here instead of raising.
    return AValue >= prtNonRecurrent && AValue <= prtSemiMonthly1stAnd15th && AValue != prtCustomSchedule;
}

bool TWF_ProjectRecurrencyTypeHelper::CanForceStartDate(TWF_ProjectRecurrencyType AValue)
{
    // These are the codes whose table row has a ForceStartKind other than fdtNone, less the custom
    // schedule; a change to a row's kind has to be matched here.
    return AValue >= prtWeekly && AValue <= prtSemiMonthly1stAnd15th && AValue != prtSemiYearly
        && AValue != prtCustomSchedule;
}

qint32 TWF_ProjectRecurrencyTypeHelper::GetPeriodDays(TWF_ProjectRecurrencyType AValue)
{
    const TRecurrencyTypeInfo &info = Info(AValue);
    // The length is nominal: both semi-monthly codes count as 2 weeks and a custom schedule as 1
    // year.
    return PeriodWeightToDays(info.WeightType, info.WeightCount);
}

TWF_ProjectForceDateType GetForceDateTypeForRecurrency(TWF_ProjectRecurrencyType ARecurrencyType)
{
    // Does not go through Info, because a bad code has to yield fdtNone rather than raise.
    if (ARecurrencyType < prtNonRecurrent || ARecurrencyType > prtSemiMonthly1stAnd15th)
        return fdtNone;
    return kRecurrencyTypes[std::size_t(ARecurrencyType + 2)].ForceStartKind;
}

TWF_ForceDateFields GetForceDateFieldsForRecurrency(TWF_ProjectRecurrencyType ARecurrencyType)
{
    return GetForceDateFields(GetForceDateTypeForRecurrency(ARecurrencyType));
}

bool IsDayOfMonthAllowed(const TPeriodDayOfMonth &ADayOfMonth, TWF_ProjectRecurrencyType ARecurrencyType)
{
    switch (ADayOfMonth.DayOfMonthType) {
    case domNone:
        return false;
    case domLastDay:
        return true;
    case domNumeric:
        // The two semi-monthly types fix their numeric days: for type 3, 15 passes and 1 fails,
        // while type 12 accepts both.
        if (ARecurrencyType == prtSemiMonthly15thAndLast)
            return ADayOfMonth.DayValue == 15;
        if (ARecurrencyType == prtSemiMonthly1stAnd15th)
            return ADayOfMonth.DayValue == 1 || ADayOfMonth.DayValue == 15;
        return true;
    }
    // Reached only when the day type matches no case; nothing is returned after it, so the call
    // has to throw.
    TPeriodDayOfMonth::RaiseInvalidDayOfMonthTypeException(ADayOfMonth.DayOfMonthType);
}

void FillDayOfMonthStrings(TStringObjectList &AStrings, TWF_ProjectRecurrencyType ARecurrencyType)
{
    // Filled apart from AStrings, so an exception on the way leaves the caller's list as it was.
    TStringObjectList items;
    // After 28 the value jumps to 31, the form of the last day, so 29 and 30 are not offered. Type
    // 3 yields 15 and 31, type 12 yields 1, 15 and 31.
    for (qint64 value = 1; value <= 31; value = value == 28 ? 31 : value + 1) {
        const TPeriodDayOfMonth day = TPeriodDayOfMonth::FromInt(value);
        if (IsDayOfMonthAllowed(day, ARecurrencyType))
            items.append({TStdStringCutter::ToSentenceCase(day.AsString(pmNone, false), true), value});
    }
    AStrings = std::move(items);
}

qint32 GetDefaultDayOfMonthValue(qint64 ARecurrencyType)
{
    if (ARecurrencyType < prtNonRecurrent || ARecurrencyType > prtSemiMonthly1stAnd15th)
        RaiseInvalidEnumerationValue(QStringLiteral("Invalid recurrency type: "), ARecurrencyType);
    // Type 3 needs its own default because IsDayOfMonthAllowed refuses day 1 for it.
    return ARecurrencyType == prtSemiMonthly15thAndLast ? 15 : 1;
}

} // namespace bcv
