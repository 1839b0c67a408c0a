/*
 * Keeps the process-wide list of permission-system classes behind a mutex. Registrations() gives
 * all three methods the same registry; Register adds under the lock, while Iterate copies the list
 * under it and calls the handler afterwards.
 */
#include "security/ClassPermissionSystemClassFactory.h"

#include "foundation/core/Exception.h"

#include <mutex>
#include <vector>

namespace bcv {

namespace {

struct TPermissionSystemRegistrations {
    std::mutex Lock;
    TStdUniqueKeyValDictionary<TClass, TPermissionSystemBaseClass> Classes {64, true, HashClass, EqualClass};
};

TPermissionSystemRegistrations &Registrations()
{
    // Built on the first call, so a registration made while other static objects are still being
    // initialized finds it ready.
    static TPermissionSystemRegistrations registry;
    return registry;
}

} // namespace

void TPermissionSystemClassFactory::Register(const TPermissionSystemBaseClass &APermissionSystemBaseClass)
{
    TPermissionSystemRegistrations &registry = Registrations();
    std::lock_guard guard(registry.Lock);
    if (!registry.Classes.TryAdd(APermissionSystemBaseClass.Class, APermissionSystemBaseClass))
        throw Exception(
            QStringLiteral("Permission system class already registered: ") + APermissionSystemBaseClass.ClassName);
}

void TPermissionSystemClassFactory::Iterate(const TIterateHandler &AIterateHandler)
{
    // A copy, so that the handler runs without the lock.
    std::vector<TPermissionSystemBaseClass> classes;
    {
        TPermissionSystemRegistrations &registry = Registrations();
        std::lock_guard guard(registry.Lock);
        classes.reserve(size_t(registry.Classes.Count()));
        registry.Classes.Iterate([&](const TPermissionSystemBaseClass &AClass) { classes.push_back(AClass); });
    }
    // Walks the copy: a handler may call Register or Iterate itself, which would otherwise lock
    // the same non-recursive mutex twice, and a class it adds is first seen by the next Iterate.
    for (const TPermissionSystemBaseClass &permissionSystemClass : classes)
        AIterateHandler(permissionSystemClass);
}

void TPermissionSystemClassFactory::ClearRegistrations()
{
    TPermissionSystemRegistrations &registry = Registrations();
    std::lock_guard guard(registry.Lock);
    registry.Classes.Clear();
}

} // namespace bcv
