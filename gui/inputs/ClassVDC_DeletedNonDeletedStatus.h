// Filter views that narrow a grid by a status its rows carry as Boolean flags: deleted or not,
// enabled or disabled, a client's active or prospect state, any yes/no column. Each member lists its
// status enumeration in the menu, adds its SQL condition on the flag columns and tests a row's flags
// in memory; the value is the status ordinal (0, the all value, for all items).
#pragma once

#include "datacache/ClassCustomerStatus.h"
#include "datacache/ClassDeletedNonDeletedStatus.h"
#include "datacache/ClassEnabledOrDeletedStatus.h"
#include "datacache/ClassYesNoStatus.h"
#include "gui/inputs/ClassBarMenuFilterView_Ordinal.h"

namespace bcv {

/// The menu of a status filter: the enumeration's values but "all", in its pick-list order, each with
/// its ordinal; never sorted. Owned by its view.
class TControlData_Status : public TControlData
{
public:
    TControlData_Status(void (*AFillStrings)(TStringObjectList &), const QString &ADefaultAllItemsText);
    void AddListItems() override;
    QString GetDefaultAllItemsText() const override { return FDefaultAllItemsText; }

private:
    void (*FFillStrings)(TStringObjectList &);
    QString FDefaultAllItemsText;
};

/// What one family member differs in: its enumeration helper, menu caption, all-items text, filter
/// type, short default, and whether its constructor starts the value on the all value (otherwise the
/// raw value stays -1, which reads as the all value).
template<class THelper> struct TStatusFilterTraits;

/// The common part of the family. Main thread; owned by its manager.
template<class THelper> class TBarMenuFilterView_Status : public TBarMenuFilterView_Ordinal
{
public:
    using TFilter = typename THelper::TFilter;
    using Traits = TStatusFilterTraits<THelper>;

    TBarMenuFilterView_Status(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
        : TBarMenuFilterView_Ordinal(AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex,
            AGridColumn, AGridFilterCriteria)
    {
        if (!IsHidden())
            SetControlData(
                std::make_unique<TControlData_Status>(&THelper::FillStrings, QString::fromUtf8(Traits::AllItemsText)));
        FMenuCaption = QString::fromUtf8(Traits::MenuCaption);
        FAllItemsBarButtonTag = 0;
        FFilterValueDefault = 0;
        if (Traits::StartsOnAll) {
            FFilterBarButtonTag = 0;
            FFilterBarButtonTagStored = 0;
        }
    }

    /// The status; ordinals outside the enumeration read as the all value.
    TFilter GetFilterValue() const { return THelper::FromInt(FFilterBarButtonTag); }
    TFilter FilterValueDefault() const { return THelper::FromInt(FFilterValueDefault); }
    void SetFilterValue(TFilter AFilterValue, TFireChangedEvent AFireChangedEvent)
    {
        TBarMenuFilterView_Ordinal::SetFilterValue(qint64(AFilterValue), AFireChangedEvent);
    }

protected:
    /// "(<field> = :p)" for a false flag or "(<field> <> :p)" for a true one, with the Boolean 0.
    static void AddFlagCondition(TSQL_SelectQueryBuilder &ABuilder, const QString &AFieldName, bool AFlagSet);
};

template<class THelper> struct TStatusFilterTraits;

template<> struct TStatusFilterTraits<TDeletedNonDeletedStatusFilterHelper> {
    static constexpr const char *MenuCaption = "Deleted/Non-Deleted";
    static constexpr const char *AllItemsText = "-- All --";
    static constexpr TBarMenuFilterViewType FilterType = tbgmfDeletedNonDeletedStatus;
    static constexpr TDeletedNonDeletedStatusFilter ShortDefault = dnfNonDeleted;
    static constexpr bool StartsOnAll = true;
};
template<> struct TStatusFilterTraits<TEnabledOrDeletedStatusFilterHelper> {
    static constexpr const char *MenuCaption = "Enabled/Disabled";
    static constexpr const char *AllItemsText = "-- All Statuses --";
    static constexpr TBarMenuFilterViewType FilterType = tbgmfEnabledOrDeletedStatus;
    static constexpr TEnabledOrDeletedStatusFilter ShortDefault = edfEnabled;
    static constexpr bool StartsOnAll = true;
};
template<> struct TStatusFilterTraits<TCustomerStatusFilterHelper> {
    static constexpr const char *MenuCaption = "Client status";
    static constexpr const char *AllItemsText = "-- All Client Statuses --";
    static constexpr TBarMenuFilterViewType FilterType = tbgmfCustomerStatus;
    static constexpr TCustomerStatusFilter ShortDefault = csfActive;
    static constexpr bool StartsOnAll = false;
};
template<> struct TStatusFilterTraits<TProspectStatusFilterHelper> {
    static constexpr const char *MenuCaption = "Prospect status";
    static constexpr const char *AllItemsText = "-- All Prospect Statuses --";
    static constexpr TBarMenuFilterViewType FilterType = tbgmfProspectStatus;
    static constexpr TProspectStatusFilter ShortDefault = psfAll;
    static constexpr bool StartsOnAll = false;
};
template<> struct TStatusFilterTraits<TYesNoStatusFilterHelper> {
    static constexpr const char *MenuCaption = "Yes/No";
    static constexpr const char *AllItemsText = "-- All Items --";
    static constexpr TBarMenuFilterViewType FilterType = tbgmfYesNoStatus;
    static constexpr TYesNoStatusFilter ShortDefault = ynfAll;
    static constexpr bool StartsOnAll = true;
};

/// The AddVisible and AddHidden of a member class TView: the view registered for the member's type,
/// with a value and a default (the short form: the member's short default as both).
template<class TView, class THelper> struct TStatusFilterAdder {
    using TFilter = typename THelper::TFilter;
    using Traits = TStatusFilterTraits<THelper>;

    static TView *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID, const QString &ANameFilter,
        TGridColumn *AColumn, TFilter AValueDefault, TFilter AValue, const QString &AAllItemsText)
    {
        auto *view = dynamic_cast<TView *>(AddOrdinalFilterViewWithDefault(ABarFilterManager, Traits::FilterType,
            ANameFilter, AFilterID, AColumn, qint64(AValueDefault), qint64(AValue), AAllItemsText));
        if (!view)
            throw Exception(QStringLiteral("Invalid class typecast"));
        return view;
    }
    static TView *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID, const QString &ANameFilter,
        TGridColumn *AColumn, const QString &AAllItemsText)
    {
        return AddVisible(ABarFilterManager, AFilterID, ANameFilter, AColumn, Traits::ShortDefault,
            Traits::ShortDefault, AAllItemsText);
    }
    /// A hidden view (filter ID 0) added to and owned by the manager.
    static TView *AddHidden(TBarMenuFilterManager *ABarManager)
    {
        return ABarManager->Add(
            std::make_unique<TView>(0, Traits::FilterType, ABarManager, nullptr, 0, nullptr, nullptr));
    }
};

#define BCV_STATUS_FILTER_CLASS(NAME, HELPER)                                                                          \
    using TBarMenuFilterView_Status<HELPER>::TBarMenuFilterView_Status;                                                \
    static TBarMenuFilterViewClass ViewClass();                                                                        \
    using Adder = TStatusFilterAdder<NAME, HELPER>;                                                                    \
    static NAME *AddVisible(                                                                                           \
        TBarMenuFilterManager *M, qint64 ID, const QString &N, TGridColumn *C, TFilter D, TFilter V, const QString &A) \
    {                                                                                                                  \
        return Adder::AddVisible(M, ID, N, C, D, V, A);                                                                \
    }                                                                                                                  \
    static NAME *AddVisible(TBarMenuFilterManager *M, qint64 ID, const QString &N, TGridColumn *C, const QString &A)   \
    {                                                                                                                  \
        return Adder::AddVisible(M, ID, N, C, A);                                                                      \
    }                                                                                                                  \
    static NAME *AddHidden(TBarMenuFilterManager *M)                                                                   \
    {                                                                                                                  \
        return Adder::AddHidden(M);                                                                                    \
    }

/// Rows by their deleted flag.
class TBarMenuFilterView_DeletedNonDeletedStatus
    : public TBarMenuFilterView_Status<TDeletedNonDeletedStatusFilterHelper>
{
public:
    BCV_STATUS_FILTER_CLASS(TBarMenuFilterView_DeletedNonDeletedStatus, TDeletedNonDeletedStatusFilterHelper)
    bool EvaluateFilter(bool AValue) const;
    void AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder, const QString &AFieldName) const;
};

/// Rows by their deleted flag and either an enabled or a disabled flag.
class TBarMenuFilterView_EnabledOrDeletedStatus : public TBarMenuFilterView_Status<TEnabledOrDeletedStatusFilterHelper>
{
public:
    BCV_STATUS_FILTER_CLASS(TBarMenuFilterView_EnabledOrDeletedStatus, TEnabledOrDeletedStatusFilterHelper)
    bool EvaluateFilter(bool AValueDeleted, bool AValueEnabled) const;
    /// Each field may be empty (no condition on it). Throws Exception "Invalid parameters
    /// AFieldNameEnabled and AFieldNameDisabled in TBarMenuFilterView_EnabledOrDeletedStatus.AddWhereCondition"
    /// when both an enabled and a disabled field are given.
    void AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder, const QString &AFieldNameDeleted,
        const QString &AFieldNameEnabled, const QString &AFieldNameDisabled) const;
};

/// Clients by their deleted and active flags.
class TBarMenuFilterView_CustomerStatus : public TBarMenuFilterView_Status<TCustomerStatusFilterHelper>
{
public:
    BCV_STATUS_FILTER_CLASS(TBarMenuFilterView_CustomerStatus, TCustomerStatusFilterHelper)
    bool EvaluateFilter(bool AValueDeleted, bool AValueActive) const;
    /// On "[TT_CUSTOMERS].[CUSTOMER_DELETED]" and "[TT_CUSTOMERS].[CUSTOMER_ACTIVE]".
    void AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder) const;
};

/// Clients by their prospect flag.
class TBarMenuFilterView_ProspectStatus : public TBarMenuFilterView_Status<TProspectStatusFilterHelper>
{
public:
    BCV_STATUS_FILTER_CLASS(TBarMenuFilterView_ProspectStatus, TProspectStatusFilterHelper)
    bool EvaluateFilter(bool AIsProspect) const;
    /// On "[TT_CUSTOMERS].[CUSTOMER_PROSPECT]".
    void AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder) const;
};

/// Rows by any yes/no flag.
class TBarMenuFilterView_YesNoStatus : public TBarMenuFilterView_Status<TYesNoStatusFilterHelper>
{
public:
    BCV_STATUS_FILTER_CLASS(TBarMenuFilterView_YesNoStatus, TYesNoStatusFilterHelper)
    bool EvaluateFilter(bool AValue) const;
    void AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder, const QString &AFieldName) const;
};

#undef BCV_STATUS_FILTER_CLASS

} // namespace bcv
