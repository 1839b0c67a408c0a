/*
 * Holds TT_ACTIONS rows in one of two roles: rows loaded for one entity, highest id first, or new
 * records held back as a batch. A batch fills through Push, which numbers the records as they
 * arrive, and drains through Post, which hands them one by one to TDBC_UserActionRecord::Post.
 * Both take the table lock, so another thread cannot push into a running post.
 */
#include "security/DBC_UserActionRecordTable.h"

#include "datacache/DBC_Factory.h"
#include "security/ClassDBC_UserActions.h"

#include <algorithm>

namespace bcv {

TDBC_UserActionRecordTable::TDBC_UserActionRecordTable(TDBC_Factory *ADBC_Factory)
    : TDBC_Table(ADBC_Factory->GetDBC<TDBC_UserActions>(), QStringLiteral("TT_ACTIONS"), QStringLiteral("ACTION_ID"),
        QString(), QString(), 0)
{ }

std::unique_ptr<TSQL_Table> TDBC_UserActionRecordTable::GetCopy(bool ACopyRecords)
{
    auto copy = std::make_unique<TDBC_UserActionRecordTable>(FParentDBC->DBC_Factory());
    if (ACopyRecords)
        copy->AddRecordsFromSqlTable(*this);
    return copy;
}

void TDBC_UserActionRecordTable::LoadTable(TUserActionEntityType AUserActionEntityType, qint64 AEntityID)
{
    const QString column = static_cast<TDBC_UserActions *>(FParentDBC)->GetEntityFieldName(AUserActionEntityType, true);
    // A kind without a column loads nothing and leaves the rows already held.
    if (column.isEmpty())
        return;
    TSQL_WhereQueryBuilder where;
    where.AddCondition(column, Variant(AEntityID), ftLargeint, QStringLiteral("="), QStringLiteral("AND"));
    TDBC_Table::LoadTable(where, QStringLiteral("ACTION_ID DESC"), QStringList());
}

bool TDBC_UserActionRecordTable::Iterate(const TIterateHandler &AIterateHandler)
{
    return TSQL_Table::Iterate(fAll, [&AIterateHandler](TSQL_Record *ARecord, bool &AStop) {
        AIterateHandler(static_cast<TDBC_UserActionRecord *>(ARecord), AStop);
    });
}

void TDBC_UserActionRecordTable::Consume(const TConsumeHandler &AConsumeHandler)
{
    ForEach(fAll,
        [&AConsumeHandler](TSQL_Record *ARecord) { AConsumeHandler(static_cast<TDBC_UserActionRecord *>(ARecord)); });
}

void TDBC_UserActionRecordTable::Push(std::unique_ptr<TDBC_UserActionRecord> ARecord)
{
    const TSQL_TableLock lock(*this);
    // The provisional id keeps the push order: three pushes into an empty table get 1, 2 and 3.
    ARecord->SetIdentityValue(GetCount() + 1);
    AddRecord(ARecord.release(), true);
}

void TDBC_UserActionRecordTable::Post(void *ABroadcaster, TStdPooledThread *AThread)
{
    const TSQL_TableLock lock(*this);
    QList<qint64> ids = GetAllRecordsIds();
    // Ascending ids give back the push order.
    std::sort(ids.begin(), ids.end());
    for (const qint64 id : ids) {
        // The record leaves the table first because its own Post frees it on every path; if that
        // throws, the later records stay here.
        TSQL_Record *record = RemoveRecordByEntityID(id);
        if (record)
            TDBC_UserActionRecord::Post(
                std::unique_ptr<TDBC_UserActionRecord>(static_cast<TDBC_UserActionRecord *>(record)), ABroadcaster,
                AThread);
    }
}

} // namespace bcv
