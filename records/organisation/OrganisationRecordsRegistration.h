// Start-up registration of the organisation model's controllers.
#pragma once

namespace bcv {

/// Registers the client, person, company, contact and client-link controllers with the factory class
/// list; once, before any factory exists.
void RegisterOrganisationRecords();

} // namespace bcv
