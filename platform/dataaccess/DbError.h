// The failure of a database operation: the server's or driver's message with its native error
// number and SQLSTATE, and whether the connection it happened on is still usable.
#pragma once

#include "foundation/core/Exception.h"

#include <QString>

namespace bcv {

/// The two kinds of server the layer speaks to; each has its own ODBC driver.
enum class TDbProvider : quint8 {
    SqlServer = 0,
    MySql = 1,
};

/// Raised by every operation of the data-access layer. Copyable, so a worker can hand it on.
/// Message() is the driver's text without the driver's bracketed prefixes; it never holds a password.
class EDbError : public Exception
{
public:
    struct Details {
        int NativeError = 0; ///< the server's or client library's error number; 0 when none
        QString SqlState; ///< five characters, empty when the failure did not come from the driver
        bool ConnectionLevel = false;
        bool WhileConnecting = false;
    };

    explicit EDbError(const QString &message);
    EDbError(const QString &message, const Details &details);

    int NativeError() const { return FDetails.NativeError; }
    const QString &SqlState() const { return FDetails.SqlState; }
    /// The connection is lost or was never made: it cannot run another statement and is to be
    /// discarded or reopened. Statement errors (syntax, constraint, deadlock, time-out) are not.
    bool IsConnectionError() const { return FDetails.ConnectionLevel; }
    /// Raised while opening the connection, so no statement reached the server.
    bool IsConnectFailure() const { return FDetails.WhileConnecting; }
    /// The statement of a script that failed; empty for other failures.
    const QString &Statement() const { return FStatement; }
    void SetStatement(const QString &statement) { FStatement = statement; }

    /// Whether a diagnostic of the given provider means the connection is gone: SQLSTATE class 08 and
    /// HYT01 for both, and the client libraries' "gone away", "lost connection", read and write
    /// errors, a killed connection and a server shutdown.
    static bool IsConnectionLevel(TDbProvider provider, const QString &sqlState, int nativeError);

private:
    Details FDetails;
    QString FStatement;
};

} // namespace bcv
