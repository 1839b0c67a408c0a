/*
 * Runs the Office 365 account against a local HTTPS server that plays both the sign-in service and
 * the calendar service. Account points both addresses at that server and supplies just a refresh
 * token, so an access token has to be fetched before the first calendar request can succeed.
 * RequestCalendars comes first in each test because it creates the calendar objects used
 * afterwards. Reading then goes through delta rounds whose closing link is kept for the next
 * round, and writing is checked through the last request body and the request list of the fake.
 */
#include "calendar/ClassOffice365CalendarAccount.h"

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

/// The service: a first delta round over two pages (next link, then delta link), and a second round
/// from the delta link with a removal and a changed occurrence.
struct GraphFake {
    std::mutex Mutex;
    // Method and target of each request in order of arrival, token requests included. LastBody is
    // overwritten by each request, so it must be read before the next one is sent.
    QList<QByteArray> Seen;
    QByteArray LastBody;
    // Needed for the full links inside the delta answers. The port is known only once the server
    // exists, so Account fills this in, and no delta request may come before that.
    QString Base;
    TestCertificate Certificate = TestCertificate::SelfSigned({}, {QStringLiteral("127.0.0.1")});
    TestHttpServer Server {[this](const TestHttpRequest &ARequest) { return Handle(ARequest); }, &Certificate};

    static TestHttpResponse Json(const QByteArray &ABody, int AStatus = 200)
    {
        TestHttpResponse response;
        response.Status = AStatus;
        response.Reason = AStatus < 400 ? "OK" : "Error";
        response.Headers = {{"Content-Type", "application/json"}};
        response.Body = ABody;
        return response;
    }

    TestHttpResponse Handle(const TestHttpRequest &ARequest)
    {
        std::lock_guard lock(Mutex);
        Seen.append(ARequest.Method + ' ' + ARequest.Target);
        LastBody = ARequest.Body;
        const QUrl url(QString::fromLatin1(ARequest.Target));
        // The path stays encoded so that the calendar ID "AAA=" has to arrive as AAA%3D. With the
        // equals sign unescaped, none of the paths below would match and the answer would be 404.
        const QString path = url.path(QUrl::FullyEncoded);
        // Answered ahead of the authorisation check, because a client asking for its first access
        // token has none to show.
        if (path == QLatin1String("/common/oauth2/v2.0/token"))
            return Json(R"({"access_token":"at-2","expires_in":3600})");
        // at-2 is the token issued just above, so a request gets past this point only after a
        // refresh.
        if (ARequest.Header("Authorization") != "Bearer at-2")
            return Json(R"({"error":{"code":"InvalidAuthenticationToken","message":"Access token is empty."}})", 401);
        if (path == QLatin1String("/v1.0/me/calendars"))
            return Json(
                R"({"value":[{"id":"AAA=","name":"Calendar","color":"lightBlue","canEdit":true,"owner":{"address":" me@example.org "}},
                {"id":"BBB","name":"Holidays","color":"auto","canEdit":false}]})");
        if (path == QLatin1String("/v1.0/me/calendars/AAA%3D/calendarView/delta")) {
            const QUrlQuery query(url);
            // The kind of round is read from the query: a page number means the second page, a
            // delta token means the later round, and neither means the opening request.
            if (query.hasQueryItem(QStringLiteral("page")))
                return Json(R"({"@odata.deltaLink":")" + Base.toUtf8()
                    + R"(/v1.0/me/calendars/AAA%3D/calendarView/delta?$deltatoken=d1","value":[
                    {"id":"one","type":"singleInstance","subject":"Single","isAllDay":false,
                     "start":{"dateTime":"2021-03-05T08:00:00.0000000","timeZone":"UTC"},"end":{"dateTime":"2021-03-05T09:00:00.0000000","timeZone":"UTC"}}]})");
            if (query.hasQueryItem(QStringLiteral("$deltatoken")))
                return Json(R"({"@odata.deltaLink":")" + Base.toUtf8()
                    + R"(/v1.0/me/calendars/AAA%3D/calendarView/delta?$deltatoken=d2","value":[
                    {"id":"one","@removed":{"reason":"deleted"}},
                    {"id":"occ-2","type":"exception","seriesMasterId":"series","subject":"Moved",
                     "start":{"dateTime":"2021-03-07T10:00:00.0000000","timeZone":"UTC"},"end":{"dateTime":"2021-03-07T11:00:00.0000000","timeZone":"UTC"}}]})");
            // The opening request has to name a window that starts at 1970-01-01, otherwise it is
            // refused. Links handed out by the fake do not repeat the window, so they are handled
            // before this check.
            if (!query.queryItemValue(QStringLiteral("startDateTime")).startsWith(QLatin1String("1970-01-01")))
                return Json(R"({"error":{"code":"BadRequest","message":"window"}})", 400);
            return Json(R"({"@odata.nextLink":")" + Base.toUtf8()
                + R"(/v1.0/me/calendars/AAA%3D/calendarView/delta?page=2","value":[
                {"id":"series","type":"seriesMaster","subject":"Daily","originalStartTimeZone":"W. Europe Standard Time","originalEndTimeZone":"W. Europe Standard Time",
                 "location":{"displayName":"Room 1"},
                 "recurrence":{"pattern":{"type":"daily","interval":1,"month":0,"dayOfMonth":0,"firstDayOfWeek":"sunday","index":"first"},
                               "range":{"type":"numbered","startDate":"2021-03-05","endDate":"0001-01-01","recurrenceTimeZone":"W. Europe Standard Time","numberOfOccurrences":3}},
                 "start":{"dateTime":"2021-03-05T09:00:00.0000000","timeZone":"UTC"},"end":{"dateTime":"2021-03-05T10:00:00.0000000","timeZone":"UTC"}},
                {"id":"occ-1","type":"occurrence","seriesMasterId":"series",
                 "start":{"dateTime":"2021-03-06T09:00:00.0000000","timeZone":"UTC"},"end":{"dateTime":"2021-03-06T10:00:00.0000000","timeZone":"UTC"}}]})");
        }
        if (path == QLatin1String("/v1.0/me/calendars/AAA%3D/events") && ARequest.Method == "POST")
            return Json(R"({"id":"new-1"})", 201);
        if (path == QLatin1String("/v1.0/me/calendars/AAA%3D/events/e1") && ARequest.Method == "PATCH")
            return Json(R"({"id":"e1"})");
        // Wrong methods end here too, for instance a PUT to an event, so the calls under test must
        // match both path and method.
        return Json(R"({"error":{"code":"ErrorItemNotFound","message":"Not found"}})", 404);
    }
};

// Account and fake stay tied together through the address and the certificate, so the fake has to
// live at least as long as the returned account.
std::unique_ptr<TOffice365CalendarAccount> Account(GraphFake &AFake)
{
    auto account = std::make_unique<TOffice365CalendarAccount>();
    const QString host = QStringLiteral("127.0.0.1:%1").arg(AFake.Server.Port());
    AFake.Base = QStringLiteral("https://") + host;
    // Both servers are given as host and port without a scheme; only Base carries the https
    // prefix.
    account->OAuthServer = host;
    account->ApiServer = host;
    account->SetTrustedCertificates(AFake.Certificate.CertificatePem);
    account->Token_Refresh = QStringLiteral("rt-1");
    return account;
}

} // namespace

TEST(Office365CalendarAccountTest, CalendarsAndDeltaRounds)
{
    GraphFake fake;
    auto account = Account(fake);
    account->RequestCalendars();
    ASSERT_EQ(account->Calendars().size(), 2u);
    EXPECT_FALSE(account->Calendars()[0]->IsReadOnly);
    EXPECT_EQ(account->Calendars()[0]->ColorID, TCalendarColor::ColorToColorID(0xF5D1A6));
    EXPECT_TRUE(account->Calendars()[1]->IsReadOnly);
    // The service's colour name "auto" stands for no particular colour and gives the ID 0. The
    // owner's address below was sent with spaces around it and must arrive trimmed.
    EXPECT_EQ(account->Calendars()[1]->ColorID, 0);
    EXPECT_EQ(account->AccountOwner, QStringLiteral("me@example.org"));

    // The account keeps ownership of the calendar, so this pointer is valid only while the account
    // and its list exist.
    auto *calendar = static_cast<TOffice365Calendar *>(account->Calendars()[0].get());
    auto events = calendar->RequestCalendarEvents(true);
    // Three occurrences of the series; the service brought only the second, so the other two count as
    // cancelled.
    ASSERT_EQ(events.size(), 5u);
    // The ID is made from the series ID and the UTC start the occurrence would have had. The
    // series runs on 5, 6 and 7 March, and the 6th is covered by occ-1, so the 5th and the 7th are
    // left.
    EXPECT_EQ(events[3]->EventID, QStringLiteral("series_2021-03-05T09:00:00.000Z"));
    EXPECT_EQ(events[4]->EventID, QStringLiteral("series_2021-03-07T09:00:00.000Z"));
    for (int i : {3, 4}) {
        EXPECT_EQ(events[i]->CalendarEventType, TCalendarEventType::cetException);
        EXPECT_EQ(events[i]->RecurringEventID, QStringLiteral("series"));
        EXPECT_EQ(events[i]->Summary, QStringLiteral("Daily"));
    }
    const TCalendarEvent &series = *events[0];
    EXPECT_EQ(series.CalendarEventType, TCalendarEventType::cetPattern);
    // The service names the zone in Windows style and the event stores the IANA name. With that
    // zone the start of 09:00Z becomes 10:00, as Berlin is at UTC+1 on 5 March.
    EXPECT_EQ(series.StartTimeZone, QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(DateTimeToQDateTime(series.StartTime, Qt::UTC).time().hour(), 10) << "the series' own wall clock";
    EXPECT_TRUE(series.Recurrence.contains(QLatin1String("\"Type\":\"Numbered\""))) << series.Recurrence.toStdString();
    const TCalendarEvent &occurrence = *events[1];
    EXPECT_EQ(occurrence.CalendarEventType, TCalendarEventType::cetOccurrence);
    EXPECT_EQ(occurrence.Summary, QStringLiteral("Daily")) << "an occurrence takes its series' texts";
    EXPECT_EQ(occurrence.Location, QStringLiteral("Room 1"));
    EXPECT_EQ(events[2]->CalendarEventType, TCalendarEventType::cetNone);
    // The link kept is the delta link of the last page, not the next link of the first, so the
    // following round starts where this one ended.
    EXPECT_TRUE(calendar->FDeltaToken.endsWith(QLatin1String("$deltatoken=d1")));
    EXPECT_TRUE(calendar->IsSyncing());

    // This round starts from the saved link and brings changes only. The series is not among them,
    // and its two cancelled occurrences are not reported a second time.
    events = calendar->RequestCalendarEvents(false);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->EventID, QStringLiteral("one"));
    EXPECT_EQ(events[0]->CalendarEventType, TCalendarEventType::cetException) << "a removal";
    EXPECT_EQ(events[1]->CalendarEventType, TCalendarEventType::cetCustom);
    // The saved link moves on with each round. Keeping d1 would fetch the same changes again.
    EXPECT_TRUE(calendar->FDeltaToken.endsWith(QLatin1String("$deltatoken=d2")));
}

TEST(Office365CalendarAccountTest, InsertsSeriesAndPatches)
{
    GraphFake fake;
    auto account = Account(fake);
    account->RequestCalendars();
    auto *calendar = static_cast<TOffice365Calendar *>(account->Calendars()[0].get());
    TSchedulerStorage storage;
    TSchedulerEvent &event = *storage.CreateEvent();
    event.Caption = QStringLiteral("Standup");
    event.EventType = TSchedulerEventType::etPattern;
    // 1 March 2021 is a Monday, in line with WeekDayBit(1) below. The event runs from 09:00 for
    // 0.25 / 24 of a day, which is 15 minutes.
    event.Start = QDateToDateTime(QDate(2021, 3, 1)) + 9.0 / 24;
    event.Finish = event.Start + 0.25 / 24;
    event.StartTimeZone = event.FinishTimeZone = QStringLiteral("Europe/Berlin");
    event.RecurrenceInfo.Recurrence = TRecurrenceType::rtWeekly;
    event.RecurrenceInfo.OccurDays = WeekDayBit(1);
    event.RecurrenceInfo.Count = 4;
    // State 0 has to be sent as showAs "free", which is checked in the body below.
    event.State = 0;
    calendar->Insert(event);
    // Insert writes the ID returned by the service into the event it was given, so the caller's
    // object changes.
    EXPECT_EQ(event.EventID, QStringLiteral("new-1"));
    const QJsonObject sent = QJsonDocument::fromJson(fake.LastBody).object();
    EXPECT_EQ(sent.value(QStringLiteral("showAs")).toString(), QStringLiteral("free"));
    // The zone is translated back on the way out, from Europe/Berlin to the Windows name, for the
    // start as well as for the recurrence range.
    EXPECT_EQ(sent.value(QStringLiteral("start")).toObject().value(QStringLiteral("timeZone")).toString(),
        QStringLiteral("W. Europe Standard Time"));
    const QJsonObject recurrence = sent.value(QStringLiteral("recurrence")).toObject();
    EXPECT_EQ(recurrence.value(QStringLiteral("pattern")).toObject().value(QStringLiteral("type")).toString(),
        QStringLiteral("weekly"));
    EXPECT_EQ(
        recurrence.value(QStringLiteral("range")).toObject().value(QStringLiteral("numberOfOccurrences")).toInt(), 4);
    EXPECT_EQ(
        recurrence.value(QStringLiteral("range")).toObject().value(QStringLiteral("recurrenceTimeZone")).toString(),
        QStringLiteral("W. Europe Standard Time"));

    // The fake accepts a PATCH for e1 only, so the ID from the insert is replaced before updating.
    event.EventID = QStringLiteral("e1");
    EXPECT_THROW(calendar->Update(event), Exception) << "not yet in the events table";
    // IdentityValue marks the event as stored in the table, and Update refuses an event without
    // it. The value is not sent in the address: the PATCH path uses EventID.
    event.IdentityValue = 9;
    calendar->Update(event);
    EXPECT_EQ(fake.Seen.last(), QByteArray("PATCH /v1.0/me/calendars/AAA%3D/events/e1"));
}
