// In-memory tables of rows of one database table: rows by identity under one re-entrant lock, optional
// secondary indexes on single fields, filtered iteration that tells deleted rows from live ones, the
// identity table that hands out local identities, and their binary stream forms.
#pragma once

#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/threads/SynchronizableCriticalSection.h"
#include "sql/rows/ClassSQL_Record.h"

#include <QList>
#include <functional>
#include <memory>
#include <vector>

namespace bcv {

class TSQL_Table;
class TSQL_TableIndexes;

/// Makes a new, empty row of the table's row class with all its fields declared; the caller owns it.
using TSQL_RecordCreator = std::function<std::unique_ptr<TSQL_Record>()>;

/// The rows of a table keyed by identity, in the order they were added until one is removed (the last
/// row then moves into the gap). Deleting an entry frees its row only when the row is owned by this
/// dictionary's table; other rows are only dropped. Guarded by the table's lock.
class TSQL_TableRecords
{
public:
    explicit TSQL_TableRecords(TSQL_Table *ASQL_Table);
    ~TSQL_TableRecords();
    TSQL_TableRecords(const TSQL_TableRecords &) = delete;
    TSQL_TableRecords &operator=(const TSQL_TableRecords &) = delete;

    qsizetype Count() const { return qsizetype(FEntries.size()); }
    /// Raises "Key already exists in TStdUniqueKeyGenericDictionary<TKey, TValue>.Add" when present.
    void Add(qint64 AKey, TSQL_Record *ARecord);
    bool HasKey(qint64 AKey) const { return Find(AKey) >= 0; }
    /// The row under the key, nullptr when absent.
    TSQL_Record *Get(qint64 AKey) const
    {
        const qsizetype position = Find(AKey);
        return position < 0 ? nullptr : FEntries[size_t(position)].Record;
    }
    bool TryGetValueByKey(qint64 AKey, TSQL_Record *&ARecord) const
    {
        const qsizetype position = Find(AKey);
        if (position < 0)
            return false;
        ARecord = FEntries[size_t(position)].Record;
        return true;
    }
    /// The row at a position; raises the dictionary's index message outside 0 to Count() - 1.
    TSQL_Record *GetValueByIndex(qsizetype AIndex) const;
    /// Takes the entry out without freeing its row, which AObject then holds.
    bool TryRemoveByKey(qint64 AKey, std::unique_ptr<TSQL_Record> &AObject);
    /// Takes the entry out and frees its row when the table owns it.
    bool TryDeleteByKey(qint64 AKey);
    void DeleteByIndex(qsizetype AIndex);
    /// Deletes every entry from the last to the first.
    void Clear();
    /// Room for ACount entries in all, so that adding that many moves nothing.
    void Reserve(qsizetype ACount) { FEntries.reserve(size_t(ACount)); }
    /// Gives back the room the entries grew into beyond their count: after a bulk fill of unknown size.
    void ShrinkToFit() { FEntries.shrink_to_fit(); }

private:
    struct TEntry {
        qint64 Key;
        TSQL_Record *Record;
    };
    // A slot holds its entry's position in the bits of FMask and, above them, the same bits of the key's
    // hash as a tag, so a probe reads only entries whose tag matches: a miss almost never reads an
    // entry, and a hit seldom another than its own. Positions stay below FMask (see kMaxLoadEighths),
    // so no used slot equals kFree.
    static constexpr quint32 kFree = 0xFFFFFFFFu;
    static constexpr size_t kMaxLoadEighths = 7;

    static quint32 SlotHash(qint64 AKey) { return quint32((quint64(AKey) * 0x9E3779B97F4A7C15ULL) >> 32); }
    /// The position of the key's entry, -1 when absent.
    qsizetype Find(qint64 AKey) const
    {
        if (FSlots.empty())
            return -1;
        const quint32 hash = SlotHash(AKey);
        const quint32 tag = hash & ~FMask;
        for (quint32 slot = hash & FMask;; slot = (slot + 1) & FMask) {
            const quint32 value = FSlots[slot];
            if (value == kFree)
                return -1;
            if ((value & ~FMask) == tag && FEntries[value & FMask].Key == AKey)
                return qsizetype(value & FMask);
        }
    }
    /// The slot holding the entry at APosition.
    quint32 SlotOf(qsizetype APosition) const;
    /// Takes the entry at APosition out of the slots and the rows; the last entry moves into the gap.
    TSQL_Record *Take(qsizetype APosition);
    void Rehash(size_t ASlotCount);

    TSQL_Table *FSQL_Table;
    std::vector<TEntry> FEntries; // in row order
    std::vector<quint32> FSlots; // open addressing with linear probing: tag and position, or kFree
    quint32 FMask = 0;
};

/// An in-memory table. Every operation that reads or changes the rows or indexes holds the table's
/// re-entrant lock (loops and Load throughout), so one table may be shared by the main thread and
/// workers; handlers of ForEach, Iterate and DeleteRecords run inside it and must not wait for another
/// thread that needs the table. The rows themselves have no lock: a row handed out is used by the
/// caller outside the lock.
///
/// Ownership: a row added with ownership (and every row the table makes itself) is freed by the table
/// when it is deleted, cleared or the table goes; a row added without ownership stays its creator's.
/// Failures raise bcv::Exception (EDbError from the database); the lock is released on every path.
/// Not copyable: GetCopy.
class TSQL_Table
{
public:
    enum TRecordFilter : int { fAll = 0, fNonDeleted = 1, fDeleted = 2 };
    using TForEachHandler = std::function<void(TSQL_Record *ARecord)>;
    /// AStop starts false; set it to end the walk after this row.
    using TIterateHandler = std::function<void(TSQL_Record *ARecord, bool &AStop)>;
    using TFilterHandler = std::function<bool(TSQL_Record *ARecord)>;

    /// ASQL_Core is borrowed and may be null for tables that never reach the database. Without a
    /// foreign key name or with a value of 0, Load reads the whole table.
    TSQL_Table(TSQL_Core *ASQL_Core, TSQL_RecordCreator ASQL_RecordCreator, const QString &ATableName,
        const QString &AIdentityName, const QString &ADeletedFieldName, const QString &AForeignKeyName,
        qint64 AForeignKeyValue);
    virtual ~TSQL_Table();
    TSQL_Table(const TSQL_Table &) = delete;
    TSQL_Table &operator=(const TSQL_Table &) = delete;

    TSQL_Core *SQL_Core() const { return FSQL_Core; }
    const TSQL_RecordCreator &SQL_RecordCreator() const { return FSQL_RecordCreator; }
    const QString &TableName() const { return FTableName; }
    const QString &IdentityName() const { return FIdentityName; }
    const QString &DeletedFieldName() const { return FDeletedFieldName; }
    void SetDeletedFieldName(const QString &ADeletedFieldName);
    const QString &ForeignKeyName() const { return FForeignKeyName; }
    qint64 ForeignKeyValue() const { return FForeignKeyValue; }
    /// The secondary indexes: create them before the table is filled, they know only rows added later.
    TSQL_TableIndexes &TableIndexes() { return *FTableIndexes; }

    /// Every row dropped (owned ones freed) and every index cleared.
    void Clear();
    /// A new plain table of the same settings without indexes; with ACopyRecords copies of every row.
    /// The caller owns it.
    virtual std::unique_ptr<TSQL_Table> GetCopy(bool ACopyRecords);
    /// Adds the row under its identity (Null counts as 0) and enters it into the indexes; answers the
    /// identity. A row already owned by a table raises "Database record already belongs to another list
    /// in TSQL_Table.Add" and is left alone; an identity already present raises "Key already exists in
    /// TStdUniqueKeyGenericDictionary<TKey, TValue>.Add". When a unique index already holds the row's
    /// key, the row with the larger identity wins and the other is dropped (freed when owned); when the
    /// new row loses, the answer is the winner's identity. With ATakeOwnership the table owns the row
    /// from the call on: it is freed when it loses and when the add fails for any other reason, so the
    /// caller must not use the pointer after a failure.
    virtual qint64 AddRecord(TSQL_Record *ADatabaseRecord, bool ATakeOwnership);
    /// Makes a row with the creator, gives it the identity AEntityID, reads it with ExecSelect on the
    /// query and adds it owned under AEntityID (and into the indexes); answers AEntityID. On failure the
    /// row is freed and the failure passes on.
    qint64 AddRecord_(TSQL_Query &AQuery, qint64 AEntityID);
    /// With an identity other than 0 copies the given row into the table's row of that identity
    /// ("Record not found in the SQL Table with RecordID=N"; indexes untouched) and answers it; with 0
    /// adds an owned copy through AddRecord and answers the copy's identity.
    virtual qint64 UpdateRecord(const TSQL_Record &ADatabaseRecord);

    int GetCount() const;
    /// The row at a position 0 to GetCount() - 1; walk with Lock held.
    TSQL_Record *GetItem(int AIndex) const;
    void Lock() const { FLock.Acquire(); }
    void Unlock() const { FLock.Release(); }

    /// Replaces the content by the table's rows ("SELECT * FROM [T]", with the foreign key "WHERE
    /// ([FK]=value)"), each made by the creator and read by field name. Without a creator raises
    /// "Cannot load table T: it has no record creator". A failure passes on; rows read before it stay.
    void Load(TSQL_Query &AQuery);
    /// Adds one new owned row per result row of the statement (on a query of its own).
    void AddRecordsFromSqlQuery(const TSQL_Parameters &ASqlQueryParameters);
    /// Adds copies of the other table's rows in its order (this table's lock first, then the other's).
    void AddRecordsFromSqlTable(TSQL_Table &ASQL_Table);
    /// The same for the identities of the list, in its order; identities the other table lacks are
    /// skipped.
    void AddRecordsFromSqlTable(const TStdUniqueIdList &ARecordIDs, TSQL_Table &ASQL_Table);

    /// The row or nullptr; the row stays the table's.
    TSQL_Record *FindRecordByEntityID(qint64 AEntityID) const
    {
        // Inline, as the most frequent look-up; Get throws nothing, so no guard is needed.
        Lock();
        TSQL_Record *record = FRecords.Get(AEntityID);
        Unlock();
        return record;
    }
    bool HasRecordByEntityID(qint64 AEntityID) const;
    /// Removes the row from the indexes and the rows, freed when owned; nothing when absent.
    void DeleteRecordByEntityID(qint64 AEntityID);
    /// Detaches the row (its owner becomes nullptr) from the indexes and rows without freeing it: the
    /// caller owns the answer, nullptr when absent.
    TSQL_Record *RemoveRecordByEntityID(qint64 AEntityID);

    // Searches over the live rows (identity not 0, not deleted), in row order.

    /// Identities of rows whose field at AFieldIndex, as text, equals the text ignoring case.
    QList<qint64> FindRecordsWithTextFieldValue(int AFieldIndex, const QString &AFieldValue) const;
    int CountRecordsWithTextFieldValue(int AFieldIndex, const QString &AFieldValue) const;
    /// Identities of rows whose field as a 64-bit integer (Null is 0) equals the value.
    QList<qint64> FindRecordsWithIdFieldValue(int AFieldIndex, qint64 AFieldValue) const;
    QList<qint64> FindRecordsWithIdFieldValue(const QString &AFieldName, qint64 AFieldValue) const;
    TSQL_Record *FindFirstRecordWithIdFieldValue(const QString &AFieldName, qint64 AFieldValue) const;
    QList<qint64> GetAllRecordsIds() const;
    /// Rows that are not deleted; without a deleted-field name simply the number of rows.
    int GetNonDeletedCount() const;
    void ResetModified();

    /// Calls the handler for every row that passes the filter, in row order. A filter outside 0 to 2
    /// raises "Invalid record filter value: N" at the first row.
    void ForEach(TRecordFilter ARecordFilter, const TForEachHandler &AForEachHandler);
    /// As ForEach; true when the handler stopped the walk.
    bool Iterate(TRecordFilter ARecordFilter, const TIterateHandler &AIterateHandler);
    /// From the last row to the first: each row that passes the filter and that the handler accepts is
    /// marked deleted (AMarkAsDeleted; rows without a flag are left) or removed (freed when owned).
    void DeleteRecords(TRecordFilter ARecordFilter, bool AMarkAsDeleted, const TFilterHandler &AFilterHandler);

    /// ExecInsert of every row in order, under the lock; rows stay under their old keys.
    void ExecInsert(TSQL_Query &AQuery, bool ASelectIdentity);

    /// Table stream version 1: label 0xFAFBFC03, table name, identity name, an empty reserved text,
    /// deleted field name, foreign key name and value, row count, then per row its field count and the
    /// row stream.
    virtual void SaveToStream(QIODevice &AStream);
    /// Replaces rows and settings by the stream's (indexes are emptied and not filled). Rows come back
    /// of the creator's class with the stream's values in the fields of the same names, or as plain rows
    /// without a creator. Raises "Failed to read table from stream: invalid table label" / "… invalid
    /// table version", what the row stream raises, and the dictionary's key message for a second row of
    /// one identity; rows read before a failure stay.
    virtual void LoadFromStream(QIODevice &AStream);

protected:
    /// Raises "Invalid record filter value: N" for a value outside the enumeration.
    static bool PassesFilter(TRecordFilter ARecordFilter, const TSQL_Record &ARecord);
    /// The creator's row, owned by nobody yet; raises when the table has no creator.
    std::unique_ptr<TSQL_Record> CreateRecord() const;
    /// Whether ARecord's GetCopy makes a row of its own class. Loads then copy one fresh row per row read
    /// instead of asking the creator, which declares every field anew.
    static bool CopiesKeepClass(const TSQL_Record &ARecord);
    /// Steps 3 and 4 of AddRecord under the lock, with the key given.
    qint64 AddLocked(TSQL_Record *ADatabaseRecord, qint64 AKey, bool ATakeOwnership);
    /// Drops every row (owned ones freed) and clears every index; the lock is held.
    void ClearLocked();
    /// Walks the rows in order with the filter; AVisit answers true to stop.
    bool Walk(TRecordFilter ARecordFilter, const std::function<bool(TSQL_Record *)> &AVisit) const;
    /// Writes and reads the table stream without the identity table's header.
    void SaveTableToStream(QIODevice &AStream);
    void LoadTableFromStream(QIODevice &AStream);

    TSQL_Core *FSQL_Core;
    TSQL_RecordCreator FSQL_RecordCreator;
    mutable TStdSynchronizableCriticalSection FLock;
    TSQL_TableRecords FRecords;
    std::unique_ptr<TSQL_TableIndexes> FTableIndexes;
    QString FTableName;
    QString FIdentityName;
    QString FDeletedFieldName;
    QString FForeignKeyName;
    qint64 FForeignKeyValue;

    /// Sets the row's owning table (ATable) or detaches it (nullptr).
    static void SetOwner(TSQL_Record &ARecord, TSQL_Table *ATable) { ARecord.FSQL_Table = ATable; }
};

/// Holds a table's lock for a scope. Release() hands the lock on: the destructor then leaves it held,
/// for a holder that unlocks later. Same thread as the lock; throws nothing.
class TSQL_TableLock
{
public:
    explicit TSQL_TableLock(const TSQL_Table &ATable) : FTable(&ATable) { ATable.Lock(); }
    ~TSQL_TableLock()
    {
        if (FTable)
            FTable->Unlock();
    }
    TSQL_TableLock(const TSQL_TableLock &) = delete;
    TSQL_TableLock &operator=(const TSQL_TableLock &) = delete;
    void Release() { FTable = nullptr; }

private:
    const TSQL_Table *FTable;
};

/// A table that gives rows without identity local identities: 1, 2, … or, with ANegativeIDs, -1, -2, …
/// The billing rows keep their item lists in such tables until the parent is saved.
class TSQL_IdentityTable : public TSQL_Table
{
public:
    TSQL_IdentityTable(TSQL_Core *ASQL_Core, TSQL_RecordCreator ASQL_RecordCreator, const QString &ATableName,
        const QString &AIdentityName, const QString &ADeletedFieldName, const QString &AForeignKeyName,
        bool ANegativeIDs, qint64 AForeignKeyValue);

    qint64 LastUsedId() const { return FLastUsedId; }
    bool NegativeIDs() const { return FNegativeIDs; }

    /// A new identity table of the same settings; its counter starts at 0 and rises with the copies.
    std::unique_ptr<TSQL_Table> GetCopy(bool ACopyRecords) override;
    /// A row without identity gets the next local identity not in use; a row with one moves the counter
    /// past it (negative identities with ANegativeIDs, positive ones without). Then as TSQL_Table.
    qint64 AddRecord(TSQL_Record *ADatabaseRecord, bool ATakeOwnership) override;
    /// Label 0xFAFBFC06, version 1, the counter as a 64-bit integer, then the table stream.
    void SaveToStream(QIODevice &AStream) override;
    /// Reads that; the label and version failures are those of the table stream.
    void LoadFromStream(QIODevice &AStream) override;

private:
    qint64 FLastUsedId = 0;
    bool FNegativeIDs;
};

/// A secondary index on one field of a table's rows. Owned by the table's TSQL_TableIndexes; its
/// operations run under the table's lock.
class TSQL_TableIndex
{
public:
    using TIterateHandler = std::function<void(TSQL_Record *ARecord)>;

    TSQL_TableIndex(TSQL_Table *ASQL_Table, const QString &AFieldName);
    virtual ~TSQL_TableIndex();
    TSQL_TableIndex(const TSQL_TableIndex &) = delete;
    TSQL_TableIndex &operator=(const TSQL_TableIndex &) = delete;

    const QString &FieldName() const { return FFieldName; }

    /// Empties the index and forgets the field's position.
    virtual void Clear();
    /// Enters the row. A unique index that holds the key for another row refuses: false, with the
    /// larger of the two identities as winner and the other as loser; the row's own entry is accepted.
    virtual bool AddRecord(TSQL_Record &ARecord, qint64 &AWinnerID, qint64 &ALoserID) = 0;
    /// Removes the row's own entry; another row's entry under the same key stays.
    virtual void RemoveRecord(TSQL_Record &ARecord) = 0;

protected:
    /// The field's position, looked up in the row on first use: "Field "NAME" not found".
    int FieldIndex(const TSQL_Record &ARecord);

    QString FFieldName;
    int FFieldIndex = -1;
    TSQL_Table *FSQL_Table;
};

/// Unique GUID keys of an ftGuid field (zero GUID for Null) to identities.
class TSQL_UniqueGuidTableIndex : public TSQL_TableIndex
{
public:
    TSQL_UniqueGuidTableIndex(TSQL_Table *ASQL_Table, const QString &AFieldName);
    void Clear() override;
    bool AddRecord(TSQL_Record &ARecord, qint64 &AWinnerID, qint64 &ALoserID) override;
    void RemoveRecord(TSQL_Record &ARecord) override;

private:
    TStdUniqueGuidKeyValDictionary<qint64> FIdsByGuid;
};

/// Unique texts of a field (empty for Null; exact comparison) to identities.
class TSQL_UniqueStringTableIndex : public TSQL_TableIndex
{
public:
    TSQL_UniqueStringTableIndex(TSQL_Table *ASQL_Table, const QString &AFieldName);
    void Clear() override;
    bool AddRecord(TSQL_Record &ARecord, qint64 &AWinnerID, qint64 &ALoserID) override;
    void RemoveRecord(TSQL_Record &ARecord) override;
    /// Under the table's lock: the row whose indexed text equals the value, or nullptr.
    TSQL_Record *Find(const QString &AFieldValue) const;

private:
    TStdUniqueStringKeyValDictionary<qint64> FIdsByString;
};

/// A 64-bit integer field (0 for Null) to the identities of all rows with that value: the index of
/// foreign keys.
class TSQL_NonUniqueIdTableIndex : public TSQL_TableIndex
{
public:
    TSQL_NonUniqueIdTableIndex(TSQL_Table *ASQL_Table, const QString &AFieldName);
    void Clear() override;
    bool AddRecord(TSQL_Record &ARecord, qint64 &AWinnerID, qint64 &ALoserID) override;
    void RemoveRecord(TSQL_Record &ARecord) override;
    /// Under the table's lock: the first row indexed under the value (most recently added first) that
    /// the table holds, is not deleted and whose fields at the two positions, as 64-bit integers (Null
    /// is 0), equal the two values; nullptr when none.
    TSQL_Record *FindFirstNonDeleted(
        qint64 AFieldValue, int AColumnIndex1, qint64 AColumnValue1, int AColumnIndex2, qint64 AColumnValue2) const;
    /// Under the table's lock: the handler for every row indexed under the value that the table holds.
    /// The walk steps on before each call, so the handler may remove the current row.
    void Iterate(qint64 AFieldValue, const TIterateHandler &AIterateHandler) const;

private:
    TStdNonUniqueIdKeyValDictionary<qint64> FIdsById;
};

/// The indexes of one table in creation order, owned here; used under the table's lock.
class TSQL_TableIndexes
{
public:
    explicit TSQL_TableIndexes(TSQL_Table *ASQL_Table);
    ~TSQL_TableIndexes();
    TSQL_TableIndexes(const TSQL_TableIndexes &) = delete;
    TSQL_TableIndexes &operator=(const TSQL_TableIndexes &) = delete;

    /// Each creates the index on the field, appends it and returns it (owned here).
    TSQL_NonUniqueIdTableIndex *CreateNonUniqueIdTableIndex(const QString &AFieldName);
    TSQL_UniqueGuidTableIndex *CreateUniqueGuidTableIndex(const QString &AFieldName);
    TSQL_UniqueStringTableIndex *CreateUniqueStringTableIndex(const QString &AFieldName);
    int Count() const { return int(FTableIndexes.size()); }

    void Clear();
    /// Enters the row into every index in order; at the first refusal takes it out of the indexes that
    /// took it and answers false with that index's winner and loser.
    bool AddRecord(TSQL_Record &ARecord, qint64 &AWinnerID, qint64 &ALoserID);
    void RemoveRecord(TSQL_Record &ARecord);

private:
    TSQL_Table *FSQL_Table;
    std::vector<std::unique_ptr<TSQL_TableIndex>> FTableIndexes;
};

} // namespace bcv
