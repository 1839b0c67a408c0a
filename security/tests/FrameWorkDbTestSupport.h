// The fixture of the framework-object and log-in tests: a database with seeded users and the audit table,
// a framework object connected to it under a profile name, and a registry of the test's own.
#pragma once

#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/crypto/SettingsCipher.h"
#include "platform/registry/Registry.h"
#include "security/ClassDBC_UserActions.h"
#include "security/ClassDBC_Users.h"
#include "security/ClassSQL_FrameWork.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace bcv::test {

/// Seeded users (stored passwords in the settings cipher's form):
///   1 Ann Admin   login "Admin"  password "secret"    administrator, active
///   2 Bob Old     login "bob"    password "pw2"       user, inactive
///   3 Carl & Co   login "carl"   password " pw3 "     user, active (blanks belong to the password)
///   4 Nora        login "nora"   empty password       user, active
/// FFrameWork is connected under the profile name "Office" (not yet stored in the registry).
class FrameWorkDatabase : public DataCacheDatabase
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FRegistryDir.isValid());
        TRegistry::SetStorageFolder(FRegistryDir.path());
        TDBC_Factory::RegisterClass<TDBC_UserActions>();
        TDBC_Factory::RegisterClass<TDBC_Users>();
        DataCacheDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateTrackedTables({QStringLiteral("TT_USERS"), QStringLiteral("TT_ACTIONS")}, TablesVersion());
        Exec(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_LAST_NAME, USER_ROLE_MASK, "
                            "USER_ACTIVE, USER_HIDDEN, USER_LOGIN, USER_PASSWORD, USER_USABILITY, USER_SKIN) VALUES "
                            "(1, 'Ann', 'Admin', 5, 1, 0, 'Admin', '%1', 57, 'Blue'), "
                            "(2, 'Bob', 'Old', 1, 0, 0, 'bob', '%2', 57, NULL), "
                            "(3, 'Carl & Co', NULL, 1, 1, 0, 'carl', '%3', 66, NULL), "
                            "(4, 'Nora', NULL, 1, 1, 0, 'nora', '%4', 57, NULL)")
                 .arg(Stored("secret"), Stored("pw2"), Stored(" pw3 "), Stored("")));
        FFrameWork = std::make_unique<TSQL_FrameWork>();
        FFrameWork->FrameWorkSettings.DatabaseConnectionSettings = FSettings;
        FFrameWork->SetCurrentConnectionName(QStringLiteral("Office"));
        LiveTestWorkstations().push_back(FFrameWork.get());
        FFrameWork->Connect();
    }

    void TearDown() override
    {
        std::erase(LiveTestWorkstations(), FFrameWork.get());
        if (FFrameWork) {
            try {
                FFrameWork->Disconnect();
            } catch (const Exception &e) {
                ADD_FAILURE() << "disconnect failed: " << e.what();
            }
            FFrameWork.reset();
        }
        DataCacheDatabase::TearDown();
        TRegistry::SetStorageFolder({});
    }

    static QString Stored(const char *APassword) { return EncryptSettingsString(QLatin1String(APassword)); }

    /// Waits until the framework's writes and their audit posts are written.
    void WaitForAudit() const
    {
        // A user write posts its audit record from the users controller's worker onto the audit pool.
        FFrameWork->GetDBC<TDBC_Users>()->ThreadPool()->WaitForThreads();
        FFrameWork->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
    }
    /// Every audit row as "code|entity kind|entity id|owner|user|error|info", in order.
    QStringList Actions() const
    {
        WaitForAudit();
        return QueryColumn(QStringLiteral(
            "SELECT CONCAT_WS('|', ACTION_TYPE, ACTION_ENTITY_TYPE, COALESCE(ACTION_ENTITY_ID, '-'), "
            "COALESCE(ACTION_OWNER, '-'), "
            "COALESCE(USER_ID, '-'), COALESCE(ACTION_ERROR_INDICATOR, '-'), ACTION_INFO) FROM TT_ACTIONS ORDER BY "
            "ACTION_ID"));
    }

    QTemporaryDir FRegistryDir;
    std::unique_ptr<TSQL_FrameWork> FFrameWork;
};

} // namespace bcv::test
