// What the rows of one record class have in common: the field names in declaration order, their types,
// flags and column names, and the index from name to position. Held once and shared by every row of
// that shape; a row keeps only its values.
#pragma once

#include "platform/dataaccess/FieldType.h"

#include <QHash>
#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace bcv {

/// The declaration of one field.
struct TSQL_FieldDecl {
    QString Name;
    QString ColumnName; ///< empty: the column has the field's name
    TFieldType DataType = ftUnknown;
    bool Selectable = true;
    bool Updateable = true;

    bool operator==(const TSQL_FieldDecl &) const = default;
};

/// The names a row's statements are made with: its table, identity field and deleted flag. Immutable and
/// interned as layouts are, so the rows of one class share one copy; any thread.
struct TSQL_RowNames {
    QString TableName;
    QString IdentityName;
    QString DeletedName;

    bool operator==(const TSQL_RowNames &) const = default;

    /// Three empty names.
    static const std::shared_ptr<const TSQL_RowNames> &Empty();
    /// The shared names equal to these.
    static std::shared_ptr<const TSQL_RowNames> Of(
        const QString &ATableName, const QString &AIdentityName, const QString &ADeletedName);
};
using TSQL_RowNamesPtr = std::shared_ptr<const TSQL_RowNames>;

class TSQL_FieldLayout;
using TSQL_FieldLayoutPtr = std::shared_ptr<const TSQL_FieldLayout>;

/// Immutable once made; any thread. Layouts are interned: rows declared alike (same names, types,
/// flags and column names in the same order) share one layout, however they were built, so a row
/// holds one pointer where it held a dictionary of field objects. A layout lives as long as a row
/// uses it.
class TSQL_FieldLayout
{
public:
    /// The layout without fields.
    static const TSQL_FieldLayoutPtr &Empty();

    /// The layout with one more field. Declaring a name already present is the caller's check.
    static TSQL_FieldLayoutPtr WithField(const TSQL_FieldLayoutPtr &ALayout, const TSQL_FieldDecl &ADecl);
    /// The layout with the declarations changed by AChange (names must stay unique).
    static TSQL_FieldLayoutPtr Changed(
        const TSQL_FieldLayoutPtr &ALayout, const std::function<void(std::vector<TSQL_FieldDecl> &)> &AChange);

    int Count() const { return int(FDecls.size()); }
    const TSQL_FieldDecl &Decl(int AIndex) const { return FDecls[size_t(AIndex)]; }
    const std::vector<TSQL_FieldDecl> &Decls() const { return FDecls; }
    /// The position of the name (exact comparison), -1 when absent.
    int IndexOf(const QString &AName) const { return FIndex.value(AName, -1); }

    explicit TSQL_FieldLayout(std::vector<TSQL_FieldDecl> ADecls);
    ~TSQL_FieldLayout();

private:
    static TSQL_FieldLayoutPtr Intern(std::vector<TSQL_FieldDecl> ADecls, size_t AHash);

    std::vector<TSQL_FieldDecl> FDecls;
    QHash<QString, int> FIndex;
    size_t FHash = 0;
    // The layout this one was made from by WithField: held, so that rows declared field by field find
    // the same chain of layouts again instead of making it anew for every row.
    mutable TSQL_FieldLayoutPtr FPrevious; // guarded by the registry's lock
    // The layouts made from this one by adding a field: declaration to layout, weakly held. Guarded by
    // the registry's lock.
    mutable std::vector<std::pair<TSQL_FieldDecl, std::weak_ptr<const TSQL_FieldLayout>>> FNext;
};

/// Values a derived row class keeps per class rather than per row (positions of columns it treats
/// specially, a mode), -1 until the class sets them. What each slot means is the derived class's own.
using TSQL_RowClassValues = std::array<qint32, 4>;

/// Everything a row holds that the rows of one class have alike: the layout, the names, the identity
/// and deleted positions and the derived class's values. Layouts and names are interned, so their
/// pointers compare as their contents.
struct TSQL_RowShape {
    const TSQL_FieldLayout *Layout = nullptr;
    const TSQL_RowNames *Names = nullptr;
    qint32 IdentityIndex = -1;
    qint32 DeletedIndex = -1;
    TSQL_RowClassValues ClassValues {-1, -1, -1, -1};

    bool operator==(const TSQL_RowShape &) const = default;
};

/// An interned shape with the layout and names it refers to; see TSQL_RowShapePtr.
struct TSQL_RowShapeNode {
    TSQL_RowShape Shape;
    TSQL_FieldLayoutPtr Layout;
    TSQL_RowNamesPtr Names;
    size_t Hash = 0;
    mutable std::atomic<qint32> References {1};
};

/// A counted reference to an interned, immutable shape: equal shapes are one node, so a row holds one
/// pointer of 8 bytes for all of it, and a row whose shape changes refers to another node while the
/// other rows keep theirs. Copies share the node; the last reference frees it. Any thread.
class TSQL_RowShapePtr
{
public:
    TSQL_RowShapePtr() = default;
    TSQL_RowShapePtr(const TSQL_RowShapePtr &AOther) noexcept : FNode(AOther.FNode)
    {
        if (FNode)
            FNode->References.fetch_add(1, std::memory_order_relaxed);
    }
    TSQL_RowShapePtr(TSQL_RowShapePtr &&AOther) noexcept : FNode(std::exchange(AOther.FNode, nullptr)) { }
    TSQL_RowShapePtr &operator=(TSQL_RowShapePtr AOther) noexcept
    {
        std::swap(FNode, AOther.FNode);
        return *this;
    }
    ~TSQL_RowShapePtr()
    {
        if (FNode && FNode->References.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Free(FNode);
    }

    const TSQL_RowShape &operator*() const { return FNode->Shape; }
    const TSQL_RowShape *operator->() const { return &FNode->Shape; }
    explicit operator bool() const { return FNode != nullptr; }
    bool operator==(const TSQL_RowShapePtr &AOther) const { return FNode == AOther.FNode; }
    /// The shared layout and names the shape refers to.
    const TSQL_FieldLayoutPtr &LayoutPtr() const { return FNode->Layout; }
    const TSQL_RowNamesPtr &NamesPtr() const { return FNode->Names; }

    /// The empty layout and names, every position -1.
    static const TSQL_RowShapePtr &Empty();
    /// The shape with one more field (the layout's WithField), the rest as AShape's.
    static TSQL_RowShapePtr WithField(const TSQL_RowShapePtr &AShape, const TSQL_FieldDecl &ADecl);
    /// The shared shape of these parts.
    static TSQL_RowShapePtr Of(const TSQL_FieldLayoutPtr &ALayout, const TSQL_RowNamesPtr &ANames,
        qint32 AIdentityIndex, qint32 ADeletedIndex, const TSQL_RowClassValues &AClassValues);

private:
    /// Adopts one reference.
    explicit TSQL_RowShapePtr(const TSQL_RowShapeNode *ANode) : FNode(ANode) { }
    /// Takes the node out of the registry and deletes it; called by its last reference.
    static void Free(const TSQL_RowShapeNode *ANode);

    const TSQL_RowShapeNode *FNode = nullptr;
};

} // namespace bcv
