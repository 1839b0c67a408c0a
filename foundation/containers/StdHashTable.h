// The hash table under the hash dictionaries and the record lists: pooled records reached by key
// through bucket chains and by position through an index array.
#pragma once

#include "foundation/containers/StdHashRoutines.h"
#include "foundation/containers/StdRecordMemoryManager.h"
#include "foundation/core/Exception.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <bit>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace bcv {

// What a lookup reads (Next, HashCode, Key, then Value) comes first, so that it mostly lies in one
// cache line.

/// The hash record of a dictionary: its links in the bucket chain, the key's full hash code, the key, the
/// value and its position in index order.
template<typename TKey, typename TValue> struct TStdHashRecord {
    TStdHashRecord *Next = nullptr;
    qint32 HashCode = 0;
    TKey Key {};
    TValue Value {};
    TStdHashRecord *Prev = nullptr;
    qsizetype Index = -1; ///< -1 while the record is free
};

/// The hash record of a record list: a dictionary record without a value.
template<typename TKey> struct TStdKeyRecord {
    TStdKeyRecord *Next = nullptr;
    qint32 HashCode = 0;
    TKey Key {};
    TStdKeyRecord *Prev = nullptr;
    qsizetype Index = -1; ///< -1 while the record is free
};

/// The usual hash and equality routines of a key type. A table given them calls them directly rather
/// than through its routine pointers, which lets the compiler inline them into the lookup loop.
template<typename TKey> struct TStdKeyRoutines { };
template<> struct TStdKeyRoutines<qint64> {
    static constexpr auto Hash = &HashInt64;
    static constexpr auto Equal = &EqualInt64;
};
template<> struct TStdKeyRoutines<qint32> {
    static constexpr auto Hash = &HashInteger;
    static constexpr auto Equal = &EqualInteger;
};
template<> struct TStdKeyRoutines<quint32> {
    static constexpr auto Hash = &HashCardinal;
    static constexpr auto Equal = &EqualCardinal;
};
template<> struct TStdKeyRoutines<void *> {
    static constexpr auto Hash = &HashPointer;
    static constexpr auto Equal = &EqualPointer;
};
template<> struct TStdKeyRoutines<QString> {
    static constexpr auto Hash = &HashString;
    static constexpr auto Equal = &EqualString;
};
template<> struct TStdKeyRoutines<QByteArray> {
    static constexpr auto Hash = &HashAnsiString;
    static constexpr auto Equal = &EqualAnsiString;
};

/// Storage, lookup by hash code, deletion, index order and clearing, shared by TStdGenericDictionary and
/// TStdRecordList. Every entry lives in a record from a TStdRecordMemoryManager and sits both in the chain
/// of its bucket and at its position 0 to Count() - 1 of the index array; iteration and the ...ByIndex
/// operations follow that index order, and a new entry always takes the last position. Deletion keeps
/// the order of the remaining entries when created with AKeepIndexOrder, else moves the last entry into
/// the gap. Records never move, so a record stays where it is until its entry is deleted.
///
/// Not thread-safe: the owner serialises all access. Only a shared pool locks. Not copyable.
template<typename TRecord> class TStdHashTable
{
public:
    using TKey = decltype(TRecord::Key);
    using THashRecord = TRecord;
    using PHashRecord = TRecord *;
    using THashFunc = qint32 (*)(const TKey &);
    using TEqualFunc = bool (*)(const TKey &, const TKey &);
    using TRecords = TStdRecordMemoryManager<TRecord>;

    /// ACapacity (0 counts as 1) is the growth step of the index array and the block size of an own pool.
    /// With ARecords the table uses that pool, switched to thread-safe, and does not own it; else it
    /// creates its own. Throws when a routine is missing.
    TStdHashTable(
        qsizetype ACapacity, bool AKeepIndexOrder, THashFunc AHashFunc, TEqualFunc AEqualFunc, TRecords *ARecords)
        : FKeepIndexOrder(AKeepIndexOrder),
          FCapacity(ACapacity < 1 ? 1 : ACapacity),
          FHashFunc(AHashFunc),
          FEqualFunc(AEqualFunc)
    {
        if (!AHashFunc || !AEqualFunc)
            throw Exception(QStringLiteral("A hash table needs both a hash and an equality routine"));
        if constexpr (HasKeyRoutines)
            FKeyRoutines = AHashFunc == TStdKeyRoutines<TKey>::Hash && AEqualFunc == TStdKeyRoutines<TKey>::Equal;
        if (ARecords) {
            FRecords = ARecords;
            FOwnRecords = false;
            ARecords->SetThreadSafe();
        } else {
            FOwnPool = std::make_unique<TRecords>(FCapacity);
            FRecords = FOwnPool.get();
            FOwnRecords = true;
        }
    }

    /// Gives the records back to a shared pool; an own pool goes with the table.
    virtual ~TStdHashTable()
    {
        if (!FOwnRecords)
            for (qsizetype i = FCount - 1; i >= 0; --i)
                ReleaseRecord(FIndexes[i]);
    }

    TStdHashTable(const TStdHashTable &) = delete;
    TStdHashTable &operator=(const TStdHashTable &) = delete;

    /// The number of entries.
    qsizetype Count() const { return FCount; }
    bool KeepIndexOrder() const { return FKeepIndexOrder; }
    /// The key's hash code with this table's routine, for the overloads that take one.
    qint32 HashCodeOf(const TKey &AKey) const
    {
        if constexpr (HasKeyRoutines) {
            if (FKeyRoutines)
                return TStdKeyRoutines<TKey>::Hash(AKey);
        }
        return FHashFunc(AKey);
    }

    /// Removes every entry. With delete-on-clear or a shared pool each entry is deleted one by one from
    /// the last position to the first; otherwise an own pool is dropped at once.
    void Clear()
    {
        if (FDeleteOnClear || !FOwnRecords)
            while (FCount > 0)
                DeleteHashRecord(FIndexes[FCount - 1]);
        std::vector<TRecord *>().swap(FHashes);
        std::vector<TRecord *>().swap(FIndexes);
        FCount = 0;
        FHashSize = FHashMask = FHashMaxBit = 0;
        if (FOwnRecords)
            FRecords->Clear();
    }

    /// Whether AAddress points into this table's record memory (its pool's blocks).
    bool Contains(const void *AAddress) const { return FRecords->Contains(AAddress); }

    /// The record of a present entry that starts at AAddress, or null for any other address.
    PHashRecord FindHashRecordByAddress(const void *AAddress) const
    {
        TRecord *record = FRecords->RecordAt(AAddress);
        if (record && record->Index >= 0 && record->Index < FCount && FIndexes[record->Index] == record)
            return record;
        return nullptr;
    }

    bool HasKey(const TKey &AKey) const { return FindHashRecord(AKey, FHashFunc(AKey)) != nullptr; }
    bool HasKey(const TKey &AKey, qint32 AHashCode) const { return FindHashRecord(AKey, AHashCode) != nullptr; }

    /// One line "%3d: %10d" per chain length (the length, then how many buckets have it), sorted as text,
    /// then "Total: " and the entry count. A table without buckets gives only the total.
    QStringList GetCollisionReport() const
    {
        std::map<qsizetype, qsizetype> bucketsByLength;
        qsizetype total = 0;
        for (TRecord *head : FHashes) {
            qsizetype length = 0;
            for (TRecord *p = head; p; p = p->Next)
                ++length;
            ++bucketsByLength[length];
            total += length;
        }
        QStringList report;
        for (const auto &[length, buckets] : bucketsByLength)
            report.append(
                QString::asprintf("%3lld: %10lld", static_cast<long long>(length), static_cast<long long>(buckets)));
        report.sort();
        report.append(QStringLiteral("Total: ") + QString::number(total));
        return report;
    }

protected:
    /// Deletes one entry: unlinks it, closes its gap in index order and returns its record to the pool.
    /// Object-owning dictionaries override it to free the value.
    virtual void DeleteHashRecord(TRecord *ARecord) { DeleteHashRecordBase(ARecord); }

    void DeleteHashRecordBase(TRecord *ARecord)
    {
        UnlinkHashRecord(ARecord);
        const qsizetype i = ARecord->Index;
        const qsizetype last = FCount - 1;
        if (i != last) {
            if (FKeepIndexOrder) {
                for (qsizetype j = i; j < last; ++j) {
                    FIndexes[j] = FIndexes[j + 1];
                    FIndexes[j]->Index = j;
                }
            } else {
                FIndexes[i] = FIndexes[last];
                FIndexes[i]->Index = i;
            }
        }
        FIndexes[last] = nullptr;
        --FCount;
        ReleaseRecord(ARecord);
    }

    TRecord *FindHashRecord(const TKey &AKey, qint32 AHashCode) const
    {
        if (FCount == 0)
            return nullptr;
        return FindInChain(FHashes[AHashCode & FHashMask], AKey, AHashCode);
    }

    /// The next record along the chain with the same key as ARecord, or null.
    TRecord *FindNextHashRecord(const TRecord *ARecord) const
    {
        return FindInChain(ARecord->Next, ARecord->Key, ARecord->HashCode);
    }

    /// Adds an entry at the last position with the value made from AValue (value-initialised without).
    /// With AUnique, answers null and changes nothing when the key is present.
    template<typename... TArgs>
    TRecord *AddHashRecord(const TKey &AKey, qint32 AHashCode, bool AUnique, TArgs &&...AValue)
    {
        if (AUnique && FindHashRecord(AKey, AHashCode))
            return nullptr;
        Grow();
        TRecord *record = FRecords->Allocate();
        try {
            record->Key = AKey;
            if constexpr (requires { record->Value; }) {
                using TValue = decltype(TRecord::Value);
                if constexpr (sizeof...(TArgs) == 0)
                    record->Value = TValue();
                else
                    record->Value = (std::forward<TArgs>(AValue), ...);
            }
        } catch (...) {
            ReleaseRecord(record);
            throw;
        }
        record->HashCode = AHashCode;
        record->Index = FCount;
        LinkHashRecord(record);
        FIndexes[FCount] = record;
        ++FCount;
        return record;
    }

    /// The record at AIndex; throws when AIndex is not 0 to Count() - 1.
    TRecord *RecordAt(qsizetype AIndex, const char *AOperation) const
    {
        if (AIndex < 0 || AIndex >= FCount)
            RaiseIndexError(AIndex, AOperation);
        return FIndexes[AIndex];
    }

    [[noreturn]] void RaiseIndexError(qsizetype AIndex, const char *AOperation) const
    {
        throw Exception(QStringLiteral("Index %1 is out of bounds (Count = %2) in %3")
                            .arg(AIndex)
                            .arg(FCount)
                            .arg(QLatin1String(AOperation)));
    }

    qsizetype IndexOfKey(const TKey &AKey, qint32 AHashCode, bool AThrowExceptionIfNotFound, const char *AMessage) const
    {
        if (TRecord *record = FindHashRecord(AKey, AHashCode))
            return record->Index;
        if (AThrowExceptionIfNotFound)
            throw Exception(QLatin1String(AMessage));
        return -1;
    }

    bool TryDeleteKey(const TKey &AKey, qint32 AHashCode)
    {
        TRecord *record = FindHashRecord(AKey, AHashCode);
        if (!record)
            return false;
        DeleteHashRecord(record);
        return true;
    }

    /// Moves the entry at AOldIndex to ANewIndex (-1 or any position at or beyond the last mean the last):
    /// with kept order the entries between shift by one, without it the two entries swap. True when an
    /// entry moved.
    bool MoveIndex(qsizetype AOldIndex, qsizetype ANewIndex, const char *AOperation)
    {
        const qsizetype last = FCount - 1;
        const auto position = [&](qsizetype AIndex) {
            if (AIndex < -1)
                RaiseIndexError(AIndex, AOperation);
            return (AIndex == -1 || AIndex >= last) ? last : AIndex;
        };
        const qsizetype from = position(AOldIndex);
        const qsizetype to = position(ANewIndex);
        if (from == to)
            return false;
        TRecord *moved = FIndexes[from];
        if (FKeepIndexOrder) {
            const qsizetype step = from < to ? 1 : -1;
            for (qsizetype j = from; j != to; j += step) {
                FIndexes[j] = FIndexes[j + step];
                FIndexes[j]->Index = j;
            }
            FIndexes[to] = moved;
            moved->Index = to;
        } else {
            FIndexes[from] = FIndexes[to];
            FIndexes[from]->Index = from;
            FIndexes[to] = moved;
            moved->Index = to;
        }
        return true;
    }

    /// Deletes, through the virtual slot, every entry APredicate accepts, walking from the last position
    /// to the first so that either way of closing gaps leaves no entry unvisited. True when any was deleted.
    template<typename TPredicate> bool DeleteWhere(TPredicate APredicate)
    {
        bool deleted = false;
        for (qsizetype i = FCount - 1; i >= 0; i = std::min(i - 1, FCount - 1)) {
            if (APredicate(*FIndexes[i])) {
                DeleteHashRecord(FIndexes[i]);
                deleted = true;
            }
        }
        return deleted;
    }

    /// Calls AVisit with each record from position 0 to the count at the start of the walk (fewer when
    /// the handler deletes entries, which it must not do). AVisit answers true to stop. True when stopped.
    template<typename TVisit> bool Walk(TVisit AVisit) const
    {
        const qsizetype count = FCount;
        for (qsizetype i = 0; i < count && i < FCount; ++i)
            if (AVisit(*FIndexes[i]))
                return true;
        return false;
    }

    bool FKeepIndexOrder;
    bool FDeleteOnClear = false;
    qsizetype FCount = 0;
    TRecords *FRecords = nullptr;
    bool FOwnRecords = false;
    std::vector<TRecord *> FHashes; ///< FHashSize bucket heads
    std::vector<TRecord *> FIndexes; ///< the first FCount elements are the entries in index order
    qsizetype FCapacity;
    qint32 FHashSize = 0;
    qint32 FHashMask = 0;
    qint32 FHashMaxBit = 0;
    THashFunc FHashFunc;
    TEqualFunc FEqualFunc;

private:
    static constexpr bool HasKeyRoutines = requires { TStdKeyRoutines<TKey>::Hash; };

    /// The first record from AFirst along the chain with the hash code and an equal key. The full hash
    /// code is compared before the equality routine runs.
    TRecord *FindInChain(TRecord *AFirst, const TKey &AKey, qint32 AHashCode) const
    {
        if constexpr (HasKeyRoutines) {
            if (FKeyRoutines) {
                for (TRecord *p = AFirst; p; p = p->Next)
                    if (p->HashCode == AHashCode && TStdKeyRoutines<TKey>::Equal(p->Key, AKey))
                        return p;
                return nullptr;
            }
        }
        for (TRecord *p = AFirst; p; p = p->Next)
            if (p->HashCode == AHashCode && FEqualFunc(p->Key, AKey))
                return p;
        return nullptr;
    }

    /// Before every new entry: lengthen the index array by FCapacity when it is full, and when its new
    /// length has more binary digits than FHashMaxBit, rebuild the buckets as the largest power of two
    /// not above that length (at least 16).
    void Grow()
    {
        if (static_cast<qsizetype>(FIndexes.size()) > FCount)
            return;
        const qsizetype length = FCount + FCapacity;
        FIndexes.resize(static_cast<std::size_t>(length));
        const int bits = static_cast<int>(std::bit_width(static_cast<quint64>(length)));
        if (bits <= FHashMaxBit)
            return;
        const int maxBit = std::min(std::max(bits, 5), 31);
        if (maxBit == FHashMaxBit)
            return;
        std::vector<TRecord *> hashes(std::size_t(1) << (maxBit - 1), nullptr);
        FHashes.swap(hashes);
        FHashMaxBit = maxBit;
        FHashSize = qint32(1) << (maxBit - 1);
        FHashMask = FHashSize - 1;
        for (qsizetype i = 0; i < FCount; ++i)
            LinkHashRecord(FIndexes[i]);
    }

    void LinkHashRecord(TRecord *ARecord)
    {
        TRecord *&head = FHashes[ARecord->HashCode & FHashMask];
        ARecord->Prev = nullptr;
        ARecord->Next = head;
        if (head)
            head->Prev = ARecord;
        head = ARecord;
    }

    void UnlinkHashRecord(TRecord *ARecord)
    {
        if (ARecord->Prev)
            ARecord->Prev->Next = ARecord->Next;
        else
            FHashes[ARecord->HashCode & FHashMask] = ARecord->Next;
        if (ARecord->Next)
            ARecord->Next->Prev = ARecord->Prev;
    }

    /// Drops what the record's key and value hold and gives the record back.
    void ReleaseRecord(TRecord *ARecord)
    {
        using TRecordKey = decltype(TRecord::Key);
        if constexpr (!std::is_trivially_destructible_v<TRecordKey>)
            ARecord->Key = TRecordKey();
        if constexpr (requires { ARecord->Value; }) {
            using TValue = decltype(TRecord::Value);
            if constexpr (!std::is_trivially_destructible_v<TValue>)
                ARecord->Value = TValue();
        }
        ARecord->Index = -1;
        FRecords->Deallocate(ARecord);
    }

    std::unique_ptr<TRecords> FOwnPool;
    bool FKeyRoutines = false; ///< the routines are those of TStdKeyRoutines<TKey>
};

} // namespace bcv
