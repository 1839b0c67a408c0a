// Which filter-view class implements each filter type: the filter bar creates views by type, and a
// stored filter record is read back through the class of its stored type.
#pragma once

#include "gui/ClassBarMenuFilterViewType.h"

#include <QString>
#include <functional>
#include <memory>

namespace bcv {

class TBarMenuFilterManager;
class TBarMenuFilterView;
class TBarSubItem;
class TGridFilterCriteria;
struct TGridColumn;

/// A filter-view class as a value: its name, its base class and its constructor (none for an
/// abstract class). Each class keeps one static instance and hands out its address
/// (TBarMenuFilterViewClass). Immutable; any thread.
class TBarMenuFilterViewClassInfo
{
public:
    using TCreator = std::function<std::unique_ptr<TBarMenuFilterView>(qint64 AFilterID,
        TBarMenuFilterViewType AFilterType, TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot,
        int ABarGroupIndex, TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)>;

    TBarMenuFilterViewClassInfo(
        const QString &AClassName, const TBarMenuFilterViewClassInfo *AParent, TCreator ACreate);
    TBarMenuFilterViewClassInfo(const TBarMenuFilterViewClassInfo &) = delete;
    TBarMenuFilterViewClassInfo &operator=(const TBarMenuFilterViewClassInfo &) = delete;

    const QString &ClassName() const { return FClassName; }
    const TBarMenuFilterViewClassInfo *Parent() const { return FParent; }
    /// This class or one of its ancestors is AClass.
    bool InheritsFrom(const TBarMenuFilterViewClassInfo *AClass) const;
    /// Constructs a view of this class; raises "Filter <name> is an abstract class" for one without
    /// constructor. Main thread.
    std::unique_ptr<TBarMenuFilterView> Create(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria) const;

private:
    QString FClassName;
    const TBarMenuFilterViewClassInfo *FParent;
    TCreator FCreate;
};

using TBarMenuFilterViewClass = const TBarMenuFilterViewClassInfo *;

/// The class of a concrete view TView (constructed with the seven creation arguments).
template<class TView>
std::unique_ptr<TBarMenuFilterViewClassInfo> MakeBarMenuFilterViewClass(
    const QString &AClassName, TBarMenuFilterViewClass AParent)
{
    return std::make_unique<TBarMenuFilterViewClassInfo>(AClassName, AParent,
        [](qint64 AFilterID, TBarMenuFilterViewType AFilterType, TBarMenuFilterManager *ABarFilterManager,
            TBarSubItem *ABarSubItemRoot, int ABarGroupIndex, TGridColumn *AGridColumn,
            TGridFilterCriteria *AGridFilterCriteria) -> std::unique_ptr<TBarMenuFilterView> {
            return std::make_unique<TView>(AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex,
                AGridColumn, AGridFilterCriteria);
        });
}

/// The process-wide registry from filter type to class, filled by the start-up registrations of the
/// filter-view units before any window exists and read afterwards. Main thread; no lock.
class TBarMenuFilterViewClassFactory
{
public:
    TBarMenuFilterViewClassFactory() = delete;

    /// Registers a class for a type; the type keeps the most derived of the classes registered for it,
    /// whatever the order. Raises "Filter <class> already registered in the class factory
    /// TBarMenuFilterViewClassFactory" for the same class twice and "Filter <class> can not be
    /// registered in the class factory TBarMenuFilterViewClassFactory" for an unrelated class.
    static void RegisterBarMenuFilterViewClass(TBarMenuFilterViewType AType, TBarMenuFilterViewClass AClass);
    /// Raises "Cannot use TBarMenuFilterViewClassFactory class factory for a non-serializable filter
    /// type" for tbgmfUnknown and "Invalid TBarMenuFilterViewType = <n> in
    /// TBarMenuFilterViewClassFactory.GetBarMenuFilterViewClassByType" for a type without class.
    static TBarMenuFilterViewClass GetBarMenuFilterViewClassByType(TBarMenuFilterViewType AType);
    /// Empties the registry (program end).
    static void Clear();
};

} // namespace bcv
