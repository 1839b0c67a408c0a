// The grid side of custom field templates: one column description per template and grid kind in the
// program-wide behaviour catalogue, the columns of a grid, the descriptions following template edits,
// and the template counts of the filter-view counters.
#pragma once

#include "datacache/DBC_MonitorTypes.h"
#include "gui/ClassGridViewColumnBehaviorManager.h"
#include "gui/grids/ClassGridViewColumnManager.h"
#include "records/customfields/ClassDBC_CustomFieldTemplates.h"

namespace bcv {

class TDBC_CustomFieldInstances;

/// Operations on a templates controller for the grids. Main thread. Entries live in
/// GetGridViewColumnBehaviorManager(); the controller must outlive them, which its Clear ensures (the
/// change handler drops every custom-field entry then).
class TDBC_CustomFieldTemplatesGuiHelper
{
public:
    /// The column defaults of every custom-field column: hidden, offered for customization.
    static TGridViewColumnDefaults ColumnDefaults();

    /// One column per live template that applies to the kind, added to the column manager.
    static void CreateColumns(TDBC_CustomFieldTemplates &ATemplates, TGridViewColumnManager &AColumnManager,
        TCustomFieldEntityType ACustomFieldEntityType, const QString &AEntityIdColumnName,
        const TGridCellHintEvent &ACellHintEvent);
    /// The entry of the template's column for the grid kind, created when missing; nullptr for a field
    /// kind without a column.
    static PGridViewColumnBehavior GetGridViewColumnBehavior(TDBC_CustomFieldTemplates &ATemplates,
        const TDBC_CustomFieldTemplateRecord &ATemplate, TCustomFieldEntityType ACustomFieldEntityType,
        const QString &AEntityIdColumnName);
    /// Installs the handler that keeps the entries in step with template edits, unless one is set.
    static void InstallTemplateRecordChangeHandler(TDBC_CustomFieldTemplates &ATemplates);
    /// With a template: its entries take the new kind, caption, width and searchable flag. With
    /// nullptr: every custom-field entry is deleted.
    static void OnTemplateRecordChangeHandler(const TDBC_CustomFieldTemplateRecord *ATemplate);

    /// The cell of a row: the entity's value of the template, else the template's default; Null when
    /// the template is not cached.
    static Variant CellValue(TDBC_CustomFieldTemplates &ATemplates, qint64 ATemplateId,
        TCustomFieldEntityType AEntityType, qint64 AEntityId);

    /// The number of live templates of the kind, as an Integer variant, handed to the consumer once.
    static void SendToConsumer_CounterForCustomer(
        TDBC_CustomFieldTemplates &ATemplates, const TDBC_ValueConsumer &AConsumer);
    static void SendToConsumer_CounterForTask(
        TDBC_CustomFieldTemplates &ATemplates, const TDBC_ValueConsumer &AConsumer);
    static void SendToConsumer_CounterForProject(
        TDBC_CustomFieldTemplates &ATemplates, const TDBC_ValueConsumer &AConsumer);
};

} // namespace bcv
