/*
 * Lists the rows of one link table, narrowed by up to three entity ids, and follows that table's
 * changes. SetLinkInfo picks the table and subscribes to its factory; HandleLinkTransaction then
 * receives both live changes and the rows of a requested load. PassesFilter decides which rows
 * belong in the grid, and UpdateRecord writes their cells, ending with UpdateLinkCells. Until
 * FInitialized is set, the handler ignores whatever arrives.
 */
#include "gui/orglinks/FrameOrgEntityLinkGridView.h"

#include "datacache/DBC_Factory.h"
#include "foundation/text/CommonRoutines.h"
#include "gui/grids/GridViewColumnIdentityRow.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridTableView.h"
#include "records/offices/ClassDBC_OrgLinkBase.h"
#include "security/ClassDBC_OrgEntityLinkTypes.h"
#include "sql/driver/ValueTexts.h"
#include "sql/rows/ClassSQL_Record.h"

namespace bcv {

namespace {

// The two ends of a link: the first is matched against FMasterID, the second against FSlaveID, and
// either one against FDualID.
const QString kEntity1 = QStringLiteral("ORG_ENTITY1_ID");
const QString kEntity2 = QStringLiteral("ORG_ENTITY2_ID");

} // namespace

TfraOrgEntityLinkGridView::TfraOrgEntityLinkGridView(QWidget *AOwner) : TfraCheckedGridViewFrame(AOwner)
{
    SetColumnID(AddColumn(TGridValueType::LargeInt, QStringLiteral("ID"), true, false, 75));
    FColumnLinkType = AddColumn(TGridValueType::String, QStringLiteral("Relationship Type"), true, true, 200);
    FColumnLinkValidityFromDate
        = AddColumn(TGridValueType::String, QStringLiteral("Relationship Since"), false, false, 150);
    FColumnLinkValidityToDate
        = AddColumn(TGridValueType::String, QStringLiteral("Relationship Until"), false, false, 150);
    // These two have no caption; they carry the ids of the link's first and second entity.
    FMasterColumnID = AddColumn(TGridValueType::LargeInt, QString(), false, false, 75);
    FSlaveColumnID = AddColumn(TGridValueType::LargeInt, QString(), false, false, 75);
}

TfraOrgEntityLinkGridView::~TfraOrgEntityLinkGridView()
{
    // The subscription holds a pointer to this frame, so it must end before the frame does. The
    // link table is still read here and has to outlive the frame.
    Unsubscribe();
}

void TfraOrgEntityLinkGridView::Unsubscribe()
{
    if (FOrgLinkBase && FOrgLinkBase->DBC_Factory())
        FOrgLinkBase->DBC_Factory()->Unsubscribe(this);
}

void TfraOrgEntityLinkGridView::SetLinkInfo(TDBC_OrgLinkBase *AOrgLinkBase)
{
    // Must run before FOrgLinkBase is replaced, since the old factory is reached through it.
    // Passing null therefore just ends the subscription.
    Unsubscribe();
    FOrgLinkBase = AOrgLinkBase;
    if (!FOrgLinkBase)
        return;
    const TDBC_OrgEntityLinkKind kind = FOrgLinkBase->EntityLinkKind();
    // The mask has one bit per entity type: the link's own and those of its two ends.
    // HandleLinkTransaction drops the events of the two ends and acts on the link's own type.
    T128BitMask mask;
    mask.Include(int(TDBC_OrgEntityLinkKindHelper::GetLinkEntityType(kind)));
    mask.Include(int(TDBC_OrgEntityLinkKindHelper::GetFirstEntityType(kind)));
    mask.Include(int(TDBC_OrgEntityLinkKindHelper::GetSecondEntityType(kind)));
    if (FOrgLinkBase->DBC_Factory())
        FOrgLinkBase->DBC_Factory()->Subscribe(
            TDBC_MonitorListener(this, &TfraOrgEntityLinkGridView::HandleLinkTransaction), mask);
}

bool TfraOrgEntityLinkGridView::PassesFilter(const IGridViewColumnRow &ARow) const
{
    // An id of 0 in a filter field means no restriction, and the filters that are set must all
    // hold. With FMasterID 7, FSlaveID 0 and FDualID 9, the link 7-9 passes, 7-8 fails on the dual
    // id and 9-7 fails on the master id. A missing column reads as 0 and so matches no filter that
    // is set.
    const qint64 first = ARow.TryIdByName(kEntity1, 0);
    const qint64 second = ARow.TryIdByName(kEntity2, 0);
    if (FMasterID != 0 && first != FMasterID)
        return false;
    if (FSlaveID != 0 && second != FSlaveID)
        return false;
    return FDualID == 0 || first == FDualID || second == FDualID;
}

void TfraOrgEntityLinkGridView::UpdateRecord(
    int ARecordIndex, const IGridViewColumnRow &ASQL_Fields, const QStringList &AColumnNames, bool AUseBeginEndUpdate)
{
    TGridDataController *controller = GetDataController();
    if (AUseBeginEndUpdate)
        controller->BeginFullUpdate();
    try {
        TfraCheckedGridViewFrame::UpdateRecord(ARecordIndex, ASQL_Fields, AColumnNames, false);
        controller->SetValue(ARecordIndex, ColumnID()->ItemIndex, Variant(ASQL_Fields.GetIdentityValue()));
        controller->SetValue(ARecordIndex, FMasterColumnID->ItemIndex, Variant(ASQL_Fields.TryIdByName(kEntity1, 0)));
        controller->SetValue(ARecordIndex, FSlaveColumnID->ItemIndex, Variant(ASQL_Fields.TryIdByName(kEntity2, 0)));
        // Stays empty without a link table or factory, and is still written, so an earlier text
        // does not linger in the cell.
        QString typeText;
        if (TDBC_Factory *factory = FOrgLinkBase ? FOrgLinkBase->DBC_Factory() : nullptr)
            typeText = factory->GetDBC<TDBC_OrgEntityLinkTypes>()->GetLinkTypeText(
                ASQL_Fields.TryIdByName(QStringLiteral("LINK_TYPE_ID"), 0));
        controller->SetValue(ARecordIndex, FColumnLinkType->ItemIndex, Variant(typeText));
        controller->SetValue(ARecordIndex, FColumnLinkValidityFromDate->ItemIndex,
            Variant(DateToYmdTextOrEmpty(ASQL_Fields.TryDateTimeByName(QStringLiteral("VALIDITY_FROM_DATE"), 0))));
        controller->SetValue(ARecordIndex, FColumnLinkValidityToDate->ItemIndex,
            Variant(DateToYmdTextOrEmpty(ASQL_Fields.TryDateTimeByName(QStringLiteral("VALIDITY_TO_DATE"), 0))));
        // Runs after the shared cells are written and inside the same full update, so it can build
        // on them or replace them.
        UpdateLinkCells(ARecordIndex, ASQL_Fields);
    } catch (...) {
        // Closes the full update before the error goes on to the caller; otherwise the begin would
        // have no matching end.
        if (AUseBeginEndUpdate)
            controller->EndFullUpdate();
        throw;
    }
    if (AUseBeginEndUpdate)
        controller->EndFullUpdate();
}

void TfraOrgEntityLinkGridView::UpdateLinkCells(int, const IGridViewColumnRow &) { }

void TfraOrgEntityLinkGridView::HandleLinkTransaction(const TDBC_MonitorTransaction &ATransaction)
{
    if (!FInitialized || !FOrgLinkBase || ATransaction.EntityType != FOrgLinkBase->EntityType())
        return;
    const TSQL_Record *record = ATransaction.DatabaseRecord;
    // Load events answer one frame's request, so they count only when this frame is the
    // broadcaster. Inserts, updates and deletes are taken from any source.
    const bool mine = ATransaction.Broadcaster == this;
    // A transaction without a record never passes, which also protects the dereference in the load
    // case.
    auto passing = [&]() -> bool { return record && PassesFilter(TGridViewColumnIdentityRow(*record)); };
    switch (ATransaction.TransactionType) {
    case ttInsert:
    case ttUpdate: {
        if (!record)
            break;
        const qint64 id = TGridViewColumnIdentityRow::IdentityOf(*record);
        const int index = GetRecordIndexByID(id);
        // The filter and the grid's present content decide the action, not the transaction type.
        // With FMasterID 7, a link whose first entity changes from 7 to 8 is removed, and an
        // update that sets it back to 7 inserts it again. An insert for an id already shown
        // becomes an update, which avoids a duplicate row.
        if (!passing())
            DeleteRecordByID(true, id);
        else if (index >= 0)
            UpdateRecord(index, TGridViewColumnIdentityRow(*record), {}, true);
        else
            InsertRecord(TGridViewColumnIdentityRow(*record), true, {}, id);
        break;
    }
    case ttDelete:
        // Uses the transaction's own id, so no record is needed, and applies no filter.
        DeleteRecordByID(true, ATransaction.EntityID);
        break;
    case ttLoadStart:
        if (mine)
            BeginLoadingFrame(false);
        break;
    case ttLoadItem:
        // Rows are appended without a lookup by id, unlike inserts. The false skips a full update
        // per row, as the rows arrive between BeginLoadingFrame and EndLoadingFrame.
        if (mine && passing())
            UpdateRecord(AppendRecord(TGridViewColumnIdentityRow::IdentityOf(*record)),
                TGridViewColumnIdentityRow(*record), {}, false);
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
