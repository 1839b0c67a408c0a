/*
 * Filters links by relationship kind and fills the combo box of kinds. The static filter methods
 * accept a null view and treat it as elkfAll, so callers need no check of their own. The SQL
 * condition and the in-memory test both start from GetFilterValue and so follow the same current
 * value. The class descriptions are built on first use and handed to the factory by the
 * registration function at the end.
 */
#include "gui/orglinks/ClassVDC_OrgEntityLinkKind.h"

#include "gui/BarMenuFilterViewClassFactory.h"
#include "sql/driver/SQL_Parameters.h"

namespace bcv {

// The static keeps ownership of the description, so the raw pointer returned stays valid until the
// program ends, and each call gives the same one.
TBarMenuFilterViewClass TBarMenuFilterView_OrgEntityLinkKind::ViewClass()
{
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_OrgEntityLinkKind>(
        QStringLiteral("TBarMenuFilterView_OrgEntityLinkKind"), TBarMenuFilterView_Ordinal::ViewClass());
    return info.get();
}

TDBC_OrgEntityLinkKindFilter TBarMenuFilterView_OrgEntityLinkKind::GetFilterValue(
    const TBarMenuFilterView_OrgEntityLinkKind *AView)
{
    // The base class name is needed because the static method of the same name hides the inherited
    // one.
    return AView ? AView->TBarMenuFilterView_Status::GetFilterValue() : elkfAll;
}

TDBC_OrgEntityLinkKindFilter TBarMenuFilterView_OrgEntityLinkKind::GetFilterValueDefault(
    const TBarMenuFilterView_OrgEntityLinkKind *AView)
{
    return AView ? AView->FilterValueDefault() : elkfAll;
}

bool TBarMenuFilterView_OrgEntityLinkKind::EvaluateFilter(
    const TBarMenuFilterView_OrgEntityLinkKind *AView, TDBC_OrgEntityLinkKind AValue)
{
    // A null view is tested first, so it lets any kind pass without consulting the helper.
    return !AView || TDBC_OrgEntityLinkKindFilterHelper::ApplyFilterToValues(GetFilterValue(AView), AValue);
}

void TBarMenuFilterView_OrgEntityLinkKind::AddWhereCondition(const TBarMenuFilterView_OrgEntityLinkKind *AView,
    TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder, const QString &AFieldName)
{
    const TDBC_OrgEntityLinkKindFilter value = GetFilterValue(AView);
    // Covers the null view too, since GetFilterValue has already turned it into elkfAll.
    if (value == elkfAll)
        return;
    // The filter's own number is compared with the field, so each filter value other than elkfAll
    // must have the same number as the kind it selects.
    ASQL_SelectQueryBuilder.AddCondition(
        AFieldName, Variant(qint32(value)), ftInteger, QStringLiteral("="), QStringLiteral("AND"));
}

TInputControlData_OrgEntityLinkKind::TInputControlData_OrgEntityLinkKind(
    TControlTarget AControlTarget, const QString &ASelectText)
    : TInputControlData(AControlTarget, ASelectText)
{
    // Keeps the order in which the helper delivers the kinds.
    FSortItemList = false;
}

TComboBoxView_OrgEntityLinkKind *TInputControlData_OrgEntityLinkKind::Link(QWidget *AForm,
    TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox, TControlTarget AControlTarget,
    const QString &ASelectText)
{
    return AInputControlManager->Add(std::make_unique<TComboBoxView_OrgEntityLinkKind>(AForm, AInputControlManager,
        AComboBox, std::make_unique<TInputControlData_OrgEntityLinkKind>(AControlTarget, ASelectText)));
}

void TInputControlData_OrgEntityLinkKind::AddListItems()
{
    TStringObjectList kinds;
    TDBC_OrgEntityLinkKindHelper::FillStrings(kinds);
    // The kind becomes the item's id, so a selection can be read back as a kind.
    for (const auto &[text, kind] : kinds)
        AddListItem(text, kind);
}

TBarMenuFilterViewClass TBarMenuFilterView_OrgEntityLinkTypeID::ViewClass()
{
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_OrgEntityLinkTypeID>(
        QStringLiteral("TBarMenuFilterView_OrgEntityLinkTypeID"), TBarMenuFilterView_ID::ViewClass());
    return info.get();
}

void RegisterOrgEntityLinkFilterViews()
{
    // Asking for the class here also builds its description if this is the first use.
    TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
        tbgmfOrgEntityLinkKind, TBarMenuFilterView_OrgEntityLinkKind::ViewClass());
    TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
        tbgmfOrgEntityLinkTypeID, TBarMenuFilterView_OrgEntityLinkTypeID::ViewClass());
}

} // namespace bcv
