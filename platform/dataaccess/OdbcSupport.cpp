/*
 * Holds the ODBC groundwork shared by code that talks to a server: one environment handle, errors
 * built from driver diagnostics, and the conversion of column data into Variants. Conversion has
 * two stages. PlanForSqlType picks a field type, C type and buffer size for a column from its SQL
 * description, and ReadBuffer later decodes fetched bytes by that same plan, so a change to a
 * plan's C type or size must be matched in the decoder. Decimals and dates are decoded by local
 * helpers that report values they cannot represent instead of throwing.
 */
#include "platform/dataaccess/OdbcSupport.h"

#include <QDate>
#include <QUuid>

#include <cstring>
#include <limits>

namespace bcv::odbc {

SQLHENV Environment()
{
    // The static initialiser runs once, even with several threads calling. A failed allocation is
    // remembered as a null handle, so later calls raise again without retrying.
    static const SQLHENV env = [] {
        SQLHENV h = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            return SQLHENV(SQL_NULL_HENV);
        // ODBC requires the version to be set before a connection handle can be allocated from the
        // environment.
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    if (env == SQL_NULL_HENV)
        throw EDbError(QStringLiteral("The ODBC driver manager could not be initialised (is unixODBC installed?)"));
    return env;
}

namespace {

// "[ma-3.1.15][10.11.19-MariaDB]Table 'x' doesn't exist" → "Table 'x' doesn't exist".
QString WithoutVendorPrefixes(QString message)
{
    // Strips bracketed groups only while they lead the text; brackets further in stay, and a "["
    // without "]" ends the loop.
    while (message.startsWith(QLatin1Char('['))) {
        const qsizetype close = message.indexOf(QLatin1Char(']'));
        if (close < 0)
            break;
        message.remove(0, close + 1);
    }
    return message.trimmed();
}

} // namespace

EDbError DiagnosticError(SQLSMALLINT handleType, SQLHANDLE handle, TDbProvider provider, const QString &fallback)
{
    EDbError::Details details;
    QStringList messages;
    // Diagnostic records count from 1, and the loop ends at the first one the driver cannot
    // supply. A null handle skips the loop, leaving the fallback text and default details.
    for (SQLSMALLINT record = 1; handle != SQL_NULL_HANDLE; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR text[4096];
        SQLSMALLINT length = 0;
        const SQLRETURN rc
            = SQLGetDiagRec(handleType, handle, record, state, &native, text, SQLSMALLINT(std::size(text)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        // The reported length is that of the whole message even when it was cut to fit, so it is
        // capped at 4095, the buffer less its NUL.
        const QString message = WithoutVendorPrefixes(QString::fromUtf8(
            reinterpret_cast<const char *>(text), qMin<qsizetype>(length, qsizetype(std::size(text)) - 1)));
        // State and native code come from the first record alone, which ODBC ranks as the most
        // important; later records add only their text.
        if (record == 1) {
            details.SqlState = QString::fromLatin1(reinterpret_cast<const char *>(state), 5);
            details.NativeError = native;
        }
        if (!message.isEmpty() && !messages.contains(message))
            messages << message;
    }
    details.ConnectionLevel = EDbError::IsConnectionLevel(provider, details.SqlState, details.NativeError);
    return EDbError(messages.isEmpty() ? fallback : messages.join(QLatin1Char('\n')), details);
}

// Integers are fetched as 64 bits whatever their column; this gives the Variant back the column's
// own width. Types not listed, ftLargeint among them, stay 64-bit.
Variant IntegerOfFieldType(TFieldType type, qint64 value)
{
    switch (type) {
    case ftInteger:
        return Variant::FromInteger(varInteger, value);
    case ftShortint:
        return Variant::FromInteger(varShortInt, value);
    case ftByte:
        return Variant::FromInteger(varByte, value);
    case ftSmallint:
        return Variant::FromInteger(varSmallint, value);
    case ftWord:
        return Variant::FromInteger(varWord, value);
    case ftLongWord:
        return Variant::FromInteger(varLongWord, value);
    default:
        return Variant(value);
    }
}

bool MayReturnSeveralResults(TDbProvider provider, const QString &sql)
{
    // A SQL Server batch can yield several results whatever its first word, so the text is not
    // examined. For other providers only a call, as an ODBC escape or a plain CALL, counts.
    if (provider == TDbProvider::SqlServer)
        return true;
    const QString text = sql.trimmed();
    return text.startsWith(QLatin1Char('{')) || text.startsWith(QLatin1String("CALL"), Qt::CaseInsensitive);
}

// Maps a column's description to the way it is fetched. With Long set, the value has no dependable
// upper size or is too big for a fixed buffer.
TValuePlan PlanForSqlType(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT scale, bool isUnsigned, bool isMoney)
{
    // Texts up to this many characters and binaries up to this many bytes are read in fixed buffers.
    constexpr SQLULEN LongText = 4000, LongBinary = 8000;
    TValuePlan p;
    const auto fixed = [&](TValueKind kind, TFieldType type, SQLSMALLINT cType, SQLLEN bytes) {
        p.Kind = kind;
        p.FieldType = type;
        p.CType = cType;
        p.BufferBytes = bytes;
    };
    switch (sqlType) {
    case SQL_BIT:
        fixed(TValueKind::Boolean, ftBoolean, SQL_C_BIT, 1);
        break;
    // Every integer width shares one 8-byte C type, so ReadBuffer needs a single decoder; only the
    // field type records width and sign.
    case SQL_TINYINT:
        fixed(TValueKind::Integer, isUnsigned ? ftByte : ftShortint, SQL_C_SBIGINT, 8);
        break;
    case SQL_SMALLINT:
        fixed(TValueKind::Integer, isUnsigned ? ftWord : ftSmallint, SQL_C_SBIGINT, 8);
        break;
    case SQL_INTEGER:
        fixed(TValueKind::Integer, isUnsigned ? ftLongWord : ftInteger, SQL_C_SBIGINT, 8);
        break;
    case SQL_BIGINT:
        fixed(TValueKind::Integer, ftLargeint, SQL_C_SBIGINT, 8);
        break;
    case SQL_REAL:
        fixed(TValueKind::Double, ftSingle, SQL_C_DOUBLE, 8);
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        fixed(TValueKind::Double, ftFloat, SQL_C_DOUBLE, 8);
        break;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        // Up to four decimals read as currency, exactly; a value beyond its range falls back to a double.
        fixed(TValueKind::Decimal,
            isMoney                        ? ftCurrency
                : scale <= 4 && size <= 19 ? ftBCD
                                           : ftFMTBcd,
            SQL_C_CHAR, SQLLEN(qMax<SQLULEN>(size, 38)) + 4);
        break;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        fixed(TValueKind::Date, ftDate, SQL_C_TYPE_DATE, sizeof(SQL_DATE_STRUCT));
        break;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        fixed(TValueKind::Time, ftTime, SQL_C_TYPE_TIME, sizeof(SQL_TIME_STRUCT));
        break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        fixed(TValueKind::Timestamp, ftDateTime, SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT));
        break;
    case SQL_GUID:
        fixed(TValueKind::Guid, ftGuid, SQL_C_GUID, sizeof(SQLGUID));
        break;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        fixed(TValueKind::Binary,
            sqlType == SQL_BINARY          ? ftBytes
                : sqlType == SQL_VARBINARY ? ftVarBytes
                                           : ftBlob,
            SQL_C_BINARY, SQLLEN(size));
        // A size of 0 means no usable limit, so it counts as long; 8000 bytes still fit a fixed
        // buffer, 8001 do not.
        p.Long = sqlType == SQL_LONGVARBINARY || size == 0 || size > LongBinary;
        break;
    case SQL_CHAR:
    case SQL_WCHAR:
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
        // Up to four UTF-8 bytes a character, and the driver's terminating NUL.
        fixed(TValueKind::Text, sqlType == SQL_CHAR || sqlType == SQL_WCHAR ? ftFixedWideChar : ftWideString,
            SQL_C_CHAR, SQLLEN(size * 4 + 1));
        // A 100-character column gets 401 bytes; the largest fixed one, 4000 characters, gets
        // 16001.
        p.Long = size == 0 || size > LongText;
        break;
    default: // long texts and whatever the driver can render as text
        fixed(TValueKind::Text, ftWideMemo, SQL_C_CHAR, 0);
        // With a buffer size of 0 this plan does not suit ReadBuffer, which would reject even an
        // empty text, since 0 is above -1.
        p.Long = true;
        break;
    }
    return p;
}

namespace {

// "-123.4500" to ten-thousandths, exactly; false for anything else or beyond the range.
bool DecimalTextToCurrency(const char *text, qsizetype length, qint64 &raw)
{
    qsizetype i = 0;
    const bool negative = length > 0 && text[0] == '-';
    if (negative || (length > 0 && text[0] == '+'))
        ++i;
    quint64 units = 0;
    int fractionDigits = 0;
    bool point = false, digits = false;
    for (; i < length; ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        digits = true;
        // Digits past the fourth decimal are accepted only when zero: "1.23450" passes, "1.23456"
        // fails and leaves the caller to use a double.
        if (point && ++fractionDigits > 4) {
            if (c != '0')
                return false;
            continue;
        }
        if (__builtin_mul_overflow(units, 10u, &units) || __builtin_add_overflow(units, quint64(c - '0'), &units))
            return false;
    }
    // Scales shorter fractions up: "1.5" has gathered 15 and becomes 15000.
    for (; fractionDigits < 4; ++fractionDigits)
        if (__builtin_mul_overflow(units, 10u, &units))
            return false;
    // The negative range reaches one unit further than the positive one. Text without a digit,
    // such as "-" or ".", is refused here.
    if (!digits || units > quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0))
        return false;
    // Negating while unsigned keeps the lowest qint64 value from overflowing.
    raw = negative ? qint64(0 - units) : qint64(units);
    return true;
}

// Days from 1970-01-01 of a proleptic Gregorian date (year >= 1), counted in 400-year eras.
qint64 DaysFromCivil(int year, int month, int day)
{
    // Years are counted from March, so the leap day falls at the end and needs no special case: 1
    // March is day 0, 29 February day 365.
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01 the era is 4 and the day of era 135080; 584388 + 135080 - 719468 gives 0.
    return qint64(era) * 146097 + dayOfEra - 719468;
}

// As QDateTimeToDateTime of the UTC date and time, without building a QDate and QTime for every
// value; dates QDate does not take (MySQL's zero date among them) are invalid, times it does not take
// count as midnight.
TDateTime ToDateTime(int year, int month, int day, int hour, int minute, int second, int ms, bool &valid)
{
    constexpr qint64 UnixEpochJulianDay = 2440588;
    static constexpr int MonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    qint64 days;
    if (year >= 1 && year <= 9999) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        // The month test must come before the table lookup, which it guards through short-circuit
        // evaluation.
        valid = month >= 1 && month <= 12 && day >= 1 && day <= MonthDays[month - 1] + (month == 2 && leap);
        if (!valid)
            return 0;
        days = DaysFromCivil(year, month, day) + UnixEpochJulianDay - DateTimeEpochJulianDay;
    } else {
        const QDate date(year, month, day);
        valid = date.isValid();
        if (!valid)
            return 0;
        days = date.toJulianDay() - DateTimeEpochJulianDay;
    }
    const bool timeValid
        = hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && ms >= 0 && ms < 1000;
    const double fraction = timeValid ? double(((hour * 60 + minute) * 60 + second) * 1000 + ms) / 86400000 : 0;
    // Before the epoch the time of day is subtracted, because the fraction counts as a magnitude:
    // day -2 at 06:00 is -2.25, not -1.75.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

} // namespace

Variant ReadBuffer(const TValuePlan &plan, const char *data, SQLLEN indicator, const QString &name)
{
    // Checked before any decoding, because the buffer holds no meaningful value for SQL NULL.
    if (indicator == SQL_NULL_DATA)
        return Variant::Null();
    const auto truncated
        = [&] { return EDbError(QStringLiteral("The value of \"%1\" is longer than its column's size").arg(name)); };
    switch (plan.Kind) {
    case TValueKind::Integer: {
        qint64 v;
        // Copied instead of cast, since a char buffer promises no alignment for wider types.
        std::memcpy(&v, data, sizeof v);
        return IntegerOfFieldType(plan.FieldType, v);
    }
    case TValueKind::Boolean:
        return Variant(data[0] != 0);
    case TValueKind::Double: {
        double v;
        std::memcpy(&v, data, sizeof v);
        return plan.FieldType == ftSingle ? Variant::FromSingle(float(v)) : Variant(v);
    }
    case TValueKind::Decimal: {
        // The length comes from the terminating NUL, not the indicator; finding none within the
        // buffer means the text was cut.
        const qsizetype length = qsizetype(qstrnlen(data, size_t(plan.BufferBytes)));
        if (length >= plan.BufferBytes)
            throw truncated();
        qint64 raw = 0;
        // "12.5" gives raw 125000. ftFMTBcd skips this step, so such a column yields doubles for
        // all its rows, even those that would fit.
        if (plan.FieldType != ftFMTBcd && DecimalTextToCurrency(data, length, raw))
            return Variant(Currency::FromRaw(raw));
        bool ok = false;
        const double v = QByteArray::fromRawData(data, length).toDouble(&ok);
        if (!ok)
            throw EDbError(
                QStringLiteral("The value of \"%1\" is not a number: %2").arg(name, QString::fromLatin1(data, length)));
        return Variant(v);
    }
    case TValueKind::Date: {
        SQL_DATE_STRUCT d;
        std::memcpy(&d, data, sizeof d);
        bool valid = false;
        const TDateTime v = ToDateTime(d.year, d.month, d.day, 0, 0, 0, 0, valid);
        return valid ? Variant::FromDateTime(v) : Variant::Null(); // MySQL's zero date means no date
    }
    case TValueKind::Time: {
        SQL_TIME_STRUCT t;
        std::memcpy(&t, data, sizeof t);
        return Variant::FromDateTime((t.hour * 3600.0 + t.minute * 60.0 + t.second) / 86400.0);
    }
    case TValueKind::Timestamp: {
        SQL_TIMESTAMP_STRUCT t;
        std::memcpy(&t, data, sizeof t);
        bool valid = false;
        // The fraction is in nanoseconds and is rounded to milliseconds: 123500000 gives 124. The
        // cap at 999 keeps 999.6 ms from rounding to 1000, which would turn the whole time into
        // midnight.
        const TDateTime v = ToDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second,
            int(qMin<SQLUINTEGER>((t.fraction + 500000) / 1000000, 999)), valid);
        return valid ? Variant::FromDateTime(v) : Variant::Null();
    }
    case TValueKind::Text:
        // One byte is reserved for the NUL. SQL_NO_TOTAL is negative and would pass the size
        // comparison, so it needs its own test.
        if (indicator > plan.BufferBytes - 1 || indicator == SQL_NO_TOTAL)
            throw truncated();
        return Variant(QString::fromUtf8(data, indicator));
    case TValueKind::Binary:
        // Binary data has no terminator, so a value may fill the buffer completely.
        if (indicator > plan.BufferBytes || indicator == SQL_NO_TOTAL)
            throw truncated();
        return Variant(QByteArray(data, indicator));
    case TValueKind::Guid: {
        SQLGUID g;
        std::memcpy(&g, data, sizeof g);
        const QUuid uuid(g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
            g.Data4[5], g.Data4[6], g.Data4[7]);
        return Variant(uuid.toString(QUuid::WithBraces).toUpper());
    }
    }
    return Variant::Null();
}

} // namespace bcv::odbc
