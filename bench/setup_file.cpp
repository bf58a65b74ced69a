// Time to save and to load a full setup (every value set, two adaptive stages in use).
#include "settings/config_model.h"
#include "settings/defaults.h"
#include "settings/dsp_limits.h"
#include "settings/setup_file.h"

#include "support/test_support.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Starts from the defaults InitSettings gives, then fills both per-stage curves of stages 1 to 6
// at indices 0 to 512 with values built from i % 97 and i % 61 plus small fractional offsets, so
// the numbers are neither round nor repeated in short runs.
std::unique_ptr<settings::ConfigModel> fullModel()
{
    auto m = std::make_unique<settings::ConfigModel>();
    config::DspLimits limits{};
    settings::InitSettings(*m, limits);
    m->SetupDescription = "Benchmark setup";
    m->ChannelConfig = 2;
    m->NumFilters = 3;
    for (int s = 1; s <= 6; ++s)
        for (long i = 0; i <= 512; ++i) {
            m->SifCurve(s, i) = -0.1f * static_cast<float>(i % 97) - 0.0123457f;
            m->HiResCurve(s, i) = -0.05f * static_cast<float>(i % 61) - 1e-6f;
        }
    return m;
}

void BM_SaveSetupFile(benchmark::State& state)
{
    testsupport::TempDir dir;
    auto m = fullModel();
    const std::string path = (dir / "bench.jvx").string();
    // Every iteration writes the same path again, so each timed save goes into a file that already
    // exists.
    for (auto _ : state)
        benchmark::DoNotOptimize(settings::SaveSetupFile(*m, path, 0));
}
BENCHMARK(BM_SaveSetupFile)->Unit(benchmark::kMillisecond);

void BM_LoadSetupFile(benchmark::State& state)
{
    testsupport::TempDir dir;
    auto m = fullModel();
    const std::string path = (dir / "bench.jvx").string();
    // Saved once before the loop; each load then reads this same file back into m.
    settings::SaveSetupFile(*m, path, 0);
    config::DspLimits limits{};
    for (auto _ : state)
        benchmark::DoNotOptimize(settings::LoadSetupFile(*m, limits, path, 1, 0));
}
BENCHMARK(BM_LoadSetupFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
