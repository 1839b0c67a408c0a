// Filters of project and task grids by their life-cycle state: open, idle, completed (in a period or
// before a date), deleted, the last occurrence of recurring projects. Projects live in TT_TICKETS,
// tasks in TT_TASKS.
#pragma once

#include "gui/inputs/ClassBarMenuFilterView_DateKind.h"

namespace bcv {

class TBarMenuFilterView_Deadline;

enum TProjectStateFilter : quint8 {
    tpsAll,
    tpsOpen,
    tpsNextOccurrence,
    tpsIdle,
    tpsClosed,
    tpsClosedToday,
    tpsClosedLastWeek,
    tpsClosedLastMonth,
    tpsClosedLastQuarter,
    tpsClosedLastYear,
    tpsClosedBeforeDate,
    tpsDeleted,
    tpsLastOccurrence,
};

enum TTaskStateFilter : quint8 {
    ttsAll,
    ttsOpen,
    ttsClosed,
    ttsClosedToday,
    ttsClosedLastWeek,
    ttsClosedLastMonth,
    ttsClosedLastQuarter,
    ttsClosedLastYear,
    ttsClosedBeforeDate,
};

/// Captioned "Project status". Main thread; owned by its manager.
class TBarMenuFilterView_ProjectState : public TBarMenuFilterView_DateKind
{
public:
    TBarMenuFilterView_ProjectState(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();
    /// Default and value the open state.
    static TBarMenuFilterView_ProjectState *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID);
    static TBarMenuFilterView_ProjectState *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        TProjectStateFilter AProjectStateFilterTypeDefault, TDateTime ADateLocalDefault,
        TProjectStateFilter AProjectStateFilterType, TDateTime ADateLocal);
    static TBarMenuFilterView_ProjectState *AddHidden(TBarMenuFilterManager *ABarManager);

    TProjectStateFilter GetFilterValue() const { return TProjectStateFilter(FKind); }
    void SetFilterValue(TProjectStateFilter AKind, TDateTime ADateLocal, TFireChangedEvent AFireChangedEvent)
    {
        SetValue(AKind, ADateLocal, AFireChangedEvent);
    }
    void SetDefaultFilterValue(TProjectStateFilter AKind, TDateTime ADateLocal) { SetDefaultValue(AKind, ADateLocal); }
    /// The state condition and then the deadline filter's (when given) on [TT_TICKETS].[TICKET_DUEBY];
    /// nothing at all for all items.
    void AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder,
        const TBarMenuFilterView_Deadline *AFilter_ProjectDeadline, const TServerTimeManager *AServerTimeManager) const;
    /// AProjectID is the identity of the project's next occurrence (0: none). Idle rows pass when open;
    /// their tasks are not known here.
    bool EvaluateFilter(qint64 AProjectID, int ARecurrencyType, TDateTime AProjectCompletedDateTime, bool AIsCompleted,
        bool AIsDeleted, const TServerTimeManager *AServerTimeManager) const;
};

/// Captioned "Task status". Main thread; owned by its manager.
class TBarMenuFilterView_TaskState : public TBarMenuFilterView_DateKind
{
public:
    TBarMenuFilterView_TaskState(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();
    static TBarMenuFilterView_TaskState *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID);
    static TBarMenuFilterView_TaskState *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        TTaskStateFilter ATaskStateFilterTypeDefault, TDateTime ADateLocalDefault,
        TTaskStateFilter ATaskStateFilterType, TDateTime ADateLocal);
    static TBarMenuFilterView_TaskState *AddHidden(TBarMenuFilterManager *ABarManager);

    TTaskStateFilter GetFilterValue() const { return TTaskStateFilter(FKind); }
    void SetFilterValue(TTaskStateFilter AKind, TDateTime ADateLocal, TFireChangedEvent AFireChangedEvent)
    {
        SetValue(AKind, ADateLocal, AFireChangedEvent);
    }
    void SetDefaultFilterValue(TTaskStateFilter AKind, TDateTime ADateLocal) { SetDefaultValue(AKind, ADateLocal); }
    /// ATablesVersion: the database's schema version (below 174 the update time stands for the
    /// completion time).
    void AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder,
        const TServerTimeManager *AServerTimeManager, int ATablesVersion) const;
    bool EvaluateFilter(bool AIsCompleted, TDateTime ACompletedDateTime, const TServerTimeManager *AServerTimeManager,
        TServerTimeManager::TTimeZoneConversion ATimeZoneConversion) const;
};

} // namespace bcv
