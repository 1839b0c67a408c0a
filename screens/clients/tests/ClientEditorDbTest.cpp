// The client editor on workstation A against the real database, driven through its widgets: loading,
// saving with audit rows, validation, another workstation's changes, the referral credit and the
// detail commands.
#include "screens/clients/tests/ClientEditorTestSupport.h"

#include "datacache/ClassEmailAddressSendPermissions.h"
#include "datacache/ClassPersonSalutation.h"
#include "gui/VdcActionView.h"
#include "gui/customfields/FrameCustomFields.h"
#include "gui/grids/ClassBarMenuView_ActionList.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/GridDataController.h"
#include "records/clients/ClassDBC_CustomerAssociates.h"
#include "records/customfields/ClassDBC_CustomFieldInstances.h"
#include "records/customfields/ClassDBC_CustomFieldTemplates.h"
#include "screens/clients/ClientEditorAssociates.h"
#include "screens/clients/WebAddressOpener.h"
#include "testsupport/PrintQt.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// The empty subclass only gives these tests a suite name of their own. gtest builds a fresh
// fixture for each test, so FForm and FContext are never carried from one test into the next.
class ClientEditorDb : public ClientEditorDatabase
{
};

TEST_F(ClientEditorDb, AClientLoadsAfterTheWindowShowsItsTabsBuildWhenShownAndASaveWritesTheRowAndAudit)
{
    // The template and the client's value for it are stored before the window opens. That one
    // value is what the tab caption counts as "(1)" further down.
    const qint64 templateID = FA->GetDBC<TDBC_CustomFieldTemplates>()->AddTemplateIfNotExists(
        QStringLiteral("Referral source"), 2, cftText, Variant(QStringLiteral("none")), QString());
    const qint64 id = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))},
        {"CUSTOMER_TP_FIRST_NAME", Variant(QStringLiteral("John"))},
        {"CUSTOMER_RETURN_TYPE", Variant(QStringLiteral("1040"))},
        {"CUSTOMER_ADDRESS_LINE1", Variant(QStringLiteral("1 Main St"))}});
    FA->GetDBC<TDBC_CustomFieldInstances>()->WriteInstanceValue(
        enClients, id, templateID, Variant(QStringLiteral("Web")), nullptr);

    TfrmTicketsEditCustomer &form = Open(id);
    ASSERT_TRUE(Loaded());
    EXPECT_FALSE(form.LoadingLabel()->isVisible());
    EXPECT_EQ(form.TextBox(QStringLiteral("CUSTOMER_NAME"))->text(), QStringLiteral("Acme"));
    EXPECT_EQ(form.CustomerIDLabel()->text(), QString::number(id));
    EXPECT_EQ(form.windowTitle(),
        QStringLiteral("Edit ")
            + FA->GetDBC<TDBC_Customers>()->GetRecordIntf(id)->GetCustomerDescription(false, false));
    // Loading fills the boxes but must not count as editing, so Save stays disabled until
    // something is typed.
    EXPECT_FALSE(form.SaveAction()->isEnabled());

    // The custom fields page is built when its tab is first shown.
    EXPECT_EQ(form.CustomFieldsFrame(), nullptr);
    form.PageControl()->setCurrentIndex(form.TabIndex(QStringLiteral("Custom Fields")));
    ASSERT_NE(form.CustomFieldsFrame(), nullptr);
    // The frame exists as soon as the tab is shown, but its fields arrive later through the event
    // loop. The count in the caption is therefore checked only after IsLoaded() turns true.
    EXPECT_TRUE(RunEventLoopUntil([&] { return form.CustomFieldsFrame()->IsLoaded(); }));
    EXPECT_EQ(form.PageControl()->tabText(form.TabIndex(QStringLiteral("Custom Fields"))),
        QStringLiteral("Custom Fields (1)"));

    form.PageControl()->setCurrentIndex(0);
    // The save trims text: "  Acme Holdings " is stored as "Acme Holdings". The three spaces typed
    // as the middle name trim to nothing, and nothing is stored as NULL rather than as an empty
    // string.
    Type(QStringLiteral("CUSTOMER_NAME"), QStringLiteral("  Acme Holdings "));
    Type(QStringLiteral("CUSTOMER_TP_MIDDLE_NAME"), QStringLiteral("   "));
    Type(QStringLiteral("CUSTOMER_TP_BIRTH_DATE"), QStringLiteral("1970-05-31"));
    EXPECT_TRUE(form.IsFormModified());
    ASSERT_TRUE(form.SaveAction()->isEnabled());
    form.SaveAction()->trigger();
    EXPECT_FALSE(form.IsFormModified());
    EXPECT_EQ(Column(id, QStringLiteral("CUSTOMER_NAME")), QStringLiteral("Acme Holdings"));
    EXPECT_EQ(Column(id, QStringLiteral("CUSTOMER_TP_MIDDLE_NAME")), QStringLiteral("NULL"));
    // The address was never touched in the window, so the save has to leave the stored value as it
    // was.
    EXPECT_EQ(Column(id, QStringLiteral("CUSTOMER_ADDRESS_LINE1")), QStringLiteral("1 Main St"));
    // DATE() cuts the column down to its day, so the comparison does not depend on whether a time
    // part is stored with it.
    EXPECT_EQ(Column(id, QStringLiteral("DATE(CUSTOMER_TP_BIRTH_DATE)")), QStringLiteral("1970-05-31"));
    EXPECT_NE(Column(id, QStringLiteral("CUSTOMER_UPDATED_TIMESTAMP_UTC")), QStringLiteral("NULL"));
    // An audit entry reads "code|client id". Updating gives 102 here, while the tests that create
    // a client through the window expect 101. Comparing the whole list also proves that one save
    // writes one entry.
    EXPECT_EQ(Actions(), QStringList {QStringLiteral("102|%1").arg(id)});

    // Workstation B sees the change after a poll.
    EXPECT_TRUE(PollUntil(*FB, [&] {
        return FB->GetDBC<TDBC_Customers>()->GetRecordIntf(id)->GetCustomerCompany() == QStringLiteral("Acme Holdings");
    }));
}

TEST_F(ClientEditorDb, ANewClientSavesWithNullsForEmptyBoxesAndGetsItsIdAndTabs)
{
    // Id 0 asks the editor for a new client. GetCustomerID() keeps returning 0 until the first
    // successful save.
    TfrmTicketsEditCustomer &form = Open(0);
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Create New Client"));
    EXPECT_EQ(form.CustomerIDLabel()->text(), QStringLiteral("N/A"));
    // The Referrals tab stays hidden while the client has no id, and the first save below makes it
    // visible.
    EXPECT_FALSE(form.PageControl()->isTabVisible(form.TabIndex(QStringLiteral("Referrals"))));
    EXPECT_EQ(form.focusWidget(), form.TextBox(QStringLiteral("CUSTOMER_TP_PREFIX"))) << "the first field";

    // Save on the empty form says what is missing and writes nothing.
    ASSERT_TRUE(form.SaveAction()->isEnabled());
    {
        TMessageBoxRecorder boxes;
        form.SaveAction()->trigger();
        // The count is asserted, not just expected, because the next check indexes Boxes[0] and
        // would read past the end of an empty list.
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Question,
            QStringLiteral("The new client is empty. Please enter at least a name: the taxpayer's, the spouse's or "
                           "the corporate name."));
    }
    EXPECT_EQ(form.GetCustomerID(), 0);
    // After the refusal the focus moves from the prefix box to the first name, which is one of the
    // names the message asks for.
    EXPECT_EQ(form.focusWidget(), form.TextBox(QStringLiteral("CUSTOMER_TP_FIRST_NAME")));

    // Ctrl+S saves what was typed into the focused box, posted or not.
    Type(QStringLiteral("CUSTOMER_RETURN_TYPE"), QStringLiteral("1120S"));
    QLineEdit *name = form.TextBox(QStringLiteral("CUSTOMER_NAME"));
    name->setFocus();
    // keyClicks sends the keys to the box without leaving it, so no change of focus hands the text
    // over before Ctrl+S arrives. The save must fetch it from the focused box itself.
    QTest::keyClicks(name, QStringLiteral("Bright Ltd"));
    QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
    const qint64 id = form.GetCustomerID();
    ASSERT_GT(id, 0);
    EXPECT_EQ(form.CustomerIDLabel()->text(), QString::number(id));
    EXPECT_TRUE(form.PageControl()->isTabVisible(form.TabIndex(QStringLiteral("Referrals"))));
    EXPECT_EQ(Column(id, QStringLiteral("CUSTOMER_NAME")), QStringLiteral("Bright Ltd"));
    EXPECT_EQ(Column(id, QStringLiteral("CUSTOMER_TP_FIRST_NAME")), QStringLiteral("NULL"));
    // Nobody entered these three values. A new client is stored as active, not deleted and with
    // referral status 0.
    EXPECT_EQ(Column(id, QStringLiteral("CUSTOMER_ACTIVE")), QStringLiteral("1"));
    EXPECT_EQ(Column(id, QStringLiteral("CUSTOMER_DELETED")), QStringLiteral("0"));
    EXPECT_EQ(Column(id, QStringLiteral("REFERRAL_STATUS")), QStringLiteral("0"));
    EXPECT_NE(Column(id, QStringLiteral("CUSTOMER_CREATED_TIMESTAMP_UTC")), QStringLiteral("NULL"));
    EXPECT_EQ(Actions(), QStringList {QStringLiteral("101|%1").arg(id)});

    // The folder label now carries the id.
    form.CopyFolderLabelAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("(%1) Bright Ltd\n1120S").arg(id));
}

TEST_F(ClientEditorDb, ANewReferralOpensOnItsTabAndListTabsOfOtherScreensAreBuiltWhenShown)
{
    const qint64 referrer = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Referrer"))}});
    int built = 0;
    // The map goes from a tab caption to the function that builds its page. It is filled before
    // the window is created, and the checks below show that a caption with an entry gets a tab
    // while "Tasks", which has none, does not.
    ClientEditorServices().ListTabs.insert(QStringLiteral("Notes"),
        [&](const TClientEditorContext &AContext, TBarMenuFilterView_ID *AFilter, QWidget *AParent) {
            EXPECT_EQ(AContext.Factory, FContext.Factory);
            ++built;
            EXPECT_EQ(AFilter, FForm->CustomerFilter());
            return new QLabel(QStringLiteral("notes"), AParent);
        });
    // ShowFormCreateReferral() takes only the referrer's id, so the context reaches it through
    // this shared variable. It is set just for the call and emptied straight after, so that later
    // code does not pick it up.
    ClientEditorContext() = FContext;
    FForm.reset(ShowFormCreateReferral(referrer));
    ClientEditorContext() = {};
    // FForm owns the window from here on. If Qt also deleted it on close, it would be destroyed
    // twice.
    FForm->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(FForm->PageControl()->currentIndex(), FForm->TabIndex(QStringLiteral("Referrals")));
    EXPECT_EQ(FForm->ReferralStatusBox()->currentIndex(), int(rsPending));
    EXPECT_EQ(FForm->ReferredByID(), referrer);
    EXPECT_EQ(FForm->ReferredOnBox()->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // The applied date can be edited only while the status is Applied, and a new referral starts
    // as Pending.
    EXPECT_FALSE(FForm->AppliedOnBox()->isEnabled());

    ASSERT_GE(FForm->TabIndex(QStringLiteral("Notes")), 0);
    EXPECT_LT(FForm->TabIndex(QStringLiteral("Tasks")), 0) << "no screen gives the tasks list";
    // The tab is already there but its page is not. Showing it twice with another tab in between
    // must call the builder once, which the count of 1 below proves.
    EXPECT_EQ(built, 0);
    FForm->PageControl()->setCurrentIndex(FForm->TabIndex(QStringLiteral("Notes")));
    FForm->PageControl()->setCurrentIndex(0);
    FForm->PageControl()->setCurrentIndex(FForm->TabIndex(QStringLiteral("Notes")));
    EXPECT_EQ(built, 1);
    // The registered function holds references to this test's local counter and to the fixture,
    // and the map outlives both. Leaving the entry in place would let a later window call into
    // dead objects.
    ClientEditorServices().ListTabs.clear();
}

TEST_F(ClientEditorDb, ValidationShowsTheFirstFailingCheckOnItsTabAndWritesNothing)
{
    // A second client serves as a valid referrer. Cases about dates and credit use it so that they
    // get past the referrer checks and fail at the check they are meant for.
    const qint64 other = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Other"))}});
    const qint64 id = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))},
        {"CUSTOMER_RETURN_TYPE", Variant(QStringLiteral("1040"))}});
    // Each case makes one bad edit and names the tab that must be in front afterwards and the
    // exact message. A %1 in the message stands for today's date.
    const struct {
        const char *Name;
        std::function<void(TfrmTicketsEditCustomer &)> Change;
        const char *Tab;
        const char *Message;
    } cases[] = {
        {"master is itself", [&](TfrmTicketsEditCustomer &f) { f.SetMasterCustomerID(id); }, "Detail",
            "Master account must be another entity, not itself."},
        {"referral without referrer",
            [](TfrmTicketsEditCustomer &f) { f.ReferralStatusBox()->setCurrentIndex(rsPending); }, "Referrals",
            "Please select the referring client for this referral."},
        {"referred by itself",
            [&](TfrmTicketsEditCustomer &f) {
                // The client itself is named as the referrer, which must give a different message
                // from the case above, where no referrer is chosen.
                f.ReferralStatusBox()->setCurrentIndex(rsPending);
                f.SetReferredByID(id);
            },
            "Referrals", "Referring client must be another entity, not the referral itself."},
        {"empty return type",
            [](TfrmTicketsEditCustomer &f) { Type(f.TextBox(QStringLiteral("CUSTOMER_RETURN_TYPE")), {}); }, "Detail",
            "Empty value of field \"Return type\" is not allowed. Please enter it manually or select a value from the "
            "list."},
        {"custom salutation without text",
            [](TfrmTicketsEditCustomer &f) { f.TPSalutationTypeBox()->setCurrentIndex(psaCustom); }, "Detail",
            "Please enter salutation text for Taxpayer / Partner 1."},
        {"no month 13",
            [&](TfrmTicketsEditCustomer &f) {
                // The status is set before the date is typed because switching to Applied fills
                // the applied date with today. In the other order the bad date could be
                // overwritten.
                f.ReferralStatusBox()->setCurrentIndex(rsApplied);
                f.SetReferredByID(other);
                // The text has the right YYYY-MM-DD shape, so the message can name the part that
                // is wrong, the month 13, instead of asking for another format.
                Type(f.AppliedOnBox(), QStringLiteral("2024-13-01"));
            },
            "Referrals", "The date the referral was applied (2024-13-01) does not exist: there is no month 13."},
        {"referral date not a date",
            [&](TfrmTicketsEditCustomer &f) {
                f.ReferralStatusBox()->setCurrentIndex(rsPending);
                f.SetReferredByID(other);
                Type(f.ReferredOnBox(), QStringLiteral("yesterday"));
            },
            "Referrals", "Please enter the date of the referral as YYYY-MM-DD, for example %1."},
        {"no 30 February",
            [](TfrmTicketsEditCustomer &f) {
                // 2026 is not a leap year, so February ends on the 28th. The message gives that
                // number for the year typed.
                Type(f.TextBox(QStringLiteral("CUSTOMER_TP_BIRTH_DATE")), QStringLiteral("2026-02-30"));
            },
            "Detail", "The taxpayer birth date (2026-02-30) does not exist: February 2026 has 28 days."},
        {"spouse birth date in another form",
            [](TfrmTicketsEditCustomer &f) {
                // 31 December 1970 is a real day, but day/month/year is not the accepted order, so
                // the message asks for the format and does not call the date nonexistent.
                Type(f.TextBox(QStringLiteral("CUSTOMER_SP_BIRTH_DATE")), QStringLiteral("31/12/1970"));
            },
            "Detail", "Please enter the spouse birth date as YYYY-MM-DD, for example %1."},
        {"first name longer than its column",
            [](TfrmTicketsEditCustomer &f) {
                // 10000 characters fit into a QLineEdit, whose default limit is 32767, so nothing
                // is cut off and the message reports the full length against the column's 255.
                // setText puts them in at once instead of key by key.
                f.TextBox(QStringLiteral("CUSTOMER_TP_FIRST_NAME"))->setText(QString(10000, QLatin1Char('x')));
            },
            "Detail",
            "\"First name (Taxpayer / Partner 1)\" is too long: 10000 characters. Please shorten it to at most 255 "
            "characters."},
        {"credit not a number",
            [&](TfrmTicketsEditCustomer &f) {
                f.ReferralStatusBox()->setCurrentIndex(rsPending);
                f.SetReferredByID(other);
                // A decimal comma is not accepted: "12,50" fails to convert, where "12.50" would
                // be a number.
                Type(f.CreditBox(), QStringLiteral("12,50"));
            },
            // Raised by the conversion, not a check: the window stays where it is.
            "Detail", "'12,50' is not a valid floating point value"},
    };
    // Every case opens the same client again, so the edits of the previous case are gone. This
    // works only because no case manages to change the row.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TfrmTicketsEditCustomer &form = Open(id);
        ASSERT_TRUE(Loaded());
        c.Change(form);
        // This edit is valid and serves as a marker. If a failing check let even part of the row
        // through, the code column would read "X1" below instead of NULL.
        Type(QStringLiteral("CUSTOMER_CODE"), QStringLiteral("X1"));
        // The recorder is created after the edits, so the single box it must hold comes from the
        // save.
        TMessageBoxRecorder boxes;
        EXPECT_FALSE(form.SaveCustomer(false));
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        // The date is filled in as today in ISO form, for example 2024-05-31. Messages without %1
        // pass through replace() unchanged.
        EXPECT_EQ(boxes.Boxes[0].Question,
            QString(QLatin1String(c.Message))
                .replace(QStringLiteral("%1"), QDate::currentDate().toString(Qt::ISODate)));
        EXPECT_EQ(form.PageControl()->currentIndex(), form.TabIndex(QLatin1String(c.Tab)));
        EXPECT_TRUE(form.IsFormModified());
        EXPECT_EQ(Column(id, QStringLiteral("CUSTOMER_CODE")), QStringLiteral("NULL"));
    }
    // None of the refused saves may leave an audit entry, so the list is checked once after all
    // the cases.
    EXPECT_TRUE(Actions().isEmpty());
}

TEST_F(ClientEditorDb, TheStatusMenuWritesTheClientsStateWhichTheSaveLeavesAlone)
{
    const qint64 id = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))},
        {"CUSTOMER_RETURN_TYPE", Variant(QStringLiteral("1040"))}});
    TfrmTicketsEditCustomer &form = Open(id);
    ASSERT_TRUE(Loaded());
    TBarMenuView_RecordStatus *status = form.StatusMenu();
    EXPECT_EQ(status->RecordID(), id);
    EXPECT_EQ(status->StatusCode(), qint32(csActive));
    // The 1 is the answer given to the confirmation that the status command shows. Without a
    // recorder a real message box would wait for a user.
    TMessageBoxRecorder boxes({1});
    ASSERT_TRUE(status->Command(1)->Action()->isEnabled());
    status->Command(1)->Action()->Execute();
    // The command's write need not be finished when Execute() returns, so the test waits for it
    // before it reads the column.
    status->WaitForWrites();
    EXPECT_TRUE(
        RunEventLoopUntil([&] { return Column(id, QStringLiteral("CUSTOMER_ACTIVE")) == QStringLiteral("0"); }));

    // The window was opened while the client was active. A save that wrote the loaded status back
    // would set CUSTOMER_ACTIVE to 1 again, so the 0 below shows that the save leaves that column
    // out.
    Type(QStringLiteral("CUSTOMER_CODE"), QStringLiteral("A-7"));
    ASSERT_TRUE(form.SaveCustomer(false));
    EXPECT_EQ(Column(id, QStringLiteral("CUSTOMER_CODE")), QStringLiteral("A-7"));
    EXPECT_EQ(Column(id, QStringLiteral("CUSTOMER_ACTIVE")), QStringLiteral("0"));
}

TEST_F(ClientEditorDb, AnotherWorkstationsSaveRefreshesAnUneditedEditorAndNeverReplacesTypedText)
{
    const qint64 id = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))},
        {"CUSTOMER_RETURN_TYPE", Variant(QStringLiteral("1040"))}});
    TfrmTicketsEditCustomer &form = Open(id);
    ASSERT_TRUE(Loaded());
    // Workstation B writes through its own factory and a fresh record that has only the id, the
    // name and the return type set. The editor on A is not told directly and finds out when FA is
    // polled.
    const auto writeOnB = [&](const QString &AName) {
        auto row = FB->GetDBC<TDBC_Customers>()->CreateDatabaseRecord();
        row->SetIdentityValue(id);
        row->SetStringByName(QStringLiteral("CUSTOMER_NAME"), AName);
        row->SetStringByName(QStringLiteral("CUSTOMER_RETURN_TYPE"), QStringLiteral("1040"));
        row->NotifyDBC_Update(this);
    };
    const auto name = [&] { return form.TextBox(QStringLiteral("CUSTOMER_NAME"))->text(); };
    // The answer 3, which is Keep in this question, is queued before the first outside write. That
    // write must not ask anything, so the answer is still there for the second one.
    TMessageBoxRecorder boxes({3});
    writeOnB(QStringLiteral("Acme Two"));
    ASSERT_TRUE(PollUntil(*FA, [&] { return name() == QStringLiteral("Acme Two"); }));
    EXPECT_TRUE(boxes.Boxes.empty()) << "no edits: refreshed silently";

    // Typed into the fax box, not posted: the outside save asks, and Keep leaves the text.
    QLineEdit *fax = form.TextBox(QStringLiteral("CUSTOMER_TP_FAX"));
    fax->setFocus();
    QTest::keyClicks(fax, QStringLiteral("555-0100"));
    writeOnB(QStringLiteral("Acme Three"));
    ASSERT_TRUE(PollUntil(*FA, [&] { return boxes.Boxes.size() == 1u; }));
    EXPECT_EQ(boxes.Boxes[0].Caption, QStringLiteral("External Update"));
    EXPECT_TRUE(boxes.Boxes[0].Question.contains(QStringLiteral(" was updated outside of the editor form.")))
        << boxes.Boxes[0].Question.toStdString();
    // Keep applies to the whole window and not only to the edited box: the name still shows "Acme
    // Two" although the database already holds "Acme Three".
    EXPECT_EQ(fax->text(), QStringLiteral("555-0100"));
    EXPECT_EQ(name(), QStringLiteral("Acme Two"));
    EXPECT_TRUE(form.IsFormModified());

    // The user's save then wins.
    ASSERT_TRUE(form.SaveCustomer(false));
    EXPECT_EQ(Column(id, QStringLiteral("CUSTOMER_TP_FAX")), QStringLiteral("555-0100"));

    // Reload takes the outside change and drops the edits.
    Type(QStringLiteral("CUSTOMER_TP_FAX"), QStringLiteral("555-0199"));
    // Answer 1 is Reload. The recorder still holds the box from the earlier question, which is why
    // two are expected below.
    boxes.Answer({1});
    writeOnB(QStringLiteral("Acme Four"));
    ASSERT_TRUE(PollUntil(*FA, [&] { return name() == QStringLiteral("Acme Four"); }));
    EXPECT_EQ(boxes.Boxes.size(), 2u);
    // B's record never set the fax, so the test reads what the column holds now and compares the
    // box with that. A NULL column shows as an empty box.
    const QString storedFax = Column(id, QStringLiteral("CUSTOMER_TP_FAX"));
    EXPECT_EQ(fax->text(), storedFax == QStringLiteral("NULL") ? QString() : storedFax);
    EXPECT_FALSE(form.IsFormModified());
    // The flag that the record was changed elsewhere stays set after the reload, even though the
    // window no longer has edits.
    EXPECT_TRUE(form.FormDBCMT()->ModifiedOutsideEditor());
}

TEST_F(ClientEditorDb, ASaveTheDatabaseRefusesKeepsTheEditsModifiedAndUnsaved)
{
    const qint64 id = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))},
        {"CUSTOMER_RETURN_TYPE", Variant(QStringLiteral("1040"))}});
    // The constraint makes the server itself refuse one value that passes the editor's own checks,
    // so the failure happens during the write. Rows with a NULL code or another code satisfy it.
    Exec(QStringLiteral("ALTER TABLE TT_CUSTOMERS ADD CONSTRAINT CODE_NOT_REFUSED CHECK (CUSTOMER_CODE IS NULL OR "
                        "CUSTOMER_CODE <> 'REFUSED')"));
    TfrmTicketsEditCustomer &form = Open(id);
    ASSERT_TRUE(Loaded());
    Type(QStringLiteral("CUSTOMER_CODE"), QStringLiteral("REFUSED"));
    // A failed check makes SaveCustomer() return false after a message, but an error from the
    // database leaves it as an exception. Callers have to be ready for both.
    EXPECT_ANY_THROW(form.SaveCustomer(false));
    // The modified flag may be cleared only once the write has succeeded. Clearing it earlier
    // would disable Save and let the user lose the edits.
    EXPECT_TRUE(form.IsFormModified());
    EXPECT_FALSE(form.IsFormSaved());
    EXPECT_TRUE(form.SaveAction()->isEnabled());
    EXPECT_EQ(Column(id, QStringLiteral("CUSTOMER_CODE")), QStringLiteral("NULL"));

    // The same window must recover: with an acceptable code the next save goes through and both
    // flags switch over.
    Type(QStringLiteral("CUSTOMER_CODE"), QStringLiteral("A-1"));
    ASSERT_TRUE(form.SaveCustomer(false));
    EXPECT_FALSE(form.IsFormModified());
    EXPECT_TRUE(form.IsFormSaved());
    EXPECT_EQ(Column(id, QStringLiteral("CUSTOMER_CODE")), QStringLiteral("A-1"));
}

/// Invoices in memory, for the referral-credit bookkeeping of the editor.
class TFakeBilling : public IReferralCreditBilling
{
public:
    // One billed credit line. A ReferralCustomer of 0 means that the line is no longer tied to a
    // referral, and Deleted only marks the line, so the ids of the others do not shift.
    struct TItem {
        qint64 Invoice;
        Currency Rate;
        qint64 ReferralCustomer;
        bool Deleted = false;
    };
    // Stands in for the user's choice: it notes whose invoices were asked for and always picks
    // invoice 77.
    bool SelectInvoice(qint64 AReferringCustomerID, const QString &, qint64 &AInvoiceID) override
    {
        SelectedFor = AReferringCustomerID;
        AInvoiceID = 77;
        return true;
    }
    // Item ids are positions counted from 1, so the first line added gets id 1. No line is ever
    // erased from Items, which keeps the ids stable.
    qint64 AddCreditItem(qint64 AInvoiceID, const TReferralCreditItem &AItem) override
    {
        Items.push_back({AInvoiceID, AItem.Rate, AItem.ReferralCreditCustomerID});
        return qint64(Items.size());
    }
    TInvoiceState GetInvoiceState(qint64) override { return State; }
    // Valid ids run from 1 to the number of lines. A line marked as deleted still counts as
    // present.
    bool HasItem(qint64, qint64 AItemID) override { return AItemID >= 1 && AItemID <= qint64(Items.size()); }
    // Expects an id that HasItem() accepts, since id 1 maps straight to index 0. The line is
    // always unlinked, and ADeleteItem decides whether it is marked as deleted too.
    void ReleaseCreditItem(qint64, qint64 AItemID, bool ADeleteItem) override
    {
        Items[AItemID - 1].ReferralCustomer = 0;
        Items[AItemID - 1].Deleted = ADeleteItem;
    }
    void OpenInvoice(qint64 AInvoiceID) override { Opened.push_back(AInvoiceID); }

    // Tests change this between saves to present the same invoice first as a draft and then as
    // issued.
    TInvoiceState State = isDraft;
    qint64 SelectedFor = 0;
    std::vector<TItem> Items;
    std::vector<qint64> Opened;
};

TEST_F(ClientEditorDb, ApplyingAReferralBillsItsCreditAndWithdrawingItReleasesTheItem)
{
    auto billing = std::make_shared<TFakeBilling>();
    // The services are shared by all editor windows, so the fake is registered before the window
    // opens and removed at the end of the test. The local shared pointer lets the test inspect
    // what was billed.
    ClientEditorServices().ReferralCreditBilling = billing;
    const qint64 referrer = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Referrer"))}});
    const qint64 id = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))},
        {"CUSTOMER_RETURN_TYPE", Variant(QStringLiteral("1040"))}, {"REFERRAL_STATUS", Variant(qint32(rsPending))},
        {"REFERRAL_BY", Variant(referrer)}, {"REFERRAL_CREDIT", Variant(25.0)}});
    TfrmTicketsEditCustomer &form = Open(id);
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(form.CreditBox()->text(), QStringLiteral("25.00"));
    EXPECT_FALSE(form.AppliedOnBox()->isEnabled());

    // Applied: both dates filled with today, then Yes and the picked draft invoice.
    Type(form.ReferredOnBox(), QString());
    form.ReferralStatusBox()->setCurrentIndex(rsApplied);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(form.ReferredOnBox()->text(), today);
    EXPECT_EQ(form.AppliedOnBox()->text(), today);
    EXPECT_TRUE(form.AppliedOnBox()->isEnabled());
    {
        // In the billing questions of this test the answer 1 is Yes, 2 is No and 3 is Cancel.
        TMessageBoxRecorder boxes({1});
        ASSERT_TRUE(form.SaveCustomer(false));
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_TRUE(boxes.Boxes[0].Question.startsWith(
            QStringLiteral("You have changed this client's referral status to Applied. ")));
    }
    EXPECT_EQ(billing->SelectedFor, referrer);
    ASSERT_EQ(billing->Items.size(), 1u);
    // A credit lowers the invoice, so the 25.00 of the client is billed as a rate of -25.
    EXPECT_EQ(billing->Items[0].Rate, Currency::FromInt(-25));
    EXPECT_EQ(billing->Items[0].ReferralCustomer, id);
    // The client's row keeps the invoice and the item that the fake returned, 77 and 1. A later
    // withdrawal finds the billed line through these two columns.
    EXPECT_EQ(Column(id, QStringLiteral("REFERRAL_I_ID")), QStringLiteral("77"));
    EXPECT_EQ(Column(id, QStringLiteral("REFERRAL_II_ID")), QStringLiteral("1"));
    EXPECT_EQ(Column(id, QStringLiteral("REFERRAL_STATUS")), QStringLiteral("3"));

    // An issued invoice: Cancel keeps the client unsaved.
    billing->State = IReferralCreditBilling::isIssued;
    // Leaving Applied empties the applied date and locks its box, the reverse of what choosing
    // Applied did above.
    form.ReferralStatusBox()->setCurrentIndex(rsPending);
    EXPECT_TRUE(form.AppliedOnBox()->text().isEmpty());
    EXPECT_FALSE(form.AppliedOnBox()->isEnabled());
    {
        TMessageBoxRecorder boxes({3});
        // Cancel stops the whole save and not only the billing step, so the stored status is still
        // 3, Applied, while the window keeps Pending as an unsaved edit.
        EXPECT_FALSE(form.SaveCustomer(false));
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_TRUE(boxes.Boxes[0].Question.contains(QStringLiteral("issued to the client for payment . ")));
    }
    EXPECT_TRUE(form.IsFormModified());
    EXPECT_EQ(Column(id, QStringLiteral("REFERRAL_STATUS")), QStringLiteral("3"));

    // Still a draft: "No" keeps the item but unlinks it, and the client's links go.
    billing->State = IReferralCreditBilling::isDraft;
    {
        TMessageBoxRecorder boxes({2});
        ASSERT_TRUE(form.SaveCustomer(false));
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_TRUE(boxes.Boxes[0].Question.contains(
            QStringLiteral("The credit of this referral is billed into the invoice #77, item #1.")));
    }
    EXPECT_FALSE(billing->Items[0].Deleted);
    EXPECT_EQ(billing->Items[0].ReferralCustomer, 0);
    // Both links are cleared together with the status change to 1, Pending. Keeping them would tie
    // the client to a line that no longer refers to it.
    EXPECT_EQ(Column(id, QStringLiteral("REFERRAL_I_ID")), QStringLiteral("NULL"));
    EXPECT_EQ(Column(id, QStringLiteral("REFERRAL_II_ID")), QStringLiteral("NULL"));
    EXPECT_EQ(Column(id, QStringLiteral("REFERRAL_STATUS")), QStringLiteral("1"));
    ClientEditorServices().ReferralCreditBilling.reset();
}

/// Records the addresses handed to the desktop.
class TFakeOpener
{
public:
    // Replaces the function that opens addresses and keeps the one it replaced. The new function
    // holds a pointer to this object, so the object has to stay where it is for as long as it is
    // installed.
    TFakeOpener()
    {
        FPrevious = SetWebAddressOpener([this](const QString &AAddress) {
            Opened << AAddress;
            return true;
        });
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
    ~TFakeOpener() { SetWebAddressOpener(FPrevious); }
    QStringList Opened;

private:
    TWebAddressOpener FPrevious;
};

TEST_F(ClientEditorDb, DetailCommandsOpenAddressesFollowEmailRulesAndCopyBlocks)
{
    const qint64 id = NewClient(
        {{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))}, {"CUSTOMER_RETURN_TYPE", Variant(QStringLiteral("1040"))},
            {"CUSTOMER_URL", Variant(QStringLiteral("acme.com"))},
            {"CUSTOMER_ADDRESS_LINE1", Variant(QStringLiteral("1 Main St"))},
            {"CUSTOMER_ADDRESS_CITY", Variant(QStringLiteral("Springfield"))},
            {"CUSTOMER_ADDRESS_STATE", Variant(QStringLiteral("IL"))},
            {"CUSTOMER_ADDRESS_ZIP", Variant(QStringLiteral("62701"))},
            {"CUSTOMER_TP_EMAIL", Variant(QStringLiteral("john@acme.com"))},
            {"CUSTOMER_TP_EMAIL_LIST", Variant(qint32(0))}});
    TfrmTicketsEditCustomer &form = Open(id);
    ASSERT_TRUE(Loaded());

    TFakeOpener opener;
    EXPECT_FALSE(form.OpenURLButton()->isEnabled()) << "a loaded address waits for typing";
    Type(QStringLiteral("CUSTOMER_URL"), QStringLiteral("WWW2.acme.com"));
    ASSERT_TRUE(form.OpenURLButton()->isEnabled());
    QTest::mouseClick(form.OpenURLButton(), Qt::LeftButton);
    EXPECT_EQ(opener.Opened, QStringList {QStringLiteral("http://WWW2.acme.com")});
    {
        TMessageBoxRecorder boxes;
        // This box is empty for the client, so the user gets a message with the given name in it
        // and nothing is opened. The count of opened addresses below stays at 1.
        form.OpenURL(form.TextBox(QStringLiteral("CUSTOMER_TP_FACEBOOK")), QStringLiteral("Facebook"));
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Question, QStringLiteral("Facebook URL is not defined."));
    }
    EXPECT_EQ(opener.Opened.size(), 1);

    // Emptying the e-mail stops mails to it; a new address sends all of them.
    Type(QStringLiteral("CUSTOMER_TP_EMAIL"), QString());
    // The rule follows the box in both directions: no address selects "do not send", and typing an
    // address again selects "send", with no need to touch the rule box.
    EXPECT_EQ(form.TPEmailRuleBox()->currentIndex(), int(pesDoNotSend));
    Type(QStringLiteral("CUSTOMER_TP_EMAIL"), QStringLiteral("j@acme.com"));
    EXPECT_EQ(form.TPEmailRuleBox()->currentIndex(), int(pesSend));

    form.CopyAddressAction()->trigger();
    // The block has the name, the street and then "city, state zip" on one line. Address parts
    // that are empty leave no blank lines behind.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Acme\n1 Main St\nSpringfield, IL 62701"));
}

TEST_F(ClientEditorDb, ThePortalPasswordIsGeneratedMaskedSavedAndNeverLogged)
{
    FA->DatabaseSettings().SetClientPortalEnabled(true);
    const qint64 id = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))},
        {"CUSTOMER_RETURN_TYPE", Variant(QStringLiteral("1040"))}});
    TfrmTicketsEditCustomer &form = Open(id);
    ASSERT_TRUE(Loaded());

    // qInstallMessageHandler() takes a plain function pointer, so the lambda cannot capture
    // anything and can reach the list only because it is static. A static list survives the test,
    // hence the clear() before use.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &AMessage) { logged << AMessage; });
    form.GeneratePassword();
    const QString password = form.PasswordBox()->text();
    EXPECT_EQ(password.size(), 12);
    EXPECT_TRUE(std::all_of(password.begin(), password.end(), [](QChar c) { return c.isLetterOrNumber(); }));
    // text() returns the real password, while displayText() returns what is drawn on the screen,
    // so the two must differ.
    EXPECT_NE(form.PasswordBox()->displayText(), password) << "the box masks it";
    {
        // Modified: the reminder asks to save first.
        TMessageBoxRecorder boxes;
        form.RemindPassword();
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_TRUE(boxes.Boxes[0].Question.startsWith(QStringLiteral("Please save the client record before sending")));
    }
    ASSERT_TRUE(form.SaveCustomer(false));
    // The handler stays installed through generating, the reminder and the save, so messages from
    // all three steps are collected. The previous one is put back before the checks, whose own
    // output then goes the normal way.
    qInstallMessageHandler(previous);
    EXPECT_EQ(Column(id, QStringLiteral("WEB_PASSWORD")), password);
    for (const QString &line : logged)
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
}

TEST_F(ClientEditorDb, ADuplicateStartsAsAModifiedNewClientWithTheSourcesValues)
{
    const qint64 source = NewClient(
        {{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))}, {"CUSTOMER_RETURN_TYPE", Variant(QStringLiteral("1040"))},
            {"CUSTOMER_QUICKBOOKS_LIST_ID", Variant(QStringLiteral("QB-1"))}});
    // The window is built by hand because DuplicateCustomer() has to come after InitializeForm()
    // and before show(), so that the first load takes its values from the source client.
    FForm = std::make_unique<TfrmTicketsEditCustomer>(FContext);
    FForm->InitializeForm();
    FForm->DuplicateCustomer(source);
    FForm->show();
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(FForm->CustomerIDLabel()->text(), QStringLiteral("N/A"));
    EXPECT_TRUE(FForm->windowTitle().startsWith(QStringLiteral("Edit Copy of ")));
    EXPECT_EQ(FForm->TextBox(QStringLiteral("CUSTOMER_NAME"))->text(), QStringLiteral("Acme"));
    // Nothing has been typed, yet Save is enabled: the copied values exist only in the window and
    // would be lost without a save.
    EXPECT_TRUE(FForm->SaveAction()->isEnabled());
    ASSERT_TRUE(FForm->SaveCustomer(false));
    const qint64 copy = FForm->GetCustomerID();
    ASSERT_GT(copy, source);
    EXPECT_EQ(Column(copy, QStringLiteral("CUSTOMER_NAME")), QStringLiteral("Acme"));
    EXPECT_EQ(Column(copy, QStringLiteral("CUSTOMER_QUICKBOOKS_LIST_ID")), QStringLiteral("NULL"))
        << "only the editor's columns are copied";
    // The copy is audited as a created client, code 101, under its own id, and the source gets no
    // entry.
    EXPECT_EQ(Actions(), QStringList {QStringLiteral("101|%1").arg(copy)});
}

TEST_F(ClientEditorDb, TheAssociatesTabListsLiveOrDeletedAssociatesAndDeletesTheFocusedOne)
{
    const qint64 id = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))},
        {"CUSTOMER_RETURN_TYPE", Variant(QStringLiteral("1040"))}});
    // Inserts one associate for the client and returns its id, which is read only after the insert
    // because the record has none before.
    const auto addAssociate = [&](const QString &AFirst, const QString &ALast, bool ADeleted) {
        auto row = FA->GetDBC<TDBC_CustomerAssociates>()->CreateDatabaseRecord();
        row->SetValueByName(QStringLiteral("CUSTOMER_ID"), Variant(id));
        row->SetStringByName(QStringLiteral("ASSOC_FIRST_NAME"), AFirst);
        row->SetStringByName(QStringLiteral("ASSOC_LAST_NAME"), ALast);
        row->SetValueByName(QStringLiteral("ASSOC_EMAIL_LIST"), Variant(qint32(pesDoNotSend)));
        row->SetDeletedValue(ADeleted);
        row->NotifyDBC_Insert(this);
        return row->GetIdentityValue();
    };
    const qint64 lawyer = addAssociate(QStringLiteral("Lea"), QStringLiteral("Law"), false);
    // The deleted associate has no last name, which also checks that the full name comes out as
    // "Old" without a trailing space.
    addAssociate(QStringLiteral("Old"), QString(), true);

    TfrmTicketsEditCustomer &form = Open(id);
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(form.AssociatesFrame(), nullptr) << "built when first shown";
    form.PageControl()->setCurrentIndex(form.TabIndex(QStringLiteral("Associates")));
    TfraClientEditorAssociates *frame = form.AssociatesFrame();
    ASSERT_NE(frame, nullptr);
    // Reads a whole column by its caption from the grid's data, one value per record, so the
    // checks depend neither on the order of the columns nor on what is scrolled into view.
    const auto cells = [frame](const char *ACaption) {
        QStringList values;
        for (int i = 0; i < frame->GetDataController()->RecordCount(); ++i)
            values << frame->GetDataController()
                          ->GetValue(i, frame->Column(QLatin1String(ACaption))->ItemIndex)
                          .ToString();
        return values;
    };
    EXPECT_EQ(cells("Full Name"), QStringList {QStringLiteral("Lea Law")});
    EXPECT_EQ(cells("Send Emails?"), QStringList {QStringLiteral("Do not send any emails to this address")});
    EXPECT_EQ(
        form.PageControl()->tabText(form.TabIndex(QStringLiteral("Associates"))), QStringLiteral("Associates (1)"));

    // The switch swaps the lists rather than adding to one: only "Old" is shown now, and the
    // caption counts deleted associates.
    frame->SetShowDeleted(true);
    EXPECT_EQ(cells("Full Name"), QStringList {QStringLiteral("Old")});
    EXPECT_EQ(form.PageControl()->tabText(form.TabIndex(QStringLiteral("Associates"))),
        QStringLiteral("Associates (1 deleted)"));
    // Adding and deleting make sense only for live associates, so both buttons are off in this
    // view.
    EXPECT_FALSE(frame->NewButton()->isEnabled());
    EXPECT_FALSE(frame->DeleteButton()->isEnabled());

    frame->SetShowDeleted(false);
    ASSERT_TRUE(frame->SetFocusedRecordID(lawyer));
    // The buttons depend on the focused record, so their state is brought up to date before it is
    // checked and clicked.
    frame->UpdateCommands();
    EXPECT_TRUE(frame->NewButton()->isEnabled());
    ASSERT_TRUE(frame->DeleteButton()->isEnabled());
    {
        TMessageBoxRecorder boxes({1});
        QTest::mouseClick(frame->DeleteButton(), Qt::LeftButton);
        EXPECT_EQ(boxes.Boxes.size(), 1u);
    }
    // Deleting only sets the flag. The row stays in the table, which is how the deleted view can
    // still list it.
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT ASSOC_DELETED FROM TT_CUSTOMER_ASSOCIATES WHERE ASSOC_ID = %1").arg(lawyer)),
        QStringList {QStringLiteral("1")});
    // The list and the caption are updated by the delete itself, and the test does not ask for a
    // reload.
    EXPECT_TRUE(cells("Full Name").isEmpty());
    EXPECT_EQ(
        form.PageControl()->tabText(form.TabIndex(QStringLiteral("Associates"))), QStringLiteral("Associates (0)"));
}

TEST_F(ClientEditorDb, AnEditorFreedAtAnyPointOfItsFirstLoadGoesQuietly)
{
    const qint64 id = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))}});
    // Freed a little later each time, as the main window frees its child windows: before the queued load
    // ran, while the client loads, while its controls and tabs are built.
    for (int delay = 0; delay <= 200; delay += 10) {
        Open(id);
        // The condition is never true, so the event loop simply runs for the whole delay.
        RunEventLoopUntil([] { return false; }, delay);
        FForm.reset();
        // Calls that the freed window left in the queue get a chance to run here. One that still
        // used the window would fail in this round and not somewhere later.
        RunEventLoopUntil([] { return false; }, 20);
    }
    // The last window is allowed to finish, which shows that the abandoned loads did not spoil the
    // shared client data for the next one.
    TfrmTicketsEditCustomer &form = Open(id);
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(form.TextBox(QStringLiteral("CUSTOMER_NAME"))->text(), QStringLiteral("Acme"));
}

} // namespace
