/*
 * Runs one ODBC connection: it connects on demand, executes statements, and switches the driver
 * between auto-commit and manual commit to form transactions. Driver failures mostly go through
 * Fail, which reads the diagnostics and, when the connection itself is lost, has TearDown free the
 * handles and mark the connection broken. That mark makes RequireOpen refuse further work until
 * Open or Close clears it. AutoCommit holds the mode the caller wants, while ExplicitTransaction
 * records that StartTransaction has overridden it, so Commit and Rollback use both to decide
 * whether to switch the driver back.
 */
#include "platform/dataaccess/DbConnection.h"

#include "platform/dataaccess/DbQuery.h"
#include "platform/dataaccess/OdbcSupport.h"
#include "platform/dataaccess/SqlTokenizer.h"

#include <openssl/err.h>

#include <algorithm>

namespace bcv {

using namespace odbc;

namespace {

// Carries the connection-level mark, so a caller that tests for lost connections treats a later
// use like the failure that broke the connection.
EDbError LostConnectionError()
{
    EDbError::Details details;
    details.ConnectionLevel = true;
    return EDbError(
        QStringLiteral("The database connection was lost; it must be opened again before it is used"), details);
}

SQLULEN IsolationAttribute(TIsolationLevel level)
{
    switch (level) {
    case ilReadUncommitted:
        return SQL_TXN_READ_UNCOMMITTED;
    case ilReadCommitted:
        return SQL_TXN_READ_COMMITTED;
    case ilRepeatableRead:
        return SQL_TXN_REPEATABLE_READ;
    case ilSerializable:
        return SQL_TXN_SERIALIZABLE;
    }
    // Reached only for a value outside the enumeration, which then counts as read committed.
    return SQL_TXN_READ_COMMITTED;
}

// A statement of ExecSql: registered with the connection so that a teardown frees it before disconnecting.
struct TScratchStatement {
    TDbConnection::Impl &Connection;
    SQLHSTMT Handle = SQL_NULL_HSTMT;
    explicit TScratchStatement(TDbConnection::Impl &connection) : Connection(connection)
    {
        // Registers the address before a handle exists, so TearDown sees whichever handle is
        // allocated later. TearDown nulls it after freeing, which keeps the destructor from
        // freeing it twice. There is one slot per connection, so two of these must not be alive at
        // once.
        Connection.Scratch = &Handle;
    }
    ~TScratchStatement()
    {
        Connection.Scratch = nullptr;
        if (Handle != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, Handle);
    }
};

} // namespace

void TDbConnection::Impl::RequireOpen(TDbConnection &self)
{
    // Broken has to be tested first: TearDown leaves a broken connection without a handle, so the
    // next test alone would reconnect silently and run the rest of a lost transaction in
    // auto-commit.
    if (Broken)
        throw LostConnectionError();
    if (Dbc == SQL_NULL_HDBC)
        self.Open();
}

void TDbConnection::Impl::Fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString &fallback)
{
    // The diagnostics must be read before TearDown, which frees the handle they are attached to.
    // This never returns normally; after a connection-level error the caller's handles are gone as
    // well.
    EDbError error = DiagnosticError(handleType, handle, Params.Provider, fallback);
    if (error.IsConnectionError())
        TearDown(true);
    throw error;
}

void TDbConnection::Impl::EndExplicitTransaction()
{
    if (!ExplicitTransaction)
        return;
    // Cleared before the observer is called, and this makes the function safe to repeat: when
    // Commit has ended the transaction and a later Fail reaches TearDown, the observer is not told
    // a second time.
    ExplicitTransaction = false;
    if (TransactionObserver)
        TransactionObserver(*Self, false);
}

// The shared way down for Close, Open, the destructor and lost connections; it may be called with
// nothing open. The argument becomes the new Broken state, so passing false also clears an earlier
// failure.
void TDbConnection::Impl::TearDown(bool broken)
{
    // Statements go before the connection, because SQLDisconnect drops the ones still allocated
    // and would leave the queries holding dead handles.
    for (TDbQuery *query : Queries)
        query->d->ReleaseStatement();
    if (Scratch && *Scratch != SQL_NULL_HSTMT) {
        SQLFreeHandle(SQL_HANDLE_STMT, *Scratch);
        *Scratch = SQL_NULL_HSTMT;
    }
    if (Dbc != SQL_NULL_HDBC) {
        // ODBC refuses to disconnect while a transaction is open, so pending work is rolled back
        // first. On a lost connection there is nobody to send the rollback to.
        if (!broken && (ExplicitTransaction || !AutoCommit))
            SQLEndTran(SQL_HANDLE_DBC, Dbc, SQL_ROLLBACK);
        SQLDisconnect(Dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, Dbc);
        Dbc = SQL_NULL_HDBC;
    }
    EndExplicitTransaction();
    // These two describe the server session just ended; a new session starts without a limit set
    // from here and may be on another server.
    AppliedStatementTimeout = 0;
    StatementTimeoutUnsupported = false;
    Broken = broken;
}

// Must follow TearDown in the destructor: once the list is empty, TearDown could no longer reach
// the queries' statements.
void TDbConnection::Impl::DetachQueries()
{
    for (TDbQuery *query : Queries)
        query->d->Connection = nullptr;
    Queries.clear();
}

// SQL Server takes the limit per statement, so a null handle needs no work. MySQL takes it per
// session, so the last value sent is remembered and repeats are skipped: a query with 30 sends SET
// once, and a following ExecSql sends 0 to lift it.
void TDbConnection::Impl::ApplyStatementTimeout(SQLHSTMT stmt, int seconds)
{
    if (Params.Provider == TDbProvider::SqlServer) {
        if (stmt != SQL_NULL_HSTMT)
            SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(seconds)), 0);
        return;
    }
    if (AppliedStatementTimeout == seconds || StatementTimeoutUnsupported)
        return;
    try {
        // Goes through ExecDirect because ExecSql itself calls this function and would recurse.
        ExecDirect(QStringLiteral("SET SESSION max_statement_time=%1").arg(seconds));
    } catch (const EDbError &e) {
        if (e.NativeError() != 1193) // unknown system variable: a server without statement time limits
            throw;
        StatementTimeoutUnsupported = true;
    }
    AppliedStatementTimeout = seconds;
}

qint64 TDbConnection::Impl::ExecDirect(const QString &sql)
{
    TScratchStatement stmt(*this);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, Dbc, &stmt.Handle)))
        Fail(SQL_HANDLE_DBC, Dbc, QStringLiteral("Allocating a statement failed"));
    TUtf8 text(sql);
    SQLRETURN rc = SQLExecDirect(stmt.Handle, text(), SQLINTEGER(text.Bytes.size()));
    // ODBC 3 reports a searched UPDATE or DELETE that touched no row this way; it is a success
    // with a count of 0.
    if (rc == SQL_NO_DATA)
        return 0;
    if (!SQL_SUCCEEDED(rc))
        Fail(SQL_HANDLE_STMT, stmt.Handle, QStringLiteral("The statement failed"));
    // Later results are walked because an error in a later statement of a batch shows up only when
    // SQLMoreResults reaches it. Otherwise the loop ends after one pass.
    const bool several = MayReturnSeveralResults(Params.Provider, sql);
    qint64 affected = -1;
    do {
        SQLLEN count = -1;
        // The last known count wins and unknown ones are passed over: results of 3, -1 and 5 give
        // 5, while 3 and -1 give 3.
        if (SQL_SUCCEEDED(SQLRowCount(stmt.Handle, &count)) && count >= 0)
            affected = count;
        rc = several ? SQLMoreResults(stmt.Handle) : SQL_NO_DATA;
    } while (SQL_SUCCEEDED(rc));
    if (rc != SQL_NO_DATA)
        Fail(SQL_HANDLE_STMT, stmt.Handle, QStringLiteral("The statement failed"));
    return affected;
}

TDbConnection::TDbConnection(const TDbConnectParams &params) : d(std::make_unique<Impl>())
{
    d->Params = params;
    d->Self = this;
}

TDbConnection::~TDbConnection()
{
    d->TearDown(false);
    d->DetachQueries();
}

const TDbConnectParams &TDbConnection::Params() const
{
    return d->Params;
}

void TDbConnection::SetParams(const TDbConnectParams &params)
{
    d->Params = params;
}

TDbProvider TDbConnection::Provider() const
{
    return d->Params.Provider;
}

void TDbConnection::Open()
{
    if (d->Dbc != SQL_NULL_HDBC && !d->Broken)
        return;
    // Clears the broken mark and leftover session state before connecting, so a failed attempt
    // leaves the connection closed, not broken.
    d->TearDown(false);
    TUtf8 connectionString(d->Params.OdbcConnectionString());
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, Environment(), &dbc)))
        throw EDbError(QStringLiteral("The ODBC driver manager could not allocate a connection"));
    // Has to be set before connecting, as it limits the connect call itself.
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(d->Params.LoginTimeout)), 0);
    const SQLRETURN rc
        = SQLDriverConnect(dbc, nullptr, connectionString(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    connectionString.Bytes.fill('\0'); // the password does not linger in freed memory
    if (!SQL_SUCCEEDED(rc)) {
        const EDbError diag = DiagnosticError(
            SQL_HANDLE_DBC, dbc, d->Params.Provider, QStringLiteral("Cannot connect to the database server"));
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        EDbError::Details details {diag.NativeError(), diag.SqlState(), true, true};
        QString message = diag.Message();
        // The driver manager reports an unknown driver name as IM002 and a driver library it
        // cannot load as 01000, so both get a message about the installation.
        if (diag.SqlState() == QLatin1String("IM002") || diag.SqlState() == QLatin1String("01000"))
            message = QStringLiteral("The ODBC driver \"%1\" is not installed or not registered in /etc/odbcinst.ini "
                                     "(install the %2 package): %3")
                          .arg(QLatin1String(d->Params.Provider == TDbProvider::MySql ? MySqlOdbcDriverName
                                                                                      : SqlServerOdbcDriverName),
                              QLatin1String(d->Params.Provider == TDbProvider::MySql ? "odbc-mariadb" : "tdsodbc"),
                              diag.Message());
        throw EDbError(message, details);
    }
    // Stored before the settings below are applied, so that Fail and TearDown can release the
    // handle if one of them is refused.
    d->Dbc = dbc;
    d->Broken = false;
    SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &d->GetDataExtensions, 0, nullptr);
    try {
        if (!d->AutoCommit
            && !SQL_SUCCEEDED(SQLSetConnectAttr(
                dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_OFF)), 0)))
            d->Fail(SQL_HANDLE_DBC, dbc, QStringLiteral("Switching auto-commit off failed"));
        // Sent only if a level was ever chosen; otherwise the server's own default stays in force.
        if (d->IsolationSet
            && !SQL_SUCCEEDED(SQLSetConnectAttr(
                dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(IsolationAttribute(d->Isolation)), 0)))
            d->Fail(SQL_HANDLE_DBC, dbc, QStringLiteral("Setting the transaction isolation level failed"));
    } catch (...) {
        // Fail may already have marked the connection broken; this second call resets that, so a
        // half-configured connection ends up simply closed and the next use may try again.
        d->TearDown(false);
        throw;
    }
}

void TDbConnection::Close()
{
    d->TearDown(false);
}

bool TDbConnection::Connected() const
{
    return d->Dbc != SQL_NULL_HDBC;
}

bool TDbConnection::IsBroken() const
{
    return d->Broken;
}

bool TDbConnection::AutoCommit() const
{
    return d->AutoCommit;
}

void TDbConnection::SetAutoCommit(bool on)
{
    if (d->AutoCommit == on)
        return;
    d->AutoCommit = on;
    // During an explicit transaction only the wish is stored, since ODBC commits open work when
    // auto-commit is switched on. Commit or Rollback then brings the driver to the wanted mode.
    if (d->Dbc != SQL_NULL_HDBC && !d->ExplicitTransaction
        && !SQL_SUCCEEDED(SQLSetConnectAttr(d->Dbc, SQL_ATTR_AUTOCOMMIT,
            reinterpret_cast<SQLPOINTER>(SQLULEN(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)), 0)))
        d->Fail(SQL_HANDLE_DBC, d->Dbc, QStringLiteral("Switching auto-commit failed"));
}

TIsolationLevel TDbConnection::IsolationLevel() const
{
    return d->Isolation;
}

void TDbConnection::SetIsolationLevel(TIsolationLevel level)
{
    d->Isolation = level;
    d->IsolationSet = true;
    if (d->Dbc != SQL_NULL_HDBC && !d->ExplicitTransaction
        && !SQL_SUCCEEDED(SQLSetConnectAttr(
            d->Dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(IsolationAttribute(level)), 0)))
        d->Fail(SQL_HANDLE_DBC, d->Dbc, QStringLiteral("Setting the transaction isolation level failed"));
}

void TDbConnection::StartTransaction()
{
    d->RequireOpen(*this);
    if (d->ExplicitTransaction)
        throw EDbError(QStringLiteral("A transaction is already active on this connection"));
    // ODBC has no begin call: with auto-commit off, the next statement opens the transaction. If
    // it was off already nothing is sent, and uncommitted earlier statements become part of this
    // transaction.
    if (d->AutoCommit
        && !SQL_SUCCEEDED(SQLSetConnectAttr(
            d->Dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_OFF)), 0)))
        d->Fail(SQL_HANDLE_DBC, d->Dbc, QStringLiteral("Starting a transaction failed"));
    d->ExplicitTransaction = true;
    if (d->TransactionObserver)
        d->TransactionObserver(*this, true);
}

void TDbConnection::Commit()
{
    if (d->Broken)
        throw LostConnectionError();
    if (d->Dbc == SQL_NULL_HDBC || !InTransaction())
        throw EDbError(QStringLiteral("No transaction is active on this connection"));
    // Remembered here because EndExplicitTransaction clears the flag, which is needed below to
    // decide on restoring auto-commit. The observer hears of the end before the outcome of the
    // commit is known.
    const bool explicitTransaction = d->ExplicitTransaction;
    d->EndExplicitTransaction();
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, d->Dbc, SQL_COMMIT))) {
        EDbError error = DiagnosticError(SQL_HANDLE_DBC, d->Dbc, d->Params.Provider, QStringLiteral("Commit failed"));
        if (error.IsConnectionError()) {
            d->TearDown(true);
            throw error;
        }
        // The results of this rollback and of the switch back are ignored so that the commit's own
        // error, read above, is the one raised.
        SQLEndTran(SQL_HANDLE_DBC, d->Dbc, SQL_ROLLBACK);
        if (explicitTransaction && d->AutoCommit)
            SQLSetConnectAttr(d->Dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_ON)), 0);
        throw error;
    }
    if (explicitTransaction && d->AutoCommit
        && !SQL_SUCCEEDED(SQLSetConnectAttr(
            d->Dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_ON)), 0)))
        d->Fail(SQL_HANDLE_DBC, d->Dbc, QStringLiteral("Switching auto-commit on failed"));
}

void TDbConnection::Rollback()
{
    // Unlike Commit this does not raise when there is nothing to end, so it can be called from
    // error handling after the connection was lost.
    if (d->Broken || d->Dbc == SQL_NULL_HDBC || !InTransaction()) {
        d->EndExplicitTransaction();
        return;
    }
    const bool explicitTransaction = d->ExplicitTransaction;
    d->EndExplicitTransaction();
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, d->Dbc, SQL_ROLLBACK))) {
        EDbError error = DiagnosticError(SQL_HANDLE_DBC, d->Dbc, d->Params.Provider, QStringLiteral("Rollback failed"));
        if (error.IsConnectionError()) {
            d->TearDown(true); // the server drops the lost connection's work itself
            return;
        }
        throw error;
    }
    // Must come after the rollback: switching auto-commit on with work still open would commit it.
    if (explicitTransaction && d->AutoCommit
        && !SQL_SUCCEEDED(SQLSetConnectAttr(
            d->Dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_ON)), 0)))
        d->Fail(SQL_HANDLE_DBC, d->Dbc, QStringLiteral("Switching auto-commit on failed"));
}

void TDbConnection::SetTransactionObserver(TTransactionObserver observer)
{
    d->TransactionObserver = std::move(observer);
}

bool TDbConnection::InTransaction() const
{
    // With auto-commit off, an open connection counts as in a transaction even before its first
    // statement; a closed one does not.
    return d->ExplicitTransaction || (d->Dbc != SQL_NULL_HDBC && !d->AutoCommit);
}

qint64 TDbConnection::ExecSql(const QString &sql)
{
    d->RequireOpen(*this);
    // Lifts a limit that an earlier query may have left on the MySQL session.
    d->ApplyStatementTimeout(SQL_NULL_HSTMT, 0);
    return d->ExecDirect(sql);
}

void TDbConnection::ExecScript(const QString &script)
{
    for (const QString &statement : SplitSqlScript(script, d->Params.Provider)) {
        try {
            ExecSql(statement);
        } catch (EDbError &e) {
            // The exception is caught by reference and rethrown as the same object, so the
            // statement text reaches the caller. In auto-commit mode the statements before the
            // failed one stay committed.
            e.SetStatement(statement);
            throw;
        }
    }
}

void TDbConnection::ReleaseThreadTlsState()
{
    ERR_clear_error();
}

} // namespace bcv
