// Helpers over cached controllers: a detached copy of a cached row, for writes that must not change the
// cache before their statement has succeeded (the cache takes the written change), and the duplicate-name
// test of the name lists.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "foundation/files/StdFileRoutines.h"

#include <QString>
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

/// True when a live row other than AIgnoreID (0: none ignored) has the name regardless of case (AIsDeleted
/// False), else when a deleted one has it (AIsDeleted True, also when nothing matched). The name is compared
/// as given. AController offers Iterate(bool, handler(R *, bool &)); AGetName reads a row's name.
template<class R, class C, class G>
bool HasDuplicateCachedName(C &AController, qint64 AIgnoreID, const QString &AName, bool &AIsDeleted, G AGetName)
{
    AIsDeleted = false;
    const auto found = [&](bool ADeleted) {
        return AController.Iterate(true, [&](R *ARecord, bool &AStop) {
            AStop = ARecord->GetDeletedValue() == ADeleted
                && (AIgnoreID == 0 || ARecord->GetIdentityValue() != AIgnoreID)
                && SameTextFast(AGetName(*ARecord), AName);
        });
    };
    if (found(false))
        return true;
    AIsDeleted = true;
    return found(true);
}

} // namespace bcv
