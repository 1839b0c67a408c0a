#include "foundation/core/Variant.h"
#include "foundation/core/AnsiText.h"

#include <cmath>
#include <limits>

namespace bcv {

namespace {

struct IntRange {
    qint64 Min, Max;
};

// Doubles as the test for what counts as an integer type: false means the code is none, and range
// is then left untouched. varBoolean is not listed although it shares the qint64 storage, so the
// conversions treat it separately.
bool IntegerRange(quint16 type, IntRange &range)
{
    switch (type) {
    case varShortInt:
        range = {-128, 127};
        return true;
    case varByte:
        range = {0, 255};
        return true;
    case varSmallint:
        range = {-32768, 32767};
        return true;
    case varWord:
        range = {0, 65535};
        return true;
    case varInteger:
        range = {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
        return true;
    case varLongWord:
        range = {0, std::numeric_limits<quint32>::max()};
        return true;
    case varInt64:
        range = {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
        return true;
    default:
        return false;
    }
}

qint64 RoundToInt64(double d, bool &ok)
{
    // Banker's rounding, as the automation variant rounds when a float becomes an integer.
    const double r = std::nearbyint(d);
    // The upper bound is exclusive because 2^63 is a valid double but one more than the largest
    // qint64, while -2^63 fits exactly. The cast is undefined outside this range, so NaN,
    // infinities and larger values give ok = false and 0.
    ok = std::isfinite(r) && r >= -9223372036854775808.0 && r < 9223372036854775808.0;
    return ok ? static_cast<qint64>(r) : 0;
}

} // namespace

Variant Variant::FromDateTime(TDateTime value)
{
    Variant v;
    v.FType = varDate;
    v.FValue = value;
    return v;
}

// Throws for a code that is not an integer type and for a value outside its range, so a stored
// integer always fits its code: varByte takes 255 and refuses 256.
Variant Variant::FromInteger(quint16 type, qint64 value)
{
    IntRange range {};
    if (!IntegerRange(type, range))
        throw EVariantTypeCastError(QStringLiteral("Invalid variant type for an integer: %1").arg(type));
    if (value < range.Min || value > range.Max)
        throw EVariantTypeCastError(
            QStringLiteral("Value %1 is out of range for variant type (%2)").arg(value).arg(TypeName(type)));
    Variant v;
    v.FType = type;
    v.FValue = value;
    return v;
}

Variant Variant::FromSingle(float value)
{
    Variant v;
    v.FType = varSingle;
    // Widening to double is exact; the varSingle code is what makes ToString go back to float
    // precision.
    v.FValue = static_cast<double>(value);
    return v;
}

// The bytes lie in the same storage alternative as a byte array; the type code alone tells the two
// apart, and ToString decodes just this one.
Variant Variant::FromAnsiString(const QByteArray &value)
{
    Variant v;
    v.FType = varString;
    v.FValue = value;
    return v;
}

Variant Variant::FromOleStr(const QString &value)
{
    Variant v;
    v.FType = varOleStr;
    v.FValue = value;
    return v;
}

bool Variant::IsInteger() const
{
    IntRange r {};
    return IntegerRange(FType, r);
}

QString Variant::TypeName(quint16 type)
{
    // The mask removes the array bit, so the recursion goes one level deep: 0x2011 becomes 0x11,
    // which gives "Array Byte".
    if (type & varArray)
        return QStringLiteral("Array ") + TypeName(type & varTypeMask);
    switch (type) {
    case varEmpty:
        return QStringLiteral("Empty");
    case varNull:
        return QStringLiteral("Null");
    case varSmallint:
        return QStringLiteral("Smallint");
    case varInteger:
        return QStringLiteral("Integer");
    case varSingle:
        return QStringLiteral("Single");
    case varDouble:
        return QStringLiteral("Double");
    case varCurrency:
        return QStringLiteral("Currency");
    case varDate:
        return QStringLiteral("Date");
    case varOleStr:
        return QStringLiteral("OleStr");
    case varBoolean:
        return QStringLiteral("Boolean");
    case varShortInt:
        return QStringLiteral("ShortInt");
    case varByte:
        return QStringLiteral("Byte");
    case varWord:
        return QStringLiteral("Word");
    case varLongWord:
        return QStringLiteral("LongWord");
    case varInt64:
        return QStringLiteral("Int64");
    case varString:
        return QStringLiteral("String");
    case varUString:
        return QStringLiteral("UnicodeString");
    default:
        return QStringLiteral("Unknown");
    }
}

void Variant::CastError(quint16 target) const
{
    throw EVariantTypeCastError(
        QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(TypeName(FType), TypeName(target)));
}

qint64 Variant::ToInt64() const
{
    if (FType == varEmpty)
        return 0;
    // A boolean is stored as 1 for true but reads as -1, hence the negation.
    if (IsInteger() || FType == varBoolean)
        return FType == varBoolean ? -std::get<qint64>(FValue) : std::get<qint64>(FValue);
    bool ok = true;
    if (IsFloat() || FType == varDate) {
        const qint64 r = RoundToInt64(std::get<double>(FValue), ok);
        if (ok)
            return r;
    } else if (FType == varCurrency) {
        // Round half away from zero, as currency becomes an integer.
        const qint64 raw = std::get<qint64>(FValue);
        // Division truncates toward zero and the remainder keeps the sign of raw, so both
        // directions need a test. Raw 25000 gives q = 2 and rem = 5000, hence 3; raw -25000 gives
        // -2 and -5000, hence -3.
        const qint64 q = raw / Currency::Scale, rem = raw % Currency::Scale;
        return rem >= Currency::Scale / 2 ? q + 1 : rem <= -Currency::Scale / 2 ? q - 1 : q;
    } else if (IsText()) {
        const QString text = ToString().trimmed();
        // The integer parse comes first because a double cannot hold every qint64:
        // 9223372036854775807 would become 2^63 and fail the range check. Texts such as "2.5" fail
        // here and take the double path, which rounds to 2.
        const qint64 v = text.toLongLong(&ok);
        if (ok)
            return v;
        const double d = text.toDouble(&ok);
        if (ok) {
            const qint64 r = RoundToInt64(d, ok);
            if (ok)
                return r;
        }
    }
    // Reached by Null, byte arrays, unreadable texts and floats that are not finite or too large.
    CastError(varInt64);
}

qint32 Variant::ToInt32() const
{
    // A value that ToInt64 refuses is reported with Int64 as the target; just the 32-bit overflow
    // below names Integer.
    const qint64 v = ToInt64();
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        CastError(varInteger);
    return static_cast<qint32>(v);
}

double Variant::ToDouble() const
{
    if (FType == varEmpty)
        return 0;
    // Integers beyond 2^53 may lose their lowest digits here.
    if (IsInteger())
        return static_cast<double>(std::get<qint64>(FValue));
    if (FType == varBoolean)
        return std::get<qint64>(FValue) ? -1.0 : 0.0;
    if (IsFloat() || FType == varDate)
        return std::get<double>(FValue);
    if (FType == varCurrency)
        return Currency::FromRaw(std::get<qint64>(FValue)).ToDouble();
    if (IsText()) {
        bool ok = false;
        const double d = ToString().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    CastError(varDouble);
}

bool Variant::ToBool() const
{
    if (FType == varEmpty)
        return false;
    // Currency is tested on its raw count, so even 0.0001 is true.
    if (IsInteger() || FType == varBoolean || FType == varCurrency)
        return std::get<qint64>(FValue) != 0;
    if (IsFloat() || FType == varDate)
        return std::get<double>(FValue) != 0;
    if (IsText()) {
        const QString t = ToString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        // Other texts count as numbers: "0.0" is false and "2" is true, while an empty text does
        // not parse and throws.
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok)
            return d != 0;
    }
    CastError(varBoolean);
}

Currency Variant::ToCurrency() const
{
    if (FType == varCurrency)
        return Currency::FromRaw(std::get<qint64>(FValue));
    if (IsInteger() || FType == varBoolean) {
        // Going through ToInt64 turns true into -1. The limits are divided by the scale
        // beforehand, so that the multiplication to raw units cannot overflow.
        const qint64 v = ToInt64();
        if (v > std::numeric_limits<qint64>::max() / Currency::Scale
            || v < std::numeric_limits<qint64>::min() / Currency::Scale)
            CastError(varCurrency);
        return Currency::FromInt(v);
    }
    if (FType == varEmpty)
        return Currency {};
    // The inner failure would name Double as the target; catching it lets the message name
    // Currency, the type the caller asked for.
    const double d = [this] {
        try {
            return ToDouble();
        } catch (const EVariantTypeCastError &) {
            CastError(varCurrency);
        }
    }();
    // Must come before FromDouble, which casts the scaled value to qint64 without checking it.
    if (!std::isfinite(d) || std::fabs(d) >= 922337203685477.0)
        CastError(varCurrency);
    return Currency::FromDouble(d);
}

TDateTime Variant::ToDateTime() const
{
    if (FType == varDate)
        return std::get<double>(FValue);
    if (FType == varEmpty)
        return 0;
    if (IsText()) {
        const QString t = ToString().trimmed();
        // Each format has to match the whole trimmed text; the first valid one wins, and a bare
        // date is tried after them.
        for (const auto &format : {QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd hh:mm:ss"),
                 QStringLiteral("yyyy-MM-dd hh:mm"), QStringLiteral("yyyy-MM-ddThh:mm:ss")}) {
            const QDateTime dt = QDateTime::fromString(t, format);
            if (dt.isValid())
                return QDateTimeToDateTime(dt);
        }
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            return QDateToDateTime(d);
        CastError(varDate);
    }
    // A plain number is taken as the day count itself. Booleans are not numeric, so they end in
    // the error below, as Null and byte arrays do.
    if (IsNumeric()) {
        try {
            return ToDouble();
        } catch (const EVariantTypeCastError &) { }
    }
    CastError(varDate);
}

QString Variant::ToString() const
{
    switch (FType) {
    case varEmpty:
        return QString();
    case varOleStr:
    case varUString:
        return std::get<QString>(FValue);
    case varString:
        return FromAnsiBytes(std::get<QByteArray>(FValue));
    case varBoolean:
        return std::get<qint64>(FValue) ? QStringLiteral("True") : QStringLiteral("False");
    case varCurrency: {
        const qint64 raw = std::get<qint64>(FValue);
        // Negating in unsigned arithmetic also works for the smallest qint64, whose magnitude has
        // no signed counterpart.
        const quint64 mag = raw < 0 ? 0 - static_cast<quint64>(raw) : static_cast<quint64>(raw);
        QString text = QString::number(mag / Currency::Scale);
        if (const quint64 frac = mag % Currency::Scale) {
            // Padding to four digits keeps the place value: raw 500 gives "0500", trimmed to "05",
            // hence "0.05". The trimming ends because frac is not zero here.
            QString digits = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
            while (digits.endsWith(QLatin1Char('0')))
                digits.chop(1);
            text += QLatin1Char('.') + digits;
        }
        return raw < 0 ? QLatin1Char('-') + text : text;
    }
    case varDate: {
        const QDateTime dt = DateTimeToQDateTime(std::get<double>(FValue));
        return dt.time().msecsSinceStartOfDay() == 0 ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                                     : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case varSingle:
        // Seven digits of the float hide the widening noise, so a single 0.1 prints as "0.1".
        return QString::number(static_cast<float>(std::get<double>(FValue)), 'g', 7);
    case varDouble:
        return QString::number(std::get<double>(FValue), 'g', 15);
    default:
        if (IsInteger())
            return QString::number(std::get<qint64>(FValue));
        CastError(varUString);
    }
}

QByteArray Variant::ToByteArray() const
{
    // An 8-bit text is returned undecoded, still in the system code page; UTF-16 texts are
    // refused.
    if (FType == varByteArray || FType == varString)
        return std::get<QByteArray>(FValue);
    if (FType == varEmpty)
        return QByteArray();
    CastError(varByteArray);
}

bool Variant::operator==(const Variant &other) const
{
    // The codes are compared first, so the integer 1 as varInteger differs from 1 as varInt64. A
    // float holding NaN is unequal even to itself.
    return FType == other.FType && FValue == other.FValue;
}

Currency Currency::FromDouble(double value)
{
    const double scaled = value * Scale;
    // Adding half a unit before the truncating cast rounds halves away from zero: a scaled -12.5
    // becomes -13. The caller has to make sure that the result fits qint64.
    return Currency {static_cast<qint64>(scaled < 0 ? scaled - 0.5 : scaled + 0.5)};
}

} // namespace bcv
