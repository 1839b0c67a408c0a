/*
 * Links custom field templates to grid columns. CreateColumns walks the templates of an entity
 * kind, GetGridViewColumnBehavior finds or adds an entry for each in the shared behaviour manager,
 * and the handler stored in that entry later gets its cells from CellValue. Entries are shared by
 * column name, so a change handler on the templates controller updates or deletes them when
 * templates change. The counter methods at the end only count templates and pass the number on.
 */
#include "gui/customfields/ClassDBC_CustomFieldTemplatesGuiHelper.h"

#include "datacache/DBC_Factory.h"
#include "gui/grids/ClassGridViewColumnGroupManager.h"
#include "records/customfields/ClassDBC_CustomFieldInstances.h"

namespace bcv {

namespace {

// A value outside the listed kinds also ends up as String, through the return after the switch.
TGridValueType GridValueType(TCustomFieldGridValueType AValueType)
{
    switch (AValueType) {
    case cfvLargeInt:
        return TGridValueType::LargeInt;
    case cfvFloat:
        return TGridValueType::Float;
    case cfvCurrency:
        return TGridValueType::Currency;
    case cfvString:
        break;
    }
    return TGridValueType::String;
}

// Counts by walking the templates, without a query of its own, and calls the consumer before
// returning. An empty consumer is skipped.
void SendTemplateCount(
    TDBC_CustomFieldTemplates &ATemplates, TCustomFieldEntityType AEntityType, const TDBC_ValueConsumer &AConsumer)
{
    qint32 count = 0;
    ATemplates.IterateForEntityType(AEntityType, [&](TDBC_CustomFieldTemplateRecord *) { ++count; });
    if (AConsumer)
        AConsumer(Variant(count));
}

} // namespace

TGridViewColumnDefaults TDBC_CustomFieldTemplatesGuiHelper::ColumnDefaults()
{
    return {false, true, -1};
}

Variant TDBC_CustomFieldTemplatesGuiHelper::CellValue(
    TDBC_CustomFieldTemplates &ATemplates, qint64 ATemplateId, TCustomFieldEntityType AEntityType, qint64 AEntityId)
{
    IDBC_CacheRecord<TDBC_CustomFieldTemplateRecord> found = ATemplates.GetRecordIntf(ATemplateId);
    if (!found)
        return Variant::Null();
    auto &instances = *ATemplates.DBC_Factory()->GetDBC<TDBC_CustomFieldInstances>();
    Variant value;
    // An existing instance wins even when its value is null; the template's default is used only
    // when the entity has no instance record at all.
    if (auto instance = instances.GetCustomFieldInstanceRecord(AEntityType, AEntityId, ATemplateId))
        value = instance->GetValue();
    else
        value = found->GetDefaultValue();
    // Both sources go through the template's conversion, so a default and an entered value reach
    // the grid in the same form.
    return found->ConvertValueToGridVariant(value);
}

PGridViewColumnBehavior TDBC_CustomFieldTemplatesGuiHelper::GetGridViewColumnBehavior(
    TDBC_CustomFieldTemplates &ATemplates, const TDBC_CustomFieldTemplateRecord &ATemplate,
    TCustomFieldEntityType ACustomFieldEntityType, const QString &AEntityIdColumnName)
{
    TGridViewColumnBehaviorManager &behaviors = *GetGridViewColumnBehaviorManager();
    const QString name = ATemplate.GetGridColumnName(ACustomFieldEntityType, AEntityIdColumnName);
    // The column name is the key. An existing entry is returned as it stands; later template edits
    // reach it through the change handler, not from here.
    if (PGridViewColumnBehavior existing = behaviors.GetColumnBehavior(name))
        return existing;
    TCustomFieldGridValueType valueType;
    int width = 0;
    bool searchable = false;
    if (!ATemplate.GetDefaultBehavior(valueType, width, searchable))
        return nullptr;
    // Installed before the entry is added, so that a template edit can reach the entry from the
    // start.
    InstallTemplateRecordChangeHandler(ATemplates);
    // The handler keeps the id and not the record, and CellValue looks the template up again for
    // each cell. It therefore does not depend on ATemplate staying alive, and it sees the current
    // cached record.
    const qint64 templateId = ATemplate.GetTemplateId();
    TDBC_CustomFieldTemplates *templates = &ATemplates;
    // The first handler reads the entity id from the row with 0 as fallback, and the second names
    // that same column, so the two must stay in step.
    return behaviors.AddColumnBehavior(name)
        ->Init(GridValueType(valueType), ATemplate.GetGridColumnCaption(), width, searchable)
        ->InitHandlers(
            [templates, templateId, ACustomFieldEntityType, AEntityIdColumnName](const IGridViewColumnRow &ARow) {
                return CellValue(
                    *templates, templateId, ACustomFieldEntityType, ARow.TryIdByName(AEntityIdColumnName, 0));
            },
            [AEntityIdColumnName](TSQL_Core *) { return QStringList {AEntityIdColumnName}; })
        ->InitCustomField(templateId, qint64(ACustomFieldEntityType), AEntityIdColumnName);
}

void TDBC_CustomFieldTemplatesGuiHelper::InstallTemplateRecordChangeHandler(TDBC_CustomFieldTemplates &ATemplates)
{
    // Repeated calls change nothing, which lets each entry point call this without checking. A
    // handler that is already set is kept.
    if (!ATemplates.OnTemplateRecordChange())
        ATemplates.SetOnTemplateRecordChange(
            [](TDBC_CustomFieldTemplateRecord *ARecord) { OnTemplateRecordChangeHandler(ARecord); });
}

void TDBC_CustomFieldTemplatesGuiHelper::OnTemplateRecordChangeHandler(const TDBC_CustomFieldTemplateRecord *ATemplate)
{
    TGridViewColumnBehaviorManager &behaviors = *GetGridViewColumnBehaviorManager();
    if (!ATemplate) {
        // Names are gathered first because deleting inside Iterate would change the collection
        // being walked. A template id of 0 marks an entry that is not a custom field, and those
        // stay.
        QStringList toBeDeletedBehaviors;
        behaviors.Iterate([&](TGridViewColumnBehavior &ABehavior) {
            if (ABehavior.CustomFieldTemplateID != 0)
                toBeDeletedBehaviors.append(ABehavior.ColumnName);
        });
        for (const QString &name : toBeDeletedBehaviors)
            behaviors.DeleteColumnBehavior(name);
        return;
    }
    TCustomFieldGridValueType valueType;
    int width = 0;
    bool searchable = false;
    if (!ATemplate->GetDefaultBehavior(valueType, width, searchable))
        return;
    const qint64 templateId = ATemplate->GetTemplateId();
    // One template can have several entries, one for each column name built from entity kind and
    // id column, so the walk goes on after the first match.
    behaviors.Iterate([&](TGridViewColumnBehavior &ABehavior) {
        if (ABehavior.CustomFieldTemplateID == templateId)
            ABehavior.UpdateCustomField(GridValueType(valueType), ATemplate->GetGridColumnCaption(), width, searchable);
    });
}

void TDBC_CustomFieldTemplatesGuiHelper::CreateColumns(TDBC_CustomFieldTemplates &ATemplates,
    TGridViewColumnManager &AColumnManager, TCustomFieldEntityType ACustomFieldEntityType,
    const QString &AEntityIdColumnName, const TGridCellHintEvent &ACellHintEvent)
{
    // Needed here as well: GetGridViewColumnBehavior returns early for an existing entry and does
    // not reach its own install call.
    InstallTemplateRecordChangeHandler(ATemplates);
    // Collected first: adding a column computes its cells, which reads the caches again.
    std::vector<PGridViewColumnBehavior> columns;
    // Templates whose field kind has no grid column give nullptr and are left out.
    ATemplates.IterateForEntityType(ACustomFieldEntityType, [&](TDBC_CustomFieldTemplateRecord *ARecord) {
        if (PGridViewColumnBehavior behavior
            = GetGridViewColumnBehavior(ATemplates, *ARecord, ACustomFieldEntityType, AEntityIdColumnName))
            columns.push_back(behavior);
    });
    for (PGridViewColumnBehavior behavior : columns)
        AColumnManager.AddColumn(behavior, ColumnDefaults(), ACellHintEvent);
}

void TDBC_CustomFieldTemplatesGuiHelper::SendToConsumer_CounterForCustomer(
    TDBC_CustomFieldTemplates &ATemplates, const TDBC_ValueConsumer &AConsumer)
{
    SendTemplateCount(ATemplates, enClients, AConsumer);
}

void TDBC_CustomFieldTemplatesGuiHelper::SendToConsumer_CounterForTask(
    TDBC_CustomFieldTemplates &ATemplates, const TDBC_ValueConsumer &AConsumer)
{
    SendTemplateCount(ATemplates, enTasks, AConsumer);
}

void TDBC_CustomFieldTemplatesGuiHelper::SendToConsumer_CounterForProject(
    TDBC_CustomFieldTemplates &ATemplates, const TDBC_ValueConsumer &AConsumer)
{
    SendTemplateCount(ATemplates, enProjects, AConsumer);
}

} // namespace bcv
