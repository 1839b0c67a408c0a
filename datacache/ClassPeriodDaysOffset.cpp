/*
 * Words a day offset relative to a reference date and fills a pick list with the 31 offsets around
 * the start date.
 */
#include "datacache/ClassPeriodDaysOffset.h"

namespace bcv {

QString TPeriodDaysOffsetHelper::AsString(qint64 AValue, const QString &AZeroText, const QString &AReferenceText)
{
    if (AValue == 0)
        return AZeroText;
    // Must precede the range check, which would otherwise raise for -16.
    if (AValue == pdoNone)
        return QString();
    if (AValue < -15 || AValue > 15)
        RaiseInvalidEnumerationValue(QStringLiteral("Invalid days offset: "), AValue);
    // The sign only picks "before" or "after": -1 gives "1 day before the " plus the reference
    // text.
    const qint64 days = qAbs(AValue);
    const QString count = days == 1 ? QStringLiteral("1 day ") : QString::number(days) + QStringLiteral(" days ");
    return count + (AValue > 0 ? QStringLiteral("after the ") : QStringLiteral("before the ")) + AReferenceText;
}

void TPeriodDaysOffsetHelper::FillStrings(TStringObjectList &AStrings)
{
    AStrings.clear();
    for (qint64 offset = -15; offset <= 15; ++offset)
        AStrings.append({AsString(offset, QStringLiteral("at the start date"), QStringLiteral("start date")), offset});
}

} // namespace bcv
