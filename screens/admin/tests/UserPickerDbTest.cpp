// The user picker driven through its ribbon: the users it leaves out, "Select User" with the focused
// user, and a close that changes nothing.
#include "screens/admin/FormSelectUser.h"

#include "foundation/threads/tests/ThreadTestSupport.h"
#include "platform/widgets/BarManager.h"
#include "screens/admin/tests/AdminScreensTestSupport.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

using UserPicker = AdminScreensDatabase;

// True once the form is ready and its grid holds at least one row. OnWindow takes it as the
// condition for acting: on a list still empty every lookup by ID would fail, so the checks for
// left-out users would pass without proving anything.
bool Loaded(TfrmSelectUser &APicker)
{
    return APicker.IsFormReady() && APicker.fraUsers()->GetDataRowCount() > 0;
}

TEST_F(UserPicker, LeavesOutTheAskedUsersAndAnswersTheFocusedOne)
{
    qint64 id = 0;
    // Set up before SelectUser is called, because that call returns its answer only after the
    // picker has been closed.
    OnWindow<TfrmSelectUser>(
        [](TfrmSelectUser &APicker) {
            TfraUsers *frame = APicker.fraUsers();
            EXPECT_LT(frame->GetRecordIndexByID(7), 0) << "the current user";
            EXPECT_LT(frame->GetRecordIndexByID(31), 0) << "the user asked to leave out";
            EXPECT_LT(frame->GetRecordIndexByID(30), 0) << "inactive: the Active filter starts on Yes";
            ASSERT_TRUE(frame->SetFocusedRecordID(21));
            APicker.barlbUsersSelect->Click();
        },
        &Loaded);
    ASSERT_TRUE(SelectUser(id, QStringLiteral("Choose the owner"), true, 31));
    EXPECT_EQ(id, 21);

    // The id still holds 21 from the first choice, so a cancelled picker that wrote to it would
    // show up below.
    OnWindow<TfrmSelectUser>([](TfrmSelectUser &APicker) { APicker.close(); }, &Loaded);
    EXPECT_FALSE(SelectUser(id, QString(), false, 0));
    EXPECT_EQ(id, 21) << "a closed picker leaves the id alone";
}

} // namespace

namespace {

TEST_F(UserPicker, AnEmptyListClosesAtOnce)
{
    qint64 id = 5;
    // No Loaded condition here, so the close may come before the rows do; the answer must be false
    // and the id 5 either way.
    OnWindow<TfrmSelectUser>([](TfrmSelectUser &APicker) { APicker.close(); });
    EXPECT_FALSE(SelectUser(id, QString(), true, 21)) << "closed before or after its load";
    EXPECT_EQ(id, 5);
}

} // namespace
