/*
 * Speaks CalDAV for an account and its calendars: finds the server's addresses, lists the
 * calendars, reads their events and writes changes back. Connect goes from the account URL to the
 * principal and on to the calendar home, and keeps what it finds in FCalDavInfo; RequestCalendars
 * lists the home stored there. A calendar fetches its resources with a REPORT, and the iCalendar
 * text in them is copied into TCalendarEvent objects. Insert, Update and the deletion of an
 * occurrence all go through PutEvent, which uses entity tags to detect changes made elsewhere.
 */
#include "calendar/ClassCalDavCalendarAccount.h"

#include "calendar/CalendarTime.h"
#include "foundation/crypto/SettingsCipher.h"
#include "foundation/text/LibWinToIanaMap.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUuid>
#include <cmath>

Q_LOGGING_CATEGORY(lcCalDav, "bcv.calendar.caldav")

namespace bcv {

namespace {

const QString XmlHead = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
const QString CalDavNs = QStringLiteral("urn:ietf:params:xml:ns:caldav");
// Vendor property namespaces: the default-calendar properties of one server family, and the
// calendar colour of the iCal server properties.
const QString DefaultsNs = QStringLiteral("http://icewarp.com/ns/");
const QString AppleIcalNs = QStringLiteral("http://apple.com/ns/ical/");

// These tables are filters: a name a server announces is stored only if it is listed here, so
// support for a new one starts with an entry in its table.
const char *const WebDavMethodNames[] = {"OPTIONS", "GET", "HEAD", "POST", "PUT", "DELETE", "TRACE", "COPY", "MOVE",
    "PROPFIND", "PROPPATCH", "LOCK", "UNLOCK", "REPORT", "ACL", "VERSION-CONTROL", "CHECKOUT", "CHECKIN", "UNCHECKOUT",
    "MKWORKSPACE", "UPDATE", "LABEL", "MERGE", "BASELINE-CONTROL", "MKACTIVITY", "ORDERPATCH", "PATCH",
    "draft-dusseault-http-patch", "SEARCH", "draft-reschke-webdav-search"};
const char *const WebDavSupportNames[]
    = {"1", "2", "3", "access-control", "addressbook", "extended-mkcol", "sync-collection"};
const char *const ReportNames[] = {"acl-principal-prop-set", "principal-match", "principal-property-search",
    "expand-property", "addressbook-query", "principal-search-property-set", "sync-collection", "calendar-query",
    "calendar-multiget", "free-busy-query", "addressbook-multiget"};

// The array's size is deduced from the argument. The comparison is exact, including case.
template<size_t N> bool InTable(const char *const (&ATable)[N], const QString &AName)
{
    for (const char *name : ATable)
        if (AName == QLatin1String(name))
            return true;
    return false;
}

/// A propstat whose properties count: no status, or a 2xx one.
bool IsSuccessPropstat(const TDavXmlNode &APropstat)
{
    const TDavXmlNode *status = APropstat.Child(QStringLiteral("status"));
    if (!status || status->Text.isEmpty())
        return true;
    // "HTTP/1.1 200 OK" yields 200 and counts; "HTTP/1.1 404 Not Found" yields 404 and does not. A
    // status text without a three-digit code in that place fails too.
    static const QRegularExpression line(QStringLiteral("^HTTP/\\S+\\s+(\\d{3})"));
    const QRegularExpressionMatch match = line.match(status->Text);
    return match.hasMatch() && match.captured(1).startsWith(QLatin1Char('2'));
}

/// Calls the handler with the prop element of every successful propstat of a response.
template<class F> void ForEachGoodProp(const TDavXmlNode &AResponse, F AHandler)
{
    // A response can hold several propstats, one per status, so the handler may run more than once
    // for one resource; callers gather their values in variables outside it.
    for (const auto &propstat : AResponse.Children) {
        if (propstat->Name != QLatin1String("propstat") || !IsSuccessPropstat(*propstat))
            continue;
        for (const auto &prop : propstat->Children)
            if (prop->Name == QLatin1String("prop"))
                AHandler(*prop);
    }
}

QString ChangedOnServerMessage()
{
    return QStringLiteral("The event was changed on the server since it was last read, so it was not saved. "
                          "Wait for the calendar to refresh and make the change again.");
}

} // namespace

// Clears first, so the sets describe the latest answer only; several DAV or Allow lines within
// that answer add up.
void TCalDavOptions::Read(const QStringList &AHeaderLines)
{
    Clear();
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (const QString &line : AHeaderLines) {
        const bool dav = line.startsWith(QLatin1String("DAV:"));
        const bool allow = line.startsWith(QLatin1String("Allow:"));
        if (!dav && !allow)
            continue;
        // Skips the header's name, 4 characters for "DAV:" and 6 for "Allow:", and splits the rest
        // at commas and blanks. "DAV: 1, 2, calendar-access" stores 1 and 2; the third is not in
        // the table.
        for (const QString &item : line.mid(dav ? 4 : 6).split(separators, Qt::SkipEmptyParts)) {
            if (dav && InTable(WebDavSupportNames, item))
                WebDavSupports.insert(item);
            else if (allow && InTable(WebDavMethodNames, item))
                WebDavMethods.insert(item);
        }
    }
}

// ---- Account

TCalDavCalendarAccount::TCalDavCalendarAccount() : TCalendarAccount(TCalendarAccountType::catCalDAV) { }

// The user name and password must come in encrypted, as both are decrypted here; the URL is taken
// as it is.
TCalDavCalendarAccount &TCalDavCalendarAccount::Init(
    const QString &ACalDavUrl, const QString &AEncryptedUserName, const QString &AEncryptedPassword)
{
    const QString password = DecryptSettingsString(AEncryptedPassword);
    SetBasicAuth(DecryptSettingsString(AEncryptedUserName), password);
    CalDavUrl = ACalDavUrl;
    return *this;
}

void TCalDavCalendarAccount::InitCredentials(const TCalendarAccountCredentials &ACredentials)
{
    Init(ACredentials.Url, ACredentials.Login, ACredentials.Password);
}

// The href is decoded before it is merged with the account's URL. Callers ask for the slash when
// the href names a collection.
QString TCalDavCalendarAccount::ResolveHref(const QString &AHref, bool AAddSlash) const
{
    const QString href = AAddSlash ? IncludeTrailingForwardSlash(AHref) : AHref;
    return MergeUrl(CalDavUrl, URLDecode(href));
}

void TCalDavCalendarAccount::RequestDavOptions(const QString &AUrl, TCalDavOptions &AOptions)
{
    AOptions.Read(HttpsDavOptions(AUrl, {{QStringLiteral("Depth"), QStringLiteral("0")}}));
}

void TCalDavCalendarAccount::Authenticate()
{
    if (!NeedsAuthentication())
        return;
    // Clears before asking, so nothing from an earlier session is mixed with the new answer.
    // AuthenticationDone comes last and is not reached when the request throws.
    FCalDavInfo.Clear();
    RequestDavOptions(CalDavUrl, FCalDavInfo.PrincipalOptions);
    AuthenticationDone();
}

void TCalDavCalendarAccount::Connect()
{
    if (!NeedsConnect())
        return;
    // Must come before the lookups below: it may clear FCalDavInfo, which would wipe the addresses
    // they store.
    Authenticate();

    const std::unique_ptr<TDavXmlNode> principal = HttpsDavPropFindXml(CalDavUrl,
        XmlHead
            + QStringLiteral("<D:propfind xmlns:D=\"DAV:\"><D:prop><D:current-user-principal /><D:resourcetype />"
                             "</D:prop></D:propfind>"),
        0);
    // The first principal found wins. If its element carries no href, the href of the response
    // itself is used; if nothing is found at all, the account's URL stands in for the principal.
    QString principalHref;
    for (const auto &response : principal->Children) {
        ForEachGoodProp(*response, [&](const TDavXmlNode &AProp) {
            if (const TDavXmlNode *current = AProp.Child(QStringLiteral("current-user-principal")))
                if (principalHref.isEmpty())
                    principalHref = current->Child(QStringLiteral("href"))
                        ? current->ChildText(QStringLiteral("href"))
                        : response->ChildText(QStringLiteral("href"));
        });
    }
    FCalDavInfo.PrincipalUrl = principalHref.isEmpty() ? CalDavUrl : ResolveHref(principalHref, true);

    // %1 is the CalDAV namespace and %2 that of the default-calendar properties; arg replaces each
    // place where they occur.
    const QString infoQuery = XmlHead
        + QStringLiteral("<D:propfind xmlns:D=\"DAV:\"><D:prop><D:displayname /><schedule-inbox-URL xmlns=\"%1\" />"
                         "<schedule-outbox-URL xmlns=\"%1\" /><calendar-user-address-set xmlns=\"%1\" />"
                         "<default-calendar-URL xmlns=\"%2\" /><default-tasks-URL xmlns=\"%2\" />"
                         "<default-contacts-URL xmlns=\"%2\" /><calendar-home-set xmlns=\"%1\" />"
                         "<addressbook-home-set xmlns=\"urn:ietf:params:xml:ns:carddav\" /></D:prop></D:propfind>")
              .arg(CalDavNs, DefaultsNs);
    const std::unique_ptr<TDavXmlNode> info = HttpsDavPropFindXml(FCalDavInfo.PrincipalUrl, infoQuery, 0);
    for (const auto &response : info->Children) {
        ForEachGoodProp(*response, [&](const TDavXmlNode &AProp) {
            for (const auto &property : AProp.Children) {
                // Stays empty for a property without an href child. The address branches below
                // require a value, so an empty property leaves the fields and the Has flags
                // untouched.
                const QString href = property->ChildText(QStringLiteral("href"));
                if (property->Name == QLatin1String("displayname")) {
                    FCalDavInfo.DisplayText = property->Text;
                } else if (property->Name == QLatin1String("schedule-inbox-URL") && !href.isEmpty()) {
                    FCalDavInfo.InboxUrl = ResolveHref(href, false);
                    FCalDavInfo.HasInbox = true;
                } else if (property->Name == QLatin1String("schedule-outbox-URL") && !href.isEmpty()) {
                    FCalDavInfo.OutboxUrl = ResolveHref(href, false);
                    FCalDavInfo.HasOutBox = true;
                } else if (property->Name == QLatin1String("calendar-home-set") && !href.isEmpty()) {
                    FCalDavInfo.HomeUrl = ResolveHref(href, false);
                }
            }
        });
    }
    AccountOwner = FCalDavInfo.DisplayText;
    // The home is where RequestCalendars looks, so an account without one fails here, before it
    // counts as connected.
    if (FCalDavInfo.HomeUrl.isEmpty())
        throw Exception(QStringLiteral("The CalDAV server did not name a calendar home for this account."));

    // The home is known to exist at this point, while inbox and outbox are optional and asked only
    // if the principal named them.
    RequestDavOptions(FCalDavInfo.HomeUrl, FCalDavInfo.HomeOptions);
    if (FCalDavInfo.HasInbox)
        RequestDavOptions(FCalDavInfo.InboxUrl, FCalDavInfo.InboxOptions);
    if (FCalDavInfo.HasOutBox)
        RequestDavOptions(FCalDavInfo.OutboxUrl, FCalDavInfo.OutboxOptions);
    // Set last, so an exception in any step above leaves the account not marked as connected.
    IsConnected = true;
}

void TCalDavCalendarAccount::Disconnect()
{
    FCalDavInfo.Clear();
    TCalendarAccount::Disconnect();
}

void TCalDavCalendarAccount::RequestCalendars()
{
    Authenticate();
    const QString query = XmlHead
        + QStringLiteral("<D:propfind xmlns:D=\"DAV:\"><D:prop><D:getetag /><D:displayname /><D:resourcetype />"
                         "<D:current-user-privilege-set /><supported-calendar-component-set xmlns=\"%1\" />"
                         "<supported-address-data xmlns=\"urn:ietf:params:xml:ns:carddav\" />"
                         "<calendar-color xmlns=\"%2\" /><D:supported-report-set /></D:prop></D:propfind>")
              .arg(CalDavNs, AppleIcalNs);
    // Depth 1 returns the home itself and its direct members; the home and other plain folders
    // drop out at the isCalendar test below.
    const std::unique_ptr<TDavXmlNode> list = HttpsDavPropFindXml(FCalDavInfo.HomeUrl, query, 1);
    // The old list goes only after the answer has been read, so a failed request leaves the known
    // calendars in place.
    ClearCalendars();
    for (const auto &response : list->Children) {
        auto calendar = std::make_unique<TCalDavCalendar>(this);
        bool isCalendar = false, write = false, writeContent = false, writeProperties = false;
        const QString href = response->ChildText(QStringLiteral("href"));
        // An href of "/cal/My%20Work" becomes the ResourceID "/cal/My Work"; the address used for
        // requests gets a trailing slash as well, since a calendar is a collection.
        calendar->ResourceID = URLDecode(href);
        calendar->CalendarUrl = MergeUrl(CalDavUrl, IncludeTrailingForwardSlash(calendar->ResourceID));
        // Only the properties a propstat reports as found count; servers answer 404 for the others.
        ForEachGoodProp(*response, [&](const TDavXmlNode &AProp) {
            for (const auto &property : AProp.Children) {
                if (property->Name == QLatin1String("displayname")) {
                    calendar->CalendarName = property->Text;
                } else if (property->Name == QLatin1String("calendar-color")) {
                    calendar->ColorID = TCalendarColor::HtmlToColorID(property->Text, 0);
                } else if (property->Name == QLatin1String("resourcetype")) {
                    // Combined with the earlier value, so a later propstat without the calendar
                    // element does not undo the finding.
                    isCalendar = isCalendar || property->Child(QStringLiteral("calendar"));
                } else if (property->Name == QLatin1String("supported-report-set")) {
                    calendar->SupportedReports.clear();
                    // The report's name is an element three levels down: supported-report, then
                    // report, then for instance calendar-query.
                    for (const auto &supported : property->Children)
                        for (const auto &report : supported->Children)
                            for (const auto &kind : report->Children)
                                if (InTable(ReportNames, kind->Name))
                                    calendar->SupportedReports.insert(kind->Name);
                } else if (property->Name == QLatin1String("current-user-privilege-set")) {
                    // Each privilege element wraps one right or more, so the flags are gathered
                    // over all of them before they are judged.
                    for (const auto &privilege : property->Children)
                        for (const auto &right : privilege->Children) {
                            write = write || right->Name == QLatin1String("write");
                            writeContent = writeContent || right->Name == QLatin1String("write-content");
                            writeProperties = writeProperties || right->Name == QLatin1String("write-properties");
                        }
                }
            }
        });
        // Leaving the iteration here also destroys the calendar object, which no list owns yet.
        if (!isCalendar || href.isEmpty())
            continue;
        // All three rights must be named. A server that reports only "write", or sends no
        // privilege set, gives a read-only calendar.
        calendar->IsReadOnly = !(write && writeContent && writeProperties);
        AdoptCalendar(std::move(calendar));
    }
}

// The account owns the new calendar; the pointer returned is for use only and must not be deleted.
TCalendar *TCalDavCalendarAccount::AddCalendar()
{
    return AdoptCalendar(std::make_unique<TCalDavCalendar>(this));
}

// ---- Calendar

TCalDavCalendar::TCalDavCalendar(TCalDavCalendarAccount *AAccount) : TCalendar(AAccount) { }

// The cast holds because the constructor accepts only a CalDAV account. A null account stays null,
// which is why callers test the result.
TCalDavCalendarAccount *TCalDavCalendar::Account() const
{
    return static_cast<TCalDavCalendarAccount *>(CalendarAccount());
}

// Filled with the IANA names on first use and kept; the reference lives as long as the calendar.
TTimeZoneList &TCalDavCalendar::GetTimeZoneList()
{
    if (!FTimeZoneList) {
        FTimeZoneList = std::make_unique<TTimeZoneList>();
        FTimeZoneList->Fill(TTimeZoneList::ltIanaNames);
    }
    return *FTimeZoneList;
}

std::unique_ptr<TCalendarEvent> TCalDavCalendar::CreateCalendarEvent()
{
    return std::make_unique<TCalendarEvent>(this);
}

// Prefers the address found by RequestCalendars. A calendar that has only its ResourceID gets the
// address rebuilt from the account's URL, and an exception says which of the two is lacking.
QString TCalDavCalendar::GetCalendarUrl() const
{
    if (!CalendarUrl.isEmpty())
        return CalendarUrl;
    if (ResourceID.isEmpty())
        throw Exception(QStringLiteral("CalDav calendar Resource ID is not defined"));
    if (!Account() || Account()->CalDavUrl.isEmpty())
        throw Exception(QStringLiteral("CalDav calendar account URL is not defined"));
    return MergeUrl(Account()->CalDavUrl, IncludeTrailingForwardSlash(URLDecode(ResourceID)));
}

// The filter asks for resources that contain a VEVENT and sets no time range, so past and future
// events come alike, each resource with its tag and full text in one answer.
std::vector<std::unique_ptr<TCalendarEvent>> TCalDavCalendar::RequestCalendarEvents(bool AFullList)
{
    const QStringList lines {QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>"),
        QStringLiteral("<C:calendar-query xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">"),
        QStringLiteral("<D:prop>"), QStringLiteral("<D:getetag/>"), QStringLiteral("<C:calendar-data/>"),
        QStringLiteral("</D:prop>"), QStringLiteral("<C:filter>"), QStringLiteral("<C:comp-filter name=\"VCALENDAR\">"),
        QStringLiteral("<C:comp-filter name=\"VEVENT\">"), QStringLiteral("</C:comp-filter>"),
        QStringLiteral("</C:comp-filter>"), QStringLiteral("</C:filter>"), QStringLiteral("</C:calendar-query>")};
    if (Account())
        Account()->Authenticate();
    const std::unique_ptr<TDavXmlNode> root
        = HttpsDavReportXml(GetCalendarUrl(), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    return ReadCalendarEvents(*root);
}

std::vector<std::unique_ptr<TCalendarEvent>> TCalDavCalendar::ReadCalendarEvents(const TDavXmlNode &ARoot)
{
    std::vector<std::unique_ptr<TCalendarEvent>> events;
    for (const auto &child : ARoot.Children) {
        // The token stands beside the responses, not inside one, and is kept on the calendar.
        if (child->Name == QLatin1String("sync-token")) {
            SyncToken = child->Text;
            continue;
        }
        if (child->Name != QLatin1String("response"))
            continue;
        const QString href = child->ChildText(QStringLiteral("href"));
        // An href may be relative, so it is merged with the calendar's address. The result becomes
        // the event's WebLink, to which later changes are sent.
        const QString url = href.isEmpty() ? QString() : MergeUrl(GetCalendarUrl(), URLDecode(href));
        QString etag, data;
        ForEachGoodProp(*child, [&](const TDavXmlNode &AProp) {
            if (const TDavXmlNode *tag = AProp.Child(QStringLiteral("getetag")))
                etag = tag->Text;
            if (const TDavXmlNode *calendarData = AProp.Child(QStringLiteral("calendar-data")))
                data = calendarData->Text;
        });
        // An event needs all three: the address to write to, the tag to detect changes made
        // elsewhere, and the text to read it from.
        if (url.isEmpty() || etag.isEmpty() || data.isEmpty())
            continue;
        // One unreadable resource must not hide the calendar's other events.
        try {
            AddItemEvents(data, url, etag, events);
        } catch (const std::exception &e) {
            qCWarning(lcCalDav).noquote() << "Skipped the unreadable calendar resource" << url << ":" << e.what();
        }
    }
    return events;
}

// One resource can hold a series together with its changed occurrences. Each becomes an event of
// its own, and all share the resource's address, tag and text. A text that cannot be loaded throws
// to the caller; an event that cannot be converted is left out while the others are kept.
void TCalDavCalendar::AddItemEvents(const QString &AStringData, const QString &AUrl, const QString &AETag,
    std::vector<std::unique_ptr<TCalendarEvent>> &AEvents)
{
    TICalCalendar calendar;
    calendar.LoadFrom(AStringData);
    for (const auto &icalEvent : calendar.Events()) {
        auto event = std::make_unique<TCalendarEvent>(this);
        try {
            AssignFromICalEvent(*event, *icalEvent, AUrl, AStringData, AETag);
        } catch (const std::exception &) {
            continue;
        }
        AEvents.push_back(std::move(event));
    }
}

// Fills the event from one iCalendar entry. The type chosen from its recurrence data decides
// further down whether the times are kept as zone times or turned into UTC, so that order matters.
void AssignFromICalEvent(
    TCalendarEvent &AEvent, const TICalEvent &E, const QString &AUrl, const QString &AStringData, const QString &AETag)
{
    AEvent.RawData = AStringData;
    AEvent.Location = E.Location.PropValue;
    AEvent.Summary = E.Summary.PropValue;
    AEvent.Description = E.Description.PropValue;
    AEvent.DescriptionHTML.clear();
    AEvent.ICalUID = E.UID;
    AEvent.ETag = AETag;
    AEvent.Sequence = QString::number(E.EventSequence);
    // Zero stands for no date given; the current time then serves as the time of the last change.
    AEvent.UpdatedUTC = E.UpdatedUTC != 0 ? E.UpdatedUTC : NowUTC();
    AEvent.CreatedUTC = E.CreatedUTC;
    AEvent.WebLink = AUrl;
    AEvent.Visibility = TVisibility::viDefault;
    // Any status other than tentative or cancelled counts as confirmed; sensitivity and
    // transparency below fall back to normal and busy in the same way.
    AEvent.Status = E.EventStatus == TEventStatus::esTentative ? TStatus::stTentative
        : E.EventStatus == TEventStatus::esCancelled           ? TStatus::stCancelled
                                                               : TStatus::stConfirmed;
    AEvent.Sensitivity = E.EventClass == TEventClass::ecPrivate ? TSensitivity::sePrivate
        : E.EventClass == TEventClass::ecConfidential           ? TSensitivity::seConfidential
                                                                : TSensitivity::seNormal;
    AEvent.Transparency = E.EventTransp == TEventTransp::etTransparent ? TTransparency::trFree : TTransparency::trBusy;
    AEvent.Recurrence = E.GetRecurrencyInfo();
    const bool cancelled = E.EventStatus == TEventStatus::esCancelled;
    // Floating times name no zone. They are read in the zone the calendar text gives for them,
    // else in this computer's own zone.
    const QString floatingZone = E.ICalCalendar && !E.ICalCalendar->FloatingTimeZone.isEmpty()
        ? E.ICalCalendar->FloatingTimeZone
        : QString::fromUtf8(WinToIanaMap::LocalIanaZone().id());
    // Without a recurrence id the entry is a series or a single event. A recurrence rule makes it
    // a pattern even when it is cancelled; a cancelled single event becomes an exception.
    if (E.RecurrenceID.IsEmpty()) {
        AEvent.RecurringEventID.clear();
        AEvent.EventID = E.UID;
        AEvent.CalendarEventType = !AEvent.Recurrence.isEmpty() ? TCalendarEventType::cetPattern
            : cancelled                                         ? TCalendarEventType::cetException
                                                                : TCalendarEventType::cetNone;
    } else {
        // An occurrence gets an id of its own and points to its series by the shared UID. The
        // original start tells which repetition it replaces, even when it has been moved to
        // another day.
        AEvent.EventID = E.GetOccurrenceEventID();
        AEvent.RecurringEventID = E.UID;
        AEvent.CalendarEventType = cancelled ? TCalendarEventType::cetException : TCalendarEventType::cetCustom;
        AEvent.OriginalStartTime = E.RecurrenceID.Value;
        AEvent.OriginalStartTimeZone = E.RecurrenceID.Floating ? floatingZone : CalendarZoneId(E.RecurrenceID.TimeZone);
    }
    AEvent.IsAllDayEvent = E.DTStart.DateType == TICalDateType::cdtDate;
    // Without DTEND an event ends where it starts; an all-day one lasts its day.
    TICalDateTime finish = E.DTEnd;
    // Date values count days, so adding 1 is one day: an all-day event on 5 March without an end
    // finishes on 6 March, the day after its last.
    if (finish.IsEmpty()) {
        finish = E.DTStart;
        if (AEvent.IsAllDayEvent)
            finish.Value += 1;
    }
    // All-day events are plain dates: the time part is cut off and no zone is kept, so no
    // conversion can shift them to a neighbouring day.
    if (AEvent.IsAllDayEvent) {
        AEvent.StartTime = std::floor(E.DTStart.Value);
        AEvent.FinishTime = std::floor(finish.Value);
        AEvent.StartTimeZone.clear();
        AEvent.FinishTimeZone.clear();
    } else if (AEvent.CalendarEventType == TCalendarEventType::cetPattern) {
        // A series keeps its wall-clock time and zone, because it repeats by local time: a 09:00
        // meeting stays at 09:00 when the clocks change, though its UTC time moves by an hour.
        AEvent.StartTimeZone = E.DTStart.Floating ? floatingZone : CalendarZoneId(E.DTStart.TimeZone);
        AEvent.FinishTimeZone = finish.Floating ? floatingZone : CalendarZoneId(finish.TimeZone);
        AEvent.StartTime = E.DTStart.Value;
        AEvent.FinishTime = finish.Value;
    } else {
        // Single events and occurrences happen once, so UTC describes them fully; the empty zone
        // names go with UTC times.
        AEvent.StartTimeZone.clear();
        AEvent.FinishTimeZone.clear();
        AEvent.StartTime = E.DTStart.ToUtc(floatingZone);
        AEvent.FinishTime = finish.ToUtc(floatingZone);
    }
    AEvent.ColorId = 0;
    AEvent.HasAttachments = false;
    AEvent.OriginalFinishTimeZone.clear();
}

// Writes the event as iCalendar text to its WebLink, which must be set beforehand. ANewResource
// tells whether the address must still be free or already holds the event's resource.
void TCalDavCalendar::PutEvent(TSchedulerEvent &AEvent, TICalRestApiMethod AMethod, bool ANewResource)
{
    if (Account())
        Account()->Authenticate();
    TSchedulerEvent *pattern = AEvent.Pattern();
    TICalCalendar calendar;
    calendar.AddFrom(AEvent, AMethod);
    QList<TCalendarHttpHeader> headers {
        {QStringLiteral("Content-Type"), QStringLiteral("text/calendar; charset=utf-8")}};
    // Never overwrite what another device saved meanwhile: a new resource must not exist yet, a known one
    // must still be the version that was read.
    // An occurrence is written into its series' resource, whose tag the series holds.
    const QString etag = pattern ? pattern->ETag : AEvent.ETag;
    // With If-None-Match "*" the server accepts the text only if nothing exists at the address;
    // with If-Match only if its current tag equals the one sent.
    if (ANewResource)
        headers.append({QStringLiteral("If-None-Match"), QStringLiteral("*")});
    else if (!etag.isEmpty())
        headers.append({QStringLiteral("If-Match"), etag});
    TCalendarHttpResponse response;
    const QString text = calendar.GetRawData();
    try {
        response = HttpsPut(AEvent.WebLink, headers, text.toUtf8());
    } catch (const ECalendarHttpError &e) {
        // 412 is HTTP's Precondition Failed: the condition sent above did not hold. The event's
        // tag and text are still unchanged then, as they are updated only after a successful
        // answer.
        if (e.Status == 412)
            throw Exception(ChangedOnServerMessage());
        throw;
    }
    const QString newTag = response.Header(QStringLiteral("ETag"));
    AEvent.ETag = newTag;
    // The text sent is what the next change starts from (occurrences keep their series' text already).
    if (!pattern)
        AEvent.RawData = text;
    // The series must take the new tag too. Its next occurrence is sent with the series' tag, and
    // the old one would be refused with 412 although nobody else had changed anything.
    if (pattern && pattern != &AEvent)
        pattern->ETag = newTag;
}

void TCalDavCalendar::Insert(TSchedulerEvent &AEvent)
{
    // Both parts are needed: a cancelled single event is also an exception when read, but has no
    // series to be written into.
    const bool occurrence
        = (AEvent.EventType == TSchedulerEventType::etException || AEvent.EventType == TSchedulerEventType::etCustom)
        && !AEvent.ParentID.isEmpty();
    if (occurrence) {
        // Not a new resource: the occurrence goes into that of its series, so its WebLink must
        // already be the series' address.
        PutEvent(AEvent, TICalRestApiMethod::apiInsert, false);
        return;
    }
    // One new name serves as the event's id and as its file name, giving an address such as
    // <calendar>/<name>.ics. A random UUID makes a clash with an existing resource very unlikely,
    // and PutEvent's condition would catch one.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    AEvent.EventID = name;
    AEvent.WebLink = IncludeTrailingForwardSlash(GetCalendarUrl()) + name + QStringLiteral(".ics");
    // A tag left from elsewhere, for example on a copied event, does not belong to the new
    // resource.
    AEvent.ETag.clear();
    PutEvent(AEvent, TICalRestApiMethod::apiInsert, true);
}

// Serves single events, series and occurrences alike; PutEvent picks the tag of the event or of
// its series.
void TCalDavCalendar::Update(TSchedulerEvent &AEvent)
{
    PutEvent(AEvent, TICalRestApiMethod::apiUpdate, false);
}

void TCalDavCalendar::Delete(TSchedulerEvent &AEvent)
{
    // An occurrence lives in its series' resource: deleting it rewrites the series, never removes it.
    const bool occurrence
        = (AEvent.EventType == TSchedulerEventType::etException || AEvent.EventType == TSchedulerEventType::etCustom)
        && !AEvent.ParentID.isEmpty();
    if (occurrence) {
        PutEvent(AEvent, TICalRestApiMethod::apiDelete, false);
        return;
    }
    // The address is the only thing the request below identifies the event by, so without it there
    // is nothing to send.
    if (AEvent.WebLink.isEmpty())
        throw Exception(QStringLiteral("Cannot delete CalDav calendar event: the WebLink property is not defined"));
    // Removes the whole resource: for a series this takes its changed occurrences along, since
    // they are stored in the same one.
    HttpsDelete(AEvent.WebLink);
}

} // namespace bcv
