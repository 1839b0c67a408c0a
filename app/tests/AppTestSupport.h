// The fixture of the shell's database tests: a database of the test's own created at a chosen schema
// version, a registry of the test's own holding the connection "Office" to it, and the users to log in.
#pragma once

#include "datacache/DBC_Factory.h"
#include "foundation/crypto/SettingsCipher.h"
#include "platform/registry/Registry.h"
#include "security/ClassDBC_OrgEntityLinkTypes.h"
#include "security/ClassDBC_UserActions.h"
#include "security/ClassDBC_Users.h"
#include "sql/driver/tests/DriverTestSupport.h"
#include "sql/schema/DbSchemaConnection.h"
#include "sql/schema/SchemaCreation.h"
#include "sql/session/ClassSQL_FrameWorkSettings.h"

#include <QTemporaryDir>

namespace bcv::test {

/// For failure messages.
inline std::string Joined(const QStringList &ATexts)
{
    return ATexts.join(QStringLiteral(" | ")).toStdString();
}

class ShellDatabase : public DriverDatabase
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        TRegistry::SetStorageFolder(FDir.filePath(QStringLiteral("registry")));
        RegisterControllers();
        DriverDatabase::SetUp();
    }
    void TearDown() override
    {
        DriverDatabase::TearDown();
        ClearControllers();
        TRegistry::SetStorageFolder({});
    }
    /// The controllers the shell's road needs; a fixture of the whole program registers its own.
    virtual void RegisterControllers()
    {
        TDBC_Factory::RegisterClass<TDBC_UserActions>();
        TDBC_Factory::RegisterClass<TDBC_Users>();
        TDBC_Factory::RegisterClass<TDBC_OrgEntityLinkTypes>();
    }
    virtual void ClearControllers() { TDBC_Factory::ClearRegistrations(); }

    /// The whole schema as a new database at the version has it.
    void CreateDatabase(int AVersion)
    {
        const std::unique_ptr<TDbConnection> connection = OtherConnection();
        TDbSchemaConnection schema(*connection);
        CreateSchema(schema, TSchemaDialect::MySQL, AVersion);
    }
    void AddUser(qint64 AID, const QString &ALogin, const QString &APassword, int ARoleMask)
    {
        Exec(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_ROLE_MASK, USER_ACTIVE, USER_HIDDEN, "
                            "USER_LOGIN, USER_PASSWORD) VALUES (%1, '%2', %3, 1, 0, '%2', '%4')")
                 .arg(AID)
                 .arg(ALogin)
                 .arg(ARoleMask)
                 .arg(EncryptSettingsString(APassword)));
    }
    /// The profile of the test's database (with the user's saved log-in when given), made the default.
    TSQL_FrameWorkSettings Profile(const QString &ALogin = QString(), const QString &APassword = QString()) const
    {
        TSQL_FrameWorkSettings profile;
        profile.DatabaseConnectionSettings = FSettings;
        if (!ALogin.isEmpty()) {
            profile.UserLogin = EncryptSettingsString(ALogin);
            profile.UserPassword = EncryptSettingsString(APassword);
        }
        return profile;
    }
    void StoreProfile(const QString &ALogin = QString(), const QString &APassword = QString()) const
    {
        TSQL_FrameWorkSettings profile = Profile(ALogin, APassword);
        profile.SaveToRegistry(QStringLiteral("Office"));
        TSQL_FrameWorkSettings::SetDefaultConnectionInRegistry(QStringLiteral("Office"));
    }
    int StoredVersion() const
    {
        return QueryColumn(QStringLiteral("SELECT VALUE FROM Settings WHERE Name = 'Tables'")).value(0).toInt();
    }
    /// The audit action codes written so far, in order.
    QStringList ActionCodes() const
    {
        return QueryColumn(QStringLiteral("SELECT ACTION_TYPE FROM TT_ACTIONS ORDER BY ACTION_ID"));
    }

    QTemporaryDir FDir;
};

} // namespace bcv::test
