// Feeds arbitrary bytes to the PDF reader and writes what it reads: it may raise its errors, never
// crash, hang or read out of bounds, and what it reads must be writable.
#include "documents/pdf/ExtPdfProducerDevEx.h"

#include "foundation/core/Exception.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const std::unique_ptr<bcv::TExtPdfProducer> producer
            = bcv::TExtPdfProducerDevEx::ReadPdfProducerFromBytes(input, nullptr, [](QString &) { return false; });
        QByteArray output;
        producer->WritePdf(output, nullptr);
    } catch (const bcv::Exception &) { }
    return 0;
}
