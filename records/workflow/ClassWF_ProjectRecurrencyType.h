// How often a project recurs: the stored codes with their texts, period lengths and forced start kinds,
// and the days of month a recurrence may fall on.
#pragma once

#include "datacache/ClassPeriodDayOfMonth.h"
#include "datacache/StatusEnumeration.h"
#include "foundation/core/DateTime.h"
#include "records/workflow/ClassWF_ProjectForceDateType.h"

namespace bcv {

enum TWF_ProjectRecurrencyType : qint8 {
    prtInvalid = -2, ///< in memory only; never stored
    prtStopped = -1,
    prtNonRecurrent = 0,
    prtWeekly = 1,
    prtBiWeekly = 2,
    prtSemiMonthly15thAndLast = 3,
    prtMonthly = 4,
    prtQuarterly = 5,
    prtYearly = 6,
    prtSemiYearly = 7,
    prtEvery3rdWeek = 8,
    prtEvery4thWeek = 9,
    prtCustomSchedule = 10,
    prtEvery2Years = 11,
    prtSemiMonthly1stAnd15th = 12,
};

/// Pure; any thread. Values outside -1..12 (prtInvalid included) raise bcv::Exception "Invalid project
/// recurrency type value: " and the value, unless a method says otherwise.
struct TWF_ProjectRecurrencyTypeHelper {
    static qint32 ToInt(TWF_ProjectRecurrencyType AValue);
    static TWF_ProjectRecurrencyType FromInt(qint64 AValue);
    /// The display text; AShortFormat gives "Triweekly", "Four-weekly" and "custom" for 8, 9 and 10.
    static QString AsString(TWF_ProjectRecurrencyType AValue, bool AShortFormat);
    /// "dated as of YYYY-MM-DD <text>" for a recurrent code and a date; otherwise the text alone.
    static QString AsDatedString(qint64 AValue, bool AShortFormat, TDateTime ADate);
    /// Replaces the list by the long texts of 0..12 with their codes.
    static void FillStrings(TStringObjectList &AStrings);
    static bool IsRecurrent(TWF_ProjectRecurrencyType AValue) { return AValue > 0; }
    /// 0..9, 11 and 12: every period has the same length.
    static bool HasRegularPeriod(TWF_ProjectRecurrencyType AValue);
    /// 1..6, 8, 9, 11 and 12: the user may pin the start date.
    static bool CanForceStartDate(TWF_ProjectRecurrencyType AValue);
    /// The whole-day length of one period (0 for -1 and 0).
    static qint32 GetPeriodDays(TWF_ProjectRecurrencyType AValue);
};

/// The kind of the forced start date of a series; fdtNone for codes outside 0..12. Pure; any thread.
TWF_ProjectForceDateType GetForceDateTypeForRecurrency(TWF_ProjectRecurrencyType ARecurrencyType);
TWF_ForceDateFields GetForceDateFieldsForRecurrency(TWF_ProjectRecurrencyType ARecurrencyType);

/// Whether a series of the type may fall on the day of month: never for none; type 3 only the 15th,
/// type 12 the 1st and the 15th, others any day; the last day always. Raises the invalid-type error of
/// TPeriodDayOfMonth for an unknown day-of-month type.
bool IsDayOfMonthAllowed(const TPeriodDayOfMonth &ADayOfMonth, TWF_ProjectRecurrencyType ARecurrencyType);
/// Replaces the list by the allowed days 1..28 and the last day, "1st day of the month" … "Last day of
/// the month", each with its integer form (31 for the last day).
void FillDayOfMonthStrings(TStringObjectList &AStrings, TWF_ProjectRecurrencyType ARecurrencyType);
/// 15 for type 3, 1 for the other codes 0..12; others raise "Invalid recurrency type: " and the value.
qint32 GetDefaultDayOfMonthValue(qint64 ARecurrencyType);

} // namespace bcv
