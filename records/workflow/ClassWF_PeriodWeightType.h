// The unit of a period weight (weeks, months, years, days) and its conversion to whole days, by which
// recurrency and deadline types are compared.
#pragma once

#include <QtGlobal>

namespace bcv {

enum TWF_PeriodWeightType : quint8 {
    pwtWeek = 0,
    pwtMonth = 1,
    pwtYear = 2,
    pwtDay = 3,
};

/// Whole days of ACount units, with the sign of ACount: a month counts 30.4375 days and a year 365.25,
/// rounded toward zero (1 month 30, 3 months 91, 1 year 365). Raises bcv::Exception "Invalid period
/// type value: " and the unit's ordinal for an unknown unit. Pure; any thread.
qint32 PeriodWeightToDays(TWF_PeriodWeightType AWeightType, qint32 ACount);

} // namespace bcv
