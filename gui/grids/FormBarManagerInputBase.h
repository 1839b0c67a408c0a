// The base of every window that edits one entity record through input controls: the Control bar with
// Accept, Save, Save And New and Save And Close, the save pipeline and its questions, the loading order
// of a new or an existing record, and the editor's information panel.
#pragma once

#include "gui/CountedFunction.h"
#include "gui/InfoPanel.h"
#include "gui/VdcActionDescription.h"
#include "gui/frmBarManagerModalBase.h"
#include "platform/widgets/ImageList.h"

#include <QApplication>
#include <QList>
#include <functional>
#include <memory>

class QFrame;

namespace bcv {

class TAction;
class TBar;
class TBarLargeButton;
class TBarManagerInputFormDBCMT;
class TDBC_Factory;
class TInputControlManager;
class TVdcActionView;

/// Main thread. A descendant builds its record and controls in its constructor after this one ran
/// (choose SetSaveMode or SetAcceptMode, fill ActionDescription, CreateInfoPanel, default-value setters,
/// then CreateFormDBCMT chained with SetRecord, Link and Subscribe), then the caller runs
/// InitializeForm and Load. The window is an MDI child when its parent is an MDI sub-window, else it
/// runs modally through ShowModal. Exceptions of Save, LoadInternal and the setters pass to the caller
/// of the command; every lock is released on the way.
class TfrmBarManagerInputBase : public TfrmBarManagerModalBase
{
    Q_OBJECT

public:
    /// Puts the focus on the control in error.
    using TFocusHandler = std::function<void()>;
    /// A procedure that gives a new record one of its default values.
    using TDefaultEntityValueSetter = TCountedFunction<void()>;

    explicit TfrmBarManagerInputBase(QWidget *AParent = nullptr);
    /// Stops the control builds, then frees the binding (which unsubscribes), the panel and the manager.
    ~TfrmBarManagerInputBase() override;

    // ---- The save pipeline ------------------------------------------------------------------------

    /// The base validates: the first error goes to the error box and the focus to the control in error.
    /// An override calls it first, stops when it answers false, and writes the record between
    /// BeginSaving and EndSaving, answering whether the write succeeded.
    virtual bool Save();
    /// Saves, then starts a fresh record with its default values; the form stays open.
    virtual bool SaveAndNew();
    /// Saves, then closes (an MDI child) or sets the modal result: OK when the form was modified
    /// before the save, Cancel when not.
    bool SaveAndClose();
    /// New or modified, valid, no control loading and the form ready.
    virtual bool CanSave();
    /// The first input error (empty when the input is valid) and how to focus its control.
    virtual void Validate(TFocusHandler &AFocusHandler, QString &AMessage);
    TSaveDialogMessage GetSaveDialogMessage() override;
    /// Asks, when modified or new, whether to save before an action; only asks.
    virtual bool CheckIfReadyToBeSaved(const QString &AButtonCaption, const QString &AButtonDescription);
    /// When modified: validates, asks to save before AActionName (a lower-case verb phrase) and saves.
    bool ConfirmSave(const QString &AActionName);

    // ---- Record and controls ----------------------------------------------------------------------

    virtual void ReadFromLinkedObjects(bool ATriggerEvents);
    /// An abort raised while the controls write only refreshes the commands; other exceptions pass on.
    virtual void WriteToLinkedObjects();
    /// The binding's answer; false without a binding.
    virtual bool IsNewEntity();
    bool IsExistingEntity() { return !IsNewEntity(); }
    virtual void ClearEntityData();
    /// True when loading has completed (always without a binding).
    virtual bool LoadEntityData();
    /// Runs after every completed load; the first load reports a record that did not arrive.
    virtual void FormLoaded(bool AFirstLoad);

    // ---- Life cycle (overrides) -------------------------------------------------------------------

    void LoadInternal() override;
    void EndLoadingForm() override;
    /// Asks before throwing away unsaved changes of a loaded, writable form.
    void Reload() override;
    /// Reloads without asking: the user has chosen to drop the edits.
    void ReloadDiscardingChanges();
    /// Modified, or the focused box of the form holds typed text not yet posted.
    bool HasUnsavedEdits() const;
    /// Clears the binding's outside-change mark, then the base's answer.
    bool SetFormModified(bool AIsFormModified) override;
    bool UpdateAllControls() override;

    // ---- Set-up -----------------------------------------------------------------------------------

    void HideAccept();
    void HideSave();
    void HideSaveAndNew();
    void HideSaveAndClose();
    /// Only Accept remains.
    void SetAcceptMode();
    /// Save, Save And New and Save And Close remain.
    void SetSaveMode();
    /// Renames Accept for good: its caption is rebuilt on every update of the controls, so a caption set on
    /// the action alone would fall back to "Accept".
    void SetAcceptCaption(const QString &ACaption);
    /// Appends unless the same handle is listed.
    void AddDefaultEntityValueSetter(const TDefaultEntityValueSetter &ASetter);
    void RunDefaultEntityValueSetters();
    /// Creates the binding (owned by the form) and returns it for chained set-up.
    TBarManagerInputFormDBCMT &CreateFormDBCMT();
    /// The panel fills AGroup, a frame the descendant placed above its controls.
    void CreateInfoPanel(QFrame *AGroup);
    /// Nothing without a panel.
    void AddInfoPanelBuilder(
        TInfoPanelStateBuilder AInfoPanelStateBuilder, TInfoPanel::TInfoPanelBuilder AInfoPanelBuilder);
    void SetInfoPanelGreetingText(const QString &AGreetingText);
    void UpdateInfoPanel();

    // ---- Access -----------------------------------------------------------------------------------

    TInputControlManager &InputControlManager() const { return *FInputControlManager; }
    TVdcActionDescription &ActionDescription() { return FActionDescription; }
    /// The object name for messages, or AGenericWord when the description carries a custom action name.
    QString ObjectName(const QString &AGenericWord) const { return FActionDescription.GetObjectName(AGenericWord); }
    TBarManagerInputFormDBCMT *FormDBCMT() const { return FFormDBCMT.get(); }
    /// The id of the record the form edits (its id filter view, else its record); 0 for a new record
    /// or without a binding.
    qint64 EditedRecordID() const;
    /// The workstation the edited record belongs to; none without a binding.
    TDBC_Factory *EditedRecordFactory() const;
    TInfoPanel *InfoPanel() const { return FInfoPanel.get(); }
    TInfoPanelBuilderList *InfoPanelBuilders() const { return FInfoPanelBuilders.get(); }
    TBar *ControlBar() const { return barControl; }
    TAction *AcceptAction() const { return actAccept; }
    TAction *SaveAction() const { return actSave; }
    TAction *SaveAndNewAction() const { return actSaveAndNew; }
    TAction *SaveAndCloseAction() const { return actSaveAndClose; }
    bool IsMdiChild() const;
    /// Closes the MDI sub-window or the window itself.
    void CloseForm();
    using TfrmBarManagerBase::IsClosing;

protected:
    /// The unsaved-changes question; refuses before InitializeForm and while a load or save runs.
    bool CloseQuery() override;
    /// CTRL+ENTER posts the edited value and saves and closes; CTRL+S posts it and saves where Save is
    /// shown and enabled; ESC closes or cancels.
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    void HideCommand(TVdcActionView *AView, TBarLargeButton *AButton);
    /// Clears the record and gives it its default values inside a loading bracket.
    void LoadNewEntity();
    /// Shows the validation error and focuses its control; true when the input is valid.
    bool CheckValidation();

    TBar *barControl;
    TBarLargeButton *barlbAccept;
    TBarLargeButton *barlbSave;
    TBarLargeButton *barlbSaveAndNew;
    TBarLargeButton *barlbSaveAndClose;
    TAction *actAccept;
    TAction *actSave;
    TAction *actSaveAndNew;
    TAction *actSaveAndClose;
    TVdcActionView *a_Accept = nullptr;
    TVdcActionView *a_Save = nullptr;
    TVdcActionView *a_SaveAndClose = nullptr;
    TVdcActionView *a_SaveAndNew = nullptr;
    std::unique_ptr<TInputControlManager> FInputControlManager;
    QList<TDefaultEntityValueSetter> FDefaultEntityValueSetters;
    std::unique_ptr<TBarManagerInputFormDBCMT> FFormDBCMT;
    std::unique_ptr<TInfoPanel> FInfoPanel;
    std::unique_ptr<TInfoPanelBuilderList> FInfoPanelBuilders;
    TVdcActionDescription FActionDescription;
};

/// Brings an open window to the front: its frame in the main window's area, or the window itself.
void ActivateOpenWindow(QWidget *AForm);

/// The open editor of class TForm on workstation AFactory whose record id (AIdOf) is AID, brought to the
/// front; none for id 0 or when no such editor is open. One record has one editor: the open routines
/// call it first.
template<class TForm, class TIdOf = qint64 (*)(const TForm &)>
TForm *FocusOpenEditor(
    TDBC_Factory *AFactory, qint64 AID, TIdOf AIdOf = [](const TForm &AForm) { return AForm.EditedRecordID(); })
{
    if (AID == 0)
        return nullptr;
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *form = qobject_cast<TForm *>(widget);
        if (form && !form->IsClosing() && form->EditedRecordFactory() == AFactory && AIdOf(*form) == AID) {
            ActivateOpenWindow(form);
            return form;
        }
    }
    return nullptr;
}

} // namespace bcv
