// The filter that narrows a grid by a date field to a range relative to today ("Past", "Next week" …);
// each screen chooses which ranges its menu offers and in which order.
#pragma once

#include "gui/BarMenuManager.h"
#include "gui/inputs/ClassBarMenuFilterView_Ordinal.h"
#include "gui/inputs/ClassRelativeDateRangeFilter.h"

#include <QVector>

namespace bcv {

/// The ranges of the menu, in menu order, each with its hint. Owned by its view.
class TBarMenuData_RelativeDateRange : public TBarMenuData
{
public:
    void SetDateRanges(const QVector<TRelativeDateRangeFilter> &ADateRanges) { FDateRanges = ADateRanges; }
    void AddListItems() override;

private:
    QVector<TRelativeDateRangeFilter> FDateRanges;
};

/// An ordinal view whose value is the range's ordinal; potAll (0) filters nothing. Captioned "Date".
/// Main thread; owned by its manager.
class TBarMenuFilterView_RelativeDateRange : public TBarMenuFilterView_Ordinal
{
public:
    TBarMenuFilterView_RelativeDateRange(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();

    /// The view of tbgmfRelativeDateRange, captioned (when ANameFilter is not empty), with the ranges,
    /// built. Throws Exception "Invalid class typecast" for another registered class.
    static TBarMenuFilterView_RelativeDateRange *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        const QString &ANameFilter, const QString &AAllItemsText, const QVector<TRelativeDateRangeFilter> &ADateRanges);
    /// The same with a default and a value set without notice.
    static TBarMenuFilterView_RelativeDateRange *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        const QString &ANameFilter, const QString &AAllItemsText, const QVector<TRelativeDateRangeFilter> &ADateRanges,
        TRelativeDateRangeFilter AValue, TRelativeDateRangeFilter AValueDefault);
    static TBarMenuFilterView_RelativeDateRange *AddHidden(TBarMenuFilterManager *ABarManager);

    /// Waits for the menu's build, then gives the data its ranges (they show at the next build).
    void SetDateRanges(const QVector<TRelativeDateRangeFilter> &ADateRanges);
    TRelativeDateRangeFilter FilterValue() const
    {
        return TRelativeDateRangeFilterHelper::IntToRelativeDateRangeFilter(FFilterBarButtonTag);
    }
    TRelativeDateRangeFilter FilterValueDefault() const
    {
        return TRelativeDateRangeFilterHelper::IntToRelativeDateRangeFilter(FFilterValueDefault);
    }
    void SetFilterValue(TRelativeDateRangeFilter AValue, TFireChangedEvent AFireChangedEvent)
    {
        TBarMenuFilterView_Ordinal::SetFilterValue(AValue, AFireChangedEvent);
    }
    void SetDefaultFilterValue(TRelativeDateRangeFilter AValue)
    {
        TBarMenuFilterView_Ordinal::SetDefaultFilterValue(AValue);
    }
    void AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder, const QString &AFieldName,
        const TServerTimeManager *AServerTimeManager,
        TServerTimeManager::TTimeZoneConversion ATimeZoneConversion) const;
    bool EvaluateFilter(TDateTime ADateValue, const TServerTimeManager *AServerTimeManager,
        TServerTimeManager::TTimeZoneConversion ATimeZoneConversion) const;
};

} // namespace bcv
