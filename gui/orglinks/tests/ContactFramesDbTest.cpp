// The contact frames of the organisation model on a database at schema 1001: their menus and icons,
// loading a contact row, and writing only what changed.
#include "datacache/tests/DataCacheTestSupport.h"
#include "gui/orglinks/ClassVDCG_Address.h"
#include "gui/orglinks/FrameContactBase.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/InputEditors.h"
#include "records/organisation/ClassDBC_OrgBaseContact.h"
#include "testsupport/PrintQt.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

TEST(AddressValueLists, CountriesStartWithUsaStatesWithAlaska)
{
    const QStringList &countries = AddressCountryNames();
    EXPECT_EQ(countries.size(), 246);
    EXPECT_EQ(countries.value(0), QStringLiteral("USA"));
    EXPECT_TRUE(countries.contains(QStringLiteral("Cote d'Ivoire")));
    EXPECT_TRUE(countries.contains(QStringLiteral("Saint Barthelemy")));
    // Guards against the two names appearing with their parts swapped.
    for (const QString &country : countries)
        EXPECT_FALSE(country.contains(QStringLiteral("Ivoire Cote")) || country.contains("Barthelemy Saint"))
            << country.toStdString();
    const QStringList &states = AddressStateCodes();
    EXPECT_EQ(states.size(), 57);
    EXPECT_EQ(states.value(0), QStringLiteral("AK"));
    // Positions 50 to 56, seven codes, close the list of 57: WY and then six codes that are not
    // states.
    EXPECT_EQ(states.mid(50), QStringList({"WY", "AS", "FM", "GU", "MP", "PR", "VI"}));

    TInputControlData_AddressCountry country;
    country.Load();
    EXPECT_EQ(country.ItemList().Count(), 246);
    // An alphabetical sort would put other countries, such as Cote d'Ivoire, before USA, so this
    // shows that the control keeps the order of the list.
    EXPECT_EQ(country.ItemList().Text(0), QStringLiteral("USA")) << "not sorted";
    EXPECT_EQ(country.AllItemsText(), QStringLiteral("-- All Countries --"));
}

// Gives each test the three contact tables and one connected workstation, with contact rows that
// belong to person 5.
class ContactFrames : public DataCacheDatabase
{
protected:
    int TablesVersion() const override { return TDBC_OrgCacheBase::kOrganisationTablesVersion; }
    void SetUp() override
    {
        TDBC_Factory::RegisterClass<TDBC_OrgUrls>();
        TDBC_Factory::RegisterClass<TDBC_OrgPhones>();
        TDBC_Factory::RegisterClass<TDBC_OrgAddresses>();
        DataCacheDatabase::SetUp();
        // GoogleTest does not run the test body after a skip or a fatal failure in SetUp, so the
        // null FA is not used then.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateTrackedTables({"ORG_CONTACT_URLS", "ORG_PHONES", "ORG_ADDRESSES"}, TablesVersion());
        FA = &NewWorkstation();
        FA->Connect();
    }
    /// A detached row of the controller for a new contact of the type.
    template<class C> std::unique_ptr<TDBC_OrgContactRecord> NewContact(int AType, bool AIsPrimary = false)
    {
        C &contacts = *FA->GetDBC<C>();
        // The caller takes ownership of the released row. The static cast is unchecked, so C must
        // be a controller whose records are contact records.
        auto row = std::unique_ptr<TDBC_OrgContactRecord>(
            static_cast<TDBC_OrgContactRecord *>(contacts.CreateDatabaseRecord().release()));
        row->SetEntityInfo(Person);
        row->SetIntegerByIndex(contacts.IDX_CONTACT_TYPE, AType);
        row->SetValueByIndex(contacts.IDX_IS_PRIMARY, Variant(AIsPrimary));
        return row;
    }
    static QStringList Captions(TBarSubItem *AMenu)
    {
        QStringList captions;
        for (int i = 0; i < AMenu->ItemLinks().Count(); ++i)
            captions << AMenu->ItemLinks().Item(i)->Caption();
        return captions;
    }

    const TDBC_OrgEntityInfo Person = TDBC_OrgEntityInfo::Create(5, ekPerson);
    TDBC_Factory *FA = nullptr;
    // Parent of the frames that the tests create on the stack. Those are destroyed when the test
    // body ends, before this member, so the parent does not delete them a second time.
    QWidget FOwner;
};

TEST_F(ContactFrames, MenusOfferTheKindsAndIconsMarkThePrimary)
{
    TfraContactMailAddress address(&FOwner, FA);
    EXPECT_EQ(Captions(address.AddMenu()),
        QStringList({"Home address", "Work address", "PO box address", "Foreign work address", "Foreign home address",
            "Other address"}));
    TfraContactUrl url(&FOwner, FA);
    const QStringList urls = Captions(url.AddMenu());
    EXPECT_EQ(urls.size(), 14);
    EXPECT_EQ(urls.value(0), QStringLiteral("Skype contact"));
    EXPECT_EQ(urls.value(13), QStringLiteral("Web Site"));
    // Index 13 is the last of the 14 entries, the web site.
    EXPECT_EQ(url.AddMenu()->ItemLinks().Item(13)->ImageIndex(), 319);

    QList<qint64> added;
    // The row is a temporary that is destroyed at the end of this statement, while the frame is
    // used further on.
    address.Init(*NewContact<TDBC_OrgAddresses>(matHome, true), false, {}, {},
        [&](QObject *ASender) { added << static_cast<TBarItem *>(ASender)->Tag(); }, {});
    EXPECT_EQ(address.KindButtonImageIndex(), 262);
    // The captions and enabled states of the popup items are read only after this call, which
    // brings them in line with the loaded contact.
    address.PreparePopup();
    EXPECT_EQ(address.PrimaryItem()->Caption(), QStringLiteral("This is a primary Home address"));
    EXPECT_FALSE(address.PrimaryItem()->Enabled());
    EXPECT_EQ(address.DeleteItem()->Caption(), QStringLiteral("Delete this Home address"));
    // Clearing the mark has two effects: the icon goes from 262 to 261, and the contact counts as
    // modified although no text was edited.
    address.SetIsPrimary(false, true);
    EXPECT_EQ(address.KindButtonImageIndex(), 261);
    EXPECT_TRUE(address.IsModified()) << "the primary mark changed";
    // Entry 1 is "Work address" in the list checked above. The click must reach the add handler
    // with the menu item as sender, whose tag is the contact type.
    address.AddMenu()->ItemLinks().Item(1)->Click();
    EXPECT_EQ(added, QList<qint64>({matWork}));
}

TEST_F(ContactFrames, OnlyChangesAreWrittenAndANewContactIsCreatedOnce)
{
    TfraContactPhone phone(&FOwner, FA);
    int changes = 0;
    phone.edtValue->setText(QStringLiteral("typed early"));
    // Loading replaces the text typed before it, and that replacement must not reach the change
    // handler, so the counter is still 0 below.
    phone.Init(*NewContact<TDBC_OrgPhones>(tptMobile), false, {}, {}, {}, [&](QObject *) { ++changes; });
    EXPECT_FALSE(phone.IsModified()) << "typing before the load counts for nothing";
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(phone.IsEmpty()) << "the load filled the row's empty value";
    // An unmodified, empty contact is not saved, and the count confirms that no row was inserted.
    EXPECT_FALSE(phone.Save());
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM ORG_PHONES")), QStringList({"0"}));

    phone.edtValue->setText(QStringLiteral(" 555-0100 "));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(phone.Save());
    const qint64 id = phone.GetID();
    // Stops the test if the first save gave no id, because the checks below compare later saves
    // with it.
    ASSERT_GT(id, 0);
    phone.edtValue->setText(QStringLiteral("555-0199"));
    EXPECT_TRUE(phone.Save());
    EXPECT_FALSE(phone.Save()) << "nothing changed since";
    // The second save kept the id, so it updated the row instead of inserting another.
    EXPECT_EQ(phone.GetID(), id);
    // The expected text starts with 5, the id of the fixture's person, followed by the entity
    // kind, the contact type and the second number typed. A single result row also proves that
    // there was one insert.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', ORG_ENTITY_ID, ORG_ENTITY_KIND, CONTACT_TYPE, VALUE) "
                                         "FROM ORG_PHONES")),
        QStringList({"5|1|1|555-0199"}))
        << "created once, then updated";

    TfraContactMailAddress address(&FOwner, FA);
    address.Init(*NewContact<TDBC_OrgAddresses>(matWork), false, {}, {}, {}, {});
    // The preference is ignored when deciding whether the address is empty, yet it is stored with
    // it: index 2 is expected again after the reload.
    address.cbxMailingPreferences->setCurrentIndex(2);
    EXPECT_TRUE(address.IsEmpty()) << "the mailing preference does not count";
    address.edtAddressLine1->setText(QStringLiteral("1 Main St"));
    address.edtAddressCity->setText(QStringLiteral("Springfield"));
    address.cbxAddressState->setEditText(QStringLiteral("IL"));
    ASSERT_TRUE(address.Save());
    IDBC_CacheRecord<TDBC_OrgAddressRecord> stored = FA->GetDBC<TDBC_OrgAddresses>()->GetRecordIntf(address.GetID());
    ASSERT_TRUE(stored);
    TfraContactMailAddress reloaded(&FOwner, FA);
    reloaded.Init(*stored.GetRecord(), false, {}, {}, {}, {});
    // Releases the cached record before the checks, so they rest on what the second frame holds
    // itself.
    stored = {};
    EXPECT_EQ(reloaded.edtAddressLine1->text(), QStringLiteral("1 Main St"));
    EXPECT_EQ(reloaded.cbxAddressState->currentText(), QStringLiteral("IL"));
    EXPECT_EQ(reloaded.cbxMailingPreferences->currentIndex(), 2);
    EXPECT_EQ(reloaded.GetEntityInfo().EntityID, 5);
    // Filling the fields from a stored row must not count as an edit.
    EXPECT_FALSE(reloaded.IsModified());
    reloaded.ClearValues();
    EXPECT_TRUE(reloaded.IsEmpty());
    // Checked separately, because IsEmpty ignores the preference and would not show that it was
    // left at 2.
    EXPECT_EQ(reloaded.cbxMailingPreferences->currentIndex(), 0);
}

} // namespace
