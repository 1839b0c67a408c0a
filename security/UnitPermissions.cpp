/*
 * Answers permission questions, and gives the reason for each answer, from ordered tables of
 * steps. The rules are built once during static initialization from shared steps and ladders, so a
 * piece must be defined above the rules that use it. Each public pair made by the macro packs its
 * parameters into TRuleArgs and hands them with a rule to Decide, which joins them with the
 * session's facts in a TRuleFacts and walks the steps until one holds. Order therefore carries
 * meaning: an earlier step overrides later ones and may guard what they look up. The session must
 * have installed its permission facts before the first question, or an exception is raised.
 */
#include "security/UnitPermissions.h"

#include "datacache/UserRoleMask.h"
#include "foundation/core/Exception.h"
#include "security/PermissionFacts.h"

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace bcv {

namespace {

constexpr qint32 kRoleAdministrator = urAdministrator;
// Two bits in one mask: HasRole tests for a non-zero intersection, so either role alone is enough
// and both together are not required.
constexpr qint32 kRoleManagerOrAdministrator = urManager | urAdministrator;
constexpr qint32 kRoleOutsourcer = urOutsourcer;
constexpr qint32 kRoleBilling = urBilling;
constexpr qint32 kRoleWorkTime = urWorkTime;

/// The caller's arguments of one rule; each rule pair at the end of this file fills those it takes.
struct TRuleArgs {
    // The order of these fields is binding, because the designated initializers at the end of the
    // file must name them in declaration order; a new field has to fit that order in each rule
    // that fills it. A field that a rule pair does not fill keeps its default, and conditions
    // cannot tell that from a real value: a rule that uses FutureProject without being given
    // ProjectID would refuse each call, since 0 means a future project.
    bool TaskClosed = false;
    bool WorkInProgress = false;
    bool ProblemSolved = false;
    bool ProjectClosed = false;
    bool ProjectDeleted = false;
    bool ProjectCompleted = false;
    bool LastWorkflowTaskClosed = false;
    bool AllOpenTasksDisplayed = false;
    // Counts and types are compared with zero by the conditions, so a negative value behaves like
    // none.
    qint32 PendingProblems = 0;
    qint32 RecurrenceType = 0;
    // One field serves several kinds of item, so IsOwner means whatever the rule pair put here:
    // for the future-task rules it is the owner of the project, not of a task.
    qint64 OwnerID = 0; ///< of the task, problem, project or note the rule is about
    qint64 ManagerID = 0; ///< of the task
    // Not the session's user: that one is TRuleFacts::CurrentUserID, and UserIsCurrent compares
    // the two.
    qint64 UserID = 0; ///< the user acted upon
    qint64 TaskTemplateID = 0;
    qint64 ProjectTemplateID = 0;
    qint64 ProjectID = 0;
    qint64 ProjectOfficeID = 0;
    qint64 PreviousProjectID = 0;
    qint64 LastWorkflowTaskID = 0;
    qint64 TaskTemplateToOpen = 0;
};

/// The arguments with the session's facts, read once per call; users are looked up at most once each.
class TRuleFacts
{
public:
    // Keeps a reference to the arguments, so they must outlive this object. A temporary is enough
    // only when both are used within one full expression, as in HasWorkTimePrivileges.
    explicit TRuleFacts(const TRuleArgs &AArgs) : A(AArgs), FSession(GetPermissionFacts())
    {
        // Raising here, rather than refusing, keeps a question asked too early from looking like a
        // real denial. It also lets the other members use FSession without a null test.
        if (!FSession)
            throw Exception(
                QStringLiteral("The permission rules were asked before the session installed its permission facts"));
        // Copied up front so that all steps of one evaluation judge the same user, roles and
        // schema version.
        CurrentUserID = FSession->GetCurrentUserID();
        Roles = FSession->GetCurrentUserRoles();
        TablesVersion = FSession->GetTablesVersionDB();
    }

    const IPermissionFacts &Session() const { return *FSession; }
    // True when at least one bit of the mask is set, so a combined mask asks for any of its roles.
    bool HasRole(qint32 ARole) const { return (Roles & ARole) != 0; }
    // Looks a user up on first need and remembers the result, including an empty one, so an
    // unknown ID is not asked for again either. It returns a copy because a later lookup may make
    // the vector grow and move its elements, which would leave a reference dangling.
    std::optional<TPermissionUserFacts> User(qint64 AUserID) const
    {
        // A linear search is enough: a rule asks about very few users, such as the owner, the
        // current user or the user acted upon.
        for (const auto &[id, user] : FUsers)
            if (id == AUserID)
                return user;
        return FUsers.emplace_back(AUserID, FSession->FindUser(AUserID)).second;
    }

    // A reference to the caller's arguments, not a copy; see the constructor for the lifetime this
    // demands.
    const TRuleArgs &A;
    qint64 CurrentUserID = 0;
    qint32 Roles = 0;
    int TablesVersion = 0;

private:
    // Shared ownership keeps the facts alive until the evaluation ends, even if the session drops
    // its own pointer meanwhile.
    std::shared_ptr<const IPermissionFacts> FSession;
    // Mutable because the conditions receive a const TRuleFacts and still fill this list through
    // User. There is no lock, so one TRuleFacts must stay with one thread; Decide makes a new one
    // for each call.
    mutable std::vector<std::pair<qint64, std::optional<TPermissionUserFacts>>> FUsers;
};

using TCondition = bool (*)(const TRuleFacts &f);
/// The value that follows a step's text.
using TValueText = QString (*)(const TRuleFacts &f);

/// One step of a rule: when its condition holds, it decides the answer and the reason.
struct TStep {
    // A plain function pointer without captures, so whatever a condition needs must come through
    // TRuleFacts.
    TCondition When;
    bool Allowed;
    // When Value is set, its result is appended directly, so such a text must end with its own
    // separator, as in "User ID not found: ".
    QString Text;
    // Null means that the text stands alone. It is called only after When has held, so it may rely
    // on what the condition established.
    TValueText Value = nullptr;
};
/// The steps of a rule, tried in order; every rule ends with a step that always holds.
using TRule = std::vector<TStep>;

// Strings the parts together in the order given, which becomes their order of precedence. A part
// that ends with an Always step has to come last, since nothing after it could be reached. Loose
// steps are passed as a braced list, which forms a small TRule of its own.
TRule Join(std::initializer_list<TRule> AParts)
{
    TRule rule;
    for (const TRule &part : AParts)
        rule.insert(rule.end(), part.begin(), part.end());
    return rule;
}

// ---- Conditions

bool Always(const TRuleFacts &)
{
    return true;
}
// The bound is exclusive: with 64, a database at version 63 is below and one at 64 is not. It is a
// template so that each version yields a plain function that fits TCondition.
template<int TVersion> bool VersionBelow(const TRuleFacts &f)
{
    return f.TablesVersion < TVersion;
}
bool Administrator(const TRuleFacts &f)
{
    return f.HasRole(kRoleAdministrator);
}
bool NotAdministrator(const TRuleFacts &f)
{
    return !f.HasRole(kRoleAdministrator);
}
// Holds for a manager, for an administrator and for a user who is both.
bool ManagerOrAdministrator(const TRuleFacts &f)
{
    return f.HasRole(kRoleManagerOrAdministrator);
}
// Holds only when both bits are missing.
bool NotManagerOrAdministrator(const TRuleFacts &f)
{
    return !f.HasRole(kRoleManagerOrAdministrator);
}
bool Outsourcer(const TRuleFacts &f)
{
    return f.HasRole(kRoleOutsourcer);
}
bool NotOutsourcer(const TRuleFacts &f)
{
    return !f.HasRole(kRoleOutsourcer);
}
bool Billing(const TRuleFacts &f)
{
    return f.HasRole(kRoleBilling);
}
// The role that grants work time depends on the schema: below version 179 the billing bit stands
// for it, from 179 on it has a bit of its own. A user with billing alone thus has this right at
// version 178 but not at 179.
bool WorkTimeRight(const TRuleFacts &f)
{
    return f.HasRole(f.TablesVersion < 179 ? kRoleBilling : kRoleWorkTime);
}
bool NoWorkTimeRight(const TRuleFacts &f)
{
    return !WorkTimeRight(f);
}
// Below version 179 both halves test the billing bit. From 179 on either of the two bits is
// enough, so billing users keep their access after the work-time role gets its own bit.
bool BillingOrWorkTimeRight(const TRuleFacts &f)
{
    return Billing(f) || WorkTimeRight(f);
}

// Compares bare IDs and needs no user lookup, so it also works for an owner the cache does not
// hold.
bool IsOwner(const TRuleFacts &f)
{
    return f.A.OwnerID == f.CurrentUserID;
}
bool IsNotOwner(const TRuleFacts &f)
{
    return !IsOwner(f);
}
bool IsManager(const TRuleFacts &f)
{
    return f.A.ManagerID == f.CurrentUserID;
}
// True when the lookup gives nothing. It does not tell an ID of 0 from an ID that is merely
// unknown.
bool OwnerNotCached(const TRuleFacts &f)
{
    return !f.User(f.A.OwnerID);
}
// False for an owner who is not found, so a rule that must treat that case differently needs
// OwnerNotCached as a step before this one.
bool OwnerPublic(const TRuleFacts &f)
{
    const auto owner = f.User(f.A.OwnerID);
    return owner && owner->IsPublic;
}
bool CurrentUserNotCached(const TRuleFacts &f)
{
    return !f.User(f.CurrentUserID);
}
// An unknown user counts as not disabled here; CompletionCheck therefore puts CurrentUserNotCached
// first.
bool CurrentUserCompletionDisabled(const TRuleFacts &f)
{
    const auto user = f.User(f.CurrentUserID);
    return user && user->IsDisableProjectsTasksCompletion;
}
bool UserIsCurrent(const TRuleFacts &f)
{
    return f.A.UserID == f.CurrentUserID;
}
bool UserNotCached(const TRuleFacts &f)
{
    return !f.User(f.A.UserID);
}
// False for a user who is not found, which is why kHideAndDisableUser tests UserNotCached first.
bool UserDeleted(const TRuleFacts &f)
{
    const auto user = f.User(f.A.UserID);
    return user && user->IsDeleted;
}
bool NoUserSelected(const TRuleFacts &f)
{
    return f.A.UserID == 0;
}
bool NotAllOpenTasksDisplayed(const TRuleFacts &f)
{
    return !f.A.AllOpenTasksDisplayed;
}

bool TaskClosed(const TRuleFacts &f)
{
    return f.A.TaskClosed;
}
bool TaskOpen(const TRuleFacts &f)
{
    return !f.A.TaskClosed;
}
bool WorkInProgress(const TRuleFacts &f)
{
    return f.A.WorkInProgress;
}
bool NoWorkInProgress(const TRuleFacts &f)
{
    return !f.A.WorkInProgress;
}
bool HasPendingProblems(const TRuleFacts &f)
{
    return f.A.PendingProblems > 0;
}
// A task without a template is a custom one; the template lookups below are meaningful only for a
// non-zero ID.
bool CustomTask(const TRuleFacts &f)
{
    return f.A.TaskTemplateID == 0;
}
// Needs both a template and a project. A custom task inside a project and a template task outside
// any project are not workflow tasks in this sense.
bool WorkflowTask(const TRuleFacts &f)
{
    return f.A.TaskTemplateID != 0 && f.A.ProjectID != 0;
}
// The session is asked only for a non-zero template, and the role is tested last. The condition
// therefore never holds for a custom task or for a manager or administrator, and a rule may place
// it ahead of its role steps without refusing them.
bool TaskNeedsManagerToClose(const TRuleFacts &f)
{
    return f.A.TaskTemplateID != 0 && f.Session().GetTaskTemplateRequireManagerToClose(f.A.TaskTemplateID)
        && !ManagerOrAdministrator(f);
}
// Passes the template ID on without testing for zero, so it belongs after the CustomTask step, as
// in kFailTask.
bool WorkflowStopsOnFailure(const TRuleFacts &f)
{
    return !f.Session().CanContinueWorkflowOnFailure(f.A.TaskTemplateID);
}
bool ProjectHasOffice(const TRuleFacts &f)
{
    return f.A.ProjectOfficeID != 0;
}
bool ProblemSolved(const TRuleFacts &f)
{
    return f.A.ProblemSolved;
}

bool ProjectClosed(const TRuleFacts &f)
{
    return f.A.ProjectClosed;
}
bool ProjectDeleted(const TRuleFacts &f)
{
    return f.A.ProjectDeleted;
}
// A project ID of 0 stands for a project that does not exist yet.
bool FutureProject(const TRuleFacts &f)
{
    return f.A.ProjectID == 0;
}
bool NotRecurrent(const TRuleFacts &f)
{
    return f.A.RecurrenceType <= 0;
}
// The project counterpart of TaskNeedsManagerToClose: it holds only when there is a template, the
// template demands a manager and the user is neither manager nor administrator.
bool ProjectNeedsManagerToClose(const TRuleFacts &f)
{
    return f.A.ProjectTemplateID != 0 && f.Session().GetProjectTemplateRequireManagerToClose(f.A.ProjectTemplateID)
        && !ManagerOrAdministrator(f);
}
// The closed flag counts only when there is a last workflow task. With ID 0 the condition is false
// whatever the flag says; with ID 15 and the flag false it holds.
bool OpenWorkflowTask(const TRuleFacts &f)
{
    return f.A.LastWorkflowTaskID > 0 && !f.A.LastWorkflowTaskClosed;
}
bool NoTaskToOpen(const TRuleFacts &f)
{
    return f.A.TaskTemplateToOpen == 0;
}
bool NoPreviousProject(const TRuleFacts &f)
{
    return f.A.PreviousProjectID <= 0;
}

// ---- Values that follow a text

QString OwnerIDText(const TRuleFacts &f)
{
    return QString::number(f.A.OwnerID);
}
QString OwnerName(const TRuleFacts &f)
{
    return f.User(f.A.OwnerID)->Name; // asked only after OwnerPublic found the owner
}
QString CurrentUserIDText(const TRuleFacts &f)
{
    return QString::number(f.CurrentUserID);
}
QString UserIDText(const TRuleFacts &f)
{
    return QString::number(f.A.UserID);
}
// Asks the session directly instead of going through User, so the name does not depend on what
// FindUser returned.
QString UserNameByID(const TRuleFacts &f)
{
    return f.Session().GetUserNameByID(f.A.UserID);
}

// ---- Shared steps and ladders

const QString kUserIdNotFound = QStringLiteral("User ID not found: ");
// The constants here are copied into the rules while those are being constructed. Definitions
// within one file are initialized from top to bottom, so these must stay above their first use.
const QString kManagerOrAdministratorText = QStringLiteral("You have manager and/or administrator privileges");
// Ends with a space because OwnerName supplies the rest of the sentence.
const QString kCompletePublicOwner = QStringLiteral("Any user is allowed to complete projects and tasks owned by ");
const QString kCompletionDisabled = QStringLiteral("You are not allowed to complete projects and tasks");

// Builds the refusal for a schema that is too old, with condition and text drawn from the same
// number. VersionStep<64> on a database at version 63 refuses with "The database version is lower
// than 64"; at version 64 it does not hold and the next step is tried.
template<int TVersion> TStep VersionStep()
{
    return {VersionBelow<TVersion>, false, QStringLiteral("The database version is lower than %1").arg(TVersion)};
}

// Shared steps are objects, not functions, because neither their outcome nor their text varies
// between the rules that copy them.
const TStep kTaskClosedStep {TaskClosed, false, QStringLiteral("The task is closed")};
const TStep kFutureProjectStep {FutureProject, false, QStringLiteral("This is a future project")};

// A closing ladder that leaves the owner out: someone who owns the task but neither manages it nor
// has the role is refused. It ends with Always, so it must be the last part of a Join.
TRule TaskManagerLadder()
{
    return {
        {ManagerOrAdministrator, true, kManagerOrAdministratorText},
        {IsManager, true, QStringLiteral("You are the manager of this task")},
        {Always, false, QStringLiteral("You are not the manager of this task")},
    };
}

// The wider closing ladder, which also admits the owner. The role comes first, so an administrator
// who owns the task is given the role as the reason.
TRule TaskOwnerRights()
{
    return {
        {ManagerOrAdministrator, true, kManagerOrAdministratorText},
        {IsManager, true, QStringLiteral("You are the manager of this task")},
        {IsOwner, true, QStringLiteral("You are the owner of this task")},
        {Always, false, QStringLiteral("You are not the owner or manager of this task")},
    };
}

/// An owner the cache does not hold, and a public owner, let anyone on.
TRule OwnerExemptions(const QString &APublicOwnerText)
{
    // The order protects OwnerName, which dereferences the lookup: an unknown owner has already
    // been decided by the first step. That step allows the action, and its reason reads, for owner
    // 42, "User ID not found: 42". For a known owner who is not public neither step holds, and
    // evaluation goes on to the ladder that follows, so this part cannot stand as a rule alone.
    return {
        {OwnerNotCached, true, kUserIdNotFound, OwnerIDText},
        {OwnerPublic, true, APublicOwnerText, OwnerName},
    };
}

// Exemptions have to come before the rights, because the rights end with a step that always
// refuses.
TRule TaskOwnerLadder(const QString &APublicOwnerText)
{
    return Join({OwnerExemptions(APublicOwnerText), TaskOwnerRights()});
}

// Differs from SimpleProjectLadder only in the wording of the refusal; who is allowed is the same
// in both.
TRule ProjectOwnerRights()
{
    return {
        {ManagerOrAdministrator, true, kManagerOrAdministratorText},
        {IsOwner, true, QStringLiteral("You are the owner of this project")},
        {Always, false, QStringLiteral("You are not the owner or manager of this project")},
    };
}

// Lets anyone through for an unknown or public owner and otherwise falls back on role and
// ownership.
TRule ProjectOwnerLadder(const QString &APublicOwnerText)
{
    return Join({OwnerExemptions(APublicOwnerText), ProjectOwnerRights()});
}

// Contains no owner exemptions, so a public owner does not open these rules to other users.
TRule SimpleProjectLadder()
{
    return {
        {ManagerOrAdministrator, true, kManagerOrAdministratorText},
        {IsOwner, true, QStringLiteral("You are the owner of this project")},
        {Always, false, QStringLiteral("You are not the owner of this project")},
    };
}

// Only refuses and never allows, so other parts must follow it. The rules place it before their
// role and owner steps, which means that a user whose completion right is disabled is refused even
// as an administrator or as the owner. An unknown current user is refused too, the opposite of how
// an unknown owner is treated.
TRule CompletionCheck(const QString &ACompletionText)
{
    return {
        {CurrentUserNotCached, false, kUserIdNotFound, CurrentUserIDText},
        {CurrentUserCompletionDisabled, false, ACompletionText},
    };
}

/// Deleted (in the rule's words), future, closed.
TRule ProjectStateSteps(const QString &ADeletedText)
{
    // The first match gives the reason, so a project that is both deleted and closed is reported
    // as deleted. A rule using these steps needs ProjectID filled in, or the future step would
    // always hold.
    return {
        {ProjectDeleted, false, ADeletedText},
        kFutureProjectStep,
        {ProjectClosed, false, QStringLiteral("The project is closed")},
    };
}

// One condition, two outcomes: the second step catches everyone whom the first did not allow.
TRule RoleRule(TCondition AWhen, const QString &AAllowedText, const QString &ARefusedText)
{
    return {{AWhen, true, AAllowedText}, {Always, false, ARefusedText}};
}

// ---- Task rules

const TRule kReassignTask = Join({
    {kTaskClosedStep},
    OwnerExemptions(QStringLiteral("Any user is allowed to reassign projects and tasks owned by ")),
    TaskManagerLadder(),
});

// Deadline and priority share this rule. The owner of the task has no say here unless also its
// manager or holding the role, and a closed task stops even administrators.
const TRule kChangeTaskDeadlineOrPriority = Join({{kTaskClosedStep}, TaskManagerLadder()});

// A task in a project that has an office is refused for everyone, managers included; only a task
// whose project has none gets as far as the ladder. The schema gate of 64 is the same as in
// CanChangeProjectOffice.
const TRule kChangeTaskOffice = Join({
    {
        VersionStep<64>(),
        kTaskClosedStep,
        {ProjectHasOffice, false,
            QStringLiteral("This task is part of the project that is already assigned to a office")},
    },
    TaskManagerLadder(),
});

// The check for a selected user comes first because the later texts append the name belonging to
// that ID. The display check precedes the role, so a manager too is refused while the list is
// incomplete.
const TRule kChangeUserTaskPriorities = {
    {NoUserSelected, false, QStringLiteral("You need to select a user for whose tasks you want to reprioritize")},
    {NotAllOpenTasksDisplayed, false, QStringLiteral("You need to display all open tasks for "), UserNameByID},
    {ManagerOrAdministrator, true, QStringLiteral("You can prioritize tasks for "), UserNameByID},
    {Always, false, QStringLiteral("You do not have manager or administrator privileges")},
};

// Used both for changing instructions and for raising a problem. Unlike reassignment it has no
// owner exemptions, so a public owner does not let other users in.
const TRule kChangeTaskInstructionsOrCreateProblem = Join({{kTaskClosedStep}, TaskOwnerRights()});

// The owner here is the problem's owner; the manager of the task is not among the arguments, so
// that manager passes only by role or by owning the problem.
const TRule kReassignProblem = {
    {ProblemSolved, false, QStringLiteral("The problem is solved")},
    {ManagerOrAdministrator, true, kManagerOrAdministratorText},
    {IsOwner, true, QStringLiteral("You are the owner of this problem")},
    {Always, false, QStringLiteral("You are not the owner or manager of this problem")},
};

const TStep kTaskNeedsManagerStep {TaskNeedsManagerToClose, false,
    QStringLiteral("This task requires manager and/or administrator privileges to complete")};
// Blocks everyone when reached, administrators included, since the rules place it before any step
// that allows.
const TStep kPendingProblemsStep {HasPendingProblems, false, QStringLiteral("This task has pending problems")};

// The refusals stand before the ladder so that ownership cannot get round them. Take a task with
// no pending problems whose template demands a manager, and its owner without the role:
// kTaskNeedsManagerStep refuses before IsOwner is tried. Likewise two pending problems refuse an
// administrator. Moving the owner exemptions up would let anybody complete a public owner's task
// past these checks.
const TRule kCompleteTask = Join({
    {kTaskClosedStep},
    CompletionCheck(kCompletionDisabled),
    {kTaskNeedsManagerStep, kPendingProblemsStep},
    TaskOwnerLadder(kCompletePublicOwner),
});

// Completing with two more refusals. The custom-task step must stay ahead of the workflow step,
// which asks the session about the template and has no test for ID 0.
const TRule kFailTask = Join({
    {kTaskClosedStep, {CustomTask, false, QStringLiteral("Custom tasks cannot be failed")}},
    CompletionCheck(kCompletionDisabled),
    {
        kTaskNeedsManagerStep,
        {WorkflowStopsOnFailure, false,
            QStringLiteral("This is the first task in the project workflow and it neither completes project nor "
                           "starts new task on failure")},
        kPendingProblemsStep,
    },
    TaskOwnerLadder(kCompletePublicOwner),
});

// Template tasks within a project are turned away by the second step, so the two project-state
// steps matter for custom tasks in a project. Completion rights are not consulted, hence a user
// barred from completing can still reopen.
const TRule kReopenTask = Join({
    {
        {TaskOpen, false, QStringLiteral("The task is already open")},
        {WorkflowTask, false, QStringLiteral("Cannot reopen tasks that are parts of project workflow")},
        {ProjectDeleted, false, QStringLiteral("The project this task belongs to is deleted")},
        {ProjectClosed, false, QStringLiteral("The project this task belongs to is closed")},
    },
    TaskOwnerLadder(QStringLiteral("Any user is allowed to reopen tasks owned by ")),
});

const QString kTaskOwnerCanWork = QStringLiteral("You are the task owner and can work on it");

// Roles play no part: a manager or administrator cannot begin work on somebody else's task. Every
// obstacle is listed as a refusal, so what remains at the end is allowed.
const TRule kBeginTaskWork = {
    kTaskClosedStep,
    {IsNotOwner, false, QStringLiteral("Only task owners are allowed to begin work on a task")},
    {WorkInProgress, false, QStringLiteral("You are working on the task now")},
    {Always, true, kTaskOwnerCanWork},
};

// Mirrors kBeginTaskWork with the progress test reversed, so for an open task and its owner
// exactly one of the two rules allows at any moment.
const TRule kEndTaskWork = {
    kTaskClosedStep,
    {IsNotOwner, false, QStringLiteral("Only task owners are allowed to end work on a task")},
    {NoWorkInProgress, false, QStringLiteral("You are not working on the task now")},
    {Always, true, kTaskOwnerCanWork},
};

// IsOwner refers to the owner of the containing project, which is what both rule pairs pass in.
// The project's state is tested first and stops owners and administrators alike.
const TRule kChangeFutureTask = {
    {ProjectDeleted, false, QStringLiteral("Project containing this task is deleted")},
    {ProjectClosed, false, QStringLiteral("Project containing this task is closed")},
    {IsOwner, true, QStringLiteral("You are the owner of project containing this task")},
    {ManagerOrAdministrator, true, kManagerOrAdministratorText},
    {Always, false, QStringLiteral("You are not the owner of this task")},
};

// ---- Project rules

const TRule kCompleteProject = Join({
    ProjectStateSteps(QStringLiteral("This project is deleted")),
    CompletionCheck(kCompletionDisabled),
    {{ProjectNeedsManagerToClose, false,
        QStringLiteral("This project requires administrator and/or manager privileges to complete")}},
    ProjectOwnerLadder(kCompletePublicOwner),
});

// Checks the same conditions in the same order as kCompleteProject, because jumping also leaves
// the current state of the project behind; only the wording differs.
const TRule kJumpToAnotherTask = Join({
    ProjectStateSteps(QStringLiteral("The project is deleted")),
    CompletionCheck(kCompletionDisabled),
    {{ProjectNeedsManagerToClose, false,
        QStringLiteral("This project requires administrator and/or manager privileges to jump to another task")}},
    ProjectOwnerLadder(kCompletePublicOwner),
});

// Leaves out CompletionCheck and the template's manager demand, so a user who may not complete
// projects can still reassign one.
const TRule kReassignProject = Join({
    ProjectStateSteps(QStringLiteral("The project is deleted")),
    ProjectOwnerLadder(QStringLiteral("Any user is allowed to reassign projects and tasks owned by ")),
});

// A public owner gives no right to delete: no owner exemptions here.
const TRule kDeleteProject = Join({
    {{ProjectDeleted, false, QStringLiteral("This project is already deleted")}, kFutureProjectStep},
    CompletionCheck(QStringLiteral("You are not allowed to delete projects and tasks")),
    {{ProjectNeedsManagerToClose, false,
        QStringLiteral("This project requires administrator and/or manager privileges to delete")}},
    ProjectOwnerRights(),
});

// The owner is named before the manager/administrator right.
TRule UpgradeOrDowngradeRule(const QString &ANoTaskToOpenText)
{
    // Upgrade and downgrade differ only in the text for a missing task. Both the finished last
    // workflow task and a task to open are required before anyone is allowed, whatever the role.
    // Naming the owner first changes only the reason: an administrator who owns the project reads
    // about ownership, and the answer is the same.
    return Join({
        ProjectStateSteps(QStringLiteral("This project is deleted")),
        {
            {OpenWorkflowTask, false, QStringLiteral("This project has currently an open workflow task")},
            {NoTaskToOpen, false, ANoTaskToOpenText},
        },
        OwnerExemptions(kCompletePublicOwner),
        {
            {IsOwner, true, QStringLiteral("You are the owner of this project")},
            {ManagerOrAdministrator, true, kManagerOrAdministratorText},
            {Always, false, QStringLiteral("You are not the owner or manager of this project")},
        },
    });
}

// The caller supplies the task template for the direction it asks about; the rule only tests that
// the ID is not 0.
const TRule kUpgradeProject = UpgradeOrDowngradeRule(QStringLiteral("This project has no task to open on upgrade"));
const TRule kDowngradeProject = UpgradeOrDowngradeRule(QStringLiteral("This project has no task to open on downgrade"));

// The closed state is neither passed in nor tested, so a closed project is not refused for that.
// Owner exemptions are absent as well: stopping takes the role or ownership.
const TRule kStopRecurrentProject = Join({
    {
        {NotRecurrent, false, QStringLiteral("The project is non-recurrent")},
        {ProjectDeleted, false, QStringLiteral("The project is deleted")},
    },
    CompletionCheck(QStringLiteral("You are not allowed to stop recurrent projects")),
    {{ProjectNeedsManagerToClose, false,
        QStringLiteral("This project requires administrator and/or manager privileges to stop recurring projects")}},
    ProjectOwnerRights(),
});

// Serves three questions: changing the deadline, changing the instructions and creating a custom
// task. A change here affects all of them.
const TRule kChangeProjectDetails
    = Join({ProjectStateSteps(QStringLiteral("The project is deleted")), SimpleProjectLadder()});

// These three steps are shared by the recurrence and copy rules below; kStopRecurrentProject has
// its own wording for similar conditions.
const TStep kNotRecurrentStep {NotRecurrent, false, QStringLiteral("This project is non-recurrent")};
const TStep kThisProjectDeletedStep {ProjectDeleted, false, QStringLiteral("This project is deleted")};
const TStep kThisProjectClosedStep {ProjectClosed, false, QStringLiteral("This project is closed")};

// Only the schema version varies. At version 148 the rule for 147 goes on to the ladder, while the
// one for 150 refuses. The closed state is not among the arguments of these questions, so it has
// no step here.
template<int TVersion> TRule RecurrenceSettingRule()
{
    return Join({
        {kNotRecurrentStep, kFutureProjectStep, VersionStep<TVersion>(), kThisProjectDeletedStep},
        SimpleProjectLadder(),
    });
}

const TRule kChangeProjectAutoDeadline = RecurrenceSettingRule<147>();
const TRule kChangeOwnersAndInstructionsInitializationRule = RecurrenceSettingRule<150>();

// Stricter than the recurrence settings: the project must also be open and have a predecessor. The
// predecessor is tested last of the refusals, so its text appears only when nothing else stands in
// the way.
const TRule kCopyOwnersAndInstructionsFromPreviousProject = Join({
    {
        kNotRecurrentStep,
        kFutureProjectStep,
        VersionStep<85>(),
        kThisProjectDeletedStep,
        kThisProjectClosedStep,
        {NoPreviousProject, false, QStringLiteral("Previous project doesn't exist")},
    },
    SimpleProjectLadder(),
});

// Copying from the template works for non-recurrent projects too, so there is no recurrence step,
// and an older schema (37 instead of 85) is enough.
const TRule kCopyOwnersAndInstructionsFromTemplate = Join({
    {VersionStep<37>(), kFutureProjectStep, kThisProjectDeletedStep, kThisProjectClosedStep},
    SimpleProjectLadder(),
});

// ---- Role rules

const QString kAdministratorText = QStringLiteral("You have administrator privileges");
const QString kNoAdministratorText = QStringLiteral("You don't have administrator privileges");
const QString kAllowedForPrivileges = QStringLiteral("Allowed for your privileges");
const QString kNotAllowedForPrivileges = QStringLiteral("Not allowed for your privileges");

// Shared by the questions about administrator privileges, managing users, and editing and deleting
// offices, which therefore give the same answers and reasons.
const TRule kAdministratorRule = RoleRule(Administrator, kAdministratorText, kNoAdministratorText);
// An administrator passes as well and is told "You have manager privileges", even without the
// manager bit.
const TRule kManagerRule = RoleRule(ManagerOrAdministrator, QStringLiteral("You have manager privileges"),
    QStringLiteral("You don't have manager privileges"));
// Defined by the absence of a bit: a user with no roles at all passes, and an outsourcer fails
// even when holding other roles.
const TRule kNonOutsourcerRule = RoleRule(NotOutsourcer, kAllowedForPrivileges, kNotAllowedForPrivileges);
const TRule kBillingRule = RoleRule(
    Billing, QStringLiteral("You have billing privileges"), QStringLiteral("You do not have billing privileges"));
// Tests the same billing bit as kBillingRule; only the texts differ.
const TRule kCreateGlAccountRule
    = RoleRule(Billing, kAllowedForPrivileges, QStringLiteral("You don't have accountant privileges"));
const TRule kBulkReassignUsersRule = RoleRule(ManagerOrAdministrator, kManagerOrAdministratorText,
    QStringLiteral("You don't have manager and/or administrator privileges"));

// ---- Import rules

const TRule kImportClientsFromExcel = {
    {NotManagerOrAdministrator, false, QStringLiteral("You don't have manager privileges")},
    VersionStep<57>(),
    {Always, true, QStringLiteral("You have manager privileges")},
};

// The role is checked before the schema, so a user without the right never learns of the version
// problem.
const TRule kImportClientsFromQuickBooks = {
    {NotManagerOrAdministrator, false, kNotAllowedForPrivileges},
    VersionStep<59>(),
    {Always, true, kAllowedForPrivileges},
};

// Open to everybody but outsourcers; no manager role is needed, unlike the client imports.
const TRule kImportDocuments = {
    {Outsourcer, false, kNotAllowedForPrivileges},
    VersionStep<57>(),
    {Always, true, kAllowedForPrivileges},
};

// ---- User rules

const TRule kImpersonateUser = {
    {NotAdministrator, false, kNoAdministratorText},
    {UserIsCurrent, false, QStringLiteral("You cannot impersonate yourself")},
    {Always, true, kAdministratorText},
};

// The outsourcer step comes first and so beats both later grants: an outsourcer who is also a
// manager is refused, and so is one who wants to invite themselves.
const TRule kInviteUser = {
    {Outsourcer, false, QStringLiteral("Outsourcers are not allowed to invite anybody.")},
    {ManagerOrAdministrator, true, kManagerOrAdministratorText},
    {UserIsCurrent, true, QStringLiteral("You are allowed to send an invite to yourself")},
    {Always, false,
        QStringLiteral("You don't have manager and/or administrator privileges to invite other people, you can only "
                       "invite yourself")},
};

// The user's state is judged before the caller's role, so everyone, administrator or not, is told
// that a user is unknown or already disabled.
const TRule kHideAndDisableUser = {
    {UserNotCached, false, kUserIdNotFound, UserIDText},
    {UserDeleted, false, QStringLiteral("Selected user is already hidden and disabled")},
    {Administrator, true, kAdministratorText},
    {Always, false, kNoAdministratorText},
};

// ---- Work-time rules: billing opens work time on any item before every other test but the schema gate.

const TStep kNoWorkTimeRightStep {
    NoWorkTimeRight, false, QStringLiteral("You do not have privileges to enter work time")};
// Comes after the step for a missing work-time right in both rules that use it, so the manager
// role alone does not grant work time.
const TStep kWorkTimeManagerStep {ManagerOrAdministrator, true,
    QStringLiteral("You have manager and/or administrator privileges and can enter work time")};

// Deleted and future projects are refused even to billing users. From version 179 on, a manager or
// owner also needs the work-time bit. Below 179 that right is the billing bit itself, so whoever
// lacks it is refused by kNoWorkTimeRightStep and the manager and owner steps are never reached:
// at version 178 only billing users can enter time.
const TRule kAddProjectWorkTime = {
    {ProjectDeleted, false, QStringLiteral("The project is deleted")},
    {FutureProject, false, QStringLiteral("You can not enter work time for future project")},
    VersionStep<98>(),
    {Billing, true, QStringLiteral("You do have billing privileges to enter work time for any project")},
    kNoWorkTimeRightStep,
    kWorkTimeManagerStep,
    {IsOwner, true, QStringLiteral("You are the owner of this project and can enter work time")},
    {Always, false, QStringLiteral("You are not the owner of this project or can not enter work time")},
};

// The same ladder as for projects without the project-state steps, as the only argument here is
// the task's owner.
const TRule kAddTaskWorkTime = {
    VersionStep<98>(),
    {Billing, true, QStringLiteral("You do have billing privileges to enter work time for any task")},
    kNoWorkTimeRightStep,
    kWorkTimeManagerStep,
    {IsOwner, true, QStringLiteral("You are the owner of this task and can enter work time")},
    {Always, false, QStringLiteral("You are not the owner of this task or can not enter work time")},
};

// Not tied to any item, so there is no owner or manager to test: the right alone decides.
const TRule kAddWorkTime = {
    VersionStep<98>(),
    {BillingOrWorkTimeRight, true, QStringLiteral("You can enter work time")},
    {Always, false, QStringLiteral("You do not have permission to enter work time")},
};

// Decides just as kAddWorkTime does; it exists for the wording, and the customer is not an
// argument.
const TRule kEnterCustomerWorkTime = {
    VersionStep<98>(),
    {BillingOrWorkTimeRight, true, QStringLiteral("You can enter work time for this customer")},
    {Always, false, QStringLiteral("You do not have permission to enter work time for this customer")},
};

// ---- Quick-note rules

const QString kQuickNoteOwnerText = QStringLiteral("You are the owner of this quick note");

// An administrator would pass the second step too; the first one exists to give the right reason.
// By the second step only managers who are not administrators are left.
const TRule kEditQuickNote = {
    {Administrator, true, kAdministratorText},
    {ManagerOrAdministrator, true, QStringLiteral("You have manager privileges")},
    {IsOwner, true, kQuickNoteOwnerText},
    {Always, false, QStringLiteral("Only the owner of this note and administrators can edit it")},
};

// Narrower than editing: a manager who neither owns the note nor is an administrator may change it
// but not delete it.
const TRule kDeleteQuickNote = {
    {Administrator, true, kAdministratorText},
    {IsOwner, true, kQuickNoteOwnerText},
    {Always, false, QStringLiteral("Only the owner of this note and administrators can delete it")},
};

// ---- Evaluation

struct TAnswer {
    // Refusal is the default, so an answer that no step filled in denies.
    bool IsPermitted = false;
    QString Reason;
};

/// The first step whose condition holds decides.
TAnswer Decide(const TRule &ARule, const TRuleArgs &AArgs)
{
    // Made anew for each call, so a change of roles or users takes effect at the next question and
    // nothing is remembered between the Boolean and the reason.
    const TRuleFacts facts(AArgs);
    // Stops at the first match, so later conditions are not evaluated and their lookups do not
    // happen; steps may rely on this to guard one another. For example, CanCompleteTask with two
    // pending problems on an open custom task, asked by a known user who may complete, passes the
    // closed, user and template steps and returns refused with "This task has pending problems".
    for (const TStep &step : ARule)
        if (step.When(facts))
            return {step.Allowed, step.Value ? step.Text + step.Value(facts) : step.Text};
    // Reached only by a rule in which no step holds; it refuses with an empty reason.
    return {};
}

} // namespace

// Each pair asks the same rule with the same arguments, so the Boolean and the reason never disagree.
#define BCV_PERMISSION_RULE(Name, Rule, Params, ...)                                                                   \
    bool Name Params                                                                                                   \
    {                                                                                                                  \
        return Decide(Rule, TRuleArgs {__VA_ARGS__}).IsPermitted;                                                      \
    }                                                                                                                  \
    QString Name##Reason Params                                                                                        \
    {                                                                                                                  \
        return Decide(Rule, TRuleArgs {__VA_ARGS__}).Reason;                                                           \
    }

// clang-format off

// Tasks and problems
BCV_PERMISSION_RULE(CanReassignTask, kReassignTask, (bool ATaskClosed, qint64 ATaskOwnerID, qint64 ATaskManagerID),
    .TaskClosed = ATaskClosed, .OwnerID = ATaskOwnerID, .ManagerID = ATaskManagerID)
BCV_PERMISSION_RULE(CanChangeTaskDeadline, kChangeTaskDeadlineOrPriority, (bool ATaskClosed, qint64 ATaskManagerID),
    .TaskClosed = ATaskClosed, .ManagerID = ATaskManagerID)
BCV_PERMISSION_RULE(CanChangeTaskPriority, kChangeTaskDeadlineOrPriority, (bool ATaskClosed, qint64 ATaskManagerID),
    .TaskClosed = ATaskClosed, .ManagerID = ATaskManagerID)
BCV_PERMISSION_RULE(CanChangeTaskOffice, kChangeTaskOffice,
    (bool ATaskClosed, qint64 AProjectOfficeID, qint64 ATaskManagerID),
    .TaskClosed = ATaskClosed, .ManagerID = ATaskManagerID, .ProjectOfficeID = AProjectOfficeID)
BCV_PERMISSION_RULE(CanChangeUserTaskPriorities, kChangeUserTaskPriorities,
    (bool AAllOpenTasksDisplayed, qint64 AUserID),
    .AllOpenTasksDisplayed = AAllOpenTasksDisplayed, .UserID = AUserID)
BCV_PERMISSION_RULE(CanChangeTaskInstructions, kChangeTaskInstructionsOrCreateProblem,
    (bool ATaskClosed, qint64 ATaskOwnerID, qint64 ATaskManagerID),
    .TaskClosed = ATaskClosed, .OwnerID = ATaskOwnerID, .ManagerID = ATaskManagerID)
BCV_PERMISSION_RULE(CanCreateTaskProblem, kChangeTaskInstructionsOrCreateProblem,
    (bool ATaskClosed, qint64 ATaskOwnerID, qint64 ATaskManagerID),
    .TaskClosed = ATaskClosed, .OwnerID = ATaskOwnerID, .ManagerID = ATaskManagerID)
BCV_PERMISSION_RULE(CanReassignProblem, kReassignProblem, (bool AProblemSolved, qint64 AProblemOwnerID),
    .ProblemSolved = AProblemSolved, .OwnerID = AProblemOwnerID)
BCV_PERMISSION_RULE(CanCompleteTask, kCompleteTask,
    (qint32 APendingProblems, bool ATaskClosed, qint64 ATaskTemplateID, qint64 ATaskOwnerID, qint64 ATaskManagerID),
    .TaskClosed = ATaskClosed, .PendingProblems = APendingProblems, .OwnerID = ATaskOwnerID,
    .ManagerID = ATaskManagerID, .TaskTemplateID = ATaskTemplateID)
BCV_PERMISSION_RULE(CanFailTask, kFailTask,
    (qint32 APendingProblems, bool ATaskClosed, qint64 ATaskTemplateID, qint64 ATaskOwnerID, qint64 ATaskManagerID),
    .TaskClosed = ATaskClosed, .PendingProblems = APendingProblems, .OwnerID = ATaskOwnerID,
    .ManagerID = ATaskManagerID, .TaskTemplateID = ATaskTemplateID)
BCV_PERMISSION_RULE(CanReopenTask, kReopenTask,
    (bool ATaskClosed, bool AProjectClosed, bool AProjectDeleted, qint64 ATaskTemplateID, qint64 AProjectID,
        qint64 ATaskOwnerID, qint64 ATaskManagerID),
    .TaskClosed = ATaskClosed, .ProjectClosed = AProjectClosed, .ProjectDeleted = AProjectDeleted,
    .OwnerID = ATaskOwnerID, .ManagerID = ATaskManagerID, .TaskTemplateID = ATaskTemplateID, .ProjectID = AProjectID)
BCV_PERMISSION_RULE(CanBeginTaskWork, kBeginTaskWork, (bool AWorkInProgress, bool ATaskClosed, qint64 ATaskOwnerID),
    .TaskClosed = ATaskClosed, .WorkInProgress = AWorkInProgress, .OwnerID = ATaskOwnerID)
BCV_PERMISSION_RULE(CanEndTaskWork, kEndTaskWork, (bool AWorkInProgress, bool ATaskClosed, qint64 ATaskOwnerID),
    .TaskClosed = ATaskClosed, .WorkInProgress = AWorkInProgress, .OwnerID = ATaskOwnerID)
BCV_PERMISSION_RULE(CanChangeFutureTaskOwner, kChangeFutureTask,
    (bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID),
    .ProjectClosed = AProjectClosed, .ProjectDeleted = AProjectDeleted, .OwnerID = AProjectOwnerID)
BCV_PERMISSION_RULE(CanChangeFutureTaskInstructions, kChangeFutureTask,
    (bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID),
    .ProjectClosed = AProjectClosed, .ProjectDeleted = AProjectDeleted, .OwnerID = AProjectOwnerID)

// Projects
BCV_PERMISSION_RULE(CanCompleteProject, kCompleteProject,
    (bool AProjectClosed, bool AProjectDeleted, qint64 AProjectTemplateID, qint64 AProjectOwnerID, qint64 AProjectID),
    .ProjectClosed = AProjectClosed, .ProjectDeleted = AProjectDeleted, .OwnerID = AProjectOwnerID,
    .ProjectTemplateID = AProjectTemplateID, .ProjectID = AProjectID)
BCV_PERMISSION_RULE(CanJumpToAnotherTask, kJumpToAnotherTask,
    (bool AProjectClosed, bool AProjectDeleted, qint64 AProjectTemplateID, qint64 AProjectOwnerID, qint64 AProjectID),
    .ProjectClosed = AProjectClosed, .ProjectDeleted = AProjectDeleted, .OwnerID = AProjectOwnerID,
    .ProjectTemplateID = AProjectTemplateID, .ProjectID = AProjectID)
BCV_PERMISSION_RULE(CanReassignProject, kReassignProject,
    (bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID, qint64 AProjectID),
    .ProjectClosed = AProjectClosed, .ProjectDeleted = AProjectDeleted, .OwnerID = AProjectOwnerID,
    .ProjectID = AProjectID)
BCV_PERMISSION_RULE(CanDeleteProject, kDeleteProject,
    (bool AProjectDeleted, qint64 AProjectTemplateID, qint64 AProjectOwnerID, qint64 AProjectID),
    .ProjectDeleted = AProjectDeleted, .OwnerID = AProjectOwnerID, .ProjectTemplateID = AProjectTemplateID,
    .ProjectID = AProjectID)
BCV_PERMISSION_RULE(CanUpgradeProject, kUpgradeProject,
    (bool AProjectDeleted, bool AProjectClosed, bool ALastWorkflowTaskClosed, qint64 ATaskTemplateToOpen,
        qint64 ALastWorkflowTaskID, qint64 AProjectOwnerID, qint64 AProjectID),
    .ProjectClosed = AProjectClosed, .ProjectDeleted = AProjectDeleted,
    .LastWorkflowTaskClosed = ALastWorkflowTaskClosed, .OwnerID = AProjectOwnerID, .ProjectID = AProjectID,
    .LastWorkflowTaskID = ALastWorkflowTaskID, .TaskTemplateToOpen = ATaskTemplateToOpen)
BCV_PERMISSION_RULE(CanDowngradeProject, kDowngradeProject,
    (bool AProjectDeleted, bool AProjectClosed, bool ALastWorkflowTaskClosed, qint64 ATaskTemplateToOpen,
        qint64 ALastWorkflowTaskID, qint64 AProjectOwnerID, qint64 AProjectID),
    .ProjectClosed = AProjectClosed, .ProjectDeleted = AProjectDeleted,
    .LastWorkflowTaskClosed = ALastWorkflowTaskClosed, .OwnerID = AProjectOwnerID, .ProjectID = AProjectID,
    .LastWorkflowTaskID = ALastWorkflowTaskID, .TaskTemplateToOpen = ATaskTemplateToOpen)
BCV_PERMISSION_RULE(CanStopRecurrentProject, kStopRecurrentProject,
    (qint32 ARecurrenceType, bool AProjectDeleted, qint64 AProjectTemplateID, qint64 AProjectOwnerID,
        qint64 AProjectID),
    .ProjectDeleted = AProjectDeleted, .RecurrenceType = ARecurrenceType, .OwnerID = AProjectOwnerID,
    .ProjectTemplateID = AProjectTemplateID, .ProjectID = AProjectID)
BCV_PERMISSION_RULE(CanChangeProjectDeadline, kChangeProjectDetails,
    (bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID, qint64 AProjectID),
    .ProjectClosed = AProjectClosed, .ProjectDeleted = AProjectDeleted, .OwnerID = AProjectOwnerID,
    .ProjectID = AProjectID)
BCV_PERMISSION_RULE(CanChangeProjectInstructions, kChangeProjectDetails,
    (bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID, qint64 AProjectID),
    .ProjectClosed = AProjectClosed, .ProjectDeleted = AProjectDeleted, .OwnerID = AProjectOwnerID,
    .ProjectID = AProjectID)
BCV_PERMISSION_RULE(CanCreateCustomTask, kChangeProjectDetails,
    (bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID, qint64 AProjectID),
    .ProjectClosed = AProjectClosed, .ProjectDeleted = AProjectDeleted, .OwnerID = AProjectOwnerID,
    .ProjectID = AProjectID)
BCV_PERMISSION_RULE(CanChangeProjectAutoDeadline, kChangeProjectAutoDeadline,
    (bool AProjectDeleted, qint32 ARecurrenceType, qint64 AProjectOwnerID, qint64 AProjectID),
    .ProjectDeleted = AProjectDeleted, .RecurrenceType = ARecurrenceType, .OwnerID = AProjectOwnerID,
    .ProjectID = AProjectID)
BCV_PERMISSION_RULE(CanChangeOwnersAndInstructionsInitializationRule, kChangeOwnersAndInstructionsInitializationRule,
    (bool AProjectDeleted, qint32 ARecurrenceType, qint64 AProjectOwnerID, qint64 AProjectID),
    .ProjectDeleted = AProjectDeleted, .RecurrenceType = ARecurrenceType, .OwnerID = AProjectOwnerID,
    .ProjectID = AProjectID)
BCV_PERMISSION_RULE(CanCopyOwnersAndInstructionsFromPreviousProject, kCopyOwnersAndInstructionsFromPreviousProject,
    (bool AProjectClosed, bool AProjectDeleted, qint32 ARecurrenceType, qint64 APreviousProjectID,
        qint64 AProjectOwnerID, qint64 AProjectID),
    .ProjectClosed = AProjectClosed, .ProjectDeleted = AProjectDeleted, .RecurrenceType = ARecurrenceType,
    .OwnerID = AProjectOwnerID, .ProjectID = AProjectID, .PreviousProjectID = APreviousProjectID)
BCV_PERMISSION_RULE(CanCopyOwnersAndInstructionsFromTemplate, kCopyOwnersAndInstructionsFromTemplate,
    (bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID, qint64 AProjectID),
    .ProjectClosed = AProjectClosed, .ProjectDeleted = AProjectDeleted, .OwnerID = AProjectOwnerID,
    .ProjectID = AProjectID)

// Roles, imports, users
BCV_PERMISSION_RULE(HasAdministratorPrivileges, kAdministratorRule, ())
BCV_PERMISSION_RULE(HasManagerPrivileges, kManagerRule, ())
BCV_PERMISSION_RULE(HasNonOutsourcerPrivileges, kNonOutsourcerRule, ())
BCV_PERMISSION_RULE(HasBillingPrivileges, kBillingRule, ())
BCV_PERMISSION_RULE(CanCreateGlAccount, kCreateGlAccountRule, ())
BCV_PERMISSION_RULE(CanManageUsers, kAdministratorRule, ())
BCV_PERMISSION_RULE(CanBulkReassignUsers, kBulkReassignUsersRule, ())
BCV_PERMISSION_RULE(CanEditOffices, kAdministratorRule, ())
BCV_PERMISSION_RULE(CanDeleteOffices, kAdministratorRule, ())
BCV_PERMISSION_RULE(CanImportClientsFromExcel, kImportClientsFromExcel, ())
BCV_PERMISSION_RULE(CanImportClientsFromQuickBooks, kImportClientsFromQuickBooks, ())
BCV_PERMISSION_RULE(CanImportDocuments, kImportDocuments, ())
BCV_PERMISSION_RULE(CanImpersonateUser, kImpersonateUser, (qint64 AUserID), .UserID = AUserID)
BCV_PERMISSION_RULE(CanInviteUser, kInviteUser, (qint64 AUserID), .UserID = AUserID)
BCV_PERMISSION_RULE(CanHideAndDisableUser, kHideAndDisableUser, (qint64 AUserID), .UserID = AUserID)

// Work time, quick notes
BCV_PERMISSION_RULE(CanAddProjectWorkTime, kAddProjectWorkTime,
    (bool AProjectDeleted, qint64 AProjectOwnerID, qint64 AProjectID),
    .ProjectDeleted = AProjectDeleted, .OwnerID = AProjectOwnerID, .ProjectID = AProjectID)
BCV_PERMISSION_RULE(CanAddTaskWorkTime, kAddTaskWorkTime, (qint64 ATaskOwnerID), .OwnerID = ATaskOwnerID)
BCV_PERMISSION_RULE(CanAddWorkTime, kAddWorkTime, ())
BCV_PERMISSION_RULE(CanEnterCustomerWorkTime, kEnterCustomerWorkTime, ())
BCV_PERMISSION_RULE(CanEditQuickNote, kEditQuickNote, (qint64 ANoteOwnerID), .OwnerID = ANoteOwnerID)
BCV_PERMISSION_RULE(CanDeleteQuickNote, kDeleteQuickNote, (qint64 ANoteOwnerID), .OwnerID = ANoteOwnerID)

// clang-format on

#undef BCV_PERMISSION_RULE

bool HasWorkTimePrivileges()
{
    // Needs no arguments, since the right depends on roles and schema alone. Both temporaries live
    // until the return expression is finished, so the reference held by TRuleFacts stays valid
    // while WorkTimeRight runs. Only the Boolean is given here, with no reason beside it.
    return WorkTimeRight(TRuleFacts(TRuleArgs {}));
}

// Decided in code rather than by a step table, so it yields no reason text. The former office does
// not influence the answer. Owner exemptions do not apply: an unknown or public owner gives other
// users no right.
bool CanChangeProjectOffice(
    bool AProjectDeleted, bool AProjectCompleted, qint64 /*AFormerOfficeID*/, qint64 AProjectOwnerID, qint64 AProjectID)
{
    const TRuleArgs args {.ProjectDeleted = AProjectDeleted,
        .ProjectCompleted = AProjectCompleted,
        .OwnerID = AProjectOwnerID,
        .ProjectID = AProjectID};
    // The arguments are a named object because the facts only refer to them and are used in
    // several statements.
    const TRuleFacts f(args);
    // These refusals bind every role. The ID test covers negative values as well as 0, and the
    // schema must be at version 64 or later.
    if (VersionBelow<64>(f) || AProjectDeleted || AProjectCompleted || AProjectID <= 0)
        return false;
    return ManagerOrAdministrator(f) || IsOwner(f);
}

} // namespace bcv
