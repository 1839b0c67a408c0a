// The CalDAV account against a real radicale server on the loopback address, and against an in-process
// server for answers radicale never gives.
#include "calendar/ClassCalDavCalendarAccount.h"
#include "calendar/ClassICalRecurrence.h"
#include "foundation/core/Exception.h"
#include "foundation/crypto/SettingsCipher.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestHttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Runs the action and hands back the message of the Exception it throws, or an empty string when
// it throws none, so callers can match on part of the text. An Exception with an empty message
// would look like success. Other exception types pass through and fail the test.
QString ErrorOf(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// The texts in this file carry no zone suffix, so the result is a wall-clock time. The zone is set
// separately on the event, and the UTC value follows from both.
TDateTime At(const char *AText)
{
    return TICalDateTime::FromICalDateTime(QString::fromLatin1(AText));
}

// An HTTP client that honours these variables would send the loopback requests to a proxy. They
// are cleared for the whole test process and not put back, and the fixtures do this in SetUp
// before the first request.
void ClearProxies()
{
    for (const char *name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
}

/// A radicale server with user "jane" (password "secret") and her calendar "work", on a port chosen at
/// start, in a temporary folder; stopped by its process id.
class RadicaleServer
{
public:
    // Builds the storage folder, user file and configuration, launches the process and waits until
    // its port accepts a connection. On false, AError holds the reason, which the fixture turns
    // into a failure or a skip.
    bool Start(QString &AError)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("radicale"));
        if (program.isEmpty() || !FDir.isValid()) {
            AError = QStringLiteral("radicale is not installed (scripts/debian-packages.txt)");
            return false;
        }
        // Listening on port 0 makes the system choose a free port. The probe is closed again
        // before radicale starts, because radicale has to bind that same port.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        FPort = probe.serverPort();
        probe.close();
        const QString root = FDir.path();
        // This is radicale's own storage layout: one folder per user under collection-root and one
        // per collection below it. Writing it beforehand gives the user a calendar without a
        // creation request, and the props file is what makes the folder a calendar.
        const QString work = root + QStringLiteral("/collections/collection-root/jane/work");
        QDir().mkpath(work);
        Write(work + QStringLiteral("/.Radicale.props"),
            R"({"D:displayname": "Work", "tag": "VCALENDAR", "ICAL:calendar-color": "#ff0000ff"})");
        Write(root + QStringLiteral("/users"), "jane:secret\n");
        // The first arg fills %1 with the port, the second fills both places of %2 with the root
        // folder. With owner_only rights a user reaches just the collections below her own name.
        Write(root + QStringLiteral("/config"),
            QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n[auth]\ntype = htpasswd\nhtpasswd_filename = %2/users\n"
                           "htpasswd_encryption = plain\n[storage]\nfilesystem_folder = %2/collections\n"
                           "[rights]\ntype = owner_only\n[logging]\nlevel = warning\n")
                .arg(FPort)
                .arg(root)
                .toUtf8());
        FProcess.setProgram(program);
        FProcess.setArguments({QStringLiteral("--config"), root + QStringLiteral("/config")});
        // Error output is merged into standard output, so the readAll in the failure message below
        // also picks up what radicale logged there.
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FProcess.start();
        if (!FProcess.waitForStarted(10000)) {
            AError = QStringLiteral("radicale did not start: ") + FProcess.errorString();
            return false;
        }
        // A started process is not yet a listening one, so the port is tried until it accepts, for
        // about 20 seconds at most. The loop also ends when the process is seen to have stopped,
        // and both cases share the error message after it.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, FPort);
            if (socket.waitForConnected(200))
                return true;
            if (FProcess.state() != QProcess::Running)
                break;
            QThread::msleep(100);
        }
        AError = QStringLiteral("radicale did not listen: ") + QString::fromUtf8(FProcess.readAll());
        return false;
    }
    // Asks the process to end, waits up to five seconds and then kills it. The last wait collects
    // a killed process before QProcess is destroyed; after a normal end it has nothing to wait
    // for. Nothing happens if the process was never started.
    ~RadicaleServer()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            if (!FProcess.waitForFinished(5000))
                FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
    // APath must begin with a slash, as the port stands directly before it. It is filled in last,
    // so a percent escape within it is not taken for a place marker.
    QString Url(const QString &APath = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(APath);
    }

private:
    // Creates or overwrites the file. QFile does not create parent folders, which is why Start
    // calls mkpath before the first write.
    static void Write(const QString &AFile, const QByteArray &AText)
    {
        QFile file(AFile);
        file.open(QIODevice::WriteOnly);
        file.write(AText);
    }

    // Declared before the process, so it is destroyed after it: the folder is removed once the
    // server that uses it has been stopped.
    QTemporaryDir FDir;
    QProcess FProcess;
    quint16 FPort = 0;
};

// Each test gets its own server, account and event storage, so events written by one test are not
// seen by the next. FCalendar points at the single calendar the account discovered.
class CalDavAgainstRadicale : public testing::Test
{
protected:
    // The order matters: the server must listen before Connect, and Connect finds the addresses
    // that RequestCalendars needs. A failed step here keeps the test body from running.
    void SetUp() override
    {
        ClearProxies();
        QString error;
        if (!FServer.Start(error)) {
            // On a build server a missing radicale must not pass unnoticed, so it fails the test
            // there, while a developer's machine skips it. Both macros return from SetUp, so the
            // account is not touched without a server.
            if (RunningInCI())
                FAIL() << error.toStdString();
            GTEST_SKIP() << error.toStdString();
        }
        // Init takes the user name and password in the encrypted form used by the settings, not as
        // plain text.
        FAccount.Init(FServer.Url(), EncryptSettingsString(QStringLiteral("jane")),
            EncryptSettingsString(QStringLiteral("secret")));
        FAccount.Connect();
        FAccount.RequestCalendars();
        ASSERT_EQ(FAccount.Calendars().size(), 1u);
        // The assertion above makes front() valid. The pointer is borrowed from the account's
        // list, so it must not be used after that list changes.
        FCalendar = static_cast<TCalDavCalendar *>(FAccount.Calendars().front().get());
    }

    /// The calendar's events by id.
    std::map<QString, std::unique_ptr<TCalendarEvent>> Read()
    {
        std::map<QString, std::unique_ptr<TCalendarEvent>> result;
        // std::move is just a cast here, so EventID can still be read for the key; the pointer
        // changes hands in the assignment itself. If two events had the same id, the later one
        // would replace the earlier.
        for (auto &event : FCalendar->RequestCalendarEvents(true))
            result[event->EventID] = std::move(event);
        return result;
    }

    /// A model event of what was read, as the calendar tables hand it to the frame.
    TSchedulerEvent *ToModel(const TCalendarEvent &ARead)
    {
        // The event comes from the fixture's storage, so it stays usable after the map it was read
        // from has been replaced by a new Read.
        TSchedulerEvent *event = FStorage.CreateEvent();
        event->EventID = ARead.EventID;
        event->WebLink = ARead.WebLink;
        // The raw text and the ETag are what an Update needs beyond the visible fields: the first
        // holds properties that have no field here, such as attendees, the second identifies the
        // version that was read.
        event->RawData = ARead.RawData;
        event->ETag = ARead.ETag;
        event->Caption = ARead.Summary;
        event->Start = ARead.StartTime;
        event->Finish = ARead.FinishTime;
        event->StartTimeZone = ARead.StartTimeZone;
        event->FinishTimeZone = ARead.FinishTimeZone;
        return event;
    }

    // Members are destroyed in reverse order, so the server outlives the account that talks to it.
    RadicaleServer FServer;
    TCalDavCalendarAccount FAccount;
    TCalDavCalendar *FCalendar = nullptr;
    TSchedulerStorage FStorage;
};

} // namespace

TEST_F(CalDavAgainstRadicale, DiscoversPrincipalHomeAndCalendars)
{
    // On radicale the principal and the calendar home are the same address, so these two checks
    // cannot tell them apart. The in-process server further down answers with two different ones.
    EXPECT_EQ(FAccount.CalDavInfo().PrincipalUrl, FServer.Url(QStringLiteral("/jane/")));
    EXPECT_EQ(FAccount.CalDavInfo().HomeUrl, FServer.Url(QStringLiteral("/jane/")));
    EXPECT_TRUE(FAccount.CalDavInfo().PrincipalOptions.WebDavMethods.contains(QStringLiteral("REPORT")));
    EXPECT_EQ(FCalendar->CalendarName, QStringLiteral("Work"));
    // ResourceID is the path as the server names it, while CalendarUrl is the same path made
    // absolute with the server's address.
    EXPECT_EQ(FCalendar->ResourceID, QStringLiteral("/jane/work/"));
    EXPECT_EQ(FCalendar->CalendarUrl, FServer.Url(QStringLiteral("/jane/work/")));
    // Bit 32 marks the value as a colour and the low bytes hold blue, green and red from high to
    // low. Red ff with zero green and blue gives 0x0000FF, and with the mark 0x1000000FF.
    EXPECT_EQ(FCalendar->ColorID, 0x1000000FFLL) << "#ff0000ff: red, the last pair ignored";
    EXPECT_TRUE(FCalendar->SupportedReports.contains(QStringLiteral("calendar-query")));

    // A second account is used so that the fixture's login stays as it is. The refusal has to
    // surface as an exception from Connect, and the account must not count as authenticated
    // afterwards.
    TCalDavCalendarAccount wrong;
    wrong.Init(
        FServer.Url(), EncryptSettingsString(QStringLiteral("jane")), EncryptSettingsString(QStringLiteral("nope")));
    EXPECT_TRUE(ErrorOf([&] { wrong.Connect(); }).contains(QStringLiteral("401")));
    EXPECT_TRUE(wrong.NeedsAuthentication());
}

TEST_F(CalDavAgainstRadicale, InsertsChangesAndDeletesSingleEvents)
{
    TSchedulerEvent *event = FStorage.CreateEvent();
    event->Caption = QStringLiteral("Client meeting");
    // The semicolon is a separator in iCalendar text and has to be escaped when written. Reading
    // back the same location shows that escaping and unescaping match.
    event->Location = QStringLiteral("Office; room 2");
    event->Start = At("20250610T090000");
    event->Finish = At("20250610T100000");
    event->StartTimeZone = event->FinishTimeZone = QStringLiteral("Europe/Berlin");
    FCalendar->Insert(*event);
    // Insert fills in the caller's event: a new id with the length of a UUID in text form, the
    // address built from that id, and the ETag. The Update and Delete below work on this same
    // object without copying anything back from a read.
    EXPECT_EQ(event->EventID.size(), 36);
    EXPECT_EQ(event->WebLink, FServer.Url(QStringLiteral("/jane/work/")) + event->EventID + QStringLiteral(".ics"));
    EXPECT_FALSE(event->ETag.isEmpty());

    auto events = Read();
    ASSERT_EQ(events.count(event->EventID), 1u);
    // This reference points into the map and ends when events is assigned again after the update,
    // so it is used just for the checks that follow.
    const TCalendarEvent &read = *events[event->EventID];
    EXPECT_EQ(read.Location, QStringLiteral("Office; room 2"));
    // Berlin is two hours ahead of UTC in June, so 09:00 there must come back as 07:00Z.
    EXPECT_EQ(TICalDateTime::ToICalDateTime(read.StartTime, true), QStringLiteral("20250610T070000Z"));
    EXPECT_EQ(read.CalendarEventType, TCalendarEventType::cetNone);

    event->Caption = QStringLiteral("Client meeting (moved)");
    event->Start = At("20250611T090000");
    event->Finish = At("20250611T100000");
    FCalendar->Update(*event);
    events = Read();
    EXPECT_EQ(events[event->EventID]->Summary, QStringLiteral("Client meeting (moved)"));

    FCalendar->Delete(*event);
    EXPECT_EQ(Read().count(event->EventID), 0u);
}

TEST_F(CalDavAgainstRadicale, AttendeesAndAlarmsSurviveAnEditAndAPhonesEditIsNeverOverwritten)
{
    const QString url = FCalendar->CalendarUrl + QStringLiteral("phone-1.ics");
    // Written by hand to hold an attendee and an alarm, which the test never sets through the
    // event model. The comma in the quoted CN and the zone parameter are further details that a
    // rewrite could damage.
    const QByteArray phone = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\nBEGIN:VEVENT\r\nUID:phone-1\r\n"
                             "DTSTAMP:20250101T000000Z\r\nDTSTART;TZID=Europe/Berlin:20250612T140000\r\n"
                             "DTEND;TZID=Europe/Berlin:20250612T150000\r\nSUMMARY:Review\r\n"
                             "ATTENDEE;CN=\"Doe, Jane\";PARTSTAT=ACCEPTED:mailto:jane@example.org\r\n"
                             "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Soon\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\n"
                             "END:VEVENT\r\nEND:VCALENDAR\r\n";
    // The text is put directly, past Insert, so the server holds exactly what another client would
    // have stored.
    FCalendar->HttpsPut(url, {{QStringLiteral("Content-Type"), QStringLiteral("text/calendar")}}, phone);

    auto events = Read();
    ASSERT_EQ(events.count(QStringLiteral("phone-1")), 1u);
    TSchedulerEvent *event = ToModel(*events[QStringLiteral("phone-1")]);
    // The comma in the new caption is written with a backslash before it, a form the replacement
    // further down relies on.
    event->Caption = QStringLiteral("Review, edited");
    FCalendar->Update(*event);

    events = Read();
    const QString raw = events[QStringLiteral("phone-1")]->RawData;
    EXPECT_EQ(events[QStringLiteral("phone-1")]->Summary, QStringLiteral("Review, edited"));
    // The attendee line has 65 characters, below the 75 at which iCalendar lines get folded, so it
    // can be searched for as one piece.
    EXPECT_TRUE(raw.contains(QStringLiteral("ATTENDEE;CN=\"Doe, Jane\";PARTSTAT=ACCEPTED:mailto:jane@example.org")));
    EXPECT_TRUE(raw.contains(QStringLiteral("BEGIN:VALARM")));

    // The phone changes the event; a change made from the version read before it is refused.
    const QString stale = event->ETag;
    QByteArray phoneEdit = raw.toUtf8();
    // The search text must match the escaped summary exactly. If it did not, nothing would be
    // replaced and the last check for the phone's summary would fail.
    phoneEdit.replace("SUMMARY:Review\\, edited", "SUMMARY:Phone edit");
    FCalendar->HttpsPut(url, {{QStringLiteral("Content-Type"), QStringLiteral("text/calendar")}}, phoneEdit);
    event->ETag = stale;
    event->Caption = QStringLiteral("Desk edit");
    // Two things are needed: the update reports the conflict as an exception, and the phone's text
    // is still there when the calendar is read again.
    EXPECT_TRUE(ErrorOf([&] { FCalendar->Update(*event); }).contains(QStringLiteral("changed on the server")));
    EXPECT_EQ(Read()[QStringLiteral("phone-1")]->Summary, QStringLiteral("Phone edit"));

    // A different event under an id and address that are already taken. It is sent with HttpsPut
    // so that the test controls both the address and the header.
    TSchedulerEvent *copy = FStorage.CreateEvent();
    copy->EventID = QStringLiteral("phone-1");
    copy->Caption = QStringLiteral("Same name");
    copy->Start = At("20250612T120000");
    copy->Finish = At("20250612T130000");
    copy->WebLink = url;
    EXPECT_FALSE(ErrorOf([&] {
        TICalCalendar calendar;
        calendar.AddFrom(*copy, TICalRestApiMethod::apiInsert);
        // With If-None-Match set to an asterisk the server stores the text just when nothing
        // exists at that address. The resource is there already, so the request must end in an
        // error; its wording is left open.
        FCalendar->HttpsPut(url, {{QStringLiteral("If-None-Match"), QStringLiteral("*")}}, calendar.GetRawDataUtf8());
    }).isEmpty())
        << "an insert never replaces an existing resource";
}

TEST_F(CalDavAgainstRadicale, OccurrencesOfASeriesAreDeletedChangedAndRestored)
{
    // Starts on Monday 3 March 2025 and repeats six times: 3, 10, 17, 24 and 31 March and 7 April.
    // The clocks in Berlin change on 30 March, so the series has occurrences on both sides of the
    // change.
    TSchedulerEvent *series = FStorage.CreateEvent();
    series->Caption = QStringLiteral("Weekly review");
    series->Start = At("20250303T100000");
    series->Finish = At("20250303T110000");
    series->StartTimeZone = series->FinishTimeZone = QStringLiteral("Europe/Berlin");
    series->EventType = TSchedulerEventType::etPattern;
    series->RecurrenceInfo.Recurrence = TRecurrenceType::rtWeekly;
    series->RecurrenceInfo.OccurDays = WeekDayBit(1);
    series->RecurrenceInfo.Count = 6;
    series->RecurrenceInfo.Start = series->Start;
    FCalendar->Insert(*series);
    // Kept because the ids of single occurrences are built from the id of their series.
    const QString uid = series->EventID;

    // Delete the occurrence of 10 March; move the one of 31 March (after the clocks changed) to 14:00.
    TSchedulerEvent *deleted
        = FStorage.CreateOccurrence(series, At("20250310T100000"), TSchedulerEventType::etException);
    // Inserting an occurrence of type etException does not add an event; it enters the date as
    // excluded in the series. One of type etCustom is stored as a changed occurrence instead.
    FCalendar->Insert(*deleted);
    TSchedulerEvent *moved = FStorage.CreateOccurrence(series, At("20250331T100000"), TSchedulerEventType::etCustom);
    moved->Caption = QStringLiteral("Weekly review (moved)");
    moved->Start = At("20250331T140000");
    moved->Finish = At("20250331T150000");
    FCalendar->Insert(*moved);
    // The id is the series id, a bar and the original start in UTC, not the new start. 10:00 on 31
    // March is already summer time, so it becomes 08:00Z; with the winter offset it would be
    // 09:00Z.
    EXPECT_EQ(moved->EventID, uid + QStringLiteral("|20250331T080000Z"));

    auto events = Read();
    // The series and its moved occurrence are read as two events. The deleted one appears just as
    // an EXDATE in the series.
    ASSERT_EQ(events.size(), 2u);
    const TCalendarEvent &master = *events[uid];
    EXPECT_EQ(master.CalendarEventType, TCalendarEventType::cetPattern);
    // The excluded date is kept as local time with its zone, so it matches the local start from
    // which the series is counted.
    EXPECT_TRUE(master.Recurrence.contains(QStringLiteral("EXDATE;TZID=\"Europe/Berlin\":20250310T100000")));
    const TCalendarEvent &changed = *events[moved->EventID];
    EXPECT_EQ(changed.CalendarEventType, TCalendarEventType::cetCustom);
    EXPECT_EQ(changed.RecurringEventID, uid);
    // Both are parts of one resource on the server, hence the same address. The link back to the
    // series is RecurringEventID.
    EXPECT_EQ(changed.WebLink, master.WebLink);
    EXPECT_EQ(TICalDateTime::ToICalDateTime(changed.StartTime, true), QStringLiteral("20250331T120000Z"));

    // The moved occurrence goes back to the series; the deleted one comes back.
    FCalendar->Delete(*moved);
    // Deleting an occurrence that is itself a deletion takes its EXDATE out of the series again.
    FCalendar->Delete(*deleted);
    events = Read();
    ASSERT_EQ(events.size(), 1u) << "deleting an occurrence never deletes its series";
    EXPECT_FALSE(events[uid]->Recurrence.contains(QStringLiteral("EXDATE")));
    // The rule itself is unchanged by the edits: it still counts six occurrences.
    EXPECT_TRUE(events[uid]->Recurrence.contains(QStringLiteral("COUNT=6")));
}

// ---- Answers radicale never gives

namespace {

// For these tests each answer is written out by hand and served in-process, so radicale is not
// needed and no test is skipped.
class CalDavAgainstFake : public testing::Test
{
protected:
    void SetUp() override { ClearProxies(); }
    // Wraps a body as a WebDAV 207 answer. It is static so that handlers without captures can call
    // it.
    static TestHttpResponse Multistatus(const QByteArray &ABody)
    {
        TestHttpResponse response;
        response.Status = 207;
        response.Reason = "Multi-Status";
        response.Headers = {{"Content-Type", "application/xml; charset=utf-8"}};
        response.Body = ABody;
        return response;
    }
};

// Uses bare line feeds and leaves out VERSION and DTSTAMP, so the reader has to cope with both. It
// contains no characters that XML would need escaped and can be pasted into an answer as it is.
const QByteArray GoodEvent = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:good\nDTSTART:20250101T100000Z\n"
                             "DTEND:20250101T110000Z\nSUMMARY:Good\nEND:VEVENT\nEND:VCALENDAR\n";

} // namespace

TEST_F(CalDavAgainstFake, AnUnreadableResourceIsSkippedAndTheOthersRead)
{
    // The same three resources answer any request: one with month 13 and day 99, one whose
    // properties have status 404, and one readable event. The bad ones come first, so stopping at
    // the first problem would lose the good one.
    TestHttpServer server([](const TestHttpRequest &) {
        return Multistatus("<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" "
                           "xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                           "<d:response><d:href>/cal/bad.ics</d:href><d:propstat><d:prop><d:getetag>\"1\"</d:getetag>"
                           "<c:calendar-data>BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20251399T000000Z\nEND:VEVENT\n"
                           "END:VCALENDAR</c:calendar-data></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
                           "</d:response><d:response><d:href>/cal/missing.ics</d:href><d:propstat><d:prop>"
                           "<d:getetag/></d:prop><d:status>HTTP/1.1 404 Not Found</d:status></d:propstat></d:response>"
                           "<d:response><d:href>/cal/good%20one.ics</d:href><d:propstat><d:prop>"
                           "<d:getetag>\"2\"</d:getetag><c:calendar-data>"
            + GoodEvent
            + "</c:calendar-data></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
              "</d:multistatus>");
    });
    TCalDavCalendarAccount account;
    // Setting the credentials and then calling AuthenticationDone puts the account in the
    // authenticated state without a request to the server.
    account.SetBasicAuth(QStringLiteral("u"), QStringLiteral("p"));
    account.AuthenticationDone();
    // Made directly with a pointer to the account instead of through its list. It is declared
    // after the account and so is destroyed before it.
    TCalDavCalendar calendar(&account);
    calendar.CalendarUrl = server.Url(QStringLiteral("/cal/"));
    const auto events = calendar.RequestCalendarEvents(true);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->Summary, QStringLiteral("Good"));
    // The ETag keeps its quotation marks, as they belong to the value. The address below keeps %20
    // as sent; decoding or encoding it again would name another resource.
    EXPECT_EQ(events[0]->ETag, QStringLiteral("\"2\""));
    EXPECT_EQ(events[0]->WebLink, server.Url(QStringLiteral("/cal/good%20one.ics")));
}

TEST_F(CalDavAgainstFake, MalformedAnswersFailWithTheirReason)
{
    // The bodies are empty, cut off, closed with the wrong tag, and nested 100 levels deep. The
    // last one is well formed, so its refusal shows a limit on depth rather than a syntax error.
    struct Case {
        QByteArray Body;
        // Compared as the beginning of the message, because the detail after the colon depends on
        // the body.
        const char *Error;
    } cases[] = {
        {"", "Server returned an invalid empty XML object as a response"},
        {"<multistatus><response>", "Server returned an invalid XML object: "},
        {"<a>" + QByteArray(100, 'x') + "</b>", "Server returned an invalid XML object: "},
        {QByteArray("<a>").repeated(100) + QByteArray("</a>").repeated(100), "Server returned an invalid XML object: "},
    };
    for (const Case &c : cases) {
        // Each case has its own server. The handler refers to c, which outlives it within one turn
        // of the loop.
        TestHttpServer server([&](const TestHttpRequest &) { return Multistatus(c.Body); });
        // Without an account the calendar still sends its request, so the error comes from reading
        // the answer and not from a missing login.
        TCalDavCalendar calendar(nullptr);
        calendar.CalendarUrl = server.Url(QStringLiteral("/cal/"));
        EXPECT_TRUE(ErrorOf([&] { calendar.RequestCalendarEvents(true); }).startsWith(QString::fromLatin1(c.Error)))
            << c.Body.left(40).toStdString();
    }
}

TEST_F(CalDavAgainstFake, CalendarsAreJudgedByTheirFoundProperties)
{
    // Answers by method and Depth, not by address: OPTIONS gives the server's abilities, Depth 0
    // the principal and home, and other requests the listing of the home.
    TestHttpServer server([](const TestHttpRequest &ARequest) {
        if (ARequest.Method == "OPTIONS") {
            TestHttpResponse response;
            response.Headers = {{"DAV", "1, 2, calendar-access"}, {"Allow", "OPTIONS, PROPFIND, REPORT"}};
            return response;
        }
        if (ARequest.Header("Depth") == "0")
            return Multistatus("<multistatus xmlns=\"DAV:\"><response><href>/</href><propstat><prop>"
                               "<current-user-principal><href>/p/</href></current-user-principal>"
                               "<calendar-home-set xmlns=\"urn:ietf:params:xml:ns:caldav\"><href>/home/</href>"
                               "</calendar-home-set></prop><status>HTTP/1.1 200 OK</status></propstat></response>"
                               "</multistatus>");
        // The found properties first, then the ones the collection lacks.
        return Multistatus(
            "<multistatus xmlns=\"DAV:\"><response><href>/home/cal/</href>"
            "<propstat><prop><resourcetype><collection/><calendar xmlns=\"urn:ietf:params:xml:ns:caldav\"/>"
            "</resourcetype><displayname>Team</displayname><current-user-privilege-set><privilege><read/></privilege>"
            "<privilege><write/></privilege><privilege><write-content/></privilege></current-user-privilege-set>"
            "</prop><status>HTTP/1.1 200 OK</status></propstat>"
            "<propstat><prop><calendar-color xmlns=\"http://apple.com/ns/ical/\"/></prop>"
            "<status>HTTP/1.1 404 Not Found</status></propstat></response>"
            "<response><href>/home/books/</href><propstat><prop><resourcetype><collection/></resourcetype></prop>"
            "<status>HTTP/1.1 200 OK</status></propstat></response>"
            "<response><href>/home/gone/</href><propstat><prop><resourcetype><calendar/></resourcetype></prop>"
            "<status>HTTP/1.1 404 Not Found</status></propstat></response></multistatus>");
    });
    TCalDavCalendarAccount account;
    // The address is set directly, and the plain credentials go in through SetBasicAuth instead of
    // through Init with its encrypted values.
    account.CalDavUrl = server.Url(QStringLiteral("/"));
    account.SetBasicAuth(QStringLiteral("u"), QStringLiteral("p"));
    account.Authenticate();
    // The DAV header is split at its commas. The compliance class 2 is found among the entries,
    // while calendar-access is not kept in this list.
    EXPECT_TRUE(account.CalDavInfo().PrincipalOptions.WebDavSupports.contains(QStringLiteral("2")));
    EXPECT_FALSE(account.CalDavInfo().PrincipalOptions.WebDavSupports.contains(QStringLiteral("calendar-access")));
    // The count is taken after the first authentication, so the comparison shows whether the
    // second call sent anything.
    const auto requests = server.Requests().size();
    account.Authenticate();
    EXPECT_EQ(server.Requests().size(), requests) << "a second authentication sends nothing";

    account.Connect();
    EXPECT_EQ(account.CalDavInfo().PrincipalUrl, server.Url(QStringLiteral("/p/")));
    EXPECT_EQ(account.CalDavInfo().HomeUrl, server.Url(QStringLiteral("/home/")));
    account.RequestCalendars();
    // One of three entries counts as a calendar. The books are a plain collection, and the gone
    // entry has its resource type under status 404. For the first, the 404 for the colour must not
    // wipe out the properties found before it.
    ASSERT_EQ(account.Calendars().size(), 1u);
    EXPECT_EQ(account.Calendars()[0]->CalendarName, QStringLiteral("Team"));
    // The entry has read, write and write-content. These are not enough for a writable calendar
    // here.
    EXPECT_TRUE(account.Calendars()[0]->IsReadOnly) << "no write-properties privilege";
}

TEST_F(CalDavAgainstFake, CredentialsStayWithTheirHostAndOffPlainHttp)
{
    // The handler needs the port for its redirect, but the port is known just after the server
    // exists. It is captured by reference and set before the first request is sent.
    quint16 port = 0;
    TestHttpServer server([&](const TestHttpRequest &ARequest) {
        TestHttpResponse response;
        if (ARequest.Target == "/start/") {
            response.Status = 301;
            response.Reason = "Moved";
            // The same server under another host name.
            response.Headers = {{"Location", QStringLiteral("http://localhost:%1/elsewhere/").arg(port).toLatin1()}};
        }
        return response;
    });
    port = server.Port();
    TCalendarHttp http;
    http.SetBasicAuth(QStringLiteral("jane"), QStringLiteral("secret"));
    // The redirect is followed within this call, so the server sees two requests: /start/ and
    // /elsewhere/.
    http.HttpsRequest(QStringLiteral("OPTIONS"), server.Url(QStringLiteral("/start/")), {});
    const QList<TestHttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    // The first request goes to the loopback address, where the password may travel over plain
    // HTTP. The second reaches the same server under the name localhost, and a differing name is
    // enough to withhold it.
    EXPECT_TRUE(requests[0].HasHeader("Authorization"));
    EXPECT_FALSE(requests[1].HasHeader("Authorization")) << "never to another host";

    // The .invalid domain is reserved and does not resolve. The expected message is about the
    // password and not about a failed lookup, so the check has to come before any connection.
    const QString refused = ErrorOf(
        [&] { http.HttpsRequest(QStringLiteral("OPTIONS"), QStringLiteral("http://calendar.invalid/"), {}); });
    EXPECT_TRUE(refused.startsWith(QStringLiteral("The password for calendar.invalid would be sent unencrypted")))
        << refused.toStdString();
}
