// The process-wide registry of permission-system classes, of which every session's container makes one
// instance each.
#pragma once

#include "security/ClassPermissionSystemBase.h"

#include <functional>

namespace bcv {

/// Classes are registered by explicit calls at start-up, before any session exists, and stay registered
/// while the program runs. Register, Iterate and ClearRegistrations may be called from any thread (the
/// registry is locked, but the lock is not held while the handler runs). Not instantiable.
class TPermissionSystemClassFactory
{
public:
    using TIterateHandler = std::function<void(const TPermissionSystemBaseClass &AClass)>;

    TPermissionSystemClassFactory() = delete;

    /// Raises "Permission system class already registered: " and the class name for a class registered
    /// before.
    static void Register(const TPermissionSystemBaseClass &APermissionSystemBaseClass);
    template<class T> static void Register() { Register(TPermissionSystemBaseClass::Of<T>()); }
    /// Calls the handler for every registered class in registration order.
    static void Iterate(const TIterateHandler &AIterateHandler);
    /// Forgets every registration (the program's end; tests). No container may be created meanwhile.
    static void ClearRegistrations();
};

} // namespace bcv
