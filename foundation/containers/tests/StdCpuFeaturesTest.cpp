/*
 * Checks the processor feature bits against the compiler's own probe, and the physical core count
 * against made-up processor folders. The folders are built in a temporary directory, so the
 * expected count does not depend on the machine that runs the test. The feature tests are built
 * for x86-64 only.
 */
#include "foundation/containers/StdCpuFeatures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace bcv {
namespace {

#if defined(__x86_64__)
TEST(StdCpuFeatures, FeatureBitsMatchTheCompilersProbe)
{
    const TCpuFeatures features = GetCpuFeatures();
    EXPECT_EQ(features.HasSse42(), __builtin_cpu_supports("sse4.2") != 0);
    EXPECT_EQ(features.HasAvx2(), __builtin_cpu_supports("avx2") != 0);
    TCpuIdRegisters leaf1;
    CpuId(1, leaf1);
    EXPECT_EQ(leaf1.Ecx, features.Leaf1Ecx);
    EXPECT_EQ(leaf1.Edx, features.Leaf1Edx);
}

TEST(StdCpuFeatures, CpuIdStoresNothingForALeafBeyondTheHighest)
{
    // Four different non-zero values make any write visible, including one that only clears the
    // registers.
    TCpuIdRegisters registers {1, 2, 3, 4};
    CpuId(0x7FFFFFFF, registers);
    EXPECT_EQ(registers.Eax, 1u);
    EXPECT_EQ(registers.Edx, 4u);
}
#endif

// A fake sysfs CPU folder: each entry is a processor folder and the files of its topology folder.
void WriteCpu(const QDir &AFolder, const QString &ACpu, const QString &AFile, const QByteArray &AContent)
{
    // A failed ASSERT leaves only this helper and the calling test goes on. With an empty AFile
    // the topology folder is created but stays empty.
    ASSERT_TRUE(AFolder.mkpath(ACpu + QStringLiteral("/topology")));
    if (AFile.isEmpty())
        return;
    QFile file(AFolder.filePath(ACpu + QStringLiteral("/topology/") + AFile));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AContent);
}

// Processors that share a core carry the same list, so the distinct lists "0,4", "1,5" and "2"
// give 3 cores. The processor without topology files adds none, and neither does cpufreq, whose
// name also begins with "cpu".
TEST(StdCpuFeatures, CountsCoresNotHardwareThreads)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QDir folder(temp.path());
    WriteCpu(folder, QStringLiteral("cpu0"), QStringLiteral("core_cpus_list"), "0,4\n");
    WriteCpu(folder, QStringLiteral("cpu4"), QStringLiteral("core_cpus_list"), "0,4\n");
    WriteCpu(folder, QStringLiteral("cpu1"), QStringLiteral("core_cpus_list"), "1,5\n");
    WriteCpu(folder, QStringLiteral("cpu5"), QStringLiteral("core_cpus_list"), "1,5\n");
    WriteCpu(folder, QStringLiteral("cpu2"), QStringLiteral("thread_siblings_list"), "2\n"); // older kernel
    WriteCpu(folder, QStringLiteral("cpu3"), QString(), {}); // offline: no topology files
    ASSERT_TRUE(folder.mkpath(QStringLiteral("cpufreq")));
    EXPECT_EQ(CountPhysicalCores(temp.path()), 3);
}

TEST(StdCpuFeatures, CoreCountIsAtLeastOneWhenTheSystemTellsNothing)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    EXPECT_EQ(CountPhysicalCores(temp.path()), 1);
    EXPECT_EQ(CountPhysicalCores(temp.path() + QStringLiteral("/missing")), 1);
    EXPECT_GE(GetPhysicalCoreCount(), 1);
    // Asking twice must give the same answer.
    EXPECT_EQ(GetPhysicalCoreCount(), GetPhysicalCoreCount());
}

} // namespace
} // namespace bcv
