/*
 * Turns a date-time value into calendar parts in one conversion and joins them by hand into text.
 * The small helpers build on each other: the seconds form extends the hour and minute form, and
 * the public routines add the date and separators. The comparison at the end is separate and ranks
 * missing texts before real ones.
 */
#include "sql/driver/ValueTexts.h"

#include <cmath>

namespace bcv {

namespace {

// Date and time from one conversion, so that a value rounded up to midnight moves its date along.
QDateTime Split(TDateTime AValue)
{
    return DateTimeToQDateTime(AValue, Qt::UTC);
}

QString Two(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString YmdOf(const QDate &d)
{
    return QString::number(d.year()) + QLatin1Char('-') + Two(d.month()) + QLatin1Char('-') + Two(d.day());
}

QString HmOf(const QTime &t)
{
    return Two(t.hour()) + QLatin1Char(':') + Two(t.minute());
}

QString HmsOf(const QTime &t)
{
    return HmOf(t) + QLatin1Char(':') + Two(t.second());
}

bool IsMissing(const QString &AText)
{
    return AText.isEmpty() || AText == QLatin1String("N/A");
}

} // namespace

QString DateTimeToYmdHmsText(bool AEmptyIfZero, TDateTime AValue)
{
    if (AEmptyIfZero && AValue == 0)
        return QString();
    const QDateTime dt = Split(AValue);
    return YmdOf(dt.date()) + QLatin1Char(' ') + HmsOf(dt.time());
}

QString DateTimeToYmdHmText(TDateTime AValue)
{
    const QDateTime dt = Split(AValue);
    return YmdOf(dt.date()) + QLatin1Char(' ') + HmOf(dt.time());
}

QString DateTimeToIso8601Text(bool AAddZ, TDateTime AValue)
{
    const QDateTime dt = Split(AValue);
    QString text = YmdOf(dt.date()) + QLatin1Char('T') + HmsOf(dt.time()) + QLatin1Char('.')
        + QString::number(dt.time().msec()).rightJustified(3, QLatin1Char('0'));
    if (AAddZ)
        text += QLatin1Char('Z');
    return text;
}

QString DateToYmdText(bool AEmptyIfZero, TDateTime AValue)
{
    // Dropping the time of day makes 0.75 empty here, while DateToYmdTextOrEmpty prints a date for
    // it.
    if (AEmptyIfZero && std::trunc(AValue) == 0)
        return QString();
    return YmdOf(Split(AValue).date());
}

QString DateToYmdTextOrEmpty(TDateTime AValue)
{
    return AValue == 0 ? QString() : YmdOf(Split(AValue).date());
}

QString TimeToHmsText(TDateTime AValue)
{
    return HmsOf(Split(AValue).time());
}

int CompareTextsWithNA(const QString &A, const QString &B)
{
    if (A == B)
        return 0;
    const bool aMissing = IsMissing(A), bMissing = IsMissing(B);
    // "N/A" against "" gives 0 and "" against "b" gives -1; "n/a" is ordinary text.
    if (aMissing || bMissing)
        return aMissing == bMissing ? 0 : (aMissing ? -1 : 1);
    const int c = A.compare(B, Qt::CaseInsensitive);
    // QString::compare promises only a sign, so it is reduced to -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace bcv
