// Time of one 1024-tap FIR design, the length the program uses for its PC-designed stages.
#include "device/support_binding.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

static void CalculateIfft1024Taps(benchmark::State& state)
{
    std::vector<float> data(2 * support::ifftPlaneSize);
    for (auto _ : state) {
        std::fill(data.begin(), data.begin() + 513, 1.0f);
        benchmark::DoNotOptimize(device::CalculateIFFT(1024, support::fwHann, data.data()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CalculateIfft1024Taps)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
