// The window in which staff start new projects from a project template, for no client, one or several:
// the owner, office, period, the first start date of a recurrent template with the deadline and future
// schedule the workflow records compute for it, the automatic deadline and copy rule, per-task owners
// and instructions, and the project instructions. Creation runs through the workflow records on their
// pool and reaches the grids through the change log.
#pragma once

#include "datacache/ClassWF_ProjectOwner.h"
#include "foundation/core/DateTime.h"
#include "gui/grids/FormBarManagerInputBase.h"
#include "platform/richtext/ExtRichText.h"
#include "records/workflow/ClassDBC_TaskInstructions.h"
#include "records/workflow/ClassWF_ProjectRecurrency.h"
#include "screens/workflow/WorkflowScreensContext.h"

#include <QList>
#include <memory>
#include <vector>

class QDateEdit;
class QFrame;
class QLabel;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace bcv {

class TAction;
class TButton;
class TComboBoxEdit;
class TComboBoxView_Office;
class TComboBoxView_PeriodMonth;
class TComboBoxView_PeriodQuarter;
class TComboBoxView_PeriodWeek;
class TComboBoxView_ProjectOwner;
class TExtLookupComboBoxView_Customer;
class TInputControlGroup_ProjectTemplates;
class TRichViewFrameView;
class TSpinEdit;
class TTextEdit;
class TfraNotes;
class TfraRichTextEditor;
class TDBC_NoteRecordTable;

/// Main thread; a child window of the main window (ShowFormCreateProject…), or owned by its caller.
class TfrmCreateProject : public TfrmBarManagerInputBase
{
    Q_OBJECT

public:
    TfrmCreateProject(const TWorkflowScreensContext &AContext, QWidget *AParent = nullptr);
    ~TfrmCreateProject() override;

    /// The caller's values, before the window loads.
    void SetEmailID(qint64 AEmailID) { FEmailID = AEmailID; }
    void SetOfficeID(qint64 AOfficeID) { FOfficeID = AOfficeID; }
    /// The chosen clients: one is shown in the client list; several show their count and disable it.
    void SetCustomerIDs(const QList<qint64> &ACustomerIDs);
    QList<qint64> CustomerIDs() const { return FSafeCustomerIDs; }

    /// Builds the template list and the owner combo again, keeping the modified state.
    void ReloadTemplates();
    /// Loads the template as its radio button does (0: none).
    void SelectProjectTemplate(qint64 AProjectTemplateID);
    /// The start date as the date edit sets it (0: none): checked at once, with the error shown.
    void SetInitialDate(TDateTime ADate);
    /// The previous or next eligible start date.
    void btnSetPrevInitialDateClick();
    void btnSetNextInitialDateClick();
    void btnSelectDeadlineClick();
    void btnSelectUserClick();
    void actProjectsSetAutoDeadlineExecute();
    void actProjectsSetRecurrencyInstructionsRulesExecute();
    /// Overrides the owner and instructions of the task template of the row.
    void EditTaskInstructions(QTreeWidgetItem *AItem);
    /// Sorts the task list by the column of that caption.
    void SortTaskInstructions(const QString &ACaption);
    void PopulateDefaultTaskInstructions();

    /// The start-date error for the recurrence and date; empty when the date is acceptable.
    static QString CheckInitialDate(const TWF_ProjectRecurrency &ARecurrency, TDateTime ADate);

    /// The first input error: client, owner, start date, one e-mail for several clients.
    void Validate(TFocusHandler &AFocusHandler, QString &AMessage) override;
    /// Validates, copies the inputs and creates one project per chosen client.
    bool Save() override;
    bool CreateProjectSelectedCustomers() { return Save(); }
    bool CanSave() override;
    TSaveDialogMessage GetSaveDialogMessage() override;
    bool IsNewEntity() override { return true; }
    bool UpdateAllControls() override;
    void ReadFromLinkedObjects(bool ATriggerEvents) override;

    // The window's parts, for its callers and tests.
    TInputControlGroup_ProjectTemplates *TemplateGroup() const { return vg_ProjectTemplates; }
    TComboBoxView_ProjectOwner *OwnerView() const { return v_cbxOwner; }
    TExtLookupComboBoxView_Customer *CustomerView() const { return v_cbxCustomer; }
    TComboBoxView_Office *OfficeView() const { return v_cbxOffice; }
    TComboBoxView_PeriodWeek *WeekView() const { return v_cbxProjectWeek; }
    TComboBoxView_PeriodMonth *MonthView() const { return v_cbxProjectMonth; }
    TComboBoxView_PeriodQuarter *QuarterView() const { return v_cbxProjectQuarter; }
    TRichViewFrameView *InstructionsView() const { return v_Instructions; }
    TfraRichTextEditor *fraProjectInstructions() const { return FInstructions; }
    QWidget *lgProjectBody() const { return FBody; }
    TTextEdit *edtDeadline() const { return FDeadlineEdit; }
    TButton *btnSelectDeadline() const { return FSelectDeadlineButton; }
    QDateEdit *editInitialDate() const { return FInitialDateEdit; }
    TButton *btnSetPrevInitialDate() const { return FPrevDateButton; }
    TButton *btnSetNextInitialDate() const { return FNextDateButton; }
    QLabel *lblRecurrency() const { return FRecurrencyLabel; }
    QLabel *lblDeadlineDescription() const { return FDeadlineDescriptionLabel; }
    QLabel *lblFutureSchedule() const { return FFutureScheduleLabel; }
    QLabel *lblRecurrencyRules() const { return FRecurrencyRulesLabel; }
    /// Whether any live project template is offered; without one the information panel says that a
    /// template is needed and where it is made, and "Create Project" is disabled with that hint.
    bool HasProjectTemplates() const;
    TSpinEdit *EditProjectYear() const { return FYearEdit; }
    QTreeWidget *lvTaskInstructions() const { return FTaskList; }
    TfraNotes *fraNotes() const { return FNotes; }
    TAction *actProjectsCreate() const { return AcceptAction(); }
    TAction *actProjectsSetAutoDeadline() const { return FSetAutoDeadlineAction; }
    TAction *actProjectsSetRecurrencyInstructionsRules() const { return FSetCopyRulesAction; }

    qint64 ProjectTemplateID() const { return FProjectTemplateID; }
    const TWF_ProjectRecurrency &Recurrency() const { return FRecurrency; }
    const TWF_ProjectDeadline &AutoDeadline() const { return FAutoDeadline; }
    quint8 RecurrencyCopyRules() const { return FRecurrencyCopyRules; }
    TDateTime DueBy() const { return FDueBy; }
    TDateTime InitialDate() const { return FInitialDate; }
    bool RequireCustomer() const { return FRequireCustomer; }
    const QString &ScheduleText() const { return FScheduleText; }
    bool CreationScheduleIsValid() const { return FCreationScheduleIsValid; }
    const TWF_TaskOwnerAndInstructionsList &SavedInstructions() const { return FSavedInstructions; }

private:
    int TablesVersion() const;
    void TemplateChanged(qint64 AProjectTemplateID);
    void CustomerChanged();
    void ShowCustomers();
    void ShowDueBy();
    void SetScheduleText(const QString &AText, bool AValid);
    void UpdatePeriodControls();
    void UpdateScheduleControls();
    void InitialDateEdited();
    void ShowInitialDate();
    void StepInitialDate(quint8 ADirection);
    QString ProjectContext() const;
    void CreateForCustomer(int AIndex, TStdPooledThread *AThread);
    /// The template's refusal to create projects now ("" when it may): gone, deleted or disabled.
    QString TemplateRefusal() const;

    TWorkflowScreensContext FContext;
    qint64 FProjectTemplateID = 0;
    qint64 FEmailID = 0;
    qint64 FOfficeID = 0;
    TWF_ProjectRecurrency FRecurrency;
    TWF_ProjectDeadline FAutoDeadline;
    quint8 FRecurrencyCopyRules = rcrProjectTemplate;
    TWF_ProjectPeriod FProjectPeriod;
    TWF_ProjectOwner FSafeProjectOwner;
    qint64 FSafeOfficeID = 0;
    qint32 FSafeProjectYear = 0;
    qint32 FSafeProjectQuarter = 0;
    qint32 FSafeProjectMonth = 0;
    qint32 FSafeProjectWeek = 0;
    TDateTime FSafeCreationDate = 0;
    TExtRichText FSafeProjectInfo;
    QList<qint64> FSafeCustomerIDs;
    bool FLoading = false;
    bool FRequireCustomer = false;
    QString FScheduleText;
    bool FCreationScheduleIsValid = false;
    QString FTaskInstructionsSortBy = QStringLiteral("Order");
    TDateTime FDueBy = 0;
    TDateTime FInitialDate = 0;
    TWF_TaskOwnerAndInstructionsList FSavedInstructions;

    QFrame *FInfoFrame;
    QWidget *FTemplatesPanel;
    QLabel *FTemplatesCaption;
    QWidget *FBody;
    TComboBoxEdit *FCustomerCombo;
    TComboBoxEdit *FOwnerCombo;
    TButton *FSelectUserButton;
    TTextEdit *FDeadlineEdit;
    TButton *FSelectDeadlineButton;
    TComboBoxEdit *FOfficeCombo;
    QWidget *FStartDateGroup;
    QDateEdit *FInitialDateEdit;
    TButton *FPrevDateButton;
    TButton *FNextDateButton;
    QLabel *FRecurrencyLabel;
    QLabel *FDeadlineDescriptionLabel;
    QLabel *FFutureScheduleLabel;
    QLabel *FRecurrencyRulesLabel;
    TComboBoxEdit *FMonthCombo;
    TComboBoxEdit *FQuarterCombo;
    TComboBoxEdit *FWeekCombo;
    QWidget *FYearGroup;
    TSpinEdit *FYearEdit;
    QTabWidget *FPages;
    TfraRichTextEditor *FInstructions;
    QTreeWidget *FTaskList;
    TfraNotes *FNotes;
    /// The notes typed in the window, one copy per project being created (taken on the main thread).
    std::vector<std::unique_ptr<TDBC_NoteRecordTable>> FNoteCopies;
    TAction *FSetAutoDeadlineAction;
    TAction *FSetCopyRulesAction;

    TComboBoxView_ProjectOwner *v_cbxOwner = nullptr;
    TExtLookupComboBoxView_Customer *v_cbxCustomer = nullptr;
    TComboBoxView_Office *v_cbxOffice = nullptr;
    TComboBoxView_PeriodWeek *v_cbxProjectWeek = nullptr;
    TComboBoxView_PeriodMonth *v_cbxProjectMonth = nullptr;
    TComboBoxView_PeriodQuarter *v_cbxProjectQuarter = nullptr;
    TRichViewFrameView *v_Instructions = nullptr;
    TInputControlGroup_ProjectTemplates *vg_ProjectTemplates = nullptr;
};

/// Opens the window as a child of the main window, without client and office. Nothing without a
/// connected workstation.
void ShowFormCreateProjectPlain(const TWorkflowScreensContext &AContext);
/// The same for a client (0: none) and an office (0: none).
void ShowFormCreateProject(const TWorkflowScreensContext &AContext, qint64 ACustomerID, qint64 AOfficeID);
/// The same with the stored e-mail AEmailID attached to the new project.
void ShowFormCreateProjectForEmail(
    const TWorkflowScreensContext &AContext, qint64 ACustomerID, qint64 AOfficeID, qint64 AEmailID);

/// The window's standard behaviour (1000 × 750). Once at start-up.
void RegisterCreateProjectBehavior();

} // namespace bcv
