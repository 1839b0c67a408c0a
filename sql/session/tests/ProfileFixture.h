// Shared pieces of the profile tests: a registry in a fresh temporary folder and a profile with every
// value set, its secrets in their stored (enciphered) form as real profiles keep them.
#pragma once

#include "foundation/crypto/SettingsCipher.h"
#include "platform/registry/Registry.h"
#include "sql/session/ClassSQL_FrameWorkSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace bcv::test {

/// A profile of a test user on a MySQL database, with a mail account.
inline TSQL_FrameWorkSettings SampleProfile(const QString &ATag = QStringLiteral("1"))
{
    TSQL_FrameWorkSettings s;
    s.UserLogin = EncryptSettingsString(QStringLiteral("jane.") + ATag);
    s.UserPassword = EncryptSettingsString(QStringLiteral("secret-") + ATag);
    s.UpdateServer = QStringLiteral("updates.example.test");
    s.DomainAuthentication = true;
    TSQL_DatabaseConnectionSettings &db = s.DatabaseConnectionSettings;
    db.DBLogin = EncryptSettingsString(QStringLiteral("office"));
    db.DBPassword = EncryptSettingsString(QStringLiteral("db-pass-") + ATag);
    db.DBDataSource = EncryptSettingsString(QStringLiteral("db.example.test:3306"));
    db.DBCatalogue = EncryptSettingsString(QStringLiteral("practice_") + ATag);
    db.DBDriver = sdtMySql;
    db.DBGUID = QStringLiteral("{GUID-") + ATag + QLatin1Char('}');
    TSQL_FrameWorkEmailAccountSettings &mail = s.EmailAccountSettings;
    mail.FromAddress = QStringLiteral("jane.") + ATag + QStringLiteral("@example.test");
    mail.ServerAddress = QStringLiteral("smtp.example.test");
    mail.PortPOP = 110;
    mail.PortSMTP = 587;
    mail.ConnectionSecurity = csSSL_ETLS;
    mail.AuthenticationMethod = amNTLM;
    mail.AuthenticationLogin = EncryptSettingsString(QStringLiteral("jane"));
    mail.AuthenticationPassword = EncryptSettingsString(QStringLiteral("mail-pass"));
    return s;
}

/// The values of two profiles are the same, field by field (failures name the field).
inline void ExpectSameProfile(const TSQL_FrameWorkSettings &AExpected, const TSQL_FrameWorkSettings &AActual)
{
    EXPECT_EQ(AActual.UserLogin, AExpected.UserLogin);
    EXPECT_EQ(AActual.UserPassword, AExpected.UserPassword);
    EXPECT_EQ(AActual.UpdateServer, AExpected.UpdateServer);
    EXPECT_EQ(AActual.DomainAuthentication, AExpected.DomainAuthentication);
    const TSQL_DatabaseConnectionSettings &e = AExpected.DatabaseConnectionSettings;
    const TSQL_DatabaseConnectionSettings &a = AActual.DatabaseConnectionSettings;
    EXPECT_EQ(a.DBLogin, e.DBLogin);
    EXPECT_EQ(a.DBPassword, e.DBPassword);
    EXPECT_EQ(a.DBDataSource, e.DBDataSource);
    EXPECT_EQ(a.DBCatalogue, e.DBCatalogue);
    EXPECT_EQ(a.DBDriver, e.DBDriver);
    EXPECT_EQ(a.DBGUID, e.DBGUID);
    EXPECT_TRUE(AActual.EmailAccountSettings == AExpected.EmailAccountSettings);
}

/// Each test stores its registry in a folder of its own.
class ProfileFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        TRegistry::SetStorageFolder(RegistryFolder());
    }
    void TearDown() override { TRegistry::SetStorageFolder({}); }

    QString RegistryFolder() const { return FDir.filePath(QStringLiteral("registry")); }
    QString TempPath(const QString &AName) const { return FDir.filePath(AName); }

    QTemporaryDir FDir;
};

} // namespace bcv::test
