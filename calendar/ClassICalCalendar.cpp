/*
 * Turns iCalendar text into calendar and event objects and back, and merges scheduler events into
 * such text. Reading unfolds the raw text into logical lines, then one index runs through them:
 * the calendar advances it and hands it by reference to an event at BEGIN:VEVENT, and the event
 * returns it past END:VEVENT. Saving goes the other way: events append unfolded lines, and folding
 * happens last, when the calendar builds the raw text. Lines that are not modelled travel along in
 * ExtraLines. Loading adds to the events already held, so AddFrom, which may load stored text
 * first, expects a calendar that holds nothing unrelated. A date value of 0 stands for "no date"
 * throughout.
 */
#include "calendar/ClassICalCalendar.h"

#include "calendar/CalendarTime.h"
#include "calendar/ClassICalRecurrence.h"
#include "foundation/core/Exception.h"
#include "foundation/text/LibWinToIanaMap.h"

#include <QIODevice>
#include <QRegularExpression>
#include <cmath>

namespace bcv {

namespace {
const QString Crlf = QStringLiteral("\r\n");
// One event may span several weeks of search for its occurrence; the scheduler's own setting.
constexpr int OccurrenceSearchDays = 30;

// Narrower than QString::trimmed, which would also strip Unicode spaces such as the no-break space
// from the ends of a text.
QString Trimmed(const QString &AText)
{
    // Characters 0 to 32 at both ends, as the stored texts were trimmed.
    qsizetype begin = 0, end = AText.size();
    while (begin < end && AText.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && AText.at(end - 1).unicode() <= 32)
        --end;
    return AText.mid(begin, end - begin);
}

// Accepts ASCII digits alone, so a later toInt cannot meet a sign, a space or digits of another
// script. An empty text is refused.
bool AllDigits(QStringView AText)
{
    for (QChar c : AText)
        if (c < u'0' || c > u'9')
            return false;
    return !AText.isEmpty();
}

// Quotes inside the value are dropped, not escaped: a"b is written as "ab".
QString QuoteParam(const QString &AValue)
{
    QString value = AValue;
    value.remove(QLatin1Char('"'));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QString UpperTrimmed(const QString &AText)
{
    return Trimmed(AText).toUpper();
}
} // namespace

// -- lines

TICalPropertyLine SplitPropertyLine(const QString &ALine)
{
    // The empty result doubles as the answer for a malformed line, so callers test Name or Value
    // instead of an error code. The line DTSTART;TZID="Europe/Paris":20240102T090000 gives the
    // name DTSTART, one parameter and the value 20240102T090000.
    TICalPropertyLine result;
    const QString line = Trimmed(ALine);
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return result;
    const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
    // A semicolon behind the first colon belongs to the value: RRULE:FREQ=DAILY;COUNT=3 has no
    // parameters and the value FREQ=DAILY;COUNT=3.
    if (semicolon < 0 || semicolon > colon) {
        result.Name = Trimmed(line.left(colon));
        result.Value = Trimmed(line.mid(colon + 1));
        return result;
    }
    result.Name = Trimmed(line.left(semicolon));
    qsizetype pos = semicolon + 1;
    const qsizetype size = line.size();
    while (pos < size) {
        qsizetype nameEnd = pos;
        while (nameEnd < size && line.at(nameEnd) != u'=' && line.at(nameEnd) != u';' && line.at(nameEnd) != u':')
            ++nameEnd;
        // The text ended inside a parameter name, so no colon outside quotes starts a value and
        // the whole line is given up.
        if (nameEnd >= size)
            return TICalPropertyLine();
        TICalParam param(Trimmed(line.mid(pos, nameEnd - pos)), QString());
        pos = nameEnd;
        // A parameter without "=" is kept with an empty value; AsString later writes it back as
        // the bare name.
        if (line.at(pos) == u'=') {
            ++pos;
            QString value;
            // A value is a list of plain or quoted parts up to the next ";" or ":" outside quotes.
            while (pos < size && line.at(pos) != u';' && line.at(pos) != u':') {
                if (line.at(pos) == u'"') {
                    qsizetype close = pos + 1;
                    // A doubled quote inside quotes stands for one quote. For "a""b" the first
                    // pass adds a and a quote and moves pos to the second quote of the pair, the
                    // next pass adds b, and the value is a"b.
                    for (;;) {
                        close = line.indexOf(QLatin1Char('"'), close);
                        if (close < 0)
                            return TICalPropertyLine();
                        if (close + 1 < size && line.at(close + 1) == u'"') {
                            value += line.mid(pos + 1, close - pos - 1) + QLatin1Char('"');
                            pos = close + 1;
                            close += 2;
                            continue;
                        }
                        break;
                    }
                    value += line.mid(pos + 1, close - pos - 1);
                    pos = close + 1;
                } else {
                    value += line.at(pos++);
                }
            }
            // The value ran to the end of the line without a colon, so there is no property value
            // to return.
            if (pos >= size)
                return TICalPropertyLine();
            param.second = Trimmed(value);
        }
        result.Params.append(param);
        // The character here is either a colon, which ends the parameters, or a semicolon, which
        // starts another one. Colons inside quotes were consumed above and cannot end the list
        // early.
        if (line.at(pos) == u':') {
            result.Value = Trimmed(line.mid(pos + 1));
            return result;
        }
        ++pos; // ";"
    }
    // Reached when the line stops right after a semicolon and no colon was met outside quotes.
    return TICalPropertyLine();
}

// Undoes folding: a line that starts with a space or tab continues the line before it, and just
// that one character is removed, so "SUMMARY:Hel" followed by " lo" gives "SUMMARY:Hello". Results
// are trimmed and never empty, which lets the readers compare whole lines such as END:VEVENT
// exactly.
QStringList JoinFoldedLines(const QString &AText)
{
    QStringList result;
    QString current;
    bool have = false;
    // Closes the line being collected. A blank line also ends up here, so a line with a leading
    // space after a blank one starts a new line instead of continuing the old.
    auto flush = [&] {
        if (have) {
            const QString line = Trimmed(current);
            if (!line.isEmpty())
                result.append(line);
        }
        current.clear();
        have = false;
    };
    const qsizetype size = AText.size();
    qsizetype pos = 0;
    while (pos <= size) {
        qsizetype end = pos;
        while (end < size && AText.at(end) != u'\r' && AText.at(end) != u'\n')
            ++end;
        const QStringView raw = QStringView(AText).mid(pos, end - pos);
        if (raw.isEmpty())
            flush();
        else if (have && (raw.at(0) == u' ' || raw.at(0) == u'\t'))
            current += raw.mid(1);
        else {
            flush();
            current = raw.toString();
            have = true;
        }
        // CR LF counts as one break. Taken as two, it would yield an empty line between a line and
        // its continuation and cut the two apart.
        if (end < size && AText.at(end) == u'\r' && end + 1 < size && AText.at(end + 1) == u'\n')
            ++end;
        pos = end + 1;
    }
    flush();
    return result;
}

// Breaks a line so that no piece exceeds 75 octets of UTF-8, not counting the line break. Eighty
// ASCII letters become 75 letters, a break, and a space with the other 5.
QString FoldLine(const QString &ALine)
{
    QString result;
    int octets = 0;
    const qsizetype size = ALine.size();
    for (qsizetype i = 0; i < size;) {
        // Both halves of a surrogate pair move together; a break between them would leave two
        // invalid characters when the text is encoded.
        const bool pair = ALine.at(i).isHighSurrogate() && i + 1 < size && ALine.at(i + 1).isLowSurrogate();
        const int units = pair ? 2 : 1;
        const char16_t c = ALine.at(i).unicode();
        const int width = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (octets + width > 75) {
            result += QStringLiteral("\r\n ");
            // The space that marks the continuation takes up one of the 75 octets of the new
            // piece.
            octets = 1;
        }
        result += ALine.mid(i, units);
        octets += width;
        i += units;
    }
    return result;
}

// Inverse of EscapeText for free texts. An unknown escape loses its backslash, which also covers
// the escaped comma, semicolon and backslash.
QString UnescapeText(const QString &AText)
{
    QString result;
    result.reserve(AText.size());
    bool producedCr = false;
    const qsizetype size = AText.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = AText.at(i);
        // A lone backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 >= size) {
            result += c;
            continue;
        }
        const QChar next = AText.at(++i);
        switch (next.unicode()) {
        case u'n':
        case u'N':
            result += QLatin1Char('\n');
            break;
        case u'r':
        case u'R':
            result += QLatin1Char('\r');
            producedCr = true;
            break;
        case u't':
        case u'T':
            result += QLatin1Char('\t');
            break;
        default:
            result += next;
        }
    }
    // Bare line feeds become CR LF for the model. If the text carried \r escapes its breaks are
    // taken as complete already; replacing there would turn CR LF into CR CR LF.
    if (!producedCr)
        result.replace(QLatin1Char('\n'), Crlf);
    return result;
}

QString EscapeText(const QString &AText)
{
    QString result;
    result.reserve(AText.size() + 8);
    for (QChar c : AText) {
        switch (c.unicode()) {
        case u'\n':
            result += QStringLiteral("\\n");
            break;
        // Carriage returns are dropped so that CR LF leaves as a single \n escape, which
        // UnescapeText expands to CR LF again.
        case u'\r':
            break;
        case u',':
        case u';':
        case u'\\':
            result += QLatin1Char('\\');
            result += c;
            break;
        default:
            result += c;
        }
    }
    return result;
}

// -- TICalDateTime

TICalDateTime TICalDateTime::Create(const QString &ATimeZone, TDateTime AValue, TICalDateType ADateType)
{
    TICalDateTime result;
    result.TimeZone = ATimeZone;
    // A date is rounded to the nearest whole day, so 45291.9999 becomes 45292. Noon would round up
    // as well, 45292.5 to 45293, so a caller that holds a time of day has to floor it first, as
    // GetOccurrenceRecurrenceID does.
    result.Value = ADateType == TICalDateType::cdtDate ? std::round(AValue) : AValue;
    result.DateType = ADateType;
    return result;
}

TICalDateTime TICalDateTime::CreateRange(TDateTime AValue, TICalRangeDirection ADirection)
{
    TICalDateTime result;
    result.Value = AValue;
    result.DateType = TICalDateType::cdtRange;
    result.Direction = ADirection;
    return result;
}

// Applies one parameter to the type, zone and direction, leaving Value alone. Calls build on each
// other, so a later parameter can override what an earlier one set; an empty name resets to a
// date-time without a zone.
void TICalDateTime::FromICalValue(const QString &AOptName, const QString &AOptValue)
{
    if (AOptName == QLatin1String("VALUE") && AOptValue == QLatin1String("DATE")) {
        DateType = TICalDateType::cdtDate;
        TimeZone.clear();
    } else if (AOptName == QLatin1String("VALUE") && AOptValue == QLatin1String("DATE-TIME")) {
        // A range stays a range when VALUE=DATE-TIME follows it, since the parameter describes
        // just the form of its value.
        if (DateType != TICalDateType::cdtRange)
            DateType = TICalDateType::cdtDateTime;
    } else if (AOptName == QLatin1String("TZID")) {
        DateType = TICalDateType::cdtDateTime;
        TimeZone = AOptValue;
    } else if (AOptName == QLatin1String("RANGE")) {
        DateType = TICalDateType::cdtRange;
        TimeZone.clear();
        if (AOptValue == QLatin1String("THISANDFUTURE"))
            Direction = TICalRangeDirection::crdThisAndFuture;
        else if (AOptValue == QLatin1String("THISANDPRIOR"))
            Direction = TICalRangeDirection::crdThisAndPrior;
    } else if (AOptName.isEmpty()) {
        DateType = TICalDateType::cdtDateTime;
        TimeZone.clear();
    } else {
        // Thrown for any other parameter name. TICalEvent::ReadFrom does not catch it, so it ends
        // the loading of the calendar.
        throw Exception(QStringLiteral("Invalid ICal date option: \"%1\"").arg(AOptName));
    }
}

void TICalDateTime::FromICalParams(const QList<TICalParam> &AParams, const QString &ADateStr)
{
    // The reset comes first because the object may be reused, as ParseDateList does; otherwise a
    // zone from the previous value would stay.
    FromICalValue(QString(), QString());
    for (const TICalParam &param : AParams)
        FromICalValue(param.first, param.second);
    Value = FromICalDateTime(ADateStr);
    // Fifteen characters mean a date-time without the closing Z. Without a zone, 20240102T090000
    // is floating, while 20240102T090000Z is UTC.
    Floating = DateType == TICalDateType::cdtDateTime && TimeZone.isEmpty() && ADateStr.size() == 15;
}

void TICalDateTime::FromICalValue(const QString &AOptName, const QString &AOptValue, const QString &ADateStr)
{
    QList<TICalParam> params;
    if (!AOptName.isEmpty())
        params.append(TICalParam(AOptName, AOptValue));
    FromICalParams(params, ADateStr);
}

// Gives the parameter without its leading semicolon, and the date text apart from it. A named zone
// and the Z suffix exclude each other: the time is written as wall-clock time of that zone.
void TICalDateTime::ToICalValue(QString &APropertyOption, QString &ADateStr) const
{
    APropertyOption.clear();
    switch (DateType) {
    case TICalDateType::cdtDate:
        APropertyOption = QStringLiteral("VALUE=DATE");
        ADateStr = ToICalDate(Value);
        break;
    case TICalDateType::cdtDateTime:
        if (TimeZone.isEmpty()) {
            ADateStr = ToICalDateTime(Value, !Floating);
        } else {
            APropertyOption = QStringLiteral("TZID=") + QuoteParam(TimeZone);
            ADateStr = ToICalDateTime(Value, false);
        }
        break;
    case TICalDateType::cdtRange:
        APropertyOption = QStringLiteral("RANGE=")
            + (Direction == TICalRangeDirection::crdThisAndFuture ? QStringLiteral("THISANDFUTURE")
                                                                  : QStringLiteral("THISANDPRIOR"));
        ADateStr = ToICalDateTime(Value, true);
        break;
    }
}

// Builds all that follows the property name, for example ;TZID="Europe/Paris":20240102T090000 or
// :20240102T080000Z. An empty date gives an empty text, and SaveTo then leaves the property out.
QString TICalDateTime::ToICalValue() const
{
    if (IsEmpty())
        return QString();
    QString option, date;
    ToICalValue(option, date);
    return (option.isEmpty() ? QString() : QLatin1Char(';') + option) + QLatin1Char(':') + date;
}

// The zone named in the value wins; a value without one is already UTC unless it is floating.
// Dates and ranges are returned unshifted, since moving a whole-day date by an offset could change
// the day.
TDateTime TICalDateTime::ToUtc(const QString &AFloatingZone) const
{
    if (DateType != TICalDateType::cdtDateTime)
        return Value;
    if (!TimeZone.isEmpty())
        return ZoneTimeToUtc(Value, CalendarTimeZoneStrict(TimeZone));
    if (!Floating)
        return Value;
    // A floating time has no zone of its own, so the calendar's is used, or the local one if the
    // calendar names none.
    const QTimeZone zone
        = AFloatingZone.isEmpty() ? WinToIanaMap::LocalIanaZone() : CalendarTimeZoneStrict(AFloatingZone);
    return ZoneTimeToUtc(Value, zone);
}

// Gives one spelling per instant, whatever zone it was written in, which is what makes it fit for
// the ids from GetPatternID. A range yields an empty text.
QString TICalDateTime::ToUtcString(const QString &AFloatingZone) const
{
    switch (DateType) {
    case TICalDateType::cdtDate:
        return ToICalDate(Value);
    case TICalDateType::cdtDateTime:
        return ToICalDateTime(ToUtc(AFloatingZone), true);
    case TICalDateType::cdtRange:
        break;
    }
    return QString();
}

// Reads the digits as they stand; zones are applied later by ToUtc. Text of another shape returns
// 0, as 2024-01-02 does with its 10 characters, whereas text of the right shape with impossible
// content throws, as 20240230 does.
TDateTime TICalDateTime::FromICalDateTime(const QString &AText)
{
    const qsizetype size = AText.size();
    if (size != 8 && size != 15 && size != 16)
        return 0;
    if (size >= 15 && AText.at(8) != u'T')
        return 0;
    if (size == 16 && AText.at(15) != u'Z')
        return 0;
    const auto invalid = [&] { return Exception(QStringLiteral("Invalid ICal date value: \"%1\"").arg(AText)); };
    const QStringView text(AText);
    if (!AllDigits(text.mid(0, 8)) || (size >= 15 && !AllDigits(text.mid(9, 6))))
        throw invalid();
    const int year = text.mid(0, 4).toInt(), month = text.mid(4, 2).toInt(), day = text.mid(6, 2).toInt();
    // A zero year, month or day counts as "no date" and must be caught before the validity check,
    // which would throw for it.
    if (year == 0 || month == 0 || day == 0)
        return 0;
    const QDate date(year, month, day);
    if (!date.isValid())
        throw invalid();
    QTime time(0, 0);
    if (size >= 15) {
        time = QTime(text.mid(9, 2).toInt(), text.mid(11, 2).toInt(), text.mid(13, 2).toInt());
        if (!time.isValid())
            throw invalid();
    }
    // UTC serves as a neutral zone here: it has no daylight-saving gaps, so every wall-clock time
    // survives unchanged.
    return QDateTimeToDateTime(QDateTime(date, time, Qt::UTC));
}

// AIsUTC just adds the Z; the caller must pass a value that is already in UTC. The value 0 gives
// an empty text, so SaveTo writes no CREATED or LAST-MODIFIED line for an unset time.
QString TICalDateTime::ToICalDateTime(TDateTime ADateTime, bool AIsUTC)
{
    if (ADateTime == 0)
        return QString();
    // Times are fractions of a day, so a whole second may be stored slightly short. Without
    // rounding, 09:00:00 could come out as 08:59:59.
    const QDateTime dt = DateTimeToQDateTime(RoundToSecond(ADateTime), Qt::UTC);
    const QDate d = dt.date();
    const QTime t = dt.time();
    return QStringLiteral("%1%2%3T%4%5%6%7")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(AIsUTC ? QStringLiteral("Z") : QString());
}

QString TICalDateTime::ToICalDate(TDateTime ADateTime)
{
    if (ADateTime == 0)
        return QString();
    // Rounding comes before the date is taken, so a value a few milliseconds short of midnight
    // counts as the next day.
    const QDate d = DateTimeToQDate(RoundToSecond(ADateTime));
    return QStringLiteral("%1%2%3")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// Takes a complete property line, name included.
// EXDATE;TZID="Europe/Paris":20240102T090000,20240109T090000 gives two values that share the zone.
// A line without a colon has no value and gives an empty list.
QList<TICalDateTime> ParseDateList(const QString &ALine)
{
    const TICalPropertyLine line = SplitPropertyLine(ALine);
    QList<TICalDateTime> result;
    if (line.Value.isEmpty())
        return result;
    // Just the first parameter is kept for the error message; the parsing below uses the full
    // list.
    const QString optName = line.Params.isEmpty() ? QString() : line.Params.first().first;
    const QString optValue = line.Params.isEmpty() ? QString() : line.Params.first().second;
    try {
        TICalDateTime item;
        for (const QString &part : line.Value.split(QLatin1Char(','))) {
            const QString text = Trimmed(part);
            if (text.isEmpty())
                continue;
            item.FromICalParams(line.Params, text);
            result.append(item);
        }
    } catch (const std::exception &) {
        // The message names the whole value and not the failing part, so one bad date rejects the
        // entire list.
        throw Exception(QStringLiteral("Failed to parse ICal date string \"%1\" with option \"%2\" value \"%3\"")
                            .arg(line.Value, optName, optValue));
    }
    return result;
}

// -- TICalEventPropertyValue

TICalEventPropertyValue::TICalEventPropertyValue(
    const QString &APropValue, const QString &APropOptName, const QString &APropOptValue)
    : PropValue(APropValue)
{
    if (!APropOptName.isEmpty() || !APropOptValue.isEmpty())
        Params.append(TICalParam(APropOptName, APropOptValue));
}

// Accepts a bare value as well as a property line. The property name is discarded, so the tail
// from ToICalValue, which has none, can be parsed too, as AddFrom does.
TICalEventPropertyValue TICalEventPropertyValue::FromLine(const QString &AICalValue)
{
    TICalEventPropertyValue result;
    if (!AICalValue.contains(QLatin1Char(':'))) {
        result.PropValue = Trimmed(AICalValue);
        return result;
    }
    const TICalPropertyLine line = SplitPropertyLine(AICalValue);
    result.PropValue = line.Value;
    result.Params = line.Params;
    return result;
}

// Returns the part after the property name, starting with a semicolon or colon. Escaping is for
// free texts; in rules and lists the commas and semicolons are syntax and have to stay bare.
QString TICalEventPropertyValue::AsString(bool AAddEscape) const
{
    if (IsEmpty())
        return QString();
    QString result;
    for (const TICalParam &param : Params) {
        result += QLatin1Char(';') + param.first;
        if (param.second.isEmpty())
            continue;
        // Zone ids and texts with separators are quoted; type names such as VALUE=DATE may not be.
        static const QRegularExpression separators(QStringLiteral("[:;,]"));
        const bool quote = param.first == QLatin1String("TZID") || param.second.contains(separators);
        result += QLatin1Char('=') + (quote ? QuoteParam(param.second) : param.second);
    }
    return result + QLatin1Char(':') + (AAddEscape ? EscapeText(PropValue) : PropValue);
}

// Compares the spelling, not the instant: the same moment written in another zone, or with its
// parameters in another order, is different.
bool TICalEventPropertyValue::IsSame(const TICalEventPropertyValue &AValue) const
{
    return PropValue == AValue.PropValue && Params == AValue.Params;
}

// -- TICalEvent

TICalEvent::TICalEvent(TICalCalendar *AICalCalendar) : ICalCalendar(AICalCalendar) { }

// The link to the owning calendar survives, because FloatingZone reads it.
void TICalEvent::Clear()
{
    TICalCalendar *calendar = ICalCalendar;
    UID.clear();
    URL.clear();
    DTStart.Clear();
    DTEnd.Clear();
    RecurrenceID.Clear();
    EventStatus = TEventStatus::esConfirmed;
    EventTransp = TEventTransp::etOpaque;
    EventClass = TEventClass::ecPublic;
    EventPriority = 0;
    EventSequence = 0;
    Resources.Clear();
    Categories.Clear();
    UpdatedUTC = 0;
    CreatedUTC = 0;
    Description.Clear();
    Summary.Clear();
    Location.Clear();
    RRule.Clear();
    ExRule.Clear();
    RDates.clear();
    ExDates.clear();
    ExtraLines.clear();
    ICalCalendar = calendar;
}

QString TICalEvent::FloatingZone() const
{
    return ICalCalendar ? ICalCalendar->FloatingTimeZone : QString();
}

// Expects APos just behind BEGIN:VEVENT and leaves it just behind END:VEVENT, or at the end of the
// list if that line is missing. The lines must be unfolded and trimmed already, since they are
// compared whole.
void TICalEvent::ReadFrom(const QStringList &ALines, int &APos)
{
    Clear();
    const int count = static_cast<int>(ALines.size());
    while (APos < count) {
        const QString &line = ALines.at(APos++);
        if (line == QLatin1String("END:VEVENT"))
            break;
        if (line.startsWith(QLatin1String("BEGIN:"))) {
            // A nested component (an alarm, say) belongs to the event as a whole: kept verbatim so that
            // its DESCRIPTION or SUMMARY never replaces the event's.
            ExtraLines.append(line);
            int depth = 1;
            while (APos < count && depth > 0) {
                const QString &inner = ALines.at(APos);
                // An unclosed nested component must not swallow the end of the event. The line
                // stays unread, so the outer loop meets it and stops.
                if (inner == QLatin1String("END:VEVENT"))
                    break;
                ++APos;
                if (inner.startsWith(QLatin1String("BEGIN:")))
                    ++depth;
                else if (inner.startsWith(QLatin1String("END:")))
                    --depth;
                ExtraLines.append(inner);
            }
            continue;
        }
        const TICalPropertyLine p = SplitPropertyLine(line);
        // Names match in upper case exactly. DESCRIPTION, SUMMARY and LOCATION are unescaped here
        // and escaped again by SaveTo, while rules, categories and resources stay verbatim in both
        // directions. A repeated RRULE replaces the earlier one, but RDATE and EXDATE lines add
        // up. Other lines, including those that SplitPropertyLine could not split, are kept as
        // read.
        const QString &name = p.Name;
        if (name == QLatin1String("DTSTART"))
            DTStart.FromICalParams(p.Params, p.Value);
        else if (name == QLatin1String("DTEND"))
            DTEnd.FromICalParams(p.Params, p.Value);
        else if (name == QLatin1String("RECURRENCE-ID"))
            RecurrenceID.FromICalParams(p.Params, p.Value);
        else if (name == QLatin1String("CREATED"))
            CreatedUTC = TICalDateTime::FromICalDateTime(p.Value);
        else if (name == QLatin1String("LAST-MODIFIED"))
            UpdatedUTC = TICalDateTime::FromICalDateTime(p.Value);
        else if (name == QLatin1String("UID"))
            UID = p.Value;
        else if (name == QLatin1String("URL"))
            URL = p.Value;
        else if (name == QLatin1String("STATUS")) {
            // An unknown status counts as confirmed; CLASS and TRANSP below fall back to public
            // and opaque in the same way.
            const QString v = UpperTrimmed(p.Value);
            EventStatus = v == QLatin1String("TENTATIVE") ? TEventStatus::esTentative
                : v == QLatin1String("CANCELLED")         ? TEventStatus::esCancelled
                                                          : TEventStatus::esConfirmed;
        } else if (name == QLatin1String("PRIORITY"))
            EventPriority = p.Value.toInt();
        else if (name == QLatin1String("SEQUENCE"))
            EventSequence = p.Value.toInt();
        else if (name == QLatin1String("TRANSP"))
            EventTransp = UpperTrimmed(p.Value) == QLatin1String("TRANSPARENT") ? TEventTransp::etTransparent
                                                                                : TEventTransp::etOpaque;
        else if (name == QLatin1String("CLASS")) {
            const QString v = UpperTrimmed(p.Value);
            EventClass = v == QLatin1String("PRIVATE") ? TEventClass::ecPrivate
                : v == QLatin1String("CONFIDENTIAL")   ? TEventClass::ecConfidential
                                                       : TEventClass::ecPublic;
        } else if (name == QLatin1String("CATEGORIES"))
            Categories = {p.Value, p.Params};
        else if (name == QLatin1String("RESOURCES"))
            Resources = {p.Value, p.Params};
        else if (name == QLatin1String("RRULE"))
            RRule = {p.Value, p.Params};
        else if (name == QLatin1String("EXRULE"))
            ExRule = {p.Value, p.Params};
        else if (name == QLatin1String("DESCRIPTION"))
            Description = {UnescapeText(p.Value), p.Params};
        else if (name == QLatin1String("SUMMARY"))
            Summary = {UnescapeText(p.Value), p.Params};
        else if (name == QLatin1String("LOCATION"))
            Location = {UnescapeText(p.Value), p.Params};
        else if (name == QLatin1String("RDATE"))
            RDates.append({p.Value, p.Params});
        else if (name == QLatin1String("EXDATE"))
            ExDates.append({p.Value, p.Params});
        else
            ExtraLines.append(line);
    }
    // A missing DTEND is no reason to give up the start.
    if (!DTEnd.IsEmpty() && DTEnd.Value < DTStart.Value)
        std::swap(DTStart, DTEnd);
}

// Appends the event's lines unfolded; GetRawData folds them later.
void TICalEvent::SaveTo(QStringList &ALines) const
{
    // Writes a property only if it has content. ARest brings its own separator for values with
    // parameters; for plain ones the colon is part of AName.
    auto add = [&](const QString &AName, const QString &ARest) {
        if (!ARest.isEmpty())
            ALines.append(AName + ARest);
    };
    ALines.append(QStringLiteral("BEGIN:VEVENT"));
    add(QStringLiteral("DTSTART"), DTStart.ToICalValue());
    add(QStringLiteral("DTEND"), DTEnd.ToICalValue());
    add(QStringLiteral("RECURRENCE-ID"), RecurrenceID.ToICalValue());
    ALines.append(QStringLiteral("PRIORITY:%1").arg(EventPriority));
    ALines.append(QStringLiteral("SEQUENCE:%1").arg(EventSequence));
    // These tables are indexed by the enum values, so their order has to follow the declarations
    // of the enums.
    static const char *const statuses[] = {"CONFIRMED", "TENTATIVE", "CANCELLED"};
    static const char *const classes[] = {"PUBLIC", "PRIVATE", "CONFIDENTIAL"};
    static const char *const transps[] = {"OPAQUE", "TRANSPARENT"};
    ALines.append(QStringLiteral("STATUS:") + QLatin1String(statuses[static_cast<int>(EventStatus)]));
    ALines.append(QStringLiteral("CLASS:") + QLatin1String(classes[static_cast<int>(EventClass)]));
    ALines.append(QStringLiteral("TRANSP:") + QLatin1String(transps[static_cast<int>(EventTransp)]));
    add(QStringLiteral("UID:"), UID);
    add(QStringLiteral("URL:"), URL);
    add(QStringLiteral("CREATED:"), TICalDateTime::ToICalDateTime(CreatedUTC, true));
    add(QStringLiteral("LAST-MODIFIED:"), TICalDateTime::ToICalDateTime(UpdatedUTC, true));
    add(QStringLiteral("CATEGORIES"), Categories.AsString(false));
    add(QStringLiteral("RESOURCES"), Resources.AsString(false));
    add(QStringLiteral("RRULE"), RRule.AsString(false));
    add(QStringLiteral("EXRULE"), ExRule.AsString(false));
    for (const TICalEventPropertyValue &v : RDates)
        add(QStringLiteral("RDATE"), v.AsString(false));
    for (const TICalEventPropertyValue &v : ExDates)
        add(QStringLiteral("EXDATE"), v.AsString(false));
    add(QStringLiteral("DESCRIPTION"), Description.AsString(true));
    add(QStringLiteral("SUMMARY"), Summary.AsString(true));
    add(QStringLiteral("LOCATION"), Location.AsString(true));
    ALines.append(ExtraLines);
    ALines.append(QStringLiteral("END:VEVENT"));
}

// Gives one line per rule or date list, each ended by CR LF, in the form that SetRecurrencyInfo
// reads back.
QString TICalEvent::GetRecurrencyInfo() const
{
    QString result;
    if (!RRule.IsEmpty())
        result += QStringLiteral("RRULE") + RRule.AsString(false) + Crlf;
    if (!ExRule.IsEmpty())
        result += QStringLiteral("EXRULE") + ExRule.AsString(false) + Crlf;
    for (const TICalEventPropertyValue &v : RDates)
        if (!v.IsEmpty())
            result += QStringLiteral("RDATE") + v.AsString(false) + Crlf;
    for (const TICalEventPropertyValue &v : ExDates)
        if (!v.IsEmpty())
            result += QStringLiteral("EXDATE") + v.AsString(false) + Crlf;
    return result;
}

void TICalEvent::SetRecurrencyInfo(const QString &ARecurrencyInfo)
{
    SetRecurrencyInfo(ARecurrencyInfo.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts));
}

// Replaces the recurrence as a whole: both rules and both date lists are emptied first, so what
// the lines do not mention is gone. Lines of other kinds are ignored.
void TICalEvent::SetRecurrencyInfo(const QStringList &ALines)
{
    RRule.Clear();
    ExRule.Clear();
    RDates.clear();
    ExDates.clear();
    for (const QString &line : ALines) {
        if (line.startsWith(QLatin1String("EXRULE")))
            ExRule = TICalEventPropertyValue::FromLine(line);
        else if (line.startsWith(QLatin1String("RRULE")))
            RRule = TICalEventPropertyValue::FromLine(line);
        else if (line.startsWith(QLatin1String("EXDATE")))
            ExDates.append(TICalEventPropertyValue::FromLine(line));
        else if (line.startsWith(QLatin1String("RDATE")))
            RDates.append(TICalEventPropertyValue::FromLine(line));
    }
}

// Uses the original start of a changed occurrence, not the moved one, so the id stays the same
// wherever the occurrence is moved.
QString TICalEvent::GetPatternID() const
{
    return (RecurrenceID.IsEmpty() ? DTStart : RecurrenceID).ToUtcString(FloatingZone());
}

// For an occurrence due at 09:00 Paris time on 2 January 2024 the id is the UID followed by
// |20240102T080000Z.
QString TICalEvent::GetOccurrenceEventID() const
{
    return UID + QLatin1Char('|') + GetPatternID();
}

// Overwrites the texts together with their parameters, and resets priority, sequence, class,
// transparency, resources and categories to defaults. ExtraLines is left alone, so alarms survive
// an update in place. The texts are stored unescaped.
void TICalEvent::CopyTextsFrom(const TSchedulerEvent &AEvent)
{
    URL = AEvent.WebLink;
    Summary = TICalEventPropertyValue(AEvent.Caption, QString(), QString());
    Description = TICalEventPropertyValue(AEvent.Message, QString(), QString());
    Location = TICalEventPropertyValue(AEvent.Location, QString(), QString());
    EventTransp = TEventTransp::etOpaque;
    EventClass = TEventClass::ecPublic;
    EventPriority = 0;
    EventSequence = 0;
    Resources.Clear();
    Categories.Clear();
    RefreshTimestamps(AEvent);
}

void TICalEvent::RefreshTimestamps(const TSchedulerEvent &AEvent)
{
    const TDateTime now = NowUTC();
    // Adds one second, 1/86400 of a day, to the later of the stored time and the clock, so the
    // stamp moves forward even when the clock lags: stored 10:00:05 with the clock at 10:00:03
    // gives 10:00:06.
    UpdatedUTC = std::max(AEvent.UpdatedUTC, now) + 1.0 / 86400.0;
    CreatedUTC = AEvent.CreatedUTC != 0 ? AEvent.CreatedUTC : now;
}

// A series needs its own zone, not UTC: a daily 09:00 meeting stays at 09:00 across a
// daylight-saving change only if it repeats in local time. Single events can be given in UTC.
void TICalEvent::CopyDatesFrom(const TSchedulerEvent &AEvent, bool AUseUTC)
{
    const QString utc = QStringLiteral("Etc/UTC");
    // All-day events ignore AUseUTC and are written as VALUE=DATE, where the zone passed to Create
    // does not appear.
    if (AEvent.AllDay) {
        DTStart = TICalDateTime::Create(utc, AEvent.UtcStart(), TICalDateType::cdtDate);
        DTEnd = TICalDateTime::Create(utc, AEvent.UtcFinish(), TICalDateType::cdtDate);
    } else if (AUseUTC) {
        DTStart = TICalDateTime::Create(utc, AEvent.UtcStart(), TICalDateType::cdtDateTime);
        DTEnd = TICalDateTime::Create(utc, AEvent.UtcFinish(), TICalDateType::cdtDateTime);
    } else {
        // Start and finish are wall-clock times, each with its own zone, so an event may begin in
        // one zone and end in another.
        DTStart = TICalDateTime::Create(CalendarZoneId(AEvent.StartTimeZone), AEvent.Start, TICalDateType::cdtDateTime);
        DTEnd = TICalDateTime::Create(CalendarZoneId(AEvent.FinishTimeZone), AEvent.Finish, TICalDateType::cdtDateTime);
    }
}

// -- TICalCalendar

TICalEvent *TICalCalendar::AddEvent()
{
    // The calendar owns the event. The pointer stays valid while more events are added, since the
    // vector holds pointers, and ends with Clear or the event's removal.
    FEvents.push_back(std::make_unique<TICalEvent>(this));
    return FEvents.back().get();
}

// Drops the events but not ExtraLines or ProdID; AddFrom therefore empties ExtraLines separately.
void TICalCalendar::Clear()
{
    FEvents.clear();
}

void TICalCalendar::LoadFrom(const QString &AICalRawData)
{
    // The length is checked before unfolding, so oversized text costs no further work.
    if (AICalRawData.size() > MaxTextLength)
        throw Exception(QStringLiteral("The calendar data is too large."));
    LoadFrom(JoinFoldedLines(AICalRawData));
}

void TICalCalendar::LoadFrom(const QStringList &ALines)
{
    const int count = static_cast<int>(ALines.size());
    // Lines outside BEGIN:VCALENDAR and END:VCALENDAR are skipped. Several calendars in one text
    // are merged into this object.
    bool inside = false;
    int pos = 0;
    while (pos < count) {
        const QString line = Trimmed(ALines.at(pos++));
        if (!inside) {
            inside = line == QLatin1String("BEGIN:VCALENDAR");
            continue;
        }
        if (line == QLatin1String("END:VCALENDAR")) {
            inside = false;
        } else if (line == QLatin1String("BEGIN:VEVENT")) {
            auto event = std::make_unique<TICalEvent>(this);
            // The event joins the list only after it was read completely. If reading throws, the
            // half-read one is discarded, but events read before it remain.
            event->ReadFrom(ALines, pos);
            FEvents.push_back(std::move(event));
        } else if (line.startsWith(QLatin1String("BEGIN:"))) {
            // Time-zone definitions and other components: kept as they are, never read.
            ExtraLines.append(line);
            // Depth tracks nested blocks: a time zone with one STANDARD part goes 1, 2, 1, 0. An
            // END:VCALENDAR met too early is left unread for the outer loop.
            int depth = 1;
            while (pos < count && depth > 0) {
                const QString inner = Trimmed(ALines.at(pos));
                if (inner == QLatin1String("END:VCALENDAR"))
                    break;
                ++pos;
                if (inner.startsWith(QLatin1String("BEGIN:")))
                    ++depth;
                else if (inner.startsWith(QLatin1String("END:")))
                    --depth;
                ExtraLines.append(inner);
            }
        } else {
            // VERSION is dropped because SaveTo writes its own line and keeping it would duplicate
            // it. Lines that cannot be split have an empty name and are dropped too.
            const TICalPropertyLine p = SplitPropertyLine(line);
            if (p.Name == QLatin1String("PRODID"))
                ProdID = p.Value;
            else if (p.Name != QLatin1String("VERSION") && !p.Name.isEmpty())
                ExtraLines.append(line);
        }
    }
}

void TICalCalendar::SaveTo(QStringList &ALines) const
{
    ALines.append(QStringLiteral("BEGIN:VCALENDAR"));
    ALines.append(QStringLiteral("VERSION:2.0"));
    if (!ProdID.isEmpty())
        ALines.append(QStringLiteral("PRODID:") + ProdID);
    // The kept components come before the events, so time-zone definitions precede the events that
    // refer to them.
    ALines.append(ExtraLines);
    for (const auto &event : FEvents)
        event->SaveTo(ALines);
    ALines.append(QStringLiteral("END:VCALENDAR"));
}

// The one place where lines are folded. Each line, the last included, ends with CR LF.
QString TICalCalendar::GetRawData() const
{
    QStringList lines;
    SaveTo(lines);
    QString result;
    for (const QString &line : lines)
        result += FoldLine(line) + Crlf;
    return result;
}

QByteArray TICalCalendar::GetRawDataUtf8() const
{
    return GetRawData().toUtf8();
}

void TICalCalendar::SaveToUtf8(QIODevice &AStream) const
{
    // No byte-order mark: servers take it for part of the first line.
    AStream.write(GetRawDataUtf8());
}

// Finds the event that defines the series: it has an RRULE and no RECURRENCE-ID. Without one the
// answer is null, and AddFrom then writes a standalone event.
TICalEvent *TICalCalendar::FindPatternEvent() const
{
    for (const auto &event : FEvents)
        if (event->RecurrenceID.IsEmpty() && !event->RRule.IsEmpty())
            return event.get();
    return nullptr;
}

// AID has the form made by GetOccurrenceEventID. Events without a RECURRENCE-ID are passed over,
// so the series itself is never returned.
TICalEvent *TICalCalendar::FindOccurrenceEvent(const QString &AID) const
{
    for (const auto &event : FEvents)
        if (!event->RecurrenceID.IsEmpty() && event->GetOccurrenceEventID() == AID)
            return event.get();
    return nullptr;
}

// Tells whether anything was removed. Pointers to removed events become invalid, but the pattern
// event has no RECURRENCE-ID and stays, so AddFrom may go on using its master pointer.
bool TICalCalendar::RemoveOccurrenceEvents(const QString &AID)
{
    const auto before = FEvents.size();
    std::erase_if(FEvents, [&](const std::unique_ptr<TICalEvent> &e) {
        return !e->RecurrenceID.IsEmpty() && e->GetOccurrenceEventID() == AID;
    });
    return FEvents.size() != before;
}

// Finds the start an occurrence had before it was moved or deleted, by replaying the series up to
// its RecurrenceIndex.
TICalDateTime GetOccurrenceRecurrenceID(const TSchedulerEvent &AEvent)
{
    TICalDateTime result = TICalDateTime::Create(QString(), 0, TICalDateType::cdtDateTime);
    if (AEvent.EventType == TSchedulerEventType::etException || AEvent.EventType == TSchedulerEventType::etCustom) {
        if (const TSchedulerEvent *pattern = AEvent.Pattern()) {
            // The search normally ends a day after the series finishes. If the event starts later
            // than that, the bound moves to 100 * 30 = 3000 days after the event's start.
            TDateTime end = pattern->RecurrenceInfo.Finish + 1;
            if (AEvent.Start > end)
                end = AEvent.Start + 100.0 * OccurrenceSearchDays;
            TOccurrenceCalculator calc(*pattern, end);
            while (calc.GetNextOccurrence()) {
                if (calc.Current().Index != AEvent.RecurrenceIndex)
                    continue;
                // The floor removes any time of day first; Create rounds, and an afternoon value
                // would otherwise land on the next day.
                result = pattern->AllDay ? TICalDateTime::Create(
                             QStringLiteral("Etc/UTC"), std::floor(calc.Current().Start), TICalDateType::cdtDate)
                                         : TICalDateTime::Create(CalendarZoneId(pattern->StartTimeZone),
                                             calc.Current().Start, TICalDateType::cdtDateTime);
                break;
            }
        }
    }
    // Still 0 means that the event is no occurrence, its pattern is not available or the index was
    // not reached. Its own start then serves instead.
    if (result.Value == 0) {
        result = AEvent.AllDay
            ? TICalDateTime::Create(QStringLiteral("Etc/UTC"), std::floor(AEvent.UtcStart()), TICalDateType::cdtDate)
            : TICalDateTime::Create(CalendarZoneId(AEvent.StartTimeZone), AEvent.Start, TICalDateType::cdtDateTime);
    }
    return result;
}

// Changes and deletions of single occurrences are made inside the text of the series when its
// pattern event is found; otherwise the event is written on its own. AEvent and the stored pattern
// can both be modified.
void TICalCalendar::AddFrom(TSchedulerEvent &AEvent, TICalRestApiMethod AMethod)
{
    const bool deleted = AEvent.EventType == TSchedulerEventType::etException;
    const bool changed = AEvent.EventType == TSchedulerEventType::etCustom;
    TICalEvent *master = nullptr;
    TSchedulerEvent *pattern = nullptr;
    // The text of the whole series is loaded, since the change is written into it. If the parent,
    // its text or the pattern event is missing, master stays null.
    if (!AEvent.ParentID.isEmpty() && (deleted || changed)) {
        pattern = AEvent.Storage() ? AEvent.Storage()->FindEventByID(AEvent.ParentID) : nullptr;
        if (pattern && !pattern->RawData.isEmpty()) {
            LoadFrom(pattern->RawData);
            master = FindPatternEvent();
        }
    }
    // Called only where master is set, which implies a pattern. Both objects get the same full
    // text, so the next change to the series starts from this one.
    const auto storeRawData = [&] {
        const QString raw = GetRawData();
        pattern->RawData = raw;
        AEvent.RawData = raw;
    };
    if (master && deleted) {
        // The date is written out and parsed again so that it has the same form as the EXDATE
        // entries read from text, which IsSame compares literally.
        const TICalEventPropertyValue entry
            = TICalEventPropertyValue::FromLine(GetOccurrenceRecurrenceID(AEvent).ToICalValue());
        // Deleting a deletion brings the occurrence back, so its EXDATE is removed; the other
        // methods add one.
        if (AMethod == TICalRestApiMethod::apiDelete) {
            for (qsizetype i = 0; i < master->ExDates.size();) {
                if (master->ExDates.at(i).IsSame(entry)) {
                    // The last entry fills the gap, so i stays put and the moved entry is checked
                    // next. The order of the entries is not kept.
                    master->ExDates[i] = master->ExDates.last();
                    master->ExDates.removeLast();
                } else {
                    ++i;
                }
            }
        } else {
            master->ExDates.append(entry);
        }
        // A changed version of the same occurrence must go as well, or it would still appear
        // beside the exclusion.
        RemoveOccurrenceEvents(AEvent.EventID);
        master->RefreshTimestamps(*pattern);
        storeRawData();
        return;
    }
    if (master && changed) {
        master->RefreshTimestamps(*pattern);
        const auto insert = [&] {
            auto event = std::make_unique<TICalEvent>(this);
            // RECURRENCE-ID and UID come first because the id taken below is made from them. The
            // UID is that of the series, which ties the occurrence to it.
            event->RecurrenceID = GetOccurrenceRecurrenceID(AEvent);
            event->UID = pattern->EventID;
            event->EventStatus = TEventStatus::esConfirmed;
            event->CopyDatesFrom(AEvent, false);
            // The id is handed back to the scheduler event, so a later update or delete finds this
            // occurrence by it.
            const QString id = event->GetOccurrenceEventID();
            if (AEvent.EventID != id)
                AEvent.EventID = id;
            event->CopyTextsFrom(AEvent);
            FEvents.push_back(std::move(event));
            storeRawData();
        };
        if (AMethod == TICalRestApiMethod::apiInsert) {
            insert();
        } else if (AMethod == TICalRestApiMethod::apiUpdate) {
            if (TICalEvent *existing = FindOccurrenceEvent(AEvent.EventID)) {
                // The moved dates leave RECURRENCE-ID untouched, so the occurrence still replaces
                // the same slot of the series.
                existing->CopyDatesFrom(AEvent, false);
                const QString id = existing->GetOccurrenceEventID();
                if (AEvent.EventID != id)
                    AEvent.EventID = id;
                existing->CopyTextsFrom(AEvent);
                storeRawData();
            } else {
                insert();
            }
        } else if (RemoveOccurrenceEvents(AEvent.EventID)) {
            // With its changed version removed, the occurrence follows the series again. If
            // nothing matched, the stored text stays as it was.
            storeRawData();
        }
        return;
    }
    // An update keeps what the resource holds beyond the model (attendees, alarms, other components,
    // changed occurrences of a series): the event is changed in place in the text last read.
    TICalEvent *target = nullptr;
    // Applies only while no events are loaded, so events added earlier are not mixed with the
    // stored text.
    if (AMethod == TICalRestApiMethod::apiUpdate && FEvents.empty() && !deleted && !changed
        && !AEvent.RawData.isEmpty()) {
        try {
            LoadFrom(AEvent.RawData);
        } catch (const Exception &) {
            // Unreadable stored text does not stop the update; the event is then built anew below.
            Clear();
        }
        // Changed occurrences share the UID of their series, so the missing RECURRENCE-ID is what
        // singles out the main event.
        for (const auto &candidate : FEvents)
            if (candidate->UID == AEvent.EventID && candidate->RecurrenceID.IsEmpty()) {
                target = candidate.get();
                break;
            }
        // The loaded text belongs to something else, so its events and extra lines are dropped and
        // not saved along with the new event.
        if (!target) {
            Clear();
            ExtraLines.clear();
        }
    }
    // Holds a new event until it is filled in. If a step below throws, the calendar has not gained
    // a half-built event.
    std::unique_ptr<TICalEvent> created;
    if (!target) {
        created = std::make_unique<TICalEvent>(this);
        target = created.get();
    }
    TICalEvent *event = target;
    event->UID = AEvent.EventID;
    // A deleted occurrence whose series text could not be used is sent as a cancelled event of its
    // own.
    if (deleted) {
        event->EventStatus = TEventStatus::esCancelled;
        event->CopyDatesFrom(AEvent, true);
    } else if (AEvent.IsRecurring()) {
        // The rule is set along with dates in the event's own zone, so repetitions keep their
        // local time.
        event->SetRecurrencyInfo(TICalRecurrence::FromSchedulerEventAsString(AEvent, true));
        event->EventStatus = TEventStatus::esConfirmed;
        event->CopyDatesFrom(AEvent, false);
    } else {
        event->EventStatus = TEventStatus::esConfirmed;
        event->CopyDatesFrom(AEvent, true);
    }
    event->CopyTextsFrom(AEvent);
    // An event changed in place is in the list already; appending is for a newly created one.
    if (created)
        FEvents.push_back(std::move(created));
}

} // namespace bcv
