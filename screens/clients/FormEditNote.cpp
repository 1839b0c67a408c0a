/*
 * Builds the window that shows, creates, edits and deletes one note, and the routines that open
 * it. The show routines take a context (factory and session mutex), create the form, give it a
 * note id or default links, show it, and only then initialize and load it. The form owns one note
 * record, which the text view, the related commands and the info panel read through callbacks, so
 * a reload needs no rewiring. A note carries nine link ids, where 0 means no link. The six related
 * commands and the sentence about them are driven by one table whose row order the form's action
 * pointers share.
 */
#include "screens/clients/FormEditNote.h"

#include "app/FormMainWindow.h"
#include "datacache/DBC_Factory.h"
#include "foundation/text/TextRoutines.h"
#include "gui/BarMenuFilterManager.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/InfoPanelSentenceBuilder.h"
#include "gui/UnitDataModule.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/VdcActionView.h"
#include "gui/VdcMainForm.h"
#include "gui/grids/ClassBarManagerInputFormDBCMT.h"
#include "gui/inputs/ClassVDC_NoteEntityType.h"
#include "gui/inputs/RichViewFrameView.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Hourglass.h"
#include "platform/widgets/InputEditors.h"
#include "platform/widgets/Ribbon.h"
#include "records/notes/ClassDBC_Notes.h"
#include "security/PermissionFacts.h"
#include "security/UnitPermissions.h"

#include <QFrame>
#include <QVBoxLayout>

namespace bcv {

namespace {

constexpr int kCreateAlertIcon = 240;
constexpr int kNewNoteIcon = 232;
constexpr int kNoteIcon = 234;
// Limits the description alone: NoteEditorCaption puts "View " or "Edit " in front after the cut,
// so the whole title can be longer than this.
constexpr qsizetype kCaptionLength = 40;

/// The nine links in the order of the show routines: client, task, task template, project, project
/// template, payment, invoice, deposit, document.
enum TLink {
    // The values run from 0 to 8 without gaps and index TNoteLinks. RememberLinksForNextNote loops
    // from lnCustomer to lnDocument, so those two must stay first and last, and a new link must
    // also be added to LinkOf and SetNoteLinks.
    lnCustomer,
    lnTask,
    lnTaskTemplate,
    lnProject,
    lnProjectTemplate,
    lnPayment,
    lnInvoice,
    lnDeposit,
    lnDocument
};

// Reads one link by its TLink index, which lets the table and loops treat the separate getters
// alike. Any value without a case of its own falls to the document id, so a new enumerator needs
// its case here.
qint64 LinkOf(const TDBC_NoteRecord &ANote, int ALink)
{
    switch (ALink) {
    case lnCustomer:
        return ANote.GetCustomerID();
    case lnTask:
        return ANote.GetTaskID();
    case lnTaskTemplate:
        return ANote.GetTaskTemplateID();
    case lnProject:
        return ANote.GetProjectID();
    case lnProjectTemplate:
        return ANote.GetProjectTemplateID();
    case lnPayment:
        return ANote.GetPaymentID();
    case lnInvoice:
        return ANote.GetInvoiceID();
    case lnDeposit:
        return ANote.GetDepositID();
    default:
        return ANote.GetDocumentID();
    }
}

/// Writes the kind and the nine links, each marked modified.
void SetLinks(TDBC_NoteRecord &ANote, TDBC_NoteRecord::TNoteEntityType AKind, const TNoteLinks &ALinks)
{
    ANote.SetEntityType(AKind);
    SetNoteLinks(ANote, ALinks);
}

// Gives 0 when no permission facts are available.
qint64 CurrentUserID()
{
    const auto facts = GetPermissionFacts();
    return facts ? facts->GetCurrentUserID() : 0;
}

// The static lives inside the function, so it is constructed on first use and does not depend on
// the initialization order of other files.
TNoteScreensContext &InstalledContext()
{
    static TNoteScreensContext context;
    return context;
}

/// A Related command: its button in the bar, enabled for a link in a non-modal form with the hook set.
struct TRelated {
    const char *Caption;
    // Plural and Single feed the action's messages. Single also names the item in the info panel
    // when it has no description.
    const char *Plural;
    const char *Single;
    int Link;
    // A pointer to the member, not a copy of the hook. The current function is looked up each time
    // the command is enabled or run, so a hook set after the form was built still takes effect.
    std::function<void(qint64)> TNoteRelatedHooks::*Hook;
    TDBC_EntityType EntityType;
    // Passed on to the factory's GetDescription when the related sentence is built; false for
    // clients and tasks, true for the other four rows.
    bool ShowDeleted;
};

// The row order must match the two view arrays, in the constructor and in BuildRelatedSentence,
// because all are walked with the same index. The array has static storage, so the form's
// callbacks may keep references to its rows. Task template, project template and document links
// have no row and so get neither a button nor a part in the sentence.
const TRelated kRelated[] = {
    {"Edit Client", "clients", "client", lnCustomer, &TNoteRelatedHooks::EditClient, etCustomer, false},
    {"Edit Task", "tasks", "task", lnTask, &TNoteRelatedHooks::EditTask, etTask, false},
    {"Edit Project", "projects", "project", lnProject, &TNoteRelatedHooks::EditProject, etProject, true},
    {"Edit Invoice", "invoices", "invoice", lnInvoice, &TNoteRelatedHooks::EditInvoice, etInvoice, true},
    {"Edit Payment", "payments", "payment", lnPayment, &TNoteRelatedHooks::EditPayment, etPayment, true},
    {"Edit Deposit", "deposits", "deposit", lnDeposit, &TNoteRelatedHooks::EditDeposit, etDeposit, true},
};

TBarLargeButton *AddButton(TBarManager *AManager, TBar *ABar, TAction *AAction)
{
    auto *button = new TBarLargeButton(AManager);
    button->SetAction(AAction);
    ABar->ItemLinks().Add(button);
    return button;
}

TAction *NewAction(QObject *AOwner, const QString &ACaption)
{
    auto *action = new TAction(AOwner);
    action->SetCaption(ACaption);
    action->SetHint(ACaption);
    return action;
}

} // namespace

// Replaces the whole context. One with a factory takes precedence over the main window's; one
// without a factory brings the main window back into use.
void InstallNoteScreens(const TNoteScreensContext &AContext)
{
    InstalledContext() = AContext;
}

TNoteScreensContext NoteScreensContext()
{
    // An installed context counts only when it has a factory.
    if (InstalledContext().Factory)
        return InstalledContext();
    // The cast gives null when there is no main form or it is of another class. The empty context
    // returned then has no factory, which CreateNoteForm turns into an exception.
    auto *main = qobject_cast<TfrmMainWindow *>(TVdcMainForm::MainForm());
    TDBC_Factory *factory = ValueDescriptorFactory();
    if (!main || !factory)
        return {};
    TSQL_FrameWorkGuiSession *session = &main->Session();
    // The mutex is fetched from the session at each call instead of once here. The callback holds
    // a plain pointer, so it must not be called after the main window is gone.
    return {factory, [session] { return session->GetSessionMutex(); }};
}

// Writes all nine links, zeros included, so links the record held before do not survive. For
// example, links with only index 0 set to 7 leave the note tied to client 7 and nothing else.
void SetNoteLinks(TDBC_NoteRecord &ANote, const TNoteLinks &ALinks)
{
    ANote.SetCustomerID(ALinks[lnCustomer]);
    ANote.SetTaskID(ALinks[lnTask]);
    ANote.SetTaskTemplateID(ALinks[lnTaskTemplate]);
    ANote.SetProjectID(ALinks[lnProject]);
    ANote.SetProjectTemplateID(ALinks[lnProjectTemplate]);
    ANote.SetPaymentID(ALinks[lnPayment]);
    ANote.SetInvoiceID(ALinks[lnInvoice]);
    ANote.SetDepositID(ALinks[lnDeposit]);
    ANote.SetDocumentID(ALinks[lnDocument]);
}

// One set of hooks shared by all note forms, returned by reference so that callers can fill it in.
TNoteRelatedHooks &NoteRelatedHooks()
{
    static TNoteRelatedHooks hooks;
    return hooks;
}

QString NoteEditorCaption(bool AView, const QString &ADescription)
{
    return (AView ? QStringLiteral("View ") : QStringLiteral("Edit "))
        + TruncateWithEllipsis(ADescription, kCaptionLength);
}

TfrmEditNote::TfrmEditNote(const TNoteScreensContext &AContext, QWidget *AParent)
    : TfrmBarManagerInputBase(AParent), FContext(AContext)
{
    setObjectName(QStringLiteral("frmEditNote"));
    FLayoutBarManagerPath = QStringLiteral("TfrmEditNote2.BarManager");
    SetSaveMode();
    setWindowTitle(QStringLiteral("Edit Note"));

    // CreateDatabaseRecord hands over a pointer of a more general type. Releasing it into
    // FNoteRecord makes the form the only owner, and the cast relies on the notes collection
    // creating note records.
    FNoteRecord.reset(
        static_cast<TDBC_NoteRecord *>(FContext.Factory->GetDBC<TDBC_Notes>()->CreateDatabaseRecord().release()));
    FBarFilterManager = std::make_unique<TBarMenuFilterManager>(Synchronizer());
    FBarFilterManager->SetOwnerUAC([this] { FireUpdateAllControls(); });
    FBarFilterManager->SetOwnerReady([this] { return IsFormReady(); });

    // The "Detail" page: the panel above the text.
    auto *layout = new QVBoxLayout(ContentPanel());
    auto *lgDescription = new QFrame(ContentPanel());
    lgDescription->setObjectName(QStringLiteral("lgDescription"));
    layout->addWidget(lgDescription);
    fraNote = new TfraRichTextEditor(ContentPanel());
    fraNote->setObjectName(QStringLiteral("fraNote"));
    layout->addWidget(fraNote, 1);

    // The hidden filter holds the note id. The show routines set it through NoteIDFilter before
    // the load, and CreateFormDBCMT ties it to the record below.
    f_NoteID = TBarMenuFilterView_NoteID::AddHidden(FBarFilterManager.get());
    TDBC_NoteRecord *note = FNoteRecord.get();
    // The getter and setter capture the record pointer itself, so FNoteRecord must keep the same
    // object for as long as the form lives.
    v_fraNote = TRichViewFrameView::Link(
        this, &InputControlManager(), fraNote->Editor(), [note] { return note->GetRichText(); },
        [note](const TExtRichText &AText) { note->SetRichText(AText); });

    // The "Note Actions" and "Related" bars.
    TBar *barNoteActions = BarManager()->AddBar(QStringLiteral("Note Actions"), QStringLiteral("barNoteActions"));
    barNoteActions->SetLargeItems(true);
    TAction *actDeleteNote = NewAction(this, QStringLiteral("Delete Note"));
    TAction *actViewPermissions = NewAction(this, QStringLiteral("View Permissions"));
    TBarLargeButton *barlbDeleteNote = AddButton(BarManager(), barNoteActions, actDeleteNote);
    TBarLargeButton *barlbViewPermissions = AddButton(BarManager(), barNoteActions, actViewPermissions);
    RibbonTab()->AddGroup(barNoteActions);
    TBar *barRelated = BarManager()->AddBar(QStringLiteral("Related"), QStringLiteral("barRelated"));
    barRelated->SetLargeItems(true);
    RibbonTab()->AddGroup(barRelated);

    a_DeleteNote = &TVdcActionView::Link(&ActionManager(), actDeleteNote, {barlbDeleteNote});
    a_DeleteNote->SetActionInfo(
        QStringLiteral("delete"), QStringLiteral("deleted"), QStringLiteral("notes"), QStringLiteral("note"));
    // Deleting needs a stored note that is not already marked deleted and a user allowed to delete
    // notes of this owner.
    a_DeleteNote->AddOnEnable([this] {
        return IsExistingEntity() && !FNoteRecord->GetDeletedValue() && CanDeleteQuickNote(FNoteRecord->GetOwnerID());
    });
    a_DeleteNote->SetOnConfirm();
    a_DeleteNote->SetOnExecute([this] { DeleteNote(); });

    a_ViewPermissions = &TVdcActionView::Link(&ActionManager(), actViewPermissions, {barlbViewPermissions});
    a_ViewPermissions->SetActionInfo(
        QStringLiteral("view"), QStringLiteral("viewed"), QStringLiteral("permissions"), QStringLiteral("permissions"));
    a_ViewPermissions->AddOnEnable([this] { return IsExistingEntity() && bool(NoteRelatedHooks().ViewPermissions); });
    a_ViewPermissions->SetOnExecute([this] {
        if (NoteRelatedHooks().ViewPermissions)
            NoteRelatedHooks().ViewPermissions(FNoteRecord->GetNoteDescription(true, true), FNoteRecord->GetOwnerID());
    });

    // Holds the addresses of the members, so that the loop can store the view made from row i in
    // the i-th one. The order must be that of kRelated.
    TVdcActionView **views[]
        = {&a_EditCustomer, &a_EditTask, &a_EditProject, &a_EditInvoice, &a_EditPayment, &a_EditDeposit};
    for (size_t i = 0; i < std::size(kRelated); ++i) {
        const TRelated &related = kRelated[i];
        TAction *action = NewAction(this, QLatin1String(related.Caption));
        TBarLargeButton *button = AddButton(BarManager(), barRelated, action);
        TVdcActionView *view = &TVdcActionView::Link(&ActionManager(), action, {button});
        view->SetActionInfo(QStringLiteral("edit"), QStringLiteral("edited"), QLatin1String(related.Plural),
            QLatin1String(related.Single));
        // Modal forms never enable these commands, and neither does a link of 0 or a hook that is
        // not set.
        view->AddOnEnable([this, &related] {
            return !FIsFormModal && LinkOf(*FNoteRecord, related.Link) != 0 && bool(NoteRelatedHooks().*related.Hook);
        });
        view->SetOnExecute([this, &related] {
            const auto &hook = NoteRelatedHooks().*related.Hook;
            const qint64 id = LinkOf(*FNoteRecord, related.Link);
            // Checked again at execution, since the hook and the record are both read afresh here.
            if (hook && id != 0)
                hook(id);
        });
        *views[i] = view;
    }

    ActionDescription().Init(
        QStringLiteral("update"), QStringLiteral("updated"), QStringLiteral("notes"), QStringLiteral("note"));
    CreateInfoPanel(lgDescription);
    AddInfoPanelBuilder(
        [this] {
            // Lists what the sentence is built from: the modal flag decides whether its parts can
            // be clicked, and the six links decide which parts appear. A new input to
            // BuildRelatedSentence belongs here too.
            TInfoPanelState state;
            state.Add(FIsFormModal);
            for (const TRelated &related : kRelated)
                state.Add(LinkOf(*FNoteRecord, related.Link));
            return state;
        },
        [this](TInfoPanel *APanel) { BuildRelatedSentence(APanel); });
    CreateFormDBCMT()
        .SetCreateAlertIconIndex(kCreateAlertIcon)
        .SetRecord(
            note,
            [note](bool APartOfSentence, bool AShowDeleted) {
                return note->GetNoteDescription(APartOfSentence, AShowDeleted);
            },
            f_NoteID)
        .Subscribe();
    InputControlManager().BuildControls();
}

TfrmEditNote::~TfrmEditNote()
{
    // A window freed while shown loses the focus here, while the text view can still take it.
    hide();
    // Done in the destructor body, while the members still exist: the record and the filter
    // manager are used by callbacks and would be destroyed right after it.
    FormDBCMT()->Unsubscribe();
    FBarFilterManager->AbortAndWaitForControls();
}

// Returns null when the context has no mutex callback.
ISQL_FrameWorkSessionMutexPtr TfrmEditNote::Session() const
{
    return FContext.SessionMutex ? FContext.SessionMutex() : nullptr;
}

// Adds one part for each nonzero link, in table order, joined with "and". A note linked to a
// client and a project gets two parts, the client first.
void TfrmEditNote::BuildRelatedSentence(TInfoPanel *AInfoPanel)
{
    TInfoPanelSentenceBuilder sentence = CreateInfoPanelSentenceBuilder(AInfoPanel, QStringLiteral("It is related to"));
    sentence.SetSeparator(QStringLiteral("and"));
    TVdcActionView *const views[]
        = {a_EditCustomer, a_EditTask, a_EditProject, a_EditInvoice, a_EditPayment, a_EditDeposit};
    for (size_t i = 0; i < std::size(kRelated); ++i) {
        const TRelated &related = kRelated[i];
        const qint64 id = LinkOf(*FNoteRecord, related.Link);
        if (id == 0)
            continue;
        TVdcActionView *view = views[i];
        // The id and view are captured by value because they change with each pass of the loop.
        sentence.Add([&, id, view](QString &AText, TReferenceToProcedure &AHandler) {
            AText = FContext.Factory->GetDescription(related.EntityType, id, true, related.ShowDeleted);
            // Falls back to the kind and number: invoice 15 without a description reads "invoice
            // #15".
            if (AText.isEmpty())
                AText = QLatin1String(related.Single) + QStringLiteral(" #") + QString::number(id);
            // A part runs the same action as the button in the bar, so both share one handler. In
            // a modal form the part stays plain text.
            if (!FIsFormModal)
                AHandler = [view] { view->Action()->Execute(); };
        });
    }
    sentence.Post();
}

void TfrmEditNote::SetActiveControl()
{
    // Sets the focus only on the first call; later calls leave it where the user put it.
    if (FActiveControlSet)
        return;
    FActiveControlSet = true;
    fraNote->Editor()->setFocus();
}

void TfrmEditNote::Validate(TFocusHandler &AFocusHandler, QString &AMessage)
{
    // The base class's message wins: the empty text is reported only when nothing else is wrong.
    TfrmBarManagerInputBase::Validate(AFocusHandler, AMessage);
    if (!AMessage.isEmpty())
        return;
    if (v_fraNote->IsEmpty()) {
        AMessage = QStringLiteral("Please enter the note text.");
        AFocusHandler = [this] { fraNote->Editor()->setFocus(); };
    }
}

// Stops when the base class refuses. Otherwise the controls are written to the record, and a
// non-modal form then stores it as a new or an updated note. A modal form goes no further than the
// record and leaves the database untouched.
bool TfrmEditNote::Save()
{
    if (!TfrmBarManagerInputBase::Save())
        return false;
    // Read before the save begins, so that it tells whether the user had changes at that moment.
    // It reaches FSavedWithChanges only after success; a failed save leaves the old value.
    const bool modified = IsFormModified();
    ShowHourglassCursor();
    BeginSaving();
    try {
        WriteToLinkedObjects();
        if (!FIsFormModal) {
            if (IsNewEntity())
                FNoteRecord->CreateNewNote(Session(), this, nullptr);
            else
                FNoteRecord->UpdateNote(Session(), this, nullptr);
        }
    } catch (...) {
        // Undoes the saving state and the cursor before the exception passes on, so the form stays
        // usable after a failed save.
        EndSaving();
        HideHourglassCursor();
        throw;
    }
    EndSaving();
    HideHourglassCursor();
    FSavedWithChanges = modified;
    return true;
}

void TfrmEditNote::DeleteNote()
{
    // The same bracket as in Save: EndSaving has to run on failure as well, before the exception
    // reaches the command that started the deletion.
    BeginSaving();
    try {
        FNoteRecord->DeleteNote(Session(), this, nullptr);
    } catch (...) {
        EndSaving();
        throw;
    }
    EndSaving();
}

// Keeps the kind and links of the loaded note, so that a note started next in this window is
// attached to the same items. If the loaded note belongs to client 7 and task 12, the next one
// starts with those two links.
void TfrmEditNote::RememberLinksForNextNote()
{
    TDBC_NoteRecord &note = *FNoteRecord;
    FNextEntityType = note.GetEntityType();
    for (int link = lnCustomer; link <= lnDocument; ++link)
        FNextLinks[link] = LinkOf(note, link);
    // The setter reads FNextEntityType and FNextLinks when it runs, not when it is added. Adding
    // it once is enough, and later calls only refresh the values.
    if (FNextNoteSetterAdded)
        return;
    FNextNoteSetterAdded = true;
    AddDefaultEntityValueSetter(TDefaultEntityValueSetter([this] {
        FNoteRecord->SetOwnerID(CurrentUserID());
        SetLinks(*FNoteRecord, FNextEntityType, FNextLinks);
        FNoteRecord->UpdateTimestamps();
    }));
}

// Settles whether the note can be edited, then brings title, icon, text editor and info panel in
// line. The read-only state must be set first, since the editor calls at the end read it back.
void TfrmEditNote::FormLoaded(bool AFirstLoad)
{
    TfrmBarManagerInputBase::FormLoaded(AFirstLoad);
    if (IsNewEntity()) {
        SetFormReadOnly(false);
        setWindowTitle(QStringLiteral("Create Note"));
        setWindowIcon(RegisterDataModule()->ilToolbarsSmall.GetIcon(kNewNoteIcon));
    } else {
        if (AFirstLoad)
            RememberLinksForNextNote();
        const qint64 owner = FNoteRecord->GetOwnerID();
        // A deleted note is read-only even for a user who may edit it, and its title then starts
        // with "View ".
        const bool readOnly = !CanEditQuickNote(owner) || FNoteRecord->GetDeletedValue();
        SetFormReadOnly(readOnly);
        setWindowTitle(NoteEditorCaption(readOnly, FNoteRecord->GetNoteDescription(false, false)));
        setWindowIcon(RegisterDataModule()->ilToolbarsSmall.GetIcon(kNoteIcon));
    }
    // Both the linked view and the frame around the editor are told, as each keeps a read-only
    // setting of its own.
    v_fraNote->SetReadOnly(IsFormReadOnly());
    fraNote->SetReadOnly(IsFormReadOnly());
    UpdateInfoPanel();
}

// ---- Show routines ------------------------------------------------------------------------------------

namespace {

/// A non-modal child window of the main window, or a window of its own without one; freed when closed.
void ShowNonModal(TfrmEditNote *AForm)
{
    if (auto *main = qobject_cast<TfrmMainWindow *>(TVdcMainForm::MainForm())) {
        main->ShowChildWindow(AForm);
    } else {
        AForm->setAttribute(Qt::WA_DeleteOnClose);
        AForm->show();
    }
}

// An id of 0 is what ShowFormCreateNote passes to get a new note. The factory is checked before
// the form is allocated, because the form's constructor uses it at once.
TfrmEditNote *CreateNoteForm(qint64 ANoteID)
{
    const TNoteScreensContext context = NoteScreensContext();
    if (!context.Factory)
        throw Exception(QStringLiteral("Notes cannot be opened before a database is connected."));
    auto *form = new TfrmEditNote(context);
    form->NoteIDFilter()->SetFilterValue(ANoteID, TBarMenuFilterView::fceNo);
    return form;
}

} // namespace

void ShowFormEditNote(qint64 ANoteID)
{
    // A note already open in an editor is brought forward instead of being opened twice.
    if (FocusOpenEditor<TfrmEditNote>(NoteScreensContext().Factory, ANoteID))
        return;
    TfrmEditNote *form = CreateNoteForm(ANoteID);
    ShowNonModal(form);
    form->InitializeForm();
    form->Load();
}

void ShowFormCreateNote(TDBC_NoteRecord::TNoteEntityType ANoteEntityType, qint64 ACustomerID, qint64 ATaskID,
    qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID, qint64 APaymentID, qint64 AInvoiceID,
    qint64 ADepositID, qint64 ADocumentID)
{
    TfrmEditNote *form = CreateNoteForm(0);
    // Filled by position, so the order must be that of TLink. With client 7 and project 12,
    // links[0] is 7, links[3] is 12 and the rest are 0.
    const TNoteLinks links = {ACustomerID, ATaskID, ATaskTemplateID, AProjectID, AProjectTemplateID, APaymentID,
        AInvoiceID, ADepositID, ADocumentID};
    // Must be added before Load, so that the defaults are in place when the new note is prepared.
    // The links are captured by value because the setter can outlive this call; the form pointer
    // is valid as long as the form that holds the setter.
    form->AddDefaultEntityValueSetter(TfrmBarManagerInputBase::TDefaultEntityValueSetter(
        [form, ANoteEntityType, links] { SetLinks(*form->NoteRecord(), ANoteEntityType, links); }));
    ShowNonModal(form);
    form->InitializeForm();
    form->Load();
}

} // namespace bcv
