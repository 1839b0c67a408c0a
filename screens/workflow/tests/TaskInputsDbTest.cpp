// The task owner combo and the task priority group against the real server: which owners are offered
// and in what order, selecting owners, the open tasks of an owner as priorities, the preselected item
// and the label beside the combo.
#include "platform/widgets/InputEditors.h"
#include "screens/workflow/ClassVDCG_TaskPriority.h"
#include "screens/workflow/ClassVDC_TaskOwner.h"
#include "screens/workflow/tests/WorkflowTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QLabel>

using namespace bcv;
using namespace bcv::test;

namespace {

// Collects the shown texts in item order, so comparing the result with an expected list checks the
// order as well as the content.
QStringList Texts(const QComboBox &ACombo)
{
    QStringList texts;
    for (int i = 0; i < ACombo.count(); ++i)
        texts << ACombo.itemText(i);
    return texts;
}

// The item IDs in display order. In the priority combo an ID is the place a task would take: 1 is
// the top entry, and the entry for an existing task of priority n has ID n + 1.
QList<qint64> Ids(const TComboBoxEdit &ACombo)
{
    QList<qint64> ids;
    for (int i = 0; i < ACombo.count(); ++i)
        ids << ACombo.ItemID(i);
    return ids;
}

using TaskInputs = WorkflowInputsDatabase;

TEST_F(TaskInputs, OwnerListOffersVisibleUsersByNameThenTheRulesThenLiveRelationshipTypes)
{
    TComboBoxEdit combo(&FForm);
    TComboBoxView_TaskOwner *view = TInputControlData_TaskOwner::Link(&FForm, FManager.get(), &combo);
    view->Build();
    // The combo is read after this wait, since the list may still be loading when Build returns.
    view->WaitForControl();
    // "bob" between "Ann" and "Zed" shows that names are ordered without regard to case; a plain
    // character order would put it after "Zed".
    EXPECT_EQ(Texts(combo),
        QStringList(
            {QStringLiteral("Ann"), QStringLiteral("bob"), QStringLiteral("Zed"), QStringLiteral("Project owner"),
                QStringLiteral("Employee who completed the task before"), QStringLiteral("Client representative"),
                QStringLiteral("\"Manager\" superior of the client representative"),
                QStringLiteral("The user with \"Partner\" client relationship")}))
        << "the hidden user, the deleted type and the type of another kind are left out";

    // An owner is a type plus a value. Here the value picks the relationship type "Partner", not
    // user 2.
    const TWF_TaskOwner partner {totRelationshipUser, 2};
    view->SetTaskOwner(partner);
    EXPECT_EQ(view->GetTaskOwner(), partner);
    EXPECT_EQ(combo.currentText(), QStringLiteral("The user with \"Partner\" client relationship"));

    view->SetTaskOwner(TWF_TaskOwner {totUser, 3});
    EXPECT_EQ(view->GetTaskOwner(), partner) << "an owner not in the list leaves the selection";
    view->SetTaskOwner(TWF_TaskOwner {totRelationshipSuperior, 3});
    EXPECT_EQ(view->GetTaskOwner(), partner) << "the deleted relationship type is not offered";

    // Clearing is different from asking for an owner who is not listed: it does drop the
    // selection, and both parts of the owner then read as empty.
    view->SetTaskOwner(kNoTaskOwner);
    EXPECT_EQ(view->GetTaskOwner().OwnerType, totNone);
    EXPECT_EQ(view->GetTaskOwner().ValueID, 0);
}

TEST_F(TaskInputs, OwnerSetBeforeTheListIsBuiltIsSelectedAfterTheBuild)
{
    TComboBoxEdit combo(&FForm);
    TComboBoxView_TaskOwner *view = TInputControlData_TaskOwner::Link(&FForm, FManager.get(), &combo);
    // The combo has no items yet, so the view must remember the request and apply it once the list
    // is filled. User 4 is "bob".
    view->SetTaskOwner(TWF_TaskOwner {totUser, 4});
    view->Build();
    view->WaitForControl();
    EXPECT_EQ(view->GetTaskOwner(), (TWF_TaskOwner {totUser, 4}));
    EXPECT_EQ(combo.currentText(), QStringLiteral("bob"));
}

struct PriorityCase {
    const char *Name;
    qint64 Owner;
    // The task being edited, which is left out of the list; 0 leaves out none.
    qint64 IgnoredTask;
    // The priority asked for. 0 selects the last item, and so does a value without an item of its
    // own.
    qint64 Priority;
    bool Permitted;
    QList<qint64> Ids;
    qint64 Selected; ///< 0: no selection
    bool Enabled;
    const char *Label;
};

TEST_F(TaskInputs, PriorityListSelectionAndLabelFollowTheOwnersOpenTasks)
{
    // Task 12 has priority 2, so its entry has ID 3. Ignoring it leaves 1, 2 and 4: priority 2 is
    // still found, while 3 has no item and falls to the last one, 4, labelled LOWEST. With ID 1 as
    // the sole item, the label is HIGHEST.
    const PriorityCase cases[] = {
        {"owner without open tasks", 4, 0, 0, true, {1}, 1, true, "Priority: HIGHEST"},
        {"new task of an owner with three", 1, 0, 0, true, {1, 2, 3, 4}, 4, true, "Priority: LOWEST - due after:"},
        {"edited task 12 at priority 2", 1, 12, 2, true, {1, 2, 4}, 2, true, "Priority: 2 - due after:"},
        {"edited task 12 at priority 3", 1, 12, 3, true, {1, 2, 4}, 4, true, "Priority: LOWEST - due after:"},
        {"priority 1 of a new task", 1, 0, 1, true, {1, 2, 3, 4}, 1, true, "Priority: HIGHEST"},
        {"no owner", 0, 0, 0, true, {}, 0, false, "Priority:"},
        {"refused permission", 1, 0, 0, false, {1, 2, 3, 4}, 4, false, "Priority: LOWEST - due after:"},
    };
    for (const PriorityCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TComboBoxEdit combo(&FForm);
        QLabel label(&FForm);
        auto *group = FManager->AddGroup(std::make_unique<TInputControlGroup_TaskPriority>(&FForm, FManager.get()));
        group->Link(&combo, &label);
        group->SetOnPermit([&c] { return c.Permitted; });
        // No Build is called here: giving the owner fills the list, so the permission and the
        // ignored task are set first.
        group->SetToBeIgnoredTaskID(c.IgnoredTask);
        group->SetTaskOwnerAndPriority(c.Owner, c.Priority);
        group->ComboView()->WaitForControl();
        EXPECT_EQ(Ids(combo), c.Ids);
        EXPECT_EQ(group->GetTaskPriority(), c.Selected);
        // A refused permission disables the combo, but its list and selection are still filled.
        EXPECT_EQ(combo.isEnabled(), c.Enabled);
        EXPECT_EQ(label.text(), QLatin1String(c.Label));
        // The combo and label end with this iteration while the manager goes on to the next case,
        // so the view on them is removed first.
        FManager->Delete(group->ComboView());
    }
}

TEST_F(TaskInputs, PriorityItemsNameTheTaskItsInstructionsAndItsClient)
{
    TComboBoxEdit combo(&FForm);
    QLabel label(&FForm);
    auto *group = FManager->AddGroup(std::make_unique<TInputControlGroup_TaskPriority>(&FForm, FManager.get()));
    group->Link(&combo, &label);
    group->SetTaskOwner(1);
    group->ComboView()->WaitForControl();
    const QStringList texts = Texts(combo);
    // Stops here on a wrong count, because the lines below index the list.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], QStringLiteral("-- HIGHEST PRIORITY --"));
    EXPECT_EQ(texts[1], QStringLiteral("Priority 1: TaskID #11: Call the bank"));
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("Priority 2: TaskID #12 for "))) << texts[2].toStdString();
    EXPECT_TRUE(texts[2].contains(QStringLiteral("Smith"))) << texts[2].toStdString();
    EXPECT_EQ(texts[3], QStringLiteral("Priority 3: TaskID #13"));

    // Another owner replaces the list; the label follows the user's choice.
    group->SetTaskOwner(4);
    // The list is loaded anew for the other owner, so it needs a second wait. User 4 has no open
    // tasks, which leaves the top entry alone.
    group->ComboView()->WaitForControl();
    EXPECT_EQ(Texts(combo), QStringList {QStringLiteral("-- HIGHEST PRIORITY --")});
}

} // namespace
