// The framework object of the session tests: a real query runner on the test settings, the main-thread
// synchroniser and a thread pool, users kept in memory (the users layer is not built yet), and audit records
// posted the way the users layer posts them: on a pool thread that holds the session guard until the row is
// written into a table of the test database.
#pragma once

#include "foundation/crypto/SettingsCipher.h"
#include "foundation/threads/AtomicMutexes.h"
#include "foundation/threads/StdThreadPool.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "sql/driver/SQL_Core.h"
#include "sql/session/ClassSQL_FrameWorkSettings.h"
#include "sql/session/SQL_FrameWorkSession.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <vector>

namespace bcv::test {

/// An audit record as the sessions posted it, with what its guard said at that moment.
struct PostedAction {
    quint16 ActionCode = 0;
    TUserActionEntityType EntityType = taeUnknown;
    qint64 EntityID = 0;
    QString ObjectText;
    qint64 GuardUserID = 0;
    qint64 GuardCustomerID = 0;
    TUserInputOrigin GuardOrigin = uioUnknown;
};

class TestFrameWork final : public TSQL_Core, public ISQL_FrameWork
{
public:
    explicit TestFrameWork(TStdWinSynchronizer *ASynchronizer)
        : TSQL_Core(&FSettings.DatabaseConnectionSettings, 205),
          FSynchronizer(ASynchronizer),
          FPool(ASynchronizer),
          FAtomicMutexes(ASynchronizer)
    { }
    ~TestFrameWork() override { FPool.WaitForThreads(); }

    TSQL_Core &GetCore() override { return *this; }
    TStdWinSynchronizer *GetSynchronizer() const override { return FSynchronizer; }
    const TSQL_FrameWorkSettings &GetSettings() const override { return FSettings; }
    void WaitForAtomicMutexes() override { FAtomicMutexes.WaitForAtomicMutexes(); }

    std::optional<TSessionUserRecord> GetUserRecord(qint64 AUserID) override
    {
        ++FLookups;
        const auto it = FUsers.find(AUserID);
        return it == FUsers.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<TSessionUserRecord> GetUserRecordByAccount(const QString &AAccount, qint64 AExcludeID) override
    {
        ++FLookups;
        for (const auto &[id, user] : FUsers)
            if (id != AExcludeID && user.Account.compare(AAccount, Qt::CaseInsensitive) == 0)
                return user;
        return std::nullopt;
    }

    void PostUserAction(quint16 AActionCode, TUserActionEntityType AEntityType, qint64 AEntityID,
        const QString &AObjectText, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) override
    {
        if (!FPostFailure.isEmpty())
            throw Exception(FPostFailure);
        const PostedAction action {AActionCode, AEntityType, AEntityID, AObjectText, ASessionMutex->GetCurrentUserID(),
            ASessionMutex->GetCurrentCustomerID(), ASessionMutex->GetUserInputOrigin()};
        {
            std::lock_guard lock(FPostedLock);
            FPosted.push_back(action);
        }
        if (!IsConnectionEstablished())
            return;
        // The write goes on on a worker that keeps the guard, as the users layer's post does.
        FPool.Fork([this, action, guard = ASessionMutex, delay = FPostDelayMsecs](TStdPooledThread *) {
            SleepMsecs(delay);
            TSQL_Parameter code {QStringLiteral("CODE"), Variant(qint32(action.ActionCode)), ftInteger, {}};
            TSQL_Parameter entity {QStringLiteral("ENTITY"), Variant(action.EntityID), ftLargeint, {}};
            TSQL_Parameter text {QStringLiteral("TEXT"), Variant(action.ObjectText), ftWideString, {}};
            sqlExec(QStringLiteral("INSERT INTO [TestActions] ([Code], [EntityID], [ObjectText]) VALUES (:CODE, "
                                   ":ENTITY, :TEXT)"),
                {code, entity, text});
        });
    }

    std::unique_ptr<TSessionPermissionSystem> CreatePermissionSystem(TSQL_FrameWorkSession &ASession) override
    {
        return std::make_unique<TSessionPermissionSystem>(ASession);
    }
    std::unique_ptr<TSendEmailSystem> CreateSendEmailSystem(TSQL_FrameWorkSession &ASession) override
    {
        return std::make_unique<TSendEmailSystem>(ASession);
    }

    std::vector<PostedAction> Posted() const
    {
        std::lock_guard lock(FPostedLock);
        return FPosted;
    }

    TSQL_FrameWorkSettings FSettings;
    std::map<qint64, TSessionUserRecord> FUsers;
    int FLookups = 0;
    QString FPostFailure; ///< when set, posting raises it
    int FPostDelayMsecs = 0;
    TStdWinSynchronizer *FSynchronizer;
    TStdThreadPool FPool;
    TAtomicMutexes FAtomicMutexes;

private:
    mutable std::mutex FPostedLock;
    std::vector<PostedAction> FPosted;
};

/// What every session test has: the synchroniser of the test's thread, the framework object on it, a
/// private runtime folder for the sessions' temporary files, and a thread error hook that fails the test on
/// any background failure. Fixtures call Start and Stop.
class SessionHarness
{
public:
    void Start()
    {
        ASSERT_TRUE(FRuntimeDir.isValid());
        FPreviousRuntimeDir = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(FRuntimeDir.path()));
        FPreviousHandler = SetThreadErrorHandler([](const QString &AWhere, const QString &AMessage) {
            ADD_FAILURE() << "background failure in " << AWhere.toStdString() << ": " << AMessage.toStdString();
        });
        FFrameWork.FUsers[7]
            = {7, QStringLiteral("Jane"), EncryptSettingsString(QStringLiteral("pa55|word")), 4 | 16, true};
        FFrameWork.FUsers[8] = {8, QStringLiteral("Old"), EncryptSettingsString(QStringLiteral("x")), 1, false};
    }
    void Stop()
    {
        FFrameWork.FPool.WaitForThreads();
        SetThreadErrorHandler(FPreviousHandler);
        if (FPreviousRuntimeDir.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", FPreviousRuntimeDir);
    }

    QTemporaryDir FRuntimeDir;
    QByteArray FPreviousRuntimeDir;
    TThreadErrorHandler FPreviousHandler;
    TStdWinSynchronizer FSynchronizer {QStringLiteral("main")};
    TestFrameWork FFrameWork {&FSynchronizer};
};

} // namespace bcv::test
