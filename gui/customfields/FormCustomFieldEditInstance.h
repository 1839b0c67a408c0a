// "Edit Custom Field": one entity's value of one custom field, saved by its key, reset to the
// template default or deleted, following the changes other workstations make meanwhile.
#pragma once

#include "datacache/DBC_MonitorTypes.h"
#include "gui/frmBarManagerModalBase.h"
#include "records/customfields/ClassCustomFieldType.h"

#include <memory>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace bcv {

class TAction;
class TBar;
class TBarLargeButton;
class TCustomFieldEditor;
class TDBC_CustomFieldInstanceRecord;
class TDBC_CustomFieldTemplateRecord;
class TDBC_Factory;
class TInfoPanel;

/// Main thread. The caller owns the window; the factory outlives it. Writes run on the calling thread
/// with the window as broadcaster; a failed write is shown and leaves the edit in place.
class TfrmCustomFieldEditInstance : public TfrmBarManagerModalBase
{
    Q_OBJECT

public:
    TfrmCustomFieldEditInstance(TDBC_Factory &ADBC_Factory, QWidget *AParent = nullptr);
    ~TfrmCustomFieldEditInstance() override;

    /// AInstanceId 0: the entity has no value of its own yet.
    void SetParameters(qint64 AInstanceId, TCustomFieldEntityType AEntityType, qint64 AEntityID, qint64 ATemplateId);

    /// Subscribes to template and instance changes.
    void InitializeForm() override;
    /// Unsubscribes.
    void FinalizeForm() override;
    bool UpdateAllControls() override;
    TSaveDialogMessage GetSaveDialogMessage() override;

    qint64 InstanceId() const { return FInstanceId; }
    qint64 TemplateId() const { return FTemplateId; }
    TCustomFieldEditor *Editor() const { return FEditorControl.get(); }
    TInfoPanel *InfoPanel() const { return FInfoPanel.get(); }
    TAction *SaveAction() const { return actSave; }
    TAction *SaveAndCloseAction() const { return actSaveAndClose; }
    TAction *DeleteValueAction() const { return actDeleteValue; }
    TAction *ResetToDefaultAction() const { return actResetToDefault; }

    void HandleCustomFieldChange(const TDBC_MonitorTransaction &AMt);

protected:
    void LoadInternal() override;
    /// Stores the value by its key; false (with the error shown) when the write failed.
    bool SaveData() override;

private:
    void LoadFromRecords(
        const TDBC_CustomFieldTemplateRecord *ATemplate, const TDBC_CustomFieldInstanceRecord *AInstance);
    /// Reloads from the cached template and, when given and cached, the instance.
    void ReloadFrom(qint64 AInstanceId);
    void RebuildEditor();
    void EditorChanged();
    void HandleTemplateChange(const TDBC_MonitorTransaction &AMt);
    void HandleInstanceChange(const TDBC_MonitorTransaction &AMt);
    /// The Replace/Keep question; true for Replace.
    bool AskReplaceOutsideChange() const;
    /// Deletes the entity's value; false (with the error shown) when the write failed.
    bool DeleteValue();
    void actSaveExecute();
    void actSaveAndCloseExecute();
    void actDeleteValueExecute();
    void actResetToDefaultExecute();

    TDBC_Factory &FDBC_Factory;
    qint64 FInstanceId = 0;
    TCustomFieldType FFieldType = cftUnknown;
    TCustomFieldEntityType FEntityType = enUnknown;
    qint64 FEntityID = 0;
    qint64 FTemplateId = 0;
    QString FTemplateName;
    QString FValueDictionary;
    Variant FDefaultValue;
    Variant FValue;
    Variant FNewValue;
    bool FSubscribed = false;
    std::unique_ptr<TCustomFieldEditor> FEditorControl;
    std::unique_ptr<TInfoPanel> FInfoPanel;

    QFrame *lgDescription;
    QLabel *liLabel;
    QVBoxLayout *lgMain;
    TBar *barControl;
    TBarLargeButton *barlbSave;
    TBarLargeButton *barlbSaveAndClose;
    TBarLargeButton *barlbResetToDefault;
    TBarLargeButton *barlbDeleteValue;
    TAction *actSave;
    TAction *actSaveAndClose;
    TAction *actDeleteValue;
    TAction *actResetToDefault;
};

/// Shows the window modally over the main window for the entity's value of the template.
void ShowCustomFieldEditInstance(TDBC_Factory &ADBC_Factory, TCustomFieldEntityType AEntityType, qint64 ATemplateId,
    qint64 AEntityID, qint64 AInstanceId);
/// Registers the window's standard behaviour (its size); part of the GUI's start-up registrations.
void RegisterCustomFieldEditInstanceBehavior();

} // namespace bcv
