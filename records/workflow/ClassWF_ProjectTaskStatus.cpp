/*
 * Converts project task statuses to and from integers and builds the status line shown for a task.
 * The description takes its time from the argument that fits the status: the update time for
 * active and inactive tasks, the completion time for completed ones, and none for the rest. A time
 * of 0 shortens the text instead of being formatted as a date.
 */
#include "records/workflow/ClassWF_ProjectTaskStatus.h"

#include "foundation/core/DateTime.h"

namespace bcv {

namespace {

QString Stamp(TDateTime AValue, const char *AFormat)
{
    return DateTimeToQDateTime(AValue).toString(QLatin1String(AFormat));
}

/// "PREFIX: since <time>" or the bare prefix without a time.
QString Since(const char *APrefix, TDateTime AUpdatedLocal)
{
    const QString prefix = QLatin1String(APrefix);
    return AUpdatedLocal == 0 ? prefix
                              : prefix + QStringLiteral(": since ") + Stamp(AUpdatedLocal, "yyyy-MM-dd HH:mm:ss");
}

// The rows follow the enum values 0 to 6, so a new status needs its row at the matching position.
const TStatusScreenTipItem kTips[] = {
    {"stFutureTask", "Future task", "This is the future task"},
    {"stSkippedTask", "Skipped task", "This task was skipped"},
    {"stNewTask", "New task", "This is the new task"},
    {"stActiveTask", "Active task", "This task is active"},
    {"stInactiveTask", "Inactive task", "This task is inactive"},
    {"stCompletedTask", "Completed task", "This task has been completed"},
    {"stUnknown", "", ""},
};

} // namespace

const TStatusScreenTips ProjectTaskStatusScreenTips {kTips, false};

qint32 ProjectTaskStatusToInt(TWF_ProjectTaskStatus AValue)
{
    return qint32(AValue);
}

TWF_ProjectTaskStatus IntToProjectTaskStatus(qint64 AValue)
{
    // The upper bound includes ptsUnknownTask, so 6 is kept, while 7 or -1 becomes ptsNewTask.
    return AValue >= ptsFutureTask && AValue <= ptsUnknownTask ? TWF_ProjectTaskStatus(AValue) : ptsNewTask;
}

QString GetProjectTaskStatusDescription(
    TWF_ProjectTaskStatus AStatus, TDateTime AUpdatedLocal, TDateTime ACompletedLocal)
{
    switch (AStatus) {
    case ptsFutureTask:
        return QStringLiteral("FUTURE TASK");
    case ptsSkippedTask:
        return QStringLiteral("SKIPPED TASK");
    case ptsActiveTask:
        return Since("ACTIVE", AUpdatedLocal);
    case ptsInactiveTask:
        return Since("INACTIVE", AUpdatedLocal);
    case ptsCompletedTask:
        if (ACompletedLocal == 0)
            return QStringLiteral("COMPLETE");
        return QStringLiteral("COMPLETE: on ") + Stamp(ACompletedLocal, "yyyy-MM-dd") + QStringLiteral(" at ")
            + Stamp(ACompletedLocal, "HH:mm:ss");
    // An unknown status, like a value outside the enum, falls through to the text for a new task.
    case ptsNewTask:
    case ptsUnknownTask:
        break;
    }
    return QStringLiteral("NEW: Task has not yet been worked on");
}

} // namespace bcv
