/*
 * Feeds calendar texts to the iCalendar reader and checks the events it builds, the text it writes
 * back and the wording of its errors. Text goes in through LoadFrom, becomes events that a test
 * may edit, and comes out through GetRawData or SaveToUtf8, so several tests compare both ends of
 * that path. Others call the date, parameter, escaping and folding helpers directly. Expected
 * times come from At, which turns the written digits into a day number without moving them between
 * zones, and ErrorOf turns a thrown Exception into a string that can be compared. The tests share
 * no state, so they can run in any order.
 */
#include "calendar/ClassICalCalendar.h"
#include "foundation/core/Exception.h"
#include "testsupport/PrintQt.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// AEventLines must be empty or end with CRLF, because END:VEVENT is appended directly. Without
// that break it would become part of the last property's value.
QString Calendar(const QString &AEventLines)
{
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nBEGIN:VEVENT\r\n") + AEventLines
        + QStringLiteral("END:VEVENT\r\nEND:VCALENDAR\r\n");
}

// An empty result means that no Exception was thrown, or one without a message. Comparing with the
// full expected text therefore also fails when nothing was thrown. Exceptions of unrelated types
// pass through to the test framework.
QString ErrorOf(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// UTC is used here so that no summer time gap or local offset can change the digits. The result
// serves as a wall-clock number for zoned values too: 10:00 in Berlin is expected as At(2025, 1,
// 15, 10), although the instant is 09:00Z.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTimeToDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC));
}

} // namespace

TEST(ICalDateTimeTest, ReadsDateTextsAsWrittenAndRejectsImpossibleOnes)
{
    // There are three outcomes: a date, the value 0 without an error for a text that does not have
    // the shape of a date, and an exception for one that has the shape but holds impossible parts.
    // Expected is not looked at when Throws is set.
    struct Case {
        const char *Text;
        TDateTime Expected;
        bool Throws;
    } cases[] = {
        {"20250305", At(2025, 3, 5), false},
        {"20250305T101500", At(2025, 3, 5, 10, 15), false},
        {"20250305T101500Z", At(2025, 3, 5, 10, 15), false},
        {"202503051", 0, false}, // nine characters: no date, no error
        {"20250305X101500", 0, false},
        {"00000305", 0, false},
        {"20251305", 0, true}, // month 13
        {"2025x305", 0, true},
        {"20250305T256000", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        if (c.Throws) {
            // The message quotes the whole input, not just the part that failed, so
            // "20250305T256000" appears in full.
            EXPECT_EQ(ErrorOf([&] { TICalDateTime::FromICalDateTime(QString::fromLatin1(c.Text)); }),
                QStringLiteral("Invalid ICal date value: \"%1\"").arg(QString::fromLatin1(c.Text)));
        } else {
            EXPECT_DOUBLE_EQ(TICalDateTime::FromICalDateTime(QString::fromLatin1(c.Text)), c.Expected);
        }
    }
}

TEST(ICalDateTimeTest, ZonesParametersAndFloatingTimes)
{
    TICalCalendar cal;
    cal.FloatingTimeZone = QStringLiteral("America/New_York");
    cal.LoadFrom(Calendar(QStringLiteral("UID:a\r\nDTSTART;TZID=\"Europe/Berlin\":20250115T100000\r\n"
                                         "DTEND;VALUE=DATE-TIME;TZID=Europe/Berlin:20250115T110000\r\n")));
    // LoadFrom adds to the events already held instead of replacing them, which is why the three
    // calls leave three events in call order.
    cal.LoadFrom(Calendar(QStringLiteral("UID:b\r\nDTSTART:20250115T100000Z\r\n")));
    cal.LoadFrom(Calendar(QStringLiteral("UID:c\r\nDTSTART:20250115T100000\r\n")));
    ASSERT_EQ(cal.Events().size(), 3u);

    const TICalEvent &zoned = *cal.Events()[0];
    EXPECT_EQ(zoned.DTStart.TimeZone, QStringLiteral("Europe/Berlin"));
    // Value keeps the wall clock of the zone and only the conversion moves it: Berlin is at UTC+1
    // in January, so 10:00 is written as 09:00Z.
    EXPECT_DOUBLE_EQ(zoned.DTStart.Value, At(2025, 1, 15, 10));
    EXPECT_EQ(zoned.DTStart.ToUtcString(), QStringLiteral("20250115T090000Z"));
    // A second parameter and VALUE=DATE-TIME are both read.
    EXPECT_EQ(zoned.DTEnd.TimeZone, QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(zoned.DTEnd.DateType, TICalDateType::cdtDateTime);

    EXPECT_EQ(cal.Events()[1]->GetPatternID(), QStringLiteral("20250115T100000Z"));
    // Neither Z nor TZID: a wall-clock time of the calendar's zone, written back as it came.
    const TICalEvent &floating = *cal.Events()[2];
    EXPECT_TRUE(floating.DTStart.Floating);
    // The pattern ID is in UTC, so the floating time is first read in FloatingTimeZone. New York
    // is at UTC-5 in January, which turns 10:00 into 15:00Z, while ToICalValue below still writes
    // 10:00 without a zone.
    EXPECT_EQ(floating.GetPatternID(), QStringLiteral("20250115T150000Z"));
    EXPECT_EQ(floating.DTStart.ToICalValue(), QStringLiteral(":20250115T100000"));

    // An unknown parameter on a date property is an error and is not skipped, and the message
    // names the parameter without its value.
    EXPECT_EQ(ErrorOf([] {
        TICalCalendar other;
        other.LoadFrom(Calendar(QStringLiteral("DTSTART;X-ODD=1:20250115T100000\r\n")));
    }),
        QStringLiteral("Invalid ICal date option: \"X-ODD\""));
}

TEST(ICalDateTimeTest, DateListsKeepEachDateAndFailWithTheLine)
{
    // The parameters stand once before the colon and apply to each date after it, so the second
    // date must carry the zone as well.
    const QList<TICalDateTime> dates
        = ParseDateList(QStringLiteral("EXDATE;TZID=Europe/Berlin:20250110T090000,20250117T090000"));
    ASSERT_EQ(dates.size(), 2);
    EXPECT_DOUBLE_EQ(dates[0].Value, At(2025, 1, 10, 9));
    EXPECT_DOUBLE_EQ(dates[1].Value, At(2025, 1, 17, 9));
    EXPECT_EQ(dates[1].TimeZone, QStringLiteral("Europe/Berlin"));
    // A list without dates is valid and gives no entries, not one entry with the value 0.
    EXPECT_TRUE(ParseDateList(QStringLiteral("EXDATE:")).isEmpty());
    // Month 13 fails here with a message of its own, which names the option as well as the date.
    EXPECT_EQ(ErrorOf([] { ParseDateList(QStringLiteral("RDATE;VALUE=DATE:20251340")); }),
        QStringLiteral("Failed to parse ICal date string \"20251340\" with option \"VALUE\" value \"DATE\""));
}

TEST(ICalTextTest, SplitsEveryParameterIncludingQuotedOnes)
{
    // The semicolon and the colon inside the quotes must not split the line. The first colon
    // outside quotes ends the parameters, so the one in "mailto:" stays in the value. The quotes
    // themselves are removed from the parameter.
    const TICalPropertyLine line = SplitPropertyLine(
        QStringLiteral("ATTENDEE;CN=\"Doe; Jane: CPA\";ROLE=REQ-PARTICIPANT;RSVP=TRUE:mailto:jane@example.org"));
    EXPECT_EQ(line.Name, QStringLiteral("ATTENDEE"));
    EXPECT_EQ(line.Value, QStringLiteral("mailto:jane@example.org"));
    ASSERT_EQ(line.Params.size(), 3);
    EXPECT_EQ(line.Params[0], TICalParam(QStringLiteral("CN"), QStringLiteral("Doe; Jane: CPA")));
    EXPECT_EQ(line.Params[2], TICalParam(QStringLiteral("RSVP"), QStringLiteral("TRUE")));
    // An empty Name is how a line that cannot be split is reported. Here there is no colon at all,
    // and in the next case the unclosed quote swallows it.
    EXPECT_TRUE(SplitPropertyLine(QStringLiteral("SUMMARY;LANGUAGE=en")).Name.isEmpty());
    EXPECT_TRUE(SplitPropertyLine(QStringLiteral("X;A=\"unclosed:value")).Name.isEmpty());
}

TEST(ICalTextTest, EscapesAndFoldsRoundTrip)
{
    // An escaped line break is read as CRLF, and EscapeText turns CRLF back into a single \n, so
    // one break does not grow into two.
    EXPECT_EQ(
        UnescapeText(QStringLiteral("one\\ntwo\\, three\\; four\\\\")), QStringLiteral("one\r\ntwo, three; four\\"));
    EXPECT_EQ(EscapeText(QStringLiteral("a, b; c\r\nd\\")), QStringLiteral("a\\, b\\; c\\nd\\\\"));

    // 75 octets at most, never inside a character of several bytes.
    const QString line = QStringLiteral("SUMMARY:") + QString(40, QChar(0x00E9)) + QString::fromUtf8("😀 end");
    const QString folded = FoldLine(line);
    for (const QString &piece : folded.split(QStringLiteral("\r\n"))) {
        EXPECT_LE(piece.toUtf8().size(), 75);
        // These three bytes are the UTF-8 form of the replacement character, which would appear if
        // the two halves of the emoji's surrogate pair landed in different pieces.
        EXPECT_FALSE(piece.toUtf8().contains("\xEF\xBF\xBD"));
    }
    EXPECT_EQ(JoinFoldedLines(folded), QStringList {line});
}

TEST(ICalCalendarTest, NestedComponentsAndUnknownPropertiesSurviveAnEdit)
{
    // The alarm has a DESCRIPTION and a SUMMARY of its own. They have to stay inside the alarm and
    // must not replace those of the event that encloses it.
    const QString text = Calendar(QStringLiteral(
        "UID:series-1\r\nDTSTART;TZID=Europe/Berlin:20250110T090000\r\nDTEND;TZID=Europe/Berlin:20250110T100000\r\n"
        "SUMMARY:Board meeting\r\nDESCRIPTION:Quarterly\\nfigures\r\n"
        "ATTENDEE;CN=\"Doe, Jane\";PARTSTAT=ACCEPTED:mailto:jane@example.org\r\n"
        "ORGANIZER:mailto:boss@example.org\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nSUMMARY:Alarm\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"));
    TICalCalendar cal;
    cal.LoadFrom(text);
    ASSERT_EQ(cal.Events().size(), 1u);
    TICalEvent &event = *cal.Events()[0];
    EXPECT_EQ(event.Summary.PropValue, QStringLiteral("Board meeting"));
    EXPECT_EQ(event.Description.PropValue, QStringLiteral("Quarterly\r\nfigures"));

    event.Summary.PropValue = QStringLiteral("Board meeting, moved; again");
    TICalCalendar reread;
    // Reading the output again shows that the edited summary, with its comma and semicolon
    // escaped, comes back as it was set.
    reread.LoadFrom(cal.GetRawData());
    const QString written = cal.GetRawData();
    EXPECT_TRUE(written.contains(QStringLiteral("SUMMARY:Board meeting\\, moved\\; again\r\n")));
    EXPECT_TRUE(written.contains(QStringLiteral("DESCRIPTION:Quarterly\\nfigures\r\n")));
    EXPECT_TRUE(
        written.contains(QStringLiteral("ATTENDEE;CN=\"Doe, Jane\";PARTSTAT=ACCEPTED:mailto:jane@example.org")));
    EXPECT_TRUE(written.contains(QStringLiteral("BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\n")));
    ASSERT_EQ(reread.Events().size(), 1u);
    EXPECT_EQ(reread.Events()[0]->Summary.PropValue, QStringLiteral("Board meeting, moved; again"));
    // Equal ExtraLines mean that a round of writing and reading neither loses nor doubles nor
    // reorders these lines.
    EXPECT_EQ(reread.Events()[0]->ExtraLines, event.ExtraLines);
    // None of these five properties is in the input, so the writer has to supply them with these
    // values.
    for (const char *line : {"PRIORITY:0", "SEQUENCE:0", "STATUS:CONFIRMED", "CLASS:PUBLIC", "TRANSP:OPAQUE"})
        EXPECT_TRUE(written.contains(QLatin1String(line) + QStringLiteral("\r\n"))) << line;
}

TEST(ICalCalendarTest, ReadsOnlyWhatTheStructureAllows)
{
    TICalCalendar cal;
    // Three events are offered and one counts: the first stands outside VCALENDAR and the second
    // uses lower-case begin and end. The last has no END lines, yet it is kept when the text ends.
    // Bare LF line ends are accepted throughout.
    cal.LoadFrom(QStringLiteral("BEGIN:VEVENT\nUID:outside\nEND:VEVENT\n"
                                "BEGIN:VCALENDAR\nbegin:vevent\nUID:lower\nend:vevent\n"
                                "BEGIN:VTIMEZONE\nTZID:Custom\nBEGIN:STANDARD\nDTSTART:19700101T000000\n"
                                "END:STANDARD\nEND:VTIMEZONE\n"
                                "BEGIN:VEVENT\nUID:late\nDTSTART:20250102T100000Z\nDTEND:20250101T100000Z\n"));
    ASSERT_EQ(cal.Events().size(), 1u);
    const TICalEvent &event = *cal.Events()[0];
    EXPECT_EQ(event.UID, QStringLiteral("late"));
    // The input ends a day before it starts. The check asks that the start come out before the
    // end, not how the two were put right.
    EXPECT_LT(event.DTStart.Value, event.DTEnd.Value);
    EXPECT_TRUE(cal.GetRawData().contains(QStringLiteral("BEGIN:VTIMEZONE\r\nTZID:Custom\r\n")));

    // A failing event is dropped; those before it stay.
    TICalCalendar partial;
    EXPECT_FALSE(ErrorOf([&] {
        partial.LoadFrom(QStringLiteral("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:ok\nEND:VEVENT\n"
                                        "BEGIN:VEVENT\nUID:bad\nDTSTART:20251399T000000Z\nEND:VEVENT\n"));
    }).isEmpty());
    ASSERT_EQ(partial.Events().size(), 1u);
    EXPECT_EQ(partial.Events()[0]->UID, QStringLiteral("ok"));
}

TEST(ICalCalendarTest, Utf8BodyCarriesNoByteOrderMark)
{
    TICalCalendar cal;
    cal.LoadFrom(Calendar(QStringLiteral("UID:x\r\nSUMMARY:Überweisung\r\n")));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    cal.SaveToUtf8(buffer);
    // A byte order mark would put three bytes in front of BEGIN. The check below looks for the two
    // UTF-8 bytes of Ü, which a single-byte encoding would not produce.
    EXPECT_TRUE(buffer.data().startsWith("BEGIN:VCALENDAR\r\n"));
    EXPECT_TRUE(buffer.data().contains("SUMMARY:\xC3\x9C"));
}

TEST(ICalCalendarTest, RecurrencyInfoLinesTravelWithTheirParameters)
{
    TICalEvent event(nullptr);
    // The setter keeps the rule and the date lists and drops X-OTHER. The getter writes RRULE,
    // RDATE, EXDATE whatever order they came in, and puts the zone name in quotes even though it
    // was given without them.
    event.SetRecurrencyInfo(QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO\r\nEXDATE;TZID=Europe/Berlin:20250106T090000\r\n"
                                           "RDATE;VALUE=DATE:20250108\r\nX-OTHER:1\r\n"));
    EXPECT_EQ(event.GetRecurrencyInfo(),
        QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO\r\nRDATE;VALUE=DATE:20250108\r\n"
                       "EXDATE;TZID=\"Europe/Berlin\":20250106T090000\r\n"));
    // An empty text clears the earlier rule and lists, so a series can be turned back into a
    // single event.
    event.SetRecurrencyInfo(QString());
    EXPECT_TRUE(event.GetRecurrencyInfo().isEmpty());
}

TEST(ICalCalendarTest, HostileInputNeverCrashes)
{
    const QString samples[] = {
        QStringLiteral("BEGIN:VCALENDAR\nBEGIN:VEVENT\nBEGIN:VALARM\nBEGIN:VALARM\n"),
        QStringLiteral("BEGIN:VCALENDAR\nBEGIN:VEVENT\n;;;:::\n\"\n:\nEND:VEVENT\nBEGIN:X\n"),
        QStringLiteral("BEGIN:VCALENDAR\nBEGIN:VEVENT\nRRULE;A=\"::\n \"\nEXDATE:,,,\nEND:VEVENT"),
        QStringLiteral(" \t\r\n\r\n \n"),
    };
    for (const QString &sample : samples) {
        TICalCalendar cal;
        // The result is ignored on purpose, as a sample may load or be refused. What counts is
        // that the calendar can still be written afterwards.
        ErrorOf([&] { cal.LoadFrom(sample); });
        EXPECT_FALSE(cal.GetRawData().isEmpty());
    }
    TICalCalendar big;
    // One character above the limit is enough for the refusal, and the message shows that size is
    // the reason, not the meaningless content.
    EXPECT_EQ(ErrorOf([&] { big.LoadFrom(QString(TICalCalendar::MaxTextLength + 1, QLatin1Char('x'))); }),
        QStringLiteral("The calendar data is too large."));
}
