/*
 * Shows the notes linked to one record in a checkable grid and runs the create, edit and delete
 * commands on them, in two modes. Normally DoReload sends the filters to the notes cache, and
 * later changes reach the rows through FNoteDBCMT. With FIsSaveDeferred set, the notes live in
 * FDeferredNoteTable under negative IDs, the grid mirrors that table by hand, and Save stamps the
 * links on them and posts them. The host must set the note kind before the first normal reload.
 * Filter views start as null and are either made hidden on first use or supplied by the host, so
 * both kinds share the same members.
 */
#include "screens/clients/FrameNotes.h"

#include "datacache/DBC_Factory.h"
#include "gui/InfoPanel.h"
#include "gui/customfields/ClassDBC_NotesGuiHelper.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/ClassGridViewColumnGroupManager.h"
#include "gui/grids/ClassGridViewColumnManager.h"
#include "gui/grids/ClassGridViewFrameDBCMT.h"
#include "gui/grids/GridViewColumnIdentityRow.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridTableView.h"
#include "platform/widgets/ThemeIcons.h"
#include "records/notes/ClassDBC_Notes.h"
#include "screens/clients/FormEditNoteModal.h"
#include "security/ClassDBC_Users.h"
#include "security/UnitPermissions.h"

namespace bcv {

namespace {

// Selects which catalogue columns CreateColumns builds; every GetColumn name in the constructor is
// looked up among them.
constexpr int kNotesColumnGroup = 34;
// Equals the number of columns the constructor looks up by name after the columns are created.
constexpr int kEstimatedColumnCount = 13;
// Each command has a small and a large image, and the large index is the small one plus 8, as in
// 232 and 240 for create.
constexpr int kCreateSmallImage = 232;
constexpr int kCreateLargeImage = 240;
constexpr int kDeleteSmallImage = 233;
constexpr int kDeleteLargeImage = 241;
constexpr int kEditSmallImage = 234;
constexpr int kEditLargeImage = 242;
constexpr int kCheckedModeImage = 235;

// Shared by the column lookup and by FNoteColumnNames, so the row key and the change log use the
// same name.
const QString ColumnNoteID = QStringLiteral("NOTE_ID");

// The owner passed in becomes the action's owner, so callers keep a plain pointer and don't delete
// it.
TAction *NewAction(QObject *AOwner, const QString &ACaption)
{
    auto *action = new TAction(AOwner);
    action->SetCaption(ACaption);
    return action;
}

/// The display name of the kind in lower case: "project", "client" …
QString KindWord(TDBC_NoteRecord::TNoteEntityType AKind)
{
    return TNoteEntityTypeHelper::NoteEntityTypeToStr(AKind).toLower();
}

} // namespace

// The order of steps matters: the column manager comes before the columns, the columns before the
// members that point to them, and the deleted-status view, column names and dependencies before
// the change log objects that receive them. The subscription to user changes comes last, when
// everything HandleUserChange touches is in place.
TfraNotes::TfraNotes(const TNoteScreensContext &AContext, QWidget *AOwner)
    : TfraCheckedGridViewFrame(AOwner), FContext(AContext)
{
    // Made in both modes, so Save and the link setters can use the table without a null check; in
    // normal mode it stays empty.
    FDeferredNoteTable = std::make_unique<TDBC_NoteRecordTable>(FContext.Factory);
    CreateColumnManager(GetGridViewColumnBehaviorManager(), GetGridViewColumnGroupManager(), kEstimatedColumnCount);
    CreateColumns(kNotesColumnGroup);
    FPGVCColumnID = GetColumn(ColumnNoteID);
    FPGVCColumnAssociatedEntities = GetColumn(QStringLiteral("NoteAssociatedEntities"));
    FPGVCColumnOwnerID = GetColumn(QStringLiteral("OWNER_ID"));
    FPGVCColumnOwnerName = GetColumn(QStringLiteral("NoteOwnerName"));
    FPGVCColumnCustomerID = GetColumn(QStringLiteral("CUSTOMER_ID"));
    FPGVCColumnProjectID = GetColumn(QStringLiteral("TICKET_ID"));
    FPGVCColumnTaskID = GetColumn(QStringLiteral("TASK_ID"));
    FPGVCColumnPaymentID = GetColumn(QStringLiteral("PAYMENT_ID"));
    FPGVCColumnInvoiceID = GetColumn(QStringLiteral("INVOICE_ID"));
    FPGVCColumnDepositID = GetColumn(QStringLiteral("DEPOSIT_ID"));
    FPGVCColumnTimestampCreated = GetColumn(QStringLiteral("NoteCreated"));
    FPGVCColumnTextPlain = GetColumn(QStringLiteral("NoteTextPlain"));
    FPGVCColumnTextRich = GetColumn(QStringLiteral("NoteTextRTF"));
    // Marks NOTE_ID as the row key. SetFocusedRecordID and DeleteRecordByID pass note IDs,
    // negative ones included, and rely on this.
    SetColumnID(FPGVCColumnID);
    GetTableView()->SetSortOrder(FPGVCColumnTimestampCreated, soDescending);

    SetStandardGridViewBehavior(QStringLiteral("quick notes"));
    SetPopupMenuItemVisibleExport(true, QStringLiteral("Notes"));
    SetPopupMenuItemVisiblePrint(true);
    SetCheckedMode(false, false);
    SetPopupMenuItemCaptionCheckedMode(QStringLiteral("Select multiple notes"));
    SetPopupMenuItemImageIndexCheckedMode(kCheckedModeImage);

    // The commands.
    FActionManager = std::make_unique<TGridViewFrameActionManager>(this, this);
    a_Create = &TVdcActionView::Link(FActionManager.get(), NewAction(this, QStringLiteral("New Note")), {});
    a_Create->SetActionInfo(QStringLiteral("New Note"));
    a_Create->SetActionSmallImageIndex(kCreateSmallImage);
    a_Create->SetActionLargeImageIndex(kCreateLargeImage);
    a_Create->SetOnExecute([this] { CreateNote(); });

    a_Delete
        = &TGridViewFrameActionView::Link(FActionManager.get(), NewAction(this, QStringLiteral("Delete Note")), {});
    a_Delete->SetActionInfo(
        QStringLiteral("delete"), QStringLiteral("deleted"), QStringLiteral("notes"), QStringLiteral("note"));
    a_Delete->SetActionSmallImageIndex(kDeleteSmallImage);
    a_Delete->SetActionLargeImageIndex(kDeleteLargeImage);
    a_Delete->SetOnBatchConfirm(true);
    // An empty string permits the deletion and any other text is the reason for refusing it. Held
    // notes skip the owner check because they have not been saved yet.
    a_Delete->AddOnPermit([this](int ARecordIndex) {
        if (FIsSaveDeferred)
            return QString();
        const qint64 owner = RowOwner(ARecordIndex);
        return CanDeleteQuickNote(owner) ? QString() : CanDeleteQuickNoteReason(owner);
    });
    a_Delete->SetOnBatchExecute([this](const QList<qint64> &AIDs) { DeleteNotes(AIDs); });

    a_Edit = &TGridViewFrameActionView::Link(FActionManager.get(), NewAction(this, QStringLiteral("Edit Note")), {});
    a_Edit->SetActionInfo(
        QStringLiteral("edit"), QStringLiteral("edited"), QStringLiteral("notes"), QStringLiteral("note"));
    a_Edit->SetActionSmallImageIndex(kEditSmallImage);
    a_Edit->SetActionLargeImageIndex(kEditLargeImage);
    // The whole "or" chain is the condition of the choice. Held notes, no focused row (index below
    // 0) and a row the user may edit give "Edit Note"; another owner's row without that right
    // gives "View Note". The command that runs is the same in each case.
    a_Edit->SetSingleRecordMode([this](int ARecordIndex, QString &ACaption) {
        ACaption = FIsSaveDeferred || ARecordIndex < 0 || CanEditQuickNote(RowOwner(ARecordIndex))
            ? QStringLiteral("Edit Note")
            : QStringLiteral("View Note");
    });
    // With no focused row the index is negative and nothing happens, which keeps EditNote from
    // reading a row that does not exist. The empty result reports no message.
    a_Edit->SetOnExecute([this](int ARecordIndex, TStdPooledThread *) {
        if (ARecordIndex >= 0)
            EditNote(ARecordIndex);
        return QString();
    });

    // The commands in the grid's menu, first; a double click edits.
    const struct {
        TAction *Action;
        const char *Name;
        const char *Icon;
    } commands[] = {{a_Create->Action(), "actNoteCreate", "document-new"},
        {a_Edit->Action(), "actNoteEdit", "document-edit"}, {a_Delete->Action(), "actNoteDelete", "edit-delete"}};
    InstallIconTheme();
    int index = 0;
    for (const auto &command : commands) {
        command.Action->setObjectName(QLatin1String(command.Name));
        command.Action->setIcon(QIcon::fromTheme(QLatin1String(command.Icon)));
        auto *button = new TBarButton(BarManager());
        // The button name is the action name with "act" replaced by "bb": "actNoteCreate" gives
        // "bbNoteCreate".
        button->setObjectName(QStringLiteral("bb") + QLatin1String(command.Name).mid(3));
        button->SetAction(command.Action);
        button->SetGlyph(command.Action->icon().pixmap(16, 16));
        // The counter is raised before use, so index - 1 is the menu position (0, 1, 2), while
        // index itself reaches 3, the size of the array, for the last command and makes the final
        // argument true there.
        ++index;
        AddPopupMenuItem(button, index - 1, false, index == int(std::size(commands)));
    }
    SetEditActionForDoubleClick(a_Edit->Action());

    // Non-deleted notes only.
    f_DeletedStatus = TBarMenuFilterView_DeletedNonDeletedStatus::AddHidden(GetBarReportManager());
    // The qualified call picks the overload of the Ordinal base class, which takes the plain
    // number. No change event is fired, since the reload handler is not yet set and the host has
    // not chosen a note kind.
    f_DeletedStatus->TBarMenuFilterView_Ordinal::SetFilterValue(qint64(dnfNonDeleted), TBarMenuFilterView::fceNo);
    SetOnReload([this](QObject *) { DoReload(); });

    FDependencies = GetGridViewColumnBehaviorManager()->CreateColumnDependencyDictionary(FContext.Factory);
    // Its listener receives the rows that DoReload requests, while FNoteDBCMT below handles single
    // changes afterwards. Both use the same deleted-status view, so they agree on which notes
    // belong in the grid.
    FReloadDBCMT = std::make_unique<TGridViewFrameDBCMT>(this, etNote, f_DeletedStatus);
    // These names also decide which values InsertDeferredRow fills, so a held note and a note from
    // the change log populate the same columns. A column added to the grid must be added here too
    // if it is to follow changes.
    FNoteColumnNames = {ColumnNoteID, QStringLiteral("NoteAssociatedEntities"), QStringLiteral("OWNER_ID"),
        QStringLiteral("NoteOwnerName"), QStringLiteral("NoteCreated"), QStringLiteral("NoteUpdated"),
        QStringLiteral("NoteTextPlain"), QStringLiteral("NoteTextRTF"), QStringLiteral("CUSTOMER_ID"),
        QStringLiteral("TICKET_ID"), QStringLiteral("TASK_ID"), QStringLiteral("PAYMENT_ID"),
        QStringLiteral("INVOICE_ID"), QStringLiteral("DEPOSIT_ID"), QStringLiteral("NOTE_ENTITY_TYPE")};
    FNoteDBCMT = std::make_unique<TGridViewFrameDBCMT>(
        this, FContext.Factory->GetDBC<TDBC_Notes>(), f_DeletedStatus, FNoteColumnNames, FDependencies.get());
    // Changes of other records' notes stay out; nothing arrives while notes are held in memory.
    FNoteDBCMT->SetOnTransactionFilter([this](const TDBC_MonitorTransaction &) {
        // DoReload refuses to load without a note kind, so changes are refused until then as well.
        // Otherwise single rows could appear in a grid that was never loaded.
        return !FIsSaveDeferred && EntityType() != TDBC_NoteRecord::netUnknown;
    });
    // The filters are read through their members, so views set later (own or the host's) count too.
    TBarMenuFilterManagerDBCMT &filters = FNoteDBCMT->Filters();
    filters.Add(f_CustomerID, QStringLiteral("CUSTOMER_ID"));
    filters.Add(f_TaskID, QStringLiteral("TASK_ID"));
    filters.Add(f_ProjectID, QStringLiteral("TICKET_ID"));
    filters.Add(f_PaymentID, QStringLiteral("PAYMENT_ID"));
    filters.Add(f_InvoiceID, QStringLiteral("INVOICE_ID"));
    filters.Add(f_DepositID, QStringLiteral("DEPOSIT_ID"));
    filters.Add(f_DocumentID, QStringLiteral("DOC_ID"));
    FNoteDBCMT->AddDependentSystemColumns();

    // The mask holds just etUser, so HandleUserChange gets no other entity's transactions. The
    // listener is registered under this frame, which is the key the destructor unsubscribes with.
    T128BitMask users;
    users.Include(int(etUser));
    FContext.Factory->Subscribe(TDBC_MonitorListener(this, &TfraNotes::HandleUserChange), users);
}

// Unsubscribing comes first so that no user change reaches a frame being taken apart. The change
// log objects hold plain pointers to the frame, its filter view and FDependencies, so they are
// released here, before the members and the base class go.
TfraNotes::~TfraNotes()
{
    FContext.Factory->Unsubscribe(this);
    FNoteDBCMT.reset();
    FReloadDBCMT.reset();
    FDeferredNoteTable.reset();
}

TDBC_NoteRecord::TNoteEntityType TfraNotes::EntityType() const
{
    return TBarMenuFilterView_NoteEntityType::GetFilterValue(f_NoteEntityType);
}

// Returns 0 both for a negative index and for a note with an empty or Null owner, so callers can't
// tell these apart and must treat 0 as "no owner".
qint64 TfraNotes::RowOwner(int ARecordIndex) const
{
    if (ARecordIndex < 0)
        return 0;
    const Variant owner = GetDataController()->GetValue(ARecordIndex, FPGVCColumnOwnerID->ItemIndex);
    return owner.IsEmptyOrNull() ? 0 : owner.ToInt64();
}

void TfraNotes::UpdateControls()
{
    UpdateAllControls();
    FActionManager->UpdateAllControls(true, true);
}

// Switches between saved notes and notes held in memory. Held notes have temporary negative IDs,
// so the ID column is hidden and removed from column customization. Switching back makes the
// column available for customization again but doesn't show it. Rows and the held table are left
// as they are, so the host should choose the mode before it loads or adds notes.
void TfraNotes::SetIsSaveDeferred(bool AValue)
{
    FIsSaveDeferred = AValue;
    if (AValue) {
        if (FPGVCColumnID->Visible)
            FPGVCColumnID->Visible = false;
        a_Edit->SetActionInfo(
            QStringLiteral("view"), QStringLiteral("viewed"), QStringLiteral("notes"), QStringLiteral("note"));
    } else {
        a_Edit->SetActionInfo(
            QStringLiteral("edit"), QStringLiteral("edited"), QStringLiteral("notes"), QStringLiteral("note"));
    }
    FPGVCColumnID->VisibleForCustomization = !AValue;
}

// The base class may show the ID column again when it applies the default layout, so the rule of
// SetIsSaveDeferred is applied once more after it.
bool TfraNotes::SetDefaultGridColumns(bool AReset)
{
    const bool result = TfraCheckedGridViewFrame::SetDefaultGridColumns(AReset);
    if (FIsSaveDeferred)
        FPGVCColumnID->Visible = false;
    FPGVCColumnID->VisibleForCustomization = !FIsSaveDeferred;
    return result;
}

// Passes ownership of the held notes to the caller and puts an empty table in their place at once,
// so FDeferredNoteTable is not left null for later calls. Grid rows are not touched.
std::unique_ptr<TDBC_NoteRecordTable> TfraNotes::TakeDeferredNoteTable()
{
    auto table = std::move(FDeferredNoteTable);
    FDeferredNoteTable = std::make_unique<TDBC_NoteRecordTable>(FContext.Factory);
    return table;
}

// ---- Filters ----------------------------------------------------------------------------------------

void TfraNotes::SetFilterValue_NoteEntityType(
    TNoteEntityType AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent)
{
    // A view supplied earlier by SetFilter_NoteEntityType is kept and receives the value; a hidden
    // one is made just when there is none.
    if (!f_NoteEntityType)
        f_NoteEntityType = TBarMenuFilterView_NoteEntityType::AddHidden(GetBarReportManager());
    f_NoteEntityType->SetFilterValue(AValue, AFireChangedEvent);
    // The panel's text and state are both built from the note kind, so they have to be refreshed
    // with it.
    UpdateInfoPanel();
}

namespace {

/// The frame's hidden view of the kind, made on first use.
template<class TView> TBarMenuFilterView_ID *HiddenView(TBarMenuFilterView_ID *&AView, TBarMenuFilterManager *AManager)
{
    // The pointer is taken by reference, so the new view lands in the frame's own member, where
    // the change log filters registered in the constructor also find it.
    if (!AView)
        AView = TView::AddHidden(AManager);
    return AView;
}

} // namespace

// Sets a link filter and, when a field name is given, carries the new link over to the held notes.
// AView must already exist, which the callers ensure through HiddenView. The value is read back
// from the view, so the notes get what the filter really holds.
void TfraNotes::SetLinkFilterValue(TBarMenuFilterView_ID *&AView, qint64 AValue,
    TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, const QString &AFieldName, TGridColumn *AColumn)
{
    AView->SetFilterValue(AValue, AFireChangedEvent);
    if (!AFieldName.isEmpty())
        UpdateAssociatedEntities(AFieldName, AColumn, AView->GetFilterValue());
}

// Client, project and task links pass a field and a column, so held notes and their rows follow
// the filter at once.
void TfraNotes::SetFilterValue_CustomerID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent)
{
    HiddenView<TBarMenuFilterView_CustomerID>(f_CustomerID, GetBarReportManager());
    SetLinkFilterValue(f_CustomerID, AValue, AFireChangedEvent, QStringLiteral("CUSTOMER_ID"), FPGVCColumnCustomerID);
}

void TfraNotes::SetFilterValue_ProjectID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent)
{
    HiddenView<TBarMenuFilterView_ProjectID>(f_ProjectID, GetBarReportManager());
    SetLinkFilterValue(f_ProjectID, AValue, AFireChangedEvent, QStringLiteral("TICKET_ID"), FPGVCColumnProjectID);
}

void TfraNotes::SetFilterValue_TaskID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent)
{
    HiddenView<TBarMenuFilterView_TaskID>(f_TaskID, GetBarReportManager());
    SetLinkFilterValue(f_TaskID, AValue, AFireChangedEvent, QStringLiteral("TASK_ID"), FPGVCColumnTaskID);
}

// The empty field name skips the update of held notes. This link, like those for payment, deposit,
// document and the two templates, is written to them when Save runs.
void TfraNotes::SetFilterValue_InvoiceID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent)
{
    HiddenView<TBarMenuFilterView_GlInvoiceID>(f_InvoiceID, GetBarReportManager());
    SetLinkFilterValue(f_InvoiceID, AValue, AFireChangedEvent, QString(), nullptr);
}

void TfraNotes::SetFilterValue_PaymentID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent)
{
    HiddenView<TBarMenuFilterView_GlPaymentID>(f_PaymentID, GetBarReportManager());
    SetLinkFilterValue(f_PaymentID, AValue, AFireChangedEvent, QString(), nullptr);
}

void TfraNotes::SetFilterValue_DepositID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent)
{
    HiddenView<TBarMenuFilterView_GlDepositID>(f_DepositID, GetBarReportManager());
    SetLinkFilterValue(f_DepositID, AValue, AFireChangedEvent, QString(), nullptr);
}

void TfraNotes::SetFilterValue_DocumentID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent)
{
    HiddenView<TBarMenuFilterView_DocumentID>(f_DocumentID, GetBarReportManager());
    SetLinkFilterValue(f_DocumentID, AValue, AFireChangedEvent, QString(), nullptr);
}

// The template links take no part in loading or in the change log filters; they are used when a
// note is created and when held notes are saved.
void TfraNotes::SetFilterValue_ProjectTemplateID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent)
{
    HiddenView<TBarMenuFilterView_ProjectTemplateID>(f_ProjectTemplateID, GetBarReportManager());
    SetLinkFilterValue(f_ProjectTemplateID, AValue, AFireChangedEvent, QString(), nullptr);
}

void TfraNotes::SetFilterValue_TaskTemplateID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent)
{
    HiddenView<TBarMenuFilterView_TaskTemplateID>(f_TaskTemplateID, GetBarReportManager());
    SetLinkFilterValue(f_TaskTemplateID, AValue, AFireChangedEvent, QString(), nullptr);
}

// Stores the host's view without taking ownership, so it must outlive its use here. Unlike
// SetFilterValue_NoteEntityType, this doesn't refresh the info panel.
void TfraNotes::SetFilter_NoteEntityType(TBarMenuFilterView_NoteEntityType *AValue)
{
    f_NoteEntityType = AValue;
}

void TfraNotes::SetFilter_CustomerID(TBarMenuFilterView_ID *AValue)
{
    f_CustomerID = AValue;
}

void TfraNotes::SetFilter_ProjectID(TBarMenuFilterView_ID *AValue)
{
    f_ProjectID = AValue;
}

void TfraNotes::SetFilter_TaskID(TBarMenuFilterView_ID *AValue)
{
    f_TaskID = AValue;
}

void TfraNotes::SetFilter_InvoiceID(TBarMenuFilterView_ID *AValue)
{
    f_InvoiceID = AValue;
}

void TfraNotes::SetFilter_PaymentID(TBarMenuFilterView_ID *AValue)
{
    f_PaymentID = AValue;
}

void TfraNotes::SetFilter_DepositID(TBarMenuFilterView_ID *AValue)
{
    f_DepositID = AValue;
}

void TfraNotes::SetFilter_DocumentID(TBarMenuFilterView_ID *AValue)
{
    f_DocumentID = AValue;
}

void TfraNotes::SetFilter_ProjectTemplateID(TBarMenuFilterView_ID *AValue)
{
    f_ProjectTemplateID = AValue;
}

void TfraNotes::SetFilter_TaskTemplateID(TBarMenuFilterView_ID *AValue)
{
    f_TaskTemplateID = AValue;
}

// ---- Rows -------------------------------------------------------------------------------------------

void TfraNotes::UpdateAssociatedEntities(const QString &AFieldName, TGridColumn *AColumn, qint64 AID)
{
    if (!FIsSaveDeferred)
        return;
    FDeferredNoteTable->ForEach(TSQL_Table::fAll,
        [&](TSQL_Record *ARecord) { ARecord->SetValueByName(AFieldName, AID == 0 ? Variant::Null() : Variant(AID)); });
    TGridDataController *data = GetDataController();
    const auto id = [&](int ARecordIndex, TGridColumn *AIdColumn) {
        const Variant value = data->GetValue(ARecordIndex, AIdColumn->ItemIndex);
        return value.IsEmptyOrNull() ? qint64(0) : value.ToInt64();
    };
    BeginBatchUpdating();
    for (int i = 0; i < data->RecordCount(); ++i) {
        data->SetValue(i, AColumn->ItemIndex, AID == 0 ? Variant::Null() : Variant(AID));
        // The icon mask is computed after the new ID is in the row, because it reads all six links
        // back from the row. If a note of client 5 gets project 7, the mask is built from 5, 7 and
        // four zeros for the Null links.
        data->SetValue(i, FPGVCColumnAssociatedEntities->ItemIndex,
            Variant(TDBC_NoteRecord::GetIconMask(id(i, FPGVCColumnCustomerID), id(i, FPGVCColumnProjectID),
                id(i, FPGVCColumnTaskID), id(i, FPGVCColumnPaymentID), id(i, FPGVCColumnInvoiceID),
                id(i, FPGVCColumnDepositID))));
    }
    EndBatchUpdating();
}

// Link filters that were never created are passed on as null pointers. In deferred mode nothing is
// requested from the cache, so held rows survive a reload.
void TfraNotes::DoReload()
{
    if (FIsSaveDeferred) {
        // The held notes are the rows; an empty grid is marked loaded so its layout applies.
        if (GetDataController()->RecordCount() == 0) {
            BeginLoadingFrame(false);
            EndLoadingFrame(false);
        }
        return;
    }
    if (EntityType() == TDBC_NoteRecord::netUnknown)
        throw Exception(QStringLiteral("Frame not initialized. Call procedure SetFilterValue_NoteEntityType."));
    SendToListener_NotesFrame(FContext.Factory->GetDBC<TDBC_Notes>(), f_DeletedStatus, f_NoteEntityType,
        FReloadDBCMT->Listener(), nullptr, f_CustomerID, f_ProjectID, f_TaskID, f_PaymentID, f_InvoiceID, f_DepositID,
        f_DocumentID, false);
}

// The row is built from the record itself and keyed by its temporary ID, which EditNote and
// DeleteNotes later use to find the record in the held table.
void TfraNotes::InsertDeferredRow(const TDBC_NoteRecord &ANote)
{
    InsertRecord(TGridViewColumnIdentityRow(ANote), true, FNoteColumnNames, ANote.GetNoteID());
}

// In normal mode this opens the form and returns without adding a row; a saved note arrives
// through the change log. In deferred mode the modal form returns the new note, or null when
// nothing is to be kept.
void TfraNotes::CreateNote()
{
    const TNoteEntityType kind = EntityType();
    if (!FIsSaveDeferred) {
        ShowFormCreateNote(kind, Link(f_CustomerID), Link(f_TaskID), Link(f_TaskTemplateID), Link(f_ProjectID),
            Link(f_ProjectTemplateID), Link(f_PaymentID), Link(f_InvoiceID), Link(f_DepositID), Link(f_DocumentID));
        return;
    }
    std::unique_ptr<TDBC_NoteRecord> note = ShowFormCreateNoteModal(kind, QString(), Link(f_CustomerID), Link(f_TaskID),
        Link(f_TaskTemplateID), Link(f_ProjectID), Link(f_ProjectTemplateID), Link(f_PaymentID), Link(f_InvoiceID),
        Link(f_DepositID), Link(f_DocumentID));
    if (!note)
        return;
    // The table takes over the record from here, and the plain pointer stays usable for filling
    // the row. The row must be inserted before it can be focused by its ID.
    TDBC_NoteRecord *held = note.release();
    FDeferredNoteTable->AddRecord(held, true);
    InsertDeferredRow(*held);
    SetFocusedRecordID(held->GetNoteID());
    UpdateControls();
}

// Needs a valid row index, which the edit command checks. A held note is edited in place by the
// modal form, so after it is accepted just the two text columns are copied to the row; a cancelled
// form or an ID missing from the table changes nothing.
void TfraNotes::EditNote(int ARecordIndex)
{
    const qint64 id = GetDataController()->GetValue(ARecordIndex, FPGVCColumnID->ItemIndex).ToInt64();
    if (!FIsSaveDeferred) {
        ShowFormEditNote(id);
        return;
    }
    auto *note = static_cast<TDBC_NoteRecord *>(FDeferredNoteTable->FindRecordByEntityID(id));
    if (!note || !ShowFormEditNoteModal(*note))
        return;
    TGridDataController *data = GetDataController();
    data->BeginUpdate();
    data->SetValue(ARecordIndex, FPGVCColumnTextRich->ItemIndex, note->GetNoteTextRtf());
    data->SetValue(ARecordIndex, FPGVCColumnTextPlain->ItemIndex, Variant(note->GetNotePlainText()));
    data->EndUpdate();
}

// The sign of the ID decides the route: -3 is a held note and is removed from the table and the
// grid at once, 120 is a saved note and is handed to DeleteNote, and 0 is skipped. Rows of saved
// notes are not removed here.
void TfraNotes::DeleteNotes(const QList<qint64> &AIDs)
{
    for (const qint64 id : AIDs) {
        if (id < 0) {
            FDeferredNoteTable->DeleteRecordByEntityID(id);
            DeleteRecordByID(true, id);
        } else if (id > 0) {
            TDBC_NoteRecord::DeleteNote(
                FContext.Factory, id, FContext.SessionMutex ? FContext.SessionMutex() : nullptr, this, nullptr);
        }
    }
    UpdateControls();
}

// Refreshes the owner name in the rows of a user who was added or changed. Other transactions,
// such as a deletion, leave the name already shown.
void TfraNotes::HandleUserChange(const TDBC_MonitorTransaction &AMt)
{
    if (AMt.TransactionType != ttInsert && AMt.TransactionType != ttUpdate)
        return;
    const qint64 userID = AMt.EntityID;
    // RowOwner gives 0 for notes without an owner, so an ID of 0 would match all of those and
    // overwrite their names.
    if (userID == 0)
        return;
    TGridDataController *data = GetDataController();
    const QString name = FContext.Factory->GetDBC<TDBC_Users>()->GetNameOrEmptyByID(userID);
    bool changed = false;
    for (int i = 0; i < data->RecordCount(); ++i) {
        if (RowOwner(i) != userID)
            continue;
        // The update is opened at the first matching row and closed after the loop just if it was
        // opened, so a change to a user who owns no note here doesn't disturb the grid.
        if (!changed) {
            data->BeginUpdate();
            changed = true;
        }
        data->SetValue(i, FPGVCColumnOwnerName->ItemIndex, Variant(name));
    }
    if (changed)
        data->EndUpdate();
}

// ---- Commands and panel -----------------------------------------------------------------------------

void TfraNotes::Save()
{
    // The values are assigned by position and share one type, so a swapped pair would still
    // compile. The order must match the members of TNoteLinks.
    const TNoteLinks links = {Link(f_CustomerID), Link(f_TaskID), Link(f_TaskTemplateID), Link(f_ProjectID),
        Link(f_ProjectTemplateID), Link(f_PaymentID), Link(f_InvoiceID), Link(f_DepositID), Link(f_DocumentID)};
    FDeferredNoteTable->ForEach(TSQL_Table::fNonDeleted,
        [&](TSQL_Record *ARecord) { SetNoteLinks(*static_cast<TDBC_NoteRecord *>(ARecord), links); });
    // The links must be set before this call, since the table leaves the frame here. The frame
    // continues with an empty table, so a second Save doesn't post the same notes again.
    TDBC_NoteRecordTable::PostDeferredNotes(
        TakeDeferredNoteTable(), FContext.SessionMutex ? FContext.SessionMutex() : nullptr, this, nullptr);
}

// Add, Edit and Delete run the command's action instead of the worker method, so a call from the
// host takes the same path as the grid's menu.
void TfraNotes::Add()
{
    a_Create->Action()->Execute();
}

void TfraNotes::Edit()
{
    a_Edit->Action()->Execute();
}

void TfraNotes::Delete()
{
    a_Delete->Action()->Execute();
}

// The frame owns the panel and lends it to the base class. The callbacks read the note kind each
// time they run, so for clients the text becomes "You are viewing all notes for this client", and
// it is empty while the kind is unknown.
void TfraNotes::CreateInfoPanel(QWidget *AForm, QFrame *AInfoPanelLayoutGroup)
{
    FOwnInfoPanel = std::make_unique<TInfoPanel>(AForm, AInfoPanelLayoutGroup);
    SetInfoPanel(
        FOwnInfoPanel.get(),
        [this](QString &ADescription, QString &AEntityNameTemplate, bool &, QString &, int &) {
            const TNoteEntityType kind = EntityType();
            ADescription = kind == TDBC_NoteRecord::netUnknown
                ? QString()
                : QStringLiteral("You are viewing all notes for this ") + KindWord(kind);
            AEntityNameTemplate = QStringLiteral("{notes|note|notes}");
        },
        [this] { return TInfoPanelState::Create(qint32(EntityType())); });
}

} // namespace bcv
