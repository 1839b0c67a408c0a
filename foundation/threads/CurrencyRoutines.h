// Conversions of the currency type: raw integer, rounding, text without locale and a strict text parser.
#pragma once

#include "foundation/core/Currency.h"

#include <QString>

namespace bcv {

/// The raw count of ten-thousandths. Pure; any thread.
qint64 CurrencyToRawInt64(Currency AValue);
Currency RawInt64ToCurrency(qint64 ARaw);

/// Rounds half away from zero to 0, 1, 2 or 3 decimals; any other count returns the value unchanged.
Currency RoundCurrency(Currency AValue, int ADecimals);

/// The exact product of two amounts (a 128-bit intermediate), kept to four decimals with ties to even.
/// Throws Exception "Currency product out of range" when the result does not fit. Pure; any thread.
Currency MultiplyCurrency(Currency A, Currency B);

/// Plain digits without locale or thousands separators: the decimals up to the last non-zero one but at
/// least AMinDecimals (at most four), "$" before the digits when ADollarSign, "-" before that when negative.
QString CurrencyToText(Currency AValue, int AMinDecimals, bool ADollarSign);

/// Reads what CurrencyToText writes: blanks around, "-" and "$" before the digits, "." with up to four
/// decimals (a fifth rounds, further ones are ignored). Empty or blank text is 0. Throws Exception with
/// "Invalid ... in currency value" and the quoted text when the text is malformed, or "Invalid currency
/// value" when it holds no digits or does not fit the currency range.
Currency TextToCurrency(const QString &AText);

} // namespace bcv
