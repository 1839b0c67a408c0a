/*
 * Parses text from left to right: the readers take a position, consume a number, date or token and
 * return the position where the next call goes on. The digit readers all end in one loop,
 * ReadDigits, and the date readers chain them; the trimmed-token readers share TrimmedToken, and
 * the two iterators call a token reader until the position passes the end or the handler sets its
 * stop flag. TDelimiterTest lets these loops treat a single character and a set alike. The case
 * converters stand apart: WalkWords finds the words, ShapeOf judges their case and a small step
 * changes the first letter.
 */
#include "foundation/text/StdStringCutter.h"

#include "foundation/text/Convert.h"
#include "foundation/text/Format.h"
#include "foundation/text/TextRoutines.h"

#include <limits>

namespace bcv {

namespace {

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

[[noreturn]] void Fail(const QString &message)
{
    throw Exception(message);
}

// Delimiter tests treat code 0 as "the end of the text", never as a U+0000 character of the text.
struct TDelimiterTest {
    // When this is set, any member of the set is a delimiter and Single is ignored; when it is
    // null, Single alone decides. The set is borrowed and must outlive the test.
    const TCharSet *Set = nullptr;
    QChar Single;

    bool Matches(QChar c) const
    {
        // A set of "," and code 0 splits at a comma but not at a U+0000 in the text: the digit
        // readers reject that character and the token readers keep it in the token.
        if (c.unicode() == 0)
            return false;
        return Set ? Set->Contains(c) : c == Single;
    }
    bool EndAllowed() const { return Set ? Set->Contains(char16_t(0)) : Single.unicode() == 0; }
    QString MissingMessage(const QString &text, bool plural) const
    {
        if (Set)
            return (plural ? QStringLiteral("Failed to read delimiters: ")
                           : QStringLiteral("Failed to read delimiter: "))
                + Quoted(CharSetToText(*Set)) + QStringLiteral(" in string: ") + Quoted(text);
        return QStringLiteral("Failed to read delimiter: ") + Quoted(QString(Single)) + QStringLiteral(" in string: ")
            + Quoted(text);
    }
};

// The one digit loop behind every digit reader (1-based positions).
qsizetype ReadDigits(
    qsizetype start, const QString &text, const TDelimiterTest &delimiter, qint64 &value, QChar &found, int &digitCount)
{
    const qsizetype n = text.size();
    // Positions are 1-based outside and 0-based inside. A start below 1 is read as 1; one beyond
    // the end finds no digit and fails below.
    qsizetype i = std::max<qsizetype>(start, 1) - 1;
    value = 0;
    digitCount = 0;
    found = QChar(0);
    auto invalid = [&](QChar c) {
        Fail(QStringLiteral("Invalid character encountered: ") + Quoted(QString(c)) + QStringLiteral(" in string: ")
            + Quoted(text));
    };
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            // The test comes before the multiplication, so the arithmetic itself cannot overflow.
            // With 922337203685477580 read so far, a next digit 7 gives exactly the largest 64-bit
            // value and passes, while 8 is refused.
            const int digit = c.unicode() - '0';
            // Beyond 64 bits the number cannot be meant: report the digit rather than wrap.
            if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
                invalid(c);
            value = value * 10 + digit;
            ++digitCount;
            continue;
        }
        // Signs and blanks are not tolerated either: "-5" read up to "," is refused at its first
        // character.
        if (!delimiter.Matches(c))
            invalid(c);
        break;
    }
    // A delimiter in first place ends the loop without a digit, so an empty number fails here
    // instead of passing as 0.
    if (digitCount == 0)
        Fail(QStringLiteral("Integer part is empty in string: ") + Quoted(text));
    if (i < n) {
        found = text.at(i);
        // The delimiter has index i and position i + 1, so the next reader starts at i + 2: "12,5"
        // read up to "," stops at i = 2 and returns 4, the position of the 5.
        return i + 2;
    }
    // The digits ran to the end of the text, which counts as a delimiter only with code 0. The
    // caller then sees `found` still at 0.
    if (!delimiter.EndAllowed())
        Fail(delimiter.MissingMessage(text, true));
    return n + 1;
}

} // namespace

// ---- Digit readers ------------------------------------------------------------------------------

qsizetype ReadDigitsUntil(qsizetype start, const QString &text, QChar delimiter, qint64 &value)
{
    QChar found;
    int count = 0;
    return ReadDigits(start, text, {nullptr, delimiter}, value, found, count);
}

qsizetype ReadDigitsUntilCounted(qsizetype start, const QString &text, QChar delimiter, qint64 &value, int &digitCount)
{
    QChar found;
    return ReadDigits(start, text, {nullptr, delimiter}, value, found, digitCount);
}

qsizetype ReadDigitsUntilEx(qsizetype start, const QString &text, QChar delimiter, qint64 &value, QChar &found)
{
    int count = 0;
    return ReadDigits(start, text, {nullptr, delimiter}, value, found, count);
}

qsizetype ReadDigitsUntilAny(
    qsizetype start, const QString &text, const TCharSet &delimiters, qint64 &value, QChar &found)
{
    int count = 0;
    return ReadDigits(start, text, {&delimiters, QChar()}, value, found, count);
}

qsizetype ReadDigitsUntilAnyCounted(
    qsizetype start, const QString &text, const TCharSet &delimiters, qint64 &value, QChar &found, int &digitCount)
{
    return ReadDigits(start, text, {&delimiters, QChar()}, value, found, digitCount);
}

// ---- Date readers -------------------------------------------------------------------------------

namespace {

// Limits hours, minutes and seconds together: +14:00 is 50400 seconds and passes, +14:01 is 50460
// and fails. The reader tests each part against its own limit before it forms the sum, so huge
// parts cannot overflow it.
constexpr qint64 MaxZoneOffsetSeconds = 14 * 3600;

// A plain cast could wrap a huge number into a valid part: 4294967297 would become 1 and pass as
// January. Values up to 100000 go through unchanged and are left to the encoding routines to
// judge.
int ToDatePart(qint64 value)
{
    // Out-of-range parts make an impossible date, reported as such by EncodeDate.
    return value > 100000 ? -1 : static_cast<int>(value);
}

} // namespace

// Each read starts where the one before stopped: in "2020-06-01" with terminal 0, p becomes 6, 9
// and then 11, the length plus 1. The date is assigned last, so a failure leaves the caller's
// variable as it was.
qsizetype ReadYmdDate(qsizetype start, const QString &text, QChar terminal, TDateTime &date)
{
    qint64 year = 0, month = 0, day = 0;
    qsizetype p = ReadDigitsUntil(start, text, u'-', year);
    p = ReadDigitsUntil(p, text, u'-', month);
    p = ReadDigitsUntil(p, text, terminal, day);
    date = EncodeDate(ToDatePart(year), ToDatePart(month), ToDatePart(day));
    return p;
}

qsizetype ReadYmdDateFromStart(const QString &text, QChar terminal, TDateTime &date)
{
    return ReadYmdDate(1, text, terminal, date);
}

// Terminal 0 makes the day run to the end of the text, so a trailing blank or a time part is
// refused.
TDateTime YmdTextToDate(const QString &text)
{
    TDateTime date = 0;
    if (ReadYmdDate(1, text, QChar(0), date) != text.size() + 1)
        Fail(QStringLiteral("Invalid YYYY-MM-DD date format: ") + Quoted(text));
    return date;
}

// Works through the text once, with `found`, the character that ended the last number, choosing
// what is read next: "T" opens the time, ":" the seconds, "." the fraction, and a sign or "Z" the
// zone. The value is assigned only after everything has been read and checked, whereas `zoneGiven`
// is reset at the start and may already be set when a later check throws.
qsizetype ReadIso8601DateTime(qsizetype start, const QString &text, QChar terminal, bool &zoneGiven, TDateTime &value)
{
    zoneGiven = false;
    // Takes the set by value, so each read gets its own stop characters plus the terminal. With
    // terminal 0 the same step adds code 0, which lets the text end at that point.
    auto withTerminal = [terminal](TCharSet set) {
        set.Include(terminal.unicode());
        return set;
    };
    auto digitError = [&text](const char *part) {
        Fail(QString::fromLatin1(part) + QStringLiteral(" must be 2-digit in ISO 8601 date/time string: ")
            + Quoted(text));
    };
    qint64 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    int yearDigits = 0, monthDigits = 0, dayDigits = 0;
    QChar found;
    qsizetype p = ReadDigitsUntilCounted(start, text, u'-', year, yearDigits);
    p = ReadDigitsUntilCounted(p, text, u'-', month, monthDigits);
    p = ReadDigitsUntilAnyCounted(p, text, withTerminal({u'T'}), day, found, dayDigits);
    // The readers accept any number of digits, so the lengths are checked here, after all three
    // parts. "2020-6-01" therefore reads without complaint and fails at the month, while a wrong
    // separator is reported before a wrong length.
    if (yearDigits != 4)
        Fail(QStringLiteral("Year must be 4-digit in ISO 8601 date/time string: ") + Quoted(text));
    if (monthDigits != 2)
        digitError("Month");
    if (dayDigits != 2)
        digitError("Day");
    if (found == QLatin1Char('T')) {
        int hourDigits = 0, minuteDigits = 0, secondDigits = 0;
        // Only ":" ends the hour, so a time needs at least its minutes: a text that stops after
        // "T12" fails here.
        p = ReadDigitsUntilCounted(p, text, u':', hour, hourDigits);
        p = ReadDigitsUntilAnyCounted(
            p, text, withTerminal({u'+', u'-', u'.', u':', u'Z'}), minute, found, minuteDigits);
        if (hourDigits != 2)
            digitError("Hour");
        if (minuteDigits != 2)
            digitError("Minute");
        // Seconds are optional. The set for them has no ":" of its own, so the time cannot go on
        // to a fourth part.
        if (found == QLatin1Char(':')) {
            p = ReadDigitsUntilAnyCounted(p, text, withTerminal({u'+', u'-', u'.', u'Z'}), second, found, secondDigits);
            if (secondDigits != 2)
                digitError("Second");
        }
    }
    // Stays 0 unless a numeric offset is read, so a value with "Z" or without a zone is not
    // shifted.
    int factor = 0;
    qint64 offsetHours = 0, offsetMinutes = 0, offsetSeconds = 0;
    auto invalidAt = [&text](QChar c, qsizetype position) {
        Fail(Format(QStringLiteral("Invalid character \"%s\" encountered at position %d in ISO 8601 date/time "
                                   "string: \"%s\""),
            {QString(c), position, text}));
    };
    // With terminal 0 the end of the text leaves `found` at 0 and ends the loop; with any other
    // terminal the digit reader has already failed there. A fraction loops back so that a zone may
    // follow it, and a zone ends the loop.
    while (found != terminal) {
        if (found == QLatin1Char('.')) {
            int digits = 0;
            p = ReadDigitsUntilAnyCounted(p, text, withTerminal({u'+', u'-', u'Z'}), msec, found, digits);
            // The digit count gives the fraction its scale: ".5" is 5 with one digit and becomes
            // 500, ".05" is 5 with two digits and becomes 50. Digits after the third are cut, not
            // rounded: ".123456" is divided by 10 three times and gives 123.
            if (msec > 0) {
                if (digits == 1)
                    msec *= 100;
                else if (digits == 2)
                    msec *= 10;
                for (int d = 3; d < digits; ++d)
                    msec /= 10;
            }
            continue;
        }
        if (found == QLatin1Char('+') || found == QLatin1Char('-')) {
            zoneGiven = true;
            // A zone marked "+" is ahead of UTC, so its offset is subtracted: 12:30+02:00 becomes
            // 10:30.
            factor = found == QLatin1Char('+') ? -1 : 1;
            // Minutes and seconds of the offset are read only when ":" ended the part before, so
            // "+02" is enough. Without the colon, "+0200" is read as 200 hours and refused by the
            // range check.
            p = ReadDigitsUntilAny(p, text, withTerminal({u':'}), offsetHours, found);
            if (found != terminal) {
                p = ReadDigitsUntilAny(p, text, withTerminal({u':'}), offsetMinutes, found);
                if (found != terminal) {
                    p = ReadDigitsUntilEx(p, text, terminal, offsetSeconds, found);
                    if (found != terminal)
                        Fail(Format(QStringLiteral("Invalid terminal delimiter encountered in ISO 8601 date/time "
                                                   "string: \"%s\""),
                            {text}));
                }
            }
            // Real zones lie within 14 hours of UTC; larger offsets would move the date out of range.
            if (offsetHours > 14 || offsetMinutes > 59 || offsetSeconds > 59
                || offsetHours * 3600 + offsetMinutes * 60 + offsetSeconds > MaxZoneOffsetSeconds)
                Fail(Format(QStringLiteral("Zone offset out of range in ISO 8601 date/time string: \"%s\""), {text}));
            break;
        }
        if (found == QLatin1Char('Z')) {
            if (p <= text.size())
                invalidAt(text.at(p - 1), p);
            zoneGiven = true;
            break;
        }
        invalidAt(found, p - 1);
    }
    // Returns before the parts are encoded, so "0000-00-00" gives 0 rather than failing as an
    // impossible date.
    if (year == 0) {
        value = 0;
        return p;
    }
    const TDateTime date = EncodeDate(ToDatePart(year), ToDatePart(month), ToDatePart(day));
    const TDateTime time = EncodeTime(ToDatePart(hour), ToDatePart(minute), ToDatePart(second), ToDatePart(msec));
    // A TDateTime counts in days, so hours, minutes and seconds become fractions of a day. The
    // shift may cross midnight: 01:00+02:00 subtracts 2/24 and lands at 23:00 of the day before.
    value = date + time
        + factor
            * (static_cast<double>(offsetHours) / 24 + static_cast<double>(offsetMinutes) / 1440
                + static_cast<double>(offsetSeconds) / 86400);
    return p;
}

// ---- Token readers ------------------------------------------------------------------------------

namespace {

qsizetype SkipWhiteSpace(const QString &text, qsizetype i)
{
    while (i < text.size() && IsWhiteSpaceChar(text.at(i)))
        ++i;
    return i;
}

QString TrimWhiteSpaceRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && IsWhiteSpaceChar(text.at(end - 1)))
        --end;
    return text.left(end);
}

// The trimmed-token loop (0-based index in and out); `found` is 0 at the end of the text.
qsizetype TrimmedToken(const QString &text, qsizetype i, const TDelimiterTest &delimiter, QChar &found, QString &token)
{
    // White space goes before the search for the delimiter, so a white-space delimiter cannot end
    // the token at once: "  a b" split at a space gives "a", not an empty token.
    i = SkipWhiteSpace(text, i);
    const qsizetype begin = i;
    while (i < text.size() && !delimiter.Matches(text.at(i)))
        ++i;
    token = TrimWhiteSpaceRight(text.mid(begin, i - begin));
    if (i >= text.size()) {
        if (!delimiter.EndAllowed())
            Fail(delimiter.MissingMessage(text, false));
        found = QChar(0);
        return text.size();
    }
    found = text.at(i);
    // Leaves the next call on the first character of the next token: "a , b" split at "," gives
    // "a" and index 4, the b.
    return SkipWhiteSpace(text, i + 1);
}

} // namespace

qsizetype ReadTrimmedToken(qsizetype start, const QString &text, QChar delimiter, QString &token)
{
    QChar found;
    return TrimmedToken(text, std::max<qsizetype>(start, 1) - 1, {nullptr, delimiter}, found, token) + 1;
}

qsizetype ReadTrimmedTokenEx(
    qsizetype start, const QString &text, const TCharSet &delimiters, QChar &found, QString &token)
{
    const TDelimiterTest test {&delimiters, QChar()};
    qsizetype i = TrimmedToken(text, std::max<qsizetype>(start, 1) - 1, test, found, token);
    // TrimmedToken has already skipped the white space, so the character at i is the first one
    // after it. If it is a member of the set, it is the real delimiter; if it is ordinary text,
    // the white space itself stays reported.
    if (found.unicode() != 0 && IsWhiteSpaceChar(found)) {
        if (i < text.size() && test.Matches(text.at(i))) {
            found = text.at(i);
            i = SkipWhiteSpace(text, i + 1);
        } else if (i >= text.size() && delimiters.Contains(char16_t(0))) {
            // Trailing white space counts as the end of the text: "a " reports 0, not the space.
            found = QChar(0);
        }
    }
    return i + 1;
}

qsizetype ReadUntilDelimiters(qsizetype start, const QString &text, const TCharSet &delimiters, QString &token)
{
    const TDelimiterTest test {&delimiters, QChar()};
    const qsizetype begin = std::max<qsizetype>(start, 1) - 1;
    qsizetype i = begin;
    while (i < text.size() && !test.Matches(text.at(i)))
        ++i;
    token = text.mid(begin, i - begin);
    // Consumes this one delimiter and no white space after it, so the second call on "a,,b" gives
    // an empty token.
    if (i < text.size())
        return i + 2;
    if (!test.EndAllowed())
        Fail(test.MissingMessage(text, false));
    return text.size() + 1;
}

qsizetype ReadQuotedToken(
    qsizetype start, const QString &text, QChar quote, QChar delimiter, QString &token, QChar &after)
{
    const qsizetype n = text.size();
    qsizetype i = std::max<qsizetype>(start, 1) - 1;
    while (i < n && text.at(i) == delimiter)
        ++i;
    if (i >= n)
        Fail(QStringLiteral("Failed to read quoted string: unexpected EOL in string ") + text);
    if (text.at(i) != quote)
        Fail(QStringLiteral("Failed to read quoted string: delimiter ") + Quoted(QString(delimiter))
            + QStringLiteral(" or quote ") + Quoted(QString(quote)) + QStringLiteral(" characters expected in string ")
            + text);
    // The next quote character closes the token; doubled quotes have no special meaning. An empty
    // pair of quotes gives an empty token.
    const qsizetype close = text.indexOf(quote, i + 1);
    if (close < 0)
        Fail(QStringLiteral("Failed to read quoted string: quotes are not matched up in string ") + text);
    token = text.mid(i + 1, close - i - 1);
    // From here i is the index of `after`, and the result is the position of that character, not
    // the one behind it: for "ab" in quotes followed by ",c" it is 5, the comma. The next call
    // skips that comma as a leading delimiter.
    i = close + 1;
    after = i < n ? text.at(i) : QChar(0);
    // With a white-space delimiter the whole run is skipped, and `after` becomes 0 if nothing
    // follows, so trailing blanks do not look like the start of another token.
    if (after == delimiter && IsWhiteSpaceChar(delimiter)) {
        while (i < n && text.at(i) == delimiter)
            ++i;
        if (i >= n)
            after = QChar(0);
    }
    return i + 1;
}

qsizetype SkipCharsInSet(qsizetype start, const QString &text, const TCharSet &set)
{
    qsizetype i = std::max<qsizetype>(start, 1) - 1;
    while (i < text.size() && set.Contains(text.at(i)))
        ++i;
    return i + 1;
}

void IterateDelimitedTokens(const QString &text, QChar delimiter, const TDelimitedTokenHandler &handler)
{
    // Code 0 lets the last token end with the text, so this iteration does not fail for want of a
    // delimiter.
    TCharSet set {char16_t(0)};
    set.Include(delimiter.unicode());
    qsizetype p = 1;
    bool stop = false;
    while (p <= text.size() && !stop) {
        QString token;
        p = ReadUntilDelimiters(p, text, set, token);
        if (!token.isEmpty())
            handler(token, stop);
    }
}

// A token is flagged as last when reading it used up the text: for "a,b," with code 0 in the set,
// b leaves the position at 5, past the length 4. Without code 0 an unterminated last token throws,
// after the handler has already received the earlier ones.
void IterateDelimitedTokensEx(const QString &text, const TCharSet &delimiters, const TDelimitedTokenHandlerEx &handler)
{
    qsizetype p = 1;
    bool stop = false;
    while (p <= text.size() && !stop) {
        QString token;
        QChar found;
        p = ReadTrimmedTokenEx(p, text, delimiters, found, token);
        if (!token.isEmpty())
            handler(token, p > text.size(), stop);
    }
}

// ---- Others -------------------------------------------------------------------------------------

int ClassifyText(const QString &text)
{
    // Must come first: with no characters all three flags below would stay true and the text would
    // count as white space.
    if (text.isEmpty())
        return 0;
    bool space = true, digits = true, letters = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        space = space && IsWhiteSpaceChar(c);
        digits = digits && u >= '0' && u <= '9';
        letters = letters && ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'));
    }
    return space ? 1 : digits ? 2 : letters ? 3 : 4;
}

QString CharSetToText(const TCharSet &set)
{
    return set.ToText();
}

// ---- Case converters ----------------------------------------------------------------------------

namespace {

// Letters are those of Unicode, digits only 0 to 9. Other characters separate words, so
// "read-only" is two words.
bool IsWordChar(QChar c)
{
    return c.isLetter() || (c.unicode() >= '0' && c.unicode() <= '9') || c == u'_';
}

struct TWordShape {
    bool AllUpper = false;
    bool AllLower = false;
    bool Capitalised = false;
};

// The word must not be empty. A digit or "_" anywhere leaves all flags false, so "file2" keeps its
// case. A single capital such as "A" is both AllUpper and Capitalised.
TWordShape ShapeOf(QStringView word)
{
    TWordShape s;
    const QChar first = word.front();
    bool laterLower = false, laterUpper = false, laterDigitOrUnderscore = false;
    for (qsizetype i = 1; i < word.size(); ++i) {
        const QChar c = word.at(i);
        laterLower = laterLower || c.isLower();
        laterUpper = laterUpper || c.isUpper();
        laterDigitOrUnderscore = laterDigitOrUnderscore || !c.isLetter();
    }
    s.AllUpper = first.isUpper() && !laterLower && !laterDigitOrUnderscore;
    s.AllLower = first.isLower() && !laterUpper && !laterDigitOrUnderscore;
    s.Capitalised = first.isUpper() && !laterUpper && !laterDigitOrUnderscore;
    return s;
}

// Walks the words of the text; the step may change the first letter of the word (index given).
// Stops early when a step changes the length of the result.
template<typename Step> QString WalkWords(const QString &text, Step step)
{
    QString result = text;
    qsizetype i = 0;
    int wordIndex = 0;
    while (i < result.size()) {
        if (!IsWordChar(result.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < result.size() && IsWordChar(result.at(end)))
            ++end;
        const qsizetype before = result.size();
        // The shape is computed, and returned by value, before the step runs; a view kept across
        // the step could point to freed text once the write detaches the string.
        step(result, i, wordIndex++, ShapeOf(QStringView(result).mid(i, end - i)));
        if (result.size() != before)
            break;
        i = end;
    }
    return result;
}

} // namespace

// Only all-lower words qualify: "open USA file2" gives "Open USA file2".
QString TStdStringCutter::ToCaptionCase(const QString &text, bool ACapitalizeFirstWordOnly)
{
    return WalkWords(text, [=](QString &r, qsizetype at, int word, const TWordShape &shape) {
        if (ACapitalizeFirstWordOnly && word > 0)
            return;
        if (shape.AllLower)
            r[at] = r.at(at).toUpper();
    });
}

// The first word has its own rule and returns early, so that its capital is not lowered again by
// the rule for the other words.
QString TStdStringCutter::ToSentenceCase(const QString &text, bool ACapitalizeFirstWord)
{
    return WalkWords(text, [=](QString &r, qsizetype at, int word, const TWordShape &shape) {
        if (word == 0 && ACapitalizeFirstWord) {
            if (shape.AllLower)
                r[at] = r.at(at).toUpper();
            return;
        }
        if (shape.Capitalised)
            r[at] = r.at(at).toLower();
    });
}

} // namespace bcv
