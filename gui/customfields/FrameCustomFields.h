// The "Custom Fields" page of the client, task and project editors: one row per template that applies
// to the entity, with the entity's value or the template default, following every workstation.
#pragma once

#include "datacache/DBC_MonitorTypes.h"
#include "gui/BarMenuFilterManager.h"
#include "gui/grids/FrameGridView.h"
#include "records/customfields/ClassCustomFieldType.h"

#include <functional>
#include <memory>

namespace bcv {

class TAction;
class TBarMenuFilterView_ID;
class TDBC_CustomFieldInstanceRecord;
class TDBC_CustomFieldTemplateRecord;
class TDBC_Factory;
class TGridViewFrameActionManager;
class TGridViewFrameActionView;

/// Main thread. Owned by its Qt parent; the factory outlives it. Rows are keyed by template id.
class TfraCustomFields : public TfraGridViewFrame
{
    Q_OBJECT

public:
    using TEventChangedRecordCount = std::function<void(int ATemplateCount, int AInstanceCount)>;

    TfraCustomFields(TDBC_Factory &ADBC_Factory, QWidget *AOwner = nullptr);
    ~TfraCustomFields() override;

    /// The editor's id view gives the entity.
    void SetFilter_CustomerID(TBarMenuFilterView_ID *AValue);
    void SetFilter_TaskID(TBarMenuFilterView_ID *AValue);
    void SetFilter_ProjectID(TBarMenuFilterView_ID *AValue);
    /// A hidden id view of the frame's own holds the entity.
    void SetFilterValue_EntityID(
        TCustomFieldEntityType AEntityType, qint64 AEntityID, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent);
    void SetOnChangedRecordCount(TEventChangedRecordCount AHandler) { FOnChangedRecordCount = std::move(AHandler); }
    void FireChangedRecordCountEvent() override;
    /// An information panel of the frame's own in the group: "You are viewing all custom fields for
    /// this <entity> …".
    void CreateInfoPanel(QWidget *AForm, QFrame *AInfoPanelLayoutGroup, const QString &AEntityName);

    TGridViewFrameActionManager &GridActionManager() const { return *FActionManager; }
    TAction *EditAction() const { return actEdit; }
    TAction *DeleteAction() const { return actDelete; }
    TGridViewFrameActionView &DeleteActionView() const { return *FDeleteView; }
    TGridColumn *ColumnIsDefault() const { return FColumnIsDefault; }
    TGridColumn *ColumnInstanceId() const { return FColumnInstanceId; }
    TGridColumn *ColumnInstanceValue() const { return FColumnInstanceValue; }
    TGridColumn *ColumnTemplateName() const { return FColumnTemplateName; }
    bool IsLoaded() const { return FLoaded; }

    void HandleCustomFieldChange(const TDBC_MonitorTransaction &AMt);

private:
    void DoReload();
    void UpdateControls();
    qint64 EntityID() const;
    void HandleTemplateChange(const TDBC_MonitorTransaction &AMt);
    void HandleInstanceChange(const TDBC_MonitorTransaction &AMt);
    /// The load frames and batch brackets of both sequences; true when the message was one of them.
    bool HandleLoadOrBatch(const TDBC_MonitorTransaction &AMt);
    void AddTemplateRow(const TDBC_CustomFieldTemplateRecord &ATemplate);
    void FillTemplateRow(int ARecordIndex, const TDBC_CustomFieldTemplateRecord &ATemplate, bool ANewRow);
    /// The instance's own value (or, AOwnValue false, the template default) in its template's row;
    /// false when the instance is another entity's or the row or template is not there.
    bool WriteInstanceToRow(const TDBC_CustomFieldInstanceRecord &AInstance, bool AOwnValue);
    void ApplyInstanceToRow(const TDBC_CustomFieldInstanceRecord &AInstance);
    /// The template default back in the instance's row.
    void ClearInstanceFromRow(const TDBC_CustomFieldInstanceRecord &AInstance);
    bool IsOwnEntity(const TDBC_CustomFieldInstanceRecord &AInstance) const;
    void SetCell(int ARecordIndex, TGridColumn *AColumn, const Variant &AValue);

    TDBC_Factory &FDBC_Factory;
    TEventChangedRecordCount FOnChangedRecordCount;
    TGridColumn *FColumnIsDefault;
    TGridColumn *FColumnInstanceId;
    TGridColumn *FColumnTemplateId;
    TGridColumn *FColumnTemplateName;
    TGridColumn *FColumnFieldType;
    TGridColumn *FColumnInstanceValue;
    bool FLoading = false;
    bool FLoaded = false;
    TCustomFieldEntityType FEntityType = enUnknown;
    TBarMenuFilterView_ID *f_EntityID = nullptr;
    TBarMenuFilterManager FFilters;
    std::unique_ptr<TGridViewFrameActionManager> FActionManager;
    TGridViewFrameActionView *FDeleteView = nullptr;
    TAction *actEdit;
    TAction *actDelete;
    std::unique_ptr<class TInfoPanel> FOwnInfoPanel;
};

} // namespace bcv
