// The system's own hash dictionaries over pooled records: keyed collections with a stable index order,
// the sets of keys built on them (id and pointer lists) and their key-type classes.
#pragma once

#include "foundation/containers/StdHashRoutines.h"
#include "foundation/containers/StdHashTable.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>

// Every dictionary here: not thread-safe (the owner serialises access; only a shared record pool locks),
// not copyable. Keyed operations come in two overloads, one computing the key's hash code and one taking
// a code the caller computed with the same routine (HashCodeOf). Indexes must lie in 0 to Count() - 1;
// an index outside throws bcv::Exception. Keys and values are copied into the records and owned there;
// values of the object-owning dictionaries are owned objects (see TStdUniqueKeyObjDictionary).
// Exceptions carry the exact texts below whatever the instance's types.

namespace bcv {

/// Storage, lookup, deletion and index access of a dictionary from TKey to TValue (see TStdHashTable).
template<typename TKey, typename TValue>
class TStdGenericDictionary : public TStdHashTable<TStdHashRecord<TKey, TValue>>
{
    using TBase = TStdHashTable<TStdHashRecord<TKey, TValue>>;

public:
    using typename TBase::PHashRecord;
    using typename TBase::TEqualFunc;
    using typename TBase::THashFunc;
    using typename TBase::TRecords;

    /// See TStdHashTable: ARecords is a shared pool (null for an own one).
    TStdGenericDictionary(qsizetype ACapacity, bool AKeepIndexOrder, THashFunc AHashFunc, TEqualFunc AEqualFunc,
        TRecords *ARecords = nullptr)
        : TBase(ACapacity, AKeepIndexOrder, AHashFunc, AEqualFunc, ARecords)
    { }

    TKey GetKeyByIndex(qsizetype AIndex) const
    {
        return this->RecordAt(AIndex, "TStdGenericDictionary<TKey, TValue>.GetKeyByIndex")->Key;
    }
    TValue GetValueByIndex(qsizetype AIndex) const
    {
        return this->RecordAt(AIndex, "TStdGenericDictionary<TKey, TValue>.GetValueByIndex")->Value;
    }
    void GetValueByIndex(qsizetype AIndex, TValue &AValue) const
    {
        AValue = this->RecordAt(AIndex, "TStdGenericDictionary<TKey, TValue>.GetValueByIndex")->Value;
    }
    void DeleteByIndex(qsizetype AIndex)
    {
        this->DeleteHashRecord(this->RecordAt(AIndex, "TStdGenericDictionary<TKey, TValue>.DeleteByIndex"));
    }
};

/// A dictionary with at most one entry per key.
template<typename TKey, typename TValue>
class TStdUniqueKeyGenericDictionary : public TStdGenericDictionary<TKey, TValue>
{
    using TBase = TStdGenericDictionary<TKey, TValue>;

public:
    using TIterateHandler = std::function<void(const TValue &AValue)>;
    /// Sets AStop to end the walk.
    using TBreakableIterateHandler = std::function<void(const TValue &AValue, bool &AStop)>;
    using TForEachHandler = std::function<void(const TKey &AKey, const TValue &AValue)>;

    using TBase::TBase;

    /// The key's position; -1 when it is absent and AThrowExceptionIfNotFound is false.
    qsizetype GetIndexByKey(const TKey &AKey, bool AThrowExceptionIfNotFound) const
    {
        return GetIndexByKey(AKey, this->HashCodeOf(AKey), AThrowExceptionIfNotFound);
    }
    qsizetype GetIndexByKey(const TKey &AKey, qint32 AHashCode, bool AThrowExceptionIfNotFound) const
    {
        return this->IndexOfKey(AKey, AHashCode, AThrowExceptionIfNotFound,
            "Key not found in TStdUniqueKeyGenericDictionary<TKey, TValue>.GetIndexByKey");
    }

    /// Throws when the key is absent.
    void DeleteByKey(const TKey &AKey) { DeleteByKey(AKey, this->HashCodeOf(AKey)); }
    void DeleteByKey(const TKey &AKey, qint32 AHashCode)
    {
        if (!this->TryDeleteKey(AKey, AHashCode))
            throw Exception(
                QStringLiteral("Key not found in TStdUniqueKeyGenericDictionary<TKey, TValue>.DeleteByKey"));
    }
    bool TryDeleteByKey(const TKey &AKey) { return this->TryDeleteKey(AKey, this->HashCodeOf(AKey)); }
    bool TryDeleteByKey(const TKey &AKey, qint32 AHashCode) { return this->TryDeleteKey(AKey, AHashCode); }

    /// False, changing nothing, when the key is present.
    bool TryAdd(const TKey &AKey, TValue AValue) { return TryAdd(AKey, this->HashCodeOf(AKey), std::move(AValue)); }
    bool TryAdd(const TKey &AKey, qint32 AHashCode, TValue AValue)
    {
        return this->AddHashRecord(AKey, AHashCode, true, std::move(AValue)) != nullptr;
    }
    /// Throws when the key is present.
    void Add(const TKey &AKey, TValue AValue) { Add(AKey, this->HashCodeOf(AKey), std::move(AValue)); }
    void Add(const TKey &AKey, qint32 AHashCode, TValue AValue)
    {
        if (!TryAdd(AKey, AHashCode, std::move(AValue)))
            throw Exception(QStringLiteral("Key already exists in TStdUniqueKeyGenericDictionary<TKey, TValue>.Add"));
    }

    /// Adds every entry of ADictionary in its index order. Throws at the first key already present,
    /// keeping the entries added before it.
    void AddFrom(const TStdUniqueKeyGenericDictionary &ADictionary)
    {
        const bool sameHash = ADictionary.FHashFunc == this->FHashFunc;
        ADictionary.Walk([&](const auto &ARecord) {
            const qint32 hashCode = sameHash ? ARecord.HashCode : this->HashCodeOf(ARecord.Key);
            if (!this->AddHashRecord(ARecord.Key, hashCode, true, ARecord.Value))
                throw Exception(
                    QStringLiteral("Key already exists in TStdUniqueKeyGenericDictionary<TKey, TValue>.AddFrom"));
            return false;
        });
    }

    /// True when a new entry was added, false when the present entry's value was replaced (it keeps its
    /// position).
    bool AddOrSetValue(const TKey &AKey, TValue AValue)
    {
        return AddOrSetValue(AKey, this->HashCodeOf(AKey), std::move(AValue));
    }
    bool AddOrSetValue(const TKey &AKey, qint32 AHashCode, TValue AValue)
    {
        if (auto *record = this->FindHashRecord(AKey, AHashCode)) {
            record->Value = std::move(AValue);
            return false;
        }
        this->AddHashRecord(AKey, AHashCode, false, std::move(AValue));
        return true;
    }

    /// Gives the entry of AOldKey the key ANewKey, with its value. False, changing nothing, when AOldKey is
    /// absent or ANewKey present. The entry is re-added: with kept order it moves to the last position,
    /// without it keeps its position.
    bool ChangeKey(const TKey &AOldKey, const TKey &ANewKey)
    {
        auto *old = this->FindHashRecord(AOldKey, this->HashCodeOf(AOldKey));
        if (!old)
            return false;
        auto *added = this->AddHashRecord(ANewKey, this->HashCodeOf(ANewKey), true);
        if (!added)
            return false;
        added->Value = std::move(old->Value);
        this->DeleteHashRecordBase(old);
        return true;
    }

    /// Moves the entry at AOldIndex to ANewIndex; -1 and any position at or beyond the last stand for the
    /// last. With kept order the entries between shift by one; without it the two entries swap. True when
    /// an entry moved. Throws for an index below -1.
    bool ChangeIndex(qsizetype AOldIndex, qsizetype ANewIndex)
    {
        return this->MoveIndex(AOldIndex, ANewIndex, "TStdUniqueKeyGenericDictionary<TKey, TValue>.ChangeIndex");
    }

    /// Calls the handler with each value in index order. Handlers must not add or delete entries.
    void Iterate(const TIterateHandler &AIterateHandler) const
    {
        this->Walk([&](const auto &ARecord) {
            AIterateHandler(ARecord.Value);
            return false;
        });
    }
    /// As Iterate; true when the handler stopped the walk.
    bool Iterate(const TBreakableIterateHandler &AIterateHandler) const
    {
        return this->Walk([&](const auto &ARecord) {
            bool stop = false;
            AIterateHandler(ARecord.Value, stop);
            return stop;
        });
    }
    void ForEach(const TForEachHandler &AForEachHandler) const
    {
        this->Walk([&](const auto &ARecord) {
            AForEachHandler(ARecord.Key, ARecord.Value);
            return false;
        });
    }

    /// Hands every value, in index order, to the handler and then clears the dictionary without deleting
    /// entries one by one, so an object-owning dictionary passes its objects to the handler instead of
    /// freeing them. Only for a dictionary with its own pool; throws otherwise and changes nothing. The
    /// handler must not throw: the objects it was given would then be owned twice.
    void TakeOver(const TIterateHandler &AIterateHandler)
    {
        if (!this->FOwnRecords)
            throw Exception(
                QStringLiteral("Cannot allow taking over records when the memory manager is not owned by dictionary"));
        Iterate(AIterateHandler);
        const bool deleteOnClear = this->FDeleteOnClear;
        this->FDeleteOnClear = false;
        this->Clear();
        this->FDeleteOnClear = deleteOnClear;
    }
};

/// A set of keys: a unique-key dictionary whose values are all 0.
template<typename TKey> class TStdUniqueKeyGenericList : public TStdUniqueKeyGenericDictionary<TKey, qint32>
{
    using TBase = TStdUniqueKeyGenericDictionary<TKey, qint32>;

public:
    using TForEachKeyHandler = std::function<void(const TKey &AKey)>;

    using TBase::TBase;

    bool TryAdd(const TKey &AKey) { return TBase::TryAdd(AKey, 0); }
    bool TryAdd(const TKey &AKey, qint32 AHashCode) { return TBase::TryAdd(AKey, AHashCode, 0); }
    /// Throws "Key already exists in TStdUniqueKeyGenericDictionary<TKey, TValue>.Add" when present.
    void Add(const TKey &AKey) { TBase::Add(AKey, 0); }
    void Add(const TKey &AKey, qint32 AHashCode) { TBase::Add(AKey, AHashCode, 0); }

    /// Calls the handler with each key in index order.
    void ForEachKey(const TForEachKeyHandler &AForEachHandler) const
    {
        this->Walk([&](const auto &ARecord) {
            AForEachHandler(ARecord.Key);
            return false;
        });
    }
};

/// A unique-key dictionary with value getters and setters.
template<typename TKey, typename TValue>
class TStdUniqueKeyValDictionary : public TStdUniqueKeyGenericDictionary<TKey, TValue>
{
    using TBase = TStdUniqueKeyGenericDictionary<TKey, TValue>;

public:
    using TBase::TBase;

    bool TryGetValueByKey(const TKey &AKey, TValue &AValue) const
    {
        return TryGetValueByKey(AKey, this->HashCodeOf(AKey), AValue);
    }
    bool TryGetValueByKey(const TKey &AKey, qint32 AHashCode, TValue &AValue) const
    {
        if (auto *record = this->FindHashRecord(AKey, AHashCode)) {
            AValue = record->Value;
            return true;
        }
        return false;
    }

    /// Throws when the key is absent.
    TValue GetValueByKey(const TKey &AKey) const { return GetValueByKey(AKey, this->HashCodeOf(AKey)); }
    TValue GetValueByKey(const TKey &AKey, qint32 AHashCode) const
    {
        if (auto *record = this->FindHashRecord(AKey, AHashCode))
            return record->Value;
        throw Exception(QStringLiteral("Key not found in TStdUniqueKeyValDictionary<TKey, TValue>.GetValueByKey"));
    }

    void SetValueByIndex(qsizetype AIndex, TValue AValue)
    {
        this->RecordAt(AIndex, "TStdUniqueKeyValDictionary<TKey, TValue>.SetValueByIndex")->Value = std::move(AValue);
    }
};

/// A dictionary that owns its value objects (values are TValue *): deleting an entry (DeleteByKey,
/// TryDeleteByKey, DeleteByIndex, Clear, destruction) deletes its object. Removing it (TryRemoveByKey,
/// RemoveByIndex), re-keying it (ChangeKey) or handing it over (TakeOver) does not. Adding passes the
/// object to the dictionary only when the entry is added: a refused TryAdd or a throwing Add leaves it
/// with the caller. Replacing a value (AddOrSetValue, SetValueByIndex) does not free the old object; the
/// caller keeps it.
template<typename TKey, typename TValue>
class TStdUniqueKeyObjDictionary : public TStdUniqueKeyValDictionary<TKey, TValue *>
{
    using TBase = TStdUniqueKeyValDictionary<TKey, TValue *>;

public:
    using typename TBase::TEqualFunc;
    using typename TBase::THashFunc;
    using typename TBase::TRecords;

    TStdUniqueKeyObjDictionary(qsizetype ACapacity, bool AKeepIndexOrder, THashFunc AHashFunc, TEqualFunc AEqualFunc,
        TRecords *ARecords = nullptr)
        : TBase(ACapacity, AKeepIndexOrder, AHashFunc, AEqualFunc, ARecords)
    {
        this->FDeleteOnClear = true;
    }

    ~TStdUniqueKeyObjDictionary() override { this->Clear(); }

    /// Takes the entry out without freeing its object, which AObject then owns. False when absent.
    bool TryRemoveByKey(const TKey &AKey, std::unique_ptr<TValue> &AObject)
    {
        return TryRemoveByKey(AKey, this->HashCodeOf(AKey), AObject);
    }
    bool TryRemoveByKey(const TKey &AKey, qint32 AHashCode, std::unique_ptr<TValue> &AObject)
    {
        auto *record = this->FindHashRecord(AKey, AHashCode);
        if (!record)
            return false;
        AObject.reset(record->Value);
        record->Value = nullptr;
        this->DeleteHashRecordBase(record);
        return true;
    }

    /// Takes the entry out without freeing its object; the caller owns it.
    std::unique_ptr<TValue> RemoveByIndex(qsizetype AIndex)
    {
        auto *record = this->RecordAt(AIndex, "TStdUniqueKeyObjDictionary<TKey, TValue>.RemoveByIndex");
        std::unique_ptr<TValue> object(record->Value);
        record->Value = nullptr;
        this->DeleteHashRecordBase(record);
        return object;
    }

protected:
    /// The entry is gone before its object's destructor runs, so a destructor that looks into the
    /// dictionary finds a consistent one.
    void DeleteHashRecord(typename TBase::PHashRecord ARecord) override
    {
        std::unique_ptr<TValue> object(ARecord->Value);
        ARecord->Value = nullptr;
        this->DeleteHashRecordBase(ARecord);
    }
};

/// A unique-key dictionary whose values are used in place through pointers. A pointer stays valid until
/// its entry is deleted (or re-keyed), the dictionary cleared or its pool cleared.
template<typename TKey, typename TValue>
class TStdUniqueKeyRefDictionary : public TStdUniqueKeyGenericDictionary<TKey, TValue>
{
    using TBase = TStdUniqueKeyGenericDictionary<TKey, TValue>;

public:
    using PValue = TValue *;
    using TIterateRefHandler = std::function<void(TValue *AValue)>;
    using TForEachRefHandler = std::function<void(const TKey &AKey, TValue *AValue)>;

    using TBase::TBase;

    /// Null when absent.
    TValue *GetValueByKeyOrNIL(const TKey &AKey) { return GetValueByKeyOrNIL(AKey, this->HashCodeOf(AKey)); }
    TValue *GetValueByKeyOrNIL(const TKey &AKey, qint32 AHashCode)
    {
        auto *record = this->FindHashRecord(AKey, AHashCode);
        return record ? &record->Value : nullptr;
    }
    const TValue *GetValueByKeyOrNIL(const TKey &AKey) const
    {
        return const_cast<TStdUniqueKeyRefDictionary *>(this)->GetValueByKeyOrNIL(AKey);
    }

    TValue *GetValueByIndex(qsizetype AIndex)
    {
        return &this->RecordAt(AIndex, "TStdUniqueKeyRefDictionary<TKey, TValue, PValue>.GetValueByIndex")->Value;
    }

    /// Adds an entry for an absent key and answers its value (value-initialised) for the caller to fill;
    /// null, changing nothing, when the key is present.
    TValue *TryAppend(const TKey &AKey) { return TryAppend(AKey, this->HashCodeOf(AKey)); }
    TValue *TryAppend(const TKey &AKey, qint32 AHashCode)
    {
        auto *record = this->AddHashRecord(AKey, AHashCode, true);
        return record ? &record->Value : nullptr;
    }

    void IterateRef(const TIterateRefHandler &AIterateRefHandler)
    {
        this->Walk([&](auto &ARecord) {
            AIterateRefHandler(&ARecord.Value);
            return false;
        });
    }
    void ForEachRef(const TForEachRefHandler &AForEachRefHandler)
    {
        this->Walk([&](auto &ARecord) {
            AForEachRefHandler(ARecord.Key, &ARecord.Value);
            return false;
        });
    }
};

/// A dictionary with any number of entries per key. Values are compared with operator== (numbers by
/// value, pointers by address). Entries of one key are visited most recently linked first.
template<typename TKey, typename TValue>
class TStdNonUniqueKeyGenericDictionary : public TStdGenericDictionary<TKey, TValue>
{
    using TBase = TStdGenericDictionary<TKey, TValue>;

public:
    using typename TBase::PHashRecord;

    using TBase::TBase;

    /// Always adds a new entry.
    void Add(const TKey &AKey, TValue AValue) { Add(AKey, this->HashCodeOf(AKey), std::move(AValue)); }
    void Add(const TKey &AKey, qint32 AHashCode, TValue AValue)
    {
        this->AddHashRecord(AKey, AHashCode, false, std::move(AValue));
    }

    /// Deletes every entry of the key; answers how many.
    int DeleteByKey(const TKey &AKey) { return DeleteByKey(AKey, this->HashCodeOf(AKey)); }
    int DeleteByKey(const TKey &AKey, qint32 AHashCode)
    {
        return DeleteMatching(AKey, AHashCode, [](const TValue &) { return true; });
    }
    /// Deletes every entry of the key holding AValue; answers how many.
    int DeleteByKeyAndValue(const TKey &AKey, const TValue &AValue)
    {
        return DeleteMatching(AKey, this->HashCodeOf(AKey), [&](const TValue &AStored) { return AStored == AValue; });
    }

    bool HasKeyAndValue(const TKey &AKey, const TValue &AValue) const
    {
        for (auto *p = this->FindHashRecord(AKey, this->HashCodeOf(AKey)); p; p = this->FindNextHashRecord(p))
            if (p->Value == AValue)
                return true;
        return false;
    }

    int GetKeyCount(const TKey &AKey) const { return GetKeyCount(AKey, this->HashCodeOf(AKey)); }
    int GetKeyCount(const TKey &AKey, qint32 AHashCode) const
    {
        int count = 0;
        for (auto *p = this->FindHashRecord(AKey, AHashCode); p; p = this->FindNextHashRecord(p))
            ++count;
        return count;
    }

    /// A cursor over the entries of one key: with AHashRecord null it moves to the key's first entry, with
    /// the record it answered before to the next one. True while there is an entry; false, with
    /// AHashRecord null, at the end. Deleting entries of the key ends the walk's validity.
    bool Iterate(const TKey &AKey, PHashRecord &AHashRecord) const
    {
        AHashRecord
            = AHashRecord ? this->FindNextHashRecord(AHashRecord) : this->FindHashRecord(AKey, this->HashCodeOf(AKey));
        return AHashRecord != nullptr;
    }

private:
    template<typename TPredicate> int DeleteMatching(const TKey &AKey, qint32 AHashCode, TPredicate APredicate)
    {
        int deleted = 0;
        auto *p = this->FindHashRecord(AKey, AHashCode);
        while (p) {
            auto *next = this->FindNextHashRecord(p);
            if (APredicate(p->Value)) {
                this->DeleteHashRecord(p);
                ++deleted;
            }
            p = next;
        }
        return deleted;
    }
};

/// Tells keys added once from keys added more than once. A given pool is shared by both key lists.
template<typename TKey> class TStdDuplicateKeyDictionary
{
public:
    using TKeyList = TStdUniqueKeyGenericList<TKey>;
    using THashFunc = typename TKeyList::THashFunc;
    using TEqualFunc = typename TKeyList::TEqualFunc;
    using TRecords = typename TKeyList::TRecords;

    TStdDuplicateKeyDictionary(qsizetype ACapacity, bool AKeepIndexOrder, THashFunc AHashFunc, TEqualFunc AEqualFunc,
        TRecords *ARecords = nullptr)
        : FUniqueKeys(ACapacity, AKeepIndexOrder, AHashFunc, AEqualFunc, ARecords),
          FDuplicateKeys(ACapacity, AKeepIndexOrder, AHashFunc, AEqualFunc, ARecords)
    { }
    virtual ~TStdDuplicateKeyDictionary() = default;
    TStdDuplicateKeyDictionary(const TStdDuplicateKeyDictionary &) = delete;
    TStdDuplicateKeyDictionary &operator=(const TStdDuplicateKeyDictionary &) = delete;

    /// True when the key is new. A key added a second time moves to the duplicate keys (false), and stays
    /// there (false).
    bool AddUniqueKey(const TKey &AKey)
    {
        if (FDuplicateKeys.HasKey(AKey))
            return false;
        if (FUniqueKeys.TryAdd(AKey))
            return true;
        FUniqueKeys.DeleteByKey(AKey);
        FDuplicateKeys.Add(AKey);
        return false;
    }
    /// Deletes a unique key; false for a duplicate key (never deleted) or an absent one.
    bool DeleteUniqueKey(const TKey &AKey)
    {
        if (FDuplicateKeys.HasKey(AKey))
            return false;
        return FUniqueKeys.TryDeleteByKey(AKey);
    }
    bool IsDuplicateKey(const TKey &AKey) const { return FDuplicateKeys.HasKey(AKey); }
    bool HasDuplicateKeys() const { return FDuplicateKeys.Count() > 0; }
    void Clear()
    {
        FUniqueKeys.Clear();
        FDuplicateKeys.Clear();
    }

    const TKeyList &UniqueKeys() const { return FUniqueKeys; }
    const TKeyList &DuplicateKeys() const { return FDuplicateKeys; }

private:
    TKeyList FUniqueKeys;
    TKeyList FDuplicateKeys;
};

// Key-type classes: each fixes the key and its hash and equality routines. Those taking ARecords may
// share a pool (null for an own one).

template<typename TValue> class TStdUniqueIdKeyValDictionary : public TStdUniqueKeyValDictionary<qint64, TValue>
{
public:
    TStdUniqueIdKeyValDictionary(
        qsizetype ACapacity, bool AKeepIndexOrder, typename TStdUniqueIdKeyValDictionary::TRecords *ARecords = nullptr)
        : TStdUniqueKeyValDictionary<qint64, TValue>(ACapacity, AKeepIndexOrder, HashInt64, EqualInt64, ARecords)
    { }
};

template<typename TValue> class TStdUniqueIdKeyObjDictionary : public TStdUniqueKeyObjDictionary<qint64, TValue>
{
public:
    TStdUniqueIdKeyObjDictionary(qsizetype ACapacity, bool AKeepIndexOrder)
        : TStdUniqueKeyObjDictionary<qint64, TValue>(ACapacity, AKeepIndexOrder, HashInt64, EqualInt64)
    { }
};

template<typename TValue> class TStdUniqueIdKeyRefDictionary : public TStdUniqueKeyRefDictionary<qint64, TValue>
{
public:
    TStdUniqueIdKeyRefDictionary(qsizetype ACapacity, bool AKeepIndexOrder)
        : TStdUniqueKeyRefDictionary<qint64, TValue>(ACapacity, AKeepIndexOrder, HashInt64, EqualInt64)
    { }
};

template<typename TValue>
class TStdNonUniqueIdKeyValDictionary : public TStdNonUniqueKeyGenericDictionary<qint64, TValue>
{
public:
    TStdNonUniqueIdKeyValDictionary(qsizetype ACapacity, bool AKeepIndexOrder,
        typename TStdNonUniqueIdKeyValDictionary::TRecords *ARecords = nullptr)
        : TStdNonUniqueKeyGenericDictionary<qint64, TValue>(ACapacity, AKeepIndexOrder, HashInt64, EqualInt64, ARecords)
    { }
};

template<typename TValue> class TStdUniquePointerKeyValDictionary : public TStdUniqueKeyValDictionary<void *, TValue>
{
public:
    TStdUniquePointerKeyValDictionary(qsizetype ACapacity, bool AKeepIndexOrder)
        : TStdUniqueKeyValDictionary<void *, TValue>(ACapacity, AKeepIndexOrder, HashPointer, EqualPointer)
    { }
};

template<typename TValue> class TStdUniquePointerKeyObjDictionary : public TStdUniqueKeyObjDictionary<void *, TValue>
{
public:
    TStdUniquePointerKeyObjDictionary(qsizetype ACapacity, bool AKeepIndexOrder)
        : TStdUniqueKeyObjDictionary<void *, TValue>(ACapacity, AKeepIndexOrder, HashPointer, EqualPointer)
    { }
};

template<typename TValue> class TStdUniquePointerKeyRefDictionary : public TStdUniqueKeyRefDictionary<void *, TValue>
{
public:
    TStdUniquePointerKeyRefDictionary(qsizetype ACapacity, bool AKeepIndexOrder)
        : TStdUniqueKeyRefDictionary<void *, TValue>(ACapacity, AKeepIndexOrder, HashPointer, EqualPointer)
    { }
};

template<typename TValue>
class TStdNonUniquePointerKeyDictionary : public TStdNonUniqueKeyGenericDictionary<void *, TValue>
{
public:
    TStdNonUniquePointerKeyDictionary(qsizetype ACapacity, bool AKeepIndexOrder,
        typename TStdNonUniquePointerKeyDictionary::TRecords *ARecords = nullptr)
        : TStdNonUniqueKeyGenericDictionary<void *, TValue>(
            ACapacity, AKeepIndexOrder, HashPointer, EqualPointer, ARecords)
    { }
};

/// Keyed by object identity (the address of a TKeyObject).
template<typename TKeyObject, typename TValue>
class TStdUniqueObjKeyValDictionary : public TStdUniqueKeyValDictionary<TKeyObject *, TValue>
{
public:
    TStdUniqueObjKeyValDictionary(qsizetype ACapacity, bool AKeepIndexOrder)
        : TStdUniqueKeyValDictionary<TKeyObject *, TValue>(
            ACapacity, AKeepIndexOrder, HashObject<TKeyObject>, EqualObject<TKeyObject>)
    { }
};

/// Keyed by object identity (the address of a TKeyObject); owns its value objects.
template<typename TKeyObject, typename TValue>
class TStdUniqueObjKeyObjDictionary : public TStdUniqueKeyObjDictionary<TKeyObject *, TValue>
{
public:
    TStdUniqueObjKeyObjDictionary(qsizetype ACapacity, bool AKeepIndexOrder)
        : TStdUniqueKeyObjDictionary<TKeyObject *, TValue>(
            ACapacity, AKeepIndexOrder, HashObject<TKeyObject>, EqualObject<TKeyObject>)
    { }
};

template<typename TValue> class TStdUniqueStringKeyValDictionary : public TStdUniqueKeyValDictionary<QString, TValue>
{
public:
    TStdUniqueStringKeyValDictionary(qsizetype ACapacity, bool AKeepIndexOrder,
        typename TStdUniqueStringKeyValDictionary::TRecords *ARecords = nullptr)
        : TStdUniqueKeyValDictionary<QString, TValue>(ACapacity, AKeepIndexOrder, HashString, EqualString, ARecords)
    { }
};

template<typename TValue> class TStdUniqueStringKeyObjDictionary : public TStdUniqueKeyObjDictionary<QString, TValue>
{
public:
    TStdUniqueStringKeyObjDictionary(qsizetype ACapacity, bool AKeepIndexOrder,
        typename TStdUniqueStringKeyObjDictionary::TRecords *ARecords = nullptr)
        : TStdUniqueKeyObjDictionary<QString, TValue>(ACapacity, AKeepIndexOrder, HashString, EqualString, ARecords)
    { }
};

template<typename TValue> class TStdUniqueStringKeyRefDictionary : public TStdUniqueKeyRefDictionary<QString, TValue>
{
public:
    TStdUniqueStringKeyRefDictionary(qsizetype ACapacity, bool AKeepIndexOrder,
        typename TStdUniqueStringKeyRefDictionary::TRecords *ARecords = nullptr)
        : TStdUniqueKeyRefDictionary<QString, TValue>(ACapacity, AKeepIndexOrder, HashString, EqualString, ARecords)
    { }
};

template<typename TValue>
class TStdNonUniqueStringKeyDictionary : public TStdNonUniqueKeyGenericDictionary<QString, TValue>
{
public:
    TStdNonUniqueStringKeyDictionary(qsizetype ACapacity, bool AKeepIndexOrder,
        typename TStdNonUniqueStringKeyDictionary::TRecords *ARecords = nullptr)
        : TStdNonUniqueKeyGenericDictionary<QString, TValue>(
            ACapacity, AKeepIndexOrder, HashString, EqualString, ARecords)
    { }
};

template<typename TValue>
class TStdUniqueAnsiStringKeyObjDictionary : public TStdUniqueKeyObjDictionary<QByteArray, TValue>
{
public:
    TStdUniqueAnsiStringKeyObjDictionary(qsizetype ACapacity, bool AKeepIndexOrder,
        typename TStdUniqueAnsiStringKeyObjDictionary::TRecords *ARecords = nullptr)
        : TStdUniqueKeyObjDictionary<QByteArray, TValue>(
            ACapacity, AKeepIndexOrder, HashAnsiString, EqualAnsiString, ARecords)
    { }
};

template<typename TValue> class TStdUniqueGuidKeyValDictionary : public TStdUniqueKeyValDictionary<QUuid, TValue>
{
public:
    TStdUniqueGuidKeyValDictionary(qsizetype ACapacity, bool AKeepIndexOrder)
        : TStdUniqueKeyValDictionary<QUuid, TValue>(ACapacity, AKeepIndexOrder, HashGuid, EqualGuid)
    { }
};

/// Keyed by bound methods (TMethodType has Object() and operator==); owns its value objects.
template<typename TMethodType, typename TValue>
class TStdUniqueMethodKeyObjDictionary : public TStdUniqueKeyObjDictionary<TMethodType, TValue>
{
public:
    TStdUniqueMethodKeyObjDictionary(qsizetype ACapacity, bool AKeepIndexOrder)
        : TStdUniqueKeyObjDictionary<TMethodType, TValue>(
            ACapacity, AKeepIndexOrder, HashMethod<TMethodType>, EqualMethod<TMethodType>)
    { }

    /// Deletes (and frees the objects of) every entry whose method is bound to AObject; true when any.
    bool TryDeleteByMethodObject(const void *AObject)
    {
        return this->DeleteWhere([AObject](const auto &ARecord) { return ARecord.Key.Object() == AObject; });
    }
};

/// Keyed by bound methods (TMethodType has Object() and operator==), values in place.
template<typename TMethodType, typename TValue>
class TStdUniqueMethodKeyRefDictionary : public TStdUniqueKeyRefDictionary<TMethodType, TValue>
{
public:
    TStdUniqueMethodKeyRefDictionary(qsizetype ACapacity, bool AKeepIndexOrder)
        : TStdUniqueKeyRefDictionary<TMethodType, TValue>(
            ACapacity, AKeepIndexOrder, HashMethod<TMethodType>, EqualMethod<TMethodType>)
    { }

    /// Deletes every entry whose method is bound to AObject; true when any.
    bool TryDeleteByMethodObject(const void *AObject)
    {
        return this->DeleteWhere([AObject](const auto &ARecord) { return ARecord.Key.Object() == AObject; });
    }
};

template<typename TValue> class TStdUniqueClassKeyObjDictionary : public TStdUniqueKeyObjDictionary<TClass, TValue>
{
public:
    TStdUniqueClassKeyObjDictionary(qsizetype ACapacity, bool AKeepIndexOrder)
        : TStdUniqueKeyObjDictionary<TClass, TValue>(ACapacity, AKeepIndexOrder, HashClass, EqualClass)
    { }
};

class TStdDuplicateStringDictionary : public TStdDuplicateKeyDictionary<QString>
{
public:
    TStdDuplicateStringDictionary(qsizetype ACapacity, bool AKeepIndexOrder, TRecords *ARecords = nullptr)
        : TStdDuplicateKeyDictionary<QString>(ACapacity, AKeepIndexOrder, HashString, EqualString, ARecords)
    { }
};

/// The set of 64-bit row ids passed between subsystems: ids in index order, their comma lists for SQL
/// IN conditions, copies and batches. Creates its own pool.
class TStdUniqueIdList : public TStdUniqueKeyGenericList<qint64>
{
public:
    /// Receives one batch, which it must not keep (the list is reused for the next batch).
    using TBatchHandler = std::function<void(const TStdUniqueIdList &ABatch)>;

    TStdUniqueIdList(qsizetype ACapacity, bool AKeepIndexOrder)
        : TStdUniqueKeyGenericList<qint64>(ACapacity, AKeepIndexOrder, HashInt64, EqualInt64)
    { }

    /// The ids in index order in decimal, ASeparator between them; an id 0 is followed by a further
    /// element "Null", so that an IN condition also matches Null columns: 5, 0, 7 give "5,0,Null,7".
    QString GetListOfIDs(const QString &ASeparator) const;

    /// Hands the ids in index order to the handler in batches of ABatchCount; ids that would form a last
    /// batch smaller than half of ABatchCount join the batch before. An empty list calls it never. Throws
    /// when ABatchCount is below 1.
    void Batch(qsizetype ABatchCount, const TBatchHandler &ABatchHandler) const;

    /// A new list with the same ids in the same order and the same kept-order setting; the caller owns it.
    std::unique_ptr<TStdUniqueIdList> GetCopy() const;
};

/// A set of pointers in index order. Creates its own pool.
class TStdUniquePointerList : public TStdUniqueKeyGenericList<void *>
{
public:
    TStdUniquePointerList(qsizetype ACapacity, bool AKeepIndexOrder)
        : TStdUniqueKeyGenericList<void *>(ACapacity, AKeepIndexOrder, HashPointer, EqualPointer)
    { }
};

} // namespace bcv
