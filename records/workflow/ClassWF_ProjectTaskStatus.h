// The status of a row of a project's task list: a step still to come or skipped, or a stored task that is
// new, active, inactive or completed.
#pragma once

#include "datacache/StatusEnumeration.h"

#include <QString>
#include <QtGlobal>

namespace bcv {

using TDateTime = double;

enum TWF_ProjectTaskStatus : quint8 {
    ptsFutureTask = 0,
    ptsSkippedTask = 1,
    ptsNewTask = 2,
    ptsActiveTask = 3,
    ptsInactiveTask = 4,
    ptsCompletedTask = 5,
    ptsUnknownTask = 6,
};

/// Pure; any thread.
qint32 ProjectTaskStatusToInt(TWF_ProjectTaskStatus AValue);
/// ptsNewTask for any value outside 0..6.
TWF_ProjectTaskStatus IntToProjectTaskStatus(qint64 AValue);
/// The status text: "FUTURE TASK", "ACTIVE: since 2026-01-05 09:30:00", "COMPLETE: on 2026-01-05 at
/// 17:00:00", "NEW: Task has not yet been worked on" …; times are local, 0 for none.
QString GetProjectTaskStatusDescription(
    TWF_ProjectTaskStatus AStatus, TDateTime AUpdatedLocal, TDateTime ACompletedLocal);

/// The screen tips of the statuses, one per value in enumeration order; lists show no descriptions.
extern const TStatusScreenTips ProjectTaskStatusScreenTips;

} // namespace bcv
