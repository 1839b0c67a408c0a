/*
 * Runs SQL statements and stored procedures through ODBC and hands result rows out as Variants.
 * Setting the SQL turns named parameters into positional markers. Run then closes the former
 * result, makes sure of a binding and a statement handle, binds the parameters, executes and walks
 * the results. For Open it stops at the first result set, where OpenResult lays out and binds the
 * columns and Fetch brings in the blocks of rows that Next steps through and FieldValue decodes.
 * Stored procedures build their own call text and enter the same Run with markers matched by
 * position.
 */
#include "platform/dataaccess/DbQuery.h"

#include "platform/dataaccess/OdbcSupport.h"
#include "platform/dataaccess/SqlTokenizer.h"

#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cstring>

namespace bcv {

using namespace odbc;

namespace {

// Blobs larger than this go to the server in pieces of this size, and long values come back in them.
constexpr qsizetype ChunkBytes = 1 << 20;
// Room of a long column's bound buffer in a result's first block, and the most it grows to.
constexpr SQLLEN FirstLongBufferBytes = 512;
constexpr SQLLEN MaxLongBufferBytes = 64 * 1024;
// A block of rows takes about this much room, and at most MaxBlockBytes once long buffers have grown.
constexpr SQLLEN BlockBytes = 256 * 1024;
constexpr SQLLEN MaxBlockBytes = 8 * 1024 * 1024;
// Texts longer than this are bound as long texts.
constexpr qsizetype LongTextChars = 4000;
// Room of an output parameter whose Size is 0.
constexpr int DefaultOutputChars = 4000;
constexpr int DefaultOutputBytes = 65536;

// The raw bytes of a fixed-size value, in the machine's own layout, which is what the driver
// expects behind a bound C type. T must be trivially copyable.
template<typename T> QByteArray BytesOf(const T &value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

// Picks a type for a parameter declared ftUnknown from the value it holds. Integers of whatever
// width go out as 64 bits, and what has no case of its own, Null included, goes out as text.
TFieldType FieldTypeOfValue(const Variant &value)
{
    if (value.IsInteger())
        return ftLargeint;
    switch (value.VarType()) {
    case varBoolean:
        return ftBoolean;
    case varSingle:
    case varDouble:
        return ftFloat;
    case varCurrency:
        return ftCurrency;
    case varDate:
        return ftDateTime;
    case varByteArray:
        return ftBlob;
    default:
        return ftWideString;
    }
}

// Folds the many field types into the few kinds that are bound differently. For a type without a
// mapping `supported` turns false and the returned Text is a filler: PrepareBound checks the flag
// and throws, while CoerceToFieldType goes on with the text.
TValueKind KindOfFieldType(TFieldType type, TDbProvider provider, bool &supported)
{
    supported = true;
    switch (type) {
    case ftBoolean:
        return TValueKind::Boolean;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte:
        return TValueKind::Integer;
    case ftFloat:
    case ftSingle:
    case ftExtended:
    case ftFMTBcd:
        return TValueKind::Double;
    case ftCurrency:
    case ftBCD:
        return TValueKind::Decimal;
    case ftDate:
        return TValueKind::Date;
    case ftTime:
        return TValueKind::Time;
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftTimeStampOffset:
        return TValueKind::Timestamp;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob:
        return TValueKind::Binary;
    case ftGuid:
        // MySQL keeps GUIDs as their text in braces.
        return provider == TDbProvider::SqlServer ? TValueKind::Guid : TValueKind::Text;
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
    case ftOraClob:
        return TValueKind::Text;
    default:
        supported = false;
        return TValueKind::Text;
    }
}

// Accepts the 16-byte record or a text form; a byte array of another length raises
// EVariantTypeCastError.
QUuid GuidOfValue(const Variant &value)
{
    if (value.IsByteArray()) {
        // A GUID variant holds the 16 bytes of the GUID record: three little-endian fields and eight bytes.
        const QByteArray bytes = value.ToByteArray();
        if (bytes.size() == sizeof(SQLGUID)) {
            SQLGUID g;
            std::memcpy(&g, bytes.constData(), sizeof g);
            return QUuid(g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                g.Data4[5], g.Data4[6], g.Data4[7]);
        }
    } else {
        const QUuid uuid = QUuid::fromString(value.ToString().trimmed());
        // fromString gives the null GUID for bad text too, so a null result counts as valid when
        // nothing but braces, zeros and hyphens was written.
        // "{00000000-0000-0000-0000-000000000000}" leaves an empty rest and passes; "abc" leaves
        // "abc" and throws.
        if (!uuid.isNull() || value.ToString().trimmed().remove(QRegularExpression(QStringLiteral("[{}0-]"))).isEmpty())
            return uuid;
    }
    throw EVariantTypeCastError(
        QStringLiteral("Not a GUID: %1").arg(value.IsByteArray() ? QStringLiteral("byte array") : value.ToString()));
}

// Writes the amount from its scaled integer, so no binary fraction can round it. With a Scale of
// 10000, a Raw of -10050 gives "-1.0050"; the padding to four digits keeps the zeros after the
// point.
QByteArray CurrencyText(Currency value)
{
    const bool negative = value.Raw < 0;
    // Negating as unsigned also works for the lowest 64-bit value, whose positive counterpart does
    // not fit in a signed one.
    const quint64 magnitude = negative ? 0 - quint64(value.Raw) : quint64(value.Raw);
    return (negative ? QByteArray("-") : QByteArray()) + QByteArray::number(magnitude / Currency::Scale) + '.'
        + QByteArray::number(magnitude % Currency::Scale).rightJustified(4, '0');
}

SQL_TIMESTAMP_STRUCT TimestampOf(TDateTime value)
{
    const QDateTime dt = DateTimeToQDateTime(value, Qt::UTC);
    const QDate date = dt.date();
    const QTime time = dt.time();
    SQL_TIMESTAMP_STRUCT t {};
    t.year = SQLSMALLINT(date.year());
    t.month = SQLUSMALLINT(date.month());
    t.day = SQLUSMALLINT(date.day());
    t.hour = SQLUSMALLINT(time.hour());
    t.minute = SQLUSMALLINT(time.minute());
    t.second = SQLUSMALLINT(time.second());
    // ODBC counts the fraction in nanoseconds: 250 ms become 250000000.
    t.fraction = SQLUINTEGER(time.msec()) * 1000000;
    return t;
}

// Fills `b` for one parameter; conversion failures raise EVariantTypeCastError or EDbError.
void PrepareBound(const TDbParam &p, TDbProvider provider, TBoundParam &b)
{
    // True for in/out and result parameters as well: each of them needs a buffer the driver can
    // write to.
    const bool output = p.Direction != pdInput;
    const TFieldType type = p.DataType == ftUnknown ? FieldTypeOfValue(p.Value) : p.DataType;
    bool supported = true;
    const TValueKind kind = KindOfFieldType(type, provider, supported);
    if (!supported)
        throw EDbError(QStringLiteral("Parameter \"%1\" has the unsupported type %2").arg(p.Name, FieldTypeName(type)));
    // Empty means never assigned and is refused for an input, whereas Null is a value and is sent
    // as such. An in/out parameter left Empty goes out as Null.
    if (!output && p.Value.IsEmpty())
        throw EDbError(QStringLiteral("No value for parameter \"%1\"").arg(p.Name));
    // A value left in a pure output or result parameter, perhaps from an earlier run, is not sent.
    const bool hasValue = !p.Value.IsEmptyOrNull() && p.Direction != pdOutput && p.Direction != pdResult;
    b.IoType = p.Direction == pdInput ? SQL_PARAM_INPUT
        : p.Direction == pdOutput     ? SQL_PARAM_OUTPUT
        : p.Direction == pdResult     ? SQL_RETURN_VALUE
                                      : SQL_PARAM_INPUT_OUTPUT;
    b.Plan.Kind = kind;
    b.Plan.FieldType = kind == TValueKind::Text && type == ftGuid ? ftGuid : type;
    switch (kind) {
    case TValueKind::Integer:
        b.Plan.CType = SQL_C_SBIGINT;
        b.SqlType = SQL_BIGINT;
        b.ColumnSize = 19;
        // When there is no value the zero merely gives the buffer its size; the indicator set at
        // the end tells the driver about Null.
        b.Data = BytesOf(hasValue ? p.Value.ToInt64() : qint64(0));
        break;
    case TValueKind::Boolean:
        b.Plan.CType = SQL_C_BIT;
        b.SqlType = SQL_BIT;
        b.Data = BytesOf(quint8(hasValue && p.Value.ToBool() ? 1 : 0));
        break;
    case TValueKind::Double:
        b.Plan.CType = SQL_C_DOUBLE;
        b.SqlType = SQL_DOUBLE;
        b.ColumnSize = 15;
        b.Data = BytesOf(hasValue ? p.Value.ToDouble() : 0.0);
        break;
    // Decimals travel as text with 19 digits, 4 of them after the point. The indicator is taken
    // before the buffer is widened to 48 bytes, so the driver reads just the digits; the extra
    // room is for a value coming back.
    case TValueKind::Decimal:
        b.Plan.CType = SQL_C_CHAR;
        b.SqlType = SQL_DECIMAL;
        b.ColumnSize = 19;
        b.Digits = 4;
        b.Data = hasValue ? CurrencyText(p.Value.ToCurrency()) : QByteArray();
        b.Indicator = b.Data.size();
        b.Data.resize(48, '\0');
        break;
    case TValueKind::Date: {
        b.Plan.CType = SQL_C_TYPE_DATE;
        b.SqlType = SQL_TYPE_DATE;
        b.ColumnSize = 10;
        SQL_DATE_STRUCT d {};
        if (hasValue) {
            // Dates and times share TimestampOf and drop the part their type does not have.
            const SQL_TIMESTAMP_STRUCT t = TimestampOf(p.Value.ToDateTime());
            d = {t.year, t.month, t.day};
        }
        b.Data = BytesOf(d);
        break;
    }
    case TValueKind::Time: {
        b.Plan.CType = SQL_C_TYPE_TIME;
        b.SqlType = SQL_TYPE_TIME;
        b.ColumnSize = 8;
        SQL_TIME_STRUCT tm {};
        if (hasValue) {
            const SQL_TIMESTAMP_STRUCT t = TimestampOf(p.Value.ToDateTime());
            tm = {t.hour, t.minute, t.second};
        }
        b.Data = BytesOf(tm);
        break;
    }
    case TValueKind::Timestamp:
        b.Plan.CType = SQL_C_TYPE_TIMESTAMP;
        b.SqlType = SQL_TYPE_TIMESTAMP;
        // 23 characters are the width of "yyyy-mm-dd hh:mm:ss.fff", matching the three fraction
        // digits.
        b.ColumnSize = 23;
        b.Digits = 3;
        b.Data = BytesOf(hasValue ? TimestampOf(p.Value.ToDateTime()) : SQL_TIMESTAMP_STRUCT {});
        break;
    // Reached for SQL Server only, since KindOfFieldType maps a MySQL GUID to text.
    case TValueKind::Guid: {
        b.Plan.CType = SQL_C_GUID;
        b.SqlType = SQL_GUID;
        b.ColumnSize = 16;
        SQLGUID g {};
        if (hasValue) {
            const QUuid u = GuidOfValue(p.Value);
            g.Data1 = u.data1;
            g.Data2 = u.data2;
            g.Data3 = u.data3;
            std::memcpy(g.Data4, u.data4, sizeof g.Data4);
        }
        b.Data = BytesOf(g);
        break;
    }
    case TValueKind::Text: {
        // UTF-8 in the connection's character set (see TUtf8); the byte count bounds the characters.
        b.Plan.CType = SQL_C_CHAR;
        if (hasValue)
            b.Data = (type == ftGuid ? GuidOfValue(p.Value).toString(QUuid::WithBraces).toUpper() : p.Value.ToString())
                         .toUtf8();
        // The length is kept before an output buffer is enlarged; otherwise the padding would be
        // sent as part of an in/out value.
        b.Indicator = b.Data.size();
        qsizetype chars = b.Data.size();
        if (output) {
            chars = qMax<qsizetype>(chars, p.Size > 0 ? p.Size : DefaultOutputChars);
            // Four bytes for a character, the longest UTF-8 sequence, and one for the NUL the
            // driver adds. An output with Size 10 and no value gets 41 bytes, one with Size 0 gets
            // 16001.
            b.Data.resize(chars * 4 + 1, '\0');
        }
        b.SqlType = chars > LongTextChars ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        // A column size of 0 is not a valid length for a variable-length type, so an empty text
        // declares 1; its indicator still says 0.
        b.ColumnSize = SQLULEN(qMax<qsizetype>(chars, 1));
        break;
    }
    case TValueKind::Binary: {
        b.Plan.CType = SQL_C_BINARY;
        b.Data = hasValue ? p.Value.ToByteArray() : QByteArray();
        b.Indicator = b.Data.size();
        qsizetype bytes = b.Data.size();
        if (output) {
            bytes = qMax<qsizetype>(bytes, p.Size > 0 ? p.Size : DefaultOutputBytes);
            b.Data.resize(bytes, '\0');
        }
        // 8000 bytes is the longest ordinary varbinary of SQL Server; longer values are declared
        // as long binaries.
        b.SqlType = bytes > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
        b.ColumnSize = SQLULEN(qMax<qsizetype>(bytes, 1));
        // Only inputs are sent in pieces. An in/out value stays bound as a whole because the
        // driver writes its result into the same buffer.
        b.Chunked = !output && b.Data.size() > ChunkBytes;
        break;
    }
    }
    if (b.Data.isEmpty())
        b.Data.resize(2, '\0'); // a valid pointer for empty values
    // Fixed-size kinds take the size of their structure. Text, binary and decimal set their
    // indicator earlier, from the length before padding, and must not be overwritten here.
    if (kind != TValueKind::Text && kind != TValueKind::Binary && kind != TValueKind::Decimal)
        b.Indicator = b.Data.size();
    // Comes after the lengths so that Null wins over them. Pure outputs are left out, as the
    // driver fills their indicator.
    if (!hasValue && p.Direction != pdOutput && p.Direction != pdResult)
        b.Indicator = SQL_NULL_DATA;
    // Replaces the length with the mark for data supplied during execution, which makes SQLExecute
    // return SQL_NEED_DATA and brings SendChunks into play. The full length is told in advance.
    if (b.Chunked)
        b.Indicator = SQL_LEN_DATA_AT_EXEC(SQLLEN(b.Data.size()));
    // Taken last, because it has to be the final size of the buffer that ReadOutputs later
    // decodes.
    b.Plan.BufferBytes = b.Data.size();
}

// A value read back in the type its parameter declares.
Variant CoerceToFieldType(const Variant &value, TFieldType type, TDbProvider provider)
{
    // Empty and Null both become Null, so the conversions below always have a value to work on.
    if (value.IsEmptyOrNull())
        return Variant::Null();
    bool supported = true;
    switch (KindOfFieldType(type == ftUnknown ? FieldTypeOfValue(value) : type, provider, supported)) {
    case TValueKind::Integer:
        return IntegerOfFieldType(type, value.ToInt64());
    case TValueKind::Boolean:
        return Variant(value.ToBool());
    case TValueKind::Double:
        return type == ftSingle ? Variant::FromSingle(float(value.ToDouble())) : Variant(value.ToDouble());
    case TValueKind::Decimal:
        return Variant(value.ToCurrency());
    case TValueKind::Date:
    case TValueKind::Time:
    case TValueKind::Timestamp:
        return Variant::FromDateTime(value.ToDateTime());
    case TValueKind::Binary:
        // A session variable can come back as text where the parameter declares bytes, and the
        // other way round; both directions go through UTF-8.
        return value.IsText() ? Variant(value.ToString().toUtf8()) : Variant(value.ToByteArray());
    case TValueKind::Text:
    case TValueKind::Guid:
        return value.IsByteArray() ? Variant(QString::fromUtf8(value.ToByteArray())) : Variant(value.ToString());
    }
    return value;
}

} // namespace

// ---- TDbParams ------------------------------------------------------------------------------------

int TDbParams::IndexOf(const QString &name) const
{
    // The first match counts and case is ignored, so "id" and "ID" name the same parameter.
    // Returns -1 when there is none.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

TDbParam *TDbParams::FindParam(const QString &name)
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &FItems[size_t(i)];
}

// For names that must exist: throws EDbError where FindParam returns nullptr.
TDbParam &TDbParams::ParamByName(const QString &name)
{
    if (TDbParam *p = FindParam(name))
        return *p;
    throw EDbError(QStringLiteral("Parameter \"%1\" not found").arg(name));
}

// Appends without looking for the name. RebuildParams checks for duplicates itself before it calls
// this.
TDbParam &TDbParams::Add(const QString &name, TFieldType type, TParamDirection direction)
{
    TDbParam p;
    p.Name = name;
    p.DataType = type;
    p.Direction = direction;
    FItems.push_back(p);
    return FItems.back();
}

// ---- TDbField ---------------------------------------------------------------------------------------

Variant TDbField::Value() const
{
    // A field stores no value; it asks the query for its column in the current row, so the same
    // TDbField gives another value after Next.
    return FQuery->FieldValue(FIndex);
}

// ---- TDbQuery::Impl ---------------------------------------------------------------------------------

TDbConnection::Impl &TDbQuery::Impl::Conn()
{
    // Every path that needs the server goes through here, which turns a missing connection into an
    // EDbError.
    if (!Connection)
        throw EDbError(QStringLiteral("The query has no connection"));
    return *Connection->d;
}

// Frees the handle and forgets all that depended on it. The flags must fall together with the
// handle: with ServerPrepared left true, the next handle would be executed without having been
// prepared.
void TDbQuery::Impl::ReleaseStatement()
{
    if (Stmt != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, Stmt);
    Stmt = SQL_NULL_HSTMT;
    ServerPrepared = Prepared = Active = false;
    Eof = true;
}

// Ends the result but keeps the handle and its prepared statement, so the next run can skip
// preparing. Unbinding matters because the driver holds addresses inside RowBuffer, which the next
// result allocates anew.
void TDbQuery::Impl::CloseResult()
{
    if (Active && Stmt != SQL_NULL_HSTMT) {
        SQLFreeStmt(Stmt, SQL_CLOSE);
        SQLFreeStmt(Stmt, SQL_UNBIND);
    }
    Active = false;
    Eof = true;
}

void TDbQuery::Impl::Unprepare()
{
    CloseResult();
    ReleaseStatement(); // freeing the handle also drops the server's prepared statement
}

// Throws in every case, so callers need no return after it. Call it directly after the failing
// ODBC call, since the next call on the handle replaces the diagnostics it reads.
void TDbQuery::Impl::Fail(const QString &fallback)
{
    TDbConnection::Impl &c = Conn();
    // The message is collected first: both the tear-down and the calls that reset the statement
    // would discard it.
    EDbError error = DiagnosticError(SQL_HANDLE_STMT, Stmt, c.Params.Provider, fallback);
    if (error.IsConnectionError()) {
        // A lost connection is torn down as a whole. After other errors the statement alone is
        // reset and can be run again.
        c.TearDown(true);
    } else if (Stmt != SQL_NULL_HSTMT) {
        SQLCancel(Stmt); // leaves a half-sent parameter stream
        SQLFreeStmt(Stmt, SQL_CLOSE);
        SQLFreeStmt(Stmt, SQL_UNBIND);
        Active = false;
        Eof = true;
    }
    throw error;
}

// Parses the SQL and makes the parameter list match its names while keeping what the caller has
// set. Changing "a = :A" to "a = :A and b = :B" keeps A with its value and adds B; a name that is
// gone loses its parameter.
void TDbQuery::Impl::RebuildParams()
{
    // Without a connection the text is parsed as for MySQL. SetConnection clears BindingReady, so
    // EnsureBinding parses it again for the provider in use.
    const TDbProvider provider = Connection ? Connection->Provider() : TDbProvider::MySql;
    const TPositionalSql parsed = ConvertNamedParameters(Sql, provider);
    TDbParams rebuilt;
    for (const QString &name : parsed.Names) {
        // A name used twice gets one parameter but stays twice in MarkerNames, so BindParameters
        // binds its value at both places.
        if (rebuilt.IndexOf(name) >= 0)
            continue;
        TDbParam &p = rebuilt.Add(name);
        if (const TDbParam *old = Params.FindParam(name)) {
            p = *old;
            // The old entry may differ in case; the spelling of the new text is taken over.
            p.Name = name;
        }
    }
    Params = rebuilt;
    BoundSql = parsed.Sql;
    MarkerNames = parsed.Names;
    ByIndex = false;
    BindingReady = true;
}

// Supplies the text with markers just before it is needed, if a change of connection, SQL or
// ParamCheck made the last one stale. Unlike RebuildParams it leaves Params alone. Stored
// procedures set BindingReady themselves so that their call text is not replaced here.
void TDbQuery::Impl::EnsureBinding()
{
    if (BindingReady)
        return;
    if (ParamCheck) {
        const TPositionalSql parsed = ConvertNamedParameters(Sql, Conn().Params.Provider);
        BoundSql = parsed.Sql;
        MarkerNames = parsed.Names;
    } else {
        BoundSql = Sql;
        // With ParamCheck off the text goes out as written and without markers, hence Run takes
        // the direct path.
        MarkerNames.clear();
    }
    ByIndex = false;
    BindingReady = true;
}

void TDbQuery::Impl::EnsureStatement()
{
    if (Stmt != SQL_NULL_HSTMT)
        return;
    TDbConnection::Impl &c = Conn();
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, c.Dbc, &Stmt))) {
        // The handle must read as null before the error is raised, as ReleaseStatement and Fail
        // test it to decide whether there is something to free or reset.
        Stmt = SQL_NULL_HSTMT;
        c.Fail(SQL_HANDLE_DBC, c.Dbc, QStringLiteral("Allocating a statement failed"));
    }
    // The MariaDB driver holds a result on the client either way; a static cursor lets a block be
    // fetched again with larger buffers (FetchLongBlock).
    if (c.Params.Provider == TDbProvider::MySql)
        SQLSetStmtAttr(Stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_CURSOR_STATIC)), 0);
}

// Prepares at most once for a handle; repeated runs then only bind and execute. A statement
// without markers is left to SQLExecDirect in Run.
void TDbQuery::Impl::ServerPrepare()
{
    const bool hasMarkers = ByIndex ? !MarkerIndexes.empty() : !MarkerNames.isEmpty();
    if (!hasMarkers || ServerPrepared)
        return;
    TUtf8 text(BoundSql);
    if (!SQL_SUCCEEDED(SQLPrepare(Stmt, text(), SQLINTEGER(text.Bytes.size()))))
        Fail(QStringLiteral("Preparing the statement failed"));
    ServerPrepared = true;
}

// Converts the current values and binds one buffer to each marker. It runs before every execution
// with markers, so values changed since the last run are picked up even when the statement stays
// prepared.
void TDbQuery::Impl::BindParameters()
{
    const TDbProvider provider = Conn().Params.Provider;
    const size_t markers = ByIndex ? MarkerIndexes.size() : size_t(MarkerNames.size());
    // Names are resolved in a pass of their own, so a missing parameter is reported before the
    // bindings of the statement are touched.
    std::vector<int> indexes(markers);
    for (size_t k = 0; k < markers; ++k) {
        indexes[k] = ByIndex ? MarkerIndexes[k] : Params.IndexOf(MarkerNames[qsizetype(k)]);
        if (indexes[k] < 0)
            throw EDbError(QStringLiteral("Parameter \"%1\" not found").arg(MarkerNames[qsizetype(k)]));
    }
    // The driver still holds addresses inside the old Bound, so they are dropped before it is
    // cleared.
    SQLFreeStmt(Stmt, SQL_RESET_PARAMS);
    Bound.clear();
    // Sized once, before the first binding: the driver keeps the address of each element's data
    // and indicator until the statement has run, so Bound must not grow or move in between.
    Bound.resize(markers);
    for (size_t k = 0; k < markers; ++k) {
        const TDbParam &p = Params[indexes[k]];
        TBoundParam &b = Bound[k];
        try {
            PrepareBound(p, provider, b);
        } catch (const EVariantTypeCastError &e) {
            // The cast error knows only the value; name and type of the parameter are added so the
            // caller can tell which one was wrong.
            throw EDbError(QStringLiteral("Invalid value for parameter \"%1\" (%2): %3")
                               .arg(p.Name, FieldTypeName(p.DataType), e.Message()));
        }
        // For a value sent in pieces the pointer is no address but the marker's index, which
        // SQLParamData hands back to SendChunks as a token.
        SQLPOINTER value = b.Chunked ? reinterpret_cast<SQLPOINTER>(static_cast<quintptr>(k)) : b.Data.data();
        if (!SQL_SUCCEEDED(SQLBindParameter(Stmt, SQLUSMALLINT(k + 1), b.IoType, b.Plan.CType, b.SqlType, b.ColumnSize,
                b.Digits, value, SQLLEN(b.Data.size()), &b.Indicator)))
            Fail(QStringLiteral("Binding parameter \"%1\" failed").arg(p.Name));
    }
}

// Feeds the values marked as data at execution. Each SQLParamData call finishes the previous value
// and names the next one through its token; the last call runs the statement, and its return code
// stands for that of SQLExecute. A value of 2.5 MiB goes out in pieces of 1, 1 and 0.5 MiB.
SQLRETURN TDbQuery::Impl::SendChunks()
{
    SQLPOINTER token = nullptr;
    SQLRETURN rc = SQLParamData(Stmt, &token);
    while (rc == SQL_NEED_DATA) {
        const QByteArray &data = Bound[size_t(reinterpret_cast<quintptr>(token))].Data;
        qsizetype offset = 0;
        do {
            const qsizetype piece = qMin(ChunkBytes, data.size() - offset);
            if (!SQL_SUCCEEDED(SQLPutData(Stmt, const_cast<char *>(data.constData()) + offset, SQLLEN(piece))))
                Fail(QStringLiteral("Sending a parameter's data failed"));
            offset += piece;
        } while (offset < data.size());
        rc = SQLParamData(Stmt, &token);
    }
    return rc;
}

// Copies the buffers of output, in/out and result parameters back into Params. The marker is
// matched to its parameter in the same way as in BindParameters.
void TDbQuery::Impl::ReadOutputs()
{
    const size_t markers = Bound.size();
    for (size_t k = 0; k < markers; ++k) {
        const TBoundParam &b = Bound[k];
        if (b.IoType == SQL_PARAM_INPUT)
            continue;
        const int index = ByIndex ? MarkerIndexes[k] : Params.IndexOf(MarkerNames[qsizetype(k)]);
        TDbParam &p = Params[index];
        p.Value = ReadBuffer(b.Plan, b.Data.constData(), b.Indicator, p.Name);
    }
}

// Shared by Open, Execute and the stored procedures. The order matters: the old result is closed
// before the handle is used again, and the handle must exist before its time-out is set and the
// statement is prepared on it.
void TDbQuery::Impl::Run(bool wantResult)
{
    TDbConnection::Impl &c = Conn();
    c.RequireOpen(*Connection);
    CloseResult();
    EnsureBinding();
    EnsureStatement();
    c.ApplyStatementTimeout(Stmt, CommandTimeout);
    // -1 stands for "no count known" and remains if the server reports none.
    RowsAffected = -1;
    const bool hasMarkers = ByIndex ? !MarkerIndexes.empty() : !MarkerNames.isEmpty();
    SQLRETURN rc;
    if (hasMarkers) {
        ServerPrepare();
        BindParameters();
        rc = SQLExecute(Stmt);
    } else {
        // Without markers there is nothing to bind; clearing Bound keeps ReadOutputs from going
        // over the buffers of an earlier run.
        Bound.clear();
        TUtf8 text(BoundSql);
        rc = SQLExecDirect(Stmt, text(), SQLINTEGER(text.Bytes.size()));
    }
    if (rc == SQL_NEED_DATA)
        rc = SendChunks();
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc))
        Fail(QStringLiteral("The statement failed"));
    // The loop below is then skipped, so the count is set here.
    if (rc == SQL_NO_DATA) // a change that touched no row
        RowsAffected = 0;
    // Walk the results: row counts of statements without columns, up to the first result set when one is wanted.
    const bool several = MayReturnSeveralResults(c.Params.Provider, BoundSql);
    while (rc != SQL_NO_DATA) {
        SQLSMALLINT columns = 0;
        SQLNumResultCols(Stmt, &columns);
        // When no result is wanted, as in Execute, a result set is passed over and the walk goes
        // on to what follows it.
        if (columns > 0 && wantResult) {
            OpenResult(columns);
            return;
        }
        SQLLEN count = -1;
        // A later count replaces an earlier one: in a batch of two updates touching 3 and 5 rows,
        // RowsAffected ends as 5.
        if (columns == 0 && SQL_SUCCEEDED(SQLRowCount(Stmt, &count)) && count >= 0)
            RowsAffected = count;
        // Errors of later statements in a batch surface here and not at the execution, so this
        // return code is checked as well.
        rc = several ? SQLMoreResults(Stmt) : SQL_NO_DATA;
        if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc))
            Fail(QStringLiteral("The statement failed"));
    }
    // Output parameters are read after the results have been walked, because a driver may fill
    // them only once the results are used up.
    SQLFreeStmt(Stmt, SQL_CLOSE);
    ReadOutputs();
    if (wantResult)
        throw EDbError(QStringLiteral("The statement returned no result set"));
}

// Describes the columns, chooses how each is read, sizes the block, binds the buffers and fetches
// the first block. Afterwards the query stands on the first row or, for an empty result, at Eof.
void TDbQuery::Impl::OpenResult(SQLSMALLINT columnCount)
{
    TDbConnection::Impl &c = Conn();
    Columns.assign(size_t(columnCount), TDbResultColumn());
    Fields.assign(size_t(columnCount), TDbField());
    FieldIndexes.clear();
    bool unboundSeen = false;
    bool hasLong = false;
    // Without this driver extension SQLGetData reaches only columns behind the last bound one.
    // Then the columns after the first unbound one are left unbound too: for int, long text, int,
    // only the first is bound.
    const bool bindAfterUnbound = c.GetDataExtensions & SQL_GD_ANY_COLUMN;
    // On MySQL long columns are bound like the others, with a buffer that grows with the values met
    // (FetchLongBlock); the statement's cursor is static, so a block can be fetched again. Elsewhere a
    // result with a long column is read a row at a time with SQLGetData.
    const SQLUINTEGER blockLong = SQL_GD_BOUND | SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER;
    BlockLong = c.Params.Provider == TDbProvider::MySql && (c.GetDataExtensions & blockLong) == blockLong;
    for (SQLSMALLINT i = 0; i < columnCount; ++i) {
        SQLCHAR name[512];
        SQLSMALLINT nameLength = 0, sqlType = 0, scale = 0, nullable = 0;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLDescribeCol(Stmt, SQLUSMALLINT(i + 1), name, SQLSMALLINT(std::size(name)), &nameLength,
                &sqlType, &size, &scale, &nullable)))
            Fail(QStringLiteral("Describing the result failed"));
        // The signedness is not part of SQLDescribeCol's answer, and PlanForSqlType needs it.
        SQLLEN isUnsigned = SQL_FALSE;
        SQLColAttribute(Stmt, SQLUSMALLINT(i + 1), SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);
        bool isMoney = false;
        if (c.Params.Provider == TDbProvider::SqlServer && (sqlType == SQL_DECIMAL || sqlType == SQL_NUMERIC)) {
            char typeName[64] = {};
            SQLSMALLINT typeLength = 0;
            SQLColAttribute(
                Stmt, SQLUSMALLINT(i + 1), SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &typeLength, nullptr);
            // SQL Server reports its money types as decimals; the type name tells them apart, and
            // the ending covers "smallmoney" as well.
            isMoney = QByteArray(typeName).endsWith("money");
        }
        TDbResultColumn &col = Columns[size_t(i)];
        // The driver reports the full length of the name even when it cut the text, so the length
        // is limited to the 511 bytes the buffer can hold besides the NUL.
        col.Name = QString::fromUtf8(
            reinterpret_cast<const char *>(name), qMin<qsizetype>(nameLength, qsizetype(std::size(name)) - 1));
        col.Plan = PlanForSqlType(sqlType, size, scale, isUnsigned == SQL_TRUE, isMoney);
        hasLong = hasLong || col.Plan.Long;
        if (BlockLong) {
            col.Bound = true;
            // Starts small because rows with short values are then fetched many at a time;
            // FetchLongBlock enlarges it when needed.
            if (col.Plan.Long)
                col.Plan.BufferBytes = FirstLongBufferBytes;
        } else {
            col.Bound = !col.Plan.Long && (bindAfterUnbound || !unboundSeen);
            unboundSeen = unboundSeen || !col.Bound;
        }
        TDbField &f = Fields[size_t(i)];
        f.FQuery = Owner;
        f.FIndex = i;
        f.FName = col.Name;
        f.FDataType = col.Plan.FieldType;
        // Long types can report sizes beyond the range of int; they are capped.
        f.FSize = int(qMin<SQLULEN>(size, SQLULEN(std::numeric_limits<int>::max())));
        f.FScale = scale;
        // Keys are in lower case, which makes FindField ignore case. Of two columns with the same
        // name the later one is found.
        FieldIndexes.insert(col.Name.toLower(), i);
    }
    // Without a long column the ordinary path of Fetch is enough.
    BlockLong = BlockLong && hasLong;
    // Rows come in blocks when every column is bound; otherwise a long column needs SQLGetData per row.
    const SQLLEN rowBytes = LayoutRow();
    // As many rows as fit in BlockBytes, from 1 to 512. A row of 1024 bytes gives 256 rows, one of
    // 104 bytes would give 2520 and is held to 512, and one of 300000 bytes gives 0 and is raised
    // to 1.
    ArraySize = unboundSeen || rowBytes == 0 ? 1 : SQLULEN(std::clamp<SQLLEN>(BlockBytes / rowBytes, 1, 512));
    UnboundValues.assign(size_t(columnCount), Variant());
    // One cell for each column of each row in a block, addressed as row * columns + column.
    // FieldValue uses the same formula.
    Completed.assign(BlockLong ? size_t(columnCount) * ArraySize : 0, Variant());
    CompletedCells.clear();
    BlockStart = 0;
    Fetched = 0;
    SingleRowsLeft = 0;
    SQLSetStmtAttr(Stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(ArraySize), 0);
    RowsPerFetch = ArraySize;
    // The driver writes the row count straight into this member on every fetch, so Fetched is up
    // to date as soon as the call returns.
    SQLSetStmtAttr(Stmt, SQL_ATTR_ROWS_FETCHED_PTR, &Fetched, 0);
    BindRow();
    Active = true;
    Eof = false;
    Fetch();
}

// Places each bound value followed by its length indicator, both on multiples of 8. A column of 5
// bytes has its value at 0 and its indicator at 8, and the next column starts at 16. After a
// change of BufferBytes this and then BindRow must run again, as the driver would go on using the
// old offsets.
SQLLEN TDbQuery::Impl::LayoutRow()
{
    const auto align = [](SQLLEN n) { return (n + 7) & ~SQLLEN(7); };
    RowBytes = 0;
    for (TDbResultColumn &col : Columns) {
        if (!col.Bound)
            continue;
        col.Offset = RowBytes;
        RowBytes += align(col.Plan.BufferBytes);
        col.IndicatorOffset = RowBytes;
        RowBytes += align(sizeof(SQLLEN));
    }
    return RowBytes;
}

void TDbQuery::Impl::BindRow()
{
    // The minimum of 8 keeps the buffer from being empty when no column is bound. Indicator and
    // FieldValue compute the same stride and must change along with it.
    const SQLLEN stride = qMax<SQLLEN>(RowBytes, 8);
    // Assigning can move the buffer, therefore all bound columns are bound again below.
    RowBuffer.assign(size_t(stride * SQLLEN(ArraySize)), 0);
    SQLSetStmtAttr(Stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(stride)), 0);
    for (size_t i = 0; i < Columns.size(); ++i) {
        const TDbResultColumn &col = Columns[i];
        if (!col.Bound)
            continue;
        if (!SQL_SUCCEEDED(SQLBindCol(Stmt, SQLUSMALLINT(i + 1), col.Plan.CType, RowBuffer.data() + col.Offset,
                col.Plan.BufferBytes, reinterpret_cast<SQLLEN *>(RowBuffer.data() + col.IndicatorOffset))))
            Fail(QStringLiteral("Binding column \"%1\" failed").arg(col.Name));
    }
}

// Brings in the next block and puts RowInBlock on its first row. Results with unbound columns have
// a block of one row, so their values are read here at once, in ascending column order, which
// SQLGetData may require.
void TDbQuery::Impl::Fetch()
{
    if (BlockLong) {
        FetchLongBlock();
        return;
    }
    // Cleared first so that no count of the previous block is left if the driver does not write
    // one at the end of the data.
    Fetched = 0;
    RowInBlock = 0;
    if (!FetchRows(SQL_FETCH_NEXT, 0))
        return;
    for (size_t i = 0; i < Columns.size(); ++i) {
        const TDbResultColumn &col = Columns[i];
        if (col.Bound)
            continue;
        if (col.Plan.Long) {
            UnboundValues[i] = ReadLong(int(i));
        } else {
            QByteArray buffer(col.Plan.BufferBytes, '\0');
            SQLLEN indicator = 0;
            if (!SQL_SUCCEEDED(SQLGetData(
                    Stmt, SQLUSMALLINT(i + 1), col.Plan.CType, buffer.data(), col.Plan.BufferBytes, &indicator)))
                Fail(QStringLiteral("Reading column \"%1\" failed").arg(col.Name));
            UnboundValues[i] = ReadBuffer(col.Plan, buffer.constData(), indicator, col.Name);
        }
    }
}

// Fetches and keeps Eof in step. Returns true only if rows have arrived; errors throw.
bool TDbQuery::Impl::FetchRows(SQLSMALLINT orientation, SQLLEN offset)
{
    const SQLRETURN rc = orientation == SQL_FETCH_NEXT ? SQLFetch(Stmt) : SQLFetchScroll(Stmt, orientation, offset);
    if (rc == SQL_NO_DATA) {
        Eof = true;
        return false;
    }
    if (!SQL_SUCCEEDED(rc))
        Fail(QStringLiteral("Fetching rows failed"));
    Eof = Fetched == 0;
    return !Eof;
}

// Tells whether the driver delivered the value whole. A cut value still reports its full length,
// or SQL_NO_TOTAL if it is unknown. In a text buffer of 512 bytes a length of 511 fits and 512
// does not.
bool TDbQuery::Impl::FitsBuffer(const TDbResultColumn &col, SQLLEN indicator)
{
    // A text buffer also holds the NUL the driver adds.
    const SQLLEN room = col.Plan.Kind == TValueKind::Text ? col.Plan.BufferBytes - 1 : col.Plan.BufferBytes;
    return indicator == SQL_NULL_DATA || (indicator != SQL_NO_TOTAL && indicator <= room);
}

// Copied bytewise, since RowBuffer is plain bytes and is not read through an SQLLEN pointer.
SQLLEN TDbQuery::Impl::Indicator(SQLULEN row, const TDbResultColumn &col) const
{
    SQLLEN indicator;
    std::memcpy(&indicator, RowBuffer.data() + row * SQLULEN(qMax<SQLLEN>(RowBytes, 8)) + col.IndicatorOffset,
        sizeof indicator);
    return indicator;
}

// Changes how many rows a fetch asks for without touching ArraySize, which stays the normal block
// size to return to.
void TDbQuery::Impl::SetRowsPerFetch(SQLULEN rows)
{
    if (RowsPerFetch == rows)
        return;
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(Stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0)))
        Fail(QStringLiteral("Fetching rows failed"));
    RowsPerFetch = rows;
}

// A block whose long values all fit its buffers is used as fetched. Otherwise the buffers grow to the
// longest value of the block (within MaxLongBufferBytes a column and MaxBlockBytes a block) and the block
// is fetched again; when that is not enough, its rows are fetched again one at a time and the values
// still too long are read whole with SQLGetData, which reads the one row of a single-row fetch.
void TDbQuery::Impl::FetchLongBlock()
{
    // Fetched still counts the previous block here, so BlockStart becomes the number of rows
    // before the coming one. After a first block of 100 rows it is 100, and the block can be
    // fetched again from row 101.
    BlockStart += Fetched;
    // Clears just the cells that were filled; going over the whole array for each block would be
    // wasted work.
    for (const size_t cell : CompletedCells)
        Completed[cell] = Variant();
    CompletedCells.clear();
    RowInBlock = 0;
    Fetched = 0;
    // The rest of a block that did not fit is still being read row by row. Each call here is one
    // row of it.
    if (SingleRowsLeft > 0) {
        --SingleRowsLeft;
        if (FetchRows(SQL_FETCH_NEXT, 0))
            CompleteLongValues();
        return;
    }
    SetRowsPerFetch(ArraySize);
    if (!FetchRows(SQL_FETCH_NEXT, 0))
        return;
    bool overflow = false, grown = false, fits = true;
    SQLLEN rowBytes = RowBytes;
    for (TDbResultColumn &col : Columns) {
        if (!col.Plan.Long)
            continue;
        // Stays 0 while all values of the column fit. An unknown length counts as the largest
        // number, so it ends up beyond the limit below.
        SQLLEN longest = 0;
        for (SQLULEN row = 0; row < Fetched; ++row) {
            const SQLLEN indicator = Indicator(row, col);
            if (!FitsBuffer(col, indicator))
                longest = indicator == SQL_NO_TOTAL ? std::numeric_limits<SQLLEN>::max() : qMax(longest, indicator);
        }
        if (longest == 0)
            continue;
        overflow = true;
        // The largest number is passed on as it is, because adding the byte for the NUL would
        // overflow.
        const SQLLEN need = longest == std::numeric_limits<SQLLEN>::max() ? longest
            : col.Plan.Kind == TValueKind::Text                           ? longest + 1
                                                                          : longest;
        // Doubling keeps the number of repeated fetches low when values grow slowly. From 512
        // bytes, a text of 600 needs 601, rounded to 768, and gets the doubled 1024; one of 3000
        // needs 3001 and gets 3072. Beyond 64 KiB the result is 0, meaning the column does not
        // grow.
        const SQLLEN bytes = need > MaxLongBufferBytes
            ? 0
            : std::min(std::max<SQLLEN>(2 * col.Plan.BufferBytes, (need + 255) & ~SQLLEN(255)), MaxLongBufferBytes);
        // Measures the whole block with the growth of earlier columns included. A result of one
        // long text has 504 rows of 520 bytes: growing to 16384 stays below 8 MiB, growing to
        // 16640 would exceed it. A column refused here does not stop the others from growing.
        if (bytes == 0 || (rowBytes + bytes - col.Plan.BufferBytes) * SQLLEN(ArraySize) > MaxBlockBytes) {
            fits = false;
            continue;
        }
        rowBytes += bytes - col.Plan.BufferBytes;
        col.Plan.BufferBytes = bytes;
        grown = true;
    }
    if (!overflow)
        return;
    // Saved because Fetched is cleared before the block is fetched again.
    const SQLULEN rows = Fetched;
    // The new buffer starts zeroed, so the rows fetched above are gone and have to come again.
    if (grown) {
        LayoutRow();
        BindRow();
    }
    Fetched = 0;
    if (!fits) {
        // The first row is read by the fetch below; the others follow one per call.
        SingleRowsLeft = rows - 1;
        SetRowsPerFetch(1);
    }
    // Absolute positions start at 1, hence BlockStart + 1. When the buffers now suffice this
    // brings the whole block again, otherwise its first row.
    if (FetchRows(SQL_FETCH_ABSOLUTE, SQLLEN(BlockStart + 1)) && !fits)
        CompleteLongValues();
}

// Reads the values that are cut in the buffer and notes their cells for clearing. It must follow a
// single-row fetch, as SQLGetData works on the row the cursor stands on.
void TDbQuery::Impl::CompleteLongValues()
{
    for (SQLULEN row = 0; row < Fetched; ++row) {
        for (size_t i = 0; i < Columns.size(); ++i) {
            const TDbResultColumn &col = Columns[i];
            if (!col.Plan.Long || FitsBuffer(col, Indicator(row, col)))
                continue;
            const size_t cell = size_t(row) * Columns.size() + i;
            Completed[cell] = ReadLong(int(i));
            CompletedCells.push_back(cell);
        }
    }
}

// Reads one value in pieces until the driver has no more. The indicator gives what was left before
// the call: a binary of 2.5 MiB reports 2.5, 1.5 and 0.5 MiB, and the last fits the piece and ends
// the loop.
Variant TDbQuery::Impl::ReadLong(int column)
{
    const TDbResultColumn &col = Columns[size_t(column)];
    const SQLUSMALLINT number = SQLUSMALLINT(column + 1);
    const bool text = col.Plan.Kind == TValueKind::Text;
    // Text pieces end in a NUL the driver adds; binary pieces do not. A piece may end inside a UTF-8
    // sequence, so text is decoded once at the end.
    const SQLLEN room = text ? ChunkBytes - 1 : ChunkBytes;
    Chunk.resize(size_t(ChunkBytes));
    QByteArray bytes;
    for (bool first = true;; first = false) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(Stmt, number, col.Plan.CType, Chunk.data(), ChunkBytes, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            Fail(QStringLiteral("Reading column \"%1\" failed").arg(col.Name));
        if (indicator == SQL_NULL_DATA)
            return Variant::Null();
        // An unknown total counts as more to come; the loop then ends at a piece with a known
        // length or at SQL_NO_DATA.
        const bool more = indicator == SQL_NO_TOTAL || indicator > room;
        const SQLLEN got = more ? room : indicator;
        // Only the first call knows the full length, so the room is reserved there once.
        if (first && indicator != SQL_NO_TOTAL)
            bytes.reserve(indicator);
        bytes.append(Chunk.data(), got);
        if (!more)
            break;
    }
    return text ? Variant(QString::fromUtf8(bytes)) : Variant(bytes);
}

// ---- TDbQuery ---------------------------------------------------------------------------------------

TDbQuery::TDbQuery(TDbConnection *connection) : d(std::make_unique<Impl>(this))
{
    // Goes through the setter so that the query is entered in the connection's list.
    SetConnection(connection);
}

TDbQuery::~TDbQuery()
{
    // Detaching frees the statement and takes the query off the connection's list, which would
    // otherwise keep a dangling pointer.
    SetConnection(nullptr);
}

TDbConnection *TDbQuery::Connection() const
{
    return d->Connection;
}

// The statement handle belongs to the old connection, so it is freed before the switch. SQL and
// parameter values stay; the text is parsed again later, as the new connection may have another
// provider.
void TDbQuery::SetConnection(TDbConnection *connection)
{
    if (connection == d->Connection)
        return;
    d->Unprepare();
    if (d->Connection) {
        auto &queries = d->Connection->d->Queries;
        queries.erase(std::remove(queries.begin(), queries.end(), this), queries.end());
    }
    d->Connection = connection;
    d->BindingReady = false;
    if (connection)
        connection->d->Queries.push_back(this);
}

const QString &TDbQuery::Sql() const
{
    return d->Sql;
}

// Drops the prepared statement along with the old text. With ParamCheck on, the parameters can be
// set right after this call, even before a connection is assigned.
void TDbQuery::SetSql(const QString &sql)
{
    d->Unprepare();
    d->Sql = sql;
    d->BindingReady = false;
    if (d->ParamCheck)
        d->RebuildParams();
}

bool TDbQuery::ParamCheck() const
{
    return d->ParamCheck;
}

// Switching on parses the present SQL at once and builds its parameters; switching off leaves
// Params as they are, but they are no longer bound.
void TDbQuery::SetParamCheck(bool on)
{
    if (d->ParamCheck == on)
        return;
    d->Unprepare();
    d->ParamCheck = on;
    d->BindingReady = false;
    if (on)
        d->RebuildParams();
}

TDbParams &TDbQuery::Params()
{
    return d->Params;
}

TDbParam &TDbQuery::ParamByName(const QString &name)
{
    return d->Params.ParamByName(name);
}

int TDbQuery::CommandTimeout() const
{
    return d->CommandTimeout;
}

// Negative values count as 0. The setting reaches the handle in Run, so it takes effect with the
// next execution.
void TDbQuery::SetCommandTimeout(int seconds)
{
    d->CommandTimeout = qMax(0, seconds);
}

// Does the first steps of Run ahead of time, closing an open result. A statement without markers
// is marked as prepared although nothing is sent to the server for it.
void TDbQuery::Prepare()
{
    d->Conn().RequireOpen(*d->Connection);
    d->CloseResult();
    d->EnsureBinding();
    d->EnsureStatement();
    d->ServerPrepare();
    d->Prepared = true;
}

void TDbQuery::Unprepare()
{
    d->Unprepare();
}

bool TDbQuery::Prepared() const
{
    return d->Prepared;
}

void TDbQuery::Open()
{
    d->Run(true);
}

void TDbQuery::Close()
{
    // The handle and the prepared statement survive, so the query can be opened again without
    // preparing; Unprepare gives them up as well.
    d->CloseResult();
}

bool TDbQuery::Active() const
{
    return d->Active;
}

// Returns the last row count reported, 0 when a change touched no row, or -1 when there was no
// count.
qint64 TDbQuery::Execute()
{
    d->Run(false);
    return d->RowsAffected;
}

qint64 TDbQuery::RowsAffected() const
{
    return d->RowsAffected;
}

bool TDbQuery::Eof() const
{
    // A closed query counts as finished, so a loop on Eof ends without a check of Active.
    return !d->Active || d->Eof;
}

void TDbQuery::Next()
{
    if (!d->Active || d->Eof)
        return;
    // Most steps only move on within the block; the server or driver is asked when the block is
    // used up.
    if (++d->RowInBlock < d->Fetched)
        return;
    d->Fetch();
}

int TDbQuery::FieldCount() const
{
    return int(d->Fields.size());
}

// The descriptions outlast Close and are replaced by the next OpenResult, so a reference should
// not be kept across another Open.
const TDbField &TDbQuery::Field(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EDbError(QStringLiteral("Field index %1 out of range (%2 fields)").arg(index).arg(FieldCount()));
    return d->Fields[size_t(index)];
}

const TDbField *TDbQuery::FindField(const QString &name) const
{
    const auto it = d->FieldIndexes.constFind(name.toLower());
    return it == d->FieldIndexes.constEnd() ? nullptr : &Field(it.value());
}

const TDbField &TDbQuery::FieldByName(const QString &name) const
{
    if (const TDbField *f = FindField(name))
        return *f;
    throw EDbError(QStringLiteral("Field \"%1\" not found").arg(name));
}

// Takes the value from one of three places: UnboundValues for columns read with SQLGetData,
// Completed for long values that did not fit their buffer, and the row buffer for the rest.
// Without a current row it throws.
Variant TDbQuery::FieldValue(int index) const
{
    if (!d->Active || d->Eof)
        throw EDbError(QStringLiteral("There is no current row"));
    const TDbResultColumn &col = d->Columns[size_t(index)];
    if (!col.Bound)
        return d->UnboundValues[size_t(index)];
    const char *row = d->RowBuffer.data() + d->RowInBlock * SQLULEN(qMax<SQLLEN>(d->RowBytes, 8));
    SQLLEN indicator;
    std::memcpy(&indicator, row + col.IndicatorOffset, sizeof indicator);
    if (col.Plan.Long && !Impl::FitsBuffer(col, indicator)) {
        const Variant &value = d->Completed[d->RowInBlock * d->Columns.size() + size_t(index)];
        if (value.IsEmpty()) // not read whole: the driver reported other lengths when the block came again
            throw EDbError(QStringLiteral("The value of \"%1\" could not be read whole").arg(col.Name));
        return value;
    }
    return ReadBuffer(col.Plan, row + col.Offset, indicator, col.Name);
}

// ---- TDbStoredProc ----------------------------------------------------------------------------------

void TDbStoredProc::SetStoredProcName(const QString &name)
{
    // The name becomes part of the call text, where a marker cannot stand for it, so its form is
    // checked here. "dbo.GetRate" passes; "a..b" and an empty name throw.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_]+(\\.[A-Za-z0-9_]+)*$"));
    if (!valid.match(name).hasMatch())
        throw EDbError(QStringLiteral("Invalid stored procedure name \"%1\"").arg(name));
    d->Unprepare();
    FName = name;
    d->BindingReady = false;
}

// Asks the driver's catalog for the procedure's parameters and replaces Params, including values
// set before. The replacement comes last, so a failure on the way leaves the old list in place.
void TDbStoredProc::PrepareParams()
{
    if (FName.isEmpty())
        throw EDbError(QStringLiteral("No stored procedure name is set"));
    TDbConnection::Impl &c = d->Conn();
    c.RequireOpen(*d->Connection);
    d->Unprepare();
    d->EnsureStatement();
    SQLCHAR catalog[512] = {};
    SQLINTEGER catalogLength = 0;
    SQLGetConnectAttr(c.Dbc, SQL_ATTR_CURRENT_CATALOG, catalog, sizeof catalog, &catalogLength);
    // The name was checked to be ASCII letters, digits, "_" and ".".
    const qsizetype dot = FName.lastIndexOf(QLatin1Char('.'));
    // Takes the part just before the procedure name: "db.dbo.GetRate" gives the schema "dbo" and
    // the procedure "GetRate". Without a dot no schema is passed and the search is not narrowed by
    // one.
    TUtf8 schema(dot < 0 ? QString() : FName.left(dot).section(QLatin1Char('.'), -1));
    TUtf8 procedure(FName.mid(dot + 1));
    if (!SQL_SUCCEEDED(SQLProcedureColumns(d->Stmt, catalog[0] ? catalog : nullptr, catalog[0] ? SQL_NTS : 0,
            schema.Bytes.isEmpty() ? nullptr : schema(), schema.Bytes.isEmpty() ? 0 : SQL_NTS, procedure(), SQL_NTS,
            nullptr, 0)))
        d->Fail(QStringLiteral("Reading the parameters of \"%1\" failed").arg(FName));
    TDbParams params;
    for (;;) {
        const SQLRETURN rc = SQLFetch(d->Stmt);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            d->Fail(QStringLiteral("Reading the parameters of \"%1\" failed").arg(FName));
        char name[512] = {};
        SQLLEN indicator = 0;
        SQLSMALLINT kind = 0, sqlType = 0, digits = 0;
        SQLINTEGER size = 0;
        // The numbers are the catalog result's columns: name, kind, data type, size and decimal
        // digits. They are read in ascending order, which SQLGetData may require.
        SQLGetData(d->Stmt, 4, SQL_C_CHAR, name, sizeof name, &indicator);
        SQLGetData(d->Stmt, 5, SQL_C_SSHORT, &kind, 0, &indicator);
        SQLGetData(d->Stmt, 6, SQL_C_SSHORT, &sqlType, 0, &indicator);
        SQLGetData(d->Stmt, 8, SQL_C_SLONG, &size, 0, &indicator);
        // The indicator belongs to the size read just before, so this test has to stay directly
        // behind it. A size of 0 later gives an output the default room.
        if (indicator == SQL_NULL_DATA)
            size = 0;
        SQLGetData(d->Stmt, 10, SQL_C_SSHORT, &digits, 0, &indicator);
        // Describes a column of a result set the procedure returns, not a parameter.
        if (kind == SQL_RESULT_COL)
            continue;
        QString paramName = QString::fromUtf8(name);
        // SQL Server's names start with "@"; callers use them without it.
        if (paramName.startsWith(QLatin1Char('@')))
            paramName.remove(0, 1);
        const TParamDirection direction = kind == SQL_PARAM_OUTPUT ? pdOutput
            : kind == SQL_PARAM_INPUT_OUTPUT                       ? pdInputOutput
            : kind == SQL_RETURN_VALUE                             ? pdResult
                                                                   : pdInput;
        TDbParam &p = params.Add(
            paramName, PlanForSqlType(sqlType, SQLULEN(qMax(size, 0)), digits, false, false).FieldType, direction);
        p.Size = qBound(0, int(size), 65535);
    }
    SQLFreeStmt(d->Stmt, SQL_CLOSE);
    d->Params = params;
}

// Asks the server for the parameters only if the list is empty, so a caller may also fill it by
// hand. Then it builds the call text, which is why the former statement is dropped first.
void TDbStoredProc::ExecProc()
{
    if (FName.isEmpty())
        throw EDbError(QStringLiteral("No stored procedure name is set"));
    if (d->Params.Count() == 0)
        PrepareParams();
    d->Unprepare();
    if (d->Conn().Params.Provider == TDbProvider::MySql) {
        ExecMySqlProc();
        return;
    }
    QStringList markers;
    d->MarkerIndexes.clear();
    bool result = false;
    for (int i = 0; i < d->Params.Count(); ++i) {
        if (d->Params[i].Direction == pdResult) {
            // The result's marker stands before "call" and is thus marker 1, so it must be the
            // first parameter for the positions to agree.
            if (i != 0)
                throw EDbError(QStringLiteral("The result parameter of \"%1\" must come first").arg(FName));
            result = true;
        } else {
            markers << QStringLiteral("?");
        }
        d->MarkerIndexes.push_back(i);
    }
    // A result and two parameters give "{? = call dbo.P(?,?)}", no parameters give "{call
    // dbo.P()}".
    d->BoundSql = QStringLiteral("{%1call %2(%3)}")
                      .arg(result ? QStringLiteral("? = ") : QString(), FName, markers.join(QLatin1Char(',')));
    // Setting both flags makes EnsureBinding keep this text and lets Run match markers through
    // MarkerIndexes instead of names.
    d->ByIndex = true;
    d->BindingReady = true;
    d->Run(false);
}

// Works in up to three steps on the same connection, as session variables exist only there: SET
// for in/out values, the CALL, and a SELECT for what came back. An input followed by an output
// gives "CALL P(?,@bcv_out_1)".
void TDbStoredProc::ExecMySqlProc()
{
    // The MariaDB driver leaves a Null output parameter's buffer as it was, so outputs go through session
    // variables named after their position and come back in a result, where Null is Null.
    QStringList arguments, variables;
    std::vector<int> outputs;
    d->MarkerIndexes.clear();
    for (int i = 0; i < d->Params.Count(); ++i) {
        const TDbParam &p = d->Params[i];
        if (p.Direction == pdResult)
            throw EDbError(
                QStringLiteral("MySQL procedures have no result parameter (\"%1\" of \"%2\")").arg(p.Name, FName));
        if (p.Direction == pdInput) {
            arguments << QStringLiteral("?");
            d->MarkerIndexes.push_back(i);
            continue;
        }
        const QString variable = QStringLiteral("@bcv_out_%1").arg(i);
        arguments << variable;
        variables << variable;
        outputs.push_back(i);
        if (p.Direction == pdInputOutput) {
            TDbQuery set(Connection());
            set.SetSql(QStringLiteral("SET %1 = :V").arg(variable));
            TDbParam &v = set.ParamByName(QStringLiteral("V"));
            v.DataType = p.DataType;
            // An unassigned input would be refused by PrepareBound, so it is set to Null
            // explicitly. This also overwrites what an earlier call left in the variable.
            v.Value = p.Value.IsEmpty() ? Variant::Null() : p.Value;
            set.Execute();
        }
    }
    d->BoundSql = QStringLiteral("CALL %1(%2)").arg(FName, arguments.join(QLatin1Char(',')));
    d->ByIndex = true;
    d->BindingReady = true;
    d->Run(false);
    if (outputs.empty())
        return;
    TDbQuery read(Connection());
    // The text has no named parameters, so it is sent as it stands.
    read.SetParamCheck(false);
    read.SetSql(QStringLiteral("SELECT ") + variables.join(QLatin1Char(',')));
    read.Open();
    for (size_t k = 0; k < outputs.size(); ++k) {
        TDbParam &p = d->Params[outputs[k]];
        try {
            // The k-th column belongs to outputs[k], as both lists were filled together. A session
            // variable has its own type, so the value is converted to the one the parameter
            // declares.
            p.Value = CoerceToFieldType(read.Field(int(k)).Value(), p.DataType, TDbProvider::MySql);
        } catch (const EVariantTypeCastError &e) {
            throw EDbError(QStringLiteral("Output parameter \"%1\" of \"%2\": %3").arg(p.Name, FName, e.Message()));
        }
    }
}

} // namespace bcv
