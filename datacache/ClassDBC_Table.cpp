/*
 * Fills a table with records read from the database and writes its rows back as inserts, updates
 * or deletes. Each load makes one prototype record that builds the SELECT and reads the result,
 * and AddRows stores a copy of it per row. Writes end in WriteAll, which notifies row after row
 * under the table's lock. The overloads that take a table hand it to a job on its parent's thread
 * pool; the others loop in the calling thread.
 */
#include "datacache/ClassDBC_Base.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"

namespace bcv {

namespace {

constexpr qsizetype kLoadBatchCount = 50;

} // namespace

// The base class is built from the parent's factory and record creator, so AParentDBC must not be
// null.
TDBC_Table::TDBC_Table(TDBC_Base *AParentDBC, const QString &ATableName, const QString &AIdentityName,
    const QString &ADeletedFieldName, const QString &AForeignKeyName, qint64 AForeignKeyValue)
    : TSQL_Table(AParentDBC->DBC_Factory(), AParentDBC->DatabaseRecordCreator(), ATableName, AIdentityName,
        ADeletedFieldName, AForeignKeyName, AForeignKeyValue),
      FParentDBC(AParentDBC)
{ }

std::unique_ptr<TSQL_Table> TDBC_Table::GetCopy(bool ACopyRecords)
{
    // The copy keeps this table's parent and foreign key; without ACopyRecords none of the rows
    // are carried over.
    auto copy = std::make_unique<TDBC_Table>(
        FParentDBC, FTableName, FIdentityName, FDeletedFieldName, FForeignKeyName, FForeignKeyValue);
    if (ACopyRecords)
        copy->AddRecordsFromSqlTable(*this);
    return copy;
}

void TDBC_Table::NotifyDBC_Insert(void *ABroadcaster)
{
    RunBulkWrite(TDBC_Record::nkInsert, ABroadcaster, nullptr);
}

void TDBC_Table::NotifyDBC_Update(void *ABroadcaster)
{
    RunBulkWrite(TDBC_Record::nkUpdate, ABroadcaster, nullptr);
}

void TDBC_Table::NotifyDBC_Delete(void *ABroadcaster)
{
    RunBulkWrite(TDBC_Record::nkDelete, ABroadcaster, nullptr);
}

void TDBC_Table::NotifyDBC_Insert(std::unique_ptr<TDBC_Table> ATable, void *ABroadcaster)
{
    ForkBulkWrite(TDBC_Record::nkInsert, std::move(ATable), ABroadcaster);
}

void TDBC_Table::NotifyDBC_Update(std::unique_ptr<TDBC_Table> ATable, void *ABroadcaster)
{
    ForkBulkWrite(TDBC_Record::nkUpdate, std::move(ATable), ABroadcaster);
}

void TDBC_Table::NotifyDBC_Delete(std::unique_ptr<TDBC_Table> ATable, void *ABroadcaster)
{
    ForkBulkWrite(TDBC_Record::nkDelete, std::move(ATable), ABroadcaster);
}

// AKind is a TNotifyKind passed as an int; a value other than these three writes nothing.
void TDBC_Table::RunBulkWrite(int AKind, void *ABroadcaster, TStdPooledThread *AThread)
{
    switch (TDBC_Record::TNotifyKind(AKind)) {
    case TDBC_Record::nkInsert:
        NotifyDBC_Insert(ABroadcaster, AThread);
        break;
    case TDBC_Record::nkUpdate:
        NotifyDBC_Update(ABroadcaster, AThread);
        break;
    case TDBC_Record::nkDelete:
        NotifyDBC_Delete(ABroadcaster, AThread);
        break;
    }
}

// Parent and rows come from ATable, not from this object, whose own rows are not written. The
// caller has given up its pointer, and ABroadcaster travels into the job as a raw pointer.
void TDBC_Table::ForkBulkWrite(int AKind, std::unique_ptr<TDBC_Table> ATable, void *ABroadcaster)
{
    if (!ATable)
        throw Exception(QStringLiteral("Cannot write a table: no table was given"));
    // Read before the move below, which leaves ATable empty.
    TDBC_Base *parent = ATable->FParentDBC;
    // The job owns the table (and its rows) from here on, also when it never runs.
    auto owner = std::make_shared<std::unique_ptr<TDBC_Table>>(std::move(ATable));
    // Capturing the shared_ptr keeps the lambda copyable, which a captured unique_ptr would not.
    parent->ThreadPool()->Fork([owner, AKind, ABroadcaster](TStdPooledThread *AThread) {
        (*owner)->RunBulkWrite(AKind, ABroadcaster, AThread);
        // Frees the table as soon as the write ends, even if a copy of the lambda lives on. After
        // an exception this is skipped and the table goes with the last copy.
        owner->reset();
    });
}

void TDBC_Table::NotifyDBC_Delete(void *ABroadcaster, TStdPooledThread *AThread)
{
    WriteAll(TDBC_Record::nkDelete, ABroadcaster, AThread);
}

void TDBC_Table::NotifyDBC_Insert(void *ABroadcaster, TStdPooledThread *AThread)
{
    WriteAll(TDBC_Record::nkInsert, ABroadcaster, AThread);
}

void TDBC_Table::NotifyDBC_Update(void *ABroadcaster, TStdPooledThread *AThread)
{
    WriteAll(TDBC_Record::nkUpdate, ABroadcaster, AThread);
}

void TDBC_Table::WriteAll(int AKind, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Held for the whole loop, so that a reader of the table never sees it half written.
    TSQL_TableLock lock(*this);
    // A row that is not a TDBC_Record ends the loop with an exception, after the rows before it
    // have had their notification.
    for (int i = 0; i < GetCount(); ++i) {
        auto *record = dynamic_cast<TDBC_Record *>(GetItem(i));
        if (!record)
            throw Exception(QStringLiteral("Cannot write row %1 of %2: it is not a row of a controller")
                                .arg(GetItem(i)->GetIdentityValue())
                                .arg(FTableName));
        // The rows stay the table's whatever the virtual write answers.
        record->RunNotification(TDBC_Record::TNotifyKind(AKind), ABroadcaster, AThread, false, nullptr);
    }
}

std::unique_ptr<TDBC_Record> TDBC_Table::CreatePrototype(const QStringList &ANonSelectableFields) const
{
    std::unique_ptr<TDBC_Record> prototype = FParentDBC->CreateDatabaseRecord();
    // Set here, before the callers ask the prototype for its SELECT.
    prototype->SetNonSelectable(ANonSelectableFields);
    return prototype;
}

void TDBC_Table::AddRows(TSQL_Query &AQuery, const TSQL_Parameters &AParameters, TDBC_Record &APrototype)
{
    // ReadFields overwrites the one prototype for each result row, so the table needs a copy per
    // row; adding the prototype itself would make every entry the same object.
    FSQL_Core->sqlIterate(AQuery, AParameters, [&](TSQL_Query &ARow) {
        APrototype.ReadFields(ARow);
        AddRecord(APrototype.GetCopy().release(), true);
    });
}

// Loads at most kLoadBatchCount ids per SELECT: 120 ids take three, with 50, 50 and 20 ids. The
// order condition is part of each SELECT, so it sorts within a batch and not across batches.
void TDBC_Table::AddRowsByIds(const TStdUniqueIdList &AIDs, TDBC_Record &APrototype, const QString &AOrderCondition)
{
    // Without ids no query is made and the table stays as it is.
    if (AIDs.Count() == 0)
        return;
    TSQL_QueryPtr query = FSQL_Core->CreateQuery();
    AIDs.Batch(kLoadBatchCount, [&](const TStdUniqueIdList &ABatch) {
        // Built anew for each batch, so that the ids of the batch before do not stay in the
        // condition; only the query object is reused.
        TSQL_WhereQueryBuilder where;
        where.SetTableName(APrototype.TableName());
        where.AddIdListCondition(APrototype.IdentityName(), ABatch);
        TSQL_Parameters parameters;
        APrototype.CreateSelectQueryBuilder(where, AOrderCondition).GetParameters(parameters);
        AddRows(*query, parameters, APrototype);
    });
}

// Nothing is cleared first: the loaded rows are added to those already in the table, as in the
// other overloads.
void TDBC_Table::LoadTable(
    const QList<TIndexedVariant> &AForeignKeys, const QString &AOrderCondition, const QStringList &ANonSelectableFields)
{
    std::unique_ptr<TDBC_Record> prototype = CreatePrototype(ANonSelectableFields);
    TSQL_Parameters parameters;
    parameters.SetSqlQuery(prototype->CreateSelectSQL(AForeignKeys, AOrderCondition));
    TSQL_QueryPtr query = FSQL_Core->CreateQuery();
    AddRows(*query, parameters, *prototype);
}

void TDBC_Table::LoadTable(
    const TStdUniqueIdList &AIDs, const QString &AOrderCondition, const QStringList &ANonSelectableFields)
{
    std::unique_ptr<TDBC_Record> prototype = CreatePrototype(ANonSelectableFields);
    AddRowsByIds(AIDs, *prototype, AOrderCondition);
}

void TDBC_Table::LoadTable(const TSQL_WhereQueryBuilder &AWhereQueryBuilder, const QString &AOrderCondition,
    const QStringList &ANonSelectableFields)
{
    std::unique_ptr<TDBC_Record> prototype = CreatePrototype(ANonSelectableFields);
    TSQL_Parameters parameters;
    prototype->CreateSelectQueryBuilder(AWhereQueryBuilder, AOrderCondition).GetParameters(parameters);
    TSQL_QueryPtr query = FSQL_Core->CreateQuery();
    AddRows(*query, parameters, *prototype);
}

// Loads with no field marked non-selectable and no order condition; ids whose rows the table
// already holds are not filtered out here.
void TDBC_Table::AddRecords(const TStdUniqueIdList &AIDs)
{
    std::unique_ptr<TDBC_Record> prototype = CreatePrototype({});
    AddRowsByIds(AIDs, *prototype, QString());
}

} // namespace bcv
