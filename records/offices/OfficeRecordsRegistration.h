// Start-up registration of the office, return-type and link controllers and their entity descriptors.
#pragma once

namespace bcv {

/// Registers TDBC_Offices, TDBC_ReturnTypes, TDBC_OrgLinkUsers and TDBC_OrgLinkClientUser with the
/// controller factory and the descriptors of etOffice and etReturnType (the links have none). Call once at start-up,
/// before any factory exists.
void RegisterOfficeRecords();

} // namespace bcv
