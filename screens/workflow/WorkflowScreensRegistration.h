#pragma once

namespace bcv {

/// Registers the workflow screens' window behaviours and fills the shell's open hooks they serve.
void RegisterWorkflowScreens();

} // namespace bcv
