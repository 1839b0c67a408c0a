// Feeds arbitrary text to the iCalendar reader and writes back what it read: it may raise its errors,
// never crash, hang or read out of bounds; what it writes it reads again.
#include "calendar/ClassICalCalendar.h"
#include "foundation/core/Exception.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    bcv::TICalCalendar calendar;
    try {
        calendar.LoadFrom(text);
    } catch (const bcv::Exception &) { }
    const QString written = calendar.GetRawData();
    bcv::TICalCalendar again;
    try {
        again.LoadFrom(written);
    } catch (const bcv::Exception &) { }
    for (const auto &event : calendar.Events()) {
        try {
            event->GetOccurrenceEventID();
        } catch (const bcv::Exception &) { }
    }
    return 0;
}
