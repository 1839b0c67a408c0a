// An office's first round with the program, offscreen against the server and through the real windows:
// log in, open the clients list with F3, search it, open a client from the grid, change its name and a
// custom field, save; a second workstation's clients list and open editor follow after a poll, and the
// client's History tab lists the change.
#include "app/CommandLineParameters.h"
#include "app/FormMainWindow.h"
#include "app/startup/ApplicationShell.h"
#include "app/tests/AppTestSupport.h"
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/InputControlManager.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/customfields/ClassCustomFieldEditor.h"
#include "gui/customfields/FormCustomFieldEditInstance.h"
#include "gui/customfields/FrameCustomFields.h"
#include "gui/grids/tests/EditorTestSupport.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/InputEditors.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/customfields/ClassDBC_CustomFieldInstances.h"
#include "records/customfields/ClassDBC_CustomFieldTemplates.h"
#include "screens/ScreensRegistration.h"
#include "screens/clients/FormEditCustomer.h"
#include "screens/clients/FormViewCustomers.h"
#include "screens/clients/FrameUserActions.h"
#include "security/ClassSQL_FrameWork.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Workstation A is the program itself (framework, session and main window), driven through its
// widgets; workstation B is a bare factory on the same database with its own list and editor
// windows. SetUp prepares registrations and the message box hook, while the tests call
// StartProgram and create FB themselves.
class ClientScreensScenario : public ShellDatabase
{
protected:
    void SetUp() override
    {
        ShellDatabase::SetUp();
        // An early return leaves every pointer below null, which is why TearDown tests them before
        // use.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The program's own registrations stand in for the fixture's.
        TDBC_Factory::ClearRegistrations();
        RegisterApplication();
        RegisterScreens();
        // Every box is noted as "title: question" and answered with button 3, Cancel in the
        // editor's question about changes. A modal box without an answer would hold up the test.
        FPreviousBoxHook = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            FBoxes << ADialog.windowTitle() + QStringLiteral(": ") + ADialog.QuestionLabel()->text();
            ADialog.PressButton(3);
        });
    }
    void TearDown() override
    {
        // Windows go before the factory and framework whose records they show, and the session
        // before the framework it was built on.
        if (FWindow)
            FWindow->CloseAllWindows();
        FEditorB.reset();
        FListB.reset();
        FWindow.reset();
        if (FB) {
            FB->Disconnect();
            FB.reset();
        }
        FSession.reset();
        if (FFrameWork) {
            FFrameWork->Disconnect();
            FFrameWork.reset();
        }
        // The hook is put back after the windows are gone, so a box raised while they close still
        // gets an answer.
        TdlgMessageBox::SetHook(FPreviousBoxHook);
        ShellDatabase::TearDown();
    }

    /// The program as the user starts it: the stored connection, logged in as "admin".
    void StartProgram()
    {
        // The tests pass the same 205 to workstation B's factory, so both sides work with one
        // number.
        CreateDatabase(205);
        AddUser(1, QStringLiteral("admin"), QStringLiteral("secret"), 5);
        // The user works with tabbed, maximised windows.
        Exec(QStringLiteral("UPDATE TT_USERS SET USER_USABILITY = 9 WHERE USER_ID = 1"));
        // The user and the stored profile must carry the same login and password, since the login
        // below uses them.
        StoreProfile(QStringLiteral("admin"), QStringLiteral("secret"));
        FFrameWork = std::make_unique<TSQL_FrameWork>();
        FSession = std::make_unique<TSQL_FrameWorkGuiSession>(*FFrameWork, uioGUI);
        FWindow = std::make_unique<TfrmMainWindow>(*FFrameWork, *FSession);
        // Empty command line parameters leave the stored profile as the source of the connection
        // and the login.
        ASSERT_TRUE(FWindow->TryToLoadTargetConnection(TCommandLineParameters()));
        ASSERT_TRUE(FFrameWork->IsConnectionEstablished()) << Joined(FBoxes);
        FWindow->resize(1400, 900);
        FWindow->show();
        QApplication::setActiveWindow(FWindow.get());
        // Simulated keys such as F3 depend on the main window being active, so the start is not
        // finished before that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    }
    /// Wakes both workstations' polling and serves the main thread until the predicate holds.
    bool PollUntil(const std::function<bool()> &APredicate, int ATimeOutMsec = 30000)
    {
        // Each round wakes the polling and then serves events for up to 200 ms, so the default
        // 30000 ms allows about 150 rounds. The loop tests the time at its end: the predicate gets
        // at least one round even with a timeout of 0.
        QElapsedTimer timer;
        timer.start();
        do {
            FFrameWork->WakeUpPolling();
            // FB is null until a test creates it; the program's own polling is woken either way.
            if (FB)
                FB->WakeUpPolling();
            if (RunEventLoopUntil(APredicate, 200))
                return true;
        } while (timer.elapsed() < ATimeOutMsec);
        return false;
    }
    qint64 NewClient(const QString &AName)
    {
        // The insert is made on workstation B, so FB must be connected, and the program learns of
        // the client by polling. Callers therefore wait with PollUntil before they rely on its
        // cache.
        std::unique_ptr<TDBC_Record> client = FB->GetDBC<TDBC_Customers>()->CreateDatabaseRecord();
        client->SetValueByName(QStringLiteral("CUSTOMER_NAME"), Variant(AName));
        client->SetValueByName(QStringLiteral("CUSTOMER_ACTIVE"), Variant(true));
        client->NotifyDBC_Insert(this);
        // The identity is read after the insert, which is when the row has its number.
        return client->GetIdentityValue();
    }
    template<class T> T *Child() const
    {
        // Returns the last match below the main window, or null when there is none yet, so it can
        // be called repeatedly while a window is still being opened.
        const QList<T *> found = FWindow->findChildren<T *>();
        return found.isEmpty() ? nullptr : found.last();
    }
    /// Clicks the visible tool button of the window that shows the caption.
    static bool ClickButton(QWidget *AWindow, const QString &ACaption)
    {
        // The caption is compared whole and without its mnemonic mark: "&Save" matches "Save", but
        // "Save And Close" does not. text() returns a copy, so removing the mark leaves the button
        // unchanged.
        for (QToolButton *button : AWindow->findChildren<QToolButton *>())
            if (button->isVisible() && button->isEnabled() && button->text().remove(QLatin1Char('&')) == ACaption) {
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
        // False means that no click was made; callers have to check it.
        return false;
    }
    static void ClickTab(QTabWidget *ATabs, int AIndex)
    {
        // The click goes to the tab bar, not the tab widget, because tabRect is in the bar's
        // coordinates.
        QTabBar *bar = ATabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(AIndex).center());
    }
    static void DoubleClickRow(TfraGridViewFrame &AFrame, int ARow)
    {
        TGrid *grid = AFrame.GetGrid();
        QModelIndex index;
        // Takes the first column that is neither hidden nor of zero width, as a cell without an
        // area cannot be clicked. The loop ends once index is valid.
        for (int column = 0; column < grid->model()->columnCount() && !index.isValid(); ++column)
            if (!grid->isColumnHidden(column) && grid->columnWidth(column) > 0)
                index = grid->model()->index(ARow, column);
        // ARow counts the rows of the view's model, so after a search it is a position among the
        // rows left.
        grid->scrollTo(index);
        // A page shown just now lays its grid out first.
        EXPECT_TRUE(RunEventLoopUntil([&] {
            const QRect rect = grid->visualRect(index);
            return !rect.isEmpty() && grid->viewport()->rect().contains(rect.center());
        }));
        const QPoint at = grid->visualRect(index).center();
        // Item views receive mouse events on their viewport, and visualRect is given in its
        // coordinates.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    /// The texts of a column of the grid's rows as shown.
    static QStringList Shown(TfraGridViewFrame &AFrame, const QString &AColumn)
    {
        QStringList texts;
        const TGridDataController &data = *AFrame.GetDataController();
        // The column must exist in the grid: the result of GetColumn is used without a test.
        const int column = AFrame.GetColumn(AColumn)->ItemIndex;
        for (int i = 0; i < data.RecordCount(); ++i)
            texts << data.GetValue(i, column).ToString();
        // Sorting makes the result independent of the grid's row order. Equal texts are kept, so a
        // doubled row would show up in a comparison.
        texts.sort();
        return texts;
    }

    // The hook found by SetUp, put back by TearDown.
    TdlgMessageBox::THook FPreviousBoxHook;
    // What the fixture's hook has answered so far; the tests also print it when a wait fails, as
    // an unexpected box is a likely cause.
    QStringList FBoxes;
    // Session and window are built on references to this framework, so it is declared before them
    // and destroyed after them.
    std::unique_ptr<TSQL_FrameWork> FFrameWork;
    std::unique_ptr<TSQL_FrameWorkGuiSession> FSession;
    std::unique_ptr<TfrmMainWindow> FWindow;
    // Workstation B; its list and editor below use this factory and must be released before it.
    std::unique_ptr<TDBC_Factory> FB;
    std::unique_ptr<TfrmViewCustomers> FListB;
    std::unique_ptr<TfrmTicketsEditCustomer> FEditorB;
};

// The change is made through the program's widgets and then followed outwards: the program's
// cache, the table, workstation B's open windows and at last the client's history.
TEST_F(ClientScreensScenario, AChangeMadeInTheEditorReachesTheOtherWorkstationAndTheHistory)
{
    StartProgram();
    FB = std::make_unique<TDBC_Factory>(&FSettings, 205);
    FB->Connect();
    const qint64 acme = NewClient(QStringLiteral("Acme"));
    NewClient(QStringLiteral("Beta"));
    NewClient(QStringLiteral("Gamma"));
    // The returned template number also names the field's grid column, see sourceColumn below.
    const qint64 source = FB->GetDBC<TDBC_CustomFieldTemplates>()->AddTemplateIfNotExists(
        QStringLiteral("Source"), 2, cftText, Variant(QStringLiteral("none")), QString());
    // Clients and template were written by B, so the program must have polled them before its list
    // and editor are opened.
    ASSERT_TRUE(PollUntil([&] {
        return FFrameWork->GetDBC<TDBC_Customers>()->GetRecordCount() == 3
            && bool(FFrameWork->GetDBC<TDBC_CustomFieldTemplates>()->GetRecordIntf(source));
    }));

    // Workstation B: its clients list and an editor of Acme, open before the change.
    FListB = std::make_unique<TfrmViewCustomers>(*FB);
    FListB->InitializeForm();
    FListB->Load();
    FListB->show();
    TClientEditorContext contextB;
    contextB.Factory = FB.get();
    // User 1 is the "admin" that StartProgram logs in, so both workstations act as the same user.
    contextB.CurrentUserID = [] { return qint64(1); };
    FEditorB = std::make_unique<TfrmTicketsEditCustomer>(contextB);
    FEditorB->InitializeForm();
    FEditorB->LoadCustomer(acme);
    FEditorB->show();
    // For template 5 this gives "CF_5_Client_CUSTOMER_ID".
    const QString sourceColumn = QStringLiteral("CF_%1_Client_CUSTOMER_ID").arg(source);
    ASSERT_TRUE(PollUntil([&] {
        return FListB->IsFormReady() && FListB->Customers()->GetDataRowCount() == 3 && FEditorB->IsFormLoaded()
            && !FEditorB->PageControl()->isHidden();
    }));
    // Fixes the old name in B's editor, so that the new one found there later must have arrived by
    // a refresh.
    EXPECT_EQ(FEditorB->TextBox(QStringLiteral("CUSTOMER_NAME"))->text(), QStringLiteral("Acme"));

    // The clients list through the main window's Clients command (F3), searched for Acme.
    // (B's windows took the focus: the user comes back to the main window first.)
    QApplication::setActiveWindow(FWindow.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    QTest::keyClick(FWindow.get(), Qt::Key_F3);
    ASSERT_TRUE(RunEventLoopUntil([&] { return Child<TfrmViewCustomers>() != nullptr; }, 30000)) << Joined(FBoxes);
    TfrmViewCustomers *list = Child<TfrmViewCustomers>();
    TfraCustomers &grid = *list->Customers();
    // All three clients have to be loaded before the search, or a count of 1 could mean an
    // unfinished load.
    ASSERT_TRUE(PollUntil([&] { return list->IsFormReady() && grid.GetDataRowCount() == 3; }));
    grid.SearchEdit()->setFocus();
    QTest::keyClicks(grid.SearchEdit(), QStringLiteral("Acme"));
    QTest::mouseClick(grid.SearchButton(), Qt::LeftButton);
    // One row left means that row 0, opened next, is the match for Acme.
    ASSERT_TRUE(RunEventLoopUntil([&] { return grid.GetGrid()->model()->rowCount() == 1; }, 30000))
        << grid.GetGrid()->model()->rowCount();

    // Opening the row: the client editor of Acme.
    DoubleClickRow(grid, 0);
    TfrmTicketsEditCustomer *editor = nullptr;
    ASSERT_TRUE(PollUntil([&] {
        // Looked up afresh on each pass, since the editor may not exist yet. Typing must wait
        // until the controls have finished loading.
        editor = Child<TfrmTicketsEditCustomer>();
        return editor && editor->IsFormLoaded() && !editor->PageControl()->isHidden()
            && !editor->InputControlManager().IsLoadingControls();
    })) << Joined(FBoxes);
    EXPECT_EQ(editor->GetCustomerID(), acme);

    // The custom field: its row on the Custom Fields tab opens the value's window.
    ClickTab(editor->PageControl(), editor->TabIndex(QStringLiteral("Custom Fields")));
    ASSERT_NE(editor->CustomFieldsFrame(), nullptr);
    TfraCustomFields &fields = *editor->CustomFieldsFrame();
    // One template was added, hence one row, and row 0 is the "Source" field.
    ASSERT_TRUE(PollUntil([&] { return fields.IsLoaded() && fields.GetGrid()->model()->rowCount() == 1; }));
    bool valueSaved = false;
    QTimer driver;
    driver.setInterval(20);
    // The value's window is handled from a timer because the double-click may not return until
    // that window closes. Every 20 ms the top-level windows are searched for a visible, loaded
    // one.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<TfrmCustomFieldEditInstance *>(widget);
                window && window->isVisible() && window->IsFormLoaded()) {
                // Stopped before the typing, so that events served by the steps below cannot start
                // a second run.
                driver.stop();
                // The cast is unchecked and relies on the template being of type cftText, with a
                // text edit as its control.
                auto *edit = static_cast<QTextEdit *>(window->Editor()->GetEditorControl());
                edit->setFocus();
                // Ctrl+A selects what is there, so "Web" replaces the default "none" instead of
                // being added to it.
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, QStringLiteral("Web"));
                valueSaved = ClickButton(window, QStringLiteral("Save And Close"));
                // If the button cannot be clicked, the action closes the window so that the test
                // can go on; valueSaved stays false and fails the check further down.
                if (!valueSaved)
                    window->SaveAndCloseAction()->trigger();
                return;
            }
    });
    // Must run before the double-click, or nothing would operate the window it opens.
    driver.start();
    DoubleClickRow(fields, 0);
    // The driver stops itself when it has found the window, so an inactive timer shows that the
    // window did open.
    ASSERT_TRUE(PollUntil([&] { return !driver.isActive(); })) << Joined(FBoxes);
    EXPECT_TRUE(valueSaved) << "the window's Save And Close button";
    QStringList values;
    ASSERT_TRUE(PollUntil([&] {
        // The predicate runs many times; without clearing, the list would grow to "Web", "Web" and
        // never match.
        values.clear();
        FFrameWork->GetDBC<TDBC_CustomFieldInstances>()->IterateByTemplateId(
            source, [&](TDBC_CustomFieldInstanceRecord *AValue) { values << AValue->GetValue().ToString(); });
        return values == QStringList {QStringLiteral("Web")};
    })) << Joined(values);

    // The name on the Detail tab, saved with the Save button.
    ClickTab(editor->PageControl(), editor->TabIndex(QStringLiteral("Detail")));
    QLineEdit *name = editor->TextBox(QStringLiteral("CUSTOMER_NAME"));
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Acme Ltd"));
    ASSERT_TRUE(ClickButton(editor, QStringLiteral("Save")));
    ASSERT_TRUE(PollUntil([&] {
        // Reads the table itself, so the wait ends when the name has been written and not merely
        // cached.
        return QueryColumn(QStringLiteral("SELECT CUSTOMER_NAME FROM TT_CUSTOMERS WHERE CUSTOMER_ID = %1").arg(acme))
            == QStringList {QStringLiteral("Acme Ltd")};
    }));
    // Covers everything since the start: a complaint or question at any step would be in the list.
    EXPECT_TRUE(FBoxes.isEmpty()) << Joined(FBoxes);

    // Workstation B after a poll: the list's row and the open editor.
    ASSERT_TRUE(PollUntil([&] {
        // The whole list is compared, which also shows that Beta and Gamma kept their names and
        // that Acme was updated in place, not added a second time.
        return Shown(*FListB->Customers(), QStringLiteral("CUSTOMER_NAME"))
            == QStringList {QStringLiteral("Acme Ltd"), QStringLiteral("Beta"), QStringLiteral("Gamma")};
    })) << Joined(Shown(*FListB->Customers(), QStringLiteral("CUSTOMER_NAME")));
    // Looks for one matching row, leaving open what the other two clients show in this column.
    EXPECT_TRUE(PollUntil([&] { return Shown(*FListB->Customers(), sourceColumn).contains(QStringLiteral("Web")); }))
        << Joined(Shown(*FListB->Customers(), sourceColumn));
    // Nothing has reloaded this editor since it was opened, so the text can change only through
    // workstation B's polling.
    EXPECT_TRUE(PollUntil([&] {
        return FEditorB->TextBox(QStringLiteral("CUSTOMER_NAME"))->text() == QStringLiteral("Acme Ltd");
    })) << FEditorB->TextBox(QStringLiteral("CUSTOMER_NAME"))->text().toStdString();

    // The History tab of the client lists the change with its author.
    ClickTab(editor->PageControl(), editor->TabIndex(QStringLiteral("History")));
    TfraUserActions *history = nullptr;
    QStringList events;
    // The frame is searched for on each pass, as it may appear some time after the click on the
    // tab. When the wait succeeds, history is set and can be used below.
    ASSERT_TRUE(PollUntil([&] {
        const QList<TfraUserActions *> frames = editor->findChildren<TfraUserActions *>();
        if (frames.isEmpty())
            return false;
        history = frames.first();
        events = Shown(*history, QStringLiteral("ActionInfo"));
        return !events.isEmpty();
    })) << Joined(events);
    // Exactly one row is expected: neither the insert by workstation B nor the custom field value
    // may appear here. For client 1 the text reads: User #1: "admin" updated client #1: "Acme
    // Ltd".
    EXPECT_EQ(events, QStringList {QStringLiteral("User #1: \"admin\" updated client #%1: \"Acme Ltd\"").arg(acme)})
        << Joined(events);
    EXPECT_EQ(Shown(*history, QStringLiteral("ActionOwnerName")), QStringList {QStringLiteral("admin")});
}

// Runs one editor through the three answers to the question about changes, Cancel, Save and
// Discard, and compares the table after the last two.
TEST_F(ClientScreensScenario, ExitAndReconnectAskAboutAnEditedClientAndOneClientOpensOneEditor)
{
    StartProgram();
    FB = std::make_unique<TDBC_Factory>(&FSettings, 205);
    FB->Connect();
    const qint64 acme = NewClient(QStringLiteral("Acme"));
    const qint64 beta = NewClient(QStringLiteral("Beta"));
    ASSERT_TRUE(PollUntil([&] { return FFrameWork->GetDBC<TDBC_Customers>()->GetRecordCount() == 2; }));
    QMdiArea *area = FWindow->findChild<QMdiArea *>();
    ASSERT_NE(area, nullptr);
    // Opens a client as the program does and waits until its controls can be typed into. A timeout
    // is reported, but the editor is still returned.
    const auto open = [&](qint64 AID) {
        TfrmTicketsEditCustomer *editor = ShowFormTicketsEditCustomer(AID);
        EXPECT_TRUE(PollUntil([&] {
            return editor->IsFormLoaded() && !editor->PageControl()->isHidden()
                && !editor->InputControlManager().IsLoadingControls();
        })) << Joined(FBoxes);
        return editor;
    };
    // Reads the table, not a cache. A missing row gives an empty text, so the comparison fails
    // without an invalid access.
    const auto nameOf = [&](qint64 AID) {
        return QueryColumn(QStringLiteral("SELECT CUSTOMER_NAME FROM TT_CUSTOMERS WHERE CUSTOMER_ID = %1").arg(AID))
            .value(0);
    };

    // A second open of a client brings its editor to the front.
    TfrmTicketsEditCustomer *editor = open(acme);
    TfrmTicketsEditCustomer *other = open(beta);
    EXPECT_EQ(area->activeSubWindow()->widget(), other);
    // The same pointer and an unchanged count of two frames show that no second editor was made
    // for Acme.
    EXPECT_EQ(ShowFormTicketsEditCustomer(acme), editor);
    EXPECT_EQ(area->subWindowList().size(), 2);
    EXPECT_EQ(area->activeSubWindow()->widget(), editor);

    // The editor's Close closes its tab.
    QPointer<QMdiSubWindow> otherFrame = area->subWindowList().value(1);
    other->SystemCloseAction()->trigger();
    // Deferred deletions normally wait for the event loop; they are carried out here at once. From
    // then on other points to a deleted editor and must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(otherFrame.isNull());
    EXPECT_EQ(area->subWindowList().size(), 1);

    // Typed, not posted; Exit asks about the editor and Cancel keeps the program and the text.
    QLineEdit *name = editor->TextBox(QStringLiteral("CUSTOMER_NAME"));
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Acme Ltd"));
    // Leaves just the boxes raised by the next close to be compared.
    FBoxes.clear();
    // The fixture's hook answers Cancel, so the close is refused. The comparison also requires
    // that the question comes once.
    EXPECT_FALSE(FWindow->close());
    EXPECT_EQ(FBoxes,
        QStringList {
            QStringLiteral("You have made changes to the client profile: What do you want to do with your changes?")});
    EXPECT_TRUE(FWindow->isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("Acme Ltd"));
    // A change of connection asks the same.
    EXPECT_FALSE(FWindow->ReadyToDisconnect(QStringLiteral("Local database")));
    EXPECT_EQ(area->subWindowList().size(), 1);

    // Save: written, the editor closed, the program ends.
    {
        // Button 1 saves, 2 discards and 3 cancels. The recorder lives for this one close.
        TMessageBoxRecorder save({1});
        EXPECT_TRUE(FWindow->close());
        EXPECT_EQ(save.Boxes.size(), 1u);
    }
    // Read without polling: the save must be complete by the time close() returns.
    EXPECT_EQ(nameOf(acme), QStringLiteral("Acme Ltd"));
    EXPECT_TRUE(area->subWindowList().isEmpty());

    // Discard: nothing written.
    FWindow->show();
    // The earlier editor went with the close, so both editor and name have to be taken anew.
    editor = open(acme);
    name = editor->TextBox(QStringLiteral("CUSTOMER_NAME"));
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Acme Discarded"));
    {
        TMessageBoxRecorder discard({2});
        EXPECT_TRUE(FWindow->close());
        EXPECT_EQ(discard.Boxes.size(), 1u);
    }
    // Still the name saved in the round before, not "Acme Discarded".
    EXPECT_EQ(nameOf(acme), QStringLiteral("Acme Ltd"));
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

} // namespace
