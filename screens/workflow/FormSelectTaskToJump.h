// The dialog that picks the step a project jumps to: the project's existing and planned tasks, the new
// task's owner, its place in the owner's queue, its deadline and its instructions. It writes nothing; the
// caller hands the answers to the jump command.
#pragma once

#include "foundation/core/DateTime.h"
#include "gui/grids/FormBarManagerInputBase.h"
#include "platform/richtext/ExtRichText.h"
#include "screens/workflow/WorkflowScreensContext.h"

#include <functional>

class QFrame;
class QLabel;
class QGroupBox;

namespace bcv {

class TButton;
class TComboBoxEdit;
class TInputControlGroup_TaskPriority;
class TInputControlGroup_User;
class TRichViewFrameView;
class TTextEdit;
class TfraRichTextEditor;
class TfraTasks_Project;

/// What the user chose.
struct TTaskToJump {
    qint64 TaskTemplateID = 0;
    qint64 TaskID = 0; ///< negative for a planned step
    qint64 TaskOwnerID = 0;
    qint64 TaskSeq = 0;
    TExtRichText TaskInstructions;
    TDateTime TaskDeadline = 0; ///< 0: no deadline
};

/// Main thread; the caller owns it (ShowFormSelectTaskToJump runs it).
class TfrmSelectTaskToJump : public TfrmBarManagerInputBase
{
    Q_OBJECT

public:
    TfrmSelectTaskToJump(const TWorkflowScreensContext &AContext, qint64 AProjectID, QWidget *AParent = nullptr);
    ~TfrmSelectTaskToJump() override;

    TfraTasks_Project *fraTasks() const { return FTasks; }
    TComboBoxEdit *cbxOwners() const { return FOwnerCombo; }
    TComboBoxEdit *cbxTaskPriority() const { return FPriorityCombo; }
    TTextEdit *edtTaskDeadline() const { return FDeadlineEdit; }
    TButton *btnTaskDeadline() const { return FDeadlineButton; }
    QGroupBox *grpTaskInstructions() const { return FInstructionsGroup; }
    TInputControlGroup_User *OwnerGroup() const { return vg_Owner; }
    TRichViewFrameView *InstructionsView() const { return v_fraTaskInstructions; }
    TDateTime ProjectDeadline() const { return FProjectDeadline; }
    const TTaskToJump &Choice() const { return FChoice; }

    /// The focused row of the task list (-1: none) becomes the choice.
    void RowFocused(int ARecordIndex);
    void btnTaskDeadlineClick();

    void ReadFromLinkedObjects(bool ATriggerEvents) override;
    void Validate(TFocusHandler &AFocusHandler, QString &AMessage) override;
    bool Save() override;
    bool IsNewEntity() override { return false; }
    bool UpdateAllControls() override;
    void SetActiveControl() override;

    /// Runs the dialog: through the test hook when one is set (it acts on the loaded form), else modally.
    TModalResult Run();
    using THook = std::function<void(TfrmSelectTaskToJump &AForm)>;
    /// Returns the previous hook.
    static THook SetHook(THook AHook);

private:
    void OwnerChanged();
    void ShowDeadline(TDateTime ADeadline);
    bool HasChoice() const { return FChoice.TaskTemplateID != 0 || FChoice.TaskID != 0; }

    TWorkflowScreensContext FContext;
    qint64 FProjectID;
    TDateTime FProjectDeadline = 0;
    TDateTime FShownDeadline = 0;
    TTaskToJump FChoice;
    QFrame *FInfoFrame;
    TfraTasks_Project *FTasks;
    TComboBoxEdit *FOwnerCombo;
    TComboBoxEdit *FPriorityCombo;
    QLabel *FPriorityLabel;
    TTextEdit *FDeadlineEdit;
    TButton *FDeadlineButton;
    QGroupBox *FInstructionsGroup;
    TfraRichTextEditor *FInstructions;
    TInputControlGroup_User *vg_Owner = nullptr;
    TInputControlGroup_TaskPriority *vg_cbxTaskPriority = nullptr;
    TRichViewFrameView *v_fraTaskInstructions = nullptr;
};

/// Shows the dialog for the project; true with AChoice filled on OK, false with AChoice untouched.
bool ShowFormSelectTaskToJump(const TWorkflowScreensContext &AContext, qint64 AProjectID, TTaskToJump &AChoice);

/// The window's standard behaviour (modal, status bar, 1200 × 850). Once at start-up.
void RegisterSelectTaskToJumpBehavior();

} // namespace bcv
