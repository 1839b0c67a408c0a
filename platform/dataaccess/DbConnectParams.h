// Where a connection goes and how: the text form the driver layer stores and compares, and the ODBC
// connection string handed to the "MariaDB Unicode" or "FreeTDS" driver without a DSN.
#pragma once

#include "platform/dataaccess/DbError.h"

#include <QString>

namespace bcv {

/// A value type; any thread. Holds the password in the clear while a connection is made: never
/// log it or its connection strings unmasked (MaskPasswords).
struct TDbConnectParams {
    TDbProvider Provider = TDbProvider::MySql;
    QString Server; ///< host name or address; for SQL Server also HOST\INSTANCE
    int Port = 0; ///< 0: the driver's default (3306, 1433)
    QString Socket; ///< MySQL on this machine: the server's unix socket instead of TCP
    QString Database;
    QString User;
    QString Password;
    /// MySQL over TLS: files of the client key, the client certificate and the certificate authority.
    /// With a CA file the server's certificate is verified against it; the cipher list is the TLS
    /// library's default secure one.
    QString SslKey;
    QString SslCert;
    QString SslCaCert;
    int LoginTimeout = 5; ///< seconds to wait for the server when connecting; 0 waits as long as the OS does

    /// Reads "Provider Name=MySQL;Login Prompt=False;Server=…;Port=…;Database=…;User ID=…;Password=…"
    /// (keys without regard to case, "Socket" too; values may be quoted with " or ' and the quote
    /// doubled inside). Raises EDbError naming an unknown provider or key; the message never
    /// holds the password.
    static TDbConnectParams FromConnectionString(const QString &text);
    /// The text form above, with every value that needs it quoted, so that a ";" in a password
    /// cannot add options. The SSL files and the time-out are options, not part of the text.
    QString ConnectionString() const;
    /// The ODBC connection string for the provider's driver. It holds the password: hand it to the
    /// driver only. Raises EDbError for a value holding a NUL character.
    QString OdbcConnectionString() const;

    /// The connection string (either form) with the values of "Password" and "PWD" replaced by "***".
    static QString MaskPasswords(const QString &connectionString);
};

/// The names under which the drivers are registered in /etc/odbcinst.ini.
inline constexpr const char *MySqlOdbcDriverName = "MariaDB Unicode";
inline constexpr const char *SqlServerOdbcDriverName = "FreeTDS";

} // namespace bcv
