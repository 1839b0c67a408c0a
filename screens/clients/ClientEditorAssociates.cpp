/*
 * Shows one client's associates in a grid, either the live or the deleted ones, with commands to
 * create, edit and delete them. A static column table drives both the creation of the grid columns
 * and the filling of the cells. A new client, the check box, a deletion and associate transactions
 * from the factory all go through Reload, whose handler is LoadAssociates. Each load reports the
 * count to the owner and ends by refreshing the buttons, which depend on the client, the deleted
 * mode and the focused row.
 */
#include "screens/clients/ClientEditorAssociates.h"

#include "datacache/ClassEmailAddressSendPermissions.h"
#include "datacache/DBC_Factory.h"
#include "foundation/text/CommonRoutines.h"
#include "gui/VdcDlgMessageBox.h"
#include "platform/widgets/GridDataController.h"
#include "records/clients/ClassDBC_CustomerAssociates.h"
#include "screens/clients/FormEditCustomerAssociate.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace bcv {

namespace {

using TValue = std::function<Variant(const TSQL_Fields &ARow, TDBC_Factory &AFactory)>;

Variant Text(const TSQL_Fields &ARow, const char *AColumn)
{
    // A missing column gives an empty string, so the grid also copes with rows that lack some of
    // the fields.
    return Variant(ARow.TryStringByName(QLatin1String(AColumn), QString()));
}

TValue Column(const char *AColumn)
{
    // The lambda stores the pointer, not a copy of the text, and lives in a static table. The name
    // must therefore be a string literal or live as long.
    return [AColumn](const TSQL_Fields &ARow, TDBC_Factory &) { return Text(ARow, AColumn); };
}

TValue Timestamp(const char *AColumn)
{
    return [AColumn](const TSQL_Fields &ARow, TDBC_Factory &AFactory) {
        // Stored times are in UTC and are shown as local dates through the factory's server time
        // manager; a missing column is passed on as Null with an empty fallback text.
        return Variant(AFactory.ServerTimeManager()->ServerTimeUtcToLocalDateString(
            ARow.TryValueByName(QLatin1String(AColumn), Variant::Null()), QString()));
    };
}

/// The associates grid's columns: caption, width, shown at first, offered to the user, value.
struct TAssociateColumn {
    const char *Caption;
    int Width;
    bool Visible;
    bool Offered;
    // Computes the cell from the row at load time; the factory is there for values that need more
    // than the row, such as the timestamps.
    TValue Value;
};

// The constructor and LoadAssociates both walk this table in order, so an entry added here gets
// its column and its values without further changes. The two flags are shown at first, then
// offered: false, true means hidden but available to the user.
const std::vector<TAssociateColumn> &AssociateColumns()
{
    static const std::vector<TAssociateColumn> columns {
        {"Full Name", 150, true, true,
            [](const TSQL_Fields &ARow, TDBC_Factory &) {
                return Variant(JoinWithSeparator(ARow.TryStringByName(QStringLiteral("ASSOC_FIRST_NAME"), {}),
                    ARow.TryStringByName(QStringLiteral("ASSOC_LAST_NAME"), {}), QStringLiteral(" ")));
            }},
        {"Prefix", 35, false, true, Column("ASSOC_PREFIX")},
        {"First Name", 100, false, true, Column("ASSOC_FIRST_NAME")},
        {"Middle Name", 35, false, true, Column("ASSOC_MIDDLE_NAME")},
        {"Last Name", 100, false, true, Column("ASSOC_LAST_NAME")},
        {"Suffix", 35, false, true, Column("ASSOC_SUFFIX")},
        {"Email", 150, true, true, Column("ASSOC_EMAIL")},
        {"Company", 150, true, true, Column("ASSOC_NAME")},
        {"Entity Type", 150, true, true, Column("ASSOC_ENTITY_TYPE")},
        {"Position", 150, true, true, Column("ASSOC_POSITION")},
        {"Cell Phone", 75, true, true, Column("ASSOC_CELL_PHONE")},
        {"Work Phone", 75, true, true, Column("ASSOC_WORK_PHONE")},
        {"Home Phone", 75, true, true, Column("ASSOC_HOME_PHONE")},
        {"Other Phone", 75, true, true, Column("ASSOC_OTHER_PHONE")},
        {"Fax", 75, true, true, Column("ASSOC_FAX")},
        {"DOB", 75, true, true,
            [](const TSQL_Fields &ARow, TDBC_Factory &) {
                // The date getter takes no fallback value, so the field's presence is tested
                // first.
                return Variant(ARow.HasField(QStringLiteral("ASSOC_BIRTH_DATE"))
                        ? ARow.GetDateStringByName(QStringLiteral("ASSOC_BIRTH_DATE"))
                        : QString());
            }},
        {"SSN", 75, true, true, Column("ASSOC_SSN4")},
        {"Full Address", 300, true, true,
            [](const TSQL_Fields &ARow, TDBC_Factory &) {
                return Variant(TDBC_CustomerAssociates::DB_GetAssociateAddressFromAssociateRecordDelimited(
                    ARow, QStringLiteral(", ")));
            }},
        {"Address", 200, false, true,
            [](const TSQL_Fields &ARow, TDBC_Factory &) {
                // The lines are trimmed before joining, so a line of blanks counts as empty.
                return Variant(JoinWithSeparator3(
                    ARow.TryStringByName(QStringLiteral("ASSOC_ADDRESS_LINE1"), {}).trimmed(),
                    ARow.TryStringByName(QStringLiteral("ASSOC_ADDRESS_LINE2"), {}).trimmed(),
                    ARow.TryStringByName(QStringLiteral("ASSOC_ADDRESS_LINE3"), {}).trimmed(), QStringLiteral(", ")));
            }},
        {"City", 100, false, true, Column("ASSOC_ADDRESS_CITY")},
        {"State", 35, false, true, Column("ASSOC_ADDRESS_STATE")},
        {"ZIP", 35, false, true, Column("ASSOC_ADDRESS_ZIP")},
        {"Country", 100, false, true, Column("ASSOC_ADDRESS_COUNTRY")},
        {"Preferred Language", 65, true, true, Column("ASSOC_LANGUAGE")},
        {"Memo", 65, true, true, Column("ASSOC_NOTES")},
        {"Is Deleted?", 65, false, false,
            [](const TSQL_Fields &ARow, TDBC_Factory &) {
                // Both flags of this column are false: it is neither shown nor offered to the
                // user, yet its value is filled in.
                return Variant(ARow.TryBoolByName(QStringLiteral("ASSOC_DELETED"), false));
            }},
        {"Send Emails?", 220, true, true,
            [](const TSQL_Fields &ARow, TDBC_Factory &) {
                // The column holds the permission's ordinal; a missing one is read as ordinal 0.
                return Variant(TEmailAddressSendPermissionsHelper::AsString(TEmailAddressSendPermissionsHelper::FromInt(
                    ARow.TryIntegerByName(QStringLiteral("ASSOC_EMAIL_LIST"), 0))));
            }},
        {"Include In Mail Campaign?", 150, true, true,
            [](const TSQL_Fields &ARow, TDBC_Factory &) {
                // Only a set flag gets a text; otherwise the cell stays empty instead of reading
                // "No".
                return Variant(
                    ARow.TryBoolByName(QStringLiteral("ASSOC_MAIL_LIST"), false) ? QStringLiteral("Yes") : QString());
            }},
        {"Salutation", 150, true, true,
            [](const TSQL_Fields &ARow, TDBC_Factory &) {
                return Variant(TDBC_CustomerAssociates::DB_GetAssociateSalutationFromRecord(ARow));
            }},
        {"Associate Created", 75, true, true, Timestamp("ASSOC_CREATED_TIMESTAMP_UTC")},
        {"Associate Updated", 75, true, true, Timestamp("ASSOC_UPDATED_TIMESTAMP_UTC")},
    };
    return columns;
}

} // namespace

// Creates the columns and the button row, then connects the events and subscribes to the factory.
// No rows are loaded here; that waits for SetCustomerID or another reload.
TfraClientEditorAssociates::TfraClientEditorAssociates(TDBC_Factory &AFactory, QWidget *AOwner)
    : TfraGridViewFrame(AOwner), FFactory(AFactory)
{
    setObjectName(QStringLiteral("fraAssociates"));
    SetGridPath(QStringLiteral("TfrmTicketsEditCustomer.fraAssociates"));
    TGridColumn *id = AddColumn(TGridValueType::LargeInt, QStringLiteral("Associate ID"), true, true, 75);
    SetColumnID(id);
    // The id column has to come first: LoadAssociates finds the column of table entry c at
    // FColumns position c + 1, so "Full Name", entry 0, is at 1.
    FColumns << id;
    // AddColumn is given Offered before Visible, while the table lists Visible first.
    for (const TAssociateColumn &column : AssociateColumns())
        FColumns << AddColumn(QLatin1String(column.Caption), column.Width, column.Offered, column.Visible);

    btnNew = new QPushButton(QStringLiteral("New Associate"));
    btnNew->setObjectName(QStringLiteral("btnNewAssociate"));
    btnEdit = new QPushButton(QStringLiteral("Edit Associate"));
    btnEdit->setObjectName(QStringLiteral("btnEditAssociate"));
    btnDelete = new QPushButton(QStringLiteral("Delete Associate"));
    btnDelete->setObjectName(QStringLiteral("btnDeleteAssociate"));
    chkShowDeleted = new QCheckBox(QStringLiteral("Show deleted associates"));
    chkShowDeleted->setObjectName(QStringLiteral("chkShowDeletedAssociates"));
    auto *buttons = new QHBoxLayout();
    for (QWidget *control : std::initializer_list<QWidget *> {btnNew, btnEdit, btnDelete, chkShowDeleted})
        buttons->addWidget(control);
    buttons->addStretch(1);
    // Position 0 puts the buttons above what the frame's layout already holds.
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertLayout(0, buttons);
    connect(btnNew, &QPushButton::clicked, this, [this] { CreateAssociate(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { EditAssociate(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteAssociate(); });
    connect(chkShowDeleted, &QCheckBox::toggled, this, [this] { Reload(); });
    // Reload ends up in LoadAssociates through this handler, so the other methods call Reload and
    // not the loader itself.
    SetOnReload([this](QObject *) { LoadAssociates(); });
    SetOnChangedRecordCount([this](TfraGridViewFrame *) { UpdateCommands(); });

    T128BitMask mask;
    // The mask limits the subscription to associate transactions.
    mask.Include(int(etAssociate));
    FFactory.Subscribe(TDBC_MonitorListener(this, &TfraClientEditorAssociates::HandleTransaction), mask);
    UpdateCommands();
}

TfraClientEditorAssociates::~TfraClientEditorAssociates()
{
    // The listener was registered with this frame's pointer, so it has to be removed before the
    // frame is gone.
    FFactory.Unsubscribe(this);
}

// Looks for an exact, case-sensitive caption and returns null when there is none. The captions are
// those of the column table plus "Associate ID".
TGridColumn *TfraClientEditorAssociates::Column(const QString &ACaption) const
{
    for (TGridColumn *column : FColumns)
        if (column->Caption == ACaption)
            return column;
    return nullptr;
}

// Three associates give "Associates (3)", or "Associates (3 deleted)" in deleted mode.
QString TfraClientEditorAssociates::TabCaption(int ACount, bool AShowDeleted)
{
    return (AShowDeleted ? QStringLiteral("Associates (%1 deleted)") : QStringLiteral("Associates (%1)")).arg(ACount);
}

void TfraClientEditorAssociates::SetCustomerID(qint64 ACustomerID)
{
    // Setting the same client again does not refresh the list; call Reload for that.
    if (ACustomerID == FCustomerID)
        return;
    FCustomerID = ACustomerID;
    Reload();
}

bool TfraClientEditorAssociates::ShowDeleted() const
{
    return chkShowDeleted->isChecked();
}

void TfraClientEditorAssociates::SetShowDeleted(bool AShowDeleted)
{
    // Qt emits toggled only when the state really changes, so the list is reloaded through that
    // signal and not when the mode is already set.
    chkShowDeleted->setChecked(AShowDeleted);
}

void TfraClientEditorAssociates::LoadAssociates()
{
    // Each path out of the load must reach one matching EndLoadingFrame: the catch block does it
    // on an error before rethrowing, the line after the block on success.
    BeginLoadingFrame(false);
    try {
        // Old rows go first, so client 0 leaves an empty grid and a failed query does not leave
        // another client's associates on view.
        DeleteAllRecords();
        if (FCustomerID != 0) {
            TSQL_SelectQueryBuilder select;
            select.SelectSQL = QStringLiteral("SELECT *");
            select.FromSQL = QStringLiteral("FROM [TT_CUSTOMER_ASSOCIATES]");
            select.SetTableName(QStringLiteral("TT_CUSTOMER_ASSOCIATES"));
            select.AddCondition(QStringLiteral("CUSTOMER_ID"), Variant(FCustomerID), ftLargeint, QStringLiteral("="),
                QStringLiteral("AND"));
            // The list holds live or deleted associates, never both: "= 0" selects the live ones,
            // "<> 0" the deleted ones.
            select.AddCondition(QStringLiteral("ASSOC_DELETED"), Variant(0), ftInteger,
                ShowDeleted() ? QStringLiteral("<>") : QStringLiteral("="), QStringLiteral("AND"));
            select.OrderBySQL = QStringLiteral("[ASSOC_ID] DESC");
            TSQL_Parameters statement;
            // Has to follow the last change to the builder, as it turns the finished select into
            // the statement that is run.
            select.GetParameters(statement);
            TDBC_CustomerAssociateRecordTable rows(&FFactory);
            rows.AddRecordsFromSqlQuery(statement);
            TGridDataController *data = GetDataController();
            // The rows come in the statement's order, newest first.
            for (int i = 0; i < rows.GetCount(); ++i) {
                const TSQL_Record &row = *rows.GetItem(i);
                // The record carries the associate's id as its own id, and GetFocusedDataRowID
                // hands it back for editing and deleting. The visible id column is filled
                // separately below.
                const int index = AppendRecord(row.GetIdentityValue());
                data->SetValue(index, ColumnID()->ItemIndex, Variant(row.GetIdentityValue()));
                for (size_t c = 0; c < AssociateColumns().size(); ++c)
                    data->SetValue(
                        index, FColumns.at(int(c) + 1)->ItemIndex, AssociateColumns()[c].Value(row, FFactory));
            }
        }
    } catch (...) {
        EndLoadingFrame(false);
        throw;
    }
    EndLoadingFrame(false);
    // Runs after loading has ended, so the count is that of the new rows; an error skips it. The
    // deleted mode goes along because the tab caption depends on it.
    if (FOnCount)
        FOnCount(GetDataController()->RecordCount(), ShowDeleted());
    UpdateCommands();
}

void TfraClientEditorAssociates::UpdateCommands()
{
    const bool live = !ShowDeleted();
    // Creating needs live mode and a client. The FCanCreate callback is optional: without one
    // creation is allowed, otherwise it is asked at each update.
    btnNew->setEnabled(live && FCustomerID != 0 && (!FCanCreate || FCanCreate()));
    const bool focused = HasFocusedDataRow();
    btnEdit->setEnabled(live && focused);
    // The deleted list is read-only: in that mode all three buttons are off, whatever row has the
    // focus.
    btnDelete->setEnabled(live && focused);
}

void TfraClientEditorAssociates::CreateAssociate()
{
    // The button's state serves as the precondition, so UpdateCommands is the one place that
    // decides whether an associate may be created.
    if (!btnNew->isEnabled())
        return;
    // Nothing is reloaded here; a new associate appears when its transaction reaches
    // HandleTransaction.
    ShowFormCreateCustomerAssociate(FCustomerID);
}

void TfraClientEditorAssociates::EditAssociate()
{
    // The conditions are tested again because the method can be called without the button.
    if (ShowDeleted() || !HasFocusedDataRow())
        return;
    const qint64 id = GetFocusedDataRowID();
    if (id > 0)
        ShowFormEditCustomerAssociate(id, FCustomerID);
}

void TfraClientEditorAssociates::DeleteAssociate()
{
    if (ShowDeleted() || !HasFocusedDataRow())
        return;
    const qint64 id = GetFocusedDataRowID();
    // Any answer but yes, including closing the box, leaves the associate as it is.
    if (AskConfirmation(QStringLiteral("Are you sure to delete this client associate?"),
            QStringLiteral("Delete the client associate"), QStringLiteral("Do not delete the client associate"))
        != mrYes)
        return;
    TSQL_QueryPtr query = FFactory.CreateQuery();
    // Sets the deleted flag to true; the reload then moves the associate out of the live list,
    // which selects on that flag.
    FFactory.GetDBC<TDBC_CustomerAssociates>()->DB_SetAssociateDeleted(*query, id, true);
    Reload();
}

void TfraClientEditorAssociates::HandleTransaction(const TDBC_MonitorTransaction &AMt)
{
    // The transaction's client is not compared, so a change to another client's associate also
    // reloads this list. Without a client there is nothing to refresh.
    if (AMt.EntityType == etAssociate && FCustomerID != 0)
        Reload();
}

} // namespace bcv
