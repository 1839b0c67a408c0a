// The office screens on the server: the office name checks, the delete-office wizard and the direct
// delete of an unreferenced office, and the policies and client-portal pages of the office settings.
#include "screens/admin/FormEditOffice.h"
#include "screens/admin/FormSelectOffice.h"
#include "screens/admin/FormViewOfficeSettings.h"
#include "screens/admin/FormWizardDeleteOffice.h"
#include "screens/admin/FrameOfficeSettingsPages.h"

#include "foundation/threads/tests/ThreadTestSupport.h"
#include "platform/widgets/InputEditors.h"
#include "records/offices/ClassDBC_Offices.h"
#include "screens/admin/tests/AdminScreensTestSupport.h"

#include "platform/widgets/BarManager.h"
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Drives the office screens through their widgets and compares the outcome with the texts shown
// and the rows left in the database. The fixture installs a message box hook that notes each
// question in FMessages and presses button FAnswer, so a test sets FAnswer before the call that
// may ask. Modal windows are handled the other way round: OnWindow is armed first, then the
// blocking call is made, and the step runs inside its event loop. Value and Setting read the
// database directly, beside what the screens themselves report.
class OfficeScreens : public AdminScreensDatabase
{
protected:
    void SetUp() override
    {
        AdminScreensDatabase::SetUp();
        // A skip or fatal failure in the base SetUp ends just that function, so it has to be
        // checked again here.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Without an answer from the hook a modal box would wait for a user. The hook captures
        // this and is removed again in the base TearDown.
        TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            FMessages << ADialog.windowTitle() + QStringLiteral(": ") + ADialog.QuestionLabel()->text();
            ADialog.PressButton(FAnswer);
        });
    }
    qint64 Value(const QString &ASql) { return FA->sqlGetValue(ASql).ToInt64(); }
    QString Setting(const QString &AName)
    {
        return FA->sqlGetValue(QStringLiteral("SELECT Value FROM Settings WHERE Name='%1'").arg(AName)).ToString();
    }

    QStringList FMessages;
    // The number of the button to press; its meaning depends on the box. 1 is Fix for invalid
    // recipients but Ignore for the empty office list.
    int FAnswer = 1;
};

TEST_F(OfficeScreens, OfficeNamesRefuseBlanksAndCaseOnlyDuplicatesButNotADeletedOfficesName)
{
    // OfficeID 0 stands for a new office. "Main Street" passes for office 1, whose own name it is,
    // and fails for office 2. "main STREET" fails because case is ignored, while "Old Town" is
    // free since office 3, which bears it, is deleted.
    struct Case {
        qint64 OfficeID;
        const char *Name;
        QString Error;
    } const cases[] = {
        {0, "   ", QStringLiteral("Empty office name is not allowed. Please enter an office name.")},
        {0, "main STREET", QStringLiteral("Office with such name already exists. Please enter another office name.")},
        {0, "Old Town", QString()},
        {1, "Main Street", QString()},
        {2, "Main Street", QStringLiteral("Office with such name already exists. Please enter another office name.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TfrmEditOffice form(c.OfficeID);
        form.InitializeForm();
        form.Load();
        ASSERT_TRUE(RunEventLoopUntil([&] { return form.IsFormReady(); }));
        form.Edit(QStringLiteral("edtDetailOfficeName"))->setText(QLatin1String(c.Name));
        // Filled by GetFirstInputError with the editor to go to, so it is compared just for the
        // rows that expect an error.
        QWidget *focus = nullptr;
        EXPECT_EQ(form.GetFirstInputError(focus), c.Error);
        if (!c.Error.isEmpty())
            EXPECT_EQ(focus, form.Edit(QStringLiteral("edtDetailOfficeName")));
    }
}

TEST_F(OfficeScreens, DeleteWizardMovesOrClearsWhatRefersToTheOfficeThenDeletesIt)
{
    // One client and two open tasks refer to office 1 and no project does. That decides which
    // pages the wizard shows and the counts in its texts.
    const qint64 acme = NewClient(
        {{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))}, {"CUSTOMER_SERVICED_BY_OFFICE_ID", Variant(qint64(1))}});
    Exec(QStringLiteral("INSERT INTO TT_TASKS (TASK_ID, TASK_OWNER, TASK_SEQ, TASK_COMPLETED, "
                        "TASK_SERVICED_BY_OFFICE_ID, TASK_CREATED) VALUES (60, 7, 1, 0, 1, NOW()), "
                        "(61, 7, 2, 0, 1, NOW())"));
    // Armed before ShowWizardDeleteOffice, which does not return until the wizard is closed. The
    // step waits for IsInitialized, because the start texts depend on what was found.
    OnWindow<TfrmWizardDeleteOffice>(
        [](TfrmWizardDeleteOffice &AWizard) {
            EXPECT_EQ(AWizard.StartTexts(),
                (QStringList {QStringLiteral("Found 1 client serviced by the to-be deleted office."),
                    QStringLiteral("Found 2 open tasks linked to the to-be deleted office.")}));
            AWizard.NextButton()->click();
            EXPECT_EQ(
                AWizard.GetDescription(), QStringLiteral("There is 1 client serviced by the to-be deleted office."));
            // The clients page is left on its preset option. The later query shows the effect: no
            // client refers to office 1 any more.
            AWizard.NextButton()->click();
            // Office 0 means that none is chosen, so Next stays disabled until the second call
            // names office 2.
            AWizard.SetOption(TfrmWizardDeleteOffice::okTasks, TfrmWizardDeleteOffice::ooReassign, 0);
            EXPECT_FALSE(AWizard.IsNextEnabled()) << "a reassignment needs an office";
            AWizard.SetOption(TfrmWizardDeleteOffice::okTasks, TfrmWizardDeleteOffice::ooReassign, 2);
            AWizard.NextButton()->click();
            EXPECT_EQ(AWizard.CurrentPage(), TfrmWizardDeleteOffice::kTotalPage) << "no projects page";
            AWizard.NextButton()->click();
            EXPECT_EQ(AWizard.FinishTexts().last(), QStringLiteral("Office deleted."));
            // This last click closes the wizard and lets the blocked ShowWizardDeleteOffice
            // return.
            AWizard.NextButton()->click();
        },
        [](TfrmWizardDeleteOffice &AWizard) { return AWizard.IsInitialized(); });
    EXPECT_TRUE(ShowWizardDeleteOffice(1));
    // Polled through the event loop, so the test does not depend on the references being updated
    // by the time the wizard returns.
    EXPECT_TRUE(RunEventLoopUntil([&] {
        return Value(QStringLiteral("SELECT COUNT(*) FROM TT_TASKS WHERE TASK_SERVICED_BY_OFFICE_ID=2")) == 2
            && Value(QStringLiteral("SELECT COUNT(*) FROM TT_CUSTOMERS WHERE CUSTOMER_SERVICED_BY_OFFICE_ID=1")) == 0;
    }));
    // The office row stays in the table and is marked deleted, which is why CO_DELETED is read and
    // not the number of rows.
    EXPECT_NE(Value(QStringLiteral("SELECT CO_DELETED FROM TT_COMPANIES WHERE CO_ID=1")), 0);
    // The client has lost its office but must not be deleted along with it.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM TT_CUSTOMERS WHERE CUSTOMER_ID=%1").arg(acme)), 1);
}

TEST_F(OfficeScreens, AnUnreferencedOfficeIsDeletedWithoutTheWizard)
{
    // Nothing refers to office 2, so no OnWindow step is armed; if the wizard did open, nobody
    // would click through it.
    EXPECT_TRUE(ShowWizardDeleteOffice(2));
    EXPECT_NE(Value(QStringLiteral("SELECT CO_DELETED FROM TT_COMPANIES WHERE CO_ID=2")), 0);
}

TEST_F(OfficeScreens, PoliciesAndPortalPagesSaveTheirSettings)
{
    TfraEditOfficePolicies policies;
    policies.Reload();
    // With no stored mode the page falls back to login and password. Choosing the login button
    // instead is stored as "1".
    EXPECT_TRUE(policies.rbPoliciesAuthenticationModeLoginAndPassword->isChecked()) << "no stored mode";
    EXPECT_FALSE(policies.chkShowClientEmailsOnly->isChecked());
    policies.rbPoliciesAuthenticationModeLogin->setChecked(true);
    ASSERT_TRUE(policies.Save());
    EXPECT_EQ(Setting(QStringLiteral("UserAuthenticationMode")), QStringLiteral("1"));

    TfraEditClientPortal portal;
    portal.Reload();
    portal.SwitchEnableClientPortal->setChecked(true);
    // The outer blanks are there to be trimmed, and "<broken" is there to fail the address check.
    portal.edtDefaultUploadEmailAddresses->setText(QStringLiteral("  ann@example.com, <broken  "));
    FAnswer = 1; // Fix
    // Fix makes Save return false before anything is written, so the portal switch set above is
    // not stored either.
    EXPECT_FALSE(portal.Save());
    EXPECT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages.first().startsWith(QStringLiteral("Invalid recipients: ")));
    EXPECT_FALSE(FA->DatabaseSettings().GetClientPortalEnabled()) << "nothing written while fixing";
    FAnswer = 3; // Ignore
    // Ignore accepts the invalid address. The trimmed text then appears both in the editor and in
    // the stored setting.
    ASSERT_TRUE(portal.Save());
    EXPECT_EQ(portal.edtDefaultUploadEmailAddresses->text(), QStringLiteral("ann@example.com, <broken"));
    EXPECT_EQ(Setting(QStringLiteral("ClientPortalUploadRecipients")), QStringLiteral("ann@example.com, <broken"));
    EXPECT_TRUE(FA->DatabaseSettings().GetClientPortalEnabled());

    // Role mask 1 lacks the administrator bit 4. The fixture and the permission rules share this
    // facts object, so the window opened next already sees the change.
    FFacts->Roles = 1;
    TfrmViewOfficeSettings window;
    window.InitializeForm();
    window.Load();
    ASSERT_TRUE(RunEventLoopUntil([&] { return window.IsFormReady(); }));
    EXPECT_EQ(window.ActivePage(), QStringLiteral("tsOffices"));
    EXPECT_FALSE(window.PageNames().contains(QStringLiteral("tsEmailTemplates"))) << "no frame yet: hidden";
    EXPECT_TRUE(window.Description().endsWith(
        QStringLiteral(" You cannot modify these settings because you are not an Administrator.")));
    ASSERT_TRUE(window.GoToPage(QStringLiteral("tsPolicies")));
    window.UpdateAllControls();
    EXPECT_FALSE(window.fraEditOfficePolicies->rbPoliciesAuthenticationModeLogin->isEnabled());
    ASSERT_TRUE(window.GoToPage(QStringLiteral("tsClientPortal")));
    EXPECT_FALSE(window.fraEditClientPortal->SwitchEnableClientPortal->isEnabled());
}

} // namespace

namespace {

TEST_F(OfficeScreens, ImportPickerAnswersItsResultCodes)
{
    // Two rows are the live offices 1 and 2. Waiting for them keeps a step from clicking in a
    // picker that is still loading.
    const auto loaded = [](TfrmSelectOffice &APicker) {
        return APicker.IsFormReady() && APicker.fraOffices()->GetDataRowCount() == 2;
    };
    // 99 is none of the expected answers, so the first check proves that the call overwrites the
    // ID. Skipping gives code 5 with ID 0, aborting gives 3 with -1, and a selection gives the ID
    // of the office.
    qint64 id = 99;
    OnWindow<TfrmSelectOffice>([](TfrmSelectOffice &APicker) { APicker.lbSkipOffice->Click(); }, loaded);
    EXPECT_EQ(SelectOfficeForImport(QString(), QStringLiteral("Downtown"), id), 5);
    EXPECT_EQ(id, 0);
    OnWindow<TfrmSelectOffice>([](TfrmSelectOffice &APicker) { APicker.lbAbortValidation->Click(); }, loaded);
    EXPECT_EQ(SelectOfficeForImport(QString(), QStringLiteral("Downtown"), id), 3);
    EXPECT_EQ(id, -1);
    OnWindow<TfrmSelectOffice>(
        [](TfrmSelectOffice &APicker) {
            // With lbReplaceAll clicked before the selection the answer is 14, and the focused row
            // supplies the ID.
            APicker.lbReplaceAll->Click();
            ASSERT_TRUE(APicker.fraOffices()->SetFocusedRecordID(2));
            APicker.lbSelectOffice->Click();
        },
        loaded);
    EXPECT_EQ(SelectOfficeForImport(QString(), QStringLiteral("Downtown"), id), 14);
    EXPECT_EQ(id, 2);
}

TEST_F(OfficeScreens, AnEmptyOfficeListAsksBeforeThePicker)
{
    // True means that the caller should stop. False comes back both when offices exist, with no
    // question asked, and when the user ignores the empty list.
    EXPECT_FALSE(CheckOfficesBeforeSelect()) << "offices exist";
    Exec(QStringLiteral("UPDATE TT_COMPANIES SET CO_DELETED=1"));
    // The SQL above went past the records cache, so the cache is reloaded and the test waits until
    // it holds no live office.
    FA->GetDBC<TDBC_Offices>()->Load();
    ASSERT_TRUE(RunEventLoopUntil([&] { return !FA->GetDBC<TDBC_Offices>()->HasOffices(); }));
    FAnswer = 3; // Cancel
    EXPECT_TRUE(CheckOfficesBeforeSelect());
    FAnswer = 1; // Ignore
    EXPECT_FALSE(CheckOfficesBeforeSelect());
    // Two questions for three calls: the first call, made while offices existed, asked nothing.
    EXPECT_EQ(FMessages.size(), 2);
    // The title itself ends in a full stop, and the hook adds ": " after it, hence the ".: ".
    EXPECT_TRUE(FMessages.first().startsWith(QStringLiteral("The list of offices is empty.: ")));
}

} // namespace
