/*
 * Gives the display text of a customer status and decides whether a row's deleted and active flags
 * pass a status filter.
 */
#include "datacache/ClassCustomerStatus.h"

namespace bcv {

QString TCustomerStatusHelper::AsString(TCustomerStatus AStatus)
{
    switch (AStatus) {
    case csInactive:
        return QStringLiteral("Inactive");
    case csDeleted:
        return QStringLiteral("Deleted");
    default:
        return QStringLiteral("Active");
    }
}

bool TCustomerStatusFilterHelper::ApplyFilterToValues(TCustomerStatusFilter AFilter, bool ADeleted, bool AActive)
{
    // The deleted flag outranks the active one: a row with both set passes csfDeleted but neither
    // csfActive nor csfInactive.
    switch (AFilter) {
    case csfActive:
        return !ADeleted && AActive;
    case csfInactive:
        return !ADeleted && !AActive;
    case csfDeleted:
        return ADeleted;
    case csfNonDeleted:
        return !ADeleted;
    default:
        return true;
    }
}

} // namespace bcv
