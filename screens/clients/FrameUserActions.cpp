/*
 * Lists the user actions recorded for one entity, keeps the list current and opens the entity
 * behind a row. The filter setters store views that say whose actions are wanted; DoReload passes
 * them to LoadUserActionHistory, while AcceptsAction applies them to records arriving through
 * FActionDBCMT, so a change to one side usually needs the other. The primary kind must be set
 * before a reload, which throws without it. To open a row, UserActionOfRow rebuilds a record from
 * its cells, and OpenUserActionEntity finds the hook for its kind in kOpenEntries or shows the
 * action's text.
 */
#include "screens/clients/FrameUserActions.h"

#include "datacache/DBC_Factory.h"
#include "foundation/text/StdStringCutter.h"
#include "gui/FormEditRichText.h"
#include "gui/InfoPanel.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/ClassGridViewColumnGroupManager.h"
#include "gui/grids/ClassGridViewFrameDBCMT.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/inputs/ClassVDC_RelativeDateRange.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/GridDataController.h"
#include "screens/clients/ClientEditorHooks.h"
#include "screens/clients/UserActionHistoryQueries.h"
#include "security/ClassDBC_UserActions.h"
#include "security/ClassDBC_Users.h"
#include "security/DBC_UserActionRecord.h"
#include "security/UnitPermissions.h"
#include "sql/driver/ServerTimeManager.h"

namespace bcv {

namespace {

constexpr int kUserActionsColumnGroup = 15;
// Lowest table version at which AcceptsAction compares the stored entity kind while secondary
// actions are hidden: at 195 the comparison is skipped, at 196 it is made.
constexpr int kActionEntityTypeVersion = 196;

/// What the open command does per kind: the id it needs, its caption and whether billing rights gate it.
struct TOpenEntry {
    TUserActionEntityType Kind;
    // Getter for the one id the command needs; a result of 0 means the action names no such entity
    // and there is nothing to open.
    qint64 (TDBC_UserActionRecord::*Id)() const;
    const char *Caption;
    bool Billing;
    // Points to a member of TUserActionOpenHooks, not to a function, so the hook is looked up at
    // the moment of opening and one installed later still counts. Null marks the client row, which
    // uses ClientEditorHooks instead.
    std::function<void(qint64)> TUserActionOpenHooks::*Hook;
};

// A kind without a row here, such as taeUser, is shown as plain text. A new kind needs its getter,
// caption and hook in one row; caption and open command both read this table and so stay in step.
const TOpenEntry kOpenEntries[] = {
    {taeCustomer, &TDBC_UserActionRecord::GetCustomerID, "Edit client...", false, nullptr},
    {taeDocument, &TDBC_UserActionRecord::GetDocumentID, "Open document...", false,
        &TUserActionOpenHooks::OpenDocument},
    {taeTask, &TDBC_UserActionRecord::GetTaskID, "Edit task...", false, &TUserActionOpenHooks::EditTask},
    {taeProject, &TDBC_UserActionRecord::GetProjectID, "Edit project...", false, &TUserActionOpenHooks::EditProject},
    {taePayment, &TDBC_UserActionRecord::GetPaymentID, "Edit payment...", true, &TUserActionOpenHooks::EditPayment},
    {taeDeposit, &TDBC_UserActionRecord::GetDepositID, "Edit deposit...", true, &TUserActionOpenHooks::EditDeposit},
    {taeInvoice, &TDBC_UserActionRecord::GetInvoiceID, "Edit invoice...", true, &TUserActionOpenHooks::EditInvoice},
    {taeNote, &TDBC_UserActionRecord::GetNoteID, "Edit note...", false, &TUserActionOpenHooks::EditNote},
    {taeWorkTime, &TDBC_UserActionRecord::GetWorkTimeID, "Edit work time...", true,
        &TUserActionOpenHooks::EditWorkTime},
};

// The result points into the static table, so callers may keep it and must not delete it; nullptr
// means the kind has no editor to open.
const TOpenEntry *OpenEntry(TUserActionEntityType AKind)
{
    for (const TOpenEntry &entry : kOpenEntries)
        if (entry.Kind == AKind)
            return &entry;
    return nullptr;
}

bool CanOpenBilling()
{
    // An installed hook replaces the general privilege check completely; the two answers are not
    // combined.
    const auto &hook = UserActionOpenHooks().HasBillingPrivileges;
    return hook ? hook() : HasBillingPrivileges();
}

TAction *NewFrameAction(QObject *AOwner, const QString &ACaption)
{
    auto *action = new TAction(AOwner);
    action->SetCaption(ACaption);
    return action;
}

} // namespace

// One set of hooks for the whole program, built on the first call. The reference is writable,
// which is how other code installs its editors; a hook left empty makes the open command do
// nothing for that kind.
TUserActionOpenHooks &UserActionOpenHooks()
{
    static TUserActionOpenHooks hooks;
    return hooks;
}

TfraUserActions::TfraUserActions(TDBC_Factory &ADBC_Factory, QWidget *AOwner)
    : TfraCheckedGridViewFrame(AOwner),
      FDBC_Factory(ADBC_Factory),
      FUserActions(ADBC_Factory.GetDBC<TDBC_UserActions>())
{
    // The column manager and its columns must exist before the lookups below, since the column
    // pointers kept in the fields are taken from them and UserActionOfRow later reads the cells
    // through these pointers.
    CreateColumnManager(GetGridViewColumnBehaviorManager(), GetGridViewColumnGroupManager(), 20);
    CreateColumns(kUserActionsColumnGroup);
    SetColumnID(GetColumn(QStringLiteral("ACTION_ID")));
    const auto column = [this](const char *AName) { return GetColumnBehavior(QLatin1String(AName))->GridColumn; };
    FColumnActionID = column("ACTION_ID");
    FColumnEntityType = column("ActionEntityType");
    FColumnActionTimestamp = column("ActionTimestamp");
    FColumnActionInfo = column("ActionInfo");
    FColumnActionType = column("ACTION_TYPE");
    FColumnCustomerID = column("CUSTOMER_ID");
    FColumnTaskID = column("TASK_ID");
    FColumnProjectID = column("TICKET_ID");
    FColumnDocID = column("DOC_ID");
    FColumnPaymentID = column("ActionPaymentID");
    FColumnInvoiceID = column("ActionInvoiceID");
    FColumnDepositID = column("ActionDepositID");
    FColumnNoteID = column("ActionNoteID");
    FColumnWorkTimeID = column("ActionWorkTimeID");
    // First and only sort key set here, descending, so the newest action comes first.
    FColumnActionTimestamp->SortIndex = 0;
    FColumnActionTimestamp->SortOrder = soDescending;

    SetStandardGridViewBehavior(QStringLiteral("events"));
    SetCheckedMode(false, false);
    SetPopupMenuItemEnabledCheckedMode(false);
    SetPopupMenuItemCaptionCheckedMode(QStringLiteral("Select multiple events"));
    SetPopupMenuItemImageIndexCheckedMode(215);
    SetPopupMenuItemVisibleExport(true, QStringLiteral("Events"));
    SetPopupMenuItemVisiblePrint(true);

    FActionManager = std::make_unique<TGridViewFrameActionManager>(this, this);
    a_GridViewEdit = NewFrameAction(this, QStringLiteral("Open Event"));
    TGridViewFrameActionView::Link(FActionManager.get(), a_GridViewEdit, {})
        .SetActionInfo(QStringLiteral("Open Event"))
        .SetSingleRecordMode([this](int ARecordIndex, QString &ACaption) {
            ACaption = ARecordIndex < 0 ? QStringLiteral("Open Event")
                                        : GetUserActionOpenCaption(*UserActionOfRow(ARecordIndex));
        })
        .SetOnExecute([this](int ARecordIndex, TStdPooledThread *) {
            if (ARecordIndex >= 0)
                OpenUserActionEntity(*UserActionOfRow(ARecordIndex));
            return QString();
        });

    SetOnReload([this](QObject *) { DoReload(); });

    FReloadDBCMT = std::make_unique<TGridViewFrameDBCMT>(this, etUserAction, nullptr);
    // Built from the columns created above, so it has to come after CreateColumns; both the action
    // and the user monitor below are given it.
    const std::unique_ptr<TGridViewColumnDependencyDictionary> dependencies
        = GetGridViewColumnBehaviorManager()->CreateColumnDependencyDictionary(&FDBC_Factory);
    FActionDBCMT = std::make_unique<TGridViewFrameDBCMT>(this, FUserActions, nullptr,
        QStringList {QStringLiteral("ACTION_ID"), QStringLiteral("ACTION_OWNER"), QStringLiteral("ActionOwnerName"),
            QStringLiteral("ActionEntityType"), QStringLiteral("ActionTimestamp"), QStringLiteral("ActionInfo"),
            QStringLiteral("ActionInputOrigin"), QStringLiteral("ActionErrorIndicator"),
            QStringLiteral("ACTION_TIMESTAMP"), QStringLiteral("ACTION_TYPE"), QStringLiteral("ACTION_ENTITY_TYPE"),
            QStringLiteral("CUSTOMER_ID"), QStringLiteral("TASK_ID"), QStringLiteral("TICKET_ID"),
            QStringLiteral("DOC_ID"), QStringLiteral("ActionPaymentID"), QStringLiteral("ActionInvoiceID"),
            QStringLiteral("ActionDepositID"), QStringLiteral("ActionNoteID"), QStringLiteral("ActionWorkTimeID")},
        dependencies.get());
    // Uses the same server time zone conversion as the date test in AcceptsAction; with different
    // conversions, an action near the edge of the range could be in for one and out for the other.
    FActionDBCMT->Filters().Add(
        f_RelativeDateRange, QStringLiteral("ACTION_TIMESTAMP"), TServerTimeManager::tzcConvertToServerTZ);
    // Turns transactions away until the frame knows whose actions it shows. With kind taeTask and
    // id 0, as for a task not saved yet, nothing passes unless FAllowZeroPrimaryEntityID is set.
    FActionDBCMT->SetOnTransactionFilter([this](const TDBC_MonitorTransaction &) {
        return PrimaryEntityType() != taeUnknown && (FAllowZeroPrimaryEntityID || PrimaryEntityID() != 0);
    });
    FActionDBCMT->SetOnRecordFilter([this](const TSQL_Record &ARecord) {
        if (const auto *action = dynamic_cast<const TDBC_UserActionRecord *>(&ARecord))
            return AcceptsAction(*action);
        // A record of another class lacks the typed getters AcceptsAction needs, so its values are
        // first copied into a fresh action record. The copy lives only for this test.
        std::unique_ptr<TDBC_Record> copy = FUserActions->CreateDatabaseRecord();
        copy->CopyFrom(ARecord);
        return AcceptsAction(static_cast<const TDBC_UserActionRecord &>(*copy));
    });
    FUserDBCMT = std::make_unique<TGridViewFrameDBCMT>(this, FDBC_Factory.GetDBC<TDBC_Users>(), nullptr,
        QStringList {QStringLiteral("ActionOwnerName")}, dependencies.get());
    // Ties user changes to action rows through ACTION_OWNER, so that a changed user can be matched
    // to the rows showing ActionOwnerName. Both monitors must exist by now.
    FActionDBCMT->Link(FUserDBCMT.get(), QStringLiteral("ACTION_OWNER"), GetColumn(QStringLiteral("ACTION_OWNER")));
    FActionDBCMT->AddDependentSystemColumns();
}

TfraUserActions::~TfraUserActions()
{
    // The monitors refer to this frame, so they go first, in reverse order of creation, while the
    // other members and the base grid still exist. FUserDBCMT is linked into FActionDBCMT and is
    // released before it.
    FUserDBCMT.reset();
    FActionDBCMT.reset();
    FReloadDBCMT.reset();
}

TUserActionEntityType TfraUserActions::PrimaryEntityType() const
{
    return TBarMenuFilterView_UserActionEntityType::GetFilterValue(f_PrimaryEntityType);
}

qint64 TfraUserActions::PrimaryEntityID() const
{
    return f_PrimaryEntityID ? f_PrimaryEntityID->GetFilterValue() : 0;
}

void TfraUserActions::SetFilterValue_PrimaryEntityType(
    TUserActionEntityType AValue, TBarMenuFilterView::TFireChangedEvent AFire)
{
    // The hidden view takes the place of one set earlier, including a view the host supplied. The
    // value is stored before UpdateShowSecondaryActions runs, because that method reads it.
    f_PrimaryEntityType = TBarMenuFilterView_UserActionEntityType::AddHidden(GetBarReportManager());
    f_PrimaryEntityType->SetFilterValue(AValue, AFire);
    UpdateShowSecondaryActions();
}

void TfraUserActions::SetFilter_PrimaryEntityType(TBarMenuFilterView_UserActionEntityType *AValue)
{
    f_PrimaryEntityType = AValue;
    UpdateShowSecondaryActions();
}

void TfraUserActions::SetFilterValue_PrimaryEntityID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFire)
{
    f_PrimaryEntityID = TBarMenuFilterView_ID::AddHidden(GetBarReportManager());
    f_PrimaryEntityID->SetFilterValue(AValue, AFire);
}

// The customer view serves as the primary id view, and the kind is fixed to taeCustomer to match;
// an id alone would not say which field of an action to compare. Setting the kind passes fceNo, so
// it asks for no change event of its own.
void TfraUserActions::SetFilter_CustomerID(TBarMenuFilterView_CustomerID *AValue)
{
    f_PrimaryEntityID = AValue;
    SetFilterValue_PrimaryEntityType(taeCustomer, TBarMenuFilterView::fceNo);
}

// A user is handled as a primary entity like the others. Only the id carries the caller's AFire;
// the kind is set with fceNo.
void TfraUserActions::SetFilterValue_UserID(qint64 AUserID, TBarMenuFilterView::TFireChangedEvent AFire)
{
    SetFilterValue_PrimaryEntityID(AUserID, AFire);
    SetFilterValue_PrimaryEntityType(taeUser, TBarMenuFilterView::fceNo);
}

// Choosing a secondary kind turns secondary actions on directly, without
// UpdateShowSecondaryActions. A later change of the primary kind does run that method, which then
// checks whether this view is at its default.
void TfraUserActions::SetFilter_SecondaryEntityType(TBarMenuFilterView_UserActionEntityType *AValue)
{
    f_SecondaryEntityType = AValue;
    FShowSecondaryActions = true;
}

void TfraUserActions::SetFilterValue_SecondaryEntityType(
    TUserActionEntityType AValue, TBarMenuFilterView::TFireChangedEvent AFire)
{
    f_SecondaryEntityType = TBarMenuFilterView_UserActionEntityType::AddHidden(GetBarReportManager());
    f_SecondaryEntityType->SetFilterValue(AValue, AFire);
    FShowSecondaryActions = true;
}

void TfraUserActions::SetFilterValue_RelativeDateRange(
    TRelativeDateRangeFilter AValue, TBarMenuFilterView::TFireChangedEvent AFire)
{
    f_RelativeDateRange = TBarMenuFilterView_RelativeDateRange::AddHidden(GetBarReportManager());
    f_RelativeDateRange->SetFilterValue(AValue, AFire);
}

// Only when a primary kind is chosen and no secondary kind narrows the list does the kind itself
// decide, through ShowsSecondaryActions. In the remaining cases, such as a secondary kind of
// taeTask or no primary kind, the flag is true.
void TfraUserActions::UpdateShowSecondaryActions()
{
    if ((!f_SecondaryEntityType || f_SecondaryEntityType->IsDefault()) && f_PrimaryEntityType
        && !f_PrimaryEntityType->IsDefault())
        FShowSecondaryActions = TUserActionEntityTypeHelper::ShowsSecondaryActions(PrimaryEntityType());
    else
        FShowSecondaryActions = true;
}

void TfraUserActions::CreateInfoPanel(QWidget *AForm, QFrame *AInfoPanelLayoutGroup)
{
    FOwnInfoPanel = std::make_unique<TInfoPanel>(AForm, AInfoPanelLayoutGroup);
    SetInfoPanel(
        FOwnInfoPanel.get(),
        [this](QString &ADescription, QString &AEntityNameTemplate, bool &, QString &, int &) {
            const TUserActionEntityType kind = PrimaryEntityType();
            ADescription = kind == taeUnknown ? QString()
                                              : QStringLiteral("You are viewing all events for this ")
                    + TStdStringCutter::ToSentenceCase(TUserActionEntityTypeHelper::AsString(kind), false);
            AEntityNameTemplate = QStringLiteral("{events|event|events}");
        },
        [this] {
            TInfoPanelState state;
            // The kind is the only value the description above depends on, so it is all the state
            // has to carry.
            state.Add(qint64(PrimaryEntityType()));
            return state;
        });
}

void TfraUserActions::DoReload()
{
    if (PrimaryEntityType() == taeUnknown)
        throw Exception(QStringLiteral("Frame not initialized. Call procedure SetActionEntityType."));
    // The views are passed as pointers, and one that was never set may be null, which stands for
    // no restriction of that sort. ShowSecondaryActions is passed as the already computed flag.
    TUserActionHistoryFilters filters;
    filters.EntityType = f_PrimaryEntityType;
    filters.EntityID = f_PrimaryEntityID;
    filters.ShowSecondaryActions = FShowSecondaryActions;
    filters.ErrorIndicator = f_ErrorIndicator;
    filters.UserInputOrigin = f_UserInputOrigin;
    filters.DateRange = f_RelativeDateRange;
    filters.AppliesTo = f_SecondaryEntityType;
    LoadUserActionHistory(*FUserActions, filters, FReloadDBCMT->Listener());
}

// Decides whether a changed action belongs in the list, in three steps: the primary id, then the
// entity kind, then the date. Example: for client 7 narrowed to tasks, an action with customer 7,
// task 12 and stored kind taeTask passes the first two; with task 0 it fails the second, and with
// customer 8 it already fails the first.
bool TfraUserActions::AcceptsAction(const TDBC_UserActionRecord &ARecord) const
{
    const TUserActionEntityType kind = PrimaryEntityType();
    const TUserActionEntityType appliesTo
        = TBarMenuFilterView_UserActionEntityType::GetFilterValue(f_SecondaryEntityType);
    const TUserActionEntityType stored = ARecord.GetUserActionEntityType();
    // EvaluateFilter gets the id field belonging to the primary kind, for instance the project id
    // for taeProject. Without an id view, no action is turned away here.
    if (kind != taeUnknown && f_PrimaryEntityID
        && !f_PrimaryEntityID->EvaluateFilter(ARecord.GetEntityFieldValue(kind)))
        return false;
    if (kind != taeUnknown && appliesTo != taeUnknown && kind != appliesTo) {
        if (ARecord.GetEntityFieldValue(appliesTo) == 0)
            return false;
        // Older actions can lack a stored kind; for these it is derived from the action type and
        // the task and project ids. A stored kind wins over the derived one.
        if (stored != taeUnknown ? !f_SecondaryEntityType->EvaluateFilter(stored)
                                 : TUserActionEntityTypeHelper::FromLegacyActionType(
                                       ARecord.GetUserActionType(), ARecord.GetTaskID(), ARecord.GetProjectID())
                    != appliesTo)
            return false;
    } else if (!FShowSecondaryActions && FUserActions->TablesVersion() >= kActionEntityTypeVersion
        && f_PrimaryEntityType && !f_PrimaryEntityType->EvaluateFilter(stored)) {
        return false;
    }
    // Without a date range view, actions of any date are accepted.
    return !f_RelativeDateRange
        || f_RelativeDateRange->EvaluateFilter(
            ARecord.GetTimeStampServerTz(), FDBC_Factory.ServerTimeManager(), TServerTimeManager::tzcConvertToServerTZ);
}

// Builds the record from the cells alone, without a query, so it holds just the fields set below;
// others, such as the timestamp and the owner, are not filled. The caller must pass a valid row
// index and owns the result.
std::unique_ptr<TDBC_UserActionRecord> TfraUserActions::UserActionOfRow(int ARecordIndex) const
{
    std::unique_ptr<TDBC_Record> row = FUserActions->CreateDatabaseRecord();
    auto *record = static_cast<TDBC_UserActionRecord *>(row.get());
    const TGridDataController &data = *GetDataController();
    // Empty and null cells count as 0, which the open command reads as "no such entity".
    const auto id = [&](TGridColumn *AColumn) {
        const Variant value = data.GetValue(ARecordIndex, AColumn->ItemIndex);
        return value.IsEmptyOrNull() ? qint64(0) : value.ToInt64();
    };
    const qint64 actionId = id(FColumnActionID);
    if (actionId != 0)
        record->SetIdentityValue(actionId);
    record->SetUserActionType(TUserActionTypeHelper::FromInt(id(FColumnActionType)));
    record->SetUserActionEntityType(TUserActionEntityTypeHelper::FromInt(id(FColumnEntityType)));
    record->SetUserActionInfo(data.GetValue(ARecordIndex, FColumnActionInfo->ItemIndex).ToString());
    record->ForCustomerID(id(FColumnCustomerID))
        .ForTaskID(id(FColumnTaskID))
        .ForProjectID(id(FColumnProjectID))
        .ForDocumentID(id(FColumnDocID))
        .ForPaymentID(id(FColumnPaymentID))
        .ForInvoiceID(id(FColumnInvoiceID))
        .ForDepositID(id(FColumnDepositID))
        .ForNoteID(id(FColumnNoteID))
        .ForWorkTimeID(id(FColumnWorkTimeID));
    // Ownership passes from the base pointer to the typed one only after the fields are set; until
    // then row would free the record if a setter threw. Both pointers refer to the same object, so
    // the release is needed to avoid a double delete.
    row.release();
    return std::unique_ptr<TDBC_UserActionRecord>(record);
}

QString TfraUserActions::GetUserActionOpenCaption(const TDBC_UserActionRecord &ARecord)
{
    const TOpenEntry *entry = OpenEntry(ARecord.GetUserActionEntityType());
    // The member pointer calls the getter of the matching row: a payment action with payment id 31
    // yields "Edit payment...", one with id 0 the general caption.
    return entry && (ARecord.*entry->Id)() != 0 ? QLatin1String(entry->Caption) : QStringLiteral("Open event...");
}

void TfraUserActions::OpenUserActionEntity(const TDBC_UserActionRecord &ARecord)
{
    if (const TOpenEntry *entry = OpenEntry(ARecord.GetUserActionEntityType())) {
        const qint64 id = (ARecord.*entry->Id)();
        // Checks the id and, for billing kinds such as invoices, the rights at the time of
        // opening, as the caption does not depend on rights. Either failure ends the command
        // silently and does not fall back to the text view.
        if (id == 0 || (entry->Billing && !CanOpenBilling()))
            return;
        // The reference avoids copying the std::function; both hook sets are reached through
        // accessor functions, so it binds to the stored hook itself.
        const std::function<void(qint64)> &open
            = entry->Hook ? UserActionOpenHooks().*entry->Hook : ClientEditorHooks().EditCustomer;
        if (open)
            open(id);
        return;
    }
    // Reached only by kinds without a table row; shows the action's number and its stored info
    // text.
    ShowFormViewPlainText(QStringLiteral("View History"),
        QStringLiteral("You are viewing event #") + QString::number(ARecord.GetIdentityValue()) + u'.',
        ARecord.GetUserActionInfo(), 0, false);
}

} // namespace bcv
