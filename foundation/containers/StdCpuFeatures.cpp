/*
 * Answers what the processor supports and how many physical cores it has. Both answers are worked
 * out on first request and kept for the process: the feature words in a function-local static, the
 * core count in an atomic.
 */
#include "foundation/containers/StdCpuFeatures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <atomic>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace bcv {
namespace {

TCpuFeatures ReadCpuFeatures()
{
    TCpuFeatures features;
    // Registers start at zero and CpuId leaves them alone for an unreported leaf, so such features
    // read as absent.
    TCpuIdRegisters leaf1, leaf7;
    CpuId(1, leaf1);
    CpuId(7, leaf7);
    features.Leaf1Edx = leaf1.Edx;
    features.Leaf1Ecx = leaf1.Ecx;
    features.Leaf7Ebx = leaf7.Ebx;
    features.Leaf7EcxLow = static_cast<quint8>(leaf7.Ecx & 0xFF);
    return features;
}

QByteArray ReadTopologyFile(const QString &AFile)
{
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

// -1 marks a count not yet taken; real counts are at least 1.
std::atomic<int> CachedCoreCount {-1};

} // namespace

void CpuId(quint32 ALeaf, TCpuIdRegisters &ARegisters)
{
#if defined(__x86_64__)
    // Every x86-64 processor has CPUID; what varies is the highest leaf it reports.
    const unsigned maxLeaf = __get_cpuid_max(ALeaf & 0x80000000u, nullptr);
    // The limit belongs to the leaf's own range, basic or extended, chosen by its top bit. With a
    // basic maximum of 6, leaf 7 returns here.
    if (maxLeaf == 0 || ALeaf > maxLeaf)
        return;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid_count(ALeaf, 0, eax, ebx, ecx, edx);
    ARegisters.Eax = eax;
    ARegisters.Ebx = ebx;
    ARegisters.Ecx = ecx;
    ARegisters.Edx = edx;
#else
    Q_UNUSED(ALeaf);
    Q_UNUSED(ARegisters);
#endif
}

TCpuFeatures GetCpuFeatures()
{
    static const TCpuFeatures features = ReadCpuFeatures();
    return features;
}

int CountPhysicalCores(const QString &ACpuFolder)
{
    // The anchors keep out sibling folders such as cpufreq and cpuidle.
    static const QRegularExpression cpuName(QStringLiteral("^cpu[0-9]+$"));
    const QDir folder(ACpuFolder);
    QSet<QByteArray> cores;
    for (const QString &cpu : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!cpuName.match(cpu).hasMatch())
            continue;
        const QString topology = folder.filePath(cpu) + QStringLiteral("/topology/");
        // Offline processors have no topology; older kernels lack core_cpus_list.
        QByteArray siblings = ReadTopologyFile(topology + QStringLiteral("core_cpus_list"));
        if (siblings.isEmpty())
            siblings = ReadTopologyFile(topology + QStringLiteral("thread_siblings_list"));
        // Hyper-threads of one core report the same text, so the set merges them: cpu0 and cpu4
        // both reading "0,4" add one core.
        if (!siblings.isEmpty())
            cores.insert(siblings);
    }
    return cores.isEmpty() ? 1 : static_cast<int>(cores.size());
}

int GetPhysicalCoreCount()
{
    // Relaxed order is enough because the number itself is the only data passed between threads.
    int count = CachedCoreCount.load(std::memory_order_relaxed);
    if (count >= 1)
        return count;
    count = CountPhysicalCores(QStringLiteral("/sys/devices/system/cpu"));
    CachedCoreCount.store(count, std::memory_order_relaxed);
    return count;
}

} // namespace bcv
