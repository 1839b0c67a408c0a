// The associate editor offscreen against the real database: a new associate typed in, saved trimmed with
// Null for empty fields and saved again as an update of the same row; the e-mail sending rule following
// the address; validation; the deleted mark; and the web address button.
#include "screens/clients/FormEditCustomerAssociate.h"

#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/VdcDlgMessageBox.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/InputEditors.h"
#include "records/clients/tests/ClientRecordsDbTestSupport.h"
#include "screens/clients/ClassVDC_EmailAddressSendPermissions.h"
#include "screens/clients/WebAddressOpener.h"
#include "testsupport/PrintQt.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// Answers every message box with a button (0: closes it) and keeps the questions asked.
class TAnswer
{
public:
    // Installs a hook that captures this object and keeps the one it replaces. The address must
    // stay the same while the hook is installed, which is why copying is deleted.
    explicit TAnswer(int AButton)
    {
        FPrevious = TdlgMessageBox::SetHook([this, AButton](TdlgMessageBox &ADialog) {
            // An entry reads "title: question", for example "Error: Please enter the birth date."
            Asked << ADialog.windowTitle() + QStringLiteral(": ") + ADialog.QuestionLabel()->text();
            if (AButton)
                ADialog.PressButton(AButton);
        });
    }
    // Puts the earlier hook back, so nested answers must end in reverse order. The tests use inner
    // blocks for this.
    ~TAnswer() { TdlgMessageBox::SetHook(FPrevious); }
    TAnswer(const TAnswer &) = delete;
    TAnswer &operator=(const TAnswer &) = delete;
    QStringList Asked;

private:
    TdlgMessageBox::THook FPrevious;
};

// Runs the associate editor over a real database and holds one editor at a time. Tests open it
// with Open, fill it with Type, and check the result with Column, which reads the table by SQL and
// so sees what was written and not what the form still shows. StoredAssociate prepares a row
// without going through the editor.
class AssociateEditor : public ClientRecordsDatabase
{
protected:
    QStringList Tables() const override
    {
        return ClientRecordsDatabase::Tables() << QStringLiteral("TT_CUSTOMER_ASSOCIATES");
    }
    void TearDown() override
    {
        // The editor was built over FA, so it is destroyed before the base class takes the
        // database down.
        FForm.reset();
        ClientRecordsDatabase::TearDown();
    }

    // Opens an existing associate, or a new one for the client when AAssociateID is 0. The
    // previous editor is destroyed here, so a reference from an earlier call must not be used
    // afterwards.
    TfrmEditCustomerAssociate &Open(qint64 AAssociateID, qint64 ACustomerID)
    {
        FForm = std::make_unique<TfrmEditCustomerAssociate>(FA);
        FForm->LoadAssociate(AAssociateID, ACustomerID);
        FForm->InitializeForm();
        FForm->Load();
        // Loading finishes in the event loop, so the fields can be read once the form is loaded
        // and no load is running. A timeout is reported but does not stop the test.
        EXPECT_TRUE(RunEventLoopUntil([&] { return FForm->IsFormLoaded() && !FForm->IsLoading(); }));
        return *FForm;
    }

    /// Types into the edit as a user would and posts the value with Enter.
    static void Type(TTextEdit *AEdit, const QString &AText)
    {
        AEdit->setFocus();
        AEdit->selectAll();
        // Backspace removes the selected text, so an empty AText leaves the field cleared.
        QTest::keyClick(AEdit, Qt::Key_Backspace);
        if (!AText.isEmpty())
            QTest::keyClicks(AEdit, AText);
        QTest::keyClick(AEdit, Qt::Key_Return);
        // The condition is never true, so the loop runs for its full time limit and handlers that
        // react to the new value get their turn.
        RunEventLoopUntil([] { return false; }, 50);
    }

    // Returns '<null>' for a NULL, which keeps it apart from an empty text. If there is no such
    // row the result is an empty string. AColumn goes into the statement as it is, so pass a
    // column name.
    QString Column(qint64 AID, const char *AColumn) const
    {
        return QueryColumn(QStringLiteral("SELECT IFNULL(%1, '<null>') FROM TT_CUSTOMER_ASSOCIATES WHERE ASSOC_ID=%2")
                               .arg(QLatin1String(AColumn))
                               .arg(AID))
            .value(0);
    }

    // Inserts a row directly, with defaults for an active associate. AValues is applied after the
    // defaults, so a test can override them. The identity is read after the insert, which assigns
    // it.
    qint64 StoredAssociate(qint64 ACustomerID, std::initializer_list<std::pair<const char *, Variant>> AValues)
    {
        auto row = FA->GetDBC<TDBC_CustomerAssociates>()->CreateDatabaseRecord();
        row->SetValueByName(QStringLiteral("CUSTOMER_ID"), Variant(ACustomerID));
        row->SetValueByName(QStringLiteral("ASSOC_DELETED"), Variant(false));
        row->SetValueByName(QStringLiteral("ASSOC_MAIL_LIST"), Variant(false));
        row->SetValueByName(QStringLiteral("ASSOC_EMAIL_LIST"), Variant(qint32(1)));
        row->SetValueByName(QStringLiteral("ASSOC_SALUTATION_TYPE"), Variant(qint32(1)));
        for (const auto &[name, value] : AValues)
            row->SetValueByName(QLatin1String(name), value);
        row->NotifyDBC_Insert(this);
        return row->GetIdentityValue();
    }

    std::unique_ptr<TfrmEditCustomerAssociate> FForm;
};

TEST_F(AssociateEditor, ANewAssociateIsInsertedTrimmedAndTheSecondSaveUpdatesTheSameRow)
{
    const qint64 client = NewClient({{"CUSTOMER_TP_FIRST_NAME", Variant(QStringLiteral("John"))},
        {"CUSTOMER_TP_LAST_NAME", Variant(QStringLiteral("Smith"))}});
    TfrmEditCustomerAssociate &form = Open(0, client);
    const QString clientText = QStringLiteral("client #%1: \"John Smith\"").arg(client);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Create new associate for ") + clientText);
    // A new associate without an address starts on the rule that leaves out campaigns. It differs
    // from both rules checked below, so the first typed address has to cause a visible change.
    EXPECT_EQ(form.EmailListsView()->GetPersonEmailSend(), pesSendExceptEmailCampaign);
    EXPECT_FALSE(form.OpenURLButton()->isEnabled());

    Type(form.EditFirstName(), QStringLiteral("  Ann "));
    Type(form.EditLastName(), QStringLiteral("Lee"));
    // The first address switches the rule to "send"; clearing it to "do not send"; a new one back.
    Type(form.EditEmailAddress(), QStringLiteral("ann@example.com"));
    EXPECT_EQ(form.EmailListsView()->GetPersonEmailSend(), pesSend);
    Type(form.EditEmailAddress(), QString());
    EXPECT_EQ(form.EmailListsView()->GetPersonEmailSend(), pesDoNotSend);
    Type(form.EditEmailAddress(), QStringLiteral(" ann@example.com "));
    EXPECT_EQ(form.EmailListsView()->GetPersonEmailSend(), pesSend);
    // The memo gets its keys directly, because Type works on a TTextEdit and finishes with Enter.
    form.MemoEditor()->Editor()->setFocus();
    QTest::keyClicks(form.MemoEditor()->Editor(), QStringLiteral("Call on Fridays"));
    RunEventLoopUntil([] { return false; }, 50);
    EXPECT_TRUE(form.IsFormModified());

    ASSERT_TRUE(form.SaveAction()->isEnabled());
    form.SaveAction()->trigger();
    // The id is available as soon as the action returns: it was 0 when the form opened and must
    // now be positive.
    const qint64 id = form.AssociateID();
    ASSERT_GT(id, 0);
    // One row here and still one after the second save, with the same id, shows that the second
    // save did not insert again.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_CUSTOMER_ASSOCIATES")), QStringList {"1"});
    EXPECT_EQ(Column(id, "CUSTOMER_ID"), QString::number(client));
    EXPECT_EQ(Column(id, "ASSOC_FIRST_NAME"), QStringLiteral("Ann"));
    EXPECT_EQ(Column(id, "ASSOC_EMAIL"), QStringLiteral("ann@example.com"));
    // The last address typed left the rule on pesSend, which is stored as 1.
    EXPECT_EQ(Column(id, "ASSOC_EMAIL_LIST"), QStringLiteral("1"));
    EXPECT_EQ(Column(id, "ASSOC_DELETED"), QStringLiteral("0"));
    // Fields never typed into must be stored as NULL and not as empty text. The list mixes text, a
    // date and a choice.
    for (const char *empty : {"ASSOC_MIDDLE_NAME", "ASSOC_POSITION", "ASSOC_NAME", "ASSOC_URL", "ASSOC_BIRTH_DATE",
             "ASSOC_ADDRESS_LINE1", "ASSOC_LANGUAGE"})
        EXPECT_EQ(Column(id, empty), QStringLiteral("<null>")) << empty;
    EXPECT_EQ(Column(id, "ASSOC_NOTES"), QStringLiteral("Call on Fridays"));
    EXPECT_NE(Column(id, "ASSOC_CREATED_TIMESTAMP_UTC"), QStringLiteral("<null>"));
    EXPECT_FALSE(form.IsFormModified());
    // The title changes from "Create new associate" to the edit form with the new id, and the name
    // in it is already trimmed: "  Ann " and "Lee" give "Ann Lee".
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit client associate #%1: \"Ann Lee\" for ").arg(id) + clientText);

    Type(form.EditLastName(), QStringLiteral("Lee-Hart"));
    Type(form.EditPosition(), QStringLiteral("Bookkeeper"));
    ASSERT_TRUE(form.SaveAssociate());
    EXPECT_EQ(form.AssociateID(), id);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_CUSTOMER_ASSOCIATES")), QStringList {"1"});
    EXPECT_EQ(Column(id, "ASSOC_LAST_NAME"), QStringLiteral("Lee-Hart"));
    EXPECT_EQ(Column(id, "ASSOC_POSITION"), QStringLiteral("Bookkeeper"));
    EXPECT_NE(Column(id, "ASSOC_UPDATED_TIMESTAMP_UTC"), QStringLiteral("<null>"));
}

TEST_F(AssociateEditor, ValidationStopsTheSaveAndFocusesTheField)
{
    const qint64 client = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))}});
    const qint64 id = StoredAssociate(client, {{"ASSOC_LAST_NAME", Variant(QStringLiteral("Roe"))}});
    TfrmEditCustomerAssociate &form = Open(id, client);
    EXPECT_EQ(form.EditLastName()->text(), QStringLiteral("Roe"));

    // Presses button 1 on the two error messages below and collects their texts in order.
    TAnswer answer(1);
    form.SalutationTypeCombo()->setCurrentIndex(0); // custom salutation without its text
    RunEventLoopUntil([] { return false; }, 50);
    EXPECT_FALSE(form.SaveAssociate());
    Type(form.EditSalutation(), QStringLiteral("Dear Ms. Roe"));
    // Month 13 cannot be a date. By now the salutation text is filled in, so the second save gets
    // past that check and stops at the birth date.
    Type(form.EditBirthDate(), QStringLiteral("1980-13-45"));
    EXPECT_FALSE(form.SaveAssociate());
    EXPECT_EQ(answer.Asked,
        QStringList({QStringLiteral("Error: Please enter custom salutation text."),
            QStringLiteral("Error: Please enter the birth date.")}));
    // StoredAssociate wrote 1, while the form has been on the custom salutation since before the
    // first save. The old value shows that neither refused save reached the table.
    EXPECT_EQ(Column(id, "ASSOC_SALUTATION_TYPE"), QStringLiteral("1")) << "nothing written";

    Type(form.EditBirthDate(), QStringLiteral("1980-02-03"));
    ASSERT_TRUE(form.SaveAssociate());
    EXPECT_EQ(Column(id, "ASSOC_SALUTATION_TYPE"), QStringLiteral("0"));
    EXPECT_EQ(Column(id, "ASSOC_SALUTATION"), QStringLiteral("Dear Ms. Roe"));
    // Compared by its beginning, so a time part after the date does not matter.
    EXPECT_TRUE(Column(id, "ASSOC_BIRTH_DATE").startsWith(QStringLiteral("1980-02-03")))
        << Column(id, "ASSOC_BIRTH_DATE").toStdString();
}

TEST_F(AssociateEditor, TheDeletedMarkIsWrittenOnlyWhenSaved)
{
    const qint64 client = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))}});
    const qint64 id = StoredAssociate(client, {{"ASSOC_LAST_NAME", Variant(QStringLiteral("Roe"))}});
    {
        TfrmEditCustomerAssociate &form = Open(id, client);
        // The caption follows the mark at once, and the delete and undelete actions swap their
        // enabled state with it. The table is not touched until a save.
        EXPECT_EQ(form.StatusSubItem()->Caption(), QStringLiteral("Active"));
        ASSERT_TRUE(form.StatusDeleteAction()->isEnabled());
        form.StatusDeleteAction()->trigger();
        EXPECT_EQ(form.StatusSubItem()->Caption(), QStringLiteral("Deleted"));
        EXPECT_TRUE(form.StatusUndeleteAction()->isEnabled());
        EXPECT_FALSE(form.StatusDeleteAction()->isEnabled());
        // Button 2 discards the changes. Closing then succeeds, and the row keeps its 0.
        TAnswer discard(2);
        EXPECT_TRUE(form.close());
        EXPECT_EQ(discard.Asked,
            QStringList {QStringLiteral(
                "You have made changes to the associate profile: What do you want to do with your changes?")});
        EXPECT_EQ(Column(id, "ASSOC_DELETED"), QStringLiteral("0"));
    }
    TfrmEditCustomerAssociate &form = Open(id, client);
    form.StatusDeleteAction()->trigger();
    ASSERT_TRUE(form.SaveAssociate());
    EXPECT_EQ(Column(id, "ASSOC_DELETED"), QStringLiteral("1"));
    // A fresh editor takes the mark from the stored row, which proves more than asking the form
    // that has just set it. The earlier form no longer exists after this call.
    TfrmEditCustomerAssociate &again = Open(id, client);
    EXPECT_EQ(again.StatusSubItem()->Caption(), QStringLiteral("Deleted"));
    EXPECT_TRUE(again.IsDeletedMarked());
}

TEST_F(AssociateEditor, ReloadOverChangesAsksWhetherToSaveOrDiscard)
{
    const qint64 client = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))}});
    const qint64 id = StoredAssociate(client, {{"ASSOC_LAST_NAME", Variant(QStringLiteral("Roe"))}});
    TfrmEditCustomerAssociate &form = Open(id, client);
    {
        // Button 2 discards: the reload brings back "Roe" from the table and the form counts as
        // unmodified. The block ends this answer before the next one is installed.
        TAnswer discard(2);
        Type(form.EditLastName(), QStringLiteral("Doe"));
        form.Reload();
        // After a discard the stored values arrive through the event loop, so the field is
        // compared after the wait.
        EXPECT_TRUE(RunEventLoopUntil([&] { return form.IsFormLoaded() && !form.IsLoading(); }));
        EXPECT_EQ(discard.Asked,
            QStringList {QStringLiteral(
                "You have made changes to the associate profile: What do you want to do with your changes?")});
        EXPECT_EQ(form.EditLastName()->text(), QStringLiteral("Roe"));
        EXPECT_FALSE(form.IsFormModified());
    }
    // Button 1 saves first, so "Doe" is in the table by the time Reload returns.
    TAnswer save(1);
    Type(form.EditLastName(), QStringLiteral("Doe"));
    form.Reload();
    EXPECT_EQ(Column(id, "ASSOC_LAST_NAME"), QStringLiteral("Doe"));
    EXPECT_EQ(form.EditLastName()->text(), QStringLiteral("Doe"));
}

TEST_F(AssociateEditor, TheWebAddressButtonOpensTheCompletedAddress)
{
    QStringList opened;
    // Notes the addresses in place of starting a browser. Returning true reports to the caller
    // that the address was opened.
    const TWebAddressOpener previous = SetWebAddressOpener([&](const QString &AAddress) {
        opened << AAddress;
        return true;
    });
    const qint64 client = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))}});
    TfrmEditCustomerAssociate &form = Open(0, client);
    {
        TAnswer answer(1);
        // With no address the call ends in an error message. The total count further down also
        // confirms that nothing was opened here.
        form.OpenCustomerURL();
        EXPECT_EQ(answer.Asked, QStringList {QStringLiteral("Error: URL address URL is not defined.")});
    }
    const struct {
        const char *Typed;
        const char *Opened;
    } cases[] = {
        {"example.com", "http://www.example.com"},
        {"WWW2.example.com", "http://WWW2.example.com"},
        {"www.example.com/a", "http://www.example.com/a"},
        {"HTTPS://Example.com", "HTTPS://Example.com"},
        {"http://x.org", "http://x.org"},
    };
    for (const auto &c : cases) {
        Type(form.EditAddressURL(), QLatin1String(c.Typed));
        ASSERT_TRUE(form.OpenURLButton()->isEnabled());
        QTest::mouseClick(form.OpenURLButton(), Qt::LeftButton);
        // Reading with value gives an empty string when nothing has been opened yet, so a click
        // without effect shows up as a failed comparison and not as a read outside the list.
        EXPECT_EQ(opened.value(opened.size() - 1), QLatin1String(c.Opened)) << c.Typed;
    }
    EXPECT_EQ(opened.size(), int(std::size(cases)));
    // The caption is a link to the same address while there is one.
    ASSERT_TRUE(form.URLCaption()->text().contains(QStringLiteral("<a ")));
    emit form.URLCaption()->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(opened.size(), int(std::size(cases)) + 1);
    EXPECT_EQ(opened.last(), QStringLiteral("http://x.org"));
    Type(form.EditAddressURL(), QString());
    EXPECT_FALSE(form.OpenURLButton()->isEnabled());
    EXPECT_EQ(form.URLCaption()->text(), QStringLiteral("URL address"));
    SetWebAddressOpener(previous);
}

TEST_F(AssociateEditor, ShowRoutinesOpenTheEditorOnTheSessionsWorkstation)
{
    const qint64 client = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))}});
    const qint64 id = StoredAssociate(client, {{"ASSOC_LAST_NAME", Variant(QStringLiteral("Roe"))}});
    // The show routine takes its database from the session-wide factory. None is set yet, so it
    // throws. The next line lends it the fixture's FA.
    EXPECT_THROW(ShowFormEditCustomerAssociate(id, client), Exception) << "no database connected";
    SetValueDescriptorFactory(FA);
    ShowFormEditCustomerAssociate(id, client);
    TfrmEditCustomerAssociate *form = nullptr;
    // The window is looked up among the application's top-level widgets, since the routine is
    // called here without using any result.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *editor = qobject_cast<TfrmEditCustomerAssociate *>(widget))
            form = editor;
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(RunEventLoopUntil([&] { return form->IsFormLoaded() && !form->IsLoading(); }));
    EXPECT_EQ(form->EditLastName()->text(), QStringLiteral("Roe"));
    // With just a last name stored, the title shows "Roe" without a leading space.
    EXPECT_EQ(form->windowTitle(),
        QStringLiteral("Edit client associate #%1: \"Roe\" for client #%2: \"Acme\"").arg(id).arg(client));
    QPointer<TfrmEditCustomerAssociate> guard(form);
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(RunEventLoopUntil([&] {
        // A deferred delete can stay queued while a nested loop runs, so it is delivered
        // explicitly. The guard turns null when the window is really gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return guard.isNull();
    })) << "freed when closed";
    // Cleared after the window has been freed, so later tests start without a session factory
    // again.
    SetValueDescriptorFactory(nullptr);
}

// Links a combo box to its view outside any database. The view must answer with the default rule
// even before Build has filled the list, because a form may ask that early.
TEST(EmailAddressSendPermissionsCombo, ListsTheRulesInOrderAndReadsTheDefaultUntilChosen)
{
    QWidget form;
    TInputControlManager manager;
    auto *combo = new TComboBoxEdit(&form);
    TComboBoxView_EmailAddressSendPermissions *view
        = TInputControlData_EmailAddressSendPermissions::Link(&form, &manager, combo);
    EXPECT_EQ(view->GetPersonEmailSend(), pesSendExceptEmailCampaign) << "before the list is built";
    view->Build();
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    EXPECT_EQ(texts,
        QStringList({QStringLiteral("Send all emails to this address except email campaign"),
            QStringLiteral("Send all emails to this address"),
            QStringLiteral("Do not send any emails to this address")}));
    EXPECT_EQ(view->GetPersonEmailSend(), pesSendExceptEmailCampaign);
    // The default comes last. Starting with it would prove nothing, as the view already reads that
    // value, while here it has to replace pesSend.
    for (TEmailAddressSendPermissions value : {pesDoNotSend, pesSend, pesSendExceptEmailCampaign}) {
        view->SetPersonEmailSend(value, false);
        EXPECT_EQ(view->GetPersonEmailSend(), value);
    }
}

} // namespace
