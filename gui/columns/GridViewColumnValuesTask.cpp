// Task columns: computed statuses, names, templates, instructions and dates of TT_TASKS rows.
#include "datacache/ClassWF_TaskOwner.h"
#include "datacache/DBC_Factory.h"
#include "foundation/text/TextRoutines.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/columns/GridViewColumnValueRoutines.h"
#include "records/offices/ClassDBC_Offices.h"
#include "records/workflow/ClassDBC_ProjectTemplateRecord.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "records/workflow/ClassWF_TaskTense.h"
#include "security/ClassDBC_Users.h"
#include "sql/driver/ValueTexts.h"

namespace bcv {

namespace {

using namespace ColumnValues;
using TRow = IGridViewColumnRow;

// Decides where CreatorID looks for the creator, and also gates the two UTC stamps at the end of
// the table. Changing it affects both uses.
constexpr int kCreatorVersion = 196;
// The status given to unsaved tasks. TaskStatusIconForProject also folds the active and inactive
// statuses into it.
constexpr qint32 kNewTask = 2;
constexpr qint32 kActiveTask = 3;
constexpr qint32 kInactiveTask = 4;

// Reads the row's tense, which the two status functions test before anything else. The value is
// fetched as a 64-bit id and narrowed to 32 bits for the conversion.
TWF_TaskTense Tense(const TRow &ARow)
{
    return IntToTaskTense(static_cast<qint32>(Id(ARow, QStringLiteral("TaskTense"))));
}

/// The status of a task-list row: future and skipped rows and unsaved tasks answer without the cache.
TGridViewTaskStatus TaskStatus(const TRow &ARow)
{
    // Starts from the type's default values. Each early return fills in just what it knows, so the
    // icon mask and problem fields of such a row keep their defaults.
    TGridViewTaskStatus status;
    // There is no default label, so a compiler with switch warnings on can point here when a tense
    // is added. Present rows leave the switch and continue with the id test.
    switch (Tense(ARow)) {
    case ttFuture:
        status.ProjectTaskStatus = 0;
        status.ProjectTaskStatusDescription = QStringLiteral("FUTURE TASK");
        return status;
    case ttSkipped:
        status.ProjectTaskStatus = 1;
        status.ProjectTaskStatusDescription = QStringLiteral("SKIPPED TASK");
        return status;
    case ttPresent:
        break;
    }
    const qint64 taskID = Id(ARow, QStringLiteral("TASK_ID"));
    // An unsaved task has no id to look up. It gets the new status but keeps the default
    // description.
    if (taskID == 0) {
        status.ProjectTaskStatus = kNewTask;
        return status;
    }
    // Two things can be absent: the status source in the context, and an entry for this task.
    // Either way control falls through to the default status below, and the grid still gets a
    // value.
    if (IGridViewWorkflowStatuses *statuses = GridViewColumnValueContext().WorkflowStatuses)
        if (std::optional<TGridViewTaskStatus> found = statuses->FindTaskStatus(taskID))
            return *found;
    return status;
}

/// The status record of a stored task for the problem columns; none for future and skipped rows.
std::optional<TGridViewTaskStatus> TaskProblemStatus(const TRow &ARow)
{
    // Stricter than TaskStatus, which makes up a status for future and skipped rows. Here they
    // give nullopt, so the problem columns can fall back to their own empty values.
    if (Tense(ARow) != ttPresent)
        return std::nullopt;
    const qint64 taskID = Id(ARow, QStringLiteral("TASK_ID"));
    IGridViewWorkflowStatuses *statuses = GridViewColumnValueContext().WorkflowStatuses;
    // The pointer is tested before the call below because the context may have no status source.
    if (taskID == 0 || !statuses)
        return std::nullopt;
    return statuses->FindTaskStatus(taskID);
}

// Gives a reference rather than a pointer, so the factory must be able to supply the users cache
// when a row is evaluated.
TDBC_Users &Users()
{
    return *Factory().GetDBC<TDBC_Users>();
}
// Same precondition as Users, for the task template cache.
TDBC_TaskTemplates &TaskTemplates()
{
    return *Factory().GetDBC<TDBC_TaskTemplates>();
}

// Takes a plain C string so that table entries can pass a literal field name. A user that cannot
// be resolved gives an empty name.
QString UserName(const TRow &ARow, const char *AField)
{
    return Users().GetNameOrEmptyByID(Id(ARow, QString::fromLatin1(AField)));
}

// Before schema 196 the manager stands in for the creator: version 195 reads TASK_MANAGER, 196
// reads TASK_CREATOR. On the older schema TaskCreatorName and TaskManagerName therefore show the
// same name.
qint64 CreatorID(const TRow &ARow)
{
    return Id(
        ARow, TablesVersionDB() < kCreatorVersion ? QStringLiteral("TASK_MANAGER") : QStringLiteral("TASK_CREATOR"));
}

// Builds the combined name from both template caches. The parameters run task then project, while
// the builder below takes the project name first. Both ids are qint64, so a swapped call would
// compile and look up the wrong templates.
QString ProjectTaskTemplate(qint64 ATaskTemplateID, qint64 AProjectTemplateID)
{
    // Both halves are required; with one id missing the result is empty, not half a name.
    if (AProjectTemplateID == 0 || ATaskTemplateID == 0)
        return QString();
    return TDBC_ProjectTemplateRecord::BuildProjectTemplateTaskTemplateName(
        Factory().GetDBC<TDBC_ProjectTemplates>()->GetProjectTemplateName(AProjectTemplateID),
        TaskTemplates().GetTaskTemplateName(ATaskTemplateID));
}

// The first field named comes first in the text. ProjectTaskInstructions and
// TaskProjectInstructions use the same two fields in opposite order.
QString JoinedInstructions(const TRow &ARow, const char *AFirst, const char *ASecond)
{
    return JoinWithSeparator(CompactText(ARow, QString::fromLatin1(AFirst)),
        CompactText(ARow, QString::fromLatin1(ASecond)), QStringLiteral(" | "));
}

/// The date columns. A stamp of 0 gives the empty text, except the creation's days-ago, which calls a
/// task never stored "Future".
Variant TaskStampText(const TRow &ARow, const char *AField, TStampZone AZone, TStampForm AForm, bool AFutureAllowed)
{
    const double stamp = Float(ARow, QString::fromLatin1(AField));
    // All three conditions matter. TaskCreatedDaysAgo is the one table entry with both DaysAgo and
    // the future flag, so a zero stamp in TaskUpdatedDaysAgo goes on to StampText instead.
    if (stamp == 0 && AForm == TStampForm::DaysAgo && AFutureAllowed)
        return QStringLiteral("Future");
    return StampText(stamp, AZone, AForm, AFutureAllowed);
}

// Fixes all the settings at compile time, so each combination is a plain function that can sit in
// the table.
template<const char *AField, TStampZone AZone, TStampForm AForm, bool AFutureAllowed> Variant Stamp(const TRow &ARow)
{
    return TaskStampText(ARow, AField, AZone, AForm, AFutureAllowed);
}

// The created and updated fields are paired with the server zone in the table, and the completed
// field with UTC. A wrong pairing would compile and shift the shown time.
constexpr char kCreated[] = "TASK_CREATED";
constexpr char kUpdated[] = "TASK_UPDATED";
constexpr char kCompleted[] = "TASK_COMPLETED_TIMESTAMP_UTC";

// Several entries call TaskStatus or TaskProblemStatus separately, so each of those columns
// repeats the lookup for the row. Nothing is kept between columns.
const TGridViewColumnValueRoutine kRoutines[] = {
    {"TaskStatusIcon", [](const TRow &r) -> Variant { return TaskStatus(r).ProjectTaskStatus; }, {}},
    {"TaskStatusIconForProject",
        [](const TRow &r) -> Variant {
            // Statuses 3 and 4 become 2 and the others pass through, so a future task stays 0 and
            // a skipped one stays 1. In this column active and inactive tasks share the icon of a
            // new task.
            const qint32 status = TaskStatus(r).ProjectTaskStatus;
            return status == kActiveTask || status == kInactiveTask ? kNewTask : status;
        },
        {}},
    {"TaskStatus", [](const TRow &r) -> Variant { return TaskStatus(r).ProjectTaskStatusDescription; }, {}},
    {"TaskAlert", [](const TRow &r) -> Variant { return TaskStatus(r).IconMask; }, {}},
    {"TaskProblems", [](const TRow &r) -> Variant { return TaskStatus(r).TaskProblems; }, {}},
    {"TaskTemplateName",
        [](const TRow &r) -> Variant {
            // A task without a template has type id 0 and gives an empty name, with no lookup.
            const qint64 id = Id(r, QStringLiteral("TASK_TYPE_ID"));
            return id == 0 ? QString() : TaskTemplates().GetTaskTemplateName(id);
        },
        {}},
    {"TASK_CREATOR", [](const TRow &r) -> Variant { return CreatorID(r); }, {}},
    {"TaskOwnerName",
        [](const TRow &r) -> Variant {
            // The owner is a pair: TaskOwnerType says how the id in TASK_OWNER is to be read. Both
            // must be set before the name is requested.
            TWF_TaskOwner owner;
            owner.OwnerType = TWF_TaskOwnerTypeHelper::FromInt(Integer(r, QStringLiteral("TaskOwnerType")));
            owner.ValueID = Id(r, QStringLiteral("TASK_OWNER"));
            return Users().GetTaskOwnerName(owner);
        },
        {}},
    {"TaskCloserName", [](const TRow &r) -> Variant { return UserName(r, "TASK_CLOSER"); }, {}},
    {"TaskManagerName", [](const TRow &r) -> Variant { return UserName(r, "TASK_MANAGER"); }, {}},
    {"TaskCreatorName", [](const TRow &r) -> Variant { return Users().GetNameOrEmptyByID(CreatorID(r)); }, {}},
    {"TaskOfficeName",
        [](const TRow &r) -> Variant {
            return Factory().GetDBC<TDBC_Offices>()->GetOfficeNameOrEmpty(
                Id(r, QStringLiteral("TASK_SERVICED_BY_OFFICE_ID")));
        },
        {}},
    {"TaskDeadline",
        [](const TRow &r) -> Variant { return DateToYmdText(true, Float(r, QStringLiteral("TASK_DUEBY"))); }, {}},
    {"TaskInfo", [](const TRow &r) -> Variant { return CompactText(r, QStringLiteral("TASK_INFO")); }, {}},
    {"TaskCreatedDaysAgo", Stamp<kCreated, TStampZone::Server, TStampForm::DaysAgo, true>, {}},
    {"TaskCreatedDate", Stamp<kCreated, TStampZone::Server, TStampForm::Date, false>, {}},
    {"TaskCreatedTimestamp", Stamp<kCreated, TStampZone::Server, TStampForm::Timestamp, false>, {}},
    {"TaskUpdatedDaysAgo", Stamp<kUpdated, TStampZone::Server, TStampForm::DaysAgo, false>, {}},
    {"TaskUpdatedDate", Stamp<kUpdated, TStampZone::Server, TStampForm::Date, false>, {}},
    {"TaskUpdatedTimestamp", Stamp<kUpdated, TStampZone::Server, TStampForm::Timestamp, false>, {}},
    {"TaskCompletedDaysAgo", Stamp<kCompleted, TStampZone::Utc, TStampForm::DaysAgo, false>, {}},
    {"TaskCompletedDate", Stamp<kCompleted, TStampZone::Utc, TStampForm::Date, false>, {}},
    {"TaskCompletedTimestamp", Stamp<kCompleted, TStampZone::Utc, TStampForm::Timestamp, false>, {}},
    {"TaskProblemPendingSolutions",
        [](const TRow &r) -> Variant {
            // A row without a problem status gives an empty text here, while the two count columns
            // give zero.
            const auto status = TaskProblemStatus(r);
            return status ? status->PendingProblemSolutions : QString();
        },
        {}},
    {"TaskProblemSolvedCount",
        [](const TRow &r) -> Variant {
            const auto status = TaskProblemStatus(r);
            // Both arms must be Variants for the conditional to compile. The fallback is a byte
            // zero, so a row without a status shows 0 and not a blank.
            return status ? Variant(status->ProblemSolvedCount) : Variant::FromInteger(varByte, 0);
        },
        {}},
    {"TaskProblemPendingCount",
        [](const TRow &r) -> Variant {
            const auto status = TaskProblemStatus(r);
            return status ? Variant(status->ProblemPendingCount) : Variant::FromInteger(varByte, 0);
        },
        {}},
    {"ProjectTaskTemplate",
        [](const TRow &r) -> Variant {
            // The task template id goes first, as the helper's parameters require.
            return ProjectTaskTemplate(Id(r, QStringLiteral("TASK_TYPE_ID")), Id(r, QStringLiteral("TICKET_TYPE_ID")));
        },
        {}},
    {"ProjectTemplateOrderTaskTemplate",
        [](const TRow &r) -> Variant {
            const qint64 id = Id(r, QStringLiteral("TASK_TYPE_ID"));
            // Rejects negative ids as well as 0, a wider test than the comparison with 0 in
            // TaskTemplateName.
            if (id <= 0)
                return QString();
            // Needs just the task template id; the factory is handed over so that the builder can
            // do its own lookups.
            return TDBC_ProjectTemplateRecord::BuildProjectTemplateTaskOrderTaskTemplateName(&Factory(), id);
        },
        {}},
    {"TaskDescription",
        [](const TRow &r) -> Variant {
            const qint64 taskTemplateID = Id(r, QStringLiteral("TASK_TYPE_ID"));
            const qint64 projectTemplateID = Id(r, QStringLiteral("TICKET_TYPE_ID"));
            // Template names are used when both ids are set; otherwise the task's own text is
            // shown. Task template 12 with project template 5 gives the combined name, and 12 with
            // 0 gives TASK_INFO. Without this test the second case would be empty, as the helper
            // returns no text for a missing id.
            if (taskTemplateID != 0 && projectTemplateID != 0)
                return ProjectTaskTemplate(taskTemplateID, projectTemplateID);
            return CompactText(r, QStringLiteral("TASK_INFO"));
        },
        {}},
    {"ProjectTaskOwner",
        [](const TRow &r) -> Variant {
            const QString taskOwner = UserName(r, "TASK_OWNER");
            const QString projectOwner = UserName(r, "TICKET_OWNER");
            // Compares names, not ids, so two users with the same name are shown once, and two
            // unresolved owners give an empty text. When the names differ, the project's owner
            // comes first.
            return taskOwner == projectOwner ? taskOwner
                                             : JoinWithSeparator(projectOwner, taskOwner, QStringLiteral(" | "));
        },
        {}},
    {"ProjectTaskInstructions",
        [](const TRow &r) -> Variant { return JoinedInstructions(r, "TICKET_INFO", "TASK_INFO"); }, {}},
    {"TaskProjectInstructions",
        [](const TRow &r) -> Variant { return JoinedInstructions(r, "TASK_INFO", "TICKET_INFO"); }, {}},
    {"ProjectTaskOrder",
        [](const TRow &r) -> Variant {
            return TaskTemplates().GetTaskTemplateOrder(Id(r, QStringLiteral("TASK_TYPE_ID")));
        },
        {}},
    {"TASK_CREATED_TIMESTAMP_UTC",
        [](const TRow &r) -> Variant {
            // Uses the creator's version because these UTC stamps are gated at the same schema
            // version, 196. The older TASK_CREATED field feeds the ungated date columns above.
            return GatedUtcDateText(r, QStringLiteral("TASK_CREATED_TIMESTAMP_UTC"), kCreatorVersion);
        },
        {}},
    {"TASK_UPDATED_TIMESTAMP_UTC",
        [](const TRow &r) -> Variant {
            return GatedUtcDateText(r, QStringLiteral("TASK_UPDATED_TIMESTAMP_UTC"), kCreatorVersion);
        },
        {}},
};

} // namespace

// Exposes the table to other translation units, which cannot name kRoutines because it lies in the
// unnamed namespace.
std::span<const TGridViewColumnValueRoutine> TaskColumnValueRoutines()
{
    return kRoutines;
}

} // namespace bcv
