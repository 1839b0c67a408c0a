// A user's superiors and subordinates on workstation B: the link dialog, its refusals, writes through
// the frame, and links workstation A writes.
#include "foundation/text/Convert.h"
#include "gui/InfoPanel.h"
#include "gui/orglinks/tests/UserLinkUsersTestSupport.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/GridTableView.h"
#include "testsupport/PrintQt.h"

using namespace bcv;
using namespace bcv::test;

namespace {

// Builds the text by which the messages name a user, such as user #7: "Jane". An ID outside the
// table gives an empty name.
QString Describe(qint64 AUserID)
{
    static const QHash<qint64, QString> names {{Jane, "Jane"}, {Ken, "Ken"}, {Lee, "Lee"}};
    return QStringLiteral("user #%1: \"%2\"").arg(AUserID).arg(names.value(AUserID));
}

TEST(UserLinkUsers, RefusalMessagesNameTheUsersAndRoles)
{
    const QString jane = Describe(Jane), ken = Describe(Ken);
    // Role is the part the other user was chosen for and Other is the opposite one. Error 1, for
    // instance, names the role and error 2 needs both. Error 0 stands for no conflict and gives an
    // empty text.
    const struct {
        int Error;
        const char *Role, *Other, *Expected;
    } cases[] = {
        {1, "superior", "subordinate", "The user #7: \"Jane\" already has this superior user #8: \"Ken\"."},
        {2, "subordinate", "superior", "The subordinate user #8: \"Ken\" is already a superior."},
        {3, "superior", "subordinate", "The user #7: \"Jane\"  already has a superior."},
        {4, "superior", "subordinate", "The user #7: \"Jane\" cannot be a subordinate and superior at the same time."},
        {0, "superior", "subordinate", ""},
    };
    // The function is static and gets its texts as arguments, so this test needs neither a
    // database nor a frame.
    for (const auto &c : cases)
        EXPECT_EQ(TfraUserLinkUsers::ValidationMessage(c.Error, jane, c.Role, c.Other, ken), c.Expected) << c.Error;
}

TEST_F(UserLinkUsersDb, ListsTheUsersLinksAndFollowsTheOtherWorkstation)
{
    // The superior comes first: this makes Ken the superior of Jane.
    LinkOnA(Ken, Jane);
    LinkOnA(Jane, Gone); // a deleted subordinate: not listed
    LinkOnA(Ken, Lee); // not Jane's
    // Waits until workstation B knows all three links. A link absent from the list below was then
    // left out by the frame and not merely late.
    ASSERT_TRUE(PollUntil(*FB, [&] { return FB->GetDBC<TDBC_OrgLinkUsers>()->GetEntityLinkTypeCount(FType) == 3; }));
    OpenFrame(Jane);
    EXPECT_EQ(Rows(), QStringList({"Ken>Jane:Team lead"}));
    EXPECT_FALSE(FFrame->ColumnLinkType()->Visible) << "default columns: the two names";

    // This link does not involve Jane, so it has to be missing from the exact list polled for
    // next.
    LinkOnA(Lee, Ken); // another user's link
    const qint64 janeLee = LinkOnA(Jane, Lee);
    PollRows({"Ken>Jane:Team lead", "Jane>Lee:Team lead"});
    TDBC_OrgLinkUsersRecord::Update(FA, janeLee, FType, EncodeDate(2024, 1, 1), 0, Jane, Lee, this);
    ASSERT_TRUE(PollUntil(*FB, [&] {
        // The row is looked up again on each pass, because it may move or be absent while the
        // change is coming in; a negative index means it is not there.
        const int row = FFrame->GetRecordIndexByID(janeLee);
        return row >= 0
            && FFrame->GetDataController()->GetValue(row, FFrame->ColumnLinkValidityFromDate()->ItemIndex).ToString()
            == QStringLiteral("2024-01-01");
    }));
    // Marked deleted by plain SQL and not through a record class; the frame on B still has to
    // notice it and drop the row.
    Exec(QStringLiteral("UPDATE ORG_LINK_USER_USER SET IS_DELETED = 1 WHERE ID = %1").arg(janeLee));
    PollRows({"Ken>Jane:Team lead"});

    // A frame that was given no user. Reload has to raise and name the call that is missing.
    TfraUserLinkUsers unset(nullptr, FB);
    try {
        unset.Reload();
        ADD_FAILURE() << "a reload without a user raises";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Frame TfraUserLinkUsers was not initialized. Call method SetUserID."));
    }
}

TEST_F(UserLinkUsersDb, TheDialogAsksForTheRelationThenTheUserAndOffersNeitherThisUserNorDeletedOnes)
{
    TfrmOrgEditLinkToUser dialog(*FB);
    // The link kind and the parameters are set before the form is initialised and loaded, since
    // they decide which relationship types and users it offers. The third parameter is Jane, the
    // user being edited.
    dialog.SetLinkKind(elkUsers, 0);
    dialog.SetParameters(QStringLiteral("You are creating the superior."), 0, Jane, 0, 0);
    dialog.InitializeForm();
    dialog.Reload();
    dialog.InputControlManager().WaitForControls();

    QList<qint64> offered;
    dialog.UsersFrame()->GetDataIDs(offered);
    // Sorted because the order in the grid is not what is tested here.
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, QList<qint64>({Ken, Lee}));
    EXPECT_EQ(dialog.RelationshipTypeComboBox()->count(), 1) << "only the user/user type";
    // Nothing is preselected even with a single type on offer, so the user has to choose the
    // relation.
    EXPECT_EQ(dialog.RelationshipTypeComboBox()->currentIndex(), -1);

    dialog.UsersFrame()->Unselect();
    dialog.UpdateAllControls();
    // With both choices missing, the relation is asked for first; the prompt for the user comes
    // only once the relation is set.
    EXPECT_EQ(dialog.PromptText(), QStringLiteral("Please select the relation to this user."));
    EXPECT_EQ(dialog.InfoPanel()->GetGlyphType(), TInfoPanel::gtError);
    ASSERT_TRUE(dialog.UsersFrame()->SetFocusedRecordID(Ken));
    dialog.UpdateAllControls();
    // A focused user alone is not enough: the action needs both choices.
    EXPECT_FALSE(dialog.SelectAction()->Action()->isEnabled()) << "no relationship type yet";

    dialog.RelationshipTypeView()->SetID(FType, true);
    // The opposite half: the relation is set and the user is missing.
    dialog.UsersFrame()->Unselect();
    dialog.UpdateAllControls();
    EXPECT_EQ(dialog.PromptText(), QStringLiteral("Please select the user."));
    ASSERT_TRUE(dialog.UsersFrame()->SetFocusedRecordID(Ken));
    dialog.UpdateAllControls();
    EXPECT_TRUE(dialog.PromptText().isEmpty());
    EXPECT_TRUE(dialog.SelectAction()->Action()->isEnabled());
    dialog.SelectAction()->FireExecuteEvent();
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    EXPECT_EQ(dialog.UserID(), Ken);
    EXPECT_EQ(dialog.LinkTypeID(), FType);
    dialog.FinalizeForm();
}

TEST_F(UserLinkUsersDb, AddsEditsAndDeletesLinksAndRefusesConflictingOnes)
{
    LinkOnA(Ken, Jane);
    // The frame on B judges conflicts, so the link written on A has to have arrived there first.
    ASSERT_TRUE(PollUntil(*FB, [&] { return FB->GetDBC<TDBC_OrgLinkUsers>()->GetEntityLinkTypeCount(FType) == 1; }));
    OpenFrame(Jane);
    RecordRefusals();
    FFrame->UpdateAllControls();
    ASSERT_TRUE(FFrame->CreateSuperiorAction()->isEnabled());

    // Each case conflicts with the one link Ken>Jane: the same link again, Ken on both sides of
    // Jane, and a second superior for her.
    const struct {
        TfraUserLinkUsers::TRole Role;
        qint64 Chosen;
        const char *Refusal;
    } refused[] = {
        {TfraUserLinkUsers::rlSuperior, Ken, "The user #7: \"Jane\" already has this superior user #8: \"Ken\"."},
        {TfraUserLinkUsers::rlSubordinate, Ken, "The subordinate user #8: \"Ken\" is already a superior."},
        {TfraUserLinkUsers::rlSuperior, Lee, "The user #7: \"Jane\"  already has a superior."},
    };
    for (const auto &c : refused) {
        AnswerDialog(c.Chosen);
        FFrame->AddLink(c.Role);
        // Reading the refusals also empties the list, which is why each pass finds just its own
        // message.
        EXPECT_EQ(Refusals(), QStringList({c.Refusal}));
    }
    // The refusals come after the dialog was answered and before anything is stored, so the table
    // still has its one row.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM ORG_LINK_USER_USER")), QStringList({"1"}))
        << "nothing written";
    EXPECT_EQ(FCaptions.value(0), QStringLiteral("Create the superior for user #7: \"Jane\""));

    // User 0 makes the dialog end as cancelled.
    AnswerDialog(0);
    FFrame->AddLink(TfraUserLinkUsers::rlSubordinate);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM ORG_LINK_USER_USER")), QStringList({"1"}))
        << "cancelled";

    // Lee was refused as a second superior but is accepted as a subordinate, since the limit of
    // one applies to superiors.
    AnswerDialog(Lee);
    FFrame->AddLink(TfraUserLinkUsers::rlSubordinate);
    EXPECT_TRUE(Refusals().isEmpty());
    PollRows({"Ken>Jane:Team lead", "Jane>Lee:Team lead"});
    // The other direction: a link written through the frame on B has to reach workstation A.
    ASSERT_TRUE(PollUntil(*FA, [&] { return FA->GetDBC<TDBC_OrgLinkUsers>()->GetEntityLinkTypeCount(FType) == 2; }));

    // Ken is replaced by Lee as Jane's superior: the edited link itself is no conflict.
    ASSERT_TRUE(
        FFrame->SetFocusedRecordID(FFrame->GetDataController()->GetValue(0, FFrame->ColumnID()->ItemIndex).ToInt64()));
    // Choosing Ken again would be a duplicate if the link were compared with itself, so an edit
    // has to leave its own link out of the check.
    AnswerDialog(Ken);
    FFrame->EditFocusedLink();
    EXPECT_TRUE(Refusals().isEmpty());
    EXPECT_EQ(FCaptions.last(), QStringLiteral("Edit the superior for user #7: \"Jane\""));
    // Lee became Jane's subordinate above, so he cannot replace Ken as her superior.
    AnswerDialog(Lee);
    FFrame->EditFocusedLink();
    EXPECT_EQ(Refusals(), QStringList({"The superior user #9: \"Lee\" is already a subordinate."}))
        << "Lee is Jane's subordinate; the words are those of the edit";
    EXPECT_EQ(Rows(), QStringList({"Ken>Jane:Team lead", "Jane>Lee:Team lead"}));

    // Row 1 is Jane>Lee, as the comparison just above has established.
    ASSERT_TRUE(
        FFrame->SetFocusedRecordID(FFrame->GetDataController()->GetValue(1, FFrame->ColumnID()->ItemIndex).ToInt64()));
    FFrame->UpdateAllControls();
    FFrame->DeleteAction()->FireExecuteEvent();
    // The question before deleting is recorded in the same list as the refusals, and it is
    // answered so that the delete goes on.
    EXPECT_EQ(Refusals().size(), 1) << "the delete is confirmed first";
    PollRows({"Ken>Jane:Team lead"});
    // The deleted link stays in the table with its mark set: "7>9:1" is Jane>Lee, and Ken>Jane is
    // untouched.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT(ORG_ENTITY1_ID, '>', ORG_ENTITY2_ID, ':', IS_DELETED) FROM "
                                         "ORG_LINK_USER_USER ORDER BY ID")),
        QStringList({"8>7:0", "7>9:1"}));
    // The count leaves deleted links out, so on A it falls from 2 to 1 once the deletion arrives.
    ASSERT_TRUE(PollUntil(*FA, [&] { return FA->GetDBC<TDBC_OrgLinkUsers>()->GetEntityLinkTypeCount(FType) == 1; }));
}

} // namespace
