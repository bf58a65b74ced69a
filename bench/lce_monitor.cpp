// One tick of the limiter/compressor/expander window's live monitor, with a level and gain that
// move at every tick so that the bars, the gain line and the operating point all redraw. The
// tick runs every 50 ms; the goal is below 1 ms (a fiftieth of the period): compare the Time
// column, in microseconds, with 1000. The repaints the tick causes are counted with it.
#include "device/link_state.h"
#include "panels/fixed/lce_panels.h"
#include "panels/fixed/master_state.h"
#include "settings/config_model.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <cstdlib>

namespace {

void BM_LceMonitorTick(benchmark::State& state)
{
    settings::Model().LceLimitThresh[1] = -10;
    settings::Model().LceCompThresh[1] = -40;
    master::State().CurrentStage = 1;
    panels::CtlLCE window;
    window.Load();
    window.show();
    QApplication::processEvents();
    window.tmrLCE->stop();
    device::Link().Connected = -1;
    int step = 0;
    for (auto _ : state) {
        // Input level and gain codes sweep their ranges.
        const int input = step % 121;
        const int gain = (step * 7) % 256;
        device::Status().BlockLevelWord[1] = input + 256 * gain;
        window.tmrLCE_Timer();
        QApplication::processEvents();  // the bars and pictures repaint
        ++step;
    }
    window.hide();
}
BENCHMARK(BM_LceMonitorTick)->Unit(benchmark::kMicrosecond);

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
