// The record pool of the hash dictionaries, record lists and trees: records in blocks that never move.
#pragma once

#include "foundation/core/Exception.h"

#include <QtGlobal>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace bcv {

/// Hands out records of type T from blocks of a fixed number of records and takes them back for reuse
/// (the most recently returned record is handed out next). Records never move: an address stays valid
/// until the pool is cleared or destroyed. Blocks start with value-initialised records, and a record
/// handed out again keeps what its previous user left in it, so users overwrite what they use.
///
/// One pool may serve many dictionaries of the same record type; its owner creates it first and
/// destroys it after them. Not thread-safe until SetThreadSafe, after which every operation holds the
/// pool's own lock, so dictionaries that share it may live on different threads.
/// Allocate throws std::bad_alloc when a block cannot be allocated.
template<typename T> class TStdRecordMemoryManager
{
public:
    /// ACapacity records per block; less than 1 counts as 1.
    explicit TStdRecordMemoryManager(qsizetype ACapacity) : FMemoryBlockSize(ACapacity < 1 ? 1 : ACapacity) { }
    TStdRecordMemoryManager(const TStdRecordMemoryManager &) = delete;
    TStdRecordMemoryManager &operator=(const TStdRecordMemoryManager &) = delete;

    /// A free record; a new block is added when none is free.
    T *Allocate()
    {
        const auto lock = Lock();
        if (FFreeSlotCount == 0)
            AllocateMemoryBlock();
        T *record = FFreeSlotArray[FUsedSlotCount];
        ++FUsedSlotCount;
        --FFreeSlotCount;
        return record;
    }

    /// Takes back a record handed out by Allocate.
    void Deallocate(T *ARecord)
    {
        const auto lock = Lock();
        if (FUsedSlotCount == 0)
            throw Exception(QStringLiteral("No record is in use in TStdRecordMemoryManager<T>.Deallocate"));
        --FUsedSlotCount;
        ++FFreeSlotCount;
        FFreeSlotArray[FUsedSlotCount] = ARecord;
    }

    /// Releases every block; every record handed out becomes invalid.
    void Clear()
    {
        const auto lock = Lock();
        FMemoryBlockArray.clear();
        FFreeSlotArray.clear();
        FMemoryBlockCount = FFreeSlotCount = FUsedSlotCount = 0;
    }

    /// Whether AAddress lies within one of the blocks (not whether that record is in use).
    bool Contains(const void *AAddress) const
    {
        const auto lock = Lock();
        return FindBlock(AAddress) >= 0;
    }

    /// The record that starts at AAddress, or null when AAddress is not the start of a record of a block.
    T *RecordAt(const void *AAddress) const
    {
        const auto lock = Lock();
        const qsizetype block = FindBlock(AAddress);
        if (block < 0)
            return nullptr;
        const auto offset = reinterpret_cast<std::uintptr_t>(AAddress)
            - reinterpret_cast<std::uintptr_t>(FMemoryBlockArray[block].get());
        return offset % sizeof(T) == 0 ? &FMemoryBlockArray[block][offset / sizeof(T)] : nullptr;
    }

    /// From now on every operation holds the pool's lock. Nothing switches it off.
    void SetThreadSafe() { FIsThreadSafe.store(true, std::memory_order_release); }
    bool IsThreadSafe() const { return FIsThreadSafe.load(std::memory_order_acquire); }

    qsizetype MemoryBlockSize() const { return FMemoryBlockSize; }
    qsizetype MemoryBlockCount() const { return FMemoryBlockCount; }
    qsizetype FreeSlotCount() const { return FFreeSlotCount; }
    qsizetype UsedSlotCount() const { return FUsedSlotCount; }

private:
    std::unique_lock<std::mutex> Lock() const
    {
        return IsThreadSafe() ? std::unique_lock<std::mutex>(FLock) : std::unique_lock<std::mutex>();
    }

    void AllocateMemoryBlock()
    {
        // Everything that can fail comes before the first change.
        auto block = std::make_unique<T[]>(static_cast<std::size_t>(FMemoryBlockSize));
        FMemoryBlockArray.reserve(FMemoryBlockArray.size() + 1);
        const qsizetype first = FMemoryBlockCount * FMemoryBlockSize;
        FFreeSlotArray.resize(static_cast<std::size_t>(first + FMemoryBlockSize));
        for (qsizetype i = 0; i < FMemoryBlockSize; ++i)
            FFreeSlotArray[first + i] = &block[i];
        FMemoryBlockArray.push_back(std::move(block));
        FFreeSlotCount += FMemoryBlockSize;
        ++FMemoryBlockCount;
    }

    qsizetype FindBlock(const void *AAddress) const
    {
        const auto address = reinterpret_cast<std::uintptr_t>(AAddress);
        for (qsizetype i = 0; i < FMemoryBlockCount; ++i) {
            const auto begin = reinterpret_cast<std::uintptr_t>(FMemoryBlockArray[i].get());
            if (address >= begin && address - begin < sizeof(T) * static_cast<std::size_t>(FMemoryBlockSize))
                return i;
        }
        return -1;
    }

    std::vector<std::unique_ptr<T[]>> FMemoryBlockArray;
    // Positions FUsedSlotCount to FUsedSlotCount + FFreeSlotCount - 1 hold the free records.
    std::vector<T *> FFreeSlotArray;
    qsizetype FMemoryBlockSize;
    qsizetype FMemoryBlockCount = 0;
    qsizetype FFreeSlotCount = 0;
    qsizetype FUsedSlotCount = 0;
    mutable std::mutex FLock;
    std::atomic<bool> FIsThreadSafe {false};
};

} // namespace bcv
