/*
 * Keeps one status row per task: timestamps, deadlines and counts of e-mails, documents, notes and
 * problems come from a SELECT written separately for MySQL and SQL Server, and a status, an icon
 * mask and a problem text are worked out from them. TDBC_TaskStatuses lays out the fields and
 * holds their column indexes, which the records read through their parent controller. Compute
 * fills the derived columns from the loaded ones, so it must run after those change and before the
 * derived getters are read. The static getters answer from the tense and the task id where they
 * can, and otherwise look the record up through the factory.
 */
#include "records/workflow/ClassDBC_TaskStatuses.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/DateTime.h"
#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "records/workflow/ClassDBC_Tasks.h"

#include <QDateTime>
#include <cmath>

namespace bcv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Adjacent literals without a comma merge into one, so only a comma in the caller's list starts a
// new line. The text is joined with CRLF between entries and none after the last. Input is read as
// Latin-1, so keep the SQL fragments plain ASCII.
QString Lines(std::initializer_list<const char *> ALines)
{
    QStringList lines;
    for (const char *line : ALines)
        lines.append(QString::fromLatin1(line));
    return lines.join(kCrLf);
}

// Drops the time of day so that deadlines compare by calendar day: 45000.25 and 45000.75 both give
// 45000. A missing date, held as 0, stays 0.
qint64 DayNumber(TDateTime AValue)
{
    return qint64(std::floor(AValue));
}

} // namespace

// Both dialects must deliver the column names that CreateDatabaseRecord registers for loaded data,
// so a column added to one branch belongs in the other as well. Driver codes other than the two
// handled ones end in the exception at the bottom.
TSQL_SelectQueryBuilder TaskStatusSelectQueryBuilder(TSqlDriverType ADriverType)
{
    TSQL_SelectQueryBuilder builder;
    switch (ADriverType) {
    case sdtMySql:
        // TASK_ID is selected a second time as TID because the subqueries have a TASK_ID of their
        // own and need another name for the outer row's id. The texts of uncleared problems are
        // joined with ' | ', and the result is NULL when a task has none. The FROM TT_TASKS at the
        // end belongs here, since FromSQL carries only the joins.
        builder.SelectSQL = QStringLiteral(
            "SELECT   TASK_ID,   TASK_ID AS [TID],   TT_TASKS.TICKET_ID,   TASK_TYPE_ID,   TASK_COMPLETED,   "
            "TASK_ACTIVE,   TASK_CREATED,   TASK_UPDATED,   TASK_COMPLETED_TIMESTAMP_UTC,   TASK_DUEBY,   "
            "TICKET_DUEBY,   (SELECT GROUP_CONCAT([TT_EXCEPTIONS].[EX_INFO] SEPARATOR ' | ') FROM [TT_EXCEPTIONS] "
            "WHERE ([EX_CLEARED]=0) AND ([TASK_ID]=[TID]) GROUP BY [TASK_ID]) AS PendingProblemSolutions,   "
            "(SELECT Count(*) FROM TT_EXCEPTIONS INNER JOIN TT_TASKS ON (TT_TASKS.TASK_ID=TT_EXCEPTIONS.TASK_ID) "
            "WHERE (TT_EXCEPTIONS.EX_CLEARED=0) AND (TT_EXCEPTIONS.TASK_ID = [TID])) AS TaskProblemPendingCount,   "
            "(SELECT Count(*) FROM TT_EXCEPTIONS INNER JOIN TT_TASKS ON (TT_TASKS.TASK_ID=TT_EXCEPTIONS.TASK_ID) "
            "WHERE (TT_EXCEPTIONS.EX_CLEARED<>0) AND (TT_EXCEPTIONS.TASK_ID = [TID])) AS TaskProblemSolvedCount,   "
            "EmailCounters.EmailCount AS EmailCount,   DocumentCounters.DocumentCount AS DocumentCount,   "
            "NoteCounters.NoteCount AS NoteCount FROM TT_TASKS");
        // E-mails, documents and notes are counted per task inside derived tables before being
        // joined. Joining the raw tables would multiply rows: a task with 2 e-mails and 3 notes
        // would come back 6 times instead of once. The LEFT JOINs keep tasks that have no ticket
        // or nothing to count, with NULL in those columns.
        builder.FromSQL = Lines({
            "LEFT JOIN TT_TICKETS ON TT_TICKETS.TICKET_ID = TT_TASKS.TICKET_ID",
            "LEFT JOIN ((SELECT EE_EMAILS.EE_TASK_ID AS TID3, Count(*) AS EmailCount FROM EE_EMAILS WHERE (NOT "
            "(EE_EMAILS.EE_TASK_ID IS NULL)) AND (EE_EMAILS.EE_DELETED=0) GROUP BY TID3) AS EmailCounters) ON "
            "EmailCounters.TID3=TT_TASKS.TASK_ID",
            "LEFT JOIN ((SELECT TT_DOCS.TASK_ID AS TID1, Count(*) AS DocumentCount FROM TT_DOCS WHERE (NOT "
            "(TT_DOCS.TASK_ID IS NULL)) AND (TT_DOCS.DOC_DELETED=0) GROUP BY TID1) AS DocumentCounters) ON "
            "DocumentCounters.TID1=TT_TASKS.TASK_ID",
            "LEFT JOIN ((SELECT TT_NOTES.TASK_ID AS TID2, Count(*) AS NoteCount FROM TT_NOTES WHERE (NOT "
            "(TT_NOTES.TASK_ID IS NULL)) AND (TT_NOTES.NOTE_DELETED=0) GROUP BY TID2) AS NoteCounters) ON "
            "NoteCounters.TID2=TT_TASKS.TASK_ID",
        });
        return builder;
    case sdtSqlServer:
        // pending_problems builds the joined text recursively. basetable numbers each task's
        // uncleared problems by EX_ID (rw) and notes their total (recs); the recursion starts at
        // rw=1 and appends the next text at each step. Problems A, B and C yield the rows 'A', 'A
        // | B' and 'A | B | C' with rw 1, 2 and 3. In the finished row rw equals the number of
        // problems, which is why it is selected as TaskProblemPendingCount.
        builder.SelectSQL = QStringLiteral(
            "WITH   basetable AS (SELECT TASK_ID, EX_INFO, ROW_NUMBER() OVER(PARTITION BY TASK_ID ORDER BY EX_ID) rw, "
            "COUNT(*)                 OVER (PARTITION BY TASK_ID) recs FROM TT_EXCEPTIONS                 WHERE "
            "(TT_EXCEPTIONS.EX_CLEARED=0)),   pending_problems AS (SELECT recs, TASK_ID, EX_INFO, rw FROM basetable "
            "WHERE rw=1 UNION ALL                        SELECT b.recs, r.TASK_ID, r.EX_INFO +' | '+ b.EX_INFO, "
            "r.rw+1 as t                        FROM basetable b INNER JOIN pending_problems r ON (b.TASK_ID = "
            "r.TASK_ID) AND (b.rw = r.rw+1)),   tasks AS (SELECT TASK_ID, TT_TASKS.TICKET_ID, TASK_TYPE_ID, "
            "TASK_COMPLETED, TASK_ACTIVE, TASK_CREATED, TASK_UPDATED, TASK_COMPLETED_TIMESTAMP_UTC, TASK_DUEBY, "
            "TICKET_DUEBY             FROM TT_TASKS LEFT JOIN TT_TICKETS ON TT_TICKETS.TICKET_ID = "
            "TT_TASKS.TICKET_ID),   notes AS (SELECT Count(*) AS NoteCount, TASK_ID FROM TT_NOTES WHERE "
            "(TT_NOTES.NOTE_DELETED=0) GROUP BY TASK_ID),   docs AS (SELECT Count(*) AS DocumentCount, TASK_ID FROM "
            "TT_DOCS WHERE (TT_DOCS.DOC_DELETED=0) GROUP BY TASK_ID),   emails AS (SELECT Count(*) AS EmailCount, "
            "EE_TASK_ID FROM EE_EMAILS WHERE (EE_EMAILS.EE_DELETED=0) GROUP BY EE_TASK_ID),   solved_problems AS "
            "(SELECT Count(*) AS TaskProblemSolvedCount, TASK_ID FROM TT_EXCEPTIONS WHERE "
            "(TT_EXCEPTIONS.EX_CLEARED<>0) GROUP BY TASK_ID)   SELECT    tasks.TASK_ID,    tasks.TICKET_ID,    "
            "tasks.TASK_TYPE_ID,    tasks.TASK_COMPLETED,    tasks.TASK_ACTIVE,    tasks.TASK_CREATED,    "
            "tasks.TASK_UPDATED,    tasks.TASK_COMPLETED_TIMESTAMP_UTC,    tasks.TASK_DUEBY,    tasks.TICKET_DUEBY,    "
            "notes.NoteCount,    docs.DocumentCount,    emails.EmailCount,    solved_problems.TaskProblemSolvedCount,  "
            "  "
            "pending_problems.EX_INFO AS PendingProblemSolutions,    pending_problems.rw AS TaskProblemPendingCount   "
            "FROM tasks");
        // Each joined expression except pending_problems is already grouped to one row per task.
        // pending_problems has one row per recursion step and relies on the WHERE condition below
        // to be cut down to one.
        builder.FromSQL = Lines({
            "LEFT JOIN notes ON tasks.TASK_ID = notes.TASK_ID",
            "LEFT JOIN docs ON tasks.TASK_ID = docs.TASK_ID",
            "LEFT JOIN emails ON tasks.TASK_ID = emails.EE_TASK_ID",
            "LEFT JOIN pending_problems ON tasks.TASK_ID = pending_problems.TASK_ID",
            "LEFT JOIN solved_problems ON tasks.TASK_ID = solved_problems.TASK_ID",
        });
        // Keeps only the last recursion step, where all texts have been joined: with three
        // problems, rw=3 passes and rw=1 and 2 are dropped. The NULL test retains tasks without
        // pending problems, for which the LEFT JOIN finds no row. Without this condition a task
        // would appear once per pending problem.
        builder.WhereSQL = QStringLiteral("((recs = rw) OR (recs IS NULL))");
        // The conditions the framework adds name the common table expression.
        builder.TableName = QStringLiteral("tasks");
        return builder;
    case sdtInvalid:
        break;
    }
    throw Exception(QStringLiteral("Invalid SQL driver code: ") + QString::number(int(ADriverType)));
}

// ---- TDBC_TaskStatusRecord -----------------------------------------------------------------------

const TDBC_TaskStatuses &TDBC_TaskStatusRecord::Columns() const
{
    // The cast is unchecked, so a record of this type must have a TDBC_TaskStatuses as its parent.
    // CreateDatabaseRecord ensures this by passing itself to the constructor.
    return *static_cast<const TDBC_TaskStatuses *>(ParentDBC());
}

std::unique_ptr<TSQL_Record> TDBC_TaskStatusRecord::GetCopy() const
{
    return std::make_unique<TDBC_TaskStatusRecord>(*this);
}

TSQL_SelectQueryBuilder TDBC_TaskStatusRecord::CreateSelectQueryBuilder() const
{
    // The driver is tested here first so that an unsupported one is reported through the SQL core
    // rather than by the general exception in TaskStatusSelectQueryBuilder.
    const TSqlDriverType driver = SQL_Core()->GetSqlDriverType();
    if (driver != sdtMySql && driver != sdtSqlServer)
        SQL_Core()->RaiseInvalidDriverCodeException();
    return TaskStatusSelectQueryBuilder(driver);
}

// For columns stored in the server's time zone. Zero stands for a missing date and is returned
// unconverted, because a time zone shift would turn it into something that looks like a real
// timestamp.
TDateTime TDBC_TaskStatusRecord::ServerTzToLocal(int AIndex) const
{
    const TDateTime value = GetDateTimeOrZeroByIndex(AIndex);
    return value == 0 ? 0 : ParentDBC()->DBC_Factory()->ServerTimeManager()->ServerTimeTzToLocalTime(value);
}

qint32 TDBC_TaskStatusRecord::GetIconMask() const
{
    // Returns what Compute last stored; nothing is recalculated on reading. The same holds for the
    // problem text, the status and the status description.
    return GetIntegerOrZeroByIndex(Columns().IDX_IconMask);
}

qint32 TDBC_TaskStatusRecord::GetProblemPendingCount() const
{
    // A NULL count reads as 0. This matters for SQL Server, whose LEFT JOINs leave the count
    // columns NULL for tasks that have no matching rows.
    return GetIntegerOrZeroByIndex(Columns().IDX_TaskProblemPendingCount);
}

qint32 TDBC_TaskStatusRecord::GetProblemSolvedCount() const
{
    return GetIntegerOrZeroByIndex(Columns().IDX_TaskProblemSolvedCount);
}

QString TDBC_TaskStatusRecord::GetPendingProblemSolutions() const
{
    return GetStringByIndex(Columns().IDX_PendingProblemSolutions);
}

QString TDBC_TaskStatusRecord::GetTaskProblems() const
{
    return GetStringByIndex(Columns().IDX_TaskProblems);
}

qint32 TDBC_TaskStatusRecord::GetEmailCount() const
{
    return GetIntegerOrZeroByIndex(Columns().IDX_EmailCount);
}

qint32 TDBC_TaskStatusRecord::GetDocumentCount() const
{
    return GetIntegerOrZeroByIndex(Columns().IDX_DocumentCount);
}

qint32 TDBC_TaskStatusRecord::GetNoteCount() const
{
    return GetIntegerOrZeroByIndex(Columns().IDX_NoteCount);
}

bool TDBC_TaskStatusRecord::GetTaskIsCompleted() const
{
    return GetBoolOrFalseByIndex(Columns().IDX_TASK_COMPLETED);
}

bool TDBC_TaskStatusRecord::GetTaskIsActive() const
{
    return GetBoolOrFalseByIndex(Columns().IDX_TASK_ACTIVE);
}

TWF_ProjectTaskStatus TDBC_TaskStatusRecord::GetProjectTaskStatus() const
{
    return IntToProjectTaskStatus(GetIntegerOrZeroByIndex(Columns().IDX_ProjectTaskStatus));
}

QString TDBC_TaskStatusRecord::GetProjectTaskStatusDescription() const
{
    return GetStringByIndex(Columns().IDX_ProjectTaskStatusDescription);
}

// Cut to the whole day, with 0 meaning that no deadline is set. No time zone conversion is
// applied, unlike the timestamps below, so the stored day is the day that counts.
TDateTime TDBC_TaskStatusRecord::GetTaskDeadline() const
{
    return std::floor(GetDateTimeOrZeroByIndex(Columns().IDX_TASK_DUEBY));
}

TDateTime TDBC_TaskStatusRecord::GetProjectDeadline() const
{
    return std::floor(GetDateTimeOrZeroByIndex(Columns().IDX_TICKET_DUEBY));
}

TDateTime TDBC_TaskStatusRecord::GetTaskCreatedTimeStampLocal() const
{
    return ServerTzToLocal(Columns().IDX_TASK_CREATED);
}

TDateTime TDBC_TaskStatusRecord::GetTaskUpdatedTimeStampLocal() const
{
    return ServerTzToLocal(Columns().IDX_TASK_UPDATED);
}

TDateTime TDBC_TaskStatusRecord::GetTaskCompletedTimeStampLocal() const
{
    // This column is held in UTC, so it needs a different conversion from the created and updated
    // stamps and cannot go through ServerTzToLocal. Zero again means not set.
    const TDateTime value = GetDateTimeOrZeroByIndex(Columns().IDX_TASK_COMPLETED_TIMESTAMP_UTC);
    return value == 0 ? 0 : ParentDBC()->DBC_Factory()->ServerTimeManager()->ServerTimeUtcToLocalTime(value);
}

// Writes the count column only; the matching flag in the icon mask is set by Compute. The document
// and note setters work the same way.
void TDBC_TaskStatusRecord::SetEmailCount(qint32 AValue)
{
    SetIntegerByIndex(Columns().IDX_EmailCount, AValue);
}

void TDBC_TaskStatusRecord::SetDocumentCount(qint32 AValue)
{
    SetIntegerByIndex(Columns().IDX_DocumentCount, AValue);
}

void TDBC_TaskStatusRecord::SetNoteCount(qint32 AValue)
{
    SetIntegerByIndex(Columns().IDX_NoteCount, AValue);
}

// Carries a task's own data over into its status row. The project deadline, the counts and the
// problem texts are left as they were, and the derived columns are Compute's job.
void TDBC_TaskStatusRecord::SetTaskInfo(const TDBC_TaskRecord &ATaskRecord)
{
    const TDBC_TaskStatuses &c = Columns();
    // The two record types have separate column layouts: indexes from tasks are valid for reading
    // ATaskRecord, those from c for writing this record. Mixing them would address the wrong
    // field.
    const TDBC_Tasks &tasks = *ParentDBC()->DBC_Factory()->GetDBC<TDBC_Tasks>();
    SetValueByIndex(c.IDX_TASK_COMPLETED, Variant(ATaskRecord.GetTaskIsCompleted()));
    SetValueByIndex(c.IDX_TASK_ACTIVE, Variant(ATaskRecord.GetTaskIsActive()));
    SetDateTimeOrZeroByIndex(c.IDX_TASK_CREATED, ATaskRecord.GetDateTimeOrZeroByIndex(tasks.IDX_TASK_CREATED));
    SetDateTimeOrZeroByIndex(c.IDX_TASK_UPDATED, ATaskRecord.GetDateTimeOrZeroByIndex(tasks.IDX_TASK_UPDATED));
    // Copied as stored, still in UTC; conversion to local time happens only when the getter reads
    // it.
    SetDateTimeOrZeroByIndex(c.IDX_TASK_COMPLETED_TIMESTAMP_UTC,
        ATaskRecord.GetDateTimeOrZeroByIndex(tasks.IDX_TASK_COMPLETED_TIMESTAMP_UTC));
    SetDateTimeOrZeroByIndex(c.IDX_TASK_DUEBY, ATaskRecord.GetTaskDeadline());
}

// Derives status, description, icon mask and problem text from the loaded columns. Deadlines are
// measured against the current day, so the stored outcome reflects the day of the call and does
// not move on at midnight by itself.
void TDBC_TaskStatusRecord::Compute()
{
    const TDBC_TaskStatuses &c = Columns();
    const bool completed = GetTaskIsCompleted();
    const TDateTime updated = GetTaskUpdatedTimeStampLocal();
    // The order of the tests sets the priority: completed wins over active, and active over the
    // timestamp test. A task that is neither counts as inactive once it was updated after its
    // creation, otherwise as new. Created and updated both at 45000.5 gives new; updated at
    // 45001.25 gives inactive.
    TWF_ProjectTaskStatus status = ptsNewTask;
    if (completed)
        status = ptsCompletedTask;
    else if (GetTaskIsActive())
        status = ptsActiveTask;
    else if (updated > GetTaskCreatedTimeStampLocal())
        status = ptsInactiveTask;
    SetIntegerByIndex(c.IDX_ProjectTaskStatus, ProjectTaskStatusToInt(status));
    // The bcv:: prefix is required, because the member functions of the same name would otherwise
    // hide the free function.
    SetStringByIndex(c.IDX_ProjectTaskStatusDescription,
        bcv::GetProjectTaskStatusDescription(status, updated, GetTaskCompletedTimeStampLocal()));

    const qint32 pending = GetProblemPendingCount();
    // Flags are combined by addition, which equals a bitwise OR only while each constant is a
    // separate bit and is added at most once. The exclusive branches below ensure the latter for
    // the two deadline flags.
    qint32 mask = pending >= 1 ? kTaskIconPendingProblems : 0;
    if (GetEmailCount() > 0)
        mask += kTaskIconEmails;
    if (GetDocumentCount() > 0)
        mask += kTaskIconDocuments;
    if (GetNoteCount() > 0)
        mask += kTaskIconNotes;
    QString problems;
    // Completed tasks get no deadline flag and no problem text, though the flags for pending
    // problems, e-mails, documents and notes set above remain.
    if (!completed) {
        const qint64 today = DayNumber(QDateTimeToDateTime(QDateTime::currentDateTime()));
        const qint64 task = DayNumber(GetTaskDeadline());
        const qint64 project = DayNumber(GetProjectDeadline());
        // Only the first match counts, and the task's own deadline is tested before the project's.
        // With today 45000, task 45003 and project 44998, the task tests fail and the project
        // deadline is reported as past. The tests for > 0 keep a missing deadline from counting as
        // long past.
        if (task == today) {
            mask += kTaskIconDueToday;
            problems = QStringLiteral("This task is due today.");
        } else if (task > 0 && task < today) {
            mask += kTaskIconPastDeadline;
            problems = QStringLiteral("The task is past its deadline.");
        } else if (project == today) {
            mask += kTaskIconDueToday;
            problems = QStringLiteral("This task is due today.");
        } else if (project > 0 && project < today) {
            mask += kTaskIconPastDeadline;
            problems = QStringLiteral("The task is past its project deadline.");
        }
        const QString separator = QStringLiteral(" ");
        // Checked apart from the chain above, so it can add a second sentence: in that example
        // 45003 lies after 44998, and both messages appear.
        if (project > 0 && (task == 0 || task > project))
            problems = JoinSentences(
                problems, QStringLiteral("The task deadline is set past the project deadline."), separator);
        if (pending > 0)
            problems = JoinSentences(problems,
                FormatPlural(QStringLiteral("The task has {|one pending problem|%d pending problems}."), pending),
                separator);
    }
    SetIntegerByIndex(c.IDX_IconMask, mask);
    SetStringByIndex(c.IDX_TaskProblems, problems);
}

// ---- Class-level getters -------------------------------------------------------------------------

namespace {

/// Runs AGet on the status of a stored task, or answers the default without one.
template<class T, class F>
T WithStatus(TDBC_Factory *AFactory, bool ALoadIfNotInCache, qint64 ATaskID, T ADefault, F AGet)
{
    // The handle stays alive while AGet reads the record. ALoadIfNotInCache is passed on to the
    // lookup, and an empty handle gives the caller's default, so callers should choose a default
    // that suits a task that was not found.
    IDBC_ComputedRecord<TDBC_TaskStatusRecord> handle
        = AFactory->GetDBC<TDBC_TaskStatuses>()->GetRecordIntf(ATaskID, ALoadIfNotInCache);
    return handle ? AGet(*handle.Record()) : ADefault;
}

} // namespace

QString TDBC_TaskStatusRecord::GetTaskProblems(
    TDBC_Factory *AFactory, TWF_TaskTense ATense, bool ALoadIfNotInCache, qint64 ATaskID)
{
    // Only present tasks with an id can have problems; anything else is answered without touching
    // the controller.
    if (ATense != ttPresent || ATaskID == 0)
        return QString();
    return WithStatus(AFactory, ALoadIfNotInCache, ATaskID, QString(),
        [](const TDBC_TaskStatusRecord &ARecord) { return ARecord.GetTaskProblems(); });
}

QString TDBC_TaskStatusRecord::GetProjectTaskStatusDescription(
    TDBC_Factory *AFactory, TWF_TaskTense ATense, bool ALoadIfNotInCache, qint64 ATaskID)
{
    // Future and skipped tasks are described from the tense alone, before the id is looked at, so
    // an id of 0 still yields a text for them. Their description is built without timestamps,
    // hence the zeros.
    if (ATense == ttFuture)
        return bcv::GetProjectTaskStatusDescription(ptsFutureTask, 0, 0);
    if (ATense == ttSkipped)
        return bcv::GetProjectTaskStatusDescription(ptsSkippedTask, 0, 0);
    if (ATaskID == 0)
        return QString();
    return WithStatus(AFactory, ALoadIfNotInCache, ATaskID, QString(),
        [](const TDBC_TaskStatusRecord &ARecord) { return ARecord.GetProjectTaskStatusDescription(); });
}

qint32 TDBC_TaskStatusRecord::GetIconMask(
    TDBC_Factory *AFactory, TWF_TaskTense ATense, bool ALoadIfNotInCache, qint64 ATaskID)
{
    if (ATense != ttPresent || ATaskID == 0)
        return 0;
    return WithStatus(AFactory, ALoadIfNotInCache, ATaskID, qint32(0),
        [](const TDBC_TaskStatusRecord &ARecord) { return ARecord.GetIconMask(); });
}

TWF_ProjectTaskStatus TDBC_TaskStatusRecord::GetProjectTaskStatus(
    TDBC_Factory *AFactory, TWF_TaskTense ATense, bool ALoadIfNotInCache, qint64 ATaskID)
{
    // The fallbacks differ on purpose of meaning: tense decides first, an id of 0 then means a new
    // task, and an id for which no record is obtained gives ptsUnknownTask.
    if (ATense == ttFuture)
        return ptsFutureTask;
    if (ATense == ttSkipped)
        return ptsSkippedTask;
    if (ATaskID == 0)
        return ptsNewTask;
    return WithStatus(AFactory, ALoadIfNotInCache, ATaskID, ptsUnknownTask,
        [](const TDBC_TaskStatusRecord &ARecord) { return ARecord.GetProjectTaskStatus(); });
}

qint32 TDBC_TaskStatusRecord::GetProblemPendingCount(
    TDBC_Factory *AFactory, TWF_TaskTense ATense, bool ALoadIfNotInCache, qint64 ATaskID)
{
    if (ATense != ttPresent || ATaskID == 0)
        return 0;
    return WithStatus(AFactory, ALoadIfNotInCache, ATaskID, qint32(0),
        [](const TDBC_TaskStatusRecord &ARecord) { return ARecord.GetProblemPendingCount(); });
}

// ---- TDBC_TaskStatuses ---------------------------------------------------------------------------

TDBC_TaskStatuses::TDBC_TaskStatuses(TDBC_Factory *ADBC_Factory) : TDBC_ComputedController(ADBC_Factory, etTaskStatus)
{ }

// Marks the column indexes as unassigned after the base class has cleared its own state. The lock
// is the one CreateDatabaseRecord holds, so a reset cannot fall in the middle of laying out
// fields. A new IDX member has to be added to this list too.
void TDBC_TaskStatuses::Clear()
{
    TDBC_ComputedController::Clear();
    std::lock_guard guard(FColumnsLock);
    for (int *index : {&IDX_TaskID, &IDX_IconMask, &IDX_TaskProblemPendingCount, &IDX_TaskProblemSolvedCount,
             &IDX_PendingProblemSolutions, &IDX_TaskProblems, &IDX_EmailCount, &IDX_DocumentCount, &IDX_NoteCount,
             &IDX_TASK_COMPLETED, &IDX_TASK_ACTIVE, &IDX_TASK_CREATED, &IDX_TASK_UPDATED,
             &IDX_TASK_COMPLETED_TIMESTAMP_UTC, &IDX_TASK_DUEBY, &IDX_TICKET_DUEBY, &IDX_ProjectTaskStatus,
             &IDX_ProjectTaskStatusDescription})
        *index = -1;
}

// Builds a record and, along the way, assigns the column indexes: the key's through the
// constructor, the others through AddField. The lock covers the whole layout because the indexes
// belong to the controller and are shared by its records.
std::unique_ptr<TDBC_Record> TDBC_TaskStatuses::CreateDatabaseRecord()
{
    std::lock_guard guard(FColumnsLock);
    int noDeleted = -1;
    auto record = std::make_unique<TDBC_TaskStatusRecord>(
        this, QStringLiteral("TT_TASKS"), QStringLiteral("TASK_ID"), 0, IDX_TaskID, QString(), false, noDeleted, 18);
    // AIndex is taken by reference so that the controller's own member is handed to AddField, not
    // a copy.
    const auto add = [&](const char *AName, TFieldType AType, const Variant &ADefault, int &AIndex) {
        record->AddField(QString::fromLatin1(AName), AType, ADefault, AIndex);
    };
    const Variant zero = Variant(qint32(0));
    // IconMask, TaskProblems, ProjectTaskStatus and ProjectTaskStatusDescription appear in neither
    // SELECT; they start from the defaults given here until Compute fills them. The other names
    // must match the result columns of the queries.
    add("IconMask", ftInteger, zero, IDX_IconMask);
    add("TaskProblemPendingCount", ftInteger, zero, IDX_TaskProblemPendingCount);
    add("TaskProblemSolvedCount", ftInteger, zero, IDX_TaskProblemSolvedCount);
    add("PendingProblemSolutions", ftWideString, Variant::Null(), IDX_PendingProblemSolutions);
    add("TaskProblems", ftWideString, Variant::Null(), IDX_TaskProblems);
    add("EmailCount", ftInteger, zero, IDX_EmailCount);
    add("DocumentCount", ftInteger, zero, IDX_DocumentCount);
    add("NoteCount", ftInteger, zero, IDX_NoteCount);
    add("TASK_COMPLETED", ftBoolean, Variant(false), IDX_TASK_COMPLETED);
    add("TASK_ACTIVE", ftBoolean, Variant(false), IDX_TASK_ACTIVE);
    // Dates default to NULL, which the getters read as 0 and treat as not set.
    add("TASK_CREATED", ftDateTime, Variant::Null(), IDX_TASK_CREATED);
    add("TASK_UPDATED", ftDateTime, Variant::Null(), IDX_TASK_UPDATED);
    add("TASK_COMPLETED_TIMESTAMP_UTC", ftDateTime, Variant::Null(), IDX_TASK_COMPLETED_TIMESTAMP_UTC);
    add("TASK_DUEBY", ftDateTime, Variant::Null(), IDX_TASK_DUEBY);
    add("TICKET_DUEBY", ftDateTime, Variant::Null(), IDX_TICKET_DUEBY);
    add("ProjectTaskStatus", ftInteger, Variant(qint32(ptsNewTask)), IDX_ProjectTaskStatus);
    add("ProjectTaskStatusDescription", ftWideString, Variant::Null(), IDX_ProjectTaskStatusDescription);
    return record;
}

} // namespace bcv
