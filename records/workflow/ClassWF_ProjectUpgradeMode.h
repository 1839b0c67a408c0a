// How completing a task moves its project on: the step after it, a failure back, a jump, or the end of
// the project (completed or deleted).
#pragma once

#include <QtGlobal>

namespace bcv {

enum TWF_ProjectUpgradeMode : quint8 {
    upmUpgrade,
    upmDowngrade,
    upmJumpToAnotherTask,
    upmComplete,
    upmDelete,
};

} // namespace bcv
