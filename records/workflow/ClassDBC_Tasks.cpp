/*
 * Works on TT_TASKS in two ways: through record objects whose column positions live in this shared
 * controller, and through direct SELECTs that bypass the records and return a few values.
 * FColumnsLock guards the positions, since one thread may clear them while another builds a
 * record. Load refills the task-to-project map before change polling starts. The multi-value reads
 * blank their outputs first and let a row callback overwrite them, so a missing task leaves zeros
 * and empty texts. Those that also need the project's owner share one join in ReadTaskWithProject.
 */
#include "records/workflow/ClassDBC_Tasks.h"

#include "datacache/DBC_Factory.h"
#include "foundation/text/TextRoutines.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "records/workflow/WorkflowQueryValues.h"

namespace bcv {

namespace {

using TColumnOwner = TDBC_Tasks;
// Built from the same macro list that declares the index fields in the class, so a column added to
// the list gets both its field and its entry here. IDX_TASK_ID is declared outside that list and
// therefore has to be handled by hand wherever this table is walked.
constexpr TRecordColumn<TColumnOwner> kColumns[] = {BCV_TASK_COLUMNS(BCV_COLUMN_ENTRY)};

} // namespace

namespace {

/// TASK_INFO trimmed and TASK_INFO_RTF as stored.
TExtRichText FieldInstructions(TSQL_Query &ARow)
{
    // Only the plain text is trimmed. The RTF is handed on as the raw Variant, so its formatting
    // codes and a Null stay untouched at this point.
    return {Trim(FieldText(ARow, "TASK_INFO")), ARow.FieldByName(QStringLiteral("TASK_INFO_RTF")).Value()};
}

} // namespace

TDBC_Tasks::TDBC_Tasks(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etTask)
{
    // Keyed on the task's project column. Load, UpdateForeignKeys and ProjectForeignKeys
    // dereference the map without a check, so it must exist from construction on.
    FProjectForeignKeys = std::make_unique<TDBC_ForeignKeys>(this, QStringLiteral("TICKET_ID"), false);
}

TDBC_Tasks::~TDBC_Tasks() = default;

void TDBC_Tasks::UpdateForeignKeys(TSQL_Record *ARecord)
{
    FProjectForeignKeys->UpdateKeys(ARecord);
}

void TDBC_Tasks::Clear()
{
    // The base is cleared before the lock is taken. FColumnsLock is a plain std::mutex and not
    // recursive, so code running under it must not reach CreateDatabaseRecord, which locks it
    // again and would hang.
    TDBC_Base::Clear();
    std::lock_guard guard(FColumnsLock);
    IDX_TASK_ID = -1;
    ResetRecordColumns(*this, kColumns);
}

void TDBC_Tasks::Load()
{
    TDBC_Base::Load();
    FProjectForeignKeys->Reload();
    // Comes last, so that polling starts on loaded rows and a filled project map. A database at
    // version 195 loads the same way but is not polled; 196 is the first that is.
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

QString TDBC_Tasks::OfficeColumnName() const
{
    // Version 191 gives CO_ID and version 192 the newer name. Both the record columns and the
    // office count ask here, so they agree on the column for the connected database.
    return TablesVersionDB() >= kOfficeColumnTablesVersion ? QStringLiteral("TASK_SERVICED_BY_OFFICE_ID")
                                                           : QStringLiteral("CO_ID");
}

std::unique_ptr<TDBC_Record> TDBC_Tasks::CreateDatabaseRecord()
{
    // Held until the record is complete, because the constructor and the calls below use index
    // fields that belong to the controller and are shared by all its records. Without it a
    // concurrent Clear could reset them halfway.
    std::lock_guard guard(FColumnsLock);
    int noDeleted = -1;
    auto record = std::make_unique<TDBC_TaskRecord>(
        this, QStringLiteral("TT_TASKS"), QStringLiteral("TASK_ID"), 0, IDX_TASK_ID, QString(), false, noDeleted, 31);
    DeclareRecordColumns(*record, *this, kColumns, TablesVersionDB(), "TASK_SERVICED_BY_OFFICE_ID", OfficeColumnName());
    // Must follow DeclareRecordColumns, which works on these same index fields; passed earlier,
    // they could still hold what Clear left in them.
    record->SetTimestampFields(
        IDX_TASK_CREATED_TIMESTAMP_UTC, IDX_TASK_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
    record->SetDbcmtGuidField(IDX_TASK_DBCMT_ID);
    return record;
}

std::unique_ptr<TDBC_TaskRecord> TDBC_Tasks::GetByTaskID(qint64 ATaskID)
{
    std::unique_ptr<TDBC_Record> row = CreateDatabaseRecord();
    row->SetIdentityValue(ATaskID);
    row->ExecSelect();
    // The downcast is unchecked and relies on CreateDatabaseRecord building a TDBC_TaskRecord; an
    // override returning another type would break it. Until the release, the unique_ptr frees the
    // record if ExecSelect raises.
    return std::unique_ptr<TDBC_TaskRecord>(static_cast<TDBC_TaskRecord *>(row.release()));
}

qint32 TDBC_Tasks::CountOpenTasks(const QString &AColumn, qint64 AID)
{
    // AColumn becomes part of the statement, so callers pass column names of TT_TASKS and no
    // outside text. The count is narrowed to 32 bits on return.
    return qint32(CountRowsWhere(*DBC_Factory(), QStringLiteral("TT_TASKS"), QStringLiteral("TASK_ID"),
        {QStringLiteral("TASK_COMPLETED")}, AColumn, AID));
}

qint32 TDBC_Tasks::GetTaskCountByOwner(qint64 AUserID)
{
    return CountOpenTasks(QStringLiteral("TASK_OWNER"), AUserID);
}

qint32 TDBC_Tasks::GetTaskCountByOffice(qint64 AOfficeID)
{
    return CountOpenTasks(OfficeColumnName(), AOfficeID);
}

qint64 TDBC_Tasks::DB_GetTaskOwner(qint64 ATaskID)
{
    return IdOrZero(DBC_Factory()->sqlGetValue(
        QStringLiteral("SELECT [TASK_OWNER] FROM [TT_TASKS] WHERE [TASK_ID]=%1").arg(ATaskID)));
}

qint64 TDBC_Tasks::DB_GetTaskTemplateID(qint64 ATaskID)
{
    // Only 0, the value for no task, skips the database; a negative id is still queried.
    if (ATaskID == 0)
        return 0;
    return IdOrZero(DBC_Factory()->sqlGetValue(
        QStringLiteral("SELECT [TASK_TYPE_ID] FROM [TT_TASKS] WHERE [TASK_ID]=%1").arg(ATaskID)));
}

void TDBC_Tasks::DB_GetTaskInfo(TSQL_Query &AQuery, qint64 ATaskID, qint64 &ATaskTemplateID, qint64 &AProjectID,
    qint64 &AProjectTemplateID, QString &ATaskInfo)
{
    // The callback runs only for a row that is found, so these resets are the result for an
    // unknown id, and they also keep a caller's old values from surviving a query that raises.
    ATaskTemplateID = AProjectID = AProjectTemplateID = 0;
    ATaskInfo.clear();
    TSQL_SelectQueryBuilder builder;
    builder.SelectSQL = QStringLiteral("SELECT [TT_TASKS].[TASK_TYPE_ID], [TT_TASKS].[TICKET_ID], "
                                       "[TT_TASKS].[TICKET_TYPE_ID], [TT_TASKS].[TASK_INFO]");
    builder.FromSQL = QStringLiteral("FROM [TT_TASKS]");
    // The id goes in as a typed condition of the builder, whereas the other reads format it into
    // the SQL text.
    builder.AddCondition(QStringLiteral("[TT_TASKS].[TASK_ID]"), Variant(ATaskID), ftLargeint, QStringLiteral("="),
        QStringLiteral("AND"));
    TSQL_Parameters parameters;
    builder.GetParameters(parameters);
    DBC_Factory()->sqlIterate(AQuery, parameters, [&](TSQL_Query &ARow) {
        ATaskTemplateID = IdOrZero(ARow.FieldByName(QStringLiteral("TASK_TYPE_ID")).Value());
        AProjectID = IdOrZero(ARow.FieldByName(QStringLiteral("TICKET_ID")).Value());
        AProjectTemplateID = IdOrZero(ARow.FieldByName(QStringLiteral("TICKET_TYPE_ID")).Value());
        // Passed on without the Trim that FieldInstructions applies, so this text can differ in
        // outer blanks from the one in the rich text overloads.
        ATaskInfo = FieldText(ARow, "TASK_INFO");
    });
}

qint32 TDBC_Tasks::DB_GetOpenTaskCountByTaskTemplate(qint64 ATaskTemplateID)
{
    // Has its own statement instead of using CountOpenTasks, so a template id of 0 or below is
    // queried too and not answered with 0 up front.
    return qint32(IdOrZero(DBC_Factory()->sqlGetValue(QStringLiteral(
        "SELECT Count(*) AS [RESULT] FROM TT_TASKS \r\nWHERE ([TASK_COMPLETED] = 0) AND ([TASK_TYPE_ID]=%1)")
                                                          .arg(ATaskTemplateID))));
}

qint64 TDBC_Tasks::DB_GetTaskOwner(TSQL_Query &AQuery, qint64 ATaskID)
{
    return IdOrZero(DBC_Factory()->sqlGetValue(
        AQuery, QStringLiteral("SELECT [TASK_OWNER] FROM [TT_TASKS] WHERE [TASK_ID]=%1").arg(ATaskID)));
}

qint64 TDBC_Tasks::DB_GetTaskTemplateID(TSQL_Query &AQuery, qint64 ATaskID)
{
    if (ATaskID == 0)
        return 0;
    return IdOrZero(DBC_Factory()->sqlGetValue(
        AQuery, QStringLiteral("SELECT [TASK_TYPE_ID] FROM [TT_TASKS] WHERE [TASK_ID]=%1").arg(ATaskID)));
}

QString TDBC_Tasks::DB_GetTaskInfo(TSQL_Query &AQuery, qint64 ATaskID) noexcept
{
    // The method is noexcept, so an exception leaving it would end the program. The price of the
    // catch is that callers cannot tell a failed query from a task without instructions.
    try {
        const Variant text = DBC_Factory()->sqlGetValue(
            AQuery, QStringLiteral("SELECT [TASK_INFO] AS [Result] FROM TT_TASKS WHERE [TASK_ID]=%1").arg(ATaskID));
        return text.IsNull() ? QString() : text.ToString();
    } catch (...) {
        return QString();
    }
}

void TDBC_Tasks::DB_GetTaskInfo(
    TSQL_Query &AQuery, qint64 ATaskID, TExtRichText &ARichText, qint64 &AOwnerID, TDateTime &ADeadline)
{
    ARichText.MakeBlank();
    AOwnerID = 0;
    ADeadline = 0;
    DBC_Factory()->sqlIterate(AQuery,
        QStringLiteral(
            "SELECT [TASK_INFO], [TASK_INFO_RTF], [TASK_OWNER], [TASK_DUEBY] FROM TT_TASKS WHERE [TASK_ID]=%1")
            .arg(ATaskID),
        [&](TSQL_Query &ARow) {
            ARichText = FieldInstructions(ARow);
            AOwnerID = FieldID(ARow, "TASK_OWNER");
            ADeadline = FieldDate(ARow, "TASK_DUEBY");
        });
}

void TDBC_Tasks::ReadTaskWithProject(
    TSQL_Query &AQuery, const QString &AColumns, qint64 ATaskID, const std::function<void(TSQL_Query &ARow)> &ATaskRow)
{
    // The LEFT JOIN keeps a task that has no project: its TT_TICKETS columns come back Null and
    // read as 0, where an inner join would drop the whole row. TICKET_ID exists in both tables, so
    // AColumns must qualify it. The column list is inserted first and the id then takes the lowest
    // placeholder left, so a percent sign followed by a digit in AColumns would be replaced by
    // mistake.
    DBC_Factory()->sqlIterate(AQuery,
        QStringLiteral(
            "SELECT %1 FROM [TT_TASKS] LEFT JOIN [TT_TICKETS] ON [TT_TICKETS].[TICKET_ID]=[TT_TASKS].[TICKET_ID] "
            "WHERE [TASK_ID]=%2")
            .arg(AColumns)
            .arg(ATaskID),
        ATaskRow);
}

void TDBC_Tasks::DB_GetTaskInfo(TSQL_Query &AQuery, qint64 ATaskID, qint64 &ATaskTypeID, qint64 &ATaskOwnerID,
    qint64 &AProjectID, qint64 &AProjectTemplateID, qint64 &AProjectOwnerID, qint64 &ACustomerID)
{
    ATaskTypeID = ATaskOwnerID = AProjectID = AProjectTemplateID = AProjectOwnerID = ACustomerID = 0;
    ReadTaskWithProject(AQuery,
        QStringLiteral("[TT_TASKS].[CUSTOMER_ID], [TT_TASKS].[TASK_OWNER], [TT_TASKS].[TASK_TYPE_ID], "
                       "[TT_TASKS].[TICKET_ID], [TT_TASKS].[TICKET_TYPE_ID], [TT_TICKETS].[TICKET_OWNER]"),
        ATaskID, [&](TSQL_Query &ARow) {
            // Fields are looked up by bare name, which works because each name is selected from
            // just one of the two tables.
            ACustomerID = FieldID(ARow, "CUSTOMER_ID");
            ATaskOwnerID = FieldID(ARow, "TASK_OWNER");
            ATaskTypeID = FieldID(ARow, "TASK_TYPE_ID");
            AProjectID = FieldID(ARow, "TICKET_ID");
            AProjectTemplateID = FieldID(ARow, "TICKET_TYPE_ID");
            AProjectOwnerID = FieldID(ARow, "TICKET_OWNER");
        });
}

void TDBC_Tasks::DB_GetTaskInfo(TSQL_Query &AQuery, qint64 ATaskID, TExtRichText &ATaskInfo, qint64 &ATaskTypeID,
    qint64 &ATaskOwnerID, qint64 &ATaskManagerID, TDateTime &ATaskDeadline, qint64 &AProjectID,
    qint64 &AProjectTemplateID, qint64 &AProjectOwnerID, TDateTime &AProjectDeadline, qint64 &ACustomerID,
    qint64 &ATaskPriority)
{
    ATaskInfo.MakeBlank();
    ATaskTypeID = ATaskOwnerID = ATaskManagerID = AProjectID = AProjectTemplateID = AProjectOwnerID = 0;
    ACustomerID = ATaskPriority = 0;
    // A deadline of 0 stands for none; it remains when there is no row.
    ATaskDeadline = AProjectDeadline = 0;
    ReadTaskWithProject(AQuery,
        QStringLiteral("[TT_TASKS].[CUSTOMER_ID], [TT_TASKS].[TASK_OWNER], [TT_TASKS].[TASK_MANAGER], "
                       "[TT_TASKS].[TASK_TYPE_ID], [TT_TASKS].[TICKET_ID], [TT_TASKS].[TICKET_TYPE_ID], "
                       "[TT_TASKS].[TASK_INFO], [TT_TASKS].[TASK_INFO_RTF], [TT_TASKS].[TASK_DUEBY], "
                       "[TT_TASKS].[TASK_SEQ], [TT_TICKETS].[TICKET_OWNER], [TT_TICKETS].[TICKET_DUEBY]"),
        ATaskID, [&](TSQL_Query &ARow) {
            ACustomerID = FieldID(ARow, "CUSTOMER_ID");
            ATaskOwnerID = FieldID(ARow, "TASK_OWNER");
            ATaskManagerID = FieldID(ARow, "TASK_MANAGER");
            ATaskTypeID = FieldID(ARow, "TASK_TYPE_ID");
            AProjectID = FieldID(ARow, "TICKET_ID");
            AProjectTemplateID = FieldID(ARow, "TICKET_TYPE_ID");
            ATaskInfo = FieldInstructions(ARow);
            ATaskDeadline = FieldDate(ARow, "TASK_DUEBY");
            ATaskPriority = FieldID(ARow, "TASK_SEQ");
            AProjectOwnerID = FieldID(ARow, "TICKET_OWNER");
            AProjectDeadline = FieldDate(ARow, "TICKET_DUEBY");
        });
}

void TDBC_Tasks::DB_GetTaskInfo(
    qint64 ATaskID, qint64 &ATaskTemplateID, qint64 &AProjectID, qint64 &AProjectTemplateID, qint64 &ACustomerID)
{
    ATaskTemplateID = AProjectID = AProjectTemplateID = ACustomerID = 0;
    // A separate query lets callers use this while iterating another one. No join is needed, as
    // the task row itself carries the project's template id.
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    DBC_Factory()->sqlIterate(*query,
        QStringLiteral("SELECT [CUSTOMER_ID], [TASK_TYPE_ID], [TICKET_ID], [TICKET_TYPE_ID] FROM [TT_TASKS] WHERE "
                       "[TASK_ID]=%1")
            .arg(ATaskID),
        [&](TSQL_Query &ARow) {
            ACustomerID = FieldID(ARow, "CUSTOMER_ID");
            ATaskTemplateID = FieldID(ARow, "TASK_TYPE_ID");
            AProjectID = FieldID(ARow, "TICKET_ID");
            AProjectTemplateID = FieldID(ARow, "TICKET_TYPE_ID");
        });
}

} // namespace bcv
