// Reads enciphered settings texts and invitation bodies (an invitation may come from any web page):
// no text may crash them, read out of bounds or make them inflate beyond the invitation limit.
#include "foundation/crypto/SettingsCipher.h"
#include "fuzz/FuzzSupport.h"

using namespace bcv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = fuzz::Utf8(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        QString plain;
        if (DecodeInvitationText(text, plain))
            fuzz::Require(plain.size() * 2 <= MaxInvitationTextBytes, "an invitation stays within its limit");
        break;
    }
    case 1: {
        QString value;
        if (TryDecryptSettingsString(text, value))
            fuzz::Require(DecryptSettingsString(text) == value, "both readers agree");
        break;
    }
    default:
        HexTextToBytes(text);
        break;
    }
    return 0;
}
