/*
 * Lets the user edit, delete or reset the value of one custom field of one entity in a modal
 * window. The caller sets the key, initializes the form and then loads it; loading reads the
 * template and any stored instance from the caches into members, and an editor for the field type
 * is built from those. Edits flow from the editor into FNewValue and reach the database just on
 * saving. A subscription to template and instance changes runs meanwhile, so changes made
 * elsewhere can reload the editor or close the window. FInstanceId of 0 means that no value is
 * stored for the key.
 */
#include "gui/customfields/FormCustomFieldEditInstance.h"

#include "datacache/DBC_Factory.h"
#include "foundation/text/CommonRoutines.h"
#include "gui/InfoPanel.h"
#include "gui/VdcActionView.h"
#include "gui/VdcMainForm.h"
#include "gui/customfields/ClassCustomFieldEditor.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"
#include "records/customfields/ClassDBC_CustomFieldInstances.h"
#include "records/customfields/ClassDBC_CustomFieldTemplates.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace bcv {

namespace {

TAction *CreateControlAction(QObject *AOwner, const QString &ACaption)
{
    auto *action = new TAction(AOwner);
    action->SetCaption(ACaption);
    return action;
}

} // namespace

TfrmCustomFieldEditInstance::TfrmCustomFieldEditInstance(TDBC_Factory &ADBC_Factory, QWidget *AParent)
    : TfrmBarManagerModalBase(AParent), FDBC_Factory(ADBC_Factory)
{
    FLayoutBarManagerPath = QStringLiteral("TfrmCustomFieldEditInstance.BarManager");
    setWindowTitle(QStringLiteral("Edit Custom Field"));
    SetHelpContext(904);
    resize(550, 450);

    // Top to bottom: info panel, prompt, then the area RebuildEditor fills, which takes the spare
    // height through its stretch of 1.
    auto *lgRoot = new QVBoxLayout(ContentPanel());
    lgDescription = new QFrame(ContentPanel());
    lgRoot->addWidget(lgDescription);
    liLabel = new QLabel(QStringLiteral("Enter new value:"), ContentPanel());
    lgRoot->addWidget(liLabel);
    lgMain = new QVBoxLayout;
    lgRoot->addLayout(lgMain, 1);
    FInfoPanel = std::make_unique<TInfoPanel>(this, lgDescription);

    barControl = BarManager()->AddBar(QStringLiteral("Control"), QStringLiteral("barControl"));
    barControl->SetLargeItems(true);
    actSave = CreateControlAction(this, QStringLiteral("Save"));
    actSaveAndClose = CreateControlAction(this, QStringLiteral("Save And Close"));
    actDeleteValue = CreateControlAction(this, QStringLiteral("Delete Value"));
    actResetToDefault = CreateControlAction(this, QStringLiteral("Reset to Default"));
    auto button = [this](TAction *AAction, const QString &AName) {
        auto *item = new TBarLargeButton(BarManager());
        item->setObjectName(AName);
        item->SetAction(AAction);
        barControl->ItemLinks().Add(item);
        return item;
    };
    barlbSave = button(actSave, QStringLiteral("barlbSave"));
    barlbSaveAndClose = button(actSaveAndClose, QStringLiteral("barlbSaveAndClose"));
    barlbResetToDefault = button(actResetToDefault, QStringLiteral("barlbResetToDefault"));
    barlbDeleteValue = button(actDeleteValue, QStringLiteral("barlbDeleteValue"));
    // Inserting at the index of the system bar's group puts the Control group directly in front of
    // it.
    RibbonTab()->InsertGroup(RibbonTab()->IndexOfGroup(RibbonTab()->FindGroup(SystemBar())), barControl);

    // Shared by the conditions below: no action is available before initialization or during a
    // load, when the members may be half filled.
    const auto ready = [this] { return IsInitialized() && !IsLoading(); };
    // With no stored row, Save is available even without an edit, so the default shown in the
    // editor can be stored as the entity's own value.
    TVdcActionView::Link(&ActionManager(), actSave, {barlbSave})
        .AddOnEnable([this, ready] { return ready() && (IsFormModified() || FInstanceId == 0); })
        .SetOnExecute([this] { actSaveExecute(); });
    TVdcActionView::Link(&ActionManager(), actSaveAndClose, {barlbSaveAndClose})
        .AddOnEnable([this, ready] { return ready() && (IsFormModified() || FInstanceId == 0); })
        .SetOnExecute([this] { actSaveAndCloseExecute(); });
    TVdcActionView::Link(&ActionManager(), actDeleteValue, {barlbDeleteValue})
        .AddOnEnable([this, ready] { return ready() && FInstanceId != 0; })
        .SetOnExecute([this] { actDeleteValueExecute(); });
    // Offered just when there is a default and it differs from the value being edited. With
    // default 5 it is available at 8 and not at 5.
    TVdcActionView::Link(&ActionManager(), actResetToDefault, {barlbResetToDefault})
        .AddOnEnable([this, ready] { return ready() && FDefaultValue != FNewValue && !FDefaultValue.IsEmptyOrNull(); })
        .SetOnExecute([this] { actResetToDefaultExecute(); });
}

TfrmCustomFieldEditInstance::~TfrmCustomFieldEditInstance()
{
    // FinalizeForm normally ends the subscription. This covers a form destroyed without it, as
    // when an exception from loading leaves ShowCustomFieldEditInstance early; otherwise the
    // factory would keep a listener to a destroyed form.
    if (FSubscribed)
        FDBC_Factory.Unsubscribe(this);
    // Both objects were built on widgets of this form and are released while those widgets still
    // exist.
    FEditorControl.reset();
    FInfoPanel.reset();
}

// Must run before loading, which looks the template up by FTemplateId. An instance id of 0 means
// the entity has no stored value yet.
void TfrmCustomFieldEditInstance::SetParameters(
    qint64 AInstanceId, TCustomFieldEntityType AEntityType, qint64 AEntityID, qint64 ATemplateId)
{
    FInstanceId = AInstanceId;
    FEntityType = AEntityType;
    FEntityID = AEntityID;
    FTemplateId = ATemplateId;
}

void TfrmCustomFieldEditInstance::InitializeForm()
{
    TfrmBarManagerModalBase::InitializeForm();
    // The flag keeps a repeated initialization from subscribing twice.
    if (!FSubscribed) {
        T128BitMask mask;
        mask.Include(int(etCustomFieldTemplate));
        mask.Include(int(etCustomFieldInstance));
        FDBC_Factory.Subscribe(TDBC_MonitorListener(this, &TfrmCustomFieldEditInstance::HandleCustomFieldChange), mask);
        FSubscribed = true;
    }
}

void TfrmCustomFieldEditInstance::FinalizeForm()
{
    if (FSubscribed)
        FDBC_Factory.Unsubscribe(this);
    FSubscribed = false;
    TfrmBarManagerModalBase::FinalizeForm();
}

// Fetches both records from the caches and leaves FInstanceId alone; the callers set it. An id of
// 0 skips the instance lookup, so the template's default is loaded.
void TfrmCustomFieldEditInstance::ReloadFrom(qint64 AInstanceId)
{
    auto &templates = *FDBC_Factory.GetDBC<TDBC_CustomFieldTemplates>();
    auto &instances = *FDBC_Factory.GetDBC<TDBC_CustomFieldInstances>();
    IDBC_CacheRecord<TDBC_CustomFieldTemplateRecord> found = templates.GetRecordIntf(FTemplateId);
    IDBC_CacheRecord<TDBC_CustomFieldInstanceRecord> instance;
    if (AInstanceId != 0)
        instance = instances.GetRecordIntf(AInstanceId);
    LoadFromRecords(found.GetRecord(), instance.GetRecord());
}

void TfrmCustomFieldEditInstance::LoadInternal()
{
    // Before InitializeForm has run a load does nothing, so the caller has to initialize first.
    if (!IsInitialized())
        return;
    BeginLoading();
    try {
        ReloadFrom(FInstanceId);
        RebuildEditor();
    } catch (...) {
        // The loading state has to end on failure too, or the actions, which require a form that
        // is not loading, would stay disabled. The error itself goes on to the caller.
        EndLoadingForm();
        throw;
    }
    EndLoadingForm();
}

// Fills the members from the records without touching the editor, so RebuildEditor has to follow.
void TfrmCustomFieldEditInstance::LoadFromRecords(
    const TDBC_CustomFieldTemplateRecord *ATemplate, const TDBC_CustomFieldInstanceRecord *AInstance)
{
    // Without a template the whole key is cleared along with the values. With FTemplateId at 0,
    // later template changes are ignored.
    if (!ATemplate) {
        FInstanceId = 0;
        FEntityType = enUnknown;
        FEntityID = 0;
        FTemplateId = 0;
        FFieldType = cftUnknown;
        FTemplateName.clear();
        FValueDictionary.clear();
        FDefaultValue = Variant::Null();
        FValue = Variant::Null();
        FNewValue = Variant::Null();
        return;
    }
    // A stored row also supplies the key, overriding what SetParameters set. Without a row that
    // key stays and the default is shown: with default 5, FValue and FNewValue become 5 while
    // FInstanceId remains 0.
    if (AInstance) {
        FValue = AInstance->GetValue();
        FEntityType = AInstance->GetEntityType();
        FEntityID = AInstance->GetEntityId();
        FTemplateId = AInstance->GetTemplateId();
    } else {
        FValue = ATemplate->GetDefaultValue();
    }
    FFieldType = ATemplate->GetFieldType();
    FDefaultValue = ATemplate->GetDefaultValue();
    FTemplateName = ATemplate->GetName();
    FValueDictionary = ATemplate->GetValueDictionary();
    FNewValue = FValue;
}

// Brings the editor in line with the loaded members. The control is reused while the field type
// stays the same and is replaced when it changes.
void TfrmCustomFieldEditInstance::RebuildEditor()
{
    if (!FEditorControl || FEditorControl->GetFieldType() != FFieldType) {
        FEditorControl.reset();
        FEditorControl = std::make_unique<TCustomFieldEditor>(FFieldType, ContentPanel());
        FEditorControl->SetEditorOnChange([this] { EditorChanged(); });
        // An editor anchored to the bottom gets the stretch and fills the area; another keeps its
        // height and is pushed to the top by the stretch added after it.
        lgMain->addWidget(FEditorControl->GetEditorControl(), FEditorControl->IsAnchoredToBottom() ? 1 : 0);
        if (!FEditorControl->IsAnchoredToBottom())
            lgMain->addStretch(0);
    }
    if (FFieldType == cftSingleChoice || FFieldType == cftMultipleChoice) {
        QStringList values;
        // The choices are stored one per line; empty lines are dropped and surrounding blanks
        // trimmed, so "Red", an empty line and " Blue" give Red and Blue. The list is filled
        // before the value is set.
        for (const QString &line : FValueDictionary.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            values << line.trimmed();
        FEditorControl->SetListValues(values);
    }
    FEditorControl->SetEditorValue(FNewValue);
    // Reading the value back leaves FNewValue in the form the editor returns, the same form
    // EditorChanged stores, so later comparisons with the default work on like values.
    FNewValue = FEditorControl->GetEditorValue();
}

void TfrmCustomFieldEditInstance::EditorChanged()
{
    FNewValue = FEditorControl->GetEditorValue();
    // When SetFormModified returns false the refresh is fired here, since a further edit still
    // changes FNewValue, on which Reset to Default depends.
    if (!SetFormModified(true))
        FireUpdateAllControls();
}

bool TfrmCustomFieldEditInstance::UpdateAllControls()
{
    const bool result = TfrmBarManagerModalBase::UpdateAllControls();
    // Set on each refresh, so a template renamed elsewhere shows its new name once
    // HandleTemplateChange fires the update.
    if (FInfoPanel)
        FInfoPanel->SetTextAndGlyph(
            QStringLiteral("You are editing the custom field instance: \"") + FTemplateName + QStringLiteral("\"."),
            TInfoPanel::gtInfo);
    return result;
}

TSaveDialogMessage TfrmCustomFieldEditInstance::GetSaveDialogMessage()
{
    return {QStringLiteral("You have made changes to the current item"),
        QStringLiteral("What do you want to do with your changes?"), QStringLiteral("Save the changes"),
        QStringLiteral("Save changes and close this window."), QStringLiteral("Discard the changes"),
        QStringLiteral("Discard changes and close this window."), QStringLiteral("Cancel"),
        QStringLiteral("Go back to editing.")};
}

// Returns whether the form may count as saved. On failure the user sees the message, and FValue
// and FInstanceId keep their old contents.
bool TfrmCustomFieldEditInstance::SaveData()
{
    // Nothing is stored and nothing was entered, so there is no row to write or delete, and this
    // counts as success.
    if (FInstanceId == 0 && FNewValue.IsEmptyOrNull())
        return true;
    auto &instances = *FDBC_Factory.GetDBC<TDBC_CustomFieldInstances>();
    // Passing this form as the broadcaster lets HandleInstanceChange recognize the echo of the
    // write. The returned id is kept so that Delete Value and later changes refer to the stored
    // row.
    try {
        // By key: updates the entity's row or inserts one, so a row another workstation added meanwhile
        // is updated rather than doubled. Null deletes.
        FInstanceId = instances.WriteInstanceValue(FEntityType, FEntityID, FTemplateId, FNewValue, this);
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("The value of the custom field \"%1\" could not be saved: %2")
                             .arg(FTemplateName, e.Message()));
        return false;
    }
    FValue = FNewValue;
    return true;
}

void TfrmCustomFieldEditInstance::actSaveExecute()
{
    // A failed save leaves the form marked as modified, so the edit can be saved again and is not
    // lost unasked on closing.
    if (!Save())
        SetFormModified(true);
}

void TfrmCustomFieldEditInstance::actSaveAndCloseExecute()
{
    if (Save())
        SetModalResult(mrOk);
    else
        SetFormModified(true);
}

// Writes null under the key, which removes the row. Having no row already counts as deleted. The
// editor keeps its value, since the caller closes the window on success.
bool TfrmCustomFieldEditInstance::DeleteValue()
{
    if (FInstanceId == 0)
        return true;
    try {
        FDBC_Factory.GetDBC<TDBC_CustomFieldInstances>()->WriteInstanceValue(
            FEntityType, FEntityID, FTemplateId, Variant::Null(), this);
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("The value of the custom field \"%1\" could not be deleted: %2")
                             .arg(FTemplateName, e.Message()));
        return false;
    }
    FInstanceId = 0;
    return true;
}

void TfrmCustomFieldEditInstance::actDeleteValueExecute()
{
    if (ShowTwoButtonQuestion(QStringLiteral("Confirmation"),
            QStringLiteral("Are you sure to delete the value for custom field \"") + FTemplateName
                + QStringLiteral("\"?"),
            QStringLiteral("YES"), QStringLiteral("Delete value"), QStringLiteral("CANCEL"),
            QStringLiteral("Do not make any changes"), 10, 2)
        != mrYes)
        return;
    // After a failed delete the window stays open with its value and key unchanged.
    if (!DeleteValue())
        return;
    // With the template id cleared, changes arriving before the window is gone no longer match its
    // key and raise no question.
    FTemplateId = 0;
    StoreModalResult(mrOk);
    // Nothing is left to save: the question on close would only ask about the deleted value.
    SetFormModified(false);
    close();
}

void TfrmCustomFieldEditInstance::actResetToDefaultExecute()
{
    // The default is read afresh from the cache; if the template is no longer there, the last
    // known default is used.
    if (IDBC_CacheRecord<TDBC_CustomFieldTemplateRecord> found
        = FDBC_Factory.GetDBC<TDBC_CustomFieldTemplates>()->GetRecordIntf(FTemplateId))
        FDefaultValue = found->GetDefaultValue();
    FEditorControl->SetEditorValue(FDefaultValue);
    // Called directly so that FNewValue and the modified mark are updated whether or not setting
    // the value triggers the editor's callback. Nothing is written until the user saves.
    EditorChanged();
}

void TfrmCustomFieldEditInstance::HandleCustomFieldChange(const TDBC_MonitorTransaction &AMt)
{
    // The subscription starts before the first load, so a change can arrive while there is no
    // editor yet. It can be dropped, because the load reads the caches itself.
    if (!IsInitialized() || !FEditorControl)
        return;
    if (AMt.EntityType == etCustomFieldTemplate)
        HandleTemplateChange(AMt);
    else if (AMt.EntityType == etCustomFieldInstance)
        HandleInstanceChange(AMt);
}

void TfrmCustomFieldEditInstance::HandleTemplateChange(const TDBC_MonitorTransaction &AMt)
{
    if (FTemplateId == 0 || AMt.EntityID != FTemplateId)
        return;
    const auto *record = dynamic_cast<const TDBC_CustomFieldTemplateRecord *>(AMt.DatabaseRecord);
    // An update that marks the template deleted or takes this entity type away from it ends the
    // editing just like a delete. The missing record is covered as well, so the code below can use
    // record freely.
    const bool gone
        = AMt.TransactionType == ttDelete || !record || record->GetDeletedValue() || !record->AppliesTo(FEntityType);
    if (gone) {
        // Cleared before the message, so a further change of the template that arrives while it is
        // shown does not raise it again.
        FTemplateId = 0;
        ShowWarningMessage(
            QStringLiteral("This field's  template has been deleted.\r\nYou will not be able to edit this field now."));
        StoreModalResult(mrCancel);
        // The edit can no longer be stored, so the modified mark is removed and closing does not
        // ask about saving it.
        SetFormModified(false);
        close();
        return;
    }
    // A new default alone leaves the edited value as it is and just changes what Reset to Default
    // offers.
    FDefaultValue = record->GetDefaultValue();
    if (record->GetName() != FTemplateName) {
        FTemplateName = record->GetName();
        FireUpdateAllControls();
    }
    // Another field type needs another editor, and a value typed into the old one may not fit it.
    // The edit is therefore dropped for the stored value, or for the default when there is none.
    if (record->GetFieldType() != FFieldType) {
        IDBC_CacheRecord<TDBC_CustomFieldInstanceRecord> instance;
        if (FInstanceId != 0)
            instance = FDBC_Factory.GetDBC<TDBC_CustomFieldInstances>()->GetRecordIntf(FInstanceId);
        LoadFromRecords(record, instance.GetRecord());
        instance = {};
        RebuildEditor();
        FireUpdateAllControls();
    }
}

// True means the outside value replaces the user's edit. An answer other than the Replace button
// keeps the edit.
bool TfrmCustomFieldEditInstance::AskReplaceOutsideChange() const
{
    return ShowTwoButtonQuestion(QStringLiteral("The field was updated while you were still editing it"),
               QStringLiteral("What would you like to do with your changes?"), QStringLiteral("Replace"),
               QStringLiteral("Replace your changes with the new update"), QStringLiteral("Keep"),
               QStringLiteral("Keep your changes and ignore the new update"), 11, 2)
        == mrYes;
}

void TfrmCustomFieldEditInstance::HandleInstanceChange(const TDBC_MonitorTransaction &AMt)
{
    const auto *record = dynamic_cast<const TDBC_CustomFieldInstanceRecord *>(AMt.DatabaseRecord);
    if (!record)
        return;
    // The match is by key, not by instance id, so a row inserted elsewhere is recognized while
    // this window still has FInstanceId 0.
    const bool sameKey = record->GetTemplateId() == FTemplateId && record->GetEntityType() == FEntityType
        && record->GetEntityId() == FEntityID;
    // A row of the key that arrives deleted counts as its delete.
    const bool deleted = AMt.TransactionType == ttDelete || record->GetDeletedValue();
    // The window's own writes ran on this thread and the window holds what they stored; their echo
    // arrives later and must not replace what the user typed since.
    if (AMt.Broadcaster == this) {
        // After the user has deleted the value FTemplateId is 0, so the echo of that delete no
        // longer matches and is ignored.
        if (sameKey)
            FInstanceId = deleted ? 0 : record->GetInstanceId();
        return;
    }
    if ((AMt.TransactionType == ttInsert || AMt.TransactionType == ttUpdate) && sameKey && !deleted) {
        // Taken over before the question, so that even if the user keeps the edit, the window
        // knows a row exists: Delete Value becomes available, and saving an emptied value deletes
        // that row.
        FInstanceId = record->GetInstanceId();
        if (!AskReplaceOutsideChange())
            return;
        BeginLoading();
        // The value comes from the instance cache, not from the record in the transaction.
        ReloadFrom(FInstanceId);
        RebuildEditor();
        EndLoadingForm();
    } else if (deleted && FInstanceId != 0 && record->GetInstanceId() == FInstanceId) {
        // Cleared before the question: if the user keeps the edit, Save stays available and writes
        // the value as a new row. Otherwise the reload with id 0 shows the template's default.
        FInstanceId = 0;
        if (!AskReplaceOutsideChange())
            return;
        BeginLoading();
        ReloadFrom(0);
        RebuildEditor();
        EndLoadingForm();
    }
}

// Blocks until the window is closed. The order matters: the key is needed by the load, and the
// load does nothing before initialization.
void ShowCustomFieldEditInstance(TDBC_Factory &ADBC_Factory, TCustomFieldEntityType AEntityType, qint64 ATemplateId,
    qint64 AEntityID, qint64 AInstanceId)
{
    TfrmCustomFieldEditInstance form(ADBC_Factory, TVdcMainForm::GetDialogOwner());
    form.SetParameters(AInstanceId, AEntityType, AEntityID, ATemplateId);
    form.InitializeForm();
    form.Load();
    form.ShowModal();
    form.FinalizeForm();
}

// The registered size is the same 550 by 450 the constructor sets, so the two should be changed
// together.
void RegisterCustomFieldEditInstanceBehavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmCustomFieldEditInstance>(
        [](QWidget *AForm) { TVdcMainForm::SetFormSize(AForm, 550, 450); });
}

} // namespace bcv
