/*
 * Maps the kind of a forced date to a bit mask of the calendar fields it uses; fdtNone,
 * fdtCustomSchedule and unknown kinds give 0.
 */
#include "records/workflow/ClassWF_ProjectForceDateType.h"

namespace bcv {

TWF_ForceDateFields GetForceDateFields(TWF_ProjectForceDateType AKind)
{
    switch (AKind) {
    case fdtDayOfWeek:
        return fdfDayOfWeek;
    case fdtDayOfMonth:
        return fdfDayOfMonth;
    case fdtMonthAndDay:
        return fdfDayOfMonth | fdfMonthOfYear;
    case fdtMonthOfQuarterAndDay:
        return fdfDayOfMonth | fdfMonthOfQuarter;
    case fdtDaysOffset:
        return fdfDaysOffset;
    default:
        return 0;
    }
}

} // namespace bcv
