#include "foundation/threads/ThreadID.h"

#include <sys/types.h>
#include <unistd.h>

namespace bcv {

quint32 ThreadIDDetail::FetchCurrentThreadID() noexcept
{
    // gettid() is a system call; the id never changes during a thread's life.
    CachedThreadID = static_cast<quint32>(::gettid());
    return CachedThreadID;
}

quint32 GetMainThreadID() noexcept
{
    return static_cast<quint32>(::getpid());
}

} // namespace bcv
