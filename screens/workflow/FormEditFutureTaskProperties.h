// The dialog that sets the two properties of a future task of a project's workflow that can be chosen in
// advance: the owner it will be assigned to and special instructions for it. It edits a copy of the
// values and hands them back; nothing is written to the database.
#pragma once

#include "datacache/ClassWF_TaskOwner.h"
#include "gui/grids/FormBarManagerInputBase.h"
#include "platform/richtext/ExtRichText.h"

#include <functional>

class QFrame;

namespace bcv {

class TComboBoxEdit;
class TComboBoxView_TaskOwner;
class TRichViewFrameView;
class TfraRichTextEditor;

/// Main thread; the caller owns it (EditFutureTaskProperties runs it).
class TfrmEditFutureTaskProperties : public TfrmBarManagerInputBase
{
    Q_OBJECT

public:
    explicit TfrmEditFutureTaskProperties(QWidget *AParent = nullptr);

    TComboBoxEdit *cbxTaskOwner() const { return FOwnerCombo; }
    TfraRichTextEditor *fraInstructions() const { return FInstructions; }
    TComboBoxView_TaskOwner *OwnerView() const { return v_cbxTaskOwner; }
    TRichViewFrameView *InstructionsView() const { return v_fraInstructions; }

    const TWF_TaskOwner &TaskOwner() const { return FTaskOwner; }
    void SetTaskOwner(const TWF_TaskOwner &AOwner) { FTaskOwner = AOwner; }
    const TExtRichText &TaskInstructions() const { return FTaskInstructions; }
    void SetTaskInstructions(const TExtRichText &AValue) { FTaskInstructions = AValue; }
    void SetInfoPanelText(const QString &AText);
    bool IsFutureTaskChanged() const { return FIsFutureTaskChanged; }

    void ReadFromLinkedObjects(bool ATriggerEvents) override;
    void WriteToLinkedObjects() override;
    /// "Please select default task owner." without an owner.
    void Validate(TFocusHandler &AFocusHandler, QString &AMessage) override;
    /// Validates, then copies the inputs into the form's values.
    bool Save() override;
    void ClearEntityData() override;
    bool IsNewEntity() override { return false; }
    using TfrmBarManagerInputBase::SetFormModified;
    bool SetFormModified(bool AIsFormModified) override;
    void SetActiveControl() override;

    /// Runs the dialog: through the test hook when one is set (it acts on the loaded form), else modally.
    TModalResult Run();
    using THook = std::function<void(TfrmEditFutureTaskProperties &AForm)>;
    /// Returns the previous hook.
    static THook SetHook(THook AHook);

private:
    TComboBoxEdit *FOwnerCombo;
    TfraRichTextEditor *FInstructions;
    QFrame *FInfoFrame;
    TComboBoxView_TaskOwner *v_cbxTaskOwner = nullptr;
    TRichViewFrameView *v_fraInstructions = nullptr;
    TWF_TaskOwner FTaskOwner {TWF_TaskOwnerType(255), 0};
    TExtRichText FTaskInstructions;
    QString FInfoPanelText;
    bool FIsFutureTaskChanged = false;
};

/// Shows the dialog over copies of AInstructions and AOwner (the owner combo enabled only when
/// AOwnerEditable, the instructions read-only unless AInstructionsEditable, AInfoText in the panel as a
/// sentence). True, with both written back, only when the user accepted a change.
bool EditFutureTaskProperties(bool AOwnerEditable, bool AInstructionsEditable, const QString &AInfoText,
    TExtRichText &AInstructions, TWF_TaskOwner &AOwner);

/// The window's standard behaviour (control bar, standard size). Once at start-up.
void RegisterEditFutureTaskPropertiesBehavior();

} // namespace bcv
