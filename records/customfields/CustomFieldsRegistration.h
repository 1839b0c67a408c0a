// Start-up registration of the custom-field controllers.
#pragma once

namespace bcv {

/// Registers the template and instance controllers with the controller factory. Once, at start-up.
void RegisterCustomFieldRecords();

} // namespace bcv
