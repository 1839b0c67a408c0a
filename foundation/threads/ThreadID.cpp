#include "foundation/threads/ThreadID.h"

#include <sys/types.h>
#include <unistd.h>

namespace bcv {

quint32 GetCurrentThreadID() noexcept
{
    // gettid() is a system call; the id never changes during a thread's life.
    thread_local const quint32 id = static_cast<quint32>(::gettid());
    return id;
}

quint32 GetMainThreadID() noexcept
{
    return static_cast<quint32>(::getpid());
}

} // namespace bcv
