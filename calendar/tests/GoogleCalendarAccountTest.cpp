/*
 * Drives the Google account and calendar classes against a local HTTPS server that plays both the
 * token endpoint and the calendar service. The fake answers by path, method and query and records
 * each request, so the tests can check the order of calls as well as the parsed results. The first
 * test covers listing, colours and sync tokens; the second covers inserting, updating and deleting
 * events and the errors raised before a request can succeed. Accounts start with nothing but a
 * refresh token, which forces a token request first.
 */
#include "calendar/ClassGoogleCalendarAccount.h"

#include "calendar/CalendarTime.h"
#include "foundation/core/Exception.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <mutex>

using namespace bcv;
using namespace bcv::test;

namespace {

/// The calendar service and its token endpoint. Pass 1 of a listing spans two pages; a sync token
/// "stale" is answered with 410.
struct GoogleFake {
    // Guards Seen, which the server fills in Handle while the test empties it through TakeSeen.
    std::mutex Mutex;
    // The default makes the fake refuse PATCH, which leads Update to repeat the write with PUT.
    int PatchStatus = 400;
    QList<QByteArray> Seen; // method and target
    // Declared before Server, which keeps its address. Members are destroyed in reverse order, so
    // the server goes before the certificate, the mutex and the request list that it uses.
    TestCertificate Certificate = TestCertificate::SelfSigned({}, {QStringLiteral("127.0.0.1")});
    TestHttpServer Server {[this](const TestHttpRequest &ARequest) { return Handle(ARequest); }, &Certificate};

    static TestHttpResponse Json(const QByteArray &ABody, int AStatus = 200)
    {
        TestHttpResponse response;
        response.Status = AStatus;
        response.Reason = AStatus == 200 ? "OK" : "Error";
        response.Headers = {{"Content-Type", "application/json"}};
        response.Body = ABody;
        return response;
    }

    // The token path is answered before the authorization check, because it is where the accepted
    // token "at-2" comes from. Any other request without that token gets a 401.
    TestHttpResponse Handle(const TestHttpRequest &ARequest)
    {
        std::lock_guard lock(Mutex);
        // Recorded ahead of all checks, so refused requests show up in the list too.
        Seen.append(ARequest.Method + ' ' + ARequest.Target);
        const QUrl url(QString::fromLatin1(ARequest.Target));
        const QUrlQuery query(url);
        // Kept encoded, so that the "%40" of the calendar ID still matches the paths below.
        const QString path = url.path(QUrl::FullyEncoded);
        if (path == QLatin1String("/o/oauth2/token"))
            return Json(R"({"access_token":"at-2","expires_in":3600})");
        if (ARequest.Header("Authorization") != "Bearer at-2")
            return Json(R"({"error":{"code":401,"message":"Invalid Credentials"}})", 401);
        if (path == QLatin1String("/calendar/v3/users/me/calendarList"))
            return Json(
                R"({"items":[{"id":"me@example.org","summary":"Me","accessRole":"OWNER","primary":true,"colorId":"7"},
                {"id":"team","summary":"Team","accessRole":"READER","colorId":"x"}]})");
        if (path == QLatin1String("/calendar/v3/colors"))
            return Json(R"({"calendar":{"1":{"background":"#ac725e","foreground":"#1d1d1d"},"2":{"background":""}},
                "event":{"11":{"background":"#dc2127","foreground":"#1d1d1d"}}})");
        if (path == QLatin1String("/calendar/v3/calendars/me%40example.org/events")) {
            if (ARequest.Method == "GET") {
                // Tested before the pass is determined, so a stale token is refused in either
                // pass.
                if (query.queryItemValue(QStringLiteral("syncToken")) == QLatin1String("stale"))
                    return Json(R"({"error":{"code":410,"message":"Sync token is no longer valid"}})", 410);
                // The first pass asks for series as such and gets two pages, of which only the
                // last carries a sync token. A request without singleEvents=false counts as the
                // second pass, which repeats "single" and adds an expanded occurrence.
                if (query.queryItemValue(QStringLiteral("singleEvents")) == QLatin1String("false")) {
                    if (query.queryItemValue(QStringLiteral("pageToken")).isEmpty())
                        return Json(R"({"nextPageToken":"p2","items":[{"id":"single","summary":"Single",
                            "start":{"dateTime":"2021-03-05T10:00:00+02:00","timeZone":"Africa/Cairo"},
                            "end":{"dateTime":"2021-03-05T11:00:00+02:00","timeZone":"Africa/Cairo"}}]})");
                    return Json(
                        R"({"nextSyncToken":"sync-1","items":[{"id":"series","recurrence":["RRULE:FREQ=DAILY;COUNT=3"],
                        "start":{"dateTime":"2021-03-05T10:00:00+02:00","timeZone":"Africa/Cairo"},
                        "end":{"dateTime":"2021-03-05T11:00:00+02:00","timeZone":"Africa/Cairo"}},
                        {"id":"series_2","recurringEventId":"series","status":"cancelled",
                        "originalStartTime":{"dateTime":"2021-03-06T10:00:00+02:00","timeZone":"Africa/Cairo"}}]})");
                }
                return Json(R"({"nextSyncToken":"sync-2","items":[{"id":"single","start":{"date":"2021-03-05"}},
                    {"id":"series_3","recurringEventId":"series","start":{"date":"2021-03-07"},"end":{"date":"2021-03-08"}}]})");
            }
            if (ARequest.Method == "POST")
                return Json(R"({"id":"new-1"})");
        }
        if (path == QLatin1String("/calendar/v3/calendars/me%40example.org/events/e1")) {
            if (ARequest.Method == "PATCH")
                return PatchStatus == 200 ? Json(R"({"id":"e1"})")
                                          : Json(R"({"error":{"code":400,"message":"No"}})", 400);
            if (ARequest.Method == "PUT")
                return Json(R"({"id":"e1"})");
            if (ARequest.Method == "DELETE")
                return Json("", 204);
        }
        // Also reached by a known path with a method that has no answer above.
        return Json(R"({"error":{"code":404,"message":"Not Found"}})", 404);
    }

    // Empties the list as it returns it, so each check sees just the requests made since the
    // previous call.
    QList<QByteArray> TakeSeen()
    {
        std::lock_guard lock(Mutex);
        return std::exchange(Seen, {});
    }
};

// Points both server names at the fake and makes the account accept its self-signed certificate.
// No access token is set.
std::unique_ptr<TGoogleCalendarAccount> Account(GoogleFake &AFake)
{
    auto account = std::make_unique<TGoogleCalendarAccount>();
    const QString host = QStringLiteral("127.0.0.1:%1").arg(AFake.Server.Port());
    account->OAuthServer = host;
    account->ApiServer = host;
    account->SetTrustedCertificates(AFake.Certificate.CertificatePem);
    account->Token_Refresh = QStringLiteral("rt-1");
    return account;
}

QString ErrorOf(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(GoogleCalendarAccountTest, CalendarsColorsAndTwoPassListingWithSyncTokens)
{
    GoogleFake fake;
    auto account = Account(fake);
    account->RequestCalendars();
    ASSERT_EQ(account->Calendars().size(), 2u);
    const TCalendar &me = *account->Calendars()[0];
    // The access role decides: OWNER can write, while READER makes the calendar read-only.
    EXPECT_FALSE(me.IsReadOnly);
    EXPECT_EQ(me.ColorID, 7);
    EXPECT_TRUE(account->Calendars()[1]->IsReadOnly);
    // The colour ID "x" is not a number and becomes 0.
    EXPECT_EQ(account->Calendars()[1]->ColorID, 0);
    // Taken from the ID of the calendar marked as primary.
    EXPECT_EQ(account->AccountOwner, QStringLiteral("me@example.org"));
    EXPECT_EQ(fake.TakeSeen().first(), QByteArray("POST /o/oauth2/token")) << "the access token is refreshed first";

    account->RequestColors();
    // Colour 2 has an empty background and is left out.
    EXPECT_EQ(account->CalendarColors().keys(), QStringList {QStringLiteral("1")});
    EXPECT_EQ(account->CalendarEventColors().value(QStringLiteral("11")).Background, QStringLiteral("#dc2127"));

    auto *calendar = static_cast<TGoogleCalendar *>(account->Calendars()[0].get());
    fake.TakeSeen();
    auto events = calendar->RequestCalendarEvents(false);
    const QList<QByteArray> seen = fake.TakeSeen();
    // Two pages of the first pass and one request for the second.
    ASSERT_EQ(seen.size(), 3);
    EXPECT_TRUE(seen[1].contains("pageToken=p2"));
    EXPECT_FALSE(seen[2].contains("pageToken")) << "the second pass starts without a page token";
    // The answers hold 1 + 2 + 2 = 5 items, and "single" is in both passes. The copy from the
    // first pass is kept: it has a time of day, whereas the second gives a date alone.
    ASSERT_EQ(events.size(), 4u) << "an event of both passes appears once";
    const TCalendarEvent &single = *events[0];
    EXPECT_EQ(single.CalendarEventType, TCalendarEventType::cetNone);
    EXPECT_TRUE(single.StartTimeZone.isEmpty());
    // 10:00 at +02:00 is 08:00 UTC. The series below keeps 10:00 together with its zone, so that
    // its repetitions follow local time.
    EXPECT_EQ(DateTimeToQDateTime(single.StartTime, Qt::UTC).time().hour(), 8) << "a single event is stored in UTC";
    const TCalendarEvent &series = *events[1];
    EXPECT_EQ(series.CalendarEventType, TCalendarEventType::cetPattern);
    EXPECT_EQ(series.StartTimeZone, QStringLiteral("Africa/Cairo"));
    EXPECT_EQ(DateTimeToQDateTime(series.StartTime, Qt::UTC).time().hour(), 10) << "a series keeps its wall clock";
    const TCalendarEvent &cancelled = *events[2];
    EXPECT_EQ(cancelled.CalendarEventType, TCalendarEventType::cetException);
    EXPECT_EQ(cancelled.StartTime, cancelled.OriginalStartTime)
        << "a cancelled occurrence starts at its original start";
    EXPECT_EQ(events[3]->CalendarEventType, TCalendarEventType::cetOccurrence);
    EXPECT_TRUE(events[3]->IsAllDayEvent);
    EXPECT_EQ(calendar->FSyncToken1, QStringLiteral("sync-1"));
    EXPECT_EQ(calendar->FSyncToken2, QStringLiteral("sync-2"));
    // With a token stored for both passes, the next request asks for changes only.
    EXPECT_TRUE(calendar->IsSyncing());

    // An outdated sync token (410) restarts a full listing, as a refused one (401) would.
    calendar->FSyncToken1 = QStringLiteral("stale");
    // The caller sees no error: the same four events come back, and the stale token has been
    // replaced.
    events = calendar->RequestCalendarEvents(false);
    EXPECT_EQ(events.size(), 4u);
    EXPECT_EQ(calendar->FSyncToken1, QStringLiteral("sync-1"));
}

TEST(GoogleCalendarAccountTest, WritesEventsWithPutFallbackAndGuards)
{
    GoogleFake fake;
    auto account = Account(fake);
    account->RequestCalendars();
    auto *calendar = static_cast<TGoogleCalendar *>(account->Calendars()[0].get());
    TSchedulerStorage storage;
    TSchedulerEvent &event = *storage.CreateEvent();
    event.Caption = QStringLiteral("Review");
    event.AllDay = true;
    event.Start = QDateToDateTime(QDate(2021, 3, 5));
    // The end of an all-day event is exclusive, so a single day ends at the start of the next.
    event.Finish = event.Start + 1;
    event.State = 0;
    const QJsonObject sent = calendar->BuildEventObject(event, false);
    // An all-day event is sent with a bare date, without a time or zone. State 0 is sent as
    // "transparent", which leaves the time free.
    EXPECT_EQ(sent.value(QStringLiteral("start")).toObject(),
        (QJsonObject {{QStringLiteral("date"), QStringLiteral("2021-03-05")}}));
    EXPECT_EQ(sent.value(QStringLiteral("transparency")).toString(), QStringLiteral("transparent"));
    EXPECT_FALSE(sent.contains(QStringLiteral("id")));

    // The event has neither an EventID nor an IdentityValue yet, so Update stops with a message
    // for the user.
    EXPECT_EQ(ErrorOf([&] { calendar->Update(event); }),
        QStringLiteral("Cannot make changes to this event because it has not been synced to the calendar yet. "
                       "Please wait a minute and try again."));
    calendar->Insert(event);
    // Insert writes the ID assigned by the service back into the event, which later updates need
    // to address it.
    EXPECT_EQ(event.EventID, QStringLiteral("new-1"));

    event.EventID = QStringLiteral("e1");
    // Gives the event the identity of a stored one, so that Update gets past the guard seen above.
    event.IdentityValue = 5;
    event.State = 2;
    fake.TakeSeen();
    calendar->Update(event);
    EXPECT_EQ(fake.TakeSeen(),
        (QList<QByteArray> {"PATCH /calendar/v3/calendars/me%40example.org/events/e1",
            "PUT /calendar/v3/calendars/me%40example.org/events/e1"}));
    // Updating an exception means removing that occurrence, so a DELETE goes out instead of a
    // PATCH.
    event.EventType = TSchedulerEventType::etException;
    calendar->Update(event);
    EXPECT_EQ(fake.TakeSeen(), QList<QByteArray> {"DELETE /calendar/v3/calendars/me%40example.org/events/e1"});

    // With the refresh token cleared and the account disconnected there is nothing left to obtain
    // access with, and Authenticate reports that as an exception.
    account->Token_Refresh.clear();
    account->Disconnect();
    EXPECT_EQ(ErrorOf([&] { account->Authenticate(); }),
        QStringLiteral("Cannot connect to the Google account: the security tokens have not been provided"));
}
