/*
 * Maps each filter type to the descriptor of the view class that implements it. Registrations fill
 * one hash shared by the static methods, a lookup by type returns the descriptor, and its Create
 * runs the stored constructor function. Registration settles competing classes through the parent
 * chain of the descriptors.
 */
#include "gui/BarMenuFilterViewClassFactory.h"

#include "foundation/core/Exception.h"
#include "gui/BarMenuFilterManager.h"

#include <QHash>

namespace bcv {

namespace {

// The local static is built at the first call, so registrations made during static initialisation
// find it ready whatever order the units start in.
QHash<qint64, TBarMenuFilterViewClass> &Registry()
{
    static QHash<qint64, TBarMenuFilterViewClass> registry = [] {
        QHash<qint64, TBarMenuFilterViewClass> r;
        r.reserve(64);
        return r;
    }();
    return registry;
}

} // namespace

TBarMenuFilterViewClassInfo::TBarMenuFilterViewClassInfo(
    const QString &AClassName, const TBarMenuFilterViewClassInfo *AParent, TCreator ACreate)
    : FClassName(AClassName), FParent(AParent), FCreate(std::move(ACreate))
{ }

// Compares addresses, not names, starting with the class itself; a null AClass gives false.
bool TBarMenuFilterViewClassInfo::InheritsFrom(const TBarMenuFilterViewClassInfo *AClass) const
{
    for (const TBarMenuFilterViewClassInfo *cls = this; cls; cls = cls->FParent)
        if (cls == AClass)
            return true;
    return false;
}

std::unique_ptr<TBarMenuFilterView> TBarMenuFilterViewClassInfo::Create(qint64 AFilterID,
    TBarMenuFilterViewType AFilterType, TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot,
    int ABarGroupIndex, TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria) const
{
    if (!FCreate)
        throw Exception(QStringLiteral("Filter ") + FClassName + QStringLiteral(" is an abstract class"));
    return FCreate(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria);
}

// With a base B and a derived D, B then D replaces B, and D then B keeps D.
void TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
    TBarMenuFilterViewType AType, TBarMenuFilterViewClass AClass)
{
    if (!AClass)
        throw Exception(
            QStringLiteral("A filter class is required in the class factory TBarMenuFilterViewClassFactory"));
    auto &registry = Registry();
    const auto found = registry.find(qint64(AType));
    if (found == registry.end()) {
        registry.insert(qint64(AType), AClass);
        return;
    }
    TBarMenuFilterViewClass registered = found.value();
    // Must precede the InheritsFrom tests, which also hold for the class itself and would let a
    // duplicate pass silently.
    if (registered == AClass)
        throw Exception(QStringLiteral("Filter ") + AClass->ClassName()
            + QStringLiteral(" already registered in the class factory TBarMenuFilterViewClassFactory"));
    if (registered->InheritsFrom(AClass))
        return;
    if (AClass->InheritsFrom(registered)) {
        found.value() = AClass;
        return;
    }
    throw Exception(QStringLiteral("Filter ") + AClass->ClassName()
        + QStringLiteral(" can not be registered in the class factory TBarMenuFilterViewClassFactory"));
}

TBarMenuFilterViewClass TBarMenuFilterViewClassFactory::GetBarMenuFilterViewClassByType(TBarMenuFilterViewType AType)
{
    if (AType == tbgmfUnknown)
        throw Exception(QStringLiteral(
            "Cannot use TBarMenuFilterViewClassFactory class factory for a non-serializable filter type"));
    // value() inserts nothing, so a failed lookup leaves the registry unchanged.
    const TBarMenuFilterViewClass cls = Registry().value(qint64(AType), nullptr);
    if (!cls)
        throw Exception(QStringLiteral("Invalid TBarMenuFilterViewType = ") + QString::number(int(AType))
            + QStringLiteral(" in TBarMenuFilterViewClassFactory.GetBarMenuFilterViewClassByType"));
    return cls;
}

void TBarMenuFilterViewClassFactory::Clear()
{
    // Drops only the pointers; the descriptors are not freed here.
    Registry().clear();
}

} // namespace bcv
