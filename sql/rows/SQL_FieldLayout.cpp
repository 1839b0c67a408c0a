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
using TShapeRegistry = TInternRegistry<TSQL_RowShape>;

size_t HashOf(const TSQL_RowShape &AShape)
{
    size_t hash = qHashMulti(0, quintptr(AShape.Layout.get()), quintptr(AShape.Names.get()), AShape.IdentityIndex,
        AShape.DeletedIndex);
    for (const qint32 value : AShape.ClassValues)
        hash = qHashMulti(hash, value);
    return hash;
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

const TSQL_RowShapePtr &TSQL_RowShape::Empty()
{
    static const TSQL_RowShapePtr *empty
        = new TSQL_RowShapePtr(Of(TSQL_RowShape {TSQL_FieldLayout::Empty(), TSQL_RowNames::Empty()}));
    return *empty;
}

TSQL_RowShapePtr TSQL_RowShape::Of(const TSQL_RowShape &AShape)
{
    const size_t hash = HashOf(AShape);
    // Rows of a class are declared and copied in runs: the shapes a thread used last are found without a
    // lock. The slots hold their shapes (and so the layouts and names compared by pointer) alive.
    constexpr size_t kRecentSlots = 64;
    thread_local std::array<TSQL_RowShapePtr, kRecentSlots> recent;
    TSQL_RowShapePtr &slot = recent[hash % kRecentSlots];
    if (slot && *slot == AShape)
        return slot;
    TShapeRegistry &registry = TShapeRegistry::Instance();
    std::lock_guard guard(registry.Lock);
    auto [it, end] = registry.Entries.equal_range(hash);
    while (it != end) {
        TSQL_RowShapePtr shape = it->second.lock();
        if (!shape) {
            it = registry.Entries.erase(it); // a shape no row holds any more
            continue;
        }
        if (*shape == AShape) {
            slot = shape;
            return shape;
        }
        ++it;
    }
    auto shape = std::make_shared<const TSQL_RowShape>(AShape);
    registry.Add(hash, shape);
    slot = shape;
    return shape;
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
