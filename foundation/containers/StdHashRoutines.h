// Hash and equality routines for the keys of the hash dictionaries and record lists, and the CRC-32C
// routine behind every hash of text and bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <QtGlobal>
#include <typeinfo>

namespace bcv {

/// A class used as a key: its run-time type information, compared by address.
using TClass = const std::type_info *;

/// A CRC-32C routine: (seed, data, byte count) -> CRC.
using TCrc32cFunc = quint32 (*)(quint32 ASeed, const void *AData, quint32 ACount);

/// CRC-32C (Castagnoli, reflected polynomial 0x82F63B78) of ACount bytes at AData, continuing from
/// ASeed: the register starts as NOT ASeed and the result is NOT register, so seed 0 gives the standard
/// CRC-32C. Uses the SSE4.2 instruction where the processor has it, else the table routine; both give
/// the same value for every input. Pure; any thread. ACount 0 returns ASeed (AData may then be null).
quint32 Crc32c(quint32 ASeed, const void *AData, quint32 ACount);

/// The storage-acceleration library's routine (ISA-L), which picks the processor's fastest kernel.
quint32 Crc32cLibrary(quint32 ASeed, const void *AData, quint32 ACount);

/// The table routine (slicing by 8). Runs on every processor.
quint32 Crc32cSoftware(quint32 ASeed, const void *AData, quint32 ACount);

#if defined(__x86_64__)
/// The instruction routine. Call it only when TCpuFeatures::HasSse42() (StdCpuFeatures.h) is true.
quint32 Crc32cHardware(quint32 ASeed, const void *AData, quint32 ACount);
#endif

// Hash codes are 32-bit signed; the dictionaries mask their low bits to pick a bucket.

inline qint32 HashInt64(const qint64 &AKey)
{
    const auto v = static_cast<quint64>(AKey);
    return static_cast<qint32>(static_cast<quint32>(v) ^ static_cast<quint32>(v >> 32));
}
inline bool EqualInt64(const qint64 &ALeft, const qint64 &ARight)
{
    return ALeft == ARight;
}

inline qint32 HashInteger(const qint32 &AKey)
{
    return AKey;
}
inline bool EqualInteger(const qint32 &ALeft, const qint32 &ARight)
{
    return ALeft == ARight;
}

/// For thread UIDs.
inline qint32 HashCardinal(const quint32 &AKey)
{
    return static_cast<qint32>(AKey);
}
inline bool EqualCardinal(const quint32 &ALeft, const quint32 &ARight)
{
    return ALeft == ARight;
}

/// Object identity: the low 32 bits of the address, for keys that are pointers to T.
template<typename T> qint32 HashObject(T *const &AKey)
{
    return static_cast<qint32>(static_cast<quint32>(reinterpret_cast<quintptr>(AKey)));
}
template<typename T> bool EqualObject(T *const &ALeft, T *const &ARight)
{
    return ALeft == ARight;
}

inline qint32 HashPointer(void *const &AKey)
{
    return HashObject<void>(AKey);
}
inline bool EqualPointer(void *const &ALeft, void *const &ARight)
{
    return ALeft == ARight;
}

/// XOR of the GUID's four 32-bit words as they lie in memory (little-endian).
inline qint32 HashGuid(const QUuid &AKey)
{
    const auto word = [&](int i) {
        return quint32(AKey.data4[i]) | quint32(AKey.data4[i + 1]) << 8 | quint32(AKey.data4[i + 2]) << 16
            | quint32(AKey.data4[i + 3]) << 24;
    };
    return static_cast<qint32>(AKey.data1 ^ (quint32(AKey.data2) | quint32(AKey.data3) << 16) ^ word(0) ^ word(4));
}
inline bool EqualGuid(const QUuid &ALeft, const QUuid &ARight)
{
    return ALeft == ARight;
}

/// A bound method as a key, hashed by its object: member-function pointers have no portable address,
/// so the code part is left to the equality test. TMethodType has Object() and operator==.
template<typename TMethodType> qint32 HashMethod(const TMethodType &AKey)
{
    return static_cast<qint32>(static_cast<quint32>(reinterpret_cast<quintptr>(AKey.Object())));
}
template<typename TMethodType> bool EqualMethod(const TMethodType &ALeft, const TMethodType &ARight)
{
    return ALeft == ARight;
}

inline qint32 HashClass(const TClass &AKey)
{
    return static_cast<qint32>(static_cast<quint32>(reinterpret_cast<quintptr>(AKey)));
}
inline bool EqualClass(const TClass &ALeft, const TClass &ARight)
{
    return ALeft == ARight;
}

/// CRC-32C of the UTF-16 code units, seeded with their byte count. Keys compare case-sensitively.
inline qint32 HashString(const QString &AKey)
{
    const auto bytes = static_cast<quint32>(AKey.size()) * 2;
    return static_cast<qint32>(Crc32c(bytes, AKey.constData(), bytes));
}
inline bool EqualString(const QString &ALeft, const QString &ARight)
{
    return ALeft == ARight;
}

/// CRC-32C of the bytes of an 8-bit string, seeded with their count.
inline qint32 HashAnsiString(const QByteArray &AKey)
{
    const auto bytes = static_cast<quint32>(AKey.size());
    return static_cast<qint32>(Crc32c(bytes, AKey.constData(), bytes));
}
inline bool EqualAnsiString(const QByteArray &ALeft, const QByteArray &ARight)
{
    return ALeft == ARight;
}

/// CRC-32C of a block of bytes, seeded with its count; for keys hashed over their bytes.
inline qint32 HashMemory(const void *AData, quint32 ACount)
{
    return static_cast<qint32>(Crc32c(ACount, AData, ACount));
}

} // namespace bcv
