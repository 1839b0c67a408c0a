/*
 * Moves one set of connection values between memory, an ini section and the registry. The four
 * connection texts are carried as found, with at most one cipher layer taken off on reading or
 * added on writing an ini file; the driver travels as a number and DBGUID as plain text. Loading
 * clears the record, fills it, and last derives the cloud and TLS fields from the data source, so
 * that step must follow the reads. Saving checks the driver first, so an invalid kind raises
 * before any value is written.
 */
#include "sql/driver/SQL_DatabaseConnectionSettings.h"

#include "foundation/crypto/SettingsCipher.h"
#include "foundation/files/IniStringList.h"
#include "foundation/text/Convert.h"
#include "platform/registry/Registry.h"

#include <QFile>
#include <climits>

namespace bcv {

namespace {

const QString kSection = QStringLiteral("Database");

} // namespace

void RaiseInvalidSqlDriverCode(int ACode)
{
    throw Exception(QStringLiteral("Invalid SQL driver code: ") + QString::number(ACode));
}

QString TSqlDriverTypeHelper::AsString(TSqlDriverType ADriverType)
{
    switch (ADriverType) {
    case sdtSqlServer:
        return QStringLiteral("MS SQL Server 2005");
    case sdtMySql:
        return QStringLiteral("MySQL 5.6");
    default:
        return QStringLiteral("Invalid");
    }
}

void TSqlDriverTypeHelper::FillStrings(QList<TSqlDriverTypeItem> &AItems)
{
    AItems.clear();
    for (TSqlDriverType type : {sdtSqlServer, sdtMySql})
        AItems.append({AsString(type), type});
}

// The check keeps stray byte values out of storage: sdtInvalid raises with "-1" at the end of the
// message.
int TSqlDriverTypeHelper::ToCode(TSqlDriverType ADriverType)
{
    if (ADriverType != sdtSqlServer && ADriverType != sdtMySql)
        RaiseInvalidSqlDriverCode(ADriverType);
    return ADriverType;
}

// Not the inverse of ToCode for numbers outside 0 and 1: a stored 7 loads as MySQL and is saved
// again as 1.
TSqlDriverType TSqlDriverTypeHelper::FromCode(int ACode)
{
    return ACode == 0 ? sdtSqlServer : sdtMySql;
}

void TSQL_DatabaseConnectionSettings::Clear()
{
    DBLogin.clear();
    DBPassword.clear();
    DBDataSource.clear();
    DBCatalogue.clear();
    DBDriver = sdtSqlServer;
    DBGUID.clear();
}

void TSQL_DatabaseConnectionSettings::LoadFromIniFile(
    const TCustomIniFile &AIniFile, bool ADecrypt, TSqlDriverType ADefaultDriver)
{
    Clear();
    // Takes off one cipher layer when ADecrypt is set. A file written with AEncrypt must be read
    // with ADecrypt, or the fields end up one layer away from the form that was saved.
    auto read = [&](const QString &key) {
        const QString text = AIniFile.ReadString(kSection, key, QString());
        return ADecrypt ? DecryptSettingsString(text) : text;
    };
    DBLogin = read(QStringLiteral("Login"));
    DBPassword = read(QStringLiteral("Password"));
    DBDataSource = read(QStringLiteral("DataSource"));
    DBCatalogue = read(QStringLiteral("Catalogue"));

    // Blank text counts as missing and gives SQL Server. The range check comes before the
    // narrowing to int: 4294967296 would otherwise become 0 and pass for SQL Server, whereas now
    // it gives ADefaultDriver, as does text that is no number.
    const QString driverText = AIniFile.ReadString(kSection, QStringLiteral("Driver"), QString()).trimmed();
    qint64 code = 0;
    if (driverText.isEmpty())
        DBDriver = TSqlDriverTypeHelper::FromCode(0);
    else if (TryStrToInt64(driverText, code) && code >= INT_MIN && code <= INT_MAX)
        DBDriver = TSqlDriverTypeHelper::FromCode(int(code));
    else
        DBDriver = ADefaultDriver;
    DBGUID = AIniFile.ReadString(kSection, QStringLiteral("DBGUID"), QString());

    // Read again from the file because DBDataSource may already have lost a layer above; this way
    // the text is deciphered exactly once, whatever ADecrypt says.
    const QString dataSourceAsRead = AIniFile.ReadString(kSection, QStringLiteral("DataSource"), QString());
    CloudDatabaseSettings(DecryptSettingsString(dataSourceAsRead), IsCloud, SslKey, SslCert, SslCaCert);
}

void TSQL_DatabaseConnectionSettings::LoadFromIniFile(
    const QString &AIniFileName, bool ADecrypt, TSqlDriverType ADefaultDriver)
{
    // ADefaultDriver plays no part here: without a file the driver is SQL Server, as Clear sets
    // it.
    if (!QFile::exists(AIniFileName)) {
        Clear();
        return;
    }
    TIniStringList ini;
    ini.LoadFromFile(AIniFileName);
    LoadFromIniFile(ini, ADecrypt, ADefaultDriver);
}

void TSQL_DatabaseConnectionSettings::SaveToIniFile(TCustomIniFile &AIniFile, bool AEncrypt) const
{
    const int driverCode = TSqlDriverTypeHelper::ToCode(DBDriver);
    auto write = [&](const QString &key, const QString &value) {
        AIniFile.WriteString(kSection, key, AEncrypt ? EncryptSettingsString(value) : value);
    };
    write(QStringLiteral("Login"), DBLogin);
    write(QStringLiteral("Password"), DBPassword);
    write(QStringLiteral("DataSource"), DBDataSource);
    write(QStringLiteral("Catalogue"), DBCatalogue);
    AIniFile.WriteInteger(kSection, QStringLiteral("Driver"), driverCode);
    AIniFile.WriteString(kSection, QStringLiteral("DBGUID"), DBGUID);
}

void TSQL_DatabaseConnectionSettings::SaveToIniFile(const QString &AIniFileName, bool AEncrypt) const
{
    TIniStringList ini;
    // The existing content is loaded first because the whole list is written back; without this,
    // other sections would be lost. An invalid driver raises while the change is still in memory,
    // leaving the file as it was.
    if (QFile::exists(AIniFileName))
        ini.LoadFromFile(AIniFileName);
    SaveToIniFile(ini, AEncrypt);
    ini.SaveToPrivateFile(AIniFileName);
}

void TSQL_DatabaseConnectionSettings::LoadFromRegistry(const TRegistry &ARegistry)
{
    Clear();
    DBLogin = ARegistry.ReadString(QStringLiteral("DBLogin"));
    DBPassword = ARegistry.ReadString(QStringLiteral("DBPassword"));
    DBDataSource = ARegistry.ReadString(QStringLiteral("DBDataSource"));
    DBCatalogue = ARegistry.ReadString(QStringLiteral("DBCatalogue"));
    // Only the driver has a fallback; an exception from one of the text reads goes to the caller.
    try {
        DBDriver = TSqlDriverTypeHelper::FromCode(ARegistry.ReadInteger(QStringLiteral("DBDriver")));
    } catch (const Exception &) {
        DBDriver = sdtSqlServer;
    }
    DBGUID = ARegistry.ReadString(QStringLiteral("DBGUID"));
    SetCloudSettings();
}

void TSQL_DatabaseConnectionSettings::SaveToRegistry(TRegistry &ARegistry) const
{
    const int driverCode = TSqlDriverTypeHelper::ToCode(DBDriver);
    ARegistry.WriteString(QStringLiteral("DBLogin"), DBLogin);
    ARegistry.WriteString(QStringLiteral("DBPassword"), DBPassword);
    ARegistry.WriteString(QStringLiteral("DBDataSource"), DBDataSource);
    ARegistry.WriteString(QStringLiteral("DBCatalogue"), DBCatalogue);
    ARegistry.WriteInteger(QStringLiteral("DBDriver"), driverCode);
    ARegistry.WriteString(QStringLiteral("DBGUID"), DBGUID);
}

// Deciphers a temporary copy, so DBDataSource keeps its stored form. Call it again after assigning
// DBDataSource directly, as nothing else keeps the derived fields in step.
void TSQL_DatabaseConnectionSettings::SetCloudSettings()
{
    CloudDatabaseSettings(DecryptSettingsString(DBDataSource), IsCloud, SslKey, SslCert, SslCaCert);
}

// Looks only at whether the texts are filled in; no connection is tried and nothing is deciphered.
bool TSQL_DatabaseConnectionSettings::IsConnectionAvailable() const
{
    return !DBLogin.isEmpty() && !DBPassword.isEmpty() && !DBDataSource.isEmpty() && !DBCatalogue.isEmpty();
}

bool TSQL_DatabaseConnectionSettings::HasSameDatabaseConnection(
    const TSQL_DatabaseConnectionSettings &ASQL_DatabaseConnectionSettings) const
{
    const TSQL_DatabaseConnectionSettings &o = ASQL_DatabaseConnectionSettings;
    return DBLogin == o.DBLogin && DBPassword == o.DBPassword && DBDataSource == o.DBDataSource
        && DBCatalogue == o.DBCatalogue && DBGUID == o.DBGUID && DBDriver == o.DBDriver;
}

// Copies the whole record, including the TLS texts and IsCloud, which HasSameDatabaseConnection
// ignores.
void TSQL_DatabaseConnectionSettings::CopyFrom(const TSQL_DatabaseConnectionSettings &ASQL_DatabaseConnectionSettings)
{
    *this = ASQL_DatabaseConnectionSettings;
}

// CloudDatabaseSettings empties both texts, so after it has run this gives false until a caller
// assigns a key and a certificate.
bool TSQL_DatabaseConnectionSettings::SupportsSsl() const
{
    return !SslKey.isEmpty() && !SslCert.isEmpty();
}

// Raises whatever DBDriver holds, even a valid kind; the caller decides beforehand that the kind
// is unusable.
void TSQL_DatabaseConnectionSettings::RaiseInvalidDriverCodeException() const
{
    RaiseInvalidSqlDriverCode(DBDriver);
}

// Overwrites every output, so no TLS text from an earlier data source survives a reload, although
// Clear leaves those fields alone.
void CloudDatabaseSettings(
    const QString &ADataSource, bool &AIsCloud, QString &ASslKey, QString &ASslCert, QString &ASslCaCert)
{
    Q_UNUSED(ADataSource);
    AIsCloud = false;
    ASslKey.clear();
    ASslCert.clear();
    ASslCaCert.clear();
}

} // namespace bcv
