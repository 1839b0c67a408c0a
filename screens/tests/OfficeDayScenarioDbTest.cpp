// A first day in a new office, offscreen against the server and through the program's own windows: the
// first administrator, a log-off and log-in, a colleague added by SQL logging in, a client created and
// then edited on two workstations at once, Exit with the edits unsaved, a note on the client, and Create
// Project in an office without project templates.
#include "app/CommandLineParameters.h"
#include "app/FirstAdministrator.h"
#include "app/FormMainWindow.h"
#include "app/startup/ApplicationShell.h"
#include "app/tests/AppTestSupport.h"
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/FormEnterLoginPassword.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/InputControlManager.h"
#include "gui/VdcActionView.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/InputEditors.h"
#include "records/clients/ClassDBC_Customers.h"
#include "screens/ScreensRegistration.h"
#include "screens/clients/FormEditCustomer.h"
#include "screens/clients/FormEditNote.h"
#include "screens/clients/FrameNotes.h"
#include "screens/workflow/FormCreateProject.h"
#include "security/ClassSQL_FrameWork.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

constexpr qint32 kAllRoles = 1 | 2 | 4 | 16 | 32;
// Tabbed view, maximised windows and the exit question.
constexpr qint32 kUsability = 1 | 8 | 16;

/// A message box as the user saw it.
struct TShownBox {
    QString Title, Question, Button1, Button3;
};

class OfficeDayScenario : public ShellDatabase
{
protected:
    // The program's own registrations, once per process: they cannot be repeated.
    void RegisterControllers() override
    {
        static const bool registered = [] {
            RegisterApplication();
            RegisterScreens();
            return true;
        }();
        (void)registered;
    }
    void ClearControllers() override { }

    void SetUp() override
    {
        ShellDatabase::SetUp();
        FPreviousBoxHook = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            const QString question = ADialog.QuestionLabel()->text();
            FBoxes.push_back({ADialog.windowTitle(), question, ADialog.Button(1)->text(), ADialog.Button(3)->text()});
            // Yes to the exit question, the third button (Cancel, No, Keep) to every other box.
            ADialog.PressButton(question.contains(QLatin1String("would like to exit")) ? 1 : 3);
        });
        FPreviousLoginHook = TfrmEnterLoginPassword::SetHook([this](TfrmEnterLoginPassword &AForm) {
            ++FLoginWindows;
            AForm.LoginEdit()->setText(FLogin);
            AForm.PasswordEdit()->setText(FPassword);
            AForm.AcceptAction()->Execute();
        });
        TdlgFirstAdministrator::SetHook([](TdlgFirstAdministrator &ADialog) {
            ADialog.LoginEdit()->setText(QStringLiteral("Boss"));
            ADialog.PasswordEdit()->setText(QStringLiteral("Longenough1"));
            ADialog.RepeatEdit()->setText(QStringLiteral("Longenough1"));
            ADialog.accept();
        });
    }
    void TearDown() override
    {
        if (FWindow)
            FWindow->CloseAllWindows();
        if (FB) {
            FB->Disconnect();
            FB.reset();
        }
        FWindow.reset();
        FSession.reset();
        if (FFrameWork) {
            FFrameWork->Disconnect();
            FFrameWork.reset();
        }
        TdlgMessageBox::SetHook(FPreviousBoxHook);
        TfrmEnterLoginPassword::SetHook(FPreviousLoginHook);
        TdlgFirstAdministrator::SetHook({});
        ShellDatabase::TearDown();
    }

    /// Wakes both workstations' polling and serves the main thread until the predicate holds.
    bool PollUntil(const std::function<bool()> &APredicate, int ATimeOutMsec = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        do {
            if (FFrameWork && FFrameWork->IsConnectionEstablished())
                FFrameWork->WakeUpPolling();
            if (FB)
                FB->WakeUpPolling();
            if (RunEventLoopUntil(APredicate, 200))
                return true;
        } while (timer.elapsed() < ATimeOutMsec);
        return false;
    }
    QString Status() const { return FWindow->StatusBarConnectionInfo()->text(); }
    /// Picks the office's connection again, as from the connection menu: log-off, then the log-in window.
    bool LogInAgain(const QString &ALogin, const QString &APassword, qint64 AUserID)
    {
        FLogin = ALogin;
        FPassword = APassword;
        FWindow->ConnectToAnotherConnection(QStringLiteral("Office"));
        return PollUntil([&] {
            return FFrameWork->IsConnectionEstablished() && FSession->GetCurrentUserID() == AUserID
                && Status().startsWith(QStringLiteral("Connected to [Office] as ") + ALogin);
        });
    }
    template<class T> T *Child() const
    {
        for (QMdiSubWindow *frame : FWindow->MdiArea()->subWindowList())
            if (auto *form = qobject_cast<T *>(frame->widget()))
                return form;
        return nullptr;
    }
    static bool Ready(TfrmBarManagerInputBase *AForm)
    {
        return AForm && AForm->IsFormLoaded() && !AForm->IsLoading()
            && !AForm->InputControlManager().IsLoadingControls();
    }
    /// Types into a box as a user does, without leaving it (the text is not posted).
    static void TypeInto(QLineEdit *AEdit, const QString &AText)
    {
        AEdit->setFocus();
        AEdit->selectAll();
        QTest::keyClicks(AEdit, AText);
    }
    /// Clicks the visible, enabled tool button of the window that shows the caption.
    static bool ClickButton(QWidget *AWindow, const QString &ACaption)
    {
        for (QToolButton *button : AWindow->findChildren<QToolButton *>())
            if (button->isVisible() && button->isEnabled() && button->text().remove(QLatin1Char('&')) == ACaption) {
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
        return false;
    }
    static void ClickTab(QTabWidget *ATabs, int AIndex)
    {
        QTabBar *bar = ATabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(AIndex).center());
    }
    QString Column(qint64 AID, const char *AColumn) const
    {
        return QueryColumn(QStringLiteral("SELECT COALESCE(CAST(%1 AS CHAR), 'NULL') FROM TT_CUSTOMERS WHERE "
                                          "CUSTOMER_ID = %2")
                               .arg(QLatin1String(AColumn))
                               .arg(AID))
            .value(0);
    }
    QStringList Titles() const
    {
        QStringList titles;
        for (const TShownBox &box : FBoxes)
            titles << box.Title + QStringLiteral(": ") + box.Question;
        return titles;
    }

    TdlgMessageBox::THook FPreviousBoxHook;
    TfrmEnterLoginPassword::THook FPreviousLoginHook;
    std::vector<TShownBox> FBoxes;
    QString FLogin, FPassword;
    int FLoginWindows = 0;
    std::unique_ptr<TSQL_FrameWork> FFrameWork;
    std::unique_ptr<TSQL_FrameWorkGuiSession> FSession;
    std::unique_ptr<TfrmMainWindow> FWindow;
    std::unique_ptr<TDBC_Factory> FB;
};

TEST_F(OfficeDayScenario, FromTheFirstAdministratorToANoteNoEditIsLostAndEveryStepSaysWhatItNeeds)
{
    // A new office: a database without users; the connection keeps no log-in.
    CreateDatabase(205);
    StoreProfile();
    FFrameWork = std::make_unique<TSQL_FrameWork>();
    FSession = std::make_unique<TSQL_FrameWorkGuiSession>(*FFrameWork, uioGUI);
    FWindow = std::make_unique<TfrmMainWindow>(*FFrameWork, *FSession);
    ASSERT_TRUE(FWindow->TryToLoadTargetConnection(TCommandLineParameters()));
    ASSERT_TRUE(FFrameWork->IsConnectionEstablished()) << Joined(Titles());
    FWindow->resize(1400, 900);
    FWindow->show();
    QApplication::setActiveWindow(FWindow.get());
    EXPECT_TRUE(Status().startsWith(QLatin1String("Connected to [Office] as Boss"))) << Status().toStdString();
    EXPECT_EQ(FLoginWindows, 0) << "the first administrator is made without a log-in";

    // Log-off and log-in as the administrator; declining to save the log-in keeps it unsaved.
    ASSERT_TRUE(LogInAgain(QStringLiteral("Boss"), QStringLiteral("Longenough1"), 1)) << Joined(Titles());
    EXPECT_EQ(FLoginWindows, 1);
    {
        TSQL_FrameWorkSettings profile;
        profile.LoadFromRegistry(QStringLiteral("Office"));
        EXPECT_TRUE(profile.UserLogin.isEmpty() && profile.UserPassword.isEmpty());
    }

    // A colleague added through SQL logs in; the day goes on as this user.
    AddUser(2, QStringLiteral("clerk"), QStringLiteral("Clerk12345"), kAllRoles);
    Exec(QStringLiteral("UPDATE TT_USERS SET USER_USABILITY = %1 WHERE USER_ID = 2").arg(kUsability));
    ASSERT_TRUE(LogInAgain(QStringLiteral("clerk"), QStringLiteral("Clerk12345"), 2)) << Joined(Titles());
    EXPECT_EQ(FLoginWindows, 2);
    FBoxes.clear();

    // A new client through Clients > Add a new client (Ctrl+F3), saved with Ctrl+S.
    QApplication::setActiveWindow(FWindow.get());
    QTest::keyClick(FWindow.get(), Qt::Key_F3, Qt::ControlModifier);
    TfrmTicketsEditCustomer *editor = nullptr;
    ASSERT_TRUE(PollUntil([&] { return Ready(editor = Child<TfrmTicketsEditCustomer>()); })) << Joined(Titles());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Create New Client"));
    QLineEdit *company = editor->TextBox(QStringLiteral("CUSTOMER_NAME"));
    TypeInto(company, QStringLiteral("Acme"));
    QTest::keyClick(company, Qt::Key_S, Qt::ControlModifier);
    const qint64 acme = editor->GetCustomerID();
    ASSERT_GT(acme, 0) << Joined(Titles());
    EXPECT_EQ(Column(acme, "CUSTOMER_NAME"), QStringLiteral("Acme"));
    EXPECT_FALSE(editor->IsFormModified());

    // Workstation B: a second connection to the office's database.
    FB = std::make_unique<TDBC_Factory>(&FSettings, 205);
    FB->Connect();

    // Both edit at once: A types a fax number and stays in the box while B renames the client and saves.
    QApplication::setActiveWindow(FWindow.get());
    QLineEdit *fax = editor->TextBox(QStringLiteral("CUSTOMER_TP_FAX"));
    ClickTab(editor->PageControl(), editor->TabIndex(QStringLiteral("Detail")));
    TypeInto(fax, QStringLiteral("555-0100"));
    {
        std::unique_ptr<TDBC_Record> row = FB->GetDBC<TDBC_Customers>()->CreateDatabaseRecord();
        row->SetIdentityValue(acme);
        row->SetStringByName(QStringLiteral("CUSTOMER_NAME"), QStringLiteral("Acme Ltd"));
        row->NotifyDBC_Update(this);
    }
    EXPECT_EQ(Column(acme, "CUSTOMER_NAME"), QStringLiteral("Acme Ltd"));
    ASSERT_TRUE(PollUntil([&] { return !FBoxes.empty(); })) << "A hears of B's save";
    ASSERT_EQ(FBoxes.size(), 1u) << Joined(Titles());
    EXPECT_EQ(FBoxes[0].Title, QStringLiteral("External Update"));
    EXPECT_TRUE(FBoxes[0].Question.contains(QLatin1String(" was updated outside of the editor form.")))
        << FBoxes[0].Question.toStdString();
    EXPECT_TRUE(FBoxes[0].Button1.contains(QLatin1String("Reload"))) << FBoxes[0].Button1.toStdString();
    EXPECT_TRUE(FBoxes[0].Button3.contains(QLatin1String("Keep"))) << FBoxes[0].Button3.toStdString();
    // Kept: the typed text is still there and still unsaved.
    EXPECT_EQ(fax->text(), QStringLiteral("555-0100"));
    EXPECT_TRUE(editor->IsFormModified());
    EXPECT_EQ(Column(acme, "CUSTOMER_TP_FAX"), QStringLiteral("NULL"));

    // File > Exit asks about the modified editor; Cancel keeps the program, the editor and the text.
    FBoxes.clear();
    FWindow->Action(QStringLiteral("aFileExit"))->Execute();
    RunEventLoopUntil([] { return false; }, 100);
    EXPECT_TRUE(FWindow->isVisible());
    ASSERT_EQ(Child<TfrmTicketsEditCustomer>(), editor);
    const QStringList asked = Titles();
    EXPECT_TRUE(asked.size() == 2 && asked[1].contains(QLatin1String("What do you want to do with your changes?")))
        << Joined(asked);
    EXPECT_EQ(fax->text(), QStringLiteral("555-0100"));
    EXPECT_TRUE(editor->IsFormModified());

    // A note from the client's Notes page.
    FBoxes.clear();
    ClickTab(editor->PageControl(), editor->TabIndex(QStringLiteral("Notes")));
    TfraNotes *notes = nullptr;
    ASSERT_TRUE(PollUntil([&] {
        const QList<TfraNotes *> frames = editor->findChildren<TfraNotes *>();
        notes = frames.isEmpty() ? nullptr : frames.first();
        return notes && notes->IsFrameLoaded();
    }));
    TAction *newNote = notes->CreateActionView()->Action();
    ASSERT_TRUE(PollUntil([&] { return newNote->isEnabled(); })) << newNote->Hint().toStdString();
    newNote->Execute();
    TfrmEditNote *noteEditor = nullptr;
    ASSERT_TRUE(PollUntil([&] { return Ready(noteEditor = Child<TfrmEditNote>()); })) << Joined(Titles());
    TRichTextEdit *text = noteEditor->NoteEditor()->Editor();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("Asked for the W-2"));
    noteEditor->UpdateAllControls();
    ASSERT_TRUE(ClickButton(noteEditor, QStringLiteral("Save And Close"))) << "the note editor's button";
    ASSERT_TRUE(PollUntil([&] {
        return QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', NOTE_TEXT, CUSTOMER_ID, OWNER_ID) FROM TT_NOTES"))
            == QStringList {QStringLiteral("Asked for the W-2|%1|2").arg(acme)};
    })) << Joined(QueryColumn(QStringLiteral("SELECT NOTE_TEXT FROM TT_NOTES")));
    EXPECT_TRUE(PollUntil([&] { return notes->GetDataRowCount() == 1; })) << "the page lists it";
    EXPECT_TRUE(FBoxes.empty()) << Joined(Titles());

    // Workflow > Create project (Ctrl+F6) in an office without project templates says what is needed.
    QApplication::setActiveWindow(FWindow.get());
    QTest::keyClick(FWindow.get(), Qt::Key_F6, Qt::ControlModifier);
    TfrmCreateProject *create = nullptr;
    ASSERT_TRUE(PollUntil([&] { return Ready(create = Child<TfrmCreateProject>()); })) << Joined(Titles());
    create->UpdateAllControls();
    EXPECT_FALSE(create->HasProjectTemplates());
    TAction *accept = create->actProjectsCreate();
    EXPECT_EQ(accept->Caption(), QStringLiteral("Create Project"));
    EXPECT_FALSE(accept->isEnabled());
    EXPECT_TRUE(accept->Hint().contains(QLatin1String("Administration > View project templates")))
        << accept->Hint().toStdString();
    // The window's check of the input (which its information panel shows) says the same.
    TfrmBarManagerInputBase::TFocusHandler focus;
    QString why;
    create->Validate(focus, why);
    EXPECT_TRUE(why.contains(QLatin1String("Administration > View project templates"))) << why.toStdString();
}

} // namespace
