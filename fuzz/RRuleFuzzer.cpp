// Feeds arbitrary recurrence lines to the parser, applies the rule to an event and expands it: parse
// problems are reported, unsupported rules raise, nothing crashes or runs away.
#include "calendar/ClassICalRecurrence.h"
#include "foundation/core/Exception.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    bcv::TICalRecurrence rule;
    bcv::TICalRecurrenceParser parser;
    parser.OnParseError = [](bcv::TICalRecurrenceParser &, const QString &) {};
    parser.ParseRecurrence(rule, text);
    bcv::TICalRecurrenceParser::RecurrenceToString(rule);

    bcv::TSchedulerStorage storage;
    bcv::TSchedulerEvent *event = storage.CreateEvent();
    event->EventID = QStringLiteral("series");
    event->StartTimeZone = QStringLiteral("Europe/Berlin");
    event->Start = 45000.375; // 2023-03-15 09:00
    event->Finish = event->Start + 1.0 / 24;
    try {
        bcv::TICalRecurrence::ToSchedulerEventFromString(text, *event);
    } catch (const bcv::Exception &) {
        return 0;
    }
    // Ten years of occurrences at most.
    bcv::TOccurrenceCalculator calc(*event, event->Start + 3660);
    for (int i = 0; i < 5000 && calc.GetNextOccurrence(); ++i) { }
    return 0;
}
