// Feeds arbitrary patterns to Format and arbitrary templates and counts to FormatPlural and
// ResolvePluralBlocks: they may raise their errors, never crash, hang or read out of bounds.
#include "foundation/text/Format.h"
#include "foundation/text/TextRoutines.h"

#include <cstdint>
#include <cstring>

namespace {

qint64 ReadCount(const uint8_t *&data, size_t &size)
{
    qint64 value = 0;
    const size_t n = std::min<size_t>(size, sizeof value);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    // Mostly small counts, so that the three alternatives are all reached.
    return (value & 0x100) ? value : (value & 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    const qint64 count = ReadCount(data, size);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        switch (mode % 3) {
        case 0: {
            const QList<bcv::Variant> args {bcv::Variant(qint32(-7)), bcv::Variant(count), bcv::Variant(-1234.5678e10),
                bcv::Variant(QStringLiteral("50% {a|b|c} %s")), bcv::Variant(bcv::Currency::FromRaw(count)),
                bcv::Variant::Null(), bcv::Variant::FromSingle(0.1f), bcv::Variant(true)};
            bcv::Format(text, args);
            break;
        }
        case 1:
            bcv::FormatPlural(text, count);
            break;
        default:
            bcv::ResolvePluralBlocks(text, {count, count < INT64_MAX ? count + 1 : count, 2, 0, 1}, mode % 5);
            break;
        }
    } catch (const bcv::Exception &) { }
    return 0;
}
