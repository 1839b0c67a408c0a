// The organisation model against the real server: switched off at the program's schema version 205, and
// its clients, persons, companies, contacts and client links written by the write rules at 1001.
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/core/Exception.h"
#include "foundation/text/Convert.h"
#include "records/offices/ClassDBC_OrgLinkClientUser.h"
#include "records/offices/ClassDBC_OrgLinkUsers.h"
#include "records/organisation/ClassDBC_OrgBaseContact.h"
#include "records/organisation/ClassDBC_OrgClient.h"
#include "records/organisation/ClassDBC_OrgLinkClients.h"
#include "records/organisation/ClassDBC_OrgPerson.h"
#include "records/organisation/OrganisationRecordsRegistration.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// One table for each controller that RegisterOrganisationRecords registers; a controller added
// there needs its table here too, or the tests at 1001 would load from a table that does not
// exist.
const QStringList kOrganisationTables {"ORG_CLIENTS", "ORG_PERSONS", "ORG_COMPANIES", "ORG_CONTACT_URLS", "ORG_EMAILS",
    "ORG_PHONES", "ORG_ADDRESSES", "ORG_LINK_CLIENT_PERSON", "ORG_LINK_CLIENT_COMPANY"};

/// One workstation, connected after the tables (and the rows PrepareTables writes) exist.
class OrganisationDatabase : public DataCacheDatabase
{
protected:
    // The order is essential. Classes are registered before the base set-up so that no factory
    // exists yet, and the tables and their rows come before Connect because rows inserted by plain
    // SQL are not announced to a cache that has already loaded.
    void SetUp() override
    {
        RegisterOrganisationRecords();
        RegisterMore();
        DataCacheDatabase::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateTrackedTables(Tables(), TablesVersion());
        PrepareTables();
        FA = &NewWorkstation();
        FA->Connect();
    }
    // Runs before the base SetUp, so an override may register classes but must not use the
    // database. PrepareTables is the hook for that.
    virtual void RegisterMore() { }
    virtual QStringList Tables() const = 0;
    virtual void PrepareTables() { }
    /// The column's values in ID order, "null" for Null.
    QStringList Column(const QString &ATable, const QString &AColumn) const
    {
        return QueryColumn(QStringLiteral("SELECT COALESCE(%2, 'null') FROM %1 ORDER BY ID").arg(ATable, AColumn));
    }

    // Borrowed from NewWorkstation and not deleted here. It stays null when SetUp leaves early.
    TDBC_Factory *FA = nullptr;
};

// Keeps the inherited tables version and creates just the two user link tables. The organisation
// tables are absent, so a controller that tried to load despite the old schema would run into a
// missing table.
class OrganisationAt205 : public OrganisationDatabase
{
protected:
    // RegisterOrganisationRecords does not cover these two, and the test needs them as the
    // supported counterpart.
    void RegisterMore() override
    {
        TDBC_Factory::RegisterClass<TDBC_OrgLinkUsers>();
        TDBC_Factory::RegisterClass<TDBC_OrgLinkClientUser>();
    }
    QStringList Tables() const override { return {"ORG_LINK_USER_USER", "ORG_LINK_CLIENT_USER"}; }
};

TEST_F(OrganisationAt205, EveryOrganisationControllerIsUnsupportedAndEmpty)
{
    const std::vector<std::pair<const char *, TDBC_CacheBase *>> controllers {{"clients", FA->GetDBC<TDBC_OrgClient>()},
        {"persons", FA->GetDBC<TDBC_OrgPerson>()}, {"companies", FA->GetDBC<TDBC_OrgCompany>()},
        {"urls", FA->GetDBC<TDBC_OrgUrls>()}, {"emails", FA->GetDBC<TDBC_OrgEmails>()},
        {"phones", FA->GetDBC<TDBC_OrgPhones>()}, {"addresses", FA->GetDBC<TDBC_OrgAddresses>()},
        {"client-person", FA->GetDBC<TDBC_OrgLinkClientPerson>()},
        {"client-company", FA->GetDBC<TDBC_OrgLinkClientCompany>()}};
    for (const auto &[name, controller] : controllers) {
        EXPECT_FALSE(controller->IsSupported()) << name;
        // An unsupported controller must still report its load as complete, otherwise code that
        // waits for it would have nothing to wait for.
        EXPECT_TRUE(controller->IsLoadingComplete()) << name;
        EXPECT_EQ(controller->GetRecordCount(), 0) << name;
    }
    // Shows that the switch works per controller: the same connection supports these links while
    // the organisation model is off.
    EXPECT_TRUE(FA->GetDBC<TDBC_OrgLinkUsers>()->IsSupported()) << "user links are live at 205";
    EXPECT_TRUE(FA->GetDBC<TDBC_OrgLinkClientUser>()->IsSupported()) << "client-user links are live at 205";

    TDBC_OrgClient &clients = *FA->GetDBC<TDBC_OrgClient>();
    EXPECT_FALSE(clients.GetByClientID(1));
    TStdUniqueIdList ids(4, true);
    // The 99 is a leftover put in on purpose. A count of 0 after the lookup proves that the list
    // is emptied even when the cache has no match.
    ids.TryAdd(99);
    clients.GetClientIDsByPrimaryID(ids, 1);
    EXPECT_EQ(ids.Count(), 0);
    clients.GetClientIDsByReferralID(ids, 1);
    EXPECT_EQ(ids.Count(), 0);
    // Caught by hand instead of with EXPECT_THROW because the message text, including the id, is
    // checked too. ADD_FAILURE is reached only if nothing was thrown.
    try {
        clients.GetClientIDForLegacyCustomerID(5);
        ADD_FAILURE() << "an empty cache has no legacy id";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Legacy CustomerID 5 not found"));
    }
}

// Creates all nine tables at the organisation model's own version and fills two of them before the
// workstation connects, so these rows reach the caches through the initial load.
class OrganisationAt1001 : public OrganisationDatabase
{
protected:
    int TablesVersion() const override { return TDBC_OrgCacheBase::kOrganisationTablesVersion; }
    QStringList Tables() const override { return kOrganisationTables; }
    void PrepareTables() override
    {
        // Rows another program wrote: two clients of legacy customer 40, a client without one, secondary
        // accounts of client 1 (one deleted) and a link whose client is Null.
        Exec(QStringLiteral("INSERT INTO ORG_CLIENTS (ID, LEGACY_CUSTOMER_ID, PRIMARY_CUSTOMER_ID, REFERRAL_BY, "
                            "IS_DELETED) VALUES (1, 40, NULL, NULL, 0), (2, 40, 1, 1, 0), (3, NULL, 1, 1, 1), "
                            "(4, 41, 1, NULL, 0)"));
        Exec(QStringLiteral("INSERT INTO ORG_LINK_CLIENT_PERSON (ID, ORG_ENTITY1_ID, ORG_ENTITY2_ID, LINK_TYPE_ID, "
                            "IS_DELETED) VALUES (1, NULL, 5, 3, 0)"));
    }
};

TEST_F(OrganisationAt1001, ClientsAreLookedUpByLegacyPrimaryAndReferralIds)
{
    TDBC_OrgClient &clients = *FA->GetDBC<TDBC_OrgClient>();
    ASSERT_TRUE(clients.IsSupported());
    // Makes sure all four prepared clients are cached before the lookups are compared with exact
    // ids.
    clients.WaitForLoadingToComplete();
    EXPECT_EQ(clients.GetClientIDForLegacyCustomerID(40), 1) << "the first in table order wins";
    // Client 3 is marked deleted and is found all the same, so the legacy lookup does not filter
    // deleted rows as the two list lookups below do.
    EXPECT_EQ(clients.GetClientIDForLegacyCustomerID(0), 3) << "0 matches a Null legacy id";
    EXPECT_THROW(clients.GetClientIDForLegacyCustomerID(42), Exception);
    TStdUniqueIdList ids(4, true);
    // Clients 2, 3 and 4 name client 1 as primary; 3 is deleted, which leaves 2 and 4.
    clients.GetClientIDsByPrimaryID(ids, 1);
    EXPECT_EQ(ids.GetListOfIDs(QStringLiteral(",")), QStringLiteral("2,4")) << "the deleted account is left out";
    // The list still holds 2 and 4 from the call before. Clients 2 and 3 were referred by client
    // 1, and the answer of 2 alone shows both the clearing of the list and the skipping of the
    // deleted row.
    clients.GetClientIDsByReferralID(ids, 1);
    EXPECT_EQ(ids.GetListOfIDs(QStringLiteral(",")), QStringLiteral("2"));
    ASSERT_TRUE(clients.GetByClientID(4));
    EXPECT_EQ(clients.GetByClientID(4)->GetEntityInfo().EntityKind, ekClient);

    auto &links = *FA->GetDBC<TDBC_OrgLinkClientPerson>();
    IDBC_CacheRecord<TDBC_OrgLinkClientPersonRecord> link = links.GetRecordIntf(1);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->GetClientID(), 0) << "Null reads 0";
    EXPECT_EQ(link->GetPersonID(), 5);
}

// Follows one client through an insert and two updates, checking the stored columns by SQL and
// finally the values that a second workstation loads.
TEST_F(OrganisationAt1001, ClientsAreWrittenByTheWriteRules)
{
    TDBC_OrgClient &clients = *FA->GetDBC<TDBC_OrgClient>();
    TDBC_OrgClient::TClientValues values;
    values.IsActive = true;
    // Blank text is expected as Null and padded text as trimmed. Office and referral status are
    // left unset here to show that they are stored as Null as well.
    values.CustomerCode = QStringLiteral("   ");
    values.Neighborhood = QStringLiteral("  Old Town \t");
    values.ServicedByUserID = 7;
    values.WebPassword = QStringLiteral("portal");
    values.ReferralsReferredOn = EncodeDate(2024, 3, 1);
    values.ReferralsCredit = Currency::FromDouble(25);
    std::unique_ptr<TDBC_OrgClientRecord> added = clients.Add(values);
    const qint64 id = added->GetIdentityValue();
    // The prepared rows occupy ids 1 to 4, so a new row has to lie above them.
    ASSERT_GT(id, 4);
    EXPECT_TRUE(clients.GetByClientID(id)) << "cached on return";
    // CONCAT_WS leaves out Null arguments, which would shift the fields, so columns that may be
    // Null go through COALESCE. The credit of 25 appears as 25 x 10000 = 250000.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', COALESCE(CUSTOMER_CODE, 'null'), NEIGHBORHOOD, "
                                         "COALESCE(OFFICE_ID, 'null'), CUSTOMER_SERVICED_BY_USER_ID, "
                                         "COALESCE(REFERRAL_STATUS, 'null'), DATE(REFERRAL_ON), REFERRAL_CREDIT, "
                                         "IS_ACTIVE, IS_DELETED, CUSTOMER_PROSPECT, CREATED_TIMESTAMP_UTC IS NOT NULL) "
                                         "FROM ORG_CLIENTS WHERE ID = %1")
                              .arg(id)),
        QStringList({"null|Old Town|null|7|null|2024-03-01|250000|1|0|0|1"}));

    // The same structure is reused, so the fields not set again keep the values of the insert. The
    // credit goes from 25 to an explicit zero, which must not turn into Null.
    values.ReferralsCredit = Currency();
    values.ReferralsStatus = 2;
    values.ServicedByOfficeID = 3;
    values.IsDeleted = true;
    clients.Update(*added, values);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', REFERRAL_CREDIT, REFERRAL_STATUS, OFFICE_ID, "
                                         "IS_DELETED) FROM ORG_CLIENTS WHERE ID = %1")
                              .arg(id)),
        QStringList({"0|2|3|1"}))
        << "a credit of 0 is stored as 0";

    // The bigint column holds the amount in ten-thousandths, as every currency column from schema 97 on: a
    // fraction survives the round trip.
    values.ReferralsCredit = Currency::FromDouble(12.75);
    clients.Update(*added, values);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT REFERRAL_CREDIT FROM ORG_CLIENTS WHERE ID = %1").arg(id)),
        QStringList({"127500"}));
    // A second factory has its own cache and loads it from the database. Reading there proves the
    // round trip, 127500 back to 12.75, where the first workstation could answer with what it had
    // just written.
    TDBC_Factory &other = NewWorkstation();
    other.Connect();
    TDBC_OrgClient &otherClients = *other.GetDBC<TDBC_OrgClient>();
    otherClients.WaitForLoadingToComplete();
    IDBC_CacheRecord<TDBC_OrgClientRecord> reread = otherClients.GetByClientID(id);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->GetMoneyByIndex(otherClients.IDX_REFERRAL_CREDIT), Currency::FromDouble(12.75));
    // The deleted client is still found by its id: the mark does not remove a row from the cache.
    EXPECT_TRUE(reread->IsDeleted());
    EXPECT_TRUE(reread->IsActive());
}

// Covers trimming, the custom greeting rule and full rewrites by Update, first for persons and
// then for a company.
TEST_F(OrganisationAt1001, PersonsAndCompaniesKeepTheirSalutationAndNames)
{
    TDBC_OrgPersonRecord::TPersonValues anna;
    anna.Prefix = QStringLiteral("Dr.");
    anna.FirstName = QStringLiteral(" Anna ");
    anna.LastName = QStringLiteral("Berg");
    anna.PersonSalutation = psaCustom;
    anna.CustomSalutationText = QStringLiteral("Dear Anna");
    const qint64 annaID = TDBC_OrgPersonRecord::CreateNewPerson(FA, anna, this);
    // Bob starts as a copy of Anna and so still carries her custom text. With psaFirstName that
    // text must not be stored, which the null in his row confirms.
    TDBC_OrgPersonRecord::TPersonValues bob = anna;
    bob.FirstName = QStringLiteral("Bob");
    bob.PersonSalutation = psaFirstName;
    const qint64 bobID = TDBC_OrgPersonRecord::CreateNewPerson(FA, bob, this);
    // The padded first name is stored as Anna, the unset middle name as Null, and the kinds as 0
    // for psaCustom and 2 for psaFirstName.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', FIRST_NAME, SALUTATION_TYPE, COALESCE(SALUTATION, "
                                         "'null'), COALESCE(MIDDLE_NAME, 'null')) FROM ORG_PERSONS ORDER BY ID")),
        QStringList({"Anna|0|Dear Anna|null", "Bob|2|null|null"}))
        << "a custom text is kept only with the custom kind";

    TDBC_OrgPerson &persons = *FA->GetDBC<TDBC_OrgPerson>();
    {
        IDBC_CacheRecord<TDBC_OrgPersonRecord> a = persons.GetRecordIntf(annaID);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->GetFirstLastName(), QStringLiteral("Anna Berg"));
        EXPECT_EQ(a->GetDefaultSalutationText(psakContact), QStringLiteral("Dear Anna"));
        EXPECT_EQ(a->GetEntityInfo().EntityKind, ekPerson);
    }
    {
        IDBC_CacheRecord<TDBC_OrgPersonRecord> b = persons.GetRecordIntf(bobID);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->GetDefaultSalutationText(psakContact),
            TPersonSalutationHelper::BuildSalutationText(
                psaFirstName, psakContact, QString(), "Dr.", "Bob", "Berg", QString()));
        // Changes are made on a copy, which stays valid after the holder is emptied. The holder is
        // let go first, so the test does not hold the cached record while the update is written
        // and announced.
        std::unique_ptr<TSQL_Record> copy = b->GetCopy();
        b = {};
        bob.LastName = QString();
        bob.FirstName = QString();
        static_cast<TDBC_OrgPersonRecord &>(*copy).Update(bob, this);
    }
    // With both names empty the result is empty too, without a stray blank. The answer comes from
    // the cache, so it also shows that the update arrived there.
    EXPECT_EQ(persons.GetRecordIntf(bobID)->GetFirstLastName(), QString());
    EXPECT_FALSE(persons.GetRecordIntf(4242));

    const qint64 company
        = TDBC_OrgCompanyRecord::CreateNewCompany(FA, QStringLiteral("Acme "), QString(), "Dutch", this);
    // Written by SQL because no method sets DBA. The cached record does not learn of it, so an
    // update that wrote every column back from the copy would wipe it out.
    Exec(QStringLiteral("UPDATE ORG_COMPANIES SET DBA = 'Acme Trading' WHERE ID = %1").arg(company));
    {
        IDBC_CacheRecord<TDBC_OrgCompanyRecord> c = FA->GetDBC<TDBC_OrgCompany>()->GetRecordIntf(company);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->GetCompanyName(), QStringLiteral("Acme"));
        std::unique_ptr<TSQL_Record> copy = c->GetCopy();
        c = {};
        // The empty language replaces the Dutch of the insert by Null, as an update stores all
        // three values.
        static_cast<TDBC_OrgCompanyRecord &>(*copy).Update(QStringLiteral("Acme Ltd"), "12-3456789", QString(), this);
    }
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', NAME, EIN, COALESCE(PREFFERED_LANGUAGE, 'null'), DBA) "
                                         "FROM ORG_COMPANIES")),
        QStringList({"Acme Ltd|12-3456789|null|Acme Trading"}))
        << "DBA is never written";
}

// Checks that a contact is tied to its entity by id and kind together, and that updating an
// address touches only the columns it is given.
TEST_F(OrganisationAt1001, ContactsBelongToTheirEntityAndKeepUnwrittenColumns)
{
    const TDBC_OrgEntityInfo person5 = TDBC_OrgEntityInfo::Create(5, ekPerson);
    const qint64 phone = TDBC_OrgPhoneRecord::CreateNewPhone(FA, person5, tptUnknown, QStringLiteral("  "), true, this);
    // Entity id 0 is stored as Null, with the client kind kept beside it.
    const qint64 url = TDBC_OrgUrlRecord::CreateNewUrl(
        FA, TDBC_OrgEntityInfo::Create(0, ekClient), cutWebSite, QStringLiteral(" example.org "), false, this);
    const qint64 email = TDBC_OrgEmailRecord::CreateNewEmail(FA, person5, ematWork, "anna@example.org", false, this);
    // One row per table is expected. The phone reads as entity 5, kind 1 for a person, type 0, no
    // value because it was blank, and primary; the URL has no entity id, kind 3 for a client and a
    // trimmed value.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', COALESCE(ORG_ENTITY_ID, 'null'), ORG_ENTITY_KIND, "
                                         "CONTACT_TYPE, COALESCE(VALUE, 'null'), IS_PRIMARY) FROM ORG_PHONES UNION ALL "
                                         "SELECT CONCAT_WS('|', COALESCE(ORG_ENTITY_ID, 'null'), ORG_ENTITY_KIND, "
                                         "CONTACT_TYPE, VALUE, IS_PRIMARY) FROM ORG_CONTACT_URLS")),
        QStringList({"5|1|0|null|1", "null|3|14|example.org|0"}));

    {
        IDBC_CacheRecord<TDBC_OrgPhoneRecord> p = FA->GetDBC<TDBC_OrgPhones>()->GetRecordIntf(phone);
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->BelongsToEntity(person5));
        EXPECT_FALSE(p->BelongsToEntity(TDBC_OrgEntityInfo::Create(5, ekCompany))) << "the kinds differ";
        IDBC_CacheRecord<TDBC_OrgUrlRecord> u = FA->GetDBC<TDBC_OrgUrls>()->GetRecordIntf(url);
        ASSERT_TRUE(u);
        // The Null id reads back as 0, so the URL still matches the entity it was created with.
        EXPECT_TRUE(u->BelongsToEntity(TDBC_OrgEntityInfo::Create(0, ekClient)));
        EXPECT_TRUE(FA->GetDBC<TDBC_OrgEmails>()->GetRecordIntf(email)->GetEntityInfo().Equals(person5));
    }

    TDBC_OrgAddressRecord::TAddressValues home;
    home.TypeAddress = matHome;
    home.Line1 = QStringLiteral("1 Main St");
    home.Line2 = QStringLiteral("Flat 2");
    home.City = QStringLiteral("Springfield");
    home.MailPreferences = 2;
    const qint64 address = TDBC_OrgAddressRecord::CreateNewAddress(FA, person5, home, this);
    // Set behind the cache for the same purpose as DBA above: the copy taken next does not know
    // the value, and the update must not overwrite it.
    Exec(QStringLiteral("UPDATE ORG_ADDRESSES SET COUNTY = 'Greene' WHERE ID = %1").arg(address));
    {
        IDBC_CacheRecord<TDBC_OrgAddressRecord> a = FA->GetDBC<TDBC_OrgAddresses>()->GetRecordIntf(address);
        ASSERT_TRUE(a);
        std::unique_ptr<TSQL_Record> copy = a->GetCopy();
        a = {};
        // A blank second line has to become Null, whereas a mail preference of 0 is a real value
        // and stays 0.
        home.Line2 = QStringLiteral(" ");
        home.MailPreferences = 0;
        static_cast<TDBC_OrgAddressRecord &>(*copy).Update(home, this);
    }
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', CONTACT_TYPE, LINE1, COALESCE(LINE2, 'null'), CITY, "
                                         "MAIL_PREFERENCES, COUNTY, ORG_ENTITY_ID) FROM ORG_ADDRESSES")),
        QStringList({"1|1 Main St|null|Springfield|0|Greene|5"}))
        << "an update leaves COUNTY and the entity alone";
}

// A date of 0 means an open end and is stored as Null. The persons, companies and link types named
// here are not created first, as CreateNewLink does not validate them.
TEST_F(OrganisationAt1001, ClientLinksStoreOpenPeriodsAsNull)
{
    // The arguments after the factory are link type 7, both dates open, client 2 and person 5. The
    // query below filters by id because the table already holds the prepared link.
    const qint64 person = TDBC_OrgLinkClientPersonRecord::CreateNewLink(FA, 7, 0, 0, 2, 5, this);
    const qint64 company = TDBC_OrgLinkClientCompanyRecord::CreateNewLink(FA, 8, EncodeDate(2024, 1, 1), 0, 2, 6, this);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', COALESCE(VALIDITY_FROM_DATE, 'null'), "
                                         "COALESCE(VALIDITY_TO_DATE, 'null'), LINK_TYPE_ID, ORG_ENTITY1_ID, "
                                         "ORG_ENTITY2_ID, COALESCE(JOB_TITLE, 'null')) FROM ORG_LINK_CLIENT_PERSON "
                                         "WHERE ID = %1")
                              .arg(person)),
        QStringList({"null|null|7|2|5|null"}));
    // The company link is checked through the cache instead of by SQL, which shows that the new
    // row is available there and that the second entity id reads as the company.
    IDBC_CacheRecord<TDBC_OrgLinkClientCompanyRecord> link
        = FA->GetDBC<TDBC_OrgLinkClientCompany>()->GetRecordIntf(company);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->GetCompanyID(), 6);
    EXPECT_EQ(link->GetValidityFromDate(), EncodeDate(2024, 1, 1));
    EXPECT_EQ(link->GetLinkTypeID(), 8);
}

} // namespace
