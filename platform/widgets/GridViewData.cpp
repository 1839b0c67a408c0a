/*
 * Turns the controller's records into the row tree a grid shows. Refresh takes the controller's
 * pending changes and either patches a plain view in place or calls Rebuild, which sorts the
 * records, filters them into FRows, cuts FRows into group nodes, then fills the record-to-row
 * tables and the footers. Each node covers a range of FRows, with node 0 as the root, and the
 * model methods find their way back from an index through a node number kept in its internal id.
 * Those numbers are positions in FNodes, so an index must not be used across a rebuild.
 */
#include "platform/widgets/GridViewData.h"

#include "platform/widgets/GridFilterCriteria.h"
#include "platform/widgets/GridTableView.h"

#include <algorithm>

namespace bcv {

namespace {

// Lets the filter read one record through the controller. A single object serves a whole filter
// pass: the caller sets Record before each Matches call, so no object is built per record.
class TRecordAccess : public IGridFilterRecord
{
public:
    TRecordAccess(const TGridDataController &AController) : FController(AController) { }
    int Record = 0;
    const Variant &Value(const TGridColumn *AColumn) const override
    {
        return FController.GetValue(Record, AColumn->ItemIndex);
    }
    QString DisplayText(const TGridColumn *AColumn) const override
    {
        return FController.GetDisplayText(Record, AColumn->ItemIndex);
    }

private:
    const TGridDataController &FController;
};

// Internal ids: a data row carries its leaf node + 1; a group row carries its parent node + 1
// with the top bit set, so that both kinds are told apart without a lookup.
constexpr quintptr GroupFlag = quintptr(1) << (sizeof(quintptr) * 8 - 1);

} // namespace

// The view must already have its data controller here, because the pointer is read once and kept.
TGridViewData::TGridViewData(TGridTableView *AView)
    : QAbstractItemModel(AView), FView(AView), FController(AView->DataController())
{
    // The root node exists from the start, so FNodes[0] can be read before the first Refresh; its
    // empty range gives a row count of 0.
    FNodes.emplace_back();
}

TGridViewData::~TGridViewData() = default;

bool TGridViewData::IsGroupItem(const QModelIndex &AIndex) const
{
    // An invalid index is no group item, so callers need no validity test of their own before
    // asking.
    return AIndex.isValid() && (AIndex.internalId() & GroupFlag);
}

int TGridViewData::NodeOf(const QModelIndex &AIndex) const
{
    // The node an index stands for (group rows) or lies under (data rows); 0 for the root.
    if (!AIndex.isValid())
        return 0;
    // Undoes the + 1 of the id. A data row directly under the root has id 1 and gives node 0; the
    // third group under the root also stores 1, plus the flag, and is then found as Children[2] of
    // node 0.
    const int parentNode = int((AIndex.internalId() & ~GroupFlag) - 1);
    if (AIndex.internalId() & GroupFlag)
        return FNodes[size_t(parentNode)].Children[size_t(AIndex.row())];
    return parentNode;
}

QModelIndex TGridViewData::IndexOfNode(int ANode) const
{
    // The root has no row of its own: node 0, and the -1 that is the root's parent, both become
    // the invalid index, which Qt takes as the top level.
    if (ANode <= 0)
        return QModelIndex();
    const TGroupNode &node = FNodes[size_t(ANode)];
    // The id names the parent, not the node itself; Row is what leads NodeOf back to ANode. Row
    // must therefore stay equal to the node's place in its parent's Children.
    return createIndex(node.Row, 0, quintptr(node.Parent + 1) | GroupFlag);
}

// Gives group rows under a node that has sub-groups and data rows under one that has none. In an
// ungrouped view the root itself is such a leaf, so data rows lie at the top level.
QModelIndex TGridViewData::index(int ARow, int AColumn, const QModelIndex &AParent) const
{
    if (ARow < 0 || AColumn < 0 || AColumn >= columnCount())
        return QModelIndex();
    // A data row has no children.
    if (AParent.isValid() && !IsGroupItem(AParent))
        return QModelIndex();
    const int parentNode = NodeOf(AParent);
    const TGroupNode &node = FNodes[size_t(parentNode)];
    if (!node.Children.empty()) {
        if (ARow >= int(node.Children.size()))
            return QModelIndex();
        return createIndex(ARow, AColumn, quintptr(parentNode + 1) | GroupFlag);
    }
    // Rows count from the start of the leaf's range: for a leaf with First 2 and Last 5, rows 0 to
    // 2 exist.
    if (ARow >= node.Last - node.First)
        return QModelIndex();
    return createIndex(ARow, AColumn, quintptr(parentNode + 1));
}

QModelIndex TGridViewData::parent(const QModelIndex &AIndex) const
{
    if (!AIndex.isValid())
        return QModelIndex();
    // Both kinds of row carry their parent node in the id, so one formula serves both. A row under
    // the root gives node 0 and with it an invalid parent.
    const int parentNode = int((AIndex.internalId() & ~GroupFlag) - 1);
    return IndexOfNode(parentNode);
}

int TGridViewData::rowCount(const QModelIndex &AParent) const
{
    // By Qt's convention children hang under column 0 alone, so the other cells of a group row
    // report no rows.
    if (AParent.isValid() && (!IsGroupItem(AParent) || AParent.column() != 0))
        return 0;
    const TGroupNode &node = FNodes[size_t(NodeOf(AParent))];
    return node.Children.empty() ? node.Last - node.First : int(node.Children.size());
}

int TGridViewData::columnCount(const QModelIndex &) const
{
    // Counts item indexes, deleted columns included, so that a model column number keeps its
    // meaning when columns are moved or deleted. ColumnByItemIndex is nullptr for the deleted
    // ones.
    return FView->ItemCount();
}

int TGridViewData::RecordIndexOf(const QModelIndex &AIndex) const
{
    if (!AIndex.isValid() || IsGroupItem(AIndex) || AIndex.model() != this)
        return -1;
    const TGroupNode &node = FNodes[size_t(NodeOf(AIndex))];
    // FRows is addressed by the leaf's start plus the row under it: row 1 of a leaf with First 2
    // is FRows[3].
    const int row = node.First + AIndex.row();
    return row < node.Last ? FRows[size_t(row)] : -1;
}

bool TGridViewData::IsGroupRow(const QModelIndex &AIndex) const
{
    return IsGroupItem(AIndex);
}

QModelIndex TGridViewData::IndexOfRecord(int ARecordIndex) const
{
    // Covers a record number beyond the tables, such as a record added since the last
    // BuildInverse, as well as one the filter left out (-1).
    if (ARecordIndex < 0 || ARecordIndex >= int(FRecordNode.size()) || FRecordNode[size_t(ARecordIndex)] < 0)
        return QModelIndex();
    // Builds the same id as index() does for a data row, without the group flag, so both give
    // equal indexes for the same cell.
    return createIndex(FRecordRow[size_t(ARecordIndex)], 0, quintptr(FRecordNode[size_t(ARecordIndex)] + 1));
}

QModelIndexList TGridViewData::GroupRows() const
{
    QModelIndexList result;
    // BuildGroups appends a node before its sub-groups and its next sibling, so plain node order
    // is already view order. Starting at 1 leaves out the root.
    for (size_t i = 1; i < FNodes.size(); ++i)
        result.append(IndexOfNode(int(i)));
    return result;
}

Variant TGridViewData::GroupValue(const QModelIndex &AIndex) const
{
    return IsGroupItem(AIndex) ? FNodes[size_t(NodeOf(AIndex))].Value : Variant();
}

int TGridViewData::GroupLevel(const QModelIndex &AIndex) const
{
    return IsGroupItem(AIndex) ? FNodes[size_t(NodeOf(AIndex))].Level : -1;
}

int TGridViewData::GroupRecordCount(const QModelIndex &AIndex) const
{
    if (!IsGroupItem(AIndex))
        return 0;
    const TGroupNode &node = FNodes[size_t(NodeOf(AIndex))];
    return node.Last - node.First;
}

bool TGridViewData::IsExpanded(const QModelIndex &AGroupRow) const
{
    return IsGroupItem(AGroupRow) && FNodes[size_t(NodeOf(AGroupRow))].Expanded;
}

void TGridViewData::SetExpanded(const QModelIndex &AGroupRow, bool AExpanded)
{
    if (!IsGroupItem(AGroupRow))
        return;
    TGroupNode &node = FNodes[size_t(NodeOf(AGroupRow))];
    if (node.Expanded == AExpanded)
        return;
    // Expanded serves the current nodes, while FExpandedPaths carries the state over to the nodes
    // of the next rebuild; both have to change together.
    node.Expanded = AExpanded;
    if (AExpanded)
        FExpandedPaths.insert(node.Path);
    else {
        FExpandedPaths.remove(node.Path);
        // With FAllExpanded still set, the next rebuild would open this group again. The other
        // groups stay open through their own paths.
        FAllExpanded = false;
    }
}

// Expanding also sets the default for groups that appear later. The paths are stored as well, so
// that collapsing one group afterwards, which ends that default, leaves the others open.
void TGridViewData::SetAllExpanded(bool AExpanded)
{
    FAllExpanded = AExpanded;
    FExpandedPaths.clear();
    for (size_t i = 1; i < FNodes.size(); ++i) {
        FNodes[i].Expanded = AExpanded;
        if (AExpanded)
            FExpandedPaths.insert(FNodes[i].Path);
    }
    emit ExpansionChanged();
}

std::vector<int> TGridViewData::VisibleRows() const
{
    // Without group nodes nothing can be collapsed, so the rows are returned as they are.
    if (FNodes[0].Children.empty())
        return FRows;
    std::vector<int> result;
    // Walks the tree depth first with an explicit stack. Children are pushed in reverse so that
    // the first one is popped first, which keeps the result in view order.
    std::vector<int> stack(FNodes[0].Children.rbegin(), FNodes[0].Children.rend());
    while (!stack.empty()) {
        const TGroupNode &node = FNodes[size_t(stack.back())];
        stack.pop_back();
        // Skipping a collapsed group skips its sub-groups too, even those marked expanded, since
        // they are never pushed.
        if (!node.Expanded)
            continue;
        if (node.Children.empty())
            result.insert(result.end(), FRows.begin() + node.First, FRows.begin() + node.Last);
        else
            stack.insert(stack.end(), node.Children.rbegin(), node.Children.rend());
    }
    return result;
}

// Group rows answer for text and font alone. A data row needs both a record and a living column; a
// cell of a deleted column gives an empty QVariant for each role.
QVariant TGridViewData::data(const QModelIndex &AIndex, int ARole) const
{
    if (!AIndex.isValid())
        return QVariant();
    if (IsGroupItem(AIndex)) {
        const TGroupNode &node = FNodes[size_t(NodeOf(AIndex))];
        if (ARole == Qt::DisplayRole) {
            // The text stands in the first visible column, where the tree lines are.
            for (int i = 0; i < FView->ColumnCount(); ++i)
                if (FView->Column(i)->Visible)
                    return FView->Column(i)->ItemIndex == AIndex.column() ? QVariant(node.Text) : QVariant();
            return QVariant();
        }
        if (ARole == Qt::FontRole) {
            QFont font = FFont;
            font.setBold(true);
            return font;
        }
        return QVariant();
    }
    const int record = RecordIndexOf(AIndex);
    const TGridColumn *column = FView->ColumnByItemIndex(AIndex.column());
    if (record < 0 || !column)
        return QVariant();
    switch (ARole) {
    // The model column number is the item index, which is also how the controller addresses its
    // values, so it is passed on unchanged.
    case Qt::DisplayRole:
        return FController->GetDisplayText(record, AIndex.column());
    case Qt::CheckStateRole:
        if (column->ValueType == TGridValueType::Boolean && column->Properties.Kind != TGridEditorKind::ImageComboBox) {
            const Variant &value = FController->GetValue(record, AIndex.column());
            // An empty or null value shows as unchecked; the test comes first so that ToBool is
            // not called on it.
            return (!value.IsEmptyOrNull() && value.ToBool()) ? Qt::Checked : Qt::Unchecked;
        }
        return QVariant();
    case Qt::DecorationRole:
        if (column->Properties.Kind == TGridEditorKind::ImageComboBox && column->Properties.Images) {
            const Variant &value = FController->GetValue(record, AIndex.column());
            // The first item with an equal value wins; a value without an item gets no picture.
            for (const TImageComboItem &item : column->Properties.Items)
                if (item.Value == value) // the pixmap keeps its own size: combined status glyphs are wide
                    return column->Properties.Images->GetImage(item.ImageIndex);
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        // Cast to int because Qt's views read this role as a number; the column sets the
        // horizontal part and the text is centred vertically.
        return int(column->Properties.Alignment | Qt::AlignVCenter);
    case Qt::FontRole:
        if (FStrikeOut && FStrikeOut(record)) {
            QFont font = FFont;
            font.setStrikeOut(true);
            return font;
        }
        return QVariant();
    case Qt::ToolTipRole:
        if (const QString hint = FView->CellHint(record, column); !hint.isEmpty())
            return hint;
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TGridViewData::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation != Qt::Horizontal)
        return QVariant();
    // The section is an item index, as in the cells, not a display position.
    const TGridColumn *column = FView->ColumnByItemIndex(ASection);
    if (!column)
        return QVariant();
    if (ARole == Qt::DisplayRole)
        return column->ShowCaption ? column->Caption : QString();
    if (ARole == Qt::TextAlignmentRole)
        return int(column->HeaderAlignment | Qt::AlignVCenter);
    if (ARole == Qt::DecorationRole && !column->HeaderGlyph.isNull())
        return column->HeaderGlyph;
    return QVariant();
}

Qt::ItemFlags TGridViewData::flags(const QModelIndex &AIndex) const
{
    if (!AIndex.isValid())
        return Qt::NoItemFlags;
    // Neither editable nor user-checkable, so Qt's standard delegates show the check boxes without
    // letting a click change them.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QString TGridViewData::FooterText(int AItemIndex) const
{
    return AItemIndex >= 0 && AItemIndex < int(FFooters.size()) ? FFooters[size_t(AItemIndex)] : QString();
}

bool TGridViewData::HasFooter() const
{
    // Goes by item index, so a hidden column with a summary counts as well.
    for (int i = 0; i < FView->ItemCount(); ++i)
        if (const TGridColumn *column = FView->ColumnByItemIndex(i);
            column && column->FooterSummary.Kind != TGridSummaryKind::None)
            return true;
    return false;
}

void TGridViewData::Refresh()
{
    // Returns before TakeChanges, so the changes stay with the controller for a later call.
    if (FController->IsLocked())
        return;
    TGridDataController::TChanges changes = FController->TakeChanges();
    const bool flat
        = !FView->Filter().IsFiltering() && FView->GroupedColumns().isEmpty() && FView->SortedColumns().isEmpty();
    // A filtered, sorted or grouped view may move any changed row: it is rebuilt. A plain view takes
    // appended rows as one insertion and changed cells in place.
    if (changes.Structure || !flat || !FFlat || columnCount() != int(FFooters.size())) {
        Rebuild();
        return;
    }
    const int recordCount = FController->RecordCount();
    if (changes.FirstAppended >= 0 && changes.FirstAppended < recordCount) {
        // In a plain view row and record numbers are the same. With 3 rows and 2 appended records,
        // FirstAppended is 3 and RecordCount 5, so rows 3 to 4 are announced.
        const int first = int(FRows.size());
        beginInsertRows(QModelIndex(), first, recordCount - 1);
        FRows.reserve(size_t(recordCount));
        for (int r = changes.FirstAppended; r < recordCount; ++r)
            FRows.push_back(r);
        // The root's range and the inverse tables are updated before endInsertRows, because views
        // ask for the new row count and indexes as soon as it signals.
        FNodes[0].Last = int(FRows.size());
        BuildInverse();
        endInsertRows();
    }
    if (!changes.ChangedRecords.empty()) {
        const auto [low, high] = std::minmax_element(changes.ChangedRecords.begin(), changes.ChangedRecords.end());
        // One range covers the changes: records 2 and 9 announce rows 2 to 9, untouched ones
        // included. Record numbers serve as rows here because the view is plain.
        emit dataChanged(index(*low, 0), index(*high, columnCount() - 1));
    }
    ComputeFooters();
    emit ViewChanged();
}

void TGridViewData::Rebuild()
{
    // Has to precede the first change to rows or nodes, and endResetModel has to follow the last,
    // so that views never read a half-built tree.
    beginResetModel();
    const int recordCount = FController->RecordCount();
    const TGridFilterCriteria &filter = FView->Filter();

    const QVector<TGridColumn *> grouped = FView->GroupedColumns();
    std::vector<TSortKey> keys;
    // Grouped columns come first among the sort keys, in level order, since BuildGroups needs
    // equal group values side by side. A grouped column with no sort order sorts ascending.
    for (const TGridColumn *column : grouped)
        keys.push_back({column, column->ItemIndex, column->SortOrder == soDescending});
    for (const TGridColumn *column : FView->SortedColumns())
        if (column->GroupIndex < 0)
            keys.push_back({column, column->ItemIndex, column->SortOrder == soDescending});
    if (keys.empty()) {
        // Emptying the keys as well makes the next sorted rebuild sort afresh, since its key list
        // is not empty.
        FSortedRecords = {};
        FSortedKeys.clear();
    } else
        SortRecords(keys);

    FRows.clear();
    FRows.reserve(size_t(recordCount));
    const auto take = [&](int ARecord) { FRows.push_back(ARecord); };
    if (filter.IsFiltering()) {
        TRecordAccess access(*FController);
        const auto pick = [&](int ARecord) {
            access.Record = ARecord;
            if (filter.Matches(access))
                take(ARecord);
        };
        if (keys.empty())
            for (int r = 0; r < recordCount; ++r)
                pick(r);
        else
            for (int r : FSortedRecords)
                pick(r);
    } else if (keys.empty()) {
        for (int r = 0; r < recordCount; ++r)
            take(r);
    } else
        FRows = FSortedRecords;
    // The reserve was for the full record count; a narrow filter may leave few rows.
    FRows.shrink_to_fit();

    FNodes.clear();
    FNodes.emplace_back();
    FNodes[0].First = 0;
    FNodes[0].Last = int(FRows.size());
    FNodes[0].Expanded = true;
    std::vector<const TGridColumn *> groupColumns(grouped.begin(), grouped.end());
    if (!groupColumns.empty())
        BuildGroups(0, groupColumns);
    // Remembered so that Refresh can tell whether its in-place path fits the rows as they stand.
    FFlat = grouped.isEmpty() && keys.empty() && !filter.IsFiltering();
    BuildInverse();
    ComputeFooters();
    endResetModel();
    // The reset makes views drop their expansion state, so it is announced again once the new
    // nodes can be read.
    emit ExpansionChanged();
    emit ViewChanged();
}

void TGridViewData::SortRecords(const std::vector<TSortKey> &AKeys)
{
    const int recordCount = FController->RecordCount();
    // The order is reused when keys, value version and record count all match, as when just the
    // filter changed.
    if (AKeys == FSortedKeys && FSortedVersion == FController->ValueVersion()
        && int(FSortedRecords.size()) == recordCount)
        return;
    // Starts again from record order, not from the previous sort, so that ties fall back to record
    // numbers.
    FSortedRecords.resize(size_t(recordCount));
    for (int r = 0; r < recordCount; ++r)
        FSortedRecords[size_t(r)] = r;

    // Without a compare handler, a key whose values are all texts (or empty) is read once per
    // record and compared as the grid compares two texts, instead of converting both values on
    // every comparison.
    struct TTextKey {
        std::vector<QString> Texts; ///< empty when the key is compared through the controller
        std::vector<char> Present;
    };
    std::vector<TTextKey> textKeys(AKeys.size());
    if (!FController->OnCompare()) {
        for (size_t k = 0; k < AKeys.size(); ++k) {
            TTextKey &key = textKeys[k];
            key.Texts.resize(size_t(recordCount));
            key.Present.resize(size_t(recordCount), 0);
            for (int r = 0; r < recordCount; ++r) {
                const Variant &value = FController->GetValue(r, AKeys[k].ItemIndex);
                if (value.IsEmptyOrNull())
                    continue;
                if (!value.IsText()) {
                    // One value that is not text sends this whole key back to the controller's
                    // comparison; other keys keep their texts.
                    key = TTextKey();
                    break;
                }
                key.Texts[size_t(r)] = value.ToString();
                key.Present[size_t(r)] = 1;
            }
        }
    }

    const TGridDataController &controller = *FController;
    const auto less = [&](int a, int b) {
        for (size_t k = 0; k < AKeys.size(); ++k) {
            const TSortKey &key = AKeys[k];
            const TTextKey &text = textKeys[k];
            int c;
            if (!text.Texts.empty()) {
                const bool aPresent = text.Present[size_t(a)];
                const bool bPresent = text.Present[size_t(b)];
                // An empty value sorts before a text: 0 - 1 gives -1. Two empty values give 0 and
                // leave the decision to the next key.
                c = aPresent && bPresent
                    ? QString::compare(text.Texts[size_t(a)], text.Texts[size_t(b)], Qt::CaseInsensitive)
                    : int(aPresent) - int(bPresent);
            } else
                c = controller.CompareValues(
                    key.Column, controller.GetValue(a, key.ItemIndex), controller.GetValue(b, key.ItemIndex));
            if (c != 0)
                return key.Descending ? c > 0 : c < 0;
        }
        return false;
    };
    // Records already in key order (a reload of sorted rows) are left as they are.
    if (!std::is_sorted(FSortedRecords.begin(), FSortedRecords.end(), less))
        std::stable_sort(FSortedRecords.begin(), FSortedRecords.end(), less);
    FSortedKeys = AKeys;
    FSortedVersion = FController->ValueVersion();
}

// Cuts the node's range into runs of equal values, one child per run, and repeats this inside each
// run for the next level. Values A, A, B, B, B in rows 0 to 4 give the ranges 0 to 2 and 2 to 5,
// the end excluded. The rows must already be sorted by the group columns.
void TGridViewData::BuildGroups(int ANode, const std::vector<const TGridColumn *> &AGroupColumns)
{
    // The root has level -1, so its children take the first group column. Past the last column the
    // node stays a leaf and holds data rows.
    const int level = FNodes[size_t(ANode)].Level + 1;
    if (level >= int(AGroupColumns.size()))
        return;
    const TGridColumn *column = AGroupColumns[size_t(level)];
    const int first = FNodes[size_t(ANode)].First;
    const int last = FNodes[size_t(ANode)].Last;
    int start = first;
    while (start < last) {
        const Variant &value = FController->GetValue(FRows[size_t(start)], column->ItemIndex);
        int end = start + 1;
        while (end < last
            && FController->CompareValues(column, value, FController->GetValue(FRows[size_t(end)], column->ItemIndex))
                == 0)
            ++end;
        TGroupNode node;
        node.Parent = ANode;
        node.Row = int(FNodes[size_t(ANode)].Children.size());
        node.Level = level;
        node.First = start;
        node.Last = end;
        node.Value = value;
        const QString valueText = FController->GetDisplayText(FRows[size_t(start)], column->ItemIndex);
        // The path joins the display texts from the top level down, so equal texts under different
        // parents stay apart. Expansion is looked up by it because node numbers change with each
        // rebuild.
        node.Path = FNodes[size_t(ANode)].Path + QChar(0x1F) + valueText;
        node.Text = column->Caption + QStringLiteral(" : ") + valueText + QStringLiteral(" (")
            + FormatGridNumber(QStringLiteral("# records"), end - start) + QStringLiteral(")");
        node.Expanded = FAllExpanded || FExpandedPaths.contains(node.Path);
        const int id = int(FNodes.size());
        FNodes.push_back(std::move(node));
        // FNodes is indexed anew each time instead of holding a reference to the parent, because
        // push_back, here and in the recursion, may move the nodes.
        FNodes[size_t(ANode)].Children.push_back(id);
        BuildGroups(id, AGroupColumns);
        start = end;
    }
}

// Inverts FRows for IndexOfRecord. It has to run after the nodes are final, since it stores leaf
// numbers and rows counted from each leaf's start.
void TGridViewData::BuildInverse()
{
    const size_t count = size_t(FController->RecordCount());
    FRecordNode.assign(count, -1);
    FRecordRow.assign(count, 0);
    for (size_t n = 0; n < FNodes.size(); ++n) {
        const TGroupNode &node = FNodes[n];
        if (!node.Children.empty() || (n == 0 && FNodes.size() > 1))
            continue;
        for (int i = node.First; i < node.Last; ++i) {
            FRecordNode[size_t(FRows[size_t(i)])] = int(n);
            // In a leaf with First 2, the record at FRows[3] gets row 1.
            FRecordRow[size_t(FRows[size_t(i)])] = i - node.First;
        }
    }
}

void TGridViewData::ComputeFooters()
{
    // One slot per item index, deleted columns included, so FooterText can look up by item index
    // and Refresh can compare the size with the column count.
    FFooters.assign(size_t(FView->ItemCount()), QString());
    for (int item = 0; item < FView->ItemCount(); ++item) {
        const TGridColumn *column = FView->ColumnByItemIndex(item);
        if (!column || column->FooterSummary.Kind == TGridSummaryKind::None)
            continue;
        const TGridSummary &summary = column->FooterSummary;
        double sum = 0, low = 0, high = 0;
        int count = 0;
        // Sums over the rows that passed the filter, including those inside collapsed groups.
        for (int record : FRows) {
            const Variant &value = FController->GetValue(record, item);
            if (value.IsEmptyOrNull())
                continue;
            double number = 0;
            // Count takes values of any type, so it skips the conversion; the other kinds leave
            // out a value whose conversion throws. For 4, empty, a text that fails to convert and
            // 10, Count gives 3, Sum 14 and Average 14 / 2 = 7.
            if (summary.Kind != TGridSummaryKind::Count) {
                try {
                    number = value.ToDouble();
                } catch (const Exception &) {
                    continue;
                }
            }
            // The first number seeds both limits; starting from 0 would make 0 the minimum of 4
            // and 10. With no numbers both stay 0.
            low = count == 0 ? number : std::min(low, number);
            high = count == 0 ? number : std::max(high, number);
            sum += number;
            ++count;
        }
        double result = 0;
        switch (summary.Kind) {
        case TGridSummaryKind::Sum:
            result = sum;
            break;
        case TGridSummaryKind::Min:
            result = low;
            break;
        case TGridSummaryKind::Max:
            result = high;
            break;
        case TGridSummaryKind::Count:
            result = count;
            break;
        case TGridSummaryKind::Average:
            // Without this test an average over no values would divide by zero.
            result = count ? sum / count : 0;
            break;
        case TGridSummaryKind::None:
            break;
        }
        QString format = summary.Format;
        // The summary's own format comes first. Otherwise a count is written as a whole number and
        // the other kinds follow the column's cell format.
        if (format.isEmpty())
            format = summary.Kind == TGridSummaryKind::Count ? QStringLiteral("0") : column->Properties.DisplayFormat;
        FFooters[size_t(item)] = FormatGridNumber(format, result);
    }
}

} // namespace bcv
