// The one place where the system meets the data-access layer: connection strings from the stored
// settings, configured connections, queries from a pool of idle ones, stored procedures, statement
// lists, and the rewrite of the SQL Server dialect every statement is written in for MySQL servers.
#pragma once

#include "foundation/threads/StdAgingQueue.h"
#include "platform/dataaccess/DbQuery.h"
#include "sql/driver/SQL_DatabaseConnectionSettings.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

namespace bcv {

class TSQL_Driver;
class TSQL_QueryPool;
class TSQL_Query;

/// A connection made from a connection string and owned by the query or stored procedure that made it.
class TSQL_OwnedConnection
{
public:
    const QString &ConnectionString() const { return FConnectionString; }
    bool AutoFreeConnection() const { return FConnection != nullptr; }
    /// Frees the owned connection.
    void Drop() { FConnection.reset(); }
    /// A different text drops the owned connection and makes a new, unconnected one from it, which is
    /// returned; the same text returns nullptr. Raises EDbError for a malformed text.
    TDbConnection *Replace(const QString &AConnectionString);

private:
    QString FConnectionString;
    std::unique_ptr<TDbConnection> FConnection;
};

/// Gives a query back with TSQL_Query::Free(false) when its holder goes.
struct TSQL_QueryRelease {
    void operator()(TSQL_Query *AQuery) const noexcept;
};
/// A query from TSQL_Driver::CreateQuery. Dropping it gives the query back (to the pool when it came
/// from there); `ptr.release()->Free(true)` destroys it instead.
using TSQL_QueryPtr = std::unique_ptr<TSQL_Query, TSQL_QueryRelease>;

/// A query that may own its connection, with a command time-out of 300 s. Used by one thread at a
/// time together with its connection; failures raise EDbError. Not copyable.
class TSQL_Query : public TDbQuery
{
public:
    TSQL_Query();
    /// Frees an owned connection and clears the calling thread's TLS error state.
    ~TSQL_Query() override;

    /// Uses a borrowed connection; an owned one is freed first.
    void SetConnection(TDbConnection *AConnection);
    const QString &ConnectionString() const { return FOwned.ConnectionString(); }
    /// A different text frees an owned connection and makes, uses and owns a new one (unconfigured:
    /// TSQL_Driver::CreateQuery(AConnectionString) configures it). Raises EDbError for a malformed text.
    void SetConnectionString(const QString &AConnectionString);
    bool AutoFreeConnection() const { return FOwned.AutoFreeConnection(); }

    /// Gives the query back; the caller must not touch it afterwards. A query without a pool, or with
    /// ADetachFromPool, is destroyed; a pooled one is closed, unprepared, stripped of its parameters
    /// and put back for its thread tag, unless its connection was lost, is borrowed, is inside a
    /// transaction or has auto-commit off, or the pool was emptied since the query was made: then it is
    /// destroyed. Never throws.
    void Free(bool ADetachFromPool = false) noexcept;

    /// The tag it goes back under: the pooled thread's UID in per-thread mode, else 0.
    quint32 ThreadUID() const { return FThreadUID; }
    bool IsPooled() const { return FPool != nullptr; }

private:
    friend class TSQL_Driver;
    friend class TSQL_QueryPool;

    TSQL_OwnedConnection FOwned;
    TSQL_QueryPool *FPool = nullptr; // not owned; set while the query belongs to a pool
    quint32 FThreadUID = 0;
    quint32 FThreadID = 0;
    quint32 FPoolGeneration = 0;
};

/// A stored procedure on a connection it owns, with a command time-out of 300 s; never pooled. Used by
/// one thread at a time; failures raise EDbError.
class TSQL_StoredProc : public TDbStoredProc
{
public:
    TSQL_StoredProc();
    ~TSQL_StoredProc() override;

    void SetConnection(TDbConnection *AConnection);
    const QString &ConnectionString() const { return FOwned.ConnectionString(); }
    void SetConnectionString(const QString &AConnectionString);
    bool AutoFreeConnection() const { return FOwned.AutoFreeConnection(); }

private:
    TSQL_OwnedConnection FOwned;
};

/// The idle queries, each keeping its connection open, with the tag of the thread that may take it
/// and an expiry of 30 s. SQL Server connections are per thread (the thread manager's UID; a thread it
/// does not know gets unpooled queries), MySQL connections are shared by all threads. Any thread may
/// take and give back queries; Init and Done run while no statement runs (connect, disconnect). Create
/// and free it on a thread with an event loop: its expiry timer runs there. Expired queries are freed on
/// whichever thread meets them.
class TSQL_QueryPool : public TStdAgingQueue<TSQL_Query *>
{
public:
    enum TPoolMode { pmNone, pmPerThread, pmAll };

    static constexpr int ExpirationMsecs = 30000;

    /// AClock (tests) must outlive the pool.
    explicit TSQL_QueryPool(TStdClock *AClock = nullptr);
    /// Done, then every idle query is freed.
    ~TSQL_QueryPool();
    TSQL_QueryPool(const TSQL_QueryPool &) = delete;
    TSQL_QueryPool &operator=(const TSQL_QueryPool &) = delete;

    /// Done, then the mode of the driver kind: SQL Server per thread (and the idle queries of a thread
    /// that ends are freed with it), MySQL all, anything else none.
    void Init(TSqlDriverType ADriverType);
    /// Frees every idle query and returns to pmNone; queries in use are destroyed when given back.
    void Done();
    TPoolMode PoolMode() const { return FPoolMode.load(); }

private:
    friend class TSQL_Driver;
    friend class TSQL_Query;
    struct TThreadEndGuard;

    void GiveBack(TSQL_Query *AQuery);
    void ThreadEnded(quint32 AThreadUID);

    std::atomic<TPoolMode> FPoolMode {pmNone};
    std::atomic<quint32> FGeneration {0};
    std::shared_ptr<TThreadEndGuard> FThreadEndGuard;
};

/// Turns the connection settings into connections and queries. The settings record is borrowed and read
/// at every call, so a changed record takes effect with the next connection made. Any thread may create
/// queries and run statements; the driver outlives every query it made. Not copyable.
class TSQL_Driver
{
public:
    /// APoolClock (tests) times the pool's expiry and must outlive the driver.
    explicit TSQL_Driver(
        TSQL_DatabaseConnectionSettings *ASQL_DatabaseConnectionSettingsPtr, TStdClock *APoolClock = nullptr);
    virtual ~TSQL_Driver();
    TSQL_Driver(const TSQL_Driver &) = delete;
    TSQL_Driver &operator=(const TSQL_Driver &) = delete;

    TSQL_DatabaseConnectionSettings *SQL_DatabaseConnectionSettingsPtr() const
    {
        return FSQL_DatabaseConnectionSettingsPtr;
    }
    void SetSQL_DatabaseConnectionSettingsPtr(TSQL_DatabaseConnectionSettings *APtr)
    {
        FSQL_DatabaseConnectionSettingsPtr = APtr;
    }
    /// The settings' driver kind; sdtInvalid without settings.
    TSqlDriverType GetSqlDriverType() const;

    /// "Provider Name=…;Login Prompt=False;Server=…;Port=…;Database=…;User ID=…;Password=…" from the
    /// deciphered values; the server upper-cased, the port split off at ":" or ",". Values that hold ";"
    /// or quotes are quoted, so none can add an option. It holds the password: hand it only to a
    /// connection. Raises "Invalid SQL driver code: " for another driver kind, EConvertError for a port
    /// that is no number.
    static QString CreateConnectionString(const TSQL_DatabaseConnectionSettings &ASQL_DatabaseConnectionSettings);
    QString CreateConnectionString() const;
    /// A new, configured, unconnected connection from the text (or the built one when empty). The caller
    /// owns it.
    std::unique_ptr<TDbConnection> CreateConnection(const QString &AConnectionString = QString()) const;
    /// Repeatable read, no prompt, auto-commit, a 5 s connection time-out, and for MySQL with a client
    /// key and certificate in the settings TLS with them (and the CA, whose certificate is then verified).
    void ConfigureConnection(TDbConnection &AConnection) const;

    /// A query for this thread. While the thread has an explicit transaction open on a connection of
    /// this driver's queries (StartTransaction on CreateQuery()->Connection()), a new unpooled query
    /// borrowing that connection, so that every statement the thread runs meanwhile, through the forms
    /// without a query too, joins its transaction. Otherwise an idle query of the pool for this thread,
    /// or a new one (pooled by the pool's mode). The holder gives it back.
    TSQL_QueryPtr CreateQuery();
    /// A new query owning a configured connection made from the text; never pooled.
    TSQL_QueryPtr CreateQuery(const QString &AConnectionString) const;
    /// A new stored procedure owning a configured connection from the settings. The caller owns it.
    std::unique_ptr<TSQL_StoredProc> CreateStoredProc() const;

    /// Runs the statements as one script on a connection of its own, inside one transaction when
    /// AUseTransaction (committed on success, rolled back on failure). Failures as the other form.
    void ExecuteStatements(
        const QStringList &AStatements, bool AUseTransaction, bool ASkipSqlCleanup, bool ANoPreconnect) const;
    /// Runs the lines, each rewritten for the driver unless ASkipSqlCleanup, as one script split into
    /// statements, in the connection's commit mode; nothing for an empty list. A failing statement stops
    /// it and raises EDbError with the server's message, CR LF CR LF and the statement. ANoPreconnect is
    /// accepted for the callers that pass it: connections are made when first used anyway.
    void ExecuteStatements(
        const QStringList &AStatements, TDbConnection &AConnection, bool ASkipSqlCleanup, bool ANoPreconnect) const;
    /// Nothing for an empty text; otherwise the first form with one line.
    void ExecuteStatement(
        const QString &AStatement, bool AUseTransaction, bool ASkipSqlCleanup, bool ANoPreconnect) const;

    /// The statement for the driver kind: unchanged for SQL Server; for MySQL every "[" and "]" becomes
    /// "`" (literals included), " getdate()" becomes " NOW()", " getutcdate()" " UTC_TIMESTAMP()" (with
    /// the blank, case ignored), and a statement beginning "SELECT TOP n " loses the TOP clause and ends
    /// with " LIMIT n". Plain text replacement; raises for another driver kind.
    QString AdjustSqlString(const QString &ASQLString) const;
    static QString AdjustSqlString(TSqlDriverType ADriverType, const QString &ASQLString);
    /// A variable name for the driver kind: "@Name" becomes "Name" (trimmed) on SQL Server and "v_Name"
    /// on MySQL; other names and "" stay; raises for another driver kind.
    QString AdjustSqlParameter(const QString &AParameterName) const;
    static QString AdjustSqlParameter(TSqlDriverType ADriverType, const QString &AParameterName);

    /// Unprepares, puts in the rewritten statement (parameters rebuilt empty), prepares and opens.
    void OpenQuery(TSQL_Query &AQuery, const QString &ASQLString) const;

    /// "|DatabaseGUID=" and the settings' DBGUID; empty without settings or GUID.
    QString DBGUIDReference() const;
    /// Raises "Invalid SQL driver code: " and the settings' driver kind.
    [[noreturn]] void RaiseInvalidDriverCodeException() const;

    TSQL_QueryPool &Pool() { return *FPool; }

protected:
    /// The settings, or "Failed to connect to the database - the database connection settings are not
    /// defined" without a record.
    const TSQL_DatabaseConnectionSettings &Settings() const;

    TSQL_DatabaseConnectionSettings *FSQL_DatabaseConnectionSettingsPtr;
    std::unique_ptr<TSQL_QueryPool> FPool;

private:
    struct TTransactionConnections;
    /// The connections of CreateQuery's queries that are inside an explicit transaction, by the thread
    /// that started it; shared with the connections' observers, which may outlive the driver.
    std::shared_ptr<TTransactionConnections> FTransactions;
};

/// The message of a connect call without usable connection settings.
QString ConnectionSettingsNotDefinedMessage();

} // namespace bcv
