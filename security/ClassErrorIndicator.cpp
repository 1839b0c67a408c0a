/*
 * Decides whether an audit row's error indicator passes a list filter; filters for one indicator
 * use the equality helper.
 */
#include "security/ClassErrorIndicator.h"

namespace bcv {

bool TErrorIndicatorFilterHelper::ApplyFilterToValues(TErrorIndicatorFilter AFilter, TErrorIndicator AValue)
{
    switch (AFilter) {
    case eifAll:
        return true;
    case eifBoth:
        return AValue == eiWarning || AValue == eiError;
    default:
        return ApplyEqualFilter(AFilter, AValue);
    }
}

} // namespace bcv
