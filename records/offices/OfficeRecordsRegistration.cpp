/*
 * Makes the controllers known to the factory by type, so that GetDBC can supply them, and ties two
 * entity types to the functions that describe their records.
 */
#include "records/offices/OfficeRecordsRegistration.h"

#include "datacache/DBC_Factory.h"
#include "records/offices/ClassDBC_Offices.h"
#include "records/offices/ClassDBC_OrgLinkClientUser.h"
#include "records/offices/ClassDBC_OrgLinkUsers.h"
#include "records/offices/ClassDBC_ReturnTypes.h"

namespace bcv {

void RegisterOfficeRecords()
{
    TDBC_Factory::RegisterClass<TDBC_Offices>();
    TDBC_Factory::RegisterClass<TDBC_ReturnTypes>();
    TDBC_Factory::RegisterClass<TDBC_OrgLinkUsers>();
    TDBC_Factory::RegisterClass<TDBC_OrgLinkClientUser>();
    TDBC_Factory::RegisterDescriptor(etOffice,
        static_cast<QString (*)(TDBC_Factory *, qint64, bool, bool)>(&TDBC_OfficeRecord::GetOfficeDescription));
    // GetReturnTypeDescription is overloaded; the cast selects the static four-argument form,
    // where a bare address would be ambiguous.
    TDBC_Factory::RegisterDescriptor(etReturnType,
        static_cast<QString (*)(TDBC_Factory *, qint64, bool, bool)>(&TDBC_ReturnTypeRecord::GetReturnTypeDescription));
}

} // namespace bcv
