// The permission rules against a fake session: each table walks a rule's (or a ladder's) steps and checks
// the answer and the exact reason together.

#include "security/PermissionFacts.h"
#include "security/UnitPermissions.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>
#include <type_traits>

namespace bcv {
namespace {

// Role bits.
constexpr qint32 kUser = 1, kManager = 2, kAdmin = 4, kOutsourcer = 8, kBilling = 16, kWorkTime = 32;

// Users of the fake cache; kMissing is not cached.
constexpr qint64 kMe = 1, kOther = 2, kPublic = 3, kGone = 4, kMissing = 99;

// Task templates: plain, needs a manager to close, stops the workflow on failure; kUncachedTemplate is unknown.
constexpr qint64 kPlainTemplate = 10, kManagerTemplate = 11, kFirstTaskTemplate = 12, kUncachedTemplate = 13;
// Project templates.
constexpr qint64 kPlainProjectTemplate = 20, kManagerProjectTemplate = 21;

/// The session state a case runs in.
struct World {
    // The defaults describe a plain user on schema 205, above the highest schema step tested here
    // (179), so a row names just what it changes. Designated initializers must keep the
    // declaration order of these fields.
    qint64 Current = kMe;
    // The whole set of role bits, not an addition: {.Roles = kManager} replaces kUser. Several
    // roles are joined with |, so kOutsourcer | kAdmin gives 12.
    qint32 Roles = kUser;
    int Version = 205;
    bool CompletionDisabled = false; ///< the current user's completion switch
};

// Plays the session for the rules. The current user, the roles and the schema version are read
// from W at the moment of the question, so a test changes the situation by assigning W and needs
// no second installation. The cached users and the template answers stay the same, apart from the
// completion switch of kMe.
class FakeFacts final : public IPermissionFacts
{
public:
    qint64 GetCurrentUserID() const override { return W.Current; }
    qint32 GetCurrentUserRoles() const override { return W.Roles; }
    int GetTablesVersionDB() const override { return W.Version; }
    std::optional<TPermissionUserFacts> FindUser(qint64 AUserID) const override
    {
        // Counted before the search, so a miss counts too, and so does a name asked through
        // GetUserNameByID.
        ++Lookups;
        // Built anew at each call because the entry of kMe takes its completion switch from W.
        // After the name come the public flag, the hidden flag and the completion switch; those
        // left out keep their defaults. kMissing has no entry, which is how a row gets an uncached
        // user.
        std::map<qint64, TPermissionUserFacts> users {
            {kMe, {QStringLiteral("Jane Roe"), false, false, W.CompletionDisabled}},
            {kOther, {QStringLiteral("John Doe")}},
            {kPublic, {QStringLiteral("Front Desk"), true}},
            {kGone, {QStringLiteral("Old Hand"), false, true}},
        };
        const auto it = users.find(AUserID);
        // The found user is wrapped in an optional so that both branches have a common type. It is
        // a copy, since the map ends with the call.
        return it == users.end() ? std::nullopt : std::optional(it->second);
    }
    QString GetUserNameByID(qint64 AUserID) const override
    {
        const auto user = FindUser(AUserID);
        // An uncached ID still gets a name: 0 gives System User, another one Unknown User. The row
        // that reprioritizes tasks for kMissing expects the second.
        return user ? user->Name : AUserID == 0 ? QStringLiteral("System User") : QStringLiteral("Unknown User");
    }
    // kUncachedTemplate gets false here and in CanContinueWorkflowOnFailure, with opposite
    // effects: its task needs no manager to be completed, yet it cannot be failed.
    bool GetTaskTemplateRequireManagerToClose(qint64 AID) const override { return AID == kManagerTemplate; }
    bool CanContinueWorkflowOnFailure(qint64 AID) const override
    {
        return AID == kPlainTemplate || AID == kManagerTemplate;
    }
    bool GetProjectTemplateRequireManagerToClose(qint64 AID) const override { return AID == kManagerProjectTemplate; }

    World W;
    // Mutable because the lookups happen in const methods. Run does not reset it, so a test that
    // reads it has to set it to 0 first.
    mutable int Lookups = 0;
};

struct Answer {
    bool Allowed = false;
    QString Reason;
};

/// Asks both functions of a pair with the same arguments.
template<typename... A> Answer Ask(bool (*ACan)(A...), QString (*AReason)(A...), std::type_identity_t<A>... AArgs)
{
    // The std::type_identity_t around the arguments leaves the two function pointers alone to
    // decide A. Without it a literal 0 meant for a qint64 would be deduced as int and clash with
    // the pointer's type. Both functions must therefore have the same parameter list. The braces
    // run ACan before AReason, both against the same W.
    return {ACan(AArgs...), AReason(AArgs...)};
}
// Pastes Reason onto the rule's name, so ASK(CanReassignTask, true, kMe, kMe) calls
// CanReassignTask and CanReassignTaskReason; the rule must be written as its bare name. __VA_OPT__
// adds the comma just when arguments follow, which keeps ASK(CanManageUsers) valid.
#define ASK(Rule, ...) Ask(Rule, Rule##Reason __VA_OPT__(, ) __VA_ARGS__)

// One table row. The question is kept in a function because Run first has to put Given into the
// facts; a rule called while the table is being built would read the state from before.
struct Case {
    const char *What;
    World Given;
    std::function<Answer()> Call;
    bool Allowed;
    QString Reason;
};

// Puts the fake behind the rules for the length of one test. GoogleTest makes a new fixture object
// for each test, so the facts, their state and the lookup count start fresh.
class PermissionRulesTest : public ::testing::Test
{
protected:
    void SetUp() override { SetPermissionFacts(FFacts); }
    // The rules hold the facts outside the fixture, so they have to be removed here to keep this
    // test's fake from answering in a later test.
    void TearDown() override { SetPermissionFacts(nullptr); }

    // Replaces the whole World before each question, so nothing set by one row reaches the next.
    // EXPECT, unlike ASSERT, lets the remaining rows run after a mismatch, and the trace names the
    // row, since they all fail at the same two lines.
    void Run(const std::vector<Case> &ACases)
    {
        for (const Case &c : ACases) {
            SCOPED_TRACE(c.What);
            FFacts->W = c.Given;
            const Answer answer = c.Call();
            EXPECT_EQ(answer.Allowed, c.Allowed);
            EXPECT_EQ(answer.Reason, c.Reason);
        }
    }

    std::shared_ptr<FakeFacts> FFacts = std::make_shared<FakeFacts>();
};

const World kPlainUser {};
const World kManagerUser {.Roles = kManager};
const World kAdminUser {.Roles = kAdmin};
// The administrator role would grant the action, so a refusal for this user proves that the
// completion switch outranks the role.
const World kBlockedAdmin {.Roles = kAdmin, .CompletionDisabled = true};

// The reason given when the manager or administrator role itself grants the right. Rows in which
// the user also owns the item show with it which of the two is named first.
const QString kMA = QStringLiteral("You have manager and/or administrator privileges");

// The closed check has to come before the role and ownership checks. The administrator is passed
// as owner and manager wherever a rule takes them, so those checks would allow the action. The
// fail row also has template 0, which shows that closed is named before the refusal of custom
// tasks. Reopening turns the flag round: it needs a closed task and refuses an open one. The flag
// is not the first argument in each rule: in CanCompleteTask it follows the number of pending
// problems.
TEST_F(PermissionRulesTest, ClosedTaskRefusesEveryRuleButReopening)
{
    // Even an administrator working on, managing and owning the task.
    Run({
        {"reassign", kAdminUser, [] { return ASK(CanReassignTask, true, kMe, kMe); }, false, "The task is closed"},
        {"deadline", kAdminUser, [] { return ASK(CanChangeTaskDeadline, true, kMe); }, false, "The task is closed"},
        {"priority", kAdminUser, [] { return ASK(CanChangeTaskPriority, true, kMe); }, false, "The task is closed"},
        {"office", kAdminUser, [] { return ASK(CanChangeTaskOffice, true, 0, kMe); }, false, "The task is closed"},
        {"instructions", kAdminUser, [] { return ASK(CanChangeTaskInstructions, true, kMe, kMe); }, false,
            "The task is closed"},
        {"problem", kAdminUser, [] { return ASK(CanCreateTaskProblem, true, kMe, kMe); }, false, "The task is closed"},
        {"complete", kAdminUser, [] { return ASK(CanCompleteTask, 0, true, kPlainTemplate, kMe, kMe); }, false,
            "The task is closed"},
        {"fail", kAdminUser, [] { return ASK(CanFailTask, 0, true, 0, kMe, kMe); }, false, "The task is closed"},
        {"begin work", kAdminUser, [] { return ASK(CanBeginTaskWork, false, true, kMe); }, false, "The task is closed"},
        {"end work", kAdminUser, [] { return ASK(CanEndTaskWork, true, true, kMe); }, false, "The task is closed"},
        {"reopen closed", kPlainUser, [] { return ASK(CanReopenTask, true, false, false, 0, 0, kMe, kOther); }, true,
            "You are the owner of this task"},
        {"reopen open", kAdminUser, [] { return ASK(CanReopenTask, false, false, false, 0, 0, kMe, kMe); }, false,
            "The task is already open"},
    });
}

// Three rules must answer alike in seven situations, 21 checks in all. An owner who cannot be
// found allows the action, and 0 is reported as not found too, although the fake has a name for
// it. In the public-owner row the plain user neither owns nor manages the task, so the flag on the
// owner alone grants the right.
TEST_F(PermissionRulesTest, TaskOwnerLadder)
{
    struct Rule {
        const char *Name;
        QString PublicText;
        std::function<Answer(qint64 AOwnerID, qint64 AManagerID)> Call;
    };
    // Each lambda holds the other arguments at values that pass the remaining checks: no pending
    // problems, the right open or closed state, and kPlainTemplate, which needs no manager and
    // lets the workflow go on after a failure. Reopening also passes project 0, since a template
    // task inside a project is refused as a workflow step.
    const std::vector<Rule> rules {
        {"complete", "Any user is allowed to complete projects and tasks owned by ",
            [](qint64 o, qint64 m) { return ASK(CanCompleteTask, 0, false, kPlainTemplate, o, m); }},
        {"fail", "Any user is allowed to complete projects and tasks owned by ",
            [](qint64 o, qint64 m) { return ASK(CanFailTask, 0, false, kPlainTemplate, o, m); }},
        {"reopen", "Any user is allowed to reopen tasks owned by ",
            [](qint64 o, qint64 m) { return ASK(CanReopenTask, true, false, false, kPlainTemplate, 0, o, m); }},
    };
    struct Step {
        const char *What;
        World Given;
        qint64 Owner, Manager;
        bool Allowed;
        QString Reason; ///< empty: the rule's public-owner text and the owner's name
    };
    const std::vector<Step> steps {
        {"owner not cached", kPlainUser, kMissing, kOther, true, "User ID not found: 99"},
        {"no owner", kPlainUser, 0, kOther, true, "User ID not found: 0"},
        {"public owner", kPlainUser, kPublic, kOther, true, ""},
        {"manager role", kManagerUser, kOther, kOther, true, kMA},
        {"task manager", kPlainUser, kOther, kMe, true, "You are the manager of this task"},
        {"task owner", kPlainUser, kMe, kOther, true, "You are the owner of this task"},
        {"anyone else", kPlainUser, kOther, kOther, false, "You are not the owner or manager of this task"},
    };
    for (const Rule &rule : rules)
        for (const Step &step : steps) {
            SCOPED_TRACE(std::string(rule.Name) + ": " + step.What);
            FFacts->W = step.Given;
            const Answer answer = rule.Call(step.Owner, step.Manager);
            EXPECT_EQ(answer.Allowed, step.Allowed);
            // An empty Reason is a marker, not an expected text. For reopen it becomes "Any user
            // is allowed to reopen tasks owned by Front Desk", with the name kPublic has in the
            // fake.
            EXPECT_EQ(answer.Reason, step.Reason.isEmpty() ? rule.PublicText + "Front Desk" : step.Reason);
        }
}

// The rules differ in whose tie to the task counts. Reassigning refuses a user who just owns the
// task, and deadline, priority and office are not even given the owner; instructions and problems
// accept owner or manager. Reprioritizing looks at the role, so a plain user is refused for his
// own tasks, while a manager may do it for a user who is not cached.
TEST_F(PermissionRulesTest, TaskRules)
{
    // The first office row could be refused on three grounds, schema 63, a closed task and a
    // project office of 5, and the schema is named; 64 passes. With an open task on a newer
    // schema, office 5 stops even an administrator who manages the task, while 0 means the project
    // has no office.
    Run({
        // Reassigning: the owner alone may not.
        {"reassign: owner not cached", kPlainUser, [] { return ASK(CanReassignTask, false, kMissing, kOther); }, true,
            "User ID not found: 99"},
        {"reassign: public owner", kPlainUser, [] { return ASK(CanReassignTask, false, kPublic, kOther); }, true,
            "Any user is allowed to reassign projects and tasks owned by Front Desk"},
        {"reassign: administrator", kAdminUser, [] { return ASK(CanReassignTask, false, kOther, kOther); }, true, kMA},
        {"reassign: task manager", kPlainUser, [] { return ASK(CanReassignTask, false, kOther, kMe); }, true,
            "You are the manager of this task"},
        {"reassign: owner only", kPlainUser, [] { return ASK(CanReassignTask, false, kMe, kOther); }, false,
            "You are not the manager of this task"},
        // Deadline, priority and office need the manager too.
        {"deadline: manager role", kManagerUser, [] { return ASK(CanChangeTaskDeadline, false, kOther); }, true, kMA},
        {"deadline: task manager", kPlainUser, [] { return ASK(CanChangeTaskDeadline, false, kMe); }, true,
            "You are the manager of this task"},
        {"priority: not manager", kPlainUser, [] { return ASK(CanChangeTaskPriority, false, kOther); }, false,
            "You are not the manager of this task"},
        {"office: schema 63", {.Roles = kAdmin, .Version = 63}, [] { return ASK(CanChangeTaskOffice, true, 5, kMe); },
            false, "The database version is lower than 64"},
        {"office: project has one", kAdminUser, [] { return ASK(CanChangeTaskOffice, false, 5, kMe); }, false,
            "This task is part of the project that is already assigned to a office"},
        {"office: task manager", {.Version = 64}, [] { return ASK(CanChangeTaskOffice, false, 0, kMe); }, true,
            "You are the manager of this task"},
        {"office: owner only", kPlainUser, [] { return ASK(CanChangeTaskOffice, false, 0, kOther); }, false,
            "You are not the manager of this task"},
        // Instructions and problems: the owner may.
        {"instructions: manager role", kManagerUser, [] { return ASK(CanChangeTaskInstructions, false, kOther, 0); },
            true, kMA},
        {"instructions: owner", kPlainUser, [] { return ASK(CanChangeTaskInstructions, false, kMe, kOther); }, true,
            "You are the owner of this task"},
        {"problem: task manager", kPlainUser, [] { return ASK(CanCreateTaskProblem, false, kOther, kMe); }, true,
            "You are the manager of this task"},
        {"problem: anyone else", kPlainUser, [] { return ASK(CanCreateTaskProblem, false, kOther, kOther); }, false,
            "You are not the owner or manager of this task"},
        // Reprioritising a user's tasks.
        {"priorities: no user", kAdminUser, [] { return ASK(CanChangeUserTaskPriorities, true, 0); }, false,
            "You need to select a user for whose tasks you want to reprioritize"},
        {"priorities: not all shown", kAdminUser, [] { return ASK(CanChangeUserTaskPriorities, false, kOther); }, false,
            "You need to display all open tasks for John Doe"},
        {"priorities: manager", kManagerUser, [] { return ASK(CanChangeUserTaskPriorities, true, kMissing); }, true,
            "You can prioritize tasks for Unknown User"},
        {"priorities: own tasks", kPlainUser, [] { return ASK(CanChangeUserTaskPriorities, true, kMe); }, false,
            "You do not have manager or administrator privileges"},
        // Problems.
        {"problem solved", kAdminUser, [] { return ASK(CanReassignProblem, true, kMe); }, false,
            "The problem is solved"},
        {"problem: manager role", kManagerUser, [] { return ASK(CanReassignProblem, false, kOther); }, true, kMA},
        {"problem: owner", kPlainUser, [] { return ASK(CanReassignProblem, false, kMe); }, true,
            "You are the owner of this problem"},
        {"problem: anyone else", kPlainUser, [] { return ASK(CanReassignProblem, false, kOther); }, false,
            "You are not the owner or manager of this problem"},
    });
}

// Completing refuses a current user who is not cached, even an administrator, whereas an uncached
// owner allows it. The switch stops the administrator who owns and manages the task. A template
// that needs a manager stops the plain owner but not a manager, whose reason is the role although
// he owns the task too, so the role is named before ownership.
TEST_F(PermissionRulesTest, CompletingAndFailingTasks)
{
    // Failing has refusals that completing lacks. Template 0 marks a custom task, which is named
    // before the switch and the 3 pending problems of the same row. A template after which the
    // workflow cannot go on is refused even to an owning administrator; kFirstTaskTemplate and
    // kUncachedTemplate both end there. The row for pending problems uses kPlainTemplate, to which
    // that check does not apply.
    Run({
        {"complete: current user not cached", {.Current = kMissing, .Roles = kAdmin},
            [] { return ASK(CanCompleteTask, 0, false, 0, kOther, kOther); }, false, "User ID not found: 99"},
        {"complete: switch set", kBlockedAdmin, [] { return ASK(CanCompleteTask, 0, false, 0, kMe, kMe); }, false,
            "You are not allowed to complete projects and tasks"},
        {"complete: template needs manager", kPlainUser,
            [] { return ASK(CanCompleteTask, 0, false, kManagerTemplate, kMe, kMe); }, false,
            "This task requires manager and/or administrator privileges to complete"},
        {"complete: template needs manager, manager", kManagerUser,
            [] { return ASK(CanCompleteTask, 0, false, kManagerTemplate, kMe, kOther); }, true, kMA},
        {"complete: pending problems", kAdminUser, [] { return ASK(CanCompleteTask, 2, false, 0, kMe, kMe); }, false,
            "This task has pending problems"},
        {"complete: uncached template needs no manager", kPlainUser,
            [] { return ASK(CanCompleteTask, 0, false, kUncachedTemplate, kMe, kOther); }, true,
            "You are the owner of this task"},
        {"fail: custom task before the switch", kBlockedAdmin, [] { return ASK(CanFailTask, 3, false, 0, kMe, kMe); },
            false, "Custom tasks cannot be failed"},
        {"fail: switch set", kBlockedAdmin, [] { return ASK(CanFailTask, 0, false, kPlainTemplate, kMe, kMe); }, false,
            "You are not allowed to complete projects and tasks"},
        {"fail: template needs manager", kPlainUser,
            [] { return ASK(CanFailTask, 0, false, kManagerTemplate, kMe, kMe); }, false,
            "This task requires manager and/or administrator privileges to complete"},
        {"fail: first workflow task", kAdminUser,
            [] { return ASK(CanFailTask, 0, false, kFirstTaskTemplate, kMe, kMe); }, false,
            "This is the first task in the project workflow and it neither completes project nor starts new task on "
            "failure"},
        {"fail: uncached template stops the workflow", kAdminUser,
            [] { return ASK(CanFailTask, 0, false, kUncachedTemplate, kMe, kMe); }, false,
            "This is the first task in the project workflow and it neither completes project nor starts new task on "
            "failure"},
        {"fail: pending problems", kAdminUser, [] { return ASK(CanFailTask, 1, false, kPlainTemplate, kMe, kMe); },
            false, "This task has pending problems"},
    });
}

// Reopening weighs template and project together: both set, as with kPlainTemplate in project 50,
// makes a workflow step that stays closed. With template 0 the state of the project decides next,
// and its deletion is named when it is closed as well. With project 0 a template task goes on to
// the owner and manager checks.
TEST_F(PermissionRulesTest, ReopeningAndWorkingOnTasks)
{
    // Beginning and ending work belong to the task's owner, and the administrator role gives
    // nothing here. The two mirror each other on the first flag, which must be false to begin and
    // true to end. Tasks of a future project report the deletion first when the project is also
    // closed, and an administrator who owns the project is told of the ownership, not of the role.
    Run({
        {"reopen: workflow step", kAdminUser,
            [] { return ASK(CanReopenTask, true, false, false, kPlainTemplate, 50, kMe, kMe); }, false,
            "Cannot reopen tasks that are parts of project workflow"},
        {"reopen: custom task of a deleted project", kAdminUser,
            [] { return ASK(CanReopenTask, true, true, true, 0, 50, kMe, kMe); }, false,
            "The project this task belongs to is deleted"},
        {"reopen: project closed", kAdminUser, [] { return ASK(CanReopenTask, true, true, false, 0, 50, kMe, kMe); },
            false, "The project this task belongs to is closed"},
        {"reopen: template task without project", kPlainUser,
            [] { return ASK(CanReopenTask, true, false, false, kPlainTemplate, 0, kOther, kOther); }, false,
            "You are not the owner or manager of this task"},
        {"begin: not owner", kAdminUser, [] { return ASK(CanBeginTaskWork, false, false, kOther); }, false,
            "Only task owners are allowed to begin work on a task"},
        {"begin: already working", kPlainUser, [] { return ASK(CanBeginTaskWork, true, false, kMe); }, false,
            "You are working on the task now"},
        {"begin: owner", kPlainUser, [] { return ASK(CanBeginTaskWork, false, false, kMe); }, true,
            "You are the task owner and can work on it"},
        {"end: not owner", kAdminUser, [] { return ASK(CanEndTaskWork, true, false, kOther); }, false,
            "Only task owners are allowed to end work on a task"},
        {"end: not working", kPlainUser, [] { return ASK(CanEndTaskWork, false, false, kMe); }, false,
            "You are not working on the task now"},
        {"end: owner", kPlainUser, [] { return ASK(CanEndTaskWork, true, false, kMe); }, true,
            "You are the task owner and can work on it"},
        // Tasks of a future project: the project owner is named before the manager right.
        {"future task: project deleted", kAdminUser, [] { return ASK(CanChangeFutureTaskOwner, true, true, kMe); },
            false, "Project containing this task is deleted"},
        {"future task: project closed", kAdminUser,
            [] { return ASK(CanChangeFutureTaskInstructions, true, false, kMe); }, false,
            "Project containing this task is closed"},
        {"future task: owning administrator", kAdminUser,
            [] { return ASK(CanChangeFutureTaskOwner, false, false, kMe); }, true,
            "You are the owner of project containing this task"},
        {"future task: manager", kManagerUser,
            [] { return ASK(CanChangeFutureTaskInstructions, false, false, kOther); }, true, kMA},
        {"future task: anyone else", kPlainUser, [] { return ASK(CanChangeFutureTaskOwner, false, false, kOther); },
            false, "You are not the owner of this task"},
    });
}

// Three project rules share five situations, 15 checks. The administrator in the third step also
// owns the project and still gets the role as the reason, the reverse of the upgrade rules further
// down. An owner missing from the cache allows the action here too.
TEST_F(PermissionRulesTest, ProjectOwnerLadder)
{
    struct Rule {
        const char *Name;
        QString PublicText;
        std::function<Answer(qint64 AOwnerID)> Call;
    };
    const QString complete = QStringLiteral("Any user is allowed to complete projects and tasks owned by ");
    // Project 50 stands for a started project, since ID 0 would be refused as a future one.
    // Neither the closed nor the deleted flag is set and the templates passed need no manager, so
    // each question gets as far as the owner.
    const std::vector<Rule> rules {
        {"complete", complete,
            [](qint64 o) { return ASK(CanCompleteProject, false, false, kPlainProjectTemplate, o, 50); }},
        {"jump", complete, [](qint64 o) { return ASK(CanJumpToAnotherTask, false, false, 0, o, 50); }},
        {"reassign", "Any user is allowed to reassign projects and tasks owned by ",
            [](qint64 o) { return ASK(CanReassignProject, false, false, o, 50); }},
    };
    struct Step {
        const char *What;
        World Given;
        qint64 Owner;
        bool Allowed;
        QString Reason; ///< empty: the rule's public-owner text and the owner's name
    };
    const std::vector<Step> steps {
        {"owner not cached", kPlainUser, kMissing, true, "User ID not found: 99"},
        {"public owner", kPlainUser, kPublic, true, ""},
        {"administrator", kAdminUser, kMe, true, kMA},
        {"owner", kPlainUser, kMe, true, "You are the owner of this project"},
        {"anyone else", kPlainUser, kOther, false, "You are not the owner or manager of this project"},
    };
    for (const Rule &rule : rules)
        for (const Step &step : steps) {
            SCOPED_TRACE(std::string(rule.Name) + ": " + step.What);
            FFacts->W = step.Given;
            const Answer answer = rule.Call(step.Owner);
            EXPECT_EQ(answer.Allowed, step.Allowed);
            EXPECT_EQ(answer.Reason, step.Reason.isEmpty() ? rule.PublicText + "Front Desk" : step.Reason);
        }
}

// Several obstacles can meet in one project, and the rows settle which is reported. For
// completing, closed and deleted with ID 0 gives deleted; without the deleted flag it is a future
// project; with ID 50 it is closed. A template that needs a manager outranks a public owner:
// jumping in a project of kPublic is still refused to a plain user.
TEST_F(PermissionRulesTest, ProjectRules)
{
    // Stopping a recurrence has its own order. A first argument of 0 means non-recurrent and is
    // named before the deletion, 1 and 2 both count as recurrent, and project 0 is accepted, so an
    // owner can stop a future project. Deleting and stopping give a plain user nothing for a
    // public owner, while completing and reassigning do. The completion switch blocks these two as
    // well, each with its own text.
    Run({
        // Deleted before future before closed.
        {"complete: deleted future", kAdminUser, [] { return ASK(CanCompleteProject, true, true, 0, kMe, 0); }, false,
            "This project is deleted"},
        {"complete: future", kAdminUser, [] { return ASK(CanCompleteProject, true, false, 0, kMe, 0); }, false,
            "This is a future project"},
        {"complete: closed", kAdminUser, [] { return ASK(CanCompleteProject, true, false, 0, kMe, 50); }, false,
            "The project is closed"},
        {"complete: switch set", kBlockedAdmin, [] { return ASK(CanCompleteProject, false, false, 0, kMe, 50); }, false,
            "You are not allowed to complete projects and tasks"},
        {"complete: template needs manager", kPlainUser,
            [] { return ASK(CanCompleteProject, false, false, kManagerProjectTemplate, kMe, 50); }, false,
            "This project requires administrator and/or manager privileges to complete"},
        {"jump: deleted", kAdminUser, [] { return ASK(CanJumpToAnotherTask, false, true, 0, kMe, 50); }, false,
            "The project is deleted"},
        {"jump: switch set", kBlockedAdmin, [] { return ASK(CanJumpToAnotherTask, false, false, 0, kMe, 50); }, false,
            "You are not allowed to complete projects and tasks"},
        {"jump: template needs manager", kPlainUser,
            [] { return ASK(CanJumpToAnotherTask, false, false, kManagerProjectTemplate, kPublic, 50); }, false,
            "This project requires administrator and/or manager privileges to jump to another task"},
        {"reassign: future", kAdminUser, [] { return ASK(CanReassignProject, false, false, kMe, 0); }, false,
            "This is a future project"},
        {"reassign: closed", kAdminUser, [] { return ASK(CanReassignProject, true, false, kMe, 50); }, false,
            "The project is closed"},
        // Deleting: a public owner gives no right; a manager may delete what needs a manager.
        {"delete: deleted", kAdminUser, [] { return ASK(CanDeleteProject, true, 0, kMe, 0); }, false,
            "This project is already deleted"},
        {"delete: future", kAdminUser, [] { return ASK(CanDeleteProject, false, 0, kMe, 0); }, false,
            "This is a future project"},
        {"delete: switch set", kBlockedAdmin, [] { return ASK(CanDeleteProject, false, 0, kMe, 50); }, false,
            "You are not allowed to delete projects and tasks"},
        {"delete: template needs manager, owner", kPlainUser,
            [] { return ASK(CanDeleteProject, false, kManagerProjectTemplate, kMe, 50); }, false,
            "This project requires administrator and/or manager privileges to delete"},
        {"delete: template needs manager, manager", kManagerUser,
            [] { return ASK(CanDeleteProject, false, kManagerProjectTemplate, kOther, 50); }, true, kMA},
        {"delete: owner", kPlainUser, [] { return ASK(CanDeleteProject, false, 0, kMe, 50); }, true,
            "You are the owner of this project"},
        {"delete: public owner", kPlainUser, [] { return ASK(CanDeleteProject, false, 0, kPublic, 50); }, false,
            "You are not the owner or manager of this project"},
        // Stopping a recurrence.
        {"stop: not recurrent", kAdminUser, [] { return ASK(CanStopRecurrentProject, 0, true, 0, kMe, 50); }, false,
            "The project is non-recurrent"},
        {"stop: deleted", kAdminUser, [] { return ASK(CanStopRecurrentProject, 1, true, 0, kMe, 50); }, false,
            "The project is deleted"},
        {"stop: switch set", kBlockedAdmin, [] { return ASK(CanStopRecurrentProject, 1, false, 0, kMe, 0); }, false,
            "You are not allowed to stop recurrent projects"},
        {"stop: template needs manager", kPlainUser,
            [] { return ASK(CanStopRecurrentProject, 1, false, kManagerProjectTemplate, kMe, 0); }, false,
            "This project requires administrator and/or manager privileges to stop recurring projects"},
        {"stop: future project of the owner", kPlainUser,
            [] { return ASK(CanStopRecurrentProject, 2, false, 0, kMe, 0); }, true,
            "You are the owner of this project"},
        {"stop: public owner", kPlainUser, [] { return ASK(CanStopRecurrentProject, 2, false, 0, kPublic, 50); }, false,
            "You are not the owner or manager of this project"},
    });
}

// Upgrade and downgrade answer alike but for one text, so ten situations serve both. Deletion is
// named before the future project, and that before the closed one. An open workflow task is named
// before a missing task to open, as its row passes TemplateToOpen 0 as well. An administrator who
// owns the project gets the ownership as the reason.
TEST_F(PermissionRulesTest, UpgradingAndDowngradingProjects)
{
    struct Rule {
        const char *Name;
        // Pointers to the functions, because ASK needs a rule's name while this table holds the
        // rule as a value.
        bool (*Can)(bool, bool, bool, qint64, qint64, qint64, qint64);
        QString (*Reason)(bool, bool, bool, qint64, qint64, qint64, qint64);
        QString NoTaskText;
    };
    const std::vector<Rule> rules {
        {"upgrade", CanUpgradeProject, CanUpgradeProjectReason, "This project has no task to open on upgrade"},
        {"downgrade", CanDowngradeProject, CanDowngradeProjectReason, "This project has no task to open on downgrade"},
    };
    struct Step {
        const char *What;
        World Given;
        // LastTaskClosed matters when LastTaskID is set: false with ID 5 is an open workflow task,
        // but the public-owner row passes false with ID 0 and is allowed.
        bool Deleted, Closed, LastTaskClosed;
        qint64 TemplateToOpen, LastTaskID, Owner, ProjectID;
        bool Allowed;
        QString Reason; ///< empty: the rule's no-task text
    };
    const std::vector<Step> steps {
        {"deleted future", kAdminUser, true, true, false, 0, 5, kMe, 0, false, "This project is deleted"},
        {"future", kAdminUser, false, true, false, 0, 5, kMe, 0, false, "This is a future project"},
        {"closed", kAdminUser, false, true, false, 0, 5, kMe, 50, false, "The project is closed"},
        {"open workflow task", kAdminUser, false, false, false, 0, 5, kMe, 50, false,
            "This project has currently an open workflow task"},
        {"no task to open", kAdminUser, false, false, true, 0, 5, kMe, 50, false, ""},
        {"owner not cached", kPlainUser, false, false, true, 7, 5, kMissing, 50, true, "User ID not found: 99"},
        {"public owner", kPlainUser, false, false, false, 7, 0, kPublic, 50, true,
            "Any user is allowed to complete projects and tasks owned by Front Desk"},
        {"owning administrator", kAdminUser, false, false, true, 7, 5, kMe, 50, true,
            "You are the owner of this project"},
        {"manager", kManagerUser, false, false, true, 7, 5, kOther, 50, true, kMA},
        {"anyone else", kPlainUser, false, false, true, 7, 5, kOther, 50, false,
            "You are not the owner or manager of this project"},
    };
    for (const Rule &rule : rules)
        for (const Step &s : steps) {
            SCOPED_TRACE(std::string(rule.Name) + ": " + s.What);
            FFacts->W = s.Given;
            // One argument list for both calls. Its order must follow the rule's parameters: bool
            // and qint64 convert into each other, so two swapped values could compile and ask a
            // different question.
            const auto args = std::tuple(
                s.Deleted, s.Closed, s.LastTaskClosed, s.TemplateToOpen, s.LastTaskID, s.Owner, s.ProjectID);
            EXPECT_EQ(std::apply(rule.Can, args), s.Allowed);
            EXPECT_EQ(std::apply(rule.Reason, args), s.Reason.isEmpty() ? rule.NoTaskText : s.Reason);
        }
}

// For deadline, instructions and custom tasks, deletion is named before the future project and
// that before closed, and a public owner gives a plain user nothing. For the automatic deadline
// the order is non-recurrent, future, schema, deleted: the first two rows run at version 100,
// below the required 147, and still get the other reasons.
TEST_F(PermissionRulesTest, ProjectDetailsAndRecurrenceSettings)
{
    // The two copy rules place the schema differently. Copying from the previous project names a
    // missing recurrence and a future project before it, but deletion after it: at version 84 a
    // deleted project gets the schema text. Copying from the template names it first, so version
    // 36 wins over project ID 0. A recurrence of -1 counts as none and a previous project of 0 as
    // missing, while 49 lets the manager through.
    Run({
        // Deadline, instructions and custom tasks: simple ladder.
        {"deadline: deleted future", kAdminUser, [] { return ASK(CanChangeProjectDeadline, false, true, kMe, 0); },
            false, "The project is deleted"},
        {"instructions: future", kAdminUser, [] { return ASK(CanChangeProjectInstructions, true, false, kMe, 0); },
            false, "This is a future project"},
        {"custom task: closed", kAdminUser, [] { return ASK(CanCreateCustomTask, true, false, kMe, 50); }, false,
            "The project is closed"},
        {"deadline: manager", kManagerUser, [] { return ASK(CanChangeProjectDeadline, false, false, kOther, 50); },
            true, kMA},
        {"instructions: owner", kPlainUser, [] { return ASK(CanChangeProjectInstructions, false, false, kMe, 50); },
            true, "You are the owner of this project"},
        {"custom task: public owner", kPlainUser, [] { return ASK(CanCreateCustomTask, false, false, kPublic, 50); },
            false, "You are not the owner of this project"},
        // Recurrence settings name the future project before the deletion and gate on the schema.
        {"auto deadline: not recurrent", {.Version = 100},
            [] { return ASK(CanChangeProjectAutoDeadline, true, 0, kMe, 0); }, false, "This project is non-recurrent"},
        {"auto deadline: future", {.Version = 100}, [] { return ASK(CanChangeProjectAutoDeadline, true, 1, kMe, 0); },
            false, "This is a future project"},
        {"auto deadline: schema 146", {.Version = 146},
            [] { return ASK(CanChangeProjectAutoDeadline, true, 1, kMe, 50); }, false,
            "The database version is lower than 147"},
        {"auto deadline: deleted", {.Version = 147}, [] { return ASK(CanChangeProjectAutoDeadline, true, 1, kMe, 50); },
            false, "This project is deleted"},
        {"auto deadline: owner", {.Version = 147}, [] { return ASK(CanChangeProjectAutoDeadline, false, 1, kMe, 50); },
            true, "You are the owner of this project"},
        {"initialization: schema 149", {.Version = 149},
            [] { return ASK(CanChangeOwnersAndInstructionsInitializationRule, true, 1, kMe, 50); }, false,
            "The database version is lower than 150"},
        {"initialization: not owner", {.Version = 150},
            [] { return ASK(CanChangeOwnersAndInstructionsInitializationRule, false, 1, kOther, 50); }, false,
            "You are not the owner of this project"},
        {"previous: not recurrent", kAdminUser,
            [] { return ASK(CanCopyOwnersAndInstructionsFromPreviousProject, true, true, -1, 0, kMe, 0); }, false,
            "This project is non-recurrent"},
        {"previous: future", kAdminUser,
            [] { return ASK(CanCopyOwnersAndInstructionsFromPreviousProject, true, true, 1, 0, kMe, 0); }, false,
            "This is a future project"},
        {"previous: schema 84", {.Roles = kAdmin, .Version = 84},
            [] { return ASK(CanCopyOwnersAndInstructionsFromPreviousProject, true, true, 1, 0, kMe, 50); }, false,
            "The database version is lower than 85"},
        {"previous: deleted", kAdminUser,
            [] { return ASK(CanCopyOwnersAndInstructionsFromPreviousProject, true, true, 1, 0, kMe, 50); }, false,
            "This project is deleted"},
        {"previous: closed", kAdminUser,
            [] { return ASK(CanCopyOwnersAndInstructionsFromPreviousProject, true, false, 1, 0, kMe, 50); }, false,
            "This project is closed"},
        {"previous: none", kAdminUser,
            [] { return ASK(CanCopyOwnersAndInstructionsFromPreviousProject, false, false, 1, 0, kMe, 50); }, false,
            "Previous project doesn't exist"},
        {"previous: manager", kManagerUser,
            [] { return ASK(CanCopyOwnersAndInstructionsFromPreviousProject, false, false, 1, 49, kOther, 50); }, true,
            kMA},
        {"template: schema 36 first", {.Roles = kAdmin, .Version = 36},
            [] { return ASK(CanCopyOwnersAndInstructionsFromTemplate, true, true, kMe, 0); }, false,
            "The database version is lower than 37"},
        {"template: future", kAdminUser,
            [] { return ASK(CanCopyOwnersAndInstructionsFromTemplate, true, true, kMe, 0); }, false,
            "This is a future project"},
        {"template: deleted", kAdminUser,
            [] { return ASK(CanCopyOwnersAndInstructionsFromTemplate, true, true, kMe, 50); }, false,
            "This project is deleted"},
        {"template: closed", kAdminUser,
            [] { return ASK(CanCopyOwnersAndInstructionsFromTemplate, true, false, kMe, 50); }, false,
            "This project is closed"},
        {"template: owner", kPlainUser,
            [] { return ASK(CanCopyOwnersAndInstructionsFromTemplate, false, false, kMe, 50); }, true,
            "You are the owner of this project"},
    });
}

// Just the yes or no is compared here, so the rows carry no reason and do not go through Run. The
// first four each put one obstacle before an administrator who owns the project; the manager row
// shows that schema 64 is enough.
TEST_F(PermissionRulesTest, ChangingTheProjectOffice)
{
    struct Row {
        const char *What;
        World Given;
        bool Deleted, Completed;
        qint64 Owner, ProjectID;
        bool Allowed;
    };
    const std::vector<Row> rows {
        {"schema 63", {.Roles = kAdmin, .Version = 63}, false, false, kMe, 50, false},
        {"deleted", kAdminUser, true, false, kMe, 50, false},
        {"completed", kAdminUser, false, true, kMe, 50, false},
        {"future", kAdminUser, false, false, kMe, 0, false},
        {"manager", {.Roles = kManager, .Version = 64}, false, false, kOther, 50, true},
        {"owner", kPlainUser, false, false, kMe, 50, true},
        {"anyone else", kPlainUser, false, false, kOther, 50, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.What);
        FFacts->W = row.Given;
        EXPECT_EQ(CanChangeProjectOffice(row.Deleted, row.Completed, 3, row.Owner, row.ProjectID), row.Allowed);
    }
}

// Roles are bits, not ranks. The administrator bit includes the manager's privileges but neither
// billing nor the GL account right, which both come with the billing bit. The outsourcer bit takes
// rights away even beside the administrator bit.
TEST_F(PermissionRulesTest, RoleAndImportRules)
{
    const World outsourcerAdmin {.Roles = kOutsourcer | kAdmin};
    const World billing {.Roles = kBilling};
    // The schema gates are tried just below their limit, 56 for Excel and documents and 58 for
    // QuickBooks; Excel at 57 and QuickBooks at 59 must pass. The plain user at version 1 fails
    // both Excel checks and gets the role text, which settles their order.
    Run({
        {"administrator", kAdminUser, [] { return ASK(HasAdministratorPrivileges); }, true,
            "You have administrator privileges"},
        {"not administrator", kManagerUser, [] { return ASK(HasAdministratorPrivileges); }, false,
            "You don't have administrator privileges"},
        {"manager via administrator", kAdminUser, [] { return ASK(HasManagerPrivileges); }, true,
            "You have manager privileges"},
        {"not manager", billing, [] { return ASK(HasManagerPrivileges); }, false, "You don't have manager privileges"},
        {"non-outsourcer", kPlainUser, [] { return ASK(HasNonOutsourcerPrivileges); }, true,
            "Allowed for your privileges"},
        {"outsourcer with other roles", outsourcerAdmin, [] { return ASK(HasNonOutsourcerPrivileges); }, false,
            "Not allowed for your privileges"},
        {"billing", billing, [] { return ASK(HasBillingPrivileges); }, true, "You have billing privileges"},
        {"no billing", kAdminUser, [] { return ASK(HasBillingPrivileges); }, false,
            "You do not have billing privileges"},
        {"GL account", billing, [] { return ASK(CanCreateGlAccount); }, true, "Allowed for your privileges"},
        {"no GL account", kAdminUser, [] { return ASK(CanCreateGlAccount); }, false,
            "You don't have accountant privileges"},
        {"manage users", kAdminUser, [] { return ASK(CanManageUsers); }, true, "You have administrator privileges"},
        {"edit offices as manager", kManagerUser, [] { return ASK(CanEditOffices); }, false,
            "You don't have administrator privileges"},
        {"delete offices", kAdminUser, [] { return ASK(CanDeleteOffices); }, true, "You have administrator privileges"},
        {"bulk reassign", kManagerUser, [] { return ASK(CanBulkReassignUsers); }, true, kMA},
        {"no bulk reassign", kPlainUser, [] { return ASK(CanBulkReassignUsers); }, false,
            "You don't have manager and/or administrator privileges"},
        // Imports: the role before the schema gate.
        {"excel: not manager", {.Version = 1}, [] { return ASK(CanImportClientsFromExcel); }, false,
            "You don't have manager privileges"},
        {"excel: schema 56", {.Roles = kManager, .Version = 56}, [] { return ASK(CanImportClientsFromExcel); }, false,
            "The database version is lower than 57"},
        {"excel", {.Roles = kManager, .Version = 57}, [] { return ASK(CanImportClientsFromExcel); }, true,
            "You have manager privileges"},
        {"quickbooks: not manager", kPlainUser, [] { return ASK(CanImportClientsFromQuickBooks); }, false,
            "Not allowed for your privileges"},
        {"quickbooks: schema 58", {.Roles = kAdmin, .Version = 58}, [] { return ASK(CanImportClientsFromQuickBooks); },
            false, "The database version is lower than 59"},
        {"quickbooks", {.Roles = kAdmin, .Version = 59}, [] { return ASK(CanImportClientsFromQuickBooks); }, true,
            "Allowed for your privileges"},
        {"documents: outsourcer", outsourcerAdmin, [] { return ASK(CanImportDocuments); }, false,
            "Not allowed for your privileges"},
        {"documents: schema 56", {.Version = 56}, [] { return ASK(CanImportDocuments); }, false,
            "The database version is lower than 57"},
        {"documents", kPlainUser, [] { return ASK(CanImportDocuments); }, true, "Allowed for your privileges"},
    });
}

// Facts about the chosen user can overrule the administrator role: he cannot impersonate himself,
// nor hide a user who is already hidden or not cached. An unknown user refuses here, while an
// unknown owner allows in the task and project ladders. For invitations the outsourcer bit
// outweighs both the administrator role and the right to invite oneself.
TEST_F(PermissionRulesTest, UserRules)
{
    const World outsourcerAdmin {.Roles = kOutsourcer | kAdmin};
    Run({
        {"impersonate: not administrator", kManagerUser, [] { return ASK(CanImpersonateUser, kOther); }, false,
            "You don't have administrator privileges"},
        {"impersonate: himself", kAdminUser, [] { return ASK(CanImpersonateUser, kMe); }, false,
            "You cannot impersonate yourself"},
        {"impersonate", kAdminUser, [] { return ASK(CanImpersonateUser, kOther); }, true,
            "You have administrator privileges"},
        {"invite: outsourcer administrator, himself", outsourcerAdmin, [] { return ASK(CanInviteUser, kMe); }, false,
            "Outsourcers are not allowed to invite anybody."},
        {"invite: manager", kManagerUser, [] { return ASK(CanInviteUser, kOther); }, true, kMA},
        {"invite: himself", kPlainUser, [] { return ASK(CanInviteUser, kMe); }, true,
            "You are allowed to send an invite to yourself"},
        {"invite: another", kPlainUser, [] { return ASK(CanInviteUser, kOther); }, false,
            "You don't have manager and/or administrator privileges to invite other people, you can only invite "
            "yourself"},
        {"hide: not cached", kAdminUser, [] { return ASK(CanHideAndDisableUser, kMissing); }, false,
            "User ID not found: 99"},
        {"hide: already hidden", kAdminUser, [] { return ASK(CanHideAndDisableUser, kGone); }, false,
            "Selected user is already hidden and disabled"},
        {"hide", kAdminUser, [] { return ASK(CanHideAndDisableUser, kOther); }, true,
            "You have administrator privileges"},
        {"hide: manager", kManagerUser, [] { return ASK(CanHideAndDisableUser, kOther); }, false,
            "You don't have administrator privileges"},
    });
}

// Tests the change from both sides: at 178 the billing bit holds the right and the work-time bit
// gives nothing, at 179 they trade places. The last row shows that the administrator bit alone
// does not give it at schema 205.
TEST_F(PermissionRulesTest, WorkTimeRightMovesFromBillingToWorkTimeRoleAtSchema179)
{
    struct Row {
        qint32 Roles;
        int Version;
        bool Right;
    };
    for (const Row &row : std::vector<Row> {{kBilling, 178, true}, {kWorkTime, 178, false}, {kBilling, 179, false},
             {kWorkTime, 179, true}, {kAdmin, 205, false}}) {
        // These rows have no label, so the trace is made from their values, for example "roles 16,
        // schema 178".
        SCOPED_TRACE(testing::Message() << "roles " << row.Roles << ", schema " << row.Version);
        FFacts->W = {.Roles = row.Roles, .Version = row.Version};
        EXPECT_EQ(HasWorkTimePrivileges(), row.Right);
    }
}

// There are two ways to enter work time for a project or task. The billing role covers anyone's
// item, even at schema 205, where it no longer carries the work-time right. Others need that right
// together with the manager role or ownership, so an administrator is refused on his own project
// without it.
TEST_F(PermissionRulesTest, WorkTimeRules)
{
    const World billing {.Roles = kBilling};
    const World workTimeOld {.Roles = kWorkTime, .Version = 178};
    const World workTime {.Roles = kWorkTime};
    // Each bit does its part: kWorkTime permits the entry and kManager extends it to other
    // people's items. With kManager alone, even the owner of a task is refused.
    const World managerWorkTime {.Roles = kManager | kWorkTime};
    // For a project, deletion and the future project are named before the schema, so version 10
    // goes unmentioned in the first two rows. For tasks, shortcuts and customers version 97 is
    // refused although the role would do. The shortcut and customer rules take no arguments, so
    // they can look just at the session; the shortcut accepts billing or the work-time right.
    Run({
        // Project: deleted and future are named before the schema gate.
        {"project: deleted", {.Roles = kBilling, .Version = 10},
            [] { return ASK(CanAddProjectWorkTime, true, kMe, 0); }, false, "The project is deleted"},
        {"project: future", {.Roles = kBilling, .Version = 10},
            [] { return ASK(CanAddProjectWorkTime, false, kMe, 0); }, false,
            "You can not enter work time for future project"},
        {"project: schema 97", {.Roles = kBilling, .Version = 97},
            [] { return ASK(CanAddProjectWorkTime, false, kMe, 50); }, false, "The database version is lower than 98"},
        {"project: billing on anyone's", billing, [] { return ASK(CanAddProjectWorkTime, false, kOther, 50); }, true,
            "You do have billing privileges to enter work time for any project"},
        {"project: administrator without the right", kAdminUser,
            [] { return ASK(CanAddProjectWorkTime, false, kMe, 50); }, false,
            "You do not have privileges to enter work time"},
        {"project: work-time role before 179", workTimeOld, [] { return ASK(CanAddProjectWorkTime, false, kMe, 50); },
            false, "You do not have privileges to enter work time"},
        {"project: manager with the right", managerWorkTime,
            [] { return ASK(CanAddProjectWorkTime, false, kOther, 50); }, true,
            "You have manager and/or administrator privileges and can enter work time"},
        {"project: owner", workTime, [] { return ASK(CanAddProjectWorkTime, false, kMe, 50); }, true,
            "You are the owner of this project and can enter work time"},
        {"project: not owner", workTime, [] { return ASK(CanAddProjectWorkTime, false, kOther, 50); }, false,
            "You are not the owner of this project or can not enter work time"},
        // Task.
        {"task: schema 97", {.Roles = kBilling, .Version = 97}, [] { return ASK(CanAddTaskWorkTime, kMe); }, false,
            "The database version is lower than 98"},
        {"task: billing", billing, [] { return ASK(CanAddTaskWorkTime, kOther); }, true,
            "You do have billing privileges to enter work time for any task"},
        {"task: no right", kManagerUser, [] { return ASK(CanAddTaskWorkTime, kMe); }, false,
            "You do not have privileges to enter work time"},
        {"task: manager with the right", managerWorkTime, [] { return ASK(CanAddTaskWorkTime, kOther); }, true,
            "You have manager and/or administrator privileges and can enter work time"},
        {"task: owner", workTime, [] { return ASK(CanAddTaskWorkTime, kMe); }, true,
            "You are the owner of this task and can enter work time"},
        {"task: not owner", workTime, [] { return ASK(CanAddTaskWorkTime, kOther); }, false,
            "You are not the owner of this task or can not enter work time"},
        // Shortcuts and clients: no link to an item.
        {"shortcut: schema 97", {.Roles = kBilling, .Version = 97}, [] { return ASK(CanAddWorkTime); }, false,
            "The database version is lower than 98"},
        {"shortcut: billing after 179", billing, [] { return ASK(CanAddWorkTime); }, true, "You can enter work time"},
        {"shortcut: work time", workTime, [] { return ASK(CanAddWorkTime); }, true, "You can enter work time"},
        {"shortcut: neither", kAdminUser, [] { return ASK(CanAddWorkTime); }, false,
            "You do not have permission to enter work time"},
        {"customer: schema 97", {.Roles = kWorkTime, .Version = 97}, [] { return ASK(CanEnterCustomerWorkTime); },
            false, "The database version is lower than 98"},
        {"customer", workTime, [] { return ASK(CanEnterCustomerWorkTime); }, true,
            "You can enter work time for this customer"},
        {"customer: neither", workTimeOld, [] { return ASK(CanEnterCustomerWorkTime); }, false,
            "You do not have permission to enter work time for this customer"},
    });
}

// Editing and deleting treat managers differently: a manager may edit anyone's note but delete
// just his own, and the reason is then the ownership, not the role. An administrator may do both
// with another user's note.
TEST_F(PermissionRulesTest, QuickNoteRules)
{
    Run({
        {"edit: administrator", kAdminUser, [] { return ASK(CanEditQuickNote, kOther); }, true,
            "You have administrator privileges"},
        {"edit: manager, anyone's", kManagerUser, [] { return ASK(CanEditQuickNote, kOther); }, true,
            "You have manager privileges"},
        {"edit: owner", kPlainUser, [] { return ASK(CanEditQuickNote, kMe); }, true,
            "You are the owner of this quick note"},
        {"edit: anyone else", kPlainUser, [] { return ASK(CanEditQuickNote, kOther); }, false,
            "Only the owner of this note and administrators can edit it"},
        {"delete: administrator", kAdminUser, [] { return ASK(CanDeleteQuickNote, kOther); }, true,
            "You have administrator privileges"},
        {"delete: manager, own", kManagerUser, [] { return ASK(CanDeleteQuickNote, kMe); }, true,
            "You are the owner of this quick note"},
        {"delete: manager, anyone's", kManagerUser, [] { return ASK(CanDeleteQuickNote, kOther); }, false,
            "Only the owner of this note and administrators can delete it"},
    });
}

TEST_F(PermissionRulesTest, RulesReadTheFactsAtEachCallAndNeedThemInstalled)
{
    FFacts->W = kPlainUser;
    EXPECT_FALSE(CanManageUsers());
    // Changes the fake in place without installing it again, so the opposite answer on the next
    // line needs a rule that reads the roles at each call.
    FFacts->W.Roles = kAdmin;
    EXPECT_TRUE(CanManageUsers());

    // One cache lookup per user and call, however many steps read it.
    FFacts->Lookups = 0;
    // Calls the Reason function alone, since ASK would ask twice and raise the count. The
    // administrator role set above still holds, hence kMA. Owner and manager are both kOther, and
    // the checks for a cached user, the completion switch and the public flag have to share the
    // two lookups.
    EXPECT_EQ(CanCompleteTaskReason(0, false, 0, kOther, kOther), kMA);
    EXPECT_EQ(FFacts->Lookups, 2); // the current user, the owner

    SetPermissionFacts(nullptr);
    // Without facts a rule must not answer false, which would look like an ordinary refusal. It
    // has to fail with this text, which MessageOf hands back for the comparison.
    EXPECT_EQ(test::MessageOf([] { CanManageUsers(); }),
        "The permission rules were asked before the session installed its permission facts");
}

} // namespace
} // namespace bcv
