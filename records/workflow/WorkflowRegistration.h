// The start-up registration of the workflow record controllers and their entity descriptors.
#pragma once

namespace bcv {

/// Registers TDBC_ProjectTemplates and TDBC_TaskTemplates with the controller factory and the
/// descriptions of entity types 40 (project template) and 38 (task template). Once per process, before
/// any factory exists; raises the factory's "already registered" messages when called twice.
void RegisterWorkflowRecords();

} // namespace bcv
