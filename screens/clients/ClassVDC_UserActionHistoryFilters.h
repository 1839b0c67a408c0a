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

/// "Origin" over a caller's field (normally [TT_ACTIONS].[ACTION_INPUT_ORIGIN]).
class TBarMenuFilterView_UserInputOrigin : public TBarMenuFilterView_Status<TUserInputOriginFilterHelper>
{
public:
    using TBarMenuFilterView_Status<TUserInputOriginFilterHelper>::TBarMenuFilterView_Status;
    using Adder = TStatusFilterAdder<TBarMenuFilterView_UserInputOrigin, TUserInputOriginFilterHelper>;
    static TBarMenuFilterViewClass ViewClass();
    static TBarMenuFilterView_UserInputOrigin *AddVisible(TBarMenuFilterManager *AManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText);
    static TBarMenuFilterView_UserInputOrigin *AddVisible(TBarMenuFilterManager *AManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText, TUserInputOriginFilter AValue,
        TUserInputOriginFilter AValueDefault);
    static TBarMenuFilterView_UserInputOrigin *AddHidden(TBarMenuFilterManager *AManager) { return Adder::AddHidden(AManager); }
    /// uiofAll for a null view.
    static TUserInputOriginFilter GetFilterValue(const TBarMenuFilterView_UserInputOrigin *AView);
    /// The field equal to the chosen origin as a typed parameter, joined with AND; nothing for all.
    void AddWhereCondition(TSQL_SelectQueryBuilder &ABuilder, const QString &AFieldName) const;
    /// A null view passes everything.
    static bool EvaluateFilter(const TBarMenuFilterView_UserInputOrigin *AView, TUserInputOrigin AValue);
};

/// "Issues" over a caller's field (normally [TT_ACTIONS].[ACTION_ERROR_INDICATOR]).
class TBarMenuFilterView_ErrorIndicator : public TBarMenuFilterView_Status<TErrorIndicatorFilterHelper>
{
public:
    using TBarMenuFilterView_Status<TErrorIndicatorFilterHelper>::TBarMenuFilterView_Status;
    using Adder = TStatusFilterAdder<TBarMenuFilterView_ErrorIndicator, TErrorIndicatorFilterHelper>;
    static TBarMenuFilterViewClass ViewClass();
    static TBarMenuFilterView_ErrorIndicator *AddVisible(TBarMenuFilterManager *AManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText);
    static TBarMenuFilterView_ErrorIndicator *AddVisible(TBarMenuFilterManager *AManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText, TErrorIndicatorFilter AValue,
        TErrorIndicatorFilter AValueDefault);
    static TBarMenuFilterView_ErrorIndicator *AddHidden(TBarMenuFilterManager *AManager) { return Adder::AddHidden(AManager); }
    /// eifAll for a null view.
    static TErrorIndicatorFilter GetFilterValue(const TBarMenuFilterView_ErrorIndicator *AView);
    /// Warning: field = 1; error: field = 2; both: (field = 1 OR field = 2); all: nothing.
    void AddWhereCondition(TSQL_SelectQueryBuilder &ABuilder, const QString &AFieldName) const;
    /// A null view passes everything.
    static bool EvaluateFilter(const TBarMenuFilterView_ErrorIndicator *AView, TErrorIndicator AValue);
};

/// Registers the three views with the filter-view class factory. Main thread, at start-up; once.
void RegisterUserActionHistoryFilterViews();

} // namespace bcv
