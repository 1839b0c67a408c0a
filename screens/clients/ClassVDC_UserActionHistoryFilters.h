// The filter-bar menus of action-history grids: which kind of entity the actions apply to ("Applies
// to"), where the input came from ("Origin") and whether it carries a warning or an error ("Issues").
#pragma once

#include "datacache/ClassUserInputOrigin.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"
#include "security/ClassErrorIndicator.h"
#include "security/ClassUserActionEntityType.h"

namespace bcv {

template<> struct TStatusFilterTraits<TUserInputOriginFilterHelper> {
    static constexpr const char *MenuCaption = "Origin";
    static constexpr const char *AllItemsText = "-- Anywhere --";
    static constexpr TBarMenuFilterViewType FilterType = tbgmfUserInputOrigin;
    static constexpr TUserInputOriginFilter ShortDefault = uiofAll;
    static constexpr bool StartsOnAll = true;
};
template<> struct TStatusFilterTraits<TErrorIndicatorFilterHelper> {
    static constexpr const char *MenuCaption = "Issues";
    static constexpr const char *AllItemsText = "-- All --";
    static constexpr TBarMenuFilterViewType FilterType = tbgmfErrorIndicator;
    static constexpr TErrorIndicatorFilter ShortDefault = eifAll;
    static constexpr bool StartsOnAll = true;
};

/// The kinds of entity in pick-list order, less an excluded kind; unsorted.
class TControlData_UserActionEntityType : public TControlData
{
public:
    TControlData_UserActionEntityType();
    void AddListItems() override;
    QString GetDefaultAllItemsText() const override { return QStringLiteral("-- All History --"); }
    TUserActionEntityType FExcludeEntityType = taeUnknown;
};

/// "Applies to": 0 (taeUnknown) for all kinds, else one TUserActionEntityType. Main thread; owned by
/// its manager.
class TBarMenuFilterView_UserActionEntityType : public TBarMenuFilterView_Ordinal
{
public:
    TBarMenuFilterView_UserActionEntityType(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();

    static TBarMenuFilterView_UserActionEntityType *AddVisible(TBarMenuFilterManager *AManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText);
    static TBarMenuFilterView_UserActionEntityType *AddVisible(TBarMenuFilterManager *AManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText, TUserActionEntityType AValue,
        TUserActionEntityType AValueDefault);
    static TBarMenuFilterView_UserActionEntityType *AddHidden(TBarMenuFilterManager *AManager);

    /// The value and the default as kinds; taeUnknown for a null view.
    static TUserActionEntityType GetFilterValue(const TBarMenuFilterView_UserActionEntityType *AView);
    static TUserActionEntityType GetFilterValueDefault(const TBarMenuFilterView_UserActionEntityType *AView);
    void SetFilterValue(TUserActionEntityType AValue, TFireChangedEvent AFireChangedEvent);
    /// "([TT_ACTIONS].[ACTION_ENTITY_TYPE]=<kind>)" joined with AND while a valid kind is chosen.
    void AddWhereCondition(TSQL_SelectQueryBuilder &ABuilder) const;
    /// taeUnknown always passes; any other kind the ordinal test.
    bool EvaluateFilter(TUserActionEntityType AValue) const;
    /// With its list: leaves the kind out of the menu and rebuilds it.
    void ExcludeEntityType(TUserActionEntityType AValue);
};

/// What the "Origin" and "Issues" views share: the adders, the value as the enumeration (the all value for
/// a null view) and the in-memory test (a null view passes everything).
template<class TSelf, class THelper> class TBarMenuFilterView_HistoryStatus : public TBarMenuFilterView_Status<THelper>
{
public:
    using TFilter = typename THelper::TFilter;
    using Adder = TStatusFilterAdder<TSelf, THelper>;
    using TBarMenuFilterView_Status<THelper>::TBarMenuFilterView_Status;

    static TSelf *AddVisible(TBarMenuFilterManager *AManager, qint64 AFilterID, const QString &ANameFilter,
        TGridColumn *AColumn, const QString &AAllItemsText)
    {
        return Adder::AddVisible(AManager, AFilterID, ANameFilter, AColumn, AAllItemsText);
    }
    static TSelf *AddVisible(TBarMenuFilterManager *AManager, qint64 AFilterID, const QString &ANameFilter,
        TGridColumn *AColumn, const QString &AAllItemsText, TFilter AValue, TFilter AValueDefault)
    {
        return Adder::AddVisible(AManager, AFilterID, ANameFilter, AColumn, AValueDefault, AValue, AAllItemsText);
    }
    static TSelf *AddHidden(TBarMenuFilterManager *AManager) { return Adder::AddHidden(AManager); }
    static TFilter GetFilterValue(const TSelf *AView)
    {
        return AView ? AView->TBarMenuFilterView_Status<THelper>::GetFilterValue()
                     : TStatusFilterTraits<THelper>::ShortDefault;
    }
    template<class TValue> static bool EvaluateFilter(const TSelf *AView, TValue AValue)
    {
        return !AView || THelper::ApplyFilterToValues(GetFilterValue(AView), AValue);
    }
};

/// "Origin" over a caller's field (normally [TT_ACTIONS].[ACTION_INPUT_ORIGIN]).
class TBarMenuFilterView_UserInputOrigin
    : public TBarMenuFilterView_HistoryStatus<TBarMenuFilterView_UserInputOrigin, TUserInputOriginFilterHelper>
{
public:
    using TBarMenuFilterView_HistoryStatus::TBarMenuFilterView_HistoryStatus;
    static TBarMenuFilterViewClass ViewClass();
    /// The field equal to the chosen origin as a typed parameter, joined with AND; nothing for all.
    void AddWhereCondition(TSQL_SelectQueryBuilder &ABuilder, const QString &AFieldName) const;
};

/// "Issues" over a caller's field (normally [TT_ACTIONS].[ACTION_ERROR_INDICATOR]).
class TBarMenuFilterView_ErrorIndicator
    : public TBarMenuFilterView_HistoryStatus<TBarMenuFilterView_ErrorIndicator, TErrorIndicatorFilterHelper>
{
public:
    using TBarMenuFilterView_HistoryStatus::TBarMenuFilterView_HistoryStatus;
    static TBarMenuFilterViewClass ViewClass();
    /// Warning: field = 1; error: field = 2; both: (field = 1 OR field = 2); all: nothing.
    void AddWhereCondition(TSQL_SelectQueryBuilder &ABuilder, const QString &AFieldName) const;
};

/// Registers the three views with the filter-view class factory. Main thread, at start-up; once.
void RegisterUserActionHistoryFilterViews();

} // namespace bcv
