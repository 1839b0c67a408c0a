// Referral lists by referral status.
#pragma once

#include "datacache/ClassReferralStatus.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"

namespace bcv {

/// The referral statuses without the "all" entry, unsorted.
class TControlData_ReferralStatusFilter : public TControlData_Status
{
public:
    TControlData_ReferralStatusFilter();
};

/// Referrals by status ("Referral status"): -1 all statuses, 0..3 one TReferralStatus. Value, default
/// and stored value all start at -1. Main thread; owned by its manager.
class TBarMenuFilterView_ReferralStatus : public TBarMenuFilterView_Ordinal
{
public:
    TBarMenuFilterView_ReferralStatus(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();

    static TBarMenuFilterView_ReferralStatus *AddVisible(TBarMenuFilterManager *ABarFilterManager,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText, TReferralStatusFilter AValue,
        TReferralStatusFilter AValueDefault, qint64 AFilterID);
    /// rsfAll as value and default.
    static TBarMenuFilterView_ReferralStatus *AddVisible(TBarMenuFilterManager *ABarFilterManager,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText, qint64 AFilterID);
    /// A view without column, value -1 and filter ID 0, added to and owned by the manager.
    static TBarMenuFilterView_ReferralStatus *AddHidden(TBarMenuFilterManager *ABarFilterManager);

    /// The current filter; rsfAll for a null view and for a value outside -1..3.
    static TReferralStatusFilter GetFilterValue(const TBarMenuFilterView_ReferralStatus *AView);
    TReferralStatusFilter FilterValue() const { return GetFilterValue(this); }
    void SetFilterValue(TReferralStatusFilter AFilterValue, TFireChangedEvent AFireChangedEvent);
    /// True for a null view; else whether the status passes the current filter.
    static bool EvaluateFilter(const TBarMenuFilterView_ReferralStatus *AView, TReferralStatus AReferralStatus);
};

} // namespace bcv
