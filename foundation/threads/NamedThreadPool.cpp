/*
 * Collects wanted thread names with their creators, then reconciles that list with the running
 * workers when the bracket closes. FThreadCreators is filled and emptied without a lock, so these
 * calls must stay on one thread; only the walk over FThreadList is locked.
 */
#include "foundation/threads/NamedThreadPool.h"

#include <algorithm>

namespace bcv {

TNamedWinPooledThread::TNamedWinPooledThread(const QString &AThreadName, TNamedWinThreadPool *AThreadPool)
    : TStdPooledThread(AThreadPool), FThreadName(AThreadName)
{ }

TNamedWinThreadPool::~TNamedWinThreadPool()
{
    FThreadCreators.clear();
}

void TNamedWinThreadPool::BeginUpdate()
{
    FThreadCreators.clear();
}

void TNamedWinThreadPool::CreateThread(const QString &AThreadName, TThreadCreator AThreadCreator)
{
    auto it = std::find_if(
        FThreadCreators.begin(), FThreadCreators.end(), [&](const auto &entry) { return entry.first == AThreadName; });
    if (it != FThreadCreators.end())
        it->second = std::move(AThreadCreator);
    else
        FThreadCreators.emplace_back(AThreadName, std::move(AThreadCreator));
}

void TNamedWinThreadPool::EndUpdate()
{
    // An update that wanted nothing leaves this empty, so every named worker is aborted below.
    // With B and C running and A and B wanted, B stays, C is aborted and A is created.
    std::vector<std::pair<QString, TThreadCreator>> creators = std::move(FThreadCreators);
    FThreadCreators.clear();
    {
        std::lock_guard guard(FThreadListLock);
        for (TStdPooledThread *thread : FThreadList) {
            auto *named = dynamic_cast<TNamedWinPooledThread *>(thread);
            if (!named)
                continue;
            auto it = std::find_if(creators.begin(), creators.end(),
                [&](const auto &entry) { return entry.first == named->GetThreadName(); });
            if (it != creators.end())
                creators.erase(it); // already runs, and stays; a later one of the same name does not
            else
                named->AbortThread();
        }
    }
    for (auto &[name, creator] : creators) {
        // A name with an empty creator keeps its running thread but starts none.
        if (!creator)
            continue;
        if (TNamedWinPooledThread *thread = creator(name))
            thread->Resume();
    }
}

} // namespace bcv
