// The client input group of an edit form: the tag-set text it reads and writes (good and bad texts),
// what the combo and button show for none, one and several clients, the enabling check box, and the
// several-clients picker opened by its button.
#include "screens/clients/ClassInputControlGroup_Customer.h"

#include "gui/grids/tests/GridTestSupport.h"
#include "gui/inputs/CheckBoxView.h"
#include "gui/inputs/ClassVDC_Customer.h"
#include "platform/widgets/InputEditors.h"
#include "screens/clients/FormSelectCustomers.h"
#include "screens/clients/tests/ClientScreensTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// A client input group on a bare form, with a real combo box, button and check box. FChanges
// collects each change notice as "count:id", so a test can check both how often the group reported
// and what.
class ClientInputGroup : public ClientPickerDatabase
{
protected:
    void SetUp() override
    {
        ClientPickerDatabase::SetUp();
        // A skip or fatal failure in the base does not end this routine by itself. Returning here
        // leaves the manager and form null, which TearDown allows for.
        if (IsSkipped() || HasFatalFailure())
            return;
        FForm = std::make_unique<QWidget>();
        FCombo = new TComboBoxEdit(FForm.get());
        FButton = new QPushButton(QStringLiteral("Select"), FForm.get());
        FCheck = new TCheckBox(QStringLiteral("For clients"), FForm.get());
        FManager = std::make_unique<TInputControlManager>(FB->Synchronizer());
        // Both callbacks answer true at once, taking the place of an edit form as owner.
        FManager->SetOwnerReady([] { return true; });
        FManager->SetOwnerModified([](bool) { return true; });
        FGroup = FManager->AddGroup(std::make_unique<TInputControlGroup_Customer>(FForm.get(), FManager.get()));
        FGroup->Link(FCombo, FButton, QStringLiteral("Choose the clients of the template"));
        FGroup->SetOnChange(
            [this](int ACount, qint64 AID) { FChanges << QStringLiteral("%1:%2").arg(ACount).arg(AID); });
    }
    void TearDown() override
    {
        // The order matters: running work on the controls ends first, then the manager goes, then
        // the form with the controls it works on, and the database last.
        if (FManager)
            FManager->AbortAndWaitForControls();
        FManager.reset();
        FForm.reset();
        ClientPickerDatabase::TearDown();
    }
    // The combo gets its content after Build returns, hence the wait of up to 15 seconds. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    void BuildAndWait()
    {
        FGroup->Build();
        ASSERT_TRUE(FManager->WaitForControl(FCombo, 15000));
    }

    std::unique_ptr<QWidget> FForm;
    TComboBoxEdit *FCombo = nullptr;
    QPushButton *FButton = nullptr;
    TCheckBox *FCheck = nullptr;
    std::unique_ptr<TInputControlManager> FManager;
    TInputControlGroup_Customer *FGroup = nullptr;
    QStringList FChanges;
};

TEST_F(ClientInputGroup, ReadsAndWritesTagSets)
{
    QString stored;
    FGroup->LinkCustomerIDs([&] { return stored; }, [&](const QString &AText) { stored = AText; });
    BuildAndWait();
    const QString a = QString::number(FAcme), b = QString::number(FBeta), c = QString::number(FGamma);
    // Each case holds the stored text, the expected count, the text written back, the start of the
    // shown text and whether the combo stays usable. The same client twice counts once, and three
    // clients keep their stored order, not that of their ids.
    const struct {
        QString Text;
        int Count;
        QString Written;
        QString Shown;
        bool ComboEnabled;
    } cases[] = {
        {QString(), 0, QString(), QString(), true},
        {'<' + a + '>', 1, '<' + a + '>', QStringLiteral("Acme"), true},
        {'<' + a + "><" + a + '>', 1, '<' + a + '>', QStringLiteral("Acme"), true},
        {'<' + c + "><" + a + "><" + b + '>', 3, '<' + c + "><" + a + "><" + b + '>',
            QStringLiteral("3 clients selected"), false},
    };
    for (const auto &t : cases) {
        stored = t.Text;
        FChanges.clear();
        FManager->ReadFromLinkedObjects(true);
        EXPECT_EQ(FGroup->GetCustomerCount(), t.Count) << t.Text.toStdString();
        EXPECT_EQ(FGroup->GetCustomerIDs(), t.Written) << t.Text.toStdString();
        if (!t.Shown.isEmpty()) {
            // Only the beginning is compared, so the shown text may continue after the name.
            EXPECT_TRUE(FGroup->GetText().startsWith(t.Shown)) << FGroup->GetText().toStdString();
        }
        EXPECT_EQ(FCombo->isEnabled(), t.ComboEnabled) << t.Text.toStdString();
        EXPECT_TRUE(FButton->isEnabled());
        // Each read reports once, even the second single-client case, which chooses the same
        // client as the case before.
        EXPECT_EQ(FChanges.size(), 1) << t.Text.toStdString();
        // Overwriting the text first proves that the write really takes place, also where the
        // expected result is empty.
        stored = QStringLiteral("unchanged");
        FManager->WriteToLinkedObjects();
        EXPECT_EQ(stored, t.Written);
    }
    // With several clients there is no single id to report, so the notice carries -1.
    EXPECT_EQ(FChanges.last(), QStringLiteral("3:-1"));

    // A malformed text raises the tag-set error and keeps the choice.
    for (const char *bad : {"<12", "12>", "<a>", "<5>x", "<>"}) {
        const QString message = ErrorMessage([&] { FGroup->SetCustomerIDs(QLatin1String(bad), true); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("Tag #"))) << bad << ": " << message.toStdString();
        // The last case of the table left these three clients chosen, and each bad text in turn
        // has to leave them as they were.
        EXPECT_EQ(FGroup->GetCustomerIDs(), '<' + c + "><" + a + "><" + b + '>') << bad;
    }
}

TEST_F(ClientInputGroup, AnUncheckedEnablingBoxChoosesNoClient)
{
    QString stored = QStringLiteral("<%1>").arg(FAcme);
    // The box is linked before the read, so that the stored client can check it.
    FGroup->Link(FCheck);
    FGroup->LinkCustomerIDs([&] { return stored; }, [&](const QString &AText) { stored = AText; });
    FManager->ReadFromLinkedObjects(false);
    BuildAndWait();
    EXPECT_TRUE(FCheck->isChecked()) << "a stored client checks the box";
    EXPECT_EQ(FGroup->GetCustomerCount(), 1);
    // Disabling the group also clears its box, and with that the count falls from 1 to 0.
    FGroup->SetEnabled(false);
    EXPECT_FALSE(FCheck->isChecked());
    EXPECT_FALSE(FButton->isEnabled());
    EXPECT_EQ(FGroup->GetCustomerCount(), 0);
    FManager->WriteToLinkedObjects();
    EXPECT_EQ(stored, QString()) << "an unchecked box stores no clients";
}

TEST_F(ClientInputGroup, TheButtonPicksSeveralClients)
{
    QString stored = QStringLiteral("<%1>").arg(FBeta);
    FGroup->LinkCustomerIDs([&] { return stored; }, [&](const QString &AText) { stored = AText; });
    FManager->ReadFromLinkedObjects(false);
    BuildAndWait();
    // The answer to the picker is set up before the click that opens it.
    OnPicker([this](TfrmSelectCustomers &APicker) {
        APicker.fraCustomers()->SetCheckedMode(true, false);
        // Only the second client is added here. The first is expected in the result as well, so
        // the picker must start from the current choice.
        APicker.fraCustomers()->AddCheckedID(FGamma);
        APicker.barlbCustomersSelect->Click();
    });
    FButton->click();
    // The whole pick gives one notice. The read with false and the build before it must have given
    // none, or the list would be longer.
    EXPECT_EQ(FChanges, QStringList {QStringLiteral("2:-1")});
    FManager->WriteToLinkedObjects();
    EXPECT_EQ(stored, QStringLiteral("<%1><%2>").arg(FBeta).arg(FGamma));
    EXPECT_FALSE(FCombo->isEnabled()) << "two clients: the combo shows the count only";
}

TEST_F(ClientInputGroup, PickingTheShownClientChangesNothing)
{
    qint64 stored = FAcme;
    // This test links a single id instead of a tag-set text.
    FGroup->LinkCustomerID([&] { return stored; }, [&](qint64 AID) { stored = AID; });
    FManager->ReadFromLinkedObjects(false);
    BuildAndWait();
    ASSERT_EQ(FGroup->GetCustomerID(), FAcme);
    // The picker is confirmed without touching its choice, so the same client comes back. The
    // prompt then answers false and no change is reported.
    OnPicker([](TfrmSelectCustomers &APicker) { APicker.barlbCustomersSelect->Click(); });
    EXPECT_FALSE(FGroup->PromptToSelectCustomer());
    EXPECT_TRUE(FChanges.isEmpty());
}

} // namespace
