// Value descriptors of relationship kinds: the kind filter of list windows, the kind combo box of
// editors, and the hidden relationship-type ID filter.
#pragma once

#include "datacache/ClassDBC_OrgEntityLinkKind.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "gui/inputs/ComboBoxView.h"

namespace bcv {

class TSQL_SelectQueryBuilder;

template<> struct TStatusFilterTraits<TDBC_OrgEntityLinkKindFilterHelper> {
    static constexpr const char *MenuCaption = "Relationship kind";
    static constexpr const char *AllItemsText = "-- All --";
    static constexpr TBarMenuFilterViewType FilterType = tbgmfOrgEntityLinkKind;
    static constexpr TDBC_OrgEntityLinkKindFilter ShortDefault = elkfAll;
    static constexpr bool StartsOnAll = true;
};

/// The offered kinds ("User/User", "Client/User") of the kind filter, unsorted, "-- All --" for all.
using TControlData_OrgEntityLinkKind = TControlData_Status;

/// Links by their relationship kind ("Relationship kind"); value, default and stored value start on
/// elkfAll. Main thread; owned by its manager.
class TBarMenuFilterView_OrgEntityLinkKind : public TBarMenuFilterView_Status<TDBC_OrgEntityLinkKindFilterHelper>
{
public:
    using TBarMenuFilterView_Status::TBarMenuFilterView_Status;
    using Adder = TStatusFilterAdder<TBarMenuFilterView_OrgEntityLinkKind, TDBC_OrgEntityLinkKindFilterHelper>;
    static TBarMenuFilterViewClass ViewClass();

    static TBarMenuFilterView_OrgEntityLinkKind *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, TDBC_OrgEntityLinkKindFilter AValueDefault,
        TDBC_OrgEntityLinkKindFilter AValue, const QString &AAllItemsText)
    {
        return Adder::AddVisible(
            ABarFilterManager, AFilterID, ANameFilter, AColumn, AValueDefault, AValue, AAllItemsText);
    }
    /// elkfAll as value and default.
    static TBarMenuFilterView_OrgEntityLinkKind *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText)
    {
        return Adder::AddVisible(ABarFilterManager, AFilterID, ANameFilter, AColumn, AAllItemsText);
    }
    static TBarMenuFilterView_OrgEntityLinkKind *AddHidden(TBarMenuFilterManager *ABarManager)
    {
        return Adder::AddHidden(ABarManager);
    }

    /// The current value; elkfAll for a null view.
    static TDBC_OrgEntityLinkKindFilter GetFilterValue(const TBarMenuFilterView_OrgEntityLinkKind *AView);
    static TDBC_OrgEntityLinkKindFilter GetFilterValueDefault(const TBarMenuFilterView_OrgEntityLinkKind *AView);
    /// True for a null view; else whether the kind passes the current filter.
    static bool EvaluateFilter(const TBarMenuFilterView_OrgEntityLinkKind *AView, TDBC_OrgEntityLinkKind AValue);
    /// Nothing for a null view or elkfAll; else "AFieldName = <ordinal>" (an integer parameter), joined
    /// with AND.
    static void AddWhereCondition(const TBarMenuFilterView_OrgEntityLinkKind *AView,
        TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder, const QString &AFieldName);
};

class TComboBoxView_OrgEntityLinkKind : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;
};

/// The offered kinds with their texts, unsorted; "-- All Relationship Kinds --" for all.
class TInputControlData_OrgEntityLinkKind : public TInputControlData
{
public:
    explicit TInputControlData_OrgEntityLinkKind(
        TControlTarget AControlTarget = ctSelectControl, const QString &ASelectText = QString());
    /// A view over the combo box with new data, added to (and owned by) the manager.
    static TComboBoxView_OrgEntityLinkKind *Link(QWidget *AForm, TInputControlManager *AInputControlManager,
        TComboBoxEdit *AComboBox, TControlTarget AControlTarget, const QString &ASelectText);

    void AddListItems() override;
    QString GetDefaultAllItemsText() const override { return QStringLiteral("-- All Relationship Kinds --"); }
};

/// Links by relationship type ID ("Relationship type"); AddHidden gives a hidden view of type 63.
class TBarMenuFilterView_OrgEntityLinkTypeID
    : public TBarMenuFilterView_EntityID<TBarMenuFilterView_OrgEntityLinkTypeID, tbgmfOrgEntityLinkTypeID>
{
public:
    using TBarMenuFilterView_EntityID::TBarMenuFilterView_EntityID;
    static QString Caption() { return QStringLiteral("Relationship type"); }
    static TBarMenuFilterViewClass ViewClass();
};

/// Registers the two filter-view classes under their filter types; once, at start-up.
void RegisterOrgEntityLinkFilterViews();

} // namespace bcv
