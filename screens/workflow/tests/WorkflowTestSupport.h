// A database with the users, relationship types, clients and tasks the workflow inputs read, one
// connected workstation whose caches the value descriptors list, and a form to put controls on; with a
// session of user 1 for the windows that write.
#pragma once

#include "datacache/tests/DataCacheTestSupport.h"
#include "gui/InputControlManager.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/grids/FormBarManagerInputBase.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "screens/workflow/WorkflowScreensContext.h"
#include "security/ClassDBC_OrgEntityLinkTypes.h"
#include "security/ClassDBC_Users.h"
#include "security/DBC_UserActionRecord.h"
#include "security/tests/UserActionTestSupport.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace bcv::test {

/// Users 1 Ann, 2 Zed, 3 Hal (hidden), 4 bob. Relationship types 1 "Manager" (user/user), 2 "Partner"
/// (client/user), 3 "Old" (user/user, deleted), 4 "Other" (another kind). Open tasks of Ann: 11 (seq 1,
/// "  Call\n the   bank "), 12 (seq 2, client Smith), 13 (seq 3); a completed task 14 of Ann; none of bob.
class WorkflowInputsDatabase : public DataCacheDatabase
{
protected:
    void SetUp() override
    {
        TDBC_Factory::RegisterClass<TDBC_Users>();
        TDBC_Factory::RegisterClass<TDBC_OrgEntityLinkTypes>();
        RegisterMore();
        DataCacheDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QStringList tables {QStringLiteral("TT_USERS"), QStringLiteral("ORG_LINK_TYPES"),
            QStringLiteral("TT_CUSTOMERS"), QStringLiteral("TT_TASKS")};
        tables << MoreTables();
        CreateTrackedTables(tables, TablesVersion());
        Exec(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_ROLE_MASK, USER_ACTIVE, USER_HIDDEN, "
                            "USER_LOGIN) VALUES (1, 'Ann', 1, 1, 0, 'ann'), (2, 'Zed', 1, 1, 0, 'zed'), "
                            "(3, 'Hal', 1, 1, 1, 'hal'), (4, 'bob', 1, 1, 0, 'bob')"));
        Exec(QStringLiteral("INSERT INTO ORG_LINK_TYPES (ID, LINK_KIND, LINK_TYPE_TEXT, IS_DELETED) VALUES "
                            "(1, 9, 'Manager', 0), (2, 10, 'Partner', 0), (3, 9, 'Old', 1), (4, 1, 'Other', 0)"));
        Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_ID, CUSTOMER_TP_LAST_NAME, CUSTOMER_DELETED) VALUES "
                            "(5, 'Smith', 0)"));
        Exec(QStringLiteral(
            "INSERT INTO TT_TASKS (TASK_ID, TASK_OWNER, TASK_SEQ, TASK_COMPLETED, TASK_INFO, CUSTOMER_ID, "
            "TASK_CREATED) VALUES (11, 1, 1, 0, '  Call\n the   bank ', NULL, NOW()), "
            "(12, 1, 2, 0, NULL, 5, NOW()), (13, 1, 3, 0, '', NULL, NOW()), "
            "(14, 1, 4, 1, 'done', NULL, NOW())"));
        PrepareMore();
        FA = &NewWorkstation();
        FA->Connect();
        SetValueDescriptorFactory(FA);
        FManager = std::make_unique<TInputControlManager>();
    }
    void TearDown() override
    {
        if (FManager)
            FManager->AbortAndWaitForControls();
        FManager.reset();
        SetValueDescriptorFactory(nullptr);
        DataCacheDatabase::TearDown();
    }
    /// The tables the office and client records load besides those above.
    static QStringList OfficeAndClientTables()
    {
        return {QStringLiteral("TT_COMPANIES"), QStringLiteral("TT_SERVICES_PROVIDED"), QStringLiteral("TT_CATEGORIES"),
            QStringLiteral("TT_DOCS"), QStringLiteral("TT_RETURN_TYPES"), QStringLiteral("TT_COMPANY_SETTINGS"),
            QStringLiteral("ORG_LINK_USER_USER"), QStringLiteral("ORG_LINK_CLIENT_USER")};
    }
    virtual void RegisterMore() { }
    virtual QStringList MoreTables() const { return {}; }
    virtual void PrepareMore() { }

    TDBC_Factory *FA = nullptr;
    QWidget FForm;
    std::unique_ptr<TInputControlManager> FManager;
};

/// The inputs fixture with a session of user 1 (Ann) and the audit records; the create windows write through it.
class WorkflowSessionDatabase : public WorkflowInputsDatabase
{
protected:
    void SetUp() override
    {
        TDBC_Factory::RegisterClass<TDBC_UserActions>();
        TestUsers::Set({{1, {QStringLiteral("Ann")}}});
        WorkflowInputsDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FFrameWork = std::make_unique<TestFrameWork>(*FA);
        FSession = std::make_unique<TSQL_FrameWorkSession>(*FFrameWork, uioService);
        FSession->SetCurrentUser(1);
    }
    void TearDown() override
    {
        if (FA)
            WaitForWrites();
        FSession.reset();
        FFrameWork.reset();
        WorkflowInputsDatabase::TearDown();
    }
    /// Waits for the tasks' and the audit records' writes.
    virtual void WaitForWrites()
    {
        FA->WaitForAtomicMutexes();
        FA->GetDBC<TDBC_Tasks>()->ThreadPool()->WaitForThreads();
        FA->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
    }
    TWorkflowScreensContext Context()
    {
        return {FA, [this] { return FSession->GetSessionMutex(); }, 1};
    }
    /// The window with its controls built, initialised and reloaded, once its lists are built.
    template<class TForm> static std::unique_ptr<TForm> Loaded(std::unique_ptr<TForm> AForm)
    {
        AForm->InputControlManager().BuildControls();
        AForm->InitializeForm();
        AForm->Reload();
        AForm->InputControlManager().WaitForControls();
        return AForm;
    }
    /// What the window's check of its input says; empty when it passes.
    static QString Error(TfrmBarManagerInputBase &AForm)
    {
        TfrmBarManagerInputBase::TFocusHandler focus;
        QString message;
        AForm.Validate(focus, message);
        return message;
    }

    std::unique_ptr<TestFrameWork> FFrameWork;
    std::unique_ptr<TSQL_FrameWorkSession> FSession;
};

} // namespace bcv::test
