/*
 * Filters rows by deadline, either in memory through EvaluateFilter or in a query through
 * AddWhereCondition. Both work from the same kind and date held by the base class, and both take
 * the same steps: all items restrict nothing, completed and deleted rows drop out, then a picked
 * date is compared directly while other kinds go through their relative range. A change to one of
 * the two needs its counterpart in the other, or grid and query will disagree.
 */
#include "gui/inputs/ClassVDC_Deadline.h"

#include "sql/driver/SQL_Parameters.h"

namespace bcv {

namespace {

// Rows follow the enum from tdNull on; tdAll has none, its caption being given separately in
// DeadlineTable. tdBeforeDate carries potAll because both filter methods handle the picked date
// before they ask for a relative range.
const TDateKind DeadlineKinds[] = {
    {tdNull, "No deadlines", potNull},
    {tdPast, "Past", potPast},
    {tdEndOfToday, "Until the end of today", potEndOfToday},
    {tdEndOfTomorrow, "Until the end of tomorrow", potEndOfTomorrow},
    {tdNextWeek, "Next week", potNextWeek},
    {tdNextMonth, "Next month", potNextMonth},
    {tdNextQuarter, "Next quarter", potNextQuarter},
    {tdNextYear, "Next year", potNextYear},
    {tdEndOfWeek, "Until the end of the week", potEndOfWeek},
    {tdEndOfMonth, "Until the end of the month", potEndOfMonth},
    {tdEndOfQuarter, "Until the end of the quarter", potEndOfQuarter},
    {tdEndOfYear, "Until the end of the year", potEndOfYear},
    {tdFuture, "Future", potFuture},
    {tdBeforeDate, "Before ", potAll},
};

// tdBeforeDate + 1 is 15, the number of enum values including tdAll, while the array above has 14
// rows. A kind appended after tdBeforeDate would make this expression too small.
const TDateKindTable DeadlineTable {
    DeadlineKinds, tdBeforeDate + 1, tdBeforeDate, "Select Date For Deadline Filter", "-- All Deadlines --"};

} // namespace

TBarMenuFilterView_Deadline::TBarMenuFilterView_Deadline(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
    TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
    TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView_DateKind(DeadlineTable, AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot,
        ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{
    FMenuCaption = QStringLiteral("Deadline");
}

TBarMenuFilterViewClass TBarMenuFilterView_Deadline::ViewClass()
{
    // Built once, on the first call; later calls return the same pointer, which the static keeps
    // alive.
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_Deadline>(
        QStringLiteral("TBarMenuFilterView_Deadline"), TBarMenuFilterView::ViewClass());
    return info.get();
}

TBarMenuFilterView_Deadline *TBarMenuFilterView_Deadline::AddVisible(
    TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID, const QString &AEntityName)
{
    // Both the default and the current value are all items with no date.
    return AddVisible(ABarFilterManager, AFilterID, AEntityName, tdAll, 0, tdAll, 0);
}

TBarMenuFilterView_Deadline *TBarMenuFilterView_Deadline::AddVisible(TBarMenuFilterManager *ABarFilterManager,
    qint64 AFilterID, const QString &AEntityName, TDeadlineFilter ADeadlineFilterTypeDefault,
    TDateTime ADateLocalDefault, TDeadlineFilter ADeadlineFilterType, TDateTime ADateLocal)
{
    // Captions and values are set before Build. The default goes in first, and the current value
    // is applied after it with fceNo so that setting up the view announces no change.
    auto *view = AddTyped<TBarMenuFilterView_Deadline>(ABarFilterManager, AFilterID, tbgmfDeadline);
    view->SetMenuCaption(AEntityName + QStringLiteral(" deadline"));
    view->SetAllItemsText(QStringLiteral("-- All ") + AEntityName + QStringLiteral(" Deadlines --"));
    view->SetDefaultFilterValue(ADeadlineFilterTypeDefault, ADateLocalDefault);
    // Only tdAll together with date 0 skips this call; the view then keeps the state it has after
    // the default was set.
    if (ADeadlineFilterType != tdAll || ADateLocal != 0)
        view->SetFilterValue(ADeadlineFilterType, ADateLocal, fceNo);
    view->Build();
    return view;
}

// Makes a view with filter ID 0 and no menu item, column or criteria, and does not build it. The
// manager takes ownership.
TBarMenuFilterView_Deadline *TBarMenuFilterView_Deadline::AddHidden(TBarMenuFilterManager *ABarManager)
{
    return ABarManager->Add(
        std::make_unique<TBarMenuFilterView_Deadline>(0, tbgmfDeadline, ABarManager, nullptr, 0, nullptr, nullptr));
}

bool TBarMenuFilterView_Deadline::EvaluateFilter(bool AAlreadyCompleted, bool AAlreadyDeleted, TDateTime ADeadlineDate,
    const TServerTimeManager *AServerTimeManager, TServerTimeManager::TTimeZoneConversion ATimeZoneConversion) const
{
    // Comes before the completed and deleted test, so with all items those rows still pass.
    if (FKind == tdAll)
        return true;
    // Applies to every remaining kind, so a completed row without a deadline fails even "No
    // deadlines".
    if (AAlreadyCompleted || AAlreadyDeleted)
        return false;
    // The comparison includes the picked moment itself: a converted deadline equal to FDate
    // passes. Without the zero test, a missing deadline, stored as 0, would count as a very early
    // date and pass.
    if (FKind == tdBeforeDate)
        // A row without deadline is not before any date, as in SQL.
        return ADeadlineDate != 0
            && TRelativeDateRangeFilterHelper::Convert(AServerTimeManager, ATimeZoneConversion, ADeadlineDate) <= FDate;
    return TRelativeDateRangeFilterHelper::EvaluateFilter(
        RangeOfKind(FKind), AServerTimeManager, ATimeZoneConversion, ADeadlineDate);
}

void TBarMenuFilterView_Deadline::AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder,
    const QString &ACompletedFieldName, const QString &ADeletedFieldName, const QString &ADueFieldName,
    const TServerTimeManager *AServerTimeManager, TServerTimeManager::TTimeZoneConversion ATimeZoneConversion) const
{
    if (FKind == tdAll)
        return;
    // An empty field name means the table has no such flag and adds no condition; passing both
    // names empty leaves only the due date restriction.
    for (const QString &flag : {ACompletedFieldName, ADeletedFieldName})
        if (!flag.isEmpty())
            ASQL_SelectQueryBuilder.AddCondition(
                flag, Variant(qint32(0)), ftBoolean, QStringLiteral("="), QStringLiteral("AND"));
    // Uses <= like EvaluateFilter, so the picked moment is included here too.
    if (FKind == tdBeforeDate)
        ASQL_SelectQueryBuilder.AddCondition(ADueFieldName,
            Variant::FromDateTime(
                TRelativeDateRangeFilterHelper::Convert(AServerTimeManager, ATimeZoneConversion, FDate)),
            ftDateTime, QStringLiteral("<="), QStringLiteral("AND"));
    else
        TRelativeDateRangeFilterHelper::AddWhereCondition(
            RangeOfKind(FKind), ADueFieldName, ASQL_SelectQueryBuilder, ATimeZoneConversion, AServerTimeManager);
}

} // namespace bcv
