/*
 * Decides whether a row passes the enabled-or-deleted filter from its two flags.
 */
#include "datacache/ClassEnabledOrDeletedStatus.h"

#include "foundation/core/Exception.h"

namespace bcv {

bool TEnabledOrDeletedStatusFilterHelper::ApplyFilterToValues(
    TEnabledOrDeletedStatusFilter AFilter, bool ADeleted, bool AEnabled)
{
    switch (AFilter) {
    case edfAll:
        return true;
    // The deleted flag outranks the enabled one: a deleted row passes neither edfEnabled nor
    // edfDisabled, whatever AEnabled says.
    case edfEnabled:
        return !ADeleted && AEnabled;
    case edfDisabled:
        return !ADeleted && !AEnabled;
    case edfDeleted:
        return ADeleted;
    case edfNonDeleted:
        return !ADeleted;
    }
    throw Exception(
        QStringLiteral("Invalid filter entity status type in TEnabledOrDeletedStatusFilterHelper.ApplyFilterToValues"));
}

} // namespace bcv
