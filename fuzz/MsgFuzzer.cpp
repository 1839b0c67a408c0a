// Reads stored-message (.msg) documents: no input may crash the compound-file walk, the property
// decoding or the compressed-RTF decoder, or make them read out of bounds.
#include "fuzz/FuzzSupport.h"
#include "mail/engine/ExtEmailMessage.h"
#include "mail/screens/ExtMSG.h"

using namespace bcv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    qint32 uncompressed = 0;
    qsizetype consumed = 0;
    DecompressRTF(bytes, uncompressed, consumed);
    fuzz::Require(consumed <= bytes.size(), "compressed RTF read past its data");
    TExtEmailMessage message;
    try {
        LoadMsgIntoEmailMessage(bytes, message);
        message.GetIdMessage().Write();
    } catch (const Exception &) {
        fuzz::Require(message.GetSubject().isEmpty(), "a damaged file left a message behind");
    }
    return 0;
}
