// The "for period" filter of history-like grids: calendar periods, rolling periods, and dates or
// ranges the user picks. Its value is a kind with a from date and a to date.
#pragma once

#include "gui/BarMenuFilterManager.h"
#include "gui/inputs/ClassRelativeDateRangeFilter.h"

#include <QVector>
#include <functional>

namespace bcv {

/// Stored as one byte.
enum TCustomDateRangeFilter : quint8 {
    tpAll,
    tpBeginOfToday,
    tpLastRollingWeek,
    tpLastRollingMonth,
    tpLastRollingQuarter,
    tpLastRollingYear,
    tpBeforeDate,
    tpAfterDate,
    tpCustomDateRange,
    tpToday,
    tpYesterday,
    tpThisCalendarWeek,
    tpThisCalendarWeekToDate,
    tpThisCalendarMonth,
    tpThisCalendarMonthToDate,
    tpThisCalendarQuarter,
    tpThisCalendarQuarterToDate,
    tpThisCalendarYear,
    tpThisCalendarYearToLastMonth,
    tpThisCalendarYearToDate,
    tpPastCalendarWeek,
    tpPastCalendarWeekToDate,
    tpPastCalendarMonth,
    tpPastCalendarMonthToDate,
    tpPastCalendarQuarter,
    tpPastCalendarQuarterToDate,
    tpPastCalendarYear,
    tpPastCalendarYearToDate,
};

inline constexpr int CustomDateRangeFilterCount = 28;

/// Pure; any thread.
struct TCustomDateRangeFilterHelper {
    /// The relative range a kind stands for; potAll for all items and the picked dates.
    static TRelativeDateRangeFilter ToRelativeDateRangeFilter(TCustomDateRangeFilter AFilter);
    static QString GetCaption(TCustomDateRangeFilter AFilter);
};

/// The value of a date filter: a kind of type T and the two dates (0: none). A value record.
template<class T> struct TCustomDateRangeFilterValueType {
    T FilterType {};
    TDateTime DateLocalFrom = 0;
    TDateTime DateLocalTo = 0;

    bool IsEqual(const TCustomDateRangeFilterValueType &AOther) const
    {
        return FilterType == AOther.FilterType && DateLocalFrom == AOther.DateLocalFrom
            && DateLocalTo == AOther.DateLocalTo;
    }
};

/// The value of the period filter, with the captions of the picked kinds.
struct TCustomDateRangeFilterValue : TCustomDateRangeFilterValueType<TCustomDateRangeFilter> {
    /// "Before " and the to date as YYYY-MM-DD.
    QString GetCaptionBeforeDate() const;
    /// "After " and the from date.
    QString GetCaptionAfterDate() const;
    /// "Custom range: from <from> to <to>".
    QString GetCaptionCustomDateRange() const;
};

/// The menu of the period filter: the kinds in their menu order, each item's ID its index + 1 into
/// Values(). Owned by its view.
class TBarMenuData_CustomDateRange : public TBarMenuData
{
public:
    void SetHideThisFilters(bool AValue) { FHideThisFilters = AValue; }
    void AddListItems() override;
    /// The value behind an item ID; none for another ID.
    TCustomDateRangeFilterValue *ValueOfTag(qint64 ATag);
    /// Fills the lists with the captions, hints and values of the offered kinds; without the full
    /// current periods (this week, month, quarter, year) when AHideFiltersThis.
    static void AddToList(QStringList &ACaptionList, QStringList &AHintList,
        QVector<TCustomDateRangeFilterValue> &AValues, bool AHideFiltersThis);

private:
    bool FHideThisFilters = true;
    QVector<TCustomDateRangeFilterValue> FValues;
};

/// In force while the kind is not tpAll. The current tag is 0 for all items, an item's ID after a
/// click, or OwnValueTag after SetFilterValue. Main thread; owned by its manager.
class TBarMenuFilterView_CustomDateRange : public TBarMenuFilterView
{
public:
    static constexpr qint64 OwnValueTag = -1;

    TBarMenuFilterView_CustomDateRange(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();

    /// The view of tbgmfCustomDateRange captioned AEntityName + " for period", all items "-- All
    /// History --", built. Throws Exception "Invalid class typecast" for another registered class.
    static TBarMenuFilterView_CustomDateRange *AddVisible(
        TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID, const QString &AEntityName, bool AHideFiltersThis);
    static TBarMenuFilterView_CustomDateRange *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        const QString &AEntityName, bool AHideFiltersThis, TCustomDateRangeFilter ACustomDateRangeFilterDefault,
        TDateTime ADateLocalFromDefault, TDateTime ADateLocalToDefault, TCustomDateRangeFilter ACustomDateRangeFilter,
        TDateTime ADateLocalFrom, TDateTime ADateLocalTo);
    static TBarMenuFilterView_CustomDateRange *AddHidden(TBarMenuFilterManager *ABarManager);

    void SetMenuCaption(const QString &ACaption) { FMenuCaption = ACaption; }
    void SetHideThisFilters(bool AHideThisFilters);
    const TCustomDateRangeFilterValue &GetFilterValue() const { return FFilterValue; }
    const TCustomDateRangeFilterValue &FilterValueDefault() const { return FFilterValueDefault; }
    void SetFilterValue(TCustomDateRangeFilter ACustomDateRangeFilter, TDateTime ADateLocalFrom, TDateTime ADateLocalTo,
        TFireChangedEvent AFireChangedEvent);
    void SetDefaultFilterValue(TCustomDateRangeFilter ACustomDateRangeFilterDefault, TDateTime ADateLocalFromDefault,
        TDateTime ADateLocalToDefault);
    /// Picked dates: "<= to", ">= from", or both; other kinds their relative range.
    void AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder, const QString &AFieldName,
        const TServerTimeManager *AServerTimeManager,
        TServerTimeManager::TTimeZoneConversion ATimeZoneConversion) const;
    bool EvaluateFilter(TDateTime ASinceDate, const TServerTimeManager *AServerTimeManager,
        TServerTimeManager::TTimeZoneConversion ATimeZoneConversion) const;

    bool IsSet() const override { return FFilterValue.FilterType != tpAll; }
    void FilterButtonClick(TBarButton *AButton) override;
    bool UpdateMenuFromFilter() override;
    /// Int32 1, Int64 -3, Int32 2, the kind byte and both dates as doubles. Version 1 holds one date
    /// (the to date becomes the from date); a record cut short or of an unknown kind reads as all items.
    void LoadFromStream(QIODevice &AStream) override;
    void SaveToStream(QIODevice &AStream) override;
    bool IsDefault() const override;
    void Reset() override;
    void ResetToDefaults() override;

private:
    TBarMenuData_CustomDateRange *MenuData() const;

    TCustomDateRangeFilterValue FFilterValue;
    TCustomDateRangeFilterValue FFilterValueDefault;
};

} // namespace bcv
