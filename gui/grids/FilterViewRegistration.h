// The start-up registration of the filter-view classes of the value descriptors.
#pragma once

namespace bcv {

/// Registers every filter-view class of gui/inputs under its filter type (the ID views first, so
/// that the user and office views replace them). Once, at start-up, before any window exists; a
/// second call raises the class factory's "already registered" message.
void RegisterInputFilterViews();

} // namespace bcv
