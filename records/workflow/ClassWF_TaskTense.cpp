/*
 * Converts a task tense to and from its integer, reading values such as 3 or -1 as ttPresent.
 */
#include "records/workflow/ClassWF_TaskTense.h"

namespace bcv {

qint32 TaskTenseToInt(TWF_TaskTense AValue)
{
    return qint32(AValue);
}

TWF_TaskTense IntToTaskTense(qint64 AValue)
{
    return AValue >= ttPresent && AValue <= ttSkipped ? TWF_TaskTense(AValue) : ttPresent;
}

bool IsFutureTaskTense(TWF_TaskTense AValue)
{
    return AValue == ttFuture;
}

} // namespace bcv
