// The client picker driven through its ribbon: one client, several clients (pre-checked, then one more
// checked), Clear Client Assignment, a required choice, and Cancel.
#include "screens/clients/FormSelectCustomers.h"

#include "foundation/containers/StdTagSetRoutines.h"
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/InfoPanel.h"
#include "platform/widgets/BarManager.h"
#include "screens/clients/tests/ClientScreensTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Drives the client picker from inside while the routine that opened it is still waiting for an
// answer. A step first hands OnPicker a function that acts on the picker, then calls one of the
// select routines, and finally checks its result and the ids it left behind. The function must be
// handed over first, because the select call does not return until the picker is done. The three
// clients come from the base fixture.
class ClientPicker : public ClientPickerDatabase
{
protected:
    static void Click(TBarItem *AItem) { AItem->Click(); }
};

TEST_F(ClientPicker, PicksOneClientOrClearsOrCancels)
{
    // Goes in as the current client and comes back as the chosen one, so each step below starts
    // from what the previous one left unless it is set again.
    qint64 id = FAcme;
    OnPicker([&](TfrmSelectCustomers &APicker) {
        EXPECT_EQ(APicker.windowTitle(), QStringLiteral("Select Client (3 clients are displayed)"));
        // The panel is rebuilt throttled: it may still show an earlier state.
        QString panel;
        EXPECT_TRUE(RunEventLoopUntil(
            [&] {
                // Asks for a rebuild on every pass and collects the labels afresh. The caller's
                // text and the list's own sentence are expected joined as "Choose the client of
                // the invoice. You are viewing all clients".
                APicker.fraCustomers()->UpdateInfoPanel();
                panel.clear();
                for (const QLabel *label : APicker.InfoPanel()->Labels())
                    panel += label->text() + QLatin1Char(' ');
                return panel.contains(QStringLiteral("Choose the client of the invoice. You are viewing all clients"));
            },
            15000))
            << panel.toStdString();
        EXPECT_EQ(APicker.fraCustomers()->GetFocusedDataRowID(), FAcme) << "the current client is focused";
        ASSERT_TRUE(APicker.fraCustomers()->SetFocusedRecordID(FBeta));
        Click(APicker.barlbCustomersSelect);
    });
    ASSERT_TRUE(SelectLegacyCustomer(QStringLiteral("Choose the client of the invoice"), id, false));
    EXPECT_EQ(id, FBeta);

    OnPicker([&](TfrmSelectCustomers &APicker) {
        // The last argument of the call is false, so no client is an acceptable answer and the
        // clear button is shown. With true, further down, it is hidden.
        EXPECT_EQ(APicker.barlbCustomersDeselect->Visible(), ivAlways);
        Click(APicker.barlbCustomersDeselect);
    });
    ASSERT_TRUE(SelectLegacyCustomer(QString(), id, false));
    // Clearing counts as an answer: the routine returns true and the id becomes 0. Cancelling
    // returns false and leaves the id alone.
    EXPECT_EQ(id, 0) << "Clear Client Assignment answers no client";

    id = FGamma;
    OnPicker([&](TfrmSelectCustomers &APicker) { APicker.close(); });
    EXPECT_FALSE(SelectLegacyCustomer(QString(), id, true));
    EXPECT_EQ(id, FGamma) << "a cancelled picker changes nothing";

    OnPicker([&](TfrmSelectCustomers &APicker) {
        EXPECT_EQ(APicker.barlbCustomersDeselect->Visible(), ivNever);
        // Takes the focus off the current client, so that Select is pressed with nothing chosen.
        APicker.fraCustomers()->Unselect();
        Click(APicker.barlbCustomersSelect);
    });
    EXPECT_FALSE(SelectLegacyCustomer(QString(), id, true)) << "a required choice refuses no client";
    EXPECT_EQ(id, FGamma);
}

TEST_F(ClientPicker, PicksSeveralClientsStartingFromTheGivenOnes)
{
    TStdUniqueIdList ids(4, true);
    // The ids are given as a tag set, one pair of angle brackets per id. The list is both the
    // initial choice and the place for the result.
    ParseTagSetToIdList(QStringLiteral("<%1><%2>").arg(FAcme).arg(FGamma), ids);
    OnPicker([&](TfrmSelectCustomers &APicker) {
        TfraCustomers *frame = APicker.fraCustomers();
        EXPECT_TRUE(frame->CheckedMode()) << "several pre-checked clients switch checked mode on";
        EXPECT_EQ(frame->GetCheckedCount(), 2);
        // Adds a third client to the two already checked, so the answer must hold the given
        // clients as well as the new one.
        frame->AddCheckedID(FBeta);
        Click(APicker.barlbCustomersSelect);
    });
    ASSERT_TRUE(SelectLegacyCustomers(QStringLiteral("Clients of the campaign"), ids));
    TStdUniqueIdList expected(4, true);
    ParseTagSetToIdList(QStringLiteral("<%1><%2><%3>").arg(FAcme).arg(FBeta).arg(FGamma), expected);
    EXPECT_EQ(ids.GetListOfIDs(QStringLiteral(",")), expected.GetListOfIDs(QStringLiteral(",")));
}

} // namespace
