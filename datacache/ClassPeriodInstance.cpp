/*
 * Builds a period from raw integers and words it from the year down to the week. The text stops at
 * the first part that is none, so year 2023 with no quarter but month 3 gives just "2023".
 */
#include "datacache/ClassPeriodInstance.h"

namespace bcv {

TPeriodInstance TPeriodInstance::Create(qint64 AYear, qint64 AQuarter, qint64 AMonth, qint64 AWeek)
{
    // Initialises by position, so the order must match the field order in the struct.
    return TPeriodInstance {TPeriodYearHelper::FromInt(AYear), TPeriodQuarterHelper::FromInt(AQuarter),
        TPeriodMonthHelper::FromInt(AMonth), TPeriodWeekHelper::FromInt(AWeek)};
}

QString TPeriodInstance::AsString() const
{
    if (Year == pyNone)
        return QString();
    const QString separator = QStringLiteral(", ");
    QString text = TPeriodYearHelper::AsString(Year);
    if (Quarter == pqNone)
        return text;
    text += separator + TPeriodQuarterHelper::AsString(Quarter);
    if (Month == pmNone)
        return text;
    text += separator + TPeriodMonthHelper::AsLongString(Month);
    if (Week == pwNone)
        return text;
    return text + separator + TPeriodWeekHelper::AsString(Week);
}

} // namespace bcv
