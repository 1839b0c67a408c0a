// Start-up registration of the office and return-type controllers and their entity descriptors.
#pragma once

namespace bcv {

/// Registers TDBC_Offices and TDBC_ReturnTypes with the controller factory and the descriptors of
/// etOffice and etReturnType. Call once at start-up, before any factory exists.
void RegisterOfficeRecords();

} // namespace bcv
