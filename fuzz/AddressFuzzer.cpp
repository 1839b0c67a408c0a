// Reads address headers of any size (received mail, stored and typed address lists): no input may
// exhaust the stack, hang or read out of bounds. The first byte says how often the rest repeats (its
// cube, so that most runs stay small and quick), and small inputs grow into headers of up to 128 KB
// where group openers, comments and quotes pile up.
#include "fuzz/FuzzSupport.h"
#include "platform/mime/MimeMessage.h"

using namespace bcv;

namespace {

constexpr qsizetype MaxHeader = 128 * 1024;

void RequireOneLine(const TMimeAddressList &list)
{
    for (const TMimeAddress &address : list)
        fuzz::Require(!address.Address.contains(QLatin1Char('\n')) && !address.Address.contains(QLatin1Char('\r')),
            "line break in a parsed address");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray unit = fuzz::Bytes(data + 1, size - 1);
    const qsizetype first = data[0];
    const qsizetype repeats = std::min<qsizetype>(1 + first * first * first / 64, MaxHeader / unit.size());
    const QByteArray header = unit.repeated(std::max<qsizetype>(repeats, 1));

    RequireOneLine(ParseMimeAddressList(QString::fromUtf8(header)));

    TMimeMessage message;
    try {
        message = TMimeMessage::Parse("From: a@example.org\r\nTo: " + header + "\r\nCc: " + unit
            + "\r\nSubject: s\r\nContent-Type: message/rfc822\r\n\r\nReply-To: " + header + "\r\n\r\nbody\r\n");
    } catch (const Exception &) {
        return 0;
    }
    RequireOneLine(message.To);
    RequireOneLine(message.Cc);
    const TMimeMessage again = TMimeMessage::Parse(message.Write());
    RequireOneLine(again.To);
    return 0;
}
