// Reads binary component streams (stored window designs): they may raise EReadError, never crash,
// exhaust the stack or read out of bounds.
#include "foundation/text/ComponentStreamText.h"
#include "fuzz/FuzzSupport.h"

using namespace bcv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::TInput input(fuzz::Bytes(data, size));
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    try {
        ComponentStreamToText(input.Stream(), output, QStringLiteral("Form1"), QStringLiteral("TForm1"));
    } catch (const Exception &) { }
    return 0;
}
