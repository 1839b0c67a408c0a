// The operating system's id of the calling thread, the key of per-thread registries.
#pragma once

#include <QtGlobal>

namespace bcv {

namespace ThreadIDDetail {
// The calling thread's id once asked for, 0 before. Constant-initialised, so reading it needs no guard.
inline thread_local quint32 CachedThreadID = 0;
quint32 FetchCurrentThreadID() noexcept;
} // namespace ThreadIDDetail

/// The kernel id of the calling thread (unique among live threads, reused by the system after a thread
/// ends). Never 0. The main thread's id equals the process id. Any thread; a system call only the first
/// time a thread asks.
inline quint32 GetCurrentThreadID() noexcept
{
    const quint32 id = ThreadIDDetail::CachedThreadID;
    return Q_LIKELY(id != 0) ? id : ThreadIDDetail::FetchCurrentThreadID();
}

/// The kernel id of the process's main thread.
quint32 GetMainThreadID() noexcept;

} // namespace bcv
