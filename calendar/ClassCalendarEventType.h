// The kinds of calendar event (plain, series, occurrence, deleted and changed occurrence), stored as
// their ordinal; the numbers equal those of the scheduler event model.
#pragma once

#include "calendar/SchedulerEvent.h"

namespace bcv {

enum class TCalendarEventType { cetNone = 0, cetPattern = 1, cetOccurrence = 2, cetException = 3, cetCustom = 4 };

/// Conversions of the event kinds; any thread.
struct TCalendarEventTypeHelper {
    static int ToInt(TCalendarEventType AType) { return static_cast<int>(AType); }
    /// A value outside 0..4 gives cetNone.
    static TCalendarEventType FromInt(int AValue);
    static TSchedulerEventType ToSchedulerEventType(TCalendarEventType AType);
    static TCalendarEventType FromSchedulerEventType(TSchedulerEventType AType);
};

} // namespace bcv
