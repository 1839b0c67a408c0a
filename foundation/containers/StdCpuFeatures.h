// The processor's feature words, read once per process, and its physical core count, for choosing the
// CRC-32C routine, the OCR library build and the size of the OCR job pool.
#pragma once

#include <QString>
#include <QtGlobal>

namespace bcv {

/// The CPUID words the system tests. All zero on processors without the instruction (every processor
/// that is not x86-64) and for leaves the processor does not report.
struct TCpuFeatures {
    quint32 Leaf1Edx = 0; ///< EDX of leaf 1
    quint32 Leaf1Ecx = 0; ///< ECX of leaf 1
    quint32 Leaf7Ebx = 0; ///< EBX of leaf 7, sub-leaf 0
    quint8 Leaf7EcxLow = 0; ///< low 8 bits of ECX of leaf 7, sub-leaf 0

    bool HasSse42() const { return (Leaf1Ecx & (1u << 20)) != 0; }
    bool HasAvx2() const { return (Leaf7Ebx & (1u << 5)) != 0; }
};

/// The four registers CPUID answers with.
struct TCpuIdRegisters {
    quint32 Eax = 0;
    quint32 Ebx = 0;
    quint32 Ecx = 0;
    quint32 Edx = 0;
};

/// The feature words, read on first use and constant afterwards; any thread.
TCpuFeatures GetCpuFeatures();

/// Runs CPUID for ALeaf, sub-leaf 0, and stores its four registers. Stores nothing when there is no CPUID
/// instruction or the processor does not report that leaf (its answer would be another leaf's data).
void CpuId(quint32 ALeaf, TCpuIdRegisters &ARegisters);

/// The number of physical cores (hyper-threads of one core count once), at least 1. Counted from the
/// system's CPU topology on first use and cached; any thread (two first callers may both count).
int GetPhysicalCoreCount();

/// Counts the distinct cores of the online processors under a sysfs CPU folder
/// ("/sys/devices/system/cpu"): each cpuN/topology names the logical processors that share its core.
/// Answers 1 when the folder cannot be read or lists none.
int CountPhysicalCores(const QString &ACpuFolder);

} // namespace bcv
