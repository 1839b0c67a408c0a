// The start-up registrations of the GUI foundation, done explicitly instead of in static
// initialisers.
#pragma once

namespace bcv {

/// Installs the window services (polish hook, skins path, icon theme, font faces), registers the
/// standard behaviours of this folder's windows and makes the error box show exceptions of clicked
/// commands. Main thread, once the QApplication exists; calling it again does nothing.
void RegisterGuiFoundation();

} // namespace bcv
