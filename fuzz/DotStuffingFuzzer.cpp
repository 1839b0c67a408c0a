// Dot-stuffs message bytes as DATA carries them: for any input the result must end with the one
// "." line, hold no other line that would end the data, have only CR LF line ends, and give the
// message back (with CR LF line ends) when the receiver takes the dots off again.
#include "fuzz/FuzzSupport.h"
#include "platform/mailnet/SmtpClient.h"

using namespace bcv;

namespace {

// What a receiver stores: CR LF, bare CR and bare LF all end a line; a last line gets its CR LF.
QByteArray WithCrLf(const QByteArray &AMessage)
{
    QByteArray text = AMessage;
    text.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
    if (!text.isEmpty() && !text.endsWith("\r\n"))
        text += "\r\n";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray message = fuzz::Bytes(data, size);
    const QByteArray stuffed = TSmtpClient::DotStuffed(message);
    fuzz::Require(stuffed.endsWith(".\r\n") && (stuffed.size() == 3 || stuffed.endsWith("\r\n.\r\n")),
        "the data does not end with the dot line");
    fuzz::Require(stuffed.indexOf("\r\n.\r\n") == stuffed.size() - 5 || stuffed.size() == 3,
        "a line of the message ends the data early");
    QByteArray unstuffed;
    qsizetype start = 0;
    while (start < stuffed.size() - 3) {
        const qsizetype end = stuffed.indexOf("\r\n", start);
        fuzz::Require(end >= 0, "a line without CR LF");
        QByteArray line = stuffed.mid(start, end - start);
        fuzz::Require(!line.contains('\r') && !line.contains('\n'), "a bare CR or LF");
        if (line.startsWith('.'))
            line.remove(0, 1);
        unstuffed += line + "\r\n";
        start = end + 2;
    }
    fuzz::Require(unstuffed == WithCrLf(message), "the message does not come back");
    return 0;
}
