/*
 * Connects callers to SQL Server or MySQL and recycles queries together with their open
 * connections. CreateQuery looks first for a transaction the calling thread has open, then for an
 * idle query in the pool, and only then makes a new query from the settings. Dropping the query
 * runs Free, and for a pooled one GiveBack, which pushes it into the pool or deletes it. Threads
 * share the pool mode, a generation counter and the registry of open transactions, so these are
 * atomic or locked. Nothing is pooled until Init has chosen a mode, and Done also ends pooling for
 * queries still in use.
 */
#include "sql/driver/SQL_Driver.h"

#include "foundation/crypto/SettingsCipher.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/StdThread.h"
#include "foundation/threads/ThreadID.h"

#include <mutex>
#include <vector>

namespace bcv {

namespace {

constexpr int kCommandTimeoutSecs = 300;
constexpr int kConnectionTimeoutSecs = 5;

// The key under which a pool subscribes to thread ends, so that it can unsubscribe by identity.
const char kThreadEndKey = 0;

} // namespace

QString ConnectionSettingsNotDefinedMessage()
{
    return QStringLiteral("Failed to connect to the database - the database connection settings are not defined");
}

// ---- TSQL_OwnedConnection -----------------------------------------------------------------------

TDbConnection *TSQL_OwnedConnection::Replace(const QString &AConnectionString)
{
    // The text alone does not decide: after Drop the old text is still stored, so a missing
    // connection leads to a new one even for the same text.
    if (FConnection && AConnectionString == FConnectionString)
        return nullptr;
    // Built in a local first: if the text is malformed this raises, and the connection and text
    // held so far stay as they were.
    auto connection = std::make_unique<TDbConnection>(TDbConnectParams::FromConnectionString(AConnectionString));
    FConnection = std::move(connection);
    FConnectionString = AConnectionString;
    return FConnection.get();
}

// ---- TSQL_Query ---------------------------------------------------------------------------------

void TSQL_QueryRelease::operator()(TSQL_Query *AQuery) const noexcept
{
    // Passing false leaves the choice between pool and destruction to the query's own state.
    AQuery->Free(false);
}

TSQL_Query::TSQL_Query()
{
    SetCommandTimeout(kCommandTimeoutSecs);
}

TSQL_Query::~TSQL_Query()
{
    // Dropped by hand, ahead of the member's own destruction, so that whatever closing the
    // connection leaves in this thread's TLS state is cleared by the next call.
    FOwned.Drop();
    TDbConnection::ReleaseThreadTlsState();
}

void TSQL_Query::SetConnection(TDbConnection *AConnection)
{
    // The base is switched over before the owned connection is freed, so it does not point at a
    // freed one in between.
    TDbQuery::SetConnection(AConnection);
    FOwned = TSQL_OwnedConnection();
}

void TSQL_Query::SetConnectionString(const QString &AConnectionString)
{
    // Null means the connection for this text is already in use, and the base keeps it. After
    // SetConnection nothing is owned, so even the earlier text makes a new connection.
    if (TDbConnection *connection = FOwned.Replace(AConnectionString))
        TDbQuery::SetConnection(connection);
}

void TSQL_Query::Free(bool ADetachFromPool) noexcept
{
    TSQL_QueryPool *pool = FPool;
    // The query deletes itself here, so it must have been created with new.
    if (ADetachFromPool || !pool) {
        FPool = nullptr;
        delete this;
        return;
    }
    // After this call the object may be deleted or already in another thread's hands, so no member
    // may be touched any more.
    pool->GiveBack(this);
}

// ---- TSQL_StoredProc ----------------------------------------------------------------------------

TSQL_StoredProc::TSQL_StoredProc()
{
    SetCommandTimeout(kCommandTimeoutSecs);
}

TSQL_StoredProc::~TSQL_StoredProc()
{
    // Same order as in the query's destructor: connection first, TLS state second.
    FOwned.Drop();
    TDbConnection::ReleaseThreadTlsState();
}

void TSQL_StoredProc::SetConnection(TDbConnection *AConnection)
{
    // As in TSQL_Query, the base takes the borrowed connection before the owned one goes.
    TDbStoredProc::SetConnection(AConnection);
    FOwned = TSQL_OwnedConnection();
}

void TSQL_StoredProc::SetConnectionString(const QString &AConnectionString)
{
    if (TDbConnection *connection = FOwned.Replace(AConnectionString))
        TDbStoredProc::SetConnection(connection);
}

// ---- TSQL_QueryPool -----------------------------------------------------------------------------

// Lets a thread-end notification that is already under way finish before the pool goes: the manager
// calls its handlers outside its own lock, so unsubscribing alone does not wait for them.
struct TSQL_QueryPool::TThreadEndGuard {
    // Held for the whole run of ThreadEnded, which is what makes Done wait for a handler in
    // progress.
    std::mutex Lock;
    // Null once the pool is done; a handler that comes later then does nothing.
    TSQL_QueryPool *Pool = nullptr;
};

TSQL_QueryPool::TSQL_QueryPool(TStdClock *AClock)
    : TStdAgingQueue<TSQL_Query *>(
        ExpirationMsecs, false,
        [](TSQL_Query *const &AQuery) {
            // Idle queries are deleted directly: Free, with FPool still set, would push them
            // straight back into the queue being emptied.
            AQuery->FPool = nullptr;
            delete AQuery;
        },
        AClock)
{ }

TSQL_QueryPool::~TSQL_QueryPool()
{
    // Cannot be left to the base destructor: by then the mode, the counter and the guard are gone,
    // while a thread-end handler could still reach the pool.
    Done();
}

void TSQL_QueryPool::Init(TSqlDriverType ADriverType)
{
    // Makes a repeated Init possible: the earlier subscription and the idle queries of the earlier
    // connection go first.
    Done();
    switch (ADriverType) {
    case sdtSqlServer: {
        // Each subscription gets a new guard. A late handler of an earlier one still holds the old
        // guard, whose Pool is null, and so cannot touch the queries of this round.
        FThreadEndGuard = std::make_shared<TThreadEndGuard>();
        FThreadEndGuard->Pool = this;
        FPoolMode = pmPerThread;
        // The handler shares ownership of the guard and reaches the pool only through it, so the
        // mutex it locks exists even when the pool is already gone.
        std::shared_ptr<TThreadEndGuard> guard = FThreadEndGuard;
        TStdThreadManager::SubscribeForThreadDestroy(
            TMethod<quint32>::Keyed(this, &kThreadEndKey, [guard](quint32 AThreadUID) {
                std::lock_guard lock(guard->Lock);
                if (guard->Pool)
                    guard->Pool->ThreadEnded(AThreadUID);
            }));
        break;
    }
    // No subscription is needed: every query is kept under tag 0, so the end of one thread leaves
    // the idle queries usable by the others.
    case sdtMySql:
        FPoolMode = pmAll;
        break;
    default:
        FPoolMode = pmNone;
        break;
    }
}

void TSQL_QueryPool::Done()
{
    if (FThreadEndGuard) {
        {
            // Blocks until a running handler has finished. The scope ends before the manager is
            // called, so the guard's lock is not held during that call.
            std::lock_guard lock(FThreadEndGuard->Lock);
            FThreadEndGuard->Pool = nullptr;
        }
        TStdThreadManager::UnsubscribeForThreadDestroy(TMethod<quint32>::Keyed(this, &kThreadEndKey, {}));
        FThreadEndGuard.reset();
    }
    // The mode and the counter change before Clear, so a query whose tests in GiveBack run from
    // here on is destroyed instead of landing in the emptied queue.
    FPoolMode = pmNone;
    // Queries in use now belong to the old connection and must not come back into a later one.
    ++FGeneration;
    Clear();
}

void TSQL_QueryPool::ThreadEnded(quint32 AThreadUID)
{
    // The tag is the thread UID that CreateQuery stored in the query. The caller holds the guard's
    // lock, so the pool cannot go away meanwhile.
    ClearAllTagged(AThreadUID);
}

void TSQL_QueryPool::GiveBack(TSQL_Query *AQuery)
{
    bool keep = false;
    // Free is noexcept, so an exception from the clean-up must not leave this method. It counts as
    // a reason to destroy the query, since one that cannot be closed or unprepared is not fit for
    // reuse.
    try {
        if (AQuery->Active())
            AQuery->Close();
        AQuery->Unprepare();
        // Parameter checking stays off in an idle query; OpenQuery turns it on again before it
        // sets a statement.
        AQuery->SetParamCheck(false);
        AQuery->Params().Clear();
        // The destructor does this for a query that is destroyed; one that goes back to the pool
        // needs it here.
        TDbConnection::ReleaseThreadTlsState();
        const TDbConnection *connection = AQuery->Connection();
        // A lost connection is never pooled again, nor one that would hand an open transaction to the
        // next user.
        keep = connection && AQuery->AutoFreeConnection() && !connection->IsBroken() && !connection->InTransaction()
            && connection->AutoCommit() && PoolMode() != pmNone && AQuery->FPoolGeneration == FGeneration.load();
        // The tag is the one noted when the query was made, not that of the current thread, so a
        // query given back elsewhere still returns to the thread it belongs to.
        if (keep)
            Push(AQuery, AQuery->FThreadUID);
    } catch (...) {
        keep = false;
    }
    if (!keep) {
        AQuery->FPool = nullptr;
        delete AQuery;
    }
}

// ---- TSQL_Driver --------------------------------------------------------------------------------

// One entry per open transaction: a connection is used by one thread at a time, so the thread that
// started the transaction is the one whose statements belong to it until it ends.
struct TSQL_Driver::TTransactionConnections {
    struct TEntry {
        quint32 ThreadID;
        TDbConnection *Connection;
    };
    std::mutex Lock;
    std::vector<TEntry> Entries; // guarded by Lock

    // The connection's old entry goes in both cases, so a connection has at most one entry, and a
    // new start puts it at the end, where OfThisThread looks first.
    void Note(TDbConnection &AConnection, bool AActive)
    {
        std::lock_guard guard(Lock);
        // Ended on whichever thread: a commit may run on another thread than the start.
        std::erase_if(Entries, [&](const TEntry &AEntry) { return AEntry.Connection == &AConnection; });
        if (AActive)
            Entries.push_back({GetCurrentThreadID(), &AConnection});
    }
    /// The connection of the calling thread's latest open transaction, or null.
    TDbConnection *OfThisThread()
    {
        const quint32 threadID = GetCurrentThreadID();
        std::lock_guard guard(Lock);
        // Backwards, to meet the latest start first. A thread that starts a transaction on A and
        // then on B gets B; once B has ended it gets A again.
        for (auto entry = Entries.rbegin(); entry != Entries.rend(); ++entry)
            if (entry->ThreadID == threadID)
                return entry->Connection;
        return nullptr;
    }
};

TSQL_Driver::TSQL_Driver(TSQL_DatabaseConnectionSettings *ASQL_DatabaseConnectionSettingsPtr, TStdClock *APoolClock)
    : FSQL_DatabaseConnectionSettingsPtr(ASQL_DatabaseConnectionSettingsPtr),
      FPool(std::make_unique<TSQL_QueryPool>(APoolClock)),
      FTransactions(std::make_shared<TTransactionConnections>())
{ }

// Members go in reverse order, the registry before the pool. Observers of connections freed with
// the pool then find their weak pointer empty and do nothing.
TSQL_Driver::~TSQL_Driver() = default;

const TSQL_DatabaseConnectionSettings &TSQL_Driver::Settings() const
{
    if (!FSQL_DatabaseConnectionSettingsPtr)
        throw Exception(ConnectionSettingsNotDefinedMessage());
    return *FSQL_DatabaseConnectionSettingsPtr;
}

TSqlDriverType TSQL_Driver::GetSqlDriverType() const
{
    // With sdtInvalid the statement and parameter rewrites raise an invalid driver code, whereas
    // CreateConnectionString reports the missing settings through Settings.
    return FSQL_DatabaseConnectionSettingsPtr ? FSQL_DatabaseConnectionSettingsPtr->DBDriver : sdtInvalid;
}

QString TSQL_Driver::CreateConnectionString(const TSQL_DatabaseConnectionSettings &ASQL_DatabaseConnectionSettings)
{
    const TSQL_DatabaseConnectionSettings &s = ASQL_DatabaseConnectionSettings;
    TDbConnectParams params;
    SplitServerAndPort(DecryptSettingsString(s.DBDataSource), params.Server, params.Port);
    switch (s.DBDriver) {
    case sdtSqlServer:
        params.Provider = TDbProvider::SqlServer;
        break;
    case sdtMySql:
        params.Provider = TDbProvider::MySql;
        break;
    default:
        s.RaiseInvalidDriverCodeException();
    }
    params.Database = DecryptSettingsString(s.DBCatalogue);
    params.User = DecryptSettingsString(s.DBLogin);
    params.Password = DecryptSettingsString(s.DBPassword);
    return params.ConnectionString();
}

QString TSQL_Driver::CreateConnectionString() const
{
    return CreateConnectionString(Settings());
}

std::unique_ptr<TDbConnection> TSQL_Driver::CreateConnection(const QString &AConnectionString) const
{
    // The settings are needed only when the text is empty; with a text of its own this works
    // without a settings record.
    auto connection = std::make_unique<TDbConnection>(TDbConnectParams::FromConnectionString(
        AConnectionString.isEmpty() ? CreateConnectionString() : AConnectionString));
    ConfigureConnection(*connection);
    return connection;
}

void TSQL_Driver::ConfigureConnection(TDbConnection &AConnection) const
{
    AConnection.SetIsolationLevel(ilRepeatableRead);
    AConnection.SetAutoCommit(true);
    // Copied, changed and set back as a whole, so that the server, database and login taken from
    // the connection string are kept.
    TDbConnectParams params = AConnection.Params();
    // The TLS files come from the driver's settings even when the connection was made from a
    // caller's text. The settings may be null in that case, hence the test.
    if (params.Provider == TDbProvider::MySql && FSQL_DatabaseConnectionSettingsPtr
        && FSQL_DatabaseConnectionSettingsPtr->SupportsSsl()) {
        params.SslKey = FSQL_DatabaseConnectionSettingsPtr->SslKey;
        params.SslCert = FSQL_DatabaseConnectionSettingsPtr->SslCert;
        params.SslCaCert = FSQL_DatabaseConnectionSettingsPtr->SslCaCert;
    }
    params.LoginTimeout = kConnectionTimeoutSecs;
    AConnection.SetParams(params);
}

TSQL_QueryPtr TSQL_Driver::CreateQuery()
{
    // Checked before the pool, because an idle query would bring another connection and run
    // outside the transaction. The new query owns nothing and has no pool, so dropping it leaves
    // the connection and its transaction alone.
    if (TDbConnection *transaction = FTransactions->OfThisThread()) {
        TSQL_QueryPtr query(new TSQL_Query);
        query->SetConnection(transaction);
        return query;
    }
    // Every connection handed out here reports its transactions, whichever thread ends them.
    const auto observe = [this](TSQL_Query &AQuery) {
        // The observer holds the registry weakly, so it does not keep it alive, and a connection
        // that outlives the driver finds nothing to report to.
        std::weak_ptr<TTransactionConnections> transactions = FTransactions;
        AQuery.Connection()->SetTransactionObserver([transactions](TDbConnection &AConnection, bool AActive) {
            if (std::shared_ptr<TTransactionConnections> registry = transactions.lock())
                registry->Note(AConnection, AActive);
        });
    };
    // Read once, so that the whole call follows one mode.
    const TSQL_QueryPool::TPoolMode mode = FPool->PoolMode();
    if (mode == TSQL_QueryPool::pmNone) {
        TSQL_QueryPtr query = CreateQuery(CreateConnectionString());
        observe(*query);
        return query;
    }
    const quint32 threadID = GetCurrentThreadID();
    quint32 tag = 0;
    if (mode == TSQL_QueryPool::pmPerThread) {
        tag = TStdThreadManager::GetThreadUID(threadID);
        // A thread the manager does not know never ends visibly, so its connections would linger.
        if (tag == 0) {
            TSQL_QueryPtr query = CreateQuery(CreateConnectionString());
            observe(*query);
            return query;
        }
    }
    // Read before the query is made. If the counter is 3 here and Done raises it to 4 meanwhile,
    // the query keeps 3 and GiveBack destroys it.
    const quint32 generation = FPool->FGeneration.load();
    TSQL_Query *idle = nullptr;
    // A query from the pool still has its observer, configuration, tag and generation, so nothing
    // is set again.
    if (FPool->Pop(idle, tag))
        return TSQL_QueryPtr(idle);
    TSQL_QueryPtr query = CreateQuery(CreateConnectionString());
    observe(*query);
    if (mode == TSQL_QueryPool::pmPerThread)
        query->FThreadID = threadID;
    query->FThreadUID = tag;
    // Set only after the connection is configured and observed: if one of those steps raises,
    // FPool is still null and the query is destroyed, not pooled.
    query->FPool = FPool.get();
    query->FPoolGeneration = generation;
    return query;
}

TSQL_QueryPtr TSQL_Driver::CreateQuery(const QString &AConnectionString) const
{
    TSQL_QueryPtr query(new TSQL_Query);
    // A new query owns no connection yet, so this always makes one and the pointer used next is
    // not null.
    query->SetConnectionString(AConnectionString);
    ConfigureConnection(*query->Connection());
    return query;
}

std::unique_ptr<TSQL_StoredProc> TSQL_Driver::CreateStoredProc() const
{
    auto proc = std::make_unique<TSQL_StoredProc>();
    proc->SetConnectionString(CreateConnectionString());
    proc->SetParamCheck(false);
    ConfigureConnection(*proc->Connection());
    return proc;
}

void TSQL_Driver::ExecuteStatements(
    const QStringList &AStatements, bool AUseTransaction, bool ASkipSqlCleanup, bool ANoPreconnect) const
{
    // This connection has no transaction observer, so CreateQuery does not hand out queries on it
    // while the script runs.
    std::unique_ptr<TDbConnection> connection = CreateConnection();
    if (AUseTransaction) {
        // Outside the try block: if opening or starting fails, there is no transaction to roll
        // back.
        connection->Open();
        connection->StartTransaction();
    }
    try {
        ExecuteStatements(AStatements, *connection, ASkipSqlCleanup, ANoPreconnect);
        // Inside the try block, so a failed commit leads to the rollback as well.
        if (AUseTransaction)
            connection->Commit();
    } catch (...) {
        if (AUseTransaction) {
            try {
                connection->Rollback();
            } catch (...) {
                // The statement's failure is the one to report; closing the connection drops the rest.
            }
        }
        throw;
    }
}

void TSQL_Driver::ExecuteStatements(
    const QStringList &AStatements, TDbConnection &AConnection, bool ASkipSqlCleanup, bool ANoPreconnect) const
{
    Q_UNUSED(ANoPreconnect);
    if (AStatements.isEmpty())
        return;
    QStringList lines;
    if (ASkipSqlCleanup) {
        lines = AStatements;
    } else {
        // Read once before the loop, so that all lines of a script are rewritten for the same
        // server.
        const TSqlDriverType driverType = GetSqlDriverType();
        for (const QString &line : AStatements)
            lines << AdjustSqlString(driverType, line);
    }
    try {
        AConnection.ExecScript(lines.join(QStringLiteral("\r\n")));
    } catch (const EDbError &e) {
        // The new error has the statement in its message, while the native code, SQL state and
        // connection flags are copied for callers that test them. Other exception types pass
        // through unchanged.
        EDbError failure(e.Message() + QStringLiteral("\r\n\r\n") + e.Statement(),
            EDbError::Details {e.NativeError(), e.SqlState(), e.IsConnectionError(), e.IsConnectFailure()});
        failure.SetStatement(e.Statement());
        throw failure;
    }
}

void TSQL_Driver::ExecuteStatement(
    const QString &AStatement, bool AUseTransaction, bool ASkipSqlCleanup, bool ANoPreconnect) const
{
    // Returns before a connection is made.
    if (AStatement.isEmpty())
        return;
    ExecuteStatements(QStringList {AStatement}, AUseTransaction, ASkipSqlCleanup, ANoPreconnect);
}

QString TSQL_Driver::AdjustSqlString(const QString &ASQLString) const
{
    return AdjustSqlString(GetSqlDriverType(), ASQLString);
}

QString TSQL_Driver::AdjustSqlString(TSqlDriverType ADriverType, const QString &ASQLString)
{
    switch (ADriverType) {
    case sdtSqlServer:
        return ASQLString;
    case sdtMySql:
        break;
    default:
        RaiseInvalidSqlDriverCode(ADriverType);
    }
    QString sql = ASQLString;
    sql.replace(QLatin1Char('['), QLatin1Char('`')).replace(QLatin1Char(']'), QLatin1Char('`'));
    // The blank in front belongs to the pattern, so a longer name that merely ends in getdate() is
    // left alone.
    sql.replace(QLatin1String(" getdate()"), QLatin1String(" NOW()"), Qt::CaseInsensitive);
    sql.replace(QLatin1String(" getutcdate()"), QLatin1String(" UTC_TIMESTAMP()"), Qt::CaseInsensitive);
    static const QString selectTop = QStringLiteral("SELECT TOP ");
    // "SELECT TOP 5 Id FROM T" leaves "5 Id FROM T" as the rest; the first blank is at 1, so the
    // row count is "5" and the result is "SELECT Id FROM T LIMIT 5".
    if (sql.startsWith(selectTop, Qt::CaseInsensitive)) {
        const QString rest = Trim(sql.mid(selectTop.size()));
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        const QString rowCount = blank < 0 ? QString() : rest.left(blank);
        sql = QLatin1String("SELECT ") + rest.mid(blank + 1) + QLatin1String(" LIMIT ") + rowCount;
    }
    return sql;
}

QString TSQL_Driver::AdjustSqlParameter(const QString &AParameterName) const
{
    return AdjustSqlParameter(GetSqlDriverType(), AParameterName);
}

QString TSQL_Driver::AdjustSqlParameter(TSqlDriverType ADriverType, const QString &AParameterName)
{
    if (AParameterName.isEmpty())
        return AParameterName;
    // "@Id" becomes "Id" for SQL Server and "v_Id" for MySQL; "Id" stays as it is for both.
    const bool variable = AParameterName.startsWith(QLatin1Char('@'));
    switch (ADriverType) {
    case sdtSqlServer:
        return variable ? Trim(AParameterName.mid(1)) : AParameterName;
    case sdtMySql:
        return variable ? QLatin1String("v_") + AParameterName.mid(1) : AParameterName;
    default:
        RaiseInvalidSqlDriverCode(ADriverType);
    }
}

void TSQL_Driver::OpenQuery(TSQL_Query &AQuery, const QString &ASQLString) const
{
    AQuery.Unprepare();
    // Rebuilt from nothing, so that no value of an earlier statement is bound by accident.
    AQuery.Params().Clear();
    // Must come before SetSql, since a query from the pool arrives with parameter checking off.
    AQuery.SetParamCheck(true);
    AQuery.SetSql(AdjustSqlString(ASQLString));
    AQuery.Prepare();
    AQuery.Open();
}

QString TSQL_Driver::DBGUIDReference() const
{
    if (!FSQL_DatabaseConnectionSettingsPtr || FSQL_DatabaseConnectionSettingsPtr->DBGUID.isEmpty())
        return QString();
    return QStringLiteral("|DatabaseGUID=") + FSQL_DatabaseConnectionSettingsPtr->DBGUID;
}

void TSQL_Driver::RaiseInvalidDriverCodeException() const
{
    RaiseInvalidSqlDriverCode(GetSqlDriverType());
}

} // namespace bcv
