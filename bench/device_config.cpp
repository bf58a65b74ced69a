// Time to derive a full worst-case configuration from the model: six PC-designed stages (each a
// 1024-tap design), both broadband stages ASIF with their shaping curves, every stage rebuilt.
#include "config/broadband.h"
#include "config/device_shadow.h"
#include "config/device_state.h"
#include "config/stage_mapping.h"
#include "settings/config_model.h"
#include "settings/dsp_limits.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace settings;

// Keeps its own model, limits, device state and shadow on the heap, apart from the program's
// shared ones, and derive works only on these.
struct WorstCase {
    std::unique_ptr<ConfigModel> m = std::make_unique<ConfigModel>();
    std::unique_ptr<config::DspLimits> lim = std::make_unique<config::DspLimits>();
    std::unique_ptr<config::DeviceState> dev = std::make_unique<config::DeviceState>();
    std::unique_ptr<config::DeviceShadow> old = std::make_unique<config::DeviceShadow>();

    WorstCase()
    {
        m->ChannelConfig = cmMono;
        m->NumFilters = 6;
        m->BandwidthIndex = bw11k;
        m->ProcEnabled = 1;
        m->StageActive.fill(1);
        // The six stages use four types, with spectral-inverse and hi-res graphic each taking two
        // stages.
        const int16_t types[] = {ftMultipleNotch, ftMultipleSlot, ftSpectralInverse,
                                 ftHiResGraphic,  ftSpectralInverse, ftHiResGraphic};
        for (int s = 1; s <= 6; ++s) {
            m->StageType[s] = types[s - 1];
            // Every stage gets notch, slot and curve data whatever its type, so whichever type
            // reads them finds them filled.
            for (int i = 1; i <= 16; ++i) {
                m->MNotchFreq(s, i) = static_cast<int16_t>(300 * i);
                m->MNotchWidth(s, i) = 9;
                m->MSlotFreq(s, i) = static_cast<int16_t>(250 * i);
                m->MSlotWidth(s, i) = 7;
            }
            for (int k = 0; k <= 512; ++k) {
                // Curve values repeat every 200 and 120 points; for example, SifCurve at k = 250
                // is -0.05 * 50 = -2.5.
                m->SifCurve(s, k) = -0.05f * static_cast<float>(k % 200);
                m->HiResCurve(s, k) = -0.1f * static_cast<float>(k % 120);
            }
        }
        for (int b = 1; b <= 2; ++b) {
            m->BbType[b] = bbAsif;
            m->BbActive[b] = 1;
            m->Asif[b].outputShape = b == 1 ? osVoice : osCustom;
            for (int k = 0; k <= 460; ++k)
                m->AsifCustomCurve(b, k) = -0.02f * static_cast<float>(k);
        }
        lim->StageMaxTapsFixed.fill(1024);
        // Blocks 1 to 8 get a length of 1024 and blocks 9 and 10 get 246.
        for (int b = 1; b <= 10; ++b)
            lim->BlockLength[b] = b <= 8 ? 1024.0f : 246.0f;
        lim->SampleRate = 24000.0f;
    }

    void derive()
    {
        // Each pass flags every stage as changed and sets BuildRequested to -1, so no stage is
        // skipped as unchanged since the previous iteration.
        config::FlagAllStagesChanged(*dev);
        dev->BuildRequested.fill(-1);
        config::BuildDeviceStages(*m, *lim, *dev, *old);
        for (int b = 1; b <= 2; ++b)
            config::PrepareBroadbandData(*m, *dev, b);
    }
};

void DeriveWorstCaseConfiguration(benchmark::State& state)
{
    WorstCase worst;
    for (auto _ : state) {
        worst.derive();
        // DoNotOptimize on the coefficients stops the derived configuration from being discarded.
        benchmark::DoNotOptimize(worst.dev->BlockCoefs.data());
    }
}
BENCHMARK(DeriveWorstCaseConfiguration)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
