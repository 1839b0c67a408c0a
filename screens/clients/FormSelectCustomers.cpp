/*
 * Shows the client grid in a modal window and returns the client or clients picked there. The free
 * functions at the end each create a picker, set its mode and preselection, show it, and read the
 * answer from the grid frame after OK. The window itself holds no selection: its buttons and
 * actions work on the frame, and closing with OK only tells the caller to read it. Assigning and
 * clearing both end with OK, so an empty selection is an answer of its own, distinct from a
 * cancel. Creating and editing clients is left to the client editor hooks, and those buttons
 * depend on a hook being set.
 */
#include "screens/clients/FormSelectCustomers.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "gui/InfoPanel.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/VdcMainForm.h"
#include "gui/grids/BarMenuReportManager.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"
#include "screens/clients/ClientEditorHooks.h"

#include <QFrame>
#include <QVBoxLayout>

namespace bcv {

namespace {

// Lowest table version of the database at which the folder picker shows its ID and sync folder
// name columns.
constexpr int kFolderPickerVersion = 133;

// The button is owned by the bar manager; the bar only receives a link to it. AddSubItem works the
// same way.
TBarLargeButton *AddButton(TBarManager *ABars, TBar *ABar, const char *AName, const char *ACaption)
{
    auto *button = new TBarLargeButton(ABars);
    button->setObjectName(QLatin1String(AName));
    button->SetCaption(QLatin1String(ACaption));
    ABar->ItemLinks().Add(button);
    return button;
}

TBarSubItem *AddSubItem(TBarManager *ABars, TBar *ABar, const char *AName, const char *ACaption)
{
    auto *item = new TBarSubItem(ABars);
    item->setObjectName(QLatin1String(AName));
    item->SetCaption(QLatin1String(ACaption));
    ABar->ItemLinks().Add(item);
    return item;
}

TAction *NewAction(QObject *AOwner, const char *AName, const char *ACaption)
{
    auto *action = new TAction(AOwner);
    action->setObjectName(QLatin1String(AName));
    action->SetCaption(QLatin1String(ACaption));
    return action;
}

} // namespace

TfrmSelectCustomers::TfrmSelectCustomers(TDBC_Factory &ADBC_Factory, QWidget *AParent)
    : TfrmBarManagerModalBase(AParent), FDBC_Factory(ADBC_Factory)
{
    // Key for this window's bar layout, kept apart from the path given to the grid below.
    FLayoutBarManagerPath = QStringLiteral("TfrmSelectCustomers.BarManager");
    setWindowTitle(QStringLiteral("Select Client"));
    SetHelpContext(306);

    auto *layout = new QVBoxLayout(ContentPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    lgDescription = new QFrame(ContentPanel());
    lgDescription->setObjectName(QStringLiteral("lgDescription"));
    layout->addWidget(lgDescription);
    FFrame = new TfraCustomers(FDBC_Factory, ContentPanel());
    FFrame->setObjectName(QStringLiteral("fraCustomers"));
    layout->addWidget(FFrame, 1);
    // Built before the frame gets its raw pointer; the window keeps the ownership.
    FInfoPanel = std::make_unique<TInfoPanel>(this, lgDescription);
    FFrame->SetGridPath(QStringLiteral("TfrmSelectCustomers.fraCustomers"));
    FFrame->SetStandardGridViewBehavior(
        QStringLiteral("Select Client"), QStringLiteral("client"), QStringLiteral("clients"));
    // The text is put together when the panel asks for it, so a description set after construction
    // still appears. A blank description leaves just "You are viewing all clients", without a
    // leading space.
    FFrame->SetInfoPanel(FInfoPanel.get(), [this](QString &ADescription, QString &AEntityNameTemplate) {
        const QString description = FDescription.trimmed().isEmpty() ? QString() : EnsureSentenceEnd(FDescription);
        ADescription = description + (description.isEmpty() ? QString() : QStringLiteral(" "))
            + QStringLiteral("You are viewing all clients");
        AEntityNameTemplate = QStringLiteral("{clients|client|clients}");
    });
    // Lets the frame ask whether the window around it is ready, and the next call lets it trigger
    // an update of the window's controls.
    FFrame->SetFrameOwnerReady([this] { return IsFormReady(); });
    FFrame->SetFrameOwnerUAC(
        TProcedureOfObject(static_cast<TfrmBarManagerBase *>(this), &TfrmBarManagerBase::FireUpdateAllControls));

    TBarManager *bars = BarManager();
    TBar *barActions = bars->AddBar(QStringLiteral("Client Actions"), QStringLiteral("barCustomerActions"));
    barActions->SetLargeItems(true);
    barlbCustomersSelect = AddButton(bars, barActions, "barlbCustomersSelect", "Assign Selected Client");
    barlbCustomersDeselect = AddButton(bars, barActions, "barlbCustomersDeselect", "Clear Client Assignment");
    barlbCustomersCreate = AddButton(bars, barActions, "barlbCustomersCreate", "Create New Client");
    barlbCustomersEdit = AddButton(bars, barActions, "barlbCustomersEdit", "Edit Selected Client");
    barlbCustomersSelectMultiple
        = AddButton(bars, barActions, "barlbCustomersSelectMultiple", "Select Multiple Clients");
    barlbCustomersSelectMultiple->SetButtonStyle(bsChecked);
    // The frame gets this button as the switch for its checked mode, in which several clients can
    // be ticked.
    FFrame->SetCheckedModeButton(barlbCustomersSelectMultiple);

    TBar *barViewOptions = bars->AddBar(QStringLiteral("View Options"), QStringLiteral("barViewOptions"));
    barViewOptions->SetLargeItems(true);
    barsiViewOptionsFilters = AddSubItem(bars, barViewOptions, "barsiViewOptionsFilters", "Filters");
    barsiViewOptionsGrouping = AddSubItem(bars, barViewOptions, "barsiViewOptionsGrouping", "Grouping");
    barsiViewOptionsReports = AddSubItem(bars, barViewOptions, "barsiViewOptionsReports", "Reports");

    TBar *barExport = bars->AddBar(QStringLiteral("Export"), QStringLiteral("barExport"));
    barExport->SetLargeItems(true);
    barsiExport = AddSubItem(bars, barExport, "barsiExport", "Export");
    // The position in this list is the kind passed to ExportGrid, so the captions cannot be
    // reordered on their own.
    const char *exports[] = {"Export to XLSX", "Export to XLS", "Export to XML", "Export to TXT", "Export to HTML"};
    for (int kind = 0; kind < 5; ++kind) {
        auto *button = new TBarLargeButton(bars);
        button->SetCaption(QLatin1String(exports[kind]));
        button->SetTag(kind);
        button->SetOnClick(TNotifyEvent::Keyed(button, this, [this, kind](QObject *) {
            // UpdateAllControls switches only the Export menu on and off, not the five entries, so
            // each entry asks the menu before it exports.
            if (barsiExport->Enabled())
                FFrame->ExportGrid(kind);
        }));
        barsiExport->ItemLinks().Add(button);
    }
    RibbonTab()->InsertGroup(0, barActions);
    RibbonTab()->InsertGroup(1, barViewOptions);
    RibbonTab()->InsertGroup(2, barExport);

    // The report manager belongs to the frame but fills menus of this window, so the bar and its
    // sub-items have to exist by now.
    TBarMenuReportManager *reports = FFrame->GetBarReportManager();
    reports->SetFiltersBar(barViewOptions);
    reports->SetFiltersBarSubItem(barsiViewOptionsFilters);
    reports->SetReportsBarSubItem(barsiViewOptionsReports);
    reports->SetReportFormName(QStringLiteral("Select Client"));
    FFilters = AddCustomersFilterViews(*FFrame);

    actCustomersSelect = NewAction(this, "actCustomersSelect", "Assign Selected Client");
    actCustomersDeselect = NewAction(this, "actCustomersDeselect", "Clear Client Assignment");
    // Only closes the window with OK; the calling routine then reads the chosen rows from the
    // frame.
    TVdcActionView::Link(&ActionManager(), actCustomersSelect, {barlbCustomersSelect})
        .SetActionInfo(QStringLiteral("assign"), QStringLiteral("assigned"), QStringLiteral("selected client"),
            QStringLiteral("selected clients"))
        .SetOnExecute([this] { SetModalResult(mrOk); });
    // The view is kept because HideDeselect needs it later, when a caller insists on a client.
    FDeselectView = &TVdcActionView::Link(&ActionManager(), actCustomersDeselect, {barlbCustomersDeselect})
                         .SetActionInfo(QStringLiteral("clear"), QStringLiteral("cleared"),
                             QStringLiteral("client assignment"), QStringLiteral("client assignments"))
                         .SetOnExecute([this] { actCustomersDeselectExecute(); });
    // Shares the action with the large button, so both go through the same execute handler. As the
    // default item it also becomes the grid's main command.
    auto *popupSelect = new TBarButton(FFrame->BarManager());
    popupSelect->SetCaption(QStringLiteral("Assign Selected Client"));
    popupSelect->SetAction(actCustomersSelect);
    FFrame->AddPopupMenuItem(popupSelect, 0, false, true);
    FFrame->SetPopupMenuItemDefault(popupSelect);
    // The hook is looked up each time the enabled state is worked out, so one that is set after
    // the window was built still counts.
    TVdcActionView::Link(&ActionManager(), {barlbCustomersCreate})
        .SetActionInfo(QStringLiteral("Create New Client"))
        .AddOnEnable([] { return bool(ClientEditorHooks().CreateCustomerModal); })
        .SetOnExecute([this] { CreateCustomer(); });
    // Needs a focused client row as well as the hook; a row ID of 0 means there is none.
    TVdcActionView::Link(&ActionManager(), {barlbCustomersEdit})
        .SetActionInfo(QStringLiteral("Edit Selected Client"))
        .AddOnEnable(
            [this] { return bool(ClientEditorHooks().EditCustomerModal) && FFrame->GetFocusedDataRowID() != 0; })
        .SetOnExecute([this] { EditCustomer(); });

    FGrouping = AddCustomersGroupingButtons(*FFrame, bars, barsiViewOptionsGrouping, false);
    resize(900, 600);
}

TfrmSelectCustomers::~TfrmSelectCustomers()
{
    // Frees the panel first, while the description frame and the grid frame it works with still
    // exist. Those are child widgets, which Qt deletes later in the base destructor.
    FInfoPanel.reset();
}

void TfrmSelectCustomers::HideDeselect()
{
    // Hides the command through its action view, not through the button alone.
    FDeselectView->Hide();
}

void TfrmSelectCustomers::InitializeForm()
{
    TfrmBarManagerModalBase::InitializeForm();
}

void TfrmSelectCustomers::LoadInternal()
{
    FFrame->Reload();
}

bool TfrmSelectCustomers::IsLoading() const
{
    // The window counts as loading until the grid has finished its reload too; IsFormLoaded is the
    // counterpart and has to follow the same rule.
    return TfrmBarManagerModalBase::IsLoading() || FFrame->IsReloading();
}

bool TfrmSelectCustomers::IsFormLoaded() const
{
    return TfrmBarManagerModalBase::IsFormLoaded() && !FFrame->IsReloading();
}

bool TfrmSelectCustomers::UpdateAllControls()
{
    // When the base declines the update, the items and the frame are left alone and the refusal is
    // passed on.
    if (!TfrmBarManagerModalBase::UpdateAllControls())
        return false;
    const bool ready = IsFormReady();
    for (TBarItem *item : {static_cast<TBarItem *>(barsiViewOptionsFilters),
             static_cast<TBarItem *>(barsiViewOptionsGrouping), static_cast<TBarItem *>(barsiViewOptionsReports),
             static_cast<TBarItem *>(barsiExport), static_cast<TBarItem *>(barlbCustomersSelectMultiple)})
        item->SetEnabled(ready);
    // The frame has controls of its own, which the loop above does not reach.
    FFrame->FireUpdateAllControls();
    return true;
}

void TfrmSelectCustomers::SaveLayout()
{
    TfrmBarManagerModalBase::SaveLayout();
    // The base call does not cover the grid, whose layout is stored under the frame's own path.
    FFrame->SaveGridLayout(false);
}

// Clears both the row selection and the check marks, because the single pickers read the focused
// row and the multiple picker reads the checked IDs. It then ends with OK, not with a cancel, so
// that the caller takes over the empty result.
void TfrmSelectCustomers::actCustomersDeselectExecute()
{
    FFrame->Unselect();
    FFrame->CheckAllInData(false);
    SetModalResult(mrOk);
}

void TfrmSelectCustomers::CreateCustomer()
{
    // Checked again although the button is disabled without a hook, since calling an empty
    // function would throw.
    if (!ClientEditorHooks().CreateCustomerModal)
        return;
    const qint64 id = ClientEditorHooks().CreateCustomerModal();
    // An ID of 0 means that no client was created, so the grid stays as it is.
    if (id == 0)
        return;
    // The new row arrives through the change log; focus and check it once it is there.
    FDBC_Factory.WakeUpBroadcasting();
    // The ID is noted for checking and focusing rather than applied to a row, which may not have
    // arrived yet.
    FFrame->SetToBeCheckedID(id);
    FFrame->SetFocusedRecordID(id);
    FFrame->AddCheckedID(id);
    FireUpdateAllControls();
}

void TfrmSelectCustomers::EditCustomer()
{
    // The ID is read once and reused, so the client tested is also the one edited.
    const qint64 id = FFrame->GetFocusedDataRowID();
    if (id != 0 && ClientEditorHooks().EditCustomerModal)
        ClientEditorHooks().EditCustomerModal(id);
}

namespace {

/// The picker of the session's workstation, owned by the main window until the routine frees it.
std::unique_ptr<TfrmSelectCustomers> NewPicker(const QString &ADescription)
{
    // Checked before the window is built, because the constructor takes the factory by reference.
    TDBC_Factory *factory = ValueDescriptorFactory();
    if (!factory)
        throw Exception(QStringLiteral("The clients cannot be listed: no database is connected."));
    // The main window is the Qt parent, yet the unique pointer deletes the picker first; Qt then
    // removes it from its parent, so it is not deleted twice.
    auto picker = std::make_unique<TfrmSelectCustomers>(*factory, TVdcMainForm::MainForm());
    // A widget with a parent would otherwise be placed inside it; the flag keeps the picker a
    // window of its own.
    if (TVdcMainForm::MainForm())
        picker->setWindowFlag(Qt::Window);
    picker->SetDescription(ADescription);
    return picker;
}

// Initialises, loads and shows, in that order. Mode, preselection, search text and columns have to
// be set before this call, since it returns only when the window is closed.
bool ShowPicker(TfrmSelectCustomers &APicker)
{
    APicker.InitializeForm();
    APicker.Load();
    return APicker.ShowModal() == mrOk;
}

} // namespace

// ACustomerID is both the preselection and the answer. With ARequireSelection the clear command is
// hidden and the result is never 0; without it, true with 0 means that the assignment was cleared.
bool SelectLegacyCustomer(const QString &ADescription, qint64 &ACustomerID, bool ARequireSelection)
{
    std::unique_ptr<TfrmSelectCustomers> picker = NewPicker(ADescription);
    picker->fraCustomers()->SetPopupMenuItemEnabledCheckedMode(false);
    if (ARequireSelection)
        picker->HideDeselect();
    // An ID of 0 stands for no current client, so nothing is preselected.
    if (ACustomerID != 0)
        picker->fraCustomers()->SetToBeCheckedID(ACustomerID);
    if (!ShowPicker(*picker))
        return false;
    const qint64 id = picker->fraCustomers()->GetFocusedDataRowID();
    // OK without a focused row is treated like a cancel, and ACustomerID keeps its old value.
    if (ARequireSelection && id == 0)
        return false;
    ACustomerID = id;
    return true;
}

// Unlike SelectLegacyCustomer, the preselection comes in its own parameter, and ACustomerID is
// only written, after OK.
bool SelectLegacyCustomerForFolder(const QString &ADescription, const QString &ASearchText, qint64 &ACustomerID,
    qint64 APreSelectedID, bool AShowIdColumns)
{
    std::unique_ptr<TfrmSelectCustomers> picker = NewPicker(ADescription);
    TfraCustomers *frame = picker->fraCustomers();
    frame->SetPopupMenuItemEnabledCheckedMode(false);
    picker->HideDeselect();
    if (APreSelectedID != 0)
        frame->SetToBeCheckedID(APreSelectedID);
    frame->SetSearchText(ASearchText);
    // The columns are shown only if the caller asks for them and the database is recent enough:
    // version 132 leaves them as they are, 133 shows them.
    if (AShowIdColumns && ValueDescriptorFactory()->TablesVersionDB() >= kFolderPickerVersion) {
        frame->FPGVCColumnID->GridColumn->Visible = true;
        // The ID goes to the front first and the folder name then takes the second place; moved
        // the other way round, the later insertion could shift the earlier one.
        frame->ColumnManager()->ChangeColumnIndex(QStringLiteral("CUSTOMER_ID"), 0);
        frame->FPGVCColumnSyncFolderName->GridColumn->Visible = true;
        frame->ColumnManager()->ChangeColumnIndex(QStringLiteral("CUSTOMER_SYNC_FOLDER_NAME"), 1);
    }
    if (!ShowPicker(*picker))
        return false;
    ACustomerID = frame->GetFocusedDataRowID();
    return true;
}

// AIDs brings in the clients to tick and takes back the ticked ones. After OK the list may be
// empty, which is a valid answer.
bool SelectLegacyCustomers(const QString &ADescription, TStdUniqueIdList &AIDs)
{
    std::unique_ptr<TfrmSelectCustomers> picker = NewPicker(ADescription);
    picker->fraCustomers()->SetPopupMenuItemEnabledCheckedMode(true);
    if (AIDs.Count() > 0)
        picker->fraCustomers()->SetToBeCheckedIDs(&AIDs);
    if (!ShowPicker(*picker))
        return false;
    // Reads the check marks rather than the focused row, so a row that is merely focused does not
    // count as picked.
    picker->fraCustomers()->GetCheckedIDs(AIDs);
    return true;
}

} // namespace bcv
