/*
 * Signs in to the service's JSON API and carries calendars and events both ways between it and the
 * program's model. The account holds the tokens and builds the URLs and JSON requests; its
 * calendars call back into it, after letting it refresh the token, for listing, patching and
 * posting. Listed events pass through ReadOffice365Event, which settles their type and zones, and
 * a full listing is then compared with each series' own recurrence to find cancelled occurrences.
 * Written events pass through BuildEventObject. FDeltaToken is the state kept between listings: it
 * decides whether the next one continues or starts afresh.
 */
#include "calendar/ClassOffice365CalendarAccount.h"

#include "calendar/CalendarTime.h"
#include "calendar/ClassOffice365Recurrence.h"
#include "foundation/core/Exception.h"
#include "foundation/crypto/SettingsCipher.h"
#include "foundation/text/LibWinToIanaMap.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace bcv {

namespace {
// The offline_access part makes the server issue a refresh token, without which Authenticate could
// not renew access.
constexpr char CalendarScope[] = "https://graph.microsoft.com/Calendars.ReadWrite offline_access";

QString Text(const QJsonObject &AObject, const char *AName)
{
    return AObject.value(QLatin1String(AName)).toString();
}

// The text carries no zone mark: callers either append a Z themselves or send the zone in a member
// of its own.
QString IsoText(TDateTime AValue)
{
    return DateTimeToQDateTime(AValue, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

/// The service's colour names and their colours (red in the lowest byte); others give none.
quint32 ColorOfName(const QString &AName)
{
    static const QList<QPair<QString, quint32>> Colors = {{QStringLiteral("lightBlue"), 0xF5D1A6},
        {QStringLiteral("lightGreen"), 0x8ED287}, {QStringLiteral("lightOrange"), 0x73ABFC},
        {QStringLiteral("lightGray"), 0xC0C0C0}, {QStringLiteral("lightYellow"), 0x7AD0F4},
        {QStringLiteral("lightTeal"), 0xCCDA4A}, {QStringLiteral("lightPink"), 0xC08CF0},
        {QStringLiteral("lightBrown"), 0x87A2CB}, {QStringLiteral("lightRed"), 0x9B8CF8}};
    for (const auto &color : Colors)
        if (color.first == AName)
            return color.second;
    return clNone;
}

// Gives the time as wall clock in AZone. A missing or non-object value gives 0 and an empty zone,
// so nothing from an earlier read survives.
void ReadTime(const QJsonValue &AValue, TDateTime &ATime, QString &AZone)
{
    ATime = 0;
    AZone.clear();
    if (!AValue.isObject())
        return;
    const QJsonObject object = AValue.toObject();
    AZone = Text(object, "timeZone");
    const bool hadOffset = TCalendarHttp::IsoToDateTime(Text(object, "dateTime"), ATime);
    // A text with its own offset has been brought to UTC, so it is moved into the named zone to
    // keep time and zone a matching pair. The target zone is the first argument, the source zone
    // the second.
    if (hadOffset && !AZone.isEmpty())
        ATime = TCalendarHttp::ConvertTimeZone(AZone, QStringLiteral("Etc/UTC"), ATime);
}

// The name is found in two steps, to an IANA zone and from there to its Windows name. When the map
// has no Windows name the result is "UTC", so the member sent to the service is never empty.
QString WindowsZoneName(const QString &AZone)
{
    const QTimeZone zone = WinToIanaMap::TryTransformLocalToIana(CalendarTimeZone(AZone));
    const QString name = WinToIanaMap::IanaTzNameToWindowsTzName(QString::fromLatin1(zone.id()));
    return name.isEmpty() ? QStringLiteral("UTC") : name;
}
} // namespace

// The order matters here: the type is settled before the times, because only a series gets its
// zone back at the end, and an occurrence must save its original start before the zones are
// cleared.
void ReadOffice365Event(const QJsonObject &AObject, TCalendarEvent &AEvent)
{
    // Kept before any early return, so removals and objects without an id also carry their source
    // text.
    AEvent.RawData = QString::fromUtf8(QJsonDocument(AObject).toJson(QJsonDocument::Compact));
    AEvent.EventID = Text(AObject, "id");
    if (AObject.contains(QLatin1String("@removed"))) {
        // A removal of a delta listing: the event is gone.
        AEvent.CalendarEventType = TCalendarEventType::cetException;
        AEvent.Status = TStatus::stCancelled;
        // A removal is read for its id alone. The remaining fields, RecurringEventID among them,
        // stay as the new event had them.
        return;
    }
    if (AEvent.EventID.isEmpty())
        return;
    AEvent.RecurringEventID = Text(AObject, "seriesMasterId");
    AEvent.ICalUID = Text(AObject, "iCalUId");
    AEvent.Summary = Text(AObject, "subject");
    AEvent.Sequence = Text(AObject, "changeKey");
    AEvent.WebLink = Text(AObject, "webLink");
    TDateTime value = 0;
    TCalendarHttp::IsoToDateTime(Text(AObject, "createdDateTime"), value);
    AEvent.CreatedUTC = value;
    // Reset so that a missing modification date cannot take over the creation date read just
    // before.
    value = 0;
    TCalendarHttp::IsoToDateTime(Text(AObject, "lastModifiedDateTime"), value);
    // An event without a modification date counts as changed now.
    AEvent.UpdatedUTC = value != 0 ? value : NowUTC();
    AEvent.IsAllDayEvent = AObject.value(QLatin1String("isAllDay")).toBool();
    AEvent.HasAttachments = AObject.value(QLatin1String("hasAttachments")).toBool();
    AEvent.Location
        = AObject.value(QLatin1String("location")).toObject().value(QLatin1String("displayName")).toString();
    const QJsonObject body = AObject.value(QLatin1String("body")).toObject();
    // With an HTML body the plain description comes from the service's preview, so it may be
    // shorter than the HTML text. With a text body the content itself is the description and the
    // HTML is emptied.
    if (body.value(QLatin1String("contentType")).toString().compare(QLatin1String("html"), Qt::CaseInsensitive) == 0) {
        AEvent.Description = Text(AObject, "bodyPreview");
        AEvent.DescriptionHTML = Text(body, "content");
    } else {
        AEvent.Description = Text(body, "content");
        AEvent.DescriptionHTML.clear();
    }
    const QString showAs = Text(AObject, "showAs").toLower();
    // Only "free" leaves the time open. A tentative event still blocks it and is told apart by its
    // Status, so "tentative" gives trBusy with stTentative, and "oof" gives trBusy with
    // stConfirmed.
    AEvent.Transparency = showAs == QLatin1String("free") ? TTransparency::trFree : TTransparency::trBusy;
    AEvent.Status = showAs == QLatin1String("tentative") ? TStatus::stTentative : TStatus::stConfirmed;
    const QString sensitivity = Text(AObject, "sensitivity").toLower();
    AEvent.Sensitivity = sensitivity == QLatin1String("personal") ? TSensitivity::sePersonal
        : sensitivity == QLatin1String("private")                 ? TSensitivity::sePrivate
        : sensitivity == QLatin1String("confidential")            ? TSensitivity::seConfidential
                                                                  : TSensitivity::seNormal;
    AEvent.OriginalStartTimeZone = Text(AObject, "originalStartTimeZone");
    AEvent.OriginalFinishTimeZone = Text(AObject, "originalEndTimeZone");
    // This marker stands for a custom zone and names none that could be looked up. Cleared, it
    // skips the conversion of the original start below, and a series then stays in UTC.
    for (QString *zone : {&AEvent.OriginalStartTimeZone, &AEvent.OriginalFinishTimeZone})
        if (zone->compare(QLatin1String("tzone://Microsoft/Custom"), Qt::CaseInsensitive) == 0)
            zone->clear();
    value = 0;
    // The original start arrives in UTC and is stored as wall clock of the original zone.
    // AddCancelledOccurrences turns it back with the same zone, so the two fields must stay a
    // pair.
    if (TCalendarHttp::IsoToDateTime(Text(AObject, "originalStart"), value) && !AEvent.OriginalStartTimeZone.isEmpty())
        value = TCalendarHttp::ConvertTimeZone(AEvent.OriginalStartTimeZone, QStringLiteral("Etc/UTC"), value);
    AEvent.OriginalStartTime = value;
    const QJsonValue recurrence = AObject.value(QLatin1String("recurrence"));
    // Stored with capitalised names and numbers as text, the form that TOffice365Recurrence
    // parses.
    AEvent.Recurrence = recurrence.isObject()
        ? QString::fromUtf8(QJsonDocument(StoredNamesFromGraph(recurrence.toObject())).toJson(QJsonDocument::Compact))
        : QString();
    const QString type = Text(AObject, "type");
    // A first guess from the service's word, corrected below once the recurrence and the series id
    // are known. A missing type gives cetException, which survives only if the event belongs to no
    // series.
    AEvent.CalendarEventType = type == QLatin1String("occurrence") ? TCalendarEventType::cetOccurrence
        : type == QLatin1String("exception")                       ? TCalendarEventType::cetCustom
        : type == QLatin1String("seriesMaster")                    ? TCalendarEventType::cetPattern
        : type.isEmpty()                                           ? TCalendarEventType::cetException
                                                                   : TCalendarEventType::cetNone;
    ReadTime(AObject.value(QLatin1String("start")), AEvent.StartTime, AEvent.StartTimeZone);
    ReadTime(AObject.value(QLatin1String("end")), AEvent.FinishTime, AEvent.FinishTimeZone);
    // A readable recurrence makes the event a series whatever its type said. An unreadable one is
    // dropped, so a "seriesMaster" with a broken recurrence and no series id ends up as a single
    // event, cetNone.
    if (!AEvent.Recurrence.isEmpty() && TOffice365Recurrence::IsValidJsonString(AEvent.Recurrence)) {
        AEvent.CalendarEventType = TCalendarEventType::cetPattern;
    } else {
        AEvent.Recurrence.clear();
        if (!AEvent.RecurringEventID.isEmpty()) {
            // Any member of a series that is not a plain occurrence counts as a changed one.
            if (AEvent.CalendarEventType != TCalendarEventType::cetOccurrence)
                AEvent.CalendarEventType = TCalendarEventType::cetCustom;
        } else if (AEvent.CalendarEventType != TCalendarEventType::cetException) {
            AEvent.CalendarEventType = TCalendarEventType::cetNone;
        }
    }
    // A plain occurrence was never moved, so its start is also its original start. This must come
    // before the code below converts StartTime and clears StartTimeZone.
    if (AEvent.CalendarEventType == TCalendarEventType::cetOccurrence) {
        AEvent.OriginalStartTime = AEvent.StartTime;
        AEvent.OriginalStartTimeZone = AEvent.StartTimeZone;
    }
    if (AEvent.IsAllDayEvent) {
        // Half a millisecond is added before cutting to the day, so a midnight that came out
        // slightly low keeps its date: 45291.999999999 becomes about 45292.000000005 and then
        // 45292, where a bare floor would give 45291. All-day dates carry no zone, hence the
        // clearing and the early return.
        AEvent.StartTime = std::floor(AEvent.StartTime + 0.5 / 86400000);
        AEvent.FinishTime = std::floor(AEvent.FinishTime + 0.5 / 86400000);
        AEvent.StartTimeZone.clear();
        AEvent.FinishTimeZone.clear();
        return;
    }
    // Both conversions need the zones, which are cleared right after. From here on an empty zone
    // means that the time is in UTC.
    const TDateTime startUtc = ZoneTimeToUtc(AEvent.StartTime, CalendarTimeZone(AEvent.StartTimeZone));
    const TDateTime finishUtc = ZoneTimeToUtc(AEvent.FinishTime, CalendarTimeZone(AEvent.FinishTimeZone));
    AEvent.StartTime = startUtc;
    AEvent.FinishTime = finishUtc;
    AEvent.StartTimeZone.clear();
    AEvent.FinishTimeZone.clear();
    if (AEvent.CalendarEventType == TCalendarEventType::cetPattern) {
        // A series keeps the wall clock of its own zone, so it repeats across daylight-saving changes.
        if (WinToIanaMap::HasWindowsTzName(AEvent.OriginalStartTimeZone)) {
            AEvent.StartTimeZone = WinToIanaMap::TryConvertWindowsTzNameToIanaTzName(AEvent.OriginalStartTimeZone);
            AEvent.StartTime = UtcToZoneTime(startUtc, CalendarTimeZone(AEvent.StartTimeZone));
        }
        // The end has its own zone and is judged separately from the start. Where the map does not
        // know the name, time and zone stay as set above: UTC and empty.
        if (WinToIanaMap::HasWindowsTzName(AEvent.OriginalFinishTimeZone)) {
            AEvent.FinishTimeZone = WinToIanaMap::TryConvertWindowsTzNameToIanaTzName(AEvent.OriginalFinishTimeZone);
            AEvent.FinishTime = UtcToZoneTime(finishUtc, CalendarTimeZone(AEvent.FinishTimeZone));
        }
    }
}

TOffice365CalendarAccount::TOffice365CalendarAccount() : TOAuthCalendarAccount(TCalendarAccountType::catOffice365)
{
    // The endpoints built here use the default OAuthServer. They are built again before each token
    // request, because the host is a public setting that may change after construction.
    RetryAuthInMinutes = 60;
    Scope = QLatin1String(CalendarScope);
    UpdateEndpoints();
}

void TOffice365CalendarAccount::UpdateEndpoints()
{
    // The "common" path accepts accounts of any organisation as well as personal ones.
    AuthorizationEndpoint = QStringLiteral("https://") + OAuthServer + QStringLiteral("/common/oauth2/v2.0/authorize");
    TokenEndpoint = QStringLiteral("https://") + OAuthServer + QStringLiteral("/common/oauth2/v2.0/token");
}

// Deciphers the id and secret at the time of the call, so StoredAppKey and StoredAppSecret must be
// set before Init or this method runs.
void TOffice365CalendarAccount::SetAppInfo()
{
    StoreAppInfo(
        DecryptSettingsString(StoredAppKey), QStringLiteral("Brindlecove"), DecryptSettingsString(StoredAppSecret));
}

void TOffice365CalendarAccount::Init(const QString &ASecurityTokens)
{
    SetAppInfo();
    SetSecurityTokens(ASecurityTokens);
}

void TOffice365CalendarAccount::RequestTokens()
{
    UpdateEndpoints();
    TOAuthCalendarAccount::RequestTokens();
}

// Called at the start of every listing and write, and returns at once while NeedsAuthentication
// says the access token will do. It only refreshes: it never starts a sign-in, so without a
// refresh token it throws.
void TOffice365CalendarAccount::Authenticate()
{
    if (!NeedsAuthentication(Clock ? Clock() : 0))
        return;
    if (Token_Refresh.isEmpty())
        throw Exception(
            QStringLiteral("Cannot connect to the Office365 account: the security tokens have not been provided"));
    UpdateEndpoints();
    RefreshAccessToken();
    AuthenticationDone();
    // Reached only after a successful refresh, because an exception leaves the method earlier.
    // Without a clock the time of the last authentication is not recorded.
    if (Clock)
        LastAuthUTC = Clock();
}

void TOffice365CalendarAccount::Connect()
{
    if (!NeedsConnect())
        return;
    Authenticate();
    // Set last, so a failed authentication leaves the account unconnected.
    IsConnected = true;
}

QString TOffice365CalendarAccount::ApiUrl(const QString &APath) const
{
    return QStringLiteral("https://") + ApiServer + QStringLiteral("/v1.0") + APath;
}

// Sends one request with the account's own authorisation and returns the parsed object. AUrl must
// be complete: either built by ApiUrl or a link taken from an earlier answer.
QJsonObject TOffice365CalendarAccount::RequestJson(
    const QString &AMethod, const QString &AUrl, const QByteArray &ABody) const
{
    // The Prefer header asks for start and end times in UTC. ReadTime still honours whatever zone
    // the answer names.
    QList<TCalendarHttpHeader> headers = {{QStringLiteral("Accept"), QStringLiteral("application/json")},
        {QStringLiteral("Prefer"), QStringLiteral("outlook.timezone=\"UTC\"")}};
    if (!ABody.isEmpty())
        headers.append({QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=utf-8")});
    const TCalendarHttpResponse response = HttpsRequest(AMethod, AUrl, headers, ABody);
    // A 204 answer and an empty body are turned into a 200 with "{}", so a call without content
    // parses to an empty object. Update and Insert take such an object as a failure.
    return ParseJsonResponse(response.Status == 204 ? 200 : response.Status, response.StatusLine,
        response.Body.isEmpty() ? QByteArray("{}") : response.Body);
}

void TOffice365CalendarAccount::RequestCalendars()
{
    // Authentication comes before the clearing, so if it throws, the present calendars remain.
    Authenticate();
    ClearCalendars();
    const QJsonObject list = RequestJson(QStringLiteral("GET"), ApiUrl(QStringLiteral("/me/calendars")));
    for (const QJsonValue &item : list.value(QLatin1String("value")).toArray()) {
        auto calendar = std::make_unique<TOffice365Calendar>(this);
        // The calendar sends some requests itself, such as the one in Delete, and needs its own
        // copy of the tokens.
        calendar->CopyAuthInfo(*this);
        calendar->ReadFrom(item.toObject());
        // Ownership passes to the account here. Until then the unique_ptr frees the calendar if
        // reading the entry throws.
        AdoptCalendar(std::move(calendar));
    }
}

// The new calendar has the tokens but no ResourceID yet, which must be filled in before its events
// can be listed or written. The account owns it; the caller gets a plain pointer.
TCalendar *TOffice365CalendarAccount::AddCalendar()
{
    auto calendar = std::make_unique<TOffice365Calendar>(this);
    calendar->CopyAuthInfo(*this);
    return AdoptCalendar(std::move(calendar));
}

TOffice365Calendar::TOffice365Calendar(TOffice365CalendarAccount *AAccount) : TCalendar(AAccount) { }

TOffice365CalendarAccount *TOffice365Calendar::Account() const
{
    // The cast holds because the constructor accepts no other kind of account.
    return static_cast<TOffice365CalendarAccount *>(CalendarAccount());
}

void TOffice365Calendar::ReadFrom(const QJsonObject &AEntry)
{
    ResourceID = Text(AEntry, "id");
    CalendarName = Text(AEntry, "name");
    Location.clear();
    const QJsonValue canEdit = AEntry.value(QLatin1String("canEdit"));
    // Read-only needs an explicit false; an entry without the member counts as writable.
    IsReadOnly = canEdit.isBool() && !canEdit.toBool();
    const QString owner
        = AEntry.value(QLatin1String("owner")).toObject().value(QLatin1String("address")).toString().trimmed();
    // The owner is stored on the account, not on the calendar. An entry without an address leaves
    // the present value alone.
    if (!owner.isEmpty())
        CalendarAccount()->AccountOwner = owner;
    const quint32 color = ColorOfName(Text(AEntry, "color"));
    // A colour name missing from the table, as well as no name, gives the id 0.
    ColorID = color == clNone ? 0 : TCalendarColor::ColorToColorID(color);
}

TTimeZoneList &TOffice365Calendar::GetTimeZoneList()
{
    // Filled on first use and kept. The list holds Windows names, the kind that events are sent
    // with.
    if (!FTimeZoneList) {
        FTimeZoneList = std::make_unique<TTimeZoneList>();
        FTimeZoneList->Fill(TTimeZoneList::ltWindowsNames);
    }
    return *FTimeZoneList;
}

bool TOffice365Calendar::IsSyncing() const
{
    // True once a listing has ended with a delta link. It turns false while a listing runs, since
    // that clears the token first.
    return SupportsSync() && !FDeltaToken.isEmpty();
}

QString TOffice365Calendar::EventsUrl() const
{
    return Account()->ApiUrl(QStringLiteral("/me/calendars/") + URLEncode(ResourceID) + QStringLiteral("/events"));
}

// Reads page after page until no next link comes, then keeps the delta link for the following
// call. With AFullList the token is ignored and a new round begins. The horizon enters only the
// URL of a new round; a continued round uses the stored link as it is.
std::vector<std::unique_ptr<TCalendarEvent>> TOffice365Calendar::RequestCalendarEvents(bool AFullList)
{
    Account()->Authenticate();
    CopyAuthInfo(*Account());
    const TDateTime horizon = HorizonUTC != 0 ? HorizonUTC : NowUTC() + 365;
    // A delta round of the calendar view from 1970 to the horizon; later listings go on from its
    // delta link and bring changes and removals only.
    QString url = !FDeltaToken.isEmpty() && !AFullList
        ? FDeltaToken
        : Account()->ApiUrl(QStringLiteral("/me/calendars/") + URLEncode(ResourceID)
            + QStringLiteral("/calendarView/delta?startDateTime=1970-01-01T00:00:00.000Z&endDateTime=")
            + IsoText(horizon) + QLatin1Char('Z'));
    // Cleared once its value is in url. If a page fails, the token stays empty and the next call
    // starts a new round instead of continuing from a state that was only half read.
    FDeltaToken.clear();
    std::vector<std::unique_ptr<TCalendarEvent>> result;
    // Searches the events read so far, so a series is found only if it came earlier in the
    // listing. The pointer stays valid while the vector grows, because the events themselves live
    // on the heap.
    const auto seriesOf = [&result](const QString &AID) -> const TCalendarEvent * {
        for (const auto &event : result)
            if (event->EventID == AID && event->CalendarEventType == TCalendarEventType::cetPattern)
                return event.get();
        return nullptr;
    };
    while (!url.isEmpty()) {
        const QJsonObject page = Account()->RequestJson(QStringLiteral("GET"), url);
        for (const QJsonValue &item : page.value(QLatin1String("value")).toArray()) {
            auto event = CreateCalendarEvent();
            ReadOffice365Event(item.toObject(), *event);
            if (event->EventID.isEmpty())
                continue;
            // A plain occurrence takes its texts and flags from its series. Changed occurrences
            // are cetCustom and keep their own values.
            if (event->CalendarEventType == TCalendarEventType::cetOccurrence) {
                if (const TCalendarEvent *series = seriesOf(event->RecurringEventID)) {
                    event->Location = series->Location;
                    event->Summary = series->Summary;
                    event->Description = series->Description;
                    event->DescriptionHTML = series->DescriptionHTML;
                    event->Sensitivity = series->Sensitivity;
                    event->Transparency = series->Transparency;
                }
            }
            result.push_back(std::move(event));
        }
        url = Text(page, "@odata.nextLink");
        // The delta link is read from the last page only. If it is missing there, the token stays
        // empty and the next listing starts afresh.
        if (url.isEmpty())
            FDeltaToken = Text(page, "@odata.deltaLink");
    }
    // Only a full listing allows conclusions from what is missing. A continued round brings
    // changes only, so unchanged occurrences would look cancelled.
    if (AFullList)
        AddCancelledOccurrences(result, horizon);
    return result;
}

// Expands each series with the program's own calculator and looks for every computed start among
// the listed events. What has no match is added as a cancelled occurrence.
void TOffice365Calendar::AddCancelledOccurrences(
    std::vector<std::unique_ptr<TCalendarEvent>> &AEvents, TDateTime AHorizonUTC)
{
    // Fixed before the loop, because cancelled events are appended to the same vector and need no
    // visit of their own. The reference to the series survives that growth, since the vector holds
    // pointers.
    const size_t count = AEvents.size();
    for (size_t i = 0; i < count; ++i) {
        const TCalendarEvent &series = *AEvents[i];
        if (series.CalendarEventType != TCalendarEventType::cetPattern)
            continue;
        TSchedulerStorage storage;
        TSchedulerEvent &pattern = *storage.CreateEvent();
        pattern.AllDay = series.IsAllDayEvent;
        // ReadOffice365Event leaves the zone empty when the time is in UTC, so empty is read as
        // UTC here.
        pattern.StartTimeZone
            = series.StartTimeZone.trimmed().isEmpty() ? QStringLiteral("Etc/UTC") : series.StartTimeZone;
        pattern.FinishTimeZone
            = series.FinishTimeZone.trimmed().isEmpty() ? QStringLiteral("Etc/UTC") : series.FinishTimeZone;
        // The start must be set before the recurrence is converted, because the conversion takes
        // the yearly day and month and the time of day of the end from it.
        pattern.Start = series.StartTime;
        pattern.Finish = series.FinishTime;
        pattern.EventID = series.EventID;
        TOffice365Recurrence::ToSchedulerEventFromJsonString(series.Recurrence, pattern);
        const QTimeZone zone = CalendarTimeZone(pattern.StartTimeZone);
        TDateTime limit = pattern.RecurrenceInfo.Finish;
        // A series without an end, or one that ends after a number of occurrences, has no end date
        // (Finish is 0). It is then computed up to the horizon, expressed in the series' own zone
        // because the calculator works in wall clock.
        if (limit <= 0 || pattern.RecurrenceInfo.Count < 0)
            limit = UtcToZoneTime(AHorizonUTC, zone);
        TOccurrenceCalculator calculator(pattern, limit);
        while (calculator.GetNextOccurrence()) {
            const TOccurrence occurrence = calculator.Current();
            const TDateTime utc = pattern.AllDay ? occurrence.Start : ZoneTimeToUtc(occurrence.Start, zone);
            // The listing asked for nothing from the horizon on, so an absence there says nothing.
            if (utc >= AHorizonUTC)
                break;
            bool present = false;
            for (const auto &event : AEvents) {
                if (event->RecurringEventID != series.EventID
                    || (event->CalendarEventType != TCalendarEventType::cetOccurrence
                        && event->CalendarEventType != TCalendarEventType::cetException
                        && event->CalendarEventType != TCalendarEventType::cetCustom))
                    continue;
                // Compared by the original start, so an occurrence moved from 10:00 to 14:00 still
                // matches its 10:00 slot and is not taken for cancelled. The actual start serves
                // only when no original one is known.
                const TDateTime original = event->OriginalStartTime != 0
                    ? ConvertTimeZone(QStringLiteral("Etc/UTC"), event->OriginalStartTimeZone, event->OriginalStartTime)
                    : event->StartTime;
                // All-day events match by date. Timed ones match within a second, which absorbs
                // rounding: a gap of 0.00001 day is 0.864 seconds and matches, 0.00002 day is
                // 1.728 seconds and does not.
                present = pattern.AllDay ? std::floor(original) == std::floor(occurrence.Start)
                                         : std::fabs(original - utc) * 86400 < 1;
                if (present)
                    break;
            }
            if (present)
                continue;
            // Missing from the service's view: the occurrence was cancelled.
            auto cancelled = CreateCalendarEvent();
            // The id is made up from the series id and the UTC start, so the same occurrence gets
            // the same id in every listing. For a series "A1" at 09:00 UTC on 5 March 2024 it is
            // "A1_2024-03-05T09:00:00.000Z".
            cancelled->EventID = series.EventID + QLatin1Char('_') + IsoText(utc) + QLatin1Char('Z');
            cancelled->CalendarEventType = TCalendarEventType::cetException;
            cancelled->Status = TStatus::stCancelled;
            cancelled->RecurringEventID = series.EventID;
            cancelled->Summary = series.Summary;
            cancelled->Description = series.Description;
            cancelled->DescriptionHTML = series.DescriptionHTML;
            cancelled->Location = series.Location;
            cancelled->IsAllDayEvent = series.IsAllDayEvent;
            // The calculator's times are wall clock of the series, so its start zone goes with all
            // of them. All-day events get none, as in ReadOffice365Event.
            cancelled->StartTimeZone = cancelled->FinishTimeZone = cancelled->OriginalStartTimeZone
                = pattern.AllDay ? QString() : pattern.StartTimeZone;
            cancelled->StartTime = occurrence.Start;
            cancelled->FinishTime = occurrence.Finish;
            cancelled->OriginalStartTime = occurrence.Start;
            cancelled->CreatedUTC = cancelled->UpdatedUTC = NowUTC();
            AEvents.push_back(std::move(cancelled));
        }
    }
}

std::unique_ptr<TCalendarEvent> TOffice365Calendar::CreateCalendarEvent()
{
    return std::make_unique<TCalendarEvent>(this);
}

// The body for both creating and changing an event. An event that is not a series gets no
// recurrence member.
QJsonObject TOffice365Calendar::BuildEventObject(const TSchedulerEvent &AEvent) const
{
    QJsonObject object;
    object.insert(QStringLiteral("subject"), AEvent.Caption);
    object.insert(QStringLiteral("body"),
        AEvent.MessageIsHtml() ? QJsonObject {{QStringLiteral("content"), AEvent.FormattedMessage},
            {QStringLiteral("contentType"), QStringLiteral("html")}}
                               : QJsonObject {{QStringLiteral("content"), AEvent.Message},
                                   {QStringLiteral("contentType"), QStringLiteral("text")}});
    object.insert(QStringLiteral("location"), QJsonObject {{QStringLiteral("displayName"), AEvent.Location}});
    object.insert(QStringLiteral("isAllDay"), AEvent.AllDay);
    if (AEvent.AllDay) {
        // The service takes all-day events only from midnight to midnight, so the UTC times are
        // cut to whole days and labelled UTC.
        object.insert(QStringLiteral("start"),
            QJsonObject {{QStringLiteral("dateTime"), IsoText(std::floor(AEvent.UtcStart()))},
                {QStringLiteral("timeZone"), QStringLiteral("UTC")}});
        object.insert(QStringLiteral("end"),
            QJsonObject {{QStringLiteral("dateTime"), IsoText(std::floor(AEvent.UtcFinish()))},
                {QStringLiteral("timeZone"), QStringLiteral("UTC")}});
    } else {
        // Timed events are sent as wall clock plus zone name, not converted to UTC, so a series
        // keeps its local hour across daylight-saving changes.
        object.insert(QStringLiteral("start"),
            QJsonObject {{QStringLiteral("dateTime"), IsoText(AEvent.Start)},
                {QStringLiteral("timeZone"), WindowsZoneName(AEvent.StartTimeZone)}});
        object.insert(QStringLiteral("end"),
            QJsonObject {{QStringLiteral("dateTime"), IsoText(AEvent.Finish)},
                {QStringLiteral("timeZone"), WindowsZoneName(AEvent.FinishTimeZone)}});
    }
    // The position is the scheduler's State: 0 gives "free" and 3 gives "oof". The range check
    // sends a value such as 4 or -1 as "busy" instead of reading past the table.
    static const char *const ShowAs[] = {"free", "tentative", "busy", "oof"};
    object.insert(QStringLiteral("showAs"),
        QLatin1String(AEvent.State >= 0 && AEvent.State <= 3 ? ShowAs[AEvent.State] : "busy"));
    object.insert(QStringLiteral("sensitivity"), QStringLiteral("normal"));
    if (AEvent.EventType == TSchedulerEventType::etPattern) {
        if (const auto recurrence = TOffice365Recurrence::FromSchedulerEventAsJson(AEvent)) {
            QJsonObject graph = GraphNamesFromStored(*recurrence);
            // The service reads the range's zone; the stored form leaves it out.
            QJsonObject range = graph.value(QStringLiteral("range")).toObject();
            range.insert(QStringLiteral("recurrenceTimeZone"), WindowsZoneName(AEvent.StartTimeZone));
            graph.insert(QStringLiteral("range"), range);
            object.insert(QStringLiteral("recurrence"), graph);
        }
    }
    return object;
}

namespace {
// An IdentityValue of 0 marks an event that has not been through a sync. Such an event is refused
// before any request is sent.
void CheckSynced(const TSchedulerEvent &AEvent)
{
    if (AEvent.IdentityValue == 0)
        throw Exception(QStringLiteral("Cannot make changes to this event because it has not been synced to the "
                                       "calendar yet. Please wait a minute and try again."));
}
} // namespace

void TOffice365Calendar::Delete(TSchedulerEvent &AEvent)
{
    CheckSynced(AEvent);
    Account()->Authenticate();
    // This request goes out through the calendar itself, not the account, so a token that was just
    // refreshed must be copied over first.
    CopyAuthInfo(*Account());
    HttpsRequest(QStringLiteral("DELETE"), EventsUrl() + QLatin1Char('/') + URLEncode(AEvent.EventID), {});
}

void TOffice365Calendar::Update(TSchedulerEvent &AEvent)
{
    CheckSynced(AEvent);
    // A removed occurrence of a series is carried out as a deletion of that instance, not as a
    // change.
    if (AEvent.EventType == TSchedulerEventType::etException) {
        Delete(AEvent);
        return;
    }
    Account()->Authenticate();
    const QJsonObject answer
        = Account()->RequestJson(QStringLiteral("PATCH"), EventsUrl() + QLatin1Char('/') + URLEncode(AEvent.EventID),
            QJsonDocument(BuildEventObject(AEvent)).toJson(QJsonDocument::Compact));
    if (answer.isEmpty())
        throw Exception(QStringLiteral("Server failed to return the created event metadata"));
}

void TOffice365Calendar::Insert(TSchedulerEvent &AEvent)
{
    // Removed and changed occurrences are no new events: they already exist as instances of their
    // series. They go to Delete and Update, which also require them to be synced, while a new
    // event needs no such check.
    if (AEvent.EventType == TSchedulerEventType::etException) {
        Delete(AEvent);
        return;
    }
    if (AEvent.EventType == TSchedulerEventType::etCustom) {
        Update(AEvent);
        return;
    }
    Account()->Authenticate();
    const QJsonObject answer = Account()->RequestJson(
        QStringLiteral("POST"), EventsUrl(), QJsonDocument(BuildEventObject(AEvent)).toJson(QJsonDocument::Compact));
    if (answer.isEmpty())
        throw Exception(QStringLiteral("Server failed to return the created event metadata"));
    // Later updates and deletions address the event by this id.
    AEvent.EventID = Text(answer, "id");
}

} // namespace bcv
