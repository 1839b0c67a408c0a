// The note editor, its modal form and the notes grid offscreen against MariaDB: a formatted note
// written and read back, the rights of other users' and deleted notes, notes handed to the caller by
// the modal form, notes held by the grid of an unsaved record, and another workstation's note.
#include "app/CommandLineParameters.h"
#include "datacache/UserRoleMask.h"
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/grids/tests/GridsTestFakes.h"
#include "gui/inputs/RichViewFrameView.h"
#include "platform/richtext/ExtRichText.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridViewData.h"
#include "platform/widgets/InputEditors.h"
#include "records/notes/ClassDBC_Notes.h"
#include "records/notes/NotesAndProblemsServices.h"
#include "screens/ScreensRegistration.h"
#include "screens/clients/FormEditNote.h"
#include "screens/clients/FormEditNoteModal.h"
#include "screens/clients/FrameNotes.h"
#include "security/ClassDBC_UserActions.h"
#include "security/ClassDBC_Users.h"
#include "security/tests/UserActionTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTimer>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// Each fragment as "text|b(old)|colour|l(ist item)": the formatting a note must keep.
QStringList Formatting(const QTextDocument &ADocument)
{
    // An empty block has no fragments, so blank lines leave no entry. A new entry starts where the
    // character format or the block changes, which is why the note typed by TypeFormattedNote
    // gives exactly four.
    QStringList result;
    for (QTextBlock block = ADocument.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QBrush foreground = format.foreground();
            // Any weight from Bold upwards counts as "b". A fragment without a foreground brush
            // gives "-" rather than a colour name, so text in the default colour stays distinct
            // from text coloured black on purpose. The red line reads "before Friday|-|#ff0000|-".
            result << fragment.text() + QLatin1Char('|') + (format.fontWeight() >= QFont::Bold ? "b" : "-")
                    + QLatin1Char('|')
                    + (foreground.style() == Qt::NoBrush ? QStringLiteral("-") : foreground.color().name())
                    + QLatin1Char('|') + (block.textList() ? "l" : "-");
        }
    return result;
}

/// Types a bold line, a two-item list and a red line into the editor.
void TypeFormattedNote(TRichTextEdit &AEditor)
{
    QTextCursor cursor(AEditor.document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Call back"), bold);
    // Fresh block and character formats keep the bold of the first line from running on into the
    // list.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextListFormat list;
    list.setStyle(QTextListFormat::ListDisc);
    // The current block becomes the first item. The plain insertBlock() further down copies the
    // block format, so the second line joins the same list without another createList.
    cursor.createList(list);
    cursor.insertText(QStringLiteral("ask for the W-2"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("ask for the 1099"));
    // A default block format takes the new block out of the list; without it "before Friday" would
    // be a third item and end in "|l".
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextCharFormat red;
    red.setForeground(QColor(Qt::red));
    cursor.insertText(QStringLiteral("before Friday"), red);
    // The text was changed through a cursor on the document and not by key strokes, so the edit is
    // posted explicitly before a caller saves. The tests do the same after setPlainText.
    AEditor.PostEditValue();
}

// Returns the first visible top-level widget of the type, or nullptr. Hidden forms do not count,
// so tests can take nullptr to mean that the editor has closed. With two visible editors the
// choice between them is undefined, so a test should have one open at a time.
template<class TForm> TForm *FindForm()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TForm *>(widget); form && form->isVisible())
            return form;
    return nullptr;
}

/// Runs AAction on the next modal note editor once it has loaded; one still open after 60 s is
/// closed so that a failing test ends.
void WhenModalShows(std::function<void(TfrmEditNoteModal &)> AAction)
{
    // The modal calls return only once their form has closed, so the action has to be scheduled
    // before the call. The timer then fires inside the event loop that runs while the form is
    // open.
    auto *timer = new QTimer(qApp);
    // Shared because the callback outlives this function. The 60 seconds count from this call, not
    // from the moment the form appears.
    auto deadline = std::make_shared<QDeadlineTimer>(60000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, AAction] {
        TfrmEditNoteModal *form = FindForm<TfrmEditNoteModal>();
        if (form && form->IsFormLoaded() && !form->IsLoading()) {
            // Stopped before AAction runs: the action may process events, and a further tick would
            // find the same form and run the action a second time. deleteLater is used because the
            // timer is still emitting its own signal here.
            timer->stop();
            timer->deleteLater();
            AAction(*form);
        } else if (deadline->hasExpired()) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the modal note editor did not load";
            // Closing the form lets the blocked modal call return, so the test goes on to its own
            // checks instead of hanging.
            if (form)
                form->close();
        }
    });
    timer->start(20);
}

// Gives the message of a thrown Exception, or an empty string when AWork returns normally.
// Exceptions of other types pass through to the test.
QString ErrorMessage(const std::function<void()> &AWork)
{
    try {
        AWork();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

void SaveAndClose(TfrmBarManagerInputBase &AForm)
{
    // The enabled state of the actions is brought up to date first, so that saving is decided on
    // the text just posted and not on the state before it.
    AForm.UpdateAllControls();
    AForm.SaveAndCloseAction()->Execute();
}

// Fixture with two workstations on one database. FA carries the framework, the session of user 7
// and the installed note screens; FB stands for another user's computer and takes part through
// polling. Message boxes are answered by a hook, so no test waits for a click.
class NoteScreensDb : public TwoWorkstations
{
protected:
    void SetUp() override
    {
        TDBC_Factory::RegisterClass<TDBC_UserActions>();
        TDBC_Factory::RegisterClass<TDBC_Users>();
        RegisterNoteRecords();
        TestUsers::Set({{7, {QStringLiteral("Jane"), QString(), 0, true, false}}});
        DataCacheDatabase::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be checked here before the database is used. TearDown still runs afterwards and
        // therefore tests FA for null.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateTrackedTables({QStringLiteral("TT_ACTIONS"), QStringLiteral("TT_USERS")}, TablesVersion());
        // Jane (7) is the session's user and owns what StoreNote writes; Bob (8) exists to be the
        // owner of notes that she has limited rights to.
        Exec(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_ROLE_MASK, USER_ACTIVE, USER_HIDDEN, "
                            "USER_LOGIN) VALUES (7, 'Jane', 1, 1, 0, 'jane'), (8, 'Bob', 1, 1, 0, 'bob')"));
        FA = &NewWorkstation();
        FB = &NewWorkstation();
        FA->Connect();
        FB->Connect();
        FFrameWork = std::make_unique<TestFrameWork>(*FA);
        FSession = std::make_unique<TSQL_FrameWorkSession>(*FFrameWork, uioService);
        FSession->SetCurrentUser(7);
        // The test keeps a share of the installed facts, so that setting FFacts->Roles in the
        // middle of a test changes the rights the screens see.
        FFacts = std::make_shared<TestPermissionFacts>();
        SetPermissionFacts(FFacts);
        SetGridViewColumnValueContext({FB});
        InstallNoteScreens(Context(FA));
        // The question is recorded for the test and button 1 is pressed at once. The lambda holds
        // this, so TearDown must put the previous hook back before the fixture is destroyed.
        FPreviousHook = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            FMessages << ADialog.QuestionLabel()->text();
            ADialog.PressButton(1);
        });
    }
    void TearDown() override
    {
        // QPointer because deleting one form could destroy another in the list; its pointer then
        // becomes null and the delete does nothing. Unlike FindForm, this loop also takes hidden
        // forms.
        QList<QPointer<TfrmEditNote>> forms;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TfrmEditNote *>(widget))
                forms << form;
        for (const QPointer<TfrmEditNote> &form : forms)
            delete form.data();
        // The hooks, contexts and permission facts are process-wide, so each one is reset here;
        // otherwise the next test would call into objects of this one.
        TdlgMessageBox::SetHook(FPreviousHook);
        NoteRelatedHooks() = TNoteRelatedHooks();
        InstallNoteScreens({});
        SetGridViewColumnValueContext({});
        SetPermissionFacts(nullptr);
        // Queued writes were given the session's mutex, so they have to finish before the session
        // goes. The session was built on the framework and the framework on FA, hence the order
        // session, framework, base TearDown.
        if (FA) {
            WaitForWrites();
            FSession.reset();
            FFrameWork.reset();
        }
        DataCacheDatabase::TearDown();
    }

    TNoteScreensContext Context(TDBC_Factory *AWorkstation)
    {
        // The mutex is fetched through a callback at the time of use. It belongs to the one
        // session of the fixture, also when the context is made for FB.
        return {AWorkstation, [this] { return FSession->GetSessionMutex(); }};
    }
    void WaitForWrites()
    {
        // Covers the note and user action pools of FA, the workstation that writes in these tests.
        // Call it before reading tables whose rows come from a save or delete on a screen.
        FA->GetDBC<TDBC_Notes>()->ThreadPool()->WaitForThreads();
        FA->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
    }
    qint64 StoreNote(const QString &AText, qint64 ACustomerID)
    {
        // Only the plain text is filled in. StoreNote("Obsolete", 5) gives a row that StoredNotes
        // shows as "Obsolete|6|7|5|null|0": kind 6, owner 7 from the session, client 5, no task,
        // not deleted.
        TExtRichText text;
        text.PlainText = AText;
        return TDBC_NoteRecord::CreateNewNoteForCustomer(
            FA, text, ACustomerID, FSession->GetSessionMutex(), nullptr, nullptr);
    }
    /// "text|kind|owner|client|task|deleted" of every note by id.
    QStringList StoredNotes() const
    {
        // CONCAT_WS leaves out NULL arguments together with their separator, which would shift the
        // later fields to the left. COALESCE writes 'null' instead, so each field keeps its place.
        return QueryColumn(QStringLiteral(
            "SELECT CONCAT_WS('|', NOTE_TEXT, NOTE_ENTITY_TYPE, COALESCE(OWNER_ID, 'null'), "
            "COALESCE(CUSTOMER_ID, 'null'), COALESCE(TASK_ID, 'null'), NOTE_DELETED) FROM TT_NOTES ORDER BY NOTE_ID"));
    }
    /// Opens the stored note and waits until it has loaded.
    TfrmEditNote *Open(qint64 ANoteID)
    {
        ShowFormEditNote(ANoteID);
        TfrmEditNote *form = nullptr;
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // After a timeout the result is nullptr if no editor is visible, or a form that has not
        // finished loading; the failure is recorded in both cases. Callers check for nullptr
        // before using the form.
        EXPECT_TRUE(RunEventLoopUntil(
            [&] {
                form = FindForm<TfrmEditNote>();
                return form && form->IsFormLoaded() && !form->IsLoading();
            },
            15000));
        return form;
    }

    // Declared before FSession, which is built on it, so that members destroyed in reverse order
    // also end the session first.
    std::unique_ptr<TestFrameWork> FFrameWork;
    std::unique_ptr<TSQL_FrameWorkSession> FSession;
    std::shared_ptr<TestPermissionFacts> FFacts;
    TdlgMessageBox::THook FPreviousHook;
    // Texts of the message boxes in the order shown. A test can compare the whole list to prove
    // that no further question came up.
    QStringList FMessages;
};

TEST(NoteEditorCaption, CutsDescriptionsLongerThan43CharactersTo40AndAnEllipsis)
{
    // The limit is tested on both sides: 43 characters stay whole, while 44 become 40 plus three
    // dots, which is 43 again. An empty description leaves the prefix with its trailing space.
    const struct {
        bool View;
        QString Description;
        QString Caption;
    } cases[] = {
        {false, QStringLiteral("Client note #5: \"short\""), QStringLiteral("Edit Client note #5: \"short\"")},
        {true, QString(43, QLatin1Char('x')), QStringLiteral("View ") + QString(43, QLatin1Char('x'))},
        {false, QString(44, QLatin1Char('x')), QStringLiteral("Edit ") + QString(40, QLatin1Char('x')) + "..."},
        {true, QString(), QStringLiteral("View ")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NoteEditorCaption(c.View, c.Description), c.Caption) << c.Description.toStdString();
}

TEST_F(NoteScreensDb, AFormattedNoteIsWrittenAndReadBackUnchanged)
{
    ShowFormCreateNote(TDBC_NoteRecord::netCustomer, 5, 0, 0, 0, 0, 0, 0, 0, 0);
    TfrmEditNote *form = nullptr;
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return (form = FindForm<TfrmEditNote>()) && form->IsFormLoaded() && !form->IsLoading(); }, 15000));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Create Note"));

    // An empty note cannot be saved.
    TfrmBarManagerInputBase::TFocusHandler focus;
    QString message;
    form->Validate(focus, message);
    EXPECT_EQ(message, QStringLiteral("Please enter the note text."));
    form->UpdateAllControls();
    EXPECT_FALSE(form->SaveAction()->isEnabled());

    TypeFormattedNote(*form->NoteEditor()->Editor());
    // Taken before the save because the form closes with it. The same list is the reference for
    // the reopened note below.
    const QStringList typed = Formatting(*form->NoteEditor()->Editor()->document());
    ASSERT_EQ(typed.size(), 4) << typed.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(typed,
        QStringList(
            {"Call back|b|-|-", "ask for the W-2|-|-|l", "ask for the 1099|-|-|l", "before Friday|-|#ff0000|-"}));
    SaveAndClose(*form);
    // The form closing does not prove that the row is written, so WaitForWrites follows before the
    // tables are read.
    ASSERT_TRUE(RunEventLoopUntil([] { return FindForm<TfrmEditNote>() == nullptr; }, 15000));
    WaitForWrites();
    // The stored plain text separates the blocks with line breaks and has no trace of the list or
    // the colours; those are checked through the reopened editor. The rest reads kind 6, owner 7,
    // client 5, no task, not deleted.
    EXPECT_EQ(StoredNotes(), QStringList({"Call back\nask for the W-2\nask for the 1099\nbefore Friday|6|7|5|null|0"}));
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT CONCAT(ACTION_TYPE, ':', ACTION_ENTITY_ID) FROM TT_ACTIONS")).size(), 1);

    const qint64 id = QueryColumn(QStringLiteral("SELECT NOTE_ID FROM TT_NOTES")).value(0).toLongLong();
    int clientOpened = 0;
    // Replaces the command's target with a recorder, so the test sees which id the link passes on
    // without opening a client screen. TearDown clears the hook.
    NoteRelatedHooks().EditClient = [&](qint64 AID) { clientOpened = int(AID); };
    form = Open(id);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Formatting(*form->NoteEditor()->Editor()->document()), typed);
    EXPECT_EQ(form->windowTitle(), NoteEditorCaption(false, form->NoteRecord()->GetNoteDescription(false, false)));
    EXPECT_FALSE(form->IsFormReadOnly());

    // The client link is the only Related command; the others have no link.
    form->UpdateAllControls();
    EXPECT_TRUE(form->EditCustomerAction()->Action()->isEnabled());
    for (TVdcActionView *other : {form->EditTaskAction(), form->EditProjectAction(), form->EditInvoiceAction(),
             form->EditPaymentAction(), form->EditDepositAction()})
        EXPECT_FALSE(other->Action()->isEnabled()) << other->ActionCaption().toStdString();
    form->EditCustomerAction()->Action()->Execute();
    EXPECT_EQ(clientOpened, 5);
}

TEST_F(NoteScreensDb, OwnerRolesAndTheDeletedFlagDecideCaptionEditingAndDelete)
{
    // Each row changes owner, role or flag against the first. A manager may edit another user's
    // note but not delete it, an administrator may do both, and the deleted flag makes even the
    // owner's note read-only.
    const struct {
        const char *Name;
        qint64 Owner;
        qint32 Roles;
        bool Deleted;
        const char *CaptionStart;
        bool ReadOnly;
        bool CanDelete;
    } cases[] = {
        {"own note", 7, 0, false, "Edit ", false, true},
        {"another user's note", 8, 0, false, "View ", true, false},
        {"a manager on another user's note", 8, urManager, false, "Edit ", false, false},
        {"an administrator on another user's note", 8, urAdministrator, false, "Edit ", false, true},
        {"own deleted note", 7, 0, true, "View ", true, false},
    };
    for (const auto &c : cases) {
        const qint64 id = StoreNote(QStringLiteral("Note of %1").arg(QLatin1String(c.Name)), 5);
        // StoreNote makes the session's user the owner and leaves the note undeleted, so the other
        // cases are set directly in the table, before the form loads the note.
        Exec(QStringLiteral("UPDATE TT_NOTES SET OWNER_ID = %1, NOTE_DELETED = %2 WHERE NOTE_ID = %3")
                 .arg(c.Owner)
                 .arg(c.Deleted ? 1 : 0)
                 .arg(id));
        FFacts->Roles = c.Roles;
        TfrmEditNote *form = Open(id);
        ASSERT_NE(form, nullptr) << c.Name;
        form->UpdateAllControls();
        EXPECT_TRUE(form->windowTitle().startsWith(QLatin1String(c.CaptionStart)))
            << c.Name << ": " << form->windowTitle().toStdString();
        EXPECT_EQ(form->IsFormReadOnly(), c.ReadOnly) << c.Name;
        EXPECT_EQ(form->NoteEditor()->Editor()->isReadOnly(), c.ReadOnly) << c.Name;
        EXPECT_EQ(form->DeleteNoteAction()->Action()->isEnabled(), c.CanDelete) << c.Name;
        // The next Open looks for the first visible editor and would otherwise find this one,
        // already loaded, and check the wrong note.
        delete form;
    }
}

TEST_F(NoteScreensDb, SaveAndNewGivesTheNextNoteTheKindAndLinksOfTheOpenOne)
{
    // Kind 0 with an invoice and a client link: an invoice note.
    const qint64 id = StoreNote(QStringLiteral("Invoice question"), 5);
    Exec(QStringLiteral("UPDATE TT_NOTES SET NOTE_ENTITY_TYPE = 0, INVOICE_ID = 31 WHERE NOTE_ID = %1").arg(id));
    TfrmEditNote *form = Open(id);
    ASSERT_NE(form, nullptr);
    QStringList labels;
    // The related records are filled in after the form itself has loaded, so the labels are
    // collected anew on every pass until the sentence appears. The last collection is printed if
    // it does not.
    ASSERT_TRUE(RunEventLoopUntil(
        [&] {
            labels.clear();
            for (const QLabel *label : form->findChildren<QLabel *>())
                if (label->isVisibleTo(form) && !label->text().isEmpty())
                    labels << label->text();
            return labels.join(QLatin1Char(' ')).contains(QStringLiteral("It is related to"));
        },
        15000))
        << labels.join(QLatin1Char('|')).toStdString();
    const QString panel = labels.join(QLatin1Char(' '));
    EXPECT_TRUE(panel.contains(QStringLiteral("client")) && panel.contains(QStringLiteral("invoice")))
        << panel.toStdString();

    form->NoteEditor()->Editor()->setPlainText(QStringLiteral("Invoice question, answered"));
    form->NoteEditor()->Editor()->PostEditValue();
    form->UpdateAllControls();
    form->SaveAndNewAction()->Execute();
    // Save and New keeps the same form object and turns it into an editor for a new note, so the
    // pointer stays valid and the test waits for the state to change instead of searching for
    // another form.
    ASSERT_TRUE(RunEventLoopUntil([&] { return form->IsNewEntity() && !form->IsLoading(); }, 15000));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Create Note"));
    form->NoteEditor()->Editor()->setPlainText(QStringLiteral("Follow-up"));
    form->NoteEditor()->Editor()->PostEditValue();
    SaveAndClose(*form);
    WaitForWrites();
    // The first note keeps its stored kind 0, while the follow-up is written with 3, the kind
    // worked out from the invoice link. Both carry client 5 and invoice 31.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', NOTE_TEXT, NOTE_ENTITY_TYPE, OWNER_ID, CUSTOMER_ID, "
                                         "INVOICE_ID) FROM TT_NOTES ORDER BY NOTE_ID")),
        QStringList({"Invoice question, answered|0|7|5|31", "Follow-up|3|7|5|31"}));
}

TEST_F(NoteScreensDb, DeleteNoteMarksTheNoteDeletedAfterTheQuestion)
{
    // Opened by a "note" link of the command line.
    const qint64 id = StoreNote(QStringLiteral("Obsolete"), 5);
    RegisterScreens();
    ASSERT_TRUE(CommandLineOpenHooks().OpenNote);
    CommandLineOpenHooks().OpenNote(id);
    TfrmEditNote *form = nullptr;
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return (form = FindForm<TfrmEditNote>()) && form->IsFormLoaded() && !form->IsLoading(); }, 15000));
    EXPECT_EQ(form->NoteRecord()->GetNoteID(), id);
    form->UpdateAllControls();
    form->DeleteNoteAction()->Action()->Execute();
    WaitForWrites();
    // One question and no more; the hook's button 1 confirmed it. Deleting keeps the row and sets
    // its flag, as the final 1 below shows.
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].startsWith(QStringLiteral("Are you sure to "))) << FMessages[0].toStdString();
    EXPECT_EQ(StoredNotes(), QStringList({"Obsolete|6|7|5|null|1"}));
}

TEST_F(NoteScreensDb, TheModalEditorHandsTheNoteToItsCallerAndWritesNothing)
{
    WhenModalShows([](TfrmEditNoteModal &AForm) {
        EXPECT_EQ(AForm.windowTitle(), QStringLiteral("Create Note"));
        EXPECT_FALSE(AForm.SaveAction()->isVisible());
        EXPECT_FALSE(AForm.SaveAndNewAction()->isVisible());
        AForm.UpdateAllControls();
        EXPECT_FALSE(AForm.EditTaskAction()->Action()->isEnabled()) << "Related commands are off in a modal form";
        TypeFormattedNote(*AForm.NoteEditor()->Editor());
        SaveAndClose(AForm);
    });
    // Blocks until the action scheduled above has closed the form. The question passed as second
    // argument does not become part of the note: the text checked below holds just the typed
    // lines.
    std::unique_ptr<TDBC_NoteRecord> note = ShowFormCreateNoteModal(
        TDBC_NoteRecord::netTask, QStringLiteral("Why was the deadline moved?"), 5, 12, 3, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(note, nullptr);
    // Id 0 marks a note that has no row yet; the caller owns the record and decides whether to
    // store it.
    EXPECT_EQ(note->GetNoteID(), 0);
    EXPECT_EQ(note->GetEntityType(), TDBC_NoteRecord::netTask);
    EXPECT_EQ(note->GetCustomerID(), 5);
    EXPECT_EQ(note->GetTaskID(), 12);
    EXPECT_EQ(note->GetTaskTemplateID(), 3);
    EXPECT_TRUE(note->GetValueByName(QStringLiteral("TICKET_ID")).IsNull()) << "0 is stored as Null";
    EXPECT_EQ(note->GetOwnerID(), 7);
    EXPECT_GT(note->GetCreatedTimestampLocal(), 0);
    // Here the line breaks come out as spaces, unlike in the NOTE_TEXT column, where they are
    // kept.
    EXPECT_EQ(note->GetNotePlainText(), QStringLiteral("Call back ask for the W-2 ask for the 1099 before Friday"));
    EXPECT_TRUE(StoredNotes().isEmpty());

    // Cancelled: nothing comes back.
    WhenModalShows([](TfrmEditNoteModal &AForm) { AForm.close(); });
    EXPECT_EQ(ShowFormCreateNoteModal(TDBC_NoteRecord::netCustomer, QString(), 5, 0, 0, 0, 0, 0, 0, 0, 0), nullptr);

    // Editing a held note: closing unchanged answers false and leaves it; a change is copied back.
    const Variant rtf = note->GetNoteTextRtf();
    WhenModalShows([](TfrmEditNoteModal &AForm) {
        EXPECT_EQ(AForm.windowTitle(), QStringLiteral("Create Note"));
        SaveAndClose(AForm);
    });
    EXPECT_FALSE(ShowFormEditNoteModal(*note));
    EXPECT_EQ(note->GetNoteTextRtf(), rtf);
    WhenModalShows([](TfrmEditNoteModal &AForm) {
        QTextCursor cursor(AForm.NoteEditor()->Editor()->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral(" at noon"));
        AForm.NoteEditor()->Editor()->PostEditValue();
        SaveAndClose(AForm);
    });
    EXPECT_TRUE(ShowFormEditNoteModal(*note));
    EXPECT_TRUE(note->GetNotePlainText().endsWith(QStringLiteral("before Friday at noon")));
    // Copying the edited text back leaves the links alone.
    EXPECT_EQ(note->GetTaskID(), 12);
    EXPECT_TRUE(StoredNotes().isEmpty());
}

TEST_F(NoteScreensDb, AGridOfAnUnsavedRecordHoldsNotesUntilItsHostSaves)
{
    // The frames are children of the host, so they are destroyed at the end of the test body,
    // before TearDown releases the session and the workstations.
    QWidget host;
    auto *frame = new TfraNotes(Context(FA), &host);
    // The host is never shown here, so the frame is told that its owner is ready and that it
    // counts as visible.
    frame->SetFrameOwnerAlwaysReady();
    frame->SetFrameAlwaysVisible();
    auto *panel = new QFrame(&host);
    frame->CreateInfoPanel(&host, panel);
    // From here on added notes stay in the frame's DeferredNoteTable with negative ids until Save.
    // The kind and client set next are the links those notes receive.
    frame->SetIsSaveDeferred(true);
    frame->SetFilterValue_NoteEntityType(TDBC_NoteRecord::netTask, TBarMenuFilterView::fceNo);
    frame->SetFilterValue_CustomerID(5, TBarMenuFilterView::fceNo);
    frame->Reload();
    const auto panelText = [&] {
        QStringList texts;
        for (const QLabel *label : panel->findChildren<QLabel *>())
            texts << label->text();
        return texts.join(QLatin1Char(' '));
    };
    EXPECT_TRUE(RunEventLoopUntil(
        [&] { return panelText().contains(QStringLiteral("You are viewing all notes for this task")); }, 15000))
        << panelText().toStdString();
    EXPECT_FALSE(frame->ColumnID()->Visible);
    EXPECT_FALSE(frame->ColumnID()->VisibleForCustomization);

    // The grid's menu offers the note commands; the first note comes through it.
    auto *newNote = frame->findChild<TBarButton *>(QStringLiteral("bbNoteCreate"));
    ASSERT_NE(newNote, nullptr);
    EXPECT_EQ(newNote->Caption(), QStringLiteral("New Note"));
    EXPECT_TRUE(newNote->Enabled());
    EXPECT_NE(frame->findChild<TBarButton *>(QStringLiteral("bbNoteEdit")), nullptr);
    EXPECT_NE(frame->findChild<TBarButton *>(QStringLiteral("bbNoteDelete")), nullptr);
    // The two notes take different routes to the same modal editor: the menu button for the first,
    // a direct call of Add for the second.
    for (const QString &text : {QStringLiteral("first"), QStringLiteral("second")}) {
        WhenModalShows([text](TfrmEditNoteModal &AForm) {
            AForm.NoteEditor()->Editor()->setPlainText(text);
            AForm.NoteEditor()->Editor()->PostEditValue();
            SaveAndClose(AForm);
        });
        if (text == QLatin1String("first"))
            newNote->Click();
        else
            frame->Add();
    }
    const TGridDataController &data = *frame->GetDataController();
    ASSERT_EQ(data.RecordCount(), 2);
    QList<qint64> ids;
    frame->GetDataIDs(ids);
    for (const qint64 id : ids)
        EXPECT_LT(id, 0);

    // Deleting the first one (id -1) removes it from the table and the grid.
    const int first = frame->GetRecordIndexByID(-1);
    ASSERT_GE(first, 0);
    // Delete works on the focused row, so the record index is first translated into an index of
    // the view, which may order its rows differently.
    frame->GetGrid()->setCurrentIndex(frame->GetViewData()->IndexOfRecord(first));
    frame->Delete();
    ASSERT_EQ(data.RecordCount(), 1);
    EXPECT_EQ(frame->DeferredNoteTable()->GetCount(), 1);
    EXPECT_EQ(frame->GetRecordIndexByID(-1), -1);

    // A new client rewrites the held note and its row, association icons included.
    frame->SetFilterValue_CustomerID(9, TBarMenuFilterView::fceNo);
    EXPECT_EQ(data.GetValue(0, frame->GetColumn(QStringLiteral("CUSTOMER_ID"))->ItemIndex).ToInt64(), 9);
    EXPECT_EQ(data.GetValue(0, frame->GetColumn(QStringLiteral("NoteAssociatedEntities"))->ItemIndex).ToInt32(),
        TDBC_NoteRecord::kIconCustomer);
    // Client 0 means no link, and the icon goes with it. The filter is then set back to 9, the
    // client expected in the stored row.
    frame->SetFilterValue_CustomerID(0, TBarMenuFilterView::fceNo);
    EXPECT_EQ(data.GetValue(0, frame->GetColumn(QStringLiteral("NoteAssociatedEntities"))->ItemIndex).ToInt32(), 0);
    frame->SetFilterValue_CustomerID(9, TBarMenuFilterView::fceNo);

    // The host got its id: the held note is written with the final links.
    EXPECT_TRUE(StoredNotes().isEmpty());
    frame->SetFilterValue_TaskID(44, TBarMenuFilterView::fceNo);
    frame->Save();
    WaitForWrites();
    const QStringList stored = StoredNotes();
    ASSERT_EQ(stored.size(), 1);
    // Kind 2, owner 7, client 9 and task 44: the links in force at Save, not client 5 with which
    // the note was added. The deleted "first" never reaches the database.
    EXPECT_EQ(stored[0], QStringLiteral("second|2|7|9|44|0"));
    EXPECT_EQ(frame->DeferredNoteTable()->GetCount(), 0);
}

TEST_F(NoteScreensDb, AnotherWorkstationsNoteOfTheRecordAppearsAfterAPoll)
{
    QWidget host;
    auto *frame = new TfraNotes(Context(FB), &host);
    frame->SetFrameOwnerAlwaysReady();
    frame->SetFrameAlwaysVisible();
    // The kind has to be set before the first Reload; without it the frame refuses with this
    // message instead of loading notes of every kind.
    EXPECT_EQ(ErrorMessage([&] { frame->Reload(); }),
        QStringLiteral("Frame not initialized. Call procedure SetFilterValue_NoteEntityType."));

    const qint64 earlier = StoreNote(QStringLiteral("stored earlier"), 5);
    // A note of another client, which has to stay out of the grid on loading; "not this client"
    // below checks the same for polling.
    StoreNote(QStringLiteral("another client"), 6);
    frame->SetFilterValue_NoteEntityType(TDBC_NoteRecord::netCustomer, TBarMenuFilterView::fceNo);
    frame->SetFilterValue_CustomerID(5, TBarMenuFilterView::fceNo);
    frame->Reload();
    const auto notes = [&] {
        QStringList rows;
        const TGridDataController &data = *frame->GetDataController();
        const int text = frame->GetColumn(QStringLiteral("NoteTextPlain"))->ItemIndex;
        const int owner = frame->GetColumn(QStringLiteral("NoteOwnerName"))->ItemIndex;
        for (int i = 0; i < data.RecordCount(); ++i)
            rows << data.GetValue(i, text).ToString() + QLatin1Char('|') + data.GetValue(i, owner).ToString();
        // Sorted so that the comparisons depend on the content of the grid and not on its row
        // order.
        rows.sort();
        return rows;
    };
    ASSERT_TRUE(RunEventLoopUntil([&] { return notes() == QStringList({"stored earlier|Jane"}); }, 15000))
        << notes().join(QLatin1Char(',')).toStdString();

    StoreNote(QStringLiteral("written on A"), 5);
    StoreNote(QStringLiteral("not this client"), 6);
    // The note was written through FA, so FB learns of it by polling. The comparison is with the
    // whole list, so a wrongly added row of client 6 would fail it too.
    ASSERT_TRUE(PollUntil(*FB, [&] {
        return notes() == QStringList({"stored earlier|Jane", "written on A|Jane"});
    })) << notes().join(QLatin1Char(',')).toStdString();
    TDBC_NoteRecord::DeleteNote(FA, earlier, FSession->GetSessionMutex(), nullptr, nullptr);
    WaitForWrites();
    ASSERT_TRUE(PollUntil(*FB, [&] { return notes() == QStringList({"written on A|Jane"}); }))
        << notes().join(QLatin1Char(',')).toStdString();

    // A renamed owner shows under the new name.
    Exec(QStringLiteral("UPDATE TT_USERS SET USER_FIRST_NAME = 'Janet' WHERE USER_ID = 7"));
    ASSERT_TRUE(PollUntil(*FB, [&] { return notes() == QStringList({"written on A|Janet"}); }))
        << notes().join(QLatin1Char(',')).toStdString();
}

TEST_F(NoteScreensDb, TheGridViewsOrEditsByRightsAndDeletesOnlyWhatTheUserMay)
{
    const qint64 own = StoreNote(QStringLiteral("mine"), 5);
    const qint64 others = StoreNote(QStringLiteral("Bob's"), 5);
    // Done before the grid loads, so that its first read already sees Bob as the owner.
    Exec(QStringLiteral("UPDATE TT_NOTES SET OWNER_ID = 8 WHERE NOTE_ID = %1").arg(others));
    QWidget host;
    auto *frame = new TfraNotes(Context(FA), &host);
    frame->SetFrameOwnerAlwaysReady();
    frame->SetFrameAlwaysVisible();
    frame->SetFilterValue_NoteEntityType(TDBC_NoteRecord::netCustomer, TBarMenuFilterView::fceNo);
    frame->SetFilterValue_CustomerID(5, TBarMenuFilterView::fceNo);
    frame->Reload();
    ASSERT_TRUE(RunEventLoopUntil([&] { return frame->GetDataController()->RecordCount() == 2; }, 15000));
    // The caption of the edit action depends on the focused note and the current roles, so the
    // controls are refreshed after each move.
    const auto focus = [&](qint64 AID) {
        frame->GetGrid()->setCurrentIndex(frame->GetViewData()->IndexOfRecord(frame->GetRecordIndexByID(AID)));
        frame->GridActionManager().UpdateAllControls(true, true);
    };

    const std::pair<qint32, const char *> captions[] = {{0, "View Note"}, {urManager, "Edit Note"}};
    for (const auto &[roles, caption] : captions) {
        FFacts->Roles = roles;
        focus(others);
        EXPECT_EQ(frame->EditActionView()->Action()->text(), QLatin1String(caption)) << roles;
        focus(own);
        EXPECT_EQ(frame->EditActionView()->Action()->text(), QStringLiteral("Edit Note")) << roles;
    }

    // A manager cannot delete another user's note; the own one goes.
    focus(others);
    frame->Delete();
    // The whole list is compared: the refusal is the one message, with no confirmation question
    // before it.
    EXPECT_EQ(FMessages, QStringList({"There are no notes that you are permitted to delete."}));
    EXPECT_EQ(frame->StrikeOutText(frame->GetRecordIndexByID(others)),
        QStringLiteral("Only the owner of this note and administrators can delete it"));
    focus(own);
    frame->Delete();
    WaitForWrites();
    // The refused delete left Bob's note at 0, and only the user's own row was flagged.
    EXPECT_EQ(StoredNotes(), QStringList({"mine|6|7|5|null|1", "Bob's|6|8|5|null|0"}));
    ASSERT_TRUE(RunEventLoopUntil([&] { return frame->GetDataController()->RecordCount() == 1; }, 15000));
    EXPECT_EQ(frame->GetRecordIndexByID(others), 0);
}

} // namespace
