/*
 * Does all currency work in integers on the raw count of ten-thousandths, so no floating-point
 * error can enter. Ties are treated differently: RoundCurrency and the text parser go away from
 * zero, MultiplyCurrency goes to the even neighbour. A result out of range throws in
 * MultiplyCurrency and TextToCurrency, while RoundCurrency falls back to truncation.
 */
#include "foundation/threads/CurrencyRoutines.h"

#include "foundation/core/Exception.h"

#include <limits>

namespace bcv {

qint64 CurrencyToRawInt64(Currency AValue)
{
    return AValue.Raw;
}

Currency RawInt64ToCurrency(qint64 ARaw)
{
    return Currency::FromRaw(ARaw);
}

Currency RoundCurrency(Currency AValue, int ADecimals)
{
    // Raw units per rounding step, indexed by the number of decimals: two decimals round to
    // multiples of 100.
    static constexpr qint64 Units[] = {10000, 1000, 100, 10};
    if (ADecimals < 0 || ADecimals > 3)
        return AValue;
    const qint64 unit = Units[ADecimals];
    const qint64 raw = AValue.Raw;
    qint64 result = raw / unit * unit;
    // Division truncates towards zero, so the rest has the sign of the value. For 1.2350 at two
    // decimals, raw 12350 gives 12300 and rest 50, which reaches half of 100 and yields 12400;
    // -12350 yields -12400.
    const qint64 rest = raw - result;
    // Near the ends of the range the rounded value does not exist; keep the truncated one then.
    if (rest >= unit / 2 && result <= std::numeric_limits<qint64>::max() - unit)
        result += unit;
    else if (rest <= -unit / 2 && result >= std::numeric_limits<qint64>::min() + unit)
        result -= unit;
    return Currency::FromRaw(result);
}

Currency MultiplyCurrency(Currency A, Currency B)
{
    const __int128 product = static_cast<__int128>(A.Raw) * B.Raw;
    // The product carries the scale twice, and one division brings it back to ten-thousandths.
    // 0.0001 times 0.5 leaves quotient 0 and an exact half, so it stays 0; 0.0003 times 0.5 leaves
    // quotient 1 and a half, so it becomes 2.
    __int128 quotient = product / Currency::Scale;
    const __int128 rest = product % Currency::Scale; // carries the sign of the product
    const __int128 twice = rest < 0 ? -2 * rest : 2 * rest;
    // The direction comes from the product, since a quotient of 0 has lost its sign: -0.0001 times
    // 0.6 must become -1 raw.
    if (twice > Currency::Scale || (twice == Currency::Scale && (quotient & 1) != 0))
        quotient += product < 0 ? -1 : 1;
    if (quotient > std::numeric_limits<qint64>::max() || quotient < std::numeric_limits<qint64>::min())
        throw Exception(QStringLiteral("Currency product out of range"));
    return Currency::FromRaw(static_cast<qint64>(quotient));
}

QString CurrencyToText(Currency AValue, int AMinDecimals, bool ADollarSign)
{
    const bool negative = AValue.Raw < 0;
    // Unsigned, so that the most negative value has an absolute value too.
    const quint64 magnitude = negative ? quint64(0) - quint64(AValue.Raw) : quint64(AValue.Raw);
    const quint64 integerPart = magnitude / 10000;
    quint64 fraction = magnitude % 10000;

    const int minDecimals = qBound(0, AMinDecimals, 4);
    int decimals = 4;
    // Drops trailing zeros down to the minimum: 1.5000 with at least two decimals goes from 5000
    // over 500 to 50 and prints "1.50".
    while (decimals > minDecimals && fraction % 10 == 0) {
        fraction /= 10;
        --decimals;
    }
    QString text;
    if (negative)
        text += QLatin1Char('-');
    if (ADollarSign)
        text += QLatin1Char('$');
    text += QString::number(integerPart);
    // Padding restores the leading zeros lost in the number: for 1.05 the fraction is 5 with two
    // decimals, printed as "05".
    if (decimals > 0)
        text += QLatin1Char('.') + QString::number(fraction).rightJustified(decimals, QLatin1Char('0'));
    return text;
}

namespace {

[[noreturn]] void RaiseCurrencyError(const QString &AMessage, const QString &AText)
{
    throw Exception(AMessage + QStringLiteral(" \"") + AText + QLatin1Char('"'));
}

} // namespace

Currency TextToCurrency(const QString &AText)
{
    bool hasDigit = false;
    bool hasIntegerDigit = false;
    bool hasDot = false;
    bool hasMinus = false;
    bool hasDollar = false;
    bool roundUp = false;
    bool overflow = false;
    qint64 integerPart = 0;
    qint64 fraction = 0;
    int decimals = 0;

    const qsizetype length = AText.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = AText.at(i);
        // Blanks are skipped anywhere before the first digit, even between sign and dollar; after
        // a digit only blanks may follow.
        if (c == QLatin1Char(' ')) {
            if (!hasDigit)
                continue;
            for (qsizetype j = i + 1; j < length; ++j)
                if (AText.at(j) != QLatin1Char(' '))
                    RaiseCurrencyError(QStringLiteral("Invalid space delimiter in currency value"), AText);
            break;
        }
        // Dollar and minus do not check for each other, so "$-5" and "-$5" both parse.
        if (c == QLatin1Char('$')) {
            if (hasDollar)
                RaiseCurrencyError(QStringLiteral("Invalid repeating dollar sign in currency value"), AText);
            if (hasDigit)
                RaiseCurrencyError(QStringLiteral("Invalid position of the dollar sign in currency value"), AText);
            hasDollar = true;
        } else if (c == QLatin1Char('-')) {
            if (hasMinus)
                RaiseCurrencyError(QStringLiteral("Invalid repeating negative sign in currency value"), AText);
            if (hasDigit)
                RaiseCurrencyError(QStringLiteral("Invalid position of the negative sign in currency value"), AText);
            hasMinus = true;
        } else if (c == QLatin1Char('.')) {
            if (hasDot)
                RaiseCurrencyError(QStringLiteral("Invalid repeating decimal delimiter in currency value"), AText);
            // A digit must come before the dot: ".5" is refused, while "5." is accepted.
            if (!hasIntegerDigit)
                RaiseCurrencyError(
                    QStringLiteral("Invalid position of the decimal delimiter in currency value"), AText);
            hasDot = true;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            const int digit = c.unicode() - '0';
            hasDigit = true;
            if (!hasDot) {
                hasIntegerDigit = true;
                // The integer part times 10000 must fit the raw value.
                if (integerPart > (std::numeric_limits<qint64>::max() / 10000 - digit) / 10)
                    overflow = true;
                else
                    integerPart = integerPart * 10 + digit;
            } else if (decimals < 4) {
                fraction = fraction * 10 + digit;
                ++decimals;
            } else if (decimals == 4) {
                // The fifth decimal alone decides the rounding: 1.23456 becomes 1.2346. Counting
                // it moves decimals to 5, so later digits are checked but ignored.
                roundUp = digit >= 5;
                ++decimals;
            }
        } else {
            RaiseCurrencyError(
                QStringLiteral("Invalid character \"") + c + QStringLiteral("\" in currency value"), AText);
        }
    }
    if (!hasDigit) {
        if (hasMinus || hasDollar)
            RaiseCurrencyError(QStringLiteral("Invalid currency value"), AText);
        return Currency {};
    }
    // Reported only after the loop, so that malformed text gets its more specific message even
    // when the number is too long.
    if (overflow)
        RaiseCurrencyError(QStringLiteral("Invalid currency value"), AText);
    // Scales a short fraction to four places: "1.5" turns 5 into 5000. The count may be 5 after
    // rounding, hence the qMin.
    for (int d = qMin(decimals, 4); d < 4; ++d)
        fraction *= 10;
    qint64 raw = 0;
    // Rounding may carry into the integer part: 0.99996 gives 9999 + 1, which is raw 10000. The
    // addition can still overflow when the integer part is the largest accepted.
    if (__builtin_add_overflow(integerPart * 10000, fraction + (roundUp ? 1 : 0), &raw))
        RaiseCurrencyError(QStringLiteral("Invalid currency value"), AText);
    // The sign is applied after rounding, so -0.00005 becomes -1 raw.
    return Currency::FromRaw(hasMinus ? -raw : raw);
}

} // namespace bcv
