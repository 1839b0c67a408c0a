// Whether a row of a project's task list is a real task, a step still to come or a step passed over.
#pragma once

#include <QtGlobal>

namespace bcv {

enum TWF_TaskTense : quint8 {
    ttPresent = 0,
    ttFuture = 1,
    ttSkipped = 2,
};

/// Pure; any thread.
qint32 TaskTenseToInt(TWF_TaskTense AValue);
/// ttPresent for any value outside 0..2.
TWF_TaskTense IntToTaskTense(qint64 AValue);
bool IsFutureTaskTense(TWF_TaskTense AValue);

} // namespace bcv
