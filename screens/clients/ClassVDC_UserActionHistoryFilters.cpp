/*
 * Builds the "Applies to", "Origin" and "Issues" filters of action-history grids and turns their
 * chosen values into SQL conditions. The entity-type view sits directly on the ordinal view and
 * uses 0 for all kinds; the other two take their adders and value reading from a shared template
 * and add a class record and a WHERE part. In each of the three, the choice of all adds nothing to
 * the query. The registration function at the end ties each filter type to its view class.
 */
#include "screens/clients/ClassVDC_UserActionHistoryFilters.h"

#include "gui/BarMenuFilterViewClassFactory.h"
#include "sql/driver/SQL_Parameters.h"

namespace bcv {

TControlData_UserActionEntityType::TControlData_UserActionEntityType()
{
    // Keeps the kinds in the order FillStrings delivers them.
    FSortItemList = false;
}

void TControlData_UserActionEntityType::AddListItems()
{
    TStringObjectList strings;
    // The excluded kind is read when the list is filled, so a later change shows only after a
    // rebuild.
    TUserActionEntityTypeHelper::FillStrings(strings, FExcludeEntityType);
    for (const auto &[text, value] : strings)
        FItemList.Add(text, value);
}

TBarMenuFilterView_UserActionEntityType::TBarMenuFilterView_UserActionEntityType(qint64 AFilterID,
    TBarMenuFilterViewType AFilterType, TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot,
    int ABarGroupIndex, TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView_Ordinal(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{
    // Id 0 marks a view made by AddHidden, which has no menu and so gets no list of kinds here.
    if (AFilterID != 0)
        SetControlData(std::make_unique<TControlData_UserActionEntityType>());
    FMenuCaption = QStringLiteral("Applies to");
    // The all-items tag, the default, the current and the stored value agree on 0, which is
    // taeUnknown, so the view starts out unfiltered.
    FAllItemsBarButtonTag = 0;
    FFilterValueDefault = 0;
    FFilterBarButtonTag = 0;
    FFilterBarButtonTagStored = 0;
}

TBarMenuFilterViewClass TBarMenuFilterView_UserActionEntityType::ViewClass()
{
    // The function-local static creates the class record once, on first use, and keeps owning it;
    // callers get the same pointer each time and must not delete it.
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_UserActionEntityType>(
        QStringLiteral("TBarMenuFilterView_UserActionEntityType"), TBarMenuFilterView_Ordinal::ViewClass());
    return info.get();
}

TBarMenuFilterView_UserActionEntityType *TBarMenuFilterView_UserActionEntityType::AddVisible(
    TBarMenuFilterManager *AManager, qint64 AFilterID, const QString &ANameFilter, TGridColumn *AColumn,
    const QString &AAllItemsText)
{
    return AddVisible(AManager, AFilterID, ANameFilter, AColumn, AAllItemsText, taeUnknown, taeUnknown);
}

TBarMenuFilterView_UserActionEntityType *TBarMenuFilterView_UserActionEntityType::AddVisible(
    TBarMenuFilterManager *AManager, qint64 AFilterID, const QString &ANameFilter, TGridColumn *AColumn,
    const QString &AAllItemsText, TUserActionEntityType AValue, TUserActionEntityType AValueDefault)
{
    // The helper takes the default before the value, the reverse of this method's own parameter
    // order. Both have the same integer type, so the compiler would not notice a swap.
    auto *view = dynamic_cast<TBarMenuFilterView_UserActionEntityType *>(AddOrdinalFilterViewWithDefault(AManager,
        tbgmfActionEntityType, ANameFilter, AFilterID, AColumn, qint64(AValueDefault), qint64(AValue), AAllItemsText));
    if (!view)
        throw Exception(QStringLiteral("Invalid class typecast"));
    return view;
}

TBarMenuFilterView_UserActionEntityType *TBarMenuFilterView_UserActionEntityType::AddHidden(
    TBarMenuFilterManager *AManager)
{
    return AManager->Add(std::make_unique<TBarMenuFilterView_UserActionEntityType>(
        0, tbgmfActionEntityType, AManager, nullptr, 0, nullptr, nullptr));
}

TUserActionEntityType TBarMenuFilterView_UserActionEntityType::GetFilterValue(
    const TBarMenuFilterView_UserActionEntityType *AView)
{
    // The base class has to be named in the call because the static GetFilterValue of this class
    // hides the inherited one. Zero and negative values both read as taeUnknown.
    if (!AView || AView->TBarMenuFilterView_Ordinal::GetFilterValue() <= 0)
        return taeUnknown;
    return TUserActionEntityTypeHelper::FromInt(AView->TBarMenuFilterView_Ordinal::GetFilterValue());
}

TUserActionEntityType TBarMenuFilterView_UserActionEntityType::GetFilterValueDefault(
    const TBarMenuFilterView_UserActionEntityType *AView)
{
    if (!AView || AView->FilterValueDefault() <= 0)
        return taeUnknown;
    return TUserActionEntityTypeHelper::FromInt(AView->FilterValueDefault());
}

void TBarMenuFilterView_UserActionEntityType::SetFilterValue(
    TUserActionEntityType AValue, TFireChangedEvent AFireChangedEvent)
{
    TBarMenuFilterView_Ordinal::SetFilterValue(qint64(AValue), AFireChangedEvent);
}

void TBarMenuFilterView_UserActionEntityType::AddWhereCondition(TSQL_SelectQueryBuilder &ABuilder) const
{
    const qint64 value = TBarMenuFilterView_Ordinal::GetFilterValue();
    // Two tests guard the text built below: the value must lie above the all-items tag, 0, and
    // must have an entry in the enumeration's table. A number that is no known kind therefore adds
    // no condition.
    if (value <= FAllItemsBarButtonTag
        || !TUserActionEntityTypeHelper::Info(TUserActionEntityTypeHelper::FromInt(value)))
        return;
    // The kind is one of the enumeration's own numbers, checked above.
    if (!ABuilder.WhereSQL.isEmpty())
        ABuilder.WhereSQL += QStringLiteral(" AND ");
    // The number goes in as text, not as a parameter, and the column is qualified, so the query
    // must have TT_ACTIONS under that name in its FROM part. With "X=1" already there, a valid
    // kind 3 gives "X=1 AND ([TT_ACTIONS].[ACTION_ENTITY_TYPE]=3)".
    ABuilder.WhereSQL += QStringLiteral("([TT_ACTIONS].[ACTION_ENTITY_TYPE]=") + QString::number(value) + u')';
}

bool TBarMenuFilterView_UserActionEntityType::EvaluateFilter(TUserActionEntityType AValue) const
{
    return AValue == taeUnknown || EvaluateValue(qint64(AValue));
}

void TBarMenuFilterView_UserActionEntityType::ExcludeEntityType(TUserActionEntityType AValue)
{
    // The cast gives null for a view without this kind of list, such as a hidden one, and the call
    // then changes nothing.
    auto *data = dynamic_cast<TControlData_UserActionEntityType *>(ControlData());
    if (!data)
        return;
    data->FExcludeEntityType = AValue;
    // The menu still shows the old list until it is built again.
    Build();
}

// ---- Origin

TBarMenuFilterViewClass TBarMenuFilterView_UserInputOrigin::ViewClass()
{
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_UserInputOrigin>(
        QStringLiteral("TBarMenuFilterView_UserInputOrigin"), TBarMenuFilterView_Ordinal::ViewClass());
    return info.get();
}

void TBarMenuFilterView_UserInputOrigin::AddWhereCondition(
    TSQL_SelectQueryBuilder &ABuilder, const QString &AFieldName) const
{
    const TUserInputOriginFilter filter = GetFilterValue(this);
    if (filter == uiofAll)
        return;
    // The filter's ordinals are those of TUserInputOrigin.
    ABuilder.AddCondition(AFieldName, Variant(qint32(filter)), ftInteger, QStringLiteral("="), QStringLiteral("AND"));
}

// ---- Issues

TBarMenuFilterViewClass TBarMenuFilterView_ErrorIndicator::ViewClass()
{
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_ErrorIndicator>(
        QStringLiteral("TBarMenuFilterView_ErrorIndicator"), TBarMenuFilterView_Ordinal::ViewClass());
    return info.get();
}

void TBarMenuFilterView_ErrorIndicator::AddWhereCondition(
    TSQL_SelectQueryBuilder &ABuilder, const QString &AFieldName) const
{
    switch (GetFilterValue(this)) {
    case eifWarning:
        ABuilder.AddCondition(
            AFieldName, Variant(qint32(eiWarning)), ftInteger, QStringLiteral("="), QStringLiteral("AND"));
        break;
    case eifError:
        ABuilder.AddCondition(
            AFieldName, Variant(qint32(eiError)), ftInteger, QStringLiteral("="), QStringLiteral("AND"));
        break;
    case eifBoth: {
        // The two alternatives are collected in a builder of their own so that their OR does not
        // mix with conditions the caller's query already holds.
        TSQL_WhereQueryBuilder either;
        either.AddCondition(
            AFieldName, Variant(qint32(eiWarning)), ftInteger, QStringLiteral("="), QStringLiteral("OR"));
        either.AddCondition(AFieldName, Variant(qint32(eiError)), ftInteger, QStringLiteral("="), QStringLiteral("OR"));
        // AND binds tighter than OR: without the parentheses, "A AND f=1 OR f=2" would also return
        // rows with f=2 that fail A.
        either.WhereSQL = u'(' + either.WhereSQL + u')';
        ABuilder.Combine(either, QStringLiteral("AND"));
        break;
    }
    // Listed without a condition so that rows of every indicator stay in the result.
    case eifAll:
        break;
    }
}

// The type tags used here must be the same ones the views are added with.
void RegisterUserActionHistoryFilterViews()
{
    TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
        tbgmfActionEntityType, TBarMenuFilterView_UserActionEntityType::ViewClass());
    TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
        tbgmfUserInputOrigin, TBarMenuFilterView_UserInputOrigin::ViewClass());
    TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
        tbgmfErrorIndicator, TBarMenuFilterView_ErrorIndicator::ViewClass());
}

} // namespace bcv
