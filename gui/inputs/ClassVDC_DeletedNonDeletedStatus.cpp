/*
 * Turns the status picked in a filter menu into either a WHERE condition or an in-memory test of a
 * row's flags. TControlData_Status gives each menu entry its status ordinal, GetFilterValue turns
 * the chosen ordinal back into the enumeration, and both routes start from that value. The
 * in-memory test is left to the enumeration's helper while the SQL side is spelled out here, so a
 * change to what a status means has to be made in both places. The all value adds no SQL.
 */
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"

#include "sql/driver/SQL_Parameters.h"

namespace bcv {

// The function pointer is only stored here and called by AddListItems, so it must be non-null by
// the time the menu is filled.
TControlData_Status::TControlData_Status(void (*AFillStrings)(TStringObjectList &), const QString &ADefaultAllItemsText)
    : FFillStrings(AFillStrings), FDefaultAllItemsText(ADefaultAllItemsText)
{
    // The statuses keep the enumeration's order.
    FSortItemList = false;
}

void TControlData_Status::AddListItems()
{
    TStringObjectList strings;
    FFillStrings(strings);
    // The value is the status ordinal that GetFilterValue later decodes, so it has to stay paired
    // with its text as delivered.
    for (const auto &[text, value] : strings)
        FItemList.Add(text, value);
}

// As a template member defined in this source file, it is instantiated just for the helpers used
// below. A view over a new helper whose AddWhereCondition lives elsewhere would need an explicit
// instantiation to link.
template<class THelper>
void TBarMenuFilterView_Status<THelper>::AddFlagCondition(
    TSQL_SelectQueryBuilder &ABuilder, const QString &AFieldName, bool AFlagSet)
{
    // Comparing with 0 instead of 1 lets a non-zero value count as set: a flag stored as -1 passes
    // <> 0 but would fail = 1. A NULL flag satisfies neither comparison.
    ABuilder.AddCondition(AFieldName, Variant(qint32(0)), ftBoolean,
        AFlagSet ? QStringLiteral("<>") : QStringLiteral("="), QStringLiteral("AND"));
}

// The class record is built on the first call and kept in a function-local static, so callers
// borrow the pointer and must not delete it. #NAME turns the class name into text, so renaming a
// class changes that text too.
#define BCV_STATUS_VIEW_CLASS(NAME)                                                                                    \
    TBarMenuFilterViewClass NAME::ViewClass()                                                                          \
    {                                                                                                                  \
        static const auto info                                                                                         \
            = MakeBarMenuFilterViewClass<NAME>(QStringLiteral(#NAME), TBarMenuFilterView_Ordinal::ViewClass());        \
        return info.get();                                                                                             \
    }

BCV_STATUS_VIEW_CLASS(TBarMenuFilterView_DeletedNonDeletedStatus)
BCV_STATUS_VIEW_CLASS(TBarMenuFilterView_EnabledOrDeletedStatus)
BCV_STATUS_VIEW_CLASS(TBarMenuFilterView_CustomerStatus)
BCV_STATUS_VIEW_CLASS(TBarMenuFilterView_ProspectStatus)
BCV_STATUS_VIEW_CLASS(TBarMenuFilterView_YesNoStatus)

#undef BCV_STATUS_VIEW_CLASS

// ---- Deleted / non-deleted

bool TBarMenuFilterView_DeletedNonDeletedStatus::EvaluateFilter(bool AValue) const
{
    return TDeletedNonDeletedStatusFilterHelper::ApplyFilterToValues(GetFilterValue(), AValue);
}

void TBarMenuFilterView_DeletedNonDeletedStatus::AddWhereCondition(
    TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder, const QString &AFieldName) const
{
    switch (GetFilterValue()) {
    case dnfNonDeleted:
        AddFlagCondition(ASQL_SelectQueryBuilder, AFieldName, false);
        break;
    case dnfDeleted:
        AddFlagCondition(ASQL_SelectQueryBuilder, AFieldName, true);
        break;
    // The all value lands here and leaves the query unrestricted.
    default:
        break;
    }
}

// ---- Enabled / disabled / deleted

bool TBarMenuFilterView_EnabledOrDeletedStatus::EvaluateFilter(bool AValueDeleted, bool AValueEnabled) const
{
    return TEnabledOrDeletedStatusFilterHelper::ApplyFilterToValues(GetFilterValue(), AValueDeleted, AValueEnabled);
}

void TBarMenuFilterView_EnabledOrDeletedStatus::AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder,
    const QString &AFieldNameDeleted, const QString &AFieldNameEnabled, const QString &AFieldNameDisabled) const
{
    // Checked before the switch, so it throws whatever the filter value is, the all value
    // included, and before the builder has been touched.
    if (!AFieldNameEnabled.isEmpty() && !AFieldNameDisabled.isEmpty())
        throw Exception(QStringLiteral("Invalid parameters AFieldNameEnabled and AFieldNameDisabled in "
                                       "TBarMenuFilterView_EnabledOrDeletedStatus.AddWhereCondition"));
    // An empty name skips its condition. With edfEnabled, the names D, empty and X yield D = 0 AND
    // X = 0; with both the enabled and disabled names empty, edfEnabled narrows no further than
    // edfNonDeleted.
    const auto add = [&](const QString &AField, bool AFlagSet) {
        if (!AField.isEmpty())
            AddFlagCondition(ASQL_SelectQueryBuilder, AField, AFlagSet);
    };
    switch (GetFilterValue()) {
    case edfEnabled:
        add(AFieldNameDeleted, false);
        add(AFieldNameEnabled, true);
        add(AFieldNameDisabled, false);
        break;
    case edfDisabled:
        add(AFieldNameDeleted, false);
        add(AFieldNameEnabled, false);
        add(AFieldNameDisabled, true);
        break;
    // A deleted row matches whatever its enabled or disabled flag says.
    case edfDeleted:
        add(AFieldNameDeleted, true);
        break;
    case edfNonDeleted:
        add(AFieldNameDeleted, false);
        break;
    default:
        break;
    }
}

// ---- Client status

bool TBarMenuFilterView_CustomerStatus::EvaluateFilter(bool AValueDeleted, bool AValueActive) const
{
    return TCustomerStatusFilterHelper::ApplyFilterToValues(GetFilterValue(), AValueDeleted, AValueActive);
}

void TBarMenuFilterView_CustomerStatus::AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder) const
{
    const QString deleted = QStringLiteral("[TT_CUSTOMERS].[CUSTOMER_DELETED]");
    const QString active = QStringLiteral("[TT_CUSTOMERS].[CUSTOMER_ACTIVE]");
    // Active and inactive both exclude deleted clients, so a deleted client whose active flag is
    // still set is found under csfDeleted, not under csfActive.
    switch (GetFilterValue()) {
    case csfActive:
        AddFlagCondition(ASQL_SelectQueryBuilder, deleted, false);
        AddFlagCondition(ASQL_SelectQueryBuilder, active, true);
        break;
    case csfInactive:
        AddFlagCondition(ASQL_SelectQueryBuilder, deleted, false);
        AddFlagCondition(ASQL_SelectQueryBuilder, active, false);
        break;
    case csfDeleted:
        AddFlagCondition(ASQL_SelectQueryBuilder, deleted, true);
        break;
    case csfNonDeleted:
        AddFlagCondition(ASQL_SelectQueryBuilder, deleted, false);
        break;
    default:
        break;
    }
}

// ---- Prospect status

bool TBarMenuFilterView_ProspectStatus::EvaluateFilter(bool AIsProspect) const
{
    return TProspectStatusFilterHelper::ApplyFilterToValues(GetFilterValue(), AIsProspect);
}

void TBarMenuFilterView_ProspectStatus::AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder) const
{
    const QString prospect = QStringLiteral("[TT_CUSTOMERS].[CUSTOMER_PROSPECT]");
    // Neither branch runs for psfAll, so the builder stays as it was.
    if (GetFilterValue() == psfIsNotProspect)
        AddFlagCondition(ASQL_SelectQueryBuilder, prospect, false);
    else if (GetFilterValue() == psfIsProspect)
        AddFlagCondition(ASQL_SelectQueryBuilder, prospect, true);
}

// ---- Yes / no

bool TBarMenuFilterView_YesNoStatus::EvaluateFilter(bool AValue) const
{
    return TYesNoStatusFilterHelper::ApplyFilterToValues(GetFilterValue(), AValue);
}

void TBarMenuFilterView_YesNoStatus::AddWhereCondition(
    TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder, const QString &AFieldName) const
{
    if (GetFilterValue() == ynfNo)
        AddFlagCondition(ASQL_SelectQueryBuilder, AFieldName, false);
    else if (GetFilterValue() == ynfYes)
        AddFlagCondition(ASQL_SelectQueryBuilder, AFieldName, true);
}

} // namespace bcv
