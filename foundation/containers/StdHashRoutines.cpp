#include "foundation/containers/StdHashRoutines.h"

#include "foundation/containers/StdCpuFeatures.h"

#include <QtEndian>
#include <array>
#include <cstdint>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

#include <isa-l/crc.h>

namespace bcv {
namespace {

constexpr quint32 CrcPolynomial = 0x82F63B78u;
/// From this length on Crc32c hands the bytes to the library (measured by bench/containers).
constexpr quint32 LibraryThreshold = 1024;

using TCrcTable = std::array<quint32, 256>;

// Slicing-by-8 tables: table 0 is the byte-wise table, table k feeds a byte followed by k zero bytes.
constexpr std::array<TCrcTable, 8> MakeCrc32cTables()
{
    std::array<TCrcTable, 8> tables {};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 r = i;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 1) ? (r >> 1) ^ CrcPolynomial : r >> 1;
        tables[0][i] = r;
    }
    for (std::size_t k = 1; k < tables.size(); ++k)
        for (std::size_t j = 0; j < 256; ++j)
            tables[k][j] = tables[0][tables[k - 1][j] & 0xFF] ^ (tables[k - 1][j] >> 8);
    return tables;
}

constexpr std::array<TCrcTable, 8> Crc32cTables = MakeCrc32cTables();

inline quint32 CrcByte(quint32 ACrc, quint8 AByte)
{
    return Crc32cTables[0][(ACrc ^ AByte) & 0xFF] ^ (ACrc >> 8);
}

inline bool IsAligned4(const quint8 *p)
{
    return (reinterpret_cast<std::uintptr_t>(p) & 3) == 0;
}

#if defined(__x86_64__)

// Blocks of the three interleaved streams: the instruction has a latency of about three cycles and a
// throughput of one, so three independent streams keep it busy. Their registers are joined by shifting
// the earlier stream's register over the later stream's length of zero bytes, which is linear in the
// register and so done with four byte tables per block length.
constexpr quint32 LongBlock = 8192;
constexpr quint32 ShortBlock = 256;

using TShiftTables = std::array<TCrcTable, 4>;

TShiftTables MakeShiftTables(quint32 AZeroBytes)
{
    std::array<quint32, 32> basis {};
    for (int b = 0; b < 32; ++b) {
        quint32 r = quint32(1) << b;
        for (quint32 i = 0; i < AZeroBytes; ++i)
            r = Crc32cTables[0][r & 0xFF] ^ (r >> 8);
        basis[b] = r;
    }
    TShiftTables tables {};
    for (int k = 0; k < 4; ++k)
        for (quint32 v = 0; v < 256; ++v) {
            quint32 r = 0;
            for (int b = 0; b < 8; ++b)
                if (v & (1u << b))
                    r ^= basis[8 * k + b];
            tables[k][v] = r;
        }
    return tables;
}

struct TShifts {
    TShiftTables Long = MakeShiftTables(LongBlock);
    TShiftTables Short = MakeShiftTables(ShortBlock);
};

const TShifts &Shifts()
{
    static const TShifts shifts;
    return shifts;
}

inline quint32 Shift(const TShiftTables &ATables, quint32 ACrc)
{
    return ATables[0][ACrc & 0xFF] ^ ATables[1][(ACrc >> 8) & 0xFF] ^ ATables[2][(ACrc >> 16) & 0xFF]
        ^ ATables[3][ACrc >> 24];
}

__attribute__((target("sse4.2"))) inline quint64 Step3(
    const quint8 *&p, quint32 ABlock, const TShiftTables &AShift, quint64 ACrc)
{
    quint64 crc0 = ACrc, crc1 = 0, crc2 = 0;
    const quint8 *end = p + ABlock;
    do {
        crc0 = _mm_crc32_u64(crc0, qFromLittleEndian<quint64>(p));
        crc1 = _mm_crc32_u64(crc1, qFromLittleEndian<quint64>(p + ABlock));
        crc2 = _mm_crc32_u64(crc2, qFromLittleEndian<quint64>(p + 2 * ABlock));
        p += 8;
    } while (p < end);
    crc0 = Shift(AShift, static_cast<quint32>(crc0)) ^ crc1;
    crc0 = Shift(AShift, static_cast<quint32>(crc0)) ^ crc2;
    p += 2 * ABlock;
    return crc0;
}

#endif

TCrc32cFunc ChooseCrc32c()
{
#if defined(__x86_64__)
    if (GetCpuFeatures().HasSse42()) {
        Shifts(); // built here, off the hot path
        return Crc32cHardware;
    }
#endif
    return Crc32cSoftware;
}

} // namespace

quint32 Crc32cSoftware(quint32 ASeed, const void *AData, quint32 ACount)
{
    quint32 crc = ~ASeed;
    auto p = static_cast<const quint8 *>(AData);
    quint32 n = ACount;
    while (n > 0 && !IsAligned4(p)) {
        crc = CrcByte(crc, *p++);
        --n;
    }
    const auto &t = Crc32cTables;
    while (n >= 8) {
        const quint32 lo = crc ^ qFromLittleEndian<quint32>(p);
        const quint32 hi = qFromLittleEndian<quint32>(p + 4);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][hi & 0xFF]
            ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n > 0) {
        crc = CrcByte(crc, *p++);
        --n;
    }
    return ~crc;
}

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) quint32 Crc32cHardware(quint32 ASeed, const void *AData, quint32 ACount)
{
    quint32 crc = ~ASeed;
    auto p = static_cast<const quint8 *>(AData);
    quint32 n = ACount;
    while (n > 0 && !IsAligned4(p)) {
        crc = _mm_crc32_u8(crc, *p++);
        --n;
    }
    if (n >= 3 * ShortBlock) {
        const TShifts &shifts = Shifts();
        quint64 crc64 = crc;
        for (; n >= 3 * LongBlock; n -= 3 * LongBlock)
            crc64 = Step3(p, LongBlock, shifts.Long, crc64);
        for (; n >= 3 * ShortBlock; n -= 3 * ShortBlock)
            crc64 = Step3(p, ShortBlock, shifts.Short, crc64);
        crc = static_cast<quint32>(crc64);
    }
    quint64 crc64 = crc;
    for (; n >= 8; n -= 8, p += 8)
        crc64 = _mm_crc32_u64(crc64, qFromLittleEndian<quint64>(p));
    crc = static_cast<quint32>(crc64);
    if (n >= 4) {
        crc = _mm_crc32_u32(crc, qFromLittleEndian<quint32>(p));
        p += 4;
        n -= 4;
    }
    while (n > 0) {
        crc = _mm_crc32_u8(crc, *p++);
        --n;
    }
    return ~crc;
}
#endif

quint32 Crc32cLibrary(quint32 ASeed, const void *AData, quint32 ACount)
{
    if (ACount == 0)
        return ASeed;
    // The library's register is given and returned as is; ours is inverted on the way in and out.
    quint32 crc = ~ASeed;
    auto p = static_cast<unsigned char *>(const_cast<void *>(AData));
    // The library counts in int: feed it in chunks below 2 GiB.
    constexpr quint32 Chunk = 1u << 30;
    for (quint32 n = ACount; n > 0;) {
        const quint32 step = n < Chunk ? n : Chunk;
        crc = crc32_iscsi(p, static_cast<int>(step), crc);
        p += step;
        n -= step;
    }
    return ~crc;
}

quint32 Crc32c(quint32 ASeed, const void *AData, quint32 ACount)
{
    // Short keys (the dictionaries' hashes) stay with the inline routine: a library call costs more
    // than the instruction loop below a few hundred bytes.
    static const TCrc32cFunc routine = ChooseCrc32c();
    if (ACount >= LibraryThreshold)
        return Crc32cLibrary(ASeed, AData, ACount);
    return routine(ASeed, AData, ACount);
}

} // namespace bcv
