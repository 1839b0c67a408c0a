#include "sql/rows/SQL_FieldLayout.h"

#include <mutex>
#include <unordered_map>

namespace bcv {

namespace {

size_t HashOf(const TSQL_FieldDecl &ADecl, size_t ASeed)
{
    ASeed = qHashMulti(ASeed, ADecl.Name, ADecl.ColumnName, int(ADecl.DataType));
    return qHashMulti(ASeed, ADecl.Selectable, ADecl.Updateable);
}

// Every live object of one kind (layouts, row names) by its hash. Entries of freed objects are swept when
// the map has doubled since the last sweep; an object's destructor takes no lock.
template<class T> struct TInternRegistry {
    std::mutex Lock;
    std::unordered_multimap<size_t, std::weak_ptr<const T>> Entries;
    size_t SweepAt = 256;

    static TInternRegistry &Instance()
    {
        static TInternRegistry *registry = new TInternRegistry; // outlives every static row
        return *registry;
    }
    /// Enters a new object; called with Lock held.
    void Add(size_t AHash, const std::shared_ptr<const T> &AObject)
    {
        if (Entries.size() >= SweepAt) {
            std::erase_if(Entries, [](const auto &AEntry) { return AEntry.second.expired(); });
            SweepAt = std::max<size_t>(256, Entries.size() * 2);
        }
        Entries.emplace(AHash, AObject);
    }
};

using TLayoutRegistry = TInternRegistry<TSQL_FieldLayout>;
using TNamesRegistry = TInternRegistry<TSQL_RowNames>;
// Every live shape node by its hash. A node leaves when its last reference goes, so an entry whose count
// is 0 is being freed and is never taken again.
struct TShapeRegistry {
    std::mutex Lock;
    std::unordered_multimap<size_t, const TSQL_RowShapeNode *> Entries;

    static TShapeRegistry &Instance()
    {
        static TShapeRegistry *registry = new TShapeRegistry; // outlives every static row
        return *registry;
    }
};

size_t HashOf(const TSQL_RowShape &AShape)
{
    const auto pair = [](qint32 AFirst, qint32 ASecond) { return quint64(quint32(AFirst)) << 32 | quint32(ASecond); };
    quint64 hash = quint64(quintptr(AShape.Layout)) * 0x9E3779B97F4A7C15ull;
    hash ^= quint64(quintptr(AShape.Names)) * 0xC2B2AE3D27D4EB4Full;
    hash ^= pair(AShape.IdentityIndex, AShape.DeletedIndex) * 0x165667B19E3779F9ull;
    hash ^= pair(AShape.ClassValues[0], AShape.ClassValues[1]) * 0x27D4EB2F165667C5ull;
    hash ^= pair(AShape.ClassValues[2], AShape.ClassValues[3]) * 0x94D049BB133111EBull;
    return size_t(hash ^ (hash >> 31));
}

bool TryAcquire(const TSQL_RowShapeNode &ANode)
{
    qint32 references = ANode.References.load(std::memory_order_relaxed);
    while (references > 0)
        if (ANode.References.compare_exchange_weak(references, references + 1, std::memory_order_relaxed))
            return true;
    return false;
}

} // namespace

const TSQL_RowNamesPtr &TSQL_RowNames::Empty()
{
    static const TSQL_RowNamesPtr *empty = new TSQL_RowNamesPtr(Of(QString(), QString(), QString()));
    return *empty;
}

TSQL_RowNamesPtr TSQL_RowNames::Of(const QString &ATableName, const QString &AIdentityName, const QString &ADeletedName)
{
    // Rows are made in runs of one class: the last names a thread asked for are found without a lock.
    thread_local TSQL_RowNamesPtr last;
    if (last && last->TableName == ATableName && last->IdentityName == AIdentityName
        && last->DeletedName == ADeletedName)
        return last;
    const size_t hash = qHashMulti(0, ATableName, AIdentityName, ADeletedName);
    TNamesRegistry &registry = TNamesRegistry::Instance();
    std::lock_guard guard(registry.Lock);
    auto [it, end] = registry.Entries.equal_range(hash);
    while (it != end) {
        TSQL_RowNamesPtr names = it->second.lock();
        if (!names) {
            it = registry.Entries.erase(it); // names no row holds any more
            continue;
        }
        if (names->TableName == ATableName && names->IdentityName == AIdentityName
            && names->DeletedName == ADeletedName) {
            last = names;
            return names;
        }
        ++it;
    }
    auto names = std::make_shared<const TSQL_RowNames>(TSQL_RowNames {ATableName, AIdentityName, ADeletedName});
    registry.Add(hash, names);
    last = names;
    return names;
}

const TSQL_RowShapePtr &TSQL_RowShapePtr::Empty()
{
    static const TSQL_RowShapePtr *empty = new TSQL_RowShapePtr(
        Of(TSQL_FieldLayout::Empty(), TSQL_RowNames::Empty(), -1, -1, TSQL_RowShape().ClassValues));
    return *empty;
}

TSQL_RowShapePtr TSQL_RowShapePtr::Of(const TSQL_FieldLayoutPtr &ALayout, const TSQL_RowNamesPtr &ANames,
    qint32 AIdentityIndex, qint32 ADeletedIndex, const TSQL_RowClassValues &AClassValues)
{
    const TSQL_RowShape shape {ALayout.get(), ANames.get(), AIdentityIndex, ADeletedIndex, AClassValues};
    const size_t hash = HashOf(shape);
    // Rows of a class are declared and copied in runs: the shapes a thread used last are found without a
    // lock (two ways per set, so that the few shapes a row passes through while it is declared do not evict
    // each other). The slots hold their nodes, and so the layouts and names compared by pointer, alive.
    constexpr size_t kRecentSets = 128;
    thread_local std::array<std::array<TSQL_RowShapePtr, 2>, kRecentSets> recent;
    std::array<TSQL_RowShapePtr, 2> &set = recent[(hash >> 7) % kRecentSets];
    for (const TSQL_RowShapePtr &way : set)
        if (way && *way == shape)
            return way;
    TSQL_RowShapePtr result;
    {
        TShapeRegistry &registry = TShapeRegistry::Instance();
        std::lock_guard guard(registry.Lock);
        for (auto [it, end] = registry.Entries.equal_range(hash); it != end; ++it)
            if (it->second->Shape == shape && TryAcquire(*it->second)) {
                result = TSQL_RowShapePtr(it->second);
                break;
            }
        if (!result) {
            auto *node = new TSQL_RowShapeNode {shape, ALayout, ANames, hash};
            registry.Entries.emplace(hash, node);
            result = TSQL_RowShapePtr(node);
        }
    }
    // Outside the lock: the shape evicted may go, and freeing it takes the lock.
    set[1] = std::move(set[0]);
    set[0] = result;
    return result;
}

TSQL_RowShapePtr TSQL_RowShapePtr::WithField(const TSQL_RowShapePtr &AShape, const TSQL_FieldDecl &ADecl)
{
    // Rows of a class declare the same fields in the same order, mostly with the same name strings: the
    // last step a thread made from a shape with a declaration is found again without a lock.
    struct TStep {
        TSQL_RowShapePtr From;
        TSQL_FieldDecl Decl;
        TSQL_RowShapePtr To;
    };
    constexpr size_t kSteps = 128;
    thread_local std::array<TStep, kSteps> steps;
    quint64 key = quint64(quintptr(AShape.FNode)) * 0x9E3779B97F4A7C15ull;
    key ^= quint64(quintptr(ADecl.Name.constData())) * 0xC2B2AE3D27D4EB4Full;
    key ^= quint64(ADecl.DataType) * 0x165667B19E3779F9ull;
    TStep &step = steps[(key ^ (key >> 31)) % kSteps];
    if (step.From == AShape && step.Decl == ADecl)
        return step.To;
    const TSQL_RowShape &shape = *AShape;
    TSQL_RowShapePtr result = Of(TSQL_FieldLayout::WithField(AShape.LayoutPtr(), ADecl), AShape.NamesPtr(),
        shape.IdentityIndex, shape.DeletedIndex, shape.ClassValues);
    step = TStep {AShape, ADecl, result};
    return result;
}

void TSQL_RowShapePtr::Free(const TSQL_RowShapeNode *ANode)
{
    {
        TShapeRegistry &registry = TShapeRegistry::Instance();
        std::lock_guard guard(registry.Lock);
        for (auto [it, end] = registry.Entries.equal_range(ANode->Hash); it != end; ++it)
            if (it->second == ANode) {
                registry.Entries.erase(it);
                break;
            }
    }
    delete ANode;
}

TSQL_FieldLayout::TSQL_FieldLayout(std::vector<TSQL_FieldDecl> ADecls) : FDecls(std::move(ADecls))
{
    FIndex.reserve(qsizetype(FDecls.size()));
    for (size_t i = 0; i < FDecls.size(); ++i) {
        FIndex.insert(FDecls[i].Name, int(i));
        FHash = HashOf(FDecls[i], FHash);
    }
}

TSQL_FieldLayout::~TSQL_FieldLayout() = default;

const TSQL_FieldLayoutPtr &TSQL_FieldLayout::Empty()
{
    static const TSQL_FieldLayoutPtr *empty = new TSQL_FieldLayoutPtr(Intern({}, 0));
    return *empty;
}

TSQL_FieldLayoutPtr TSQL_FieldLayout::Intern(std::vector<TSQL_FieldDecl> ADecls, size_t AHash)
{
    // Called with the registry locked.
    TLayoutRegistry &registry = TLayoutRegistry::Instance();
    auto [first, last] = registry.Entries.equal_range(AHash);
    for (auto it = first; it != last; ++it)
        if (TSQL_FieldLayoutPtr layout = it->second.lock(); layout && layout->FDecls == ADecls)
            return layout;
    auto layout = std::make_shared<const TSQL_FieldLayout>(std::move(ADecls));
    registry.Add(AHash, layout);
    return layout;
}

TSQL_FieldLayoutPtr TSQL_FieldLayout::WithField(const TSQL_FieldLayoutPtr &ALayout, const TSQL_FieldDecl &ADecl)
{
    TSQL_FieldLayoutPtr result;
    {
        std::lock_guard guard(TLayoutRegistry::Instance().Lock);
        auto &next = ALayout->FNext;
        for (auto it = next.begin(); it != next.end();) {
            if (it->second.expired()) {
                it = next.erase(it);
                continue;
            }
            if (it->first == ADecl) {
                result = it->second.lock();
                if (result)
                    break;
            }
            ++it;
        }
        if (!result) {
            std::vector<TSQL_FieldDecl> decls;
            decls.reserve(ALayout->FDecls.size() + 1);
            decls = ALayout->FDecls;
            decls.push_back(ADecl);
            result = Intern(std::move(decls), HashOf(ADecl, ALayout->FHash));
            if (!result->FPrevious && result != ALayout)
                result->FPrevious = ALayout;
            next.emplace_back(ADecl, result);
        }
    }
    return result;
}

TSQL_FieldLayoutPtr TSQL_FieldLayout::Changed(
    const TSQL_FieldLayoutPtr &ALayout, const std::function<void(std::vector<TSQL_FieldDecl> &)> &AChange)
{
    std::vector<TSQL_FieldDecl> decls = ALayout->FDecls;
    AChange(decls);
    if (decls == ALayout->FDecls)
        return ALayout;
    size_t hash = 0;
    for (const TSQL_FieldDecl &decl : decls)
        hash = HashOf(decl, hash);
    std::lock_guard guard(TLayoutRegistry::Instance().Lock);
    return Intern(std::move(decls), hash);
}

} // namespace bcv
