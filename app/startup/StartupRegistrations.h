// The program's start-up registrations: the entity controllers and record descriptors of the
// controller factory, the filter-view classes by their stored ids, and the standard behaviours of
// the shell's windows. Explicit calls, made once before any factory or window exists.
#pragma once

#include <QString>
#include <vector>

namespace bcv {

/// Registers every controller class in the order the factories create and load them, with the
/// descriptors of their entity types. Raises the factory's "already registered" messages when called
/// twice (TDBC_Factory::ClearRegistrations undoes it). Main thread.
void RegisterDataControllers();

/// Registers the filter-view classes under their ids. The ids are stored in saved filters and
/// layouts, so a class never moves to another id; a derived class registered for an id replaces its
/// base there. Raises the filter factory's messages for a duplicate. Main thread.
void RegisterFilterViews();

/// The filter-view id and the class registered for it, for every id the program registers.
struct TFilterViewRegistration {
    int FilterID;
    QString ClassName;
};
/// The final id-to-class mapping the program's registrations produce, in id order.
std::vector<TFilterViewRegistration> RegisteredFilterViews();

/// The standard behaviours of the shell's own windows (new password, connection list, background
/// jobs). Idempotent. Main thread.
void RegisterShellWindowBehaviors();

} // namespace bcv
