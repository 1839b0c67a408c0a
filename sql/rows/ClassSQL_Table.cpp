/*
 * Keeps the rows of one database table in memory, filed by identity, and fills them from a query,
 * from another table or from a stream. FRecords holds the rows in an array with a hash index over
 * it, and decides on removal whether a row is also freed, by asking whether this table is its
 * owner. A row enters FRecords first and then the field indexes, which may refuse it and name a
 * loser to drop; it leaves the indexes first, because they read their keys from the living row.
 * Public methods take the table's lock and call each other while holding it, so the lock has to be
 * one that the same thread can take again. Methods ending in Locked, and the two that write and
 * read the table body of a stream, expect the caller to hold it.
 */
#include "sql/rows/ClassSQL_Table.h"

#include "foundation/files/StdFileRoutines.h"
#include "foundation/files/StreamIo.h"
#include "foundation/text/Format.h"
#include "foundation/text/TextRoutines.h"
#include "sql/rows/RowModelStream.h"
#include "sql/rows/SqlNames.h"

#include <algorithm>
#include <limits>
#include <typeinfo>

namespace bcv {

namespace {

constexpr qsizetype kIndexCapacity = 1024;
// A stored row's field count sizes the new row's dictionary; a damaged count must not make it huge.
constexpr qint32 kMaxStreamFieldCapacity = 1024;

// An identity of 0 means the row has none yet, so the searches below, which answer with
// identities, could not name such a row and leave it out together with the rows flagged deleted.
bool IsLive(const TSQL_Record &ARecord)
{
    return ARecord.GetIdentityValue() != 0 && !ARecord.GetDeletedValue();
}

} // namespace

// ---- TSQL_TableRecords --------------------------------------------------------------------------

TSQL_TableRecords::TSQL_TableRecords(TSQL_Table *ASQL_Table) : FSQL_Table(ASQL_Table) { }

TSQL_TableRecords::~TSQL_TableRecords()
{
    Clear();
}

// Appends the row to the entry array and notes its position in a hash table with linear probing.
// Each slot packs two things into 32 bits: the bits under FMask are the position in FEntries, the
// bits above it are a tag from the key's hash. A duplicate key raises before anything is entered.
// Ownership is left to the caller: a refused row is not freed here.
void TSQL_TableRecords::Add(qint64 AKey, TSQL_Record *ARecord)
{
    // Slots never exceed 2^31, so that positions and tags share one 32-bit word.
    constexpr size_t kMaxCount = (size_t(1) << 31) / 8 * kMaxLoadEighths;
    // At seven eighths of 2^31 slots the limit is 1,879,048,192 rows. The same load rule makes 64
    // slots hold 56 rows: the 57th gives 57 * 8 = 456, more than 64 * 7 = 448, and doubles the
    // slots to 128. An empty index also fails the test, so the first row creates the 64 slots
    // before FMask is used.
    if (FEntries.size() >= kMaxCount)
        throw Exception(QStringLiteral("Too many rows in table %1").arg(FSQL_Table->TableName()));
    // At most seven eighths of the slots in use: the tags keep the longer probe runs cheap.
    if ((FEntries.size() + 1) * 8 > FSlots.size() * kMaxLoadEighths)
        Rehash(std::max<size_t>(64, FSlots.size() * 2));
    // One probe finds either the key (refused) or the free slot the new entry takes.
    const quint32 hash = SlotHash(AKey);
    quint32 slot = hash & FMask;
    // The tag is compared before the key, so most foreign slots are passed without touching
    // FEntries. The loop ends because the load limit leaves free slots.
    for (; FSlots[slot] != kFree; slot = (slot + 1) & FMask)
        if ((FSlots[slot] & ~FMask) == (hash & ~FMask) && FEntries[FSlots[slot] & FMask].Key == AKey)
            throw Exception(QStringLiteral("Key already exists in TStdUniqueKeyGenericDictionary<TKey, TValue>.Add"));
    // The entry goes in before the slot is written: if the array cannot grow, the slot is still
    // free and the index refers to no missing entry.
    FEntries.push_back({AKey, ARecord});
    FSlots[slot] = (hash & ~FMask) | quint32(FEntries.size() - 1);
}

TSQL_Record *TSQL_TableRecords::GetValueByIndex(qsizetype AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw Exception(QStringLiteral("Index %1 is out of bounds (Count = %2) in %3")
                            .arg(AIndex)
                            .arg(Count())
                            .arg(QLatin1String("TStdGenericDictionary<TKey, TValue>.GetValueByIndex")));
    return FEntries[size_t(AIndex)].Record;
}

// Finds the slot that refers to a position by probing from the home slot of that entry's key.
// There is no test for a free slot, so the position must be in the index and FEntries must still
// hold its key.
quint32 TSQL_TableRecords::SlotOf(qsizetype APosition) const
{
    quint32 slot = SlotHash(FEntries[size_t(APosition)].Key) & FMask;
    while ((FSlots[slot] & FMask) != quint32(APosition))
        slot = (slot + 1) & FMask;
    return slot;
}

// Takes the entry out and hands back the row without freeing it, whoever owns it. The last entry
// moves into the gap, so one removal changes the position of one other row, and callers that loop
// over positions must allow for that.
TSQL_Record *TSQL_TableRecords::Take(qsizetype APosition)
{
    TSQL_Record *record = FEntries[size_t(APosition)].Record;
    // Empty the slot and move later entries of its run back, so that every probe still finds its key.
    quint32 hole = SlotOf(APosition);
    FSlots[hole] = kFree;
    for (quint32 slot = (hole + 1) & FMask; FSlots[slot] != kFree; slot = (slot + 1) & FMask) {
        // Distances are taken under the mask, so runs that wrap past the last slot work too. With
        // the hole at 3, an entry in slot 4 whose home is 4 has distance 0 against 1 and stays;
        // one in slot 5 whose home is 3 has 2 against 2, moves to slot 3, and slot 5 becomes the
        // new hole.
        const quint32 home = SlotHash(FEntries[FSlots[slot] & FMask].Key) & FMask;
        // The entry may move back to the hole when its home is not inside (hole, slot].
        if (((slot - home) & FMask) >= ((slot - hole) & FMask)) {
            FSlots[hole] = FSlots[slot];
            FSlots[slot] = kFree;
            hole = slot;
        }
    }
    const qsizetype last = Count() - 1;
    if (APosition != last) {
        // The slot of the last entry is looked up only now, since the shifting above may have
        // moved it, and before FEntries changes, since SlotOf hashes the key stored there. The tag
        // is kept and only the position is replaced.
        quint32 &moved = FSlots[SlotOf(last)];
        moved = (moved & ~FMask) | quint32(APosition);
        FEntries[size_t(APosition)] = FEntries[size_t(last)];
    }
    FEntries.pop_back();
    return record;
}

// The row goes into AObject even when this table does not own it; a caller must then release the
// pointer instead of letting it free the row. When the key is absent, AObject is left as it was.
bool TSQL_TableRecords::TryRemoveByKey(qint64 AKey, std::unique_ptr<TSQL_Record> &AObject)
{
    const qsizetype position = Find(AKey);
    if (position < 0)
        return false;
    AObject.reset(Take(position));
    return true;
}

bool TSQL_TableRecords::TryDeleteByKey(qint64 AKey)
{
    const qsizetype position = Find(AKey);
    if (position < 0)
        return false;
    DeleteByIndex(position);
    return true;
}

// The row is out of the array and the index before it is deleted, so code run by its destructor
// cannot find it here. A row added without ownership is only dropped.
void TSQL_TableRecords::DeleteByIndex(qsizetype AIndex)
{
    GetValueByIndex(AIndex); // the index check
    TSQL_Record *record = Take(AIndex);
    if (record && record->SQL_Table() == FSQL_Table)
        delete record;
}

// Frees the rows this table owns and forgets the others, which stay with their creators. Each
// entry is popped before its row is deleted. The next Add finds no slots and builds the index
// anew.
void TSQL_TableRecords::Clear()
{
    // The index goes first, so that nothing finds an entry while the rows are freed from the last.
    std::vector<quint32>().swap(FSlots);
    FMask = 0;
    while (!FEntries.empty()) {
        TSQL_Record *record = FEntries.back().Record;
        FEntries.pop_back();
        if (record && record->SQL_Table() == FSQL_Table)
            delete record;
    }
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<TEntry>().swap(FEntries);
}

// Builds the index again from FEntries. ASlotCount must be a power of two, because ASlotCount - 1
// serves as the mask; starting at 64 and doubling keeps it so. Slots cannot simply be copied over:
// with a wider mask, bits that belonged to the tag become position bits. Keys are not compared, as
// Add has already kept them distinct.
void TSQL_TableRecords::Rehash(size_t ASlotCount)
{
    FSlots.assign(ASlotCount, kFree);
    FMask = quint32(ASlotCount - 1);
    for (size_t position = 0; position < FEntries.size(); ++position) {
        const quint32 hash = SlotHash(FEntries[position].Key);
        quint32 slot = hash & FMask;
        while (FSlots[slot] != kFree)
            slot = (slot + 1) & FMask;
        FSlots[slot] = (hash & ~FMask) | quint32(position);
    }
}

// ---- TSQL_Table ---------------------------------------------------------------------------------

TSQL_Table::TSQL_Table(TSQL_Core *ASQL_Core, TSQL_RecordCreator ASQL_RecordCreator, const QString &ATableName,
    const QString &AIdentityName, const QString &ADeletedFieldName, const QString &AForeignKeyName,
    qint64 AForeignKeyValue)
    : FSQL_Core(ASQL_Core),
      FSQL_RecordCreator(std::move(ASQL_RecordCreator)),
      FRecords(this),
      FTableIndexes(std::make_unique<TSQL_TableIndexes>(this)),
      FTableName(ATableName),
      FIdentityName(AIdentityName),
      FDeletedFieldName(ADeletedFieldName),
      FForeignKeyName(AForeignKeyName),
      FForeignKeyValue(AForeignKeyValue)
{ }

TSQL_Table::~TSQL_Table()
{
    // Rows before indexes: a row's destructor may still look at its table.
    FRecords.Clear();
}

// Changes the table's own setting and not its rows. The name decides whether GetNonDeletedCount
// looks at the flags, and it is passed on to copies and streams.
void TSQL_Table::SetDeletedFieldName(const QString &ADeletedFieldName)
{
    TSQL_TableLock lock(*this);
    FDeletedFieldName = ADeletedFieldName;
}

// The caller holds the lock. The indexes lose their entries but stay registered, so rows added
// afterwards are indexed again.
void TSQL_Table::ClearLocked()
{
    FRecords.Clear();
    FTableIndexes->Clear();
}

void TSQL_Table::Clear()
{
    TSQL_TableLock lock(*this);
    ClearLocked();
}

// The copy shares the core and the record creator but gets no indexes, as these are not part of
// what is copied. Rows are copied one by one and belong to the copy.
std::unique_ptr<TSQL_Table> TSQL_Table::GetCopy(bool ACopyRecords)
{
    auto copy = std::make_unique<TSQL_Table>(
        FSQL_Core, FSQL_RecordCreator, FTableName, FIdentityName, FDeletedFieldName, FForeignKeyName, FForeignKeyValue);
    if (ACopyRecords)
        copy->AddRecordsFromSqlTable(*this);
    return copy;
}

// Tells Load and AddRecordsFromSqlQuery whether they may clone one prototype for each result row
// or must call the record creator each time. It makes one trial copy and compares the dynamic
// types.
bool TSQL_Table::CopiesKeepClass(const TSQL_Record &ARecord)
{
    // A derived class that leaves GetCopy to its base copies into the base class.
    const std::unique_ptr<TSQL_Record> copy = ARecord.GetCopy();
    return typeid(*copy) == typeid(ARecord);
}

std::unique_ptr<TSQL_Record> TSQL_Table::CreateRecord() const
{
    if (!FSQL_RecordCreator)
        throw Exception(QStringLiteral("Cannot load table %1: it has no record creator").arg(FTableName));
    std::unique_ptr<TSQL_Record> record = FSQL_RecordCreator();
    if (!record)
        throw Exception(QStringLiteral("Cannot load table %1: the record creator made no row").arg(FTableName));
    return record;
}

// Returns the identity under which the data is now found, which may be that of another row (see
// AddLocked). A row that already has an owner is refused before ownership passes, so the caller
// still has it; after that point a failure frees a row given with ATakeOwnership. The row must not
// be null.
qint64 TSQL_Table::AddRecord(TSQL_Record *ADatabaseRecord, bool ATakeOwnership)
{
    if (ADatabaseRecord->SQL_Table())
        throw Exception(QStringLiteral("Database record already belongs to another list in TSQL_Table.Add"));
    std::unique_ptr<TSQL_Record> owned(ATakeOwnership ? ADatabaseRecord : nullptr);
    const qint64 key = ADatabaseRecord->GetIdentityValue();
    TSQL_TableLock lock(*this);
    owned.release();
    return AddLocked(ADatabaseRecord, key, ATakeOwnership);
}

// Enters a row with the lock held and settles conflicts in the unique indexes. When the new row
// itself loses, the result is the winner's identity and an owned new row has been freed, so
// callers go on with the result and not with their pointer.
qint64 TSQL_Table::AddLocked(TSQL_Record *ADatabaseRecord, qint64 AKey, bool ATakeOwnership)
{
    {
        // Guards the row only while Add can refuse its key; once it is entered, FRecords and the
        // owner mark decide who frees it.
        std::unique_ptr<TSQL_Record> owned(ATakeOwnership ? ADatabaseRecord : nullptr);
        FRecords.Add(AKey, ADatabaseRecord);
        owned.release();
    }
    if (ATakeOwnership)
        SetOwner(*ADatabaseRecord, this);
    // Suppose row 5 holds a unique value and row 9 arrives with the same one: the index names 9 as
    // winner and 5 as loser, row 5 is dropped, and the second attempt enters row 9 and returns 9.
    // If row 3 arrives instead, it is the loser itself: it is dropped and 5 is returned. Several
    // unique indexes may each cost one more round.
    try {
        // Each refusal drops one row from the rows, so this ends.
        for (;;) {
            qint64 winner = 0;
            qint64 loser = 0;
            if (FTableIndexes->AddRecord(*ADatabaseRecord, winner, loser))
                return AKey;
            TSQL_Record *loserRecord = nullptr;
            if (!FRecords.TryGetValueByKey(loser, loserRecord))
                return AKey;
            // Keeps the loser alive until the indexes have read their keys from it; it is freed at
            // the end of the round unless released.
            std::unique_ptr<TSQL_Record> detached;
            FRecords.TryRemoveByKey(loser, detached);
            FTableIndexes->RemoveRecord(*loserRecord);
            if (loserRecord->SQL_Table() != this)
                detached.release(); // not ours to free
            if (loserRecord == ADatabaseRecord)
                return winner;
        }
    } catch (...) {
        // Leave no half-entered row behind: out of the indexes and the rows (freed when owned). A row
        // no longer among the rows was already dropped as a loser.
        TSQL_Record *present = nullptr;
        if (FRecords.TryGetValueByKey(AKey, present) && present == ADatabaseRecord) {
            try {
                FTableIndexes->RemoveRecord(*ADatabaseRecord);
            } catch (const Exception &) {
                // the index that failed to take the row fails to drop it as well; it holds no entry
            }
            FRecords.TryDeleteByKey(AKey);
        }
        throw;
    }
}

// Reads one row by its identity and adds it. The query runs before the lock is taken, so other
// threads can use the table meanwhile, and a failed read frees the row with nothing entered. The
// owner is set before the read, so the row's read hooks already see their table; AddRecord would
// refuse such a row, hence the direct call of AddLocked.
qint64 TSQL_Table::AddRecord_(TSQL_Query &AQuery, qint64 AEntityID)
{
    std::unique_ptr<TSQL_Record> record = CreateRecord();
    SetOwner(*record, this);
    record->SetIdentityValue(AEntityID);
    record->ExecSelect(AQuery);
    TSQL_TableLock lock(*this);
    AddLocked(record.release(), AEntityID, true);
    return AEntityID;
}

// Without an identity a copy of the row is added. Otherwise the content is copied into the row
// already held, so pointers to that row stay valid and its owner does not change. An unknown
// identity raises.
qint64 TSQL_Table::UpdateRecord(const TSQL_Record &ADatabaseRecord)
{
    const qint64 identity = ADatabaseRecord.GetIdentityValue();
    if (identity == 0)
        return AddRecord(ADatabaseRecord.GetCopy().release(), true);
    TSQL_TableLock lock(*this);
    TSQL_Record *record = nullptr;
    if (!FRecords.TryGetValueByKey(identity, record))
        throw Exception(QStringLiteral("Record not found in the SQL Table with RecordID=") + QString::number(identity));
    record->CopyFrom(ADatabaseRecord);
    return record->GetIdentityValue();
}

int TSQL_Table::GetCount() const
{
    TSQL_TableLock lock(*this);
    return int(FRecords.Count());
}

// A position holds good until the next removal, which may move the last row into the gap. The lock
// ends with the call, so a caller sharing the table between threads must hold it itself for as
// long as it uses the pointer.
TSQL_Record *TSQL_Table::GetItem(int AIndex) const
{
    TSQL_TableLock lock(*this);
    return FRecords.GetValueByIndex(AIndex);
}

// Replaces the content with the rows of the table, narrowed by the foreign key when it has both a
// name and a value other than 0. For table T with key K = 5 the statement ends in "FROM [T]", a
// line break and "WHERE ([K]=5)".
void TSQL_Table::Load(TSQL_Query &AQuery)
{
    const QString condition = !FForeignKeyName.isEmpty() && FForeignKeyValue != 0
        ? Format(QStringLiteral("([%s]=%d)"), {CheckedSqlName(FForeignKeyName), FForeignKeyValue})
        : QString();
    // Raises without a record creator. The columns the rows declare as selectable; every column when the
    // rows name another table or select nothing.
    const std::unique_ptr<TSQL_Record> prototype = CreateRecord();
    QString columns;
    if (prototype->TableName() == FTableName)
        columns = prototype->GetSelectFields(true);
    const bool byCopy = CopiesKeepClass(*prototype);
    const QString sql
        = JoinWithSeparator(QStringLiteral("SELECT ") + (columns.isEmpty() ? QStringLiteral("*") : columns)
                + QLatin1String(" FROM ") + BracketedSqlName(FTableName),
            condition, QStringLiteral("\r\nWHERE "));
    if (!FSQL_Core)
        throw Exception(QStringLiteral("Cannot load table %1: it has no database connection").arg(FTableName));
    // The creator, the names and the connection have been checked by now, so a table that cannot
    // load keeps its old rows. From here on the old content is gone, and a failure leaves the rows
    // read so far. The lock is held to the end, so other threads do not see a half-loaded table.
    TSQL_TableLock lock(*this);
    ClearLocked();
    try {
        FSQL_Core->sqlOpen(AQuery, sql);
        for (; !AQuery.Eof(); AQuery.Next()) {
            std::unique_ptr<TSQL_Record> record = byCopy ? prototype->GetCopy() : CreateRecord();
            // Reading marks the fields as modified. A caller that wants to track later changes
            // calls ResetModified after the load.
            record->ReadFields(AQuery);
            AddRecord(record.release(), true);
        }
    } catch (...) {
        AQuery.Close();
        throw;
    }
    AQuery.Close();
    // The result's size is known only now; a loaded table seldom grows much.
    FRecords.ShrinkToFit();
}

// Adds to the rows already present instead of replacing them, so an identity the table already
// holds raises. This method takes no lock of its own around the run: AddRecord locks for each row,
// and other threads may use the table between two rows.
void TSQL_Table::AddRecordsFromSqlQuery(const TSQL_Parameters &ASqlQueryParameters)
{
    if (!FSQL_Core)
        throw Exception(QStringLiteral("Cannot load table %1: it has no database connection").arg(FTableName));
    const std::unique_ptr<TSQL_Record> prototype = CreateRecord();
    const bool byCopy = CopiesKeepClass(*prototype);
    TSQL_QueryPtr query = FSQL_Core->CreateQuery();
    FSQL_Core->sqlIterate(*query, ASqlQueryParameters, [&](TSQL_Query &AQuery) {
        std::unique_ptr<TSQL_Record> record = byCopy ? prototype->GetCopy() : CreateRecord();
        record->ReadFields(AQuery);
        AddRecord(record.release(), true);
    });
}

// Copies come without an owner, which is why AddRecord accepts them. An identity present in both
// tables raises, and the rows copied before it stay.
void TSQL_Table::AddRecordsFromSqlTable(TSQL_Table &ASQL_Table)
{
    TSQL_TableLock lock(*this);
    TSQL_TableLock otherLock(ASQL_Table);
    FRecords.Reserve(FRecords.Count() + ASQL_Table.FRecords.Count());
    for (qsizetype i = 0; i < ASQL_Table.FRecords.Count(); ++i)
        AddRecord(ASQL_Table.FRecords.GetValueByIndex(i)->GetCopy().release(), true);
}

// Identities the source table does not hold are skipped without an error; one that this table
// already holds raises.
void TSQL_Table::AddRecordsFromSqlTable(const TStdUniqueIdList &ARecordIDs, TSQL_Table &ASQL_Table)
{
    TSQL_TableLock lock(*this);
    TSQL_TableLock otherLock(ASQL_Table);
    ARecordIDs.ForEachKey([&](qint64 AID) {
        TSQL_Record *record = nullptr;
        if (ASQL_Table.FRecords.TryGetValueByKey(AID, record))
            AddRecord(record->GetCopy().release(), true);
    });
}

bool TSQL_Table::HasRecordByEntityID(qint64 AEntityID) const
{
    TSQL_TableLock lock(*this);
    return FRecords.HasKey(AEntityID);
}

// The indexes go first because they need the row's field values, and the second step frees the row
// if this table owns it. An unknown identity is ignored.
void TSQL_Table::DeleteRecordByEntityID(qint64 AEntityID)
{
    TSQL_TableLock lock(*this);
    TSQL_Record *record = nullptr;
    if (!FRecords.TryGetValueByKey(AEntityID, record))
        return;
    FTableIndexes->RemoveRecord(*record);
    FRecords.TryDeleteByKey(AEntityID);
}

// Takes the row out without freeing it. A row this table owned passes to the caller and loses its
// owner mark, without which another table's AddRecord would refuse it; a row added without
// ownership still belongs to whoever it belonged to before.
TSQL_Record *TSQL_Table::RemoveRecordByEntityID(qint64 AEntityID)
{
    TSQL_TableLock lock(*this);
    TSQL_Record *record = nullptr;
    if (!FRecords.TryGetValueByKey(AEntityID, record))
        return nullptr;
    FTableIndexes->RemoveRecord(*record);
    std::unique_ptr<TSQL_Record> detached;
    FRecords.TryRemoveByKey(AEntityID, detached);
    if (record->SQL_Table() == this)
        SetOwner(*record, nullptr);
    return detached.release();
}

bool TSQL_Table::PassesFilter(TRecordFilter ARecordFilter, const TSQL_Record &ARecord)
{
    switch (ARecordFilter) {
    case fAll:
        return true;
    case fNonDeleted:
        return !ARecord.GetDeletedValue();
    case fDeleted:
        return ARecord.GetDeletedValue();
    }
    throw Exception(QStringLiteral("Invalid record filter value: ") + QString::number(int(ARecordFilter)));
}

// The common loop behind the searches, ForEach and Iterate; the result is true when the visitor
// ended it. Visitors run under the lock and must not remove rows: with rows A, B, C, removing A at
// position 0 moves C there, the loop goes on at position 1, and C is not visited. DeleteRecords is
// the way to remove while looping.
bool TSQL_Table::Walk(TRecordFilter ARecordFilter, const std::function<bool(TSQL_Record *)> &AVisit) const
{
    TSQL_TableLock lock(*this);
    for (qsizetype i = 0; i < FRecords.Count(); ++i) {
        TSQL_Record *record = FRecords.GetValueByIndex(i);
        if (PassesFilter(ARecordFilter, *record) && AVisit(record))
            return true;
    }
    return false;
}

QList<qint64> TSQL_Table::FindRecordsWithTextFieldValue(int AFieldIndex, const QString &AFieldValue) const
{
    QList<qint64> ids;
    Walk(fAll, [&](TSQL_Record *ARecord) {
        if (IsLive(*ARecord) && SameTextFast(ARecord->GetStringByIndex(AFieldIndex), AFieldValue))
            ids << ARecord->GetIdentityValue();
        return false;
    });
    return ids;
}

int TSQL_Table::CountRecordsWithTextFieldValue(int AFieldIndex, const QString &AFieldValue) const
{
    return int(FindRecordsWithTextFieldValue(AFieldIndex, AFieldValue).size());
}

QList<qint64> TSQL_Table::FindRecordsWithIdFieldValue(int AFieldIndex, qint64 AFieldValue) const
{
    QList<qint64> ids;
    Walk(fAll, [&](TSQL_Record *ARecord) {
        if (IsLive(*ARecord) && ARecord->GetIdOrZeroByIndex(AFieldIndex) == AFieldValue)
            ids << ARecord->GetIdentityValue();
        return false;
    });
    return ids;
}

// The name is looked up again in each row. When the field's position is known, the overload taking
// an index saves that work.
QList<qint64> TSQL_Table::FindRecordsWithIdFieldValue(const QString &AFieldName, qint64 AFieldValue) const
{
    QList<qint64> ids;
    Walk(fAll, [&](TSQL_Record *ARecord) {
        if (IsLive(*ARecord) && ARecord->GetIdOrZeroByName(AFieldName) == AFieldValue)
            ids << ARecord->GetIdentityValue();
        return false;
    });
    return ids;
}

// First means the lowest position, which after removals need not be the row added first. The row
// stays in the table; nullptr when none matches.
TSQL_Record *TSQL_Table::FindFirstRecordWithIdFieldValue(const QString &AFieldName, qint64 AFieldValue) const
{
    TSQL_Record *found = nullptr;
    Walk(fAll, [&](TSQL_Record *ARecord) {
        if (IsLive(*ARecord) && ARecord->GetIdOrZeroByName(AFieldName) == AFieldValue)
            found = ARecord;
        return found != nullptr;
    });
    return found;
}

// Despite its name it leaves out rows flagged deleted and rows without an identity, so the list
// can be shorter than GetCount.
QList<qint64> TSQL_Table::GetAllRecordsIds() const
{
    QList<qint64> ids;
    Walk(fAll, [&](TSQL_Record *ARecord) {
        if (IsLive(*ARecord))
            ids << ARecord->GetIdentityValue();
        return false;
    });
    return ids;
}

// Without a deleted field name no flag is read and every row counts. Unlike GetAllRecordsIds, rows
// with identity 0 are counted too.
int TSQL_Table::GetNonDeletedCount() const
{
    TSQL_TableLock lock(*this);
    if (FDeletedFieldName.isEmpty())
        return int(FRecords.Count());
    int count = 0;
    for (qsizetype i = 0; i < FRecords.Count(); ++i)
        if (!FRecords.GetValueByIndex(i)->GetDeletedValue())
            ++count;
    return count;
}

void TSQL_Table::ResetModified()
{
    Walk(fAll, [](TSQL_Record *ARecord) {
        ARecord->ResetModified();
        return false;
    });
}

void TSQL_Table::ForEach(TRecordFilter ARecordFilter, const TForEachHandler &AForEachHandler)
{
    Walk(ARecordFilter, [&](TSQL_Record *ARecord) {
        AForEachHandler(ARecord);
        return false;
    });
}

// The stop flag starts as false for each row. The result is true when the handler set it, even on
// the last row, and false when the loop ran out of rows.
bool TSQL_Table::Iterate(TRecordFilter ARecordFilter, const TIterateHandler &AIterateHandler)
{
    return Walk(ARecordFilter, [&](TSQL_Record *ARecord) {
        bool stop = false;
        AIterateHandler(ARecord, stop);
        return stop;
    });
}

// Works on memory only; no statement is sent. With AMarkAsDeleted the rows stay in the table and
// its indexes and only get their flag set, otherwise they are removed. The handler is asked just
// about rows that pass the filter, and must not remove rows itself, as the loop counts on their
// positions.
void TSQL_Table::DeleteRecords(TRecordFilter ARecordFilter, bool AMarkAsDeleted, const TFilterHandler &AFilterHandler)
{
    TSQL_TableLock lock(*this);
    // From the last row: a removal moves the last row into the gap, which has then been visited.
    for (qsizetype i = FRecords.Count() - 1; i >= 0; --i) {
        TSQL_Record *record = FRecords.GetValueByIndex(i);
        if (!PassesFilter(ARecordFilter, *record) || !AFilterHandler(record))
            continue;
        if (AMarkAsDeleted) {
            record->SetDeletedValue(true);
        } else {
            FTableIndexes->RemoveRecord(*record);
            FRecords.DeleteByIndex(i);
        }
    }
}

// Sends one INSERT after another on the caller's query, for rows flagged deleted as well. No
// transaction is opened here: when a row fails, the loop ends, and whether the earlier rows
// persist depends on the caller's transaction.
void TSQL_Table::ExecInsert(TSQL_Query &AQuery, bool ASelectIdentity)
{
    TSQL_TableLock lock(*this);
    for (qsizetype i = 0; i < FRecords.Count(); ++i)
        FRecords.GetValueByIndex(i)->ExecInsert(AQuery, ASelectIdentity);
}

// ---- Streams ------------------------------------------------------------------------------------

void TSQL_Table::SaveToStream(QIODevice &AStream)
{
    TSQL_TableLock lock(*this);
    SaveTableToStream(AStream);
}

void TSQL_Table::LoadFromStream(QIODevice &AStream)
{
    TSQL_TableLock lock(*this);
    LoadTableFromStream(AStream);
}

// Writes the table body with the lock held by the caller. LoadTableFromStream reads the same items
// in the same order, so the two must change together, along with the version in the header.
void TSQL_Table::SaveTableToStream(QIODevice &AStream)
{
    WriteRowModelStreamHeader(AStream, kSqlTableStreamLabel, 1);
    WriteTextToStream(AStream, FTableName);
    WriteTextToStream(AStream, FIdentityName);
    WriteTextToStream(AStream, QString());
    WriteTextToStream(AStream, FDeletedFieldName);
    WriteTextToStream(AStream, FForeignKeyName);
    StreamWriteLE<qint64>(AStream, FForeignKeyValue);
    StreamWriteLE<qint32>(AStream, qint32(FRecords.Count()));
    for (qsizetype i = 0; i < FRecords.Count(); ++i) {
        const TSQL_Record *record = FRecords.GetValueByIndex(i);
        // The field count comes before the row so that the loader can size the row before reading
        // it.
        StreamWriteLE<qint32>(AStream, record->GetFieldCount());
        record->SaveToStream(AStream);
    }
}

// The caller holds the lock. Clearing comes before the header check, so a stream that proves
// unreadable leaves the table empty or partly filled, not with its old rows. Rows go straight into
// FRecords and keep the identities they were stored with.
void TSQL_Table::LoadTableFromStream(QIODevice &AStream)
{
    ClearLocked();
    ReadRowModelStreamHeader(AStream, kSqlTableStreamLabel, {1}, "table");
    FTableName = ReadTextFromStream(AStream);
    FIdentityName = ReadTextFromStream(AStream);
    // This text is not kept, but it must be read to stay in step with the layout.
    ReadTextFromStream(AStream);
    FDeletedFieldName = ReadTextFromStream(AStream);
    FForeignKeyName = ReadTextFromStream(AStream);
    FForeignKeyValue = StreamReadLE<qint64>(AStream);
    const qint32 count = StreamReadLE<qint32>(AStream);
    for (qint32 i = 0; i < count; ++i) {
        const qint32 fieldCount = StreamReadLE<qint32>(AStream);
        // Only the initial room is limited: a count of 0 or less asks for 1 field, 5000 for 1024.
        auto plain = std::make_unique<TSQL_Record>(FSQL_Core, std::clamp(fieldCount, 1, kMaxStreamFieldCapacity));
        plain->LoadFromStream(AStream);
        std::unique_ptr<TSQL_Record> kept;
        if (FSQL_RecordCreator) {
            // The stream holds plain rows, so the values are carried over by field name into a row
            // of the creator's class. Stored fields that class lacks are dropped, and its fields
            // missing from the stream keep what the creator gave them.
            kept = CreateRecord();
            kept->ReadFields(*plain);
        } else {
            kept = std::move(plain);
        }
        // The smart pointer keeps the row until the end, so a duplicate identity in the stream
        // raises here and the row is freed.
        FRecords.Add(kept->GetIdentityValue(), kept.get());
        SetOwner(*kept, this);
        kept.release();
    }
    // The stored count is not trusted to size anything, so the entries are trimmed afterwards instead.
    FRecords.ShrinkToFit();
}

// ---- TSQL_IdentityTable -------------------------------------------------------------------------

TSQL_IdentityTable::TSQL_IdentityTable(TSQL_Core *ASQL_Core, TSQL_RecordCreator ASQL_RecordCreator,
    const QString &ATableName, const QString &AIdentityName, const QString &ADeletedFieldName,
    const QString &AForeignKeyName, bool ANegativeIDs, qint64 AForeignKeyValue)
    : TSQL_Table(ASQL_Core, std::move(ASQL_RecordCreator), ATableName, AIdentityName, ADeletedFieldName,
        AForeignKeyName, AForeignKeyValue),
      FNegativeIDs(ANegativeIDs)
{ }

// Makes a table of the same class with the same sign of generated identities. The last used number
// is not handed over.
std::unique_ptr<TSQL_Table> TSQL_IdentityTable::GetCopy(bool ACopyRecords)
{
    auto copy = std::make_unique<TSQL_IdentityTable>(FSQL_Core, FSQL_RecordCreator, FTableName, FIdentityName,
        FDeletedFieldName, FForeignKeyName, FNegativeIDs, FForeignKeyValue);
    if (ACopyRecords)
        copy->AddRecordsFromSqlTable(*this);
    return copy;
}

// Gives a row without an identity the next free number and lets a row that brings its own push the
// counter forward. With negative numbers and a counter of 4, a new row gets -5, or -6 if -5 is
// taken; a row arriving as -9 sets the counter to 9, so the next new one gets -10. The lock is
// held from the choice of the number until the row is entered, so two threads cannot pick the same
// one.
qint64 TSQL_IdentityTable::AddRecord(TSQL_Record *ADatabaseRecord, bool ATakeOwnership)
{
    // Refused before the row is given an identity, so a refused row is left as it was.
    if (ADatabaseRecord->SQL_Table())
        return TSQL_Table::AddRecord(ADatabaseRecord, ATakeOwnership);
    std::unique_ptr<TSQL_Record> owned(ATakeOwnership ? ADatabaseRecord : nullptr);
    TSQL_TableLock lock(*this);
    const qint64 identity = ADatabaseRecord->GetIdentityValue();
    if (identity == 0) {
        qint64 candidate = 0;
        // Zero stands for no identity, so it is passed over even if the counter reaches it.
        do {
            ++FLastUsedId;
            candidate = FNegativeIDs ? -FLastUsedId : FLastUsedId;
        } while (candidate == 0 || FRecords.HasKey(candidate));
        ADatabaseRecord->SetIdentityValue(candidate);
    } else if (FNegativeIDs) {
        // The smallest 64-bit number has no positive counterpart and negating it would overflow,
        // so it leaves the counter alone. A positive identity in a table with negative numbers
        // does not move it either.
        if (identity != std::numeric_limits<qint64>::min() && -identity > FLastUsedId)
            FLastUsedId = -identity;
    } else if (identity > FLastUsedId) {
        FLastUsedId = identity;
    }
    owned.release();
    return TSQL_Table::AddRecord(ADatabaseRecord, ATakeOwnership);
}

// Writes its own header and the counter, then the complete table body with a second header of its
// own.
void TSQL_IdentityTable::SaveToStream(QIODevice &AStream)
{
    TSQL_TableLock lock(*this);
    WriteRowModelStreamHeader(AStream, kSqlIdentityTableStreamLabel, 1);
    StreamWriteLE<qint64>(AStream, FLastUsedId);
    SaveTableToStream(AStream);
}

// The counter comes from the stream and is not worked out from the rows, so numbers given to rows
// removed before saving are not used again. A wrong outer header raises before the old rows are
// cleared.
void TSQL_IdentityTable::LoadFromStream(QIODevice &AStream)
{
    TSQL_TableLock lock(*this);
    ReadRowModelStreamHeader(AStream, kSqlIdentityTableStreamLabel, {1}, "table");
    FLastUsedId = StreamReadLE<qint64>(AStream);
    LoadTableFromStream(AStream);
}

// ---- Indexes ------------------------------------------------------------------------------------

TSQL_TableIndex::TSQL_TableIndex(TSQL_Table *ASQL_Table, const QString &AFieldName)
    : FFieldName(AFieldName), FSQL_Table(ASQL_Table)
{ }

TSQL_TableIndex::~TSQL_TableIndex() = default;

// Forgets the cached field position, so the next row decides it again.
void TSQL_TableIndex::Clear()
{
    FFieldIndex = -1;
}

// The position is looked up by name in the first row and then used for every later one until
// Clear, so the rows of a table must all hold the indexed field at the same position.
int TSQL_TableIndex::FieldIndex(const TSQL_Record &ARecord)
{
    if (FFieldIndex < 0)
        FFieldIndex = ARecord.GetIndexByName(FFieldName);
    return FFieldIndex;
}

namespace {

/// The unique-key rule of both unique indexes: an absent key is entered, the row's own entry accepted,
/// another row's entry refused with the larger identity as winner.
template<typename TDictionary, typename TKey>
bool AddUnique(TDictionary &AIds, const TKey &AKey, qint64 AIdentity, qint64 &AWinnerID, qint64 &ALoserID)
{
    AWinnerID = 0;
    ALoserID = 0;
    qint64 existing = 0;
    if (!AIds.TryGetValueByKey(AKey, existing)) {
        AIds.Add(AKey, AIdentity);
        return true;
    }
    if (existing == AIdentity)
        return true;
    // The dictionary is left unchanged on a refusal: AddLocked drops the loser and asks again.
    AWinnerID = std::max(existing, AIdentity);
    ALoserID = std::min(existing, AIdentity);
    return false;
}

// The identity is checked because a row that was refused has the same key as the winner; removing
// by key alone would delete the winner's entry.
template<typename TDictionary, typename TKey> void RemoveUnique(TDictionary &AIds, const TKey &AKey, qint64 AIdentity)
{
    qint64 existing = 0;
    if (AIds.TryGetValueByKey(AKey, existing) && existing == AIdentity)
        AIds.TryDeleteByKey(AKey);
}

} // namespace

TSQL_UniqueGuidTableIndex::TSQL_UniqueGuidTableIndex(TSQL_Table *ASQL_Table, const QString &AFieldName)
    : TSQL_TableIndex(ASQL_Table, AFieldName), FIdsByGuid(kIndexCapacity, false)
{ }

void TSQL_UniqueGuidTableIndex::Clear()
{
    FIdsByGuid.Clear();
    TSQL_TableIndex::Clear();
}

bool TSQL_UniqueGuidTableIndex::AddRecord(TSQL_Record &ARecord, qint64 &AWinnerID, qint64 &ALoserID)
{
    return AddUnique(
        FIdsByGuid, ARecord.GetGuidOrZeroByIndex(FieldIndex(ARecord)), ARecord.GetIdentityValue(), AWinnerID, ALoserID);
}

// The entry is looked up by the value the row holds now, so an indexed field must not change
// between entering the row and removing it. The string and id indexes below work the same way.
void TSQL_UniqueGuidTableIndex::RemoveRecord(TSQL_Record &ARecord)
{
    RemoveUnique(FIdsByGuid, ARecord.GetGuidOrZeroByIndex(FieldIndex(ARecord)), ARecord.GetIdentityValue());
}

TSQL_UniqueStringTableIndex::TSQL_UniqueStringTableIndex(TSQL_Table *ASQL_Table, const QString &AFieldName)
    : TSQL_TableIndex(ASQL_Table, AFieldName), FIdsByString(kIndexCapacity, false)
{ }

void TSQL_UniqueStringTableIndex::Clear()
{
    FIdsByString.Clear();
    TSQL_TableIndex::Clear();
}

bool TSQL_UniqueStringTableIndex::AddRecord(TSQL_Record &ARecord, qint64 &AWinnerID, qint64 &ALoserID)
{
    return AddUnique(
        FIdsByString, ARecord.GetStringByIndex(FieldIndex(ARecord)), ARecord.GetIdentityValue(), AWinnerID, ALoserID);
}

void TSQL_UniqueStringTableIndex::RemoveRecord(TSQL_Record &ARecord)
{
    RemoveUnique(FIdsByString, ARecord.GetStringByIndex(FieldIndex(ARecord)), ARecord.GetIdentityValue());
}

// The lock covers both lookups, so the row cannot be removed between finding its identity and
// fetching it.
TSQL_Record *TSQL_UniqueStringTableIndex::Find(const QString &AFieldValue) const
{
    TSQL_TableLock lock(*FSQL_Table);
    qint64 identity = 0;
    if (!FIdsByString.TryGetValueByKey(AFieldValue, identity))
        return nullptr;
    return FSQL_Table->FindRecordByEntityID(identity);
}

TSQL_NonUniqueIdTableIndex::TSQL_NonUniqueIdTableIndex(TSQL_Table *ASQL_Table, const QString &AFieldName)
    : TSQL_TableIndex(ASQL_Table, AFieldName), FIdsById(kIndexCapacity, false)
{ }

void TSQL_NonUniqueIdTableIndex::Clear()
{
    FIdsById.Clear();
    TSQL_TableIndex::Clear();
}

// Many rows may share a value, so this index does not refuse a row and names neither winner nor
// loser.
bool TSQL_NonUniqueIdTableIndex::AddRecord(TSQL_Record &ARecord, qint64 &AWinnerID, qint64 &ALoserID)
{
    AWinnerID = 0;
    ALoserID = 0;
    FIdsById.Add(ARecord.GetIdOrZeroByIndex(FieldIndex(ARecord)), ARecord.GetIdentityValue());
    return true;
}

// The identity is needed beside the value to pick this row's entry out of those sharing the value.
void TSQL_NonUniqueIdTableIndex::RemoveRecord(TSQL_Record &ARecord)
{
    FIdsById.DeleteByKeyAndValue(ARecord.GetIdOrZeroByIndex(FieldIndex(ARecord)), ARecord.GetIdentityValue());
}

// Walks the rows indexed under AFieldValue and returns the first one not flagged deleted whose two
// given columns both match; nullptr when there is none. The index narrows the search, and the
// columns are compared row by row.
TSQL_Record *TSQL_NonUniqueIdTableIndex::FindFirstNonDeleted(
    qint64 AFieldValue, int AColumnIndex1, qint64 AColumnValue1, int AColumnIndex2, qint64 AColumnValue2) const
{
    TSQL_TableLock lock(*FSQL_Table);
    TStdNonUniqueIdKeyValDictionary<qint64>::PHashRecord entry = nullptr;
    while (FIdsById.Iterate(AFieldValue, entry)) {
        TSQL_Record *record = FSQL_Table->FindRecordByEntityID(entry->Value);
        if (record && !record->GetDeletedValue() && record->GetIdOrZeroByIndex(AColumnIndex1) == AColumnValue1
            && record->GetIdOrZeroByIndex(AColumnIndex2) == AColumnValue2)
            return record;
    }
    return nullptr;
}

// Calls the handler under the lock for each indexed row with this value, rows flagged deleted
// included. The handler may remove the row it is given, but not others with the same value, since
// the loop may already point at the entry of one of them.
void TSQL_NonUniqueIdTableIndex::Iterate(qint64 AFieldValue, const TIterateHandler &AIterateHandler) const
{
    TSQL_TableLock lock(*FSQL_Table);
    TStdNonUniqueIdKeyValDictionary<qint64>::PHashRecord entry = nullptr;
    FIdsById.Iterate(AFieldValue, entry);
    while (entry) {
        // Step on first: the handler may remove the current row and with it this entry.
        const qint64 identity = entry->Value;
        FIdsById.Iterate(AFieldValue, entry);
        if (TSQL_Record *record = FSQL_Table->FindRecordByEntityID(identity))
            AIterateHandler(record);
    }
}

TSQL_TableIndexes::TSQL_TableIndexes(TSQL_Table *ASQL_Table) : FSQL_Table(ASQL_Table) { }

TSQL_TableIndexes::~TSQL_TableIndexes() = default;

// Registers an index and returns it for lookups; the list owns it, and the pointer stays good
// while the list grows. Rows already in the table are not entered, so indexes are created before
// the first row is added.
TSQL_NonUniqueIdTableIndex *TSQL_TableIndexes::CreateNonUniqueIdTableIndex(const QString &AFieldName)
{
    auto index = std::make_unique<TSQL_NonUniqueIdTableIndex>(FSQL_Table, AFieldName);
    auto *result = index.get();
    TSQL_TableLock lock(*FSQL_Table);
    FTableIndexes.push_back(std::move(index));
    return result;
}

TSQL_UniqueGuidTableIndex *TSQL_TableIndexes::CreateUniqueGuidTableIndex(const QString &AFieldName)
{
    auto index = std::make_unique<TSQL_UniqueGuidTableIndex>(FSQL_Table, AFieldName);
    auto *result = index.get();
    TSQL_TableLock lock(*FSQL_Table);
    FTableIndexes.push_back(std::move(index));
    return result;
}

// Indexes are asked in the order they were created, so when a row conflicts in several unique
// ones, the earliest settles its conflict first.
TSQL_UniqueStringTableIndex *TSQL_TableIndexes::CreateUniqueStringTableIndex(const QString &AFieldName)
{
    auto index = std::make_unique<TSQL_UniqueStringTableIndex>(FSQL_Table, AFieldName);
    auto *result = index.get();
    TSQL_TableLock lock(*FSQL_Table);
    FTableIndexes.push_back(std::move(index));
    return result;
}

void TSQL_TableIndexes::Clear()
{
    for (const auto &index : FTableIndexes)
        index->Clear();
}

// Enters the row in every index or in none: if the third of three refuses, the first two give it
// up again, and the winner and loser it named are passed on. An index that raises instead is not
// undone here; the handler in AddLocked does that.
bool TSQL_TableIndexes::AddRecord(TSQL_Record &ARecord, qint64 &AWinnerID, qint64 &ALoserID)
{
    for (size_t i = 0; i < FTableIndexes.size(); ++i) {
        if (!FTableIndexes[i]->AddRecord(ARecord, AWinnerID, ALoserID)) {
            // Undo the indexes that took the row, so that the next attempt enters it once.
            for (size_t j = 0; j < i; ++j)
                FTableIndexes[j]->RemoveRecord(ARecord);
            return false;
        }
    }
    AWinnerID = 0;
    ALoserID = 0;
    return true;
}

// Runs in the same order as AddRecord. After a failed entry, the indexes that took the row are
// therefore cleared before the one that failed is reached and may raise again.
void TSQL_TableIndexes::RemoveRecord(TSQL_Record &ARecord)
{
    for (const auto &index : FTableIndexes)
        index->RemoveRecord(ARecord);
}

} // namespace bcv
