/*
 * Enters nine controller classes in the factory's class list, which is what lets a factory hand
 * them out through GetDBC.
 */
#include "records/organisation/OrganisationRecordsRegistration.h"

#include "datacache/DBC_Factory.h"
#include "records/organisation/ClassDBC_OrgBaseContact.h"
#include "records/organisation/ClassDBC_OrgClient.h"
#include "records/organisation/ClassDBC_OrgLinkClients.h"
#include "records/organisation/ClassDBC_OrgPerson.h"

namespace bcv {

void RegisterOrganisationRecords()
{
    // A new organisation controller needs its own line here. The user and client-user link
    // controllers are not among these and are registered separately.
    TDBC_Factory::RegisterClass<TDBC_OrgClient>();
    TDBC_Factory::RegisterClass<TDBC_OrgPerson>();
    TDBC_Factory::RegisterClass<TDBC_OrgCompany>();
    TDBC_Factory::RegisterClass<TDBC_OrgUrls>();
    TDBC_Factory::RegisterClass<TDBC_OrgEmails>();
    TDBC_Factory::RegisterClass<TDBC_OrgPhones>();
    TDBC_Factory::RegisterClass<TDBC_OrgAddresses>();
    TDBC_Factory::RegisterClass<TDBC_OrgLinkClientPerson>();
    TDBC_Factory::RegisterClass<TDBC_OrgLinkClientCompany>();
}

} // namespace bcv
