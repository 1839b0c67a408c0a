/*
 * Works out whole days on the magnitude of the count and puts the sign back last, so -1 month
 * gives -30, where flooring the signed -30.4375 would give -31.
 */
#include "records/workflow/ClassWF_PeriodWeightType.h"

#include "datacache/StatusEnumeration.h"

#include <cmath>
#include <cstdlib>

namespace bcv {

qint32 PeriodWeightToDays(TWF_PeriodWeightType AWeightType, qint32 ACount)
{
    // Widened first, because the magnitude of the lowest qint32 does not fit in a qint32.
    const qint64 count = std::llabs(qint64(ACount));
    qint64 days = 0;
    switch (AWeightType) {
    case pwtWeek:
        days = 7 * count;
        break;
    case pwtMonth:
        days = qint64(std::floor(double(count) * 30.4375));
        break;
    case pwtYear:
        days = qint64(std::floor(double(count) * 365.25));
        break;
    case pwtDay:
        days = count;
        break;
    default:
        RaiseInvalidEnumerationValue(QStringLiteral("Invalid period type value: "), AWeightType);
    }
    return qint32(ACount < 0 ? -days : days);
}

} // namespace bcv
