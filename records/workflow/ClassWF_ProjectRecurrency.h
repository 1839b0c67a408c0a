// The schedule of a recurrent project or project template as value records: the recurrence with its
// forced start date, the automatic deadline with its custom date and custom period, and the reporting
// period, with every date calculation and text made from them. Pure values: any thread, copied freely.
//
// Dates are TDateTime day counts; 0 means no date. The start-date searches drop the time part; the other
// calculations keep it unless a step says otherwise. A direction is 0 (backward, earlier dates) or 1
// (forward).
#pragma once

#include "datacache/ClassPeriodDayOfMonth.h"
#include "datacache/ClassPeriodDayOfWeek.h"
#include "datacache/ClassPeriodDaysOffset.h"
#include "datacache/ClassPeriodInstance.h"
#include "foundation/core/Variant.h"
#include "records/workflow/ClassWF_ProjectDeadlineType.h"
#include "records/workflow/ClassWF_ProjectPeriodType.h"
#include "records/workflow/ClassWF_RecurrencyCopyRules.h"
#include "records/workflow/ClassWeekendTransferDirection.h"

namespace bcv {

inline constexpr quint8 kSearchBackward = 0;
inline constexpr quint8 kSearchForward = 1;

/// How the period instance of a project is chosen.
struct TWF_ProjectPeriod {
    TWF_ProjectPeriodType PeriodType = pptCustomValue;
    qint32 IncrementValue = 0; ///< pptRelative: periods from the start date (0 current, -1 previous)

    /// Relative to the previous period for a recurrent type, else a custom value.
    void Init(TWF_ProjectRecurrencyType ARecurrencyType);
    /// "custom value", "2 periods in the future", "current period when the project was started", "1
    /// period in the past". Raises "Invalid project period type value: " for an unknown type.
    QString AsString() const;
    bool operator==(const TWF_ProjectPeriod &) const = default;
};

/// A calendar constraint; only the fields its kind uses take part.
struct TWF_ProjectForceDate {
    TWF_ProjectForceDateType ForceDateType = fdtNone;
    TPeriodDayOfMonth DayOfMonth;
    TPeriodDayOfWeek DayOfWeek = pdwNone;
    TPeriodMonth MonthOfYear = pmNone;
    TPeriodMonthOfQuarter MonthOfQuarter = pmqNone;
    TPeriodDaysOffset DaysOffset = 0; ///< -15..15; pdoNone counts as no shift

    void Clear() { *this = TWF_ProjectForceDate(); }
    void InitForRecurrencyType(TWF_ProjectRecurrencyType ARecurrencyType);
    void InitForDeadlineType(qint64 ADeadlineType, TWF_ProjectRecurrencyType ARecurrencyType);
    /// Set the kind only, keeping the other fields.
    void SetTypeForRecurrencyType(TWF_ProjectRecurrencyType ARecurrencyType);
    void SetTypeForDeadlineType(qint64 ADeadlineType, TWF_ProjectRecurrencyType ARecurrencyType);
    void Assign(const TWF_ProjectForceDate &ASource) { *this = ASource; }

    TWF_ForceDateFields GetFields() const { return GetForceDateFields(ForceDateType); }
    bool UsesDayOfMonth() const { return GetFields() & fdfDayOfMonth; }
    bool UsesDayOfWeek() const { return GetFields() & fdfDayOfWeek; }
    bool UsesMonth() const { return GetFields() & fdfMonthOfYear; }
    bool UsesMonthOfQuarter() const { return GetFields() & fdfMonthOfQuarter; }
    bool UsesDaysOffset() const { return GetFields() & fdfDaysOffset; }
    /// The days offset as a shift in days (pdoNone: 0).
    int OffsetDays() const { return DaysOffset == pdoNone ? 0 : DaysOffset; }

    /// Whether the constraint is complete enough to use. Raises "Invalid project force date type in
    /// TProjectForceDate.IsDefined: " and the kind's ordinal for an unknown kind.
    bool IsDefined() const;
    /// Equal kinds and equal used fields.
    bool IsEqual(const TWF_ProjectForceDate &AOther) const;
    /// "Monday", "5th of January" ("January 5th" short), "custom schedule", "3 days before the start
    /// date" … Raises "Invalid project force date type in TProjectForceDate.AsString: " and the ordinal.
    QString AsString(bool AShortFormat) const;
    /// "on Monday", "on the 5th day of the month", "on a custom schedule", "2 days after the 15th and last
    /// of the month" … Raises "Invalid project force date type in
    /// TProjectForceDate.AsStringWithOnPreposition: " and the ordinal for a kind above 6.
    QString AsStringWithOnPreposition(TWF_ProjectRecurrencyType ARecurrencyType) const;

    /// Whether the date satisfies the constraint (a zero date never does).
    bool IsDateMatching(TWF_ProjectRecurrencyType ARecurrencyType, TDateTime ADate) const;
    /// The nearest date in the direction that satisfies the constraint, from the day after (before)
    /// the date, or from the date itself with AInclude; today for a zero date. AQuarterRelative counts
    /// the month of quarter from the date's own month.
    TDateTime GetNextDate(TWF_ProjectRecurrencyType ARecurrencyType, quint8 ADirection, bool AQuarterRelative,
        bool AInclude, TDateTime ADate) const;
    /// The nearest start date of a series of the type in the direction (this is its forced start date).
    TDateTime GetNearbyStartDate(
        TWF_ProjectRecurrencyType ARecurrencyType, quint8 ADirection, bool AInclude, TDateTime ADate) const;
};

/// A deadline counted from the project start date.
struct TWF_CustomDeadlinePeriod {
    qint32 Months = 0;
    qint32 Weeks = 0;
    qint32 Days = 0;

    void Init() { *this = TWF_CustomDeadlinePeriod(); }
    /// The date plus the months (a month end stays a month end), then the weeks and days.
    TDateTime CalcDate(TDateTime ADate) const;
    /// "project start date", or "1 month 2 weeks after project start date".
    QString AsString() const;
    bool operator==(const TWF_CustomDeadlinePeriod &) const = default;
};

/// The automatic deadline of each project of a series.
struct TWF_ProjectDeadline {
    TWF_ProjectDeadlineType FDeadlineType = pdtNoDeadline;
    TWF_ProjectForceDate ForceDate;
    TWF_CustomDeadlinePeriod CustomDeadlinePeriod;
    TWeekendTransferDirection MoveToBusinessDate = tddNone;

    void Init(TWF_ProjectRecurrencyType ARecurrencyType);
    /// Sets the type and the kind of the custom date it implies, keeping the date's other fields.
    void SetDeadlineType(qint64 ADeadlineType, TWF_ProjectRecurrencyType ARecurrencyType);
    /// "a custom schedule", "the 15th of April", "1 month after project start date", "project period
    /// end" …
    QString AsString(bool AShortFormat, TWF_ProjectRecurrencyType ARecurrencyType) const;
    /// Equal types and weekend moves, and equal custom dates (type 27) or custom periods (type 28).
    bool IsEqual(const TWF_ProjectDeadline &AOther) const;
};

/// The recurrence of a series.
struct TWF_ProjectRecurrency {
    TWF_ProjectForceDate ForceDate;
    TWF_ProjectRecurrencyType RecurrencyType = prtNonRecurrent;

    void Init();
    void InitFrom(TWF_ProjectRecurrencyType ARecurrencyType, const TWF_ProjectForceDate &AForceDate);
    bool IsRecurrent() const { return RecurrencyType > 0; }
    /// Sets the type and the kind of the forced start date it implies, keeping the date's other fields.
    void SetRecurrencyType(TWF_ProjectRecurrencyType ARecurrencyType);
    bool IsEqual(const TWF_ProjectRecurrency &AOther) const;

    TDateTime GetNextStartDate(TDateTime AStartDate) const;
    TDateTime GetNearbyStartDate(quint8 ADirection, bool AInclude, TDateTime ADate) const;
    /// The deadline of the period that starts on AStartDate. Raises "Invalid project deadline type
    /// value: " for an unknown deadline type and the recurrency type's error for an unknown type.
    TDateTime CalcDeadlineDate(const TWF_ProjectDeadline &ADeadline, TDateTime AStartDate) const;
    /// The deadline of the period after the one that starts on AStartDate (0 for a zero date).
    TDateTime CalcNextDeadlineDate(const TWF_ProjectDeadline &ADeadline, TDateTime AStartDate) const;
    TPeriodInstance GetPeriodInstance(const TWF_ProjectPeriod &APeriod, TDateTime ADate) const;
    QString AsStringWithOnPreposition() const { return ForceDate.AsStringWithOnPreposition(RecurrencyType); }
    /// "2024-02-29 [2024-03-31], 2024-03-31 [2024-04-30], ..." for up to ACount next start dates with
    /// their deadlines; "N/A" for a Null start date, "invalid recurrency schedule", "stopped" or "occurs
    /// only once" for the types -2, -1 and 0.
    QString GetUpcomingDatesText(const TWF_ProjectDeadline &ADeadline, const Variant &AStartDate, int ACount) const;
};

/// The start date of the period after the one that starts on AStartDate; 0 for a zero date and for the
/// types -2, -1 and 0. Raises "Invalid project recurrency type value: " outside -2..12.
TDateTime GetNextStartDate(
    const TWF_ProjectForceDate &AForceStartDate, TWF_ProjectRecurrencyType ARecurrencyType, TDateTime AStartDate);
/// The year, quarter, month and week of month a project reports on (all none unless the period is
/// relative, the type recurrent and the date set).
TPeriodInstance GetProjectPeriodInstance(const TWF_ProjectForceDate &AForceStartDate,
    TWF_ProjectRecurrencyType ARecurrencyType, const TWF_ProjectPeriod &APeriod, TDateTime ADate);
/// The sentences of the project editors about a schedule; ACopyRules below 0 leaves the copy-rules
/// sentence out; AIsNew words it for a project yet to be created.
QString GetProjectScheduleDescription(TWF_RecurrencyCopyRules ACopyRules, const TWF_ProjectDeadline &ADeadline,
    TWF_ProjectRecurrencyType ARecurrencyType, bool AIsNew);

} // namespace bcv
