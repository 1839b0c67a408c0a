/*
 * Shows one row per custom field template that applies to the chosen entity and lays the entity's
 * own values over the template defaults. A reload asks the template cache for its records, adds a
 * row for each, then asks the instance cache for the entity's values and writes them into those
 * rows. Loads and later changes arrive through the same handler, which tells them apart by
 * transaction type. Rows are keyed by template id, so a value can land only after its template's
 * row exists. The entity type and filter must be set before a reload, because both stages select
 * by them.
 */
#include "gui/customfields/FrameCustomFields.h"

#include "datacache/DBC_Factory.h"
#include "gui/InfoPanel.h"
#include "gui/customfields/ClassCustomFieldDefaultValueFlag.h"
#include "gui/customfields/FormCustomFieldEditInstance.h"
#include "gui/grids/ClassGridViewFrameActionViewValidators.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/GridDataController.h"
#include "records/customfields/ClassDBC_CustomFieldInstances.h"
#include "records/customfields/ClassDBC_CustomFieldTemplates.h"

namespace bcv {

namespace {

constexpr int kEditSmallImage = 245;
constexpr int kEditLargeImage = 179;
constexpr int kDeleteSmallImage = 244;
constexpr int kDeleteLargeImage = 178;

TAction *CreateFrameAction(QObject *AOwner, const QString &ACaption)
{
    auto *action = new TAction(AOwner);
    action->SetCaption(ACaption);
    return action;
}

} // namespace

TfraCustomFields::TfraCustomFields(TDBC_Factory &ADBC_Factory, QWidget *AOwner)
    : TfraGridViewFrame(AOwner), FDBC_Factory(ADBC_Factory)
{
    // The cell holds 0 while the row shows the template's default and 1 once the entity has a
    // value of its own; FillTemplateRow and WriteInstanceToRow keep it in step with the instance
    // id.
    FColumnIsDefault = AddColumn(QStringLiteral("Default?"), 75, true, true,
        TScreenTipRepositoryDataModule::GetDataModule<TdmCustomFieldDefaultValueFlag>());
    FColumnIsDefault->BestFitMaxWidth = 75;
    // The two id columns are hidden but carry the state of the row: the edit and delete handlers
    // read their keys from here, and an instance id of 0 means that the entity has no value of its
    // own.
    FColumnInstanceId = AddColumn(TGridValueType::LargeInt, QStringLiteral("Field Instance Id"), false, false, 100);
    FColumnTemplateId = AddColumn(TGridValueType::LargeInt, QStringLiteral("Field Template Id"), false, false, 100);
    FColumnTemplateName = AddColumn(TGridValueType::String, QStringLiteral("Field Name"), true, true, 200);
    FColumnFieldType = AddColumn(TGridValueType::String, QStringLiteral("Field Type"), true, true, 200);
    FColumnInstanceValue = AddColumn(TGridValueType::String, QStringLiteral("Field Value"), true, true, 300);
    for (TGridColumn *column : {FColumnTemplateName, FColumnFieldType, FColumnInstanceValue})
        column->MinWidth = 150;
    // Makes the template id the record id, so GetRecordIndexByID and DeleteRecordByID take
    // template ids, even when the change being handled is about an instance.
    SetColumnID(FColumnTemplateId);
    SetStandardGridViewBehavior(QStringLiteral("custom fields"));
    SetOnReload([this](QObject *) { DoReload(); });
    SetOnAddLikeFilterColumns([this](const std::function<void(TGridColumn *)> &AAddColumn) {
        for (TGridColumn *column : {FColumnIsDefault, FColumnTemplateName, FColumnFieldType, FColumnInstanceValue})
            AAddColumn(column);
    });

    FActionManager = std::make_unique<TGridViewFrameActionManager>(this, this);
    actEdit = CreateFrameAction(this, QStringLiteral("Edit"));
    SetEditActionForDoubleClick(actEdit);
    actDelete = CreateFrameAction(this, QStringLiteral("Delete"));
    auto *barbEdit = new TBarButton(BarManager());
    barbEdit->setObjectName(QStringLiteral("barbCustomFieldEdit"));
    barbEdit->SetAction(actEdit);
    auto *barbDelete = new TBarButton(BarManager());
    barbDelete->setObjectName(QStringLiteral("barbCustomFieldDelete"));
    barbDelete->SetAction(actDelete);
    AddPopupMenuItem(barbEdit, 0, false, false);
    AddPopupMenuItem(barbDelete, 1, false, true);
    TGridViewFrameActionView &editView = TGridViewFrameActionView::Link(FActionManager.get(), actEdit, {barbEdit});
    editView.SetActionSmallImageIndex(kEditSmallImage);
    editView.SetActionLargeImageIndex(kEditLargeImage);
    editView
        .SetActionInfo(
            QStringLiteral("edit"), QStringLiteral("edited"), QStringLiteral("values"), QStringLiteral("value"))
        .SetOnExecute([this](int ARecordIndex, TStdPooledThread *) {
            // An instance id of 0 is passed on as it is, since the edit window accepts it for an
            // entity without its own value. The row is not written here; a saved value comes back
            // through the change subscription.
            const TGridDataController &data = *GetDataController();
            ShowCustomFieldEditInstance(FDBC_Factory, FEntityType,
                data.GetValue(ARecordIndex, FColumnTemplateId->ItemIndex).ToInt64(), EntityID(),
                data.GetValue(ARecordIndex, FColumnInstanceId->ItemIndex).ToInt64());
            return QString();
        });
    FDeleteView
        = &TGridViewFrameActionView::Link(FActionManager.get(), actDelete, {barbDelete})
               .SetActionInfo(QStringLiteral("delete"), QStringLiteral("deleted"), QStringLiteral("values"),
                   QStringLiteral("value"))
               .SetOnBatchConfirm(true)
               .SetOnExecute([this](int ARecordIndex, TStdPooledThread *) {
                   if (ARecordIndex < 0)
                       return QString();
                   const TGridDataController &data = *GetDataController();
                   // A row that shows the default has nothing stored to delete, so it is passed
                   // over. In a batch of three rows with instance ids 12, 0 and 15, two writes are
                   // made.
                   if (data.GetValue(ARecordIndex, FColumnInstanceId->ItemIndex).ToInt64() == 0)
                       return QString();
                   // Deleting means writing Null under entity type, entity id and template id; the
                   // instance id is not part of the key. The row itself is left alone here and
                   // goes back to the default when HandleInstanceChange receives the change.
                   FDBC_Factory.GetDBC<TDBC_CustomFieldInstances>()->WriteInstanceValue(FEntityType, EntityID(),
                       data.GetValue(ARecordIndex, FColumnTemplateId->ItemIndex).ToInt64(), Variant::Null(), this);
                   return QString();
               });
    FDeleteView->SetActionSmallImageIndex(kDeleteSmallImage);
    FDeleteView->SetActionLargeImageIndex(kDeleteLargeImage);
    // Tests the same condition as the zero check in the execute handler, but with a reason that
    // can be shown to the user.
    TGridViewFrameActionViewValidators::InvalidateIfZeroID(
        *FDeleteView, FColumnInstanceId, QStringLiteral("the value has not been added yet."));
    SetPopupMenuItemVisibleExport(true, QStringLiteral("Custom fields"));
    SetPopupMenuItemVisiblePrint(true);
    SetOnSetDefaultGridColumns([this](TfraGridViewFrame *) {
        for (TGridColumn *column : {FColumnIsDefault, FColumnTemplateName, FColumnFieldType, FColumnInstanceValue})
            column->Visible = true;
        for (TGridColumn *column : {FColumnInstanceId, FColumnTemplateId})
            column->Visible = false;
    });

    // Subscribing comes last because the handler uses the columns, which must exist before the
    // first change arrives. An entity type added to this mask also needs a branch in
    // HandleCustomFieldChange, which ignores the ones it does not know.
    T128BitMask mask;
    mask.Include(int(etCustomFieldTemplate));
    mask.Include(int(etCustomFieldInstance));
    FDBC_Factory.Subscribe(TDBC_MonitorListener(this, &TfraCustomFields::HandleCustomFieldChange), mask);
}

TfraCustomFields::~TfraCustomFields()
{
    // The subscription refers to this object, so it has to end before the frame is gone. This also
    // means the factory must outlive the frame.
    FDBC_Factory.Unsubscribe(this);
}

// Keeps the pointer to the filter rather than its value, so EntityID follows later changes of the
// filter. Neither this setter nor its two siblings starts a reload.
void TfraCustomFields::SetFilter_CustomerID(TBarMenuFilterView_ID *AValue)
{
    FEntityType = enClients;
    f_EntityID = AValue;
}

void TfraCustomFields::SetFilter_TaskID(TBarMenuFilterView_ID *AValue)
{
    FEntityType = enTasks;
    f_EntityID = AValue;
}

void TfraCustomFields::SetFilter_ProjectID(TBarMenuFilterView_ID *AValue)
{
    FEntityType = enProjects;
    f_EntityID = AValue;
}

void TfraCustomFields::SetFilterValue_EntityID(
    TCustomFieldEntityType AEntityType, qint64 AEntityID, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent)
{
    // Type and filter are both in place before the value is set, so a change event fired by
    // SetFilterValue already finds the new entity.
    FEntityType = AEntityType;
    f_EntityID = TBarMenuFilterView_ID::AddHidden(&FFilters);
    f_EntityID->SetFilterValue(AEntityID, AFireChangedEvent);
}

void TfraCustomFields::UpdateControls()
{
    UpdateAllControls();
    FActionManager->UpdateAllControls(true, true);
}

// Gives 0 when no filter has been set; callers pass that on as the entity id without a further
// check.
qint64 TfraCustomFields::EntityID() const
{
    return f_EntityID ? f_EntityID->GetFilterValue() : 0;
}

void TfraCustomFields::CreateInfoPanel(QWidget *AForm, QFrame *AInfoPanelLayoutGroup, const QString &AEntityName)
{
    FOwnInfoPanel = std::make_unique<TInfoPanel>(AForm, AInfoPanelLayoutGroup);
    // The name is captured by value because the panel keeps the callback beyond this call, when
    // the reference parameter may no longer be valid. With "task" the description ends in "for
    // this task".
    SetInfoPanel(FOwnInfoPanel.get(), [AEntityName](QString &ADescription, QString &AEntityNameTemplate) {
        ADescription = QStringLiteral("You are viewing all custom fields for this ") + AEntityName;
        AEntityNameTemplate = QStringLiteral("custom {fields|field|fields}");
    });
}

// Reports the number of rows and how many of them hold an own value: five rows with instance ids
// 0, 8, 0, 9 and 0 give (5, 2). The rows are counted only when a handler is set, while the base
// class is told in either case.
void TfraCustomFields::FireChangedRecordCountEvent()
{
    if (FOnChangedRecordCount) {
        const TGridDataController &data = *GetDataController();
        int instances = 0;
        for (int i = 0; i < data.RecordCount(); ++i) {
            const Variant id = data.GetValue(i, FColumnInstanceId->ItemIndex);
            instances += !id.IsEmptyOrNull() && id.ToInt64() != 0 ? 1 : 0;
        }
        FOnChangedRecordCount(data.RecordCount(), instances);
    }
    TfraGridViewFrame::FireChangedRecordCountEvent();
}

void TfraCustomFields::DoReload()
{
    // The flag stays set until the instance load finishes, not just until this method returns, so
    // a second request in between is dropped instead of emptying a half-filled grid.
    if (FLoading)
        return;
    FLoading = true;
    // The first load shows no half-filled grid.
    if (!FLoaded && !GetGrid()->isHidden())
        GetGrid()->hide();
    DeleteAllRecords();
    try {
        // The filter drops deleted templates only; whether a template fits the entity type is
        // decided later in AddTemplateRow. The records come back to HandleCustomFieldChange as
        // load transactions.
        FDBC_Factory.GetDBC<TDBC_CustomFieldTemplates>()->SendToListener(
            TDBC_MonitorListener(this, &TfraCustomFields::HandleCustomFieldChange),
            [](TSQL_Record *ARecord) { return !ARecord->GetDeletedValue(); }, nullptr);
    } catch (...) {
        // Without this reset each later reload would return at the check above, and a grid hidden
        // for the first load would stay hidden.
        FLoading = false;
        GetGrid()->show();
        throw;
    }
}

void TfraCustomFields::SetCell(int ARecordIndex, TGridColumn *AColumn, const Variant &AValue)
{
    GetDataController()->SetValue(ARecordIndex, AColumn->ItemIndex, AValue);
}

void TfraCustomFields::AddTemplateRow(const TDBC_CustomFieldTemplateRecord &ATemplate)
{
    if (!ATemplate.AppliesTo(FEntityType))
        return;
    const int index = AppendRecord(ATemplate.GetTemplateId());
    FillTemplateRow(index, ATemplate, true);
}

// Name and type are refreshed in each case, but the value cells only when the entity has no value
// of its own. If a default changes from 10 to 20, a row with instance id 0 shows 20, while a row
// with instance id 7 keeps its value.
void TfraCustomFields::FillTemplateRow(int ARecordIndex, const TDBC_CustomFieldTemplateRecord &ATemplate, bool ANewRow)
{
    SetCell(ARecordIndex, FColumnTemplateId, Variant(ATemplate.GetTemplateId()));
    SetCell(ARecordIndex, FColumnTemplateName, Variant(ATemplate.GetName()));
    SetCell(ARecordIndex, FColumnFieldType, Variant(CustomFieldTypeToText(ATemplate.GetFieldType())));
    const Variant instanceId = GetDataController()->GetValue(ARecordIndex, FColumnInstanceId->ItemIndex);
    if (ANewRow || instanceId.IsEmptyOrNull() || instanceId.ToInt64() == 0) {
        SetCell(ARecordIndex, FColumnIsDefault, Variant(qint32(0)));
        SetCell(ARecordIndex, FColumnInstanceValue,
            Variant(CustomFieldValueToText(ATemplate.GetFieldType(), ATemplate.GetDefaultValue())));
        SetCell(ARecordIndex, FColumnInstanceId, Variant(qint64(0)));
    }
}

// Changes for other entities reach this frame too. Type and id must both match, or the value of
// task 5 would show up for client 5.
bool TfraCustomFields::IsOwnEntity(const TDBC_CustomFieldInstanceRecord &AInstance) const
{
    return AInstance.GetEntityType() == FEntityType && AInstance.GetEntityId() == EntityID();
}

// Writes the own value or, with AOwnValue false, puts the template's default and instance id 0
// back. Returns false and leaves the grid untouched when the instance belongs to another entity,
// has no row here, or its template is not found.
bool TfraCustomFields::WriteInstanceToRow(const TDBC_CustomFieldInstanceRecord &AInstance, bool AOwnValue)
{
    if (!IsOwnEntity(AInstance))
        return false;
    const int index = GetRecordIndexByID(AInstance.GetTemplateId());
    if (index < 0)
        return false;
    // The instance is shown through its template, which supplies the field type for the text and
    // the default to fall back on.
    auto found = FDBC_Factory.GetDBC<TDBC_CustomFieldTemplates>()->GetRecordIntf(AInstance.GetTemplateId());
    if (!found)
        return false;
    const Variant value = AOwnValue ? AInstance.GetValue() : found->GetDefaultValue();
    SetCell(index, FColumnInstanceId, Variant(AOwnValue ? AInstance.GetInstanceId() : qint64(0)));
    SetCell(index, FColumnInstanceValue, Variant(CustomFieldValueToText(found->GetFieldType(), value)));
    SetCell(index, FColumnIsDefault, Variant(qint32(AOwnValue ? 1 : 0)));
    return true;
}

// Sends no count event, because it runs for each item of a load; HandleInstanceChange sends one
// itself after a single change.
void TfraCustomFields::ApplyInstanceToRow(const TDBC_CustomFieldInstanceRecord &AInstance)
{
    WriteInstanceToRow(AInstance, true);
}

void TfraCustomFields::ClearInstanceFromRow(const TDBC_CustomFieldInstanceRecord &AInstance)
{
    if (!WriteInstanceToRow(AInstance, false))
        return;
    FireChangedRecordCountEvent();
    UpdateControls();
}

void TfraCustomFields::HandleCustomFieldChange(const TDBC_MonitorTransaction &AMt)
{
    if (AMt.EntityType == etCustomFieldTemplate)
        HandleTemplateChange(AMt);
    else if (AMt.EntityType == etCustomFieldInstance)
        HandleInstanceChange(AMt);
}

// Returns true when the transaction is dealt with, including those deliberately ignored; false
// leaves inserts, updates and deletes to the caller.
bool TfraCustomFields::HandleLoadOrBatch(const TDBC_MonitorTransaction &AMt)
{
    switch (AMt.TransactionType) {
    case ttLoadStart:
    case ttLoadItem:
    case ttLoadFinish:
        // Load transactions started by another requester are swallowed, otherwise their records
        // would be added to this grid. Batch and change transactions are not compared with the
        // broadcaster, so this frame's own writes are handled like anyone else's.
        if (AMt.Broadcaster != this)
            return true;
        if (AMt.TransactionType == ttLoadStart) {
            BeginLoadingFrame();
        } else if (AMt.TransactionType == ttLoadItem) {
            if (AMt.EntityType == etCustomFieldTemplate) {
                if (auto *record = dynamic_cast<const TDBC_CustomFieldTemplateRecord *>(AMt.DatabaseRecord))
                    AddTemplateRow(*record);
            } else if (auto *record = dynamic_cast<const TDBC_CustomFieldInstanceRecord *>(AMt.DatabaseRecord)) {
                ApplyInstanceToRow(*record);
            }
        } else if (AMt.EntityType == etCustomFieldTemplate) {
            // The instances of the entity, nested inside the templates' loading level.
            FDBC_Factory.GetDBC<TDBC_CustomFieldInstances>()->SendToListener(
                FEntityType, EntityID(), TDBC_MonitorListener(this, &TfraCustomFields::HandleCustomFieldChange));
            // Closing the template level after the instance request keeps the frame in its loading
            // state throughout: the nested levels run 1, 2, 1, 0.
            EndLoadingFrame();
        } else {
            // The end of the instance load is the end of the whole reload, so the grid appears
            // with defaults and own values together, and the next reload is allowed.
            GetGrid()->show();
            FLoading = false;
            FLoaded = true;
            EndLoadingFrame();
        }
        return true;
    case ttUpdateBatchStart:
        BeginBatchUpdating();
        return true;
    case ttUpdateBatchFinish:
        EndBatchUpdating();
        return true;
    default:
        return false;
    }
}

void TfraCustomFields::HandleTemplateChange(const TDBC_MonitorTransaction &AMt)
{
    if (HandleLoadOrBatch(AMt))
        return;
    const auto *record = dynamic_cast<const TDBC_CustomFieldTemplateRecord *>(AMt.DatabaseRecord);
    switch (AMt.TransactionType) {
    case ttInsert:
        if (record)
            AddTemplateRow(*record);
        break;
    case ttUpdate: {
        if (!record)
            return;
        const int index = GetRecordIndexByID(record->GetTemplateId());
        // An update can also take a template out of this grid, by its deleted flag or by no longer
        // applying to the entity type. The reverse case, a template that now applies but has no
        // row, is added below.
        if (record->GetDeletedValue() || !record->AppliesTo(FEntityType)) {
            if (index >= 0)
                DeleteRecordByID(true, record->GetTemplateId());
        } else if (index < 0) {
            AddTemplateRow(*record);
        } else {
            FillTemplateRow(index, *record, false);
        }
        FireChangedRecordCountEvent();
        break;
    }
    case ttDelete:
        // Uses the transaction's id, so a delete works without a record. Templates that do not
        // apply to this entity have no row, hence the check.
        if (GetRecordIndexByID(AMt.EntityID) >= 0)
            DeleteRecordByID(true, AMt.EntityID);
        break;
    default:
        return;
    }
    UpdateControls();
}

void TfraCustomFields::HandleInstanceChange(const TDBC_MonitorTransaction &AMt)
{
    if (HandleLoadOrBatch(AMt))
        return;
    const auto *record = dynamic_cast<const TDBC_CustomFieldInstanceRecord *>(AMt.DatabaseRecord);
    // Deletes need the record as well, since the row is found by the entity and template id stored
    // in it, not by the instance id.
    if (!record)
        return;
    const bool deleted = AMt.TransactionType == ttDelete || record->GetDeletedValue();
    // Checked before the plain update, so that an update carrying the deleted flag clears the row
    // instead of writing the value again. The range test depends on ttUpdate lying between
    // ttInsert and ttDelete in the enumeration.
    if (deleted && AMt.TransactionType >= ttInsert && AMt.TransactionType <= ttDelete) {
        ClearInstanceFromRow(*record);
    } else if (AMt.TransactionType == ttInsert || AMt.TransactionType == ttUpdate) {
        ApplyInstanceToRow(*record);
        // A first own value changes the second count, for example from (5, 2) to (5, 3), and can
        // make the delete action available, so both are refreshed after the row is written.
        FireChangedRecordCountEvent();
        UpdateControls();
    }
}

} // namespace bcv
