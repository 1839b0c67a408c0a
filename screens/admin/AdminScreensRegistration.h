// Start-up registration of the administration windows: the user picker of the input controls, the main
// window's administration commands and the dashboard's "Add User".
#pragma once

namespace bcv {

/// Fills the hooks and the window behaviours. Main thread, at start-up, once.
void RegisterAdminScreens();

} // namespace bcv
