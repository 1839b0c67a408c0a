#pragma once

namespace bcv {

/// Registers the client and workflow screens and the dashboard pages they fill: their window behaviours and the shell's
/// open hooks. Called once by the main program before the shell starts; a second call does nothing.
void RegisterScreens();

} // namespace bcv
