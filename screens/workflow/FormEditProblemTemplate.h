// The editor of one problem template: its name, category, scope and default solution.
#pragma once

#include "gui/grids/FormBarManagerInputBase.h"

#include <memory>

class QGroupBox;
class QLabel;
class QTabWidget;
class QTreeWidget;

namespace bcv {

class TBarMenuFilterManager;
class TBarMenuFilterView_ProblemTemplateID;
class TComboBoxEdit;
class TComboBoxView_ProblemCategory;
class TDBC_ProblemTemplateRecord;
class TDBC_Record;
class TGridViewFrameManager;
class TInputControlGroup_RadioButtons;
class TRadioButton;
class TRadioButtonView;
class TRichViewFrameView;
class TTextEdit;
class TTextEditView;
class TfraRichTextEditor;
class TfraUserActions;

/// Main thread. Created with the template's ID (0: a new template), then InitializeForm and Load; the
/// show routines below do that. Writes through the template record's operations with the GUI session's
/// guard (ProblemScreensContext) and the window as broadcaster.
class TfrmEditProblemTemplate : public TfrmBarManagerInputBase
{
    Q_OBJECT

public:
    explicit TfrmEditProblemTemplate(qint64 AProblemTemplateID, QWidget *AParent = nullptr);
    ~TfrmEditProblemTemplate() override;

    void SetActiveControl() override;
    bool UpdateAllControls() override;
    /// The name, then the category, then the instructions.
    void Validate(TFocusHandler &AFocusHandler, QString &AMessage) override;
    bool Save() override;
    void FormLoaded(bool AFirstLoad) override;

    TDBC_ProblemTemplateRecord *ProblemTemplateRecord() const;
    TTextEdit *NameEdit() const { return edtDetailProblemTemplateName; }
    TComboBoxEdit *CategoryComboBox() const { return cbxDetailProblemCategory; }
    TComboBoxView_ProblemCategory *CategoryView() const { return v_cbxDetailProblemCategory; }
    TRadioButton *CustomerScopeButton() const { return rbDetailProblemScopeCustomer; }
    TRadioButton *StaffScopeButton() const { return rbDetailProblemScopeStaff; }
    TRichViewFrameView *InstructionsView() const { return v_fraDetailInstructions; }
    TfraUserActions *HistoryFrame() const { return fraHistory; }
    QLabel *InstructionsCaption() const { return liDetailInstructions; }

private:
    std::unique_ptr<TDBC_Record> FProblemTemplateRecord;
    std::unique_ptr<TBarMenuFilterManager> FBarFilterManager;
    std::unique_ptr<TGridViewFrameManager> FGridViewFrameManager;
    TBarMenuFilterView_ProblemTemplateID *f_ProblemTemplateID = nullptr;

    QTreeWidget *tvTabs = nullptr;
    QTabWidget *pcBase = nullptr;
    QWidget *tsDetail = nullptr;
    TfraUserActions *fraHistory = nullptr;
    QFrame *lgDetailDescription = nullptr;
    TTextEdit *edtDetailProblemTemplateName = nullptr;
    TComboBoxEdit *cbxDetailProblemCategory = nullptr;
    QGroupBox *grpDetailProblemScope = nullptr;
    TRadioButton *rbDetailProblemScopeCustomer = nullptr;
    TRadioButton *rbDetailProblemScopeStaff = nullptr;
    QLabel *liDetailInstructions = nullptr;
    TfraRichTextEditor *fraDetailInstructions = nullptr;

    TTextEditView *v_edtDetailProblemTemplateName = nullptr;
    TComboBoxView_ProblemCategory *v_cbxDetailProblemCategory = nullptr;
    TRadioButtonView *v_rbDetailProblemScopeCustomer = nullptr;
    TRadioButtonView *v_rbDetailProblemScopeStaff = nullptr;
    TInputControlGroup_RadioButtons *vgrb_DetailProblemScope = nullptr;
    TRichViewFrameView *v_fraDetailInstructions = nullptr;
};

/// Open the editor for a new or an existing template; the window frees itself when closed.
TfrmEditProblemTemplate *ShowFormCreateProblemTemplate();
TfrmEditProblemTemplate *ShowFormEditProblemTemplate(qint64 AProblemTemplateID);
/// Size 1000 × 750 scaled; the instructions editor at least 300 × 250. Once, at start-up.
void RegisterEditProblemTemplateBehavior();

} // namespace bcv
