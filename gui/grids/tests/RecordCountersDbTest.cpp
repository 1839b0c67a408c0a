// The record counters on the real server: counted once for the filter value, then kept current from a
// second workstation's writes, recounted on underflow and on a restart, behind their schema gates; and
// the work-time list's select and counts run on the server.
#include "gui/grids/ClassBarMenuFilterViewCounterHelpers.h"
#include "gui/grids/WorkTimeQueries.h"
#include "gui/grids/tests/GridsTestFakes.h"

#include "datacache/UserRoleMask.h"
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "gui/ValueDescriptorCaches.h"
#include "records/notes/ClassDBC_Notes.h"
#include "records/notes/NotesAndProblemsServices.h"
#include "security/ClassDBC_UserActions.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// A changed row: its id, an optional deleted flag and 64-bit fields.
std::unique_ptr<TSQL_Record> Row(const QString &AIdField, const QString &ADeletedField, bool ADeleted,
    std::initializer_list<std::pair<const char *, Variant>> AFields)
{
    auto row = std::make_unique<TSQL_Record>(nullptr, QStringLiteral("T"), AIdField, 1, ADeletedField, ADeleted, 4);
    // Fields are declared as ftLargeint whatever the Variant holds, so Variant::Null() gives a
    // field that exists but is null, which is not the same as leaving the field out.
    for (const auto &[name, value] : AFields)
        row->AddField(QLatin1String(name), ftLargeint, value);
    return row;
}

// Hands one change straight to the counter, without the database or a poll. The counter reacts
// before the call returns, so a test can compare FShown right after a series of deliveries.
void Deliver(TCounterDBCMT &ACounter, TDBC_EntityType AEntity, TDBC_TransactionType AType, TSQL_Record &ARow)
{
    TDBC_MonitorTransaction mt;
    mt.Init(AEntity, 1, nullptr, nullptr, 0, false);
    mt.SetType(AType, &ARow);
    ACounter.HandleDBCMT(mt);
}

// Two workstations share one database: FA carries the counters and is polled, FB writes notes.
// Counters made with Shown() append each number to FShown, so a test can compare the whole
// history. The expected numbers are worked out from the rows SetUp inserts, so a change there
// moves them.
class RecordCountersDb : public TwoWorkstations
{
protected:
    void SetUp() override
    {
        // Only the controllers under test: the data-cache fixture's own notes controller would poll the notes.
        TDBC_Factory::ClearRegistrations();
        RegisterNoteRecords();
        TDBC_Factory::RegisterClass<TDBC_UserActions>();
        TDBC_Factory::RegisterClass<TDBC_GlWorkTime>();
        // The tables and rows come before the workstations connect: TwoWorkstations::SetUp is skipped.
        DataCacheDatabase::SetUp();
        // GTEST_SKIP and fatal assertions leave just the function they are in, so a skip or
        // failure in the base SetUp has to be looked for here; otherwise the statements below
        // would run without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateTrackedTables(
            {QStringLiteral("TT_ACTIONS"), QStringLiteral("TT_WORK_TIME"), QStringLiteral("GL_INVOICES2"),
                QStringLiteral("TT_TICKETS"), QStringLiteral("TT_TASKS"), QStringLiteral("TT_DOCS"),
                QStringLiteral("TT_CUSTOMERS"), QStringLiteral("TT_BILLING_CATEGORIES")},
            TablesVersion());
        // The fixture's rows come before the workstations connect, so that no poll delivers them.
        Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_TEXT, CUSTOMER_ID, NOTE_DELETED, NOTE_ENTITY_TYPE) VALUES "
                            "('a', 5, 0, 0), ('b', 5, 0, 0), ('c', 5, 1, 0), ('d', 6, 0, 0)"));
        Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_ID, CUSTOMER_NAME) VALUES (5, 'Acme')"));
        // The tuples are client, owner, deleted. Client 5 has three live entries, two of owner 7
        // and one of owner 8; its deleted one must not be counted. The order matters too:
        // WorkTimeListSelectRunsOnTheServer picks the third and fifth row by position.
        for (const auto &[customer, owner, deleted] : std::initializer_list<std::tuple<int, int, bool>> {
                 {5, 7, false}, {5, 7, false}, {5, 8, false}, {5, 7, true}, {6, 7, false}})
            InsertWorkTime(customer, owner, deleted);
        FA = &NewWorkstation();
        FB = &NewWorkstation();
        FA->Connect();
        FB->Connect();
        SetValueDescriptorFactory(FA);
        FFacts = std::make_shared<TestPermissionFacts>();
        SetPermissionFacts(FFacts);
        FManager = std::make_unique<TBarMenuFilterManager>();
    }
    void TearDown() override
    {
        // The counters unsubscribe while their workstation still exists.
        FManager.reset();
        // googletest calls TearDown even when SetUp returned early, so these steps have to work
        // with nothing set up. The factory is cleared before the base TearDown so that it does not
        // point to FA once the workstations are gone.
        SetPermissionFacts(nullptr);
        SetValueDescriptorFactory(nullptr);
        DataCacheDatabase::TearDown();
    }

    /// A note of the client written by workstation B; the note's id.
    qint64 InsertNoteOnB(qint64 ACustomerID)
    {
        std::unique_ptr<TDBC_Record> note = FB->GetDBC<TDBC_Notes>()->CreateDatabaseRecord();
        note->SetValueByName(QStringLiteral("CUSTOMER_ID"), Variant(ACustomerID));
        note->SetValueByName(QStringLiteral("NOTE_TEXT"), Variant(QStringLiteral("note")));
        note->NotifyDBC_Insert(nullptr);
        return note->GetIdentityValue();
    }
    void DeleteNoteOnB(qint64 ANoteID)
    {
        // Loads the row by its id first, then marks it as deleted and sends an update. The row
        // stays in TT_NOTES, so the counter has to lower its number for a flagged row, not for a
        // vanished one.
        std::unique_ptr<TDBC_Record> note = FB->GetDBC<TDBC_Notes>()->CreateDatabaseRecord();
        note->SetIdentityValue(ANoteID);
        note->ExecSelect();
        note->SetDeletedValue(true);
        note->NotifyDBC_Update(nullptr);
    }
    void InsertWorkTime(qint64 ACustomerID, qint64 AOwnerID, bool ADeleted) const
    {
        // Writes by plain SQL, past both workstations. Each arg call fills the lowest marker left,
        // so %1 takes the owner although the client is the first parameter: InsertWorkTime(5, 8,
        // false) stores WT_OWNER 8 and CUSTOMER_ID 5.
        Exec(QStringLiteral("INSERT INTO TT_WORK_TIME (WT_ENTITY_TYPE, WT_BILLING_STATUS, WT_CREATED_TIMESTAMP_UTC, "
                            "WT_OWNER, CUSTOMER_ID, WT_DELETED) VALUES (0, 0, NOW(), %1, %2, %3)")
                 .arg(AOwnerID)
                 .arg(ACustomerID)
                 .arg(ADeleted ? 1 : 0));
    }
    bool ShownBecomes(int AValue)
    {
        // The empty check comes first because last() must not be called on an empty list. Earlier
        // numbers are not looked at, so tests that care about the steps in between compare FShown
        // itself.
        return PollUntil(
            *FA, [&] { return !FShown.isEmpty() && FShown.last() == AValue; }, 30000);
    }
    TCaptionBuilder Shown()
    {
        return [this](int ACount) { FShown << ACount; };
    }

    std::shared_ptr<TestPermissionFacts> FFacts;
    std::unique_ptr<TBarMenuFilterManager> FManager;
    QList<int> FShown;
};

} // namespace

TEST_F(RecordCountersDb, NotesCounterFollowsTheSecondWorkstation)
{
    auto *view = TBarMenuFilterView_CustomerID::AddHidden(FManager.get());
    TCounterDBCMT *counter = TBarMenuFilterView_CustomerIDCounterHelper::AddNoteCounter(view, Shown());
    EXPECT_TRUE(counter->IsDBCMTEnabled());

    counter->RunCounter();
    EXPECT_EQ(FShown, QList<int>({0})) << "no value, no query";

    // fceAuto is enough to start the count, as no RunCounter follows. Three of the four notes
    // belong to client 5 and one of them is deleted, which leaves 2.
    view->SetFilterValue(5, TBarMenuFilterView::fceAuto);
    ASSERT_TRUE(ShownBecomes(2));

    InsertNoteOnB(5);
    ASSERT_TRUE(ShownBecomes(3));
    InsertNoteOnB(6); // another client's note: no change
    const qint64 note = InsertNoteOnB(5);
    ASSERT_TRUE(ShownBecomes(4));
    DeleteNoteOnB(note);
    ASSERT_TRUE(ShownBecomes(3));
    EXPECT_EQ(FShown, QList<int>({0, 2, 3, 4, 3}));

    counter->RunCounter();
    EXPECT_EQ(FShown.last(), 3) << "the same value shows the stored number at once";

    // More deletes than the number: at zero the next one recounts from the server.
    auto row = Row(QStringLiteral("NOTE_ID"), QString(), false, {{"CUSTOMER_ID", Variant(qint64(5))}});
    // The counter stands at 3 and the server still holds three live notes of client 5. The first
    // three deletes show 2, 1 and 0; the fourth cannot go lower, shows 0 again and starts the
    // recount that brings back 3.
    for (int i = 0; i < 4; ++i)
        Deliver(*counter, etNote, ttDelete, *row);
    ASSERT_TRUE(ShownBecomes(3));
    EXPECT_EQ(FShown.mid(6, 4), QList<int>({2, 1, 0, 0}));

    view->SetFilterValue(6, TBarMenuFilterView::fceAuto);
    ASSERT_TRUE(ShownBecomes(2));
}

TEST_F(RecordCountersDb, WorkTimeOfUsersWithoutBillingPrivilegesIsTheirOwn)
{
    auto *view = TBarMenuFilterView_CustomerID::AddHidden(FManager.get());
    TCounterDBCMT *counter = TBarMenuFilterView_CustomerIDCounterHelper::AddWorkTimeCounter(view, Shown());
    view->SetFilterValue(5, TBarMenuFilterView::fceNo);

    FFacts->Roles = urBilling;
    counter->RunCounter();
    ASSERT_TRUE(ShownBecomes(3));

    // With no roles the count is limited to the user's own entries. The expected 2 are those of
    // owner 7, so the test facts have to name 7 as the current user. The entity id is cleared
    // because RunCounter would otherwise show the stored 3 for an unchanged client.
    FFacts->Roles = 0;
    counter->SetEntityID(0); // count again for the same value
    counter->RunCounter();
    ASSERT_TRUE(ShownBecomes(2));

    InsertWorkTime(5, 7, false); // another program's entry, through the change log
    ASSERT_TRUE(ShownBecomes(3));
}

TEST_F(RecordCountersDb, WorkTimeListSelectRunsOnTheServer)
{
    // Ordering by id gives the rows in the order SetUp inserted them: ids[2] is client 5 with
    // owner 8, ids[4] is client 6 with owner 7. Both go into the id list, and the client filter
    // then has to drop the second.
    const QStringList ids = QueryColumn(QStringLiteral("SELECT WT_ID FROM TT_WORK_TIME ORDER BY WT_ID"));
    auto *customer = TBarMenuFilterView_CustomerID::AddHidden(FManager.get());
    customer->SetFilterValue(5, TBarMenuFilterView::fceNo);
    TStdUniqueIdList list(2, true);
    list.Add(ids[2].toLongLong());
    list.Add(ids[4].toLongLong());

    TDBC_Base *workTime = FA->GetDBC<TDBC_GlWorkTime>();
    TSQL_SelectQueryBuilder builder;
    BuildWorkTimeSelectQuery(
        workTime, builder, nullptr, &list, nullptr, nullptr, nullptr, nullptr, customer, nullptr, nullptr, nullptr);
    TSQL_Parameters statement;
    builder.GetParameters(statement);
    TSQL_QueryPtr query = FA->CreateQuery();
    FA->sqlOpen(*query, statement);
    ASSERT_FALSE(query->Eof());
    EXPECT_EQ(query->FieldByName(QStringLiteral("WT_ID")).Value().ToInt64(), ids[2].toLongLong());
    EXPECT_EQ(query->FieldByName(QStringLiteral("CUSTOMER_NAME")).Value().ToString(), QStringLiteral("Acme"));
    query->Next();
    EXPECT_TRUE(query->Eof()) << "the listed entry of the other client is outside the client filter";

    QList<qint64> counted;
    const TDBC_ValueConsumer consumer
        = TDBC_ValueConsumer::Keyed(this, &counted, [&counted](const Variant &AValue) { counted << AValue.ToInt64(); });
    // Owner 0 means no owner limit and gives all 3 live entries of client 5; owner 8 gives 1. The
    // answers come through the event loop in no fixed order, hence the wait for two of them and
    // the sort before comparing.
    SendToConsumer_CounterForCustomer(workTime, customer, 0, consumer);
    SendToConsumer_CounterForCustomer(workTime, customer, 8, consumer);
    ASSERT_TRUE(RunEventLoopUntil([&] { return counted.size() == 2; }, 30000));
    std::sort(counted.begin(), counted.end());
    EXPECT_EQ(counted, QList<qint64>({1, 3}));
}

TEST_F(RecordCountersDb, SchemaGatesDecideWhetherTheChangeLogIsFollowed)
{
    auto *customer = TBarMenuFilterView_CustomerID::AddHidden(FManager.get());
    auto *base = TBarMenuFilterView_ProjectBaseID::AddHidden(FManager.get());
    auto *problemTemplate = TBarMenuFilterView_ProblemTemplateID::AddHidden(FManager.get());
    // A gate is met when the schema version is at least as high. 205 passes and 206 does not,
    // which places the fixture's schema at exactly 205; raising that version means changing this
    // table.
    const struct {
        int Gate;
        bool Follows;
    } gates[] = {{0, true}, {205, true}, {206, false}};
    for (const auto &g : gates) {
        TBarMenuFilterViewCounterDBCMT counter(customer, g.Gate, QStringLiteral("CUSTOMER_ID"), etNote);
        EXPECT_EQ(counter.IsDBCMTEnabled(), g.Follows) << "gate " << g.Gate;
    }
    TCounterDBCMT *chain = TBarMenuFilterView_ProjectBaseIDCounterHelper::AddProjectCounter(base, Shown());
    EXPECT_FALSE(chain->IsDBCMTEnabled());
    chain->RunCounter();
    EXPECT_EQ(FShown, QList<int>({0})) << "no query while the chain's base is 0";

    auto *actions = static_cast<TBarMenuFilterView_UserActionCounter *>(
        TBarMenuFilterView_ProblemTemplateIDCounterHelper::AddUserActionCounter(problemTemplate, Shown()));
    EXPECT_TRUE(actions->IsDBCMTEnabled());
    // A problem template is matched by its field and by ACTION_ENTITY_TYPE, while the client's
    // count further down tests CUSTOMER_ID alone. The id 9 is written into the text as a number,
    // not sent as a parameter.
    EXPECT_EQ(StatementText(UserActionCountQuery(*actions, 9)),
        QStringLiteral("SELECT Count(*)|FROM [TT_ACTIONS]|WHERE ([TT_ACTIONS].[%1]=9) AND "
                       "([TT_ACTIONS].[ACTION_ENTITY_TYPE]=%2)|")
            .arg(actions->FieldName())
            .arg(int(taeProblemTemplate)));
    auto *clientActions = static_cast<TBarMenuFilterView_UserActionCounter *>(
        TBarMenuFilterView_CustomerIDCounterHelper::AddUserActionCounter(customer, Shown()));
    EXPECT_EQ(StatementText(UserActionCountQuery(*clientActions, 9)),
        QStringLiteral("SELECT Count(*)|FROM [TT_ACTIONS]|WHERE ([TT_ACTIONS].[CUSTOMER_ID]=9)|"));

    Exec(QStringLiteral("INSERT INTO TT_ACTIONS (ACTION_TYPE, ACTION_TIMESTAMP, ACTION_OWNER, CUSTOMER_ID, "
                        "ACTION_ENTITY_TYPE) VALUES (1, NOW(), 7, 9, %1), (1, NOW(), 7, 9, %1), (1, NOW(), 7, 8, %1)")
             .arg(int(taeCustomer)));
    customer->SetFilterValue(9, TBarMenuFilterView::fceAuto);
    EXPECT_TRUE(ShownBecomes(2));
}

TEST_F(RecordCountersDb, ChangedRowsCountByTheirOwnTest)
{
    auto *customer = TBarMenuFilterView_CustomerID::AddHidden(FManager.get());
    customer->SetFilterValue(5, TBarMenuFilterView::fceNo);
    int launches = 0;
    // Replaces the server query by a fixed answer of 2 given on the spot, so the numbers that
    // follow depend on the delivered rows alone. launches tells a restarted count from a number
    // changed in place.
    const auto fixedCount = [&](TCounterDBCMT *ACounter) {
        ACounter->SetCounterLauncher([&launches, ACounter] {
            ++launches;
            ACounter->BuildCaption(Variant(qint32(2)));
        });
        ACounter->RunCounter();
    };

    // Associates are followed through their own rows, not through the client's.
    TCounterDBCMT *associates = TBarMenuFilterView_CustomerIDCounterHelper::AddAssociateCounter(customer, Shown());
    fixedCount(associates);
    auto row = Row(QStringLiteral("ASSOC_ID"), QString(), false, {{"CUSTOMER_ID", Variant(qint64(5))}});
    // From the fixed 2, the client's own delete is ignored, the associate's insert gives 3, and
    // the update shows nothing new.
    Deliver(*associates, etCustomer, ttDelete, *row);
    Deliver(*associates, etAssociate, ttInsert, *row);
    Deliver(*associates, etAssociate, ttUpdate, *row);
    EXPECT_EQ(FShown, QList<int>({2, 3}));

    // An e-mail link without its e-mail's id restarts the count instead of adding one.
    FShown.clear();
    launches = 0;
    TCounterDBCMT *emails = TBarMenuFilterView_CustomerIDCounterHelper::AddEmailCounter(customer, Shown());
    fixedCount(emails);
    auto linked = Row(QStringLiteral("CE_ID"), QString(), false,
        {{"CUSTOMER_ID", Variant(qint64(5))}, {"EE_ID", Variant(qint64(8))}});
    auto unlinked = Row(
        QStringLiteral("CE_ID"), QString(), false, {{"CUSTOMER_ID", Variant(qint64(5))}, {"EE_ID", Variant::Null()}});
    // RunCounter shows 2 with the first launch, the linked row makes it 3, and the unlinked one
    // causes the second launch, which shows the fixed 2 again.
    Deliver(*emails, etSyncedCustomerEmailLink, ttInsert, *linked);
    Deliver(*emails, etSyncedCustomerEmailLink, ttInsert, *unlinked);
    EXPECT_EQ(FShown, QList<int>({2, 3, 2}));
    EXPECT_EQ(launches, 2);

    // Status counters: a null enabled flag is disabled; deleted rows pass only a deleted filter.
    auto *status = TBarMenuFilterView_EnabledOrDeletedStatus::AddHidden(FManager.get());
    status->SetFilterValue(edfEnabled, TBarMenuFilterView::fceNo);
    auto *accounts = static_cast<TBarMenuFilterViewEnabledOrDeletedStatusCounterDBCMT *>(
        TBarMenuFilterView_EnabledOrDeletedStatusCounterHelper::AddSendEmailAccountCounter(status));
    EXPECT_TRUE(accounts->IsDBCMTEnabled());
    // An account counts under edfEnabled when its flag is 1 and it is not deleted; the last row is
    // enabled but still fails because it is deleted.
    const struct {
        Variant Enabled;
        bool Deleted;
        bool Counted;
    } rows[] = {{Variant(qint64(1)), false, true}, {Variant::Null(), false, false}, {Variant(qint64(0)), false, false},
        {Variant(qint64(1)), true, false}};
    for (const auto &r : rows) {
        auto account
            = Row(QStringLiteral("SEA_ID"), QStringLiteral("SEA_DELETED"), r.Deleted, {{"SEA_ENABLED", r.Enabled}});
        EXPECT_EQ(accounts->PassesFilter(*account), r.Counted) << r.Deleted;
    }
}
