#include "platform/dataaccess/DbError.h"

#include <algorithm>
#include <array>

namespace bcv {

EDbError::EDbError(const QString &message) : Exception(message) { }

EDbError::EDbError(const QString &message, const Details &details) : Exception(message), FDetails(details) { }

bool EDbError::IsConnectionLevel(TDbProvider provider, const QString &sqlState, int nativeError)
{
    if (sqlState.startsWith(QLatin1String("08")) || sqlState == QLatin1String("HYT01"))
        return true;
    // Native numbers overlap between the two servers, so each provider has its own list.
    static constexpr std::array MySqlCodes = {
        1053, // server shutdown in progress
        1153, // packet bigger than max_allowed_packet: the server drops the connection
        1927, // connection was killed
        2002, 2003, // cannot connect (socket, TCP)
        2006, 2013, 2055, // server has gone away, lost connection
        4031, // disconnected by the server for inactivity
        5013, 5014, // client read and write errors
    };
    static constexpr std::array SqlServerCodes = {
        20003, 20004, 20006, 20047, // FreeTDS: time-out on login, read, write, dead connection
    };
    if (provider == TDbProvider::MySql)
        return std::find(MySqlCodes.begin(), MySqlCodes.end(), nativeError) != MySqlCodes.end();
    return std::find(SqlServerCodes.begin(), SqlServerCodes.end(), nativeError) != SqlServerCodes.end();
}

} // namespace bcv
