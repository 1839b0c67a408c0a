// Reads IMAP responses as a server would send them: no input may crash the reader, make it read past
// the bytes given, or take more bytes for a literal than it announced.
#include "fuzz/FuzzSupport.h"
#include "platform/mailnet/ImapResponse.h"

using namespace bcv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::Bytes(data, size);
    qsizetype pos = 0;
    TImapSource source {[&] {
                            const qsizetype end = input.indexOf("\r\n", pos);
                            if (end < 0)
                                throw EMailNetError(QStringLiteral("closed"));
                            const QByteArray line = input.mid(pos, end - pos);
                            pos = end + 2;
                            return line;
                        },
        [&](qsizetype count) {
            fuzz::Require(count >= 0, "negative literal size");
            if (pos + count > input.size())
                throw EMailNetError(QStringLiteral("closed"));
            const QByteArray bytes = input.mid(pos, count);
            pos += count;
            return bytes;
        },
        {}};
    for (int responses = 0; responses < 1000 && pos < input.size(); ++responses) {
        try {
            const TImapResponse response = ReadImapResponse(source);
            TImapFetch fetch;
            ParseImapFetch(response, fetch);
        } catch (const EMailNetError &) {
            return 0;
        }
    }
    return 0;
}
