// The dialog that chooses where the later instances of a new recurrent project take their owners and
// instructions from. It edits a copy of the rule and hands it back; nothing is written to the database.
#pragma once

#include "gui/grids/FormBarManagerInputBase.h"

#include <functional>

class QLabel;

namespace bcv {

class TInputControlGroup_RecurrencyCopyRules;

/// Main thread; the caller owns it (EditProjectRecurrencyCopyRules runs it).
class TfrmDialogProjectRecurrencyCopyRules : public TfrmBarManagerInputBase
{
    Q_OBJECT

public:
    explicit TfrmDialogProjectRecurrencyCopyRules(QWidget *AParent = nullptr);

    void SetProjectContext(const QString &AProjectContext) { FProjectContext = AProjectContext; }
    void SetRecurrencyCopyRules(quint8 ARules) { FRecurrencyCopyRules = ARules; }
    quint8 RecurrencyCopyRules() const { return FRecurrencyCopyRules; }
    TInputControlGroup_RecurrencyCopyRules *RulesGroup() const { return vg_RecurrencyCopyRules; }
    QLabel *liDescription() const { return FDescription; }

    void ReadFromLinkedObjects(bool ATriggerEvents) override;
    /// Copies the chosen rule out.
    bool Save() override;
    TSaveDialogMessage GetSaveDialogMessage() override;
    bool IsNewEntity() override { return false; }

    /// Runs the dialog: through the test hook when one is set (it acts on the loaded form), else modally.
    TModalResult Run();
    using THook = std::function<void(TfrmDialogProjectRecurrencyCopyRules &AForm)>;
    /// Returns the previous hook.
    static THook SetHook(THook AHook);

private:
    QString FProjectContext;
    quint8 FRecurrencyCopyRules = 255;
    QLabel *FDescription;
    TInputControlGroup_RecurrencyCopyRules *vg_RecurrencyCopyRules = nullptr;
};

/// Shows the dialog for the project described by AProjectContext ("the new project ...") on a copy of
/// ARules. True, with the chosen rule written back, only when the user accepted a change.
bool EditProjectRecurrencyCopyRules(const QString &AProjectContext, quint8 &ARules);

/// The window's standard behaviour (500 × 310). Once at start-up.
void RegisterProjectRecurrencyCopyRulesBehavior();

} // namespace bcv
