// The client-staff links frame offscreen against the real database: which links it lists, creating,
// editing and deleting links through the link editor, and the two relationship conflicts.
#include "screens/clients/FrameCustomerLinkUsers.h"

#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/InputControlManager.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/orglinks/ClassVDC_OrgLinkType.h"
#include "gui/orglinks/FormOrgEditLinkToUser.h"
#include "gui/orglinks/FrameUsers.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/GridDataController.h"
#include "records/clients/tests/ClientRecordsDbTestSupport.h"
#include "records/offices/ClassDBC_OrgLinkClientUser.h"
#include "records/offices/OfficeRecordsRegistration.h"
#include "security/ClassDBC_OrgEntityLinkTypes.h"
#include "security/ClassDBC_Users.h"
#include "testsupport/PrintQt.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// These ids repeat numbers that PrepareTables spells out inside its SQL text, so a change on one
// side must be made on the other too.
constexpr qint64 kClient = 1;
constexpr qint64 kAnn = 21;
constexpr qint64 kBob = 22;
constexpr qint64 kGoneUser = 23;
constexpr qint64 kPreparer = 5;
constexpr qint64 kReviewer = 6;

// Fixture for the links frame. PrepareTables seeds users, link types and four links; SetUp
// replaces both dialogs with hooks that answer in the user's place and record what they saw. A
// test sets FChoice, calls a command of the frame, and then compares the grid (Rows), the table
// (StoredLinks) and the recorded dialog texts.
class StaffLinks : public ClientRecordsDatabase
{
protected:
    void RegisterRecords() override
    {
        TDBC_Factory::RegisterClass<TDBC_Users>();
        TDBC_Factory::RegisterClass<TDBC_OrgEntityLinkTypes>();
        ClientRecordsDatabase::RegisterRecords();
        RegisterOfficeRecords();
    }
    QStringList Tables() const override
    {
        return ClientRecordsDatabase::Tables()
            + QStringList {QStringLiteral("TT_USERS"), QStringLiteral("ORG_LINK_TYPES"), QStringLiteral("TT_COMPANIES"),
                QStringLiteral("TT_RETURN_TYPES"), QStringLiteral("TT_COMPANY_SETTINGS"),
                QStringLiteral("ORG_LINK_USER_USER"), QStringLiteral("ORG_LINK_CLIENT_USER")};
    }
    void PrepareTables() override
    {
        // There is deliberately no row for user 23: link 102 points to that id and must therefore
        // stay out of the list.
        Exec(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_LAST_NAME, USER_ROLE_MASK, "
                            "USER_ACTIVE, USER_HIDDEN, USER_LOGIN) VALUES (21, 'Ann', 'Lee', 1, 1, 0, 'ann'), "
                            "(22, 'Bob', 'Hart', 1, 1, 0, 'bob')"));
        // Type 7 is used only by links 102 and 103, neither of which is listed, so the text
        // "Partner" should not turn up in the grid.
        Exec(QStringLiteral("INSERT INTO ORG_LINK_TYPES (ID, LINK_KIND, LINK_TYPE_TEXT, IS_DELETED) VALUES "
                            "(5, 10, 'Preparer', 0), (6, 10, 'Reviewer', 0), (7, 10, 'Partner', 0)"));
        // Listed: Ann as preparer. Not listed: a user who no longer exists, a deleted link, another client's.
        Exec(QStringLiteral("INSERT INTO ORG_LINK_CLIENT_USER (ID, ORG_ENTITY1_ID, ORG_ENTITY2_ID, LINK_TYPE_ID, "
                            "IS_DELETED) VALUES (101, 1, 21, 5, 0), (102, 1, 23, 7, 0), (103, 1, 22, 7, 1), "
                            "(104, 2, 22, 6, 0)"));
    }
    void SetUp() override
    {
        ClientRecordsDatabase::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked again here before FA is used. TearDown still runs in that case, which is why
        // it tests FA as well.
        if (IsSkipped() || HasFatalFailure())
            return;
        SetValueDescriptorFactory(FA); // the link dialog's lists
        // Each message box is answered at once with button 1 and its text is kept. The same answer
        // serves the conflict messages and the delete question, where it lets the deletion go
        // ahead.
        FPreviousMessageHook = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            FMessages << ADialog.QuestionLabel()->text();
            ADialog.PressButton(1);
        });
        // Runs for every link editor the frame opens. Title, description and presets are recorded
        // before anything is picked, so FPresets holds what the frame handed to the editor, for
        // example "21:5" for link 101.
        FPreviousLinkHook = TfrmOrgEditLinkToUser::SetHook([this](TfrmOrgEditLinkToUser &ADialog) {
            ADialog.InputControlManager().WaitForControls();
            ADialog.UpdateAllControls();
            FDialogs << ADialog.windowTitle() + QStringLiteral(" / ") + ADialog.Description();
            FPresets << QStringLiteral("%1:%2").arg(ADialog.UserID()).arg(ADialog.LinkTypeID());
            // Without a choice the hook returns before the select command is fired, which is how a
            // test plays a cancelled dialog.
            if (!FChoice)
                return;
            ADialog.RelationshipTypeView()->SetID(FChoice->second, true);
            // ASSERT_TRUE leaves only this lambda, not the test. If the user is not in the list,
            // the select command is not fired and the test goes on with a recorded failure.
            ASSERT_TRUE(ADialog.UsersFrame()->SetFocusedRecordID(FChoice->first));
            ADialog.UpdateAllControls();
            ADialog.SelectAction()->FireExecuteEvent();
        });
    }
    void TearDown() override
    {
        // The frame works on FA, so it goes before the base class takes the database down. The
        // hooks capture this fixture and must be put back before it is destroyed, and pending work
        // of the link table's thread pool is waited for while the factory still exists.
        FFrame.reset();
        SetValueDescriptorFactory(nullptr);
        TdlgMessageBox::SetHook(FPreviousMessageHook);
        TfrmOrgEditLinkToUser::SetHook(FPreviousLinkHook);
        if (FA)
            FA->GetDBC<TDBC_OrgLinkClientUser>()->ThreadPool()->WaitForThreads();
        ClientRecordsDatabase::TearDown();
    }

    // Creates and loads the frame for kClient. SetMasterID has to come before Reload, which throws
    // without it. A second call would replace the frame and leave earlier references dangling.
    TfraCustomerLinkUsers &Open()
    {
        FFrame = std::make_unique<TfraCustomerLinkUsers>(nullptr, FA);
        FFrame->SetFrameOwnerAlwaysReady();
        FFrame->SetMasterID(kClient);
        FFrame->Reload();
        return *FFrame;
    }
    /// "link id:type:user" of every row, sorted.
    QStringList Rows() const
    {
        QStringList rows;
        const TGridDataController &data = *FFrame->GetDataController();
        for (int r = 0; r < data.RecordCount(); ++r)
            rows << QStringLiteral("%1:%2:%3")
                        .arg(FFrame->LinkIDOf(r))
                        .arg(data.GetValue(r, FFrame->ColumnLinkType()->ItemIndex).ToString(),
                            data.GetValue(r, FFrame->ColumnUserName()->ItemIndex).ToString());
        // Sorting makes the result independent of the grid's own order. It compares text, not
        // numbers, so expected lists must be written in text order, as "101:..." before "104:...".
        rows.sort();
        return rows;
    }
    bool WaitForRows(const QStringList &AExpected) const
    {
        // Runs the event loop until the rows match. On a timeout the actual rows are reported as a
        // non-fatal failure, so callers wrap the call in ASSERT_TRUE where later steps depend on
        // it.
        const bool ok = RunEventLoopUntil([&] { return Rows() == AExpected; });
        if (!ok)
            ADD_FAILURE() << Rows().join(QLatin1Char('|')).toStdString();
        return ok;
    }
    QStringList StoredLinks() const
    {
        // One text per stored link, for example "1:21:5:0" for link 101: client, user, type,
        // deleted flag. The order by ID lets tests take first() for link 101 and last() for the
        // newest link.
        return QueryColumn(QStringLiteral("SELECT CONCAT_WS(':', ORG_ENTITY1_ID, ORG_ENTITY2_ID, LINK_TYPE_ID, "
                                          "IS_DELETED) FROM ORG_LINK_CLIENT_USER ORDER BY ID"));
    }

    std::unique_ptr<TfraCustomerLinkUsers> FFrame;
    std::optional<std::pair<qint64, qint64>> FChoice; // user and type the link editor answers
    QStringList FMessages;
    QStringList FDialogs;
    QStringList FPresets;
    TdlgMessageBox::THook FPreviousMessageHook;
    TfrmOrgEditLinkToUser::THook FPreviousLinkHook;
};

TEST_F(StaffLinks, ListsTheClientsLiveLinksToExistingUsers)
{
    TfraCustomerLinkUsers unset(nullptr, FA);
    // Only the exception type is checked; the text after << is printed when the expectation fails
    // and is not compared.
    EXPECT_THROW(unset.Reload(), Exception) << "Frame not initialized. Call method UpdateMasterID.";

    Open();
    ASSERT_TRUE(WaitForRows({QStringLiteral("101:Preparer:Ann Lee")}));

    // Links written elsewhere: one moved onto the client is added, one moved off it is removed.
    TDBC_OrgLinkClientUserRecord::Update(FA, 104, kReviewer, 0, 0, kClient, kBob, this);
    // The frame is not reloaded between these steps, so the row for link 104 has to arrive through
    // the change itself.
    ASSERT_TRUE(WaitForRows({QStringLiteral("101:Preparer:Ann Lee"), QStringLiteral("104:Reviewer:Bob Hart")}));
    // Link 101 keeps its user and type and only moves to client 2, which is enough to drop it from
    // this client's grid.
    TDBC_OrgLinkClientUserRecord::Update(FA, 101, kPreparer, 0, 0, 2, kAnn, this);
    EXPECT_TRUE(WaitForRows({QStringLiteral("104:Reviewer:Bob Hart")}));
}

TEST_F(StaffLinks, CreatesAndEditsLinksAndRefusesTheTwoConflicts)
{
    TfraCustomerLinkUsers &frame = Open();
    const QStringList before = StoredLinks();

    // Conflict 1: the same type with the same user; conflict 2: the same type with another user.
    FChoice = {{kAnn, kPreparer}};
    // Client 1 already has link 101, Ann as preparer, so the same pair is refused with a message
    // that names her.
    frame.CreateLink();
    FChoice = {{kBob, kPreparer}};
    // Bob has no preparer link, but the type is taken by Ann, so the second message speaks of
    // another user.
    frame.CreateLink();
    EXPECT_EQ(FMessages,
        QStringList({QStringLiteral("This client already has the relationship \"Preparer\" assigned to \"Ann Lee\"."),
            QStringLiteral("This client already has the relationship \"Preparer\" assigned to another user.")}));
    EXPECT_EQ(StoredLinks(), before) << "nothing written";
    EXPECT_EQ(FDialogs.value(0),
        QStringLiteral("Create relationship to a user / You are creating a relationship between the client and your "
                       "users."));

    // A type the client has only as a deleted link (103) is free; a cancelled dialog writes nothing.
    FMessages.clear();
    FChoice.reset();
    frame.CreateLink();
    // Link 104 already makes Bob a reviewer, but for client 2. Conflicts are looked for within one
    // client, so this pair is free.
    FChoice = {{kBob, kReviewer}};
    frame.CreateLink();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('|')).toStdString();
    // CreateLink ran twice since the snapshot and only the second dialog was confirmed, hence
    // exactly one more row.
    ASSERT_EQ(StoredLinks().size(), before.size() + 1);
    // The new link's id is not known beforehand. It is read back as the highest ID because the
    // grid check and the later edit need it.
    const qint64 created = FA->sqlGetValue(QStringLiteral("SELECT MAX(ID) FROM ORG_LINK_CLIENT_USER")).ToInt64();
    EXPECT_EQ(StoredLinks().last(), QStringLiteral("1:22:6:0"));
    ASSERT_TRUE(
        WaitForRows({QStringLiteral("101:Preparer:Ann Lee"), QStringLiteral("%1:Reviewer:Bob Hart").arg(created)}));

    // Editing without a change passes its own validation; then the reviewer becomes Ann.
    FDialogs.clear();
    FChoice = {{kAnn, kPreparer}};
    // The same pair was refused by CreateLink above. It passes here because the link being edited
    // must not count as a conflict with itself.
    frame.EditLink(101);
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(FPresets.last(), QStringLiteral("21:5")) << "the link's user and type preset";
    EXPECT_EQ(FDialogs.value(0),
        QStringLiteral("Edit relationship to a user / You are editing an existing relationship between the client "
                       "and your users."));
    FChoice = {{kAnn, kReviewer}};
    // Ann is already preparer through link 101. A client may have the same user under two types;
    // only a type used twice is refused.
    frame.EditLink(created);
    EXPECT_TRUE(
        WaitForRows({QStringLiteral("101:Preparer:Ann Lee"), QStringLiteral("%1:Reviewer:Ann Lee").arg(created)}));
    EXPECT_EQ(StoredLinks().last(), QStringLiteral("1:21:6:0"));
}

TEST_F(StaffLinks, DeleteAsksOnceAndRemovesTheRow)
{
    TfraCustomerLinkUsers &frame = Open();
    ASSERT_TRUE(WaitForRows({QStringLiteral("101:Preparer:Ann Lee")}));
    // Delete works on the focused row, and UpdateAllControls brings the action's enabled state up
    // to date with it. A disabled action would ignore trigger().
    ASSERT_TRUE(frame.SetFocusedRecordID(101));
    frame.UpdateAllControls();
    ASSERT_TRUE(frame.DeleteAction()->isEnabled());
    frame.DeleteAction()->trigger();
    // Lets the link table's thread pool finish before the results are looked at.
    FA->GetDBC<TDBC_OrgLinkClientUser>()->ThreadPool()->WaitForThreads();
    EXPECT_EQ(FMessages.size(), 1) << FMessages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(WaitForRows({}));
    // Deleting keeps the row in the table and sets its flag: "1:21:5:0" becomes "1:21:5:1".
    EXPECT_EQ(StoredLinks().first(), QStringLiteral("1:21:5:1"));
}

} // namespace
