// The year of a period: the year number itself, 0 for none.
#pragma once

#include <QString>
#include <QtGlobal>

namespace bcv {

using TPeriodYear = qint32;
inline constexpr TPeriodYear pyNone = 0;

/// Pure; any thread.
struct TPeriodYearHelper {
    static TPeriodYear FromInt(qint64 AValue) { return TPeriodYear(AValue); }
    static int ToInt(TPeriodYear AYear) { return AYear; }
    /// 0 for a text that is empty after trimming; otherwise the number. A text that is no number
    /// raises EConvertError "'<text>' is not a valid integer value".
    static TPeriodYear FromString(const QString &AText);
    /// Empty for pyNone, else the decimal number.
    static QString AsString(TPeriodYear AYear) { return AYear == pyNone ? QString() : QString::number(AYear); }
    /// The current calendar year minus one, the default year of new projects and invoice wizards.
    static TPeriodYear LastYear();
};

} // namespace bcv
