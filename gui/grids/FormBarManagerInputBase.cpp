/*
 * Gives editing windows their save commands, loading steps, closing questions and info panel. The
 * commands, the shortcuts and the close question lead to Save, which goes on only if Validate
 * leaves its message empty. Loading runs under a lock count: when the last lock is released, the
 * controls are filled from the record and FormLoaded sets the record filter or reports a missing
 * record. The record controller and the info panel are optional, and the methods that use them
 * check for that. The closing flag spans a save or question and is taken back if the window stays
 * open.
 */
#include "gui/grids/FormBarManagerInputBase.h"

#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "gui/InputControlManager.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/ClassBarManagerInputFormDBCMT.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/ComponentState.h"
#include "platform/widgets/InputEditors.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/ThemeIcons.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace bcv {

namespace {

// Images of the message buttons: 0 save, 2 cancel, 10 yes, 19 reload.
constexpr int kImageSave = 0;
constexpr int kImageCancel = 2;
constexpr int kImageYes = 10;
constexpr int kImageReload = 19;

} // namespace

TfrmBarManagerInputBase::TfrmBarManagerInputBase(QWidget *AParent) : TfrmBarManagerModalBase(AParent)
{
    SetStatusBarVisible(false);

    // The callbacks capture the form, which owns this manager and frees it in its destructor.
    FInputControlManager = std::make_unique<TInputControlManager>(Synchronizer());
    FInputControlManager->SetOwnerUAC([this] { FireUpdateAllControls(); });
    FInputControlManager->SetOwnerReady([this] { return IsFormReady(); });
    FInputControlManager->SetOwnerModified([this](bool AModified) { return SetFormModified(AModified); });

    barControl = BarManager()->AddBar(QStringLiteral("Control"), QStringLiteral("barControl"));
    barControl->SetLargeItems(true);
    // Makes an action and its button, puts the button on the bar and stores it in the member
    // passed by reference. The order of the calls below is the order of the buttons.
    auto command
        = [this](const QString &ACaption, const QString &AButtonName, int AImageIndex, TBarLargeButton *&AButton) {
              auto *action = new TAction(this);
              action->SetCaption(ACaption);
              AButton = new TBarLargeButton(BarManager());
              AButton->setObjectName(AButtonName);
              AButton->SetAction(action);
              // Large buttons draw from the bar manager's list: the picture joins it.
              if (TImageList *large = BarManager()->LargeImages())
                  AButton->SetLargeImageIndex(
                      large->Add(ProgramIcon(TProgramImageList::MessageButtons, AImageIndex).pixmap(32, 32)));
              barControl->ItemLinks().Add(AButton);
              return action;
          };
    actAccept = command(QStringLiteral("Accept"), QStringLiteral("barlbAccept"), kImageYes, barlbAccept);
    actSave = command(QStringLiteral("Save"), QStringLiteral("barlbSave"), kImageSave, barlbSave);
    actSaveAndNew
        = command(QStringLiteral("Save And New"), QStringLiteral("barlbSaveAndNew"), kImageSave, barlbSaveAndNew);
    actSaveAndClose
        = command(QStringLiteral("Save And Close"), QStringLiteral("barlbSaveAndClose"), kImageSave, barlbSaveAndClose);
    RibbonTab()->AddGroup(barControl);

    TVdcActionManager *manager = &ActionManager();
    a_Accept = &TVdcActionView::Link(manager, actAccept, {barlbAccept});
    a_Save = &TVdcActionView::Link(manager, actSave, {barlbSave});
    a_SaveAndClose = &TVdcActionView::Link(manager, actSaveAndClose, {barlbSaveAndClose});
    a_SaveAndNew = &TVdcActionView::Link(manager, actSaveAndNew, {barlbSaveAndNew});
    // Accept and Save And Close run the same method; they differ in caption and picture, and a
    // form normally shows one of them.
    a_Accept->SetOnExecute([this] { SaveAndClose(); });
    a_Save->SetOnExecute([this] { Save(); });
    a_SaveAndClose->SetOnExecute([this] { SaveAndClose(); });
    a_SaveAndNew->SetOnExecute([this] { SaveAndNew(); });
    // All four commands share one rule, CanSave, for being enabled.
    FInputControlManager->SetSaveActions(
        {a_Save, a_SaveAndNew, a_SaveAndClose, a_Accept}, [this] { return CanSave(); });
}

TfrmBarManagerInputBase::~TfrmBarManagerInputBase()
{
    BeginDestruction();
    // Loads still running are stopped and waited for first, so that none works on the objects
    // freed below.
    FInputControlManager->AbortAndWaitForControls();
    FFormDBCMT.reset();
    FInfoPanelBuilders.reset();
    FInfoPanel.reset();
    // The action views stay with the base's action manager; their enablers must not reach the freed manager.
    for (TVdcActionView *view : {a_Save, a_SaveAndNew, a_SaveAndClose, a_Accept})
        view->ClearEnablers();
    FInputControlManager.reset();
    FDefaultEntityValueSetters.clear();
}

// ---- The save pipeline ------------------------------------------------------------------------------

bool TfrmBarManagerInputBase::CheckValidation()
{
    TFocusHandler focusHandler;
    QString message;
    // An empty message means valid. The focus handler is optional and runs after the message has
    // been shown, so that the focus ends up on the faulty input.
    Validate(focusHandler, message);
    if (message.isEmpty())
        return true;
    ShowErrorMessage(message);
    if (focusHandler)
        focusHandler();
    return false;
}

// Only validates; nothing is stored at this level. Closing, starting a new record and ConfirmSave
// go on only when the result is true.
bool TfrmBarManagerInputBase::Save()
{
    return CheckValidation();
}

bool TfrmBarManagerInputBase::SaveAndClose()
{
    // Read before saving, because a save may clear the modified state. A dialog then ends with
    // mrOk if there were edits and with mrCancel if there were none.
    const bool wasModified = IsFormModified();
    // Set before the save so that FormLoaded does nothing if the save loads the record again. A
    // failed save takes the flag back and the window stays open.
    SetClosing(true);
    const bool saved = Save();
    if (!saved) {
        SetClosing(false);
        return false;
    }
    if (IsMdiChild()) {
        CloseForm();
    } else {
        SetModalResult(wasModified ? mrOk : mrCancel);
    }
    return saved;
}

bool TfrmBarManagerInputBase::SaveAndNew()
{
    // A failed save keeps the current record and its edits on screen.
    if (!Save())
        return false;
    ResetFormState();
    LoadNewEntity();
    return true;
}

bool TfrmBarManagerInputBase::CanSave()
{
    // An unchanged existing record has nothing to save, but a new one may be saved untouched.
    if (!IsNewEntity() && !IsFormModified())
        return false;
    TFocusHandler focusHandler;
    QString message;
    // Validates silently: the message is only tested for being empty, and the focus handler is
    // dropped.
    Validate(focusHandler, message);
    return message.isEmpty() && !FInputControlManager->IsLoadingControls() && IsFormReady();
}

// The base accepts everything. CanSave and UpdateInfoPanel call this too, not just a save, so an
// override should report through the two outputs and show no dialog or move the focus itself.
void TfrmBarManagerInputBase::Validate(TFocusHandler &AFocusHandler, QString &AMessage)
{
    AFocusHandler = nullptr;
    AMessage.clear();
}

TSaveDialogMessage TfrmBarManagerInputBase::GetSaveDialogMessage()
{
    return {QStringLiteral("Unsaved changes"),
        QStringLiteral("You have made changes to this ") + ObjectName(QStringLiteral("window"))
            + QStringLiteral(". What do you want to do?"),
        QStringLiteral("Save the changes"), QStringLiteral("Save changes and close this window."),
        QStringLiteral("Discard the changes"), QStringLiteral("Discard changes and close this window."),
        QStringLiteral("Cancel"), QStringLiteral("Go back to editing")};
}

// Only asks; the saving is left to the caller. True means that there was nothing to save or that
// the user agreed. Unlike ConfirmSave, it also asks for a new record without edits.
bool TfrmBarManagerInputBase::CheckIfReadyToBeSaved(const QString &AButtonCaption, const QString &AButtonDescription)
{
    if (!IsFormModified() && !IsNewEntity())
        return true;
    return ShowTwoButtonQuestion(QStringLiteral("Confirmation"),
               QStringLiteral("This ") + ObjectName(QStringLiteral("window"))
                   + QStringLiteral(" must be saved first. Would you like to continue?"),
               AButtonCaption, AButtonDescription, QStringLiteral("Cancel"), QStringLiteral("Do nothing"), kImageYes,
               kImageCancel)
        == mrYes;
}

bool TfrmBarManagerInputBase::ConfirmSave(const QString &AActionName)
{
    if (!IsFormModified())
        return true;
    // Checked before the question, so that the user is not offered a save that would fail
    // validation.
    if (!CheckValidation())
        return false;
    const TModalResult answer = ShowTwoButtonQuestion(QStringLiteral("Confirmation"),
        QStringLiteral("This ") + ObjectName(QStringLiteral("window"))
            + QStringLiteral(" must be saved before you can ") + AActionName + QLatin1Char('.'),
        QStringLiteral("Save"), QStringLiteral("Save the changes and ") + AActionName, QStringLiteral("Cancel"),
        QStringLiteral("Go back to editing"), kImageSave, kImageCancel);
    // Save runs only after a yes, and the result is true only if it succeeded.
    return answer == mrYes && Save();
}

// ---- Record and controls --------------------------------------------------------------------------

void TfrmBarManagerInputBase::ReadFromLinkedObjects(bool ATriggerEvents)
{
    FInputControlManager->ReadFromLinkedObjects(ATriggerEvents);
}

void TfrmBarManagerInputBase::WriteToLinkedObjects()
{
    try {
        FInputControlManager->WriteToLinkedObjects();
    } catch (const EAbort &) {
        // An EAbort ends the writing quietly and the controls are refreshed. The caller gets no
        // sign of it, while other exceptions pass through.
        FireUpdateAllControls();
    }
}

bool TfrmBarManagerInputBase::IsNewEntity()
{
    return FFormDBCMT && FFormDBCMT->IsNewEntity();
}

void TfrmBarManagerInputBase::ClearEntityData()
{
    if (FFormDBCMT)
        FFormDBCMT->ClearEntityData();
}

bool TfrmBarManagerInputBase::LoadEntityData()
{
    // A form without a record controller has nothing to load. That counts as success, so
    // LoadInternal still reaches FormLoaded.
    return !FFormDBCMT || FFormDBCMT->LoadEntityData();
}

void TfrmBarManagerInputBase::FormLoaded(bool AFirstLoad)
{
    if (!FFormDBCMT || IsClosing())
        return;
    // A reload sets the filter with fceAuto, the first successful load with fceYes.
    if (!AFirstLoad) {
        FFormDBCMT->SetFilterValue(TBarMenuFilterView::fceAuto);
        return;
    }
    const qint64 id = FFormDBCMT->DBC_Record() ? FFormDBCMT->DBC_Record()->GetIdentityValue() : 0;
    TBarMenuFilterView_ID *filter = FFormDBCMT->DBC_RecordFilterID();
    // The filter asks for a record but none is there: filter value 42 with identity 0 gives
    // "Failed to load record #42" if the object name is "record". A filter value of 0 is no error,
    // as no record was asked for.
    if (id == 0 && filter && filter->GetFilterValue() != 0) {
        QString message = QStringLiteral("Failed to load ") + ObjectName(QStringLiteral("record"))
            + QStringLiteral(" #") + QString::number(filter->GetFilterValue());
        // A load that failed says why; the record is then not known to be missing.
        if (!FFormDBCMT->LastLoadError().isEmpty())
            message += QStringLiteral(": ") + FFormDBCMT->LastLoadError();
        ShowErrorMessage(message);
        // The closing flag keeps later FormLoaded calls out until the window is gone. The close
        // waits for idle time because the loading calls that led here are still running.
        SetClosing(true);
        Synchronizer()->Idle([this] { CloseForm(); });
        return;
    }
    FFormDBCMT->SetFilterValue(TBarMenuFilterView::fceYes);
}

// ---- Life cycle -----------------------------------------------------------------------------------

void TfrmBarManagerInputBase::LoadNewEntity()
{
    // The record is emptied and given its defaults under the loading lock, so the controls are
    // filled from the finished record when EndLoadingForm releases it.
    BeginLoading();
    try {
        ClearEntityData();
        RunDefaultEntityValueSetters();
    } catch (...) {
        // A setter that throws must still release the lock; otherwise the count would not return
        // to 0 and FormLoaded would not be reached.
        EndLoadingForm();
        throw;
    }
    EndLoadingForm();
}

void TfrmBarManagerInputBase::LoadInternal()
{
    // The branch for a new record needs no FormLoaded call of its own, because LoadNewEntity
    // reaches it through EndLoadingForm.
    if (IsNewEntity()) {
        LoadNewEntity();
        return;
    }
    if (LoadEntityData())
        FormLoaded(!IsFormLoaded());
}

void TfrmBarManagerInputBase::EndLoadingForm()
{
    // Read before the base call, which may change the loaded state.
    const bool firstLoad = !IsFormLoaded();
    // A count of 1 means that this call releases the last lock. The controls are filled while the
    // form is still loading and with events off, so that this does not pass for a user's edit. In
    // a nested load the count goes from 2 to 1, and both the reading and FormLoaded wait for the
    // outer call.
    if (LoadingLockCount() == 1)
        ReadFromLinkedObjects(false);
    TfrmBarManagerModalBase::EndLoadingForm();
    if (LoadingLockCount() == 0)
        FormLoaded(firstLoad);
}

void TfrmBarManagerInputBase::Reload()
{
    if (!IsInitialized())
        return;
    // Asks only if there are edits to lose; a read-only form reloads without a question.
    if (IsFormLoaded() && IsFormModified() && !IsFormReadOnly()) {
        const TModalResult answer = ShowTwoButtonQuestion(QStringLiteral("Unsaved changes"),
            QStringLiteral("You have made changes to this ") + ObjectName(QStringLiteral("window"))
                + QStringLiteral(
                    ". If you reload this window you will lose all the unsaved changes. Are you sure to reload?"),
            QStringLiteral("Reload"), QStringLiteral("Reload without saving changes"), QStringLiteral("Cancel"),
            QStringLiteral("Go back to editing"), kImageReload, kImageCancel);
        if (answer != mrYes)
            return;
    }
    TfrmBarManagerModalBase::Reload();
}

// Skips the question that Reload asks, so edits are lost without notice.
void TfrmBarManagerInputBase::ReloadDiscardingChanges()
{
    TfrmBarManagerModalBase::Reload();
}

// Also counts text typed into a box but not yet validated, which the modified flag does not show.
// The application's focus may be in another window, hence the ancestor test.
bool TfrmBarManagerInputBase::HasUnsavedEdits() const
{
    if (IsFormModified())
        return true;
    // The window's focused box, whether or not the window is the active one.
    for (QWidget *focused : {QApplication::focusWidget(), focusWidget()})
        if (auto *edit = qobject_cast<TTextEdit *>(focused); edit && isAncestorOf(edit) && !edit->IsEditValidated())
            return true;
    return false;
}

bool TfrmBarManagerInputBase::SetFormModified(bool AIsFormModified)
{
    // Must run before the base call, while IsFormModified still gives the old state. Only a change
    // from unmodified to unmodified leaves the controller's mark alone.
    if (FFormDBCMT && (AIsFormModified || IsFormModified()))
        FFormDBCMT->ClearModifiedOutsideEditor();
    return TfrmBarManagerModalBase::SetFormModified(AIsFormModified);
}

bool TfrmBarManagerInputBase::UpdateAllControls()
{
    const bool result = TfrmBarManagerModalBase::UpdateAllControls();
    if (result) {
        UpdateInfoPanel();
        // Can only switch the action off, never on: what the base disabled stays disabled, and a
        // new record has nothing stored to reload.
        SystemReloadAction()->setEnabled(SystemReloadAction()->isEnabled() && !IsNewEntity());
    }
    return result;
}

bool TfrmBarManagerInputBase::CloseQuery()
{
    // The window refuses to close during a load or a save, and before it is initialized.
    if (IsLoading() || IsSaving())
        return false;
    if (!IsInitialized())
        return false;
    SetClosing(true);
    if (!IsFormModified()) {
        // With no open edits, the result tells whether anything was saved earlier in this window.
        StoreModalResult(IsFormSaved() ? mrOk : mrCancel);
        return true;
    }
    bool canClose = false;
    // Yes closes only if the save succeeds, No drops the edits, and any other answer keeps the
    // window open.
    switch (ShowSaveChangesDialog(GetSaveDialogMessage())) {
    case mrYes:
        canClose = Save();
        if (canClose)
            StoreModalResult(mrOk);
        break;
    case mrNo:
        canClose = true;
        StoreModalResult(mrCancel);
        break;
    default:
        break;
    }
    // Takes the closing flag back if the window stays, since FormLoaded would otherwise ignore
    // later loads.
    SetClosing(canClose);
    return canClose;
}

void TfrmBarManagerInputBase::keyPressEvent(QKeyEvent *AEvent)
{
    const bool enter = AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter;
    if (enter && AEvent->modifiers().testFlag(Qt::ControlModifier)) {
        AEvent->accept();
        // The typed text is posted first so that the save includes it; if posting fails, nothing
        // is saved.
        if (ActionManager().PostEditValue())
            SaveAndClose();
        return;
    }
    if (AEvent->matches(QKeySequence::Save)) {
        AEvent->accept();
        // Typed text counts: it is posted first, as the Save button's click would post it.
        if (ActionManager().PostEditValue() && barlbSave->Visible() != ivNever) {
            // The posted text may have changed whether saving is allowed, so the commands are
            // refreshed before the action runs.
            FireUpdateAllControls();
            actSave->Execute();
        }
        return;
    }
    // A dialog ends with mrCancel, while a window in the MDI area closes through its frame.
    if (AEvent->key() == Qt::Key_Escape) {
        AEvent->accept();
        if (IsMdiChild())
            CloseForm();
        else
            SetModalResult(mrCancel);
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

// ---- Set-up ---------------------------------------------------------------------------------------

void TfrmBarManagerInputBase::HideCommand(TVdcActionView *AView, TBarLargeButton *AButton)
{
    // The handler goes too, so the command cannot run by another route than its button. The
    // ivNever below is also what the save shortcut tests.
    AView->SetOnExecute(nullptr);
    AButton->SetVisible(ivNever);
}

void TfrmBarManagerInputBase::HideAccept()
{
    HideCommand(a_Accept, barlbAccept);
}

void TfrmBarManagerInputBase::HideSave()
{
    HideCommand(a_Save, barlbSave);
}

void TfrmBarManagerInputBase::HideSaveAndNew()
{
    HideCommand(a_SaveAndNew, barlbSaveAndNew);
}

void TfrmBarManagerInputBase::HideSaveAndClose()
{
    HideCommand(a_SaveAndClose, barlbSaveAndClose);
}

// Leaves Accept as the only command. Hidden commands are not brought back here, so calling this
// and SetSaveMode would leave none of the four.
void TfrmBarManagerInputBase::SetAcceptMode()
{
    HideSave();
    HideSaveAndNew();
    HideSaveAndClose();
}

void TfrmBarManagerInputBase::SetSaveMode()
{
    HideAccept();
}

void TfrmBarManagerInputBase::SetAcceptCaption(const QString &ACaption)
{
    // The caption is set on the action and on its view so that the two agree.
    actAccept->SetCaption(ACaption);
    a_Accept->SetActionInfo(ACaption);
}

void TfrmBarManagerInputBase::AddDefaultEntityValueSetter(const TDefaultEntityValueSetter &ASetter)
{
    // Empty and already registered setters are ignored; the others run in the order they were
    // added.
    if (ASetter && !FDefaultEntityValueSetters.contains(ASetter))
        FDefaultEntityValueSetters.append(ASetter);
}

void TfrmBarManagerInputBase::RunDefaultEntityValueSetters()
{
    // A copy: a setter may register another one.
    const QList<TDefaultEntityValueSetter> setters = FDefaultEntityValueSetters;
    // A setter added during this loop first runs for the next new record.
    for (const TDefaultEntityValueSetter &setter : setters)
        setter();
}

TBarManagerInputFormDBCMT &TfrmBarManagerInputBase::CreateFormDBCMT()
{
    // The form owns the controller. A second call frees the first one, and references to it become
    // invalid.
    FFormDBCMT = std::make_unique<TBarManagerInputFormDBCMT>(this);
    return *FFormDBCMT;
}

void TfrmBarManagerInputBase::CreateInfoPanel(QFrame *AGroup)
{
    // Panel and builder list are created together, because UpdateInfoPanel tests only the panel
    // before it uses both.
    FInfoPanel = std::make_unique<TInfoPanel>(this, AGroup);
    FInfoPanelBuilders = std::make_unique<TInfoPanelBuilderList>();
}

void TfrmBarManagerInputBase::AddInfoPanelBuilder(
    TInfoPanelStateBuilder AInfoPanelStateBuilder, TInfoPanel::TInfoPanelBuilder AInfoPanelBuilder)
{
    // Before CreateInfoPanel there is no list, and the builder is dropped without a message.
    if (FInfoPanelBuilders)
        FInfoPanelBuilders->Add(std::move(AInfoPanelStateBuilder), std::move(AInfoPanelBuilder));
}

void TfrmBarManagerInputBase::SetInfoPanelGreetingText(const QString &AGreetingText)
{
    if (FInfoPanelBuilders)
        FInfoPanelBuilders->SetGreetingText(AGreetingText);
}

void TfrmBarManagerInputBase::UpdateInfoPanel()
{
    // With a record controller the panel text is the controller's job, and the builders below are
    // not used here.
    if (FFormDBCMT) {
        FFormDBCMT->UpdateInfoPanel(FInfoPanel.get());
        return;
    }
    if (!FInfoPanel || IsComponentDestroying(this))
        return;
    TFocusHandler focusHandler;
    QString validationError;
    Validate(focusHandler, validationError);
    // The state gathers what the text depends on: read-only, validation error, loaded, loading and
    // the builders' own state.
    TInfoPanelState state = TInfoPanelState::Create(
        IsFormReadOnly(), validationError, IsFormLoaded(), FInputControlManager->IsLoadingControls());
    const TInfoPanelState builders = FInfoPanelBuilders->GetInfoPanelState();
    if (!builders.IsClear())
        state.Add(builders.FStateString);
    // The error text is captured by value, so the builder keeps its own copy.
    FInfoPanel->BuildText(state, [this, validationError](TInfoPanel *APanel) {
        APanel->BeginUpdate();
        // The waiting text appears only before the form is loaded. If just the controls are
        // loading again, the panel keeps its present text.
        if (!IsFormLoaded() || FInputControlManager->IsLoadingControls()) {
            if (!IsFormLoaded()) {
                APanel->Clear(false);
                APanel->SetGlyphType(TInfoPanel::gtHourglass);
                APanel->AddText(QStringLiteral("Please wait while the ") + ObjectName(QStringLiteral("data"))
                    + QStringLiteral(" is loading..."));
            }
        } else {
            APanel->Clear(false);
            APanel->SetGlyphType(validationError.isEmpty() ? TInfoPanel::gtInfo : TInfoPanel::gtError);
            if (FInfoPanelBuilders->HasGreetingText())
                APanel->AddText(EnsureSentenceEnd(FInfoPanelBuilders->GetGreetingText()));
            // An error takes the place of the builders' text, while the greeting appears in both
            // cases.
            if (!validationError.isEmpty())
                APanel->AddText(validationError);
            else
                FInfoPanelBuilders->BuildInfoPanel(APanel);
        }
        APanel->EndUpdate();
    });
}

// ---- Access ---------------------------------------------------------------------------------------

qint64 TfrmBarManagerInputBase::EditedRecordID() const
{
    if (!FFormDBCMT)
        return 0;
    // The filter comes first, as it can hold the requested ID even when the record has not been
    // loaded.
    if (TBarMenuFilterView_ID *filter = FFormDBCMT->DBC_RecordFilterID())
        return filter->GetFilterValue();
    return FFormDBCMT->DBC_Record() ? FFormDBCMT->DBC_Record()->GetIdentityValue() : 0;
}

TDBC_Factory *TfrmBarManagerInputBase::EditedRecordFactory() const
{
    const TDBC_Record *record = FFormDBCMT ? FFormDBCMT->DBC_Record() : nullptr;
    // Gives null if the controller, the record or its parent is missing.
    return record && record->ParentDBC() ? record->ParentDBC()->DBC_Factory() : nullptr;
}

bool TfrmBarManagerInputBase::IsMdiChild() const
{
    // A QMdiArea wraps each window in a QMdiSubWindow, which becomes its parent widget.
    return qobject_cast<QMdiSubWindow *>(parentWidget()) != nullptr;
}

void TfrmBarManagerInputBase::CloseForm()
{
    // The frame is closed and takes the form with it.
    if (auto *subWindow = qobject_cast<QMdiSubWindow *>(parentWidget()))
        subWindow->close();
    else
        close();
}

// ---- One editor per record ---------------------------------------------------------------------------

void ActivateOpenWindow(QWidget *AForm)
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(AForm->parentWidget())) {
        // Activating alone would leave a minimized window minimized.
        if (frame->isMinimized())
            frame->showNormal();
        if (QMdiArea *area = frame->mdiArea())
            area->setActiveSubWindow(frame);
    } else {
        // Raising brings the window to the front, and activating asks for the keyboard focus; one
        // does not replace the other.
        AForm->raise();
        AForm->activateWindow();
    }
}

} // namespace bcv
