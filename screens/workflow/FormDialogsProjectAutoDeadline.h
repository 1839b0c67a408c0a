// The dialog that changes the automatic deadline of a new project for its recurrence type. It edits a
// copy of the value and hands it back; nothing is written to the database.
#pragma once

#include "gui/grids/FormBarManagerInputBase.h"
#include "records/workflow/ClassWF_ProjectRecurrency.h"

#include <functional>

class QFrame;

namespace bcv {

class TInputControlGroup_ProjectAutoDeadline;

/// Main thread; the caller owns it (EditProjectAutoDeadline runs it).
class TfrmDialogProjectAutoDeadline : public TfrmBarManagerInputBase
{
    Q_OBJECT

public:
    explicit TfrmDialogProjectAutoDeadline(QWidget *AParent = nullptr);

    void SetProjectContext(const QString &AProjectContext) { FProjectContext = AProjectContext; }
    void SetRecurrencyType(TWF_ProjectRecurrencyType ARecurrencyType) { FRecurrencyType = ARecurrencyType; }
    void SetAutoDeadline(const TWF_ProjectDeadline &ADeadline) { FAutoDeadline = ADeadline; }
    const TWF_ProjectDeadline &AutoDeadline() const { return FAutoDeadline; }
    TInputControlGroup_ProjectAutoDeadline *DeadlineGroup() const { return vg_AutoDeadline; }
    /// The sentence of the info panel.
    QString InfoText();

    void ReadFromLinkedObjects(bool ATriggerEvents) override;
    /// Copies the group's value out; the group is not validated here (the editors do that).
    bool Save() override;
    TSaveDialogMessage GetSaveDialogMessage() override;
    bool IsNewEntity() override { return false; }
    bool UpdateAllControls() override;

    /// Runs the dialog: through the test hook when one is set (it acts on the loaded form), else modally.
    TModalResult Run();
    using THook = std::function<void(TfrmDialogProjectAutoDeadline &AForm)>;
    /// Returns the previous hook.
    static THook SetHook(THook AHook);

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    QString FProjectContext;
    TWF_ProjectRecurrencyType FRecurrencyType = prtNonRecurrent;
    TWF_ProjectDeadline FAutoDeadline;
    QFrame *FInfoFrame;
    TInputControlGroup_ProjectAutoDeadline *vg_AutoDeadline = nullptr;
};

/// Shows the dialog for the project described by AProjectContext on a copy of ADeadline. True, with the
/// value written back, only when the user accepted a change.
bool EditProjectAutoDeadline(
    const QString &AProjectContext, TWF_ProjectRecurrencyType ARecurrencyType, TWF_ProjectDeadline &ADeadline);

/// The window's standard behaviour. Once at start-up.
void RegisterProjectAutoDeadlineBehavior();

} // namespace bcv
