// A statement on a connection: named parameters, execution, and the typed fields of its rows.
#pragma once

#include "foundation/core/Variant.h"
#include "platform/dataaccess/DbConnection.h"
#include "platform/dataaccess/FieldType.h"

#include <QString>
#include <memory>
#include <vector>

namespace bcv {

enum TParamDirection : quint8 {
    pdInput,
    pdOutput,
    pdInputOutput,
    pdResult, ///< a stored function's or procedure's return value; first in the list
};

/// One parameter. DataType decides how the value is bound; ftUnknown binds by the value's own type.
/// Input values travel to the server only as bound values, never inside the statement text.
struct TDbParam {
    QString Name;
    TFieldType DataType = ftUnknown;
    Variant Value; ///< Null binds SQL NULL; an input left Empty raises when the statement runs
    int Size = 0; ///< outputs: room in characters (text) or bytes (binary); 0 gives 4000 or 64 KB
    TParamDirection Direction = pdInput;
};

/// The parameters of a query, in order of first use in the statement. Names compare without regard
/// to case. References stay valid until the list changes.
class TDbParams
{
public:
    int Count() const { return int(FItems.size()); }
    TDbParam &operator[](int index) { return FItems[size_t(index)]; }
    const TDbParam &operator[](int index) const { return FItems[size_t(index)]; }
    TDbParam *FindParam(const QString &name);
    /// Raises EDbError "Parameter \"NAME\" not found".
    TDbParam &ParamByName(const QString &name);
    TDbParam &Add(const QString &name, TFieldType type = ftUnknown, TParamDirection direction = pdInput);
    void Clear() { FItems.clear(); }
    int IndexOf(const QString &name) const;

    auto begin() { return FItems.begin(); }
    auto end() { return FItems.end(); }

private:
    std::vector<TDbParam> FItems;
};

/// A column of the open result and its value in the current row. Owned by its query; valid until the
/// query is closed or runs again.
class TDbField
{
public:
    const QString &Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    /// Characters of a text column, bytes of a binary one, digits of a number, as the driver reports.
    int Size() const { return FSize; }
    int Scale() const { return FScale; }
    /// The current row's value: Null for SQL NULL; texts as text, binaries as byte arrays,
    /// integers in the width of their column, DECIMAL with at most four decimals (and money) as
    /// Currency, other decimals as double, dates and times as TDateTime, GUIDs as "{…}" text.
    /// Raises EDbError when there is no current row.
    Variant Value() const;
    bool IsNull() const { return Value().IsNull(); }

private:
    friend class TDbQuery;
    const class TDbQuery *FQuery = nullptr;
    int FIndex = 0;
    QString FName;
    TFieldType FDataType = ftUnknown;
    int FSize = 0;
    int FScale = 0;
};

/// A statement with parameters and a forward-only result. It borrows its connection, which must
/// outlive it or close it first (the connection then detaches it); it connects the connection when
/// needed. Used by one thread at a time, together with its connection. Failures raise EDbError.
///
/// With ParamCheck on (the default) ":NAME" parameters are found in the text (ConvertNamedParameters)
/// and bound by position; with it off the text goes to the server as written.
class TDbQuery
{
public:
    explicit TDbQuery(TDbConnection *connection = nullptr);
    virtual ~TDbQuery();
    Q_DISABLE_COPY_MOVE(TDbQuery)

    TDbConnection *Connection() const;
    /// Closes and unprepares first.
    void SetConnection(TDbConnection *connection);

    const QString &Sql() const;
    /// Closes and unprepares; with ParamCheck on the parameters are rebuilt from the text, keeping the
    /// type and value of those whose names remain.
    void SetSql(const QString &sql);
    bool ParamCheck() const;
    void SetParamCheck(bool on);
    TDbParams &Params();
    TDbParam &ParamByName(const QString &name);

    /// Seconds the server may spend on one statement; 0 (the default) without limit. MySQL: the
    /// session's max_statement_time, set when it differs; SQL Server: the ODBC query time-out.
    int CommandTimeout() const;
    void SetCommandTimeout(int seconds);

    /// Readies the statement for repeated runs: parameters are checked and a statement with
    /// parameters is prepared by the server. Runs prepare by themselves when needed.
    void Prepare();
    void Unprepare();
    bool Prepared() const;

    /// Runs the statement and positions on the first row of its first result set; raises when the
    /// statement returns none.
    void Open();
    /// Ends the result; the statement stays prepared.
    void Close();
    bool Active() const;
    /// Runs the statement, reads past any result, fills output parameters and returns the rows affected
    /// (the last count the server reported; -1 when none).
    qint64 Execute();
    qint64 RowsAffected() const;

    bool Eof() const;
    void Next();
    int FieldCount() const;
    const TDbField &Field(int index) const;
    /// Without regard to case; raises EDbError "Field \"NAME\" not found".
    const TDbField &FieldByName(const QString &name) const;
    const TDbField *FindField(const QString &name) const;

    struct Impl; ///< internal to the layer

protected:
    std::unique_ptr<Impl> d;

private:
    friend class TDbField;
    friend struct TDbConnection::Impl;
    Variant FieldValue(int index) const;
};

/// A stored procedure called with the ODBC call escape. Parameters are those the caller added or,
/// when none were, those the server describes (SQL Server's "@" removed, MySQL's names as declared).
class TDbStoredProc : public TDbQuery
{
public:
    using TDbQuery::TDbQuery;

    const QString &StoredProcName() const { return FName; }
    /// Name parts of letters A-Z, digits and "_", separated by "."; raises EDbError otherwise.
    void SetStoredProcName(const QString &name);
    /// Replaces the parameters by the server's description of the procedure.
    void PrepareParams();
    /// Calls the procedure; output, input-output and result parameters receive their values.
    void ExecProc();

private:
    void ExecMySqlProc();

    QString FName;
};

} // namespace bcv
