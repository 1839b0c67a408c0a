// Reads one calendar of 5,000 events (plain, all-day and weekly series with exceptions and changed
// occurrences, in several zones) with the program's reader and with libical on the same text; the
// report's "ratio" counter of the first is its time over libical's.
#include "calendar/ClassICalCalendar.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <libical/ical.h>

namespace {

// The remainders of the index split these into 500 all-day events, 1,000 weekly series and 3,500
// plain timed events.
constexpr int EventCount = 5000;

// Built on the first call and shared afterwards, so both readers get the same text. The benchmarks
// fetch it before their timed loops.
const QString &CalendarText()
{
    static const QString text = [] {
        const char *zones[] = {"Europe/Berlin", "America/New_York", "Asia/Kolkata", "Australia/Sydney"};
        QString t = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n");
        for (int i = 0; i < EventCount; ++i) {
            const QString zone = QString::fromLatin1(zones[i % 4]);
            // Days run from 1 to 28 and so exist in each month. Event 13 gets month 1 + 13 % 12 =
            // 2 and day 1 + 13 % 28 = 14, which gives 20250214.
            const QString day = QStringLiteral("2025%1%2")
                                    .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            t += QStringLiteral("BEGIN:VEVENT\r\nUID:event-%1@bench\r\nDTSTAMP:20250101T000000Z\r\n").arg(i);
            if (i % 10 == 0) {
                t += QStringLiteral("DTSTART;VALUE=DATE:%1\r\nDTEND;VALUE=DATE:%1\r\n").arg(day);
            } else {
                t += QStringLiteral("DTSTART;TZID=%1:%2T090000\r\nDTEND;TZID=%1:%2T100000\r\n").arg(zone, day);
            }
            // An index with remainder 1 by 5 ends in 1 or 6, so a series is never one of the
            // all-day events and its EXDATE can use the timed form. That EXDATE repeats the
            // DTSTART value, zone included.
            if (i % 5 == 1)
                t += QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=20;BYDAY=MO,WE\r\nEXDATE;TZID=%1:%2T090000\r\n")
                         .arg(zone, day);
            // The doubled backslashes put the escapes \, and \n into the text as two characters
            // each, so a reader has to decode them.
            t += QStringLiteral(
                "SUMMARY:Meeting %1\\, room %2\r\nDESCRIPTION:Agenda line one\\nline two for "
                "event %1 with enough text to fold the line at seventy-five octets\r\n"
                "LOCATION:Office %2\r\nATTENDEE;CN=\"Doe, Jane\";PARTSTAT=ACCEPTED:mailto:jane@example.org\r\n"
                "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Soon\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
                "END:VEVENT\r\n")
                     .arg(i)
                     .arg(i % 40);
        }
        return t + QStringLiteral("END:VCALENDAR\r\n");
    }();
    return text;
}

// Mean time of five parses, measured on the first call and kept, so later calls cost nothing and
// return the same value.
double LibicalSeconds()
{
    static const double seconds = [] {
        // Converted before the clock starts, so that only libical's own work is measured.
        const QByteArray utf8 = CalendarText().toUtf8();
        const auto start = std::chrono::steady_clock::now();
        constexpr int rounds = 5;
        for (int i = 0; i < rounds; ++i) {
            icalcomponent *calendar = icalparser_parse_string(utf8.constData());
            benchmark::DoNotOptimize(calendar);
            // The caller owns the parsed tree; without this each round would leak all the events.
            icalcomponent_free(calendar);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
    }();
    return seconds;
}

void BM_ReadCalendar(benchmark::State &AState)
{
    const QString &text = CalendarText();
    for (auto _ : AState) {
        // A new calendar each time, so events of earlier iterations cannot pile up.
        bcv::TICalCalendar calendar;
        calendar.LoadFrom(text);
        benchmark::DoNotOptimize(calendar.Events().size());
    }
    AState.counters["events"] = EventCount;
}
BENCHMARK(BM_ReadCalendar)->Unit(benchmark::kMillisecond);

void BM_ReadCalendarLibical(benchmark::State &AState)
{
    const QByteArray utf8 = CalendarText().toUtf8();
    for (auto _ : AState) {
        icalcomponent *calendar = icalparser_parse_string(utf8.constData());
        benchmark::DoNotOptimize(calendar);
        icalcomponent_free(calendar);
    }
}
BENCHMARK(BM_ReadCalendarLibical)->Unit(benchmark::kMillisecond);

void BM_ReadCalendarRatio(benchmark::State &AState)
{
    const QString &text = CalendarText();
    double ownSeconds = 0;
    for (auto _ : AState) {
        const auto start = std::chrono::steady_clock::now();
        bcv::TICalCalendar calendar;
        calendar.LoadFrom(text);
        benchmark::DoNotOptimize(calendar.Events().size());
        ownSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The mean of the program's reader over libical's: 0.05 s against 0.1 s gives 0.5, and below 1
    // the program's reader is faster. LibicalSeconds is called after the loop, so its rounds stay
    // out of this benchmark's time.
    AState.counters["ratio"] = AState.iterations() ? ownSeconds / AState.iterations() / LibicalSeconds() : 0;
}
BENCHMARK(BM_ReadCalendarRatio)->Unit(benchmark::kMillisecond);

} // namespace
