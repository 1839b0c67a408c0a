/*
 * Runs a group of billing writes as one transaction and tells the rest of the program about them
 * after the commit. The caller's function writes on the query it is given and lists the rows to
 * announce; GlLockRows can be called inside it to hold rows until the transaction ends. A separate
 * step hook, shared by the process behind a mutex, can interrupt the work between writes.
 */
#include "records/billing/BillingTransaction.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DBC_Monitor.h"
#include "sql/rows/SqlNames.h"

#include <algorithm>
#include <mutex>

namespace bcv {

namespace {

std::mutex gStepHookLock;
TGlStepHook gStepHook;

} // namespace

void GlWriteInOneTransaction(TDBC_Factory *ADBC_Factory, void *ABroadcaster,
    const std::function<void(TSQL_Query &AQuery, std::vector<TGlAnnouncement> &AAnnounce)> &AWrites,
    const std::function<void()> &AAfterCommit)
{
    std::vector<TGlAnnouncement> announce;
    {
        // The inner block releases the query before the announcements start.
        TSQL_QueryPtr query = ADBC_Factory->CreateQuery();
        TDbConnection &connection = *query->Connection();
        connection.StartTransaction();
        try {
            AWrites(*query, announce);
            connection.Commit();
        } catch (...) {
            // Rethrowing also skips the announcements and AAfterCommit.
            connection.Rollback();
            throw;
        }
    }
    // The listed records must still be alive here, after AWrites has returned.
    for (const TGlAnnouncement &entry : announce) {
        TDBC_Base *controller = entry.Record->ParentDBC();
        controller->DBC_Monitor()->FireDBCMT(controller->EntityType(), entry.Record->GetIdentityValue(),
            entry.TransactionType, ABroadcaster, entry.Record, controller, false, entry.Record->DbcmtId());
    }
    if (AAfterCommit)
        AAfterCommit();
}

void GlLockRows(TDBC_Factory *ADBC_Factory, TSQL_Query &AQuery, const QString &ATableName, const QString &AIdentityName,
    QList<qint64> AIDs)
{
    // Ids 9, 0, 4 become "4,9"; an empty list returns early because "IN ()" is not valid SQL.
    AIDs.removeAll(0);
    if (AIDs.isEmpty())
        return;
    std::sort(AIDs.begin(), AIDs.end());
    QStringList ids;
    for (qint64 id : AIDs)
        ids << QString::number(id);
    const QString table = CheckedSqlName(ATableName);
    const QString identity = CheckedSqlName(AIdentityName);
    const bool mySql = ADBC_Factory->GetSqlDriverType() != sdtSqlServer;
    const QString sql = mySql
        ? QStringLiteral("SELECT [%1] FROM [%2] WHERE [%1] IN (%3) ORDER BY [%1] FOR UPDATE")
        : QStringLiteral("SELECT [%1] FROM [%2] WITH (UPDLOCK, ROWLOCK) WHERE [%1] IN (%3) ORDER BY [%1]");
    ADBC_Factory->sqlIterate(AQuery, sql.arg(identity, table, ids.join(QLatin1Char(','))), [](TSQL_Query &) {});
}

void SetGlStepHook(TGlStepHook AHook)
{
    std::lock_guard guard(gStepHookLock);
    gStepHook = std::move(AHook);
}

void GlStep(const QString &AStep)
{
    // The hook runs from a copy outside the lock, so it may call SetGlStepHook itself.
    TGlStepHook hook;
    {
        std::lock_guard guard(gStepHookLock);
        hook = gStepHook;
    }
    if (hook)
        hook(AStep);
}

} // namespace bcv
