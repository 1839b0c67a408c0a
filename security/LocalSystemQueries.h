// What the program asks of the local system about itself: the user it runs as and the memory it has
// committed. The computer name is GetLocalComputerName in foundation/text/CommonRoutines.h.
#pragma once

#include <QString>
#include <QtGlobal>

namespace bcv {

/// The name of the account the process runs as, trimmed; empty when the system knows none. Any thread.
QString GetLocalUserName();

/// The process's private memory in use, in bytes: anonymous memory, resident or swapped out. Raises
/// EOSError with the system's error when the counters cannot be read. Any thread.
quint64 GetProcessPrivateBytes();

/// Above this the image document manager conserves memory (1500 MiB).
inline constexpr quint64 ProcessPrivateBytesConserveMemoryLimit = 1572864000;

} // namespace bcv
