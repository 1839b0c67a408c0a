// Writes of controller rows between two workstations against the real server: what each workstation's
// listeners receive, the time stamps and change ids written, and what a failing write leaves behind.
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

#include <QSet>
#include <thread>
#include <tuple>

using namespace bcv;
using namespace bcv::test;

namespace {

// Shared base of the write tests: FA and FB are two workstations on one database, FOnA and FOnB
// their recording listeners. The tests write through FA and then compare three views: the record
// in memory, the listeners' lines and the table itself.
class RecordWrites : public TwoWorkstations
{
protected:
    // Dereferences the controller at once, so the workstation must already be able to supply one.
    TDBC_TestNotes &NotesOf(TDBC_Factory &AWorkstation) { return *AWorkstation.GetDBC<TDBC_TestNotes>(); }
    // AColumn goes into the SELECT as raw SQL, so a whole expression works as well as a column
    // name. It is filled in before the id, so it must hold no open placeholder of its own. Without
    // a matching row the result is a default value, not an error.
    QString Column(const QString &AColumn, qint64 ANoteId)
    {
        return QueryColumn(QStringLiteral("SELECT %1 FROM TT_NOTES WHERE NOTE_ID = %2").arg(AColumn).arg(ANoteId))
            .value(0);
    }
};

TEST_F(RecordWrites, EachWriteReachesTheOtherWorkstationInOrderAndTheWriterAtOnceWithoutAnEcho)
{
    TRecordingListener &onA = FOnA, &onB = FOnB;
    FA->Subscribe(onA.Listener(), Mask({etNote}));
    FB->Subscribe(onB.Listener(), Mask({etNote}));

    std::unique_ptr<TDBC_Record> note = NewNote(*FA, QStringLiteral("first"));
    // The listener passed here is the one the write names as its broadcaster; the check on onA's
    // transactions further down relies on it.
    note->NotifyDBC_Insert(&onA);
    const qint64 id = note->GetIdentityValue();
    ASSERT_NE(id, 0);
    // The insert has brought the change id back into the record, equal to the one stored in the
    // row.
    EXPECT_EQ(QString::number(note->DbcmtId()), Column(QStringLiteral("NOTE_DBCMT_ID"), id));
    const QString inserted = QStringLiteral("insert Note %1 first").arg(id);
    // Polling B serves both halves of the condition: A's listener is told by the write itself, B's
    // learns of the row from the change log.
    ASSERT_TRUE(PollUntil(*FB, [&] { return Changes(onA).contains(inserted) && Changes(onB).contains(inserted); }));

    SetText(*note, QStringLiteral("second"));
    note->NotifyDBC_Update(&onA);
    const QString updated = QStringLiteral("update Note %1 second").arg(id);
    ASSERT_TRUE(PollUntil(*FB, [&] { return Changes(onA).contains(updated) && Changes(onB).contains(updated); }));

    // A row that holds only its identity is read first, so that listeners receive all of it.
    std::unique_ptr<TDBC_Record> byId = NotesOf(*FA).CreateDatabaseRecord();
    // Leaves the identity as the only value. The expected delete line still ends in "second",
    // which can only come from reading the row before it is deleted.
    byId->SetAllValuesToNull();
    byId->SetIdentityValue(id);
    byId->NotifyDBC_Delete(&onA);
    const QString deleted = QStringLiteral("delete Note %1 second").arg(id);
    ASSERT_TRUE(PollUntil(*FB, [&] { return Changes(onA).contains(deleted) && Changes(onB).contains(deleted); }));
    EXPECT_EQ(Changes(onB), (QStringList {inserted, updated, deleted}));
    // The row is still there to be queried: deleting sets a mark and removes nothing.
    EXPECT_EQ(Column(QStringLiteral("NOTE_DELETED"), id), QStringLiteral("1"));

    // Each waited for before the next write: the monitor merges queued changes of one row.
    EXPECT_EQ(Changes(onA), (QStringList {inserted, updated, deleted}));
    // A's poll reads its three writes before this row; they must not come back.
    Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_TEXT) VALUES ('later')"));
    // The fourth change is the row inserted by plain SQL, which A can learn of only by polling.
    // Its arrival proves that A's poll has passed the three earlier writes.
    ASSERT_TRUE(PollUntil(*FA, [&] { return Changes(onA).size() == 4; }));
    // The condition is never true, so the loop runs for the full 300 ms and gives a late echo time
    // to show up.
    RunEventLoopUntil([] { return false; }, 300);
    EXPECT_EQ(Changes(onA).size(), 4) << Changes(onA).join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Changes(onA).last().endsWith(QLatin1String(" later")));
    for (const TDBC_MonitorTransaction &mt : onA.Transactions())
        if (mt.EntityID == id) {
            // A polled transaction for this id would be A's own write coming back.
            EXPECT_FALSE(mt.IsPolled);
            EXPECT_EQ(mt.Broadcaster, &onA);
            EXPECT_EQ(mt.FiringDBC, &NotesOf(*FA));
        }
    qint64 previous = 0;
    // Starting from 0, each polled change must carry a higher change id than the one before, so B
    // sees the writes in log order. The comparison with ttDelete leaves out transactions that are
    // not row changes.
    for (const TDBC_MonitorTransaction &mt : onB.Transactions())
        if (mt.TransactionType <= ttDelete) {
            EXPECT_TRUE(mt.IsPolled);
            EXPECT_GT(mt.DbcmtID, previous);
            previous = mt.DbcmtID;
        }
}

TEST_F(RecordWrites, TimeStampsFollowTheClockAndAnUpdateWithoutIdentityInserts)
{
    TRecordingListener &onA = FOnA;
    FA->Subscribe(onA.Listener(), Mask({etNote}));
    // Writes a new note with the given clock and hands it back, so that the caller can read its
    // identity. It calls the update although the row has no identity yet, which must end in an
    // insert.
    const auto write = [&](TServerTimeManager::TClockType AClock) {
        std::unique_ptr<TDBC_Record> note = NewNote(*FA, QStringLiteral("stamped"));
        // The two columns start as null, so a time found in them later was put there by the write.
        // The returned indexes are what SetTimestampFields needs.
        const int created = note->AddField(QStringLiteral("NOTE_CREATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null());
        const int updated = note->AddField(QStringLiteral("NOTE_UPDATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null());
        note->SetTimestampFields(created, updated, AClock);
        note->NotifyDBC_Update(&onA);
        return note;
    };
    // Yields 1 if the column lies within 120 seconds of the server's UTC time. A null column gives
    // null instead of 1, so a missing stamp fails too.
    const QString age = QStringLiteral("ABS(TIMESTAMPDIFF(SECOND, %1, UTC_TIMESTAMP())) < 120");

    std::unique_ptr<TDBC_Record> stamped = write(TServerTimeManager::dtvServerUTC);
    const qint64 id = stamped->GetIdentityValue();
    ASSERT_NE(id, 0);
    EXPECT_EQ(Column(age.arg(QLatin1String("NOTE_CREATED_TIMESTAMP_UTC")), id), QStringLiteral("1"));
    EXPECT_EQ(Column(age.arg(QLatin1String("NOTE_UPDATED_TIMESTAMP_UTC")), id), QStringLiteral("1"));
    // One change, announced as an insert: listeners are told what happened to the row, not which
    // method was called.
    ASSERT_TRUE(RunEventLoopUntil([&] { return Changes(onA).size() == 1; }));
    EXPECT_EQ(Changes(onA).front(), QStringLiteral("insert Note %1 stamped").arg(id));

    // A later update stamps only the updated time.
    Exec(QStringLiteral("UPDATE TT_NOTES SET NOTE_CREATED_TIMESTAMP_UTC = '2001-02-03 04:05:06' WHERE NOTE_ID = %1")
             .arg(id));
    // Clears the marks left by the first write, so that the second one starts from the text set
    // below.
    stamped->ResetModified();
    SetText(*stamped, QStringLiteral("again"));
    stamped->NotifyDBC_Update(&onA);
    // The planted date is the proof: had the update stamped the created time again, the first ten
    // characters would be today's date.
    EXPECT_EQ(Column(QStringLiteral("NOTE_CREATED_TIMESTAMP_UTC"), id).left(10), QStringLiteral("2001-02-03"));
    EXPECT_EQ(Column(age.arg(QLatin1String("NOTE_UPDATED_TIMESTAMP_UTC")), id), QStringLiteral("1"));

    // With dtvNone both columns stay null, although the record was given their indexes.
    std::unique_ptr<TDBC_Record> unstamped = write(TServerTimeManager::dtvNone);
    EXPECT_EQ(Column(QStringLiteral("NOTE_CREATED_TIMESTAMP_UTC IS NULL AND NOTE_UPDATED_TIMESTAMP_UTC IS NULL"),
                  unstamped->GetIdentityValue()),
        QStringLiteral("1"));
}

TEST_F(RecordWrites, TimeStampAndChangeIdColumnsSetOnOneRowStayItsOwnAndTravelWithItsCopies)
{
    using TColumns = std::tuple<int, int, TServerTimeManager::TClockType, int>;
    // Takes the base type and casts by reference, which throws if the row is not a TDBC_Record.
    // The check on GetCopy below therefore also covers the type of the copy.
    const auto columns = [](const TSQL_Record &ARow) {
        const auto &row = dynamic_cast<const TDBC_Record &>(ARow);
        return TColumns {row.CreatedTimestampFieldIndex(), row.UpdatedTimestampFieldIndex(), row.TimeStampClockType(),
            row.DbcmtIdIndex()};
    };
    std::unique_ptr<TDBC_Record> stamped = NotesOf(*FA).CreateDatabaseRecord();
    const int dbcmt = stamped->DbcmtIdIndex();
    // The tests below tell a set change-id column from a missing one, -1, so the controller's own
    // index must be a real one.
    ASSERT_GE(dbcmt, 0);
    std::unique_ptr<TDBC_Record> other = NotesOf(*FA).CreateDatabaseRecord();
    stamped->SetTimestampFields(1, 2, TServerTimeManager::dtvServerUTC);
    // Takes the change-id column away from this record alone; the fresh record checked below must
    // still have it.
    other->SetDbcmtGuidField(-1);
    const TColumns set {1, 2, TServerTimeManager::dtvServerUTC, dbcmt};
    const TColumns none {-1, -1, TServerTimeManager::dtvNone, -1};
    EXPECT_EQ(columns(*stamped), set);
    EXPECT_EQ(columns(*other), none);
    // A record made after both changes has the controller's defaults, so neither setting leaked
    // into what new records start from.
    EXPECT_EQ(columns(*NotesOf(*FA).CreateDatabaseRecord()), TColumns(-1, -1, TServerTimeManager::dtvNone, dbcmt));

    EXPECT_EQ(columns(*stamped->GetCopy()), set);
    // Copying overwrites all four settings: other had -1 for its change id and now has the index
    // from stamped.
    other->CopyFrom(*stamped);
    EXPECT_EQ(columns(*other), set);
    other->ClearFields();
    EXPECT_EQ(columns(*other), set) << "clearing the fields keeps them";
    // A source that is no controller row has no such columns, so the copy resets all four rather
    // than keeping those from the copy before.
    other->CopyFrom(
        TSQL_Record(nullptr, QStringLiteral("TT_NOTES"), QStringLiteral("NOTE_ID"), 1, QString(), false, 1));
    EXPECT_EQ(columns(*other), none) << "a plain row has none";
    // The source is unchanged after its copies were cleared and overwritten.
    EXPECT_EQ(columns(*stamped), set);
}

TEST_F(RecordWrites, AThousandWritesFromFourThreadsAllArriveOnBothWorkstations)
{
    TRecordingListener &onA = FOnA, &onB = FOnB;
    FA->Subscribe(onA.Listener(), Mask({etNote}));
    FB->Subscribe(onB.Listener(), Mask({etNote}));
    // 4 threads of 250 writes make 1000 rows, each with its own text from "t0-0" to "t3-249".
    constexpr int kThreads = 4, kWrites = 250;
    std::atomic<int> finished {0}, failures {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kWrites; ++i) {
                try {
                    // No listener is named as broadcaster. The temporary note lives until the end
                    // of this statement, long enough for a write on the calling thread.
                    NewNote(*FA, QStringLiteral("t%1-%2").arg(t).arg(i))->NotifyDBC_Insert(nullptr);
                } catch (...) {
                    // An exception leaving a thread function would end the whole process, so
                    // failures are counted here and checked on the main thread.
                    ++failures;
                }
            }
            ++finished;
        });
    // The main thread keeps delivering while the writers run.
    const bool done = RunEventLoopUntil([&] { return finished == kThreads; }, 120000);
    // Joined before any ASSERT can leave the test: destroying a joinable std::thread terminates
    // the process, and the threads use local variables by reference.
    for (std::thread &thread : threads)
        thread.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(failures, 0);

    // Collects the distinct texts of inserted rows. For "insert Note 12 t0-5" the part from the
    // fourth word on is "t0-5".
    const auto texts = [](const TRecordingListener &AListener) {
        QSet<QString> result;
        for (const QString &line : Changes(AListener))
            if (line.startsWith(QLatin1String("insert ")))
                result.insert(line.section(QLatin1Char(' '), 3));
        return result;
    };
    ASSERT_TRUE(RunEventLoopUntil([&] { return texts(onA).size() == kThreads * kWrites; }, 60000)) << texts(onA).size();
    ASSERT_TRUE(PollUntil(
        *FB, [&] { return texts(onB).size() == kThreads * kWrites; }, 60000))
        << texts(onB).size();
    // The set of texts hides repeats, so the plain number of changes is compared as well: 1000
    // lines for 1000 texts leaves no room for a duplicate.
    EXPECT_EQ(Changes(onB).size(), kThreads * kWrites) << "each row once";
    EXPECT_EQ(Changes(onA).size(), kThreads * kWrites) << "no echo";
}

TEST_F(RecordWrites, AForkedWriteTakesTheRowOverAndFreesIt)
{
    TRecordingListener &onA = FOnA;
    FA->Subscribe(onA.Listener(), Mask({etNote}));
    // The rows refer to these counts from another thread, so the counts must outlive them; waiting
    // for Freed to reach 20 sees to that.
    TProbeRecord::TCounts counts;
    constexpr int kRows = 20;
    for (int i = 0; i < kRows; ++i)
        TDBC_Record::NotifyDBC_Insert(
            std::make_unique<TProbeRecord>(*NewNote(*FA, QStringLiteral("forked%1").arg(i)), counts), &onA);
    ASSERT_TRUE(RunEventLoopUntil([&] { return Changes(onA).size() == kRows && counts.Freed == kRows; }, 30000))
        << Changes(onA).size() << " " << counts.Freed;
    // The steps before and after the write ran once for each row, although the caller gave the
    // rows away.
    EXPECT_EQ(counts.Before, kRows);
    EXPECT_EQ(counts.After, kRows);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_NOTES WHERE NOTE_TEXT LIKE 'forked%'")).value(0),
        QString::number(kRows));
}

// One way to make the insert fail, and the thread it fails on. Name becomes part of the test's
// name, so it must be unique and made of letters and digits.
struct TFailingWrite {
    const char *Name;
    const char *Breakage; // run before the write
    bool Forked;
};

class FailingWrites : public RecordWrites, public ::testing::WithParamInterface<TFailingWrite>
{
};

TEST_P(FailingWrites, AreNotAnnouncedAndTheirErrorReachesSomebody)
{
    TRecordingListener &onA = FOnA;
    FA->Subscribe(onA.Listener(), Mask({etNote}));
    // Comes before the breakage, since it needs NOTE_TEXT, which two of the cases drop. In the
    // other two this row already holds the text the probe will try to insert.
    Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_TEXT) VALUES ('taken')"));
    Exec(QLatin1String(GetParam().Breakage));

    // A forked write reports from its worker thread, so the list of errors needs a lock.
    std::mutex lock;
    QStringList errors;
    // Replaces the handler for the whole process. The lambda uses local variables, so the previous
    // handler has to return before they go out of scope.
    const TThreadErrorHandler previous = SetThreadErrorHandler([&](const QString &AWhere, const QString &AMessage) {
        std::lock_guard guard(lock);
        errors << AWhere + QLatin1String(": ") + AMessage;
    });
    TProbeRecord::TCounts counts;
    auto probe = std::make_unique<TProbeRecord>(*NewNote(*FA, QStringLiteral("taken")), counts);
    if (GetParam().Forked) {
        TDBC_Record::NotifyDBC_Insert(std::move(probe), &onA);
        // The row is freed at the end of the forked write, so by then the error has been reported
        // and the list can be read.
        ASSERT_TRUE(RunEventLoopUntil([&] { return counts.Freed == 1; }));
    } else {
        EXPECT_THROW(probe->NotifyDBC_Insert(&onA), Exception);
        // The failed insert leaves the record without identity, so it does not pass for a stored
        // row.
        EXPECT_EQ(probe->GetIdentityValue(), 0);
    }
    SetThreadErrorHandler(previous);
    EXPECT_EQ(counts.Before, 1);
    // The step after the write runs even when the write fails, so whatever the step before it
    // began can be ended.
    EXPECT_EQ(counts.After, 1);
    if (GetParam().Forked) {
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.front().startsWith(QLatin1String("Writing TT_NOTES: "))) << errors.front().toStdString();
    } else {
        // On the caller's thread the exception is the whole report; the handler gets nothing on
        // top.
        EXPECT_TRUE(errors.isEmpty());
    }

    // The next write arrives alone (changes polled from the log aside).
    std::unique_ptr<TDBC_Record> next = NotesOf(*FA).CreateDatabaseRecord();
    // With the marks cleared, OWNER_ID is the one value set for writing. A write naming NOTE_TEXT
    // would fail again where that column was dropped.
    next->ResetModified();
    next->SetIdOrZeroByIndex(NotesOf(*FA).IDX_OWNER_ID, 5);
    next->NotifyDBC_Insert(&onA);
    // Describes each change by kind and id. Polled ones are skipped, because the row inserted by
    // plain SQL may arrive that way at any moment.
    const auto announced = [&] {
        QStringList lines;
        for (const TDBC_MonitorTransaction &mt : onA.Transactions())
            if (!mt.IsPolled && mt.TransactionType <= ttDelete)
                lines << QStringLiteral("%1 %2").arg(int(mt.TransactionType)).arg(mt.EntityID);
        return lines;
    };
    ASSERT_TRUE(RunEventLoopUntil([&] { return !announced().isEmpty(); }));
    // Gives a late announcement of the failed row 200 ms to appear before the list is compared.
    RunEventLoopUntil([] { return false; }, 200);
    EXPECT_EQ(announced(), QStringList {QStringLiteral("%1 %2").arg(int(ttInsert)).arg(next->GetIdentityValue())});
}

// Two breakages, each on both threads. The index covers the first 100 characters of the text,
// enough for "taken" to collide.
INSTANTIATE_TEST_SUITE_P(RecordWrites, FailingWrites,
    ::testing::Values(TFailingWrite {"UniqueKeyOnTheCallersThread",
                          "CREATE UNIQUE INDEX UX_NOTE_TEXT ON TT_NOTES (NOTE_TEXT(100))", false},
        TFailingWrite {"UniqueKeyForked", "CREATE UNIQUE INDEX UX_NOTE_TEXT ON TT_NOTES (NOTE_TEXT(100))", true},
        TFailingWrite {"DroppedColumnOnTheCallersThread", "ALTER TABLE TT_NOTES DROP COLUMN NOTE_TEXT", false},
        TFailingWrite {"DroppedColumnForked", "ALTER TABLE TT_NOTES DROP COLUMN NOTE_TEXT", true}),
    [](const ::testing::TestParamInfo<TFailingWrite> &AInfo) { return std::string(AInfo.param.Name); });

} // namespace
