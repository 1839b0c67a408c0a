#include "security/UserActionUsers.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"

namespace bcv {

IUserActionUsers &GetUserActionUsers(TDBC_Factory &ADBC_Factory)
{
    // The users controller lives above this layer; it is found by what it implements, not by its class.
    for (TDBC_Base *controller : ADBC_Factory.DBCs())
        if (auto *users = dynamic_cast<IUserActionUsers *>(controller))
            return *users;
    throw Exception(QStringLiteral("Failed to locate DBC controller: TDBC_Users"));
}

} // namespace bcv
