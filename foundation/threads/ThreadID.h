// The operating system's id of the calling thread, the key of per-thread registries.
#pragma once

#include <QtGlobal>

namespace bcv {

/// The kernel id of the calling thread (unique among live threads, reused by the system after a thread
/// ends). Never 0. The main thread's id equals the process id. Any thread.
quint32 GetCurrentThreadID() noexcept;

/// The kernel id of the process's main thread.
quint32 GetMainThreadID() noexcept;

} // namespace bcv
