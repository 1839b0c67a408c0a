// Saving new rows on two workstations while every connection to the database is killed again and
// again: a save reported done is stored once with the identity and change id it reported, a save
// reported failed stored nothing, so saving again stores every row exactly once (a save whose two
// attempts both meet a kill is reported failed and stores nothing).
#include "datacache/tests/DataCacheTestSupport.h"

#include <QHash>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace bcv;
using namespace bcv::test;

namespace {

class InsertOutcome : public TwoWorkstations
{
};

struct TSave {
    QString Text;
    qint64 Identity = 0; // 0: both saves reported failed
    qint64 DbcmtId = 0;
    int Failures = 0;
};

TEST_F(InsertOutcome, KilledConnectionsNeitherLoseNorDuplicateASavedRow)
{
    constexpr int kRows = 2000;
    // Lost connections of the workstations' polling and clocks are expected here: counted, not failed.
    std::atomic<int> backgroundFailures {0};
    const TThreadErrorHandler previous
        = SetThreadErrorHandler([&](const QString &, const QString &) { ++backgroundFailures; });
    std::atomic<int> running {2};
    std::vector<std::vector<TSave>> saves(2);
    std::vector<std::thread> workstations;
    int w = 0;
    for (TDBC_Factory *workstation : {FA, FB}) {
        workstations.emplace_back([&, workstation, w] {
            TDBC_TestNotes &notes = *workstation->GetDBC<TDBC_TestNotes>();
            for (int i = 0; i < kRows; ++i) {
                TSave save {QStringLiteral("w%1-%2").arg(w).arg(i)};
                std::unique_ptr<TDBC_Record> note = NewNote(*workstation, save.Text);
                // The user presses Save once more after an error.
                for (int attempt = 0; attempt < 2 && save.Identity == 0; ++attempt) {
                    try {
                        save.Identity = WriteLocally(notes, *note, ttInsert, nullptr);
                        save.DbcmtId = note->DbcmtId();
                    } catch (const Exception &) {
                        ++save.Failures;
                        EXPECT_EQ(note->GetIdentityValue(), 0) << "a failed save leaves the row without identity";
                    }
                }
                saves[size_t(w)].push_back(save);
            }
            --running;
        });
        ++w;
    }
    // A third connection kills every other connection to the database every 300 ms.
    int kills = 0;
    std::unique_ptr<TDbConnection> killer = OtherConnection();
    TDbQuery list(killer.get());
    list.SetSql(
        QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1' AND ID <> CONNECTION_ID()")
            .arg(DatabaseName()));
    try {
        while (running > 0) {
            QThread::msleep(300);
            QStringList ids;
            for (list.Open(); !list.Eof(); list.Next())
                ids << list.Field(0).Value().ToString();
            list.Close();
            for (const QString &id : std::as_const(ids)) {
                try {
                    killer->ExecSql(QStringLiteral("KILL CONNECTION ") + id);
                    ++kills;
                } catch (const EDbError &) {
                    // It ended on its own meanwhile.
                }
            }
        }
    } catch (const Exception &e) {
        ADD_FAILURE() << "the killer failed: " << e.Message().toStdString();
    }
    for (std::thread &t : workstations)
        t.join();
    SetThreadErrorHandler(previous);
    EXPECT_GT(kills, 5) << "connections were killed while the rows were saved";

    QHash<QString, QStringList> stored;
    for (const QString &row : QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', NOTE_TEXT, NOTE_ID, NOTE_DBCMT_ID) "
                                                         "FROM TT_NOTES")))
        stored[row.section(u'|', 0, 0)] << row.section(u'|', 1, 2);
    int failedSaves = 0;
    int unsaved = 0;
    for (const std::vector<TSave> &list : saves) {
        for (const TSave &save : list) {
            failedSaves += save.Failures;
            // Both attempts can meet a kill: such a save is reported failed and must have stored nothing.
            const QString reported
                = save.Identity == 0 ? QString() : QStringLiteral("%1|%2").arg(save.Identity).arg(save.DbcmtId);
            unsaved += save.Identity == 0 ? 1 : 0;
            EXPECT_EQ(stored.value(save.Text).join(QStringLiteral(", ")).toStdString(), reported.toStdString())
                << save.Text.toStdString() << " after " << save.Failures << " failed saves";
        }
    }
    EXPECT_EQ(stored.size(), 2 * kRows - unsaved);
    // A workstation recovers from a kill: two kills in a row on one save are rare, a workstation whose
    // saves keep failing is not.
    EXPECT_LE(unsaved, kRows / 100) << "saves that failed twice";
    std::cout << "[ figures  ] " << kills << " kills, " << failedSaves << " failed saves, " << backgroundFailures
              << " background failures\n";
}

} // namespace
