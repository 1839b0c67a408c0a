/*
 * Keeps a set of 64-bit numbers in step between check buttons in a menu, a grid column's filter,
 * an SQL condition and a stored layout. FFilterValues is the state they share. A click travels
 * from the buttons through FilterButtonClick to the grid criteria and then to the listeners, while
 * a value set by code goes through ApplyFilterViewValue, which stores it and has the menu follow.
 * SetFilterValue does not build grid conditions, so paths that need them call
 * ApplyFilterValuesToGrid. Caption, default and value are given before Build.
 */
#include "gui/inputs/ClassBarMenuFilterView_MultipleChoice.h"

#include "foundation/files/StreamIo.h"
#include "foundation/text/Format.h"
#include "foundation/text/TextRoutines.h"
#include "gui/inputs/ClassBarMenuFilterView_Ordinal.h"
#include "platform/widgets/GridFilterCriteria.h"
#include "sql/driver/SQL_Parameters.h"

namespace bcv {

namespace {

// Stands ahead of the count in the stored record. LoadFromStream skips a record with another
// number, so a changed layout needs a new one.
constexpr qint32 MultipleChoiceStreamVersion = 1;

/// One update of the grid's filter, active afterwards.
class TFilterUpdate
{
public:
    // The criteria must not be null; both users test FGridFilterCriteria before they create this
    // object.
    explicit TFilterUpdate(TGridFilterCriteria *ACriteria) : FCriteria(ACriteria) { FCriteria->BeginUpdate(); }
    ~TFilterUpdate()
    {
        // Activation happens inside the update, before EndUpdate, so it belongs to the same batch
        // as the changed conditions. Being in the destructor, both calls also run when an
        // exception leaves the scope.
        FCriteria->SetActive(true);
        FCriteria->EndUpdate();
    }
    // A copy would run the destructor a second time and call EndUpdate once more than BeginUpdate.
    TFilterUpdate(const TFilterUpdate &) = delete;
    TFilterUpdate &operator=(const TFilterUpdate &) = delete;

private:
    // Borrowed, not owned; it has to outlive the update.
    TGridFilterCriteria *FCriteria;
};

} // namespace

TBarMenuFilterView_MultipleChoice::TBarMenuFilterView_MultipleChoice(qint64 AFilterID,
    TBarMenuFilterViewType AFilterType, TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot,
    int ABarGroupIndex, TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{ }

TBarMenuFilterViewClass TBarMenuFilterView_MultipleChoice::ViewClass()
{
    // Built on the first call and kept for the rest of the program, so every caller gets the same
    // pointer.
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_MultipleChoice>(
        QStringLiteral("TBarMenuFilterView_MultipleChoice"), TBarMenuFilterView::ViewClass());
    return info.get();
}

namespace {

TBarMenuFilterView_MultipleChoice *AddMultipleChoice(TBarMenuFilterManager *AManager, qint64 AFilterID,
    TBarMenuFilterViewType AFilterType, const QString &ACaption, TGridColumn *AColumn)
{
    // Group 0: the buttons are independent check buttons.
    auto *view = dynamic_cast<TBarMenuFilterView_MultipleChoice *>(
        AManager->AddFilterByType(AFilterID, AFilterType, AColumn, 0));
    // The type registered for AFilterType decides which class is created, so the cast is the check
    // that it is this kind of view.
    if (!view)
        throw Exception(QStringLiteral("Invalid class typecast"));
    // An empty caption leaves the one the view already has.
    if (!ACaption.isEmpty())
        view->SetMenuCaption(ACaption);
    return view;
}

} // namespace

TBarMenuFilterView_MultipleChoice *TBarMenuFilterView_MultipleChoice::AddVisible(
    TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID, TBarMenuFilterViewType AFilterType,
    const QString &ANameFilter, TGridColumn *AColumn, const TValues &AValuesDefault, const TValues &AValues)
{
    TBarMenuFilterView_MultipleChoice *view
        = AddMultipleChoice(ABarFilterManager, AFilterID, AFilterType, ANameFilter, AColumn);
    // Default and value go in before Build. As long as the view has no menu, SetFilterValue with
    // fceNo stores the set and returns without a notice.
    view->SetDefaultFilterValue(AValuesDefault);
    view->SetFilterValue(AValues, fceNo);
    view->Build();
    return view;
}

TBarMenuFilterView_MultipleChoice *TBarMenuFilterView_MultipleChoice::AddVisible(
    TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID, TBarMenuFilterViewType AFilterType,
    const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText)
{
    TBarMenuFilterView_MultipleChoice *view
        = AddMultipleChoice(ABarFilterManager, AFilterID, AFilterType, ANameFilter, AColumn);
    // Set before Build, like the caption. This overload leaves the value and the default as empty
    // sets, which means all items.
    if (!AAllItemsText.isEmpty())
        view->SetAllItemsText(AAllItemsText);
    view->Build();
    return view;
}

TBarMenuFilterView_MultipleChoice *TBarMenuFilterView_MultipleChoice::AddHidden(TBarMenuFilterManager *ABarManager)
{
    // The manager takes ownership and the returned pointer is borrowed. Without menu, column and
    // criteria, the grid and menu methods return early, and the set serves EvaluateFilter and
    // AddWhereCondition.
    return ABarManager->Add(std::make_unique<TBarMenuFilterView_MultipleChoice>(
        0, tbgmfUnknown, ABarManager, nullptr, 0, nullptr, nullptr));
}

QString TBarMenuFilterView_MultipleChoice::ValuePattern(qint64 AValue)
{
    // The angle brackets delimit the number: 12 gives "%<12>%", which matches "<3><12>" but not
    // "<123>".
    return QStringLiteral("%<") + QString::number(AValue) + QStringLiteral(">%");
}

bool TBarMenuFilterView_MultipleChoice::SameSet(const TValues &A, const TValues &B)
{
    // Both directions are needed: {3} against {3, 7} passes the first loop and fails in the
    // second. Sizes are not compared, because {3, 3, 7} and {7, 3} count as the same set.
    for (const qint64 value : A)
        if (!B.contains(value))
            return false;
    for (const qint64 value : B)
        if (!A.contains(value))
            return false;
    return true;
}

void TBarMenuFilterView_MultipleChoice::SetFilterValue(const TValues &AValues, TFireChangedEvent AFireChangedEvent)
{
    // A copy taken before the store. The comparison runs after a direct menu update, which may
    // drop values: with {3} set and no button for 9, setting {3, 9} ends as {3} again, so fceAuto
    // gives no notice.
    const TValues previous = FFilterValues;
    ApplyFilterViewValue(
        *this, AFireChangedEvent, [&] { FFilterValues = AValues; }, [&] { return !SameSet(FFilterValues, previous); });
}

bool TBarMenuFilterView_MultipleChoice::EvaluateFilter(const QString &AValue) const
{
    if (FFilterValues.isEmpty())
        return true;
    // The in-memory counterpart of ValuePattern: the same bracketed token is searched, so 1 is not
    // found in "<12>". One matching token is enough.
    for (const qint64 value : FFilterValues)
        if (AValue.contains(QLatin1Char('<') + QString::number(value) + QLatin1Char('>')))
            return true;
    return false;
}

void TBarMenuFilterView_MultipleChoice::AddWhereCondition(
    TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder, const QString &AFieldName) const
{
    if (FFilterValues.isEmpty())
        return;
    // The OR conditions are collected in a builder of their own so that they can be wrapped as one
    // unit. AND binds tighter than OR, so without the parentheses "a AND b OR c" would let rows
    // through that fail a.
    TSQL_WhereQueryBuilder group;
    group.TableName = ASQL_SelectQueryBuilder.TableName;
    for (const qint64 value : FFilterValues)
        group.AddCondition(
            AFieldName, Variant(ValuePattern(value)), ftWideString, QStringLiteral("LIKE"), QStringLiteral("OR"));
    // The joining AND is written by hand because the group is added as finished text; an empty
    // WHERE part must not start with it.
    if (!ASQL_SelectQueryBuilder.WhereSQL.isEmpty())
        ASQL_SelectQueryBuilder.WhereSQL += QStringLiteral(" AND ");
    ASQL_SelectQueryBuilder.WhereSQL += QLatin1Char('(') + group.WhereSQL + QLatin1Char(')');
    // The parameters move along with the text that refers to them, in the order of the conditions.
    ASQL_SelectQueryBuilder.Parameters.append(group.Parameters);
}

QList<TBarButton *> TBarMenuFilterView_MultipleChoice::ValueButtons() const
{
    // Gives the buttons in menu order. The list is empty while there is no menu, and links that
    // are not buttons, as well as the all-items button, are left out.
    QList<TBarButton *> buttons;
    if (!FMenuBarSubItem)
        return buttons;
    const TBarItemLinks &links = FMenuBarSubItem->ItemLinks();
    for (int i = 0; i < links.Count(); ++i) {
        auto *button = qobject_cast<TBarButton *>(links.Item(i));
        if (button && button != FAllItemsMenuBarButton)
            buttons << button;
    }
    return buttons;
}

void TBarMenuFilterView_MultipleChoice::RemoveViewCriteria()
{
    RemoveGridFilter();
}

void TBarMenuFilterView_MultipleChoice::ApplyValuesToGroup(const TValues &AValues)
{
    // Callers remove the view's former conditions first. The group sits under the root, so its
    // alternatives stay apart from the conditions of other columns.
    TGridFilterCriteriaItemList *group = FGridFilterCriteria->Root()->AddItemList(fboOr);
    // Has to exist before the loop, since ApplyGridFilterValue adds one entry to this list for
    // each condition it creates.
    FFilterInfo = std::make_unique<TGridColumnFilterInfoList>(fboOr);
    for (const qint64 value : AValues)
        ApplyGridFilterValue(group, foLike, Variant(value));
    // With no condition added, the empty group is taken out again and the filter information is
    // dropped with it, so neither describes a filter that is not there.
    if (group->Count() == 0) {
        FGridFilterCriteria->FreeNode(group);
        FFilterInfo.reset();
    }
}

bool TBarMenuFilterView_MultipleChoice::ApplyGridFilterValue(
    TGridFilterCriteriaItemList *AFilterCriteriaItemList, TGridFilterOperatorKind AOperatorKind, const Variant &AValue)
{
    // AValue arrives as the plain number and is turned into its pattern here. Callers must not
    // pass a finished pattern: 7 becomes "%<7>%" for the base method and the filter information
    // alike.
    const qint64 value = AValue.ToInt64();
    const Variant pattern(ValuePattern(value));
    const bool found = TBarMenuFilterView::ApplyGridFilterValue(AFilterCriteriaItemList, AOperatorKind, pattern);
    if (!found) {
        // The cast gives null when FFilterInfo is empty or no list; the condition is then not
        // recorded, but the value still joins the set.
        if (auto *list = dynamic_cast<TGridColumnFilterInfoList *>(FFilterInfo.get()))
            list->AddItemInfo(std::make_unique<TGridColumnFilterInfoItem>(FGridColumn, pattern, AOperatorKind));
        // Keeps each number in the set once, also when the caller has already stored it.
        if (!FFilterValues.contains(value))
            FFilterValues.append(value);
    }
    return found;
}

void TBarMenuFilterView_MultipleChoice::FilterButtonClick(TBarButton *AButton)
{
    const bool allItems = AButton == FAllItemsMenuBarButton;
    const QList<TBarButton *> buttons = ValueButtons();
    // Button states first: all items releases the others; the last released value presses it again.
    if (allItems) {
        // Buttons of group 0 do not release each other, so this has to be done one by one.
        for (TBarButton *button : buttons)
            button->SetDown(false);
        AButton->SetDown(true);
    } else if (FAllItemsMenuBarButton) {
        bool anyDown = false;
        for (TBarButton *button : buttons)
            anyDown = anyDown || button->Down();
        FAllItemsMenuBarButton->SetDown(!anyDown);
    }
    // Collected only after the button states are settled. Two buttons with the same tag count as
    // one value.
    TValues values;
    for (TBarButton *button : buttons)
        if (button->Down() && !values.contains(button->Tag()))
            values << button->Tag();
    if (FGridColumn && FGridFilterCriteria) {
        // The block ends the grid update before the glyph is refreshed and listeners are notified,
        // so they do not run inside an open update.
        TFilterUpdate update(FGridFilterCriteria);
        RemoveViewCriteria();
        // ApplyGridFilterValue appends to the set while conditions are added, so the old values
        // must be gone first.
        FFilterValues.clear();
        if (!values.isEmpty())
            ApplyValuesToGroup(values);
    }
    // Without a grid column the set comes from the buttons alone (the SQL condition uses it).
    FFilterValues = values;
    UpdateFilterMenuGlyph();
    NotifyFilterChanged();
}

void TBarMenuFilterView_MultipleChoice::ApplyFilterValuesToGrid()
{
    if (!FGridColumn || !FGridFilterCriteria)
        return;
    // An empty set removes the condition without TFilterUpdate, whose destructor would switch the
    // grid's filter on.
    if (FFilterValues.isEmpty()) {
        RemoveGridFilter();
        return;
    }
    TFilterUpdate update(FGridFilterCriteria);
    RemoveViewCriteria();
    // The member itself is passed by reference. The loop over it stays valid because
    // ApplyGridFilterValue appends only values the set lacks, and each of these is in it.
    ApplyValuesToGroup(FFilterValues);
}

bool TBarMenuFilterView_MultipleChoice::UpdateMenuFromFilter()
{
    // Without a menu there is nothing to check the set against, so it is kept whole.
    if (!FMenuBarSubItem)
        return true;
    TValues values;
    // Buttons are both pressed and released here, as independent buttons keep their old state
    // otherwise. With set {3, 9} and buttons 3 and 7, button 3 goes down, 7 goes up, 9 is dropped
    // and the answer is false.
    for (TBarButton *button : ValueButtons()) {
        const bool down = FFilterValues.contains(button->Tag());
        button->SetDown(down);
        if (down && !values.contains(button->Tag()))
            values << button->Tag();
    }
    if (FAllItemsMenuBarButton)
        FAllItemsMenuBarButton->SetDown(values.isEmpty());
    // Compared before the assignment below, which would make both sides equal.
    const bool same = SameSet(FFilterValues, values);
    FFilterValues = values;
    UpdateFilterMenuGlyph();
    return same;
}

bool TBarMenuFilterView_MultipleChoice::GetFilterDescription(QString &AText)
{
    AText.clear();
    if (!FRootBarSubItem)
        return false;
    // Group 0 is the group AddMultipleChoice gives to its buttons.
    TBarSubItem *subItem = TBarMenuManager::GetSubItemByChildrenGroupIndex(FRootBarSubItem, 0);
    if (!subItem)
        return false;
    // The text comes from the pressed buttons, not from FFilterValues. With caption Kind and
    // buttons A and B down it is (<Kind> = "A" or <Kind> = "B"); a single button gives no
    // parentheses.
    QStringList texts;
    const TBarItemLinks &links = subItem->ItemLinks();
    for (int i = 0; i < links.Count(); ++i) {
        auto *button = qobject_cast<TBarButton *>(links.Item(i));
        if (button && button->Down() && button != FAllItemsMenuBarButton)
            texts << Format(QStringLiteral("<%0:s> = \"%1:s\""),
                {UndoubleChar(subItem->Caption(), QLatin1Char('&')),
                    UndoubleChar(button->Caption(), QLatin1Char('&'))});
    }
    AText = texts.join(QStringLiteral(" or "));
    if (texts.size() > 1)
        AText = QLatin1Char('(') + AText + QLatin1Char(')');
    return !texts.isEmpty();
}

void TBarMenuFilterView_MultipleChoice::LoadFromStream(QIODevice &AStream)
{
    TValues values;
    try {
        // A record of another version leaves the current set and the grid as they are, unlike a
        // damaged one, which ends as all items.
        if (StreamReadLE<qint32>(AStream) != MultipleChoiceStreamVersion)
            return;
        // The count is widened before it is multiplied, as 300000000 * 8 does not fit 32 bits. A
        // count of 3 needs 24 bytes, so 16 left is refused. A sequential device cannot tell its
        // remaining length and relies on the reads failing.
        const qint32 count = StreamReadLE<qint32>(AStream);
        // A count beyond the bytes left is a damaged record, refused before reading on.
        if (count < 0 || (!AStream.isSequential() && qint64(count) * 8 > AStream.bytesAvailable()))
            throw EStreamError(QStringLiteral("Stream read error"));
        for (qint32 i = 0; i < count; ++i)
            values << StreamReadLE<qint64>(AStream);
    } catch (const EStreamError &) {
        // Values read before the failure are dropped too, so a partial set is not applied.
        values.clear();
    }
    FFilterValues = values;
    ApplyFilterValuesToGrid();
}

void TBarMenuFilterView_MultipleChoice::SaveToStream(QIODevice &AStream)
{
    // The base class's part comes first, so the stream must stand behind it when LoadFromStream
    // reads the version.
    TBarMenuFilterView::SaveToStream(AStream);
    StreamWriteLE<qint32>(AStream, MultipleChoiceStreamVersion);
    StreamWriteLE<qint32>(AStream, qint32(FFilterValues.size()));
    for (const qint64 value : FFilterValues)
        StreamWriteLE<qint64>(AStream, value);
}

void TBarMenuFilterView_MultipleChoice::Reset()
{
    // Done separately because SetFilterValue stores the set, updates the menu and notifies, but
    // does not remove grid conditions. Here the condition goes before listeners hear of the
    // change.
    RemoveViewCriteria();
    SetFilterValue(TValues(), fceAuto);
}

void TBarMenuFilterView_MultipleChoice::ResetToDefaults()
{
    SetFilterValue(FFilterValuesDefault, fceAuto);
}

void TBarMenuFilterView_MultipleChoice::Store()
{
    // Keeps a copy of its own, since the base class does not know this set.
    FFilterValuesStored = FFilterValues;
    TBarMenuFilterView::Store();
}

void TBarMenuFilterView_MultipleChoice::Restore()
{
    // The set is written directly, not through SetFilterValue. The grid step comes last and works
    // with the set FFilterValues holds by then.
    FFilterValues = FFilterValuesStored;
    TBarMenuFilterView::Restore();
    ApplyFilterValuesToGrid();
}

} // namespace bcv
