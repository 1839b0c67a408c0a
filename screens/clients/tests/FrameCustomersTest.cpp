// The clients grid on workstation B: the rows its filters let through, another workstation's inserts,
// renames and custom-field values after a poll, a renamed client representative, and the create and
// edit commands that reach the client editor.
#include "screens/clients/FrameCustomers.h"

#include "gui/grids/GridViewFrameActionView.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/GridDataController.h"
#include "records/customfields/ClassDBC_CustomFieldInstances.h"
#include "records/customfields/ClassDBC_CustomFieldTemplates.h"
#include "screens/clients/ClientEditorHooks.h"
#include "screens/clients/tests/ClientScreensTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Fixture for the clients grid. The frame runs on factory FB while the tests write through factory
// FA, so a change reaches the grid only when FB polls. PollRows combines that polling with a
// comparison of the rows.
class ClientsGrid : public ClientScreensDatabase
{
protected:
    void TearDown() override
    {
        // The window goes first because it owns the frame. The editor hooks are global and refer
        // to local variables of the test, so they are emptied before the next test.
        FWindow.reset();
        ClientEditorHooks() = {};
        ClientScreensDatabase::TearDown();
    }
    TfraCustomers &Open()
    {
        FWindow = std::make_unique<QWidget>();
        // The window is the Qt parent and deletes the frame; FFrame is a plain pointer that is
        // valid only as long as FWindow. Nothing is loaded yet, so tests can set filters before
        // they call Reload.
        FFrame = new TfraCustomers(*FB, FWindow.get());
        FFrame->SetFrameOwnerAlwaysReady();
        FFrame->SetFrameAlwaysVisible();
        return *FFrame;
    }
    /// "id:column" of every record, sorted by id.
    QStringList Rows(const char *AColumn = "ConsolidatedClientName") const
    {
        QStringList rows;
        const TGridDataController &data = *FFrame->GetDataController();
        const int id = FFrame->GetColumn(QStringLiteral("CUSTOMER_ID"))->ItemIndex;
        const int value = FFrame->GetColumn(QLatin1String(AColumn))->ItemIndex;
        // The ids are paired as numbers so that 9 sorts before 10; sorting the finished texts
        // would put 10 first.
        QList<QPair<qint64, QString>> pairs;
        for (int i = 0; i < data.RecordCount(); ++i)
            pairs.append({data.GetValue(i, id).ToInt64(), data.GetValue(i, value).ToString()});
        std::sort(pairs.begin(), pairs.end());
        for (const auto &[key, text] : pairs)
            rows << QStringLiteral("%1:%2").arg(key).arg(text);
        return rows;
    }
    bool PollRows(const QStringList &AExpected, const char *AColumn = "ConsolidatedClientName")
    {
        // A mismatch is reported here together with the actual rows, so a caller that ignores the
        // returned value still fails. ASSERT_TRUE around the call is needed only to stop the test.
        const bool ok = PollUntil(*FB, [&] { return Rows(AColumn) == AExpected; });
        if (!ok)
            ADD_FAILURE() << Rows(AColumn).join(QLatin1Char('|')).toStdString();
        return ok;
    }

    std::unique_ptr<QWidget> FWindow;
    TfraCustomers *FFrame = nullptr;
};

TEST_F(ClientsGrid, ListsTheFilteredClientsAndFollowsTheOtherWorkstation)
{
    // User 21 is Acme's representative, which fills the "Manager" column checked further down;
    // Beta later gets none.
    const qint64 acme = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))},
        {"CUSTOMER_ACTIVE", Variant(true)}, {"CUSTOMER_SERVICED_BY_USER_ID", Variant(qint64(21))}});
    const qint64 idle
        = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Idle"))}, {"CUSTOMER_ACTIVE", Variant(false)}});
    const qint64 templateId = FA->GetDBC<TDBC_CustomFieldTemplates>()->AddTemplateIfNotExists(
        QStringLiteral("Source"), 2, cftText, Variant(QStringLiteral("none")), QString());
    // B must know Idle before the grid opens, otherwise its absence from the list would not prove
    // that the filter works. The template is waited for as well because the grid's custom-field
    // column depends on it.
    ASSERT_TRUE(PollUntil(*FB, [&] {
        return bool(Customers(FB).GetRecordIntf(idle))
            && bool(FB->GetDBC<TDBC_CustomFieldTemplates>()->GetRecordIntf(templateId));
    }));

    TfraCustomers &frame = Open();
    frame.SetFilterValue_CustomerStatus(csfActive, TBarMenuFilterView::fceNo);
    frame.Reload();
    ASSERT_TRUE(PollRows({QStringLiteral("%1:Acme").arg(acme)}));
    EXPECT_EQ(Rows("Manager"), QStringList {QStringLiteral("%1:Ann Lee").arg(acme)});
    // The column name is built from the template id; for id 7 it would be
    // "CF_7_Client_CUSTOMER_ID".
    const QString sourceColumn = QStringLiteral("CF_%1_Client_CUSTOMER_ID").arg(templateId);
    ASSERT_TRUE(frame.HasColumn(sourceColumn));
    EXPECT_FALSE(frame.GetColumn(sourceColumn)->Visible) << "custom fields are offered, not shown";

    // Workstation A adds an active client, renames Acme, activates Idle and sets a custom field.
    const qint64 beta
        = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Beta"))}, {"CUSTOMER_ACTIVE", Variant(true)}});
    UpdateClient(acme, {{"CUSTOMER_NAME", Variant(QStringLiteral("Acme Ltd"))}});
    // Idle was held back only by the active filter, so this change has to bring it into the grid
    // without a reload.
    UpdateClient(idle, {{"CUSTOMER_ACTIVE", Variant(true)}});
    FA->GetDBC<TDBC_CustomFieldInstances>()->WriteInstanceValue(
        enClients, beta, templateId, Variant(QStringLiteral("Web")), nullptr);
    // The expected texts follow ascending ids, which is the order in which the three clients were
    // created.
    PollRows({QStringLiteral("%1:Acme Ltd").arg(acme), QStringLiteral("%1:Idle").arg(idle),
        QStringLiteral("%1:Beta").arg(beta)});
    // Rows that arrive through the change log get their custom-field cells from instance changes only
    // (the template default comes with a reload), so only the loaded and the written cells are checked.
    ASSERT_TRUE(PollUntil(*FB, [&] {
        // Acme was loaded with the grid and shows the template default "none"; Beta came later and
        // shows the written value "Web". Idle's cell is left unchecked.
        const QStringList cells = Rows(qPrintable(sourceColumn));
        return cells.contains(QStringLiteral("%1:none").arg(acme))
            && cells.contains(QStringLiteral("%1:Web").arg(beta));
    })) << Rows(qPrintable(sourceColumn)).join(QLatin1Char('|')).toStdString();

    // A client leaving the filter leaves the grid; renaming its representative renames the cell.
    UpdateClient(idle, {{"CUSTOMER_ACTIVE", Variant(false)}});
    PollRows({QStringLiteral("%1:Acme Ltd").arg(acme), QStringLiteral("%1:Beta").arg(beta)});
    // The name is changed with plain SQL instead of through workstation A's records, and B's poll
    // still has to pick it up.
    Exec(QStringLiteral("UPDATE TT_USERS SET USER_LAST_NAME='Smith' WHERE USER_ID=21"));
    // Beta has no representative, so its text ends right after the colon.
    PollRows({QStringLiteral("%1:Ann Smith").arg(acme), QStringLiteral("%1:").arg(beta)}, "Manager");
}

TEST_F(ClientsGrid, MasterClientFilterListsTheMasterAndItsSecondaryAccounts)
{
    const qint64 master
        = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Master"))}, {"CUSTOMER_ACTIVE", Variant(true)}});
    NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Other"))}, {"CUSTOMER_ACTIVE", Variant(true)}});
    // PRIMARY_CUSTOMER_ID ties Branch to Master. "Other" has no such link and must be filtered out
    // although it is active too.
    const qint64 secondary = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Branch"))},
        {"CUSTOMER_ACTIVE", Variant(true)}, {"PRIMARY_CUSTOMER_ID", Variant(master)}});
    // Branch was created last, so the test waits for it before opening the grid.
    ASSERT_TRUE(PollUntil(*FB, [&] { return bool(Customers(FB).GetRecordIntf(secondary)); }));

    TfraCustomers &frame = Open();
    frame.SetFilterValue_MasterCustomerID(master, TBarMenuFilterView::fceNo);
    EXPECT_EQ(frame.GetFilterValue_MasterCustomerID(), master);
    frame.Reload();
    PollRows({QStringLiteral("%1:Master").arg(master), QStringLiteral("%1:Branch").arg(secondary)});
}

TEST_F(ClientsGrid, CreateAndEditReachTheClientEditor)
{
    const qint64 acme
        = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))}, {"CUSTOMER_ACTIVE", Variant(true)}});
    ASSERT_TRUE(PollUntil(*FB, [&] { return bool(Customers(FB).GetRecordIntf(acme)); }));
    QList<qint64> edited;
    int created = 0;
    // The hooks take the place of the client editor: they count the create calls and collect the
    // ids passed to edit, so no dialog opens.
    ClientEditorHooks().CreateCustomer = [&] { ++created; };
    ClientEditorHooks().EditCustomer = [&](qint64 AID) { edited << AID; };

    TfraCustomers &frame = Open();
    frame.Reload();
    ASSERT_TRUE(PollRows({QStringLiteral("%1:Acme").arg(acme)}));
    // Loading may leave a row focused, so the focus is cleared to reach the case in which
    // EditFocusedCustomer has nothing to open.
    frame.Unselect();
    frame.EditFocusedCustomer();
    EXPECT_TRUE(edited.isEmpty()) << "no focused row: nothing opens";

    ASSERT_TRUE(frame.SetFocusedRecordID(acme));
    // The actions' enabled state is refreshed after the focus change, before it is checked and the
    // commands are run.
    frame.GridActionManager().UpdateAllControls(true, true);
    ASSERT_TRUE(frame.EditAction()->isEnabled());
    frame.EditAction()->Execute();
    EXPECT_EQ(edited, QList<qint64> {acme});
    ASSERT_TRUE(frame.CreateAction()->isEnabled());
    frame.CreateAction()->Execute();
    EXPECT_EQ(created, 1);

    // With true as the third argument the frame has neither a create nor an edit action. Both
    // getters then return null, so code that handles such a frame must check them.
    TfraCustomers companion(*FB, nullptr, true);
    EXPECT_EQ(companion.CreateAction(), nullptr);
    EXPECT_EQ(companion.EditAction(), nullptr);
}

} // namespace
