// The fixture of the user-link tests: users Jane, Ken, Lee and the deleted Gone, the "Team lead" user/user
// link type, and two workstations; the frame and the link dialog are opened on workstation B.
#pragma once

#include "datacache/tests/DataCacheTestSupport.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/orglinks/ClassVDC_OrgLinkType.h"
#include "gui/orglinks/FormOrgEditLinkToUser.h"
#include "gui/orglinks/FrameUserLinkUsers.h"
#include "gui/orglinks/FrameUsers.h"
#include "platform/widgets/GridDataController.h"
#include "records/offices/ClassDBC_OrgLinkUsers.h"
#include "security/ClassDBC_OrgEntityLinkTypes.h"
#include "security/ClassDBC_Users.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace bcv::test {

// These ids must match the USER_ID values that SetUp inserts as literal SQL, so a changed number
// has to be changed there too.
constexpr qint64 Jane = 7, Ken = 8, Lee = 9, Gone = 10;

/// The workstations connect after the tables exist, so that their caches load them.
class UserLinkUsersDb : public TwoWorkstations
{
protected:
    // Calls the SetUp of DataCacheDatabase by name instead of the one of TwoWorkstations, and
    // creates both workstations itself once the tables and rows exist.
    void SetUp() override
    {
        TDBC_Factory::RegisterClass<TDBC_Users>();
        TDBC_Factory::RegisterClass<TDBC_OrgEntityLinkTypes>();
        TDBC_Factory::RegisterClass<TDBC_OrgLinkUsers>();
        DataCacheDatabase::SetUp();
        // A skip or fatal failure inside the called SetUp returns only from that function. Without
        // this check the statements below would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateTrackedTables(
            {QStringLiteral("TT_USERS"), QStringLiteral("ORG_LINK_TYPES"), QStringLiteral("ORG_LINK_USER_USER")},
            TablesVersion());
        // Gone is deleted: inactive and hidden.
        Exec(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_ROLE_MASK, USER_ACTIVE, USER_HIDDEN, "
                            "USER_LOGIN) VALUES (7, 'Jane', 1, 1, 0, 'jane'), (8, 'Ken', 1, 1, 0, 'ken'), "
                            "(9, 'Lee', 1, 1, 0, 'lee'), (10, 'Gone', 1, 0, 1, 'gone')"));
        Exec(QStringLiteral("INSERT INTO ORG_LINK_TYPES (LINK_KIND, LINK_TYPE_TEXT, IS_DELETED) VALUES "
                            "(9, 'Team lead', 0), (6, 'Preparer of', 0)"));
        // The insert names no ID, so the id is read back by text. If the query finds no row,
        // value(0) is empty and FType becomes 0.
        FType = QueryColumn(QStringLiteral("SELECT ID FROM ORG_LINK_TYPES WHERE LINK_TYPE_TEXT = 'Team lead'"))
                    .value(0)
                    .toLongLong();
        // Runs after the fixture's own users are inserted, so an override can update those rows as
        // well as add new ones.
        PrepareMore();
        FA = &NewWorkstation();
        FB = &NewWorkstation();
        FA->Connect();
        FB->Connect();
        SetValueDescriptorFactory(FB);
    }
    void TearDown() override
    {
        // The frame was built on FB, so it goes before the base teardown. The hooks capture this
        // fixture, and GoogleTest makes a new fixture object for each test, so a hook left set
        // would point to a destroyed one.
        FFrame.reset();
        SetValueDescriptorFactory(nullptr);
        TfrmOrgEditLinkToUser::SetHook(nullptr);
        TdlgMessageBox::SetHook(nullptr);
        DataCacheDatabase::TearDown();
    }

    /// More rows before the workstations connect.
    virtual void PrepareMore() { }

    // The link is written through workstation A while the frame reads from B, so a test has to
    // poll until B shows it. LinkOnA(Ken, Jane) makes Ken the superior of Jane.
    qint64 LinkOnA(qint64 ASuperior, qint64 ASubordinate)
    {
        return TDBC_OrgLinkUsersRecord::CreateNewLink(FA, FType, 0, 0, ASuperior, ASubordinate, this);
    }
    // The frame gets no owner, so it is told to take its owner as ready and itself as visible
    // before the user is set and loaded.
    void OpenFrame(qint64 AUserID)
    {
        FFrame = std::make_unique<TfraUserLinkUsers>(nullptr, FB);
        FFrame->SetFrameOwnerAlwaysReady();
        FFrame->SetFrameAlwaysVisible();
        FFrame->SetUserID(AUserID);
        FFrame->Reload();
    }
    /// "superior>subordinate:type" of every row in record order.
    QStringList Rows() const
    {
        const TGridDataController *data = FFrame->GetDataController();
        QStringList rows;
        for (int i = 0; i < data->RecordCount(); ++i)
            rows << data->GetValue(i, FFrame->ColumnUserSuperiorName()->ItemIndex).ToString() + QLatin1Char('>')
                    + data->GetValue(i, FFrame->ColumnUserSubordinateName()->ItemIndex).ToString() + QLatin1Char(':')
                    + data->GetValue(i, FFrame->ColumnLinkType()->ItemIndex).ToString();
        return rows;
    }
    // The comparison is repeated after the poll so that a timeout prints both lists. The result
    // lets a caller stop the test.
    bool PollRows(const QStringList &AExpected)
    {
        const bool ok = PollUntil(*FB, [&] { return Rows() == AExpected; });
        EXPECT_EQ(Rows(), AExpected);
        return ok;
    }
    /// The dialog answers with the type and the user (0: cancelled); records its caption and the users it
    /// offered.
    void AnswerDialog(qint64 AUserID)
    {
        TfrmOrgEditLinkToUser::SetHook([this, AUserID](TfrmOrgEditLinkToUser &ADialog) {
            FCaptions << ADialog.windowTitle();
            ADialog.InputControlManager().WaitForControls();
            ADialog.RelationshipTypeView()->SetID(FType, true);
            if (AUserID != 0) {
                // A failed ASSERT leaves only this lambda: the action is then not fired, and the
                // test itself runs on.
                ASSERT_TRUE(ADialog.UsersFrame()->SetFocusedRecordID(AUserID));
                ADialog.UpdateAllControls();
                ADialog.SelectAction()->FireExecuteEvent();
            }
        });
    }
    // Hands over the texts gathered so far and empties the list, so the next call returns only
    // later refusals.
    QStringList Refusals() { return std::exchange(FRefusals, {}); }
    void RecordRefusals()
    {
        TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            FRefusals << ADialog.QuestionLabel()->text();
            ADialog.PressButton(1);
        });
    }

    qint64 FType = 0;
    std::unique_ptr<TfraUserLinkUsers> FFrame;
    QStringList FCaptions;
    QStringList FRefusals;
};

} // namespace bcv::test
