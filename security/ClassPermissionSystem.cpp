/*
 * Builds one session's set of permission systems from the registered classes and then answers from
 * it. The constructor fills a dictionary keyed by class and sums up the rules; lookups and rule
 * iteration read only that dictionary, so a class registered later is unknown to a container
 * already built.
 */
#include "security/ClassPermissionSystem.h"

#include "foundation/core/Exception.h"
#include "security/ClassPermissionSystemClassFactory.h"

namespace bcv {

TPermissionSystem::TPermissionSystem(TSQL_FrameWorkSession &ASQL_FrameWorkSessionBase)
    : TSessionPermissionSystem(ASQL_FrameWorkSessionBase)
{
    TPermissionSystemClassFactory::Iterate([&](const TPermissionSystemBaseClass &APermissionSystemClass) {
        std::unique_ptr<TPermissionSystemBase> instance = APermissionSystemClass.Create(ASQL_FrameWorkSessionBase);
        // Read while instance still holds the object: release() below leaves it null, and the
        // count may be added only for an instance that was kept.
        const qsizetype ruleCount = instance->RuleCount();
        // The dictionary owns the instance only once it is added; a class already present keeps its first
        // instance and the new one is freed here.
        if (FPermissionSystems.TryAdd(APermissionSystemClass.Class, instance.get())) {
            instance.release();
            FRuleCount += ruleCount;
        }
    });
}

TPermissionSystem::~TPermissionSystem() = default;

TPermissionSystemBase &TPermissionSystem::GetPermissionSystem(
    const TPermissionSystemBaseClass &APermissionSystemBaseClass) const
{
    TPermissionSystemBase *instance = nullptr;
    if (!FPermissionSystems.TryGetValueByKey(APermissionSystemBaseClass.Class, instance))
        throw Exception(QStringLiteral("Unknown permission system in TPermissionSystem.GetPermissionSystem: ")
            + APermissionSystemBaseClass.ClassName);
    return *instance;
}

void TPermissionSystem::IterateRules(const TPermissionSystemBase::TIterateRulesHandler &AIterateHandler) const
{
    FPermissionSystems.Iterate([&](TPermissionSystemBase *AInstance) { AInstance->IterateRules(AIterateHandler); });
}

} // namespace bcv
