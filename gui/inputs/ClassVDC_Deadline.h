// The deadline filter of task and project grids: "No deadlines", "Past", "Next month", a date the
// user picks … A deadline filter in force also hides completed and deleted rows.
#pragma once

#include "gui/inputs/ClassBarMenuFilterView_DateKind.h"

namespace bcv {

/// Stored as its ordinal.
enum TDeadlineFilter : quint8 {
    tdAll,
    tdNull,
    tdPast,
    tdEndOfToday,
    tdEndOfTomorrow,
    tdNextWeek,
    tdNextMonth,
    tdNextQuarter,
    tdNextYear,
    tdEndOfWeek,
    tdEndOfMonth,
    tdEndOfQuarter,
    tdEndOfYear,
    tdFuture,
    tdBeforeDate,
};

/// Captioned "Deadline". Main thread; owned by its manager.
class TBarMenuFilterView_Deadline : public TBarMenuFilterView_DateKind
{
public:
    TBarMenuFilterView_Deadline(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();
    /// Captioned AEntityName + " deadline", all items "-- All <entity> Deadlines --", built.
    static TBarMenuFilterView_Deadline *AddVisible(
        TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID, const QString &AEntityName);
    static TBarMenuFilterView_Deadline *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        const QString &AEntityName, TDeadlineFilter ADeadlineFilterTypeDefault, TDateTime ADateLocalDefault,
        TDeadlineFilter ADeadlineFilterType, TDateTime ADateLocal);
    static TBarMenuFilterView_Deadline *AddHidden(TBarMenuFilterManager *ABarManager);

    TDeadlineFilter GetFilterValue() const { return TDeadlineFilter(FKind); }
    void SetFilterValue(TDeadlineFilter ADeadlineFilterType, TDateTime ADateLocal, TFireChangedEvent AFireChangedEvent)
    {
        SetValue(ADeadlineFilterType, ADateLocal, AFireChangedEvent);
    }
    void SetDefaultFilterValue(TDeadlineFilter ADeadlineFilterTypeDefault, TDateTime ADateLocalDefault)
    {
        SetDefaultValue(ADeadlineFilterTypeDefault, ADateLocalDefault);
    }
    /// All items: true. Otherwise completed and deleted rows fail; a row without deadline passes only
    /// "No deadlines".
    bool EvaluateFilter(bool AAlreadyCompleted, bool AAlreadyDeleted, TDateTime ADeadlineDate,
        const TServerTimeManager *AServerTimeManager,
        TServerTimeManager::TTimeZoneConversion ATimeZoneConversion) const;
    /// Nothing for all items; else completed = false and deleted = false (for the fields given), then
    /// the due field's range.
    void AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder, const QString &ACompletedFieldName,
        const QString &ADeletedFieldName, const QString &ADueFieldName, const TServerTimeManager *AServerTimeManager,
        TServerTimeManager::TTimeZoneConversion ATimeZoneConversion) const;
};

} // namespace bcv
