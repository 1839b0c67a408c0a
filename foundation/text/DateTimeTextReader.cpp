/*
 * Reads a date, a time, or a date followed by a time by cutting the text into fields and feeding
 * them to a state machine. For each field Read stores the text and its delimiter, CheckField
 * classifies it, and Step picks a handler by state and delimiter; the handler stores a number and
 * moves the state on. Reading ends through exceptions: TFinished leads to Finish, which encodes
 * the collected parts, and TReadFailure carries a message out to TryTextToDateTime. The first
 * field and its delimiter decide the order of the date parts, so later fields depend on what
 * StepStart chose.
 */
#include "foundation/text/DateTimeTextReader.h"

#include "foundation/text/Convert.h"
#include "foundation/text/Format.h"
#include "foundation/text/StdStringCutter.h"
#include "foundation/text/TextRoutines.h"

namespace bcv {

namespace {

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}
QString Quoted(QChar c)
{
    return Quoted(c.unicode() == 0 ? QString() : QString(c));
}

// The date states name the parts already read, such as YearMonth, while Minute and Second name the
// field expected next. AfterTime expects milliseconds or AM/PM, and FTimeSep tells which. The
// three Date states mean the date is complete and only an hour may follow.
enum class TState {
    Start,
    YearFirst,
    MonthFirst,
    WeekDay,
    DayFirst,
    Minute,
    YearMonth,
    MonthDay,
    DayMonth,
    Second,
    DateYMD,
    DateMDY,
    DateDMY,
    AfterTime,
};

enum class TFieldClass { Empty, Blank, Number, Word, Other };

// A failure: a short message stands as it is, a detail is wrapped with the whole text.
struct TReadFailure {
    QString Message;
    bool Detail;
};

// Short and Detail do not return, so the handlers can call them in a switch case or before using a
// value without a return of their own.
[[noreturn]] void Short(const QString &message)
{
    throw TReadFailure {message, false};
}
[[noreturn]] void Detail(const QString &message)
{
    throw TReadFailure {message, true};
}

// Thrown when the text is read completely.
struct TFinished {
};

bool SameTextAscii(const QString &a, const char *b)
{
    return a.size() == qsizetype(qstrlen(b)) && AsciiUpperCase(a) == AsciiUpperCase(QString::fromLatin1(b));
}

// Returns the one-based position in the table, or 0 for no match. Only the two listed spellings
// count, so "Sep" and "September" give 9 but "Sept" gives 0. The second spelling may be null, as
// for May.
int NameToNumber(const QString &name, const char *const names[][2], int count)
{
    if (name.size() < 3)
        return 0;
    for (int i = 0; i < count; ++i)
        if (SameTextAscii(name, names[i][0]) || (names[i][1] && SameTextAscii(name, names[i][1])))
            return i + 1;
    return 0;
}

int MonthNameToNumber(const QString &name)
{
    static const char *const names[][2] = {
        {"JAN", "JANUARY"},
        {"FEB", "FEBRUARY"},
        {"MAR", "MARCH"},
        {"APR", "APRIL"},
        {"MAY", nullptr},
        {"JUN", "JUNE"},
        {"JUL", "JULY"},
        {"AUG", "AUGUST"},
        {"SEP", "SEPTEMBER"},
        {"OCT", "OCTOBER"},
        {"NOV", "NOVEMBER"},
        {"DEC", "DECEMBER"},
    };
    return NameToNumber(name, names, 12);
}

int WeekDayNameToNumber(const QString &name)
{
    static const char *const names[][2] = {
        {"MON", "MONDAY"},
        {"TUE", "TUESDAY"},
        {"WED", "WEDNESDAY"},
        {"THU", "THURSDAY"},
        {"FRI", "FRIDAY"},
        {"SAT", "SATURDAY"},
        {"SUN", "SUNDAY"},
    };
    return NameToNumber(name, names, 7);
}

// The value of 1 to 9 digits; -1 for anything else.
int DigitsToInt(const QString &field)
{
    // Nine digits at most keep the result inside an int: 999999999 fits, and a longer field is
    // refused before the arithmetic could overflow.
    if (field.isEmpty() || field.size() >= 10)
        return -1;
    int v = 0;
    for (const QChar c : field) {
        // Compares with the ASCII digits, so digits of other scripts are refused, and so is a
        // sign.
        if (c.unicode() < '0' || c.unicode() > '9')
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

class TDateTimeTextReader
{
public:
    explicit TDateTimeTextReader(const QString &text) : FText(text) { }

    // Traced for "05/12/2014 3:45 PM": "05" before "/" is the month, "12" the day and "2014" the
    // year. "3" before ":" is the hour, "45" the minute, and "PM" turns hour 3 into 15. Finish
    // then adds 15:45, or 0.65625, to the day.
    TDateTime Read()
    {
        // The 0 in the set makes the end of the text count as a delimiter, which is what AtEnd
        // tests.
        static const TCharSet delimiters {0, u' ', u',', u'-', u'.', u'/', u':'};
        qsizetype p = 1;
        try {
            // The loop has no exit of its own. It stops when a handler throws TFinished or a
            // failure, so a new state must lead to one of these once the text is used up.
            for (;;) {
                QChar d;
                p = ReadTrimmedTokenEx(p, FText, delimiters, d, FField);
                FDelimiter = d;
                // p is a one-based position, so a value beyond the size means that nothing follows
                // this field.
                FLast = p > FText.size();
                Step();
                FFirstField = false;
            }
        } catch (const TFinished &) { }
        return Finish();
    }

private:
    bool AtEnd() const { return FDelimiter.unicode() == 0; }

    // Chooses the noun for error messages from the state, so it must be called before the handler
    // moves FState on.
    QString Kind() const
    {
        switch (FState) {
        case TState::Start:
            return QStringLiteral("date/time");
        case TState::Minute:
        case TState::Second:
        case TState::AfterTime:
            return QStringLiteral("time");
        default:
            return QStringLiteral("date");
        }
    }

    QString F() const { return Quoted(FField); }

    // Ends the reading when the field that completed a part was the last one.
    void CompletedPart()
    {
        if (FLast)
            throw TFinished {};
    }

    // DigitsToInt gives -1 for a field that is not a plain number, and that fails the lower bound
    // too. This holds only while low is 0 or more.
    int Ranged(int low, int high, const char *message) const
    {
        const int v = DigitsToInt(FField);
        if (v < low || v > high)
            Detail(QString::fromLatin1(message) + F());
        return v;
    }

    void SetMonthNumber() { FMonth = Ranged(1, 12, "invalid month field value "); }

    // Accepts two or four digits only, so "0999" and "999" both fail. A two-digit year stays as it
    // is here and gets its century in Finish.
    void ReadYearValue()
    {
        if (FField.size() == 4 && FClass == TFieldClass::Number) {
            FYear = Ranged(1000, 9999, "invalid year field value ");
        } else if (FField.size() == 2 && FClass == TFieldClass::Number) {
            FYear = DigitsToInt(FField);
            // "00" becomes 2000 at once, because the century rule in Finish starts at 1 and would
            // leave a 0 unchanged.
            if (FYear == 0)
                FYear = 2000;
        } else {
            Detail(QStringLiteral("invalid year field value ") + F());
        }
    }

    // The digits are a decimal fraction of a second, scaled to thousandths: "5" gives 500 and "25"
    // gives 250. Digits after the third are cut off, not rounded: "2509" is divided by 10 once and
    // gives 250. More than nine digits fail in DigitsToInt.
    void ReadMilliseconds()
    {
        int ms = DigitsToInt(FField);
        if (ms < 0)
            Detail(QStringLiteral("invalid millisecond value ") + F());
        if (FField.size() == 1)
            ms *= 100;
        else if (FField.size() == 2)
            ms *= 10;
        for (qsizetype i = 3; i < FField.size(); ++i)
            ms /= 10;
        FMsec = ms;
    }

    // Month number or name (YearFirst, DayFirst).
    void ReadMonthField()
    {
        if (FClass == TFieldClass::Number) {
            SetMonthNumber();
        } else if (FClass == TFieldClass::Word) {
            FMonth = MonthNameToNumber(FField);
            if (FMonth == 0)
                Detail(QStringLiteral("expecting a month name instead of ") + F());
        } else {
            Detail(QStringLiteral("invalid month field value ") + F());
        }
    }

    TFieldClass Classify(const QString &field) const
    {
        switch (ClassifyText(field)) {
        case 0:
            return TFieldClass::Empty;
        case 1:
            return TFieldClass::Blank;
        case 2:
            return TFieldClass::Number;
        case 3:
            return TFieldClass::Word;
        default:
            return TFieldClass::Other;
        }
    }

    // Lets only Number and Word fields through to the handlers: Empty and Blank end in a failure,
    // and Other is either rewritten as a number or refused. The rewriting changes FField itself,
    // so later messages quote the shortened field.
    void CheckField()
    {
        FClass = Classify(FField);
        if (FClass == TFieldClass::Empty || FClass == TFieldClass::Blank) {
            if (FState == TState::Start)
                Short(QStringLiteral("The date/time value is empty"));
            if (FClass == TFieldClass::Blank)
                Short(QStringLiteral("The date/time text value contains illegal white spaces: ") + Quoted(FText));
            if (FDateSep.unicode() != 0 && !AtEnd())
                Short(QStringLiteral("The date/time text value contains an empty field between separator ")
                    + Quoted(FDateSep) + QStringLiteral(" and ") + Quoted(FDelimiter));
            Short(QStringLiteral("The date/time text value contains an empty field"));
        }
        // A single field cannot tell a year, a day or an hour apart, so "2014" alone is refused
        // here before StepStart sees it.
        const bool only = FFirstField && FLast;
        if (only && FClass == TFieldClass::Number)
            Short(QStringLiteral("Ambiguous date/time numerical value: ") + Quoted(FText));
        if (only && FClass == TFieldClass::Word)
            Short(QStringLiteral("Invalid date/time text value: ") + Quoted(FText));
        if (FClass != TFieldClass::Other)
            return;
        const bool spaceDates = FDateSep == QLatin1Char(' ');
        // Only where a year is expected in a blank-separated date: in "May 21 '14" the last field
        // becomes "14", which ReadYearValue and Finish turn into 2014.
        if ((FState == TState::MonthDay || FState == TState::DayMonth) && spaceDates && FField.size() == 3
            && FField.at(0) == QLatin1Char('\'') && DigitsToInt(FField.mid(1)) >= 0) {
            FField = FField.mid(1); // a year such as '14
            FClass = TFieldClass::Number;
            return;
        }
        // Ordinal days are read only after a month name, as in "May 21st, 2014", where "21st"
        // becomes "21". In "21st May 2014" the state is still Start, so the field fails at the end
        // of this method.
        if (FState == TState::MonthFirst && spaceDates) {
            static const char *const ordinals[] = {"1st", "2nd", "3rd", "21st", "22nd", "23rd", "31st"};
            for (const char *o : ordinals) {
                if (SameTextAscii(FField, o)) {
                    FField = FField.chopped(2);
                    FClass = TFieldClass::Number;
                    return;
                }
            }
            // The "th" ending is accepted after a number of any size; the day range is checked
            // later by the handler.
            if (FField.size() >= 3 && FField.right(2).compare(QLatin1String("th"), Qt::CaseInsensitive) == 0) {
                const QString rest = FField.chopped(2);
                if (ClassifyText(rest) != 2)
                    Detail(QStringLiteral("invalid day value ") + Quoted(rest + QStringLiteral("th")));
                FField = rest;
                FClass = TFieldClass::Number;
                return;
            }
            Detail(QStringLiteral("invalid day value ") + F());
        }
        Detail(QStringLiteral("invalid field text value ") + F());
    }

    void Step()
    {
        CheckField();
        // After a week day the reader starts over, so "Monday, May 12 2014" and "Mon 05/12/2014"
        // both read their date through StepStart. The end of the text goes to StepDateDelimiter,
        // which therefore also completes times such as "10:30".
        if (FState == TState::Start || FState == TState::WeekDay)
            StepStart();
        else if (AtEnd() || FDelimiter == QLatin1Char('-') || FDelimiter == QLatin1Char('.')
            || FDelimiter == QLatin1Char('/'))
            StepDateDelimiter();
        else if (FDelimiter == QLatin1Char(' ') || FDelimiter == QLatin1Char(','))
            StepSpaceOrComma();
        else
            StepColon();
    }

    // Fixes the order of the date from the first field and its delimiter. Four digits are a year
    // before a blank, ".", "-" or "/". A shorter number is a day before a blank or ".", a month
    // before "/", and for the moment a year before "-". A number before ":" is an hour and starts
    // a time without a date.
    void StepStart()
    {
        const QChar d = FDelimiter;
        if (FClass == TFieldClass::Number) {
            const bool four = FField.size() == 4;
            if (d == QLatin1Char(' ') || d == QLatin1Char('.')) {
                if (four) {
                    FYear = Ranged(1000, 9999, "invalid year field value ");
                    FState = TState::YearFirst;
                } else {
                    FDay = Ranged(1, 31, "invalid day field value ");
                    FState = TState::DayFirst;
                }
                FDateSep = d;
            } else if (d == QLatin1Char('-')) {
                if (four) {
                    FYear = Ranged(1000, 9999, "invalid year field value ");
                } else if (FField.size() == 2) {
                    FYear = DigitsToInt(FField);
                    if (FYear == 0)
                        FYear = 2000;
                } else {
                    Detail(QStringLiteral("invalid day or year field value ") + F());
                }
                // Kept because a two-digit first field before "-" may still turn out to be the
                // day. "12-05-14" stays year 12, month 5, day 14, while a four-digit last field
                // makes StepDateDelimiter use this value as the day.
                FFirstValue = DigitsToInt(FField);
                FDateSep = d;
                FState = TState::YearFirst;
            } else if (d == QLatin1Char('/')) {
                if (four) {
                    FYear = Ranged(1000, 9999, "invalid year field value ");
                    FState = TState::YearFirst;
                } else {
                    SetMonthNumber();
                    FState = TState::MonthFirst;
                }
                FDateSep = d;
            } else if (d == QLatin1Char(':')) {
                FHour = Ranged(0, 24, "invalid hour value ");
                FTimeSep = d;
                FState = TState::Minute;
            } else if (AtEnd()) {
                Detail(QStringLiteral("unexpected end of text"));
            } else {
                Detail(QStringLiteral("invalid numerical ") + Kind() + QStringLiteral(" separator ") + Quoted(d));
            }
            return;
        }
        if (FClass == TFieldClass::Word) {
            if (AtEnd())
                Detail(QStringLiteral("unexpected end of text"));
            if (d != QLatin1Char(' ') && d != QLatin1Char(',') && d != QLatin1Char('-') && d != QLatin1Char('.')
                && d != QLatin1Char('/'))
                Detail(QStringLiteral("invalid month name separator ") + Quoted(d));
            if (const int month = MonthNameToNumber(FField)) {
                FMonth = month;
                // A month name leads to MonthFirst whether or not a week day came before it. The
                // week day itself is not stored, so it is never compared with the date.
                FState = TState::MonthFirst;
            } else if (FState == TState::WeekDay || d == QLatin1Char('-') || d == QLatin1Char('/')) {
                Detail(QStringLiteral("expecting a month name instead of ") + F());
            } else if (WeekDayNameToNumber(FField)) {
                FState = TState::WeekDay;
            } else {
                Detail(QStringLiteral("expecting a week day or month name instead of ") + F());
            }
            // A "." or "," after a word counts as a blank, so "Mon, May 12 2014" goes on as a
            // blank-separated date. Without this the next separator would be compared with the
            // comma and the forms "21st" and "'14" would not be recognised.
            FDateSep = d == QLatin1Char('.') || d == QLatin1Char(',') ? QChar(u' ') : d;
            return;
        }
        Detail(QStringLiteral("invalid field value ") + F());
    }

    // The end of the text, "-", "." or "/".
    void StepDateDelimiter()
    {
        const QChar d = FDelimiter;
        // A date must keep the separator it began with: "05/12-2014" fails. Two cases are exempt:
        // a word in a blank-separated date, as in "12 May-2014", and the seconds, where "."
        // introduces the milliseconds.
        if (!AtEnd() && d != FDateSep && !(FDateSep == QLatin1Char(' ') && FClass == TFieldClass::Word)
            && FState != TState::Second)
            Detail(QStringLiteral("expected ") + Quoted(FDateSep) + QLatin1Char(' ') + Kind()
                + QStringLiteral(" field separator instead of ") + Quoted(d));
        switch (FState) {
        case TState::YearFirst:
        case TState::DayFirst:
            if (AtEnd())
                Detail(FState == TState::YearFirst ? QStringLiteral("unexpected end of text, missing the day field")
                                                   : QStringLiteral("unexpected end of text, missing the year field"));
            ReadMonthField();
            FState = FState == TState::YearFirst ? TState::YearMonth : TState::DayMonth;
            return;
        case TState::MonthFirst:
        case TState::YearMonth: {
            if (FState == TState::MonthFirst && AtEnd())
                Detail(QStringLiteral("unexpected end of text, missing the year field"));
            const int v = DigitsToInt(FField);
            // A value from 1 to 31 is taken as the day before the day-first reading below is
            // tried, so that reading needs a four-digit last field.
            if (v >= 1 && v <= 31) {
                FDay = v;
                if (FState == TState::MonthFirst) {
                    FState = TState::MonthDay;
                } else {
                    FState = TState::DateYMD;
                    CompletedPart();
                }
                return;
            }
            // FFirstValue is above 31 for a four-digit first field and -1 when the date did not
            // begin with a number before "-", so neither can be taken for a day. FYear already
            // holds the first field and is overwritten here.
            if (FState == TState::YearMonth && FDateSep == QLatin1Char('-') && v >= 1000 && v <= 9999
                && FFirstValue >= 0 && FFirstValue <= 31) {
                // "12-05-2014": the first field was the day.
                FYear = v;
                FDay = FFirstValue;
                FState = TState::DateDMY;
                CompletedPart();
                return;
            }
            Detail(QStringLiteral("invalid day field value ") + F());
        }
        case TState::Minute:
            if (!AtEnd())
                Detail(QStringLiteral("unexpected separator ") + Quoted(d) + QStringLiteral(" in the time field"));
            FMinute = Ranged(0, 59, "invalid minute value ");
            FState = TState::Second;
            CompletedPart();
            return;
        case TState::MonthDay:
        case TState::DayMonth:
            ReadYearValue();
            FState = FState == TState::MonthDay ? TState::DateMDY : TState::DateDMY;
            CompletedPart();
            return;
        case TState::Second:
            if (!AtEnd() && d != QLatin1Char('.'))
                Detail(QStringLiteral("unexpected separator ") + Quoted(d) + QStringLiteral(" in the time field"));
            FSecond = Ranged(0, 60, "invalid second value ");
            if (d == QLatin1Char('.')) {
                FTimeSep = d;
                // With "." as FTimeSep, AfterTime reads the next field as milliseconds:
                // "10:30:15.250".
                FState = TState::AfterTime;
            }
            CompletedPart();
            return;
        case TState::AfterTime:
            if (!AtEnd())
                Detail(QStringLiteral("unexpected text after the time field: ") + F());
            // Applies the 12-hour clock to the hour already stored: 12 AM becomes 0, 12 PM stays
            // 12 and 3 PM becomes 15. An hour above 12 is refused with either mark.
            if (FTimeSep == QLatin1Char(' ')) {
                if (SameTextAscii(FField, "AM")) {
                    if (FHour > 12)
                        Detail(QStringLiteral("AM is not allowed for 24-hour based time"));
                    if (FHour == 12)
                        FHour = 0;
                } else if (SameTextAscii(FField, "PM")) {
                    if (FHour > 12)
                        Detail(QStringLiteral("PM is not allowed for 24-hour based time"));
                    if (FHour < 12)
                        FHour += 12;
                } else {
                    Detail(QStringLiteral("expected AM/PM after the time field instead of ") + F());
                }
            } else if (FTimeSep == QLatin1Char('.')) {
                ReadMilliseconds();
            } else {
                Detail(QStringLiteral("invalid trailing time delimiter"));
            }
            throw TFinished {};
        default:
            Detail(QStringLiteral("unexpected ") + Quoted(d) + QLatin1Char(' ') + Kind()
                + QStringLiteral(" field separator"));
        }
    }

    // A blank or ",".
    void StepSpaceOrComma()
    {
        const QChar d = FDelimiter;
        const bool space = d == QLatin1Char(' ');
        const bool number = FClass == TFieldClass::Number;
        switch (FState) {
        case TState::MonthFirst:
            // Rejects a mixed date such as "05/12 2014", where a blank follows a day that was
            // introduced by "/".
            if (FDateSep != QLatin1Char(' '))
                Detail(QStringLiteral("unexpected ") + Quoted(d) + QStringLiteral(" date field separator"));
            if (!number)
                Detail(QStringLiteral("expecting a numerical day value instead of ") + F());
            FDay = Ranged(1, 31, "invalid day field value ");
            FState = TState::MonthDay;
            return;
        case TState::DayFirst:
            ReadMonthField();
            FState = TState::DayMonth;
            return;
        case TState::Minute:
            if (!space)
                Detail(QStringLiteral("invalid trailing time delimiter ") + Quoted(d));
            FMinute = Ranged(0, 59, "invalid minute value ");
            // The blank makes AfterTime expect AM or PM next, so "3:45 PM" needs no seconds.
            FTimeSep = d;
            FState = TState::AfterTime;
            CompletedPart();
            return;
        case TState::YearMonth:
            if (!number)
                Detail(QStringLiteral("expecting a numerical day value instead of ") + F());
            FDay = Ranged(1, 31, "invalid day field value ");
            FState = TState::DateYMD;
            CompletedPart();
            return;
        case TState::MonthDay:
        case TState::DayMonth:
            if (!number)
                Detail(QStringLiteral("expecting a numerical year value instead of ") + F());
            ReadYearValue();
            FState = FState == TState::MonthDay ? TState::DateMDY : TState::DateDMY;
            CompletedPart();
            return;
        case TState::Second:
            if (!space)
                Detail(QStringLiteral("invalid trailing time delimiter ") + Quoted(d));
            FSecond = Ranged(0, 60, "invalid second value ");
            FTimeSep = d;
            FState = TState::AfterTime;
            CompletedPart();
            return;
        case TState::AfterTime:
            if (!space)
                Detail(QStringLiteral("unexpected text after the millisecond field: ") + F());
            if (FTimeSep != QLatin1Char('.'))
                Detail(QStringLiteral("unexpected the millisecond part: ") + F() + QStringLiteral(" after delimiter ")
                    + Quoted(d));
            ReadMilliseconds();
            // The state stays AfterTime but the separator becomes a blank, so the following field
            // is read as AM/PM: "10:30:15.250 PM". A second field ending in a blank then fails the
            // test for "." above.
            FTimeSep = d;
            CompletedPart();
            return;
        default:
            Detail(QStringLiteral("unexpected ") + Quoted(d) + QLatin1Char(' ') + Kind()
                + QStringLiteral(" field separator"));
        }
    }

    // ":".
    void StepColon()
    {
        if (FClass != TFieldClass::Number)
            Detail(QStringLiteral("expected a numerical value for time field instead of ") + F());
        switch (FState) {
        case TState::Minute:
            FMinute = Ranged(0, 59, "invalid minute value ");
            FState = TState::Second;
            return;
        case TState::Second:
            FSecond = Ranged(0, 60, "invalid second value ");
            // FTimeSep still holds the ":" stored with the hour, so a field after "10:30:15:"
            // matches neither the AM/PM branch nor the millisecond branch and is refused.
            FState = TState::AfterTime;
            return;
        // An hour is accepted only after a complete date, so a time cannot interrupt one: "05/12
        // 10:30" fails.
        case TState::DateYMD:
        case TState::DateMDY:
        case TState::DateDMY:
            FHour = Ranged(0, 24, "invalid hour value ");
            FTimeSep = FDelimiter;
            FState = TState::Minute;
            return;
        case TState::AfterTime:
            Detail(QStringLiteral("milliseconds must be delimited with a \".\", not \":\""));
        default:
            Detail(QStringLiteral("unexpected \":\" separator inside a ") + Kind() + QStringLiteral(" field"));
        }
    }

    // Runs once all fields are stored. The century rule touches only two-digit years, since
    // four-digit ones start at 1000: 49 becomes 2049 and 50 becomes 1950.
    TDateTime Finish()
    {
        if (FYear >= 1 && FYear <= 49)
            FYear += 2000;
        else if (FYear >= 50 && FYear <= 99)
            FYear += 1900;
        TDateTime date = 0, time = 0;
        // The fields were checked one by one; only here are they checked together, so "02/30/2014"
        // fails at this point. With no date part the date stays 0, and a time alone gives a plain
        // fraction of a day.
        if ((FYear || FMonth || FDay) && !TryEncodeDate(FYear, FMonth, FDay, date))
            Detail(
                Format(QStringLiteral("failed to encode date for year=%d, month=%d, day=%d"), {FYear, FMonth, FDay}));
        if ((FHour || FMinute || FSecond || FMsec) && !TryEncodeTime(FHour, FMinute, FSecond, FMsec, time))
            Detail(Format(QStringLiteral("failed to encode date for hours=%d, minutes=%d, seconds=%d, mseconds=%d"),
                {FHour, FMinute, FSecond, FMsec}));
        return date + time;
    }

    // A reference, not a copy: the text must outlive the reader. TryTextToDateTime keeps to this
    // by using the reader within one expression.
    const QString &FText;
    TState FState = TState::Start;
    QString FField;
    QChar FDelimiter;
    TFieldClass FClass = TFieldClass::Empty;
    bool FLast = false;
    bool FFirstField = true;
    // Null until a date or week day has begun. A blank stands for dates written in words or with
    // spaces and permits the ordinal and apostrophe forms.
    QChar FDateSep;
    QChar FTimeSep;
    int FFirstValue = -1;
    int FYear = 0, FMonth = 0, FDay = 0, FHour = 0, FMinute = 0, FSecond = 0, FMsec = 0;
};

} // namespace

bool TryTextToDateTime(const QString &text, TDateTime &value, QString &error)
{
    // A Detail failure is wrapped with the whole text and a Short one is passed on as it is.
    // Either way value ends as 0, so a caller does not keep an earlier date.
    try {
        value = TDateTimeTextReader(text).Read();
        error.clear();
        return true;
    } catch (const TReadFailure &f) {
        error = f.Detail ? QStringLiteral("Invalid date/time text value: ") + Quoted(text) + QStringLiteral(" (")
                + f.Message + QLatin1Char(')')
                         : f.Message;
    } catch (const Exception &e) {
        // The token reader's own failures cannot arise with the end of text in its set; kept as a net.
        error = e.Message();
    }
    value = 0;
    return false;
}

// The text "00:00" also gives 0, so a caller that must tell midnight from a failure needs
// TryTextToDateTime.
TDateTime TextToDateTimeOrZero(const QString &text)
{
    TDateTime value = 0;
    QString error;
    return TryTextToDateTime(text, value, error) ? value : 0;
}

bool ValidateDateTimeVariant(const Variant &value, bool emptyAllowed, QString &error)
{
    QString text;
    try {
        // An empty or null variant is treated like blank text, so emptyAllowed decides both. A
        // variant that cannot be turned into text reports the exception's message instead.
        text = value.IsEmptyOrNull() ? QString() : Trim(value.ToString());
    } catch (const Exception &e) {
        error = e.Message();
        return false;
    }
    if (text.isEmpty()) {
        if (emptyAllowed) {
            error.clear();
            return true;
        }
        error = QStringLiteral("The date/time value is empty");
        return false;
    }
    TDateTime result = 0;
    return TryTextToDateTime(text, result, error);
}

} // namespace bcv
