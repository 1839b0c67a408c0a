// The fixture of the administration screens: the client screens' database (workstations A and B, users
// 21 "Ann Lee" and 7 "Jane Doe", the session's) with the workflow tables, offices 1 "Main Street" and 2
// "Uptown" and the deleted 3 "Old Town", users 30 (inactive, "old") and 31 (hidden, "gone"), and the
// administration context on workstation A with the session user an administrator.
#pragma once

#include "gui/VdcDlgMessageBox.h"
#include "records/workflow/WorkflowRegistration.h"
#include "screens/admin/AdminScreensContext.h"
#include "screens/clients/tests/ClientScreensTestSupport.h"
#include "security/PermissionFacts.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <functional>

namespace bcv::test {

/// The rules' facts over workstation A's users cache, with the session's user 7 and a role mask.
class AdminPermissionFacts : public IPermissionFacts
{
public:
    explicit AdminPermissionFacts(TDBC_Factory *AFactory) : FFactory(AFactory) { }
    qint64 GetCurrentUserID() const override { return 7; }
    qint32 GetCurrentUserRoles() const override { return Roles; }
    int GetTablesVersionDB() const override { return FFactory->TablesVersionDB(); }
    std::optional<TPermissionUserFacts> FindUser(qint64 AUserID) const override
    {
        auto user = FFactory->GetDBC<TDBC_Users>()->GetRecordIntf(AUserID);
        if (!user)
            return std::nullopt;
        return TPermissionUserFacts {
            user->GetName(), user->GetIsPublic(), user->GetIsDeleted(), user->GetIsDisableProjectsTasksCompletion()};
    }
    QString GetUserNameByID(qint64 AUserID) const override
    {
        return FFactory->GetDBC<TDBC_Users>()->GetUserNameByID(AUserID);
    }
    bool GetTaskTemplateRequireManagerToClose(qint64) const override { return false; }
    bool CanContinueWorkflowOnFailure(qint64) const override { return false; }
    bool GetProjectTemplateRequireManagerToClose(qint64) const override { return false; }
    qint32 Roles = 7;

private:
    TDBC_Factory *FFactory;
};

class AdminScreensDatabase : public ClientScreensDatabase
{
protected:
    void RegisterRecords() override
    {
        ClientScreensDatabase::RegisterRecords();
        RegisterWorkflowRecords();
    }
    QStringList Tables() const override
    {
        return ClientScreensDatabase::Tables()
            + QStringList {QStringLiteral("TT_TICKET_TYPES"), QStringLiteral("TT_TASK_TYPES"),
                QStringLiteral("TT_TICKETS"), QStringLiteral("TT_TASKS"), QStringLiteral("TT_TICKET_INSTRUCTIONS")};
    }
    void PrepareTables() override
    {
        ClientScreensDatabase::PrepareTables();
        Exec(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_ROLE_MASK, USER_ACTIVE, USER_HIDDEN, "
                            "USER_LOGIN) VALUES (30, 'Olga', 1, 0, 0, 'old'), (31, 'Gus', 1, 1, 1, 'gone')"));
        Exec(QStringLiteral("UPDATE TT_USERS SET USER_PASSWORD='x' WHERE USER_ID IN (7, 21)"));
        Exec(QStringLiteral("INSERT INTO TT_COMPANIES (CO_ID, CO_NAME, CO_DELETED) VALUES (1, 'Main Street', 0), "
                            "(2, 'Uptown', 0), (3, 'Old Town', 1)"));
    }
    void SetUp() override
    {
        ClientScreensDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FFacts = std::make_shared<AdminPermissionFacts>(FA);
        SetPermissionFacts(FFacts);
        TAdminScreensContext context;
        context.Factory = FA;
        context.SessionMutex = [this] { return Session(); };
        context.CurrentUserID = [] { return qint64(7); };
        context.UpdateCurrentUser = [this](const QString &AAccount, qint32 ARoles) {
            FSessionAccount = AAccount;
            FSessionRoles = ARoles;
        };
        context.DomainAuthentication = [this] { return FDomainAuthentication; };
        InstallAdminScreens(context);
        SetValueDescriptorFactory(FA);
    }
    void TearDown() override
    {
        TdlgMessageBox::SetHook(nullptr);
        InstallAdminScreens({});
        SetPermissionFacts(nullptr);
        ClientScreensDatabase::TearDown();
    }

    /// Runs AStep, from the next modal loop, on the first visible top-level window of the type once
    /// AReady holds for it.
    template<class TWindow>
    static void OnWindow(std::function<void(TWindow &)> AStep, std::function<bool(TWindow &)> AReady = {})
    {
        auto *timer = new QTimer(qApp);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, AStep, AReady] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *window = qobject_cast<TWindow *>(widget);
                    window && window->isVisible() && (!AReady || AReady(*window))) {
                    timer->stop();
                    timer->deleteLater();
                    AStep(*window);
                    return;
                }
        });
        timer->start();
    }

    static TDBC_Users &Users(TDBC_Factory *AWorkstation) { return *AWorkstation->GetDBC<TDBC_Users>(); }

    std::shared_ptr<AdminPermissionFacts> FFacts;
    QString FSessionAccount;
    qint32 FSessionRoles = -1;
    bool FDomainAuthentication = false;
};

} // namespace bcv::test
