/*
 * Writes numbers and message patterns as text. A value for one of the floating-point forms is
 * first brought to a TDecimal, decimal digits with an exponent, and RoundDigits rounds on those
 * digits, so Format and FloatToStrF round alike. FixedText, ScientificText and GeneralText write
 * the digits without the value's sign; their callers add it, because a zero must show none.
 * TFormatter walks a pattern from left to right with an argument cursor that "*" and values share,
 * so the order of its reads matters.
 */
#include "foundation/text/Format.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace bcv {

namespace {

// Limit for each number in a specifier: index, width and precision. A larger one makes the pattern
// invalid, whereas a precision above MaxFloatDigits is merely cut: "%.40f" writes 18 decimals,
// "%.70000f" throws.
constexpr int MaxWidth = 65536;
constexpr int MaxFloatDigits = 18;

// A finite number as decimal digits: value = 0.Digits × 10^Exponent, no leading zero digit
// (Digits empty for zero).
struct TDecimal {
    // Also set for -0.0, so code that writes a sign has to test for zero as well.
    bool Negative = false;
    // Holds no trailing zeros either; GeneralText relies on that when it takes the number of
    // decimals from the length.
    QByteArray Digits;
    // Place of the point counted from the first digit: 1234.5 is "12345" with 4, 0.05 is "5" with
    // -1.
    int Exponent = 0;
};

// Collects the digits of the scientific text and skips the point: 0.125 is written "1.25e-01" and
// gives "125" with exponent 0. The value must be finite, since "inf" and "nan" have no digits to
// read; the callers handle those first.
TDecimal DecimalFromDouble(double value, bool single)
{
    TDecimal d;
    d.Negative = std::signbit(value);
    if (value == 0)
        return d;
    // The shortest form that reads back as the same double: the digits a person typed.
    char buf[64];
    // The float overload looks for the shortest digits that identify a float: 0.1f gives 0.1,
    // where the same value taken as a double gives 0.10000000149011612.
    const auto res = single
        ? std::to_chars(buf, buf + sizeof buf, std::fabs(static_cast<float>(value)), std::chars_format::scientific)
        : std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const char *p = buf;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.Digits.append(*p);
    int exp10 = 0;
    // from_chars accepts a minus sign but no plus, so a "+" is stepped over.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exp10);
    // The text has one digit before the point and TDecimal has none, hence the one more.
    d.Exponent = exp10 + 1;
    while (d.Digits.endsWith('0'))
        d.Digits.chop(1);
    return d;
}

TDecimal DecimalFromCurrency(Currency value)
{
    TDecimal d;
    d.Negative = value.Raw < 0;
    // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose magnitude
    // has no signed counterpart.
    const quint64 mag = value.Raw < 0 ? 0 - static_cast<quint64>(value.Raw) : static_cast<quint64>(value.Raw);
    if (mag == 0)
        return d;
    d.Digits = QByteArray::number(mag);
    // Raw counts ten-thousandths: 12345 is 1.2345 with exponent 1, and 5 is 0.0005 with exponent
    // -3.
    d.Exponent = static_cast<int>(d.Digits.size()) - 4;
    while (d.Digits.endsWith('0'))
        d.Digits.chop(1);
    return d;
}

// Keeps `keep` leading digits, rounding half away from zero; a carry may add a digit in front.
void RoundDigits(TDecimal &d, int keep)
{
    // Makes a second rounding to the same place a no-op, so callers may round before FixedText or
    // GeneralText round again.
    if (keep >= d.Digits.size())
        return;
    // The cut lies left of the first digit by at least one place, so the value is below a tenth of
    // the last kept unit and becomes zero.
    if (keep < 0) {
        d.Digits.clear();
        return;
    }
    // With `keep` 0 the first digit alone decides: 0.005 to two decimals is "5" with exponent -2,
    // the loop has nothing to raise, and the carry makes it "1" with exponent -1, which is 0.01.
    const bool up = d.Digits.at(keep) >= '5';
    d.Digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (d.Digits[i] == '9') {
                d.Digits[i] = '0';
            } else {
                d.Digits[i] = static_cast<char>(d.Digits[i] + 1);
                break;
            }
        }
        // Every kept digit was a nine: 9.99 cut to two digits turns into "00", then "100" with
        // exponent 2, and stripping leaves "1", which is 10.
        if (i < 0) {
            d.Digits.prepend('1');
            ++d.Exponent;
        }
    }
    while (d.Digits.endsWith('0'))
        d.Digits.chop(1);
    if (d.Digits.isEmpty())
        d.Exponent = 0;
}

// Positions on either side of the stored digits read as zero, which gives the writers their
// leading and trailing zeros.
char DigitAt(const TDecimal &d, int i)
{
    return i >= 0 && i < d.Digits.size() ? d.Digits.at(i) : '0';
}

// Fixed notation with `decimals` digits after the point; `group` puts "," between thousands.
QString FixedText(TDecimal d, int decimals, bool group)
{
    // The exponent counts the integer digits, so adding the decimals gives the digits to keep.
    // Rounding must precede the layout because a carry can lengthen the integer part: 999.5
    // without decimals becomes 1000.
    RoundDigits(d, d.Exponent + decimals);
    QString out;
    const int intDigits = std::max(d.Exponent, 1);
    for (int i = 0; i < intDigits; ++i) {
        // A comma goes where a multiple of three digits remains: in 1,234 that is before the
        // second digit.
        if (group && i > 0 && (intDigits - i) % 3 == 0)
            out += QLatin1Char(',');
        out += QLatin1Char(DigitAt(d, d.Exponent - intDigits + i));
    }
    if (decimals > 0) {
        out += QLatin1Char('.');
        for (int i = 0; i < decimals; ++i)
            out += QLatin1Char(DigitAt(d, d.Exponent + i));
    }
    return out;
}

// Scientific notation: one digit before the point, `digits` significant in all; the exponent has a
// sign always when `expSign` and at least `expDigits` digits.
QString ScientificText(TDecimal d, int digits, bool trimZeros, bool expSign, int expDigits)
{
    RoundDigits(d, digits);
    QString out;
    out += QLatin1Char(DigitAt(d, 0));
    // A single remaining digit gets no point when zeros are trimmed, as in "1E20".
    const int shown = trimZeros ? static_cast<int>(d.Digits.size()) : digits;
    if (shown > 1) {
        out += QLatin1Char('.');
        for (int i = 1; i < shown; ++i)
            out += QLatin1Char(DigitAt(d, i));
    }
    // Moving the point behind the first digit lowers the exponent by one; for zero it is fixed at
    // 0.
    const int e = d.Digits.isEmpty() ? 0 : d.Exponent - 1;
    out += QLatin1Char('E');
    if (e < 0)
        out += QLatin1Char('-');
    else if (expSign)
        out += QLatin1Char('+');
    out += QStringLiteral("%1").arg(std::abs(e), expDigits, 10, QLatin1Char('0'));
    return out;
}

// The general form: fixed while the integer digits fit the precision and the value is not below
// 0.00001, else scientific; trailing zeros dropped.
QString GeneralText(TDecimal d, int precision)
{
    // Comes before the choice of form, as a carry can cross the limit: 999.9 with precision 3
    // becomes 1000, whose four integer digits lead to "1E3".
    RoundDigits(d, precision);
    if (d.Digits.isEmpty())
        return QStringLiteral("0");
    if (d.Exponent > precision || d.Exponent < -4)
        return ScientificText(d, precision, true, false, 0);
    // Just the decimals the digits need: "125" with exponent 1 gives two, for 1.25.
    const int decimals = std::max(0, static_cast<int>(d.Digits.size()) - d.Exponent);
    return FixedText(d, decimals, false);
}

bool IsZero(const TDecimal &d)
{
    return d.Digits.isEmpty();
}

// NaN is tested first because it compares false with everything and would otherwise come out as
// INF.
QString SpecialText(double value)
{
    return std::isnan(value) ? QStringLiteral("NAN") : value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Holds a reference to the pattern and a bare pointer to the arguments, so both must outlive it.
// The cursor FNext is not reset, so one object serves one Run.
class TFormatter
{
public:
    TFormatter(const QString &pattern, const Variant *args, qsizetype count)
        : FPattern(pattern), FArgs(args), FCount(count)
    { }

    QString Run()
    {
        QString out;
        out.reserve(FPattern.size() + 16 * FCount);
        const qsizetype n = FPattern.size();
        qsizetype i = 0;
        while (i < n) {
            const qsizetype pct = FPattern.indexOf(QLatin1Char('%'), i);
            if (pct < 0) {
                out += QStringView(FPattern).mid(i);
                break;
            }
            out += QStringView(FPattern).mid(i, pct - i);
            i = pct + 1;
            if (i < n && FPattern.at(i) == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            i = Specifier(i, out);
        }
        return out;
    }

private:
    [[noreturn]] void Invalid() const
    {
        throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(FPattern));
    }

    // An explicit index is stored unchecked by Specifier; this test is what catches one past the
    // end.
    const Variant &NextArg()
    {
        if (FNext >= FCount)
            throw EConvertError(QStringLiteral("No argument for format '%1'").arg(FPattern));
        return FArgs[FNext++];
    }

    // Reads digits or "*" at i; -1 when neither stands there.
    int Number(qsizetype &i)
    {
        const qsizetype n = FPattern.size();
        if (i < n && FPattern.at(i) == QLatin1Char('*')) {
            ++i;
            // The argument is taken where the "*" stands, so "%*.*f" reads width, precision and
            // value in that order.
            const Variant &v = NextArg();
            if (!v.IsInteger())
                Invalid();
            const qint64 value = v.ToInt64();
            if (value > MaxWidth)
                Invalid();
            // A negative "*" counts as 0 and does not switch to left alignment as it does in
            // printf.
            return value < 0 ? 0 : static_cast<int>(value);
        }
        if (i >= n || FPattern.at(i).unicode() < '0' || FPattern.at(i).unicode() > '9')
            return -1;
        qint64 value = 0;
        while (i < n && FPattern.at(i).unicode() >= '0' && FPattern.at(i).unicode() <= '9') {
            value = value * 10 + (FPattern.at(i).unicode() - '0');
            // Tested after each digit, so a long run of digits cannot overflow the sum.
            if (value > MaxWidth)
                Invalid();
            ++i;
        }
        return static_cast<int>(value);
    }

    qsizetype Specifier(qsizetype i, QString &out)
    {
        const qsizetype n = FPattern.size();
        bool left = false;
        int width = -1;
        int precision = -1;
        // A leading number is an index or a width, and the colon after it decides. "%1:-8.3f"
        // moves the cursor to argument 1, then reads "-", width 8 and precision 3.
        int first = Number(i);
        if (first >= 0 && i < n && FPattern.at(i) == QLatin1Char(':')) {
            FNext = first;
            ++i;
            first = -1;
        }
        // Without a colon the number was the width, and a "-" can no longer follow: "%8-d" throws.
        if (first >= 0) {
            width = first;
        } else {
            if (i < n && FPattern.at(i) == QLatin1Char('-')) {
                left = true;
                ++i;
            }
            width = Number(i);
        }
        if (i < n && FPattern.at(i) == QLatin1Char('.')) {
            ++i;
            // A point with no number after it means precision 0, so "%.f" shows no decimals.
            precision = std::max(Number(i), 0);
        }
        if (i >= n)
            Invalid();
        const char16_t type = FPattern.at(i).toLower().unicode();
        ++i;
        QString text = Convert(type, precision);
        if (width > text.size()) {
            const QString pad(width - text.size(), QLatin1Char(' '));
            text = left ? text + pad : pad + text;
        }
        out += text;
        return i;
    }

    // A negative value of a type other than varInt64 is cut back to its low 32 bits: -1 as int
    // gives FFFFFFFF for "%x", as varInt64 sixteen F.
    static quint64 Unsigned(const Variant &v)
    {
        const qint64 value = v.ToInt64();
        if (value < 0 && v.VarType() != varInt64)
            return static_cast<quint32>(value);
        return static_cast<quint64>(value);
    }

    // The sign does not count towards the precision: "%.4d" of -7 gives "-0007".
    static QString Padded(QString digits, int precision, bool negative)
    {
        if (precision > digits.size())
            digits.prepend(QString(precision - digits.size(), QLatin1Char('0')));
        return negative ? QLatin1Char('-') + digits : digits;
    }

    // Currency and integers supply their digits directly, without a detour through double that
    // could lose the last ones.
    TDecimal NumberArg(const Variant &v) const
    {
        if (v.VarType() == varCurrency)
            return DecimalFromCurrency(v.ToCurrency());
        if (v.IsInteger()) {
            const qint64 value = v.ToInt64();
            TDecimal d;
            d.Negative = value < 0;
            if (value != 0) {
                const quint64 mag = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
                d.Digits = QByteArray::number(mag);
                d.Exponent = static_cast<int>(d.Digits.size());
                while (d.Digits.endsWith('0'))
                    d.Digits.chop(1);
            }
            return d;
        }
        if (v.IsFloat())
            return DecimalFromDouble(v.ToDouble(), v.VarType() == varSingle);
        Invalid();
    }

    QString Convert(char16_t type, int precision)
    {
        switch (type) {
        case u'd':
        case u'u':
        case u'x':
        case u'p': {
            const Variant &v = NextArg();
            if (!v.IsInteger())
                Invalid();
            if (type == u'd') {
                const qint64 value = v.ToInt64();
                const quint64 mag = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
                return Padded(QString::number(mag), precision, value < 0);
            }
            if (type == u'u')
                return Padded(QString::number(Unsigned(v)), precision, false);
            if (type == u'x')
                return Padded(QString::number(Unsigned(v), 16).toUpper(), precision, false);
            // Bypasses Unsigned, so a negative 32-bit value shows sign-extended to 16 digits.
            return Padded(QString::number(static_cast<quint64>(v.ToInt64()), 16).toUpper(), 16, false);
        }
        case u'e':
        case u'f':
        case u'g':
        case u'n':
        case u'm': {
            const Variant &v = NextArg();
            if (v.IsFloat() && !std::isfinite(v.ToDouble()))
                return SpecialText(v.ToDouble());
            const TDecimal d = NumberArg(v);
            QString text;
            bool negative = d.Negative;
            if (type == u'e') {
                text = ScientificText(d, precision < 0 ? 15 : std::clamp(precision, 1, MaxFloatDigits), false, true, 3);
            } else if (type == u'g') {
                text = GeneralText(d, precision < 0 ? 15 : std::clamp(precision, 1, MaxFloatDigits));
            } else {
                const int decimals = std::min(precision < 0 ? 2 : precision, MaxFloatDigits);
                // More integer digits than a double holds: the general form, as fixed would invent digits.
                text = d.Exponent > MaxFloatDigits ? GeneralText(d, MaxFloatDigits)
                                                   : FixedText(d, decimals, type != u'f');
                // A value that rounds to zero shows no sign.
                TDecimal rounded = d;
                // FixedText rounds its own copy, so the rounding is repeated here for the sign
                // alone: -0.004 to two decimals gives "0.00".
                RoundDigits(rounded, d.Exponent + decimals);
                if (IsZero(rounded))
                    negative = false;
            }
            if (type == u'm')
                return negative ? QStringLiteral("($") + text + QLatin1Char(')') : QLatin1Char('$') + text;
            // For e and g just a true zero such as -0.0 loses its sign, since keeping one or more
            // significant digits never yields zero.
            if (type != u'f' && type != u'n' && IsZero(d))
                negative = false;
            return negative ? QLatin1Char('-') + text : text;
        }
        case u's': {
            const Variant &v = NextArg();
            if (v.IsByteArray())
                Invalid();
            QString text = v.IsEmptyOrNull() ? QString() : v.ToString();
            if (precision >= 0 && precision < text.size())
                text.truncate(precision);
            return text;
        }
        default:
            Invalid();
        }
    }

    const QString &FPattern;
    const Variant *FArgs;
    qsizetype FCount;
    qsizetype FNext = 0;
};

// Judges the digits as they stand, so callers round `d` first wherever rounding could leave zero.
QString Signed(const TDecimal &d, QString text)
{
    return d.Negative && !IsZero(d) ? QLatin1Char('-') + text : text;
}

} // namespace

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    if (!std::isfinite(value))
        return SpecialText(value);
    precision = std::clamp(precision, 1, MaxFloatDigits);
    digits = std::clamp(digits, 0, MaxFloatDigits);
    TDecimal d = DecimalFromDouble(value, false);
    switch (format) {
    case TFloatFormat::General:
        RoundDigits(d, precision);
        return Signed(d, GeneralText(d, precision));
    case TFloatFormat::Exponent:
        RoundDigits(d, precision);
        return Signed(d, ScientificText(d, precision, false, true, digits));
    case TFloatFormat::Fixed:
    case TFloatFormat::Number:
        // Two roundings in this order: 0.1249 with precision 3 and 2 digits becomes 0.125 and then
        // 0.13.
        RoundDigits(d, precision);
        if (d.Exponent > precision)
            return Signed(d, GeneralText(d, precision));
        RoundDigits(d, d.Exponent + digits);
        return Signed(d, FixedText(d, digits, format == TFloatFormat::Number));
    }
    return QString();
}

QString FloatToStr(double value)
{
    return FloatToStrF(value, TFloatFormat::General, 15, 0);
}

QString FloatToStr(float value)
{
    if (!std::isfinite(value))
        return SpecialText(value);
    TDecimal d = DecimalFromDouble(value, true);
    // A float's shortest form has at most nine digits, so precision 15 never rounds it and just
    // sets where scientific notation begins.
    return Signed(d, GeneralText(d, 15));
}

QString Format(const QString &pattern, std::initializer_list<TFormatArg> args)
{
    // TFormatArg adds no state to Variant, so the arguments are read through a copy as Variants.
    QList<Variant> list;
    list.reserve(static_cast<qsizetype>(args.size()));
    for (const TFormatArg &a : args)
        list.append(a);
    return Format(pattern, list);
}

QString Format(const QString &pattern, const QList<Variant> &args)
{
    return TFormatter(pattern, args.constData(), args.size()).Run();
}

} // namespace bcv
