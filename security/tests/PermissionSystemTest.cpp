// The permission-system framework on real sessions: the class registry, the per-session container and the
// evaluation of rules over a row.

#include "foundation/threads/StdWinSynchronizer.h"
#include "security/ClassPermissionSystem.h"
#include "security/ClassPermissionSystemClassFactory.h"
#include "sql/driver/SQL_Core.h"
#include "sql/rows/ClassSQL_Fields.h"
#include "sql/session/ClassSQL_FrameWorkSettings.h"
#include "sql/session/SQL_FrameWorkSession.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace bcv {
namespace {

using test::MessageOf;

/// A framework object without a connection whose sessions get the security layer's container.
class PermissionFrameWork final : public ISQL_FrameWork
{
public:
    // FCore receives the address of a member of FSettings. FSettings is declared ahead of it, so
    // it is already constructed here and outlives FCore; swapping the two declarations would break
    // that.
    PermissionFrameWork() : FCore(&FSettings.DatabaseConnectionSettings, 205) { }

    TSQL_Core &GetCore() override { return FCore; }
    // The interface asks for a mutable pointer from a const getter, where the member itself is
    // const, hence the cast.
    TStdWinSynchronizer *GetSynchronizer() const override { return const_cast<TStdWinSynchronizer *>(&FSynchronizer); }
    const TSQL_FrameWorkSettings &GetSettings() const override { return FSettings; }
    void WaitForAtomicMutexes() override { }
    std::optional<TSessionUserRecord> GetUserRecord(qint64) override { return std::nullopt; }
    std::optional<TSessionUserRecord> GetUserRecordByAccount(const QString &, qint64) override { return std::nullopt; }
    // User actions are dropped, so nothing in these tests depends on an audit trail.
    void PostUserAction(
        quint16, TUserActionEntityType, qint64, const QString &, const ISQL_FrameWorkSessionMutexPtr &) override
    { }
    std::unique_ptr<TSessionPermissionSystem> CreatePermissionSystem(TSQL_FrameWorkSession &ASession) override
    {
        // Because the session's container is made here as a TPermissionSystem, ContainerOf can
        // cast it back to that type.
        return std::make_unique<TPermissionSystem>(ASession);
    }
    std::unique_ptr<TSendEmailSystem> CreateSendEmailSystem(TSQL_FrameWorkSession &ASession) override
    {
        return std::make_unique<TSendEmailSystem>(ASession);
    }

private:
    TSQL_FrameWorkSettings FSettings;
    TStdWinSynchronizer FSynchronizer {QStringLiteral("PermissionTest")};
    TSQL_Core FCore;
};

/// A row that counts the live rows, so the tests see every loaded row freed.
class CountedFields : public TSQL_Fields
{
public:
    CountedFields() : TSQL_Fields(2) { ++Live; }
    ~CountedFields() override { --Live; }
    static inline int Live = 0;
};

// Counts live TUserPermissions and TNotePermissions objects across all sessions. Constructors add
// and destructors subtract, so a test must end at zero.
int gLiveSystems = 0;

/// Rules 1301 to 1304 over an OWNER_ID column: allowed for owner 7, and a rule that leaves its answer fresh.
class TUserPermissions : public TPermissionSystemBase
{
public:
    explicit TUserPermissions(TSQL_FrameWorkSession &ASession) : TPermissionSystemBase(ASession, 4)
    {
        ++gLiveSystems;
        // Added ahead of 1301, so the order checks can tell the order of adding from the numeric
        // order of the codes.
        AddRule(1302, [](const TSQL_Fields &p, TPermissionValue &r) {
            r.IsPermitted = p.GetIdOrZeroByName(QStringLiteral("OWNER_ID")) == 7;
            r.Reason = r.IsPermitted ? QStringLiteral("owner") : QStringLiteral("not owner");
        });
        AddRule(1301, [](const TSQL_Fields &, TPermissionValue &) {});
        AddRule(1304, [](const TSQL_Fields &p, TPermissionValue &r) {
            // Reached through an entity ID below zero, since LoadPermissionsFields copies the ID
            // into OWNER_ID. As the last rule added, it raises only after the two before it have
            // answered.
            if (p.GetIdOrZeroByName(QStringLiteral("OWNER_ID")) < 0)
                throw Exception(QStringLiteral("evaluator failed"));
            r.IsPermitted = true;
        });
    }
    ~TUserPermissions() override { --gLiveSystems; }

    std::unique_ptr<TSQL_Fields> CreatePermissionsFields() override
    {
        auto fields = std::make_unique<CountedFields>();
        // A created row has owner 0: rule 1302 then answers "not owner", and 1304 still permits
        // because 0 is not negative.
        fields->AddField(QStringLiteral("OWNER_ID"), ftLargeint, Variant(qint64(0)));
        return fields;
    }
    std::unique_ptr<TSQL_Fields> LoadPermissionsFields(qint64 AEntityID) override
    {
        auto fields = CreatePermissionsFields();
        // No query is run. The entity ID itself becomes the owner, so a test picks the outcome by
        // its argument: 7 is the owner, -1 makes rule 1304 raise.
        fields->SetIdOrZeroByName(QStringLiteral("OWNER_ID"), AEntityID);
        return fields;
    }
};

/// No rules at all.
class TNotePermissions : public TPermissionSystemBase
{
public:
    explicit TNotePermissions(TSQL_FrameWorkSession &ASession) : TPermissionSystemBase(ASession, 0) { ++gLiveSystems; }
    ~TNotePermissions() override { --gLiveSystems; }
    std::unique_ptr<TSQL_Fields> CreatePermissionsFields() override { return std::make_unique<CountedFields>(); }
    std::unique_ptr<TSQL_Fields> LoadPermissionsFields(qint64) override { return CreatePermissionsFields(); }
};

/// Adds one rule code twice.
class TBrokenPermissions : public TNotePermissions
{
public:
    // The second AddRule raises inside this constructor. The TNotePermissions base is complete by
    // then, so its destructor still runs and gLiveSystems returns to its earlier value.
    explicit TBrokenPermissions(TSQL_FrameWorkSession &ASession) : TNotePermissions(ASession)
    {
        AddRule(5, [](const TSQL_Fields &, TPermissionValue &) {});
        AddRule(5, [](const TSQL_Fields &, TPermissionValue &) {});
    }
};

// Clears the class registry around each test and checks afterwards that no permission system or
// row is left alive.
class PermissionSystemTest : public ::testing::Test
{
protected:
    // Registrations are static and would otherwise carry over, giving the sessions of a later test
    // systems it did not register.
    void SetUp() override { TPermissionSystemClassFactory::ClearRegistrations(); }
    void TearDown() override
    {
        TPermissionSystemClassFactory::ClearRegistrations();
        // Sessions and rows held by locals of the test body are gone by now, so a count above zero
        // means something was not freed.
        EXPECT_EQ(gLiveSystems, 0);
        EXPECT_EQ(CountedFields::Live, 0);
    }

    std::unique_ptr<TSQL_FrameWorkSession> NewSession()
    {
        // The session refers to FFrameWork, so it has to be destroyed before the fixture; the
        // tests keep it in a local.
        return std::make_unique<TSQL_FrameWorkSession>(FFrameWork, uioGUI);
    }
    static TPermissionSystem &ContainerOf(TSQL_FrameWorkSession &ASession)
    {
        // Casting to a reference raises std::bad_cast on a wrong type, so no null check is needed.
        return dynamic_cast<TPermissionSystem &>(ASession.PermissionSystem());
    }

    PermissionFrameWork FFrameWork;
};

TEST_F(PermissionSystemTest, SessionWithoutRegisteredClassesHasAnEmptyContainer)
{
    auto session = NewSession();
    TPermissionSystem &container = ContainerOf(*session);
    EXPECT_EQ(container.PermissionSystemCount(), 0);
    EXPECT_EQ(container.RuleCount(), 0);
    EXPECT_EQ(MessageOf([&] { container.GetPermissionSystem<TUserPermissions>(); }),
        "Unknown permission system in TPermissionSystem.GetPermissionSystem: TUserPermissions");
    int rules = 0;
    container.IterateRules([&](TPermissionSystemBase::PPermissionRule) { ++rules; });
    EXPECT_EQ(rules, 0);
}

TEST_F(PermissionSystemTest, EachSessionOwnsOneInstancePerRegisteredClassForItsLifetime)
{
    TPermissionSystemClassFactory::Register<TUserPermissions>();
    TPermissionSystemClassFactory::Register<TNotePermissions>();
    // The refused second registration leaves the list as it was: the iteration below still finds
    // two classes, in the order of registration.
    EXPECT_EQ(MessageOf([] { TPermissionSystemClassFactory::Register<TNotePermissions>(); }),
        "Permission system class already registered: TNotePermissions");

    std::vector<QString> registered;
    TPermissionSystemClassFactory::Iterate(
        [&](const TPermissionSystemBaseClass &AClass) { registered.push_back(AClass.ClassName); });
    EXPECT_EQ(registered, (std::vector<QString> {"TUserPermissions", "TNotePermissions"}));

    auto first = NewSession();
    auto second = NewSession();
    // Two sessions with two classes each make 4. They exist as soon as the session does, before
    // anything asks for one.
    EXPECT_EQ(gLiveSystems, 4);
    TPermissionSystem &container = ContainerOf(*first);
    EXPECT_EQ(container.PermissionSystemCount(), 2);
    // All three rules come from TUserPermissions; TNotePermissions adds none.
    EXPECT_EQ(container.RuleCount(), 3);
    TUserPermissions &users = container.GetPermissionSystem<TUserPermissions>();
    EXPECT_EQ(&users.SQL_FrameWorkSession(), first.get());
    EXPECT_EQ(&users.SQL_FrameWork(), &FFrameWork);
    EXPECT_NE(&users, &ContainerOf(*second).GetPermissionSystem<TUserPermissions>());

    // Rules in the order they were added, each naming its system.
    std::vector<quint16> codes;
    container.IterateRules([&](TPermissionSystemBase::PPermissionRule ARule) {
        codes.push_back(ARule->RuleCode);
        EXPECT_EQ(ARule->RuleTarget, &users);
    });
    EXPECT_EQ(codes, (std::vector<quint16> {1302, 1301, 1304}));

    // Destroying one session frees its own two systems and leaves the two of the other session.
    first.reset();
    EXPECT_EQ(gLiveSystems, 2);
}

TEST_F(PermissionSystemTest, DuplicateRuleCodeFailsTheContainerAndFreesWhatWasMade)
{
    TPermissionSystemClassFactory::Register<TUserPermissions>();
    TPermissionSystemClassFactory::Register<TBrokenPermissions>();
    // The error leaves through the creation of the session. TUserPermissions is registered first
    // and has no duplicate, and the zero count below shows that nothing made on the way survives.
    EXPECT_EQ(
        MessageOf([&] { NewSession(); }), "Key already exists in TStdUniqueKeyGenericDictionary<TKey, TValue>.Add");
    EXPECT_EQ(gLiveSystems, 0);
}

TEST_F(PermissionSystemTest, EvaluationAnswersEveryRuleInOrderFromAFreshValue)
{
    TPermissionSystemClassFactory::Register<TUserPermissions>();
    TPermissionSystemClassFactory::Register<TNotePermissions>();
    auto session = NewSession();
    TUserPermissions &users = ContainerOf(*session).GetPermissionSystem<TUserPermissions>();

    struct Answer {
        quint16 Code;
        bool IsPermitted;
        QString Reason;
    };
    std::vector<Answer> answers;
    // Copies the code, verdict and reason during the call, so the checks do not depend on how long
    // the passed value lives.
    const auto collect = [&](const TPermissionSystemBase::TPermissionRuleValue &AValue) {
        answers.push_back({AValue.RuleCode, AValue.Value.IsPermitted, AValue.Value.Reason});
    };

    users.EvaluatePermissions(7, collect);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].Code, 1302);
    EXPECT_TRUE(answers[0].IsPermitted);
    EXPECT_EQ(answers[0].Reason, "owner");
    // The rule that fills nothing reads as a fresh value, not as the answer before it.
    EXPECT_EQ(answers[1].Code, 1301);
    EXPECT_FALSE(answers[1].IsPermitted);
    EXPECT_TRUE(answers[1].Reason.isEmpty());
    EXPECT_EQ(answers[2].Code, 1304);
    EXPECT_TRUE(answers[2].IsPermitted);

    answers.clear();
    const auto row = users.CreatePermissionsFields();
    // This overload evaluates a row the caller owns. Its OWNER_ID is still 0, so the first answer
    // changes from "owner" to "not owner".
    users.EvaluatePermissions(*row, collect);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].Reason, "not owner");

    int calls = 0;
    ContainerOf(*session).GetPermissionSystem<TNotePermissions>().EvaluatePermissions(
        1, [&](const TPermissionSystemBase::TPermissionRuleValue &) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST_F(PermissionSystemTest, LoadedRowIsFreedWhenAnEvaluatorOrTheHandlerRaises)
{
    TPermissionSystemClassFactory::Register<TUserPermissions>();
    auto session = NewSession();
    TUserPermissions &users = ContainerOf(*session).GetPermissionSystem<TUserPermissions>();

    int calls = 0;
    EXPECT_EQ(MessageOf([&] {
        users.EvaluatePermissions(-1, [&](const TPermissionSystemBase::TPermissionRuleValue &) { ++calls; });
    }),
        "evaluator failed");
    // Rules 1302 and 1301 reach the handler; 1304 raises before its answer is passed on, so the
    // count stops at 2.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(CountedFields::Live, 0);

    EXPECT_EQ(MessageOf([&] {
        // Here the evaluators succeed for owner 7 and the handler raises on the first answer. The
        // error passes through EvaluatePermissions, which must still free the row it loaded.
        users.EvaluatePermissions(
            7, [](const TPermissionSystemBase::TPermissionRuleValue &) { throw Exception(QStringLiteral("stop")); });
    }),
        "stop");
    EXPECT_EQ(CountedFields::Live, 0);
}

} // namespace
} // namespace bcv
