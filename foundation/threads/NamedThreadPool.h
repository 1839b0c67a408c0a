// A pool that keeps one running thread per wanted name: the owner declares the wanted names in an update
// bracket, and its end aborts the unwanted threads and starts the missing ones.
#pragma once

#include "foundation/threads/StdThreadPool.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace bcv {

class TNamedWinThreadPool;

/// A worker that carries the name of the resource it serves.
class TNamedWinPooledThread : public TStdPooledThread
{
public:
    TNamedWinPooledThread(const QString &AThreadName, TNamedWinThreadPool *AThreadPool);

    const QString &GetThreadName() const { return FThreadName; }

private:
    QString FThreadName;
};

/// BeginUpdate, CreateThread and EndUpdate are called by one owner thread; the creators run on it, outside
/// the pool's list lock. Other workers of the pool are left alone.
class TNamedWinThreadPool : public TStdThreadPool
{
public:
    /// Returns the new thread, created but not resumed, or null for none.
    using TThreadCreator = std::function<TNamedWinPooledThread *(const QString &AThreadName)>;

    using TStdThreadPool::TStdThreadPool;
    ~TNamedWinThreadPool() override;

    /// Forgets any pending creators.
    void BeginUpdate();
    /// Wants a thread of that name; a second call for a name replaces its creator.
    void CreateThread(const QString &AThreadName, TThreadCreator AThreadCreator);
    /// Aborts running named threads whose name is not wanted (and the second of two with one name), calls
    /// the creator of every wanted name without a running thread, in the order first wanted, and resumes
    /// what they return. Then forgets the creators.
    void EndUpdate();

private:
    std::vector<std::pair<QString, TThreadCreator>> FThreadCreators;
};

} // namespace bcv
