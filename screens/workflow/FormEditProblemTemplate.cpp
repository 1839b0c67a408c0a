/*
 * Builds the editor window for one problem template and ties its controls to a database record.
 * The constructor creates the record first, then the controls, then views whose getters and
 * setters reach that record through a captured pointer, so screen and record share one state.
 * Validate reads the views, Save creates or updates through the record, and FormLoaded and
 * UpdateAllControls derive the captions from it. The show functions at the end run the required
 * sequence of construction, InitializeForm, Load and display, and an existing template is first
 * looked up among the open editors.
 */
#include "screens/workflow/FormEditProblemTemplate.h"

#include "datacache/DBC_Factory.h"
#include "foundation/text/TextRoutines.h"
#include "gui/BarMenuFilterManager.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/RadioButtonView.h"
#include "gui/UnitDataModule.h"
#include "gui/VdcMainForm.h"
#include "gui/grids/ClassBarManagerInputFormDBCMT.h"
#include "gui/grids/ClassBarMenuFilterViewCounterHelpers.h"
#include "gui/grids/ClassGridViewFrameManager.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "gui/inputs/RichViewFrameView.h"
#include "gui/inputs/TextEditView.h"
#include "platform/widgets/Hourglass.h"
#include "platform/widgets/InputEditors.h"
#include "platform/widgets/RadioButton.h"
#include "records/problems/ClassDBC_ProblemTemplates.h"
#include "screens/workflow/ClassVDC_ProblemCategory.h"
#include "screens/workflow/ProblemScreensContext.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bcv {

namespace {

constexpr int kHelpContext = 603;
constexpr int kCreateAlertIcon = 409;
constexpr int kCreateIcon = 508;
constexpr int kEditIcon = 510;

} // namespace

TfrmEditProblemTemplate::TfrmEditProblemTemplate(qint64 AProblemTemplateID, QWidget *AParent)
    : TfrmBarManagerInputBase(AParent)
{
    // 1. Layout path, save mode, help, the record and the managers.
    setObjectName(QStringLiteral("frmEditProblemTemplate"));
    FLayoutBarManagerPath = QStringLiteral("TfrmEditProblemTemplate.BarManager");
    SetSaveMode();
    SetHelpContext(kHelpContext);
    // The record must exist before the views are linked, because their lambdas keep a raw pointer
    // to it. The member owns it, so replacing the record later would leave those lambdas pointing
    // at freed memory.
    FProblemTemplateRecord = ProblemScreensFactory().GetDBC<TDBC_ProblemTemplates>()->CreateDatabaseRecord();
    FBarFilterManager = std::make_unique<TBarMenuFilterManager>(Synchronizer());
    // Both callbacks capture this window, which is why the destructor waits for the filter
    // manager's work before the members go away.
    FBarFilterManager->SetOwnerUAC([this] { FireUpdateAllControls(); });
    FBarFilterManager->SetOwnerReady([this] { return IsFormReady(); });

    // Fills tvTabs and pcBase, which are null until now. The Detail tab, the frame manager and the
    // history tab below all need them.
    CreateProblemEditorTabs(ContentPanel(), tvTabs, pcBase);
    tsDetail = new QWidget();
    tsDetail->setObjectName(QStringLiteral("tsDetail"));
    auto *detail = new QVBoxLayout(tsDetail);
    // Stays an empty frame at the top of the tab until CreateInfoPanel takes it near the end of
    // the constructor.
    lgDetailDescription = new QFrame(tsDetail);
    detail->addWidget(lgDetailDescription);
    auto *fields = new QFormLayout();
    detail->addLayout(fields);
    edtDetailProblemTemplateName = new TTextEdit(tsDetail);
    edtDetailProblemTemplateName->setObjectName(QStringLiteral("edtDetailProblemTemplateName"));
    fields->addRow(QStringLiteral("Problem template name:"), edtDetailProblemTemplateName);
    cbxDetailProblemCategory = new TComboBoxEdit(tsDetail);
    cbxDetailProblemCategory->setObjectName(QStringLiteral("cbxDetailProblemCategory"));
    fields->addRow(QStringLiteral("Problem category:"), cbxDetailProblemCategory);
    grpDetailProblemScope = new QGroupBox(QStringLiteral("Problem Scope"), tsDetail);
    auto *scope = new QVBoxLayout(grpDetailProblemScope);
    rbDetailProblemScopeCustomer = new TRadioButton(QStringLiteral("Client-related"), grpDetailProblemScope);
    rbDetailProblemScopeCustomer->setObjectName(QStringLiteral("rbDetailProblemScopeCustomer"));
    rbDetailProblemScopeStaff = new TRadioButton(QStringLiteral("Staff-related"), grpDetailProblemScope);
    rbDetailProblemScopeStaff->setObjectName(QStringLiteral("rbDetailProblemScopeStaff"));
    scope->addWidget(rbDetailProblemScopeCustomer);
    scope->addWidget(rbDetailProblemScopeStaff);
    detail->addWidget(grpDetailProblemScope);
    liDetailInstructions = new QLabel(QStringLiteral("Instructions:"), tsDetail);
    liDetailInstructions->setObjectName(QStringLiteral("liDetailInstructions"));
    detail->addWidget(liDetailInstructions);
    fraDetailInstructions = new TfraRichTextEditor(tsDetail);
    fraDetailInstructions->setObjectName(QStringLiteral("fraDetailInstructions"));
    // The stretch factor of 1 gives spare height to the editor, while the fields above it keep
    // their natural size.
    detail->addWidget(fraDetailInstructions, 1);
    pcBase->addTab(tsDetail, QStringLiteral("Detail"));

    // Takes the tab control, the Detail page and the tree as they are now, so it can be created
    // only after the page has been added.
    FGridViewFrameManager
        = std::make_unique<TGridViewFrameManager>(this, Synchronizer(), pcBase, pcBase, tsDetail, BarManager(), tvTabs);
    FGridViewFrameManager->SetFrameOwnerReady([this] { return IsFormReady(); });
    FGridViewFrameManager->SetFrameOwnerUAC([this] { FireUpdateAllControls(); });
    f_ProblemTemplateID = TBarMenuFilterView_ProblemTemplateID::AddHidden(FBarFilterManager.get());
    // The template's ID travels as the value of a hidden filter. The same filter is then the frame
    // manager's entity filter, the key of the history tab and the ID in the record binding, so
    // these agree on which template is shown.
    f_ProblemTemplateID->SetFilterValue(AProblemTemplateID, TBarMenuFilterView::fceNo);
    FGridViewFrameManager->SetEntityFilter(f_ProblemTemplateID);

    // 2. The bound controls.
    TDBC_ProblemTemplateRecord *record = ProblemTemplateRecord();
    v_edtDetailProblemTemplateName = TTextEditView::Link(
        this, &InputControlManager(), edtDetailProblemTemplateName, true,
        [record] { return record->GetProblemTemplateName(); },
        [record](const QString &AName) { record->SetProblemTemplateName(AName); });
    v_cbxDetailProblemCategory = TInputControlData_ProblemCategory::Link(
        this, &InputControlManager(), cbxDetailProblemCategory, QString(), ctSelectControl);
    // The first Link ties the view to the combo box, this one to the record's category ID. An ID
    // of 0 counts as no choice in Validate.
    v_cbxDetailProblemCategory->Link([record] { return record->GetProblemCategoryID(); },
        [record](qint64 AID) { record->SetProblemCategoryID(AID); });
    v_cbxDetailProblemCategory->Build();
    v_rbDetailProblemScopeCustomer = TRadioButtonView::Link(
        this, &InputControlManager(), rbDetailProblemScopeCustomer, grpDetailProblemScope,
        [record] { return !record->GetIsInternal(); },
        [record](bool AChecked) {
            // Only the button being switched on writes the scope. On a change from client to
            // staff, this setter gets false and does nothing, while the staff setter gets true and
            // stores IsInternal = true, so the order in which the two run doesn't matter.
            if (AChecked)
                record->SetIsInternal(false);
        });
    v_rbDetailProblemScopeStaff = TRadioButtonView::Link(
        this, &InputControlManager(), rbDetailProblemScopeStaff, grpDetailProblemScope,
        [record] { return record->GetIsInternal(); },
        [record](bool AChecked) {
            if (AChecked)
                record->SetIsInternal(true);
        });
    vgrb_DetailProblemScope
        = TInputControlGroup_RadioButtons::Create(this, &InputControlManager(), grpDetailProblemScope);
    // The two views represent a single flag with opposite getters, so for any record exactly one
    // of them reports true.
    vgrb_DetailProblemScope->Link(v_rbDetailProblemScopeCustomer);
    vgrb_DetailProblemScope->Link(v_rbDetailProblemScopeStaff);
    v_fraDetailInstructions = TRichViewFrameView::Link(
        this, &InputControlManager(), fraDetailInstructions->Editor(),
        [record] { return record->GetProblemSolution(); },
        [record](const TExtRichText &ASolution) { record->SetProblemSolution(ASolution); });
    v_fraDetailInstructions->SetContentName(QStringLiteral("Default problem template instructions"));
    FGridViewFrameManager->Add(tsDetail).SetAlwaysVisible();
    fraHistory
        = AddProblemEditorHistoryTab(*this, *FGridViewFrameManager, pcBase, f_ProblemTemplateID, taeProblemTemplate,
            TBarMenuFilterView_ProblemTemplateIDCounterHelper::AddUserActionCounter(f_ProblemTemplateID),
            QStringLiteral("TfrmEditProblemTemplate.fraHistory"));

    // 5. Messages, the panel and the record binding.
    ActionDescription().Init(QStringLiteral("update"), QStringLiteral("updated"), QStringLiteral("problem templates"),
        QStringLiteral("problem template"));
    CreateInfoPanel(lgDetailDescription);
    // The description is a callback, so its text is taken from the record when it is asked for and
    // not fixed here. The subscription made at the end of this chain is ended in the destructor.
    CreateFormDBCMT()
        .SetCreateAlertIconIndex(kCreateAlertIcon)
        .SetRecord(
            record,
            [record](bool APartOfSentence, bool AShowDeleted) {
                return record->GetProblemTemplateDescription(APartOfSentence, AShowDeleted);
            },
            f_ProblemTemplateID)
        .Subscribe();
    // Comes last so that the name, category, scope and instruction views are already linked when
    // the controls are built.
    InputControlManager().BuildControls();
}

TfrmEditProblemTemplate::~TfrmEditProblemTemplate()
{
    // A visible window's closing would post the editor's pending edit to a view already freed by then.
    delete fraDetailInstructions;
    // Deleting a child widget also removes it from its Qt parent, so tsDetail won't delete it a
    // second time. Clearing the pointer keeps this member from dangling during the rest of the
    // teardown.
    fraDetailInstructions = nullptr;
    // Has to happen while the record is still alive, since the binding's description callback uses
    // it. The members are destroyed after this body in reverse order of declaration: frame
    // manager, filter manager, then the record.
    FormDBCMT()->Unsubscribe();
    FBarFilterManager->AbortAndWaitForControls();
}

TDBC_ProblemTemplateRecord *TfrmEditProblemTemplate::ProblemTemplateRecord() const
{
    // The cast is unchecked. It holds because the constructor fills this member from the
    // TDBC_ProblemTemplates cache and nothing here replaces it.
    return static_cast<TDBC_ProblemTemplateRecord *>(FProblemTemplateRecord.get());
}

void TfrmEditProblemTemplate::SetActiveControl()
{
    // Focus is placed once per window, so a later call doesn't pull the cursor out of the field
    // the user is working in.
    if (FIsActiveControlSet)
        return;
    FIsActiveControlSet = true;
    edtDetailProblemTemplateName->setFocus();
}

bool TfrmEditProblemTemplate::UpdateAllControls()
{
    if (!TfrmBarManagerInputBase::UpdateAllControls())
        return false;
    // An update can be requested while the constructor is still running. Until the frame manager
    // exists there is nothing further to refresh.
    if (!FGridViewFrameManager)
        return true;
    FGridViewFrameManager->UpdateAllControls();
    // The caption depends on the scope held in the record, not on the radio buttons, so a scope
    // change shows here once its setter has run.
    liDetailInstructions->setText(ProblemInstructionsCaption(ProblemTemplateRecord()->GetIsInternal()));
    return true;
}

void TfrmEditProblemTemplate::Validate(TFocusHandler &AFocusHandler, QString &AMessage)
{
    // A message from the base class wins. Otherwise the checks below stop at the first failure, so
    // the user sees one problem at a time.
    TfrmBarManagerInputBase::Validate(AFocusHandler, AMessage);
    if (!AMessage.isEmpty())
        return;
    // Trimming makes a name of spaces alone count as empty. The value comes from the view, so the
    // check covers what is on screen.
    if (v_edtDetailProblemTemplateName->GetTextEditValue().trimmed().isEmpty()) {
        AMessage = QStringLiteral("Please enter the name of the problem template.");
        // The focus change is handed back as a callback and isn't made here, so the caller can run
        // it after showing the message.
        AFocusHandler = [this] { edtDetailProblemTemplateName->setFocus(); };
    } else if (v_cbxDetailProblemCategory->GetID() == 0) {
        AMessage = QStringLiteral("Please select problem category.");
        AFocusHandler = [this] { cbxDetailProblemCategory->setFocus(); };
    } else if (v_fraDetailInstructions->IsEmpty()) {
        AMessage = QStringLiteral("Please enter a problem solution.");
        AFocusHandler = [this] { fraDetailInstructions->Editor()->setFocus(); };
    }
}

bool TfrmEditProblemTemplate::Save()
{
    if (!TfrmBarManagerInputBase::Save())
        return false;
    // The write is passed as a lambda, which lets the shared helper run it inside its own
    // handling. IsNewEntity is evaluated when the lambda runs and selects between creating and
    // updating.
    SaveProblemEditor(*this, [this] {
        if (IsNewEntity())
            ProblemTemplateRecord()->CreateNewProblemTemplate(ProblemWriteFrame(this, false));
        else
            ProblemTemplateRecord()->UpdateProblemTemplate(ProblemWriteFrame(this, false));
    });
    return true;
}

void TfrmEditProblemTemplate::FormLoaded(bool AFirstLoad)
{
    TfrmBarManagerInputBase::FormLoaded(AFirstLoad);
    FGridViewFrameManager->BuildTreeView();
    // A new template gets the fixed caption and the create icon, an existing one its own
    // description and the edit icon. The description is read after loading, when the record has
    // its values.
    SetProblemEditorCaption(*this, IsNewEntity(), QStringLiteral("Create Problem Template"), kCreateIcon,
        ProblemTemplateRecord()->GetProblemTemplateDescription(false, false), kEditIcon);
}

namespace {

TfrmEditProblemTemplate *Show(qint64 AProblemTemplateID)
{
    auto *form = new TfrmEditProblemTemplate(AProblemTemplateID, TVdcMainForm::MainForm());
    form->InitializeForm();
    form->Load();
    // The window is shown only after Load has been called, and the main window is its parent.
    ShowProblemScreenWindow(form);
    return form;
}

} // namespace

TfrmEditProblemTemplate *ShowFormCreateProblemTemplate()
{
    // There is no search for an open editor here, so each call opens another window for a new
    // template.
    return Show(0);
}

TfrmEditProblemTemplate *ShowFormEditProblemTemplate(qint64 AProblemTemplateID)
{
    // An editor already open for this ID is reused, which avoids two windows holding separate
    // edits of the same template. A null result falls through to a new window.
    if (TfrmEditProblemTemplate *open
        = FocusOpenEditor<TfrmEditProblemTemplate>(&ProblemScreensFactory(), AProblemTemplateID))
        return open;
    return Show(AProblemTemplateID);
}

void RegisterEditProblemTemplateBehavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmEditProblemTemplate>([](QWidget *AForm) {
        TVdcMainForm::SetFormSize(AForm, 1000, 750);
        // If the widget is of another type the cast gives null and the editor's limits are
        // skipped, though the form size is still set.
        if (auto *form = qobject_cast<TfrmEditProblemTemplate *>(AForm))
            TVdcMainForm::SetLayoutConstraints(form->InstructionsView()->Editor(), 250, 300);
    });
}

} // namespace bcv
