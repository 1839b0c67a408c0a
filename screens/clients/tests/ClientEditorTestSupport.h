// The fixture of the client editor tests: a database with the client, user, office, custom field and
// audit tables, two connected workstations (FA, FB), a session acting as user 7, and helpers that open
// the editor and drive its widgets.
#pragma once

#include "gui/ValueDescriptorCaches.h"
#include "gui/grids/tests/EditorTestSupport.h"
#include "platform/widgets/InputEditors.h"
#include "records/clients/ClientRecordsRegistration.h"
#include "records/clients/tests/ClientRecordsDbTestSupport.h"
#include "records/customfields/CustomFieldsRegistration.h"
#include "records/offices/OfficeRecordsRegistration.h"
#include "screens/clients/FormEditCustomer.h"
#include "security/ClassDBC_UserActions.h"
#include "security/ClassDBC_Users.h"
#include "security/tests/UserActionTestSupport.h"

#include <QTabWidget>
#include <QTest>

namespace bcv::test {

class ClientEditorDatabase : public TwoWorkstations
{
protected:
    void SetUp() override
    {
        TDBC_Factory::RegisterClass<TDBC_UserActions>();
        TDBC_Factory::RegisterClass<TDBC_Users>();
        TDBC_Factory::RegisterClass<TDBC_TestFolderDocuments>();
        RegisterClientRecords();
        RegisterOfficeRecords();
        RegisterCustomFieldRecords();
        TestUsers::Set({{7, {QStringLiteral("Jane"), QString(), 0, true, false}}});
        DataCacheDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateTrackedTables(
            {QStringLiteral("TT_CUSTOMERS"), QStringLiteral("TT_SERVICES_PROVIDED"), QStringLiteral("TT_CATEGORIES"),
                QStringLiteral("TT_DOCS"), QStringLiteral("TT_ACTIONS"), QStringLiteral("TT_EMAIL_TEMPLATES"),
                QStringLiteral("TT_USERS"), QStringLiteral("TT_COMPANIES"), QStringLiteral("TT_RETURN_TYPES"),
                QStringLiteral("TT_COMPANY_SETTINGS"), QStringLiteral("ORG_LINK_USER_USER"),
                QStringLiteral("ORG_LINK_CLIENT_USER"), QStringLiteral("CF_TEMPLATES"), QStringLiteral("CF_INSTANCES"),
                QStringLiteral("TT_CUSTOMER_ASSOCIATES")},
            TablesVersion());
        Exec(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_ROLE_MASK, USER_ACTIVE, USER_HIDDEN, "
                            "USER_LOGIN) VALUES (7, 'Jane', 1, 1, 0, 'jane')"));
        Exec(QStringLiteral("INSERT INTO TT_COMPANY_SETTINGS (Name, Value) VALUES ('AllowOnlyServicedReturnTypes', "
                            "'0'), ('AllowOptionalReturnType', '0')"));
        FA = &NewWorkstation();
        FB = &NewWorkstation();
        FA->Connect();
        FB->Connect();
        SetValueDescriptorFactory(FA);
        FFrameWork = std::make_unique<TestFrameWork>(*FA);
        FSession = std::make_unique<TSQL_FrameWorkSession>(*FFrameWork, uioService);
        FSession->SetCurrentUser(7);
        FContext.Factory = FA;
        FContext.SessionMutex = [this] { return FSession->GetSessionMutex(); };
        FContext.CurrentUserID = [] { return qint64(7); };
    }

    void TearDown() override
    {
        FForm.reset();
        if (FA) {
            FA->GetDBC<TDBC_Customers>()->ThreadPool()->WaitForThreads();
            FA->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
        }
        SetValueDescriptorFactory(nullptr);
        FSession.reset();
        FFrameWork.reset();
        DataCacheDatabase::TearDown();
    }

    /// Inserts a client on workstation B and waits until A's cache has it.
    qint64 NewClient(std::initializer_list<std::pair<const char *, Variant>> AValues)
    {
        std::unique_ptr<TDBC_Record> client = FB->GetDBC<TDBC_Customers>()->CreateDatabaseRecord();
        for (const auto &[name, value] : AValues)
            client->SetValueByName(QLatin1String(name), value);
        client->NotifyDBC_Insert(this);
        const qint64 id = client->GetIdentityValue();
        EXPECT_TRUE(PollUntil(*FA, [&] { return bool(FA->GetDBC<TDBC_Customers>()->GetRecordIntf(id)); }));
        return id;
    }

    /// Opens the editor on workstation A (0: a new client) and shows it.
    TfrmTicketsEditCustomer &Open(qint64 AID)
    {
        FForm = std::make_unique<TfrmTicketsEditCustomer>(FContext);
        FForm->InitializeForm();
        FForm->LoadCustomer(AID);
        FForm->show();
        return *FForm;
    }
    bool Loaded()
    {
        return RunEventLoopUntil([&] {
            return FForm->IsFormLoaded() && !FForm->PageControl()->isHidden()
                && !FForm->InputControlManager().IsLoadingControls();
        });
    }

    /// Types into a box as a user would.
    static void Type(QLineEdit *AEdit, const QString &AText)
    {
        AEdit->setFocus();
        AEdit->selectAll();
        if (AText.isEmpty())
            QTest::keyClick(AEdit, Qt::Key_Delete);
        else
            QTest::keyClicks(AEdit, AText);
        if (auto *poster = dynamic_cast<IEditValuePoster *>(AEdit))
            poster->PostEditValue();
    }
    void Type(const QString &AColumn, const QString &AText) { Type(FForm->TextBox(AColumn), AText); }

    /// One column of the client row as text ("NULL" for Null).
    QString Column(qint64 AID, const QString &AColumn) const
    {
        return QueryColumn(QStringLiteral("SELECT COALESCE(CAST(%1 AS CHAR), 'NULL') FROM TT_CUSTOMERS WHERE "
                                          "CUSTOMER_ID = %2")
                               .arg(AColumn)
                               .arg(AID))
            .value(0);
    }
    /// "ACTION_TYPE|ACTION_ENTITY_ID" of every audit row in id order.
    QStringList Actions()
    {
        FA->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
        return QueryColumn(
            QStringLiteral("SELECT CONCAT_WS('|', ACTION_TYPE, ACTION_ENTITY_ID) FROM TT_ACTIONS ORDER BY ACTION_ID"));
    }

    /// Answers every message box with Cancel unless a test installs its own, so that none waits.
    TMessageBoxRecorder FUnexpectedBoxes;
    std::unique_ptr<TestFrameWork> FFrameWork;
    std::unique_ptr<TSQL_FrameWorkSession> FSession;
    TClientEditorContext FContext;
    std::unique_ptr<TfrmTicketsEditCustomer> FForm;
};

} // namespace bcv::test
