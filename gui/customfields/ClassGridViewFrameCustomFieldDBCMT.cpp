/*
 * Adds the custom-field columns of one entity type to a grid and keeps them current through a
 * subscription to template and instance changes. A template change adds, restyles or deletes a
 * whole column, while an instance change rewrites the cells of one entity. Columns are found by
 * the grid column name the template record derives from the entity type and id column, and rows by
 * the value in the entity-id column. Cell writes are bracketed by a full update of the data
 * controller.
 */
#include "gui/customfields/ClassGridViewFrameCustomFieldDBCMT.h"

#include "datacache/DBC_Factory.h"
#include "gui/customfields/ClassDBC_CustomFieldTemplatesGuiHelper.h"
#include "gui/grids/ClassGridViewColumnGroupManager.h"
#include "gui/grids/FrameGridView.h"
#include "platform/widgets/GridDataController.h"
#include "records/customfields/ClassDBC_CustomFieldInstances.h"

namespace bcv {

TGridViewFrameCustomFieldDBCMT::TGridViewFrameCustomFieldDBCMT(TCustomFieldEntityType ACustomFieldEntityType,
    const QString &ACustomFieldEntityIdColumnName, TfraGridViewFrame *AFrame, TDBC_Factory *ADBC_Factory,
    TDBC_EntityType AEntityTypeFilter, TBarMenuFilterView_DeletedNonDeletedStatus *ADeletedStatusFilter)
    : TGridViewFrameDBCMT(AFrame, AEntityTypeFilter, ADeletedStatusFilter),
      FCustomFieldEntityType(ACustomFieldEntityType),
      FCustomFieldEntityIdColumnName(ACustomFieldEntityIdColumnName),
      FFrame(AFrame),
      FDBC_Factory(ADBC_Factory),
      FColumnManager(AFrame ? AFrame->ColumnManager() : nullptr)
{
    // Without a column manager there is nothing to maintain; FTemplates stays null and no
    // subscription is made.
    if (!FColumnManager)
        return;
    FTemplates = FDBC_Factory->GetDBC<TDBC_CustomFieldTemplates>();
    TDBC_CustomFieldTemplatesGuiHelper::CreateColumns(
        *FTemplates, *FColumnManager, FCustomFieldEntityType, FCustomFieldEntityIdColumnName, FFrame->CellHintEvent());
    // Subscribing comes after the columns are created, so a change handler finds FTemplates set
    // and the columns in place.
    T128BitMask mask;
    mask.Include(int(etCustomFieldTemplate));
    mask.Include(int(etCustomFieldInstance));
    FDBC_Factory->Subscribe(TDBC_MonitorListener(this, &TGridViewFrameCustomFieldDBCMT::HandleCustomFieldChange), mask);
}

TGridViewFrameCustomFieldDBCMT::~TGridViewFrameCustomFieldDBCMT()
{
    // FTemplates is set just on the path that subscribes, so it doubles as the mark that there is
    // a subscription to end.
    if (FTemplates)
        FDBC_Factory->Unsubscribe(this);
}

void TGridViewFrameCustomFieldDBCMT::HandleCustomFieldChange(const TDBC_MonitorTransaction &AMt)
{
    // While the frame's owner is being built or torn down the grid must not be touched, so the
    // change is dropped.
    if (!FColumnManager || FFrame->IsFrameOwnerCreatingOrDestroying())
        return;
    if (AMt.EntityType == etCustomFieldTemplate)
        HandleTemplateChange(AMt);
    else if (AMt.EntityType == etCustomFieldInstance)
        HandleInstanceChange(AMt);
}

// Does nothing when no behavior is registered under the name or the column is already there, so a
// repeated call cannot double a column.
void TGridViewFrameCustomFieldDBCMT::AddColumn(const QString &AColumnName)
{
    PGridViewColumnBehavior behavior = GetGridViewColumnBehaviorManager()->GetColumnBehavior(AColumnName);
    if (behavior && !FColumnManager->HasColumn(AColumnName))
        FColumnManager->AddColumn(
            behavior, TDBC_CustomFieldTemplatesGuiHelper::ColumnDefaults(), FFrame->CellHintEvent());
}

void TGridViewFrameCustomFieldDBCMT::HandleTemplateChange(const TDBC_MonitorTransaction &AMt)
{
    // A transaction without a template record, or one for a template of other entity types, does
    // not concern this grid.
    const auto *record = dynamic_cast<const TDBC_CustomFieldTemplateRecord *>(AMt.DatabaseRecord);
    if (!record || !record->AppliesTo(FCustomFieldEntityType))
        return;
    const QString name = record->GetGridColumnName(FCustomFieldEntityType, FCustomFieldEntityIdColumnName);
    switch (AMt.TransactionType) {
    case ttInsert:
        // The insert may be reported for a column the constructor already created; the HasColumn
        // test then leaves it as it is.
        if (TDBC_CustomFieldTemplatesGuiHelper::GetGridViewColumnBehavior(
                *FTemplates, *record, FCustomFieldEntityType, FCustomFieldEntityIdColumnName)
            && !FColumnManager->HasColumn(name)) {
            AddColumn(name);
            FillColumnValues(record->GetTemplateId(), *FColumnManager->GetColumn(name));
        }
        break;
    case ttUpdate: {
        // A rename polled from another workstation has not passed the local change hook: the entry
        // takes the new settings here.
        TDBC_CustomFieldTemplatesGuiHelper::OnTemplateRecordChangeHandler(record);
        PGridViewColumnBehavior behavior = TDBC_CustomFieldTemplatesGuiHelper::GetGridViewColumnBehavior(
            *FTemplates, *record, FCustomFieldEntityType, FCustomFieldEntityIdColumnName);
        if (!behavior)
            break;
        if (FColumnManager->HasColumn(name)) {
            TGridColumn &column = *FColumnManager->GetColumn(name);
            // The cells are emptied before the new behavior is set, so the changed settings meet
            // nulls rather than values made under the old ones. FillColumnValues below writes them
            // anew.
            ClearColumnValues(column);
            behavior->SetGridColumnBehavior(nullptr, column, false);
            // The hint handler is attached again after the behavior has been reapplied; AddColumn
            // passes it along for a new column.
            FFrame->GetTableView()->SetOnGetCellHint(&column, FFrame->CellHintEvent());
        } else {
            AddColumn(name);
        }
        FillColumnValues(record->GetTemplateId(), *FColumnManager->GetColumn(name));
        break;
    }
    case ttDelete:
        FColumnManager->DeleteColumn(name);
        break;
    default:
        break;
    }
}

void TGridViewFrameCustomFieldDBCMT::HandleInstanceChange(const TDBC_MonitorTransaction &AMt)
{
    const auto *record = dynamic_cast<const TDBC_CustomFieldInstanceRecord *>(AMt.DatabaseRecord);
    // The range test relies on ttInsert, ttUpdate and ttDelete being consecutive in the
    // enumeration; other transaction types are ignored.
    if (!record || AMt.TransactionType < ttInsert || AMt.TransactionType > ttDelete)
        return;
    if (record->GetEntityType() != FCustomFieldEntityType)
        return;
    // The instance names just its template; the cached template supplies the column name, the
    // default and the conversion for the grid.
    IDBC_CacheRecord<TDBC_CustomFieldTemplateRecord> found = FTemplates->GetRecordIntf(record->GetTemplateId());
    if (!found)
        return;
    const QString name = found->GetGridColumnName(FCustomFieldEntityType, FCustomFieldEntityIdColumnName);
    if (!FColumnManager->HasColumn(name))
        return;
    // Once an instance is deleted, by transaction or by its deleted mark, the entity falls back to
    // the template's default. With default 5 and a stored 8, the cell goes from 8 back to 5.
    const Variant value
        = AMt.TransactionType != ttDelete && !record->GetDeletedValue() ? record->GetValue() : found->GetDefaultValue();
    const Variant cell = found->ConvertValueToGridVariant(value);
    // The handle to the cached record is let go before the grid is touched; name and cell are
    // already held on their own.
    found = {};
    SetEntityCellValue(record->GetEntityId(), *FColumnManager->GetColumn(name), cell);
}

int TGridViewFrameCustomFieldDBCMT::EntityIdItemIndex() const
{
    return FColumnManager->HasColumn(FCustomFieldEntityIdColumnName)
        ? FColumnManager->GetColumn(FCustomFieldEntityIdColumnName)->ItemIndex
        : -1;
}

void TGridViewFrameCustomFieldDBCMT::ClearColumnValues(TGridColumn &AColumn)
{
    TGridDataController &data = *FFrame->GetDataController();
    data.BeginFullUpdate();
    for (int i = 0; i < data.RecordCount(); ++i)
        data.SetValue(i, AColumn.ItemIndex, Variant::Null());
    data.EndFullUpdate();
}

void TGridViewFrameCustomFieldDBCMT::FillColumnValues(qint64 ATemplateId, TGridColumn &AColumn)
{
    // Looked up on each call, since added and deleted columns can shift item indexes.
    const int idItem = EntityIdItemIndex();
    TGridDataController &data = *FFrame->GetDataController();
    data.BeginFullUpdate();
    for (int i = 0; i < data.RecordCount(); ++i) {
        // A row without an entity id, or a grid without the id column, asks for the cell value of
        // entity 0.
        const Variant id = idItem < 0 ? Variant::Null() : data.GetValue(i, idItem);
        data.SetValue(i, AColumn.ItemIndex,
            TDBC_CustomFieldTemplatesGuiHelper::CellValue(
                *FTemplates, ATemplateId, FCustomFieldEntityType, id.IsEmptyOrNull() ? 0 : id.ToInt64()));
    }
    data.EndFullUpdate();
}

void TGridViewFrameCustomFieldDBCMT::SetEntityCellValue(qint64 AEntityId, TGridColumn &AColumn, const Variant &AValue)
{
    const int idItem = EntityIdItemIndex();
    if (idItem < 0)
        return;
    TGridDataController &data = *FFrame->GetDataController();
    data.BeginFullUpdate();
    // The loop runs on after a match, because several rows may show the same entity.
    for (int i = 0; i < data.RecordCount(); ++i) {
        const Variant id = data.GetValue(i, idItem);
        if (!id.IsEmptyOrNull() && id.ToInt64() == AEntityId)
            data.SetValue(i, AColumn.ItemIndex, AValue);
    }
    data.EndFullUpdate();
}

} // namespace bcv
