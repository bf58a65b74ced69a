// Time of one ASIF plot frame in each view at the window's design size (the window draws ten a
// second): scaling the polled data, the markers and painting the plot.
#include "device/link_state.h"
#include "panels/fixed/master_state.h"
#include "panels/spectral/ctl_asif.h"
#include "panels/spectral/spectrum_plot.h"
#include "settings/config_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Fills indices 0 to 512 with fixed patterns so every frame scales the same data; the filter trace
// holds 255 at every 97th index (0, 97, 194 and so on).
void fillPolledData()
{
    device::StatusData& st = device::Status();
    device::AsifFilterTrace trace{1, 100, -20, {}};
    for (int i = 0; i <= 512; ++i) {
        st.SpecTrace1Data[i] = static_cast<uint8_t>(60 + (i * 37) % 120);
        st.SpecTrace2Data[i] = static_cast<uint8_t>(50 + (i * 23) % 110);
        trace.levels[i] = static_cast<uint8_t>(i % 97 == 0 ? 255 : (i * 41) % 200);
    }
    st.AsifTrace = trace;
}

void AsifPlotFrame(benchmark::State& state)
{
    settings::Model().BandwidthIndex = 1;
    settings::Model().Asif[1].lowerHz = 300;
    settings::Model().Asif[1].upperHz = 3000;
    fillPolledData();
    panels::CtlASIF window;
    window.Load();
    window.chkTrace[1]->setChecked(true);
    // state.range(0) picks the view: argument 0 is labelled audio with both traces, argument 1 the
    // filter trace.
    window.optDisplay_Click(static_cast<int>(state.range(0)));
    // render paints the plot into an image of the plot's size, so painting is timed without a
    // screen.
    QImage target(window.pbxSpec->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        window.DisplaySpectrum();
        window.pbxSpec->render(&target);
        // ClobberMemory stops the rendered image from being optimised away.
        benchmark::ClobberMemory();
    }
    window.Unload();
    state.SetLabel(state.range(0) == 0 ? "audio, both traces" : "filter trace");
}
BENCHMARK(AsifPlotFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
