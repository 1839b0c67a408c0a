// Keeps a client, task or project grid's custom-field columns and cells in step with template and
// instance changes from every workstation.
#pragma once

#include "gui/grids/ClassGridViewFrameDBCMT.h"
#include "records/customfields/ClassCustomFieldType.h"

namespace bcv {

class TDBC_CustomFieldTemplates;
class TDBC_CustomFieldTemplateRecord;
class TGridViewColumnManager;

/// Creates the grid's custom-field columns (hidden, offered in the column chooser) and follows the
/// change log of templates and instances. Main thread; the frame and its factory outlive it.
class TGridViewFrameCustomFieldDBCMT : public TGridViewFrameDBCMT
{
public:
    /// Nothing more than the base for a frame without column manager. Raises "Failed to locate DBC
    /// controller: " when the frame's factory has no templates controller.
    TGridViewFrameCustomFieldDBCMT(TCustomFieldEntityType ACustomFieldEntityType,
        const QString &ACustomFieldEntityIdColumnName, TfraGridViewFrame *AFrame, TDBC_Factory *ADBC_Factory,
        TDBC_EntityType AEntityTypeFilter, TBarMenuFilterView_DeletedNonDeletedStatus *ADeletedStatusFilter);
    ~TGridViewFrameCustomFieldDBCMT();

    /// The subscription callback: template (11) and instance (12) changes.
    void HandleCustomFieldChange(const TDBC_MonitorTransaction &AMt);

private:
    void HandleTemplateChange(const TDBC_MonitorTransaction &AMt);
    void HandleInstanceChange(const TDBC_MonitorTransaction &AMt);
    void AddColumn(const QString &AColumnName);
    void ClearColumnValues(TGridColumn &AColumn);
    void FillColumnValues(qint64 ATemplateId, TGridColumn &AColumn);
    void SetEntityCellValue(qint64 AEntityId, TGridColumn &AColumn, const Variant &AValue);
    /// The entity-id column's item index, -1 when the grid has none.
    int EntityIdItemIndex() const;

    TCustomFieldEntityType FCustomFieldEntityType;
    QString FCustomFieldEntityIdColumnName;
    TfraGridViewFrame *FFrame;
    TDBC_Factory *FDBC_Factory;
    TGridViewColumnManager *FColumnManager = nullptr;
    TDBC_CustomFieldTemplates *FTemplates = nullptr;
};

} // namespace bcv
