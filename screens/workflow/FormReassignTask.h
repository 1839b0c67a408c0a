// The dialog that asks who takes over one or more tasks: the new owner, the tasks' place in the new
// owner's queue and a reassignment note. It writes nothing; the caller reassigns.
#pragma once

#include "gui/grids/FormBarManagerInputBase.h"
#include "platform/richtext/ExtRichText.h"

#include <functional>

class QFrame;
class QLabel;

namespace bcv {

class TComboBoxEdit;
class TInputControlGroup_TaskPriority;
class TListBox;
class TListBoxView_User;
class TfraRichTextEditor;

/// Main thread; the caller owns it (ShowFormReassignTask runs it).
class TfrmReassignTask : public TfrmBarManagerInputBase
{
    Q_OBJECT

public:
    /// AOldTaskOwnerID is left out of the users (-1: nobody).
    TfrmReassignTask(const QString &AForObject, int ATaskCount, qint64 AOldTaskOwnerID, QWidget *AParent = nullptr);
    ~TfrmReassignTask() override;

    TListBox *lbUsers() const { return FUsers; }
    TComboBoxEdit *cbxTaskPriority() const { return FPriorityCombo; }
    TfraRichTextEditor *fraReassignmentNote() const { return FNote; }
    TListBoxView_User *UsersView() const { return v_lbUsers; }
    TInputControlGroup_TaskPriority *PriorityGroup() const { return vg_cbxTaskPriority; }

    qint64 NewOwnerID() const { return FNewOwnerID; }
    qint64 TaskPriority() const { return FTaskPriority; }
    const TExtRichText &Note() const { return FNoteText; }

    void Validate(TFocusHandler &AFocusHandler, QString &AMessage) override;
    bool Save() override;
    bool IsNewEntity() override { return true; }
    bool UpdateAllControls() override;
    void SetActiveControl() override;
    TSaveDialogMessage GetSaveDialogMessage() override;

    /// Runs the dialog: through the test hook when one is set (it acts on the loaded form), else modally.
    TModalResult Run();
    using THook = std::function<void(TfrmReassignTask &AForm)>;
    /// Returns the previous hook.
    static THook SetHook(THook AHook);

private:
    QString FWorkObject;
    QString FForObject;
    qint64 FNewOwnerID = 0;
    qint64 FTaskPriority = 0;
    TExtRichText FNoteText;
    QFrame *FInfoFrame;
    TListBox *FUsers;
    TComboBoxEdit *FPriorityCombo;
    QLabel *FPriorityLabel;
    TfraRichTextEditor *FNote;
    TListBoxView_User *v_lbUsers = nullptr;
    TInputControlGroup_TaskPriority *vg_cbxTaskPriority = nullptr;
};

/// Asks for the new owner of ATaskCount tasks described by AForObject. True with the new owner, the
/// queue value and the note (blank when none was typed); false with the note blank and the others kept.
bool ShowFormReassignTask(const QString &AForObject, int ATaskCount, qint64 &ANewTaskOwnerID, qint64 AOldTaskOwnerID,
    qint64 &ATaskPriority, TExtRichText &ANote);

/// The window's standard behaviour. Once at start-up.
void RegisterReassignTaskBehavior();

} // namespace bcv
