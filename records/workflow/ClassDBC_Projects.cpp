/*
 * Answers questions about projects, their recurrence chains and their tasks with SQL sent straight
 * to the database, and writes a few project columns back. Most lookups go through a small private
 * helper (ReadRow, ProjectIdColumn, GetLastTaskForProjectID) that builds one statement, runs it on
 * the caller's query or a new one, and turns Null into 0. The column index members are the shared
 * state: CreateDatabaseRecord declares a record from them and Clear resets them, both under
 * FColumnsLock. The office column has two possible names depending on the schema version, so
 * statements that touch it must ask for the version first.
 */
#include "records/workflow/ClassDBC_Projects.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DescriptionTexts.h"
#include "foundation/core/Exception.h"
#include "records/workflow/ClassDBC_ProjectRecord.h"
#include "records/workflow/WorkflowQueryValues.h"

#include <cmath>

namespace bcv {

namespace {

using TColumnOwner = TDBC_Projects;
// The header expands the same BCV_PROJECT_COLUMNS list into the index members, so a column added
// to that list reaches the members, Clear and CreateDatabaseRecord together. TICKET_ID and
// TICKET_DELETED have their own members in the header and are handled by hand below.
constexpr TRecordColumn<TColumnOwner> kColumns[] = {BCV_PROJECT_COLUMNS(BCV_COLUMN_ENTRY)};

} // namespace

namespace {

/// " AND (NOT ([TASK_ID] IN (…)))" for a non-empty list, else nothing.
QString ExcludeTasksClause(const TStdUniqueIdList *AExcludeTaskIDs)
{
    // Null and an empty list mean the same here, and the early return matters because "IN ()" is
    // not valid SQL. Ids 5 and 9 give " AND (NOT ([TASK_ID] IN (5,9)))"; the leading AND means the
    // clause can only follow an existing condition.
    if (!AExcludeTaskIDs || AExcludeTaskIDs->Count() == 0)
        return QString();
    return QStringLiteral(" AND (NOT ([TASK_ID] IN (%1)))").arg(AExcludeTaskIDs->GetListOfIDs(QStringLiteral(",")));
}

// A custom task is one whose TASK_TYPE_ID is 0. When they are left out, rows with a Null type drop
// out as well, because a comparison with Null is not true in SQL.
QString CustomTasksClause(bool AIncludeCustomTasks)
{
    return AIncludeCustomTasks ? QString() : QStringLiteral(" AND ([TASK_TYPE_ID]<>0)");
}

} // namespace

TDBC_Projects::TDBC_Projects(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etProject) { }

void TDBC_Projects::Clear()
{
    TDBC_Base::Clear();
    // CreateDatabaseRecord takes the same lock, so no record is declared from indexes that are
    // only half reset. The base class is cleared before the lock is taken, which keeps the locked
    // part down to the index members.
    std::lock_guard guard(FColumnsLock);
    // These two are not part of kColumns, so ResetRecordColumns would leave them at their old
    // positions.
    IDX_TICKET_ID = IDX_TICKET_DELETED = -1;
    ResetRecordColumns(*this, kColumns);
}

void TDBC_Projects::Load()
{
    TDBC_Base::Load();
    // The check follows the base class's Load; a database at version 195 is loaded in the same way
    // but stays without polling.
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

// Version 191 gives CO_ID, version 192 and above the longer name. Callers paste the result into
// SQL as an identifier, so it has to remain one of these fixed names.
QString TDBC_Projects::OfficeColumnName() const
{
    return TablesVersionDB() >= kOfficeColumnTablesVersion ? QStringLiteral("TICKET_SERVICED_BY_OFFICE_ID")
                                                           : QStringLiteral("CO_ID");
}

std::unique_ptr<TDBC_Record> TDBC_Projects::CreateDatabaseRecord()
{
    // Held until the record is complete, so that Clear cannot reset the index members halfway. The
    // mutex is not recursive: nothing that already holds it may call this method.
    std::lock_guard guard(FColumnsLock);
    auto record = std::make_unique<TDBC_ProjectRecord>(this, QStringLiteral("TT_TICKETS"), QStringLiteral("TICKET_ID"),
        0, IDX_TICKET_ID, QStringLiteral("TICKET_DELETED"), false, IDX_TICKET_DELETED, 45);
    // The office column is the one whose name varies with the schema, so its current name and the
    // name in the open database are both passed. At version 191 that pair is
    // TICKET_SERVICED_BY_OFFICE_ID and CO_ID.
    DeclareRecordColumns(
        *record, *this, kColumns, TablesVersionDB(), "TICKET_SERVICED_BY_OFFICE_ID", OfficeColumnName());
    // The timestamp and GUID settings refer to columns by index, so they come after the columns
    // have been declared.
    record->SetTimestampFields(
        IDX_TICKET_CREATED_TIMESTAMP_UTC, IDX_TICKET_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
    record->SetDbcmtGuidField(IDX_TICKET_DBCMT_ID);
    return record;
}

// Shared by the owner and the office count, which differ only in the column compared with AID.
// Keeping the two flag columns here gives both counts the same idea of an open project.
qint64 TDBC_Projects::CountOpenProjects(const QString &AColumn, qint64 AID)
{
    return CountRowsWhere(*DBC_Factory(), QStringLiteral("TT_TICKETS"), QStringLiteral("TICKET_ID"),
        {QStringLiteral("TICKET_CLOSED"), QStringLiteral("TICKET_DELETED")}, AColumn, AID);
}

// AReader does not run at all when the statement returns no row. Callers therefore set their
// outputs to blank values before the call, otherwise an unknown project would leave the caller's
// old values in place.
bool TDBC_Projects::ReadRow(
    TSQL_Query &AQuery, const QString &ASql, const std::function<void(TSQL_Query &ARow)> &AReader)
{
    bool found = false;
    DBC_Factory()->sqlIterate(AQuery, ASql, [&](TSQL_Query &ARow) {
        // The iteration goes on over further rows but ignores them, so the first row wins if a
        // statement ever returns more than one.
        if (!found)
            AReader(ARow);
        found = true;
    });
    return found;
}

namespace {

// Reads both halves of the instructions by field name, so a SELECT whose rows come here must list
// TICKET_INFO and TICKET_INFO_RTF.
TExtRichText FieldRichText(TSQL_Query &ARow)
{
    return {FieldText(ARow, "TICKET_INFO"), ARow.FieldByName(QStringLiteral("TICKET_INFO_RTF")).Value()};
}

} // namespace

void TDBC_Projects::DB_UpdateProjectInfo(TSQL_Query &AQuery, qint64 AProjectID, const TExtRichText &AProjectInfo)
{
    // Plain text, rich text and update time go out in one statement, so the two forms of the text
    // cannot be stored out of step with each other. The texts and the time are bound as
    // parameters, while the numeric id is formatted into the statement.
    DBC_Factory()->sqlExec(AQuery,
        QStringLiteral("UPDATE TT_TICKETS SET [TICKET_UPDATED]=:u, [TICKET_INFO]=:p, [TICKET_INFO_RTF]=:p2 WHERE "
                       "[TICKET_ID]=%1")
            .arg(AProjectID),
        {{QStringLiteral("u"), Variant(DBC_Factory()->ServerTimeManager()->GetDatabaseServerTimeTz()), ftDateTime, {}},
            {QStringLiteral("p"), AProjectInfo.PlainText.isEmpty() ? Variant::Null() : Variant(AProjectInfo.PlainText),
                ftWideString, {}},
            {QStringLiteral("p2"), AProjectInfo.RichTextZip, ftBlob, {}}});
}

void TDBC_Projects::DB_GetProjectInfo(
    TSQL_Query &AQuery, qint64 AProjectID, qint64 &AProjectTemplateID, qint64 &AProjectOwnerID, qint64 &ACustomerID)
{
    AProjectTemplateID = AProjectOwnerID = ACustomerID = 0;
    ReadRow(AQuery,
        QStringLiteral("SELECT [CUSTOMER_ID], [TICKET_TYPE_ID], [TICKET_OWNER] FROM [TT_TICKETS] WHERE [TICKET_ID]=%1")
            .arg(AProjectID),
        [&](TSQL_Query &ARow) {
            // What the method names call the project template is stored in TICKET_TYPE_ID; the
            // other queries here follow the same mapping.
            AProjectTemplateID = FieldID(ARow, "TICKET_TYPE_ID");
            AProjectOwnerID = FieldID(ARow, "TICKET_OWNER");
            ACustomerID = FieldID(ARow, "CUSTOMER_ID");
        });
}

void TDBC_Projects::DB_GetProjectInfo(TSQL_Query &AQuery, qint64 AProjectID, TExtRichText &ARichText,
    qint64 &AProjectCreatorID, qint64 &AProjectOwnerID, qint64 &AProjectYear, qint64 &AProjectQuarter,
    qint64 &AProjectMonth, qint64 &AProjectWeek, qint64 &ACustomerID, qint64 &AProjectTemplateID,
    qint64 &AProjectOfficeID, TDateTime &AProjectDueBy, bool &AProjectClosed, bool &AProjectDeleted)
{
    ARichText.MakeBlank();
    AProjectCreatorID = AProjectOwnerID = AProjectYear = AProjectQuarter = AProjectMonth = AProjectWeek = 0;
    ACustomerID = AProjectTemplateID = AProjectOfficeID = 0;
    AProjectDueBy = 0;
    AProjectClosed = AProjectDeleted = false;
    // An older schema has its CO_ID selected under the newer name, so the reader below can fetch
    // TICKET_SERVICED_BY_OFFICE_ID whatever the version. OfficeColumnName alone would not do,
    // since it gives the real column name without the alias.
    const QString office = TablesVersionDB() >= kOfficeColumnTablesVersion
        ? QStringLiteral("[TICKET_SERVICED_BY_OFFICE_ID]")
        : QStringLiteral("[CO_ID] AS [TICKET_SERVICED_BY_OFFICE_ID]");
    ReadRow(AQuery,
        QStringLiteral("SELECT [CUSTOMER_ID], [TICKET_TYPE_ID], [TICKET_INFO], [TICKET_CREATOR], [TICKET_OWNER], "
                       "[TICKET_YEAR], [TICKET_DUEBY], [TICKET_CLOSED], [TICKET_INFO_RTF], [TICKET_QUARTER], "
                       "[TICKET_MONTH], [TICKET_WEEK], [TICKET_DELETED], %1 FROM [TT_TICKETS] WHERE [TICKET_ID]=%2")
            .arg(office)
            .arg(AProjectID),
        [&](TSQL_Query &ARow) {
            ARichText = FieldRichText(ARow);
            AProjectCreatorID = FieldID(ARow, "TICKET_CREATOR");
            AProjectOwnerID = FieldID(ARow, "TICKET_OWNER");
            AProjectYear = FieldID(ARow, "TICKET_YEAR");
            AProjectQuarter = FieldID(ARow, "TICKET_QUARTER");
            AProjectMonth = FieldID(ARow, "TICKET_MONTH");
            AProjectWeek = FieldID(ARow, "TICKET_WEEK");
            ACustomerID = FieldID(ARow, "CUSTOMER_ID");
            AProjectTemplateID = FieldID(ARow, "TICKET_TYPE_ID");
            AProjectOfficeID = FieldID(ARow, "TICKET_SERVICED_BY_OFFICE_ID");
            const Variant due = ARow.FieldByName(QStringLiteral("TICKET_DUEBY")).Value();
            // A Null deadline becomes 0, the same value the output was given above, so callers
            // cannot tell a missing deadline from a missing project by this value.
            AProjectDueBy = due.IsNull() ? 0 : due.ToDateTime();
            AProjectClosed = FieldID(ARow, "TICKET_CLOSED") != 0;
            AProjectDeleted = FieldID(ARow, "TICKET_DELETED") != 0;
        });
}

// Fetches the four period parts on a query of its own. All outputs are qint64 references, so
// swapped arguments compile without complaint; the order is year, quarter, month, week.
void TDBC_Projects::DB_GetProjectInfo(
    qint64 AProjectID, qint64 &AProjectYear, qint64 &AProjectQuarter, qint64 &AProjectMonth, qint64 &AProjectWeek)
{
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    DB_GetProjectYearQuarterMonthWeek(*query, AProjectID, AProjectYear, AProjectQuarter, AProjectMonth, AProjectWeek);
}

void TDBC_Projects::DB_GetProjectInfo(qint64 AProjectID, qint64 &AProjectTemplateID, qint64 &ACustomerID)
{
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    // The overload that does the reading also delivers the owner; it is taken into a local and
    // dropped.
    qint64 owner = 0;
    DB_GetProjectInfo(*query, AProjectID, AProjectTemplateID, owner, ACustomerID);
}

void TDBC_Projects::DB_GetProjectInfo(TSQL_Query &AQuery, qint64 AProjectID, TExtRichText &ARichText)
{
    // Creator and owner are fetched along with the text and discarded, which keeps a single
    // statement for the instructions.
    qint64 creator = 0, owner = 0;
    DB_GetProjectInfo(AQuery, AProjectID, ARichText, creator, owner);
}

void TDBC_Projects::DB_GetProjectInfo(
    TSQL_Query &AQuery, qint64 AProjectID, TExtRichText &ARichText, qint64 &AProjectCreatorID, qint64 &AProjectOwnerID)
{
    ARichText = TExtRichText();
    AProjectCreatorID = AProjectOwnerID = 0;
    ReadRow(AQuery,
        QStringLiteral(
            "SELECT [TICKET_INFO], [TICKET_INFO_RTF], [TICKET_OWNER], [TICKET_CREATOR] FROM TT_TICKETS WHERE "
            "[TICKET_ID]=%1")
            .arg(AProjectID),
        [&](TSQL_Query &ARow) {
            ARichText = FieldRichText(ARow);
            AProjectCreatorID = FieldID(ARow, "TICKET_CREATOR");
            AProjectOwnerID = FieldID(ARow, "TICKET_OWNER");
        });
}

// The column name is formatted into the statement because SQL cannot bind an identifier as a
// parameter, so it must come from the program itself, as the literals in the four setters below
// do. For TICKET_YEAR, project 7 and value 2024 the statement sets [TICKET_YEAR]=2024 where
// [TICKET_ID]=7. Unlike DB_UpdateProjectInfo it leaves TICKET_UPDATED alone.
void TDBC_Projects::UpdatePeriodPart(TSQL_Query &AQuery, const char *AColumn, qint64 AProjectID, qint32 ANewValue)
{
    DBC_Factory()->sqlExec(AQuery,
        QStringLiteral("UPDATE [TT_TICKETS] SET [%1]=%2\r\nWHERE [TICKET_ID]=%3")
            .arg(QLatin1String(AColumn))
            .arg(ANewValue)
            .arg(AProjectID));
}

void TDBC_Projects::DB_UpdateProjectYear(TSQL_Query &AQuery, qint64 AProjectID, qint32 ANewValue)
{
    UpdatePeriodPart(AQuery, "TICKET_YEAR", AProjectID, ANewValue);
}

void TDBC_Projects::DB_UpdateProjectQuarter(TSQL_Query &AQuery, qint64 AProjectID, qint32 ANewValue)
{
    UpdatePeriodPart(AQuery, "TICKET_QUARTER", AProjectID, ANewValue);
}

void TDBC_Projects::DB_UpdateProjectMonth(TSQL_Query &AQuery, qint64 AProjectID, qint32 ANewValue)
{
    UpdatePeriodPart(AQuery, "TICKET_MONTH", AProjectID, ANewValue);
}

void TDBC_Projects::DB_UpdateProjectWeek(TSQL_Query &AQuery, qint64 AProjectID, qint32 ANewValue)
{
    UpdatePeriodPart(AQuery, "TICKET_WEEK", AProjectID, ANewValue);
}

void TDBC_Projects::DB_GetProjectYearQuarterMonthWeek(
    TSQL_Query &AQuery, qint64 AProjectID, qint64 &AYear, qint64 &AQuarter, qint64 &AMonth, qint64 &AWeek)
{
    AYear = AQuarter = AMonth = AWeek = 0;
    // The SELECT lists month before quarter while the outputs have quarter first. That does no
    // harm because the fields are read by name, and it must stay so.
    ReadRow(AQuery,
        QStringLiteral("SELECT [TICKET_YEAR], [TICKET_MONTH], [TICKET_QUARTER], [TICKET_WEEK] FROM [TT_TICKETS]\r\n"
                       "WHERE [TICKET_ID]=%1")
            .arg(AProjectID),
        [&](TSQL_Query &ARow) {
            AYear = FieldID(ARow, "TICKET_YEAR");
            AQuarter = FieldID(ARow, "TICKET_QUARTER");
            AMonth = FieldID(ARow, "TICKET_MONTH");
            AWeek = FieldID(ARow, "TICKET_WEEK");
        });
}

qint64 TDBC_Projects::DB_GetProjectOfficeID(TSQL_Query &AQuery, qint64 AProjectID)
{
    // The column name depends on the schema version, so this cannot go through ProjectIdColumn,
    // which takes a fixed name. Null reads as 0.
    return IdOrZero(DBC_Factory()->sqlGetValue(AQuery,
        QStringLiteral("SELECT [%1] FROM [TT_TICKETS] WHERE [TICKET_ID]=%2").arg(OfficeColumnName()).arg(AProjectID)));
}

// Sequence number 0 marks the first project of a chain, so each chain is counted once however many
// projects it has produced. Closed and deleted projects are not filtered out.
qint64 TDBC_Projects::DB_GetActiveRecurrentProjectsCount(
    TWF_ProjectRecurrencyType ARecurrencyType, qint64 AProjectTemplateID)
{
    return IdOrZero(DBC_Factory()->sqlGetValue(
        QStringLiteral("SELECT Count(*) AS [RESULT] FROM [TT_TICKETS] WHERE ([TICKET_TYPE_ID]=:p1) AND "
                       "([TICKET_RECURRENCY_TYPE]=:p2) AND ([TICKET_RECURRENT_SEQN]=0)"),
        {{QStringLiteral("p1"), Variant(AProjectTemplateID), ftLargeint, {}},
            {QStringLiteral("p2"), Variant(TWF_ProjectRecurrencyTypeHelper::ToInt(ARecurrencyType)), ftInteger, {}}}));
}

// Uses the same condition as the overload above but fetches each creation date, because the match
// against the forced date is made by IsDateMatching in the program and not in SQL. The result can
// therefore not exceed the other overload's count for the same type and template.
qint64 TDBC_Projects::DB_GetActiveRecurrentProjectsCount(
    const TWF_ProjectRecurrency &ARecurrency, qint64 AProjectTemplateID)
{
    qint64 count = 0;
    TSQL_Parameters statement;
    statement.SQLString = QStringLiteral("SELECT [TICKET_CREATED] FROM [TT_TICKETS] WHERE ([TICKET_TYPE_ID]=:p1) AND "
                                         "([TICKET_RECURRENCY_TYPE]=:p2) AND ([TICKET_RECURRENT_SEQN]=0)");
    statement.ParamArray = {{QStringLiteral("p1"), Variant(AProjectTemplateID), ftLargeint, {}},
        {QStringLiteral("p2"), Variant(TWF_ProjectRecurrencyTypeHelper::ToInt(ARecurrency.RecurrencyType)), ftInteger,
            {}}};
    DBC_Factory()->sqlIterate(statement, [&](TSQL_Query &ARow) {
        const Variant created = ARow.FieldByName(QStringLiteral("TICKET_CREATED")).Value();
        // A Null creation date is handed over as 0 instead of being skipped, so IsDateMatching
        // decides about such rows too.
        if (ARecurrency.ForceDate.IsDateMatching(
                ARecurrency.RecurrencyType, created.IsNull() ? 0 : created.ToDateTime()))
            ++count;
    });
    return count;
}

// Returns one row per chain base and counts the rows. If three projects of base 10 and two of base
// 20 have other copy rules, the result is 2, not 5. Rows whose rules are Null do not match,
// because "<>" against Null is not true in SQL.
qint64 TDBC_Projects::DB_GetProjectSequenceCountForOtherRecurrencyCopyRules(
    TWF_RecurrencyCopyRules ARecurrencyCopyRules, qint64 AProjectTemplateID)
{
    qint64 count = 0;
    DBC_Factory()->sqlIterate(
        QStringLiteral("SELECT DISTINCT TICKET_RECURRENT_BASE AS [BaseCount] FROM [TT_TICKETS] WHERE "
                       "([TICKET_RECURRENCY_TYPE]>0) AND ([TICKET_RECURRENCY_INSTRUCTIONS_RULES]<>%1) AND "
                       "([TICKET_TYPE_ID]=%2) GROUP BY TICKET_RECURRENT_BASE")
            .arg(RecurrencyCopyRulesToInt(ARecurrencyCopyRules))
            .arg(AProjectTemplateID),
        [&](TSQL_Query &) { ++count; });
    return count;
}

qint64 TDBC_Projects::GetProjectCountByOwner(qint64 AUserID)
{
    return CountOpenProjects(QStringLiteral("TICKET_OWNER"), AUserID);
}

qint64 TDBC_Projects::GetProjectCountByOffice(qint64 AOfficeID)
{
    return CountOpenProjects(OfficeColumnName(), AOfficeID);
}

qint64 TDBC_Projects::ProjectIdColumn(TSQL_Query &AQuery, const char *AColumn, qint64 AProjectID)
{
    // Only 0 is cut short here; a negative id is still sent to the database.
    if (AProjectID == 0)
        return 0;
    return IdOrZero(DBC_Factory()->sqlGetValue(AQuery,
        QStringLiteral("SELECT [%1] FROM [TT_TICKETS] WHERE [TICKET_ID]=%2")
            .arg(QLatin1String(AColumn))
            .arg(AProjectID)));
}

qint64 TDBC_Projects::DB_GetProjectTemplateID(TSQL_Query &AQuery, qint64 AProjectID)
{
    return ProjectIdColumn(AQuery, "TICKET_TYPE_ID", AProjectID);
}

qint64 TDBC_Projects::DB_GetProjectTemplateID(qint64 AProjectID)
{
    // The overload called below makes the same test, but only after a query exists; testing here
    // saves creating one.
    if (AProjectID == 0)
        return 0;
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    return DB_GetProjectTemplateID(*query, AProjectID);
}

qint64 TDBC_Projects::DB_GetProjectOwner(TSQL_Query &AQuery, qint64 AProjectID)
{
    return ProjectIdColumn(AQuery, "TICKET_OWNER", AProjectID);
}

TDateTime TDBC_Projects::DB_GetProjectDeadline(qint64 AProjectID)
{
    const Variant value = DBC_Factory()->sqlGetValue(
        QStringLiteral("SELECT [TICKET_DUEBY] AS [RESULT] FROM TT_TICKETS WHERE [TICKET_ID]=%1").arg(AProjectID));
    return value.IsNull() ? 0 : value.ToDateTime();
}

// Unlike CountOpenProjects it sends the statement for any id, 0 included.
qint64 TDBC_Projects::DB_GetOpenProjectsOfTypeCount(qint64 AProjectTemplateID)
{
    return IdOrZero(DBC_Factory()->sqlGetValue(QStringLiteral(
        "SELECT Count(*) AS [RESULT] FROM TT_TICKETS WHERE ([TICKET_CLOSED]=0) AND ([TICKET_TYPE_ID]=%1) "
        "AND ([TICKET_DELETED]=0)")
                                                   .arg(AProjectTemplateID)));
}

qint64 TDBC_Projects::DB_GetActiveRecurrentProjectsCount(qint64 AProjectTemplateID)
{
    // A type above 0 stands for any recurrence, and sequence number 0 picks the chain's first
    // project. Closed projects count as well.
    return IdOrZero(DBC_Factory()->sqlGetValue(
        QStringLiteral("SELECT Count(*) AS [RESULT] FROM [TT_TICKETS] WHERE ([TT_TICKETS].[TICKET_TYPE_ID]=:p) AND "
                       "([TT_TICKETS].[TICKET_RECURRENCY_TYPE]>0) AND ([TT_TICKETS].[TICKET_RECURRENT_SEQN]=0)"),
        {{QStringLiteral("p"), Variant(AProjectTemplateID), ftLargeint, {}}}));
}

qint64 TDBC_Projects::DB_GetLastOccurredProjectForBaseProject(TSQL_Query *AQuery, qint64 ABaseProjectID)
{
    // Declared outside the block because AQuery points into it until the method returns.
    TSQL_QueryPtr own;
    if (!AQuery) {
        own = DBC_Factory()->CreateQuery();
        AQuery = own.get();
    }
    // Several members without a successor (a link that never got written) must still give one answer,
    // the newest: the same order as the fallback.
    Variant id = DBC_Factory()->sqlGetValue(*AQuery,
        QStringLiteral("SELECT TOP 1 TICKET_ID AS [RESULT] FROM TT_TICKETS WHERE ([TICKET_RECURRENT_BASE]=%1) AND "
                       "([TICKET_RECURRENT_NEXT] IS NULL) ORDER BY [TICKET_RECURRENT_SEQN] DESC, [TICKET_ID] DESC")
            .arg(ABaseProjectID));
    // Reached when every member names a successor, for example when 10 points to 11 and 11 to a
    // project 12 that is no longer there. The order by sequence number then picks 11.
    if (id.IsNull())
        id = DBC_Factory()->sqlGetValue(*AQuery,
            QStringLiteral("SELECT TOP 1 TICKET_ID AS [RESULT] FROM TT_TICKETS WHERE ([TICKET_RECURRENT_BASE]=%1) "
                           "ORDER BY [TICKET_RECURRENT_SEQN] DESC, [TICKET_ID] DESC")
                .arg(ABaseProjectID));
    // An unknown base raises instead of returning 0, so a caller cannot carry on with 0 as if it
    // were a project.
    if (id.IsNull())
        throw Exception(
            QStringLiteral("Failed to retrieve last recurrent project for base ProjectID=%1").arg(ABaseProjectID));
    return id.ToInt64();
}

// Last means the highest TASK_ID, for completed tasks too; the time of completion plays no part.
// The optional clauses have to stand between the WHERE condition and ORDER BY. For open tasks of
// project 7 without custom ones and with task 5 excluded, the condition reads ([TASK_COMPLETED]=0)
// AND ([TICKET_ID]=7) AND ([TASK_TYPE_ID]<>0) AND (NOT ([TASK_ID] IN (5))).
void TDBC_Projects::GetLastTaskForProjectID(TSQL_Query &AQuery, bool ACompleted, qint64 AProjectID,
    bool AIncludeCustomTasks, qint64 &ALastTaskID, qint64 &ALastTaskTemplateID, const TStdUniqueIdList *AExcludeTaskIDs)
{
    // Callers should test the task id to learn whether something was found: a custom task has
    // template 0 even when it exists.
    ALastTaskID = 0;
    ALastTaskTemplateID = 0;
    DBC_Factory()->sqlIterate(AQuery,
        QStringLiteral("SELECT TOP 1 [TASK_ID], [TASK_TYPE_ID] FROM [TT_TASKS] WHERE (%1) AND ([TICKET_ID]=%2)")
                .arg(ACompleted ? QStringLiteral("[TASK_COMPLETED]<>0") : QStringLiteral("[TASK_COMPLETED]=0"))
                .arg(AProjectID)
            + CustomTasksClause(AIncludeCustomTasks) + ExcludeTasksClause(AExcludeTaskIDs)
            + QStringLiteral(" ORDER BY [TASK_ID] DESC"),
        [&](TSQL_Query &ARow) {
            ALastTaskID = IdOrZero(ARow.FieldByName(QStringLiteral("TASK_ID")).Value());
            ALastTaskTemplateID = IdOrZero(ARow.FieldByName(QStringLiteral("TASK_TYPE_ID")).Value());
        });
}

void TDBC_Projects::DB_GetLastOpenedTaskForProjectID(TSQL_Query &AQuery, qint64 AProjectID, bool AIncludeCustomTasks,
    qint64 &ALastTaskID, qint64 &ALastTaskTemplateID, const TStdUniqueIdList *AExcludeTaskIDs)
{
    GetLastTaskForProjectID(
        AQuery, false, AProjectID, AIncludeCustomTasks, ALastTaskID, ALastTaskTemplateID, AExcludeTaskIDs);
}

void TDBC_Projects::DB_GetLastClosedTaskForProjectID(TSQL_Query &AQuery, qint64 AProjectID, bool AIncludeCustomTasks,
    qint64 &ALastTaskID, qint64 &ALastTaskTemplateID, const TStdUniqueIdList *AExcludeTaskIDs)
{
    GetLastTaskForProjectID(
        AQuery, true, AProjectID, AIncludeCustomTasks, ALastTaskID, ALastTaskTemplateID, AExcludeTaskIDs);
}

// Applies the same filters as DB_GetLastOpenedTaskForProjectID, so with equal arguments and
// unchanged data it gives 0 exactly when that method finds no task.
qint64 TDBC_Projects::DB_GetOpenTaskCountForProjectID(
    TSQL_Query &AQuery, qint64 AProjectID, bool AIncludeCustomTasks, const TStdUniqueIdList *AExcludeTaskIDs)
{
    return IdOrZero(DBC_Factory()->sqlGetValue(AQuery,
        QStringLiteral("SELECT Count(*) AS [RESULT] FROM [TT_TASKS] WHERE ([TASK_COMPLETED]=0) AND ([TICKET_ID]=%1)")
                .arg(AProjectID)
            + CustomTasksClause(AIncludeCustomTasks) + ExcludeTasksClause(AExcludeTaskIDs)));
}

// Tasks in the exclusion list do not count, so the answer is false when the only open task of the
// template is listed there.
bool TDBC_Projects::DB_IsTaskTemplateOpenForProjectID(
    qint64 AProjectID, qint64 ATaskTemplateID, const TStdUniqueIdList *AExcludeTaskIDs)
{
    return IdOrZero(DBC_Factory()->sqlGetValue(
               QStringLiteral("SELECT Count(*) AS [RESULT] FROM [TT_TASKS] WHERE ([TASK_COMPLETED]=0) AND "
                              "([TICKET_ID]=%1) AND ([TASK_TYPE_ID]=%2)")
                   .arg(AProjectID)
                   .arg(ATaskTemplateID)
               + ExcludeTasksClause(AExcludeTaskIDs)))
        > 0;
}

// Checks the open tasks for two things, a missing deadline and a deadline on a later day, and
// joins what it finds into one text. The parts are fragments without capital or full stop. A new
// deadline of 0 or a project id not above 0 gives an empty text without a query.
QString TDBC_Projects::DB_NeedToSynchronizeTaskDeadlines(qint64 AForProjectID, TDateTime AForNewProjectDeadline)
{
    QString result;
    if (AForNewProjectDeadline == 0 || AForProjectID <= 0)
        return result;
    qint64 noDeadline = 0, openTasks = 0;
    TDateTime maxDeadline = 0;
    // An aggregate without GROUP BY returns one row even if the project has no open task; the sum
    // and the maximum are then Null and the count is 0.
    DBC_Factory()->sqlIterate(
        QStringLiteral("SELECT SUM(CASE WHEN [TASK_DUEBY] IS NULL THEN 1 ELSE 0 END) AS [NoDeadlineCount], "
                       "MAX([TASK_DUEBY]) AS [MaxDeadline], COUNT(*) AS [OpenTaskCount] FROM [TT_TASKS] "
                       "WHERE ([TICKET_ID]=%1) AND ([TASK_COMPLETED]=0)")
            .arg(AForProjectID),
        [&](TSQL_Query &ARow) {
            noDeadline = IdOrZero(ARow.FieldByName(QStringLiteral("NoDeadlineCount")).Value());
            const Variant max = ARow.FieldByName(QStringLiteral("MaxDeadline")).Value();
            // MAX skips Null deadlines, so it is Null only if no open task has one. The 0 used
            // instead cannot be later than a real new deadline.
            maxDeadline = max.IsNull() ? 0 : max.ToDateTime();
            openTasks = IdOrZero(ARow.FieldByName(QStringLiteral("OpenTaskCount")).Value());
        });
    if (openTasks == 0)
        return result;
    // Whole days are compared, since the fraction of a TDateTime is the time of day. A task due at
    // 45000.75 is not after a new deadline of 45000.25, because both floor to 45000, but one due
    // at 45001.1 is.
    const bool later = std::floor(maxDeadline) > std::floor(AForNewProjectDeadline);
    if (noDeadline > 0)
        result = QStringLiteral("at least one task without a deadline");
    if (later) {
        const QString part
            = QStringLiteral("a task with the deadline %1 which is after the new deadline %2")
                  .arg(DeadlineToString(std::floor(maxDeadline)), DeadlineToString(std::floor(AForNewProjectDeadline)));
        result = result.isEmpty() ? part : result + QStringLiteral(" and ") + part;
    }
    return result;
}

} // namespace bcv
