#include "datacache/ClassDBC_Base.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "sql/rows/SqlNames.h"

namespace bcv {

namespace {

/// How long one slice of a wait for a load lasts before the waiting thread serves its synchronisers.
constexpr quint32 kLoadWaitSliceMsecs = 20;

} // namespace

TDBC_ForeignKeysLoadThread::TDBC_ForeignKeysLoadThread(TStdThreadPool *AThreadPool, TDBC_ForeignKeys *AForeignKeys)
    : TStdPooledThread(AThreadPool), FForeignKeys(AForeignKeys)
{ }

void TDBC_ForeignKeysLoadThread::Execute()
{
    TDBC_ForeignKeys &keys = *FForeignKeys;
    try {
        TSQL_Core &core = *keys.FParentDBC->DBC_Factory();
        TSQL_QueryPtr query = core.CreateQuery();
        const QString foreignKey = BracketedSqlName(keys.FForeignKeyFieldName);
        QString sql
            = QStringLiteral("SELECT %1, %2 FROM %3")
                  .arg(BracketedSqlName(keys.FPrimaryKeyFieldName), foreignKey, BracketedSqlName(keys.FTableName));
        if (!keys.FTrackNullForeignKeys)
            sql += QStringLiteral(" WHERE (%1<>0) AND (NOT (%1 IS NULL))").arg(foreignKey);
        core.sqlIterate(*query, sql, [&](TSQL_Query &ARow) {
            if (IsAborted())
                throw EAbort();
            const Variant id = ARow.FieldByName(keys.FPrimaryKeyFieldName).Value();
            const Variant foreignKeyValue = ARow.FieldByName(keys.FForeignKeyFieldName).Value();
            std::lock_guard guard(keys.FForeignKeysLock);
            // A row id met twice keeps its first value.
            keys.FForeignKeys.TryAdd(
                id.IsNull() ? 0 : id.ToInt64(), foreignKeyValue.IsNull() ? 0 : foreignKeyValue.ToInt64());
        });
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        // The map keeps what was read; the next Reload tries again.
        qCWarning(lcDataCache).noquote() << QStringLiteral("Loading the foreign keys %1 of %2 failed: %3")
                                                .arg(keys.FForeignKeyFieldName, keys.FTableName,
                                                    QString::fromUtf8(e.what()));
    }
    keys.LoadFinished();
}

TDBC_ForeignKeys::TDBC_ForeignKeys(
    TDBC_Base *AParentDBC, const QString &AForeignKeyFieldName, bool ATrackNullForeignKeys)
    : FForeignKeys(1024, false),
      FParentDBC(AParentDBC),
      FForeignKeyFieldName(AForeignKeyFieldName),
      FTrackNullForeignKeys(ATrackNullForeignKeys)
{ }

TDBC_ForeignKeys::~TDBC_ForeignKeys()
{
    {
        std::lock_guard guard(FForeignKeysLock);
        if (FLoadThread)
            FLoadThread->AbortThread();
    }
    WaitForLoad();
    // The load thread sets the event while it holds the lock: the lock must be free before it is destroyed.
    std::lock_guard guard(FForeignKeysLock);
}

void TDBC_ForeignKeys::Reload()
{
    if (IsLoading())
        return;
    QString tableName, primaryKeyName;
    int primaryKeyIndex = -1, foreignKeyIndex = -1;
    {
        std::unique_ptr<TDBC_Record> record = FParentDBC->CreateDatabaseRecord();
        tableName = record->TableName();
        primaryKeyName = record->IdentityName();
        primaryKeyIndex = record->GetIndexByName(primaryKeyName);
        foreignKeyIndex = record->GetIndexByName(FForeignKeyFieldName);
    }
    TDBC_ForeignKeysLoadThread *thread = nullptr;
    {
        std::lock_guard guard(FForeignKeysLock);
        if (FLoadingLockCount > 0)
            return;
        FTableName = tableName;
        FPrimaryKeyFieldName = primaryKeyName;
        FPrimaryKeyIndex = primaryKeyIndex;
        FForeignKeyIndex = foreignKeyIndex;
        FForeignKeys.Clear();
        FLoadingLockCount = 1;
        FLoadedEvent.ResetEvent();
        try {
            thread = new TDBC_ForeignKeysLoadThread(FParentDBC->ThreadPool(), this);
        } catch (...) {
            FLoadingLockCount = 0;
            FLoadedEvent.SetEvent();
            throw;
        }
        FLoadThread = thread;
    }
    thread->Resume();
}

void TDBC_ForeignKeys::UpdateKeys(TSQL_Record *ASQL_Record) noexcept
{
    try {
        WaitForLoad();
        std::lock_guard guard(FForeignKeysLock);
        if (!ASQL_Record || FPrimaryKeyIndex < 0 || FForeignKeyIndex < 0)
            return;
        const qint64 foreignKey = ASQL_Record->GetIdOrZeroByIndex(FForeignKeyIndex);
        const qint64 id = ASQL_Record->GetIdOrZeroByIndex(FPrimaryKeyIndex);
        if (FTrackNullForeignKeys || foreignKey != 0)
            FForeignKeys.AddOrSetValue(id, foreignKey);
        else
            // The row no longer points anywhere: keeping its old pair would answer for a link that is gone.
            FForeignKeys.TryDeleteByKey(id);
    } catch (...) {
        // A row of another shape than the controller's leaves the map as it is.
    }
}

bool TDBC_ForeignKeys::HasKeyPair(qint64 APrimaryKeyID, qint64 AForeignKeyID)
{
    WaitForLoad();
    std::lock_guard guard(FForeignKeysLock);
    qint64 foreignKey = 0;
    return FForeignKeys.TryGetValueByKey(APrimaryKeyID, foreignKey) && foreignKey == AForeignKeyID;
}

bool TDBC_ForeignKeys::IsLoading() const
{
    std::lock_guard guard(FForeignKeysLock);
    return FLoadingLockCount > 0;
}

void TDBC_ForeignKeys::WaitForLoad()
{
    // The load needs no other thread, so it ends on its own (or at its abort); meanwhile a waiting main
    // thread keeps serving its queue.
    while (!FLoadedEvent.WaitFor(kLoadWaitSliceMsecs))
        TStdWinSynchronizer::ProcessThreadQueues();
}

void TDBC_ForeignKeys::LoadFinished()
{
    std::lock_guard guard(FForeignKeysLock);
    FLoadingLockCount = 0;
    FLoadThread = nullptr;
    FLoadedEvent.SetEvent();
}

} // namespace bcv
