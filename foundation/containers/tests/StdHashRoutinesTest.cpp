/*
 * Compares the CRC-32C routines with known values and with each other, then checks the key hashes
 * and equality functions built for dictionary keys. The list of routines is put together at run
 * time, so the same checks cover whatever the processor supports. The table routine serves as the
 * reference for the others.
 */
#include "foundation/containers/StdHashRoutines.h"
#include "foundation/containers/StdCpuFeatures.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <vector>

namespace bcv {
namespace {

// A routine with the name that failure messages show for it.
struct TRoutine {
    const char *Name;
    TCrc32cFunc Func;
};

std::vector<TRoutine> Crc32cRoutines()
{
    std::vector<TRoutine> routines {{"table", Crc32cSoftware}, {"library", Crc32cLibrary}, {"chosen", Crc32c}};
#if defined(__x86_64__)
    // The instruction variant may be called only when the processor has SSE4.2; elsewhere it would
    // stop the test with an illegal instruction.
    if (GetCpuFeatures().HasSse42())
        routines.push_back({"instruction", Crc32cHardware});
#endif
    return routines;
}

TEST(StdHashRoutines, Crc32cGivesTheCheckValuesWithEveryRoutine)
{
    const QByteArray digits("123456789");
    const QString abc = QStringLiteral("abc");
    for (const TRoutine &routine : Crc32cRoutines()) {
        SCOPED_TRACE(routine.Name);
        // This is the published CRC-32C check value for "123456789". It comes out with seed 0, so
        // the routines do the usual inversion at start and end themselves. That is also why a call
        // with no bytes returns its seed unchanged.
        EXPECT_EQ(routine.Func(0, digits.constData(), 9), 0xE3069283u);
        EXPECT_EQ(routine.Func(6, abc.constData(), 6), 0x2D0C2833u); // HashString seeds with the byte count
        // As 8-bit text "abc" has three bytes, as UTF-16 six, so the two hashes of the same word
        // differ in both seed and data.
        EXPECT_EQ(routine.Func(3, "abc", 3), 0xDC65FFC4u);
        EXPECT_EQ(routine.Func(0, nullptr, 0), 0u);
        EXPECT_EQ(routine.Func(0x1234, nullptr, 0), 0x1234u);
    }
    EXPECT_EQ(quint32(HashString(abc)), 0x2D0C2833u);
    EXPECT_EQ(quint32(HashAnsiString("abc")), 0xDC65FFC4u);
    EXPECT_EQ(HashString(QString()), 0);
    EXPECT_EQ(HashAnsiString(QByteArray()), 0);
    EXPECT_EQ(quint32(HashMemory("abc", 3)), 0xDC65FFC4u);
}

// Covers every alignment and every path of both routines: the byte prologue, the three-stream blocks
// of both sizes, the 8-byte and 4-byte steps and the byte epilogue.
TEST(StdHashRoutines, Crc32cRoutinesAgreeAtEveryAlignmentAndLength)
{
    // Holds 49984 bytes. The longest read is 49931 bytes from offset 7 and ends at 49938, so no
    // case runs past the buffer. A longer length in the list needs a larger buffer.
    std::vector<quint8> buffer(3 * 8192 * 2 + 3 * 256 + 64);
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    QRandomGenerator random(42);
    for (auto &b : buffer)
        b = static_cast<quint8>(random.bounded(256));
    // The lengths lie on and next to the step borders, such as 767, 768 and 769 around 3 * 256,
    // where a routine changes from one path to another.
    const quint32 lengths[] = {0, 1, 3, 4, 7, 8, 9, 15, 16, 17, 255, 767, 768, 769, 1000, 3 * 8192 - 1, 3 * 8192,
        3 * 8192 + 3 * 256 + 13, 2 * 3 * 8192 + 3 * 256 + 11};
    const auto routines = Crc32cRoutines();
    // Eight neighbouring start addresses include every remainder modulo 8, however the buffer
    // itself is aligned.
    for (quint32 offset = 0; offset < 8; ++offset) {
        for (quint32 length : lengths) {
            const quint8 *data = buffer.data() + offset;
            const quint32 reference = Crc32cSoftware(7, data, length);
            for (const TRoutine &routine : routines)
                ASSERT_EQ(routine.Func(7, data, length), reference)
                    << routine.Name << " offset " << offset << " length " << length;
        }
    }
    // The same bytes give the same CRC wherever they lie.
    std::vector<quint8> copy(buffer.begin() + 3, buffer.begin() + 3 + 5000);
    for (const TRoutine &routine : routines)
        EXPECT_EQ(routine.Func(0, copy.data(), 5000), routine.Func(0, buffer.data() + 3, 5000)) << routine.Name;
    // Continuing from a seed equals one pass over the joined data.
    EXPECT_EQ(Crc32c(Crc32c(0, buffer.data(), 1000), buffer.data() + 1000, 3000), Crc32c(0, buffer.data(), 4000));
}

TEST(StdHashRoutines, KeyHashesAndEquality)
{
    // The two 32-bit halves are combined with XOR: 1 ^ 2 gives 3, and for -1 two equal halves
    // cancel to 0.
    EXPECT_EQ(HashInt64(0x0000000100000002LL), 3);
    EXPECT_EQ(HashInt64(-1), 0);
    EXPECT_EQ(HashInteger(-5), -5);
    EXPECT_EQ(HashCardinal(0xFFFFFFFFu), -1);

    EXPECT_NE(HashString(QStringLiteral("Key")), HashString(QStringLiteral("key")));
    EXPECT_FALSE(EqualString(QStringLiteral("Key"), QStringLiteral("key")));
    EXPECT_TRUE(EqualString(QStringLiteral("Key"), QStringLiteral("Key")));

    const QUuid guid(0x11223344, 0x5566, 0x7788, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00);
    // The GUID is taken as four 32-bit words in little-endian memory order and these are combined
    // with XOR. The fields 0x5566 and 0x7788 thus form 0x77885566, and the bytes 99 AA BB CC form
    // 0xCCBBAA99.
    EXPECT_EQ(quint32(HashGuid(guid)), 0x11223344u ^ 0x77885566u ^ 0xCCBBAA99u ^ 0x00FFEEDDu);
    EXPECT_TRUE(EqualGuid(guid, QUuid(guid.toString())));

    int object = 0;
    void *pointer = &object;
    // Only the low 32 bits of the address enter the hash.
    EXPECT_EQ(HashPointer(pointer), qint32(quint32(reinterpret_cast<quintptr>(pointer))));
    EXPECT_EQ(HashClass(&typeid(int)), qint32(quint32(reinterpret_cast<quintptr>(&typeid(int)))));
    EXPECT_FALSE(EqualClass(&typeid(int), &typeid(long)));
}

} // namespace
} // namespace bcv
