// Feeds arbitrary bytes to the WebDAV answer reader and reads the result as a calendar-query answer:
// malformed XML raises, unreadable resources are skipped, nothing crashes or reads out of bounds.
#include "calendar/ClassCalDavCalendarAccount.h"
#include "foundation/core/Exception.h"

#include <QLoggingCategory>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("bcv.calendar.*=false"));
        return true;
    }();
    (void)quiet;
    std::unique_ptr<bcv::TDavXmlNode> root;
    try {
        root = bcv::TDavXmlReader::Parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const bcv::Exception &) {
        return 0;
    }
    bcv::TCalDavCalendar calendar(nullptr);
    calendar.CalendarUrl = QStringLiteral("https://dav.example/cal/");
    try {
        calendar.ReadCalendarEvents(*root);
    } catch (const bcv::Exception &) { }
    return 0;
}
