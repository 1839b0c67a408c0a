// A detached copy of a cached row, for writes that must not change the cache before their statement has
// succeeded (the cache takes the written change).
#pragma once

#include "datacache/ClassDBC_CacheBase.h"

#include <memory>

namespace bcv {

/// The copy of the cached row of the id as a T, taken with the table locked and released at once; null
/// when the id is not cached. The caller owns it. Any thread.
template<class T> std::unique_ptr<T> CopyOfCachedRecord(const TDBC_CacheBase &ACache, qint64 AID)
{
    IDBC_CacheRecord<T> cached = ACache.template GetRecordHolder<T>(AID);
    if (!cached)
        return nullptr;
    return std::unique_ptr<T>(static_cast<T *>(cached->GetCopy().release()));
}

} // namespace bcv
