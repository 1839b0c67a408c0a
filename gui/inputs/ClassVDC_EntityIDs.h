// The ID filter view of each kind of record a grid can be narrowed to: an ID view with a caption of
// its own, registered under the entity's filter type so that stored filters and the filter bar create
// the right class. Screens mostly hold a parent record's identity in a hidden one.
#pragma once

#include "gui/inputs/ClassBarMenuFilterView_ID.h"

namespace bcv {

/// An ID view of filter type AType captioned ACaption. Main thread; owned by its manager.
template<class TSelf, TBarMenuFilterViewType AType> class TBarMenuFilterView_EntityID : public TBarMenuFilterView_ID
{
public:
    static constexpr TBarMenuFilterViewType FilterTypeOfClass = AType;

    TBarMenuFilterView_EntityID(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
        : TBarMenuFilterView_ID(AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn,
            AGridFilterCriteria)
    {
        FMenuCaption = TSelf::Caption();
    }

    /// A hidden view (filter ID 0) of the class's filter type, added to and owned by the manager.
    static TSelf *AddHidden(TBarMenuFilterManager *ABarManager)
    {
        return ABarManager->Add(std::make_unique<TSelf>(0, AType, ABarManager, nullptr, 0, nullptr, nullptr));
    }
};

#define BCV_ENTITY_ID_FILTER(NAME, TYPE, CAPTION)                                                                      \
    class NAME : public TBarMenuFilterView_EntityID<NAME, TYPE>                                                        \
    {                                                                                                                  \
    public:                                                                                                            \
        using TBarMenuFilterView_EntityID<NAME, TYPE>::TBarMenuFilterView_EntityID;                                    \
        static QString Caption() { return QStringLiteral(CAPTION); }                                                   \
        static TBarMenuFilterViewClass ViewClass();                                                                    \
    };

BCV_ENTITY_ID_FILTER(TBarMenuFilterView_UserID, tbgmfUserID, "User")
BCV_ENTITY_ID_FILTER(TBarMenuFilterView_OfficeID, tbgmfOfficeID, "Office")
BCV_ENTITY_ID_FILTER(TBarMenuFilterView_ProjectTemplateID, tbgmfProjectTemplateID, "Project template")
BCV_ENTITY_ID_FILTER(TBarMenuFilterView_CustomerID, tbgmfCustomerID, "Customer")
BCV_ENTITY_ID_FILTER(TBarMenuFilterView_TaskTemplateID, tbgmfTaskTemplateID, "Task template")
BCV_ENTITY_ID_FILTER(TBarMenuFilterView_ProblemTemplateID, tbgmfProblemTemplateID, "Problem template")
BCV_ENTITY_ID_FILTER(TBarMenuFilterView_TaskID, tbgmfTaskID, "Task")
BCV_ENTITY_ID_FILTER(TBarMenuFilterView_ProjectID, tbgmfProjectID, "Project")
BCV_ENTITY_ID_FILTER(TBarMenuFilterView_GlPaymentID, tbgmfPaymentID, "Payment")
BCV_ENTITY_ID_FILTER(TBarMenuFilterView_GlInvoiceID, tbgmfInvoiceID, "Invoice")
BCV_ENTITY_ID_FILTER(TBarMenuFilterView_GlDepositID, tbgmfDepositID, "Deposit")
BCV_ENTITY_ID_FILTER(TBarMenuFilterView_DocumentID, tbgmfDocumentID, "Document")
BCV_ENTITY_ID_FILTER(TBarMenuFilterView_ProjectBaseID, tbgmfProjectBaseID, "Base project")
BCV_ENTITY_ID_FILTER(TBarMenuFilterView_ProblemTriggerID, tbgmfProblemTriggerID, "Problem trigger")
BCV_ENTITY_ID_FILTER(TBarMenuFilterView_GuiReportID, tbgmfGuiReportID, "GUI report")

#undef BCV_ENTITY_ID_FILTER

/// The view registered for AFilterType added by AddOrdinalFilterView (with a default and a value when
/// AWithValues), as TView; throws Exception "Invalid class typecast" for another class.
template<class TView>
TView *AddEntityFilterView(TBarMenuFilterManager *AManager, TBarMenuFilterViewType AFilterType, const QString &ACaption,
    qint64 AFilterID, TGridColumn *AGridColumn, bool AWithValues, qint64 AValueDefault, qint64 AValue,
    const QString &AAllItemsText)
{
    TBarMenuFilterView_Ordinal *added = AWithValues
        ? AddOrdinalFilterViewWithDefault(
            AManager, AFilterType, ACaption, AFilterID, AGridColumn, AValueDefault, AValue, AAllItemsText)
        : AddOrdinalFilterView(AManager, AFilterType, ACaption, AFilterID, AGridColumn, AAllItemsText);
    auto *view = dynamic_cast<TView *>(added);
    if (!view)
        throw Exception(QStringLiteral("Invalid class typecast"));
    return view;
}

} // namespace bcv
