// The create-project window and its owner and template inputs against the real server: the owners and
// templates offered, a recurrent project created through the window with an automatic deadline and a
// task override as the workflow records store it, the input errors, several clients, and another
// workstation hearing of the new project.
#include "foundation/core/DateTime.h"
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/BarMenuFilterViewClassFactory.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/frmLongOperation.h"
#include "gui/inputs/ClassVDC_Customer.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/InputEditors.h"
#include "records/clients/ClientRecordsRegistration.h"
#include "records/notes/ClassDBC_Notes.h"
#include "records/notes/NotesAndProblemsServices.h"
#include "records/offices/OfficeRecordsRegistration.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "records/workflow/WorkflowRegistration.h"
#include "screens/ScreensRegistration.h"
#include "screens/clients/FormEditNote.h"
#include "screens/clients/FormEditNoteModal.h"
#include "screens/clients/FrameNotes.h"
#include "screens/workflow/ClassVDCG_ProjectAutoDeadline.h"
#include "screens/workflow/ClassVDCG_ProjectTemplate.h"
#include "screens/workflow/ClassVDC_ProjectDeadlineType.h"
#include "screens/workflow/ClassVDC_ProjectOwner.h"
#include "screens/workflow/ClassVDC_ProjectTemplate.h"
#include "screens/workflow/ClassVDC_TaskOwner.h"
#include "screens/workflow/FormCreateProject.h"
#include "screens/workflow/FormDialogsProjectAutoDeadline.h"
#include "screens/workflow/FormEditFutureTaskProperties.h"
#include "screens/workflow/tests/CreateProjectTestSupport.h"
#include "screens/workflow/tests/ProjectScreensTestHelpers.h"
#include "screens/workflow/tests/WorkflowTestSupport.h"
#include "security/DBC_UserActionRecord.h"
#include "security/tests/UserActionTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace bcv;
using namespace bcv::test;

namespace {

// The result keeps whole days with no time part, so expected due dates can be compared with
// EXPECT_EQ instead of a tolerance.
TDateTime Day(int AYear, int AMonth, int ADay)
{
    return QDateToDateTime(QDate(AYear, AMonth, ADay));
}

// Each top-level row becomes one string in the order the list shows it, so one list comparison
// covers content and sorting. An empty column still leaves its bar: a step without instructions
// reads "2|Project owner|Prepare|".
QStringList Rows(const QTreeWidget &AList)
{
    QStringList rows;
    for (int i = 0; i < AList.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = AList.topLevelItem(i);
        rows << QStringList({item->text(0), item->text(1), item->text(2), item->text(3)}).join(QLatin1Char('|'));
    }
    return rows;
}

using CreateProject = CreateProjectDatabase;

/// Wakes the workstation's polling and serves the main thread until the predicate holds.
bool PollUntil(TDBC_Factory &AWorkstation, const std::function<bool()> &APredicate)
{
    QElapsedTimer timer;
    timer.start();
    // The body runs before the clock is looked at, so polling is woken at least once. The 15
    // second limit is tested between rounds, which means a failing wait can overrun it by one
    // round of the event loop.
    do {
        AWorkstation.WakeUpPolling();
        if (RunEventLoopUntil(APredicate, 200))
            return true;
    } while (timer.elapsed() < 15000);
    return false;
}

// The names sort without regard to case: by character code "Zed" would come before "bob". User 3
// (Hal) is hidden in the fixture and so is missing from the list until a value asks for him.
TEST_F(CreateProject, OwnerComboListsVisibleUsersByNameThenTheRepresentativeAndAddsAHiddenOwner)
{
    TComboBoxEdit combo(&FForm);
    TComboBoxView_ProjectOwner *view = TInputControlData_ProjectOwner::Link(&FForm, FManager.get(), &combo);
    view->Build();
    view->WaitForControl();
    EXPECT_EQ(ComboTexts(combo),
        QStringList({QStringLiteral("Ann"), QStringLiteral("bob"), QStringLiteral("Zed"),
            QStringLiteral("Client representative or current user if not available")}));

    // Each owner is set and read back through the view, because the combo itself only shows a
    // text. Selecting user 3 grows the list from the four entries above to five, so an existing
    // project of a hidden user could still show its owner.
    view->SetProjectOwner({potClientRepresentative, 0});
    EXPECT_EQ(view->GetProjectOwner(), (TWF_ProjectOwner {potClientRepresentative, 0}));
    view->SetProjectOwner({potUser, 3});
    EXPECT_EQ(view->GetProjectOwner(), (TWF_ProjectOwner {potUser, 3})) << "the hidden user is added";
    EXPECT_EQ(combo.currentText(), QStringLiteral("Hal"));
    EXPECT_EQ(combo.count(), 5);
    // Having no owner must survive the round trip as its own value and not fall back to the entry
    // that was selected before.
    view->SetProjectOwner(kNoProjectOwner);
    EXPECT_EQ(view->GetProjectOwner(), kNoProjectOwner);
}

// Template 5 is deleted and appears in none of the cases, whatever the switches say. Templates 1
// and 3 have a recurrency type other than 0, and template 4 is the disabled one.
TEST_F(CreateProject, TemplateComboShowsDisabledAndRecurrentTemplatesOnlyWhenAsked)
{
    struct Case {
        const char *Name;
        qint64 Excluded;
        bool Disabled;
        bool Recurrent;
        QStringList Texts;
    };
    // The last case combines two filters: leaving out id 2 removes "Tax & books", and with the
    // recurrent ones off templates 1 and 3 are missing too, so "Old" stands alone. An excluded id
    // of -1 matches no template.
    const Case cases[] = {
        {"by default", -1, false, false, {"Tax & books"}},
        {"with the recurrent ones", -1, false, true, {"Monthly review", "Semi", "Tax & books"}},
        {"with the disabled ones, one left out", 2, true, false, {"Old"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TComboBoxEdit combo(&FForm);
        TComboBoxView_ProjectTemplate *view = TInputControlData_ProjectTemplate::Link(&FForm, FManager.get(), &combo);
        // The three switches are set before Build, so the first list is already filtered and the
        // test needs no rebuild.
        view->SetExcludeProjectTemplateID(c.Excluded);
        view->SetIsShowDisabled(c.Disabled);
        view->SetIsShowRecurrent(c.Recurrent);
        view->Build();
        view->WaitForControl();
        EXPECT_EQ(ComboTexts(combo), c.Texts);
        // The combo dies at the end of the round while FManager lives on for the next case, so its
        // view is taken out of the manager first.
        FManager->Delete(view);
    }
}

TEST_F(CreateProject, TemplateButtonsOfferLiveTemplatesByNameAndKeepTheCheckedOneAcrossRebuilds)
{
    QWidget panel(&FForm);
    QList<qint64> heard;
    // The group reports its choice through the callback, and the heard list records each report in
    // order. Comparing the whole list therefore catches a missing report as well as a repeated
    // one.
    auto *group = TInputControlGroup_ProjectTemplates::Create(FA, &FForm, FManager.get(), &panel, 10);
    group->SetOnChange([&](qint64 AID) { heard << AID; });
    group->Build();
    FManager->BuildControls();
    // The first build reports 0, the id that stands for no template, so an owner can set its
    // initial state from the same callback it uses later.
    EXPECT_EQ(heard, QList<qint64>({0})) << "nothing checked at first";
    ASSERT_NE(group->Button(2), nullptr);
    // Qt reads a single ampersand in a button text as the mark of a shortcut key, so the name "Tax
    // & books" has to be doubled on the button.
    EXPECT_EQ(group->Button(2)->text(), QStringLiteral("Tax && books")) << "the ampersand shows as such";
    EXPECT_EQ(group->Button(4), nullptr) << "disabled";
    EXPECT_EQ(group->Button(5), nullptr) << "deleted";
    EXPECT_FALSE(group->ColumnSizes().isEmpty());

    // The choice is reported once, when it is set. The rebuild that follows finds template 3 again
    // and stays silent, which is why the list ends in a single 3.
    group->SetProjectTemplateID(3, true);
    group->Build();
    EXPECT_EQ(group->GetProjectTemplateID(), 3) << "kept by id";
    EXPECT_EQ(heard, QList<qint64>({0, 3}));

    // Disabled meanwhile: gone after the next rebuild, and the owner hears that none is chosen.
    Exec(QStringLiteral("UPDATE TT_TICKET_TYPES SET TICKET_TYPE_DISABLED=1 WHERE TICKET_TYPE_ID=3"));
    // The UPDATE goes straight to the database, past the record cache. Without this wait the
    // rebuild could still read template 3 as enabled and keep its button.
    ASSERT_TRUE(PollUntil(*FA, [&] {
        IDBC_CacheRecord<TDBC_ProjectTemplateRecord> record = FA->GetDBC<TDBC_ProjectTemplates>()->GetRecordIntf(3);
        return record && record->GetIsDisabled();
    }));
    group->Build();
    EXPECT_EQ(group->Button(3), nullptr);
    // The choice falls back to 0 because its button is gone, and this time the rebuild does
    // report, since the value really changed from 3 to 0.
    EXPECT_EQ(group->GetProjectTemplateID(), 0);
    EXPECT_EQ(heard, QList<qint64>({0, 3, 0}));
}

TEST_F(CreateProject, WithoutAnyTemplateTheWindowSaysWhereTemplatesAreMadeAndCreatesNothing)
{
    Exec(QStringLiteral("UPDATE TT_TICKET_TYPES SET TICKET_TYPE_DELETED = 1"));
    ASSERT_TRUE(PollUntil(*FA, [&] {
        // Template 5 is deleted from the start and 4 is disabled, so waiting for these three is
        // enough to leave nothing on offer. A record missing from the cache counts as gone, just
        // like one marked deleted.
        for (qint64 id : {1, 2, 3}) {
            IDBC_CacheRecord<TDBC_ProjectTemplateRecord> record
                = FA->GetDBC<TDBC_ProjectTemplates>()->GetRecordIntf(id);
            if (record && !record->GetDeletedValue())
                return false;
        }
        return true;
    }));
    // The window is opened after the cache has caught up, because it decides at load whether there
    // are templates at all.
    std::unique_ptr<TfrmCreateProject> form = Open({5});
    form->UpdateAllControls();
    EXPECT_FALSE(form->HasProjectTemplates());
    const QString why = Error(*form);
    EXPECT_TRUE(why.contains(QLatin1String("Administration > View project templates"))) << why.toStdString();
    // The refusal and the button's hint carry the same text, so a user who cannot press the button
    // can still find out why.
    EXPECT_FALSE(form->actProjectsCreate()->isEnabled());
    EXPECT_EQ(form->actProjectsCreate()->Hint(), why) << "not the owner question";

    // A template made meanwhile is offered at the next load and the hint goes.
    Exec(QStringLiteral("UPDATE TT_TICKET_TYPES SET TICKET_TYPE_DELETED = 0 WHERE TICKET_TYPE_ID = 2"));
    ASSERT_TRUE(PollUntil(*FA, [&] {
        IDBC_CacheRecord<TDBC_ProjectTemplateRecord> record = FA->GetDBC<TDBC_ProjectTemplates>()->GetRecordIntf(2);
        return record && !record->GetDeletedValue();
    }));
    // The new window is loaded before the assignment destroys the old one, so both exist for a
    // moment and the new one must not depend on state held by the first.
    form = Open({5});
    form->UpdateAllControls();
    EXPECT_TRUE(form->HasProjectTemplates());
    // With a template on offer but none chosen, the error moves on from "there are none" to asking
    // for a choice. The hint is cleared because it belonged to the first situation.
    EXPECT_EQ(Error(*form), QStringLiteral("Please choose a project template."));
    EXPECT_TRUE(form->actProjectsCreate()->Hint().isEmpty());
    EXPECT_EQ(form->actProjectsCreate()->Caption(), QStringLiteral("Create Project")) << "also after the updates";
}

TEST_F(CreateProject, TemplateButtonsFillColumnsFromTheLeft)
{
    // Ids 20 to 26 join the live templates 1, 2 and 3, which makes ten buttons. Both places marked
    // %1 take the same id, so the name ends in the template's number.
    for (int i = 0; i < 7; ++i)
        Exec(QStringLiteral("INSERT INTO TT_TICKET_TYPES (TICKET_TYPE_ID, TICKET_TYPE_NAME, TICKET_TYPE_DISABLED, "
                            "TICKET_TYPE_DELETED) VALUES (%1, 'Template %1', 0, 0)")
                 .arg(20 + i));
    // Reconnecting makes the factory load the templates afresh, so the rows just inserted are
    // present without waiting for polling.
    FA->Disconnect();
    FA->Connect();
    QWidget form;
    QWidget panel(&form);
    auto *group = TInputControlGroup_ProjectTemplates::Create(FA, &form, FManager.get(), &panel, 10);
    group->Build();
    // Id 26 is the last row inserted. If it has a button, the rows before it were loaded too, and
    // the column sizes below count all ten.
    ASSERT_NE(group->Button(26), nullptr) << "the templates added before the connection";
    // Room for three columns of the widest button.
    form.resize(group->DeltaWidth() + 3 * (group->MaxButtonWidth() + 5) + 2, 400);
    // A resize alone is not relied on to lay the buttons out again, so this is called for the new
    // width. Ten buttons over three columns need four rows, and filling downwards from the left
    // gives 4, 4 and 2. The spare 2 in the width is too little for a fourth column.
    group->RecreateLayouts();
    EXPECT_EQ(group->ColumnSizes(), QList<int>({4, 4, 2}));
}

// This follows one project from the empty window to the stored rows. Later checks depend on
// earlier edits: the deadline type and the task override set through the dialogs are the values
// looked for in the tables.
TEST_F(CreateProject, ARecurrentProjectWithAnAutomaticDeadlineAndATaskOverrideIsStoredAsTheRecordsStoreIt)
{
    auto form = Open({5});
    EXPECT_FALSE(form->lgProjectBody()->isVisibleTo(form.get())) << "only the templates until one is chosen";
    EXPECT_FALSE(form->actProjectsCreate()->isEnabled());
    EXPECT_FALSE(form->IsFormModified()) << "closing an untouched window asks nothing";
    form->SelectProjectTemplate(1);
    EXPECT_TRUE(form->IsFormModified());
    form->UpdateAllControls();
    EXPECT_TRUE(form->actProjectsCreate()->isEnabled()) << "a template and an owner";
    // Choosing a template starts lists that are built through the control manager. The owner and
    // the task rows are read after this wait, since before it they may still be incomplete.
    form->InputControlManager().WaitForControls();
    EXPECT_TRUE(form->lgProjectBody()->isVisibleTo(form.get()));
    // The owner comes from the template, whose default manager is user 2, and not from the
    // session's user 1.
    EXPECT_EQ(form->OwnerView()->GetProjectOwner(), (TWF_ProjectOwner {potUser, 2}));
    EXPECT_TRUE(form->actProjectsSetAutoDeadline()->isEnabled());
    EXPECT_TRUE(form->actProjectsSetRecurrencyInstructionsRules()->isEnabled());
    // The rows were inserted with step 10 before step 9, and sorting the order as text would also
    // put "10" ahead of "2". The disabled step 11 is absent, and the line break and outer spaces
    // in the instructions of "Collect" are gone.
    EXPECT_EQ(Rows(*form->lvTaskInstructions()),
        QStringList({"1|Ann|Collect|Get the statements", "2|Project owner|Prepare|", "9|Ann|Nine|", "10|bob|Ten|"}))
        << "live steps in numeric order, instructions on one line";
    // "Collect" leads by name as well as by order. The list is put back in step order afterwards
    // because the edit below addresses the first row by position.
    form->SortTaskInstructions(QStringLiteral("Task Name"));
    EXPECT_EQ(Rows(*form->lvTaskInstructions()).first(), QStringLiteral("1|Ann|Collect|Get the statements"));
    form->SortTaskInstructions(QStringLiteral("Order"));

    // The start date and its previews come from the records' own calculations.
    const TDateTime start = Day(2024, 1, 31);
    form->SetInitialDate(start);
    // The expected values are calculated with the window's own recurrency and deadline, so the
    // test checks that the window passes on what the records compute. A start on the 31st makes it
    // a month-end case.
    const TWF_ProjectRecurrency monthly = form->Recurrency();
    EXPECT_EQ(form->DueBy(), monthly.CalcDeadlineDate(form->AutoDeadline(), start));
    EXPECT_EQ(
        form->ScheduleText(), monthly.GetUpcomingDatesText(form->AutoDeadline(), Variant::FromDateTime(start), 5));
    EXPECT_TRUE(form->CreationScheduleIsValid());

    {
        // The hook acts as the user while Execute runs the dialog. The braces end the guard right
        // after, so it cannot catch a dialog opened by a later step.
        DialogHookGuard<TfrmDialogProjectAutoDeadline> hook([](TfrmDialogProjectAutoDeadline &D) {
            D.DeadlineGroup()->DeadlineTypeView()->SetProjectDeadlineType(17, true);
            D.SaveAndClose();
        });
        form->actProjectsSetAutoDeadline()->Execute();
    }
    // The dialog's choice replaces the template's deadline type 1, and the due date follows at
    // once: 31 January plus one day crosses the month end to 1 February.
    EXPECT_EQ(form->AutoDeadline().FDeadlineType, 17);
    EXPECT_EQ(form->DueBy(), Day(2024, 2, 1)) << "1 calendar day after the start";
    EXPECT_FALSE(form->btnSelectDeadline()->isEnabled()) << "an automatic deadline rules the date";

    {
        DialogHookGuard<TfrmEditFutureTaskProperties> hook([](TfrmEditFutureTaskProperties &D) {
            // The owner list selects by item ids of its own, so the user is first translated by
            // the data behind the list. Passing 4 directly would not name user 4.
            auto *data = dynamic_cast<TInputControlData_TaskOwner *>(D.OwnerView()->ControlData());
            D.OwnerView()->SetID(data->ItemIDOf(TWF_TaskOwner {totUser, 4}), true);
            D.fraInstructions()->SetPlainText(QStringLiteral("Call the client"));
            D.SaveAndClose();
        });
        // The signal is emitted by hand in place of a real double click, so the window's
        // connection to the editor is tested along with the editor itself.
        emit form->lvTaskInstructions()->itemDoubleClicked(form->lvTaskInstructions()->topLevelItem(0), 0);
    }
    EXPECT_EQ(Rows(*form->lvTaskInstructions()).first(), QStringLiteral("1|bob|Collect|Call the client"));
    // The edit is kept in the window as an override and the template's step is left alone. This
    // one entry is the row expected in TT_TICKET_INSTRUCTIONS after saving.
    ASSERT_EQ(form->SavedInstructions().Count(), 1);

    EXPECT_EQ(Error(*form), QString());
    ASSERT_TRUE(form->Save());
    // Save hands work to thread pools, so the tables are queried after these have finished.
    // Without the wait the queries could run before the rows exist.
    WaitForWrites();

    const qint64 project = Value(QStringLiteral("SELECT MAX(TICKET_ID) FROM TT_TICKETS"));
    // CONCAT_WS skips NULL, so an unset column shortens the string and fails the comparison. The
    // comparison of the recurrent base with the ticket's own id yields 1 when the project is the
    // first of its own series. With no WHERE clause, the query also proves that a single project
    // was created.
    EXPECT_EQ(
        QueryColumn(QStringLiteral(
            "SELECT CONCAT_WS('|', TICKET_TYPE_ID, CUSTOMER_ID, TICKET_OWNER, TICKET_CREATOR, "
            "DATE_FORMAT(TICKET_DUEBY, '%Y-%m-%d'), TICKET_RECURRENCY_TYPE, TICKET_AUTODEADLINE_TYPE, "
            "TICKET_RECURRENCY_INSTRUCTIONS_RULES, TICKET_RECURRENT_BASE = TICKET_ID, TICKET_INFO) FROM TT_TICKETS")),
        QStringList({"1|5|2|1|2024-02-01|4|17|1|1|Review the books"}));
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', TT_TASK_TYPE_ID, TT_TASK_OWNER, TT_TASK_INSTRUCTIONS) "
                                         "FROM TT_TICKET_INSTRUCTIONS")),
        QStringList({"7|4|Call the client"}));
    // The template asks for its first task to be created, so one task exists at once, for step 7.
    // It belongs to bob (4) and not to Ann, the step's default, and its sequence is 1 in bob's own
    // list.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', TASK_TYPE_ID, TASK_OWNER, TASK_SEQ, TASK_INFO) FROM "
                                         "TT_TASKS WHERE TICKET_ID=%1")
                              .arg(project)),
        QStringList({"7|4|1|Call the client"}))
        << "the first task takes the override";
    const QStringList actions = Actions();
    // The count is asserted before the entries are indexed. The second entry must name the project
    // by type and id, and its text gives the start date, 31 January, rather than the due date.
    ASSERT_EQ(actions.size(), 2) << actions.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(actions[0].startsWith(QStringLiteral("309|"))) << actions[0].toStdString();
    EXPECT_TRUE(actions[1].startsWith(QStringLiteral("327|%1|%2|").arg(int(taeProject)).arg(project)));
    EXPECT_TRUE(actions[1].contains(QStringLiteral("dated as of 2024-01-31"))) << actions[1].toStdString();

    // Another workstation hears of the new project through the change log.
    TDBC_Factory &other = NewWorkstation();
    // This workstation connects after the project was saved, so it cannot have heard of the
    // creation. The UPDATE below gives it something to hear, and writes the text already stored so
    // the project stays as checked above.
    other.Connect();
    TRecordingListener heard;
    other.Subscribe(heard.Listener(), Mask({etProject}));
    Exec(QStringLiteral("UPDATE TT_TICKETS SET TICKET_INFO='Review the books' WHERE TICKET_ID=%1").arg(project));
    const QString expected = QStringLiteral("update %1 %2").arg(DbcEntityTypeToText(etProject)).arg(project);
    // The polling that is woken belongs to the other workstation. Waking FA here would do nothing
    // for the listener.
    EXPECT_TRUE(PollUntil(other, [&] { return heard.Lines().contains(expected); }))
        << heard.Lines().join(QLatin1Char(',')).toStdString();
}

TEST_F(CreateProject, CreateRefusesWhatTheWindowCannotCreate)
{
    struct Case {
        const char *Name;
        QList<qint64> Clients;
        qint64 EmailID;
        qint64 Template;
        std::function<void(TfrmCreateProject &)> Input;
        QString Message;
    };
    // Each failing case breaks one rule and meets the others, so the message can come from that
    // rule alone. Template 1 requires a client while 2 and 3 do not, which lets the later cases
    // run without one. The last two expect an empty message and show the limits: no client is fine
    // for template 2, and an e-mail is fine with a single client.
    const Case cases[] = {
        {"the template requires a client", {}, 0, 1, [](auto &) {},
            QStringLiteral("Please select a client for this project.")},
        {"no owner", {5}, 0, 1, [](auto &F) { F.OwnerView()->SetProjectOwner(kNoProjectOwner); },
            QStringLiteral("Please assign project owner.")},
        {"a semi-monthly start on the 14th", {}, 0, 3, [](auto &F) { F.SetInitialDate(Day(2024, 3, 14)); },
            QStringLiteral("There is a problem with the project start date:\nThe semimonthly projects must start on "
                           "15th and the last day of the month.")},
        {"one e-mail for two clients", {5, 6}, 77, 2, [](auto &) {},
            QStringLiteral("You cannot attach one email to many clients. Please either select one client or do not "
                           "attach an email when creating the project for several clients.")},
        {"no client needed", {}, 0, 2, [](auto &) {}, QString()},
        {"one e-mail for one client", {5}, 77, 2, [](auto &) {}, QString()},
    };
    QStringList boxes;
    // The guard is in place before any date is entered, because the wrong start date opens a
    // message box that would otherwise wait for a user.
    DialogHookGuard<TdlgMessageBox> box([&](TdlgMessageBox &ABox) {
        boxes << ABox.QuestionLabel()->text();
        ABox.PressButton(1);
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto form = Open(c.Clients, c.EmailID);
        form->SelectProjectTemplate(c.Template);
        form->InputControlManager().WaitForControls();
        // The input is applied after the lists are built, so that building them cannot overwrite
        // it, for instance by setting the template's owner again.
        c.Input(*form);
        EXPECT_EQ(Error(*form), c.Message);
    }
    // The count is taken here because the part below enters the 14th once more, which would add to
    // it.
    EXPECT_EQ(boxes.size(), 1) << "the start date is checked as soon as it is entered";

    auto form = Open({});
    form->SelectProjectTemplate(3);
    form->SetInitialDate(Day(2024, 3, 14));
    // A start date that breaks the rule leaves no schedule to preview and no due date, shown as 0.
    // Moving it by one day to the 15th makes the schedule valid again in the same window.
    EXPECT_EQ(form->ScheduleText(), QStringLiteral("N/A"));
    EXPECT_EQ(form->DueBy(), 0);
    form->SetInitialDate(Day(2024, 3, 15));
    EXPECT_TRUE(form->CreationScheduleIsValid());
}

TEST_F(CreateProject, ACancelledOverrideIsDroppedAndSeveralClientsGetAProjectEach)
{
    auto form = Open({5, 6});
    EXPECT_FALSE(form->CustomerView()->ComboBox()->isEnabled()) << "several clients";
    EXPECT_EQ(form->CustomerView()->ComboBox()->currentText(), QStringLiteral("2 clients selected"));
    form->SelectProjectTemplate(1);
    form->InputControlManager().WaitForControls();
    // Both edits below use this same pointer, so the first edit must update the row in place. If
    // it rebuilt the list, the pointer would dangle.
    QTreeWidgetItem *collect = form->lvTaskInstructions()->topLevelItem(0);
    {
        DialogHookGuard<TfrmEditFutureTaskProperties> hook([](TfrmEditFutureTaskProperties &D) {
            auto *data = dynamic_cast<TInputControlData_TaskOwner *>(D.OwnerView()->ControlData());
            D.OwnerView()->SetID(data->ItemIDOf(TWF_TaskOwner {totUser, 2}), true);
            D.SaveAndClose();
        });
        form->EditTaskInstructions(collect);
    }
    EXPECT_EQ(form->SavedInstructions().Count(), 1);
    {
        // The second edit is cancelled while an override from the first is saved. The step returns
        // to the template's values, so both projects are stored without any override row.
        DialogHookGuard<TfrmEditFutureTaskProperties> hook(
            [](TfrmEditFutureTaskProperties &D) { D.SetModalResult(mrCancel); });
        form->EditTaskInstructions(collect);
    }
    EXPECT_EQ(form->SavedInstructions().Count(), 0) << "cancelling drops the earlier override too";

    // A note typed in the window is held until the projects exist; each project gets it.
    auto *typer = new QTimer(qApp);
    // Adding a note runs a modal window that blocks the calling line, so the typing is done from a
    // timer that fires inside its event loop.
    QObject::connect(typer, &QTimer::timeout, typer, [typer] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *note = qobject_cast<TfrmEditNoteModal *>(widget);
                note && note->isVisible() && note->IsFormLoaded() && !note->IsLoading()) {
                // The timer stops before the save runs, since another tick during it would type
                // into the same note again. Until the window is visible and loaded, each tick does
                // nothing and the next one tries again.
                typer->stop();
                typer->deleteLater();
                note->NoteEditor()->Editor()->setPlainText(QStringLiteral("Call on Friday"));
                // Setting the text changes the editor alone, so the value is posted and the
                // controls are refreshed before the save action is executed.
                note->NoteEditor()->Editor()->PostEditValue();
                note->UpdateAllControls();
                note->SaveAndCloseAction()->Execute();
            }
    });
    typer->start(20);
    // The note window is made available just for the call to Add. It is withdrawn right after,
    // because the installed lambda holds this fixture and must not outlive it.
    InstallNoteScreens({FA, [this] { return FSession->GetSessionMutex(); }});
    form->fraNotes()->Add();
    InstallNoteScreens({});
    ASSERT_EQ(form->fraNotes()->DeferredNoteTable()->GetCount(), 1);

    // The progress window stays until its user closes it once the run has ended.
    QTimer closer;
    int progressWindows = 0;
    // Save does not return while the progress window is open, so the timer must be running
    // beforehand. It asks the window to close on each tick and may count the same window several
    // times, hence the check for more than 0.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *progress = qobject_cast<TfrmLongOperation *>(widget); progress && progress->isVisible()) {
                ++progressWindows;
                progress->close();
            }
    });
    closer.start(50);
    ASSERT_TRUE(form->Save());
    closer.stop();
    EXPECT_GT(progressWindows, 0);
    WaitForWrites();
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', CUSTOMER_ID, TICKET_OWNER) FROM TT_TICKETS ORDER BY "
                                         "CUSTOMER_ID")),
        QStringList({"5|2", "6|2"}));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM TT_TICKET_INSTRUCTIONS")), 0);
    // The join ties each note to its project, so a note saved without a valid project would be
    // missing. Two rows with different clients show that the one held note was copied for each
    // project.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', n.NOTE_TEXT, n.CUSTOMER_ID) FROM TT_NOTES n JOIN "
                                         "TT_TICKETS t ON t.TICKET_ID=n.TICKET_ID ORDER BY n.CUSTOMER_ID")),
        QStringList({"Call on Friday|5", "Call on Friday|6"}));
}

// This needs no database, so it is a plain test outside the fixture: the registration alone must
// connect the filter type to its view class.
TEST(ProjectTemplateFilter, StartUpRegistersTheListingFilterForProjectTemplates)
{
    RegisterScreens();
    EXPECT_EQ(TBarMenuFilterViewClassFactory::GetBarMenuFilterViewClassByType(tbgmfProjectTemplateID),
        TBarMenuFilterView_ProjectTemplate::ViewClass());
}

} // namespace
