// One analyser frame: the conversion of both traces and the paint of grid, two 460-point traces,
// marker and legends, at the window's load size and at 1920 x 1080. Each figure is also given as
// the fraction of the 50 ms redraw period it takes.
#include "analysis/spec_disp.h"
#include "analysis/spectrum_plot.h"
#include "device/link_state.h"
#include "main/master_control.h"
#include "settings/config_model.h"
#include "settings/defaults.h"
#include "support/test_support.h"
#include "unitsim/sweeping_spectrum.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

// part_of_50ms divides the mean time per iteration by this period.
constexpr double PeriodSeconds = 0.050;

// Members are built in declaration order, so window exists before spec is constructed from it; the
// two fields must keep this order.
struct Program {
    master::MasterControl window;
    analysis::SpecDisp spec{window};
};

Program& program()
{
    // Built once on first call and shared by both benchmark arguments; settings are initialised
    // before either window is made.
    static Program* p = [] {
        settings::InitSettings();
        settings::Model().SpecSettings.traceSelect = settings::tcBoth;
        auto* made = new Program;
        // Spectra as the simulated unit sends them: a peak over noise.
        unitsim::SweepingSpectrum sweep;
        // Two successive traces from the sweep go into the status record the display reads, each
        // marked with its trace source and the current bandwidth.
        const std::array<uint8_t, 512> one = sweep.next(1);
        const std::array<uint8_t, 512> two = sweep.next(2);
        device::StatusData& st = device::Status();
        for (int i = 0; i < 512; ++i) {
            st.SpecTrace1Data[i] = one[static_cast<std::size_t>(i)];
            st.SpecTrace2Data[i] = two[static_cast<std::size_t>(i)];
        }
        const settings::ConfigModel& m = settings::Model();
        st.SpecTraceRead = {device::ReadOrigin{m.SpecSettings.trace1Source, m.BandwidthIndex},
                            device::ReadOrigin{m.SpecSettings.trace2Source, m.BandwidthIndex}};
        return made;
    }();
    return *p;
}

void OneFrame(benchmark::State& state)
{
    Program& p = program();
    // Argument 0 sizes the window to its minimum size, argument 1 to 1920 x 1080.
    const bool design = state.range(0) == 0;
    p.spec.showNormal();
    if (design)
        p.spec.resize(p.spec.minimumSize());
    else
        p.spec.resize(1920, 1080);
    // Lets the resize and layout settle, so the plot has its final size before the surface is made
    // from it.
    QApplication::processEvents();
    analysis::SpectrumPlot& plot = *p.spec.pbxSpec;
    QImage surface(plot.size(), QImage::Format_ARGB32_Premultiplied);
    // Read again after the loop, so the count covers every iteration; for example 2000 iterations
    // in 0.5 s is 250 µs each, which is 0.005 of 50 ms.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        p.spec.DisplaySpectrum(settings::tcBoth);
        QPainter painter(&surface);
        plot.paintFrame(painter);
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
    state.SetLabel(std::to_string(p.spec.width()) + "x" + std::to_string(p.spec.height()) + " window, plot " +
                   std::to_string(plot.width()) + "x" + std::to_string(plot.height()));
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["part_of_50ms"] = spent.count() / static_cast<double>(state.iterations()) / PeriodSeconds;
}
BENCHMARK(OneFrame)->Arg(0)->Arg(1)->ArgName("large")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Static, so the temporary data folder outlives the QApplication and every benchmark.
    static testsupport::TempDir dataHome;
    ::setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
