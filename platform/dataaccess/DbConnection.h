// One connection to the shared database through ODBC: opening and closing, auto-commit and
// transactions, statements without parameters and scripts.
#pragma once

#include "platform/dataaccess/DbConnectParams.h"
#include "platform/dataaccess/DbError.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace bcv {

class TDbQuery;

enum TIsolationLevel : quint8 {
    ilReadUncommitted,
    ilReadCommitted,
    ilRepeatableRead,
    ilSerializable,
};

/// A connection that any thread may use, one thread at a time together with the queries on it; it
/// holds no thread-bound state. Not copyable. Every failure raises EDbError; a connection-level one
/// (IsConnectionError) leaves the connection broken: its queries lose their statements and it runs
/// nothing more until Open or Close is called, so that a lost transaction is never continued in
/// auto-commit. Closing or destroying it closes the queries on it; queries outlive it detached.
class TDbConnection
{
public:
    explicit TDbConnection(const TDbConnectParams &params = {});
    ~TDbConnection();
    Q_DISABLE_COPY_MOVE(TDbConnection)

    const TDbConnectParams &Params() const;
    /// Takes effect when the connection is next made (after Close, or on a closed connection).
    void SetParams(const TDbConnectParams &params);
    TDbProvider Provider() const;

    /// Connects when not connected (a broken connection is closed and made again); the driver never
    /// prompts. Queries open their connection themselves on first use.
    void Open();
    /// Rolls back an open transaction, frees every query's statement and disconnects; clears IsBroken.
    void Close();
    bool Connected() const;
    /// A connection-level failure happened and neither Open nor Close has been called since.
    bool IsBroken() const;

    /// On by default: each statement commits by itself. Off: statements accumulate until Commit.
    bool AutoCommit() const;
    void SetAutoCommit(bool on);
    /// Applied when connecting and, outside an explicit transaction, at once. Unset: the server's default.
    TIsolationLevel IsolationLevel() const;
    void SetIsolationLevel(TIsolationLevel level);

    /// Begins an explicit transaction (connecting first); raises when one is active.
    void StartTransaction();
    /// Ends the transaction; raises when none runs (auto-commit on and no StartTransaction). A failed
    /// commit is rolled back before it raises.
    void Commit();
    /// Ends the transaction without its changes. Does nothing when none runs or the connection is
    /// broken or closed: the server has dropped the work of a lost connection already.
    void Rollback();
    /// Statements are not committed one by one: an explicit transaction runs or auto-commit is off.
    bool InTransaction() const;

    /// Told with true when StartTransaction has begun an explicit transaction, and with false when it
    /// ends in any way (Commit, Rollback, a lost connection, Close, destruction), on the thread that
    /// made the change. Called with no lock held; must not throw. One observer; empty removes it.
    using TTransactionObserver = std::function<void(TDbConnection &connection, bool active)>;
    void SetTransactionObserver(TTransactionObserver observer);

    /// Runs one statement as written (no parameters, no time limit); the count of rows affected, -1 when
    /// the driver gives none.
    qint64 ExecSql(const QString &sql);
    /// Runs a script statement by statement (SplitSqlScript) in this connection's commit mode. A
    /// failure stops it and raises the statement's EDbError with Statement() set.
    void ExecScript(const QString &script);

    /// Clears the calling thread's TLS error queue, which the client library shares across the
    /// connections a thread touches, so that a stale error cannot fail the next connection's TLS call.
    static void ReleaseThreadTlsState();

    struct Impl; ///< internal to the layer (OdbcSupport.h)

private:
    friend class TDbQuery;
    std::unique_ptr<Impl> d;
};

} // namespace bcv
