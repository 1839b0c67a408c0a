// Internal to the data-access layer: the only header that includes ODBC's. Value plans shared by
// result columns and parameters, diagnostics, and the connection's state seen by its queries.
#pragma once

#include "foundation/core/Variant.h"
#include "platform/dataaccess/DbConnection.h"
#include "platform/dataaccess/DbQuery.h"
#include "platform/dataaccess/FieldType.h"

#include <sql.h>
#include <sqlext.h>

#include <QHash>

#include <vector>

namespace bcv::odbc {

/// The process's ODBC environment, made on first use and kept for the life of the process: drivers
/// may still be unloading connections of other threads while static objects are destroyed.
SQLHENV Environment();

/// Text crosses to the drivers as UTF-8 through the narrow functions: the connection's character set is
/// utf8mb4 (MariaDB) or ClientCharset UTF-8 (FreeTDS). The MariaDB driver's own UTF-16 conversion
/// miscounts units whose low byte is 0xD8 to 0xDB ("Ø", "Ù"), adding or cutting characters.
struct TUtf8 {
    explicit TUtf8(const QString &text) : Bytes(text.toUtf8()) { }
    SQLCHAR *operator()() { return reinterpret_cast<SQLCHAR *>(Bytes.data()); }
    QByteArray Bytes;
};

/// The diagnostics of a handle as an error: first record's number and state, messages of all records
/// without the driver's "[vendor][driver]" prefixes. `fallback` is used when the driver gave none.
EDbError DiagnosticError(SQLSMALLINT handleType, SQLHANDLE handle, TDbProvider provider, const QString &fallback);

/// Whether a statement can answer with more than one result, so that SQLMoreResults must walk them (and
/// surface a failure in a later one). SQL Server: any batch. MySQL: only CALL, as statements go one at a
/// time there; the MariaDB driver also fails on SQLMoreResults after a trigger body it takes for a batch.
bool MayReturnSeveralResults(TDbProvider provider, const QString &sql);

/// How one value is read from or handed to the driver.
enum class TValueKind : quint8 { Integer, Boolean, Double, Decimal, Date, Time, Timestamp, Text, Binary, Guid };

struct TValuePlan {
    TValueKind Kind = TValueKind::Text;
    TFieldType FieldType = ftWideString;
    SQLSMALLINT CType = SQL_C_CHAR;
    SQLLEN BufferBytes = 0; ///< fixed buffer for a whole value; unused for long values
    bool Long = false; ///< too large for a fixed buffer: read with SQLGetData in chunks
};

/// An integer as the variant of its field type's width (ftLargeint as Int64, ftInteger as Integer …).
Variant IntegerOfFieldType(TFieldType type, qint64 value);

/// The plan of a result column or a described procedure parameter.
TValuePlan PlanForSqlType(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT scale, bool isUnsigned, bool isMoney);
/// A value in a fixed buffer as the variant of its field type; Null for SQL_NULL_DATA. Raises EDbError
/// when the driver wrote more than the buffer holds.
Variant ReadBuffer(const TValuePlan &plan, const char *data, SQLLEN indicator, const QString &name);

} // namespace bcv::odbc

namespace bcv {

/// What a connection shares with the queries that run on it. One thread at a time, like the connection.
struct TDbConnection::Impl {
    TDbConnectParams Params;
    SQLHDBC Dbc = SQL_NULL_HDBC;
    bool Broken = false;
    bool AutoCommit = true;
    bool ExplicitTransaction = false;
    bool IsolationSet = false;
    TIsolationLevel Isolation = ilReadCommitted;
    int AppliedStatementTimeout = 0; ///< MySQL's session max_statement_time in force (0 after connecting)
    bool StatementTimeoutUnsupported = false; ///< a MySQL server without max_statement_time
    SQLUINTEGER GetDataExtensions = 0;
    std::vector<TDbQuery *> Queries;
    SQLHSTMT *Scratch = nullptr; ///< ExecSql's own statement while it runs, freed by TearDown
    TDbConnection *Self = nullptr;
    TDbConnection::TTransactionObserver TransactionObserver;

    /// Ends the explicit transaction's bookkeeping and tells the observer; nothing when none runs.
    void EndExplicitTransaction();

    /// Opens when closed; raises the lost-connection error when broken.
    void RequireOpen(TDbConnection &self);
    /// Raises the diagnostics of a failed call; a connection-level failure first tears the
    /// connection down (every query's statement is freed) and marks it broken.
    [[noreturn]] void Fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString &fallback);
    /// Makes the time limit of the statements on `stmt` `seconds` (0: none): a statement attribute on SQL
    /// Server, the session's max_statement_time on MySQL, whose driver ignores the attribute.
    void ApplyStatementTimeout(SQLHSTMT stmt, int seconds);
    /// Runs one statement on a statement handle of its own; rows affected or -1.
    qint64 ExecDirect(const QString &sql);
    void TearDown(bool broken);
    void DetachQueries();
};

} // namespace bcv

namespace bcv {

/// A parameter's buffer while its statement runs.
struct TBoundParam {
    QByteArray Data; ///< the value (or, for data sent in chunks, the whole blob)
    SQLLEN Indicator = 0;
    SQLSMALLINT IoType = SQL_PARAM_INPUT;
    SQLSMALLINT SqlType = SQL_WVARCHAR;
    SQLULEN ColumnSize = 1;
    SQLSMALLINT Digits = 0;
    bool Chunked = false;
    odbc::TValuePlan Plan; ///< how an output value is read back
};

struct TDbResultColumn {
    QString Name;
    odbc::TValuePlan Plan;
    bool Bound = false;
    SQLLEN Offset = 0, IndicatorOffset = 0; ///< within one row of the row buffer
};

/// The state of a query; its connection tears statements down through ReleaseStatement.
struct TDbQuery::Impl {
    explicit Impl(const TDbQuery *owner) : Owner(owner) { }
    const TDbQuery *Owner;
    TDbConnection *Connection = nullptr;
    QString Sql;
    bool ParamCheck = true;
    TDbParams Params;
    int CommandTimeout = 0;

    bool BindingReady = false; ///< BoundSql and the markers' parameters match Sql
    QString BoundSql;
    QStringList MarkerNames; ///< the parameter of each "?" by name
    std::vector<int> MarkerIndexes; ///< or by index, for a stored procedure's call
    bool ByIndex = false;

    SQLHSTMT Stmt = SQL_NULL_HSTMT;
    bool ServerPrepared = false;
    bool Prepared = false;
    std::vector<TBoundParam> Bound;

    bool Active = false;
    bool Eof = true;
    qint64 RowsAffected = -1;
    std::vector<TDbResultColumn> Columns;
    std::vector<TDbField> Fields;
    QHash<QString, int> FieldIndexes; ///< lower-case name to index
    std::vector<char> RowBuffer;
    SQLLEN RowBytes = 0;
    SQLULEN Fetched = 0;
    SQLULEN RowInBlock = 0;
    SQLULEN ArraySize = 1; ///< rows per block
    std::vector<Variant> UnboundValues; ///< the current row's values of unbound columns
    std::vector<char> Chunk; ///< the piece buffer of long values, kept between rows
    bool BlockLong = false; ///< long columns are bound too (FetchLongBlock)
    SQLULEN RowsPerFetch = 1; ///< the statement's row array size now
    SQLULEN BlockStart = 0; ///< the result's row number (from 0) of the block's first row
    SQLULEN SingleRowsLeft = 0; ///< rows of a block still to fetch one at a time
    std::vector<Variant> Completed; ///< row * columns + column: long values read whole, else Empty
    std::vector<size_t> CompletedCells; ///< the cells of Completed set for this block

    TDbConnection::Impl &Conn();
    void ReleaseStatement();
    void CloseResult();
    void Unprepare();
    void RebuildParams();
    void EnsureBinding();
    void EnsureStatement();
    void ServerPrepare();
    void Run(bool wantResult);
    void BindParameters();
    SQLRETURN SendChunks();
    void ReadOutputs();
    void OpenResult(SQLSMALLINT columns);
    SQLLEN LayoutRow();
    void BindRow();
    void Fetch();
    bool FetchRows(SQLSMALLINT orientation, SQLLEN offset);
    void FetchLongBlock();
    void SetRowsPerFetch(SQLULEN rows);
    SQLLEN Indicator(SQLULEN row, const TDbResultColumn &col) const;
    void CompleteLongValues();
    static bool FitsBuffer(const TDbResultColumn &col, SQLLEN indicator);
    Variant ReadLong(int column);
    [[noreturn]] void Fail(const QString &fallback);
};

} // namespace bcv
