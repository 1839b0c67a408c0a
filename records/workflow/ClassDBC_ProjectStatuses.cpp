/*
 * Gathers the state of a project in one row and derives from it the progress, the status text, an
 * icon mask and the neighbouring steps of its task template. The SELECT supplies raw counts and
 * the last template task, and Compute turns them into the derived columns, asking the task
 * template controller for the steps and the percentage. Records hold no column positions of their
 * own: getters and setters look them up in the IDX_ members of the controller, which are handed
 * out in CreateDatabaseRecord and reset in Clear. Ids below zero stand for projects that have no
 * row yet, so the controller splits them off and answers them without a query.
 */
#include "records/workflow/ClassDBC_ProjectStatuses.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/DateTime.h"
#include "foundation/text/TextRoutines.h"
#include "records/workflow/ClassDBC_ProjectRecord.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"

#include <QDateTime>
#include <cmath>

namespace bcv {

// The column aliases must match the field names given in CreateDatabaseRecord. Active, Progress,
// IconMask, ProjectStatus and the two step ids are missing from the SELECT because Compute fills
// them.
TSQL_SelectQueryBuilder ProjectStatusSelectQueryBuilder()
{
    TSQL_SelectQueryBuilder builder;
    // The text already ends with FROM TT_TICKETS, so FromSQL below holds nothing but the joins
    // that follow it. The problem counts are subqueries per project and give 0 when there are
    // none, unlike the joined counters, which can be null.
    builder.SelectSQL = QStringLiteral(
        "SELECT   TICKET_ID,   TICKET_TYPE_ID AS ProjectTemplateID,   TICKET_DELETED,   TICKET_CLOSED AS Closed,   "
        "TICKET_DUEBY AS ProjectDeadline,   (SELECT Count(*) FROM TT_EXCEPTIONS INNER JOIN TT_TASKS ON "
        "(TT_TASKS.TASK_ID=TT_EXCEPTIONS.TASK_ID) WHERE (TT_TASKS.TICKET_ID=TT_TICKETS.TICKET_ID) AND "
        "(TT_EXCEPTIONS.EX_CLEARED=0)) AS ProjectProblemPendingCount,   (SELECT Count(*) FROM TT_EXCEPTIONS INNER "
        "JOIN TT_TASKS ON (TT_TASKS.TASK_ID=TT_EXCEPTIONS.TASK_ID) WHERE (TT_TASKS.TICKET_ID=TT_TICKETS.TICKET_ID) "
        "AND (TT_EXCEPTIONS.EX_CLEARED<>0)) AS ProjectProblemSolvedCount,   EmailCounters.EmailCount AS EmailCount,   "
        "DocumentCounters.DocumentCount AS DocumentCount,   NoteCounters.NoteCount AS NoteCount,   "
        "TaskCounters.OpenTasks AS OpenTasks,   TaskCounters.ClosedTasks AS ClosedTasks,   TaskCounters.ActiveTasks "
        "AS ActiveTasks,   TaskCounters.LastTaskID AS LastTaskID,   LastTask.LastTaskTemplateID AS "
        "LastTaskTemplateID,   LastTask.LastTaskCreated AS LastTaskCreated,   LastTask.LastTaskUpdated AS "
        "LastTaskUpdated,   LastTask.LastTaskClosed AS LastTaskClosed FROM TT_TICKETS");
    // Each counter is grouped by project before it is joined, so a project still yields one row;
    // joining the plain tables would multiply them, 3 emails and 2 notes giving 6 rows. LEFT JOIN
    // keeps projects that have no emails, documents, notes or tasks. LastTask must come after
    // TaskCounters because its ON clause uses TaskCounters.LastTaskID. That id is the highest
    // TASK_ID with a template: with task 10 of type 3 and task 12 of type 0, it is 10. If no task
    // has a template it is 0.
    builder.FromSQL = QStringList(
        {
            QStringLiteral("LEFT JOIN ((SELECT EE_TICKET_ID, Count(*) AS EmailCount FROM EE_EMAILS WHERE (NOT "
                           "(EE_EMAILS.EE_TICKET_ID IS NULL)) AND (EE_EMAILS.EE_DELETED=0) GROUP BY "
                           "EE_EMAILS.EE_TICKET_ID)) EmailCounters ON EmailCounters.EE_TICKET_ID=TT_TICKETS.TICKET_ID"),
            QStringLiteral("LEFT JOIN ((SELECT TT_DOCS.TICKET_ID AS TID1, Count(*) AS DocumentCount FROM TT_DOCS WHERE "
                           "(NOT (TT_DOCS.TICKET_ID IS NULL)) AND (TT_DOCS.DOC_DELETED=0) GROUP BY TT_DOCS.TICKET_ID)) "
                           "DocumentCounters ON DocumentCounters.TID1=TT_TICKETS.TICKET_ID"),
            QStringLiteral(
                "LEFT JOIN ((SELECT TT_NOTES.TICKET_ID AS TID2, Count(*) AS NoteCount FROM TT_NOTES WHERE "
                "(TT_NOTES.TICKET_ID IS NOT NULL) AND (TT_NOTES.NOTE_DELETED=0) GROUP BY TT_NOTES.TICKET_ID)) "
                "NoteCounters ON NoteCounters.TID2=TT_TICKETS.TICKET_ID"),
            QStringLiteral(
                "LEFT JOIN (SELECT  TICKET_ID AS TASK_TICKET_ID,   SUM(CASE WHEN (TASK_COMPLETED = 0) THEN 1 "
                "ELSE 0 END) AS OpenTasks,   SUM(CASE WHEN (TASK_COMPLETED <> 0) THEN 1 ELSE 0 END) AS "
                "ClosedTasks,   SUM(CASE WHEN (TASK_ACTIVE <> 0) AND (TASK_COMPLETED = 0) THEN 1 ELSE 0 END) "
                "AS ActiveTasks,   MAX(CASE WHEN (TASK_TYPE_ID <> 0) THEN TASK_ID ELSE 0 END) AS LastTaskID "
                "FROM TT_TASKS GROUP BY TT_TASKS.TICKET_ID) AS TaskCounters ON TaskCounters.TASK_TICKET_ID = "
                "TT_TICKETS.TICKET_ID"),
            QStringLiteral(
                "LEFT JOIN (SELECT  TASK_ID AS LastTaskID,   TASK_TYPE_ID AS LastTaskTemplateID,   "
                "TASK_CREATED AS LastTaskCreated,   TASK_UPDATED AS LastTaskUpdated,   TASK_COMPLETED AS "
                "LastTaskClosed FROM TT_TASKS) AS LastTask ON LastTask.LastTaskID = TaskCounters.LastTaskID"),
        })
                          .join(QStringLiteral("\r\n"));
    return builder;
}

// ---- TDBC_ProjectStatusRecord --------------------------------------------------------------------

const TDBC_ProjectStatuses &TDBC_ProjectStatusRecord::Columns() const
{
    // The cast is unchecked, so a record of this class must have a TDBC_ProjectStatuses as its
    // parent.
    return *static_cast<const TDBC_ProjectStatuses *>(ParentDBC());
}

std::unique_ptr<TSQL_Record> TDBC_ProjectStatusRecord::GetCopy() const
{
    // Copies through the copy constructor, so the copy has the dynamic type of this class although
    // the caller gets a TSQL_Record.
    return std::make_unique<TDBC_ProjectStatusRecord>(*this);
}

TSQL_SelectQueryBuilder TDBC_ProjectStatusRecord::CreateSelectQueryBuilder() const
{
    return ProjectStatusSelectQueryBuilder();
}

// clang-format off
qint64 TDBC_ProjectStatusRecord::GetProjectTemplateID() const { return GetIdOrZeroByIndex(Columns().IDX_ProjectTemplateID); }
bool TDBC_ProjectStatusRecord::GetIsClosed() const { return GetBoolOrFalseByIndex(Columns().IDX_IsClosed); }
bool TDBC_ProjectStatusRecord::GetIsDeleted() const { return GetBoolOrFalseByIndex(Columns().IDX_IsDeleted); }
bool TDBC_ProjectStatusRecord::GetIsActive() const { return GetBoolOrFalseByIndex(Columns().IDX_IsActive); }
TDateTime TDBC_ProjectStatusRecord::GetProjectDeadline() const { return GetDateTimeOrZeroByIndex(Columns().IDX_ProjectDeadline); }
// The task counters are null for a project without tasks, since the join finds no group; reading
// them as 0 lets Compute compare them directly.
qint32 TDBC_ProjectStatusRecord::GetOpenTasks() const { return GetIntegerOrZeroByIndex(Columns().IDX_OpenTasks); }
qint32 TDBC_ProjectStatusRecord::GetClosedTasks() const { return GetIntegerOrZeroByIndex(Columns().IDX_ClosedTasks); }
qint32 TDBC_ProjectStatusRecord::GetActiveTasks() const { return GetIntegerOrZeroByIndex(Columns().IDX_ActiveTasks); }
// Reads 0 both for a project without tasks, where the column is null, and for one whose tasks all
// lack a template, where the SELECT delivers 0.
qint64 TDBC_ProjectStatusRecord::GetLastTaskID() const { return GetIdOrZeroByIndex(Columns().IDX_LastTaskID); }
qint64 TDBC_ProjectStatusRecord::GetLastTaskTemplateID() const { return GetIdOrZeroByIndex(Columns().IDX_LastTaskTemplateID); }
bool TDBC_ProjectStatusRecord::GetLastTaskClosed() const { return GetBoolOrFalseByIndex(Columns().IDX_LastTaskClosed); }
TDateTime TDBC_ProjectStatusRecord::GetLastTaskCreated() const { return GetDateTimeOrZeroByIndex(Columns().IDX_LastTaskCreated); }
TDateTime TDBC_ProjectStatusRecord::GetLastTaskUpdated() const { return GetDateTimeOrZeroByIndex(Columns().IDX_LastTaskUpdated); }
qint64 TDBC_ProjectStatusRecord::GetDowngradeTaskTemplateID() const { return GetIdOrZeroByIndex(Columns().IDX_DowngradeTaskTemplateID); }
qint64 TDBC_ProjectStatusRecord::GetUpgradeTaskTemplateID() const { return GetIdOrZeroByIndex(Columns().IDX_UpgradeTaskTemplateID); }
QString TDBC_ProjectStatusRecord::GetProgress() const { return GetStringByIndex(Columns().IDX_Progress); }
QString TDBC_ProjectStatusRecord::GetProjectStatus() const { return GetStringByIndex(Columns().IDX_ProjectStatus); }
qint32 TDBC_ProjectStatusRecord::GetIconMask() const { return GetIntegerOrZeroByIndex(Columns().IDX_IconMask); }
qint32 TDBC_ProjectStatusRecord::GetProblemPendingCount() const { return GetIntegerOrZeroByIndex(Columns().IDX_ProjectProblemPendingCount); }
qint32 TDBC_ProjectStatusRecord::GetProblemSolvedCount() const { return GetIntegerOrZeroByIndex(Columns().IDX_ProjectProblemSolvedCount); }
qint32 TDBC_ProjectStatusRecord::GetEmailCount() const { return GetIntegerOrZeroByIndex(Columns().IDX_EmailCount); }
qint32 TDBC_ProjectStatusRecord::GetDocumentCount() const { return GetIntegerOrZeroByIndex(Columns().IDX_DocumentCount); }
qint32 TDBC_ProjectStatusRecord::GetNoteCount() const { return GetIntegerOrZeroByIndex(Columns().IDX_NoteCount); }

void TDBC_ProjectStatusRecord::SetIsClosed(bool AValue) { SetValueByIndex(Columns().IDX_IsClosed, Variant(AValue)); }
void TDBC_ProjectStatusRecord::SetIsDeleted(bool AValue) { SetValueByIndex(Columns().IDX_IsDeleted, Variant(AValue)); }
void TDBC_ProjectStatusRecord::SetIsActive(bool AValue) { SetValueByIndex(Columns().IDX_IsActive, Variant(AValue)); }
void TDBC_ProjectStatusRecord::SetProjectDeadline(TDateTime AValue) { SetDateTimeOrZeroByIndex(Columns().IDX_ProjectDeadline, AValue); }
// A 0 is stored as 0 and not as null; Compute uses it to say that there is no step in this
// direction.
void TDBC_ProjectStatusRecord::SetDowngradeTaskTemplateID(qint64 AValue) { SetValueByIndex(Columns().IDX_DowngradeTaskTemplateID, Variant(AValue)); }
void TDBC_ProjectStatusRecord::SetUpgradeTaskTemplateID(qint64 AValue) { SetValueByIndex(Columns().IDX_UpgradeTaskTemplateID, Variant(AValue)); }
void TDBC_ProjectStatusRecord::SetProgress(const QString &AValue) { SetTextOrNull(Columns().IDX_Progress, AValue); }
void TDBC_ProjectStatusRecord::SetProjectStatus(const QString &AValue) { SetTextOrNull(Columns().IDX_ProjectStatus, AValue); }
void TDBC_ProjectStatusRecord::SetIconMask(qint32 AValue) { SetIntegerByIndex(Columns().IDX_IconMask, AValue); }
void TDBC_ProjectStatusRecord::SetEmailCount(qint32 AValue) { SetIntegerByIndex(Columns().IDX_EmailCount, AValue); }
void TDBC_ProjectStatusRecord::SetDocumentCount(qint32 AValue) { SetIntegerByIndex(Columns().IDX_DocumentCount, AValue); }
void TDBC_ProjectStatusRecord::SetNoteCount(qint32 AValue) { SetIntegerByIndex(Columns().IDX_NoteCount, AValue); }
// clang-format on

void TDBC_ProjectStatusRecord::SetTextOrNull(int AIndex, const QString &AValue)
{
    // Trimming comes before the test, so text made of blanks alone is stored as null too.
    const QString text = AValue.trimmed();
    SetValueByIndex(AIndex, text.isEmpty() ? Variant::Null() : Variant(text));
}

// Copies the inputs only. Progress, status text, steps and icon mask keep their former values
// until Compute runs again.
void TDBC_ProjectStatusRecord::SetProjectInfo(const TDBC_ProjectRecord &AProjectRecord)
{
    // The column positions belong to the project controller, so they are taken from the same
    // factory and not from Columns(), whose positions describe the status row.
    const TDBC_Projects &projects = *ParentDBC()->DBC_Factory()->GetDBC<TDBC_Projects>();
    SetIsDeleted(AProjectRecord.GetBoolOrFalseByIndex(projects.IDX_TICKET_DELETED));
    SetIsClosed(AProjectRecord.GetProjectIsCompleted());
    SetProjectDeadline(AProjectRecord.GetDateTimeOrZeroByIndex(projects.IDX_TICKET_DUEBY));
}

// Derives everything from columns already in the record, so the inputs must be set before the
// call. The result also depends on the current date, through the deadline icons, and on the task
// templates; a stored row does not follow changes in either until it is computed again.
void TDBC_ProjectStatusRecord::Compute()
{
    TDBC_TaskTemplates &templates = *ParentDBC()->DBC_Factory()->GetDBC<TDBC_TaskTemplates>();
    const qint64 projectTemplate = GetProjectTemplateID();
    // The first step of the template is the default step forward; without a template there is
    // none, and 0 is kept.
    const qint64 first = projectTemplate == 0 ? 0 : templates.GetFirstTaskTemplateID(projectTemplate);
    // A project not started yet has no counts to look at. It can only go forward to the first
    // step, and its mask is the future bit alone, so the return must come before the general
    // rules, which would call it NEW.
    if (GetProjectID() <= 0) {
        SetDowngradeTaskTemplateID(0);
        SetUpgradeTaskTemplateID(first);
        SetProgress(QString());
        SetProjectStatus(QStringLiteral("FUTURE: Not started yet"));
        SetIconMask(kProjectIconFuture);
        return;
    }
    const bool closed = GetIsClosed();
    const qint32 open = GetOpenTasks();
    const qint32 completed = GetClosedTasks();
    const qint64 lastTemplate = GetLastTaskTemplateID();
    const bool active = GetActiveTasks() > 0;
    // One active task that is not completed is enough, as ActiveTasks counts only such tasks.
    SetIsActive(active);

    // These defaults hold for a project with no template task to go by: no step back, the first
    // step forward and 0%.
    qint64 downgrade = 0;
    qint64 upgrade = first;
    QString progress = QStringLiteral("0%");
    // A last task whose update time equals its creation time counts as untouched, and that is
    // passed on to the template's progress calculation. The format rounds to whole percent, so
    // 37.6 becomes 38%.
    const auto percentage = [&] {
        const bool isNew = GetLastTaskUpdated() == GetLastTaskCreated();
        return QString::asprintf(
            "%1.0f%%", templates.GetProgress(projectTemplate, lastTemplate, isNew, GetLastTaskClosed()));
    };
    // A closed project offers no step in either direction and is complete whatever its task counts
    // say.
    if (closed) {
        upgrade = 0;
        progress = QStringLiteral("100%");
    } else if (open <= 0) {
        // With nothing open, the step back is the last template itself, not the one before it,
        // because that task is already completed. Tasks without a template do not count here:
        // three completed ones with lastTemplate 0 leave the defaults in place.
        if (completed > 0 && lastTemplate != 0) {
            downgrade = lastTemplate;
            upgrade = templates.GetUpgradedTaskTemplateID(lastTemplate);
            progress = percentage();
        }
    } else if (GetLastTaskCreated() != 0) {
        // While tasks are open, both steps are the neighbours of the last template. The creation
        // time is 0 when no task with a template was found, and then the defaults stay.
        downgrade = templates.GetDowngradedTaskTemplateID(lastTemplate);
        upgrade = templates.GetUpgradedTaskTemplateID(lastTemplate);
        progress = percentage();
    }
    SetDowngradeTaskTemplateID(downgrade);
    SetUpgradeTaskTemplateID(upgrade);
    SetProgress(progress);

    // Set in one branch below and used later for the mask, so that the idle icon and the IDLE text
    // follow the same rule.
    bool idle = false;
    QString status;
    // The order decides between overlapping states: deleted wins over closed, and both win over
    // the task counts. A project that is deleted and closed reads DELETED.
    if (GetIsDeleted()) {
        status = QStringLiteral("DELETED: %1 completed")
                     .arg(CountToText(completed, QStringLiteral("task"), QStringLiteral("tasks")));
    } else if (closed) {
        status = QStringLiteral("CLOSED: %1 completed")
                     .arg(CountToText(completed, QStringLiteral("task"), QStringLiteral("tasks")));
    } else if (open > 0) {
        // The prefix only tells whether an open task is active. With 2 open and 3 completed tasks,
        // one of them active, the text starts with "ACTIVE: 2 open, " and ends with the completed
        // count; without completed tasks, only the open count follows the prefix.
        const QString prefix = active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE");
        status = completed > 0
            ? QStringLiteral("%1: %2 open, %3")
                  .arg(prefix)
                  .arg(open)
                  .arg(CountToText(completed, QStringLiteral("completed task"), QStringLiteral("completed tasks")))
            : QStringLiteral("%1: %2").arg(
                prefix, CountToText(open, QStringLiteral("open task"), QStringLiteral("open tasks")));
    } else if (completed > 0) {
        status = QStringLiteral("IDLE: ")
            + CountToText(completed, QStringLiteral("completed task"), QStringLiteral("completed tasks"));
        // Reached only when the project is neither deleted nor closed, has no open task and has at
        // least one completed.
        idle = true;
    } else {
        status = QStringLiteral("NEW: there are no open/complete tasks");
    }
    SetProjectStatus(status);

    // Each bit is added at most once, so adding works like a bitwise or. Pending problems, emails
    // and notes give 8 + 4 + 1 = 13. A condition that could add the same bit twice would carry
    // into the next one.
    qint32 mask = GetProblemPendingCount() > 0 ? kProjectIconPendingProblems : 0;
    if (GetEmailCount() > 0)
        mask += kProjectIconEmails;
    if (GetDocumentCount() > 0)
        mask += kProjectIconDocuments;
    if (GetNoteCount() > 0)
        mask += kProjectIconNotes;
    // At most one of the three icons below is set. Due today and past deadline go before idle, so
    // an idle project shows idle only while its deadline is absent or in the future.
    if (!closed) {
        // The whole part of a TDateTime is the day and the fraction the time, so floor compares
        // days: a deadline at 09:00 today still counts as due today at 17:00. A missing deadline
        // reads as 0, which the test for deadline > 0 keeps from counting as past.
        const qint64 deadline = qint64(std::floor(GetProjectDeadline()));
        // The current time is local time, so the day changes at local midnight.
        const qint64 today = qint64(std::floor(QDateTimeToDateTime(QDateTime::currentDateTime())));
        if (deadline == today)
            mask += kProjectIconDueToday;
        else if (deadline > 0 && deadline < today)
            mask += kProjectIconPastDeadline;
        else if (idle)
            mask += kProjectIconIdle;
    }
    SetIconMask(mask);
}

QString TDBC_ProjectStatusRecord::GetProjectStatusDescription(
    TDBC_Factory *AFactory, bool ALoadIfNotInCache, qint64 AProjectID)
{
    // Id 0 means no project here and returns before the controller is asked, although Compute
    // would describe it as a future project.
    if (AProjectID == 0)
        return QString();
    IDBC_ComputedRecord<TDBC_ProjectStatusRecord> handle
        = AFactory->GetDBC<TDBC_ProjectStatuses>()->GetRecordIntf(AProjectID, ALoadIfNotInCache);
    // The handle is empty when no record was obtained, for which the caller gets an empty text.
    return handle ? handle->GetProjectStatus() : QString();
}

// ---- TDBC_ProjectStatuses ------------------------------------------------------------------------

TDBC_ProjectStatuses::TDBC_ProjectStatuses(TDBC_Factory *ADBC_Factory)
    : TDBC_ComputedController(ADBC_Factory, etProjectStatus)
{ }

void TDBC_ProjectStatuses::Clear()
{
    // The base class is cleared before the lock is taken. FColumnsLock is not recursive, so a call
    // made under it that reached CreateDatabaseRecord would block.
    TDBC_ComputedController::Clear();
    std::lock_guard guard(FColumnsLock);
    // The list has to name every IDX_ member; one left out would keep its old position after a
    // clear, while the others go back to -1.
    for (int *index :
        {&IDX_ProjectID, &IDX_IsDeleted, &IDX_ProjectTemplateID, &IDX_IsClosed, &IDX_ProjectDeadline, &IDX_IsActive,
            &IDX_Progress, &IDX_IconMask, &IDX_ProjectStatus, &IDX_OpenTasks, &IDX_ClosedTasks, &IDX_ActiveTasks,
            &IDX_DowngradeTaskTemplateID, &IDX_UpgradeTaskTemplateID, &IDX_LastTaskID, &IDX_LastTaskTemplateID,
            &IDX_LastTaskClosed, &IDX_LastTaskCreated, &IDX_LastTaskUpdated, &IDX_ProjectProblemPendingCount,
            &IDX_ProjectProblemSolvedCount, &IDX_EmailCount, &IDX_DocumentCount, &IDX_NoteCount})
        *index = -1;
}

std::unique_ptr<TDBC_Record> TDBC_ProjectStatuses::CreateDatabaseRecord()
{
    // The lock keeps this assignment of column positions apart from the reset in Clear, as both
    // work on the same IDX_ members.
    std::lock_guard guard(FColumnsLock);
    // The id and deleted columns are passed here under their table names, which is why the table
    // below omits them. Together with its 22 rows they make 24 fields, the number given as the
    // last argument.
    auto record = std::make_unique<TDBC_ProjectStatusRecord>(this, QStringLiteral("TT_TICKETS"),
        QStringLiteral("TICKET_ID"), 0, IDX_ProjectID, QStringLiteral("TICKET_DELETED"), false, IDX_IsDeleted, 24);
    const Variant zero = Variant(qint32(0));
    const Variant null = Variant::Null();
    // Index is a reference to the controller's own member, so AddField is handed that member and
    // not a copy. To add a column, extend this table, the IDX_ members and the list in Clear, and
    // either the SELECT or Compute. Counts default to 0 and flags to false, while ids, dates and
    // texts default to null.
    const struct {
        const char *Name;
        TFieldType Type;
        Variant Default;
        int &Index;
    } fields[] = {
        {"ProjectTemplateID", ftLargeint, null, IDX_ProjectTemplateID},
        {"Closed", ftBoolean, Variant(false), IDX_IsClosed},
        {"ProjectDeadline", ftDateTime, null, IDX_ProjectDeadline},
        {"Active", ftBoolean, Variant(false), IDX_IsActive},
        {"Progress", ftWideString, null, IDX_Progress},
        {"IconMask", ftInteger, zero, IDX_IconMask},
        {"ProjectStatus", ftWideString, null, IDX_ProjectStatus},
        {"OpenTasks", ftInteger, zero, IDX_OpenTasks},
        {"ClosedTasks", ftInteger, zero, IDX_ClosedTasks},
        {"ActiveTasks", ftInteger, zero, IDX_ActiveTasks},
        {"DowngradeTaskTemplateID", ftLargeint, null, IDX_DowngradeTaskTemplateID},
        {"UpgradeTaskTemplateID", ftLargeint, null, IDX_UpgradeTaskTemplateID},
        {"LastTaskID", ftLargeint, null, IDX_LastTaskID},
        {"LastTaskTemplateID", ftLargeint, null, IDX_LastTaskTemplateID},
        {"LastTaskClosed", ftBoolean, Variant(false), IDX_LastTaskClosed},
        {"LastTaskCreated", ftDateTime, null, IDX_LastTaskCreated},
        {"LastTaskUpdated", ftDateTime, null, IDX_LastTaskUpdated},
        {"ProjectProblemPendingCount", ftInteger, zero, IDX_ProjectProblemPendingCount},
        {"ProjectProblemSolvedCount", ftInteger, zero, IDX_ProjectProblemSolvedCount},
        {"EmailCount", ftInteger, zero, IDX_EmailCount},
        {"DocumentCount", ftInteger, zero, IDX_DocumentCount},
        {"NoteCount", ftInteger, zero, IDX_NoteCount},
    };
    for (const auto &field : fields)
        record->AddField(QString::fromLatin1(field.Name), field.Type, field.Default, field.Index);
    return record;
}

void TDBC_ProjectStatuses::SendToListener(const TDBC_MonitorListener &AListener, qint64 AEntityID,
    const QStringList &ASelectableFields, const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading)
{
    // Id 0 takes the normal path; only negative ids are treated as projects without a row, the
    // same limit as in IsComputedWithoutQuery.
    if (AEntityID >= 0) {
        TDBC_ComputedController::SendToListener(
            AListener, AEntityID, ASelectableFields, AOnFinishHandler, ASkipStartFinishLoading);
        return;
    }
    // The selectable fields are not passed on, so they have no influence on a blank record.
    SendComputedBlankRecords(AListener, {AEntityID}, AOnFinishHandler, ASkipStartFinishLoading);
}

void TDBC_ProjectStatuses::SendToListener(const TDBC_MonitorListener &AListener,
    std::unique_ptr<TStdUniqueIdList> AEntityIDs, bool AIsLoader, const QStringList &ASelectableFields,
    const QString &AOrderCondition, const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading)
{
    // With no ids there is nothing to deliver, and the method ends without calling the finish
    // handler.
    if (!AEntityIDs || AEntityIDs->Count() == 0)
        return;
    QList<qint64> future;
    // The ids are copied into a new list and the caller's is left as it was, so it can still be
    // handed on whole below. The ids 5, -1 and 7 give 5 and 7 here and -1 in future.
    auto real = std::make_unique<TStdUniqueIdList>(AEntityIDs->Count(), true);
    AEntityIDs->ForEachKey([&](const qint64 &AID) {
        if (AID < 0)
            future.append(AID);
        else
            real->Add(AID);
    });
    // Without negative ids the call passes through unchanged, including the caller's finish
    // handler and skip flag.
    if (future.isEmpty()) {
        TDBC_ComputedController::SendToListener(AListener, std::move(AEntityIDs), AIsLoader, ASelectableFields,
            AOrderCondition, AOnFinishHandler, ASkipStartFinishLoading);
        return;
    }
    // The handler may run after this method has returned, so the listener, the ids and the
    // caller's handler are captured by value. The controller is captured as a plain pointer and
    // must still exist when loading finishes.
    const TDBC_OnFinishHandler sendFuture = [this, AListener, future, AOnFinishHandler, ASkipStartFinishLoading] {
        SendComputedBlankRecords(AListener, future, AOnFinishHandler, ASkipStartFinishLoading);
    };
    // With negative ids alone there is no load whose end could trigger the second part, so it is
    // run directly.
    if (real->Count() == 0) {
        sendFuture();
        return;
    }
    // sendFuture takes the place of the caller's finish handler, which is passed on to the second
    // part and so is not triggered by the end of the first. The caller's skip flag applies to the
    // negative ids only; the real ones are always sent with false.
    TDBC_ComputedController::SendToListener(
        AListener, std::move(real), AIsLoader, ASelectableFields, AOrderCondition, sendFuture, false);
}

} // namespace bcv
