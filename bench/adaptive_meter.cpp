// One meter tick of the adaptive filter windows and of the Noise Reducer window, with a level
// and an adapting bit that change at every tick so that the bar and the light redraw. The meters
// tick every 100 ms; the goal is well under 0.1 ms: compare the Time column, in microseconds,
// with 100. The repaints the tick causes are counted with it.
#include "device/link_state.h"
#include "panels/adaptive/adaptive_panels.h"
#include "panels/adaptive/noise_reducer_panel.h"
#include "settings/config_model.h"
#include "settings/dsp_limits.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

namespace {

template <class W> void runTicks(benchmark::State& state, W& window, int block)
{
    window.Load();
    window.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        device::Status().BlockLevelWord[block] = 1 + (step * 997) % 32767;
        device::Status().UnitStatusWord2 = (step & 1) << (8 - block);
        if constexpr (std::is_same_v<W, panels::CtlNoiseReducer>)
            window.tmrBargraph_Timer();
        else
            window.tmrInputLevel_Timer();
        QApplication::processEvents();  // the bar and the light repaint
        ++step;
    }
    window.hide();
    window.Unload();
}

void setUp()
{
    config::Limits().AdMaxTaps.fill(1024);
    config::Limits().AdMaxPredSpan.fill(255);
    panels::CurrentSlot(panels::SlotKind::General) = 1;
    panels::CurrentSlot(panels::SlotKind::Broadband) = 1;
}

void BM_Ctl1CHTick(benchmark::State& state)
{
    setUp();
    panels::Ctl1CH window;
    runTicks(state, window, 1);
}
BENCHMARK(BM_Ctl1CHTick)->Unit(benchmark::kMicrosecond);

void BM_Ctl2CHTick(benchmark::State& state)
{
    setUp();
    panels::Ctl2CH window;
    runTicks(state, window, 1);
}
BENCHMARK(BM_Ctl2CHTick)->Unit(benchmark::kMicrosecond);

void BM_CtlNoiseReducerTick(benchmark::State& state)
{
    setUp();
    panels::CtlNoiseReducer window;
    runTicks(state, window, 7);
}
BENCHMARK(BM_CtlNoiseReducerTick)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
