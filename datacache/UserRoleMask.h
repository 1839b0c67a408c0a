// The letters of a user's role mask and the tests of its administrator and manager bits.
#pragma once

#include <QString>
#include <QtGlobal>

namespace bcv {

/// The role bits of a user's role mask (USER_ROLE_MASK).
enum TUserRoleBit : qint32 {
    urUser = 1,
    urManager = 2,
    urAdministrator = 4,
    urOutsourcer = 8,
    urBilling = 16,
    urWorkTime = 32,
};

/// The letters of the set role bits in the order U (1), M (2), A (4), B (16), O (8), W (32); other
/// bits add nothing. Pure; any thread.
QString UserRoleMaskToString(qint64 AMask);
inline bool RoleMaskHasAdministrator(qint64 AMask)
{
    return (AMask & urAdministrator) != 0;
}
inline bool RoleMaskHasManager(qint64 AMask)
{
    return (AMask & urManager) != 0;
}
inline bool RoleMaskHasAdministratorOrManager(qint64 AMask)
{
    return (AMask & (urAdministrator | urManager)) != 0;
}

} // namespace bcv
