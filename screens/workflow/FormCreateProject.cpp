/*
 * Runs the window that creates projects from a template, one for each chosen client or a single
 * one without a client. TemplateChanged copies the template's recurrency, deadline rule, period
 * and instructions into the form; later edits change these copies, and UpdatePeriodControls and
 * UpdateScheduleControls redraw what follows from them. Validate checks the input, then Save
 * copies the control values into the FSafe fields, because CreateForCustomer may run on a pooled
 * thread and must not read widgets. FLoading mutes the edit handlers while a template is loaded.
 * The functions at the end open the window with a client, an office and an email.
 */
#include "screens/workflow/FormCreateProject.h"

#include "datacache/DescriptionTexts.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/NotifyEventHandler.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/InputControlManager.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"
#include "gui/grids/frmLongOperation.h"
#include "gui/inputs/ClassVDCG_User.h"
#include "gui/inputs/ClassVDC_Customer.h"
#include "gui/inputs/ClassVDC_Office.h"
#include "gui/inputs/ClassVDC_Period.h"
#include "gui/inputs/RichViewFrameView.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/InputEditors.h"
#include "platform/widgets/SpinEdit.h"
#include "platform/widgets/ThemeIcons.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/notes/ClassDBC_NoteRecord.h"
#include "records/workflow/ClassDBC_ProjectRecord.h"
#include "records/workflow/ClassDBC_ProjectTemplateRecord.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_TaskTemplateRecord.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "screens/clients/FormEditNote.h"
#include "screens/clients/FrameNotes.h"
#include "screens/workflow/ClassVDCG_ProjectTemplate.h"
#include "screens/workflow/ClassVDC_ProjectOwner.h"
#include "screens/workflow/FormDialogsProjectAutoDeadline.h"
#include "screens/workflow/FormDialogsProjectRecurrencyCopyRules.h"
#include "screens/workflow/FormEditFutureTaskProperties.h"
#include "screens/workflow/FormSelectDeadline.h"
#include "screens/workflow/WorkflowScreensContext.h"
#include "security/ClassDBC_Users.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace bcv {

namespace {

// Shared by the hint of the accept action and by Validate, so both give the same reason.
const QString kNoProjectTemplates = QStringLiteral(
    "Projects are created from a project template, and this office has none yet. An administrator makes project "
    "templates in Administration > View project templates..., which is not available in this version of "
    "Brindlecove.");

// Schema versions from which parts of the window apply.
constexpr int kProjectMonthVersion = 53;
constexpr int kProjectWeekVersion = 85;
// With tables version 148 the automatic deadline can be set but the copy rules cannot, as those
// need 150.
constexpr int kAutoDeadlineVersion = 147;
constexpr int kCopyRulesVersion = 150;

// SortTaskInstructions finds a column by its caption here, while EditTaskInstructions writes
// columns 1 and 3 by number. A change of order has to be carried over to those numbers and to the
// row built in PopulateDefaultTaskInstructions.
const QStringList kTaskColumns {
    QStringLiteral("Order"), QStringLiteral("Owner"), QStringLiteral("Task Name"), QStringLiteral("Task Instructions")};

TDateTime Today()
{
    return QDateToDateTime(QDate::currentDate());
}

// Line breaks and runs of spaces become single spaces, so that long instructions fit one list row.
QString Collapsed(const TExtRichText &AText)
{
    return AText.PlainText.simplified();
}

QWidget *Row(QWidget *AParent, std::initializer_list<QWidget *> AWidgets)
{
    auto *row = new QWidget(AParent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Buttons and labels get stretch 0 and keep their natural width; the editors share the rest of
    // the row.
    for (QWidget *widget : AWidgets)
        layout->addWidget(widget, qobject_cast<TButton *>(widget) || qobject_cast<QLabel *>(widget) ? 0 : 1);
    return row;
}

// The result points into AList and is valid only until the list changes, so callers copy the entry
// first. Null means the step has no override.
const TWF_TaskOwnerAndInstructions *FindInstructions(const TWF_TaskOwnerAndInstructionsList &AList, qint64 AID)
{
    for (const TWF_TaskOwnerAndInstructions &entry : AList.Items())
        if (entry.TaskTemplateID == AID)
            return &entry;
    return nullptr;
}

// Copies the other entries to a new list and assigns it at the end, since AList must not change
// while its items are walked.
void RemoveInstructions(TWF_TaskOwnerAndInstructionsList &AList, qint64 AID)
{
    TWF_TaskOwnerAndInstructionsList rest;
    for (const TWF_TaskOwnerAndInstructions &entry : AList.Items())
        if (entry.TaskTemplateID != AID)
            rest.Set(entry);
    AList = rest;
}

} // namespace

TfrmCreateProject::TfrmCreateProject(const TWorkflowScreensContext &AContext, QWidget *AParent)
    : TfrmBarManagerInputBase(AParent), FContext(AContext)
{
    setObjectName(QStringLiteral("TfrmCreateProject"));
    setWindowTitle(QStringLiteral("Create Project"));
    FLayoutBarManagerPath = QStringLiteral("TfrmCreateProject.BarManager");
    SetHelpContext(503);
    SetAcceptMode();
    HideReloadButton();
    SystemCloseAction()->setText(QStringLiteral("Cancel"));
    SetAcceptCaption(QStringLiteral("Create Project"));
    ControlBar()->setObjectName(QStringLiteral("barProjectActions"));
    InstallIconTheme();
    // Builds an action with its large button on the control bar and returns the action, so its
    // handler can be set and its enabled state can follow the template.
    const auto command = [this](const QString &ACaption, const QString &AName, const char *AIcon) {
        auto *action = new TAction(this);
        action->SetCaption(ACaption);
        action->setObjectName(AName);
        auto *button = new TBarLargeButton(BarManager());
        button->SetAction(action);
        button->SetGlyph(QIcon::fromTheme(QLatin1String(AIcon)).pixmap(QSize(32, 32), devicePixelRatioF()));
        ControlBar()->ItemLinks().Add(button);
        return action;
    };
    FSetAutoDeadlineAction = command(
        QStringLiteral("Set Automatic Deadline"), QStringLiteral("actProjectsSetAutoDeadline"), "view-calendar-day");
    FSetCopyRulesAction = command(QStringLiteral("Set Owners And Instructions Copy Rules"),
        QStringLiteral("actProjectsSetRecurrencyInstructionsRules"), "edit-copy");
    FSetAutoDeadlineAction->SetOnExecute([this] { actProjectsSetAutoDeadlineExecute(); });
    FSetCopyRulesAction->SetOnExecute([this] { actProjectsSetRecurrencyInstructionsRulesExecute(); });

    QWidget *panel = ContentPanel();
    auto *layout = new QVBoxLayout(panel);
    FInfoFrame = new QFrame(panel);
    layout->addWidget(FInfoFrame);
    FTemplatesCaption = new QLabel(QStringLiteral("Project template:"), panel);
    layout->addWidget(FTemplatesCaption);
    FTemplatesPanel = new QWidget(panel);
    FTemplatesPanel->setObjectName(QStringLiteral("lgProjectTemplates"));
    layout->addWidget(FTemplatesPanel);

    FBody = new QWidget(panel);
    FBody->setObjectName(QStringLiteral("lgProjectBody"));
    auto *bodyLayout = new QVBoxLayout(FBody);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto *form = new QFormLayout;
    FCustomerCombo = new TComboBoxEdit(FBody);
    FCustomerCombo->setObjectName(QStringLiteral("cbxCustomer"));
    FOwnerCombo = new TComboBoxEdit(FBody);
    FOwnerCombo->setObjectName(QStringLiteral("cbxOwner"));
    FSelectUserButton = new TButton(QStringLiteral("..."), FBody);
    FSelectUserButton->setObjectName(QStringLiteral("btnSelectUser"));
    FDeadlineEdit = new TTextEdit(FBody);
    FDeadlineEdit->setObjectName(QStringLiteral("edtDeadline"));
    FDeadlineEdit->setReadOnly(true);
    FSelectDeadlineButton = new TButton(QStringLiteral("..."), FBody);
    FSelectDeadlineButton->setObjectName(QStringLiteral("btnSelectDeadline"));
    FOfficeCombo = new TComboBoxEdit(FBody);
    FOfficeCombo->setObjectName(QStringLiteral("cbxOffice"));
    form->addRow(QStringLiteral("Client:"), FCustomerCombo);
    form->addRow(QStringLiteral("Assign this project to:"), Row(FBody, {FOwnerCombo, FSelectUserButton}));
    form->addRow(QStringLiteral("Project due by:"), Row(FBody, {FDeadlineEdit, FSelectDeadlineButton}));
    form->addRow(QStringLiteral("Serviced by office:"), FOfficeCombo);

    auto *recurrency = new QWidget(FBody);
    auto *recurrencyLayout = new QVBoxLayout(recurrency);
    recurrencyLayout->setContentsMargins(0, 0, 0, 0);
    FRecurrencyLabel = new QLabel(recurrency);
    FRecurrencyLabel->setObjectName(QStringLiteral("lblRecurrency"));
    FRecurrencyLabel->setWordWrap(true);
    recurrencyLayout->addWidget(FRecurrencyLabel);
    FInitialDateEdit = new QDateEdit(recurrency);
    FInitialDateEdit->setObjectName(QStringLiteral("editInitialDate"));
    FInitialDateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    FInitialDateEdit->setCalendarPopup(true);
    // The minimum date stands for "no date" and shows empty.
    FInitialDateEdit->setMinimumDate(QDate(1900, 1, 1));
    FInitialDateEdit->setSpecialValueText(QStringLiteral(" "));
    FPrevDateButton = new TButton(QStringLiteral("<"), recurrency);
    FPrevDateButton->setObjectName(QStringLiteral("btnSetPrevInitialDate"));
    FPrevDateButton->setToolTip(QStringLiteral("Set previous eligible project start date"));
    FNextDateButton = new TButton(QStringLiteral(">"), recurrency);
    FNextDateButton->setObjectName(QStringLiteral("btnSetNextInitialDate"));
    FNextDateButton->setToolTip(QStringLiteral("Set next eligible project start date"));
    FStartDateGroup = Row(recurrency,
        {new QLabel(QStringLiteral("First project start date:"), recurrency), FPrevDateButton, FInitialDateEdit,
            FNextDateButton});
    recurrencyLayout->addWidget(FStartDateGroup);
    FDeadlineDescriptionLabel = new QLabel(recurrency);
    FDeadlineDescriptionLabel->setObjectName(QStringLiteral("lblDeadlineDescription"));
    recurrencyLayout->addWidget(
        Row(recurrency, {new QLabel(QStringLiteral("Deadline:"), recurrency), FDeadlineDescriptionLabel}));
    FFutureScheduleLabel = new QLabel(recurrency);
    FFutureScheduleLabel->setObjectName(QStringLiteral("lblFutureSchedule"));
    FFutureScheduleLabel->setWordWrap(true);
    recurrencyLayout->addWidget(FFutureScheduleLabel);
    FRecurrencyRulesLabel = new QLabel(recurrency);
    FRecurrencyRulesLabel->setObjectName(QStringLiteral("lblRecurrencyRules"));
    FRecurrencyRulesLabel->setWordWrap(true);
    recurrencyLayout->addWidget(FRecurrencyRulesLabel);
    form->addRow(QStringLiteral("Recurrency:"), recurrency);

    FMonthCombo = new TComboBoxEdit(FBody);
    FMonthCombo->setObjectName(QStringLiteral("cbxProjectMonth"));
    FQuarterCombo = new TComboBoxEdit(FBody);
    FQuarterCombo->setObjectName(QStringLiteral("cbxProjectQuarter"));
    FWeekCombo = new TComboBoxEdit(FBody);
    FWeekCombo->setObjectName(QStringLiteral("cbxProjectWeek"));
    FYearEdit = new TSpinEdit(FBody);
    FYearEdit->setObjectName(QStringLiteral("EditProjectYear"));
    // 0 stands for no year and shows empty.
    FYearEdit->setRange(0, 9999);
    FYearEdit->setSpecialValueText(QStringLiteral(" "));
    FYearGroup = Row(FBody, {new QLabel(QStringLiteral("Year:"), FBody), FYearEdit});
    form->addRow(QStringLiteral("Project period:"),
        Row(FBody,
            {new QLabel(QStringLiteral("Month:"), FBody), FMonthCombo, new QLabel(QStringLiteral("Quarter:"), FBody),
                FQuarterCombo, FYearGroup, new QLabel(QStringLiteral("Week:"), FBody), FWeekCombo}));
    bodyLayout->addLayout(form);

    FPages = new QTabWidget(FBody);
    FPages->setObjectName(QStringLiteral("pcBase"));
    FPages->setMinimumSize(300, 250);
    FInstructions = new TfraRichTextEditor(FPages);
    FPages->addTab(FInstructions, QStringLiteral("Project Instructions"));
    FTaskList = new QTreeWidget(FPages);
    FTaskList->setObjectName(QStringLiteral("lvTaskInstructions"));
    FTaskList->setColumnCount(int(kTaskColumns.size()));
    FTaskList->setHeaderLabels(kTaskColumns);
    FTaskList->setRootIsDecorated(false);
    FTaskList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTaskList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTaskList->header()->setStretchLastSection(true);
    FTaskList->header()->setSectionsClickable(true);
    // The caption is passed on, not the index. An index outside the columns gives an empty
    // caption, and the rows then keep their order.
    connect(FTaskList->header(), &QHeaderView::sectionClicked, this,
        [this](int AColumn) { SortTaskInstructions(kTaskColumns.value(AColumn)); });
    connect(FTaskList, &QTreeWidget::itemDoubleClicked, this,
        [this](QTreeWidgetItem *AItem, int) { EditTaskInstructions(AItem); });
    FPages->addTab(FTaskList, QStringLiteral("Project Tasks"));
    // Notes typed here are held until the projects exist.
    FNotes = new TfraNotes(TNoteScreensContext {FContext.Factory, FContext.SessionMutex}, FPages);
    FNotes->setObjectName(QStringLiteral("fraNotes"));
    FNotes->SetFrameOwnerReady([this] { return IsFormReady(); });
    FNotes->SetFrameAlwaysVisible();
    // Deferred notes collect in the frame's own table; Save takes one copy of it for each project
    // to be created.
    FNotes->SetIsSaveDeferred(true);
    FNotes->SetFilterValue_NoteEntityType(TDBC_NoteRecord::netProject, TBarMenuFilterView::fceNo);
    FNotes->SetFilterValue_ProjectID(1, TBarMenuFilterView::fceNo);
    FPages->addTab(FNotes, QStringLiteral("Notes"));
    bodyLayout->addWidget(FPages, 1);
    // The factor 1000 against 1 for the closing stretch gives the visible body nearly all the
    // spare height.
    layout->addWidget(FBody, 1000);
    // Without a template the body is hidden: the panels keep their heights and the rest stays empty.
    layout->addStretch(1);

    ActionDescription().Init(
        QStringLiteral("create"), QStringLiteral("created"), QStringLiteral("project"), QStringLiteral("projects"));
    CreateInfoPanel(FInfoFrame);

    TInputControlManager *manager = &InputControlManager();
    v_cbxOwner = TInputControlData_ProjectOwner::Link(this, manager, FOwnerCombo);
    v_cbxCustomer = TExtLookupComboBoxData_Customer::Link(this, manager, FCustomerCombo, ctEditControl, QString());
    // Handles a choice made in the combo itself; ShowCustomers fills the combo with events off and
    // does not come through here.
    v_cbxCustomer->SetOnChange([this](qint64) { CustomerChanged(); });
    v_cbxOffice = TInputControlData_Office::Link(this, manager, FOfficeCombo, ctSelectControl, QString());
    v_cbxOffice->SetSelectSingleItemAfterBuild(true);
    v_cbxProjectWeek = TInputControlData_PeriodWeek::Link(this, manager, FWeekCombo, true);
    v_cbxProjectMonth = TInputControlData_PeriodMonth::Link(this, manager, FMonthCombo, true);
    v_cbxProjectQuarter = TInputControlData_PeriodQuarter::Link(this, manager, FQuarterCombo, true);
    // The view gets an empty reader and a writer that does nothing, because no record stands
    // behind the text: TemplateChanged puts it in and Save takes it out.
    v_Instructions = TRichViewFrameView::Link(
        this, manager, FInstructions->Editor(), [] { return TExtRichText(); }, [](const TExtRichText &) {});
    v_Instructions->SetContentName(QStringLiteral("Project instructions"));
    vg_ProjectTemplates
        = TInputControlGroup_ProjectTemplates::Create(FContext.Factory, this, manager, FTemplatesPanel, 10);
    vg_ProjectTemplates->SetOnChange([this](qint64 AID) { TemplateChanged(AID); });

    FBody->hide();
    // The deadline rule and the period are initialised from the recurrency type, so FRecurrency
    // has to come first.
    FRecurrency.Init();
    FAutoDeadline.Init(FRecurrency.RecurrencyType);
    FProjectPeriod.Init(FRecurrency.RecurrencyType);
    // Set before valueChanged is connected below, so that the preset does not mark the form as
    // modified.
    FYearEdit->setValue(QDate::currentDate().year() - 1);
    FInitialDate = Today();
    ShowDueBy();
    ShowInitialDate();
    SetScheduleText(QStringLiteral("N/A"), false);
    FSetAutoDeadlineAction->setEnabled(false);
    FSetCopyRulesAction->setEnabled(false);

    FSelectDeadlineButton->SetOnClick(
        TNotifyEventHandler::Create(this, [this](QObject *) { btnSelectDeadlineClick(); }));
    FSelectUserButton->SetOnClick(TNotifyEventHandler::Create(this, [this](QObject *) { btnSelectUserClick(); }));
    FPrevDateButton->SetOnClick(TNotifyEventHandler::Create(this, [this](QObject *) { btnSetPrevInitialDateClick(); }));
    FNextDateButton->SetOnClick(TNotifyEventHandler::Create(this, [this](QObject *) { btnSetNextInitialDateClick(); }));
    // dateChanged also fires when code sets the date, so ShowInitialDate blocks signals around its
    // own change.
    connect(FInitialDateEdit, &QDateEdit::dateChanged, this, [this] { InitialDateEdited(); });
    connect(FYearEdit, &QSpinBox::valueChanged, this, [this] {
        if (!FLoading)
            SetFormModified(true);
    });
    FPages->setCurrentIndex(0);
}

TfrmCreateProject::~TfrmCreateProject()
{
    // List builds may still be running for controls of this form, so they have to end before its
    // members are destroyed.
    InputControlManager().AbortAndWaitForControls();
}

int TfrmCreateProject::TablesVersion() const
{
    // Without a database the version is 0, which keeps every feature that depends on a version
    // switched off.
    return FContext.Factory ? FContext.Factory->TablesVersionDB() : 0;
}

void TfrmCreateProject::SetCustomerIDs(const QList<qint64> &ACustomerIDs)
{
    FSafeCustomerIDs = ACustomerIDs;
    // The openers pass 0 for "no client"; with it removed, an empty list means none and the size
    // is the number of clients.
    FSafeCustomerIDs.removeAll(0);
    ShowCustomers();
}

void TfrmCreateProject::ShowCustomers()
{
    const int count = int(FSafeCustomerIDs.size());
    // Events stay off in each branch: CustomerChanged would rebuild the list from the combo's
    // single id and lose a selection of several clients.
    if (count == 0)
        v_cbxCustomer->UnselectComboBox(false);
    else if (count == 1)
        v_cbxCustomer->SetID(FSafeCustomerIDs.first(), false);
    else
        v_cbxCustomer->SetCustomText(QStringLiteral("%1 clients selected").arg(count), false);
    // With several clients the notes filter gets the fixed value 1, not the id of one of them. The
    // real client of each project is supplied later by CreateForCustomer.
    FNotes->SetFilterValue_CustomerID(count == 1 ? FSafeCustomerIDs.first()
            : count > 1                          ? 1
                                                 : 0,
        TBarMenuFilterView::fceNo);
    FireUpdateAllControls();
}

void TfrmCreateProject::CustomerChanged()
{
    // A choice in the combo replaces the whole list, so afterwards it holds one client or none.
    FSafeCustomerIDs.clear();
    if (v_cbxCustomer->GetID() > 0)
        FSafeCustomerIDs << v_cbxCustomer->GetID();
    FNotes->SetFilterValue_CustomerID(
        FSafeCustomerIDs.isEmpty() ? 0 : FSafeCustomerIDs.first(), TBarMenuFilterView::fceNo);
    SetFormModified(true);
}

void TfrmCreateProject::ReadFromLinkedObjects(bool ATriggerEvents)
{
    TfrmBarManagerInputBase::ReadFromLinkedObjects(ATriggerEvents);
    // The office given to the form has to be known before the build that is to select it.
    v_cbxOffice->SetToBeSelectedID(FOfficeID);
    v_cbxOffice->Build();
    ReloadTemplates();
    ShowCustomers();
    FNotes->Reload();
}

void TfrmCreateProject::ReloadTemplates()
{
    // Rebuilding the lists and setting the owner again is no edit by the user, so the modified
    // flag is put back at the end.
    const bool modified = IsFormModified();
    // Read before the owner list is rebuilt and applied again afterwards, so that a reload keeps
    // the user's choice.
    const TWF_ProjectOwner owner = v_cbxOwner->GetProjectOwner();
    vg_ProjectTemplates->Build();
    v_cbxOwner->Build();
    v_cbxOwner->SetProjectOwner(owner);
    SetFormModified(modified);
}

void TfrmCreateProject::SelectProjectTemplate(qint64 AProjectTemplateID)
{
    // Passing true lets the choice raise its change event, which leads to TemplateChanged and
    // fills the form.
    vg_ProjectTemplates->SetProjectTemplateID(AProjectTemplateID, true);
}

void TfrmCreateProject::TemplateChanged(qint64 AProjectTemplateID)
{
    // Changes reported before the form is initialized are ignored.
    if (!IsInitialized())
        return;
    // Until this is cleared, SetInitialDate returns at once, year changes do not count as edits,
    // the client combo is disabled and CanSave is false.
    FLoading = true;
    TWF_ProjectOwner owner = kNoProjectOwner;
    TExtRichText instructions;
    bool found = false;
    if (AProjectTemplateID != 0 && FContext.Factory) {
        // The record's values go into fields and locals inside this block, so the controls are
        // filled after the record handle has left its scope.
        IDBC_CacheRecord<TDBC_ProjectTemplateRecord> projectTemplate
            = FContext.Factory->GetDBC<TDBC_ProjectTemplates>()->GetRecordIntf(AProjectTemplateID);
        if (projectTemplate) {
            found = true;
            FProjectTemplateID = projectTemplate->GetProjectTemplateID();
            FRecurrency = projectTemplate->GetRecurrency();
            FAutoDeadline = projectTemplate->GetAutoDeadline();
            const TWF_RecurrencyCopyRules rules = projectTemplate->GetRecurrencyCopyRules();
            // The field is an unsigned byte, in which a negative rule such as -1 would turn into
            // 255, so negative values are replaced by the template rule first.
            FRecurrencyCopyRules = rules < 0 ? quint8(rcrProjectTemplate) : quint8(rules);
            FProjectPeriod = projectTemplate->GetProjectPeriod();
            FRequireCustomer = projectTemplate->GetRequireCustomer();
            instructions = projectTemplate->GetDefaultProjectInstructions();
            owner = projectTemplate->GetDefaultProjectOwner();
        }
    }
    if (found) {
        FBody->show();
        v_Instructions->SetRichText(instructions, false);
        // The owner list is rebuilt before the template's default owner is selected in it.
        v_cbxOwner->Build();
        v_cbxOwner->SetProjectOwner(owner);
        // Overrides belong to the steps of the template they were made for.
        FSavedInstructions = TWF_TaskOwnerAndInstructionsList();
        // Reads FProjectTemplateID, which was set above, to choose the steps.
        PopulateDefaultTaskInstructions();
        // A recurrent project starts from the start date found by searching backward from today;
        // any other project uses today.
        FInitialDate
            = FRecurrency.IsRecurrent() ? FRecurrency.GetNearbyStartDate(kSearchBackward, true, Today()) : Today();
        ShowInitialDate();
        // Both updates derive their output from FRecurrency and FInitialDate, so they come after
        // those are set.
        UpdatePeriodControls();
        UpdateScheduleControls();
    } else {
        // With id 0 CanSave is false and Validate asks for a template. The remaining template
        // fields keep their old values until another template is found.
        FProjectTemplateID = 0;
        FBody->hide();
    }
    // Cleared before the controls are updated, because UpdateAllControls reads it and would leave
    // the client combo disabled.
    FLoading = false;
    SetFormModified(true);
    FireUpdateAllControls();
}

void TfrmCreateProject::PopulateDefaultTaskInstructions()
{
    FTaskList->clear();
    if (!FContext.Factory)
        return;
    TDBC_Users *users = FContext.Factory->GetDBC<TDBC_Users>();
    struct TRow {
        qint32 Order;
        TWF_TaskOwner Owner;
        QString Name;
        QString Instructions;
        qint64 ID;
    };
    // The rows are collected first and shown afterwards, so that the callback touches neither the
    // tree nor the users cache.
    std::vector<TRow> rows;
    FContext.Factory->GetDBC<TDBC_TaskTemplates>()->Iterate(true, [&](TDBC_TaskTemplateRecord *ARecord, bool &) {
        // Deleted and disabled steps are left out of the list.
        if (ARecord->GetProjectTemplateID() == FProjectTemplateID && !ARecord->GetDeletedValue()
            && !ARecord->GetIsDisabled())
            rows.push_back(
                {ARecord->GetTaskTemplateOrder(), ARecord->GetDefaultTaskOwner(), ARecord->GetTaskTemplateName(),
                    Collapsed(ARecord->GetDefaultTaskInstructions()), ARecord->GetTaskTemplateID()});
    });
    // Owner names are read outside the iteration, which holds the task templates cache.
    for (const TRow &row : rows) {
        auto *item = new QTreeWidgetItem(
            FTaskList, {QString::number(row.Order), users->GetTaskOwnerName(row.Owner), row.Name, row.Instructions});
        // EditTaskInstructions finds the step through this id, so the position of a row does not
        // matter after sorting.
        item->setData(0, Qt::UserRole, row.ID);
    }
    // The cache need not deliver the steps in order, so the rows are sorted by their number once
    // they are in place.
    SortTaskInstructions(QStringLiteral("Order"));
    FTaskList->resizeColumnToContents(0);
    FTaskList->resizeColumnToContents(1);
}

void TfrmCreateProject::SortTaskInstructions(const QString &ACaption)
{
    FTaskInstructionsSortBy = ACaption;
    QList<QTreeWidgetItem *> items;
    // takeTopLevelItem removes an item without deleting it, so each one belongs to this method
    // until addTopLevelItems hands it back.
    while (FTaskList->topLevelItemCount() > 0)
        items << FTaskList->takeTopLevelItem(0);
    const int column = int(kTaskColumns.indexOf(ACaption));
    // The sort is stable, so sorting by owner keeps the previous order within each owner. Steps 1,
    // 2 and 3 owned by B, A and B become 2, 1, 3.
    std::stable_sort(items.begin(), items.end(), [column](QTreeWidgetItem *A, QTreeWidgetItem *B) {
        // Order numbers are compared as numbers; as text, "10" would come before "9".
        if (column == 0)
            return A->text(0).toLongLong() < B->text(0).toLongLong();
        if (column > 0)
            return QString::compare(A->text(column), B->text(column), Qt::CaseInsensitive) < 0;
        return false;
    });
    FTaskList->addTopLevelItems(items);
}

void TfrmCreateProject::EditTaskInstructions(QTreeWidgetItem *AItem)
{
    if (!AItem || !FContext.Factory)
        return;
    const qint64 id = AItem->data(0, Qt::UserRole).toLongLong();
    // A row without a stored template id converts to 0 and cannot be edited.
    if (id == 0)
        return;
    TWF_TaskOwnerAndInstructions entry;
    {
        IDBC_CacheRecord<TDBC_TaskTemplateRecord> taskTemplate
            = FContext.Factory->GetDBC<TDBC_TaskTemplates>()->GetRecordIntf(id);
        if (!taskTemplate)
            return;
        // An override made earlier takes precedence over the template's defaults, so a second edit
        // goes on from the first.
        if (const TWF_TaskOwnerAndInstructions *saved = FindInstructions(FSavedInstructions, id)) {
            entry = *saved;
        } else {
            entry.TaskTemplateID = id;
            entry.TaskOwner = taskTemplate->GetDefaultTaskOwner();
            entry.TaskInstructions = taskTemplate->GetDefaultTaskInstructions();
        }
    }
    FSavedInstructions.Set(entry);
    if (EditFutureTaskProperties(true, true, QStringLiteral("You are editing future task properties for a new project"),
            entry.TaskInstructions, entry.TaskOwner)) {
        FSavedInstructions.Set(entry);
        // The row shows the collapsed text, while FSavedInstructions keeps the formatted one that
        // goes into the project.
        AItem->setText(3, Collapsed(entry.TaskInstructions));
        AItem->setText(1, FContext.Factory->GetDBC<TDBC_Users>()->GetTaskOwnerName(entry.TaskOwner));
        SetFormModified(true);
    } else {
        RemoveInstructions(FSavedInstructions, id);
    }
}

// Returns an empty string for an acceptable start date and a message otherwise.
// UpdateScheduleControls, SetInitialDate and Validate all use it, so what is shown and what can be
// saved follow the same rules.
QString TfrmCreateProject::CheckInitialDate(const TWF_ProjectRecurrency &ARecurrency, TDateTime ADate)
{
    const int type = ARecurrency.RecurrencyType;
    // The day rules apply to the date before the forced offset is added. With an offset of 2 days,
    // a start on the 17th has the nominal day 15 and passes.
    const auto nominal = [&] { return DateTimeToQDate(ADate - ARecurrency.ForceDate.OffsetDays()); };
    const QString required = QStringLiteral("Project start date is required.");
    QString error;
    switch (type) {
    case prtNonRecurrent:
    case prtStopped:
        break;
    case prtSemiMonthly15thAndLast:
        if (ADate == 0)
            return required;
        // The last day depends on the month: 30 June passes, while 30 July fails and 31 July
        // passes.
        if (const QDate date = nominal(); date.day() != 15 && date.day() != date.daysInMonth())
            error = QStringLiteral("The semimonthly projects must start on 15th and the last day of the month");
        break;
    case prtSemiMonthly1stAnd15th:
        if (ADate == 0)
            return required;
        if (const QDate date = nominal(); date.day() != 1 && date.day() != 15)
            error = QStringLiteral("The semimonthly projects must start on 1st and 15th day of the month");
        break;
    case prtInvalid:
        error = QStringLiteral("Invalid date");
        break;
    default:
        // Recurrency types without a case of their own only need a date; a code outside the enum's
        // range is reported with its number.
        if (type < prtInvalid || type > prtSemiMonthly1stAnd15th)
            return QStringLiteral("Invalid recurrency type code: ") + QString::number(type);
        // The message is only stored here, unlike in the semi-monthly cases, so the forced date
        // check below can replace it with the text that names the required start.
        if (ADate == 0)
            error = required;
    }
    // A semi-monthly day error already says which days a start may fall on.
    const bool semiMonthly = type == prtSemiMonthly15thAndLast || type == prtSemiMonthly1stAnd15th;
    if (!(semiMonthly && !error.isEmpty()) && ARecurrency.IsRecurrent() && ARecurrency.ForceDate.IsDefined()
        && !ARecurrency.ForceDate.IsDateMatching(ARecurrency.RecurrencyType, ADate))
        error = QStringLiteral("This project must start ") + ARecurrency.AsStringWithOnPreposition();
    return error;
}

void TfrmCreateProject::ShowDueBy()
{
    FDeadlineEdit->setText(DeadlineToString(FDueBy));
}

void TfrmCreateProject::ShowInitialDate()
{
    // Setting the date would otherwise emit dateChanged and lead through InitialDateEdited to
    // SetInitialDate, which calls this method.
    const QSignalBlocker block(FInitialDateEdit);
    if (FRecurrency.IsRecurrent() && FInitialDate != 0)
        FInitialDateEdit->setDate(DateTimeToQDate(FInitialDate));
    else
        FInitialDateEdit->setDate(FInitialDateEdit->minimumDate());
}

// Keeps the text and its validity, so that btnSelectDeadlineClick can redraw the labels after a
// new deadline. FDueBy must be up to date before the call, because the deadline label is made from
// it.
void TfrmCreateProject::SetScheduleText(const QString &AText, bool AValid)
{
    FScheduleText = AText;
    FCreationScheduleIsValid = AValid;
    FDeadlineDescriptionLabel->setText(
        AValid ? QStringLiteral("[") + DeadlineToString(FDueBy) + QStringLiteral("]") : QString());
    FFutureScheduleLabel->setText(QStringLiteral("Creation schedule: ") + AText);
}

void TfrmCreateProject::UpdatePeriodControls()
{
    // The period depends on the start date, so this method has to run again whenever FInitialDate
    // changes.
    const TPeriodInstance period = FRecurrency.GetPeriodInstance(FProjectPeriod, FInitialDate);
    const int version = TablesVersion();
    const bool custom = FProjectPeriod.PeriodType == pptCustomValue;
    // Week, month and quarter can be edited only for a custom period, and each needs its schema
    // version: version 60 allows month and quarter but not week.
    v_cbxProjectWeek->SetEnabled(version >= kProjectWeekVersion && custom);
    v_cbxProjectMonth->SetEnabled(version >= kProjectMonthVersion && custom);
    v_cbxProjectQuarter->SetEnabled(version >= kProjectMonthVersion && custom);
    // A yearly project may change its year even when the period is not custom.
    FYearGroup->setEnabled(custom || FRecurrency.RecurrencyType == prtYearly);
    v_cbxProjectWeek->SetID(TPeriodWeekHelper::ToInt(period.Week), false);
    v_cbxProjectMonth->SetID(TPeriodMonthHelper::ToInt(period.Month), false);
    v_cbxProjectQuarter->SetID(TPeriodQuarterHelper::ToInt(period.Quarter), false);
    // Without the block, the valueChanged handler would take this update for an edit by the user.
    const QSignalBlocker block(FYearEdit);
    // A project that does not recur gets last year as its default: in 2024 the field shows 2023.
    if (!FRecurrency.IsRecurrent())
        FYearEdit->setValue(QDate::currentDate().year() - 1);
    else
        FYearEdit->setValue(TPeriodYearHelper::ToInt(period.Year));
}

void TfrmCreateProject::UpdateScheduleControls()
{
    const QString error = CheckInitialDate(FRecurrency, FInitialDate);
    // Each call calculates the deadline anew and replaces a date picked by hand. An unacceptable
    // start date gives 0, meaning no deadline, and skips the calculation.
    FDueBy = error.isEmpty() ? FRecurrency.CalcDeadlineDate(FAutoDeadline, FInitialDate) : 0;
    ShowDueBy();
    // A deadline can be picked by hand only when no automatic rule sets it.
    FSelectDeadlineButton->setEnabled(FAutoDeadline.FDeadlineType == pdtNoDeadline);
    const bool recurrent = FRecurrency.IsRecurrent();
    const TWF_ProjectRecurrencyType type = FRecurrency.RecurrencyType;
    FStartDateGroup->setVisible(recurrent);
    FFutureScheduleLabel->setVisible(recurrent);
    if (recurrent) {
        QString text = QStringLiteral("You are going to create a recurrent project. A new project instance will "
                                      "automatically be created on the %1 basis. Please select the start date of the "
                                      "first project from the list below.")
                           .arg(TWF_ProjectRecurrencyTypeHelper::AsString(type, true).toLower());
        if (FRecurrency.ForceDate.IsDefined())
            text += QStringLiteral(" Please note that this project must start %1.")
                        .arg(FRecurrency.AsStringWithOnPreposition());
        FRecurrencyLabel->setText(text);
    } else {
        FRecurrencyLabel->setText(QStringLiteral("You are going to create a non-recurrent project."));
    }
    // The step buttons appear only where the rule limits the start to certain days; otherwise the
    // date field is enough.
    const bool stepping = recurrent
        && (FRecurrency.ForceDate.IsDefined() || type == prtSemiMonthly15thAndLast || type == prtSemiMonthly1stAnd15th);
    for (TButton *button : {FPrevDateButton, FNextDateButton}) {
        button->setVisible(stepping);
        button->setEnabled(stepping);
    }
    const int version = TablesVersion();
    // The automatic deadline applies to projects of any recurrency, while copy rules need later
    // instances to copy to.
    FSetAutoDeadlineAction->setEnabled(version >= kAutoDeadlineVersion);
    FSetCopyRulesAction->setEnabled(version >= kCopyRulesVersion && recurrent);
    FRecurrencyRulesLabel->setVisible(recurrent);
    FRecurrencyRulesLabel->setText(recurrent
            ? GetProjectScheduleDescription(TWF_RecurrencyCopyRules(FRecurrencyCopyRules), FAutoDeadline, type, true)
            : QString());
    // Without a valid recurrent schedule the bracketed deadline is emptied as well; FDeadlineEdit
    // still shows FDueBy.
    if (!error.isEmpty() || !recurrent)
        SetScheduleText(QStringLiteral("N/A"), false);
    else
        SetScheduleText(FRecurrency.GetUpcomingDatesText(FAutoDeadline, Variant::FromDateTime(FInitialDate), 5), true);
}

void TfrmCreateProject::InitialDateEdited()
{
    const QDate date = FInitialDateEdit->date();
    // The minimum date, shown as an empty field, becomes 0 again, so CheckInitialDate sees a
    // missing date and not one in 1900.
    SetInitialDate(date == FInitialDateEdit->minimumDate() ? 0 : QDateToDateTime(date));
}

void TfrmCreateProject::SetInitialDate(TDateTime ADate)
{
    // While a template is loading, TemplateChanged sets the date and updates the controls itself.
    if (FLoading)
        return;
    // An unacceptable date is kept, not rolled back: the user sees the message, the schedule turns
    // to "N/A", and Validate refuses to save until the date is corrected.
    FInitialDate = ADate;
    ShowInitialDate();
    const QString error = CheckInitialDate(FRecurrency, FInitialDate);
    if (!error.isEmpty()) {
        ShowErrorMessage(
            QStringLiteral("There is a problem with the project start date:\n") + EnsureSentenceEnd(error));
        FInitialDateEdit->setFocus();
    }
    UpdatePeriodControls();
    UpdateScheduleControls();
    SetFormModified(true);
}

void TfrmCreateProject::StepInitialDate(quint8 ADirection)
{
    if (!FRecurrency.IsRecurrent())
        return;
    // A TDateTime counts days with the time as a fraction, so floor drops the time: 45000.75
    // becomes 45000.
    const TDateTime from = FInitialDate != 0 ? std::floor(FInitialDate) : Today();
    // Without a date there is nothing to step from, so both buttons search backward from today.
    SetInitialDate(FRecurrency.GetNearbyStartDate(FInitialDate != 0 ? ADirection : kSearchBackward, false, from));
}

void TfrmCreateProject::btnSetPrevInitialDateClick()
{
    StepInitialDate(kSearchBackward);
}

void TfrmCreateProject::btnSetNextInitialDateClick()
{
    StepInitialDate(kSearchForward);
}

void TfrmCreateProject::btnSelectDeadlineClick()
{
    TDateTime deadline = FDueBy;
    // Cancelling the dialog or picking the same date leaves the form unmodified.
    if (!SelectDeadline(deadline) || deadline == FDueBy)
        return;
    FDueBy = deadline;
    ShowDueBy();
    // The schedule itself has not changed; the call redraws the bracketed deadline from the new
    // FDueBy.
    SetScheduleText(FScheduleText, FCreationScheduleIsValid);
    SetFormModified(true);
}

void TfrmCreateProject::btnSelectUserClick()
{
    const TWF_ProjectOwner current = v_cbxOwner->GetProjectOwner();
    // When the owner is a rule and not a named user, the dialog opens without a preselected user.
    qint64 userID = current.OwnerType == potUser ? current.UserID : 0;
    if (SelectUser(this, QStringLiteral("You are selecting the owner for a new project."), userID) && userID > 0)
        v_cbxOwner->SetProjectOwner({potUser, userID}, true);
}

// Gives the words that the rule dialogs use for the project. A template named Audit yields: the
// new project of type "Audit". Without a template record the short form remains.
QString TfrmCreateProject::ProjectContext() const
{
    QString context = QStringLiteral("the new project");
    if (FProjectTemplateID != 0 && FContext.Factory) {
        IDBC_CacheRecord<TDBC_ProjectTemplateRecord> projectTemplate
            = FContext.Factory->GetDBC<TDBC_ProjectTemplates>()->GetRecordIntf(FProjectTemplateID);
        if (projectTemplate)
            context += QStringLiteral(" of type \"%1\"").arg(projectTemplate->GetProjectTemplateName().trimmed());
    }
    return context;
}

void TfrmCreateProject::actProjectsSetAutoDeadlineExecute()
{
    // The enabled state carries the schema check made by UpdateScheduleControls, so no rule can be
    // edited that the tables cannot hold.
    if (!FSetAutoDeadlineAction->isEnabled())
        return;
    if (!EditProjectAutoDeadline(ProjectContext(), FRecurrency.RecurrencyType, FAutoDeadline))
        return;
    SetFormModified(true);
    // The new rule changes the due date, the description of the rules and the creation schedule,
    // which are all produced there.
    UpdateScheduleControls();
    FireUpdateAllControls();
}

void TfrmCreateProject::actProjectsSetRecurrencyInstructionsRulesExecute()
{
    // This action also needs a recurrent project; UpdateScheduleControls put both conditions into
    // its enabled state.
    if (!FSetCopyRulesAction->isEnabled())
        return;
    if (!EditProjectRecurrencyCopyRules(ProjectContext(), FRecurrencyCopyRules))
        return;
    SetFormModified(true);
    // The copy rules are part of the description text, which has to be produced again.
    UpdateScheduleControls();
    FireUpdateAllControls();
}

bool TfrmCreateProject::CanSave()
{
    // Lists that are still loading may not hold their final selection yet, so saving waits for
    // them. The conditions that need an explanation, such as the client or the start date, are
    // left to Validate.
    return TfrmBarManagerInputBase::CanSave() && !FLoading && !InputControlManager().IsLoadingControls()
        && FProjectTemplateID != 0 && v_cbxOwner->HasID();
}

bool TfrmCreateProject::HasProjectTemplates() const
{
    const QList<int> columns = vg_ProjectTemplates->ColumnSizes();
    // The group arranges its templates in columns; one column with an entry is enough.
    return std::any_of(columns.cbegin(), columns.cend(), [](int ACount) { return ACount > 0; });
}

bool TfrmCreateProject::UpdateAllControls()
{
    if (!TfrmBarManagerInputBase::UpdateAllControls())
        return false;
    const bool ready = !FLoading && !InputControlManager().IsLoadingControls();
    // Several clients appear as custom text such as "3 clients selected". The combo is locked
    // then, because a choice in it would reduce the list to one client.
    v_cbxCustomer->SetEnabled(ready && FSafeCustomerIDs.size() < 2);
    // An empty group means "no templates" only after the lists have loaded; before that the
    // caption would disappear for a moment at each build.
    const bool none = ready && IsInitialized() && !HasProjectTemplates();
    // The information panel says why, from the check of the input.
    FTemplatesCaption->setVisible(!none);
    AcceptAction()->SetHint(none ? kNoProjectTemplates : QString());
    return true;
}

// The first problem found is reported and the rest are skipped, so the order of the checks is the
// order in which the user meets them. The focus handler leads back to the control at fault.
void TfrmCreateProject::Validate(TFocusHandler &AFocusHandler, QString &AMessage)
{
    TfrmBarManagerInputBase::Validate(AFocusHandler, AMessage);
    if (!AMessage.isEmpty())
        return;
    // Tells a user who has not chosen yet from an office that has nothing to choose from.
    if (FProjectTemplateID == 0) {
        AMessage = HasProjectTemplates() ? QStringLiteral("Please choose a project template.") : kNoProjectTemplates;
        return;
    }
    if (FRequireCustomer && FSafeCustomerIDs.isEmpty()) {
        AMessage = QStringLiteral("Please select a client for this project.");
        AFocusHandler = [this] { v_cbxCustomer->SetFocus(); };
        return;
    }
    if (!v_cbxOwner->HasID()) {
        AMessage = QStringLiteral("Please assign project owner.");
        AFocusHandler = [this] { v_cbxOwner->SetFocus(); };
        return;
    }
    // Checked again because SetInitialDate keeps a date it has complained about.
    if (const QString error = CheckInitialDate(FRecurrency, FInitialDate); !error.isEmpty()) {
        SetScheduleText(QStringLiteral("N/A"), false);
        AMessage = QStringLiteral("There is a problem with the project start date:\n") + EnsureSentenceEnd(error);
        AFocusHandler = [this] { FInitialDateEdit->setFocus(); };
        return;
    }
    // Every client gets a project of its own, and each of them would receive the same FEmailID.
    if (FEmailID != 0 && FSafeCustomerIDs.size() >= 2) {
        AMessage = QStringLiteral("You cannot attach one email to many clients. Please either select one client or do "
                                  "not attach an email when creating the project for several clients.");
        AFocusHandler = [this] { v_cbxCustomer->SetFocus(); };
    }
}

// Looks the template up again at save time, since it may have been deleted or disabled after it
// was chosen. The result completes the sentence "Failed to create the project because", and an
// empty string means no objection. It uses the factory unchecked, so Save tests that first.
QString TfrmCreateProject::TemplateRefusal() const
{
    IDBC_CacheRecord<TDBC_ProjectTemplateRecord> projectTemplate
        = FContext.Factory->GetDBC<TDBC_ProjectTemplates>()->GetRecordIntf(FProjectTemplateID);
    if (!projectTemplate)
        return QStringLiteral("its project template no longer exists.");
    if (projectTemplate->GetDeletedValue())
        return QStringLiteral("its project template is deleted.");
    if (projectTemplate->GetIsDisabled())
        return QStringLiteral("its project template is disabled.");
    return QString();
}

bool TfrmCreateProject::Save()
{
    if (!TfrmBarManagerInputBase::Save())
        return false;
    if (!FContext.Factory)
        throw Exception(QStringLiteral("The project cannot be created: no database is connected."));
    if (const QString refusal = TemplateRefusal(); !refusal.isEmpty()) {
        ShowErrorMessage(QStringLiteral("Failed to create the project because ") + refusal);
        SetFormModified(false);
        return true;
    }
    // From here on the control values are read on the calling thread into FSafe fields, which
    // CreateForCustomer uses in place of the widgets.
    FSafeProjectOwner = v_cbxOwner->GetProjectOwner();
    FSafeProjectYear = FYearEdit->value();
    // An empty combo is stored as its own unselected id, so the value does not depend on what
    // GetID gives without a selection.
    FSafeProjectQuarter
        = qint32(v_cbxProjectQuarter->HasID() ? v_cbxProjectQuarter->GetID() : v_cbxProjectQuarter->UnselectedID());
    FSafeProjectMonth
        = qint32(v_cbxProjectMonth->HasID() ? v_cbxProjectMonth->GetID() : v_cbxProjectMonth->UnselectedID());
    FSafeProjectWeek = qint32(v_cbxProjectWeek->HasID() ? v_cbxProjectWeek->GetID() : v_cbxProjectWeek->UnselectedID());
    // Only a recurrent project takes the chosen start as its creation date; others pass 0.
    FSafeCreationDate = FRecurrency.IsRecurrent() ? FInitialDate : 0;
    FSafeOfficeID = v_cbxOffice->HasID() ? v_cbxOffice->GetID() : v_cbxOffice->UnselectedID();
    FSafeProjectInfo = v_Instructions->GetRichText();
    FNoteCopies.clear();
    // No client still means one project, so at least one slot for notes is needed.
    const int projects = qMax(1, int(FSafeCustomerIDs.size()));
    TDBC_NoteRecordTable *notes = FNotes->DeferredNoteTable();
    // Each project takes its copy of the notes away by moving it, so they cannot share one table.
    // Two clients get copies 0 and 1, matching their index in the client list; without notes the
    // slots stay null.
    for (int i = 0; i < projects; ++i)
        FNoteCopies.push_back(notes && notes->GetCount() > 0 ? std::unique_ptr<TDBC_NoteRecordTable>(
                                  static_cast<TDBC_NoteRecordTable *>(notes->GetCopy(true).release()))
                                                             : nullptr);
    BeginSaving();
    try {
        TAutoHourglass hourglass;
        const int count = int(FSafeCustomerIDs.size());
        if (count <= 1) {
            // No client gives index -1 and one client gives index 0. The null thread tells
            // CreateForCustomer that it runs on the calling thread.
            CreateForCustomer(count - 1, nullptr);
        } else {
            TVdcActionDescription words;
            words.Init(QStringLiteral("create"), QStringLiteral("created"), QStringLiteral("project"),
                QStringLiteral("projects"));
            TDBC_Factory *factory = FContext.Factory;
            // The description callback captures its own copy of the list and the factory, so it
            // does not reach into the form.
            const QList<qint64> clients = FSafeCustomerIDs;
            // Calls CreateForCustomer once for each index from the long operation's threads, and
            // names a client by the same index in its messages.
            ExecuteLongOperation(
                words, count,
                [this](TStdPooledThread *AThread, int AIndex, QString &) { CreateForCustomer(AIndex, AThread); }, {},
                {}, {},
                [factory, clients](int AIndex) {
                    return TDBC_Customers::GetCustomerDescription(factory, clients.value(AIndex), false, false);
                });
        }
    } catch (...) {
        // BeginSaving must be balanced on failure too, before the exception goes on to the caller.
        // The form then stays modified, because the flag is cleared only after success.
        EndSaving();
        throw;
    }
    EndSaving();
    SetFormModified(false);
    return true;
}

// Creates the project for one entry of the client list, or for no client when AIndex is -1. It
// reads only fields that Save has prepared, never a control, as it may run on a pooled thread;
// AThread is null on the calling thread.
void TfrmCreateProject::CreateForCustomer(int AIndex, TStdPooledThread *AThread)
{
    TDBC_Factory *factory = FContext.Factory;
    const qint64 customerID = AIndex >= 0 ? FSafeCustomerIDs.value(AIndex) : 0;
    // CreateCustomProject takes ownership of the overrides, so each project gets its own copy;
    // null means that the template's defaults apply unchanged.
    std::unique_ptr<TWF_TaskOwnerAndInstructionsList> saved
        = FSavedInstructions.IsEmpty() ? nullptr : FSavedInstructions.GetCopy();
    TWF_OwnerAssignmentMode mode = oamManual;
    TWF_NewProjectValues values;
    // The default owner may be a rule that depends on the client, so it is worked out separately
    // for each project.
    values.ProjectOwnerID = TDBC_ProjectRecord::GetDefaultProjectOwnerID(
        factory, FSafeProjectOwner, customerID, FContext.CurrentUserID, mode);
    values.ProjectInstructions = FSafeProjectInfo;
    values.ProjectYear = FSafeProjectYear;
    values.ProjectQuarter = FSafeProjectQuarter;
    values.ProjectMonth = FSafeProjectMonth;
    values.ProjectWeek = FSafeProjectWeek;
    values.ProjectManagerID = values.ProjectCreatorID = FContext.CurrentUserID;
    values.ProjectTemplateID = FProjectTemplateID;
    values.ProjectCustomerID = customerID;
    values.ProjectOfficeID = FSafeOfficeID;
    values.ProjectDeadline = FDueBy;
    values.CreatedTimeStampServerTz = FSafeCreationDate;
    values.ProjectRecurrencyType = FRecurrency.RecurrencyType;
    values.ProjectAutoDeadline = FAutoDeadline;
    values.RecurrencyCopyRules = TWF_RecurrencyCopyRules(FRecurrencyCopyRules);
    values.ProjectPeriod = FProjectPeriod;
    // The frame carries what the write needs from its surroundings: the session mutex if the
    // context supplies one, this form, the thread and the factory's workflow mutex.
    const TWF_WriteFrame frame {
        FContext.SessionMutex ? FContext.SessionMutex() : nullptr, this, AThread, factory->GetWorkFlowAtomicMutex()};
    // Index -1 uses slot 0, the single copy made when there is no client. The move empties the
    // slot, so a slot serves one call for each Save.
    std::unique_ptr<TDBC_NoteRecordTable> notes = std::move(FNoteCopies.at(size_t(qMax(0, AIndex))));
    TDBC_ProjectRecord::CreateCustomProject(
        factory, values, mode, std::move(saved), nullptr, FEmailID, frame, std::move(notes));
}

TSaveDialogMessage TfrmCreateProject::GetSaveDialogMessage()
{
    // The texts go by position: title and question, then a caption with its explanation for saving
    // and for discarding, and the same pair for cancelling.
    return {QStringLiteral("You have made changes to the new project"),
        QStringLiteral("What do you want to do with your changes?"), QStringLiteral("Save the changes"),
        QStringLiteral("Create the new project and close the editor."), QStringLiteral("Discard the changes"),
        QStringLiteral("Discard changes and close the editor."), QStringLiteral("Cancel"),
        QStringLiteral("Go back to editing")};
}

namespace {

// The single way in for the public openers, which pass 0 for what they do not have. Without a
// database no window is opened.
void ShowCreateProject(const TWorkflowScreensContext &AContext, qint64 ACustomerID, qint64 AOfficeID, qint64 AEmailID)
{
    if (!AContext.Factory)
        return;
    auto *form = new TfrmCreateProject(AContext);
    // Office, email and client are handed over before the window is shown, because
    // ReadFromLinkedObjects uses the office and the clients to fill the controls.
    form->SetOfficeID(AOfficeID);
    form->SetEmailID(AEmailID);
    form->SetCustomerIDs({ACustomerID});
    ShowWorkflowWindow(form);
}

} // namespace

void ShowFormCreateProjectPlain(const TWorkflowScreensContext &AContext)
{
    ShowCreateProject(AContext, 0, 0, 0);
}

void ShowFormCreateProject(const TWorkflowScreensContext &AContext, qint64 ACustomerID, qint64 AOfficeID)
{
    ShowCreateProject(AContext, ACustomerID, AOfficeID, 0);
}

// The email id ends up in CreateCustomProject; Validate makes sure that it goes with no more than
// one client.
void ShowFormCreateProjectForEmail(
    const TWorkflowScreensContext &AContext, qint64 ACustomerID, qint64 AOfficeID, qint64 AEmailID)
{
    ShowCreateProject(AContext, ACustomerID, AOfficeID, AEmailID);
}

// Has to run before the window is opened for the size to take effect, since it only registers a
// callback for this form class.
void RegisterCreateProjectBehavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmCreateProject>(
        [](QWidget *AForm) { TVdcMainForm::SetFormSize(AForm, 1000, 750); });
}

} // namespace bcv
