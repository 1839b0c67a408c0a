/*
 * Converts project and task owner types to and from their stored integers; every conversion goes
 * through one range check that returns the value unchanged or raises.
 */
#include "datacache/ClassWF_ProjectOwner.h"
#include "datacache/ClassWF_TaskOwner.h"
#include "datacache/StatusEnumeration.h"

namespace bcv {

namespace {

// ALast is the highest valid ordinal and both ends are accepted: with ALast 1, the values 0 and 1
// pass while -1 and 2 raise.
qint64 CheckedOwnerType(qint64 AValue, qint64 ALast, const char *APrefix)
{
    if (AValue < 0 || AValue > ALast)
        RaiseInvalidEnumerationValue(QString::fromUtf8(APrefix), AValue);
    return AValue;
}

constexpr const char *InvalidProjectOwnerType = "Invalid project owner type value: ";
constexpr const char *InvalidTaskOwnerType = "Invalid task owner type value: ";

} // namespace

int TWF_ProjectOwnerTypeHelper::ToInt(TWF_ProjectOwnerType AType)
{
    // The enumeration is checked on the way out too, because a cast can put any quint8 value into
    // it.
    return int(CheckedOwnerType(AType, potClientRepresentative, InvalidProjectOwnerType));
}

TWF_ProjectOwnerType TWF_ProjectOwnerTypeHelper::FromInt(qint64 AValue)
{
    return TWF_ProjectOwnerType(CheckedOwnerType(AValue, potClientRepresentative, InvalidProjectOwnerType));
}

int TWF_TaskOwnerTypeHelper::ToInt(TWF_TaskOwnerType AType)
{
    return int(CheckedOwnerType(AType, totRelationshipUser, InvalidTaskOwnerType));
}

TWF_TaskOwnerType TWF_TaskOwnerTypeHelper::FromInt(qint64 AValue)
{
    return TWF_TaskOwnerType(CheckedOwnerType(AValue, totRelationshipUser, InvalidTaskOwnerType));
}

} // namespace bcv
