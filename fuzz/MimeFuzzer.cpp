// Reads MIME messages (received mail, stored bodies, .eml documents): no input may crash the reader or
// make it read out of bounds, and what the writer makes of the model must read back.
#include "fuzz/FuzzSupport.h"
#include "platform/mime/MimeMessage.h"

using namespace bcv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TMimeMessage message;
    try {
        message = TMimeMessage::Parse(fuzz::Bytes(data, size));
    } catch (const Exception &) {
        return 0;
    }
    const QByteArray written = message.Write();
    qsizetype line = 0;
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (written.at(i) == '\n') {
            fuzz::Require(i > 0 && written.at(i - 1) == '\r', "bare LF in written message");
            line = 0;
        } else {
            fuzz::Require(++line <= 999, "written line over 998 characters");
        }
    }
    TMimeMessage::Parse(written);
    ParseMimeAddressList(fuzz::Utf8(data, size));
    return 0;
}
