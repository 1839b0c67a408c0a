/*
 * Describes the audit table TT_ACTIONS in constant tables and derives the row layout, the select
 * list and the column of each entity kind from them. kColumns is the one place that says from
 * which schema version a column exists: CreateDatabaseRecord tests its gates directly, while
 * GetEntityFieldName and InitUserActionsQueryBuilder ask ColumnGate. A new column therefore needs
 * an entry in kColumns with its position field, and further entries in kListColumns and
 * kKindColumns if it is to be listed or stands for a kind.
 */
#include "security/ClassDBC_UserActions.h"

#include "security/DBC_UserActionRecord.h"

namespace bcv {

namespace {

using TCtl = TDBC_UserActions;

// One column of the row. The table of these is constant and shared, while the positions belong to
// a controller, which is why an entry names its position field instead of holding a number.
struct TActionColumn {
    const char *Name;
    TFieldType Type;
    // Inclusive: a column with gate 196 is present at 196 and absent at 195. Gate 0 means that no
    // version test excludes it.
    int Gate; // lowest schema version with the column
    // Set for ACTION_ENTITY_TYPE, ACTION_INPUT_ORIGIN and ACTION_ERROR_INDICATOR, so a row that
    // never sets them holds 0 there; the remaining columns start as Null.
    bool DefaultZero; // 0 instead of Null
    // A pointer to member, resolved with this->* on the controller that is being cleared or is
    // building a record.
    int TDBC_UserActions::*Index;
};

// The row in declaration order (after the identity ACTION_ID). RETURN_TYPE_ID and SERVICES_PROVIDED_ID
// (201) stand before INVOICE_TEMPLATE_ID (200) as they always have.
constexpr TActionColumn kColumns[] = {
    {"ACTION_TYPE", ftInteger, 0, false, &TCtl::IDX_ACTION_TYPE},
    {"ACTION_TIMESTAMP", ftDateTime, 0, false, &TCtl::IDX_ACTION_TIMESTAMP},
    {"ACTION_OWNER", ftLargeint, 0, false, &TCtl::IDX_ACTION_OWNER},
    {"CUSTOMER_ID", ftLargeint, 0, false, &TCtl::IDX_CUSTOMER_ID},
    {"TASK_ID", ftLargeint, 0, false, &TCtl::IDX_TASK_ID},
    {"TASK_TYPE_ID", ftLargeint, 0, false, &TCtl::IDX_TASK_TEMPLATE_ID},
    {"TICKET_ID", ftLargeint, 0, false, &TCtl::IDX_PROJECT_ID},
    {"TICKET_TYPE_ID", ftLargeint, 0, false, &TCtl::IDX_PROJECT_TEMPLATE_ID},
    {"ACTION_INFO", ftWideString, 0, false, &TCtl::IDX_ACTION_INFO},
    {"DOC_ID", ftLargeint, 0, false, &TCtl::IDX_DOC_ID},
    {"PAYMENT_ID", ftLargeint, 0, false, &TCtl::IDX_PAYMENT_ID},
    {"DEPOSIT_ID", ftLargeint, 0, false, &TCtl::IDX_DEPOSIT_ID},
    {"INVOICE_ID", ftLargeint, 0, false, &TCtl::IDX_INVOICE_ID},
    {"NOTE_ID", ftLargeint, 176, false, &TCtl::IDX_NOTE_ID},
    {"WT_ID", ftLargeint, 188, false, &TCtl::IDX_WT_ID},
    {"ACTION_TIMESTAMP_UTC", ftDateTime, 196, false, &TCtl::IDX_ACTION_TIMESTAMP_UTC},
    {"ACTION_ENTITY_TYPE", ftInteger, 196, true, &TCtl::IDX_ACTION_ENTITY_TYPE},
    {"ACTION_ENTITY_ID", ftLargeint, 196, false, &TCtl::IDX_ACTION_ENTITY_ID},
    {"ACTION_DBCMT_ID", ftLargeint, 196, false, &TCtl::IDX_ACTION_DBCMT_ID},
    {"DOCUSIGN_TEMPLATE_ID", ftLargeint, 196, false, &TCtl::IDX_DOCUSIGN_TEMPLATE_ID},
    {"RIGHTSIGNATURE_TEMPLATE_ID", ftLargeint, 196, false, &TCtl::IDX_RIGHTSIGNATURE_TEMPLATE_ID},
    {"USER_ID", ftLargeint, 196, false, &TCtl::IDX_USER_ID},
    {"DOCUMENT_FOLDER_ID", ftLargeint, 196, false, &TCtl::IDX_DOCUMENT_FOLDER_ID},
    {"ACTION_INPUT_ORIGIN", ftInteger, 196, true, &TCtl::IDX_ACTION_INPUT_ORIGIN},
    {"PROBLEM_ID", ftLargeint, 196, false, &TCtl::IDX_PROBLEM_ID},
    {"PROBLEM_TEMPLATE_ID", ftLargeint, 196, false, &TCtl::IDX_PROBLEM_TEMPLATE_ID},
    {"PROBLEM_TRIGGER_ID", ftLargeint, 196, false, &TCtl::IDX_PROBLEM_TRIGGER_ID},
    {"BILLING_CATEGORY_ID", ftLargeint, 196, false, &TCtl::IDX_BILLING_CATEGORY_ID},
    {"PROBLEM_CATEGORY_ID", ftLargeint, 196, false, &TCtl::IDX_PROBLEM_CATEGORY_ID},
    {"GUI_REPORT_ID", ftLargeint, 196, false, &TCtl::IDX_GUI_REPORT_ID},
    {"OFFICE_ID", ftLargeint, 196, false, &TCtl::IDX_OFFICE_ID},
    {"GL_ACCOUNT_ID", ftLargeint, 196, false, &TCtl::IDX_GL_ACCOUNT_ID},
    {"CAPTURED_IN_WT_ID", ftLargeint, 196, false, &TCtl::IDX_CAPTURED_IN_WT_ID},
    {"ACTION_ERROR_INDICATOR", ftInteger, 196, true, &TCtl::IDX_ACTION_ERROR_INDICATOR},
    {"RETURN_TYPE_ID", ftLargeint, 201, false, &TCtl::IDX_RETURN_TYPE_ID},
    {"SERVICES_PROVIDED_ID", ftLargeint, 201, false, &TCtl::IDX_SERVICES_PROVIDED_ID},
    {"INVOICE_TEMPLATE_ID", ftLargeint, 200, false, &TCtl::IDX_INVOICE_TEMPLATE_ID},
    {"SEND_EMAIL_ACCOUNT_ID", ftLargeint, 202, false, &TCtl::IDX_SEND_EMAIL_ACCOUNT_ID},
    {"SYNC_EMAIL_ACCOUNT_ID", ftLargeint, 202, false, &TCtl::IDX_SYNC_EMAIL_ACCOUNT_ID},
    {"EMAIL_TEMPLATE_ID", ftLargeint, 203, false, &TCtl::IDX_EMAIL_TEMPLATE_ID},
    {"ORG_ENTITY_LINK_TYPE_ID", ftLargeint, 205, false, &TCtl::IDX_ORG_ENTITY_LINK_TYPE_ID},
};

// The select list of the user-action lists, in its own order; each column appears when the database
// has it. The change-id column is left out.
constexpr const char *kListColumns[] = {"ACTION_ID", "ACTION_TYPE", "ACTION_TIMESTAMP", "ACTION_OWNER", "CUSTOMER_ID",
    "TASK_ID", "TASK_TYPE_ID", "TICKET_ID", "TICKET_TYPE_ID", "ACTION_INFO", "DOC_ID", "PAYMENT_ID", "DEPOSIT_ID",
    "INVOICE_ID", "NOTE_ID", "WT_ID", "ACTION_ENTITY_TYPE", "ACTION_ENTITY_ID", "ACTION_TIMESTAMP_UTC",
    "DOCUSIGN_TEMPLATE_ID", "RIGHTSIGNATURE_TEMPLATE_ID", "ACTION_INPUT_ORIGIN", "DOCUMENT_FOLDER_ID", "PROBLEM_ID",
    "PROBLEM_CATEGORY_ID", "PROBLEM_TEMPLATE_ID", "PROBLEM_TRIGGER_ID", "BILLING_CATEGORY_ID", "GUI_REPORT_ID",
    "OFFICE_ID", "GL_ACCOUNT_ID", "CAPTURED_IN_WT_ID", "ACTION_ERROR_INDICATOR", "USER_ID", "INVOICE_TEMPLATE_ID",
    "RETURN_TYPE_ID", "SERVICES_PROVIDED_ID", "SEND_EMAIL_ACCOUNT_ID", "SYNC_EMAIL_ACCOUNT_ID", "EMAIL_TEMPLATE_ID",
    "ORG_ENTITY_LINK_TYPE_ID"};

// The id column of each kind, in the order of the enumeration.
constexpr TCtl::TKindColumn kKindColumns[] = {
    {nullptr, nullptr, false}, // taeUnknown
    {"ACTION_OWNER", &TCtl::IDX_ACTION_OWNER, false}, // taeUser: the actor when read
    {"CUSTOMER_ID", &TCtl::IDX_CUSTOMER_ID, true},
    {"DOC_ID", &TCtl::IDX_DOC_ID, true},
    {"TASK_ID", &TCtl::IDX_TASK_ID, true},
    {"TICKET_ID", &TCtl::IDX_PROJECT_ID, true},
    {"PAYMENT_ID", &TCtl::IDX_PAYMENT_ID, true},
    {"DEPOSIT_ID", &TCtl::IDX_DEPOSIT_ID, true},
    {"INVOICE_ID", &TCtl::IDX_INVOICE_ID, true},
    {"NOTE_ID", &TCtl::IDX_NOTE_ID, true},
    {"TASK_TYPE_ID", &TCtl::IDX_TASK_TEMPLATE_ID, true},
    {"TICKET_TYPE_ID", &TCtl::IDX_PROJECT_TEMPLATE_ID, true},
    {"WT_ID", &TCtl::IDX_WT_ID, true},
    {"DOCUSIGN_TEMPLATE_ID", &TCtl::IDX_DOCUSIGN_TEMPLATE_ID, true},
    {"RIGHTSIGNATURE_TEMPLATE_ID", &TCtl::IDX_RIGHTSIGNATURE_TEMPLATE_ID, true},
    {"PROBLEM_ID", &TCtl::IDX_PROBLEM_ID, true},
    {"PROBLEM_TEMPLATE_ID", &TCtl::IDX_PROBLEM_TEMPLATE_ID, true},
    {"PROBLEM_TRIGGER_ID", &TCtl::IDX_PROBLEM_TRIGGER_ID, true},
    {"DOCUMENT_FOLDER_ID", &TCtl::IDX_DOCUMENT_FOLDER_ID, true},
    {"BILLING_CATEGORY_ID", &TCtl::IDX_BILLING_CATEGORY_ID, true},
    {"PROBLEM_CATEGORY_ID", &TCtl::IDX_PROBLEM_CATEGORY_ID, true},
    {"GUI_REPORT_ID", &TCtl::IDX_GUI_REPORT_ID, true},
    {"OFFICE_ID", &TCtl::IDX_OFFICE_ID, true},
    {"ACTION_ENTITY_ID", &TCtl::IDX_ACTION_ENTITY_ID, false}, // taeInvoiceItem: the entity id when read
    {"GL_ACCOUNT_ID", &TCtl::IDX_GL_ACCOUNT_ID, true},
    {"RETURN_TYPE_ID", &TCtl::IDX_RETURN_TYPE_ID, true},
    {"SERVICES_PROVIDED_ID", &TCtl::IDX_SERVICES_PROVIDED_ID, true},
    {"SEND_EMAIL_ACCOUNT_ID", &TCtl::IDX_SEND_EMAIL_ACCOUNT_ID, true},
    {"SYNC_EMAIL_ACCOUNT_ID", &TCtl::IDX_SYNC_EMAIL_ACCOUNT_ID, true},
    {"INVOICE_TEMPLATE_ID", &TCtl::IDX_INVOICE_TEMPLATE_ID, true},
    {"EMAIL_TEMPLATE_ID", &TCtl::IDX_EMAIL_TEMPLATE_ID, true},
    {"ORG_ENTITY_LINK_TYPE_ID", &TCtl::IDX_ORG_ENTITY_LINK_TYPE_ID, true},
};
// Stops the build when a kind is added to one table but not the other. It compares only the
// lengths: since KindColumn uses the enumeration value as the index, two swapped entries would
// compile and send ids to the wrong column, so the order has to be kept by hand.
static_assert(std::size(kKindColumns) == std::size(UserActionEntityTypeInfos));

} // namespace

TDBC_UserActions::TDBC_UserActions(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etUserAction)
{
    // One worker: audit rows reach the table in the order their writes posted them.
    ThreadPool()->SetForkLimit(1);
}

void TDBC_UserActions::Clear()
{
    TDBC_Base::Clear();
    // The identity has no entry in kColumns, so the loop below would miss it.
    IDX_ACTION_ID = -1;
    // Covers gated columns too, whether or not the last database had them, so no position survives
    // into a connection with an older schema.
    for (const TActionColumn &column : kColumns)
        this->*column.Index = -1;
}

std::unique_ptr<TDBC_Record> TDBC_UserActions::CreateDatabaseRecord()
{
    // The identity column is handed to the constructor, which is why kColumns starts after it and
    // the loop below does not add it.
    auto record = std::make_unique<TDBC_UserActionRecord>(this, QStringLiteral("TT_ACTIONS"),
        QStringLiteral("ACTION_ID"), 0, IDX_ACTION_ID, QString(), false, FDeletedIndex, 40);
    const int version = TablesVersionDB();
    // Every entry is tested on its own because the gates do not rise steadily through the table.
    // At version 200 the loop skips RETURN_TYPE_ID and SERVICES_PROVIDED_ID (201) but still adds
    // INVOICE_TEMPLATE_ID (200) behind them; stopping at the first column that is too new would
    // lose it.
    for (const TActionColumn &column : kColumns)
        if (version >= column.Gate)
            record->AddField(QLatin1String(column.Name), column.Type,
                column.DefaultZero ? Variant(qint32(0)) : Variant::Null(), this->*column.Index);
    // Placed after the loop because ACTION_DBCMT_ID is added there, along with its position field.
    record->SetDbcmtGuidField(IDX_ACTION_DBCMT_ID);
    return record;
}

void TDBC_UserActions::Load()
{
    TDBC_Base::Load();
    // The same limit as gate 196 of ACTION_DBCMT_ID, the change-id column; if that gate moves,
    // this test has to move with it.
    if (TablesVersionDB() > 195)
        StartPolling();
}

// Returns an entry of the constant table, which the caller must not free, or nullptr for
// taeUnknown and for values beyond the table.
const TDBC_UserActions::TKindColumn *TDBC_UserActions::KindColumn(TUserActionEntityType AActionEntityType)
{
    // The unsigned cast lets one comparison cover both ends, as a negative value would wrap to a
    // huge index. The range test has to come first, since the second operand already reads the
    // entry.
    const auto index = std::size_t(AActionEntityType);
    if (index >= std::size(kKindColumns) || !kKindColumns[index].Column)
        return nullptr;
    return &kKindColumns[index];
}

// The gate of a column by its exact, case-sensitive name. A name that is not in kColumns yields 0
// and so counts as present in every version. That is right for ACTION_ID, but it also means that a
// column added to kListColumns alone would be selected from databases that lack it.
int TDBC_UserActions::ColumnGate(const QString &AColumn)
{
    for (const TActionColumn &column : kColumns)
        if (AColumn == QLatin1String(column.Name))
            return column.Gate;
    return 0;
}

QString TDBC_UserActions::GetEntityFieldName(TUserActionEntityType AActionEntityType, bool AForPrimaryEntity) const
{
    const int version = TablesVersionDB();
    // Users are handled ahead of the table because they have two columns, while kKindColumns can
    // name only one. With AForPrimaryEntity False, version 195 gives ACTION_OWNER and version 196
    // gives USER_ID; with True it is ACTION_OWNER in both. For the other kinds the parameter has
    // no effect.
    if (AActionEntityType == taeUser)
        return AForPrimaryEntity || version < 196 ? QStringLiteral("ACTION_OWNER") : QStringLiteral("USER_ID");
    const TKindColumn *kind = KindColumn(AActionEntityType);
    if (!kind)
        return QString();
    const QString column = QLatin1String(kind->Column);
    // An empty result means that this database has no column for the kind, so callers must test
    // for it before building SQL. The kind stored in EMAIL_TEMPLATE_ID, for example, gives an
    // empty string at version 202 and the column name at 203.
    return version >= ColumnGate(column) ? column : QString();
}

// Replaces the builder's SELECT and FROM parts and touches nothing else in it.
void TDBC_UserActions::InitUserActionsQueryBuilder(TSQL_SelectQueryBuilder &ASelectQueryBuilder) const
{
    const int version = TablesVersionDB();
    QStringList columns;
    for (const char *name : kListColumns) {
        const QString column = QLatin1String(name);
        // Uses the same gates as the record layout, so the statement does not name a column that
        // the schema version lacks. Below 176 the list has 14 columns, and NOTE_ID joins as the
        // fifteenth at 176. ACTION_ID passes at every version, so the list is never empty.
        if (version >= ColumnGate(column))
            columns << QStringLiteral("[TT_ACTIONS].[") + column + QLatin1Char(']');
    }
    ASelectQueryBuilder.SelectSQL = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "));
    ASelectQueryBuilder.FromSQL = QStringLiteral("FROM [TT_ACTIONS]");
}

} // namespace bcv
