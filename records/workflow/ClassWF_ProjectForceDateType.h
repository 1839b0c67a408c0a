// The kind of a forced date, which decides which of its calendar fields take part.
#pragma once

#include <QtGlobal>

namespace bcv {

enum TWF_ProjectForceDateType : quint8 {
    fdtNone = 0,
    fdtDayOfWeek = 1,
    fdtDayOfMonth = 2,
    fdtMonthAndDay = 3,
    fdtMonthOfQuarterAndDay = 4,
    fdtCustomSchedule = 5,
    fdtDaysOffset = 6,
};

/// The fields of a forced date, one bit each.
enum TWF_ForceDateField : quint8 {
    fdfDayOfMonth = 1,
    fdfDayOfWeek = 2,
    fdfMonthOfYear = 4,
    fdfMonthOfQuarter = 8,
    fdfDaysOffset = 16,
};
using TWF_ForceDateFields = quint8;

/// The fields a kind uses; an unknown kind uses none. Pure; any thread.
TWF_ForceDateFields GetForceDateFields(TWF_ProjectForceDateType AKind);

} // namespace bcv
