/*
 * Turns the organisation data's change log into grid rows. The constructor subscribes for one
 * entity type, and HandleOrgTransaction then receives the transactions: inserts, updates and
 * deletes touch single rows, whoever broadcast them, while the three load steps count only when
 * this frame is the broadcaster. Rows get their values through UpdateRecord, which also keeps the
 * ID cell filled, because later updates and deletes find their row by that ID.
 */
#include "gui/grids/FrameOrgDBCSingleGridView.h"

#include "datacache/DBC_Factory.h"
#include "foundation/text/CommonRoutines.h"
#include "gui/grids/GridViewColumnIdentityRow.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridTableView.h"
#include "sql/rows/ClassSQL_Record.h"

namespace bcv {

TfraOrgDBCSingleGridView::TfraOrgDBCSingleGridView(
    QWidget *AOwner, TDBC_Factory *ADBC_Factory, TDBC_EntityType AEntityType)
    : TfraCheckedGridViewFrame(AOwner), FDBC_Factory(ADBC_Factory), FEntityType(AEntityType)
{
    T128BitMask mask;
    mask.Include(int(FEntityType));
    if (FDBC_Factory)
        FDBC_Factory->Subscribe(TDBC_MonitorListener(this, &TfraOrgDBCSingleGridView::HandleOrgTransaction), mask);
}

TfraOrgDBCSingleGridView::~TfraOrgDBCSingleGridView()
{
    if (FDBC_Factory)
        FDBC_Factory->Unsubscribe(this);
}

void TfraOrgDBCSingleGridView::UpdateRecord(
    int ARecordIndex, const IGridViewColumnRow &ASQL_Fields, const QStringList &AColumnNames, bool AUseBeginEndUpdate)
{
    // One full update spans the base update, which is told to open none, and the ID write after
    // it. It is also closed on failure, before the error goes on to the caller.
    TGridDataController *controller = AUseBeginEndUpdate ? GetDataController() : nullptr;
    if (controller)
        controller->BeginFullUpdate();
    try {
        TfraCheckedGridViewFrame::UpdateRecord(ARecordIndex, ASQL_Fields, AColumnNames, false);
        if (ColumnID())
            GetDataController()->SetValue(
                ARecordIndex, ColumnID()->ItemIndex, Variant(qint64(ASQL_Fields.GetIdentityValue())));
    } catch (...) {
        if (controller)
            controller->EndFullUpdate();
        throw;
    }
    if (controller)
        controller->EndFullUpdate();
}

void TfraOrgDBCSingleGridView::HandleOrgTransaction(const TDBC_MonitorTransaction &ATransaction)
{
    if (!FInitialized || FEntityType == 0 || ATransaction.EntityType != FEntityType)
        return;
    const TSQL_Record *record = ATransaction.DatabaseRecord;
    const bool mine = ATransaction.Broadcaster == this;
    switch (ATransaction.TransactionType) {
    case ttInsert:
        if (record)
            InsertRecord(TGridViewColumnIdentityRow(*record), true, {}, ATransaction.EntityID);
        break;
    case ttUpdate:
        if (record) {
            // The row is found by the record's own identity, not by EntityID; a record that is not
            // listed gives -1 and is skipped, not added.
            const int index = GetRecordIndexByID(TGridViewColumnIdentityRow::IdentityOf(*record));
            if (index >= 0)
                UpdateRecord(index, TGridViewColumnIdentityRow(*record), {}, true);
        }
        break;
    case ttDelete:
        DeleteRecordByID(true, ATransaction.EntityID);
        break;
    case ttLoadStart:
        if (mine)
            BeginLoadingFrame(false);
        break;
    case ttLoadItem:
        if (mine) {
            // The row is filled without an update block of its own, since ttLoadStart has already
            // opened the loading bracket. Without a record the row keeps just its ID.
            const int index = AppendRecord(ATransaction.EntityID);
            if (record)
                UpdateRecord(index, TGridViewColumnIdentityRow(*record), {}, false);
        }
        break;
    case ttLoadFinish:
        if (mine)
            EndLoadingFrame(false);
        break;
    default:
        break;
    }
}

} // namespace bcv
