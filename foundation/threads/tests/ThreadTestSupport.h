// Shared helpers of the threads tests: a fixture that turns background failures into test failures,
// bounded waits that serve the main thread's synchronisers, and a worker running a closure.
#pragma once

#include "foundation/threads/StdThreadPool.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "foundation/threads/ThreadErrorHook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>
#include <mutex>

namespace bcv::test {

/// Every test of the threads library: failures reported to the thread error hook fail the test unless
/// the test takes them with TakeErrors.
class ThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FPrevious = SetThreadErrorHandler([this](const QString &AWhere, const QString &AMessage) {
            std::lock_guard guard(FErrorsLock);
            FErrors << AWhere + QStringLiteral(": ") + AMessage;
        });
    }
    void TearDown() override
    {
        SetThreadErrorHandler(FPrevious);
        const QStringList left = TakeErrors();
        EXPECT_TRUE(left.isEmpty()) << "unexpected background failures: " << left.join(QLatin1Char('\n')).toStdString();
    }
    QStringList TakeErrors()
    {
        std::lock_guard guard(FErrorsLock);
        return std::exchange(FErrors, {});
    }

private:
    TThreadErrorHandler FPrevious;
    std::mutex FErrorsLock;
    QStringList FErrors;
};

/// Serves the calling thread's synchronisers until APredicate holds or the time is up (no event loop).
template<class Predicate> bool WaitServing(Predicate APredicate, int ATimeOutMsec = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!APredicate()) {
        if (timer.elapsed() > ATimeOutMsec)
            return false;
        if (!TStdWinSynchronizer::ProcessThreadQueues())
            SleepMsecs(1);
    }
    return true;
}

/// Polls until APredicate holds or the time is up, serving nothing (to catch a worker blocked on the
/// main thread).
template<class Predicate> bool WaitWithoutServing(Predicate APredicate, int ATimeOutMsec = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!APredicate()) {
        if (timer.elapsed() > ATimeOutMsec)
            return false;
        SleepMsecs(1);
    }
    return true;
}

/// Runs the Qt event loop until APredicate holds or the time is up.
template<class Predicate> bool RunEventLoopUntil(Predicate APredicate, int ATimeOutMsec = 10000)
{
    if (APredicate())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (APredicate())
            loop.quit();
    });
    QTimer::singleShot(ATimeOutMsec, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return APredicate();
}

/// A worker that runs a closure with itself.
class TLambdaThread : public TStdPooledThread
{
public:
    TLambdaThread(TStdThreadPool *APool, std::function<void(TLambdaThread *)> ABody)
        : TStdPooledThread(APool), FBody(std::move(ABody))
    { }

protected:
    void Execute() override { FBody(this); }

private:
    std::function<void(TLambdaThread *)> FBody;
};

/// Starts a worker running ABody; the worker frees itself.
inline void StartWorker(TStdThreadPool &APool, std::function<void(TLambdaThread *)> ABody)
{
    (new TLambdaThread(&APool, std::move(ABody)))->Resume();
}

} // namespace bcv::test
