// The client picker of the organisation model: refused below schema 1001, and on a database at 1001 the
// clients it lists, the one or several it returns, and "Clear Client Assignment".
#include "datacache/ClassCustomerStatus.h"
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/core/Exception.h"
#include "gui/orglinks/FormSelectCustomer2.h"
#include "gui/orglinks/FrameCustomers2.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridTableView.h"
#include "records/organisation/ClassDBC_OrgClient.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// One fixture for both sides of the version limit. The template argument is the schema version,
// and the same SetUp serves a database without the organisation tables (205) and one with them
// (1001).
template<int Version> class PickerDatabase : public DataCacheDatabase
{
protected:
    int TablesVersion() const override { return Version; }
    void SetUp() override
    {
        TDBC_Factory::RegisterClass<TDBC_OrgClient>();
        DataCacheDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Below the limit ORG_CLIENTS does not exist, so a picker that opened there would have no
        // table to read.
        if (Version >= TDBC_OrgCacheBase::kOrganisationTablesVersion) {
            CreateTrackedTables({QStringLiteral("ORG_CLIENTS")}, Version);
            // One client for each status: 1 is active, 2 is inactive, and 3 is deleted though
            // still marked active. The notes of client 1 hold a line break and blanks, to show how
            // the info column puts them on one line.
            Exec(QStringLiteral("INSERT INTO ORG_CLIENTS (ID, CUSTOMER_CODE, NEIGHBORHOOD, CUSTOMER_NOTES, IS_ACTIVE, "
                                "IS_DELETED) VALUES (1, 'C-1', 'Old Town', 'first\\n   line', 1, 0), "
                                "(2, 'C-2', NULL, NULL, 0, 0), (3, 'C-3', NULL, NULL, 1, 1)"));
        }
        FA = &NewWorkstation();
        FA->Connect();
    }
    void TearDown() override
    {
        // The handlers capture local variables of the tests by reference, so none may stay
        // installed after the test.
        TfrmSelectCustomer2::SetHook(nullptr);
        DataCacheDatabase::TearDown();
    }
    /// The picker answers through the handler, which gets it loaded.
    void Answer(std::function<void(TfrmSelectCustomer2 &)> AHandler)
    {
        // The handler is captured by value, because the hook is called long after Answer has
        // returned. FShown counts the pickers that opened, and the controls are updated first so
        // that the handler sees current action states.
        TfrmSelectCustomer2::SetHook([this, AHandler](TfrmSelectCustomer2 &APicker) {
            ++FShown;
            APicker.UpdateAllControls();
            AHandler(APicker);
        });
    }
    static void Run(TfrmSelectCustomer2 &APicker, TAction *AAction)
    {
        APicker.UpdateAllControls();
        // Stops with the action's text if it is disabled, instead of triggering it and leaving a
        // puzzling result. It ends Run only, not the handler that called it.
        ASSERT_TRUE(AAction->isEnabled()) << AAction->text().toStdString();
        AAction->trigger();
    }

    TDBC_Factory *FA = nullptr;
    int FShown = 0;
};

using PickerAt205 = PickerDatabase<205>;
using PickerAt1001 = PickerDatabase<TDBC_OrgCacheBase::kOrganisationTablesVersion>;

TEST_F(PickerAt205, BothRoutinesRefuseToOpenWithoutTheOrganisationModel)
{
    // The handler does nothing; it is installed so that FShown would count a picker that opened
    // after all.
    Answer([](TfrmSelectCustomer2 &) {});
    // Any value but 0 would do: it shows below that the routine resets the ID before it raises.
    qint64 id = 42;
    TStdUniqueIdList ids(2, true);
    const QString expected = QStringLiteral("This form can be call only for new model of data");
    try {
        SelectCustomer(*FA, QStringLiteral("Choose"), id);
        // Reached only if the call did not raise.
        ADD_FAILURE() << "SelectCustomer opened";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), expected);
    }
    EXPECT_EQ(id, 0);
    try {
        SelectCustomers(*FA, QStringLiteral("Choose"), ids);
        ADD_FAILURE() << "SelectCustomers opened";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), expected);
    }
    EXPECT_EQ(FShown, 0);
}

TEST_F(PickerAt1001, ListsTheClientsAndReturnsTheFocusedOne)
{
    QStringList rows;
    Answer([&](TfrmSelectCustomer2 &APicker) {
        TfraCustomers2 &frame = *APicker.CustomersFrame();
        const TGridDataController *data = frame.GetDataController();
        // The cells are read through each column's ItemIndex, so the test does not depend on the
        // order of the columns.
        for (int r = 0; r < data->RecordCount(); ++r)
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(data->GetValue(r, frame.ColumnID()->ItemIndex).ToInt64())
                        .arg(data->GetValue(r, frame.ColumnCustomerStatus()->ItemIndex).ToInt64())
                        .arg(data->GetValue(r, frame.ColumnCustomerCode()->ItemIndex).ToString(),
                            data->GetValue(r, frame.ColumnCustomerNeighborhood()->ItemIndex).ToString(),
                            data->GetValue(r, frame.ColumnCustomerInfo()->ItemIndex).ToString());
        // While one client is being chosen, the actions for several clients, for creating and for
        // editing stay disabled.
        EXPECT_FALSE(APicker.SelectMultipleAction()->isEnabled());
        EXPECT_FALSE(APicker.CreateAction()->isEnabled());
        EXPECT_FALSE(APicker.EditAction()->isEnabled());
        // The focus is removed first, so the check does not depend on whether the picker opens
        // with a row focused.
        frame.Unselect();
        APicker.UpdateAllControls();
        EXPECT_FALSE(APicker.SelectAction()->isEnabled()) << "no focused row";
        ASSERT_TRUE(frame.SetFocusedRecordID(2));
        Run(APicker, APicker.SelectAction());
    });
    qint64 id = 0;
    EXPECT_TRUE(SelectCustomer(*FA, QStringLiteral("Choose the primary client"), id));
    EXPECT_EQ(id, 2);
    // Client 3 is listed as deleted although IS_ACTIVE is 1, so the deleted mark wins over the
    // active one. Empty columns come out as empty text, and the line break with its blanks becomes
    // a single space.
    EXPECT_EQ(rows,
        QStringList({QStringLiteral("1|%1|C-1|Old Town|first line").arg(csActive),
            QStringLiteral("2|%1|C-2||").arg(csInactive), QStringLiteral("3|%1|C-3||").arg(csDeleted)}));

    Answer([](TfrmSelectCustomer2 &APicker) { Run(APicker, APicker.DeselectAction()); });
    // Starts at 7, so the 0 below shows that clearing the assignment reset it.
    id = 7;
    EXPECT_FALSE(SelectCustomer(*FA, QStringLiteral("Choose"), id)) << "a cleared assignment";
    EXPECT_EQ(id, 0);
    Answer([](TfrmSelectCustomer2 &) {}); // closed without OK
    // Closing the picker and clearing the assignment both return false here.
    EXPECT_FALSE(SelectCustomer(*FA, QStringLiteral("Choose"), id));
}

TEST_F(PickerAt1001, SeveralClientsComeBackCheckedAndCanBeCleared)
{
    // The IDs passed in are the clients checked when the picker opens. Client 3 is the deleted one
    // and has to survive the round trip.
    TStdUniqueIdList ids(4, true);
    ids.TryAdd(1);
    ids.TryAdd(3);
    Answer([](TfrmSelectCustomer2 &APicker) {
        TfraCustomers2 &frame = *APicker.CustomersFrame();
        EXPECT_TRUE(frame.CheckedMode());
        EXPECT_TRUE(frame.IsRecordChecked(frame.GetRecordIndexByID(1)));
        EXPECT_FALSE(frame.IsRecordChecked(frame.GetRecordIndexByID(2)));
        // Adds to the checks that are there: 1 and 3 stay, so the result is "1,2,3".
        frame.AddCheckedID(2);
        Run(APicker, APicker.SelectAction());
    });
    EXPECT_TRUE(SelectCustomers(*FA, QStringLiteral("Choose"), ids));
    EXPECT_EQ(ids.GetListOfIDs(QStringLiteral(",")), QStringLiteral("1,2,3"));

    Answer([](TfrmSelectCustomer2 &APicker) { Run(APicker, APicker.DeselectAction()); });
    // With several clients clearing counts as an answer: the result is true with an empty list,
    // whereas the routine for one client returns false.
    EXPECT_TRUE(SelectCustomers(*FA, QStringLiteral("Choose"), ids));
    EXPECT_EQ(ids.Count(), 0);
}

} // namespace
