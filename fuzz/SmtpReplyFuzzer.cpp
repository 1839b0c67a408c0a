// Reads SMTP replies as a server would send them: no input may crash the reader, make it keep more
// lines or bytes than its bounds, or give a code other than the last line's.
#include "fuzz/FuzzSupport.h"
#include "platform/mailnet/SmtpClient.h"

using namespace bcv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> lines = fuzz::Bytes(data, size).split('\n');
    qsizetype next = 0;
    const auto readLine = [&] {
        if (next >= lines.size())
            throw EMailNetError(QStringLiteral("closed"));
        QByteArray line = lines[next++];
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    };
    while (next < lines.size()) {
        const qsizetype first = next;
        try {
            const TSmtpReply reply = ReadSmtpReply(readLine, QStringLiteral("fuzz"));
            fuzz::Require(reply.Lines.size() == next - first, "a line lost or added");
            fuzz::Require(reply.Lines.size() <= kSmtpMaxReplyLines, "more lines than the bound");
            qint64 bytes = 0;
            for (qsizetype i = first; i < next; ++i)
                bytes += lines[i].size() - (lines[i].endsWith('\r') ? 1 : 0);
            fuzz::Require(bytes <= kSmtpMaxReplyBytes, "more bytes than the bound");
            QByteArray last = lines[next - 1];
            if (last.endsWith('\r'))
                last.chop(1);
            fuzz::Require(reply.Code == last.left(3).toInt(), "the code is not the last line's");
        } catch (const EMailNetError &) {
            return 0;
        }
    }
    return 0;
}
