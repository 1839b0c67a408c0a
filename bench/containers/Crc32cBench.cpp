// CRC-32C throughput of the instruction, table and library routines and of Crc32c, which picks
// between them by length, in bytes per second.
#include "foundation/containers/StdCpuFeatures.h"
#include "foundation/containers/StdHashRoutines.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Shared by the four benchmarks, so they differ only in the routine and see the same bytes.
void Run(benchmark::State &AState, bcv::TCrc32cFunc ARoutine)
{
    std::vector<unsigned char> buffer(static_cast<std::size_t>(AState.range(0)));
    // A fixed pattern, cut to one byte: 7, 138, then 269 - 256 = 13. As 131 is odd, 256 bytes in a
    // row hold each value once.
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<unsigned char>(i * 131 + 7);
    for (auto _ : AState)
        benchmark::DoNotOptimize(ARoutine(0, buffer.data(), static_cast<quint32>(buffer.size())));
    AState.SetBytesProcessed(AState.iterations() * AState.range(0));
}

void Crc32cSoftware(benchmark::State &AState)
{
    Run(AState, bcv::Crc32cSoftware);
}

void Crc32cHardware(benchmark::State &AState)
{
#if defined(__x86_64__)
    // Checked before the call, because running the instruction on a processor without it would end
    // the program. The return skips the timed loop.
    if (!bcv::GetCpuFeatures().HasSse42()) {
        AState.SkipWithError("no SSE4.2 on this processor");
        return;
    }
    Run(AState, bcv::Crc32cHardware);
#else
    AState.SkipWithError("no CRC-32C instruction on this processor");
#endif
}

void Crc32cLibrary(benchmark::State &AState)
{
    Run(AState, bcv::Crc32cLibrary);
}

void Crc32c(benchmark::State &AState)
{
    Run(AState, bcv::Crc32c);
}

void Sizes(benchmark::internal::Benchmark *ABenchmark)
{
    // From 16 bytes to 16 MiB, wide enough to show how Crc32c's choice by length compares with the
    // single routines.
    for (long size : {16L, 64L, 1024L, 64L * 1024, 1024L * 1024, 16L * 1024 * 1024})
        ABenchmark->Arg(size);
}

} // namespace

BENCHMARK(Crc32cHardware)->Apply(Sizes);
BENCHMARK(Crc32cSoftware)->Apply(Sizes);
BENCHMARK(Crc32cLibrary)->Apply(Sizes);
BENCHMARK(Crc32c)->Apply(Sizes);
