/*
 * Small stateless helpers that convert, compare and format values, handing texts, variants, dates
 * or bit words straight from argument to result. Bad input is answered by rule of the routine:
 * parsers of names, GUIDs, date parts and mask values throw, while the number and size readers
 * fall back to 0 or -1. Several groups are pairs that must stay in step: GUID bytes are written
 * and read in one byte order, and passwords are drawn from a pool and then judged by the same
 * rules that check a typed one. The date setters share one helper that cuts the day to the month's
 * length.
 */
#include "foundation/text/CommonRoutines.h"

#include "foundation/text/Format.h"
#include "foundation/text/TextRoutines.h"

#include <QRandomGenerator>
#include <QSysInfo>
#include <bit>
#include <cmath>

namespace bcv {

namespace {

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The one list behind the removing, replacing and checking routines below. It holds both slashes
// and the colon, so these routines are for single names: a full path would lose or fail on its
// separators.
const QString InvalidFileNameChars = QStringLiteral("\"*/:;<>?\\|");

} // namespace

// ---- Texts and lists ----------------------------------------------------------------------------

void SplitNameValue(const QString &text, QString &name, QString &value)
{
    // The first "=" splits, so "a=b=c" gives the name "a" and the value "b=c". The throw comes
    // before either output is written.
    const qsizetype at = text.indexOf(QLatin1Char('='));
    if (at < 0)
        throw Exception(QStringLiteral("Invalid Name=Value string: ") + Quoted(text));
    name = Trim(text.left(at));
    value = Trim(text.mid(at + 1));
}

void SplitServerAndPort(const QString &text, QString &server, int &port)
{
    // A comma counts only when there is no colon: "db,1433" gives the server "DB" and the port
    // 1433. Text with neither is handed over as it stands, neither trimmed nor upper-cased, with
    // port 0.
    qsizetype at = text.indexOf(QLatin1Char(':'));
    if (at < 0)
        at = text.indexOf(QLatin1Char(','));
    if (at < 0) {
        server = text;
        port = 0;
        return;
    }
    server = AsciiUpperCase(Trim(text.left(at)));
    port = StrToInt(Trim(text.mid(at + 1)));
}

void NumberStringListItems(QStringList &list)
{
    // A single item needs no number, so it keeps its text.
    if (list.size() <= 1)
        return;
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i] = QString::number(i + 1) + QStringLiteral(". ") + list.at(i);
}

QString OrdinalNumberText(qint64 n)
{
    // The last two digits decide first, since 11 to 19 keep "th" whatever their last digit: 111
    // leaves 11 and gives "111th", 121 leaves 21 and gives "121st".
    const qint64 tens = n % 100;
    const char *suffix = "th";
    if (tens < 11 || tens > 19) {
        switch (n % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return QString::number(n) + QLatin1String(suffix);
}

QStringList SplitToStringListByChar(const QString &text, QChar c)
{
    return SplitToStringList(text, QString(c), false);
}

QStringList SplitToStringList(const QString &text, const QString &separator, bool noDuplicates)
{
    QStringList list;
    // Duplicates are found without regard to case and the first spelling wins: "a;A;b" gives "a"
    // and "b". The search is linear, so long lists cost quadratic time.
    auto add = [&](const QString &item) {
        if (!noDuplicates || !list.contains(item, Qt::CaseInsensitive))
            list.append(item);
    };
    QString rest = Trim(text);
    // An empty separator is found at position 0 every time and removes nothing from the rest, so
    // without this test the loop would not end. The whole text then becomes one item.
    if (!separator.isEmpty()) {
        for (qsizetype at = rest.indexOf(separator); at >= 0; at = rest.indexOf(separator)) {
            add(Trim(rest.left(at)));
            rest = rest.mid(at + separator.size());
        }
    }
    // The remainder is added even when empty, so the result has at least one item: empty text
    // gives one empty item, and "a;" gives "a" and an empty one.
    add(Trim(rest));
    return list;
}

QString JoinStringListItems(const QStringList &list, const QString &separator, const QString &lastSeparator)
{
    QString r;
    r.reserve(10240);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString line = Trim(list.at(i));
        if (line.isEmpty())
            continue;
        // The closing separator belongs to the item at the list's final index. An empty
        // lastSeparator means that the ordinary one is used throughout.
        const bool last = i == list.size() - 1 && !lastSeparator.isEmpty();
        r = JoinWithSeparator(r, line, last ? lastSeparator : separator);
    }
    return r;
}

void FillStringListFromArray(QStringList &list, const QStringList &texts, const QString &excluded, bool emptyFirst)
{
    list.clear();
    if (emptyFirst)
        list.append(QString());
    // The comparison is case-sensitive. An empty excluded text drops the empty entries of the
    // source, but not the leading one added above.
    for (const QString &t : texts)
        if (t != excluded)
            list.append(t);
}

bool ListContainsAll(const QStringList &list, const QStringList &other)
{
    // Order and repeats do not matter, and an empty second list is contained in every list.
    for (const QString &line : other)
        if (!list.contains(line, Qt::CaseInsensitive))
            return false;
    return true;
}

bool TextInArray(const QString &text, const QStringList &texts)
{
    // Case counts here, unlike in ListContainsAll.
    return texts.contains(text);
}

// ---- Day counts, durations and sizes ------------------------------------------------------------

QString ElapsedDaysToText(bool futureAllowed, double days)
{
    // The tests run from small to large, each relying on the ones before it. A negative count that
    // is not allowed as future falls through to "Today", and 1.9 gives "1 day" because fractions
    // are rounded only from 2 up.
    if (futureAllowed && days < 0)
        return QStringLiteral("Future");
    if (days < 1)
        return QStringLiteral("Today");
    if (days < 2)
        return QStringLiteral("1 day");
    return Format(QStringLiteral("%1.0f days"), {days});
}

int DaysTextToNumber(const QString &text)
{
    // Reads such day texts back: 0 stands for today and also for text that is no number, -1 for
    // empty, never or still to come.
    QString t = AsciiUpperCase(text);
    if (t == QLatin1String("< 1 DAY") || t == QLatin1String("TODAY"))
        return 0;
    if (t.isEmpty() || t == QLatin1String("NEVER") || t == QLatin1String("UPCOMING...") || t == QLatin1String("FUTURE"))
        return -1;
    // The plural must go first. Removing "DAY" from "5 DAYS" would leave "5 S", which is not a
    // number and would end as 0.
    t.remove(QStringLiteral("DAYS")).remove(QStringLiteral("DAY"));
    qint64 value = 0;
    // The range is tested on the 64-bit value, before the cast could change it: 3000000000 gives
    // 0, not a wrapped number.
    if (!TryStrToInt64(Trim(t), value) || value < std::numeric_limits<int>::min()
        || value > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(value);
}

namespace {

bool IsNoValueText(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("N/A");
}

// The shared order of integer and size texts: equal texts, then "no value" first, then by value.
template<typename Value> int CompareValueTexts(const QString &a, const QString &b, Value valueOf)
{
    if (a == b)
        return 0;
    // An empty text and "N/A" are different texts but rank as equal, and both come before every
    // readable value.
    const bool noA = IsNoValueText(a), noB = IsNoValueText(b);
    if (noA || noB)
        return noA && noB ? 0 : noA ? -1 : 1;
    qint64 va = 0, vb = 0;
    if (!valueOf(a, va) || !valueOf(b, vb))
        return 0;
    return va < vb ? -1 : va > vb ? 1 : 0;
}

} // namespace

int CompareIntegerTexts(const QString &a, const QString &b)
{
    return CompareValueTexts(a, b, [](const QString &t, qint64 &v) { return TryStrToInt64(t, v); });
}

QString DurationToText(bool longForm, double days)
{
    double whole = std::floor(days);
    // Rounding to whole milliseconds absorbs the error of the day fraction; otherwise one hour,
    // stored as 1/24, could come out a hair short and show as 59 minutes.
    qint64 ms = std::llround((days - whole) * 86400000.0);
    // The rounding can reach a full day, as with 0.999999999999. The carry turns that into one day
    // and no time, instead of 24 hours.
    if (ms >= 86400000) {
        ms -= 86400000;
        whole += 1;
    }
    const qint64 d = static_cast<qint64>(whole);
    const qint64 h = ms / 3600000;
    const qint64 m = ms / 60000 % 60;
    const QString dayPart = d >= 1 ? CountToText(d, QStringLiteral("day"), QStringLiteral("days")) : QString();
    QString timePart;
    // Under an hour only minutes are shown, even 0 of them. From a day up, the time is left out
    // when hours and minutes are both 0; 1 day and 5 minutes still takes the branch below and
    // names 0 hours. Seconds are dropped, not rounded.
    if (d == 0 && h == 0) {
        timePart = CountToText(m, QStringLiteral("minute"), QStringLiteral("minutes"));
    } else if (d == 0 || h != 0 || m != 0) {
        const QString hours = CountToText(h, QStringLiteral("hour"), QStringLiteral("hours"));
        if (m == 0)
            timePart = hours;
        else if (longForm)
            timePart = hours + QLatin1Char(' ') + CountToText(m, QStringLiteral("minute"), QStringLiteral("minutes"));
        else
            timePart = Format(QStringLiteral("%d h %d m"), {h, m});
    }
    return JoinWithSeparator(dayPart, timePart, QStringLiteral(" "));
}

QString ByteSizeToText(bool withBytes, qint64 size)
{
    // Without withBytes small sizes go to the KB form, so 500 gives "0.5 KB". MB is the largest
    // unit: 5 GB reads "5120.0 MB".
    if (size < 1024 && withBytes)
        return Format(QStringLiteral("%d Bytes"), {size});
    if (size < 1048576)
        return Format(QStringLiteral("%1.1f KB"), {static_cast<double>(size) / 1024});
    return Format(QStringLiteral("%1.1f MB"), {static_cast<double>(size) / 1048576});
}

qint64 SizeTextToBytes(const QString &text)
{
    // Two results are set apart: -1 means there is no value, 0 that the text could not be read or
    // was zero. CompareSizeTexts thereby ranks unreadable sizes as 0.
    const QString t = Trim(text);
    if (IsNoValueText(t))
        return -1;
    // The blank separates number and unit. Text without one must be a plain integer, so "10KB"
    // gives 0 while "10 KB" gives 10240.
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        qint64 value = 0;
        return TryStrToInt64(t, value) ? value : 0;
    }
    bool ok = false;
    const double number = t.left(blank).toDouble(&ok);
    if (!ok)
        return 0;
    const QString unit = AsciiUpperCase(Trim(t.mid(blank + 1)));
    // The units are powers of 1024, so "1.5 KB" gives 1536. A unit not listed, such as "Bytes",
    // counts as single bytes.
    const double factor = unit == QLatin1String("GB") ? 1073741824.0
        : unit == QLatin1String("MB")                 ? 1048576.0
        : unit == QLatin1String("KB")                 ? 1024.0
                                                      : 1.0;
    const double bytes = std::round(number * factor);
    // Converting a double outside the 64-bit range is undefined in C++, so infinities, NaN and
    // sizes near the limit of about 9.22e18 are turned into 0 before the cast.
    if (!std::isfinite(bytes) || std::fabs(bytes) >= 9.2e18)
        return 0;
    return static_cast<qint64>(bytes);
}

int CompareSizeTexts(const QString &a, const QString &b)
{
    // The reader reports success in every case, because it has already mapped bad text to 0 or -1.
    // Differently written sizes can be equal: "1 KB" and "1024 Bytes" compare as 0.
    return CompareValueTexts(a, b, [](const QString &t, qint64 &v) {
        v = SizeTextToBytes(t);
        return true;
    });
}

// ---- File and folder names ----------------------------------------------------------------------

QString RemoveInvalidFileNameChars(const QString &text)
{
    // Nothing takes the place of a removed character: "a/b.txt" becomes "ab.txt", and a text made
    // up of such characters becomes empty.
    QString r;
    r.reserve(text.size());
    for (const QChar c : text)
        if (!InvalidFileNameChars.contains(c))
            r += c;
    return r;
}

QString ReplaceInvalidFileNameChars(const QString &text, QChar replacement)
{
    // Works on a copy and keeps the length. The replacement is not checked against the invalid
    // characters.
    QString r = text;
    for (QChar &c : r)
        if (InvalidFileNameChars.contains(c))
            c = replacement;
    return r;
}

bool FileNameHasInvalidChars(const QString &text)
{
    return FolderNameHasInvalidChars(text) > 0;
}

qsizetype FolderNameHasInvalidChars(const QString &text)
{
    return FirstPosOfAnyChar(text, InvalidFileNameChars);
}

bool PathHasInvalidChars(const QString &text)
{
    // Slashes and backslashes are allowed here, since they part the folders of a path.
    if (ContainsAnyChar(text, QStringLiteral("<>|;*?\"")))
        return true;
    // Looking at the last colon covers them all in the usual case: "C:\a" has it at index 1 and
    // passes, while "C:\a:b" has it at index 4 and fails.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    return colon >= 0 && colon != 1;
}

// ---- GUIDs --------------------------------------------------------------------------------------

namespace {

[[noreturn]] void InvalidGuid()
{
    throw EConvertError(QStringLiteral("Invalid GUID"));
}

int HexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char16_t CodeAt(QStringView text, qsizetype i)
{
    return text.at(i).unicode();
}
char16_t CodeAt(QByteArrayView text, qsizetype i)
{
    // Where char is signed, a byte from 128 up would be sign-extended without this cast: 0xE9
    // would arrive as 0xFFE9.
    return static_cast<unsigned char>(text.at(i));
}

template<typename Text> void ParseGuid(Text text, TGUID &guid)
{
    // Two forms are accepted: 36 characters with dashes, or the same inside braces, which makes
    // 38. Nothing is trimmed, and the 32-digit form of GuidToCompactText is refused.
    qsizetype begin = 0;
    if (text.size() == 38) {
        if (CodeAt(text, 0) != '{' || CodeAt(text, 37) != '}')
            InvalidGuid();
        begin = 1;
    } else if (text.size() != 36) {
        InvalidGuid();
    }
    // The digits are gathered here and the result is assigned at the end, so a failed parse leaves
    // the caller's GUID as it was.
    quint8 bytes[16] = {};
    int nibble = 0;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = CodeAt(text, begin + i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                InvalidGuid();
            continue;
        }
        const int v = HexValue(c);
        if (v < 0)
            InvalidGuid();
        // Two digits fill a byte, high half first: "A5" makes it 0x0A and then 0xA5. The count
        // skips dashes, so it stays below 32 and the index within the 16 bytes.
        bytes[nibble / 2] = static_cast<quint8>(bytes[nibble / 2] << 4 | v);
        ++nibble;
    }
    // The text lists every field most significant digit first.
    guid = QUuid(static_cast<uint>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3],
        static_cast<ushort>(bytes[4] << 8 | bytes[5]), static_cast<ushort>(bytes[6] << 8 | bytes[7]), bytes[8],
        bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
}

[[noreturn]] void InvalidVarType(const Variant &value)
{
    throw Exception(QStringLiteral("Invalid var type: ") + QString::number(value.VarType()));
}

QByteArray GuidBytesOf(const Variant &value)
{
    const QByteArray bytes = value.ToByteArray();
    if (bytes.size() != 16)
        throw Exception(QStringLiteral("Invalid var byte array count"));
    return bytes;
}

} // namespace

void TextToGuid(const QString &text, TGUID &guid)
{
    ParseGuid(QStringView(text), guid);
}

void TextToGuid(const QByteArray &text, TGUID &guid)
{
    // 8-bit characters: compare byte values, not a decoding.
    ParseGuid(QByteArrayView(text), guid);
}

QString GuidToText(const TGUID &guid)
{
    // QUuid writes lower-case digits, hence the conversion. TextToGuid accepts the result.
    return guid.toString(QUuid::WithBraces).toUpper();
}

QByteArray GuidToTextA(const TGUID &guid)
{
    return GuidToText(guid).toLatin1();
}

QString GuidToCompactText(const TGUID &guid)
{
    return guid.toString(QUuid::Id128).toUpper();
}

QString CreateGuidText()
{
    return GuidToCompactText(QUuid::createUuid());
}

QByteArray GuidToBytes(const TGUID &guid)
{
    // The first three fields are stored lowest byte first, the last eight bytes as they are:
    // {00112233-4455-6677-8899-AABBCCDDEEFF} becomes 33 22 11 00 55 44 77 66 88 99 AA and so on.
    // BytesToGuid undoes exactly this order, so the two must change together.
    QByteArray b(16, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>(guid.data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) {
        b[4 + i] = static_cast<char>(guid.data2 >> (8 * i));
        b[6 + i] = static_cast<char>(guid.data3 >> (8 * i));
    }
    for (int i = 0; i < 8; ++i)
        b[8 + i] = static_cast<char>(guid.data4[i]);
    return b;
}

TGUID BytesToGuid(const QByteArray &bytes)
{
    if (bytes.size() != 16)
        throw Exception(QStringLiteral("Invalid var byte array count"));
    // The cast keeps bytes from 128 up from turning negative and flooding the higher bits when the
    // parts are combined.
    auto u = [&bytes](int i) { return static_cast<quint8>(bytes.at(i)); };
    return QUuid(static_cast<uint>(u(0) | u(1) << 8 | u(2) << 16 | static_cast<uint>(u(3)) << 24),
        static_cast<ushort>(u(4) | u(5) << 8), static_cast<ushort>(u(6) | u(7) << 8), u(8), u(9), u(10), u(11), u(12),
        u(13), u(14), u(15));
}

void ConvertGuidVariantToBytes(Variant &value)
{
    // Converts in place. Empty and null values stay as they are, empty text becomes null, and a
    // byte array is only checked for its length.
    if (value.IsEmptyOrNull())
        return;
    if (value.IsText()) {
        const QString text = value.ToString();
        if (text.isEmpty()) {
            value = Variant::Null();
            return;
        }
        try {
            TGUID guid;
            TextToGuid(text, guid);
            value = Variant(GuidToBytes(guid));
        } catch (...) {
            // After unreadable text the value is null when the exception reaches the caller, so
            // the text can't be taken for converted bytes.
            value = Variant::Null();
            throw;
        }
        return;
    }
    if (value.IsByteArray()) {
        // Called for its length check alone; the returned bytes are not needed.
        GuidBytesOf(value);
        return;
    }
    InvalidVarType(value);
}

void ConvertGuidVariantToText(Variant &value)
{
    // Text passes through without being parsed, so it may still be no GUID or be written in
    // another form than GuidToText uses.
    if (value.IsEmptyOrNull() || value.IsText())
        return;
    if (value.IsByteArray()) {
        value = Variant(GuidToText(BytesToGuid(GuidBytesOf(value))));
        return;
    }
    InvalidVarType(value);
}

void VariantToGuid(const Variant &value, TGUID &guid)
{
    // Null, empty and empty text all give the null GUID. GuidToVariant goes the other way and
    // stores the null GUID as Null, not as 16 zero bytes.
    if (value.IsEmptyOrNull()) {
        guid = TGUID();
        return;
    }
    if (value.IsText()) {
        const QString text = value.ToString();
        if (text.isEmpty())
            guid = TGUID();
        else
            TextToGuid(text, guid);
        return;
    }
    if (value.IsByteArray()) {
        guid = BytesToGuid(GuidBytesOf(value));
        return;
    }
    InvalidVarType(value);
}

void GuidToVariant(const TGUID &guid, Variant &value)
{
    value = guid.isNull() ? Variant::Null() : Variant(GuidToBytes(guid));
}

// ---- Dates --------------------------------------------------------------------------------------

namespace {

[[noreturn]] void InvalidDateArgument(const char *message, int value)
{
    throw Exception(QString::fromLatin1(message) + QString::number(value));
}

TDateTime WithDate(TDateTime date, int year, int month, int day)
{
    // The day is cut to the length of the target month and the time of day is put back: the 31st
    // moved to April becomes the 30th. The month must be 1 to 12, which the callers see to.
    return CombineDateTime(EncodeDate(year, month, std::min(day, QDate(year, month, 1).daysInMonth())), TimeOf(date));
}

TDateTime IncMonth(TDateTime date, int months)
{
    const QDate d = DateTimeToQDate(date);
    // Months are added to the 1st, which exists in every month, and the original day is applied
    // afterwards. January 31 plus one month thus ends on the last day of February.
    const QDate first = QDate(d.year(), d.month(), 1).addMonths(months);
    return WithDate(date, first.year(), first.month(), d.day());
}

TDateTime Midnight(const QDate &date)
{
    return QDateToDateTime(date);
}

} // namespace

TDateTime WeekendToWorkday(bool forward, TDateTime date)
{
    // Days count from Monday as 1, so 6 and 7 are the weekend. Forward leads to Monday, backward
    // to Friday.
    switch (DayOfTheWeek(date)) {
    case 6:
        return IncDay(date, forward ? 2 : -1);
    case 7:
        return IncDay(date, forward ? 1 : -2);
    default:
        return date;
    }
}

TDateTime AddWorkdays(int n, TDateTime date)
{
    if (n == 0)
        return date;
    // A weekend start first moves to a workday in the direction of counting, and that move is not
    // counted: Saturday plus 1 gives Tuesday. With n at 0 even a weekend date comes back
    // unchanged.
    TDateTime d = WeekendToWorkday(n > 0, date);
    // Five workdays are one full week and keep the weekday. Division and remainder both take the
    // sign of n, so -7 gives one week back and then 2 days back.
    d = IncDay(d, static_cast<qint64>(n / 5) * 7);
    const int r = n % 5;
    if (r == 0)
        return d;
    const TDateTime moved = IncDay(d, r);
    const QDate from = DateTimeToQDate(d), to = DateTimeToQDate(moved);
    int fromYear = 0, toYear = 0;
    // The ISO week comes with its own year, so a week that spans New Year still counts as one
    // week. The calendar year would show a crossing there that is not one.
    const int fromWeek = from.weekNumber(&fromYear), toWeek = to.weekNumber(&toYear);
    if (to.dayOfWeek() <= 5 && fromWeek == toWeek && fromYear == toYear)
        return moved;
    // At most 4 days were added, so at most one weekend was met and 2 more days make up for it.
    // Thursday plus 7: a week on is Thursday, 2 days more is Saturday, and 2 more is Monday.
    return IncDay(moved, r > 0 ? 2 : -2);
}

TDateTime SetDateMonth(int month, TDateTime date)
{
    if (month < 1 || month > 12)
        InvalidDateArgument("Invalid month value in SetDateMonth: ", month);
    const QDate d = DateTimeToQDate(date);
    return WithDate(date, d.year(), month, d.day());
}

TDateTime SetDateDay(int day, TDateTime date)
{
    // Day 31 is accepted for every month, because WithDate cuts it to the last day there is.
    if (day < 1 || day > 31)
        InvalidDateArgument("Invalid day value in SetDateDay: ", day);
    const QDate d = DateTimeToQDate(date);
    return WithDate(date, d.year(), d.month(), day);
}

TDateTime SetDateDayOfWeek(int dayOfWeek, TDateTime date)
{
    if (dayOfWeek < 1 || dayOfWeek > 7)
        InvalidDateArgument("Invalid day of week value in SetDateDayOfWeek: ", dayOfWeek);
    // The date stays within its week from Monday to Sunday: from Wednesday, 3, to day 1 is 2 days
    // back.
    return IncDay(date, dayOfWeek - DayOfTheWeek(date));
}

TDateTime SetDateMonthOfQuarter(int n, TDateTime date)
{
    if (n < 1 || n > 3)
        InvalidDateArgument("Invalid month value in SetDateMonthOfQuarter: ", n);
    const int month = DateTimeToQDate(date).month();
    // Integer division finds the month before the quarter: August gives 7 / 3 * 3 = 6, so n = 1
    // selects July. The day may be cut to the new month's length.
    return SetDateMonth((month - 1) / 3 * 3 + n, date);
}

TDateTime AddMonthToQuarter(int n, TDateTime date)
{
    if (n < 0 || n > 2)
        InvalidDateArgument("Invalid month value in AddMonthToQuarter: ", n);
    // The months are added to the date's own month, not to the start of its quarter.
    return IncMonth(date, n);
}

TDateTime FirstDayOfNextWeek(TDateTime date)
{
    const QDate d = DateTimeToQDate(date);
    // Weeks start on Sunday here, unlike in SetDateDayOfWeek. The remainder makes Sunday 0, so a
    // Sunday moves on 7 days and a Saturday 1. The time of day is dropped.
    return Midnight(d.addDays(7 - d.dayOfWeek() % 7));
}

TDateTime LastDayOfMonth(TDateTime date)
{
    const QDate d = DateTimeToQDate(date);
    return Midnight(QDate(d.year(), d.month(), d.daysInMonth()));
}

TDateTime FirstDayOfQuarter(TDateTime date)
{
    const QDate d = DateTimeToQDate(date);
    return Midnight(QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1));
}

TDateTime LastDayOfQuarter(TDateTime date)
{
    const QDate d = DateTimeToQDate(date);
    // Adding 3 to the month before the quarter gives its last month: May leads to 3 + 3 = 6, so
    // the result is June 30 at midnight.
    const QDate first(d.year(), (d.month() - 1) / 3 * 3 + 3, 1);
    return Midnight(QDate(first.year(), first.month(), first.daysInMonth()));
}

TDateTime LastDayOfYear(TDateTime date)
{
    return Midnight(QDate(DateTimeToQDate(date).year(), 12, 31));
}

TDateTime RoundDateTime(int unit, bool truncate, TDateTime date)
{
    double factor = 0;
    if (unit == 1)
        factor = 86400;
    else if (unit == 2)
        factor = 1440;
    else
        return date;
    // Counts whole seconds for unit 1 or minutes for unit 2. With minutes, 0.5005 gives 720.72
    // units: truncated that is 720, or 0.5 days, rounded it is 721.
    const double units = std::trunc(date * factor + (truncate ? 0 : 0.5));
    // The result is set to a whole number of milliseconds, which removes the error left by the
    // division.
    return static_cast<double>(std::llround(units / factor * 86400000.0)) / 86400000.0;
}

// ---- Passwords ----------------------------------------------------------------------------------

namespace {

struct TPasswordKinds {
    bool Upper, Lower, Digit, Symbol;
    int Count() const { return int(Upper) + int(Lower) + int(Digit) + int(Symbol); }
};

TPasswordKinds RequiredKinds(TPasswordCharClasses c)
{
    // pcLetters asks for both cases and pcAll for all four kinds. No flags at all require nothing.
    return {(c & (pcUpperCase | pcLetters | pcAll)) != 0, (c & (pcLowerCase | pcLetters | pcAll)) != 0,
        (c & (pcDigits | pcAll)) != 0, (c & (pcSymbols | pcAll)) != 0};
}

bool IsPasswordSymbol(QChar c)
{
    const char16_t u = c.unicode();
    // These ranges are the printable ASCII characters that are neither letters, digits nor the
    // space. They include every symbol in the pool of PasswordCharacters, so a drawn symbol
    // satisfies the rule.
    return (u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96) || (u >= 123 && u <= 126);
}

} // namespace

QString PasswordCharacters(TPasswordCharClasses classes)
{
    // With no flags the pool holds all kinds, although none is then required.
    const TPasswordKinds k = RequiredKinds(classes == 0 ? TPasswordCharClasses(pcAll) : classes);
    QString pool;
    if (k.Upper)
        pool += QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    if (k.Lower)
        pool += QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    if (k.Digit)
        pool += QStringLiteral("0123456789");
    if (k.Symbol)
        pool += QStringLiteral("_!+,-.()<>[]{}");
    return pool;
}

QString RandomPasswordText(int length, TPasswordCharClasses classes)
{
    const QString pool = PasswordCharacters(classes);
    QString r;
    if (pool.isEmpty())
        return r; // only flags outside the known classes: nothing to draw from
    // The system generator takes its numbers from the operating system. A generator with a fixed
    // seed would repeat its passwords.
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        r += pool.at(static_cast<qsizetype>(random->bounded(static_cast<quint32>(pool.size()))));
    return r;
}

QString GeneratePassword(int length, TPasswordCharClasses classes)
{
    const int needed = RequiredKinds(classes).Count();
    // A length below the number of required kinds could never pass the check, and the loop below
    // would not end. The pool is tested as well, since unknown flags require nothing and yet leave
    // nothing to draw from.
    if (length < needed || PasswordCharacters(classes).isEmpty())
        throw Exception(Format(QStringLiteral("Cannot generate a password of %d characters: the required kinds of "
                                              "characters need at least %d."),
            {length, std::max(needed, 1)}));
    // Every request that passes the check above succeeds with a probability of 5 % or more per draw.
    for (;;) {
        // A password that fails is thrown away whole. Forcing in a missing character would make
        // some passwords more likely than others.
        const QString password = RandomPasswordText(length, classes);
        QString message;
        if (CheckPasswordRules(password, classes, length, message))
            return password;
    }
}

bool CheckPasswordRules(const QString &password, TPasswordCharClasses classes, int minimumLength, QString &message)
{
    message.clear();
    if (minimumLength > 0 && password.size() < minimumLength) {
        message = Format(QStringLiteral("Password must be at least %d characters long."), {minimumLength});
        return false;
    }
    if (password.contains(QLatin1Char(' '))) {
        message = QStringLiteral("Password must not contain spaces.");
        return false;
    }
    // Only ASCII characters count towards a kind. An accented letter is accepted but fulfils none
    // of the requirements.
    bool upper = false, lower = false, digit = false, symbol = false;
    for (const QChar c : password) {
        const char16_t u = c.unicode();
        upper = upper || (u >= 'A' && u <= 'Z');
        lower = lower || (u >= 'a' && u <= 'z');
        digit = digit || (u >= '0' && u <= '9');
        symbol = symbol || IsPasswordSymbol(c);
    }
    const TPasswordKinds k = RequiredKinds(classes);
    // One broken rule is reported at a time, in this order, after length and spaces. An empty
    // message is what marks success.
    if (k.Upper && !upper)
        message = QStringLiteral("Password must contain an upper case character.");
    else if (k.Lower && !lower)
        message = QStringLiteral("Password must contain a lower case character.");
    else if (k.Digit && !digit)
        message = QStringLiteral("Password must contain a numeric character.");
    else if (k.Symbol && !symbol)
        message = QStringLiteral("Password must contain a special symbol character.");
    return message.isEmpty();
}

// ---- Postal addresses ---------------------------------------------------------------------------

QString JoinWithSeparator3(const QString &a, const QString &b, const QString &c, const QString &separator)
{
    return JoinWithSeparator(JoinWithSeparator(a, b, separator), c, separator);
}

QString FormatPostalAddressBlock(const QString &street1, const QString &street2, const QString &street3,
    const QString &separator, const QString &city, const QString &state, const QString &zip, const QString &country)
{
    static const QStringList unitedStates {QStringLiteral("USA"), QStringLiteral("UNITED STATES"), QStringLiteral("US"),
        QStringLiteral("U.S."), QStringLiteral("U.S.A.")};
    QString r = JoinWithSeparator3(Trim(street1), Trim(street2), Trim(street3), separator);
    r = JoinWithSeparator(r, Trim(city), separator);
    r = JoinWithSeparator(r, Trim(state), QStringLiteral(", "));
    r = JoinWithSeparator(r, Trim(zip), QStringLiteral(" "));
    const QString land = Trim(country);
    // The country is left out for these United States spellings in any case. Any other goes on a
    // line of its own, whatever separator the caller chose.
    if (!unitedStates.contains(AsciiUpperCase(land)))
        r = JoinWithSeparator(r, land, QStringLiteral("\r\n"));
    return r;
}

QString AppendCityStateZipCountry(const QString &text, const QString &city, const QString &state,
    const QString &separator, const QString &zip, const QString &country)
{
    QString r = JoinWithSeparator3(text, city, state, separator);
    r = JoinWithSeparator(r, zip, QStringLiteral(" "));
    // Only "USA", in any case, is left out here, so "US" is printed. The parts are used untrimmed,
    // unlike in FormatPostalAddressBlock.
    if (AsciiUpperCase(country) != QLatin1String("USA"))
        r = JoinWithSeparator(r, country, separator);
    return r;
}

QString FormatPostalAddress(const QString &street1, const QString &street2, const QString &street3,
    const QString &separator, const QString &city, const QString &state, const QString &zip, const QString &country)
{
    return AppendCityStateZipCountry(
        JoinWithSeparator3(street1, street2, street3, separator), city, state, separator, zip, country);
}

// ---- 128-member integer set ---------------------------------------------------------------------

namespace {

void CheckMaskValue(int value, const char *operation)
{
    if (value < 0)
        throw Exception(
            QStringLiteral("Value less than 0 is not supported in T128BitMask.") + QLatin1String(operation));
    if (value > 127)
        throw Exception(
            QStringLiteral("Value greater than 127 is not supported in T128BitMask.") + QLatin1String(operation));
}

} // namespace

quint32 &T128BitMask::Word(int value, const char *operation)
{
    CheckMaskValue(value, operation);
    // The table lets a computed index reach the four separate fields: 70 lands in word 70 / 32 =
    // 2, which is i3, at bit 70 % 32 = 6. The check must come first, as it keeps the index within
    // 0 to 3.
    quint32 *words[] = {&i1, &i2, &i3, &i4};
    return *words[value / 32];
}

void T128BitMask::Init(std::initializer_list<int> values)
{
    Clear();
    // A value out of range throws in the middle of the loop; the old members are gone by then and
    // the values before it are already in.
    for (const int v : values)
        Include(v);
}

void T128BitMask::Include(int value)
{
    // The unsigned 1 makes the shift to bit 31 well defined. Including a member again changes
    // nothing.
    Word(value, "Include") |= 1u << (value % 32);
}

void T128BitMask::Include(const T128BitMask &mask)
{
    i1 |= mask.i1;
    i2 |= mask.i2;
    i3 |= mask.i3;
    i4 |= mask.i4;
}

void T128BitMask::Include(const QList<int> &values)
{
    for (const int v : values)
        Include(v);
}

void T128BitMask::Exclude(int value)
{
    Word(value, "Exclude") &= ~(1u << (value % 32));
}

void T128BitMask::Exclude(const T128BitMask &mask)
{
    i1 &= ~mask.i1;
    i2 &= ~mask.i2;
    i3 &= ~mask.i3;
    i4 &= ~mask.i4;
}

bool T128BitMask::Has(int value) const
{
    // A value outside 0 to 127 throws here too; it is not reported as absent.
    CheckMaskValue(value, "Has");
    const quint32 words[] = {i1, i2, i3, i4};
    return (words[value / 32] >> (value % 32)) & 1u;
}

QList<int> T128BitMask::ToArray() const
{
    QList<int> r;
    const quint32 words[] = {i1, i2, i3, i4};
    // Walking words and bits upwards gives the members in ascending order.
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 32; ++b)
            if ((words[w] >> b) & 1u)
                r.append(w * 32 + b);
    return r;
}

int T128BitMask::Count() const
{
    return std::popcount(i1) + std::popcount(i2) + std::popcount(i3) + std::popcount(i4);
}

QString GetLocalComputerName()
{
    // The name is cut to 256 characters before trimming, so the result can be shorter but not
    // longer.
    return Trim(QSysInfo::machineHostName().left(256));
}

} // namespace bcv
