// Comparisons that sort the texts of a grid column by what they mean: amounts, percentages and ages,
// falling back to the default comparison of the two values.
#pragma once

#include "foundation/core/Variant.h"
#include "platform/widgets/GridColumn.h"

#include <QString>

namespace bcv {

/// Data-controller option bits the comparisons read.
inline constexpr TGridDataControllerOptions dcoAnsiSort = 0x1;
inline constexpr TGridDataControllerOptions dcoCaseInsensitive = 0x2;

/// An age text as a number of days: "< 1 DAY" and "TODAY" (any case) 0; empty, "NEVER",
/// "UPCOMING..." and "FUTURE" -1; otherwise the number left after removing "DAYS" and "DAY", 0 when
/// there is none. Pure; any thread.
int ParseAgeDays(const QString &AText);

/// Without regard to case and locale-aware with dcoCaseInsensitive, locale-aware with dcoAnsiSort,
/// else by code units. Each comparison answers a negative number, 0 or a positive number; none
/// throws. Pure; any thread.
int CompareTextsByOptions(const QString &AText1, const QString &AText2, TGridDataControllerOptions AOptions);
/// Two texts by CompareTextsByOptions, any other pair as the grid compares values.
int CompareVariantsDefault(const Variant &AValue1, const Variant &AValue2, TGridDataControllerOptions AOptions);
/// As currency amounts ("$" and digit-group blanks allowed); the default comparison when either is
/// no amount.
int CompareVariantsAsCurrency(const Variant &AValue1, const Variant &AValue2, TGridDataControllerOptions AOptions);
/// As numbers after a trailing "%" is dropped; the default comparison when either is no number.
int CompareVariantsAsPercent(const Variant &AValue1, const Variant &AValue2, TGridDataControllerOptions AOptions);
/// As ages (ParseAgeDays); the default comparison when either is not a text.
int CompareVariantsAsAge(const Variant &AValue1, const Variant &AValue2, TGridDataControllerOptions AOptions);

} // namespace bcv
