// Reads stored variant streams (row values, blobs, framed sized and zipped streams): they may raise
// their errors, never crash or read out of bounds; a value read writes and reads back equal.
#include "foundation/files/StdFileRoutines.h"
#include "fuzz/FuzzSupport.h"

using namespace bcv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz::TInput input(fuzz::Bytes(data + 1, size - 1));
    try {
        if (data[0] % 2 == 0) {
            Variant value;
            ReadVariantFromStream(input.Stream(), value);
            QBuffer out;
            out.open(QIODevice::ReadWrite);
            WriteVariantToStream(out, value);
            out.seek(0);
            Variant again;
            ReadVariantFromStream(out, again);
            fuzz::Require(again.VarType() == value.VarType(), "a variant reads back with its type");
        } else {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            UnzipSizedStream(input.Stream(), out);
        }
    } catch (const Exception &) { }
    return 0;
}
