// Value descriptors of users, offices, entity and return types and services on the real server: which
// records the lists offer, the texts of missing items, the client's office question, the filters'
// SQL against their in-memory test, and the start-up registration of the filter classes.
#include "datacache/tests/DataCacheTestSupport.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/FilterViewRegistration.h"
#include "gui/inputs/ClassVDCG_User.h"
#include "gui/inputs/ClassVDC_Customer.h"
#include "gui/inputs/ClassVDC_EntityType.h"
#include "gui/inputs/ClassVDC_Office.h"
#include "gui/inputs/ClassVDC_User.h"
#include "gui/inputs/tests/FilterTestSupport.h"
#include "platform/widgets/Button.h"
#include "records/clients/ClientRecordsRegistration.h"
#include "records/offices/OfficeRecordsRegistration.h"
#include "security/ClassDBC_Users.h"
#include "testsupport/PrintQt.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Fills a database with a few users, offices, return types, services and clients, then runs value
// descriptors, combo boxes and filters against it. SetUp creates and fills the tables, connects a
// workstation and installs its factory as the global one that descriptors use; TearDown removes it
// again. Some tests load a descriptor directly through Items, others link it to a combo box and
// wait for the manager to load it. The rows are chosen so that each list has something to leave
// out, and the expected texts depend on them.
class EntityDescriptorsDb : public DataCacheDatabase
{
protected:
    void SetUp() override
    {
        TDBC_Factory::RegisterClass<TDBC_Users>();
        RegisterClientRecords();
        RegisterOfficeRecords();
        DataCacheDatabase::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it must be
        // asked for here before any SQL runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateTrackedTables(
            {QStringLiteral("TT_USERS"), QStringLiteral("TT_CUSTOMERS"), QStringLiteral("TT_SERVICES_PROVIDED"),
                QStringLiteral("TT_CATEGORIES"), QStringLiteral("TT_DOCS"), QStringLiteral("TT_COMPANIES"),
                QStringLiteral("TT_RETURN_TYPES"), QStringLiteral("TT_COMPANY_SETTINGS"),
                QStringLiteral("ORG_LINK_USER_USER"), QStringLiteral("ORG_LINK_CLIENT_USER")},
            TablesVersion());
        // The role masks are bit sets: Ann's 5 holds bits 4 and 1, Bob has 1, Hal 4 and Nora 2.
        // Bob is inactive but not hidden, Hal is both inactive and hidden.
        Exec(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_ROLE_MASK, USER_ACTIVE, USER_HIDDEN, "
                            "USER_LOGIN) VALUES (1, 'Ann', 5, 1, 0, 'ann'), (2, 'Bob', 1, 0, 0, 'bob'), "
                            "(3, 'Hal', 4, 0, 1, 'hal'), (4, 'Nora', 2, 1, 0, 'nora')"));
        // East is deleted, yet client 3 below still refers to it.
        Exec(QStringLiteral("INSERT INTO TT_COMPANIES (CO_ID, CO_NAME, CO_DELETED) VALUES (1, 'North', 0), (2, "
                            "'South', 0), (3, 'East', 1)"));
        Exec(QStringLiteral("INSERT INTO TT_RETURN_TYPES (RT_ID, RT_NAME) VALUES (1, '1040'), (2, '1120S')"));
        Exec(QStringLiteral("INSERT INTO TT_SERVICES_PROVIDED (SP_ID, SP_NAME, SP_DELETED) VALUES (1, 'Payroll', 0), "
                            "(2, 'Audit', 1)"));
        // Client 1 has return type 1041, which TT_RETURN_TYPES lacks. Client 2 has an entity type
        // outside the fixed kinds and office 0, meaning none. Client 3 is deleted, so its Estate
        // and 990 must not reach the lists made from clients. Chosen services are stored as IDs in
        // angle brackets, one after the other.
        Exec(QStringLiteral(
            "INSERT INTO TT_CUSTOMERS (CUSTOMER_ID, CUSTOMER_TP_LAST_NAME, CUSTOMER_ENTITY_TYPE, "
            "CUSTOMER_RETURN_TYPE, CUSTOMER_SERVICES_PROVIDED, CUSTOMER_SERVICED_BY_OFFICE_ID, "
            "CUSTOMER_DELETED) VALUES (1, 'Smith', 'Trust', '1041', '<1>', 2, 0), "
            "(2, 'Jones', 'Zeta Kind', '1040', '<1><2>', 0, 0), (3, 'Gone', 'Estate', '990', '', 3, 1)"));
        FA = &NewWorkstation();
        FA->Connect();
        SetValueDescriptorFactory(FA);
    }
    void TearDown() override
    {
        // The global factory pointer is cleared before the base class tears down, so it does not
        // outlast this test's workstation.
        SetValueDescriptorFactory(nullptr);
        // The filter class registry is global as well; emptying it keeps registrations from
        // reaching the next test.
        TBarMenuFilterViewClassFactory::Clear();
        DataCacheDatabase::TearDown();
    }

    // Loads a descriptor directly, without a form or combo box, and returns its texts in list
    // order.
    QStringList Items(TControlData &AData)
    {
        AData.Load();
        QStringList texts;
        for (int i = 0; i < AData.ItemList().Count(); ++i)
            texts << AData.ItemList().Text(i);
        return texts;
    }

    TDBC_Factory *FA = nullptr;
};

QStringList Texts(const QComboBox &ACombo)
{
    QStringList texts;
    for (int i = 0; i < ACombo.count(); ++i)
        texts << ACombo.itemText(i);
    return texts;
}

} // namespace

TEST_F(EntityDescriptorsDb, UserListsFollowHiddenFlagsAndRoleMasks)
{
    QWidget form;
    auto *combo = new TComboBoxEdit(&form);
    auto *roleCombo = new TComboBoxEdit(&form);
    TInputControlManager manager(FA->Synchronizer());
    TComboBoxView_User *all = TInputControlData_User::Link(&form, &manager, combo, ctSelectControl, QString());
    TComboBoxView_User *byRole = TInputControlData_User::Link(&form, &manager, roleCombo, ctSelectControl, QString());
    // Set before the build, so the first load already uses the mask. Mask 4 shares a bit with Ann
    // (5) and Hal (4), but not with Bob (1) or Nora (2); Hal drops out as hidden.
    byRole->SetUserRoleMask(4);
    manager.BuildControls();
    // The texts may be read only once the list has loaded; a fatal failure avoids comparing an
    // unfilled box.
    ASSERT_TRUE(manager.WaitForControl(combo, 15000));
    ASSERT_TRUE(manager.WaitForControl(roleCombo, 15000));
    EXPECT_EQ(Texts(*combo), (QStringList {"Ann", "Bob", "Nora"})) << "every role, hidden Hal left out";
    EXPECT_EQ(Texts(*roleCombo), (QStringList {"Ann"})) << "only users sharing a role bit";
    // Hal is in neither list. Selecting his ID adds him, with prefixes that tell why he is not
    // offered.
    byRole->SetID(3, false);
    EXPECT_EQ(byRole->GetText(), QStringLiteral("*NOT ACTIVE* *HIDDEN* Hal")) << "the user it must show is added";
    EXPECT_EQ(byRole->GetID(), 3);

    TControlData_User menu;
    EXPECT_EQ(Items(menu), (QStringList {"Ann", "Bob", "Nora"}));
    EXPECT_EQ(menu.AllItemsText(), QStringLiteral("-- All Users --"));
    // Form and manager are locals, so loading is stopped and waited for before they are destroyed.
    manager.AbortAndWaitForControls();
}

TEST_F(EntityDescriptorsDb, TypeListsOfferTheClientsTextsAndTheFixedKinds)
{
    // A filter offers only values that can match: Trust and Zeta Kind come from clients 1 and 2,
    // while Estate belongs to the deleted client 3.
    TInputControlData_EntityType filter(ctFilterControl);
    EXPECT_EQ(Items(filter), (QStringList {"Trust", "Zeta Kind"})) << "only what live clients have";
    // An edit control offers the fixed kinds together with the clients' own texts, so Zeta Kind
    // joins them and Trust must not appear twice.
    TInputControlData_EntityType edit(ctEditControl);
    const QStringList kinds = Items(edit);
    EXPECT_EQ(kinds.size(), 12) << kinds.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(kinds.count(QStringLiteral("Trust")), 1) << "a fixed kind a client has is listed once";
    EXPECT_TRUE(kinds.contains(QStringLiteral("Zeta Kind")));

    // 1120S comes only from the table, 1041 only from client 1, and 1040 from both. 990 is missing
    // because its client is deleted.
    TInputControlData_ReturnType returnTypes(ctFilterControl, false, QString());
    EXPECT_EQ(Items(returnTypes), (QStringList {"1040", "1041", "1120S"})) << "cached and the clients', once each";
    // This constructor, given true, lists the table's types alone, so client 1's 1041 is gone.
    TInputControlData_ReturnType serviced(true, QString());
    EXPECT_EQ(Items(serviced), (QStringList {"1040", "1120S"}));

    TControlData_ServicesProvided services;
    EXPECT_EQ(Items(services), (QStringList {"Payroll"}));
    // Load leaves out the deleted Audit, but it can be added by its ID, and the result is its
    // position in the list. An ID without a record gives -1.
    EXPECT_GE(services.AddMissingListItem(2), 0) << "a deleted service still chosen is shown";
    EXPECT_EQ(services.AddMissingListItem(99), -1);
}

TEST_F(EntityDescriptorsDb, ClientFiltersSelectWhatTheirInMemoryTestsAccept)
{
    TSQL_Core core(&FSettings, TablesVersion());
    core.Connect();
    // A copy of the fields written by SetUp, on which the in-memory test runs; change both
    // together. The deleted client 3 is included because the query below has no condition on
    // CUSTOMER_DELETED.
    const struct {
        qint64 ID;
        const char *EntityType;
        const char *Services;
    } clients[] = {{1, "Trust", "<1>"}, {2, "Zeta Kind", "<1><2>"}, {3, "Estate", ""}};
    // Runs a bare select on the clients with whatever condition AAdd puts into the builder, and
    // returns the IDs found.
    const auto selected = [&](const std::function<void(TSQL_SelectQueryBuilder &)> &AAdd) {
        TSQL_SelectQueryBuilder builder;
        builder.SelectSQL = QStringLiteral("SELECT [CUSTOMER_ID]");
        builder.FromSQL = QStringLiteral("FROM [TT_CUSTOMERS]");
        // The accepted IDs are collected in ascending order, so the server must return its rows in
        // that order too for the lists to compare equal.
        builder.OrderBySQL = QStringLiteral("[CUSTOMER_ID]");
        AAdd(builder);
        TSQL_Parameters statement;
        builder.GetParameters(statement);
        TSQL_QueryPtr query = core.CreateQuery();
        core.sqlOpen(*query, statement);
        QList<int> rows;
        for (; !query->Eof(); query->Next())
            rows << query->FieldByName(QStringLiteral("CUSTOMER_ID")).Value().ToInt32();
        return rows;
    };
    TBarMenuFilterManager filters;
    auto *entity = TBarMenuFilterView_EntityType::AddHidden(&filters);
    auto *services = TBarMenuFilterView_ServicesProvided::AddHidden(&filters);
    // The values cover an empty text, two types that clients have and one that none has. No result
    // is written out: the SQL must select exactly the clients that EvaluateFilter accepts.
    for (const char *value : {"", "Trust", "Estate", "Nothing"}) {
        entity->SetFilterValue(QLatin1String(value), TBarMenuFilterView::fceNo);
        QList<int> accepted;
        for (const auto &client : clients)
            if (entity->EvaluateFilter(QLatin1String(client.EntityType)))
                accepted << int(client.ID);
        EXPECT_EQ(selected([&](auto &B) { entity->AddWhereCondition(B); }), accepted) << value;
    }
    // Client 1 has service 1 only, so the set {1, 2} shows whether SQL and memory agree on a
    // partly matching client. No client has service 3.
    for (const QList<qint64> &set : {QList<qint64> {}, {2}, {1, 2}, {3}}) {
        services->SetFilterValue(set, TBarMenuFilterView::fceNo);
        QList<int> accepted;
        for (const auto &client : clients)
            if (services->EvaluateFilter(QLatin1String(client.Services)))
                accepted << int(client.ID);
        EXPECT_EQ(selected([&](auto &B) { services->AddWhereCondition(B); }), accepted) << set.size();
    }
}

TEST_F(EntityDescriptorsDb, TheOfficeFollowsTheClientAfterAsking)
{
    QWidget form;
    auto *combo = new TComboBoxEdit(&form);
    TInputControlManager manager(FA->Synchronizer());
    TComboBoxView_Office *office = TInputControlData_Office::Link(
        &form, &manager, combo, ctSelectControl, QStringLiteral("-- SELECT OFFICE --"));
    QList<qint64> changes;
    manager.SetOwnerReady([] { return true; });
    office->SetOnChange([&](qint64 AID) { changes << AID; });
    manager.BuildControls();
    ASSERT_TRUE(manager.WaitForControl(combo, 15000));
    // The first item is the SELECT OFFICE text, so it is skipped; the deleted East is not offered.
    EXPECT_EQ(Texts(*combo).mid(1), (QStringList {"North", "South"}));

    QString question;
    // The button the hook presses: 3 leaves the office as it is, 1 takes over the client's office.
    int answer = 3;
    // The hook answers in place of a user and keeps the question text, so a test can also tell
    // that no dialog came up. It refers to locals of this test, which is why the previous hook is
    // put back before the end.
    const auto previous = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        question = ADialog.QuestionLabel()->text();
        ADialog.PressButton(answer);
    });
    // Client 1 is served by office 2, South.
    office->SyncWithCustomerOffice(QStringLiteral("task"), 1);
    EXPECT_EQ(office->GetID(), 2) << "no office chosen: the client's one, without asking";
    EXPECT_TRUE(question.isEmpty());
    // North differs from the client's South, so the next call has a conflict to ask about.
    office->SetID(1, false);
    office->SyncWithCustomerOffice(QStringLiteral("task"), 1);
    EXPECT_EQ(office->GetID(), 1) << "cancelled";
    EXPECT_TRUE(question.startsWith(QStringLiteral("The client you selected is assigned to the ")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("however, the task is currently assigned to the ")))
        << question.toStdString();
    answer = 1;
    office->SyncWithCustomerOffice(QStringLiteral("task"), 1);
    EXPECT_EQ(office->GetID(), 2);
    // Cleared so that the check after the next two calls cannot see the text of the earlier
    // question.
    question.clear();
    // Client 2 has office 0, and client 3 has the deleted office 3.
    office->SyncWithCustomerOffice(QStringLiteral("task"), 2);
    office->SyncWithCustomerOffice(QStringLiteral("task"), 3);
    EXPECT_TRUE(question.isEmpty()) << "a client without office, or with a deleted one, asks nothing";
    EXPECT_EQ(office->GetID(), 2);
    TdlgMessageBox::SetHook(previous);
    manager.AbortAndWaitForControls();
}

TEST_F(EntityDescriptorsDb, TheUserGroupTakesThePickersChoice)
{
    QWidget form;
    auto *combo = new TComboBoxEdit(&form);
    auto *button = new TButton(QStringLiteral("..."), &form);
    TInputControlManager manager(FA->Synchronizer());
    manager.SetOwnerReady([] { return true; });
    // The manager takes ownership of the group; the pointer it returns is only used here.
    auto *group = manager.AddGroup(std::make_unique<TInputControlGroup_User>(&form, &manager));
    group->Link(combo, button, QStringLiteral("Select the owner"));
    EXPECT_FALSE(button->isEnabled()) << "no picker installed yet";
    int changes = 0;
    group->SetOnChange([&] { ++changes; });
    // While this is 0 the picker routine returns false, which stands for a cancelled choice.
    qint64 picked = 0;
    QString shown;
    // Installed globally with references to locals of this test, so it has to be removed before
    // they go out of scope.
    SetSelectUserRoutine([&](QWidget *, const QString &ADescription, qint64 &AUserID) {
        shown = ADescription;
        AUserID = picked;
        return picked != 0;
    });
    // With a picker now installed, enabling the group should enable the button as well, which is
    // checked once the list has loaded.
    group->SetEnabled(true);
    group->Build();
    ASSERT_TRUE(manager.WaitForControl(combo, 15000));
    EXPECT_TRUE(button->isEnabled());

    const qint64 before = group->GetID();
    button->click();
    EXPECT_EQ(shown, QStringLiteral("Select the owner"));
    EXPECT_EQ(group->GetID(), before) << "cancelled: the choice stays";
    // The condition is never true, so the loop runs for its whole time and a late change notice
    // would still be counted.
    RunEventLoopUntil([] { return false; }, 100);
    EXPECT_EQ(changes, 0);
    // User 4 is Nora; a non-zero ID makes the routine report a choice.
    picked = 4;
    button->click();
    EXPECT_EQ(group->GetID(), 4);
    // The change handler runs after the combo's own event.
    EXPECT_TRUE(RunEventLoopUntil([&] { return changes > 0; }, 15000));
    // Runs on after the first notice, so that a second one for the same choice would break the
    // count of one.
    RunEventLoopUntil([] { return false; }, 100);
    EXPECT_EQ(changes, 1);
    group->SetEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(combo->isEnabled());
    SetSelectUserRoutine(nullptr);
    manager.AbortAndWaitForControls();
}

TEST_F(EntityDescriptorsDb, StartUpRegistrationsResolveEveryFilterType)
{
    // Starts from an empty registry, so that each class found below was registered by
    // RegisterInputFilterViews.
    TBarMenuFilterViewClassFactory::Clear();
    RegisterInputFilterViews();
    // Each type must resolve to the class with exactly this ClassName. A filter type added to the
    // registration needs its pair here to be covered.
    const std::pair<TBarMenuFilterViewType, const char *> expected[] = {{tbgmfUserID, "TBarMenuFilterView_User"},
        {tbgmfOfficeID, "TBarMenuFilterView_Office"}, {tbgmfCustomerStatus, "TBarMenuFilterView_CustomerStatus"},
        {tbgmfEntityTypeString, "TBarMenuFilterView_EntityType"},
        {tbgmfReturnTypeString, "TBarMenuFilterView_ReturnType"},
        {tbgmfServicesProvidedMultiSelect, "TBarMenuFilterView_ServicesProvided"},
        {tbgmfProspectStatus, "TBarMenuFilterView_ProspectStatus"},
        {tbgmfYesNoStatus, "TBarMenuFilterView_YesNoStatus"},
        {tbgmfEnabledOrDeletedStatus, "TBarMenuFilterView_EnabledOrDeletedStatus"},
        {tbgmfDeletedNonDeletedStatus, "TBarMenuFilterView_DeletedNonDeletedStatus"},
        {tbgmfProjectTemplateID, "TBarMenuFilterView_ProjectTemplateID"},
        {tbgmfCustomerID, "TBarMenuFilterView_CustomerID"}, {tbgmfTaskTemplateID, "TBarMenuFilterView_TaskTemplateID"},
        {tbgmfProblemTemplateID, "TBarMenuFilterView_ProblemTemplateID"}, {tbgmfTaskID, "TBarMenuFilterView_TaskID"},
        {tbgmfProjectID, "TBarMenuFilterView_ProjectID"}, {tbgmfPaymentID, "TBarMenuFilterView_GlPaymentID"},
        {tbgmfInvoiceID, "TBarMenuFilterView_GlInvoiceID"}, {tbgmfDepositID, "TBarMenuFilterView_GlDepositID"},
        {tbgmfDocumentID, "TBarMenuFilterView_DocumentID"}, {tbgmfProjectBaseID, "TBarMenuFilterView_ProjectBaseID"},
        {tbgmfProblemTriggerID, "TBarMenuFilterView_ProblemTriggerID"},
        {tbgmfGuiReportID, "TBarMenuFilterView_GuiReportID"},
        {tbgmfRelativeDateRange, "TBarMenuFilterView_RelativeDateRange"},
        {tbgmfCustomDateRange, "TBarMenuFilterView_CustomDateRange"}, {tbgmfDeadline, "TBarMenuFilterView_Deadline"},
        {tbgmfProjectState, "TBarMenuFilterView_ProjectState"}, {tbgmfTaskState, "TBarMenuFilterView_TaskState"},
        {tbgmfGuiReportFormNameString, "TBarMenuFilterView_GuiReportFormName"}};
    // Declared outside the loop, so it outlives the views that are given its address; each view is
    // destroyed at the end of its round.
    TBarMenuFilterManager filters;
    for (const auto &[type, name] : expected) {
        TBarMenuFilterViewClass viewClass = TBarMenuFilterViewClassFactory::GetBarMenuFilterViewClassByType(type);
        EXPECT_EQ(viewClass->ClassName(), QLatin1String(name));
        // A stored record of the type reads back through a view of the class.
        std::unique_ptr<TBarMenuFilterView> view = viewClass->Create(0, type, &filters, nullptr, 0, nullptr, nullptr);
        EXPECT_EQ(view->FilterType(), type);
    }
}
