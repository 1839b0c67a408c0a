/*
 * Converts between the text of a date field and TDateTime, with 0 standing for no date both ways.
 */
#include "screens/clients/DateEditText.h"

#include "foundation/text/TextRoutines.h"

#include <QDate>

namespace bcv {

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

bool ParseDateEditText(const QString &AText, TDateTime &ADate, bool &AIsEmpty)
{
    const QString text = Trim(AText);
    // Cleared first, so that a refused text leaves 0 and not the caller's earlier date.
    ADate = 0;
    AIsEmpty = text.isEmpty();
    if (AIsEmpty)
        return true;
    const QDate date = QDate::fromString(text, kFormat);
    if (!date.isValid())
        return false;
    ADate = QDateToDateTime(date);
    return true;
}

QString DateEditText(TDateTime ADate)
{
    return ADate == 0 ? QString() : DateTimeToQDate(ADate).toString(kFormat);
}

} // namespace bcv
