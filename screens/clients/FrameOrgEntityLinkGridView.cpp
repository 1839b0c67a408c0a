/*
 * Turns organisation link records into grid rows and keeps them current from monitor transactions.
 * LoadLinks fills the grid in bulk and HandleLinkTransaction later changes single rows; both test
 * links with ShowsLink and wrap them in a TGridViewColumnIdentityRow, the form UpdateRecord reads
 * its cell values from. The master id has to be set before rows arrive, because ShowsLink rejects
 * each link while it is 0. SetLinkInfo starts the live updates and the destructor ends them.
 */
#include "screens/clients/FrameOrgEntityLinkGridView.h"

#include "datacache/DBC_Factory.h"
#include "foundation/text/CommonRoutines.h"
#include "gui/grids/GridViewColumnIdentityRow.h"
#include "platform/widgets/GridDataController.h"
#include "records/offices/ClassDBC_OrgLinkBase.h"
#include "security/ClassDBC_OrgEntityLinkTypes.h"

namespace bcv {

namespace {

Variant DateValue(TDateTime ADate)
{
    // Date 0 stands for "no date" and is also what UpdateRecord gets for a missing field; Null
    // keeps it from appearing as a real day.
    return ADate == 0 ? Variant::Null() : Variant::FromDateTime(ADate);
}

} // namespace

TfraOrgEntityLinkGridView::TfraOrgEntityLinkGridView(QWidget *AOwner, TDBC_Factory *ADBC_Factory)
    : TfraCheckedGridViewFrame(AOwner), FDBC_Factory(ADBC_Factory)
{
    SetColumnID(AddColumn(TGridValueType::LargeInt, QStringLiteral("ID"), true, false, 50));
    FColumnLinkType = AddColumn(TGridValueType::String, QStringLiteral("Relationship Type"), true, true, 150);
    FColumnSince = AddColumn(TGridValueType::DateTime, QStringLiteral("Relationship Since"), true, false, 100);
    FColumnUntil = AddColumn(TGridValueType::DateTime, QStringLiteral("Relationship Until"), true, false, 100);
    FColumnMasterID = AddColumn(TGridValueType::LargeInt, QStringLiteral("Master ID"), false, false, 50);
    FColumnSlaveID = AddColumn(TGridValueType::LargeInt, QStringLiteral("Slave ID"), false, false, 50);
}

TfraOrgEntityLinkGridView::~TfraOrgEntityLinkGridView()
{
    if (FLinks)
        FDBC_Factory->Unsubscribe(this);
}

void TfraOrgEntityLinkGridView::SetLinkInfo(TDBC_OrgLinkBase *ALinks)
{
    // Ending the old subscription first keeps a changed controller from leaving a second listener
    // on the frame. Null only ends the updates; rows already loaded stay.
    if (FLinks)
        FDBC_Factory->Unsubscribe(this);
    FLinks = ALinks;
    if (!FLinks)
        return;
    T128BitMask mask;
    mask.Include(int(FLinks->EntityType()));
    FDBC_Factory->Subscribe(TDBC_MonitorListener(this, &TfraOrgEntityLinkGridView::HandleLinkTransaction), mask);
}

void TfraOrgEntityLinkGridView::UpdateRecord(
    int ARecordIndex, const IGridViewColumnRow &ASQL_Fields, const QStringList &AColumnNames, bool AUseBeginEndUpdate)
{
    Q_UNUSED(AColumnNames);
    TGridDataController *data = GetDataController();
    if (AUseBeginEndUpdate)
        data->BeginFullUpdate();
    // Type 0, also the fallback for a missing field, gives an empty text without asking the link
    // types.
    const qint64 type = ASQL_Fields.TryIdByName(QStringLiteral("LINK_TYPE_ID"), 0);
    data->SetValue(ARecordIndex, ColumnID()->ItemIndex, Variant(ASQL_Fields.GetIdentityValue()));
    data->SetValue(ARecordIndex, FColumnLinkType->ItemIndex,
        Variant(type == 0 ? QString() : FDBC_Factory->GetDBC<TDBC_OrgEntityLinkTypes>()->GetLinkTypeText(type)));
    data->SetValue(ARecordIndex, FColumnSince->ItemIndex,
        DateValue(ASQL_Fields.TryDateTimeByName(QStringLiteral("VALIDITY_FROM_DATE"), 0)));
    data->SetValue(ARecordIndex, FColumnUntil->ItemIndex,
        DateValue(ASQL_Fields.TryDateTimeByName(QStringLiteral("VALIDITY_TO_DATE"), 0)));
    data->SetValue(ARecordIndex, FColumnMasterID->ItemIndex,
        Variant(ASQL_Fields.TryIdByName(QStringLiteral("ORG_ENTITY1_ID"), 0)));
    data->SetValue(
        ARecordIndex, FColumnSlaveID->ItemIndex, Variant(ASQL_Fields.TryIdByName(QStringLiteral("ORG_ENTITY2_ID"), 0)));
    if (AUseBeginEndUpdate)
        data->EndFullUpdate();
}

// The test for a master of 0 matters: a link without ORG_ENTITY1_ID reads as 0 and would otherwise
// match a master that is not set.
bool TfraOrgEntityLinkGridView::ShowsLink(const TSQL_Record &ALink) const
{
    return !ALink.GetDeletedValue() && FMasterID != 0
        && ALink.GetIdOrZeroByName(QStringLiteral("ORG_ENTITY1_ID")) == FMasterID;
}

qint64 TfraOrgEntityLinkGridView::LinkIDOf(int ARecordIndex) const
{
    if (ARecordIndex < 0)
        return 0;
    const Variant value = GetDataController()->GetValue(ARecordIndex, ColumnID()->ItemIndex);
    return value.IsEmptyOrNull() ? 0 : value.ToInt64();
}

void TfraOrgEntityLinkGridView::LoadLinks(std::vector<std::unique_ptr<TSQL_Record>> ALinks)
{
    BeginLoadingFrame(false);
    try {
        for (const auto &link : ALinks)
            if (ShowsLink(*link))
                InsertRecord(TGridViewColumnIdentityRow(*link), false, {}, link->GetIdentityValue());
    } catch (...) {
        // The load begun above must be ended on the failure path too, before the exception goes on
        // to the caller.
        EndLoadingFrame(false);
        throw;
    }
    EndLoadingFrame(false);
}

void TfraOrgEntityLinkGridView::HandleLinkTransaction(const TDBC_MonitorTransaction &ATransaction)
{
    if (!FLinks || ATransaction.EntityType != FLinks->EntityType())
        return;
    const TSQL_Record *record = ATransaction.DatabaseRecord;
    switch (ATransaction.TransactionType) {
    case ttInsert:
    case ttUpdate: {
        if (!record)
            break;
        const qint64 id = record->GetIdentityValue();
        const int index = GetRecordIndexByID(id);
        // Insert and update share this path. If an update moves ORG_ENTITY1_ID from master 5 to 8,
        // the frame for 5 drops the row; the frame for 8 has no row yet (index below 0) and
        // inserts one. A repeated insert finds its row and rewrites it, so no duplicate appears.
        if (!ShowsLink(*record))
            DeleteRecordByID(true, id);
        else if (index >= 0)
            UpdateRecord(index, TGridViewColumnIdentityRow(*record), {}, true);
        else
            InsertRecord(TGridViewColumnIdentityRow(*record), true, {}, id);
        break;
    }
    case ttDelete:
        // Uses EntityID, so a delete needs no DatabaseRecord.
        DeleteRecordByID(true, ATransaction.EntityID);
        break;
    default:
        break;
    }
}

} // namespace bcv
