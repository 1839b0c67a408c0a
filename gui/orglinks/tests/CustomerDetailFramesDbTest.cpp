// The detail frames of a person or company of an organisation client on a database at schema 1001: the
// order and primary marks of their contact frames, removals, following contact changes, and saving.
#include "datacache/tests/DataCacheTestSupport.h"
#include "gui/InputControlManager.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/orglinks/ClassVDC_OrgLinkType.h"
#include "gui/orglinks/ClassVDC_Person.h"
#include "gui/orglinks/FrameContactBase.h"
#include "gui/orglinks/FrameCustomerBase.h"
#include "platform/widgets/InputEditors.h"
#include "records/customfields/CustomFieldsRegistration.h"
#include "records/organisation/ClassDBC_OrgBaseContact.h"
#include "records/organisation/ClassDBC_OrgLinkClients.h"
#include "records/organisation/ClassDBC_OrgPerson.h"
#include "records/organisation/OrganisationRecordsRegistration.h"
#include "security/ClassDBC_OrgEntityLinkTypes.h"
#include "testsupport/PrintQt.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

using K = TfraCustomerBase;

// Fixture for tests that drive a real person or company frame against a database. SetUp makes the
// tables, two link types and the workstation FA. OpenPerson builds the frame under test through
// the shared FManager, and Init's callback counts the frame's changes in FChanges. Tests then edit
// the frame's widgets directly, save, and read the tables back with SQL, so both the screen state
// and the written rows are checked.
class CustomerDetailFrames : public DataCacheDatabase
{
protected:
    int TablesVersion() const override { return TDBC_OrgCacheBase::kOrganisationTablesVersion; }
    void SetUp() override
    {
        // The record classes are registered ahead of the base SetUp and of NewWorkstation, so they
        // are known by the time FA is made and asked for them.
        RegisterOrganisationRecords();
        RegisterCustomFieldRecords();
        TDBC_Factory::RegisterClass<TDBC_OrgEntityLinkTypes>();
        DataCacheDatabase::SetUp();
        // A skip or fatal assertion in the base SetUp only returns from that function, so it has
        // to be tested here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateTrackedTables({"ORG_CLIENTS", "ORG_PERSONS", "ORG_COMPANIES", "ORG_CONTACT_URLS", "ORG_EMAILS",
                                "ORG_PHONES", "ORG_ADDRESSES", "ORG_LINK_CLIENT_PERSON", "ORG_LINK_CLIENT_COMPANY",
                                "ORG_LINK_TYPES", "CF_TEMPLATES", "CF_INSTANCES"},
            TablesVersion());
        // The IDs are fixed because the tests select them and look for them in the link tables: 31
        // (kind 4) for the person, 32 (kind 5) for the company.
        Exec(QStringLiteral("INSERT INTO ORG_LINK_TYPES (ID, LINK_KIND, LINK_TYPE_TEXT, IS_DELETED) VALUES "
                            "(31, 4, 'Spouse', 0), (32, 5, 'Employer', 0)"));
        FA = &NewWorkstation();
        FA->Connect();
        // The value descriptors reach the factory through a global setting, which TearDown sets
        // back to null before the base class takes the workstation down.
        SetValueDescriptorFactory(FA);
    }
    void TearDown() override
    {
        // The frame was built on FA, so it goes before the base TearDown.
        FPerson.reset();
        SetValueDescriptorFactory(nullptr);
        // A test's hook captures that test's local variables by reference, and these are gone once
        // the body has returned, so the hook must not outlive it.
        TdlgMessageBox::SetHook(nullptr);
        DataCacheDatabase::TearDown();
    }
    /// A person frame of client 1 for the person row (id 0: a new person), built.
    TfraCustomerPerson &OpenPerson(const TDBC_OrgPersonRecord &APerson, const TDBC_OrgLinkBaseRecord *ALink = nullptr,
        bool ACreateEmptyAddress = true, int AWidth = 1300)
    {
        // Replaces the frame of an earlier call: a reference returned before is dangling from here
        // on, and anything needed from the old frame has to be read first.
        FPerson = std::make_unique<TfraCustomerPerson>(nullptr, FA);
        FPerson->Init(&FManager, 1, APerson, ALink, AWidth, ACreateEmptyAddress, [this](QObject *) { ++FChanges; });
        // Tests read the frame only after this wait, so they see its controls filled.
        FManager.WaitForControls();
        return *FPerson;
    }
    std::unique_ptr<TDBC_OrgPersonRecord> NewPerson()
    {
        // The cache returns an owning pointer to the base record type. Ownership passes through
        // release() into the new pointer, and the unchecked downcast holds only because the person
        // cache creates the record.
        return std::unique_ptr<TDBC_OrgPersonRecord>(
            static_cast<TDBC_OrgPersonRecord *>(FA->GetDBC<TDBC_OrgPerson>()->CreateDatabaseRecord().release()));
    }
    /// "type[*]" of the kind's frames in order, * for primary.
    static QStringList Order(const TfraCustomerBase &AFrame, K::TContactKind AKind)
    {
        // Two work phones (type 3), the first of them primary, and a primary mobile (type 1) give
        // "3*", "3", "1*", so one comparison checks order, types and primary marks together.
        QStringList order;
        for (const TfraContactBase *contact : AFrame.ContactFrames(AKind))
            order << QString::number(contact->GetType()) + (contact->GetIsPrimary() ? "*" : "");
        return order;
    }

    // Not owned: it points at the workstation that NewWorkstation returned by reference.
    TDBC_Factory *FA = nullptr;
    // Declared before FPerson, so that the manager outlives the frame linked to it even without
    // the reset in TearDown.
    TInputControlManager FManager;
    std::unique_ptr<TfraCustomerPerson> FPerson;
    int FChanges = 0;
};

TEST_F(CustomerDetailFrames, ANewPersonStartsWithOneEmptyPrimaryHomeAddress)
{
    // The record is a temporary that is destroyed at the end of this statement; the frame is used
    // without it from then on.
    TfraCustomerPerson &frame = OpenPerson(*NewPerson());
    EXPECT_EQ(Order(frame, K::ckAddress), QStringList({QStringLiteral("%1*").arg(matHome)}));
    EXPECT_TRUE(frame.ContactFrames(K::ckAddress).first()->IsEmpty());
    for (K::TContactKind kind : {K::ckPhone, K::ckEmail, K::ckUrl}) {
        EXPECT_TRUE(frame.ContactFrames(kind).isEmpty());
        // isHidden() tells whether the button itself was hidden. isVisible() would be false in any
        // case, since the test does not show the frame.
        EXPECT_FALSE(frame.NewItemButton(kind)->isHidden()) << kind;
    }
    EXPECT_TRUE(frame.CustomFieldsGroup()->isHidden()) << "no custom fields before the person is saved";
    // The number per row follows the width given to Init: 1300 gives 6 phones and 4 URLs, the 600
    // of the narrow frame below gives 4 and 3.
    EXPECT_EQ(frame.ContactsPerRow(K::ckPhone), 6);
    EXPECT_EQ(frame.ContactsPerRow(K::ckUrl), 4);
    EXPECT_FALSE(frame.IsModified());

    // The second frame gets a manager of its own, declared first so that it is destroyed last. Its
    // change callback is empty, which Init has to accept.
    TInputControlManager manager;
    TfraCustomerPerson narrow(nullptr, FA);
    narrow.Init(&manager, 1, *NewPerson(), nullptr, 600, false, {});
    manager.WaitForControls();
    EXPECT_EQ(narrow.ContactsPerRow(K::ckPhone), 4) << "at least four";
    EXPECT_EQ(narrow.ContactsPerRow(K::ckUrl), 3);
    EXPECT_TRUE(narrow.ContactFrames(K::ckAddress).isEmpty()) << "no empty address unless asked";
}

TEST_F(CustomerDetailFrames, ContactsStandInTheirTypesOrderWithOnePrimaryPerType)
{
    TfraCustomerPerson &frame = OpenPerson(*NewPerson());
    frame.AddContact(K::ckPhone, tptWork);
    frame.AddContact(K::ckPhone, tptWork);
    frame.AddContact(K::ckPhone, tptMobile);
    // The order is that of the types, not of their numbers: work is 3 and mobile is 1, yet work
    // comes first.
    EXPECT_EQ(Order(frame, K::ckPhone), QStringList({"3*", "3", "1*"}))
        << "a second work phone is not primary and follows; the first mobile is primary, after the work phones";
    EXPECT_TRUE(frame.NewItemButton(K::ckPhone)->isHidden());
    TfraContactBase *second = frame.ContactFrames(K::ckPhone)[1];
    // Only the star within the work phones moves. The mobile keeps its own, since there is one
    // primary for each type and not one for the whole kind.
    frame.MakePrimary(K::ckPhone, second);
    EXPECT_EQ(Order(frame, K::ckPhone), QStringList({"3", "3*", "1*"})) << "the frame keeps its place";
    // The frame that lost the mark counts as modified too, as its primary flag changed along with
    // the other's.
    EXPECT_TRUE(frame.ContactFrames(K::ckPhone)[0]->IsModified());

    frame.AddContact(K::ckAddress, matWork);
    frame.AddContact(K::ckAddress, matHome);
    // The frame opened with an empty primary home address (1). The work address (2) added after it
    // still lands in front, and the second home address goes last without a star.
    EXPECT_EQ(Order(frame, K::ckAddress), QStringList({"2*", "1*", "1"}));
    // Index 1 is the primary home address, so its removal forces the choice of a new primary among
    // the home addresses left.
    frame.RemoveContactFrame(K::ckAddress, frame.ContactFrames(K::ckAddress)[1]);
    EXPECT_EQ(Order(frame, K::ckAddress), QStringList({"2*", "1*"})) << "the other home address becomes primary";
    // Index 0 is the work address; one home address remains.
    frame.RemoveContactFrame(K::ckAddress, frame.ContactFrames(K::ckAddress)[0]);
    // The text is there so that the removal below has something to clear; an untouched address
    // would be empty anyway.
    frame.ContactFrames(K::ckAddress)[0]->findChild<QLineEdit *>("edtAddressLine1")->setText("1 Main St");
    frame.RemoveContactFrame(K::ckAddress, frame.ContactFrames(K::ckAddress)[0]);
    EXPECT_EQ(frame.ContactFrames(K::ckAddress).size(), 1) << "the last address is cleared, not removed";
    EXPECT_TRUE(frame.ContactFrames(K::ckAddress)[0]->IsEmpty());

    frame.AddContact(K::ckUrl, cutWebSite);
    // Unlike addresses, URLs may go down to none.
    frame.RemoveContactFrame(K::ckUrl, frame.ContactFrames(K::ckUrl)[0]);
    EXPECT_TRUE(frame.ContactFrames(K::ckUrl).isEmpty());
    EXPECT_FALSE(frame.NewItemButton(K::ckUrl)->isHidden()) << "the New Item button comes back";
}

TEST_F(CustomerDetailFrames, SavingWritesThePersonLinkAndContactsAndDropsEmptyFrames)
{
    TfraCustomerPerson &frame = OpenPerson(*NewPerson());
    frame.LinkTypeView()->SetID(31, true);
    frame.edtFirstName->setText(QStringLiteral("Anna"));
    frame.edtLastName->setText(QStringLiteral("Berg"));
    EXPECT_EQ(frame.SalutationView()->GetPersonSalutationType(), psaCustom) << "a new row's salutation type is 0";
    frame.SalutationView()->SetPersonSalutationType(psaFullName, true);
    // The salutation is composed after the call returns, so the test runs the event loop until the
    // text appears, for up to 15 seconds.
    EXPECT_TRUE(RunEventLoopUntil([&] { return frame.edtSalutation->text() == QStringLiteral("Anna Berg"); }, 15000))
        << frame.edtSalutation->text().toStdString();
    frame.AddContact(K::ckPhone, tptHome);
    frame.ContactFrames(K::ckPhone)[0]->findChild<QLineEdit *>("edtValue")->setText("555-0100");
    // Left without a value on purpose: Save has to drop this frame and write no row for it.
    frame.AddContact(K::ckEmail, ematWork);
    EXPECT_TRUE(frame.IsModified());
    EXPECT_GT(FChanges, 0);
    EXPECT_TRUE(frame.Save());
    const qint64 person = frame.GetID();
    // Fatal on failure, because the queries below build their expected rows from this ID.
    ASSERT_GT(person, 0);
    EXPECT_EQ(frame.GetName(), QStringLiteral("Spouse: Anna Berg"));
    // The last value, 1, is the number of psaFullName, so the chosen type is stored and not just
    // the composed text.
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', FIRST_NAME, LAST_NAME, SALUTATION_TYPE) FROM ORG_PERSONS")),
        QStringList({"Anna|Berg|1"}));
    // The client comes first and the person second: "1|person|31" links client 1 to the new person
    // as a spouse.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', ORG_ENTITY1_ID, ORG_ENTITY2_ID, LINK_TYPE_ID) FROM "
                                         "ORG_LINK_CLIENT_PERSON")),
        QStringList({QStringLiteral("1|%1|31").arg(person)}));
    // The phone row carries the ID the person got during this same Save, so the person has to be
    // written before the contacts. The second value, 1, is the entity kind of a person.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', ORG_ENTITY_ID, ORG_ENTITY_KIND, VALUE, IS_PRIMARY) "
                                         "FROM ORG_PHONES")),
        QStringList({QStringLiteral("%1|1|555-0100|1").arg(person)}))
        << "the contacts are written for the new person";
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM ORG_EMAILS")), QStringList({"0"}));
    EXPECT_TRUE(frame.ContactFrames(K::ckEmail).isEmpty()) << "the empty e-mail frame is removed";
    EXPECT_FALSE(frame.CustomFieldsGroup()->isHidden());
    EXPECT_FALSE(frame.IsModified());

    // Opened again: the stored phone, and an empty primary home address as the person has none.
    IDBC_CacheRecord<TDBC_OrgPersonRecord> stored = FA->GetDBC<TDBC_OrgPerson>()->GetRecordIntf(person);
    // The link ID is taken from the old frame now, since OpenPerson below destroys that frame.
    IDBC_CacheRecord<TDBC_OrgLinkClientPersonRecord> link
        = FA->GetDBC<TDBC_OrgLinkClientPerson>()->GetRecordIntf(frame.GetLinkID());
    ASSERT_TRUE(stored && link);
    TfraCustomerPerson &again = OpenPerson(*stored.GetRecord(), link.GetRecord(), false);
    // The cache handles are let go as soon as the frame is built; the checks below show it works
    // without them.
    stored = {};
    link = {};
    EXPECT_EQ(Order(again, K::ckPhone), QStringList({QStringLiteral("%1*").arg(tptHome)}));
    // OpenPerson was told not to create an empty address, yet one is expected: a stored person
    // without addresses gets it regardless, while a new person opened with the same flag does not.
    EXPECT_EQ(Order(again, K::ckAddress), QStringList({QStringLiteral("%1*").arg(matHome)}));
    EXPECT_EQ(again.GetLinkTypeID(), 31);
    EXPECT_EQ(again.edtSalutation->text(), QStringLiteral("Anna Berg"));
    // A composed salutation cannot be typed over; only the custom type opens the field for
    // editing.
    EXPECT_TRUE(again.edtSalutation->isReadOnly());
    EXPECT_FALSE(again.IsModified());

    // Removing the stored phone deletes its row on Save.
    again.RemoveContactFrame(K::ckPhone, again.ContactFrames(K::ckPhone)[0]);
    again.Save();
    // The row stays in the table and is only marked deleted. The mark is polled for, as it need
    // not be there when Save returns.
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return QueryColumn(QStringLiteral("SELECT IS_DELETED FROM ORG_PHONES")) == QStringList({"1"}); }, 15000));
}

TEST_F(CustomerDetailFrames, ContactChangesOfOtherEntitiesAreIgnoredAndAnEmptyCustomSalutationIsRefused)
{
    TfraCustomerPerson &frame = OpenPerson(*NewPerson());
    frame.AddContact(K::ckPhone, tptWork);
    frame.ContactFrames(K::ckPhone)[0]->findChild<QLineEdit *>("edtValue")->setText("555-0100");
    frame.edtFirstName->setText(QStringLiteral("Anna"));
    frame.Save();
    const qint64 phone = frame.ContactFrames(K::ckPhone)[0]->GetID();
    // This phone has the same entity ID as the person but the kind of a company, so a frame that
    // compared IDs alone would take it for its own.
    const qint64 other = TDBC_OrgPhoneRecord::CreateNewPhone(
        FA, TDBC_OrgEntityInfo::Create(frame.GetID(), ekCompany), tptHome, "555-0999", true, nullptr);
    // Hands the frame a transaction as if another workstation had changed the phone, with "changed
    // elsewhere" as its value. The ASSERT inside leaves only the lambda, not the test.
    const auto send = [&](TDBC_TransactionType AType, qint64 AID) {
        IDBC_CacheRecord<TDBC_OrgPhoneRecord> row = FA->GetDBC<TDBC_OrgPhones>()->GetRecordIntf(AID);
        ASSERT_TRUE(row);
        // The value is changed in a copy, so the cached row stays as it was. The transaction holds
        // a bare pointer to the copy, which therefore has to live until the handler returns.
        std::unique_ptr<TSQL_Record> copy = row->GetCopy();
        row = {};
        copy->SetValueByName(QStringLiteral("VALUE"), Variant(QStringLiteral("changed elsewhere")));
        TDBC_MonitorTransaction t;
        t.Init(etOrgPhone, AID, nullptr, nullptr, 0, true);
        t.TransactionType = AType;
        t.DatabaseRecord = copy.get();
        frame.HandleContactTransaction(t);
    };
    send(ttInsert, other);
    send(ttUpdate, other);
    // An insert for a phone the frame already shows must neither add a second frame nor overwrite
    // the text; the update sent further down does change it.
    send(ttInsert, phone);
    EXPECT_EQ(Order(frame, K::ckPhone), QStringList({"3*"})) << "another entity's phone and a known id add nothing";
    EXPECT_EQ(frame.ContactFrames(K::ckPhone)[0]->findChild<QLineEdit *>("edtValue")->text(), "555-0100");
    send(ttUpdate, phone);
    EXPECT_EQ(frame.ContactFrames(K::ckPhone)[0]->findChild<QLineEdit *>("edtValue")->text(), "changed elsewhere");

    QStringList errors;
    // Answers each message box in place of a user and keeps its text for the comparison at the
    // end.
    TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        errors << ADialog.QuestionLabel()->text();
        ADialog.PressButton(1);
    });
    frame.edtLastName->setText(QStringLiteral("Berg"));
    EXPECT_FALSE(frame.Validate()) << "a new row's salutation is custom, and empty";
    frame.SalutationView()->SetPersonSalutationType(psaFirstName, true);
    // The field turns read-only some time after the type is set, so the text is checked only after
    // this wait.
    ASSERT_TRUE(RunEventLoopUntil([&] { return frame.edtSalutation->isReadOnly(); }, 15000));
    EXPECT_EQ(frame.edtSalutation->text(), QStringLiteral("Anna"));
    EXPECT_TRUE(frame.Validate());
    frame.SalutationView()->SetPersonSalutationType(psaCustom, true);
    ASSERT_TRUE(RunEventLoopUntil([&] { return !frame.edtSalutation->isReadOnly(); }, 15000));
    // Cleared explicitly, so the refusal does not depend on whether the composed "Anna" survives
    // the switch to the custom type.
    frame.edtSalutation->clear();
    EXPECT_FALSE(frame.Validate());
    // Exactly two messages: the Validate that succeeded in between showed none.
    EXPECT_EQ(errors,
        QStringList({"Please enter salutation text for Anna Berg", "Please enter salutation text for Anna Berg"}));
}

} // namespace

namespace {

TEST_F(CustomerDetailFrames, ACompanyIsSavedWithItsLinkAndNamedByItsRelationship)
{
    // Built the same way as NewPerson, with the cast resting on the company cache creating the
    // record.
    auto company = std::unique_ptr<TDBC_OrgCompanyRecord>(
        static_cast<TDBC_OrgCompanyRecord *>(FA->GetDBC<TDBC_OrgCompany>()->CreateDatabaseRecord().release()));
    TfraCustomerCompany frame(nullptr, FA);
    frame.Init(&FManager, 1, *company, nullptr, 1300, false, {});
    FManager.WaitForControls();
    EXPECT_TRUE(frame.ContactFrames(K::ckAddress).isEmpty());
    frame.LinkTypeView()->SetID(32, true);
    // The blanks around the name are trimmed by the save: both the title and the table below have
    // "Acme".
    frame.edtName->setText(QStringLiteral(" Acme "));
    frame.edtEIN->setText(QStringLiteral("12-3456789"));
    frame.Save();
    ASSERT_GT(frame.GetID(), 0);
    EXPECT_EQ(frame.GetName(), QStringLiteral("Employer: Acme"));
    // With type 0 there is no relationship text, so the ": " that joins it to the name is left out
    // as well.
    EXPECT_EQ(frame.GetName(0, QStringLiteral("Acme")), QStringLiteral("Acme")) << "no type, no separator";
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', NAME, EIN) FROM ORG_COMPANIES")),
        QStringList({"Acme|12-3456789"}));
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', ORG_ENTITY1_ID, ORG_ENTITY2_ID, LINK_TYPE_ID) FROM "
                                         "ORG_LINK_CLIENT_COMPANY")),
        QStringList({QStringLiteral("1|%1|32").arg(frame.GetID())}));

    frame.edtName->setText(QStringLiteral("Acme Ltd"));
    frame.Save();
    // The first save must leave the frame with the IDs of the company and the link; without them
    // this save would insert both again.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM ORG_LINK_CLIENT_COMPANY")), QStringList({"1"}))
        << "a second save updates the company and its link";
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT NAME FROM ORG_COMPANIES")), QStringList({"Acme Ltd"}));
}

} // namespace
