// Atomic, fully ordered operations on a plain 32-bit integer shared between threads.
#pragma once

#include <QtGlobal>
#include <atomic>

namespace bcv {

/// Adds AValue; returns the new value.
inline qint32 InterlockedAddInt(qint32 &ATarget, qint32 AValue)
{
    return std::atomic_ref<qint32>(ATarget).fetch_add(AValue) + AValue;
}

/// Stores AValue; returns the old value.
inline qint32 InterlockedExchangeInt(qint32 &ATarget, qint32 AValue)
{
    return std::atomic_ref<qint32>(ATarget).exchange(AValue);
}

/// Returns the new value.
inline qint32 InterlockedDecrementInt(qint32 &ATarget)
{
    return std::atomic_ref<qint32>(ATarget).fetch_sub(1) - 1;
}

/// Returns the new value.
inline qint32 InterlockedIncrementInt(qint32 &ATarget)
{
    return std::atomic_ref<qint32>(ATarget).fetch_add(1) + 1;
}

} // namespace bcv
