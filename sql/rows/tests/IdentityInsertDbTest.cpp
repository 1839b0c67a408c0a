// Inserts with a server-given identity while connections are killed: every insert reported done is
// stored once, every one reported failed is absent, and saving again after a failure duplicates
// nothing.
#include "platform/dataaccess/DbError.h"
#include "sql/driver/tests/DriverTestSupport.h"
#include "sql/rows/ClassSQL_Record.h"
#include "sql/rows/IdentityInsert.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <random>
#include <thread>

using namespace bcv;
using namespace bcv::test;

namespace {

// Three ways to disturb an identity insert run here: connections killed from outside while two
// threads insert, a follow-up read that fails on the first attempt, and a caller's transaction
// that is rolled back. The fixture makes T_ROWS and a trigger that writes a second identity row to
// T_LOG; NewRow builds a row of T_ROWS that carries just its tag. Rows go in through ExecInsert or
// ExecIdentityInsert, and plain queries on the tables then show whether what was reported is what
// was stored.
class IdentityInsertDatabase : public DriverDatabase
{
protected:
    void SetUp() override
    {
        DriverDatabase::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it is
        // checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateSettingsTable(205);
        Exec(QStringLiteral("CREATE TABLE T_ROWS (ID BIGINT AUTO_INCREMENT PRIMARY KEY, DELETED TINYINT NOT NULL "
                            "DEFAULT 0, TAG VARCHAR(40) NOT NULL) ENGINE=InnoDB"));
        // As the change-log triggers of tracked tables do: a second insert in the same statement.
        Exec(QStringLiteral("CREATE TABLE T_LOG (LOG_ID BIGINT AUTO_INCREMENT PRIMARY KEY, ROW_ID BIGINT NOT NULL) "
                            "ENGINE=InnoDB"));
        Exec(QStringLiteral("CREATE TRIGGER T_ROWS_AI AFTER INSERT ON T_ROWS FOR EACH ROW "
                            "INSERT INTO T_LOG (ROW_ID) VALUES (NEW.ID)"));
        // T_ROWS counts from 1 and the log from 900000, so an insert that answered the trigger's
        // identity would give a number that is not in T_ROWS.
        Exec(QStringLiteral("ALTER TABLE T_LOG AUTO_INCREMENT = 900000"));
    }

    static std::unique_ptr<TSQL_Record> NewRow(TSQL_Core &ACore, const QString &ATag)
    {
        static int idIdx = -1, delIdx = -1;
        auto row = std::make_unique<TSQL_Record>(&ACore, QStringLiteral("T_ROWS"), QStringLiteral("ID"), 0, idIdx,
            QStringLiteral("DELETED"), false, delIdx, 3);
        row->AddField(QStringLiteral("TAG"), ftWideString, Variant(ATag));
        return row;
    }
};

struct TOutcome {
    QString Tag;
    qint64 Identity = 0; // 0: reported failed
};

TEST_F(IdentityInsertDatabase, EveryInsertUnderKilledConnectionsIsStoredOnceOrNotAtAll)
{
    constexpr int kWorkstations = 2;
    constexpr int kInserts = 1500;
    // Threads still inserting; the killing loop runs until this reaches 0.
    std::atomic<int> running {kWorkstations};
    std::atomic<int> failures {0};
    // Sized before the threads start and not resized afterwards. A thread appends to its own inner
    // vector and the main thread reads after the joins, so no lock is needed.
    std::vector<std::vector<TOutcome>> outcomes(kWorkstations);
    std::vector<std::thread> workstations;
    for (int w = 0; w < kWorkstations; ++w) {
        workstations.emplace_back([&, w] {
            // One core for each thread, so the two do not share connections.
            TSQL_Core core(&FSettings, 205);
            try {
                core.Connect();
            } catch (const Exception &) {
                core.Connect(); // a kill may meet the first connection
            }
            for (int i = 0; i < kInserts; ++i) {
                const QString tag = QStringLiteral("w%1-%2").arg(w).arg(i);
                auto row = NewRow(core, tag);
                // Identity 0 lets the save loop below start, and it is still 0 if both saves
                // throw.
                TOutcome outcome {tag, 0};
                // The user saves once more after an error, as the form allows.
                for (int save = 0; save < 2 && outcome.Identity == 0; ++save) {
                    try {
                        // When ExecInsert throws, the assignment does not happen, so the loop
                        // saves the same row object under the same tag again. If the failed save
                        // had been stored after all, the tag would appear twice.
                        outcome.Identity = row->ExecInsert(true);
                        EXPECT_NE(outcome.Identity, 0);
                    } catch (const EDbError &) {
                        // Counts failed saves, not failed rows: a row that fails once and is then
                        // stored adds one here and is still done.
                        ++failures;
                    }
                }
                // The row must agree with the answer: the new identity after success, 0 after two
                // failed saves.
                EXPECT_EQ(row->GetIdentityValue(), outcome.Identity);
                outcomes[w].push_back(outcome);
            }
            --running;
        });
    }
    // Kills every connection to the database but the killer's own, every 5 to 40 ms, through a
    // connection of its own.
    std::mt19937 random(20261217);
    int kills = 0;
    // The killer needs a connection that its own query leaves out, which is what the
    // CONNECTION_ID() condition does.
    std::unique_ptr<TDbConnection> killer = OtherConnection();
    TDbQuery list(killer.get());
    list.SetSql(
        QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1' AND ID <> CONNECTION_ID()")
            .arg(DatabaseName()));
    try {
        while (running > 0) {
            // random() % 35 is 0 to 34, so a pause lasts 5 to 39 ms. The generator has a fixed
            // seed, but which insert a kill meets still depends on timing.
            QThread::msleep(5 + random() % 35);
            // The ids are collected and the list is closed first, because the KILL statements go
            // through the same connection as the list.
            QStringList ids;
            list.Open();
            for (; !list.Eof(); list.Next())
                ids << list.Field(0).Value().ToString();
            list.Close();
            for (const QString &id : std::as_const(ids)) {
                // Caught for each id, so one refused kill does not keep the remaining ids from
                // being tried.
                try {
                    killer->ExecSql(QStringLiteral("KILL CONNECTION ") + id);
                    ++kills;
                } catch (const EDbError &) {
                    // It ended on its own meanwhile.
                }
            }
        }
    } catch (const Exception &e) {
        // Recorded without leaving the function: the threads must still be joined, since
        // destroying a joinable std::thread ends the program.
        ADD_FAILURE() << "the killer failed: " << e.Message().toStdString();
    }
    for (std::thread &t : workstations)
        t.join();
    // Without this floor the checks below could pass on a run that was hardly disturbed.
    EXPECT_GT(kills, 10) << "the connections were killed while the inserts ran";

    // Tag to the identities stored under it; a duplicated insert shows as a list of two.
    QHash<QString, QStringList> stored;
    // The tags hold no equals sign, so a line such as "w1-7=42" splits into the tag "w1-7" and the
    // identity "42".
    const QStringList rows = QueryColumn(QStringLiteral("SELECT CONCAT(TAG, '=', ID) FROM T_ROWS"));
    for (const QString &row : rows)
        stored[row.section(u'=', 0, 0)] << row.section(u'=', 1);
    int done = 0;
    for (const auto &list : outcomes) {
        for (const TOutcome &outcome : list) {
            if (outcome.Identity != 0) {
                ++done;
                // Comparing with a list of one catches three errors at once: no row, a second row,
                // and a row under another identity.
                EXPECT_EQ(stored.value(outcome.Tag), QStringList {QString::number(outcome.Identity)})
                    << outcome.Tag.toStdString() << " was reported done";
            } else {
                EXPECT_TRUE(stored.value(outcome.Tag).isEmpty()) << outcome.Tag.toStdString() << " was reported failed";
            }
        }
    }
    EXPECT_EQ(rows.size(), done) << "no duplicates and nothing stored beyond what was reported done";
    EXPECT_GT(done, 0);
    // The trigger's row committed with each insert, and only with it.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM T_LOG L JOIN T_ROWS R ON R.ID = L.ROW_ID")),
        QStringList {QString::number(done)});
    // The join above passes over log rows whose T_ROWS row is gone; this plain count includes
    // them.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM T_LOG")), QStringList {QString::number(done)});
    std::cout << "[ figures  ] " << kills << " kills, " << failures.load() << " failed saves, " << done << " of "
              << kWorkstations * kInserts << " rows stored\n";
}

TEST_F(IdentityInsertDatabase, AFailedReadAfterTheInsertFailsTheInsertOrRepeatsItNeverBoth)
{
    // The follow-up stands for what is read back with the row (a change id): on the first attempt its
    // connection is lost, or the server refuses it.
    struct TCase {
        const char *Name;
        bool LoseConnection;
        // Also tells the expected result: 1 means the insert returns, 0 means it throws.
        int StoredRows;
    } const cases[] = {
        {"connection lost in the read: tried again", true, 1},
        {"read refused: not stored", false, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Exec(QStringLiteral("DELETE FROM T_ROWS"));
        TSQL_Core core(&FSettings, 205);
        core.Pool().Init(sdtMySql);
        TSQL_QueryPtr query = core.CreateQuery();
        int calls = 0;
        qint64 identity = 0;
        // Runs inside ExecIdentityInsert after the INSERT, with the new identity. On the first
        // call the read throws, so the identity is not recorded. If the insert is tried again, the
        // second call skips the read and records the identity of the new attempt.
        const auto followUp = [&](qint64 AIdentity) {
            ++calls;
            if (calls == 1 && c.LoseConnection)
                KillConnection(ConnectionId(core, *query));
            if (calls == 1)
                core.sqlGetValue(*query,
                    c.LoseConnection ? QStringLiteral("SELECT COUNT(*) FROM [T_ROWS]")
                                     : QStringLiteral("SELECT [NO_SUCH_COLUMN] FROM [T_ROWS]"));
            identity = AIdentity;
        };
        const QString insert = QStringLiteral("INSERT INTO [T_ROWS] ([TAG]) VALUES ('x')");
        try {
            const qint64 reported = ExecIdentityInsert(
                core, *query, insert, {}, QStringLiteral("T_ROWS"), QStringLiteral("ID"), followUp);
            EXPECT_EQ(c.StoredRows, 1) << "reported done";
            // The answer must be the identity of the attempt that was kept, not that of the first
            // one, whose row was lost with its connection.
            EXPECT_EQ(reported, identity);
            EXPECT_EQ(QueryColumn(QStringLiteral("SELECT ID FROM T_ROWS")), QStringList {QString::number(reported)});
        } catch (const EDbError &e) {
            EXPECT_EQ(c.StoredRows, 0) << "reported failed: " << e.Message().toStdString();
        }
        EXPECT_EQ(
            QueryColumn(QStringLiteral("SELECT COUNT(*) FROM T_ROWS")), QStringList {QString::number(c.StoredRows)});
        // Holds on both paths: neither the return nor the exception may leave a transaction open.
        EXPECT_FALSE(query->Connection()->InTransaction());
    }
}

TEST_F(IdentityInsertDatabase, InsideTheCallersTransactionTheInsertJoinsIt)
{
    TSQL_Core core(&FSettings, 205);
    core.Connect();
    TSQL_QueryPtr query = core.CreateQuery();
    query->Connection()->Open();
    // Started on the connection of the very query that ExecInsert receives below, so the insert
    // finds a transaction it did not start.
    query->Connection()->StartTransaction();
    auto row = NewRow(core, QStringLiteral("in-transaction"));
    const qint64 id = row->ExecInsert(*query, true);
    EXPECT_NE(id, 0);
    EXPECT_TRUE(query->Connection()->InTransaction());
    // Had the insert committed by itself, the rollback would come too late and the count would be
    // 1.
    query->Connection()->Rollback();
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM T_ROWS")), QStringList {QStringLiteral("0")});

    // A statement the server refuses leaves no row and no open transaction behind.
    auto bad = NewRow(core, QString());
    bad->SetValueByName(QStringLiteral("TAG"), Variant::Null()); // the column is NOT NULL
    // No transaction is started for this query, so one left open after the failure would be the
    // insert's own.
    TSQL_QueryPtr fresh = core.CreateQuery();
    EXPECT_THROW(bad->ExecInsert(*fresh, true), EDbError);
    EXPECT_FALSE(fresh->Connection()->InTransaction());
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM T_ROWS")), QStringList {QStringLiteral("0")});
}

} // namespace
