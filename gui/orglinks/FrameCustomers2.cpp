/*
 * Shows clients from the client cache as grid rows, adding status, code, neighbourhood and memo
 * cells to what the base grid writes. A reload asks the client table to send its rows to this
 * frame alone, through the base class's transaction handler. UpdateRecord then fills one row at a
 * time, finding its cells through the column pointers that the constructor stored, so the columns
 * must exist before a row arrives.
 */
#include "gui/orglinks/FrameCustomers2.h"

#include "datacache/ClassCustomerStatus.h"
#include "datacache/DBC_Factory.h"
#include "foundation/text/TextRoutines.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridTableView.h"
#include "records/organisation/ClassDBC_OrgClient.h"

namespace bcv {

TfraCustomers2::TfraCustomers2(QWidget *AOwner, TDBC_Factory *ADBC_Factory)
    : TfraOrgDBCSingleGridView(AOwner, ADBC_Factory, etOrgClient), FDBC_Factory(ADBC_Factory)
{
    SetColumnID(AddColumn(TGridValueType::LargeInt, QStringLiteral("ID"), true, false, 75));
    FColumnCustomerStatus = AddColumn(TGridValueType::Integer, QStringLiteral("Client Status"), true, true, 75);
    FColumnCustomerCode = AddColumn(TGridValueType::String, QStringLiteral("Client Code"), true, true, 80);
    FColumnCustomerNeighborhood = AddColumn(TGridValueType::String, QStringLiteral("Neighborhood"), true, false, 150);
    FColumnCustomerInfo = AddColumn(TGridValueType::String, QStringLiteral("Memo"), true, false, 100);
    // The callback reads the column fields when it is called, not when it is set.
    SetOnAddLikeFilterColumns([this](const std::function<void(TGridColumn *)> &AAddColumn) {
        for (TGridColumn *column :
            {ColumnID(), FColumnCustomerStatus, FColumnCustomerCode, FColumnCustomerNeighborhood, FColumnCustomerInfo})
            AAddColumn(column);
    });
    SetStandardGridViewBehavior(QStringLiteral("clients"));
    SetCheckedMode(false, false);
    SetPopupMenuItemVisibleExport(true, QStringLiteral("Clients"));
    SetPopupMenuItemVisiblePrint(true);
    SetPopupMenuItemCaptionCheckedMode(QStringLiteral("Select multiple clients"));
    SetPopupMenuItemImageIndexCheckedMode(101);
    // The listener pairs the frame with a handler declared in the base class, hence the cast to
    // that type. No filter function is given.
    SetOnReload([this](QObject *) {
        if (FDBC_Factory)
            FDBC_Factory->GetDBC<TDBC_OrgClient>()->SendToListener(
                TDBC_MonitorListener(
                    static_cast<TfraOrgDBCSingleGridView *>(this), &TfraOrgDBCSingleGridView::HandleOrgTransaction),
                TDBC_Base::TFilterFunction(), {});
    });
    // Comes last, so the columns and the reload handler are in place before the frame counts as
    // initialised.
    SetInitialized(true);
}

void TfraCustomers2::UpdateRecord(
    int ARecordIndex, const IGridViewColumnRow &ASQL_Fields, const QStringList &AColumnNames, bool AUseBeginEndUpdate)
{
    TGridDataController *data = GetDataController();
    if (AUseBeginEndUpdate)
        data->BeginFullUpdate();
    try {
        // Passes false because the full update, if asked for, is already open here.
        TfraOrgDBCSingleGridView::UpdateRecord(ARecordIndex, ASQL_Fields, AColumnNames, false);
        // A flag missing from the row reads as false, so a row with neither flag gets the status
        // of a client that is neither deleted nor active.
        const TCustomerStatus status
            = TCustomerStatusHelper::FromFlags(ASQL_Fields.TryBoolByName(QStringLiteral("IS_DELETED"), false),
                ASQL_Fields.TryBoolByName(QStringLiteral("IS_ACTIVE"), false));
        data->SetValue(ARecordIndex, FColumnCustomerStatus->ItemIndex, Variant(TCustomerStatusHelper::ToInt(status)));
        data->SetValue(ARecordIndex, FColumnCustomerCode->ItemIndex,
            Variant(ASQL_Fields.TryStringByName(QStringLiteral("CUSTOMER_CODE"), QString())));
        data->SetValue(ARecordIndex, FColumnCustomerNeighborhood->ItemIndex,
            Variant(ASQL_Fields.TryStringByName(QStringLiteral("NEIGHBORHOOD"), QString())));
        // Only the cell's text is compacted; the row's own notes stay as they are.
        data->SetValue(ARecordIndex, FColumnCustomerInfo->ItemIndex,
            Variant(CompactWhiteSpace(ASQL_Fields.TryStringByName(QStringLiteral("CUSTOMER_NOTES"), QString()))));
    } catch (...) {
        // The full update opened above must be closed on an error too. Cells written before the
        // error keep their new values.
        if (AUseBeginEndUpdate)
            data->EndFullUpdate();
        throw;
    }
    if (AUseBeginEndUpdate)
        data->EndFullUpdate();
}

} // namespace bcv
