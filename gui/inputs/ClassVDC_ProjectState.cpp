/*
 * Turns the state picked in a project or task filter menu into an SQL condition for the grid's
 * query, and into a yes-or-no test on the values of one row. Two tables list the menu's kinds; the
 * views share a base class that holds the chosen kind in FKind and its local date in FDate.
 * AddWhereCondition and EvaluateFilter each switch on these, so a change to one has to be matched
 * in the other, or query and row test would disagree. The query side moves dates to the server's
 * clock first.
 */
#include "gui/inputs/ClassVDC_ProjectState.h"

#include "gui/inputs/ClassVDC_Deadline.h"
#include "sql/driver/SQL_Parameters.h"

namespace bcv {

namespace {

// The rows stand in menu order, not enum order: "Last occurrence" comes third though its ordinal
// is 12. The optional third value is the relative range that the default branches below fetch with
// RangeOfKind. A new kind without a range needs its own case in both switches, or it would be
// treated there as a completed kind with a range.
const TDateKind ProjectKinds[] = {
    {tpsOpen, "Open"},
    {tpsNextOccurrence, "Next occurrence"},
    {tpsLastOccurrence, "Last occurrence"},
    {tpsIdle, "Idle"},
    {tpsClosed, "Completed"},
    {tpsClosedToday, "Completed today", potBeginOfToday},
    {tpsClosedLastWeek, "Completed within week", potLastRollingWeek},
    {tpsClosedLastMonth, "Completed within last month", potLastRollingMonth},
    {tpsClosedLastQuarter, "Completed within last quarter", potLastRollingQuarter},
    {tpsClosedLastYear, "Completed within last year", potLastRollingYear},
    {tpsClosedBeforeDate, "Completed before "},
    {tpsDeleted, "Deleted"},
};

// The second value is one past the highest ordinal, 12 + 1 = 13, not the number of rows above,
// which is 12. A kind appended to the enum has to take the place of tpsLastOccurrence here.
const TDateKindTable ProjectTable {ProjectKinds, tpsLastOccurrence + 1, tpsClosedBeforeDate,
    "Select Date For Project State Filter", "-- All Project Statuses --"};

const TDateKind TaskKinds[] = {
    {ttsOpen, "Open"},
    {ttsClosed, "Closed"},
    {ttsClosedToday, "Closed today", potBeginOfToday},
    {ttsClosedLastWeek, "Closed within week", potLastRollingWeek},
    {ttsClosedLastMonth, "Closed within last month", potLastRollingMonth},
    {ttsClosedLastQuarter, "Closed within last quarter", potLastRollingQuarter},
    {ttsClosedLastYear, "Closed within last year", potLastRollingYear},
    {ttsClosedBeforeDate, "Closed before "},
};

const TDateKindTable TaskTable {TaskKinds, ttsClosedBeforeDate + 1, ttsClosedBeforeDate,
    "Select Date For Task State Filter", "-- All Task Statuses --"};

/// The schema version from which tasks carry their completion time stamp.
constexpr int kTaskCompletedTimestampVersion = 174;

/// Appends fixed condition texts, each in parentheses, joined by AND.
void AddFixed(TSQL_WhereQueryBuilder &ABuilder, std::initializer_list<const char *> AConditions)
{
    for (const char *condition : AConditions) {
        if (!ABuilder.WhereSQL.isEmpty())
            ABuilder.WhereSQL += QStringLiteral(" AND ");
        // The text goes in as it stands, without parameters, so only constants belong here; values
        // go through AddCondition.
        ABuilder.WhereSQL += QLatin1Char('(') + QLatin1String(condition) + QLatin1Char(')');
    }
}

/// A local date as the server's UTC clock reads it: moved to UTC by the local offset at that date,
/// then by the workstation-server delta; 0 stays 0.
TDateTime LocalToServerUtc(TDateTime ADate, const TServerTimeManager *AServerTimeManager)
{
    // 0 stands for no date; shifting it by an offset would turn it into a moment that looks like a
    // real one.
    if (ADate == 0)
        return 0;
    const TDateTime utc = TServerTimeManager::GetUTCFromLocalTime(ADate);
    // With a local offset of +2 hours and a delta of 5 minutes, 12:00 becomes 10:00 UTC and then
    // 09:55. Without a manager the delta is left out.
    return AServerTimeManager ? utc - AServerTimeManager->GetServerTimeUtcDelta() : utc;
}

} // namespace

// ---- Project state

TBarMenuFilterView_ProjectState::TBarMenuFilterView_ProjectState(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
    TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
    TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView_DateKind(ProjectTable, AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot,
        ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{
    FMenuCaption = QStringLiteral("Project status");
}

TBarMenuFilterViewClass TBarMenuFilterView_ProjectState::ViewClass()
{
    // Built once, on the first call, and kept until the program ends, so the returned pointer
    // stays valid.
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_ProjectState>(
        QStringLiteral("TBarMenuFilterView_ProjectState"), TBarMenuFilterView::ViewClass());
    return info.get();
}

TBarMenuFilterView_ProjectState *TBarMenuFilterView_ProjectState::AddVisible(
    TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID)
{
    return AddVisible(ABarFilterManager, AFilterID, tpsOpen, 0, tpsOpen, 0);
}

TBarMenuFilterView_ProjectState *TBarMenuFilterView_ProjectState::AddVisible(TBarMenuFilterManager *ABarFilterManager,
    qint64 AFilterID, TProjectStateFilter AProjectStateFilterTypeDefault, TDateTime ADateLocalDefault,
    TProjectStateFilter AProjectStateFilterType, TDateTime ADateLocal)
{
    auto *view = AddTyped<TBarMenuFilterView_ProjectState>(ABarFilterManager, AFilterID, tbgmfProjectState);
    // Default and value are in place before Build, and fceNo sets the value without notice.
    view->SetDefaultFilterValue(AProjectStateFilterTypeDefault, ADateLocalDefault);
    view->SetFilterValue(AProjectStateFilterType, ADateLocal, fceNo);
    view->Build();
    return view;
}

TBarMenuFilterView_ProjectState *TBarMenuFilterView_ProjectState::AddHidden(TBarMenuFilterManager *ABarManager)
{
    return ABarManager->Add(std::make_unique<TBarMenuFilterView_ProjectState>(
        0, tbgmfProjectState, ABarManager, nullptr, 0, nullptr, nullptr));
}

void TBarMenuFilterView_ProjectState::AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder,
    const TBarMenuFilterView_Deadline *AFilter_ProjectDeadline, const TServerTimeManager *AServerTimeManager) const
{
    const QString completedTime = QStringLiteral("[TT_TICKETS].[TICKET_COMPLETED_TIMESTAMP_UTC]");
    switch (FKind) {
    case tpsAll:
        return;
    case tpsOpen:
        AddFixed(ASQL_SelectQueryBuilder, {"[TT_TICKETS].[TICKET_DELETED]=0", "[TT_TICKETS].[TICKET_CLOSED]=0"});
        break;
    case tpsNextOccurrence:
    case tpsLastOccurrence:
        AddFixed(ASQL_SelectQueryBuilder, {"[TICKET_RECURRENT_NEXT] IS NULL", "[TICKET_RECURRENCY_TYPE]>0"});
        break;
    case tpsIdle:
        // The subquery counts the project's uncompleted tasks, so a project without tasks is idle
        // as well.
        AddFixed(ASQL_SelectQueryBuilder,
            {"[TT_TICKETS].[TICKET_DELETED]=0", "[TT_TICKETS].[TICKET_CLOSED]=0",
                "((SELECT COUNT(*) FROM [TT_TASKS] WHERE ([TT_TASKS].[TASK_COMPLETED] = 0) AND "
                "([TT_TICKETS].[TICKET_ID] = [TT_TASKS].[TICKET_ID])) = 0)"});
        break;
    case tpsDeleted:
        AddFixed(ASQL_SelectQueryBuilder, {"[TT_TICKETS].[TICKET_DELETED]<>0"});
        break;
    default:
        // The remaining kinds are the completed ones. tpsClosed stops at these two flags,
        // tpsClosedBeforeDate adds an inclusive upper bound, and the others add their range from
        // ProjectKinds. A NULL time stamp fails the bound, as a comparison with NULL is not true
        // in SQL.
        AddFixed(ASQL_SelectQueryBuilder, {"[TT_TICKETS].[TICKET_DELETED]=0", "[TT_TICKETS].[TICKET_CLOSED]<>0"});
        if (FKind == tpsClosedBeforeDate)
            ASQL_SelectQueryBuilder.AddCondition(completedTime,
                Variant::FromDateTime(LocalToServerUtc(FDate, AServerTimeManager)), ftDateTime, QStringLiteral("<="),
                QStringLiteral("AND"));
        else if (FKind != tpsClosed)
            TRelativeDateRangeFilterHelper::AddWhereCondition(RangeOfKind(FKind), completedTime,
                ASQL_SelectQueryBuilder, TServerTimeManager::tzcConvertToServerUTC, AServerTimeManager);
        break;
    }
    if (AFilter_ProjectDeadline) {
        // Open and idle have already fixed both flags at 0, so no flag columns are passed for
        // them; for the other kinds the deadline filter receives the closed and deleted columns.
        const bool openKind = FKind == tpsOpen || FKind == tpsIdle;
        AFilter_ProjectDeadline->AddWhereCondition(ASQL_SelectQueryBuilder,
            openKind ? QString() : QStringLiteral("[TT_TICKETS].[TICKET_CLOSED]"),
            openKind ? QString() : QStringLiteral("[TT_TICKETS].[TICKET_DELETED]"),
            QStringLiteral("[TT_TICKETS].[TICKET_DUEBY]"), AServerTimeManager, TServerTimeManager::tzcDoNotConvert);
    }
}

// Row-side counterpart of AddWhereCondition, without the deadline part. The completion time has to
// be local already: it is compared directly with the local FDate, and the ranges are evaluated
// with tzcDoNotConvert.
bool TBarMenuFilterView_ProjectState::EvaluateFilter(qint64 AProjectID, int ARecurrencyType,
    TDateTime AProjectCompletedDateTime, bool AIsCompleted, bool AIsDeleted,
    const TServerTimeManager *AServerTimeManager) const
{
    switch (FKind) {
    case tpsAll:
        return true;
    case tpsOpen:
    case tpsIdle:
        // Idle rows are open rows without open tasks; the tasks are checked by the query only.
        return !AIsDeleted && !AIsCompleted;
    case tpsNextOccurrence:
    case tpsLastOccurrence:
        return ARecurrencyType >= 1 && AProjectID == 0;
    case tpsClosed:
        return !AIsDeleted && AIsCompleted;
    case tpsClosedBeforeDate:
        // Without the test against 0, a completed project that has no completion time would count
        // as earlier than a present-day FDate and pass.
        return !AIsDeleted && AIsCompleted && AProjectCompletedDateTime != 0 && AProjectCompletedDateTime <= FDate;
    case tpsDeleted:
        return AIsDeleted;
    default:
        return !AIsDeleted && AIsCompleted
            && TRelativeDateRangeFilterHelper::EvaluateFilter(
                RangeOfKind(FKind), AServerTimeManager, TServerTimeManager::tzcDoNotConvert, AProjectCompletedDateTime);
    }
}

// ---- Task state

TBarMenuFilterView_TaskState::TBarMenuFilterView_TaskState(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
    TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
    TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView_DateKind(TaskTable, AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex,
        AGridColumn, AGridFilterCriteria)
{
    FMenuCaption = QStringLiteral("Task status");
}

TBarMenuFilterViewClass TBarMenuFilterView_TaskState::ViewClass()
{
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_TaskState>(
        QStringLiteral("TBarMenuFilterView_TaskState"), TBarMenuFilterView::ViewClass());
    return info.get();
}

TBarMenuFilterView_TaskState *TBarMenuFilterView_TaskState::AddVisible(
    TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID)
{
    return AddVisible(ABarFilterManager, AFilterID, ttsOpen, 0, ttsOpen, 0);
}

TBarMenuFilterView_TaskState *TBarMenuFilterView_TaskState::AddVisible(TBarMenuFilterManager *ABarFilterManager,
    qint64 AFilterID, TTaskStateFilter ATaskStateFilterTypeDefault, TDateTime ADateLocalDefault,
    TTaskStateFilter ATaskStateFilterType, TDateTime ADateLocal)
{
    auto *view = AddTyped<TBarMenuFilterView_TaskState>(ABarFilterManager, AFilterID, tbgmfTaskState);
    view->SetDefaultFilterValue(ATaskStateFilterTypeDefault, ADateLocalDefault);
    view->SetFilterValue(ATaskStateFilterType, ADateLocal, fceNo);
    view->Build();
    return view;
}

TBarMenuFilterView_TaskState *TBarMenuFilterView_TaskState::AddHidden(TBarMenuFilterManager *ABarManager)
{
    return ABarManager->Add(
        std::make_unique<TBarMenuFilterView_TaskState>(0, tbgmfTaskState, ABarManager, nullptr, 0, nullptr, nullptr));
}

void TBarMenuFilterView_TaskState::AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder,
    const TServerTimeManager *AServerTimeManager, int ATablesVersion) const
{
    // Decides both the column and its clock: version 174 reads the UTC stamp, version 173 the
    // update time, which is treated as server zone time. The conversions below follow the same
    // flag; otherwise the bound would be off by the zone offset.
    const bool stamped = ATablesVersion >= kTaskCompletedTimestampVersion;
    const QString completedTime = stamped ? QStringLiteral("[TT_TASKS].[TASK_COMPLETED_TIMESTAMP_UTC]")
                                          : QStringLiteral("[TT_TASKS].[TASK_UPDATED]");
    switch (FKind) {
    case ttsAll:
        return;
    case ttsOpen:
        AddFixed(ASQL_SelectQueryBuilder, {"[TT_TASKS].[TASK_COMPLETED]=0"});
        return;
    case ttsClosed:
        AddFixed(ASQL_SelectQueryBuilder, {"[TT_TASKS].[TASK_COMPLETED]<>0"});
        return;
    // The braces limit the scope of bound; without them the jump to default would cross its
    // initialization, which C++ rejects.
    case ttsClosedBeforeDate: {
        AddFixed(ASQL_SelectQueryBuilder, {"[TT_TASKS].[TASK_COMPLETED]<>0"});
        TDateTime bound = LocalToServerUtc(FDate, AServerTimeManager);
        // A UTC bound does not fit TASK_UPDATED, so it is replaced by the date in the server's
        // zone, or by the plain local date when there is no manager.
        if (!stamped)
            bound = AServerTimeManager ? AServerTimeManager->LocalTimeToServerTimeTz(FDate) : FDate;
        ASQL_SelectQueryBuilder.AddCondition(
            completedTime, Variant::FromDateTime(bound), ftDateTime, QStringLiteral("<="), QStringLiteral("AND"));
        return;
    }
    default:
        AddFixed(ASQL_SelectQueryBuilder, {"[TT_TASKS].[TASK_COMPLETED]<>0"});
        TRelativeDateRangeFilterHelper::AddWhereCondition(RangeOfKind(FKind), completedTime, ASQL_SelectQueryBuilder,
            stamped ? TServerTimeManager::tzcConvertToServerUTC : TServerTimeManager::tzcConvertToServerTZ,
            AServerTimeManager);
        return;
    }
}

// ATimeZoneConversion acts on the relative ranges only. For ttsClosedBeforeDate the completion
// time is compared as passed, so it has to be on the same local clock as FDate.
bool TBarMenuFilterView_TaskState::EvaluateFilter(bool AIsCompleted, TDateTime ACompletedDateTime,
    const TServerTimeManager *AServerTimeManager, TServerTimeManager::TTimeZoneConversion ATimeZoneConversion) const
{
    switch (FKind) {
    case ttsAll:
        return true;
    case ttsOpen:
        return !AIsCompleted;
    case ttsClosed:
        return AIsCompleted;
    case ttsClosedBeforeDate:
        return AIsCompleted && ACompletedDateTime != 0 && ACompletedDateTime <= FDate;
    default:
        return AIsCompleted
            && TRelativeDateRangeFilterHelper::EvaluateFilter(
                RangeOfKind(FKind), AServerTimeManager, ATimeZoneConversion, ACompletedDateTime);
    }
}

} // namespace bcv
