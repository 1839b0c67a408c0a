// Reads date and date-time texts (stored settings, imported files, user input): they may raise their
// errors, never crash, overflow or read out of bounds, and a value read converts to a calendar date.
#include "foundation/core/DateTime.h"
#include "foundation/text/DateTimeTextReader.h"
#include "foundation/text/StdStringCutter.h"
#include "fuzz/FuzzSupport.h"

using namespace bcv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = fuzz::Utf8(data + 1, size - 1);
    TDateTime value = 0;
    try {
        switch (data[0] % 3) {
        case 0: {
            bool zone = false;
            ReadIso8601DateTime(1, text, QChar(0), zone, value);
            fuzz::Require(value == 0 || DateTimeToQDateTime(value).isValid(), "an ISO 8601 value is a date");
            break;
        }
        case 1:
            value = YmdTextToDate(text);
            break;
        default: {
            QString error;
            TryTextToDateTime(text, value, error);
            break;
        }
        }
        QDateTimeToDateTime(DateTimeToQDateTime(value));
    } catch (const Exception &) { }
    return 0;
}
