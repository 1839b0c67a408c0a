// Which database a connection goes to and how: the stored connection values, the driver kind, the
// database's identity and the TLS material of MySQL connections.
#pragma once

#include "foundation/core/Exception.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace bcv {

class TCustomIniFile;
class TRegistry;

/// The kind of server; held and stored as one signed byte. Other byte values may occur in stored
/// records and are treated as invalid.
enum TSqlDriverType : qint8 {
    sdtInvalid = -1,
    sdtSqlServer = 0,
    sdtMySql = 1,
};

/// One entry of a driver list: the display text and the kind it stands for.
struct TSqlDriverTypeItem {
    QString Text;
    TSqlDriverType DriverType;
};

/// Display texts and stored numbers of the driver kinds. Pure; any thread.
struct TSqlDriverTypeHelper {
    /// "Invalid", "MS SQL Server 2005" or "MySQL 5.6"; any value outside -1..1 gives "Invalid".
    static QString AsString(TSqlDriverType ADriverType);
    /// Replaces the list by the entries of SQL Server and MySQL, in that order.
    static void FillStrings(QList<TSqlDriverTypeItem> &AItems);
    /// 0 or 1; any other kind raises "Invalid SQL driver code: " and the signed number.
    static int ToCode(TSqlDriverType ADriverType);
    /// 0 gives SQL Server; every other number, negative ones included, gives MySQL.
    static TSqlDriverType FromCode(int ACode);
};

/// Raises bcv::Exception "Invalid SQL driver code: " followed by the signed number.
[[noreturn]] void RaiseInvalidSqlDriverCode(int ACode);

/// A value record: copy it freely; one thread at a time. The four connection values stay in the
/// settings-string cipher's stored form from the editor to the driver, which deciphers them only to
/// build a connection string; nothing here logs or shows them.
struct TSQL_DatabaseConnectionSettings {
    QString DBLogin; ///< stored (enciphered) form
    QString DBPassword; ///< stored form
    QString DBDataSource; ///< stored form of "server", "server:port" or "server,port"
    QString DBCatalogue; ///< stored form of the database name
    TSqlDriverType DBDriver = sdtSqlServer;
    QString DBGUID; ///< the database's identity, plain text
    QString SslKey; ///< MySQL over TLS: client key, client certificate and CA certificate files
    QString SslCert;
    QString SslCaCert;
    bool IsCloud = false; ///< the data source is a hosted server of the cloud service

    /// Empties the four connection values and DBGUID and sets the driver to SQL Server; the TLS texts and
    /// IsCloud stay.
    void Clear();

    /// Clear, then section "Database": "Login", "Password", "DataSource", "Catalogue" (deciphered once
    /// when ADecrypt), "Driver" (missing: SQL Server; unreadable: ADefaultDriver) and "DBGUID"; last the
    /// cloud settings from the data source as read, deciphered once. Never raises for bad values.
    void LoadFromIniFile(const TCustomIniFile &AIniFile, bool ADecrypt, TSqlDriverType ADefaultDriver);
    /// The same on the named file; a missing file only clears. Raises when the file cannot be read.
    void LoadFromIniFile(const QString &AIniFileName, bool ADecrypt, TSqlDriverType ADefaultDriver);
    /// Writes section "Database" (the four values enciphered once more when AEncrypt, else as held).
    /// Raises "Invalid SQL driver code: " for a driver kind that has no stored number.
    void SaveToIniFile(TCustomIniFile &AIniFile, bool AEncrypt) const;
    /// The same into the named file, keeping its other sections; the file is readable by its owner only.
    /// Raises EOSError or EStreamError when it cannot be written.
    void SaveToIniFile(const QString &AIniFileName, bool AEncrypt) const;

    /// Clear, then the values "DBLogin", "DBPassword", "DBDataSource", "DBCatalogue", "DBDriver" (SQL
    /// Server when it cannot be read) and "DBGUID" of the open key, then SetCloudSettings.
    void LoadFromRegistry(const TRegistry &ARegistry);
    /// Writes the six values into the open key. Raises for an invalid driver kind and what TRegistry raises.
    void SaveToRegistry(TRegistry &ARegistry) const;

    /// Sets IsCloud and the TLS texts from the deciphered data source (see CloudDatabaseSettings).
    void SetCloudSettings();

    /// Login, password, data source and catalogue are all non-empty (stored form); driver and GUID aside.
    bool IsConnectionAvailable() const;
    /// The four connection values, DBGUID and the driver are equal (texts compared case-sensitively);
    /// TLS texts and IsCloud aside.
    bool HasSameDatabaseConnection(const TSQL_DatabaseConnectionSettings &ASQL_DatabaseConnectionSettings) const;
    void CopyFrom(const TSQL_DatabaseConnectionSettings &ASQL_DatabaseConnectionSettings);
    /// A client key and certificate are given (the CA is not consulted): MySQL connections use TLS.
    bool SupportsSsl() const;
    [[noreturn]] void RaiseInvalidDriverCodeException() const;
};

/// The cloud service's view of a data source: whether it is one of the service's hosted database
/// servers and, if so, the TLS material to reach it. This build knows no hosted servers, so every data
/// source gives AIsCloud false and empty texts. Pure; any thread.
void CloudDatabaseSettings(
    const QString &ADataSource, bool &AIsCloud, QString &ASslKey, QString &ASslCert, QString &ASslCaCert);

} // namespace bcv
