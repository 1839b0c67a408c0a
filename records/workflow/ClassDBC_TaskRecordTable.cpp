/*
 * Keeps the order numbers of an owner's open tasks, changes tasks in batches and builds a
 * project's task list. A batch lets ForkOrRunWrite choose the thread, loads the affected rows into
 * a local table and runs the record's own operation on each. Where one owner or project may occur
 * on several rows, the follow-up is held back and done once after the loop. Renumbering must come
 * last, because it reads the open tasks afresh from the database. LoadProjectTasks writes nothing
 * to the database: it merges real tasks with steps derived from the templates into the table it is
 * called on.
 */
#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "records/workflow/ClassDBC_ProjectRecord.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_TaskInstructions.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "security/DBC_UserActionRecord.h"
#include "security/UserActionUsers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bcv {

namespace {

// Ascending order puts tasks numbered 0 before number 1, so a caller that wants the numbered ones
// first has to split the rows itself. The id at the end settles ties, which keeps the order the
// same from one load to the next.
const QString kOwnerOrder = QStringLiteral("[TASK_SEQ] ASC, [TASK_CREATED] ASC, [TASK_ID] ASC");
// Selects tasks made from a task template; both 0 and Null stand for a task without one.
const QString kTemplateTasks = QStringLiteral("([TASK_TYPE_ID]<>0) AND (NOT ([TASK_TYPE_ID] IS NULL))");

// AColumn becomes part of the SQL text, so pass only column names fixed in the program. The value
// travels separately with its field type.
void AddEquals(TSQL_WhereQueryBuilder &AWhere, const char *AColumn, const Variant &AValue, TFieldType AType)
{
    AWhere.AddCondition(QStringLiteral("[TT_TASKS].[%1]").arg(QLatin1String(AColumn)), AValue, AType,
        QStringLiteral("="), QStringLiteral("AND"));
}

/// AWhere's conditions and a fixed condition of the program's own, joined by AND.
void AddFixed(TSQL_WhereQueryBuilder &AWhere, const QString &ACondition)
{
    // The condition is appended as it stands. One that contains OR needs its own parentheses,
    // since AND binds tighter in SQL.
    AWhere.WhereSQL = AWhere.WhereSQL.isEmpty() ? ACondition : AWhere.WhereSQL + QStringLiteral(" AND ") + ACondition;
}

/// The owner's open tasks in priority order; with AOnlyOrderColumns only id, priority and creation time.
void LoadOwnerTasks(TDBC_TaskRecordTable &ATable, TDBC_Tasks &ATasks, qint64 ATaskOwnerID, bool AOnlyOrderColumns)
{
    TSQL_WhereQueryBuilder where;
    AddEquals(where, "TASK_OWNER", Variant(ATaskOwnerID), ftLargeint);
    AddEquals(where, "TASK_COMPLETED", Variant(false), ftBoolean);
    // Names the columns to leave out of the load, not those to fetch; an empty list loads whole
    // rows. ReprioritizeTasks needs whole rows because it saves through the records, while the
    // other callers write their own SQL.
    QStringList skipped;
    if (AOnlyOrderColumns)
        skipped = ATasks.CreateDatabaseRecord()->GetFieldNames(
            {QStringLiteral("TASK_ID"), QStringLiteral("TASK_SEQ"), QStringLiteral("TASK_CREATED")});
    ATable.LoadTable(where, kOwnerOrder, skipped);
}

/// Writes the new order of an owner's tasks: the rows one off their place move in two batched shifts,
/// the others get their number each. Returns whether anything was written. AWriteAll false writes the
/// single statements only when a numbered task needs one or a shift ran (the normalisation's rule).
bool WriteOrder(TDBC_Factory *AFactory, TDBC_TaskRecordTable &ATable, const QList<qint64> &AOrder, bool ANormalize,
    qint64 ATaskOwnerID, const TWF_WriteFrame &AFrame)
{
    TDBC_Tasks &tasks = *AFactory->GetDBC<TDBC_Tasks>();
    // Below schema 196 the table has no UTC update stamp to touch.
    const QString stamp = tasks.IDX_TASK_UPDATED_TIMESTAMP_UTC >= 0
        ? QStringLiteral(", [TASK_UPDATED_TIMESTAMP_UTC] = getutcdate()")
        : QString();
    // Example: D moves from place 4 to place 2 among A to E, so the new order A, D, B, C, E
    // carries the old numbers 1, 4, 2, 3, 5. A and E already fit, B and C hold one less than their
    // place and go to raising, and D gets a single statement that sets 2. A long run of displaced
    // tasks thus costs a shared update instead of one statement per row.
    TStdUniqueIdList lowering(16, true), raising(16, true);
    QStringList statements;
    bool numberedNeedsStatement = false;
    for (int i = 0; i < AOrder.size(); ++i) {
        auto *task = static_cast<TDBC_TaskRecord *>(ATable.FindRecordByEntityID(AOrder[i]));
        // The writes start only after this loop, so an id that is not in the table ends the call
        // with the stored order untouched.
        if (!task)
            return false;
        const qint64 p = task->GetTaskPriority();
        if (p == i + 1)
            continue;
        // The place is i + 1, so a number of i + 2 is one too high and a number of i is one too
        // low. The branches exclude each other, so an id from a list without duplicates is shifted
        // at most once.
        if (p == i + 2)
            lowering.TryAdd(AOrder[i]);
        else if (p == i)
            raising.TryAdd(AOrder[i]);
        else {
            statements << QStringLiteral("UPDATE [TT_TASKS] SET [TASK_SEQ] = %1%2 WHERE [TASK_ID] = %3;")
                              .arg(i + 1)
                              .arg(stamp)
                              .arg(AOrder[i]);
            // Remembers that a task which already had a number needs a statement. Statements for
            // unnumbered tasks alone do not make a normalisation write.
            if (p != 0)
                numberedNeedsStatement = true;
        }
    }
    // The update is relative to the stored number, so it must run once per id; repeating it would
    // move the task a second place. Batches of 500 ids bound the length of the IN list.
    const auto shift = [&](const TStdUniqueIdList &AIDs, const QString &ADelta) {
        AIDs.Batch(500, [&](const TStdUniqueIdList &ABatch) {
            AFactory->sqlExec(QStringLiteral("UPDATE [TT_TASKS] SET [TASK_SEQ]=[TASK_SEQ]%1%2 WHERE [TASK_ID] IN (%3)")
                                  .arg(ADelta, stamp, ABatch.GetListOfIDs(QStringLiteral(","))));
        });
    };
    shift(lowering, QStringLiteral("-1"));
    shift(raising, QStringLiteral("+1"));
    const bool shifted = lowering.Count() > 0 || raising.Count() > 0;
    // Under normalisation, numbers 1, 2, 0, 0 stay as they are: the numbered tasks have no gap and
    // the two statements for the unnumbered ones are dropped. Numbers 1, 3, 0 become 1, 2, 3,
    // because the shift of the 3 lets the statement for the last task run too. Without
    // normalisation the statements run whenever there are some.
    const bool runStatements = !statements.isEmpty() && (!ANormalize || numberedNeedsStatement || shifted);
    if (runStatements) {
        // Only the single statements are guarded here. A failing shift above raises to the caller
        // before these are tried.
        try {
            AFactory->ExecuteStatements(statements, false, false, false);
        } catch (...) {
            // The shifts stand; a later renumbering of the owner mends the rest.
            TWF_WriteFailureLogs::Report(AFrame.Broadcaster,
                QStringLiteral("Renumbering the task priorities of user #%1").arg(ATaskOwnerID),
                std::current_exception());
        }
    }
    const bool written = runStatements || shifted;
    // These updates bypass the records, so the rows in ATable still show their old priorities
    // after the call. Reload them before relying on the numbers.
    if (written)
        AFactory->WakeUpPolling();
    return written;
}

// The ids come in the table's iteration order, which ChangeTaskPriority uses as the current
// ranking.
QList<qint64> RowIDs(TDBC_TaskRecordTable &ATable)
{
    QList<qint64> ids;
    ATable.Iterate([&](TDBC_TaskRecord *ARecord, bool &) { ids << ARecord->GetTaskID(); });
    return ids;
}

} // namespace

// The factory is kept as a plain pointer and used by later calls, so it has to outlive the table.
TDBC_TaskRecordTable::TDBC_TaskRecordTable(TDBC_Factory *ADBC_Factory)
    : TDBC_Table(ADBC_Factory->GetDBC<TDBC_Tasks>(), QStringLiteral("TT_TASKS"), QStringLiteral("TASK_ID"), QString(),
        QString(), 0),
      FDBC_Factory(ADBC_Factory)
{ }

void TDBC_TaskRecordTable::Iterate(const std::function<void(TDBC_TaskRecord *ARecord, bool &AStop)> &AHandler)
{
    // The cast is unchecked: the table may hold only records that are TDBC_TaskRecord objects, as
    // those created by TDBC_Tasks are. AStop is passed on by reference, so a handler can end the
    // base iteration.
    TSQL_Table::Iterate(
        fAll, [&](TSQL_Record *ARecord, bool &AStop) { AHandler(static_cast<TDBC_TaskRecord *>(ARecord), AStop); });
}

// ---- Priorities

void TDBC_TaskRecordTable::NormalizeTaskPriorities(
    TDBC_Factory *ADBC_Factory, qint64 ATaskOwnerID, const TWF_WriteFrame &AFrame)
{
    TDBC_Tasks *tasks = ADBC_Factory->GetDBC<TDBC_Tasks>();
    // The work may run after this call has returned, hence the capture by value. Inside it, use
    // the frame handed in and not AFrame: it belongs to the thread that does the work, and nested
    // write operations given it run inline and in sequence.
    ForkOrRunWrite(tasks->ThreadPool(), AFrame,
        QStringLiteral("Renumbering the task priorities of user #%1").arg(ATaskOwnerID),
        [=](const TWF_WriteFrame &AWorkerFrame) {
            TDBC_TaskRecordTable table(ADBC_Factory);
            LoadOwnerTasks(table, *tasks, ATaskOwnerID, true);
            if (table.GetCount() == 0)
                return;
            // The load puts unnumbered tasks first, so they are moved behind the numbered ones
            // here. Loaded numbers 0, 2, 3 become the order 2, 3, 0; WriteOrder then lowers the
            // first two to 1 and 2 and sets the last to 3.
            QList<qint64> numbered, unnumbered;
            table.Iterate([&](TDBC_TaskRecord *ARecord, bool &) {
                (ARecord->GetTaskPriority() > 0 ? numbered : unnumbered) << ARecord->GetTaskID();
            });
            WriteOrder(ADBC_Factory, table, numbered + unnumbered, true, ATaskOwnerID, AWorkerFrame);
        });
}

void TDBC_TaskRecordTable::ChangeTaskPriority(
    TDBC_Factory *ADBC_Factory, qint64 ATaskOwnerID, qint64 ATaskID, qint64 ANewPriority, const TWF_WriteFrame &AFrame)
{
    TDBC_Tasks *tasks = ADBC_Factory->GetDBC<TDBC_Tasks>();
    ForkOrRunWrite(tasks->ThreadPool(), AFrame, QStringLiteral("Changing the priority of task #%1").arg(ATaskID),
        [=](const TWF_WriteFrame &AWorkerFrame) {
            TDBC_TaskRecordTable table(ADBC_Factory);
            LoadOwnerTasks(table, *tasks, ATaskOwnerID, true);
            const QList<qint64> loaded = RowIDs(table);
            const qsizetype n = loaded.size();
            if (n == 0)
                return;
            // Turns the 1-based position into an index. Among five tasks, position 2 gives index
            // 1, while 0 gives -1 and 9 gives 8, both of which fall outside and become the last
            // index, 4.
            qsizetype target = ANewPriority - 1;
            if (target < 0 || target >= n)
                target = n - 1;
            // The side on which the task lands depends on whether its old place was passed
            // already. Moving A to position 3 in A, B, C, D passes A first, so at index 2 C is
            // added and then A, giving B, C, A, D. Moving D to position 2 adds D before B, giving
            // A, D, B, C. A task already in its place is added once.
            QList<qint64> order;
            bool passed = false;
            for (qsizetype i = 0; i < n; ++i) {
                if (i == target) {
                    if (!passed)
                        order << ATaskID;
                    if (loaded[i] != ATaskID)
                        order << loaded[i];
                    if (passed)
                        order << ATaskID;
                } else if (loaded[i] == ATaskID)
                    passed = true;
                else
                    order << loaded[i];
            }
            // A task that is not among the owner's open ones would still have been inserted at the
            // target, making the order one longer than the loaded list. Nothing is written then.
            if (order.size() != n || !loaded.contains(ATaskID))
                return;
            // With normalisation off, unnumbered tasks also receive the number of their place,
            // even if no numbered task has to move.
            WriteOrder(ADBC_Factory, table, order, false, ATaskOwnerID, AWorkerFrame);
        });
}

void TDBC_TaskRecordTable::ReprioritizeTasks(TDBC_Factory *ADBC_Factory, qint64 ATaskOwnerID,
    const TStdUniqueIdList &AOrderedTaskIds, const TWF_WriteFrame &AFrame)
{
    // An empty list changes nothing; the owner's other tasks are not renumbered either.
    if (AOrderedTaskIds.Count() == 0)
        return;
    // The caller's list may be gone by the time a forked operation runs, so the work holds a copy.
    // The shared pointer keeps the closure copyable and frees the list with its last copy.
    std::shared_ptr<TStdUniqueIdList> ordered(AOrderedTaskIds.GetCopy());
    TDBC_Tasks *tasks = ADBC_Factory->GetDBC<TDBC_Tasks>();
    ForkOrRunWrite(tasks->ThreadPool(), AFrame, QStringLiteral("Reordering the tasks of user #%1").arg(ATaskOwnerID),
        [=](const TWF_WriteFrame &AWorkerFrame) {
            TDBC_TaskRecordTable table(ADBC_Factory);
            LoadOwnerTasks(table, *tasks, ATaskOwnerID, false);
            // The listed tasks that are still the owner's open ones come first in the list's order, then
            // the others in their rank order; numbering them in one pass keeps the list gap-free even when
            // listed ids have gone.
            std::vector<std::pair<qsizetype, TDBC_TaskRecord *>> listed;
            // Both vectors borrow pointers to the table's records, so the table must stay alive
            // and keep its rows until the numbers are set.
            std::vector<TDBC_TaskRecord *> others;
            table.Iterate([&](TDBC_TaskRecord *ARecord, bool &) {
                // Clears earlier change marks so that the priority set below is what counts as
                // changed when the record is saved.
                ARecord->ResetModified();
                const qsizetype k = ordered->GetIndexByKey(ARecord->GetTaskID(), false);
                if (k >= 0)
                    listed.emplace_back(k, ARecord);
                else
                    others.push_back(ARecord);
            });
            std::sort(listed.begin(), listed.end(), [](const auto &A, const auto &B) { return A.first < B.first; });
            // Example: the list is 7, 9, 4 and the owner's open tasks are 4, 7 and 5. Task 9 is
            // not found, 7 and 4 have list positions 0 and 2, and the numbers come out as 7 first,
            // 4 second and 5 third, with no gap for 9.
            qint64 priority = 0;
            for (const auto &[k, task] : listed)
                task->SetTaskPriority(++priority);
            for (TDBC_TaskRecord *task : others)
                task->SetTaskPriority(++priority);
            table.Iterate(
                [&](TDBC_TaskRecord *ARecord, bool &) { ARecord->NotifyDBC_Update(AWorkerFrame.Broadcaster); });
        });
}

// ---- Batches

void TDBC_TaskRecordTable::CompleteTasksByProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID,
    const QString &AExplanation, bool AUpdateProjectTimeStamp, const TWF_WriteFrame &AFrame)
{
    ForkOrRunWrite(ADBC_Factory->GetDBC<TDBC_Tasks>()->ThreadPool(), AFrame,
        QStringLiteral("Completing the tasks of project #%1").arg(AProjectID), [=](const TWF_WriteFrame &AWorkerFrame) {
            TDBC_TaskRecordTable table(ADBC_Factory);
            TSQL_WhereQueryBuilder where;
            AddEquals(where, "TASK_COMPLETED", Variant(false), ftBoolean);
            AddEquals(where, "TICKET_ID", Variant(AProjectID), ftLargeint);
            table.LoadTable(where, QString(), {});
            TStdUniqueIdList owners(10, true);
            table.Iterate([&](TDBC_TaskRecord *ARecord, bool &) {
                // The two false arguments hold back the owner's renumbering and the project
                // refresh, which would otherwise repeat for each task.
                ARecord->CompleteTask(upmComplete, AExplanation, false, false, AWorkerFrame);
                owners.TryAdd(ARecord->GetTaskOwnerID());
            });
            // Runs after the last completion because the renumbering loads open tasks only. If an
            // owner's tasks 1 and 2 were completed here, the one numbered 3 now becomes 1.
            owners.ForEachKey(
                [&](const qint64 &AOwner) { NormalizeTaskPriorities(ADBC_Factory, AOwner, AWorkerFrame); });
            if (AUpdateProjectTimeStamp)
                TDBC_ProjectRecord::UpdateProjectTimestamp(ADBC_Factory, AProjectID, AWorkerFrame);
        });
}

void TDBC_TaskRecordTable::SynchronizeTaskDeadlinesForProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID,
    TDateTime ADeadline, const QString &AExplanation, bool AUpdateProjectTimestamp, const TWF_WriteFrame &AFrame)
{
    ForkOrRunWrite(ADBC_Factory->GetDBC<TDBC_Tasks>()->ThreadPool(), AFrame,
        QStringLiteral("Moving the task deadlines of project #%1").arg(AProjectID),
        [=](const TWF_WriteFrame &AWorkerFrame) {
            TDBC_TaskRecordTable table(ADBC_Factory);
            TSQL_WhereQueryBuilder where;
            AddEquals(where, "TICKET_ID", Variant(AProjectID), ftLargeint);
            AddEquals(where, "TASK_COMPLETED", Variant(false), ftBoolean);
            // The alternatives are built apart so that their OR is joined as one unit to the AND
            // conditions above. Flooring drops the time of day: 45000.75 becomes 45000, and a task
            // due on day 45000 itself is not later and stays out.
            TSQL_WhereQueryBuilder due;
            due.AddCondition(QStringLiteral("[TT_TASKS].[TASK_DUEBY]"), Variant(std::floor(ADeadline)), ftDateTime,
                QStringLiteral(">"), QStringLiteral("OR"));
            // A comparison with Null is never true in SQL, so tasks without a deadline need this
            // test of their own.
            due.WhereSQL += QStringLiteral(" OR (TASK_DUEBY IS NULL)");
            where.Combine(due, QStringLiteral("AND"));
            table.LoadTable(where, QString(), {});
            // Only the first changed task passes the refresh request on, so the project is
            // refreshed at most once, and not at all when no task matches.
            bool first = true;
            table.Iterate([&](TDBC_TaskRecord *ARecord, bool &) {
                ARecord->ChangeTaskDeadline(ADeadline, AExplanation, first && AUpdateProjectTimestamp, AWorkerFrame);
                first = false;
            });
        });
}

void TDBC_TaskRecordTable::ReassignTasksByProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID, qint64 ANewTaskOwnerID,
    const TExtRichText &AReassignmentNote, bool AUpdateProjectTimeStamp, const TWF_WriteFrame &AFrame)
{
    ForkOrRunWrite(ADBC_Factory->GetDBC<TDBC_Tasks>()->ThreadPool(), AFrame,
        QStringLiteral("Reassigning the tasks of project #%1").arg(AProjectID),
        [=](const TWF_WriteFrame &AWorkerFrame) {
            TDBC_TaskRecordTable table(ADBC_Factory);
            TSQL_WhereQueryBuilder where;
            AddEquals(where, "TASK_COMPLETED", Variant(false), ftBoolean);
            AddEquals(where, "TICKET_ID", Variant(AProjectID), ftLargeint);
            where.AddCondition(QStringLiteral("[TT_TASKS].[TASK_OWNER]"), Variant(ANewTaskOwnerID), ftLargeint,
                QStringLiteral("<>"), QStringLiteral("AND"));
            table.LoadTable(where, kOwnerOrder, {});
            TStdUniqueIdList owners(16, true);
            table.Iterate([&](TDBC_TaskRecord *ARecord, bool &) {
                if (ARecord->GetTaskOwnerID() == ANewTaskOwnerID)
                    return;
                // The old owner has to be noted before ReassignTask replaces it, or the wrong user
                // would be renumbered below.
                owners.TryAdd(ARecord->GetTaskOwnerID());
                // The priority 0 hands the task over unnumbered. Renumbering and project refresh
                // are switched off here because both follow once after the loop.
                ARecord->ReassignTask(ANewTaskOwnerID, 0, AReassignmentNote, false, oamManual, false, AWorkerFrame);
            });
            owners.ForEachKey(
                [&](const qint64 &AOwner) { NormalizeTaskPriorities(ADBC_Factory, AOwner, AWorkerFrame); });
            // An owner was noted for each task handed over, so an empty list means that nothing
            // moved and the project needs no refresh.
            if (AUpdateProjectTimeStamp && owners.Count() > 0)
                TDBC_ProjectRecord::UpdateProjectTimestamp(ADBC_Factory, AProjectID, AWorkerFrame);
        });
}

void TDBC_TaskRecordTable::EndWork(TDBC_Factory *ADBC_Factory, qint64 ATaskOwnerID, qint64 AIgnoreTaskID,
    TDateTime AUpdatedTimeStampLocal, bool AUpdateProjectTimeStamp, const TWF_WriteFrame &AFrame)
{
    ForkOrRunWrite(ADBC_Factory->GetDBC<TDBC_Tasks>()->ThreadPool(), AFrame,
        QStringLiteral("Ending the work in progress of user #%1").arg(ATaskOwnerID),
        [=](const TWF_WriteFrame &AWorkerFrame) {
            TDBC_TaskRecordTable table(ADBC_Factory);
            TSQL_WhereQueryBuilder where;
            // The filter is the owner and the active mark alone; completed tasks that are still
            // marked active are ended as well.
            AddEquals(where, "TASK_OWNER", Variant(ATaskOwnerID), ftLargeint);
            where.AddCondition(QStringLiteral("[TT_TASKS].[TASK_ACTIVE]"), Variant(false), ftBoolean,
                QStringLiteral("<>"), QStringLiteral("AND"));
            table.LoadTable(where, QString(), {});
            bool first = true;
            table.Iterate([&](TDBC_TaskRecord *ARecord, bool &) {
                if (ARecord->GetTaskID() == AIgnoreTaskID || !ARecord->GetTaskIsActive())
                    return;
                // The first false stops the record from ending the owner's other work, which this
                // loop is already doing. The flag changes only after a task was really ended, so a
                // skipped row does not use up the project refresh.
                ARecord->EndWork(AUpdatedTimeStampLocal, false, first && AUpdateProjectTimeStamp, AWorkerFrame);
                first = false;
            });
        });
}

void TDBC_TaskRecordTable::ReassignTasks(qint64 ANewTaskOwnerID, qint64 ANewTaskPriority,
    const TExtRichText &AReassignmentNote, bool AUpdateProjectTimeStamp, const TWF_WriteFrame &AFrame)
{
    // Example: starting at 4 with an open, a completed and an open task, the calls pass 4, 5 and
    // 5, because a completed task does not use up its number. Rows that already belong to the new
    // owner are skipped and take none. A start of 0 is never raised, so all rows arrive
    // unnumbered.
    qint64 priority = ANewTaskPriority;
    TStdUniqueIdList owners(GetCount(), true), projects(GetCount(), true);
    Iterate([&](TDBC_TaskRecord *ARecord, bool &) {
        if (ARecord->GetTaskOwnerID() == ANewTaskOwnerID)
            return;
        // Owner and project are noted before the hand-over, while the record still names the old
        // owner. Tasks without a project add nothing to the refresh list.
        owners.TryAdd(ARecord->GetTaskOwnerID());
        if (ARecord->GetProjectID() != 0)
            projects.TryAdd(ARecord->GetProjectID());
        ARecord->ReassignTask(ANewTaskOwnerID, priority, AReassignmentNote, false, oamManual, false, AFrame);
        if (priority != 0 && !ARecord->GetTaskIsCompleted())
            ++priority;
    });
    // Only the former owners are renumbered here; the new owner's list is left to the priorities
    // passed above.
    owners.ForEachKey([&](const qint64 &AOwner) { NormalizeTaskPriorities(FDBC_Factory, AOwner, AFrame); });
    if (AUpdateProjectTimeStamp)
        projects.ForEachKey([&](const qint64 &AProject) {
            TDBC_ProjectRecord::UpdateProjectTimestamp(FDBC_Factory, AProject, AFrame);
        });
}

void TDBC_TaskRecordTable::ReassignTasksByIDs(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &ATaskIDs,
    qint64 ANewTaskOwnerID, qint64 ANewTaskPriority, const TExtRichText &AReassignmentNote,
    bool AUpdateProjectTimeStamp, const TWF_WriteFrame &AFrame)
{
    if (ATaskIDs.Count() == 0)
        return;
    std::shared_ptr<TStdUniqueIdList> ids(ATaskIDs.GetCopy());
    ForkOrRunWrite(ADBC_Factory->GetDBC<TDBC_Tasks>()->ThreadPool(), AFrame, QStringLiteral("Reassigning tasks"),
        [=](const TWF_WriteFrame &AWorkerFrame) {
            TDBC_TaskRecordTable table(ADBC_Factory);
            // The consecutive priorities follow this sort order and not the order of the ids
            // passed in. Completed tasks are not filtered out, unlike in ReassignTasksByOwner.
            table.LoadTable(*ids, kOwnerOrder, {});
            if (table.GetCount() > 0)
                table.ReassignTasks(
                    ANewTaskOwnerID, ANewTaskPriority, AReassignmentNote, AUpdateProjectTimeStamp, AWorkerFrame);
        });
}

void TDBC_TaskRecordTable::ReassignTasksByOwner(
    TDBC_Factory *ADBC_Factory, qint64 AOldTaskOwnerID, qint64 ANewTaskOwnerID, const TWF_WriteFrame &AFrame)
{
    ForkOrRunWrite(ADBC_Factory->GetDBC<TDBC_Tasks>()->ThreadPool(), AFrame,
        QStringLiteral("Reassigning the tasks of user #%1").arg(AOldTaskOwnerID),
        [=](const TWF_WriteFrame &AWorkerFrame) {
            TDBC_TaskRecordTable table(ADBC_Factory);
            TSQL_WhereQueryBuilder where;
            AddEquals(where, "TASK_COMPLETED", Variant(false), ftBoolean);
            AddEquals(where, "TASK_OWNER", Variant(AOldTaskOwnerID), ftLargeint);
            table.LoadTable(where, kOwnerOrder, {});
            TExtRichText blank;
            blank.MakeBlank();
            // The start priority 0 leaves the tasks unnumbered with the new owner, and each
            // project touched is refreshed once.
            if (table.GetCount() > 0)
                table.ReassignTasks(ANewTaskOwnerID, 0, blank, true, AWorkerFrame);
        });
}

void TDBC_TaskRecordTable::ReassignTasksByManager(
    TDBC_Factory *ADBC_Factory, qint64 AOldTaskManagerID, qint64 ANewTaskManagerID, const TWF_WriteFrame &AFrame)
{
    ForkOrRunWrite(ADBC_Factory->GetDBC<TDBC_Tasks>()->ThreadPool(), AFrame,
        QStringLiteral("Changing the task manager #%1").arg(AOldTaskManagerID),
        [=](const TWF_WriteFrame &AWorkerFrame) {
            TDBC_TaskRecordTable table(ADBC_Factory);
            TSQL_WhereQueryBuilder where;
            AddEquals(where, "TASK_COMPLETED", Variant(false), ftBoolean);
            AddEquals(where, "TASK_MANAGER", Variant(AOldTaskManagerID), ftLargeint);
            table.LoadTable(where, QString(), {});
            // The audit text is the same for each task, so the user's description is looked up
            // once before the loop.
            const QString manager = QStringLiteral("by changing the task manager to ")
                + GetUserActionUsers(*ADBC_Factory).GetUserDescription(ANewTaskManagerID, true, false);
            TStdUniqueIdList projects(16, true);
            table.Iterate([&](TDBC_TaskRecord *ARecord, bool &) {
                if (ARecord->GetProjectID() != 0)
                    projects.TryAdd(ARecord->GetProjectID());
                // Earlier change marks are cleared first so that the manager is the change to be
                // saved. The owner stays the same, so no priorities need renumbering.
                ARecord->ResetModified();
                ARecord->SetTaskManagerID(ANewTaskManagerID);
                ARecord->NotifyDBC_Update(AWorkerFrame.Broadcaster);
                // The audit record is prepared and posted after the update; if the update raises,
                // no action is posted for that task. Post takes over the record.
                std::unique_ptr<TDBC_UserActionRecord> action
                    = ARecord->PrepareUserAction(TUserActionType(102), AWorkerFrame.SessionMutex);
                action->ExtraAction(manager);
                TDBC_UserActionRecord::Post(std::move(action), AWorkerFrame.Broadcaster, AWorkerFrame.Thread);
            });
            projects.ForEachKey([&](const qint64 &AProject) {
                TDBC_ProjectRecord::UpdateProjectTimestamp(ADBC_Factory, AProject, AWorkerFrame);
            });
        });
}

void TDBC_TaskRecordTable::ReassignTasksByOffice(
    TDBC_Factory *ADBC_Factory, qint64 AOldOfficeID, qint64 ANewOfficeID, const TWF_WriteFrame &AFrame)
{
    ForkOrRunWrite(ADBC_Factory->GetDBC<TDBC_Tasks>()->ThreadPool(), AFrame,
        QStringLiteral("Moving the tasks of office #%1").arg(AOldOfficeID), [=](const TWF_WriteFrame &AWorkerFrame) {
            TDBC_TaskRecordTable table(ADBC_Factory);
            TSQL_WhereQueryBuilder where;
            AddEquals(where, "TASK_COMPLETED", Variant(false), ftBoolean);
            where.AddCondition(
                QStringLiteral("[TT_TASKS].[%1]").arg(ADBC_Factory->GetDBC<TDBC_Tasks>()->OfficeColumnName()),
                Variant(AOldOfficeID), ftLargeint, QStringLiteral("="), QStringLiteral("AND"));
            // The office column is named by TDBC_Tasks rather than by a literal, so this query
            // follows whatever name that class supplies.
            table.LoadTable(where, QString(), {});
            TStdUniqueIdList projects(16, true);
            table.Iterate([&](TDBC_TaskRecord *ARecord, bool &) {
                if (ARecord->GetProjectID() != 0)
                    projects.TryAdd(ARecord->GetProjectID());
                // The false leaves out the refresh per task; the projects noted in the loop are
                // refreshed once each below.
                ARecord->ChangeTaskOffice(ANewOfficeID, false, AWorkerFrame);
            });
            projects.ForEachKey([&](const qint64 &AProject) {
                TDBC_ProjectRecord::UpdateProjectTimestamp(ADBC_Factory, AProject, AWorkerFrame);
            });
        });
}

void TDBC_TaskRecordTable::CopyWorkflowFromTaskTemplate(TDBC_Factory *ADBC_Factory, qint64 AProjectID,
    qint64 AProjectOwnerID, qint64 AProjectCustomerID, const TWF_WriteFrame &AFrame)
{
    ForkOrRunWrite(ADBC_Factory->GetDBC<TDBC_Tasks>()->ThreadPool(), AFrame,
        QStringLiteral("Resetting the workflow of project #%1").arg(AProjectID),
        [=](const TWF_WriteFrame &AWorkerFrame) {
            // The stored rows go first, even if the project turns out to have no template tasks.
            // In that case the method ends below without refreshing the project.
            ADBC_Factory->GetDBC<TDBC_TaskInstructions>()->DeleteTaskInstructionsForProject(AProjectID);
            TDBC_TaskRecordTable table(ADBC_Factory);
            TSQL_WhereQueryBuilder where;
            AddEquals(where, "TICKET_ID", Variant(AProjectID), ftLargeint);
            AddFixed(where, kTemplateTasks);
            table.LoadTable(where, QStringLiteral("[TASK_COMPLETED] ASC, [TASK_SEQ] ASC, [TASK_CREATED] ASC"), {});
            if (table.GetCount() == 0)
                return;
            TStdUniqueIdList owners(16, true);
            table.Iterate([&](TDBC_TaskRecord *ARecord, bool &) {
                // Notes the owner from before the copy, as the copy may give the task to someone
                // else and leave a gap in this owner's numbers.
                owners.TryAdd(ARecord->GetTaskOwnerID());
                ARecord->CopyWorkflowFromTaskTemplate(AProjectOwnerID, AProjectCustomerID, false, AWorkerFrame);
            });
            owners.ForEachKey(
                [&](const qint64 &AOwner) { NormalizeTaskPriorities(ADBC_Factory, AOwner, AWorkerFrame); });
            TDBC_ProjectRecord::UpdateProjectTimestamp(ADBC_Factory, AProjectID, AWorkerFrame);
        });
}

void TDBC_TaskRecordTable::CopyWorkflowFromPreviousProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID,
    qint64 APreviousProjectID, qint64 AProjectOwnerID, qint64 AProjectCustomerID,
    const QString &APreviousProjectExtraAction, bool AUpdateProjectTimestamp, bool ACanFork,
    const TWF_WriteFrame &AFrame)
{
    // Works in three stages: collect one owner and text per template from the previous project,
    // apply them to the current project's tasks, then store the collected rows. The closure
    // captures by value because it may run on another thread after the method has returned.
    const auto run = [=](const TWF_WriteFrame &AWorkerFrame) {
        auto &instructions = *ADBC_Factory->GetDBC<TDBC_TaskInstructions>();
        instructions.DeleteTaskInstructionsForProject(AProjectID);
        // The first source to claim a template wins. Tasks are read before the stored rows, so
        // what was actually worked on takes precedence over what was only planned.
        TStdUniqueIdList templates(16, true);
        std::vector<std::unique_ptr<TDBC_Record>> prepared;
        TDBC_TaskInstructionsRecordTable newRows(ADBC_Factory);
        const auto prepare = [&](qint64 ATemplateID, const TExtRichText &AText, const TWF_TaskOwner &AOwner) {
            std::unique_ptr<TDBC_Record> row = instructions.CreateDatabaseRecord();
            auto &record = static_cast<TDBC_TaskInstructionsRecord &>(*row);
            // The table is keyed by id, so each row gets a temporary one, 1, 2, 3 and so on, from
            // the current count. These ids never reach the database; they are reset to 0 before
            // the insert.
            record.SetIdentityValue(newRows.GetCount() + 1);
            record.SetProjectID(AProjectID);
            record.SetTaskTemplateID(ATemplateID);
            record.SetTaskInstructions(AText);
            record.SetTaskOwnerID(AOwner.ValueID);
            record.SetIntegerByIndex(
                instructions.IDX_TT_TASK_OWNER_TYPE, TWF_TaskOwnerTypeHelper::ToInt(AOwner.OwnerType));
            newRows.AddRecord(row.release(), true);
        };
        {
            TDBC_TaskRecordTable previous(ADBC_Factory);
            TSQL_WhereQueryBuilder where;
            AddEquals(where, "TICKET_ID", Variant(APreviousProjectID), ftLargeint);
            AddFixed(where, kTemplateTasks);
            // Open tasks come first and, within each group, the newest id. If a template has an
            // open task 80 and a completed task 90, task 80 supplies the owner and the text.
            previous.LoadTable(where, QStringLiteral("[TASK_COMPLETED] ASC, [TASK_ID] DESC"), {});
            previous.Iterate([&](TDBC_TaskRecord *ARecord, bool &) {
                // The owner is carried over as a fixed user, whatever rule once chose it. The
                // stored rows read further down keep their own owner type instead.
                if (templates.TryAdd(ARecord->GetTaskTemplateID()))
                    prepare(ARecord->GetTaskTemplateID(), ARecord->GetTaskInstructions(),
                        {totUser, ARecord->GetTaskOwnerID()});
            });
        }
        {
            // Steps without a task in the previous project keep the newest owner and instructions it stored.
            TDBC_TaskInstructionsRecordTable stored(ADBC_Factory);
            TSQL_WhereQueryBuilder where;
            where.AddCondition(QStringLiteral("[TT_TICKET_INSTRUCTIONS].[TT_TICKET_ID]"), Variant(APreviousProjectID),
                ftLargeint, QStringLiteral("="), QStringLiteral("AND"));
            AddFixed(where, QStringLiteral("([TT_TASK_TYPE_ID]<>0) AND (NOT ([TT_TASK_TYPE_ID] IS NULL))"));
            stored.LoadTable(where, QStringLiteral("[TT_INSTRUCTION_ID] DESC"), {});
            stored.Iterate([&](TDBC_TaskInstructionsRecord *ARecord) {
                if (templates.TryAdd(ARecord->GetTaskTemplateID()))
                    prepare(ARecord->GetTaskTemplateID(), ARecord->GetTaskInstructions(), ARecord->GetTaskOwner());
            });
        }
        // An id of 0 or below has no tasks to re-initialise and no project to refresh; only the
        // collected rows are stored under it.
        if (AProjectID > 0) {
            TDBC_TaskRecordTable current(ADBC_Factory);
            TSQL_WhereQueryBuilder where;
            AddEquals(where, "TICKET_ID", Variant(AProjectID), ftLargeint);
            AddFixed(where, kTemplateTasks);
            current.LoadTable(where, QString(), {});
            TStdUniqueIdList owners(16, true);
            current.Iterate([&](TDBC_TaskRecord *ARecord, bool &) {
                owners.TryAdd(ARecord->GetTaskOwnerID());
                // A template found in neither source of the previous project falls back to the
                // owner and instructions of the template itself.
                if (TDBC_TaskInstructionsRecord *row
                    = newRows.FindRecordForTaskTemplateID(ARecord->GetTaskTemplateID()))
                    ARecord->CopyWorkflowFromPreviousProject(
                        *row, AProjectOwnerID, AProjectCustomerID, false, APreviousProjectExtraAction, AWorkerFrame);
                else
                    ARecord->CopyWorkflowFromTaskTemplate(AProjectOwnerID, AProjectCustomerID, false, AWorkerFrame);
            });
            owners.ForEachKey(
                [&](const qint64 &AOwner) { NormalizeTaskPriorities(ADBC_Factory, AOwner, AWorkerFrame); });
        }
        // Inserts copies so that newRows keeps its temporary keys while it is iterated. The id 0
        // marks the copy as a new row, and it is flagged as modified because its values were
        // prepared in memory.
        newRows.Iterate([&](TDBC_TaskInstructionsRecord *ARecord) {
            std::unique_ptr<TSQL_Record> copy = ARecord->GetCopy();
            auto &row = static_cast<TDBC_TaskInstructionsRecord &>(*copy);
            row.SetModified();
            row.SetIdentityValue(0);
            row.NotifyDBC_Insert(AWorkerFrame.Broadcaster);
        });
        if (AProjectID > 0 && AUpdateProjectTimestamp)
            TDBC_ProjectRecord::UpdateProjectTimestamp(ADBC_Factory, AProjectID, AWorkerFrame);
    };
    // Without forking, the work runs on the calling thread with the caller's frame, so it is
    // finished when the call returns and its errors reach the caller directly.
    if (ACanFork)
        ForkOrRunWrite(ADBC_Factory->GetDBC<TDBC_Tasks>()->ThreadPool(), AFrame,
            QStringLiteral("Copying the workflow of project #%1").arg(APreviousProjectID), run);
    else
        run(AFrame);
}

// ---- Task list

void TDBC_TaskRecordTable::LoadProjectTasks(qint64 AProjectID, const std::function<bool()> &AIsAborted)
{
    // An empty function counts as not aborted. The checks all stand before the first AddRecord, so
    // an abort leaves the table as it was; once adding starts it runs to the end.
    const auto aborted = [&] { return AIsAborted && AIsAborted(); };
    if (aborted())
        return;
    std::unique_ptr<TDBC_Record> projectRow = FDBC_Factory->GetDBC<TDBC_Projects>()->CreateDatabaseRecord();
    auto &project = static_cast<TDBC_ProjectRecord &>(*projectRow);
    try {
        if (AProjectID > 0) {
            project.SetIdentityValue(AProjectID);
            project.ExecSelect();
        } else {
            // For -25, project 25 is read and the record is turned into its successor. It then
            // gets the id -25, so the stored instructions and the listed steps belong to the
            // successor and not to project 25.
            project.SetIdentityValue(-AProjectID);
            project.ExecSelect();
            project.LoadNextRecurrentProject(0);
            project.SetIdentityValue(AProjectID);
        }
    } catch (const Exception &) {
        // The list stays as it was; the failure goes to the thread error hook.
        ReportThreadError(QStringLiteral("Loading the tasks of project #%1").arg(AProjectID), std::current_exception());
        return;
    }
    if (aborted())
        return;
    // The real tasks are gathered in a table of their own, since they must be added between the
    // future and the skipped steps, and those are known only after the templates have been walked.
    TDBC_TaskRecordTable real(FDBC_Factory);
    TStdUniqueIdList instanceTemplates(32, true);
    qint64 lastTaskTemplateID = 0, lastTaskID = 0;
    if (AProjectID > 0) {
        TSQL_WhereQueryBuilder where;
        AddEquals(where, "TICKET_ID", Variant(AProjectID), ftLargeint);
        real.LoadTable(where, QStringLiteral("[TASK_COMPLETED] ASC, [TASK_CREATED] DESC"), {});
        if (aborted())
            return;
        real.Iterate([&](TDBC_TaskRecord *ARecord, bool &) {
            if (ARecord->GetTaskTemplateID() == 0)
                return;
            instanceTemplates.TryAdd(ARecord->GetTaskTemplateID());
            // The latest step is the template task with the highest id, whether open or completed.
            // The load order cannot be used for this because it puts open tasks first.
            if (ARecord->GetTaskID() > lastTaskID) {
                lastTaskTemplateID = ARecord->GetTaskTemplateID();
                lastTaskID = ARecord->GetTaskID();
            }
        });
        if (aborted())
            return;
    }
    TDBC_TaskInstructionsRecordTable stored(FDBC_Factory);
    if (AProjectID != 0) {
        stored.LoadForProject(AProjectID);
        if (aborted())
            return;
    }
    QList<qint64> future, skipped;
    const qint64 projectTemplateID = project.GetProjectTemplateID();
    if (AProjectID != 0 && projectTemplateID > 0) {
        auto &templates = *FDBC_Factory->GetDBC<TDBC_TaskTemplates>();
        const qint32 lastOrder = lastTaskTemplateID > 0 ? templates.GetTaskTemplateOrder(lastTaskTemplateID) : 0;
        // Walks from the last template back to the first, so both lists are filled last step
        // first. Example: with steps 1 to 5 and tasks for 1 and 3, where 3 is the latest, steps 5
        // and 4 are future, 2 is skipped, and 3 and 1 appear only as real tasks.
        for (qint64 id = templates.GetLastTaskTemplateID(projectTemplateID); id > 0;
             id = templates.GetDowngradedTaskTemplateID(id)) {
            // Without a template task, all steps are future. The order alone decides here: after a
            // jump back to step 2, a step 4 that already has a task is listed as future as well as
            // by that task.
            if (lastTaskTemplateID == 0 || templates.GetTaskTemplateOrder(id) > lastOrder)
                future << id;
            else if (instanceTemplates.GetIndexByKey(id, false) < 0)
                skipped << id;
        }
        if (aborted())
            return;
    }
    // One record serves as the pattern for all steps. It is joined with the project's fields once,
    // then refilled for each template, and a copy goes into the table.
    std::unique_ptr<TDBC_Record> stepRow = FDBC_Factory->GetDBC<TDBC_Tasks>()->CreateDatabaseRecord();
    auto &step = static_cast<TDBC_TaskRecord &>(*stepRow);
    step.JoinFields(project);
    const auto addSteps = [&](const QList<qint64> &ATemplates, TWF_TaskTense ATense) {
        for (qint64 templateID : ATemplates) {
            // The stored row may be null, in which case the template supplies owner and
            // instructions. The step's id is minus the template's, for example -7 for template 7,
            // so it cannot collide with the positive id of a real task.
            step.SetNonPresentValues(ATense, templateID, project.GetProjectID(), projectTemplateID,
                project.GetProjectOwnerID(), project.GetProjectCustomerID(), project.GetProjectOfficeID(),
                stored.FindRecordForTaskTemplateID(templateID));
            AddRecord(step.GetCopy().release(), true);
        }
    };
    addSteps(future, ttFuture);
    real.Iterate([&](TDBC_TaskRecord *ARecord, bool &) {
        // The local table keeps its own records and ends with this method, so the result receives
        // copies, each joined with the project's fields.
        std::unique_ptr<TSQL_Record> copy = ARecord->GetCopy();
        copy->JoinFields(project);
        AddRecord(copy.release(), true);
    });
    addSteps(skipped, ttSkipped);
}

} // namespace bcv
