// The foreign-key map of a controller against the real server: its background load, its updates from
// changed rows and its failures.
#include "datacache/tests/DataCacheTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Four notes cover the kinds of owner the map must tell apart: a real one, NULL and a stored 0.
// Tests change rows in memory through Changed and leave the table as inserted.
class ForeignKeys : public TwoWorkstations
{
protected:
    void SetUp() override
    {
        TwoWorkstations::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
        // checked here before the workstation is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        FNotes = FA->GetDBC<TDBC_TestNotes>();
        // Owner 5, none, 0 and 7.
        Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_ID, OWNER_ID) VALUES (1, 5), (2, NULL), (3, 0), (4, 7)"));
    }

    /// A changed notes row with the identity and owner (0 as Null).
    std::unique_ptr<TDBC_Record> Changed(qint64 AId, qint64 AOwner)
    {
        // The controller creates the record, so it has the column layout that UpdateKeys expects.
        // It is never written to the database.
        std::unique_ptr<TDBC_Record> record = FNotes->CreateDatabaseRecord();
        record->SetIdentityValue(AId);
        record->SetIdOrZeroByIndex(FNotes->IDX_OWNER_ID, AOwner);
        return record;
    }

    TDBC_TestNotes *FNotes = nullptr;
};

// The parameter is trackNull: whether rows without an owner are kept as pairs with key 0.
class ForeignKeysTracking : public ForeignKeys, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ForeignKeysTracking, LoadAndUpdatesAnswerEveryPair)
{
    const bool trackNull = GetParam();
    TDBC_ForeignKeys keys(FNotes, QStringLiteral("OWNER_ID"), trackNull);
    // No explicit wait follows, so HasKeyPair has to answer from the finished load.
    keys.Reload();
    struct TPair {
        qint64 Id, ForeignKey;
        // The expected answer for each setting of trackNull.
        bool Untracked, Tracked;
    };
    const auto check = [&](std::initializer_list<TPair> APairs, const char *AWhen) {
        for (const TPair &pair : APairs)
            EXPECT_EQ(keys.HasKeyPair(pair.Id, pair.ForeignKey), trackNull ? pair.Tracked : pair.Untracked)
                << AWhen << ": " << pair.Id << " -> " << pair.ForeignKey;
    };
    // NULL (note 2) and a stored 0 (note 3) both count as key 0, and only when nulls are tracked.
    // Note 9 does not exist, so it has no pair even with 0.
    check({{1, 5, true, true}, {1, 7, false, false}, {2, 0, false, true}, {3, 0, false, true}, {4, 7, true, true},
              {9, 0, false, false}},
        "loaded");

    // The new owner replaces the old one: afterwards 1 -> 7 is known and 1 -> 5 is gone.
    keys.UpdateKeys(Changed(1, 7).get()); // moved
    keys.UpdateKeys(Changed(4, 0).get()); // cleared
    keys.UpdateKeys(Changed(10, 5).get()); // new
    // A null row is ignored.
    keys.UpdateKeys(nullptr);
    std::unique_ptr<TSQL_Record> foreign = std::make_unique<TSQL_Record>(nullptr, 1);
    keys.UpdateKeys(foreign.get()); // a row of another shape changes nothing
    check({{1, 7, true, true}, {1, 5, false, false}, {4, 7, false, false}, {4, 0, false, true}, {10, 5, true, true}},
        "updated");

    // The updates never reached the table, so reading it again brings back 1 -> 5 and 4 -> 7 and
    // drops note 10.
    keys.Reload();
    check({{1, 5, true, true}, {4, 7, true, true}, {10, 5, false, false}}, "reloaded");

    // Freed while a load runs: the load is waited for.
    TDBC_ForeignKeys loading(FNotes, QStringLiteral("OWNER_ID"), trackNull);
    loading.Reload();
}

INSTANTIATE_TEST_SUITE_P(ForeignKeys, ForeignKeysTracking, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool> &AInfo) { return AInfo.param ? "NullsTracked" : "NullsNotTracked"; });

TEST_F(ForeignKeys, AMissingColumnIsNamedAndAFailingLoadLeavesAnEmptyMapUntilTheNextReload)
{
    try {
        // Construction and Reload share one statement, so the test accepts the error from either
        // of them.
        TDBC_ForeignKeys(FNotes, QStringLiteral("NO_SUCH_ID"), false).Reload();
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field \"NO_SUCH_ID\" not found"));
    }

    TLogCapture log;
    TDBC_ForeignKeys keys(FNotes, QStringLiteral("OWNER_ID"), false);
    // With the table renamed the load's query fails. Reload must not throw for it; the failure
    // appears as an empty map and one log line.
    Exec(QStringLiteral("RENAME TABLE TT_NOTES TO TT_NOTES_AWAY"));
    keys.Reload();
    EXPECT_FALSE(keys.HasKeyPair(1, 5));
    EXPECT_EQ(log.Messages().filter(QLatin1String("Loading the foreign keys OWNER_ID of TT_NOTES failed")).size(), 1)
        << log.Messages().join(QLatin1Char('|')).toStdString();
    Exec(QStringLiteral("RENAME TABLE TT_NOTES_AWAY TO TT_NOTES"));
    // The same object recovers: a failed load does not stop a later one from filling the map.
    keys.Reload();
    EXPECT_TRUE(keys.HasKeyPair(1, 5));
}

} // namespace
