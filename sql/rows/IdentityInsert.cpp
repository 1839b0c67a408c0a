#include "sql/rows/IdentityInsert.h"

#include "platform/dataaccess/DbConnection.h"
#include "platform/dataaccess/DbError.h"
#include "sql/driver/ServingWait.h"
#include "sql/rows/SqlNames.h"

namespace bcv {

namespace {

constexpr int kInsertAttempts = 3;
constexpr int kLookUpAttempts = 8;
constexpr quint32 kFirstWaitMsecs = 100;

const QString kCrLf = QStringLiteral("\r\n");

// The INSERT and the identity the server gave it, on AQuery's connection as it stands.
qint64 ReadIdentity(TSQL_Core &ACore, TSQL_Query &AQuery, const QString &AInsertSql, const TSQL_ParamArray &AParams)
{
    if (ACore.GetSqlDriverType() == sdtSqlServer) {
        // One batch: SCOPE_IDENTITY() then answers this INSERT, never an identity made by a trigger
        // (every tracked table's trigger inserts into the change log) or another session.
        const Variant value = ACore.sqlGetValue(AQuery,
            QStringLiteral("SET NOCOUNT ON;") + kCrLf + AInsertSql + QLatin1Char(';') + kCrLf
                + QLatin1String("SELECT CAST(SCOPE_IDENTITY() AS BIGINT)"),
            AParams);
        return value.IsNull() ? 0 : value.ToInt64();
    }
    if (AParams.isEmpty())
        ACore.sqlExec(AQuery, AInsertSql);
    else
        ACore.sqlExec(AQuery, AInsertSql, AParams);
    // LAST_INSERT_ID() is per session (a trigger's inserts do not change it for the caller), so it is
    // read on the same connection.
    const Variant value = ACore.sqlGetValueOrNull(AQuery, QStringLiteral("SELECT LAST_INSERT_ID()"));
    return value.IsEmptyOrNull() ? 0 : value.ToInt64();
}

// The INSERT, the identity the server gave it and the follow-up, on AQuery's connection as it stands.
qint64 InsertAndReadIdentity(TSQL_Core &ACore, TSQL_Query &AQuery, const QString &AInsertSql,
    const TSQL_ParamArray &AParams, const TIdentityInsertFollowUp &AFollowUp)
{
    const qint64 identity = ReadIdentity(ACore, AQuery, AInsertSql, AParams);
    if (AFollowUp && identity != 0)
        AFollowUp(identity);
    return identity;
}

// A deadlock or lock-wait time-out: MySQL 1205 and 1213, SQL Server 1205 (deadlock victim) and 1222.
bool IsLockConflict(TSQL_Core &ACore, const EDbError &AError)
{
    const int other = ACore.GetSqlDriverType() == sdtSqlServer ? 1222 : 1213;
    return AError.NativeError() == 1205 || AError.NativeError() == other;
}

void RollbackQuietly(TDbConnection &AConnection)
{
    try {
        AConnection.Rollback();
    } catch (const Exception &) {
        // The failure that led here is the one to report; a lost connection has dropped the work.
    }
}

// Whether the row with AIdentity exists. The read locks the row, so while the lost session still
// holds it (its commit or rollback not yet over) the read waits for the final state. Raises EDbError
// when the server cannot be asked.
bool RowExists(TSQL_Core &ACore, TSQL_Query &AQuery, const QString &ATableName, const QString &AIdentityName,
    qint64 AIdentity, const EDbError &ALost)
{
    const QString sql = IdentityLookUpSql(ACore.GetSqlDriverType(), ATableName, AIdentityName, AIdentity);
    TDbConnection *connection = AQuery.Connection();
    quint32 waitMsecs = kFirstWaitMsecs;
    QString lastMessage = ALost.Message();
    EDbError::Details lastDetails {ALost.NativeError(), ALost.SqlState(), true, false};
    for (int attempt = 1; attempt <= kLookUpAttempts; ++attempt) {
        try {
            if (connection->IsBroken() || !connection->Connected())
                connection->Open();
            return ACore.sqlGetValue(AQuery, sql).ToInt64() > 0;
        } catch (const EDbError &e) {
            // A lock-wait time-out: the lost session still holds the row; ask again.
            if (!e.IsConnectionError() && !e.IsConnectFailure() && !IsLockConflict(ACore, e))
                throw;
            lastMessage = e.Message();
            lastDetails = {e.NativeError(), e.SqlState(), true, e.IsConnectFailure()};
            SleepServing(waitMsecs);
            waitMsecs = qMin<quint32>(waitMsecs * 2, 2000);
        }
    }
    throw EDbError(QStringLiteral("The connection to the database was lost while a new row of %1 was being saved, "
                                  "and whether it was saved could not be found out: %2 Check the connection, then "
                                  "look for the row before saving it again.")
                       .arg(ATableName, lastMessage),
        lastDetails);
}

} // namespace

QString IdentityLookUpSql(
    TSqlDriverType ADriver, const QString &ATableName, const QString &AIdentityName, qint64 AIdentity)
{
    const bool sqlServer = ADriver == sdtSqlServer;
    return QStringLiteral("SELECT COUNT(*) FROM ") + BracketedSqlName(ATableName)
        + (sqlServer ? QStringLiteral(" WITH (READCOMMITTEDLOCK, ROWLOCK)") : QString()) + QStringLiteral(" WHERE ")
        + BracketedSqlName(AIdentityName) + QStringLiteral(" = ") + QString::number(AIdentity)
        + (sqlServer ? QString() : QStringLiteral(" LOCK IN SHARE MODE"));
}

qint64 ExecIdentityInsert(TSQL_Core &ACore, TSQL_Query &AQuery, const QString &AInsertSql,
    const TSQL_ParamArray &AParams, const QString &ATableName, const QString &AIdentityName,
    const TIdentityInsertFollowUp &AFollowUp)
{
    TDbConnection *connection = AQuery.Connection();
    if (!connection || connection->InTransaction())
        return InsertAndReadIdentity(ACore, AQuery, AInsertSql, AParams, AFollowUp);
    quint32 waitMsecs = kFirstWaitMsecs;
    for (int attempt = 1;; ++attempt) {
        qint64 identity = 0;
        bool committing = false;
        try {
            if (connection->IsBroken())
                connection->Open();
            connection->StartTransaction();
            identity = InsertAndReadIdentity(ACore, AQuery, AInsertSql, AParams, AFollowUp);
            committing = true;
            connection->Commit();
            return identity;
        } catch (const EDbError &e) {
            if (!e.IsConnectionError() && !e.IsConnectFailure()) {
                // The server refused a statement (or the commit): nothing of the transaction stays. A
                // deadlock or lock-wait time-out is worth another attempt, as the statement runner's.
                RollbackQuietly(*connection);
                if (!IsLockConflict(ACore, e) || attempt >= kInsertAttempts)
                    throw;
                SleepServing(waitMsecs);
                waitMsecs *= 2;
                continue;
            }
            if (committing && identity != 0 && RowExists(ACore, AQuery, ATableName, AIdentityName, identity, e))
                return identity;
            if (committing && identity == 0)
                throw;
            // Not stored: the transaction died with its connection before it committed.
            if (attempt >= kInsertAttempts)
                throw;
            SleepServing(waitMsecs);
            waitMsecs *= 2;
        } catch (...) {
            RollbackQuietly(*connection);
            throw;
        }
    }
}

} // namespace bcv
