#include "security/UserActionUsers.h"

#include "datacache/DBC_Factory.h"

namespace bcv {

IUserActionUsers &GetUserActionUsers(TDBC_Factory &ADBC_Factory)
{
    // The users controller lives above this layer; it is found by what it implements, not by its class.
    return ADBC_Factory.GetDBCInterface<IUserActionUsers>(QStringLiteral("TDBC_Users"));
}

} // namespace bcv
