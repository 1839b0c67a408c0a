/*
 * Parses a year from text and works out the previous calendar year.
 */
#include "datacache/ClassPeriodYear.h"

#include "foundation/text/Convert.h"
#include "foundation/text/TextRoutines.h"

#include <QDate>

namespace bcv {

TPeriodYear TPeriodYearHelper::FromString(const QString &AText)
{
    // Blank text means no year and must be caught before StrToInt, which raises on non-numbers.
    if (Trim(AText).isEmpty())
        return pyNone;
    return StrToInt(AText);
}

TPeriodYear TPeriodYearHelper::LastYear()
{
    return QDate::currentDate().year() - 1;
}

} // namespace bcv
