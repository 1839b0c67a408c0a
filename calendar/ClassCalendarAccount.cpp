/*
 * Implements the provider-neutral base of calendar accounts, calendars and events, together with
 * the conversion of colour texts into colour values and colour identifiers. An account owns its
 * calendars and two colour tables keyed by text id; each calendar reaches the tables through a
 * back pointer to its account. After a login, AuthenticationDone stamps the time that
 * NeedsAuthentication later measures against and hands the authentication to the calendars held at
 * that moment. Events carry times with an optional zone, an empty zone meaning that the time is
 * already UTC.
 */
#include "calendar/ClassCalendarAccount.h"

#include "calendar/CalendarTime.h"
#include "foundation/core/Exception.h"
#include "foundation/text/StdStringCutter.h"

#include <cmath>

namespace bcv {

namespace {
struct NamedColor {
    const char *Name;
    // Red sits in the lowest byte and blue in the third, so clRed is 0x0000FF and clBlue is
    // 0xFF0000.
    quint32 Value;
};
// The colour names of stored colour texts.
constexpr NamedColor ColorNames[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", clNone},
    {"clDefault", clDefault},
};

// Tries the colour names first, ignoring case, then reads a hexadecimal number after "$" or "0x",
// and otherwise a decimal one.
quint32 StringToColor(const QString &AText)
{
    for (const NamedColor &c : ColorNames)
        if (AText.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0)
            return c.Value;
    bool ok = false;
    qint64 value = 0;
    if (AText.startsWith(QLatin1Char('$')))
        value = AText.mid(1).toLongLong(&ok, 16);
    else if (AText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = AText.mid(2).toLongLong(&ok, 16);
    else
        value = AText.toLongLong(&ok, 10);
    // The range spans both signed and unsigned 32-bit values, so -1 is accepted and becomes
    // 0xFFFFFFFF in the cast below.
    if (!ok || value < -2147483648LL || value > 0xFFFFFFFFLL)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(AText));
    return static_cast<quint32>(value);
}
} // namespace

// -- TCalendarColor

QString TCalendarColor::SaveToString(const QString &AName) const
{
    return AName + QLatin1Char('|') + Foreground + QLatin1Char('|') + Background;
}

void TCalendarColor::SaveToStrings(const QString &AName, QStringList &ALines) const
{
    if (!IsEmpty())
        ALines.append(SaveToString(AName));
}

quint32 TCalendarColor::HtmlToColor(const QString &AText)
{
    // The pairs are swapped to put red lowest: "#FF8000" becomes "$0080FF". A "#" text of another
    // length falls through to StringToColor, which throws.
    if (AText.startsWith(QLatin1Char('#')) && (AText.size() == 7 || AText.size() == 9))
        return StringToColor(QLatin1Char('$') + AText.mid(5, 2) + AText.mid(3, 2) + AText.mid(1, 2));
    return StringToColor(AText);
}

qint64 TCalendarColor::ColorToColorID(quint32 AColor)
{
    // Bit 32 separates an explicit colour from a palette index and from 0, which means no colour.
    // Red, 0x0000FF, gives 0x1000000FF, and black gives 0x100000000 rather than 0.
    return static_cast<qint64>(static_cast<qint32>(AColor)) | (qint64(1) << 32);
}

qint64 TCalendarColor::HtmlToColorID(const QString &AText, qint64 ADefault)
{
    if (AText.isEmpty())
        return ADefault;
    try {
        return ColorToColorID(HtmlToColor(AText));
    } catch (const Exception &) {
        return ADefault;
    }
}

bool TCalendarColor::ExtractColorFromColorID(qint64 AColorID, quint32 &AColor, int &AIndex)
{
    AColor = clNone;
    AIndex = -1;
    if (AColorID == 0)
        return true;
    // An empty upper half marks a palette index: 11 returns false with AIndex 11 and AColor left
    // at clNone.
    if ((static_cast<quint64>(AColorID) >> 32) == 0) {
        AIndex = static_cast<int>(AColorID & 0xFFFFFFFF);
        return false;
    }
    const quint32 lower = static_cast<quint32>(AColorID & 0xFFFFFFFF);
    if (lower != 0)
        AColor = lower;
    return true;
}

void LoadCalendarColors(TCalendarColors &AColors, const QString &AText)
{
    // The table is emptied before parsing, so when a bad line throws, the old entries are gone and
    // the lines before it are already loaded.
    AColors.clear();
    if (AText.isEmpty())
        return;
    QString text = AText;
    // CR LF has to be replaced before the lone CR; the other way round each CR LF would turn into
    // two breaks with an empty line between them.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Splitting after a final break yields one empty last element, which has no bars and would
    // make the loop throw.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    for (const QString &line : lines) {
        QString id, foreground, background;
        qsizetype pos = ReadTrimmedToken(1, line, QLatin1Char('|'), id);
        pos = ReadTrimmedToken(pos, line, QLatin1Char('|'), foreground);
        ReadTrimmedToken(pos, line, QChar(0), background);
        // A repeated id replaces the earlier entry, so the last line wins.
        AColors.insert(id, TCalendarColor::Create(foreground, background));
    }
}

QString SaveCalendarColors(const TCalendarColors &AColors)
{
    QStringList lines;
    for (auto it = AColors.cbegin(); it != AColors.cend(); ++it)
        it.value().SaveToStrings(it.key(), lines);
    return lines.join(QStringLiteral("\r\n")).trimmed();
}

// -- TCalendarAccount

TCalendarAccount::TCalendarAccount(TCalendarAccountType AType) : FType(AType) { }

TCalendarAccount::~TCalendarAccount() = default;

void TCalendarAccount::Disconnect()
{
    IsConnected = false;
    // Zero makes NeedsAuthentication return true until AuthenticationDone runs again. The
    // calendars stay in the account.
    LastAuthUTC = 0;
}

TCalendar *TCalendarAccount::GetCalendar(const QString &ACalendarID) const
{
    for (const auto &calendar : FCalendars)
        if (calendar->ResourceID == ACalendarID)
            return calendar.get();
    return nullptr;
}

quint32 TCalendarAccount::GetCalendarBackgroundColor(const QString &AColorID) const
{
    const auto it = FCalendarColors.constFind(AColorID);
    if (it == FCalendarColors.cend())
        return clNone;
    // An empty or unreadable background ends up as clNone, as an unknown id does. The mask drops
    // the bit 32 marker, so 0x1000000FF comes back as 0x0000FF.
    return static_cast<quint32>(TCalendarColor::HtmlToColorID(it->Background, clNone) & 0xFFFFFFFF);
}

quint32 TCalendarAccount::GetCalendarEventBackgroundColor(const QString &AColorID) const
{
    const auto it = FCalendarEventColors.constFind(AColorID);
    if (it == FCalendarEventColors.cend())
        return clNone;
    return static_cast<quint32>(TCalendarColor::HtmlToColorID(it->Background, clNone) & 0xFFFFFFFF);
}

bool TCalendarAccount::NeedsAuthentication(TDateTime ANowUTC) const
{
    if (AuthMethod() == TAuthMethod::amNone || LastAuthUTC == 0)
        return true;
    // Without a retry interval, an authentication once made does not expire by time.
    if (RetryAuthInMinutes == 0)
        return false;
    const TDateTime now = ANowUTC != 0 ? ANowUTC : NowUTC();
    // TDateTime counts days, hence the factor 24 * 60. With a limit of 60, a difference of 0.05
    // days is 72 minutes and asks for a new login; exactly 60 minutes does not.
    return (now - LastAuthUTC) * 24 * 60 > RetryAuthInMinutes;
}

void TCalendarAccount::AuthenticationDone()
{
    LastAuthUTC = NowUTC();
    for (const auto &calendar : FCalendars)
        calendar->CopyAuthInfo(*this);
}

TCalendar *TCalendarAccount::AdoptCalendar(std::unique_ptr<TCalendar> ACalendar)
{
    FCalendars.push_back(std::move(ACalendar));
    // The returned pointer stays valid while the vector grows, because only the unique_ptr objects
    // move. It dies with the calendar, at the latest when the account is destroyed.
    return FCalendars.back().get();
}

// -- TCalendar

TCalendar::TCalendar(TCalendarAccount *AAccount) : TCalendarHttp(AAccount), FAccount(AAccount) { }

TCalendar::~TCalendar() = default;

QString TCalendar::GetEventColorID(quint32 AColor) const
{
    // HasEventColorTable is false without an account, so FAccount can be dereferenced below.
    if (AColor == clDefault || AColor == clNone || !HasEventColorTable())
        return QString();
    const TCalendarColors &colors = FAccount->CalendarEventColors();
    // The ids are walked in text order, so among equal backgrounds "10" is found before "2".
    for (auto it = colors.cbegin(); it != colors.cend(); ++it) {
        try {
            if (it.value().BackgroundAsColor() == AColor)
                return it.key();
        } catch (const Exception &) {
            // An unreadable colour text matches nothing.
        }
    }
    return QString();
}

TCalendarAccountType TCalendar::GetCalendarAccountType() const
{
    return FAccount ? FAccount->CalendarAccountType() : TCalendarAccountType::catUnknown;
}

const TCalendarColors *TCalendar::GetCalendarColors() const
{
    return FAccount ? &FAccount->CalendarColors() : nullptr;
}

const TCalendarColors *TCalendar::GetCalendarEventColors() const
{
    return FAccount ? &FAccount->CalendarEventColors() : nullptr;
}

bool TCalendar::HasEventColorTable() const
{
    return FAccount && !FAccount->CalendarColors().isEmpty();
}

bool TCalendar::SupportsSync() const
{
    return FAccount && FAccount->SupportsSync();
}

// -- TCalendarEvent

TCalendarEvent::TCalendarEvent(TCalendar *ACalendar) : Calendar(ACalendar) { }

TDateTime TCalendarEvent::StartTimeUTC() const
{
    // A start of 0 counts as unset and is returned unconverted, whatever the zone.
    return StartTime == 0 || StartTimeZone.isEmpty() ? StartTime : ZoneTimeToUtc(StartTime, GetTimeZone(StartTimeZone));
}

TDateTime TCalendarEvent::FinishTimeUTC() const
{
    return FinishTime == 0 || FinishTimeZone.isEmpty() ? FinishTime
                                                       : ZoneTimeToUtc(FinishTime, GetTimeZone(FinishTimeZone));
}

TCalendarAccountType TCalendarEvent::CalendarAccountType() const
{
    return Calendar ? Calendar->GetCalendarAccountType() : TCalendarAccountType::catUnknown;
}

// This is the id of the calendar the event belongs to; the event's own id is EventID.
QString TCalendarEvent::ResourceID() const
{
    return Calendar ? Calendar->ResourceID : QString();
}

void TCalendarEvent::Clear()
{
    TCalendar *calendar = Calendar;
    Location.clear();
    Summary.clear();
    StartTime = FinishTime = 0;
    Description.clear();
    DescriptionHTML.clear();
    EventID.clear();
    ICalUID.clear();
    Visibility = TVisibility::viDefault;
    Status = TStatus::stConfirmed;
    Sensitivity = TSensitivity::seNormal;
    Transparency = TTransparency::trBusy;
    Recurrence.clear();
    IsAllDayEvent = false;
    RecurringEventID.clear();
    ETag.clear();
    Sequence.clear();
    UpdatedUTC = CreatedUTC = 0;
    StartTimeZone.clear();
    FinishTimeZone.clear();
    ColorId = 0;
    HasAttachments = false;
    CalendarEventType = TCalendarEventType::cetNone;
    RawData.clear();
    WebLink.clear();
    OriginalStartTime = 0;
    OriginalStartTimeZone.clear();
    OriginalFinishTimeZone.clear();
    Calendar = calendar;
}

// Overwrites only the fields it names and does not call Clear. On a reused event, values such as
// ETag, ICalUID, Status and ColorId therefore survive from before.
void TCalendarEvent::CopyFrom(const TSchedulerEvent &AEvent)
{
    const auto trimmed = [](const QString &AText) {
        // Strips every code unit up to 32 from both ends, control characters included, but keeps a
        // non-breaking space, which QString::trimmed would remove. A text of blanks alone becomes
        // empty.
        qsizetype begin = 0, end = AText.size();
        while (begin < end && AText.at(begin).unicode() <= 32)
            ++begin;
        while (end > begin && AText.at(end - 1).unicode() <= 32)
            --end;
        return AText.mid(begin, end - begin);
    };
    Summary = trimmed(AEvent.Caption);
    Description = trimmed(AEvent.Message);
    DescriptionHTML = trimmed(AEvent.FormattedMessage);
    Location = trimmed(AEvent.Location);
    IsAllDayEvent = AEvent.AllDay;
    EventID = trimmed(AEvent.EventID);
    CalendarEventType = TCalendarEventTypeHelper::FromSchedulerEventType(AEvent.EventType);
    WebLink = trimmed(AEvent.WebLink);
    RecurringEventID = trimmed(AEvent.ParentID);
    if (AEvent.AllDay) {
        // All-day times are brought to whole days, 45000.4 to 45000 and 45000.6 to 45001, and keep
        // their zones, since a day is meant and not an instant.
        StartTime = std::round(AEvent.Start);
        FinishTime = std::round(AEvent.Finish);
        StartTimeZone = CalendarZoneId(AEvent.StartTimeZone);
        FinishTimeZone = CalendarZoneId(AEvent.FinishTimeZone);
    } else {
        StartTime = AEvent.UtcStart();
        FinishTime = AEvent.UtcFinish();
        // The times above are UTC now; a zone left here would make StartTimeUTC and FinishTimeUTC
        // convert them a second time.
        StartTimeZone.clear();
        FinishTimeZone.clear();
    }
    if (AEvent.ParentID.isEmpty())
        Recurrence.clear();
}

} // namespace bcv
