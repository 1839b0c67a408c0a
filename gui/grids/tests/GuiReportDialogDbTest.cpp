// The report dialog on the real server: a grid's view saved as a report through the create dialog and
// listed in the Reports menu, the duplicate-name rules, and a report renamed, described and copied.
#include "gui/ValueDescriptorCaches.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/ClassBarMenuView_ActionList.h"
#include "gui/grids/ClassDBC_GuiReports.h"
#include "gui/grids/FilterViewRegistration.h"
#include "gui/grids/FormEditGUIReport.h"
#include "gui/grids/tests/EditorTestSupport.h"
#include "gui/grids/tests/GridTestSupport.h"
#include "gui/inputs/ClassVDCG_User.h"

#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/grids/tests/GuiReportsTestSupport.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/InputEditors.h"
#include "testsupport/PrintQt.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// The expected rows and messages below spell this name out as TfrmClientsTest, so a change here
// has to be made there as well.
const QString FormName = QStringLiteral("TfrmClientsTest");

// Fixture that connects the real create and edit dialogs to the test database for user 7. Only the
// first test builds a grid, through MakeGrid; the other two work on a dialog that Open returns.
// The hooks, the view factory and the value descriptor factory are process-wide, so SetUp fills
// them and TearDown empties them again.
class GuiReportDialogDb : public GuiReportsDatabase
{
protected:
    void SetUp() override
    {
        GuiReportsDatabase::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function, so it has to
        // be checked here before anything uses the database. TearDown still runs after a fatal
        // failure, with FGrid null.
        if (IsSkipped() || HasFatalFailure())
            return;
        SetValueDescriptorFactory(FA);
        TBarMenuFilterViewClassFactory::Clear();
        RegisterInputFilterViews();
        // The same user is given to the menu's hook and to the dialogs. They have to agree: the
        // dialog saves the report for user 7 and the menu then lists the reports of user 7.
        GuiReportHooks().CurrentUserID = [] { return qint64(7); };
        InstallGuiReportDialogs({FA, [this] { return FSession->GetSessionMutex(); }, [] { return qint64(7); }});
    }
    void TearDown() override
    {
        // Work still running for the frame's controls is ended before the grid goes. FGrid is null
        // in the tests that never call MakeGrid.
        if (FGrid)
            FGrid->Frame->GetBarReportManager()->AbortAndWaitForControls();
        FGrid.reset();
        // The installed functions capture this fixture, which is destroyed after the test, so none
        // of them may stay behind for the next one.
        InstallGuiReportDialogs({});
        GuiReportHooks() = TGuiReportHooks();
        SetSelectUserRoutine(nullptr);
        TBarMenuFilterViewClassFactory::Clear();
        SetValueDescriptorFactory(nullptr);
        GuiReportsDatabase::TearDown();
    }

    qint64 Insert(qint64 AUserID, const QString &AName, const QString &AFormName, bool ADeleted = false)
    {
        // Writes a report straight through the record layer, without a dialog and its duplicate
        // check, so a test can set up rows of any owner, form and deleted state.
        std::unique_ptr<TDBC_Record> row = Reports()->CreateDatabaseRecord();
        auto &report = static_cast<TDBC_GuiReportRecord &>(*row);
        report.SetUserID(AUserID);
        report.SetDeletedValue(ADeleted);
        report.SetGuiReportName(AName);
        report.SetValueByName(QStringLiteral("REPORT_FORM_NAME"), Variant(AFormName));
        report.SetValueByName(QStringLiteral("REPORT_VERSION"), Variant(qint32(2)));
        report.CreateNewGuiReport(FSession->GetSessionMutex(), this, nullptr);
        // Read only after the insert, which is what gives the new row its id.
        return report.GetIdentityValue();
    }

    std::unique_ptr<TfrmEditGUIReport> Open(
        qint64 AReportID, const std::function<void(TDBC_GuiReportRecord &)> &ADefaults = {})
    {
        // An AReportID of 0 opens the form for a new report, the id of a row opens that row for
        // editing. The form is loaded but never shown by this helper.
        auto form = std::make_unique<TfrmEditGUIReport>(
            TGuiReportDialogContext {FA, [this] { return FSession->GetSessionMutex(); }, {}}, AReportID);
        if (ADefaults) {
            // The setter keeps the plain pointer because the unique_ptr is a local that is handed
            // to the caller. The form itself stays at the same address, so the pointer remains
            // good for as long as the form lives.
            TfrmEditGUIReport *target = form.get();
            form->AddDefaultEntityValueSetter([target, ADefaults] { ADefaults(*target->ReportRecord()); });
        }
        form->InitializeForm();
        form->Load();
        // Loading finishes through the event loop, so it has to be run here. EXPECT is used
        // because the ASSERT macros return without a value and cannot stand in a function that
        // returns the form.
        EXPECT_TRUE(RunEventLoopUntil([&] { return form->IsFormLoaded() && !form->IsLoading(); }, 15000));
        return form;
    }

    static void TypeName(TfrmEditGUIReport &AForm, const QString &AName)
    {
        // The old text is selected and deleted first, so the name replaces what was there, and an
        // empty AName leaves the editor empty. Real key events are sent, and PostEditValue then
        // commits the text for the validation and the actions to see.
        AForm.ReportNameEdit()->setFocus();
        AForm.ReportNameEdit()->selectAll();
        AForm.ReportNameEdit()->del();
        QTest::keyClicks(AForm.ReportNameEdit(), AName);
        AForm.ReportNameEdit()->PostEditValue();
    }

    /// Whether Save becomes enabled within the time (the owner list builds in the background).
    static bool SaveEnables(TfrmEditGUIReport &AForm, int ATimeOutMsec = 15000)
    {
        return RunEventLoopUntil(
            [&] {
                // The action's state is worked out again on each pass; otherwise the loop could go
                // on reading a state from before the owner list was ready.
                AForm.UpdateAllControls();
                return AForm.SaveAction()->isEnabled();
            },
            ATimeOutMsec);
    }

    /// The message of the form's validation (empty when valid).
    static QString Validation(TfrmEditGUIReport &AForm)
    {
        // Validate needs somewhere to put a focus handler, but only the message matters to the
        // tests.
        TfrmBarManagerInputBase::TFocusHandler focus;
        QString message;
        AForm.Validate(focus, message);
        return message;
    }

    /// Runs AAction on the next dialog once it shows loaded; a dialog still open after 60 s is
    /// closed so that a failing test ends.
    void WhenDialogShows(std::function<void(TfrmEditGUIReport &)> AAction)
    {
        // Has to be called before the code that opens the dialog, because that code does not
        // return until the dialog is closed. The timer belongs to the application and ticks inside
        // the dialog's own event loop.
        auto *timer = new QTimer(qApp);
        // Shared because the lambda outlives this function. The 60 s count from this call, not
        // from the moment the dialog appears.
        auto deadline = std::make_shared<QDeadlineTimer>(60000);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, AAction] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *form = qobject_cast<TfrmEditGUIReport *>(widget);
                if (!form || !form->isVisible())
                    continue;
                if (form->IsFormLoaded() && !form->IsLoading()) {
                    // The timer is stopped before AAction runs, so that events handled during the
                    // action cannot start it a second time. It is freed with deleteLater because
                    // its own signal is being delivered, and deleting it here would destroy the
                    // lambda that is still running.
                    timer->stop();
                    timer->deleteLater();
                    AAction(*form);
                    return;
                }
                if (deadline->hasExpired()) {
                    timer->stop();
                    timer->deleteLater();
                    ADD_FAILURE() << "the dialog did not load";
                    form->close();
                    return;
                }
            }
        });
        timer->start(20);
    }

    /// Answers the next create dialog: the name typed, then Save And Close once it is enabled (the owner
    /// list builds in the background: pressed earlier it would do nothing and leave the dialog open); no
    /// name: closed as it is.
    void AnswerDialog(const QString &AName)
    {
        WhenDialogShows([AName](TfrmEditGUIReport &AForm) {
            if (AName.isEmpty()) {
                AForm.close();
                return;
            }
            TypeName(AForm, AName);
            auto *timer = new QTimer(qApp);
            auto deadline = std::make_shared<QDeadlineTimer>(60000);
            // The second wait runs on its own timer so that the dialog's event loop can go on and
            // finish the owner list. QPointer turns null if the dialog is destroyed between two
            // ticks, and the timer then just ends.
            QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, form = QPointer(&AForm)] {
                if (form) {
                    form->UpdateAllControls();
                    if (form->SaveAndCloseAction()->isEnabled()) {
                        form->SaveAndCloseAction()->Execute();
                    } else if (deadline->hasExpired()) {
                        ADD_FAILURE() << "Save And Close did not enable";
                        // The typed name is marked as not modified before closing, so that the
                        // close discards it.
                        form->SetFormModified(false);
                        form->close();
                    } else {
                        // Not enabled yet: the timer is left running and the next tick, 20 ms
                        // later, tries again. The other paths fall through and end it.
                        return;
                    }
                }
                timer->stop();
                timer->deleteLater();
            });
            timer->start(20);
        });
    }

    void MakeGrid()
    {
        FGrid = std::make_unique<TGridFixture>();
        FGrid->Load({{1, QStringLiteral("Adams"), QStringLiteral("Boston"), 10},
            {2, QStringLiteral("Baker"), QStringLiteral("Austin"), 20}});
        FReportsMenu = new TBarSubItem(&FBars);
        FBars.AddBar(QStringLiteral("View options"))->ItemLinks().Add(FReportsMenu);
        TBarMenuReportManager *reports = FGrid->Frame->GetBarReportManager();
        reports->SetReportsBarSubItem(FReportsMenu);
        reports->SetReportFormName(FormName);
    }

    QStringList ListedReports() { return ListedGuiReports(FReportsMenu, *FGrid->Frame->GetBarReportManager()); }

    TBarManager FBars;
    TBarSubItem *FReportsMenu = nullptr;
    std::unique_ptr<TGridFixture> FGrid;
};

} // namespace

TEST_F(GuiReportDialogDb, TheGridViewIsSavedThroughTheDialogAndListed)
{
    MakeGrid();
    TBarMenuReportManager *reports = FGrid->Frame->GetBarReportManager();
    // Gives the view something other than its initial state to save.
    FGrid->Frame->GetTableView()->SetSortOrder(FGrid->Column("NAME"), soDescending);
    FReportsMenu->Popup();
    ASSERT_TRUE(reports->SaveReportBarButton()->Enabled()) << "the dialog is installed";

    // Cancelled: nothing is written and no report becomes current.
    AnswerDialog(QString());
    // The click returns only when the dialog has closed, so the outcome can be checked on the next
    // line.
    reports->SaveReportBarButton()->Click();
    EXPECT_EQ(reports->ReportID(), -1);
    EXPECT_TRUE(QueryColumn(QStringLiteral("SELECT REPORT_ID FROM TT_GUI_REPORTS")).isEmpty());

    // The blanks around the name are there to be trimmed: the manager and the row both hold "By
    // name".
    AnswerDialog(QStringLiteral("  By name  "));
    reports->SaveReportBarButton()->Click();
    ASSERT_GT(reports->ReportID(), 0);
    EXPECT_EQ(reports->ReportName(), QStringLiteral("By name"));
    // CONCAT_WS leaves out NULL values, so the two data columns are tested with IS NOT NULL, which
    // gives 1 or 0. The row reads user 7, the name, the form, version 2, not deleted, and both
    // grid view and filters stored.
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', USER_ID, REPORT_NAME, REPORT_FORM_NAME, REPORT_VERSION, "
                                   "REPORT_DELETED, REPORT_DATA_GRID_VIEW IS NOT NULL, "
                                   "REPORT_DATA_FILTERS IS NOT NULL) FROM TT_GUI_REPORTS")),
        QStringList {QStringLiteral("7|By name|TfrmClientsTest|2|0|1|1")});
    // The star marks the report that is current.
    EXPECT_EQ(ListedReports(), QStringList {QStringLiteral("*By name")});

    // The same name again is refused by the dialog; closing it then creates nothing.
    QString name;
    // Starts at -1 so that the 0 expected below shows that the refused call did set it.
    qint64 id = -1;
    WhenDialogShows([](TfrmEditGUIReport &AForm) {
        // Differs from the stored "By name" only in case, which still counts as the same name. The
        // message quotes the name as typed.
        TypeName(AForm, QStringLiteral("by NAME"));
        EXPECT_FALSE(AForm.SaveAndCloseAction()->isEnabled());
        EXPECT_EQ(Validation(AForm),
            QStringLiteral("A report \"by NAME\" for form \"TfrmClientsTest\" already exists. "
                           "Please enter a different name of the report."));
        AForm.SetFormModified(false); // the edit discarded
        AForm.close();
    });
    EXPECT_FALSE(ShowFormCreateGUIReportDialog(FormName, Variant::Null(), Variant::Null(), name, id));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_GUI_REPORTS")), QStringList {QStringLiteral("1")});
}

TEST_F(GuiReportDialogDb, DuplicateNamesAreRefusedPerOwnerAndForm)
{
    Insert(7, QStringLiteral("Mine"), FormName);
    Insert(7, QStringLiteral("Old"), FormName, true);
    Insert(8, QStringLiteral("Kens"), FormName);
    Insert(7, QStringLiteral("Elsewhere"), QStringLiteral("TfrmOther"));
    // The duplicate check compares within one owner and one form, so the new record gets both
    // before any name is typed.
    auto form = Open(0, [](TDBC_GuiReportRecord &ARecord) {
        ARecord.SetUserID(7);
        ARecord.SetValueByName(QStringLiteral("REPORT_FORM_NAME"), Variant(FormName));
    });
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Create Report"));
    const QString subject = QStringLiteral("A report \"%1\" for form \"TfrmClientsTest\" already exists");
    // An empty Message means that the name is accepted. " mine " is trimmed and matches "Mine"
    // regardless of case, while "OLD" matches a row marked as deleted and gets the longer message.
    const struct {
        const char *Typed;
        QString Message;
    } cases[] = {
        {"", QStringLiteral("Please enter the name of the report.")},
        {" mine ", subject.arg("mine") + QStringLiteral(". Please enter a different name of the report.")},
        {"OLD",
            subject.arg("OLD")
                + QStringLiteral(", however it is marked as deleted. "
                                 "Please enter a different name or undelete the existing report.")},
        {"Kens", QString()}, // another owner's
        {"Elsewhere", QString()}, // another window's
    };
    for (const auto &c : cases) {
        TypeName(*form, QString::fromLatin1(c.Typed));
        EXPECT_EQ(Validation(*form), c.Message) << c.Typed;
        // An accepted name may have to wait for the owner list, so it gets 15 s. A refused name
        // must not enable Save at all, so no time is spent waiting for it.
        EXPECT_EQ(SaveEnables(*form, c.Message.isEmpty() ? 15000 : 0), c.Message.isEmpty()) << c.Typed;
    }
    EXPECT_FALSE(form->CopyToAnotherUserAction()->Action()->isEnabled()) << "not saved yet";
}

TEST_F(GuiReportDialogDb, AReportIsRenamedDescribedCopiedAndDeleted)
{
    const qint64 id = Insert(7, QStringLiteral("Mine"), FormName);
    // Each run of the copy action takes one entry, so the list allows exactly two runs; takeFirst
    // must not be called on an empty list.
    QList<qint64> picked {7, 8}; // the owner first, then another user
    SetSelectUserRoutine([&picked](QWidget *, const QString &ADescription, qint64 &AUserID) {
        EXPECT_EQ(ADescription, QStringLiteral("You are selecting the user who you would like to copy the report to."));
        AUserID = picked.takeFirst();
        return true;
    });
    auto form = Open(id);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Edit Report #%1: \"Mine\"").arg(id));
    EXPECT_EQ(form->ReportFormNameEdit()->text(), FormName);
    EXPECT_FALSE(form->ReportFormNameEdit()->isEnabled());
    EXPECT_FALSE(form->UserComboBox()->isEnabled());
    EXPECT_FALSE(form->SaveAction()->isEnabled()) << "nothing edited";
    // Renaming to the report's own name (another case) is not a duplicate.
    TypeName(*form, QStringLiteral("MINE"));
    EXPECT_TRUE(Validation(*form).isEmpty());

    TypeName(*form, QStringLiteral("Renamed"));
    form->ReportDescriptionMemo()->setPlainText(QStringLiteral("Clients by name"));
    // Save has to be enabled before it is executed, since a disabled action would do nothing.
    ASSERT_TRUE(SaveEnables(*form));
    form->SaveAction()->Execute();
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', USER_ID, REPORT_NAME, REPORT_DESCRIPTION) "
                                         "FROM TT_GUI_REPORTS WHERE REPORT_ID = ")
                  + QString::number(id)),
        QStringList {QStringLiteral("7|Renamed|Clients by name")});

    ASSERT_TRUE(form->CopyToAnotherUserAction()->Action()->isEnabled());
    TMessageBoxRecorder boxes({1});
    // The first pick is user 7, who already owns the report: one message box appears and the table
    // still holds one row.
    form->CopyToAnotherUserAction()->Action()->Execute();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Question,
        QStringLiteral("The report already belongs to the chosen user. Please choose another user."));
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_GUI_REPORTS")), QStringList {QStringLiteral("1")});
    // The second pick is user 8, so a new row with the same name and form is written. It has the
    // higher id and therefore comes second in the ordered query.
    form->CopyToAnotherUserAction()->Action()->Execute();
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', USER_ID, REPORT_NAME, REPORT_FORM_NAME) "
                                         "FROM TT_GUI_REPORTS ORDER BY REPORT_ID")),
        (QStringList {QStringLiteral("7|Renamed|TfrmClientsTest"), QStringLiteral("8|Renamed|TfrmClientsTest")}));

    // The status menu's delete command marks the report deleted.
    TBarMenuView_RecordStatus *status = form->ReportStatusView();
    EXPECT_EQ(status->RecordID(), id);
    // The answer is queued before the command is executed, because the question is asked while the
    // command runs.
    boxes.Answer({1});
    ASSERT_TRUE(status->Command(1)->Action()->isEnabled());
    status->Command(1)->Action()->Execute();
    // The status is written in the background; without this wait the query could still read the
    // old value.
    status->WaitForWrites();
    EXPECT_EQ(QueryColumn(
                  QStringLiteral("SELECT REPORT_DELETED FROM TT_GUI_REPORTS WHERE REPORT_ID = ") + QString::number(id)),
        QStringList {QStringLiteral("1")});
}
