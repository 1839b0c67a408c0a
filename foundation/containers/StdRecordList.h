// Record lists: hashed sets of keys with a stable index order, the keys-only form of the hash
// dictionaries (listener methods, unique names, registered classes, mailbox message UIDs).
#pragma once

#include "foundation/containers/StdHashRoutines.h"
#include "foundation/containers/StdHashTable.h"

#include <QString>
#include <QStringList>
#include <functional>

// As the dictionaries: not thread-safe (only a shared record pool locks), not copyable, keyed operations
// with and without a precomputed hash code, indexes checked (bcv::Exception outside 0 to Count() - 1).

namespace bcv {

/// Storage, lookup, index access and deletion of a list of keys (see TStdHashTable).
template<typename T> class TStdRecordList : public TStdHashTable<TStdKeyRecord<T>>
{
    using TBase = TStdHashTable<TStdKeyRecord<T>>;

public:
    using typename TBase::TEqualFunc;
    using typename TBase::THashFunc;
    using typename TBase::TRecords;

    /// ACapacity 0 counts as 1; a given pool is switched to thread-safe and not owned.
    TStdRecordList(qsizetype ACapacity, bool AKeepIndexOrder, THashFunc AHashFunc, TEqualFunc AEqualFunc,
        TRecords *ARecords = nullptr)
        : TBase(ACapacity, AKeepIndexOrder, AHashFunc, AEqualFunc, ARecords)
    { }

    T GetKeyByIndex(qsizetype AIndex) const { return this->RecordAt(AIndex, "TStdRecordList<T>.GetKeyByIndex")->Key; }
    void DeleteByIndex(qsizetype AIndex)
    {
        this->DeleteHashRecord(this->RecordAt(AIndex, "TStdRecordList<T>.DeleteByIndex"));
    }
};

/// A record list with at most one record per key.
template<typename T> class TStdUniqueRecordList : public TStdRecordList<T>
{
    using TBase = TStdRecordList<T>;

public:
    using TIterateHandler = std::function<void(const T &AKey)>;
    /// Sets AStop to end the walk.
    using TBreakableIterateHandler = std::function<void(const T &AKey, bool &AStop)>;

    using TBase::TBase;

    /// The key's position; -1 when it is absent and AThrowExceptionIfNotFound is false.
    qsizetype GetIndexByKey(const T &AKey, bool AThrowExceptionIfNotFound) const
    {
        return GetIndexByKey(AKey, this->HashCodeOf(AKey), AThrowExceptionIfNotFound);
    }
    qsizetype GetIndexByKey(const T &AKey, qint32 AHashCode, bool AThrowExceptionIfNotFound) const
    {
        return this->IndexOfKey(
            AKey, AHashCode, AThrowExceptionIfNotFound, "Key not found in TStdUniqueRecordList<TKey>.GetIndexByKey");
    }

    /// Throws when the key is absent.
    void DeleteByKey(const T &AKey) { DeleteByKey(AKey, this->HashCodeOf(AKey)); }
    void DeleteByKey(const T &AKey, qint32 AHashCode)
    {
        if (!this->TryDeleteKey(AKey, AHashCode))
            throw Exception(QStringLiteral("Key not found in TStdUniqueRecordList<TKey>.DeleteByKey"));
    }
    bool TryDeleteByKey(const T &AKey) { return this->TryDeleteKey(AKey, this->HashCodeOf(AKey)); }
    bool TryDeleteByKey(const T &AKey, qint32 AHashCode) { return this->TryDeleteKey(AKey, AHashCode); }

    /// False, changing nothing, when the key is present.
    bool TryAdd(const T &AKey) { return TryAdd(AKey, this->HashCodeOf(AKey)); }
    bool TryAdd(const T &AKey, qint32 AHashCode) { return this->AddHashRecord(AKey, AHashCode, true) != nullptr; }
    /// Throws when the key is present.
    void Add(const T &AKey) { Add(AKey, this->HashCodeOf(AKey)); }
    void Add(const T &AKey, qint32 AHashCode)
    {
        if (!TryAdd(AKey, AHashCode))
            throw Exception(QStringLiteral("Key already exists in TStdUniqueRecordList<TKey>.Add"));
    }

    /// Calls the handler with each key in index order. Handlers must not add or delete keys.
    void Iterate(const TIterateHandler &AIterateHandler) const
    {
        this->Walk([&](const auto &ARecord) {
            AIterateHandler(ARecord.Key);
            return false;
        });
    }
    /// As Iterate; true when the handler stopped the walk.
    bool Iterate(const TBreakableIterateHandler &AIterateHandler) const
    {
        return this->Walk([&](const auto &ARecord) {
            bool stop = false;
            AIterateHandler(ARecord.Key, stop);
            return stop;
        });
    }
};

/// The methods of event listeners (TMethodType has Object() and operator==), dropped all at once when
/// their object goes away.
template<typename TMethodType> class TStdUniqueMethodList : public TStdUniqueRecordList<TMethodType>
{
public:
    TStdUniqueMethodList(qsizetype ACapacity, bool AKeepIndexOrder)
        : TStdUniqueRecordList<TMethodType>(
            ACapacity, AKeepIndexOrder, HashMethod<TMethodType>, EqualMethod<TMethodType>)
    { }

    /// Deletes every method bound to AObject; true when at least one was deleted.
    bool TryDeleteByMethodObject(const void *AObject)
    {
        return this->DeleteWhere([AObject](const auto &ARecord) { return ARecord.Key.Object() == AObject; });
    }
};

/// A set of texts, compared exactly (case-sensitive).
class TStdUniqueStringList : public TStdUniqueRecordList<QString>
{
public:
    TStdUniqueStringList(qsizetype ACapacity, bool AKeepIndexOrder)
        : TStdUniqueRecordList<QString>(ACapacity, AKeepIndexOrder, HashString, EqualString)
    { }

    /// The texts in index order. An empty list gives an empty array either way (an empty QStringList is
    /// already the "nil" array).
    QStringList ToStringArray(bool AReturnNilIfEmpty = false) const
    {
        Q_UNUSED(AReturnNilIfEmpty);
        QStringList texts;
        texts.reserve(Count());
        Iterate([&](const QString &AKey) { texts.append(AKey); });
        return texts;
    }

    /// The texts in index order with ASeparator between neighbours; empty for an empty list.
    QString MergeToString(const QString &ASeparator) const { return ToStringArray().join(ASeparator); }
};

/// A set of classes (their type information).
class TStdUniqueClassList : public TStdUniqueRecordList<TClass>
{
public:
    TStdUniqueClassList(qsizetype ACapacity, bool AKeepIndexOrder)
        : TStdUniqueRecordList<TClass>(ACapacity, AKeepIndexOrder, HashClass, EqualClass)
    { }
};

} // namespace bcv
