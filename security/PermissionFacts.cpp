#include "security/PermissionFacts.h"

#include <mutex>
#include <utility>

namespace bcv {

namespace {

std::mutex gPermissionFactsLock;
std::shared_ptr<const IPermissionFacts> gPermissionFacts; // guarded by gPermissionFactsLock

} // namespace

void SetPermissionFacts(std::shared_ptr<const IPermissionFacts> APermissionFacts)
{
    std::shared_ptr<const IPermissionFacts> previous;
    std::lock_guard guard(gPermissionFactsLock);
    // The previous facts are freed after the lock is released (previous is destroyed last).
    previous = std::exchange(gPermissionFacts, std::move(APermissionFacts));
}

std::shared_ptr<const IPermissionFacts> GetPermissionFacts()
{
    std::lock_guard guard(gPermissionFactsLock);
    return gPermissionFacts;
}

} // namespace bcv
