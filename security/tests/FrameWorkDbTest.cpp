// The framework object against the real server: its connect and disconnect events, a connect that fails
// half way, and the users and audit records it serves to the sessions.
#include "security/tests/FrameWorkDbTestSupport.h"
#include "sql/session/SQL_FrameWorkSession.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// Records the events of a framework object while it listens.
struct TEventRecorder {
    explicit TEventRecorder(TSQL_FrameWork &AFrameWork) : FrameWork(AFrameWork)
    {
        FrameWork.OnConnectEvent().Add(TMethod<>(this, &TEventRecorder::Connected));
        FrameWork.OnDisconnectEvent().Add(TMethod<>(this, &TEventRecorder::Disconnected));
    }
    ~TEventRecorder()
    {
        FrameWork.OnConnectEvent().Remove(TMethod<>(this, &TEventRecorder::Connected));
        FrameWork.OnDisconnectEvent().Remove(TMethod<>(this, &TEventRecorder::Disconnected));
    }
    void Connected() { Events << QStringLiteral("connect %1").arg(FrameWork.IsConnectionEstablished()); }
    void Disconnected() { Events << QStringLiteral("disconnect %1").arg(FrameWork.IsConnectionEstablished()); }

    TSQL_FrameWork &FrameWork;
    QStringList Events;
};

/// Installs a mail engine for one test and removes it afterwards.
struct TEngineScope {
    explicit TEngineScope(TSQL_FrameWorkEmailEngine AEngine)
    {
        TSQL_FrameWork::RegisterEmailEngine(std::move(AEngine));
    }
    ~TEngineScope() { TSQL_FrameWork::RegisterEmailEngine({}); }
};

QString MessageOf(const std::function<void()> &AProc)
{
    try {
        AProc();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

} // namespace

using FrameWorkDbTest = FrameWorkDatabase;

TEST_F(FrameWorkDbTest, EventsTellListenersOfEachOpenedAndClosingConnection)
{
    TEventRecorder recorder(*FFrameWork);
    FFrameWork->Connect(); // already connected: nothing happens
    FFrameWork->Disconnect();
    FFrameWork->Disconnect(); // nothing open: no event
    FFrameWork->Connect();
    FFrameWork->ReloadDBCs();
    // The disconnect event comes while the connection is still usable, the connect event once it is.
    EXPECT_EQ(recorder.Events, QStringList({"disconnect 1", "connect 1", "disconnect 1", "connect 1"}));
    EXPECT_EQ(FFrameWork->GetDBC<TDBC_Users>()->GetRecordCount(), 4);
}

TEST_F(FrameWorkDbTest, AConnectThatFailsAfterTheFactoryConnectedLeavesNoConnectionOpen)
{
    FFrameWork->Disconnect();
    QStringList calls;
    TEngineScope engine({.StartSyncedEmails =
                             [&](TSQL_FrameWork &) {
                                 calls << QStringLiteral("start");
                                 throw Exception(QStringLiteral("The mail accounts could not start."));
                             },
        .FinishSyncedEmails = [&](TSQL_FrameWork &) { calls << QStringLiteral("finish synced"); },
        .FinishOutgoingEmails
        = [&](TSQL_FrameWork &, bool ASaveUnsent) { calls << QStringLiteral("finish outgoing %1").arg(ASaveUnsent); }});
    TEventRecorder recorder(*FFrameWork);

    EXPECT_EQ(MessageOf([&] { FFrameWork->Connect(); }), QStringLiteral("The mail accounts could not start."));
    EXPECT_FALSE(FFrameWork->IsConnectionEstablished());
    EXPECT_EQ(calls, QStringList({"start", "finish synced", "finish outgoing 1"}));
    // The listeners never heard of a connection, but were told it closes before it did.
    EXPECT_EQ(recorder.Events, QStringList({"disconnect 1"}));
}

TEST_F(FrameWorkDbTest, TheConnectionsRegistryKeyIsEmptyWithoutAConnectionName)
{
    EXPECT_EQ(FFrameWork->GetCurrentConnectionRegistryPath(), QStringLiteral("Software\\Brindlecove\\Office"));
    FFrameWork->SetCurrentConnectionName(QString());
    EXPECT_EQ(FFrameWork->GetCurrentConnectionRegistryPath(), QString());
}

TEST_F(FrameWorkDbTest, SessionsReadUsersFromTheCacheAndPostTheirAuditRecords)
{
    ISQL_FrameWork &frameWork = *FFrameWork;
    const std::optional<TSessionUserRecord> ann = frameWork.GetUserRecord(1);
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->Account, QStringLiteral("Admin"));
    EXPECT_EQ(ann->Password, Stored("secret"));
    EXPECT_EQ(ann->RoleMask, 5);
    EXPECT_TRUE(ann->IsActive);
    EXPECT_FALSE(frameWork.GetUserRecord(99));
    EXPECT_EQ(frameWork.GetUserRecordByAccount(QStringLiteral("BOB"), 0)->UserID, 2);
    EXPECT_FALSE(frameWork.GetUserRecordByAccount(QStringLiteral("bob"), 2));

    {
        TSQL_FrameWorkSession session(*FFrameWork, uioService);
        session.LoginUser(3);
        EXPECT_FALSE(session.SetCurrentUserByAccount(QStringLiteral("bob"))) << "an inactive user";
    } // logs off
    // The two posts are forked onto the audit controller's pool and may be written in either order.
    QStringList actions = Actions();
    actions.sort();
    ASSERT_EQ(actions.size(), 2) << actions.join('\n').toStdString();
    EXPECT_TRUE(actions[0].startsWith(QStringLiteral("212|1|3|3|")));
    EXPECT_TRUE(actions[0].endsWith(QStringLiteral("server service"))) << actions[0].toStdString();
    EXPECT_TRUE(actions[1].startsWith(QStringLiteral("213|1|3|3|")));
    EXPECT_TRUE(FFrameWork->IsConnectionEstablished()) << "the service's sessions keep the connection";
}
