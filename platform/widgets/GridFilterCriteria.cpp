/*
 * Keeps the condition tree of a grid filter, decides which records pass it, and saves and reloads
 * it. Matches goes down from the root through ListMatches and ItemMatches, which read the record
 * through IGridFilterRecord and use CompareGridValues or MatchesLikePattern. Changes to nodes or
 * flags end in NotifyChanged, which emits Changed at once or, under BeginUpdate, leaves it for the
 * outermost EndUpdate. Loading parses the whole stream into TParsedNode values first and only then
 * rebuilds the live tree under such a lock.
 */
#include "platform/widgets/GridFilterCriteria.h"

#include "platform/widgets/GridColumn.h"

#include "foundation/files/StdFileRoutines.h"
#include "foundation/files/StreamIo.h"

namespace bcv {

TGridFilterCriteriaItem::TGridFilterCriteriaItem(TGridFilterCriteria *ACriteria, TGridFilterCriteriaItemList *AParent,
    TGridColumn *AItemLink, TGridFilterOperatorKind AOperatorKind, const Variant &AValue, const QString &ADisplayValue)
    : TGridFilterCriteriaNode(ACriteria, AParent),
      FItemLink(AItemLink),
      FOperatorKind(AOperatorKind),
      FValue(AValue),
      FDisplayValue(ADisplayValue)
{ }

// Notifies on each call, even for an equal value; several edits inside one BeginUpdate and
// EndUpdate pair give a single Changed.
void TGridFilterCriteriaItem::SetValue(const Variant &AValue)
{
    FValue = AValue;
    Criteria()->NotifyChanged();
}

void TGridFilterCriteriaItem::SetDisplayValue(const QString &ADisplayValue)
{
    FDisplayValue = ADisplayValue;
    Criteria()->NotifyChanged();
}

TGridFilterCriteriaItemList::TGridFilterCriteriaItemList(
    TGridFilterCriteria *ACriteria, TGridFilterCriteriaItemList *AParent, TGridFilterBoolOperatorKind ABoolOperatorKind)
    : TGridFilterCriteriaNode(ACriteria, AParent), FBoolOperatorKind(ABoolOperatorKind)
{ }

void TGridFilterCriteriaItemList::SetBoolOperatorKind(TGridFilterBoolOperatorKind ABoolOperatorKind)
{
    FBoolOperatorKind = ABoolOperatorKind;
    Criteria()->NotifyChanged();
}

// Compares addresses of the direct children only, so a node deeper in the tree gives -1.
int TGridFilterCriteriaItemList::IndexOf(const TGridFilterCriteriaNode *ANode) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].get() == ANode)
            return i;
    return -1;
}

TGridFilterCriteriaItem *TGridFilterCriteriaItemList::AddItem(
    TGridColumn *AItemLink, TGridFilterOperatorKind AOperatorKind, const Variant &AValue, const QString &ADisplayValue)
{
    // The constructor is private and this list is its friend, so std::make_unique could not call
    // it. The caller only borrows the returned pointer, which Delete or Clear ends.
    auto *item = new TGridFilterCriteriaItem(Criteria(), this, AItemLink, AOperatorKind, AValue, ADisplayValue);
    FItems.emplace_back(item);
    Criteria()->NotifyChanged();
    return item;
}

TGridFilterCriteriaItemList *TGridFilterCriteriaItemList::AddItemList(TGridFilterBoolOperatorKind ABoolOperatorKind)
{
    auto *list = new TGridFilterCriteriaItemList(Criteria(), this, ABoolOperatorKind);
    FItems.emplace_back(list);
    Criteria()->NotifyChanged();
    return list;
}

// Destroys the node with everything below it, so pointers to it or to its children must not be
// used afterwards.
void TGridFilterCriteriaItemList::Delete(TGridFilterCriteriaNode *ANode)
{
    const int index = IndexOf(ANode);
    if (index < 0)
        return;
    FItems.erase(FItems.begin() + index);
    Criteria()->NotifyChanged();
}

void TGridFilterCriteriaItemList::Clear()
{
    if (FItems.empty())
        return;
    FItems.clear();
    Criteria()->NotifyChanged();
}

// The root receives this while the filter is still under construction; it only stores the pointer
// and sends no notification.
TGridFilterCriteria::TGridFilterCriteria(QObject *AParent)
    : QObject(AParent), FRoot(new TGridFilterCriteriaItemList(this, nullptr, fboAnd))
{ }

TGridFilterCriteria::~TGridFilterCriteria() = default;

void TGridFilterCriteria::SetActive(bool AActive)
{
    if (FActive == AActive)
        return;
    FActive = AActive;
    NotifyChanged();
}

void TGridFilterCriteria::SetIgnoreCase(bool AIgnoreCase)
{
    if (FIgnoreCase == AIgnoreCase)
        return;
    FIgnoreCase = AIgnoreCase;
    NotifyChanged();
}

void TGridFilterCriteria::BeginUpdate()
{
    ++FLockCount;
}

void TGridFilterCriteria::EndUpdate()
{
    // An unmatched call returns before the decrement, so the count cannot drop below zero. With
    // two locks open the first call goes from 2 to 1 and returns; the second reaches 0 and goes
    // on.
    if (FLockCount == 0 || --FLockCount > 0)
        return;
    if (FChangePending) {
        // Reset before the signal, so that a change made by a slot under its own lock is recorded
        // afresh and not wiped afterwards.
        FChangePending = false;
        emit Changed();
    }
}

// Empties the root but keeps the root itself, its operator and both flags.
void TGridFilterCriteria::Clear()
{
    FRoot->Clear();
}

void TGridFilterCriteria::FreeNode(TGridFilterCriteriaNode *ANode)
{
    // The root has no parent and is therefore passed over, as is null.
    if (ANode && ANode->Parent())
        ANode->Parent()->Delete(ANode);
}

void TGridFilterCriteria::RemoveItemsByItemLink(const TGridColumn *AColumn)
{
    BeginUpdate();
    // Lists still to be visited. Only conditions are deleted in the loop, so the pointers waiting
    // here stay valid; a nested list that loses its last condition remains in the tree.
    std::vector<TGridFilterCriteriaItemList *> lists {FRoot.get()};
    while (!lists.empty()) {
        TGridFilterCriteriaItemList *list = lists.back();
        lists.pop_back();
        // Runs backwards because Delete moves the later nodes down by one; a forward loop would
        // skip the node after each deleted one.
        for (int i = list->Count() - 1; i >= 0; --i) {
            TGridFilterCriteriaNode *node = list->Items(i);
            if (node->IsItemList())
                lists.push_back(static_cast<TGridFilterCriteriaItemList *>(node));
            else if (static_cast<TGridFilterCriteriaItem *>(node)->ItemLink() == AColumn)
                list->Delete(node);
        }
    }
    EndUpdate();
}

bool TGridFilterCriteria::HasItemLinks() const
{
    std::vector<const TGridFilterCriteriaItemList *> lists {FRoot.get()};
    while (!lists.empty()) {
        const TGridFilterCriteriaItemList *list = lists.back();
        lists.pop_back();
        for (int i = 0; i < list->Count(); ++i) {
            const TGridFilterCriteriaNode *node = list->Items(i);
            if (node->IsItemList())
                lists.push_back(static_cast<const TGridFilterCriteriaItemList *>(node));
            else if (static_cast<const TGridFilterCriteriaItem *>(node)->ItemLink())
                return true;
        }
    }
    return false;
}

void TGridFilterCriteria::NotifyChanged()
{
    if (FLockCount > 0) {
        FChangePending = true;
        return;
    }
    emit Changed();
}

int CompareGridValues(const Variant &A, const Variant &B)
{
    const bool aNull = A.IsEmptyOrNull();
    const bool bNull = B.IsEmptyOrNull();
    // With A null and B not, this gives 0 - 1 = -1, so A comes first; two nulls give 0 and count
    // as equal.
    if (aNull || bNull)
        return int(bNull) - int(aNull);
    const bool aNumber = A.IsNumeric() || A.VarType() == varDate || A.VarType() == varBoolean;
    const bool bNumber = B.IsNumeric() || B.VarType() == varDate || B.VarType() == varBoolean;
    if (aNumber && bNumber) {
        // Integers are compared as 64-bit values because a double holds them exactly only up to
        // 2^53: 9007199254740993 and 9007199254740992 would come out equal as doubles.
        if (A.IsInteger() && B.IsInteger()) {
            const qint64 a = A.ToInt64();
            const qint64 b = B.ToInt64();
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        const double a = A.ToDouble();
        const double b = B.ToDouble();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    const QString *aText = A.TextIfUnicode();
    const QString *bText = B.TextIfUnicode();
    if (aText && bText) {
        const int c = QString::compare(*aText, *bText, Qt::CaseInsensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    try {
        const int c = QString::compare(A.ToString(), B.ToString(), Qt::CaseInsensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    } catch (...) {
        // When a text conversion throws, the difference of the type codes still yields an order,
        // so the exception does not reach the caller.
        return int(A.VarType()) - int(B.VarType());
    }
}

bool MatchesLikePattern(const QString &AText, const QString &APattern, Qt::CaseSensitivity ACase)
{
    // Greedy matching with one back-track point per "%": linear for the usual "%text%" patterns.
    const auto same = [ACase](QChar a, QChar b) {
        return a == b || (ACase == Qt::CaseInsensitive && a.toCaseFolded() == b.toCaseFolded());
    };
    // starP is the last "%" met and starT the text position where the part after it was last
    // tried. For "abab" and "%ab", "ab" matches at 0 but text is left over, so the retry starts at
    // 1, fails on "b", and at 2 matches through to the end.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < AText.size()) {
        // Tested before the plain comparison, so that a percent sign in the text cannot use up the
        // wildcard as an ordinary character.
        if (p < APattern.size() && APattern[p] == u'%') {
            starP = p++;
            starT = t;
        } else if (p < APattern.size() && (APattern[p] == u'_' || same(APattern[p], AText[t]))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // The text is used up; what remains of the pattern may only be "%" signs, which also match an
    // empty run.
    while (p < APattern.size() && APattern[p] == u'%')
        ++p;
    return p == APattern.size();
}

namespace {

bool ItemMatches(const TGridFilterCriteriaItem &AItem, const IGridFilterRecord &ARecord, Qt::CaseSensitivity ACase)
{
    const TGridColumn *column = AItem.ItemLink();
    // A condition without a column restricts nothing; inside an OR list it makes the list's
    // conditions count as met.
    if (!column)
        return true;
    switch (AItem.OperatorKind()) {
    case foLike:
    case foNotLike:
        // Comparing with the operator test turns the result round for foNotLike: a match gives
        // true == false, hence false.
        return MatchesLikePattern(ARecord.DisplayText(column), AItem.Value().ToString(), ACase)
            == (AItem.OperatorKind() == foLike);
    case foContains:
        return ARecord.DisplayText(column).contains(AItem.Value().ToString(), ACase);
    case foEqual:
    case foNotEqual: {
        const Variant &value = ARecord.Value(column);
        bool equal;
        // Two texts are compared here because CompareGridValues ignores case throughout; through
        // it "abc" would equal "ABC" even in a case-sensitive filter.
        if (value.IsText() && AItem.Value().IsText())
            equal = QString::compare(value.ToString(), AItem.Value().ToString(), ACase) == 0;
        else
            equal = CompareGridValues(value, AItem.Value()) == 0;
        return equal == (AItem.OperatorKind() == foEqual);
    }
    // A null cell compares as -1 with a value that is not null, so it passes foLess and
    // foLessEqual and fails foGreater and foGreaterEqual.
    case foLess:
        return CompareGridValues(ARecord.Value(column), AItem.Value()) < 0;
    case foLessEqual:
        return CompareGridValues(ARecord.Value(column), AItem.Value()) <= 0;
    case foGreater:
        return CompareGridValues(ARecord.Value(column), AItem.Value()) > 0;
    case foGreaterEqual:
        return CompareGridValues(ARecord.Value(column), AItem.Value()) >= 0;
    case foBetween:
    case foNotBetween:
    case foInList:
    case foNotInList:
        // Range and list conditions carry no bounds in this tree; nothing adds them.
        return true;
    }
    return true;
}

bool ListMatches(const TGridFilterCriteriaItemList &AList, const IGridFilterRecord &ARecord, Qt::CaseSensitivity ACase)
{
    // Comes before the negation, so an empty list passes under fboNotAnd and fboNotOr as well.
    if (AList.Count() == 0)
        return true;
    const bool isOr = AList.BoolOperatorKind() == fboOr || AList.BoolOperatorKind() == fboNotOr;
    bool result = !isOr;
    for (int i = 0; i < AList.Count(); ++i) {
        const TGridFilterCriteriaNode *node = AList.Items(i);
        const bool m = node->IsItemList()
            ? ListMatches(*static_cast<const TGridFilterCriteriaItemList *>(node), ARecord, ACase)
            : ItemMatches(*static_cast<const TGridFilterCriteriaItem *>(node), ARecord, ACase);
        // OR is settled by the first match and AND by the first miss; negation follows the loop.
        // Under fboNotOr, with a miss and then a match, the loop stops with true and the list
        // returns false.
        if (isOr && m) {
            result = true;
            break;
        }
        if (!isOr && !m) {
            result = false;
            break;
        }
    }
    const bool negated = AList.BoolOperatorKind() == fboNotAnd || AList.BoolOperatorKind() == fboNotOr;
    return negated ? !result : result;
}

} // namespace

bool TGridFilterCriteria::IsFiltering() const
{
    // Counts the root's direct nodes, nested lists included, without looking inside them.
    return FActive && FRoot->Count() > 0;
}

bool TGridFilterCriteria::Matches(const IGridFilterRecord &ARecord) const
{
    if (!IsFiltering())
        return true;
    return ListMatches(*FRoot, ARecord, FIgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

namespace {

const QByteArray FilterStreamMarker = QByteArrayLiteral("BCVGRIDFILTER1");
// These tags start each node in the stream, so changing their values makes saved filters
// unreadable.
constexpr quint8 NodeItem = 0;
constexpr quint8 NodeList = 1;
constexpr int MaxFilterDepth = 64;

// Writes depth first, with the child count ahead of the children, so ParseNode knows where a list
// ends without an end mark. Both functions must keep the same field order. Operators are stored as
// enum numbers, so inserting an enumerator in the middle would change the meaning of saved
// filters.
void SaveNode(QIODevice &AStream, const TGridFilterCriteriaNode *ANode)
{
    if (ANode->IsItemList()) {
        const auto *list = static_cast<const TGridFilterCriteriaItemList *>(ANode);
        StreamWriteLE<quint8>(AStream, NodeList);
        StreamWriteLE<quint8>(AStream, list->BoolOperatorKind());
        StreamWriteLE<qint32>(AStream, list->Count());
        for (int i = 0; i < list->Count(); ++i)
            SaveNode(AStream, list->Items(i));
        return;
    }
    const auto *item = static_cast<const TGridFilterCriteriaItem *>(ANode);
    StreamWriteLE<quint8>(AStream, NodeItem);
    WriteTextToStream(AStream, item->ItemLink() ? item->ItemLink()->Name : QString());
    StreamWriteLE<quint8>(AStream, item->OperatorKind());
    WriteVariantToStream(AStream, item->Value());
    WriteTextToStream(AStream, item->DisplayValue());
}

/// A parsed node, built completely before the filter is touched.
struct TParsedNode {
    bool IsList = false;
    quint8 Operator = 0;
    QString Column;
    Variant Value;
    QString DisplayValue;
    std::vector<TParsedNode> Children;
};

TParsedNode ParseNode(QIODevice &AStream, int ADepth)
{
    // The root is depth 0, so 64 levels may nest below it; the limit bounds the recursion on a
    // damaged stream.
    if (ADepth > MaxFilterDepth)
        throw EStreamError(QStringLiteral("Stream read error"));
    TParsedNode node;
    const quint8 kind = StreamReadLE<quint8>(AStream);
    if (kind == NodeList) {
        node.IsList = true;
        node.Operator = StreamReadLE<quint8>(AStream);
        const qint32 count = StreamReadLE<qint32>(AStream);
        // fboNotOr is the last enumerator, which keeps the later cast inside the enum; an operator
        // added after it must be admitted here too.
        if (count < 0 || node.Operator > fboNotOr)
            throw EStreamError(QStringLiteral("Stream read error"));
        // Children are appended as they are read, with no space reserved from the count, so a
        // false huge count costs no memory up front.
        for (qint32 i = 0; i < count; ++i)
            node.Children.push_back(ParseNode(AStream, ADepth + 1));
        return node;
    }
    if (kind != NodeItem)
        throw EStreamError(QStringLiteral("Stream read error"));
    node.Column = ReadTextFromStream(AStream);
    node.Operator = StreamReadLE<quint8>(AStream);
    if (node.Operator > foContains)
        throw EStreamError(QStringLiteral("Stream read error"));
    ReadVariantFromStream(AStream, node.Value);
    node.DisplayValue = ReadTextFromStream(AStream);
    return node;
}

// Adds only the children of ANode; the caller sets the operator of AList itself. A nested list is
// created even when the finder knows none of its columns, and then stays empty.
void BuildNode(TGridFilterCriteriaItemList *AList, const TParsedNode &ANode,
    const std::function<TGridColumn *(const QString &)> &AFindColumn)
{
    for (const TParsedNode &child : ANode.Children) {
        if (child.IsList) {
            BuildNode(AList->AddItemList(TGridFilterBoolOperatorKind(child.Operator)), child, AFindColumn);
        } else if (TGridColumn *column = AFindColumn(child.Column)) {
            AList->AddItem(column, TGridFilterOperatorKind(child.Operator), child.Value, child.DisplayValue);
        }
    }
}

} // namespace

void TGridFilterCriteria::SaveToStream(QIODevice &AStream) const
{
    StreamWriteBuffer(AStream, FilterStreamMarker.constData(), FilterStreamMarker.size());
    StreamWriteLE<quint8>(AStream, FActive ? 1 : 0);
    StreamWriteLE<quint8>(AStream, FIgnoreCase ? 1 : 0);
    SaveNode(AStream, FRoot.get());
}

void TGridFilterCriteria::LoadFromStream(
    QIODevice &AStream, const std::function<TGridColumn *(const QString &AName)> &AFindColumn)
{
    if (StreamReadBytes(AStream, FilterStreamMarker.size()) != FilterStreamMarker)
        throw EStreamError(QStringLiteral("Stream read error"));
    const bool active = StreamReadLE<quint8>(AStream) != 0;
    const bool ignoreCase = StreamReadLE<quint8>(AStream) != 0;
    const TParsedNode root = ParseNode(AStream, 0);
    if (!root.IsList)
        throw EStreamError(QStringLiteral("Stream read error"));
    // Everything that reads the stream lies above, so a read error leaves the live tree untouched.
    // From here on, pointers to the former nodes end with Clear.
    BeginUpdate();
    FRoot->Clear();
    // Notifies without comparing, so a load reports Changed even when the stream holds the same
    // filter.
    FRoot->SetBoolOperatorKind(TGridFilterBoolOperatorKind(root.Operator));
    BuildNode(FRoot.get(), root, AFindColumn);
    SetIgnoreCase(ignoreCase);
    SetActive(active);
    EndUpdate();
}

} // namespace bcv
