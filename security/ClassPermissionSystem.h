// A session's container of permission systems: one instance of every registered permission-system class.
#pragma once

#include "security/ClassPermissionSystemBase.h"
#include "sql/session/SessionServices.h"

#include <memory>

namespace bcv {

/// Created with its session and freed with it: the framework object's CreatePermissionSystem returns
/// std::make_unique<TPermissionSystem>(ASession), and the session owns the result. The container owns its
/// instances. Used by the thread that serves the session; takes no locks. Not copyable.
class TPermissionSystem : public TSessionPermissionSystem
{
public:
    /// Creates one instance of every registered class, in registration order, with the session (borrowed;
    /// it outlives the container). Raises what a constructor raises; the instances made before are freed.
    explicit TPermissionSystem(TSQL_FrameWorkSession &ASQL_FrameWorkSessionBase);
    ~TPermissionSystem() override;

    /// The instance of that class (owned by the container). Raises "Unknown permission system in
    /// TPermissionSystem.GetPermissionSystem: " and the class name when there is none.
    TPermissionSystemBase &GetPermissionSystem(const TPermissionSystemBaseClass &APermissionSystemBaseClass) const;
    template<class T> T &GetPermissionSystem() const
    {
        return static_cast<T &>(GetPermissionSystem(TPermissionSystemBaseClass::Of<T>()));
    }

    /// Calls IterateRules of every instance, in registration order.
    void IterateRules(const TPermissionSystemBase::TIterateRulesHandler &AIterateHandler) const;

    /// The number of instances, and the total number of their rules.
    qsizetype PermissionSystemCount() const { return FPermissionSystems.Count(); }
    qsizetype RuleCount() const { return FRuleCount; }

private:
    TStdUniqueClassKeyObjDictionary<TPermissionSystemBase> FPermissionSystems {32, true};
    qsizetype FRuleCount = 0;
};

} // namespace bcv
