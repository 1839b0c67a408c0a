// The system's one formatter for "%0:s"-style message patterns.
#pragma once

#include "foundation/core/Currency.h"
#include "foundation/core/Variant.h"
#include "foundation/text/Convert.h"

#include <QList>
#include <QString>
#include <concepts>
#include <initializer_list>

namespace bcv {

/// One argument of Format: a Variant, built implicitly from the C++ value types a message uses.
/// Integers keep their width (so "%x" of -1 as int gives 8 digits, as qint64 16), pointers become
/// 64-bit integers for "%p", characters and `const char *` (UTF-8) become texts.
class TFormatArg : public Variant
{
public:
    TFormatArg(const Variant &value) : Variant(value) { }
    TFormatArg(const QString &value) : Variant(value) { }
    TFormatArg(QStringView value) : Variant(value.toString()) { }
    TFormatArg(QLatin1StringView value) : Variant(QString(value)) { }
    TFormatArg(const char *utf8) : Variant(QString::fromUtf8(utf8)) { }
    TFormatArg(QChar value) : Variant(QString(value)) { }
    TFormatArg(char value) : Variant(QString(QLatin1Char(value))) { }
    TFormatArg(char16_t value) : Variant(QString(QChar(value))) { }
    TFormatArg(bool value) : Variant(value) { }
    TFormatArg(double value) : Variant(value) { }
    TFormatArg(float value) : Variant(Variant::FromSingle(value)) { }
    TFormatArg(Currency value) : Variant(value) { }
    TFormatArg(const void *pointer) : Variant(static_cast<qint64>(reinterpret_cast<quintptr>(pointer))) { }
    template<std::integral T>
    requires(
        !std::same_as<T,
            bool> && !std::same_as<T, char> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>)
        TFormatArg(T value)
        : Variant(FromIntegral(value))
    { }

private:
    template<std::integral T> static Variant FromIntegral(T value)
    {
        if constexpr (sizeof(T) <= 4 && std::is_signed_v<T>)
            return Variant(static_cast<qint32>(value));
        else if constexpr (sizeof(T) <= 2)
            return Variant(static_cast<qint32>(value));
        else if constexpr (sizeof(T) == 4)
            return Variant::FromInteger(varLongWord, static_cast<qint64>(value));
        else
            return Variant(static_cast<qint64>(value)); // 64-bit unsigned keeps its bit pattern
    }
};

/// Formats a pattern in the manner of the classic `Format` routine. Any thread; pure.
///
/// A specifier is "%" [index ":"] ["-"] [width] ["." precision] type; index, width and precision
/// are decimal numbers or "*" (taken from the next argument, an integer). "%%" writes "%". An index
/// picks an argument by its 0-based position and later specifiers without one go on from the next.
/// Types (either case):
/// - d, u: integer argument; precision is the minimum number of digits; u writes a negative value
///   as its two's complement (32-bit for arguments of up to 32 bits, else 64-bit).
/// - x: integer in upper-case hexadecimal, precision as for d; p: integer as 16 hex digits.
/// - f, n, m: number (integer, float, currency) with precision decimals (default 2); n groups
///   thousands with ","; m writes "$1,234.50", negative "($1,234.50)". The decimal separator is ".".
/// - e: scientific with precision significant digits (default 15), exponent "E+000";
///   g: the shorter of fixed and scientific with precision significant digits (default 15).
/// - s: any argument as text (numbers in the invariant form, Null and Empty as ""); precision is
///   the maximum number of characters.
/// Numbers are rounded half away from zero on their shortest decimal form (0.125 gives "0.13").
/// Width pads with blanks on the left, or on the right after "-". Width and precision are limited to
/// 65536. Unused arguments are ignored.
/// Throws EConvertError "Format '<pattern>' invalid or incompatible with argument" for a malformed
/// specifier or an argument of the wrong kind, and "No argument for format '<pattern>'" when an
/// argument is missing.
QString Format(const QString &pattern, std::initializer_list<TFormatArg> args);
/// The same with arguments collected at run time.
QString Format(const QString &pattern, const QList<Variant> &args);

/// Number forms of FloatToStrF, with the same rounding as Format and "." as decimal separator.
enum class TFloatFormat {
    General, ///< shortest of fixed and scientific with `precision` significant digits
    Exponent, ///< "d.dddE+xxx": `precision` significant digits, at least `digits` exponent digits
    Fixed, ///< `digits` decimals after rounding to `precision` significant digits
    Number, ///< as Fixed with "," between thousands
};
/// A number as text; NaN and infinities as "NAN", "INF", "-INF". Any thread; pure.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
/// The general form with 15 significant digits ("0.1", "1E20"); a single-precision value is read as
/// the shortest decimal that gives it back.
QString FloatToStr(double value);
QString FloatToStr(float value);

} // namespace bcv
