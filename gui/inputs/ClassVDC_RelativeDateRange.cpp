/*
 * Offers a menu of date ranges relative to today and applies the chosen one to a query or to a
 * single date. The caller supplies the ranges, the control data turns them into menu items, and
 * the view keeps the chosen range's ordinal as its value. Ranges have to be set before Build,
 * because that is when the items are made from them. The meaning of each range lies in
 * TRelativeDateRangeFilterHelper, which serves both the query and the row test.
 */
#include "gui/inputs/ClassVDC_RelativeDateRange.h"

#include "sql/driver/SQL_Parameters.h"

namespace bcv {

// Each item carries its range's ordinal as data, which is the form the view's value has. With no
// ranges set, nothing is added.
void TBarMenuData_RelativeDateRange::AddListItems()
{
    for (const TRelativeDateRangeFilter range : FDateRanges) {
        // Added directly so that item and hint keep the same position.
        FItemList.Add(TRelativeDateRangeFilterHelper::GetCaption(range), range);
        HintList().append(TRelativeDateRangeFilterHelper::GetHint(range));
    }
}

TBarMenuFilterView_RelativeDateRange::TBarMenuFilterView_RelativeDateRange(qint64 AFilterID,
    TBarMenuFilterViewType AFilterType, TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot,
    int ABarGroupIndex, TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView_Ordinal(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{
    // Hidden views have no menu to fill and so get no control data; SetDateRanges relies on its
    // cast to cope with that.
    if (!IsHidden())
        SetControlData(std::make_unique<TBarMenuData_RelativeDateRange>());
    FMenuCaption = QStringLiteral("Date");
    FFilterBarButtonTag = potAll;
    FFilterBarButtonTagStored = potAll;
    FAllItemsBarButtonTag = potAll;
    FFilterValueDefault = potAll;
}

TBarMenuFilterViewClass TBarMenuFilterView_RelativeDateRange::ViewClass()
{
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_RelativeDateRange>(
        QStringLiteral("TBarMenuFilterView_RelativeDateRange"), TBarMenuFilterView_Ordinal::ViewClass());
    return info.get();
}

namespace {

TBarMenuFilterView_RelativeDateRange *AddRelative(
    TBarMenuFilterManager *AManager, qint64 AFilterID, const QString &ANameFilter, const QString &AAllItemsText)
{
    auto *view = dynamic_cast<TBarMenuFilterView_RelativeDateRange *>(
        AManager->AddFilterByType(AFilterID, tbgmfRelativeDateRange, nullptr, -1));
    // The cast gives null when another class is registered for this filter type; throwing here
    // stops the callers from using that pointer.
    if (!view)
        throw Exception(QStringLiteral("Invalid class typecast"));
    // An empty name keeps the caption "Date" from the constructor.
    if (!ANameFilter.isEmpty())
        view->SetMenuCaption(ANameFilter);
    if (!AAllItemsText.isEmpty())
        view->SetAllItemsText(AAllItemsText);
    return view;
}

} // namespace

TBarMenuFilterView_RelativeDateRange *TBarMenuFilterView_RelativeDateRange::AddVisible(
    TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID, const QString &ANameFilter,
    const QString &AAllItemsText, const QVector<TRelativeDateRangeFilter> &ADateRanges)
{
    TBarMenuFilterView_RelativeDateRange *view = AddRelative(ABarFilterManager, AFilterID, ANameFilter, AAllItemsText);
    view->SetDateRanges(ADateRanges);
    view->Build();
    return view;
}

TBarMenuFilterView_RelativeDateRange *TBarMenuFilterView_RelativeDateRange::AddVisible(
    TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID, const QString &ANameFilter,
    const QString &AAllItemsText, const QVector<TRelativeDateRangeFilter> &ADateRanges, TRelativeDateRangeFilter AValue,
    TRelativeDateRangeFilter AValueDefault)
{
    TBarMenuFilterView_RelativeDateRange *view = AddRelative(ABarFilterManager, AFilterID, ANameFilter, AAllItemsText);
    // The default and the value are set before the ranges, so neither is checked here against
    // ADateRanges.
    view->SetDefaultFilterValue(AValueDefault);
    view->SetFilterValue(AValue, fceNo);
    view->SetDateRanges(ADateRanges);
    view->Build();
    return view;
}

TBarMenuFilterView_RelativeDateRange *TBarMenuFilterView_RelativeDateRange::AddHidden(
    TBarMenuFilterManager *ABarManager)
{
    return ABarManager->Add(std::make_unique<TBarMenuFilterView_RelativeDateRange>(
        0, tbgmfRelativeDateRange, ABarManager, nullptr, 0, nullptr, nullptr));
}

void TBarMenuFilterView_RelativeDateRange::SetDateRanges(const QVector<TRelativeDateRangeFilter> &ADateRanges)
{
    // Comes first so that a build in progress has ended before the list it reads is replaced.
    WaitForControl();
    // If the control data is of another class, the ranges are dropped without an error.
    if (auto *data = dynamic_cast<TBarMenuData_RelativeDateRange *>(ControlData()))
        data->SetDateRanges(ADateRanges);
}

void TBarMenuFilterView_RelativeDateRange::AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder,
    const QString &AFieldName, const TServerTimeManager *AServerTimeManager,
    TServerTimeManager::TTimeZoneConversion ATimeZoneConversion) const
{
    // The helper takes the conversion before the manager here, but the manager before the
    // conversion in EvaluateFilter.
    TRelativeDateRangeFilterHelper::AddWhereCondition(
        FilterValue(), AFieldName, ASQL_SelectQueryBuilder, ATimeZoneConversion, AServerTimeManager);
}

bool TBarMenuFilterView_RelativeDateRange::EvaluateFilter(TDateTime ADateValue,
    const TServerTimeManager *AServerTimeManager, TServerTimeManager::TTimeZoneConversion ATimeZoneConversion) const
{
    // Uses the same FilterValue as the query; the caller has to pass the conversion that suits the
    // clock of ADateValue.
    return TRelativeDateRangeFilterHelper::EvaluateFilter(
        FilterValue(), AServerTimeManager, ATimeZoneConversion, ADateValue);
}

} // namespace bcv
