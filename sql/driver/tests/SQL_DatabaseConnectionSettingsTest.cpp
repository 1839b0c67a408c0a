/*
 * Checks how connection settings are compared, cleared and carried through ini files and the
 * registry, and how driver kinds map to texts and stored numbers. No test here needs a database:
 * files and registry data go to temporary folders. Login, password, data source and catalogue are
 * held enciphered, so the round trips compare the enciphered texts. Reading a driver number is
 * lenient, while writing an invalid kind raises an error.
 */
#include "foundation/files/IniStringList.h"
#include "platform/registry/Registry.h"
#include "sql/driver/tests/DriverTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace bcv;
using namespace bcv::test;

namespace {

TSQL_DatabaseConnectionSettings FullSettings()
{
    TSQL_DatabaseConnectionSettings s = StoredSettings(QStringLiteral("admin"), QStringLiteral("secret"),
        QStringLiteral("db:3306"), QStringLiteral("office"), sdtMySql);
    // The capital letter matters: a later test compares this GUID with "{0a}".
    s.DBGUID = QStringLiteral("{0A}");
    return s;
}

TEST(SqlDriverType, TextsAndStoredNumbers)
{
    EXPECT_EQ(TSqlDriverTypeHelper::AsString(sdtSqlServer), QStringLiteral("MS SQL Server 2005"));
    EXPECT_EQ(TSqlDriverTypeHelper::AsString(sdtMySql), QStringLiteral("MySQL 5.6"));
    EXPECT_EQ(TSqlDriverTypeHelper::AsString(sdtInvalid), QStringLiteral("Invalid"));
    EXPECT_EQ(TSqlDriverTypeHelper::AsString(TSqlDriverType(5)), QStringLiteral("Invalid"));

    // The leftover entry shows that FillStrings replaces the list; appending would give three
    // items.
    QList<TSqlDriverTypeItem> items {{QStringLiteral("old"), sdtInvalid}};
    TSqlDriverTypeHelper::FillStrings(items);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].DriverType, sdtSqlServer);
    EXPECT_EQ(items[1].Text, QStringLiteral("MySQL 5.6"));

    EXPECT_EQ(TSqlDriverTypeHelper::FromCode(0), sdtSqlServer);
    // Codes other than 0 read as MySQL, negative ones included.
    for (int code : {1, 7, -1, -128})
        EXPECT_EQ(TSqlDriverTypeHelper::FromCode(code), sdtMySql) << code;
    EXPECT_EQ(TSqlDriverTypeHelper::ToCode(sdtMySql), 1);
    try {
        // Writing is strict, so that a kind which could not be read back as itself never gets
        // stored.
        TSqlDriverTypeHelper::ToCode(sdtInvalid);
        FAIL() << "stored an invalid kind";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid SQL driver code: -1"));
    }
}

TEST(SqlDatabaseConnectionSettings, AvailabilityAndSameConnectionLookAtTheConnectionValuesOnly)
{
    TSQL_DatabaseConnectionSettings s = FullSettings();
    EXPECT_TRUE(s.IsConnectionAvailable());
    TSQL_DatabaseConnectionSettings other = s;
    other.SslKey = QStringLiteral("/k");
    other.SslCert = QStringLiteral("/c");
    other.IsCloud = true;
    EXPECT_TRUE(s.HasSameDatabaseConnection(other));
    EXPECT_TRUE(other.SupportsSsl());
    other.SslCert.clear();
    other.SslCaCert = QStringLiteral("/ca");
    EXPECT_FALSE(other.SupportsSsl()) << "the CA alone is no client certificate";
    // Up to here the two differed only in values that the comparison ignores, so the GUID alone
    // causes the mismatch.
    other.DBGUID = QStringLiteral("{0a}");
    EXPECT_FALSE(s.HasSameDatabaseConnection(other)) << "texts compare with case";

    s.DBPassword.clear();
    EXPECT_FALSE(s.IsConnectionAvailable());

    s.SslKey = QStringLiteral("/k");
    s.IsCloud = true;
    s.Clear();
    EXPECT_TRUE(s.DBLogin.isEmpty() && s.DBGUID.isEmpty());
    EXPECT_EQ(s.DBDriver, sdtSqlServer);
    EXPECT_EQ(s.SslKey, QStringLiteral("/k")) << "Clear keeps the TLS texts";
    EXPECT_TRUE(s.IsCloud);

    TSQL_DatabaseConnectionSettings copy;
    copy.CopyFrom(other);
    EXPECT_EQ(copy.SslCaCert, QStringLiteral("/ca"));
    EXPECT_TRUE(copy.IsCloud);
}

TEST(SqlDatabaseConnectionSettings, IniFilesKeepTheStoredFormAndReadDriverNumbersLeniently)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("connection.ini"));
    TSQL_DatabaseConnectionSettings s = FullSettings();
    s.SaveToIniFile(file, false);
    // The mask includes the owner's bit, so equality demands that the owner can read the file and
    // that group and others cannot.
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther | QFile::ReadUser), QFile::ReadUser)
        << "the credentials are readable by their owner only";

    TIniStringList ini;
    ini.LoadFromFile(file);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Database"), QStringLiteral("Password"), {}), s.DBPassword);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Database"), QStringLiteral("Driver"), {}), QStringLiteral("1"));

    TSQL_DatabaseConnectionSettings loaded;
    // A value left from earlier use shows that loading resets the TLS texts.
    loaded.SslKey = QStringLiteral("/left/over");
    loaded.LoadFromIniFile(file, false, sdtSqlServer);
    EXPECT_TRUE(loaded.HasSameDatabaseConnection(s));
    EXPECT_TRUE(loaded.SslKey.isEmpty()) << "no hosted server: no TLS material";
    EXPECT_FALSE(loaded.IsCloud);

    // Enciphered once more on the way out, deciphered once on the way in.
    s.SaveToIniFile(file, true);
    // The flag has to match the one used for saving, or the texts come back with one layer of
    // encipherment too many or too few.
    loaded.LoadFromIniFile(file, true, sdtSqlServer);
    EXPECT_TRUE(loaded.HasSameDatabaseConnection(s));

    // All cases load with sdtMySql as the last argument: "7" counts as not 0 and "x" also gives
    // MySQL, but an empty text gives SQL Server in spite of that argument.
    struct Case {
        const char *stored;
        TSqlDriverType expected;
    } cases[] = {{"7", sdtMySql}, {"0", sdtSqlServer}, {"x", sdtMySql}, {"", sdtSqlServer}};
    for (const Case &c : cases) {
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("Driver"), QString::fromUtf8(c.stored));
        loaded.LoadFromIniFile(ini, false, sdtMySql);
        EXPECT_EQ(loaded.DBDriver, c.expected) << c.stored;
    }

    // A missing file raises no error; it leaves settings with which no connection is available.
    loaded.LoadFromIniFile(dir.filePath(QStringLiteral("missing.ini")), false, sdtMySql);
    EXPECT_FALSE(loaded.IsConnectionAvailable());

    s.DBDriver = sdtInvalid;
    EXPECT_THROW(s.SaveToIniFile(ini, false), Exception);
}

TEST(SqlDatabaseConnectionSettings, RegistryValuesRoundTrip)
{
    QTemporaryDir dir;
    // The storage folder is set for the whole class, not for one object, so it is reset at the
    // end; later tests would otherwise point to a folder that QTemporaryDir has removed.
    TRegistry::SetStorageFolder(dir.path());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Brindlecove\\Test"), true));
    const TSQL_DatabaseConnectionSettings s = FullSettings();
    s.SaveToRegistry(reg);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("DBDriver")), 1);

    TSQL_DatabaseConnectionSettings loaded;
    loaded.LoadFromRegistry(reg);
    EXPECT_TRUE(loaded.HasSameDatabaseConnection(s));

    // Text in place of the number reads as SQL Server here, whereas the ini case with "x" gave
    // MySQL.
    reg.WriteString(QStringLiteral("DBDriver"), QStringLiteral("one"));
    loaded.LoadFromRegistry(reg);
    EXPECT_EQ(loaded.DBDriver, sdtSqlServer) << "an unreadable number is SQL Server";
    TRegistry::SetStorageFolder({});
}

} // namespace
