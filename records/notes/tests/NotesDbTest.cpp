// Notes against the real server: creation for an entity, description texts, update and deletion with
// their audit records, an entity's notes, and deferred notes posted after their entity exists.
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "records/WorkflowWriteOperation.h"
#include "records/notes/ClassDBC_Notes.h"
#include "records/notes/NotesAndProblemsServices.h"
#include "records/tests/RecordsDbTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace bcv;
using namespace bcv::test;

namespace {

TExtRichText Text(const QString &APlainText)
{
    TExtRichText text;
    text.PlainText = APlainText;
    return text;
}

// Runs each case on the base fixture's factory FA with the note controller registered. The
// session's user has id 7, which is why 7 appears as owner in the expected rows.
class NotesDatabase : public RecordsDatabase
{
protected:
    void RegisterRecords() override
    {
        // Registers the note half alone and installs the services by hand, so the problem
        // controllers are not set up by this fixture.
        RegisterNoteRecords();
        TWF_Services::InstallNotesAndProblems(std::make_unique<TNotesAndProblemsServices>());
    }
    // TT_NOTES comes with the data-cache fixture.
    QStringList Tables() const override { return {QStringLiteral("TT_ACTIONS")}; }
    void TearDown() override
    {
        // The services are installed globally and would outlive the fixture, so they are taken out
        // again, after the base has finished its own teardown.
        RecordsDatabase::TearDown();
        TWF_Services::InstallNotesAndProblems(nullptr);
    }
    void WaitForWrites() override
    {
        // Note writes run on the controller's own pool, and an audit record can follow from such a
        // write. That pool is therefore drained before the base waits for the rest.
        FA->GetDBC<TDBC_Notes>()->ThreadPool()->WaitForThreads();
        RecordsDatabase::WaitForWrites();
    }

    std::unique_ptr<TDBC_NoteRecord> NewNote() const
    {
        // The cast holds because TDBC_Notes::CreateDatabaseRecord makes a TDBC_NoteRecord.
        // release() gives up the base pointer and the new unique_ptr takes over the same object.
        return std::unique_ptr<TDBC_NoteRecord>(
            static_cast<TDBC_NoteRecord *>(FA->GetDBC<TDBC_Notes>()->CreateDatabaseRecord().release()));
    }
    std::unique_ptr<TDBC_NoteRecord> ReadNote(qint64 AID) const
    {
        std::unique_ptr<TDBC_NoteRecord> note = NewNote();
        note->SetIdentityValue(AID);
        note->ExecSelect();
        return note;
    }
    /// "text|kind|owner|client|task|task template|project|project template|deleted" of every note by id.
    QStringList StoredNotes() const
    {
        // CONCAT_WS skips Null arguments, so without COALESCE a missing link would vanish and
        // shift the parts after it. With it, each row has nine parts in fixed places.
        return QueryColumn(QStringLiteral(
            "SELECT CONCAT_WS('|', COALESCE(NOTE_TEXT, 'null'), NOTE_ENTITY_TYPE, COALESCE(OWNER_ID, 'null'), "
            "COALESCE(CUSTOMER_ID, 'null'), COALESCE(TASK_ID, 'null'), COALESCE(TASK_TYPE_ID, 'null'), "
            "COALESCE(TICKET_ID, 'null'), COALESCE(TICKET_TYPE_ID, 'null'), NOTE_DELETED) FROM TT_NOTES "
            "ORDER BY NOTE_ID"));
    }
    /// "type:note id" of the audit records, by type and id (audit records post in parallel).
    QStringList ActionTypes() const
    {
        // The cases below expect 101 for a creation, 102 for an update and 103 for a deletion.
        return QueryColumn(QStringLiteral("SELECT CONCAT(ACTION_TYPE, ':', ACTION_ENTITY_ID) FROM TT_ACTIONS "
                                          "ORDER BY ACTION_TYPE, ACTION_ENTITY_ID"));
    }
    // Builds notes that exist in memory but not in the database. Owner 99 differs on purpose from
    // the session's user 7, so a test can see that posting replaces it. release() passes each
    // record to the table.
    std::unique_ptr<TDBC_NoteRecordTable> Held(const QStringList &ATexts) const
    {
        auto table = std::make_unique<TDBC_NoteRecordTable>(FA);
        for (const QString &text : ATexts) {
            std::unique_ptr<TDBC_NoteRecord> note = NewNote();
            note->SetNoteText(text);
            note->SetOwnerID(99);
            table->AddRecord(note.release(), true);
        }
        return table;
    }
};

using NoteRecords = NotesDatabase;

TEST_F(NoteRecords, CreationForAnEntityStoresItsKindLinksAndOwner)
{
    // Customer and task template are 0 and must come out as Null, and the blanks and line break
    // around the text must be gone.
    const qint64 task = TDBC_NoteRecord::CreateNewNoteForTask(
        FA, Text(QStringLiteral("  call back \n")), 0, 40, 0, 30, 3, Session(), this, nullptr);
    const qint64 project = TDBC_NoteRecord::CreateNewNoteForProject(
        FA, Text(QStringLiteral("plan")), 5, 30, 3, Session(), this, nullptr);
    // Gives the note a task, a project and another owner first, to show that creation for a
    // customer clears the foreign links and sets the session's user. Its text is blank and is
    // stored as Null.
    std::unique_ptr<TDBC_NoteRecord> client = NewNote();
    client->SetTaskID(40);
    client->SetProjectID(30);
    client->SetOwnerID(99);
    client->CreateNewNoteForCustomer(Text(QStringLiteral(" \n\t ")), 5, Session(), this, nullptr);
    WaitForWrites();

    EXPECT_EQ(StoredNotes(),
        QStringList(
            {"call back|2|7|null|40|null|30|3|0", "plan|1|7|5|null|null|30|3|0", "null|6|7|5|null|null|null|null|0"}))
        << "trimmed text, 0 ids as Null, the session's user as owner, links of other kinds cleared";
    // ActionTypes sorts by id within a type and ids grow with each insert, so the expected order
    // is that of creation.
    EXPECT_EQ(ActionTypes(),
        QStringList({QStringLiteral("101:%1").arg(task), QStringLiteral("101:%1").arg(project),
            QStringLiteral("101:%1").arg(client->GetNoteID())}));
    EXPECT_EQ(client->GetNoteDescription(false, false), QStringLiteral("Client note #%1").arg(client->GetNoteID()))
        << "no quoted part without text";
}

TEST_F(NoteRecords, DescriptionsAndKinds)
{
    // The two lengths sit on either side of the limit: 43 characters are quoted whole, 44 are cut
    // to 40 plus three dots, which makes 43 again.
    const QString of43 = QString(43, QLatin1Char('a'));
    const QString of44 = QString(44, QLatin1Char('b'));
    std::unique_ptr<TDBC_NoteRecord> note = NewNote();
    // Without an id the note counts as new. The first flag asks for a lower-case start for use
    // inside a sentence, and the task link alone is enough to name the kind.
    EXPECT_EQ(note->GetNoteDescription(true, false), QStringLiteral("new note"));
    note->SetTaskID(4);
    EXPECT_EQ(note->GetNoteDescription(false, false), QStringLiteral("New task note"));

    // Setup names the links to set, and a leading "deleted" also flags the stored row. The id is
    // known once the note is created, so %1 in Expected is filled in afterwards.
    struct Case {
        const char *Setup;
        QString Text;
        bool PartOfSentence;
        bool ShowDeleted;
        QString Expected; // %1: the id
    } cases[] = {
        {"task+project", of43, false, false, QStringLiteral("Project note #%1: \"") + of43 + QLatin1Char('"')},
        {"document", of44, true, false, QStringLiteral("document note #%1: \"") + of44.left(40) + "...\""},
        {"none", QStringLiteral("two\n\n  words"), false, false, QStringLiteral("Note #%1: \"two words\"")},
        {"deleted client", QStringLiteral("x"), false, true, QStringLiteral("*DELETED* Client note #%1: \"x\"")},
        {"deleted client", QStringLiteral("x"), true, false, QStringLiteral("client note #%1: \"x\"")},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TDBC_NoteRecord> row = NewNote();
        const QString setup = QString::fromLatin1(c.Setup);
        row->SetNoteText(c.Text);
        // With both links set the expected kind is Project, so the project link wins over the task
        // link.
        if (setup == QLatin1String("task+project")) {
            row->SetTaskID(4);
            row->SetProjectID(3);
        } else if (setup == QLatin1String("document")) {
            row->SetDocumentID(8);
        } else if (setup.endsWith(QLatin1String("client"))) {
            row->SetCustomerID(5);
        }
        row->CreateNewNote(Session(), this, nullptr);
        // Sets the stored kind to 0, so the description has to work out the kind from the links.
        // The two deleted rows differ in ShowDeleted, and the "*DELETED*" mark appears just where
        // it is true.
        if (setup.startsWith(QLatin1String("deleted")))
            Exec(QStringLiteral("UPDATE TT_NOTES SET NOTE_DELETED=1, NOTE_ENTITY_TYPE=0 WHERE NOTE_ID=%1")
                     .arg(row->GetNoteID()));
        else
            Exec(QStringLiteral("UPDATE TT_NOTES SET NOTE_ENTITY_TYPE=0 WHERE NOTE_ID=%1").arg(row->GetNoteID()));
        EXPECT_EQ(TDBC_NoteRecord::GetNoteDescription(FA, row->GetNoteID(), c.PartOfSentence, c.ShowDeleted),
            c.Expected.arg(row->GetNoteID()))
            << c.Setup;
    }
    // An id without a row gives a readable text instead of an error, and 0 is treated alike.
    EXPECT_EQ(TDBC_NoteRecord::GetNoteDescription(FA, 999, false, false), QStringLiteral("Unknown Note #999"));
    EXPECT_EQ(TDBC_NoteRecord::GetNoteDescription(FA, 0, true, false), QStringLiteral("unknown note #0"));

    // 21 is 1 + 4 + 16: the first, third and fifth arguments are set, and each adds the bit of its
    // place.
    EXPECT_EQ(TDBC_NoteRecord::GetIconMask(5, 0, 4, 0, 3, 0), 21);
    TStringObjectList kinds;
    TNoteEntityTypeHelper::FillNoteEntityTypeStrings(kinds);
    // Eight kinds less Unknown.
    ASSERT_EQ(kinds.size(), 7);
    EXPECT_EQ(kinds.first().first, QStringLiteral("Project"));
    EXPECT_EQ(kinds.last().first, QStringLiteral("Document"));
    EXPECT_EQ(TNoteEntityTypeHelper::IntToNoteEntityType(8), TDBC_NoteRecord::netUnknown);
}

TEST_F(NoteRecords, UpdateWritesOnlyTheTextAndDeleteAuditsAfterTheWrite)
{
    const qint64 id = TDBC_NoteRecord::CreateNewNoteForTask(
        FA, Text(QStringLiteral("first")), 5, 40, 0, 30, 3, Session(), this, nullptr);
    std::unique_ptr<TDBC_NoteRecord> note = ReadNote(id);
    // Changes a link on the record before the update. The row must keep customer 5, which shows
    // that UpdateNote leaves other changed fields unwritten.
    note->SetCustomerID(77);
    note->UpdateNote(Text(QStringLiteral("second")), Session(), this, nullptr);
    TDBC_NoteRecord::DeleteNote(FA, id, Session(), this, nullptr);
    WaitForWrites();
    EXPECT_EQ(StoredNotes(), QStringList({"second|2|7|5|40|null|30|3|1"}));
    EXPECT_EQ(ActionTypes(),
        QStringList(
            {QStringLiteral("101:%1").arg(id), QStringLiteral("102:%1").arg(id), QStringLiteral("103:%1").arg(id)}));
    // The row is flagged deleted by now, yet the last audit text must describe the note without
    // the mark.
    EXPECT_FALSE(Actions().last().contains(QStringLiteral("*DELETED*")));

    // A delete whose write fails leaves no audit record behind.
    QStringList reported;
    // The failure log can be called from a writing thread, so the list is filled under a lock. It
    // is read after the writes have ended and the log is unregistered.
    std::mutex lock;
    // The failure is intended, so the error handler is silenced for its duration and put back
    // afterwards.
    const TThreadErrorHandler previous = SetThreadErrorHandler([](const QString &, const QString &) {});
    TWF_WriteFailureLogs::Register(this, [&](const QString &AWhat, const QString &AMessage) {
        std::lock_guard guard(lock);
        reported << AWhat + QStringLiteral(": ") + AMessage;
    });
    TDBC_NoteRecord::DeleteNote(FA, 999, Session(), this, nullptr);
    WaitForWrites();
    // Comes before the assertions: the lambda refers to locals of this test, and a failed
    // ASSERT_EQ returns at once and would leave it registered.
    TWF_WriteFailureLogs::Unregister(this);
    SetThreadErrorHandler(previous);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].startsWith(QStringLiteral("Deleting a note: Query returned no rows")))
        << reported[0].toStdString();
    // Still the three records from before, so the failed delete added no 103 for note 999.
    EXPECT_EQ(ActionTypes().size(), 3);
}

TEST_F(NoteRecords, LoadTableListsAnEntitysNotesNewestFirst)
{
    const qint64 a
        = TDBC_NoteRecord::CreateNewNoteForCustomer(FA, Text(QStringLiteral("a")), 5, Session(), this, nullptr);
    // A note of another customer, which must not appear in the list for customer 5.
    TDBC_NoteRecord::CreateNewNoteForCustomer(FA, Text(QStringLiteral("other")), 6, Session(), this, nullptr);
    TDBC_NoteRecord::CreateNewNoteForCustomer(FA, Text(QStringLiteral("c")), 5, Session(), this, nullptr);
    TDBC_NoteRecord::DeleteNote(FA, a, Session(), this, nullptr);
    WaitForWrites();

    TDBC_NoteRecordTable table(FA);
    // netUnknown has no link column to select by, so the table must stay empty rather than list
    // every note.
    table.LoadTable(TDBC_NoteRecord::netUnknown, 5);
    EXPECT_EQ(table.GetCount(), 0);
    table.LoadTable(TDBC_NoteRecord::netCustomer, 5);
    QStringList texts;
    table.Consume([&](TDBC_NoteRecord *ANote) { texts << ANote->GetNoteText(); });
    EXPECT_EQ(texts, QStringList({"c", "a"})) << "deleted notes included";
    // GetCopy(false) gives a table without rows. GetCopy(true) still finds both, so Consume has
    // left the rows in the table.
    EXPECT_EQ(table.GetCopy(false)->GetCount(), 0);
    EXPECT_EQ(table.GetCopy(true)->GetCount(), 2);
}

TEST_F(NoteRecords, DeferredNotesArePostedWithTheLinksOfTheirEntity)
{
    std::unique_ptr<TDBC_NoteRecordTable> forTask
        = Held({QStringLiteral("one"), QStringLiteral("gone"), QStringLiteral("two")});
    // Marks one held note as deleted before it was ever stored; posting must pass over it.
    forTask->DeleteRecords(TSQL_Table::fAll, true,
        [](TSQL_Record *ARecord) { return static_cast<TDBC_NoteRecord *>(ARecord)->GetNoteText() == "gone"; });
    TDBC_NoteRecordTable::PostDeferredNotesForTask(std::move(forTask), 0, 40, 0, 30, 3, Session(), this, nullptr);
    // Waiting here makes the task's notes take the lower ids, and StoredNotes sorts by id.
    // Otherwise the two postings could mix.
    WaitForWrites();
    TDBC_NoteRecordTable::PostDeferredNotesForProject(Held({QStringLiteral("p")}), 5, 30, 3, Session(), this, nullptr);
    // An empty table is accepted and adds neither a note nor an audit record.
    TDBC_NoteRecordTable::PostDeferredNotes(Held({}), Session(), this, nullptr);
    WaitForWrites();
    EXPECT_EQ(StoredNotes(),
        QStringList({"one|2|7|null|40|null|30|3|0", "two|2|7|null|40|null|30|3|0", "p|1|7|5|null|null|30|3|0"}))
        << "held deletions are not written; the posting guard's user owns the notes";
    EXPECT_EQ(ActionTypes().size(), 3);
}

TEST_F(NoteRecords, AFailingDeferredPostKeepsTheNotesNotStored)
{
    // The trigger refuses just the second of three notes, so the test shows what happens to those
    // before and after the failure.
    Exec(QStringLiteral("CREATE TRIGGER refuse_note BEFORE INSERT ON TT_NOTES FOR EACH ROW IF NEW.NOTE_TEXT='two' "
                        "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='note refused'; END IF"));
    QStringList reported;
    std::mutex lock;
    const TThreadErrorHandler previous = SetThreadErrorHandler([](const QString &, const QString &) {});
    TWF_WriteFailureLogs::Register(this, [&](const QString &AWhat, const QString &AMessage) {
        std::lock_guard guard(lock);
        // Keeps the first line of the message, which is the part compared below.
        reported << AWhat + QStringLiteral(": ") + AMessage.section(QLatin1Char('\n'), 0, 0);
    });
    TDBC_NoteRecordTable::PostDeferredNotesForTask(
        Held({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}), 5, 40, 0, 30, 3, Session(), this,
        nullptr);
    WaitForWrites();
    TWF_WriteFailureLogs::Unregister(this);
    SetThreadErrorHandler(previous);

    ASSERT_EQ(reported.size(), 1);
    // "two" was refused, and "three" counts as unsaved too although the trigger would accept it:
    // posting stops at the first failure. "one" stays stored.
    EXPECT_TRUE(reported[0].startsWith(QStringLiteral("Saving notes: 2 note(s) could not be saved")))
        << reported[0].toStdString();
    EXPECT_EQ(StoredNotes(), QStringList({"one|2|7|5|40|null|30|3|0"}));
    // The unsaved notes are kept per factory and wait there until Take hands them out.
    EXPECT_EQ(TDBC_UnpostedNotes::Count(FA), 2);

    // The trigger has to go first, or "two" would be refused again. PostDeferredNotes receives no
    // links, so customer 5, task 40 and project 30 in the rows below come from the kept records
    // themselves.
    Exec(QStringLiteral("DROP TRIGGER refuse_note"));
    for (std::unique_ptr<TDBC_NoteRecordTable> &kept : TDBC_UnpostedNotes::Take(FA))
        TDBC_NoteRecordTable::PostDeferredNotes(std::move(kept), Session(), this, nullptr);
    WaitForWrites();
    EXPECT_EQ(StoredNotes(),
        QStringList({"one|2|7|5|40|null|30|3|0", "two|2|7|5|40|null|30|3|0", "three|2|7|5|40|null|30|3|0"}))
        << "posted again with the links of the first posting";
    // Take has emptied the store and the second posting put nothing back.
    EXPECT_EQ(TDBC_UnpostedNotes::Count(FA), 0);
}

} // namespace
