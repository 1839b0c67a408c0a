// The start-up registrations of the GUI foundation, done explicitly instead of in static
// initialisers.
#pragma once

namespace bcv {

/// Installs the window services (polish hook, skins path, icon theme, font faces) and registers the
/// standard behaviours of this folder's windows. Main thread, once the QApplication exists; calling
/// it again does nothing.
void RegisterGuiFoundation();

} // namespace bcv
