#pragma once

namespace bcv {

/// Fills the dashboard's clients and tasks pages with the clients and tasks grids and its "New Referral"
/// shortcut with the client editor. Called by RegisterScreens(). Main thread.
void RegisterDashboardScreens();

} // namespace bcv
