/*
 * Connects an account to the Google Calendar API: it renews the sign-in, lists calendars, colours
 * and events, and sends changed events back. The account signs in and makes the JSON requests; a
 * calendar calls Authenticate on it first and then copies its sign-in data, because that call may
 * have renewed the token. Incoming events pass from JSON through ReadGoogleEvent into a
 * TCalendarEvent, while outgoing ones pass from a TSchedulerEvent through BuildEventObject into
 * JSON. Events are listed in two passes, each with its own sync token, and the second pass leaves
 * out what the first has delivered.
 */
#include "calendar/ClassGoogleCalendarAccount.h"

#include "calendar/CalendarTime.h"
#include "calendar/ClassICalRecurrence.h"
#include "foundation/core/Exception.h"
#include "foundation/crypto/SettingsCipher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace bcv {

namespace {
constexpr char CalendarScope[] = "https://www.googleapis.com/auth/calendar";

// A missing member and one that is not a string both give an empty text, so callers need no test
// for presence.
QString Text(const QJsonObject &AObject, const char *AName)
{
    return AObject.value(QLatin1String(AName)).toString();
}

// Text that is not a whole number gives 0: "11" becomes 11, "" becomes 0.
qint64 DecimalOf(const QString &AText)
{
    bool ok = false;
    const qint64 value = AText.toLongLong(&ok);
    return ok ? value : 0;
}

// Writes the clock reading as it stands. Qt::UTC keeps the machine's own zone from shifting it,
// and no offset is appended, so the caller has to send the zone beside it or add a "Z".
QString LocalIsoText(TDateTime AValue)
{
    return DateTimeToQDateTime(AValue, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString DateText(TDateTime AValue)
{
    return DateTimeToQDate(AValue).toString(QStringLiteral("yyyy-MM-dd"));
}

/// Reads "start", "end" or "originalStartTime": the time (in AZone's wall clock when it named one and
/// carried an offset), the zone and whether it was a whole day.
void ReadEventTime(const QJsonValue &AValue, TDateTime &ATime, QString &AZone, bool &AAllDay)
{
    // The results are reset first, so an absent value leaves time 0, no zone and no whole day.
    ATime = 0;
    AZone.clear();
    AAllDay = false;
    if (!AValue.isObject())
        return;
    const QJsonObject object = AValue.toObject();
    if (object.contains(QLatin1String("dateTime"))) {
        AZone = Text(object, "timeZone");
        const bool hadOffset = TCalendarHttp::IsoToDateTime(Text(object, "dateTime"), ATime);
        // The parsed time is in UTC here and is turned into the named zone's clock: 09:00:00-05:00
        // with America/New_York is read as 14:00 UTC and becomes 09:00 again. A time without an
        // offset is already a clock reading and stays untouched.
        if (hadOffset && !AZone.isEmpty())
            ATime = TCalendarHttp::ConvertTimeZone(AZone, QStringLiteral("Etc/UTC"), ATime);
    } else if (object.contains(QLatin1String("date"))) {
        ATime = TCalendarHttp::IsoToDate(Text(object, "date"));
        AAllDay = true;
    }
}

QString ZoneName(const QString &AZone)
{
    const QString id = AZone.isEmpty() ? QString() : CalendarZoneId(AZone);
    // An empty zone, or one for which CalendarZoneId has no id, is sent as UTC, so the field is
    // never empty.
    return id.isEmpty() ? QStringLiteral("Etc/UTC") : id;
}
} // namespace

// Fills the event from one entry of the API. The event type is settled before the times are read,
// because it decides whether they stay in their own zone or are turned into UTC.
void ReadGoogleEvent(const QJsonObject &AObject, TCalendarEvent &AEvent)
{
    AEvent.RawData = QString::fromUtf8(QJsonDocument(AObject).toJson(QJsonDocument::Compact));
    AEvent.EventID = Text(AObject, "id");
    AEvent.ICalUID = Text(AObject, "iCalUID");
    AEvent.ETag = Text(AObject, "etag");
    AEvent.Summary = Text(AObject, "summary");
    AEvent.Description = Text(AObject, "description");
    AEvent.DescriptionHTML.clear();
    AEvent.Location = Text(AObject, "location");
    TDateTime value = 0;
    TCalendarHttp::IsoToDateTime(Text(AObject, "created"), value);
    AEvent.CreatedUTC = value;
    // Reset so that a missing "updated" is not given the creation time; it becomes the current
    // time instead.
    value = 0;
    TCalendarHttp::IsoToDateTime(Text(AObject, "updated"), value);
    AEvent.UpdatedUTC = value != 0 ? value : NowUTC();
    AEvent.ColorId = DecimalOf(Text(AObject, "colorId"));
    const QString status = Text(AObject, "status");
    // An absent or unknown status counts as confirmed.
    AEvent.Status = status == QLatin1String("cancelled") ? TStatus::stCancelled
        : status == QLatin1String("tentative")           ? TStatus::stTentative
                                                         : TStatus::stConfirmed;
    // The sequence may arrive as a number or as text; both end up as text, so 3 becomes "3".
    AEvent.Sequence = AObject.value(QLatin1String("sequence")).isDouble()
        ? QString::number(AObject.value(QLatin1String("sequence")).toInteger())
        : Text(AObject, "sequence");
    AEvent.WebLink = Text(AObject, "htmlLink");
    const QString visibility = Text(AObject, "visibility");
    AEvent.Visibility = visibility == QLatin1String("private") ? TVisibility::viPrivate
        : visibility == QLatin1String("public")                ? TVisibility::viPublic
                                                               : TVisibility::viDefault;
    AEvent.Transparency
        = Text(AObject, "transparency") == QLatin1String("transparent") ? TTransparency::trFree : TTransparency::trBusy;
    AEvent.RecurringEventID = Text(AObject, "recurringEventId");
    const QJsonValue recurrence = AObject.value(QLatin1String("recurrence"));
    AEvent.Recurrence.clear();
    // The order of the tests matters: an entry with rules is a series even when cancelled, a
    // cancelled one without rules is an exception, and only then does the link to a series tell a
    // changed occurrence from a single event.
    if (recurrence.isArray()) {
        QStringList lines;
        for (const QJsonValue &line : recurrence.toArray())
            lines.append(line.toString());
        AEvent.Recurrence = lines.join(QStringLiteral("\r\n"));
        AEvent.CalendarEventType = TCalendarEventType::cetPattern;
    } else if (AEvent.Status == TStatus::stCancelled) {
        AEvent.CalendarEventType = TCalendarEventType::cetException;
    } else {
        AEvent.CalendarEventType
            = AEvent.RecurringEventID.isEmpty() ? TCalendarEventType::cetNone : TCalendarEventType::cetCustom;
    }
    // Only single events are turned into UTC below. Series and their occurrences keep clock time
    // and zone, because a meeting at 09:00 must stay at 09:00 when daylight saving shifts the
    // offset.
    const bool single = AEvent.CalendarEventType == TCalendarEventType::cetNone;
    bool allDay = false;
    ReadEventTime(AObject.value(QLatin1String("start")), AEvent.StartTime, AEvent.StartTimeZone, allDay);
    AEvent.IsAllDayEvent = allDay;
    bool finishAllDay = false;
    ReadEventTime(AObject.value(QLatin1String("end")), AEvent.FinishTime, AEvent.FinishTimeZone, finishAllDay);
    // For a single event at 09:00 in New York in winter this stores 14:00 and clears the zone,
    // which marks the time as UTC. Start and finish are handled apart, since each may name its own
    // zone.
    if (single && !allDay && !AEvent.StartTimeZone.isEmpty()) {
        AEvent.StartTime
            = TCalendarHttp::ConvertTimeZone(QStringLiteral("Etc/UTC"), AEvent.StartTimeZone, AEvent.StartTime);
        AEvent.StartTimeZone.clear();
    }
    if (single && !finishAllDay && !AEvent.FinishTimeZone.isEmpty()) {
        AEvent.FinishTime
            = TCalendarHttp::ConvertTimeZone(QStringLiteral("Etc/UTC"), AEvent.FinishTimeZone, AEvent.FinishTime);
        AEvent.FinishTimeZone.clear();
    }
    bool originalAllDay = false;
    ReadEventTime(AObject.value(QLatin1String("originalStartTime")), AEvent.OriginalStartTime,
        AEvent.OriginalStartTimeZone, originalAllDay);
    // A cancelled occurrence may come with nothing but its original start, which then serves as
    // its start.
    if (AEvent.StartTime == 0) {
        AEvent.StartTime = AEvent.OriginalStartTime;
        AEvent.StartTimeZone = AEvent.OriginalStartTimeZone;
    }
}

TGoogleCalendarAccount::TGoogleCalendarAccount() : TOAuthCalendarAccount(TCalendarAccountType::catGoogle)
{
    RetryAuthInMinutes = 45;
    Scope = QLatin1String(CalendarScope);
    UpdateEndpoints();
}

// Both addresses are built from OAuthServer, so they are built again before tokens are requested
// or renewed, in case the server was changed after construction.
void TGoogleCalendarAccount::UpdateEndpoints()
{
    AuthorizationEndpoint = QStringLiteral("https://") + OAuthServer + QStringLiteral("/o/oauth2/auth");
    TokenEndpoint = QStringLiteral("https://") + OAuthServer + QStringLiteral("/o/oauth2/token");
}

void TGoogleCalendarAccount::SetAppInfo()
{
    StoreAppInfo(
        DecryptSettingsString(StoredAppKey), QStringLiteral("Brindlecove"), DecryptSettingsString(StoredAppSecret));
}

void TGoogleCalendarAccount::Init(const QString &ASecurityTokens)
{
    SetAppInfo();
    SetSecurityTokens(ASecurityTokens);
}

void TGoogleCalendarAccount::RequestTokens()
{
    UpdateEndpoints();
    TOAuthCalendarAccount::RequestTokens();
}

void TGoogleCalendarAccount::Authenticate()
{
    // Requests call this method every time, so it returns at once while the sign-in still holds.
    // Without a Clock the time passed is 0 and LastAuthUTC is not updated.
    if (!NeedsAuthentication(Clock ? Clock() : 0))
        return;
    if (Token_Refresh.isEmpty())
        throw Exception(
            QStringLiteral("Cannot connect to the Google account: the security tokens have not been provided"));
    UpdateEndpoints();
    // A failed renewal throws, so the time of the last sign-in is only noted after a successful
    // one.
    RefreshAccessToken();
    AuthenticationDone();
    if (Clock)
        LastAuthUTC = Clock();
}

void TGoogleCalendarAccount::Connect()
{
    if (!NeedsConnect())
        return;
    Authenticate();
    // Reached only when Authenticate did not throw.
    IsConnected = true;
}

QString TGoogleCalendarAccount::ApiUrl(const QString &APath) const
{
    return QStringLiteral("https://") + ApiServer + APath;
}

QJsonObject TGoogleCalendarAccount::RequestJson(
    const QString &AMethod, const QString &AUrl, const QByteArray &ABody) const
{
    QList<TCalendarHttpHeader> headers = {{QStringLiteral("Accept"), QStringLiteral("application/json")}};
    if (!ABody.isEmpty())
        headers.append({QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=utf-8")});
    const TCalendarHttpResponse response = HttpsRequest(AMethod, AUrl, headers, ABody);
    // An answer without content (204, or an empty body) is parsed as "{}", so callers receive an
    // empty object instead of a parse error and can test it with isEmpty.
    return ParseJsonResponse(response.Status == 204 ? 200 : response.Status, response.StatusLine,
        response.Body.isEmpty() ? QByteArray("{}") : response.Body);
}

void TGoogleCalendarAccount::RequestCalendars()
{
    // Signing in comes before clearing, so a failed sign-in leaves the present list of calendars
    // in place.
    Authenticate();
    ClearCalendars();
    const QJsonObject list
        = RequestJson(QStringLiteral("GET"), ApiUrl(QStringLiteral("/calendar/v3/users/me/calendarList")));
    for (const QJsonValue &item : list.value(QLatin1String("items")).toArray()) {
        auto calendar = std::make_unique<TGoogleCalendar>(this);
        calendar->CopyAuthInfo(*this);
        calendar->ReadFrom(item.toObject());
        AdoptCalendar(std::move(calendar));
    }
}

void TGoogleCalendarAccount::RequestColors()
{
    Authenticate();
    CalendarColors().clear();
    CalendarEventColors().clear();
    const QJsonObject colors = RequestJson(QStringLiteral("GET"), ApiUrl(QStringLiteral("/calendar/v3/colors")));
    // Serves both tables. An entry that lacks its key or either colour is skipped, so no
    // half-filled colour gets in.
    const auto fill = [](TCalendarColors &ATable, const QJsonObject &AObject) {
        for (auto it = AObject.begin(); it != AObject.end(); ++it) {
            const QJsonObject color = it.value().toObject();
            const QString background = Text(color, "background");
            const QString foreground = Text(color, "foreground");
            if (it.key().isEmpty() || background.isEmpty() || foreground.isEmpty())
                continue;
            ATable.insert(it.key(), TCalendarColor::Create(foreground, background));
        }
    };
    fill(CalendarColors(), colors.value(QLatin1String("calendar")).toObject());
    fill(CalendarEventColors(), colors.value(QLatin1String("event")).toObject());
}

// The new calendar belongs to the account. It has no ResourceID yet, and the event addresses need
// one.
TCalendar *TGoogleCalendarAccount::AddCalendar()
{
    auto calendar = std::make_unique<TGoogleCalendar>(this);
    calendar->CopyAuthInfo(*this);
    return AdoptCalendar(std::move(calendar));
}

TGoogleCalendar::TGoogleCalendar(TGoogleCalendarAccount *AAccount) : TCalendar(AAccount) { }

TGoogleCalendarAccount *TGoogleCalendar::Account() const
{
    // The cast holds because the constructor takes only a Google account.
    return static_cast<TGoogleCalendarAccount *>(CalendarAccount());
}

void TGoogleCalendar::ReadFrom(const QJsonObject &AEntry)
{
    ResourceID = Text(AEntry, "id");
    CalendarName = Text(AEntry, "summary");
    Description = Text(AEntry, "description");
    Location = Text(AEntry, "location");
    const QString role = Text(AEntry, "accessRole").toLower();
    // A missing role counts as writable; "reader" makes the calendar read-only, "writer" and
    // "owner" do not.
    IsReadOnly = !role.isEmpty() && role != QLatin1String("writer") && role != QLatin1String("owner");
    // Reading the primary calendar also changes the account: its id is taken as the owner.
    if (AEntry.value(QLatin1String("primary")).toBool())
        CalendarAccount()->AccountOwner = ResourceID;
    ColorID = DecimalOf(Text(AEntry, "colorId"));
    FBackgroundColor = Text(AEntry, "backgroundColor");
    FForegroundColor = Text(AEntry, "foregroundColor");
}

TTimeZoneList &TGoogleCalendar::GetTimeZoneList()
{
    if (!FTimeZoneList) {
        FTimeZoneList = std::make_unique<TTimeZoneList>();
        FTimeZoneList->Fill(TTimeZoneList::ltIanaNames);
    }
    return *FTimeZoneList;
}

bool TGoogleCalendar::IsSyncing() const
{
    // Both passes of RequestCalendarEvents need a token, so one alone would still mean a full
    // listing for the other.
    return SupportsSync() && !FSyncToken1.isEmpty() && !FSyncToken2.isEmpty();
}

QString TGoogleCalendar::EventsUrl() const
{
    // The id has to be encoded, since it can hold characters such as "#" that would cut the
    // address short.
    return Account()->ApiUrl(
        QStringLiteral("/calendar/v3/calendars/") + TCalendarHttp::URLEncode(ResourceID) + QStringLiteral("/events"));
}

// Lists series, single events and changed occurrences in the first pass and the expanded
// occurrences in the second. With stored sync tokens only the changes since the last call are
// returned; AFullList ignores the tokens and fetches new ones.
std::vector<std::unique_ptr<TCalendarEvent>> TGoogleCalendar::RequestCalendarEvents(bool AFullList)
{
    Account()->Authenticate();
    CopyAuthInfo(*Account());
    std::vector<std::unique_ptr<TCalendarEvent>> result;
    QSet<QString> ids;
    for (int pass = 1; pass <= 2; ++pass) {
        // A reference, so clearing or replacing the token below changes the calendar's own member.
        QString &syncToken = pass == 1 ? FSyncToken1 : FSyncToken2;
        QString query = pass == 1 ? QStringLiteral("singleEvents=false") : QStringLiteral("singleEvents=true");
        const bool usesToken = !syncToken.isEmpty() && !AFullList;
        if (usesToken)
            query += QStringLiteral("&syncToken=") + URLEncode(syncToken);
        else
            syncToken.clear();
        // Pages repeat the same query with the token of the next page until the server sends none.
        QString pageToken;
        do {
            QString url = EventsUrl() + QLatin1Char('?') + query;
            if (!pageToken.isEmpty())
                url += QStringLiteral("&pageToken=") + URLEncode(pageToken);
            QJsonObject page;
            // The repeated call runs at most once, because a full listing uses no sync token and
            // so cannot come back here. What was gathered so far is dropped in favour of the full
            // list.
            try {
                page = Account()->RequestJson(QStringLiteral("GET"), url);
            } catch (const ECalendarHttpError &e) {
                // A sync token the server no longer honours (401, or 410 Gone) means a full listing.
                if (usesToken && (e.Status == 401 || e.Status == 410))
                    return RequestCalendarEvents(true);
                throw;
            }
            // Not every page has to carry this token, so the stored one is replaced only when a
            // new one is present.
            if (page.contains(QLatin1String("nextSyncToken")))
                syncToken = Text(page, "nextSyncToken");
            pageToken = Text(page, "nextPageToken");
            for (const QJsonValue &item : page.value(QLatin1String("items")).toArray()) {
                auto event = CreateCalendarEvent();
                ReadGoogleEvent(item.toObject(), *event);
                if (pass == 1) {
                    ids.insert(event->EventID);
                } else {
                    if (ids.contains(event->EventID))
                        continue;
                    // Replaces the type set by ReadGoogleEvent, which takes any live entry linked
                    // to a series for a changed one. Entries that get here were not in the first
                    // pass, so they count as plain occurrences.
                    event->CalendarEventType = event->RecurringEventID.isEmpty() ? TCalendarEventType::cetNone
                                                                                 : TCalendarEventType::cetOccurrence;
                }
                result.push_back(std::move(event));
            }
        } while (!pageToken.isEmpty());
    }
    return result;
}

std::unique_ptr<TCalendarEvent> TGoogleCalendar::CreateCalendarEvent()
{
    return std::make_unique<TCalendarEvent>(this);
}

namespace {
void CheckSynced(const TSchedulerEvent &AEvent)
{
    // An identity of 0 means that the event has no stored row yet.
    if (AEvent.IdentityValue == 0)
        throw Exception(QStringLiteral("Cannot make changes to this event because it has not been synced to the "
                                       "calendar yet. Please wait a minute and try again."));
}

/// The start of an occurrence in its series before any change, in UTC: from the series when it can be
/// found, else the event's own start.
TDateTime OriginalStartUtc(const TSchedulerEvent &AEvent, QString &AZone)
{
    AZone = AEvent.StartTimeZone;
    const TSchedulerEvent *pattern = AEvent.Pattern();
    // Only a changed or cancelled occurrence can differ from its place in the series; others use
    // their own start.
    if (pattern && AEvent.RecurrenceIndex >= 0
        && (AEvent.EventType == TSchedulerEventType::etException
            || AEvent.EventType == TSchedulerEventType::etCustom)) {
        // Bounds the search, as a series may have no end. Times count in days, so it runs to a day
        // past the series' finish or 3000 days past the event's start, whichever is later.
        const TDateTime end = qMax(pattern->RecurrenceInfo.Finish + 1, AEvent.Start + 3000);
        TOccurrenceCalculator calculator(*pattern, end);
        while (calculator.GetNextOccurrence()) {
            // The match goes by index and not by time: an occurrence moved from 09:00 to 11:00
            // still yields 09:00, here in the series' zone.
            if (calculator.Current().Index == AEvent.RecurrenceIndex) {
                AZone = pattern->StartTimeZone;
                return ZoneTimeToUtc(calculator.Current().Start, CalendarTimeZone(pattern->StartTimeZone));
            }
        }
    }
    return AEvent.UtcStart();
}
} // namespace

// Builds the JSON for Insert and Update. The id is sent only with an update, since a new event
// gets its id from the server. State 0 is sent as transparent and confirmed, 1 as opaque and
// tentative, other values as opaque and confirmed.
QJsonObject TGoogleCalendar::BuildEventObject(const TSchedulerEvent &AEvent, bool AUpdate) const
{
    QJsonObject object;
    if (AUpdate)
        object.insert(QStringLiteral("id"), AEvent.EventID);
    object.insert(QStringLiteral("summary"), AEvent.Caption);
    object.insert(QStringLiteral("description"), AEvent.Message);
    object.insert(QStringLiteral("location"), AEvent.Location);
    object.insert(QStringLiteral("visibility"), QStringLiteral("default"));
    object.insert(
        QStringLiteral("transparency"), AEvent.State == 0 ? QStringLiteral("transparent") : QStringLiteral("opaque"));
    object.insert(QStringLiteral("status"),
        AEvent.EventType == TSchedulerEventType::etException ? QStringLiteral("cancelled")
            : AEvent.State == 1                              ? QStringLiteral("tentative")
                                                             : QStringLiteral("confirmed"));
    // Whole days are sent as bare dates, timed events as a clock reading with its zone beside it.
    if (AEvent.AllDay) {
        object.insert(QStringLiteral("start"), QJsonObject {{QStringLiteral("date"), DateText(AEvent.UtcStart())}});
        object.insert(QStringLiteral("end"), QJsonObject {{QStringLiteral("date"), DateText(AEvent.UtcFinish())}});
    } else {
        object.insert(QStringLiteral("start"),
            QJsonObject {{QStringLiteral("dateTime"), LocalIsoText(AEvent.Start)},
                {QStringLiteral("timeZone"), ZoneName(AEvent.StartTimeZone)}});
        object.insert(QStringLiteral("end"),
            QJsonObject {{QStringLiteral("dateTime"), LocalIsoText(AEvent.Finish)},
                {QStringLiteral("timeZone"), ZoneName(AEvent.FinishTimeZone)}});
    }
    if (AEvent.EventType == TSchedulerEventType::etPattern) {
        if (const auto lines = TICalRecurrence::FromSchedulerEventAsJson(AEvent, false))
            object.insert(QStringLiteral("recurrence"), *lines);
    } else if (AEvent.EventType != TSchedulerEventType::etNone) {
        QString zone;
        const TDateTime original = OriginalStartUtc(AEvent, zone);
        QJsonObject start;
        if (AEvent.AllDay) {
            start.insert(QStringLiteral("date"), DateText(original));
        } else if (!zone.isEmpty()) {
            start.insert(QStringLiteral("timeZone"), ZoneName(zone));
            // OriginalStartUtc answers in UTC, so the time is turned back into the zone sent with
            // it: 14:00 UTC goes out as 09:00 for New York in winter.
            start.insert(QStringLiteral("dateTime"), LocalIsoText(UtcToZoneTime(original, CalendarTimeZone(zone))));
        } else {
            // With no zone to send, the "Z" marks the time as UTC.
            start.insert(QStringLiteral("dateTime"), LocalIsoText(original) + QLatin1Char('Z'));
        }
        object.insert(QStringLiteral("originalStartTime"), start);
        if (!AEvent.ParentID.isEmpty())
            object.insert(QStringLiteral("recurringEventId"), AEvent.ParentID);
    }
    return object;
}

void TGoogleCalendar::Delete(TSchedulerEvent &AEvent)
{
    CheckSynced(AEvent);
    Account()->Authenticate();
    // The request below is the calendar's own and not the account's, so it needs the copied,
    // possibly renewed token.
    CopyAuthInfo(*Account());
    HttpsRequest(QStringLiteral("DELETE"), EventsUrl() + QLatin1Char('/') + URLEncode(AEvent.EventID), {});
}

void TGoogleCalendar::Update(TSchedulerEvent &AEvent)
{
    CheckSynced(AEvent);
    // A cancelled occurrence is removed on the server instead of being rewritten.
    if (AEvent.EventType == TSchedulerEventType::etException) {
        Delete(AEvent);
        return;
    }
    Account()->Authenticate();
    CopyAuthInfo(*Account());
    // Built once, because PATCH and the PUT that may follow send the same body.
    const QByteArray body = QJsonDocument(BuildEventObject(AEvent, true)).toJson(QJsonDocument::Compact);
    const QString url = EventsUrl() + QLatin1Char('/') + URLEncode(AEvent.EventID);
    QJsonObject answer;
    try {
        answer = Account()->RequestJson(QStringLiteral("PATCH"), url, body);
    } catch (const ECalendarHttpError &e) {
        // Servers that do not take PATCH answer 400: the whole event goes again with PUT.
        if (e.Status != 400)
            throw;
        answer = Account()->RequestJson(QStringLiteral("PUT"), url, body);
    }
    // RequestJson returns an empty object for an answer without content, so this catches a success
    // that brings no event.
    if (answer.isEmpty())
        throw Exception(QStringLiteral("Server failed to return the created event metadata"));
}

void TGoogleCalendar::Insert(TSchedulerEvent &AEvent)
{
    // There is nothing to create for a cancelled occurrence. Delete also checks that the event has
    // been synced, which a normal insert does not require.
    if (AEvent.EventType == TSchedulerEventType::etException) {
        Delete(AEvent);
        return;
    }
    Account()->Authenticate();
    CopyAuthInfo(*Account());
    const QJsonObject answer = Account()->RequestJson(QStringLiteral("POST"), EventsUrl(),
        QJsonDocument(BuildEventObject(AEvent, false)).toJson(QJsonDocument::Compact));
    if (answer.isEmpty())
        throw Exception(QStringLiteral("Server failed to return the created event metadata"));
    // Update and Delete address the event by this id, so it must be kept after the insert.
    AEvent.EventID = Text(answer, "id");
}

} // namespace bcv
