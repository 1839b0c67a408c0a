// The explicit start-up registration of the client, service and document-folder controllers and of their
// entity descriptors.
#pragma once

namespace bcv {

/// Registers TDBC_Customers, TDBC_ServicesProvided, TDBC_DocumentFolders and TDBC_CustomerAssociates with
/// the factory and the descriptors of etCustomer, etServicesProvided, etDocumentFolder and etAssociate. Once, at
/// start-up, before any factory exists; raises the factory's "already registered" messages when called twice.
void RegisterClientRecords();

} // namespace bcv
