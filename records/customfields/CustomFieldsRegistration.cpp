/*
 * Makes both custom-field controllers known to the factory by their types, so that GetDBC can find
 * them on a workstation.
 */
#include "records/customfields/CustomFieldsRegistration.h"

#include "datacache/DBC_Factory.h"
#include "records/customfields/ClassDBC_CustomFieldInstances.h"
#include "records/customfields/ClassDBC_CustomFieldTemplates.h"

namespace bcv {

void RegisterCustomFieldRecords()
{
    TDBC_Factory::RegisterClass<TDBC_CustomFieldTemplates>();
    TDBC_Factory::RegisterClass<TDBC_CustomFieldInstances>();
}

} // namespace bcv
