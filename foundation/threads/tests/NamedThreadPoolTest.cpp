/*
 * Drives a pool of named threads through update brackets and checks which threads it keeps,
 * creates or aborts. Update asks for a set of names between BeginUpdate and EndUpdate and reports
 * the names whose creator was called. The threads then idle until they are aborted and count
 * themselves in Running. A thread takes a moment to end after its abort, so the tests wait for the
 * child count before they compare names.
 */
#include "foundation/threads/NamedThreadPool.h"
#include "foundation/threads/tests/ThreadTestSupport.h"

#include <gmock/gmock.h>

using namespace bcv;
using bcv::test::WaitServing;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

class TMailboxThread : public TNamedWinPooledThread
{
public:
    TMailboxThread(const QString &AName, TNamedWinThreadPool *APool, std::atomic<int> *ARunning)
        : TNamedWinPooledThread(AName, APool), FRunning(ARunning)
    { }

protected:
    void Execute() override
    {
        ++*FRunning;
        // A time-out only starts the next wait; an abort is the one way out of the loop.
        while (!IsAborted(10000)) { }
        --*FRunning;
    }

private:
    std::atomic<int> *FRunning;
};

class NamedThreadPoolTest : public bcv::test::ThreadTest
{
protected:
    // Wants the names; returns the names whose creator was called.
    std::vector<QString> Update(std::initializer_list<const char *> ANames)
    {
        std::vector<QString> called;
        Pool.BeginUpdate();
        for (const char *name : ANames)
            Pool.CreateThread(QString::fromLatin1(name), [this, &called](const QString &AName) {
                // The reference to called relies on the creators running before Update returns.
                called.push_back(AName);
                // Neither started nor deleted here; both are left to the pool.
                return new TMailboxThread(AName, &Pool, &Running);
            });
        Pool.EndUpdate();
        return called;
    }
    std::vector<QString> RunningNames()
    {
        std::vector<QString> names;
        Pool.Iterate([&](TStdPooledThread *AThread) {
            // The cast relies on this pool holding named threads only.
            auto *named = static_cast<TNamedWinPooledThread *>(AThread);
            // An aborted thread can still be listed until it has ended, so it is skipped.
            if (!named->IsAborted())
                names.push_back(named->GetThreadName());
        });
        return names;
    }

    std::atomic<int> Running {0};
    // Declared after Running and therefore destroyed before it, because the pool's threads still
    // write to that counter.
    TNamedWinThreadPool Pool {QStringLiteral("mailboxes")};
};

TEST_F(NamedThreadPoolTest, EndUpdateKeepsWantedThreadsAndCreatesOnlyTheMissingOnes)
{
    EXPECT_THAT(Update({"A"}), ElementsAre(QStringLiteral("A")));
    EXPECT_THAT(Update({"A", "B"}), ElementsAre(QStringLiteral("B")));
    ASSERT_TRUE(WaitServing([&] { return Running == 2; }));
    EXPECT_THAT(RunningNames(), UnorderedElementsAre(QStringLiteral("A"), QStringLiteral("B")));

    // A is no longer wanted and is aborted, while B stays without a call to its creator.
    EXPECT_THAT(Update({"B"}), ElementsAre());
    ASSERT_TRUE(WaitServing([&] { return Pool.GetChildThreadCount() == 1; }));
    EXPECT_THAT(RunningNames(), ElementsAre(QStringLiteral("B")));

    Update({}); // an empty bracket aborts every named thread
    EXPECT_TRUE(WaitServing([&] { return Pool.GetChildThreadCount() == 0; }));
}

TEST_F(NamedThreadPoolTest, ACreatorMayReturnNothingAndASecondThreadOfOneNameIsAborted)
{
    Pool.BeginUpdate();
    Pool.CreateThread(QStringLiteral("none"), [](const QString &) { return nullptr; });
    Pool.EndUpdate();
    EXPECT_EQ(Pool.GetChildThreadCount(), 0);

    // Two threads of one name, started outside a bracket.
    (new TMailboxThread(QStringLiteral("X"), &Pool, &Running))->Resume();
    (new TMailboxThread(QStringLiteral("X"), &Pool, &Running))->Resume();
    // X is wanted once but exists twice: one thread is kept, the other aborted and no creator
    // called, so the count falls from 2 to 1.
    EXPECT_THAT(Update({"X"}), ElementsAre());
    ASSERT_TRUE(WaitServing([&] { return Pool.GetChildThreadCount() == 1; }));
    EXPECT_THAT(RunningNames(), ElementsAre(QStringLiteral("X")));
}

} // namespace
