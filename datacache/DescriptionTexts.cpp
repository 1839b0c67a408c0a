/*
 * Converts deadlines to text and back, with the zero date and the no-deadline text standing for
 * each other.
 */
#include "datacache/DescriptionTexts.h"

#include "foundation/core/Exception.h"

#include <QDate>

namespace bcv {

namespace {

const QString DeadlineFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

QString DeadlineToString(TDateTime ADate)
{
    if (ADate == 0)
        return NoDeadlineText;
    return DateTimeToQDate(ADate).toString(DeadlineFormat);
}

TDateTime StringToDeadline(const QString &AText)
{
    if (AText.isEmpty() || AText == NoDeadlineText)
        return 0;
    const QDate date = QDate::fromString(AText, DeadlineFormat);
    // The text must also have the format's ten characters, so 2024-3-5 is refused whatever the
    // parser makes of it.
    if (!date.isValid() || AText.size() != DeadlineFormat.size())
        throw Exception(QStringLiteral("Invalid YYYY-MM-DD date format: ") + AText);
    return QDateToDateTime(date);
}

} // namespace bcv
