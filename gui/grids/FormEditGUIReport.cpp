/*
 * Shows a modal window that creates a GUI report or edits an existing one, and offers to copy it
 * to another user. One record object, owned by the form, sits in the middle: the linked controls
 * read and write it through a raw pointer, while the description box is copied to and from it by
 * hand. Saving validates the controls first, then writes them into the record and makes the create
 * or the update call. The dialog functions take their factory, session and current user from one
 * installed context, so that context has to be installed before a dialog can open.
 */
#include "gui/grids/FormEditGUIReport.h"

#include "datacache/DBC_Factory.h"
#include "gui/BarMenuFilterManager.h"
#include "gui/VdcActionView.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/ClassBarManagerInputFormDBCMT.h"
#include "gui/grids/ClassBarMenuView_ActionList.h"
#include "gui/grids/ClassDBC_GuiReports.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "gui/inputs/ClassVDCG_User.h"
#include "gui/inputs/ClassVDC_User.h"
#include "gui/inputs/ComboBoxView.h"
#include "gui/inputs/TextEditView.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Hourglass.h"
#include "platform/widgets/InputEditors.h"
#include "platform/widgets/Ribbon.h"

#include <QFormLayout>
#include <QFrame>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace bcv {

namespace {

constexpr int kHelpContext = 905;
constexpr int kCopySmallImage = 434;
constexpr int kCopyLargeImage = 307;
constexpr int kCreateAlertIcon = 304;
/// The state codes of the report status menu.
constexpr qint32 kStatusNotDeleted = 0;
constexpr qint32 kStatusDeleted = 1;

// Column names used with the by-name access of the record, both by the form and by the defaults of
// a new report.
const QString FieldName = QStringLiteral("REPORT_NAME");
const QString FieldDescription = QStringLiteral("REPORT_DESCRIPTION");
const QString FieldFormName = QStringLiteral("REPORT_FORM_NAME");

// The one context that the dialogs share. It is built empty on first use, and because a reference
// is returned, an assignment to the result changes what later dialogs see.
TGuiReportDialogContext &InstalledContext()
{
    static TGuiReportDialogContext context;
    return context;
}

QString Quoted(const QString &AText)
{
    return QLatin1Char('"') + AText + QLatin1Char('"');
}

/// Runs the dialog for the report (0: new, filled by ADefaults) and answers its modal result.
TModalResult RunDialog(qint64 AReportID, const std::function<void(TDBC_GuiReportRecord &)> &ADefaults,
    const std::function<void(TfrmEditGUIReport &, TModalResult)> &AOnClose = {})
{
    const TGuiReportDialogContext &context = InstalledContext();
    // The form's constructor uses the factory at once, so without an installed one the dialog ends
    // here as if it had been cancelled.
    if (!context.Factory)
        return mrCancel;
    TfrmEditGUIReport form(context, AReportID, TVdcMainForm::MainForm());
    if (ADefaults) {
        TfrmEditGUIReport *target = &form;
        // The setter has to be listed before Load, because loading a new record is what runs it.
        // ADefaults is copied into the lambda, and the pointer to the form stays valid because the
        // form holds the setter itself.
        form.AddDefaultEntityValueSetter([target, ADefaults] { ADefaults(*target->ReportRecord()); });
    }
    form.InitializeForm();
    form.Load();
    const TModalResult result = form.ShowModal();
    // Runs while the form still exists: the record belongs to the form, so its values can't be
    // read after this function returns.
    if (AOnClose)
        AOnClose(form, result);
    return result;
}

} // namespace

TfrmEditGUIReport::TfrmEditGUIReport(const TGuiReportDialogContext &AContext, qint64 AReportID, QWidget *AParent)
    : TfrmBarManagerInputBase(AParent), FContext(AContext)
{
    setObjectName(QStringLiteral("frmEditGUIReport"));
    FLayoutBarManagerPath = QStringLiteral("TfrmEditGUIReport.BarManager");
    SetSaveMode();
    SetHelpContext(kHelpContext);
    HideSaveAndNew();
    SetStatusBarVisible(true);
    setWindowTitle(QStringLiteral("Edit GUI Report"));

    auto *reports = FContext.Factory->GetDBC<TDBC_GuiReports>();
    // The controls, the binding and the callbacks below keep the raw pointer of this record, so it
    // has to stay the same object for the life of the form. A reload must refill it, not replace
    // it.
    FReportRecord = reports->CreateDatabaseRecord();
    FBarFilterManager = std::make_unique<TBarMenuFilterManager>(Synchronizer());
    FBarFilterManager->SetOwnerUAC([this] { FireUpdateAllControls(); });
    FBarFilterManager->SetOwnerReady([this] { return IsFormReady(); });

    // Controls: the panel, then the four fields.
    auto *layout = new QVBoxLayout(ContentPanel());
    // Added to the layout first so that the information panel, created further down, appears above
    // the fields.
    auto *infoFrame = new QFrame(ContentPanel());
    layout->addWidget(infoFrame);
    auto *fields = new QFormLayout();
    layout->addLayout(fields);
    edtReportName = new TTextEdit(ContentPanel());
    edtReportName->setObjectName(QStringLiteral("edtReportName"));
    cbxUser = new TComboBoxEdit(ContentPanel());
    cbxUser->setObjectName(QStringLiteral("cbxUser"));
    edtReportFormName = new TTextEdit(ContentPanel());
    edtReportFormName->setObjectName(QStringLiteral("edtReportFormName"));
    memReportDescription = new QPlainTextEdit(ContentPanel());
    memReportDescription->setObjectName(QStringLiteral("memReportDescription"));
    fields->addRow(QStringLiteral("Report name:"), edtReportName);
    fields->addRow(QStringLiteral("Report owner:"), cbxUser);
    fields->addRow(QStringLiteral("Applies to:"), edtReportFormName);
    fields->addRow(QStringLiteral("Report description:"), memReportDescription);
    // The description has no linked input control, so nothing else would report its edits.
    // AllChange marks the form as modified, and the read and write overrides move the text.
    connect(memReportDescription, &QPlainTextEdit::textChanged, this, [this] { AllChange(); });

    // The Reports bar: the status menu and the copy command.
    TBar *barReports = BarManager()->AddBar(QStringLiteral("Reports"), QStringLiteral("barReports"));
    barReports->SetLargeItems(true);
    barsiReportsStatus = new TBarSubItem(BarManager());
    barsiReportsStatus->setObjectName(QStringLiteral("barsiReportsStatus"));
    barsiReportsStatus->SetCaption(QStringLiteral("Change Report Status"));
    barReports->ItemLinks().Add(barsiReportsStatus);
    auto *barlbReportsCopyToAnotherUser = new TBarLargeButton(BarManager());
    barlbReportsCopyToAnotherUser->setObjectName(QStringLiteral("barlbReportsCopyToAnotherUser"));
    auto *actReportsCopyToAnotherUser = new TAction(this);
    actReportsCopyToAnotherUser->SetCaption(QStringLiteral("Copy Report To Another User"));
    barlbReportsCopyToAnotherUser->SetAction(actReportsCopyToAnotherUser);
    barReports->ItemLinks().Add(barlbReportsCopyToAnotherUser);
    RibbonTab()->AddGroup(barReports);

    a_ReportsCopyToAnotherUser
        = &TVdcActionView::Link(&ActionManager(), actReportsCopyToAnotherUser, {barlbReportsCopyToAnotherUser});
    a_ReportsCopyToAnotherUser->SetActionInfo(QStringLiteral("copy report to"), QStringLiteral("copied to"),
        QStringLiteral("other users"), QStringLiteral("another user"));
    a_ReportsCopyToAnotherUser->SetActionSmallImageIndex(kCopySmallImage);
    a_ReportsCopyToAnotherUser->SetActionLargeImageIndex(kCopyLargeImage);
    // A copy is made from the report's id, which a new report doesn't have yet, and the target
    // user can only be chosen where a selection routine exists.
    a_ReportsCopyToAnotherUser->AddOnEnable([this] { return IsExistingEntity() && HasSelectUserRoutine(); });
    a_ReportsCopyToAnotherUser->SetOnExecute([this] { CopyToAnotherUser(); });

    // Holds the id of the edited report without showing it, 0 meaning a new one. The binding
    // receives this view below, so it must exist before CreateFormDBCMT.
    f_GuiReportID = TBarMenuFilterView_ID::AddHidden(FBarFilterManager.get());
    f_GuiReportID->SetFilterValue(AReportID, TBarMenuFilterView::fceYes);

    TDBC_Record *record = FReportRecord.get();
    v_edtReportName = TTextEditView::Link(
        this, &InputControlManager(), edtReportName, true,
        [record] { return static_cast<TDBC_GuiReportRecord *>(record)->GetGuiReportName(); },
        [record](const QString &AName) { static_cast<TDBC_GuiReportRecord *>(record)->SetGuiReportName(AName); });
    v_cbxUser = TInputControlData_User::Link(this, &InputControlManager(), cbxUser, ctSelectControl, QString());
    v_cbxUser->Link([record] { return static_cast<TDBC_GuiReportRecord *>(record)->GetUserID(); },
        [record](qint64 AUserID) { static_cast<TDBC_GuiReportRecord *>(record)->SetUserID(AUserID); });
    // The owner is displayed but can't be changed here; handing the report to someone else goes
    // through the copy command.
    v_cbxUser->SetEnabled(false);
    v_edtReportFormName = TTextEditView::Link(
        this, &InputControlManager(), edtReportFormName, true,
        [record] { return static_cast<TDBC_GuiReportRecord *>(record)->GetGuiReportFormName(); },
        [record](const QString &AName) { record->SetValueByName(FieldFormName, Variant(AName)); });
    v_edtReportFormName->SetEnabled(false);

    TRecordStatusContext status;
    status.Factory = FContext.Factory;
    status.SessionMutex = FContext.SessionMutex;
    status.Broadcaster = this;
    v_ReportStatus
        = TBarMenuView_GuiReportStatus::Link(FBarFilterManager.get(), barsiReportsStatus, &ActionManager(), status);
    // Copies the state chosen in the menu into the record in memory and refreshes the commands. It
    // doesn't mark the form as modified, so a change of status alone raises no question about
    // unsaved edits from here.
    TBarMenuView_GuiReportStatus::SetOnStatusChange(v_ReportStatus, [this](bool ADeleted) {
        FReportRecord->SetDeletedValue(ADeleted);
        FireUpdateAllControls();
    });
    v_ReportStatus->Build();

    ActionDescription().Init(
        QStringLiteral("update"), QStringLiteral("updated"), QStringLiteral("reports"), QStringLiteral("report"));
    CreateInfoPanel(infoFrame);
    // Subscribing comes last in the chain, when the record, its description routine and the id
    // filter are all in place.
    CreateFormDBCMT()
        .SetCreateAlertIconIndex(kCreateAlertIcon)
        .SetRecord(
            record,
            [record](bool APartOfSentence, bool AShowDeleted) {
                return static_cast<TDBC_GuiReportRecord *>(record)->GetGuiReportDescription(
                    APartOfSentence, AShowDeleted);
            },
            f_GuiReportID)
        .Subscribe();
    // Starts only after each view has been linked and the binding exists.
    InputControlManager().BuildControls();
}

// Stops everything that can still call back into the form. The base destructor also ends builds
// and subscriptions, but it runs after the members of this class, the record among them, have been
// destroyed, so that would be too late for callbacks holding the record's pointer.
TfrmEditGUIReport::~TfrmEditGUIReport()
{
    FormDBCMT()->Unsubscribe();
    // Status writes were given this form as their broadcaster, so they have to finish while it
    // still exists.
    if (v_ReportStatus)
        v_ReportStatus->WaitForWrites();
    FBarFilterManager->AbortAndWaitForControls();
}

TDBC_GuiReportRecord *TfrmEditGUIReport::ReportRecord() const
{
    return static_cast<TDBC_GuiReportRecord *>(FReportRecord.get());
}

// Handles typing in the description box. Changes made before initialization or during a load are
// not user edits and are ignored. The first real edit sets the modified mark; later ones only
// refresh the commands.
void TfrmEditGUIReport::AllChange()
{
    if (!IsInitialized() || IsLoading())
        return;
    if (IsFormModified())
        FireUpdateAllControls();
    else
        SetFormModified(true);
}

void TfrmEditGUIReport::SetActiveControl()
{
    // Moves the focus once per form, so that later calls don't pull the cursor away from the field
    // the user is working in.
    if (FActiveControlSet)
        return;
    FActiveControlSet = true;
    edtReportName->setFocus();
}

void TfrmEditGUIReport::ReadFromLinkedObjects(bool ATriggerEvents)
{
    TfrmBarManagerInputBase::ReadFromLinkedObjects(ATriggerEvents);
    QString description;
    FReportRecord->TryStringByNameOrEmpty(FieldDescription, description);
    {
        // Filling the box by code would otherwise emit textChanged and reach AllChange, which
        // could mark a form as modified although the user typed nothing.
        const QSignalBlocker quiet(memReportDescription);
        memReportDescription->setPlainText(description);
    }
    // The menu doesn't read the record itself, so each refresh hands it the id and the deleted
    // flag.
    v_ReportStatus->SetRecordID(FReportRecord->GetIdentityValue());
    v_ReportStatus->ShowStatus(FReportRecord->GetDeletedValue() ? kStatusDeleted : kStatusNotDeleted);
}

void TfrmEditGUIReport::WriteToLinkedObjects()
{
    // The linked controls write first. An abort among them is absorbed by the base, so the
    // description is still written afterwards.
    TfrmBarManagerInputBase::WriteToLinkedObjects();
    FReportRecord->SetValueByName(FieldDescription, Variant(memReportDescription->toPlainText()));
}

void TfrmEditGUIReport::Validate(TFocusHandler &AFocusHandler, QString &AMessage)
{
    TfrmBarManagerInputBase::Validate(AFocusHandler, AMessage);
    // An error found by the base keeps its own message and focus target; the checks below would
    // overwrite both.
    if (!AMessage.isEmpty())
        return;
    const auto focusName = [this] { edtReportName->setFocus(); };
    // Taken from the control and not from the record, because Save validates before it writes the
    // controls back. Trimming makes a name of spaces only count as empty.
    const QString name = v_edtReportName->GetTextEditValue().trimmed();
    if (name.isEmpty()) {
        AMessage = QStringLiteral("Please enter the name of the report.");
        AFocusHandler = focusName;
        return;
    }
    TDBC_GuiReportRecord *report = ReportRecord();
    const QString formName = report->GetGuiReportFormName();
    bool isDeleted = false;
    // Looks for the same name under the same owner and form. For the name Sales on the form
    // Orders, a hit gives: A report "Sales" for form "Orders" already exists. The deleted flag
    // then selects the ending, since a report marked as deleted may be hidden from the user and
    // can be undeleted instead.
    if (!FContext.Factory->GetDBC<TDBC_GuiReports>()->HasDuplicateGuiReportName(
            report->GetIdentityValue(), report->GetUserID(), name, formName, isDeleted))
        return;
    const QString subject
        = QStringLiteral("A report ") + Quoted(name) + QStringLiteral(" for form ") + Quoted(formName);
    AMessage = isDeleted ? subject
            + QStringLiteral(" already exists, however it is marked as deleted. "
                             "Please enter a different name or undelete the existing report.")
                         : subject + QStringLiteral(" already exists. Please enter a different name of the report.");
    AFocusHandler = focusName;
}

bool TfrmEditGUIReport::Save()
{
    // Validation has already shown its message and set the focus when this fails, so the record is
    // left untouched.
    if (!TfrmBarManagerInputBase::Save())
        return false;
    ShowHourglassCursor();
    BeginSaving();
    try {
        WriteToLinkedObjects();
        // The session is optional: without a routine in the context, a null pointer is passed on.
        const ISQL_FrameWorkSessionMutexPtr session = FContext.SessionMutex ? FContext.SessionMutex() : nullptr;
        if (IsNewEntity())
            ReportRecord()->CreateNewGuiReport(session, this, nullptr);
        else
            ReportRecord()->UpdateGuiReport(session, this, nullptr);
    } catch (...) {
        // Closes the saving bracket and restores the cursor before passing the exception on. A
        // bracket left open would make the form refuse to close, because closing is denied while a
        // save runs.
        EndSaving();
        HideHourglassCursor();
        throw;
    }
    EndSaving();
    HideHourglassCursor();
    return true;
}

// Runs after each completed load, so the title follows the record: it is rebuilt from the report's
// description after a reload.
void TfrmEditGUIReport::FormLoaded(bool AFirstLoad)
{
    TfrmBarManagerInputBase::FormLoaded(AFirstLoad);
    if (IsNewEntity()) {
        setWindowTitle(QStringLiteral("Create Report"));
    } else {
        setWindowTitle(QStringLiteral("Edit ") + ReportRecord()->GetGuiReportDescription(false, false));
        v_ReportStatus->SetRecordID(FReportRecord->GetIdentityValue());
    }
    barsiReportsStatus->SetEnabled(true);
}

void TfrmEditGUIReport::CopyToAnotherUser()
{
    qint64 userID = 0;
    if (!SelectUser(
            this, QStringLiteral("You are selecting the user who you would like to copy the report to."), userID)
        || userID == 0)
        return;
    // The picker lists the owner too; a copy for the owner would repeat the report's name.
    if (userID == ReportRecord()->GetUserID()) {
        ShowErrorMessage(QStringLiteral("The report already belongs to the chosen user. Please choose another user."));
        return;
    }
    const ISQL_FrameWorkSessionMutexPtr session = FContext.SessionMutex ? FContext.SessionMutex() : nullptr;
    // Only the report's id is handed over, not the record in memory, so edits that haven't been
    // saved are not passed along.
    TDBC_GuiReportsGuiHelper::CopyReportToUser(
        FContext.Factory->GetDBC<TDBC_GuiReports>(), userID, FReportRecord->GetIdentityValue(), session);
}

// ---- The dialogs --------------------------------------------------------------------------------------

void InstallGuiReportDialogs(const TGuiReportDialogContext &AContext)
{
    // Replaces the context for dialogs opened from now on. Installing a context without a factory
    // also removes the create hook, so callers of the hook don't reach a dialog that could only
    // cancel.
    InstalledContext() = AContext;
    if (AContext.Factory)
        GuiReportHooks().CreateReport = ShowFormCreateGUIReportDialog;
    else
        GuiReportHooks().CreateReport = nullptr;
}

// Creates a report for a form from the given grid view and filters. Both outputs are reset first,
// so after a cancel the id is 0, and the answer is true only for an OK result.
bool ShowFormCreateGUIReportDialog(const QString &AReportFormName, const Variant &AGridView, const Variant &AFilters,
    QString &AReportName, qint64 &AReportID)
{
    AReportName.clear();
    AReportID = 0;
    const TGuiReportDialogContext &context = InstalledContext();
    const qint64 userID = context.CurrentUserID ? context.CurrentUserID() : 0;
    // Some databases lack the version column; writing it by name is skipped for them.
    const bool hasVersion = context.Factory && context.Factory->GetDBC<TDBC_GuiReports>()->HasVersionColumn();
    const TModalResult result = RunDialog(
        0,
        [&](TDBC_GuiReportRecord &ARecord) {
            ARecord.SetUserID(userID);
            ARecord.SetDeletedValue(false);
            ARecord.SetValueByName(FieldName, Variant(QString()));
            ARecord.SetValueByName(FieldDescription, Variant(QString()));
            ARecord.SetValueByName(FieldFormName, Variant(AReportFormName));
            ARecord.SetValueByName(QStringLiteral("REPORT_DATA_GRID_VIEW"), AGridView);
            ARecord.SetValueByName(QStringLiteral("REPORT_DATA_FILTERS"), AFilters);
            if (hasVersion)
                ARecord.SetValueByName(
                    QStringLiteral("REPORT_VERSION"), Variant(qint32(TBarMenuReportManager::CurrentReportVersion)));
        },
        [&](TfrmEditGUIReport &AForm, TModalResult AResult) {
            // The name is returned after a cancel too, as the record last held it; the id is
            // returned only after OK, when the save has run.
            AReportName = AForm.ReportRecord()->GetGuiReportName();
            if (AResult == mrOk)
                AReportID = AForm.ReportRecord()->GetIdentityValue();
        });
    return result == mrOk;
}

TModalResult ShowFormEditGUIReport(qint64 AReportID)
{
    // The empty routine means that no default setter is added, since an existing report brings its
    // own values.
    return RunDialog(AReportID, {});
}

void RegisterEditGUIReportBehavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmEditGUIReport>(
        [](QWidget *AForm) { TVdcMainForm::SetStandardFormSize(AForm); });
}

} // namespace bcv
