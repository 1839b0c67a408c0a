/*
 * Filters referral lists by one status or by none, on top of a view that stores its value as a
 * plain integer. The AddVisible overloads and AddHidden register a view with the manager;
 * GetFilterValue turns the stored integer back into the enum, and EvaluateFilter tests a row's
 * status against that result.
 */
#include "gui/inputs/ClassVDC_ReferralStatus.h"

#include "gui/inputs/ClassVDC_EntityIDs.h"

namespace bcv {

TControlData_ReferralStatusFilter::TControlData_ReferralStatusFilter()
    : TControlData_Status(&TReferralStatusFilterHelper::FillStrings, QStringLiteral("-- All Referral Statuses --"))
{ }

TBarMenuFilterView_ReferralStatus::TBarMenuFilterView_ReferralStatus(qint64 AFilterID,
    TBarMenuFilterViewType AFilterType, TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot,
    int ABarGroupIndex, TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView_Ordinal(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{
    // A view with ID 0, as AddHidden creates it, gets no control data; it still carries a value
    // that can be set and evaluated.
    if (AFilterID != 0)
        SetControlData(std::make_unique<TControlData_ReferralStatusFilter>());
    FMenuCaption = QStringLiteral("Referral status");
    FAllItemsBarButtonTag = rsfAll;
    FFilterValueDefault = rsfAll;
    FFilterBarButtonTag = rsfAll;
    FFilterBarButtonTagStored = rsfAll;
}

TBarMenuFilterViewClass TBarMenuFilterView_ReferralStatus::ViewClass()
{
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_ReferralStatus>(
        QStringLiteral("TBarMenuFilterView_ReferralStatus"), TBarMenuFilterView_Ordinal::ViewClass());
    return info.get();
}

TBarMenuFilterView_ReferralStatus *TBarMenuFilterView_ReferralStatus::AddVisible(
    TBarMenuFilterManager *ABarFilterManager, const QString &ANameFilter, TGridColumn *AColumn,
    const QString &AAllItemsText, TReferralStatusFilter AValue, TReferralStatusFilter AValueDefault, qint64 AFilterID)
{
    // The default is handed over before the value, the reverse of this method's own parameter
    // order; both have the same type, so a mix-up would compile.
    return AddEntityFilterView<TBarMenuFilterView_ReferralStatus>(ABarFilterManager, tbgmfReferralStatus, ANameFilter,
        AFilterID, AColumn, true, qint64(AValueDefault), qint64(AValue), AAllItemsText);
}

TBarMenuFilterView_ReferralStatus *TBarMenuFilterView_ReferralStatus::AddVisible(
    TBarMenuFilterManager *ABarFilterManager, const QString &ANameFilter, TGridColumn *AColumn,
    const QString &AAllItemsText, qint64 AFilterID)
{
    return AddVisible(ABarFilterManager, ANameFilter, AColumn, AAllItemsText, rsfAll, rsfAll, AFilterID);
}

TBarMenuFilterView_ReferralStatus *TBarMenuFilterView_ReferralStatus::AddHidden(
    TBarMenuFilterManager *ABarFilterManager)
{
    return ABarFilterManager->Add(std::make_unique<TBarMenuFilterView_ReferralStatus>(
        0, tbgmfReferralStatus, ABarFilterManager, nullptr, 0, nullptr, nullptr));
}

TReferralStatusFilter TBarMenuFilterView_ReferralStatus::GetFilterValue(const TBarMenuFilterView_ReferralStatus *AView)
{
    if (!AView)
        return rsfAll;
    const qint64 value = AView->TBarMenuFilterView_Ordinal::GetFilterValue();
    // Limits the integer to 0..3 before the cast. A stored 2 comes back as that status, while a
    // stored 7 becomes rsfAll and so does not restrict the list.
    return value >= rsfNotReferred && value <= rsfApplied ? TReferralStatusFilter(value) : rsfAll;
}

void TBarMenuFilterView_ReferralStatus::SetFilterValue(
    TReferralStatusFilter AFilterValue, TFireChangedEvent AFireChangedEvent)
{
    // The base class has to be named: a plain SetFilterValue would find this class's own overload,
    // which does not accept an integer.
    TBarMenuFilterView_Ordinal::SetFilterValue(qint64(AFilterValue), AFireChangedEvent);
}

bool TBarMenuFilterView_ReferralStatus::EvaluateFilter(
    const TBarMenuFilterView_ReferralStatus *AView, TReferralStatus AReferralStatus)
{
    // The null test comes first, so the helper is called only for an existing view.
    return !AView || TReferralStatusFilterHelper::ApplyFilterToValues(GetFilterValue(AView), AReferralStatus);
}

} // namespace bcv
