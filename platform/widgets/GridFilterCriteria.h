// The filter conditions of a grid view: a tree of AND/OR lists of conditions on columns that the grid
// applies to its rows and that filter menus and the search box add, change and remove.
#pragma once

#include "foundation/core/Variant.h"

#include <QIODevice>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace bcv {

struct TGridColumn;
class TGridFilterCriteria;
class TGridFilterCriteriaItemList;

/// The comparison of one condition, stored in one byte. A LIKE value uses "%" for any text.
enum TGridFilterOperatorKind : quint8 {
    foEqual,
    foNotEqual,
    foLess,
    foLessEqual,
    foGreater,
    foGreaterEqual,
    foLike,
    foNotLike,
    foBetween,
    foNotBetween,
    foInList,
    foNotInList,
    foContains, ///< the value's text occurs in the cell's text, taken literally
};

/// How the conditions of a list combine, stored in one byte.
enum TGridFilterBoolOperatorKind : quint8 { fboAnd, fboOr, fboNotAnd, fboNotOr };

/// What a filter reads of one record: a column's value and the text its cell shows.
class IGridFilterRecord
{
public:
    virtual ~IGridFilterRecord() = default;
    virtual const Variant &Value(const TGridColumn *AColumn) const = 0;
    virtual QString DisplayText(const TGridColumn *AColumn) const = 0;
};

/// Orders two cell values: Null and Empty first, numbers (dates included) by value, texts without
/// regard to case, otherwise by the text form.
int CompareGridValues(const Variant &A, const Variant &B);

/// SQL LIKE on a text: "%" any run, "_" any one character, everything else itself.
bool MatchesLikePattern(const QString &AText, const QString &APattern, Qt::CaseSensitivity ACase);

/// A condition or a list of conditions. Owned by its parent list; main thread.
class TGridFilterCriteriaNode
{
public:
    virtual ~TGridFilterCriteriaNode() = default;
    TGridFilterCriteriaNode(const TGridFilterCriteriaNode &) = delete;
    TGridFilterCriteriaNode &operator=(const TGridFilterCriteriaNode &) = delete;

    TGridFilterCriteria *Criteria() const { return FCriteria; }
    /// The list holding the node; none for the root.
    TGridFilterCriteriaItemList *Parent() const { return FParent; }
    virtual bool IsItemList() const = 0;

protected:
    TGridFilterCriteriaNode(TGridFilterCriteria *ACriteria, TGridFilterCriteriaItemList *AParent)
        : FCriteria(ACriteria), FParent(AParent)
    { }

private:
    TGridFilterCriteria *FCriteria;
    TGridFilterCriteriaItemList *FParent;
};

/// One condition: a column (its item link), an operator, a value and the text shown for the value.
class TGridFilterCriteriaItem : public TGridFilterCriteriaNode
{
public:
    bool IsItemList() const override { return false; }
    TGridColumn *ItemLink() const { return FItemLink; }
    TGridFilterOperatorKind OperatorKind() const { return FOperatorKind; }
    const Variant &Value() const { return FValue; }
    void SetValue(const Variant &AValue);
    const QString &DisplayValue() const { return FDisplayValue; }
    void SetDisplayValue(const QString &ADisplayValue);

private:
    friend class TGridFilterCriteriaItemList;
    TGridFilterCriteriaItem(TGridFilterCriteria *ACriteria, TGridFilterCriteriaItemList *AParent,
        TGridColumn *AItemLink, TGridFilterOperatorKind AOperatorKind, const Variant &AValue,
        const QString &ADisplayValue);

    TGridColumn *FItemLink;
    TGridFilterOperatorKind FOperatorKind;
    Variant FValue;
    QString FDisplayValue;
};

/// A list of conditions and lists, combined by its operator.
class TGridFilterCriteriaItemList : public TGridFilterCriteriaNode
{
public:
    bool IsItemList() const override { return true; }
    TGridFilterBoolOperatorKind BoolOperatorKind() const { return FBoolOperatorKind; }
    void SetBoolOperatorKind(TGridFilterBoolOperatorKind ABoolOperatorKind);
    int Count() const { return int(FItems.size()); }
    TGridFilterCriteriaNode *Items(int AIndex) const { return FItems.at(AIndex).get(); }
    int IndexOf(const TGridFilterCriteriaNode *ANode) const;

    /// Appends a condition; the list owns it.
    TGridFilterCriteriaItem *AddItem(TGridColumn *AItemLink, TGridFilterOperatorKind AOperatorKind,
        const Variant &AValue, const QString &ADisplayValue);
    /// Appends an empty list; the list owns it.
    TGridFilterCriteriaItemList *AddItemList(TGridFilterBoolOperatorKind ABoolOperatorKind);
    /// Removes and frees a node of this list; nothing for another node.
    void Delete(TGridFilterCriteriaNode *ANode);
    void Clear();

private:
    friend class TGridFilterCriteria;
    TGridFilterCriteriaItemList(TGridFilterCriteria *ACriteria, TGridFilterCriteriaItemList *AParent,
        TGridFilterBoolOperatorKind ABoolOperatorKind);

    TGridFilterBoolOperatorKind FBoolOperatorKind;
    std::vector<std::unique_ptr<TGridFilterCriteriaNode>> FItems;
};

/// The filter of one grid view: a root AND list, whether the filter applies (Active) and whether
/// texts compare without regard to case. `Changed` is emitted after every change, once per outermost
/// BeginUpdate/EndUpdate pair. Main thread; owned by its grid view. Columns are borrowed.
class TGridFilterCriteria : public QObject
{
    Q_OBJECT

public:
    explicit TGridFilterCriteria(QObject *AParent = nullptr);
    ~TGridFilterCriteria() override;

    TGridFilterCriteriaItemList *Root() const { return FRoot.get(); }
    bool Active() const { return FActive; }
    void SetActive(bool AActive);
    bool IgnoreCase() const { return FIgnoreCase; }
    void SetIgnoreCase(bool AIgnoreCase);

    void BeginUpdate();
    void EndUpdate();
    bool IsUpdateLocked() const { return FLockCount > 0; }

    /// Removes every condition.
    void Clear();
    /// Removes and frees any node but the root.
    void FreeNode(TGridFilterCriteriaNode *ANode);
    /// Removes every condition on the column, in nested lists too.
    void RemoveItemsByItemLink(const TGridColumn *AColumn);
    /// Whether any condition, in nested lists too, names a column.
    bool HasItemLinks() const;

    /// Whether the record passes: always when the filter is not active or holds no condition.
    /// Conditions on texts compare the cell's text (without case when IgnoreCase), others the value.
    bool Matches(const IGridFilterRecord &ARecord) const;
    /// Whether the filter is active and holds a condition.
    bool IsFiltering() const;

    /// Writes the conditions in the program's own form: a marker, the active and case flags, then
    /// the tree with each condition's column by name, operator, value and display text.
    void SaveToStream(QIODevice &AStream) const;
    /// Replaces the conditions by those of a stream SaveToStream wrote; conditions on columns the
    /// finder does not know are dropped. Raises EStreamError for a stream in another form or a short
    /// one, leaving the conditions as they were.
    void LoadFromStream(QIODevice &AStream, const std::function<TGridColumn *(const QString &AName)> &AFindColumn);

    /// Called by nodes after a change.
    void NotifyChanged();

signals:
    void Changed();

private:
    std::unique_ptr<TGridFilterCriteriaItemList> FRoot;
    bool FActive = false;
    bool FIgnoreCase = false;
    int FLockCount = 0;
    bool FChangePending = false;
};

} // namespace bcv
