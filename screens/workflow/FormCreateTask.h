// The window in which staff create a custom task (no task template) for no client, one or several,
// optionally inside a project and optionally made from a stored e-mail: the owner, office, deadline,
// priority among the owner's open tasks and the instructions. Each creation runs on the tasks pool and
// reaches the grids through the change log.
#pragma once

#include "foundation/core/DateTime.h"
#include "gui/grids/FormBarManagerInputBase.h"
#include "platform/richtext/ExtRichText.h"
#include "screens/workflow/WorkflowScreensContext.h"

#include <QList>

class QFrame;
class QLabel;

namespace bcv {

class TButton;
class TComboBoxEdit;
class TComboBoxView_Office;
class TExtLookupComboBoxView_Customer;
class TInputControlGroup_TaskPriority;
class TInputControlGroup_User;
class TRichViewFrameView;
class TTextEdit;
class TfraRichTextEditor;

/// Main thread; a child window of the main window (ShowFormCreateTask), or owned by its caller.
class TfrmCreateTask : public TfrmBarManagerInputBase
{
    Q_OBJECT

public:
    TfrmCreateTask(const TWorkflowScreensContext &AContext, QWidget *AParent = nullptr);
    ~TfrmCreateTask() override;

    /// The caller's values, before the window loads.
    void SetProject(qint64 AProjectID, qint64 AProjectTemplateID, qint64 AProjectOfficeID);
    void SetEmailID(qint64 AEmailID) { FEmailID = AEmailID; }
    /// The clients to preset: the first is shown in the client list; several create one task each.
    void SetCustomerIDs(const QList<qint64> &ACustomerIDs);
    /// The chosen clients (none: one task without client).
    QList<qint64> CustomerIDs();

    TComboBoxEdit *cbxCustomer() const { return FCustomerCombo; }
    TComboBoxEdit *cbxOffice() const { return FOfficeCombo; }
    TComboBoxEdit *cbxOwner() const { return FOwnerCombo; }
    TComboBoxEdit *cbxTaskPriority() const { return FPriorityCombo; }
    QLabel *lblTaskPriority() const { return FPriorityLabel; }
    TTextEdit *edtDeadline() const { return FDeadlineEdit; }
    TButton *btnSelectDeadline() const { return FSelectDeadlineButton; }
    TfraRichTextEditor *fraRichViewEditorInstructions() const { return FInstructions; }
    TInputControlGroup_User *OwnerGroup() const { return vg_TaskOwner; }
    TInputControlGroup_TaskPriority *PriorityGroup() const { return vg_cbxTaskPriority; }
    TRichViewFrameView *InstructionsView() const { return v_Instructions; }
    TDateTime ProjectDueBy() const { return FProjectDueBy; }
    TDateTime TaskDueBy() const { return FTaskDueBy; }
    /// The deadline as the deadline button sets it: the text follows and the form is modified.
    void SetTaskDueBy(TDateTime ADeadline);

    void btnSelectDeadlineClick();

    void ReadFromLinkedObjects(bool ATriggerEvents) override;
    /// The first input error: instructions, owner, the project's deadline, one e-mail for several clients.
    void Validate(TFocusHandler &AFocusHandler, QString &AMessage) override;
    /// Validates, copies the inputs and creates one task per chosen client under one workflow lock.
    bool Save() override;
    TSaveDialogMessage GetSaveDialogMessage() override;
    bool IsNewEntity() override { return true; }
    void SetActiveControl() override;
    bool UpdateAllControls() override;

private:
    void OwnerChanged();
    void ShowDeadline();

    TWorkflowScreensContext FContext;
    qint64 FProjectID = 0;
    qint64 FProjectTemplateID = 0;
    qint64 FProjectOfficeID = 0;
    qint64 FEmailID = 0;
    TDateTime FProjectDueBy = 0;
    TDateTime FTaskDueBy = 0;
    QList<qint64> FCustomerIDs;
    qint64 FSafeTaskOwnerID = 0;
    qint64 FSafeTaskOfficeID = 0;
    qint32 FSafeTaskPriority = 0;
    TExtRichText FSafeTaskInfo;

    QFrame *FInfoFrame;
    TComboBoxEdit *FCustomerCombo;
    TComboBoxEdit *FOfficeCombo;
    TComboBoxEdit *FOwnerCombo;
    TButton *FSelectOwnerButton;
    TTextEdit *FDeadlineEdit;
    TButton *FSelectDeadlineButton;
    TComboBoxEdit *FPriorityCombo;
    QLabel *FPriorityLabel;
    TfraRichTextEditor *FInstructions;
    TExtLookupComboBoxView_Customer *v_Customer = nullptr;
    TInputControlGroup_User *vg_TaskOwner = nullptr;
    TInputControlGroup_TaskPriority *vg_cbxTaskPriority = nullptr;
    TComboBoxView_Office *v_cbxOffice = nullptr;
    TRichViewFrameView *v_Instructions = nullptr;
};

/// Opens the window for a project (0: none) and a client (0: none) as a child of the main window; the
/// project owner is not used. Nothing without a connected workstation.
void ShowFormCreateTask(const TWorkflowScreensContext &AContext, qint64 AProjectID, qint64 AProjectTemplateID,
    qint64 ACustomerID, qint64 AProjectOwnerID, qint64 AOfficeID);
/// The same without project, for the stored e-mail AEmailID.
void ShowFormCreateTaskForEmail(const TWorkflowScreensContext &AContext, qint64 ACustomerID, qint64 AProjectOwnerID,
    qint64 AOfficeID, qint64 AEmailID);

/// The window's standard behaviour (1000 × 750). Once at start-up.
void RegisterCreateTaskBehavior();

} // namespace bcv
