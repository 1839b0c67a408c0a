#pragma once

namespace bcv {

/// Registers the client screens' window behaviours and fills the shell's open hooks they serve.
void RegisterClientScreens();

} // namespace bcv
