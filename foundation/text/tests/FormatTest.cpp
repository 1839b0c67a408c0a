/*
 * Checks printf-like formatting with Delphi-style patterns, and the conversion of floating-point
 * numbers to text. Most cases are rows of pattern, arguments and expected text, run through
 * Format. Further tests pass plain C++ values, call the float converters directly, and compare the
 * exact text of the EConvertError raised for bad patterns or arguments.
 */
#include "foundation/text/Format.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

struct FormatCase {
    const char *Pattern;
    QList<Variant> Args;
    const char *Expected;
};

TEST(Format, WritesEachTypeWithWidthAndPrecision)
{
    // An explicit index also moves the position for what follows: in "%1:s %0:s %s" the last item
    // takes argument 1, giving "b a b". A "*" takes its number from the arguments, so "%*d" with 4
    // and 1 pads 1 to four places. Hex width follows the integer type, eight digits for a 32-bit
    // -1 and sixteen for a 64-bit one. Halves round away from zero, so 2.5 gives 3, and 1.005
    // gives 1.01 although its binary value lies slightly below. Surplus arguments are ignored.
    const FormatCase cases[] = {
        {"%s and %s", {QStringLiteral("a"), QStringLiteral("b")}, "a and b"},
        {"%1:s %0:s %s", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, "b a b"},
        {"%0:s-%0:s", {QStringLiteral("x")}, "x-x"},
        {"100%%", {}, "100%"},
        {"[%5s][%-5s][%.2s]", {QStringLiteral("ab"), QStringLiteral("ab"), QStringLiteral("abc")},
            "[   ab][ab   ][ab]"},
        {"%d|%5d|%-5d|%.3d|%.3d", {qint32(42), qint32(42), qint32(42), qint32(7), qint32(-7)},
            "42|   42|42   |007|-007"},
        {"%d", {std::numeric_limits<qint64>::min()}, "-9223372036854775808"},
        {"%u %u", {qint32(-1), qint64(-1)}, "4294967295 18446744073709551615"},
        {"%x %.4x %x", {qint32(255), qint32(10), qint32(-1)}, "FF 000A FFFFFFFF"},
        {"%x", {qint64(-1)}, "FFFFFFFFFFFFFFFF"},
        {"%*d|%.*d", {qint32(4), qint32(1), qint32(3), qint32(2)}, "   1|002"},
        {"%f %1.1f %1.0f %.3f", {1.5, 0.96, 2.5, -0.0004}, "1.50 1.0 3 0.000"},
        {"%1.1f %.2f %.2f", {0.25, 1.005, 0.125}, "0.3 1.01 0.13"},
        {"%n %n", {1234567.891, qint32(-1000)}, "1,234,567.89 -1,000.00"},
        {"%m %m", {1234.5, -2.0}, "$1,234.50 ($2.00)"},
        {"%f", {Currency::FromRaw(123456)}, "12.35"},
        {"%e %.3e", {1234.5, -0.000123}, "1.23450000000000E+003 -1.23E-004"},
        {"%g %g %g %g %g", {0.5, 1e20, 123456.0, 0.00001, 0.000001}, "0.5 1E20 123456 0.00001 1E-6"},
        {"%s %s %s", {qint32(5), Variant::Null(), Variant(true)}, "5  True"},
        {"%D %S %X", {qint32(3), QStringLiteral("s"), qint32(11)}, "3 s B"},
        {"%d", {qint32(1), qint32(2)}, "1"},
    };
    for (const FormatCase &c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.Pattern), c.Args), QString::fromUtf8(c.Expected)) << c.Pattern;
}

TEST(Format, TakesCppValuesDirectly)
{
    // The largest 64-bit unsigned value must pass through without turning negative.
    const unsigned long long big = 18446744073709551615ULL;
    EXPECT_EQ(Format(QStringLiteral("%s=%d (%u) %s %s %1.1f"), {"name", std::size_t(3), big, QChar(u'é'), 'c', 2.25f}),
        QStringLiteral("name=3 (18446744073709551615) é c 2.3"));
    EXPECT_EQ(Format(QStringLiteral("%p"), {reinterpret_cast<const void *>(0x1F)}), QStringLiteral("000000000000001F"));
}

TEST(Format, FloatToStrF)
{
    EXPECT_EQ(FloatToStrF(1.5, TFloatFormat::Fixed, 16, 18), QStringLiteral("1.500000000000000000"));
    // The third argument limits the significant digits and the fourth sets the decimals: 2/3
    // becomes 0.6667 with four digits, then zeros fill it up to six decimals.
    EXPECT_EQ(FloatToStrF(2.0 / 3, TFloatFormat::Fixed, 4, 6), QStringLiteral("0.666700"));
    EXPECT_EQ(FloatToStrF(1234567.125, TFloatFormat::Number, 15, 2), QStringLiteral("1,234,567.13"));
    // 1e20 has 21 digits before the point, more than the precision of 15, so fixed notation gives
    // way to an exponent.
    EXPECT_EQ(FloatToStrF(-1e20, TFloatFormat::Fixed, 15, 2), QStringLiteral("-1E20"));
    // A negative number that rounds to zero loses its sign.
    EXPECT_EQ(FloatToStrF(-0.0001, TFloatFormat::Fixed, 15, 2), QStringLiteral("0.00"));
    // A float must be shortened as a float. Widened to double and written with 15 digits, it would
    // show as 0.100000001490116.
    EXPECT_EQ(FloatToStr(0.1f), QStringLiteral("0.1"));
    // The sum is 0.30000000000000004 in binary; rounding to 15 significant digits hides the error.
    EXPECT_EQ(FloatToStr(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity()), QStringLiteral("INF"));
}

TEST(Format, RaisesTheConvertErrors)
{
    // Arguments aren't converted to suit the pattern: "%d" refuses both 1.5 and the text "1". A
    // huge width is refused instead of padded, and too few arguments have a message of their own.
    // Each message quotes the whole pattern.
    const struct {
        const char *Pattern;
        QList<Variant> Args;
        const char *Message;
    } cases[] = {
        {"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
        {"%d", {QStringLiteral("1")}, "Format '%d' invalid or incompatible with argument"},
        {"%f", {QStringLiteral("x")}, "Format '%f' invalid or incompatible with argument"},
        {"%s", {Variant(QByteArray("x"))}, "Format '%s' invalid or incompatible with argument"},
        {"%k", {qint32(1)}, "Format '%k' invalid or incompatible with argument"},
        {"abc %", {qint32(1)}, "Format 'abc %' invalid or incompatible with argument"},
        {"%99999999d", {qint32(1)}, "Format '%99999999d' invalid or incompatible with argument"},
        {"%s %s", {QStringLiteral("a")}, "No argument for format '%s %s'"},
        {"%2:s", {QStringLiteral("a")}, "No argument for format '%2:s'"},
    };
    for (const auto &c : cases) {
        try {
            Format(QString::fromUtf8(c.Pattern), c.Args);
            ADD_FAILURE() << c.Pattern;
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
    }
}

} // namespace
