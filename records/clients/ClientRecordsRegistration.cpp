/*
 * Makes the client record controllers and the functions that describe their records known to the
 * factory, so it has to run before the factory is asked for any of them.
 */
#include "records/clients/ClientRecordsRegistration.h"

#include "datacache/DBC_Factory.h"
#include "records/clients/ClassDBC_CustomerAssociates.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/clients/ClassDBC_ServicesProvided.h"

namespace bcv {

void RegisterClientRecords()
{
    TDBC_Factory::RegisterClass<TDBC_Customers>();
    TDBC_Factory::RegisterClass<TDBC_ServicesProvided>();
    TDBC_Factory::RegisterClass<TDBC_DocumentFolders>();
    TDBC_Factory::RegisterClass<TDBC_CustomerAssociates>();
    TDBC_Factory::RegisterDescriptor(etCustomer, &TDBC_Customers::GetCustomerDescription);
    // The name is overloaded, as a member function and as a static one; the cast picks the static
    // one, which takes the factory and an id and so needs no record.
    TDBC_Factory::RegisterDescriptor(etServicesProvided,
        static_cast<QString (*)(TDBC_Factory *, qint64, bool, bool)>(
            &TDBC_ServicesProvidedRecord::GetServicesProvidedDescription));
    TDBC_Factory::RegisterDescriptor(etDocumentFolder,
        static_cast<QString (*)(TDBC_Factory *, qint64, bool, bool)>(
            &TDBC_DocumentFolderRecord::GetDocumentFolderDescription));
    TDBC_Factory::RegisterDescriptor(etAssociate, &TDBC_CustomerAssociateRecord::GetCustomerAssociateDescription);
}

} // namespace bcv
