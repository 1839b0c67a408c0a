/*
 * Converts event kinds between stored numbers, the calendar enum and the scheduler enum by casting
 * the shared ordinals. Numbers out of range become the "none" value, so adding a kind means
 * raising the limit of 4 in all three methods.
 */
#include "calendar/ClassCalendarEventType.h"

namespace bcv {

TCalendarEventType TCalendarEventTypeHelper::FromInt(int AValue)
{
    return AValue >= 0 && AValue <= 4 ? static_cast<TCalendarEventType>(AValue) : TCalendarEventType::cetNone;
}

TSchedulerEventType TCalendarEventTypeHelper::ToSchedulerEventType(TCalendarEventType AType)
{
    const int value = static_cast<int>(AType);
    return value >= 1 && value <= 4 ? static_cast<TSchedulerEventType>(value) : TSchedulerEventType::etNone;
}

TCalendarEventType TCalendarEventTypeHelper::FromSchedulerEventType(TSchedulerEventType AType)
{
    const int value = static_cast<int>(AType);
    return value >= 1 && value <= 4 ? static_cast<TCalendarEventType>(value) : TCalendarEventType::cetNone;
}

} // namespace bcv
