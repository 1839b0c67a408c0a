// The fixture of the sending side's database tests: users, the audit log, stored, unsent and outgoing
// mail, send accounts and templates on a connected framework object.
#pragma once

#include "mail/engine/ClassDBC_OutgoingEmails.h"
#include "mail/engine/MailEngineRegistration.h"
#include "security/tests/FrameWorkDbTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

namespace bcv::test {

/// User 1 "Ann Admin" (ann@example.test) exists; FFrameWork is connected.
class MailSendDatabase : public FrameWorkDatabase
{
protected:
    /// FrameWorkDatabase's set-up with the mail tables and controllers and a user of its own; its
    /// tear-down stays.
    void SetUp() override
    {
        ASSERT_TRUE(FRegistryDir.isValid());
        TRegistry::SetStorageFolder(FRegistryDir.path());
        TDBC_Factory::RegisterClass<TDBC_UserActions>();
        TDBC_Factory::RegisterClass<TDBC_Users>();
        RegisterMailEngine();
        RegisterMailSendAccounts();
        RegisterMailTemplates();
        RegisterMoreRecords();
        DataCacheDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateTrackedTables(
            QStringList {QStringLiteral("TT_USERS"), QStringLiteral("TT_ACTIONS"), QStringLiteral("EE_EMAILS"),
                QStringLiteral("EE_CUSTOMER_EMAILS"), QStringLiteral("EE_USER_EMAILS"), QStringLiteral("TT_CUSTOMERS"),
                QStringLiteral("TT_CUSTOMER_ASSOCIATES"), QStringLiteral("TT_EMAILS_OUTGOING"),
                QStringLiteral("EE_SEND_EMAIL_ACCOUNTS"), QStringLiteral("EE_SYNC_EMAIL_ACCOUNTS"),
                QStringLiteral("TT_EMAIL_TEMPLATES")}
                + MoreTables(),
            TablesVersion());
        Exec(QStringLiteral(
            "INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_LAST_NAME, USER_ROLE_MASK, USER_ACTIVE, "
            "USER_HIDDEN, USER_LOGIN, USER_EMAIL) VALUES (1, 'Ann', 'Admin', 5, 1, 0, 'Admin', "
            "'ann@example.test')"));
        PrepareTables();
        FFrameWork = std::make_unique<TSQL_FrameWork>();
        FFrameWork->FrameWorkSettings.DatabaseConnectionSettings = FSettings;
        FFrameWork->SetCurrentConnectionName(QStringLiteral("Office"));
        LiveTestWorkstations().push_back(FFrameWork.get());
        FFrameWork->Connect();
    }

    /// The connection's default outgoing settings pointing at the fake server (plain, authenticated).
    void UseDefaultServer(quint16 APort)
    {
        FFrameWork->FrameWorkSettings.EmailAccountSettings = DefaultSettings(APort);
        FFrameWork->GetDBC<TDBC_OutgoingEmails>()->RefreshSmtp();
    }

    static TSQL_FrameWorkEmailAccountSettings DefaultSettings(quint16 APort)
    {
        TSQL_FrameWorkEmailAccountSettings settings;
        settings.FromAddress = QStringLiteral("office@example.test");
        settings.ServerAddress = QStringLiteral("127.0.0.1");
        settings.PortSMTP = APort;
        settings.ConnectionSecurity = csDefault;
        settings.AuthenticationLogin = Stored("office");
        settings.AuthenticationPassword = Stored("secret");
        return settings;
    }

    /// Controllers, tables and rows a derived fixture adds before the framework object connects.
    virtual void RegisterMoreRecords() { }
    virtual QStringList MoreTables() const { return {}; }
    virtual void PrepareTables() { }
};

} // namespace bcv::test
