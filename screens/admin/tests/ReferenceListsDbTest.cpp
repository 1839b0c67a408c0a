// The reference lists of the office settings on the server: name limits and duplicates of return types
// and services, the options' save by administrators only, and the question before a page change.
#include "screens/admin/FormViewOfficeSettings.h"
#include "screens/admin/FrameOfficeSettingsPages.h"
#include "screens/admin/FrameReferenceNames.h"

#include "foundation/threads/tests/ThreadTestSupport.h"
#include "platform/widgets/Action.h"
#include "records/offices/ClassDBC_ReturnTypes.h"
#include "screens/admin/tests/AdminScreensTestSupport.h"

#include <QRadioButton>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Checks the return type and service lists of the office settings, from the naming rules up to the
// window that holds the pages. The fixture adds a live and a deleted return type and one live
// service, which the duplicate checks and the counts in the page captions rely on. The frames are
// tried on their own first, for names and for saving by role. The last test goes through the whole
// settings window, where leaving a changed page raises a question.
class ReferenceLists : public AdminScreensDatabase
{
protected:
    void PrepareTables() override
    {
        AdminScreensDatabase::PrepareTables();
        Exec(QStringLiteral("INSERT INTO TT_RETURN_TYPES (RT_ID, RT_NAME, RT_DELETED) VALUES (1, 'Form 1040', 0), "
                            "(2, 'Form 990', 1)"));
        Exec(QStringLiteral("INSERT INTO TT_SERVICES_PROVIDED (SP_ID, SP_NAME, SP_DELETED) VALUES "
                            "(1, 'Bookkeeping', 0)"));
    }
};

TEST_F(ReferenceLists, NamesAreTrimmedLimitedAndUniqueAmongLiveRows)
{
    TfraReturnTypes types;
    TfraServicesProvided services;
    const QString typeDuplicate
        = QStringLiteral("Return type with such name already exists. Please enter another name.");
    // IgnoreID is the row being renamed, or 0 for a new name. " form 1040 " is trimmed and matched
    // without case against row 1, yet "Form 1040" passes when row 1 itself is ignored. "Form 990"
    // is free because its row is deleted. Both length limits are tried on the edge: 50 passes and
    // 51 fails, 200 passes and 201 fails.
    struct Case {
        TfraReferenceNames *Frame;
        QString Name;
        qint64 IgnoreID;
        QString Error;
    } const cases[] = {
        {&types, QStringLiteral("   "), 0, QStringLiteral("Empty return type name is not allowed.")},
        {&types, QString(50, QLatin1Char('x')), 0, QString()},
        {&types, QString(51, QLatin1Char('x')), 0,
            QStringLiteral("Return type name length must not be longer than 50 characters.")},
        {&types, QStringLiteral(" form 1040 "), 0, typeDuplicate},
        {&types, QStringLiteral("Form 1040"), 1, QString()},
        {&types, QStringLiteral("Form 990"), 0, QString()},
        {&services, QString(200, QLatin1Char('s')), 0, QString()},
        {&services, QString(201, QLatin1Char('s')), 0,
            QStringLiteral("Service name length must not be longer than 200 characters.")},
        {&services, QStringLiteral("BOOKKEEPING"), 0,
            QStringLiteral("Service with such name already exists. Please enter another name.")},
    };
    for (const Case &c : cases) {
        // Names here run to 201 characters, so the trace keeps the first 20.
        SCOPED_TRACE(c.Name.left(20).toStdString());
        EXPECT_EQ(c.Frame->CheckName(c.Name, c.IgnoreID), c.Error);
    }
}

TEST_F(ReferenceLists, OnlyAdministratorsSaveTheReturnTypeOptions)
{
    // Counts rows whose value is '1', so a setting left at '0' gives 0 and a written one gives 1.
    const auto stored = [this] {
        return FA
            ->sqlGetValue(QStringLiteral("SELECT COUNT(*) FROM TT_COMPANY_SETTINGS WHERE "
                                         "Name='AllowOptionalReturnType' AND Value='1'"))
            .ToInt64();
    };
    // Both options start as stored '0' rows, so any write of the ticked option shows up in the
    // count.
    Exec(QStringLiteral("INSERT INTO TT_COMPANY_SETTINGS (Name, Value) VALUES "
                        "('AllowOnlyServicedReturnTypes', '0'), ('AllowOptionalReturnType', '0')"));
    FFacts->Roles = 1;
    {
        TfraReturnTypes types;
        types.a_AllowOptionalReturnTypes->setChecked(true);
        // Save reports success for a non-administrator although it stores nothing, so its result
        // alone does not tell whether the options were written.
        EXPECT_TRUE(types.Save());
        EXPECT_EQ(stored(), 0) << "a non-administrator writes nothing";
    }
    FFacts->Roles = 7;
    // A new frame is made after the role change, so nothing carries over from the one used under
    // role mask 1.
    TfraReturnTypes types;
    types.a_AllowOptionalReturnTypes->setChecked(true);
    EXPECT_TRUE(types.Save());
    EXPECT_EQ(stored(), 1);
}

TEST_F(ReferenceLists, ChangingPagesOverUnsavedChangesAsksFirst)
{
    QStringList asked;
    // Captured by reference in the hook, so a later assignment changes the button pressed in the
    // next box: 3 is Cancel, 2 ignores the changes.
    int answer = 3;
    TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        asked << ADialog.windowTitle();
        ADialog.PressButton(answer);
    });
    TfrmViewOfficeSettings window;
    window.InitializeForm();
    window.Load();
    ASSERT_TRUE(RunEventLoopUntil([&] { return window.IsFormReady(); }));
    // The counts are waited for separately from IsFormReady. They cover live rows: two of three
    // offices and one of two return types. mid(1, 3) skips the first caption and takes the next
    // three.
    EXPECT_TRUE(RunEventLoopUntil([&] {
        return window.PageCaptions().mid(1, 3)
            == QStringList {QStringLiteral("Offices (2)"), QStringLiteral("Return Types (1)"),
                QStringLiteral("Services Provided (1)")};
    })) << window.PageCaptions().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(window.GoToPage(QStringLiteral("tsPolicies")));
    window.fraEditOfficePolicies->rbPoliciesAuthenticationModeAlwaysPrompt->setChecked(true);
    ASSERT_TRUE(window.IsFormModified());

    EXPECT_FALSE(window.GoToPage(QStringLiteral("tsClientPortal"))) << "Cancel stays";
    EXPECT_EQ(window.ActivePage(), QStringLiteral("tsPolicies"));
    // Ignoring lets the page change go through but does not undo the edit, so the form still
    // counts as modified while the stored mode is unchanged.
    answer = 2; // Ignore changes
    EXPECT_TRUE(window.GoToPage(QStringLiteral("tsClientPortal")));
    EXPECT_TRUE(window.IsFormModified()) << "ignored changes keep the mark";
    EXPECT_EQ(asked, (QStringList {QStringLiteral("Unsaved changes"), QStringLiteral("Unsaved changes")}));
    EXPECT_EQ(FA->DatabaseSettings().GetUserAuthenticationMode(), uamSaveLoginAndPassword) << "nothing saved";
}

} // namespace
