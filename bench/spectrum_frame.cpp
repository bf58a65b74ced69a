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

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <memory>

namespace {

constexpr double PeriodSeconds = 0.050;

struct Program {
    master::MasterControl window;
    analysis::SpecDisp spec{window};
};

Program& program()
{
    static Program* p = [] {
        settings::InitSettings();
        settings::Model().SpecSettings.traceSelect = settings::tcBoth;
        auto* made = new Program;
        device::StatusData& st = device::Status();
        for (int i = 0; i <= 512; ++i) {
            st.SpecTrace1Data[i] = static_cast<uint8_t>(60 + (i * 37) % 120);
            st.SpecTrace2Data[i] = static_cast<uint8_t>(40 + (i * 53) % 140);
        }
        return made;
    }();
    return *p;
}

void OneFrame(benchmark::State& state)
{
    Program& p = program();
    const bool design = state.range(0) == 0;
    p.spec.showNormal();
    if (design)
        p.spec.resize(p.spec.minimumSize());
    else
        p.spec.resize(1920, 1080);
    QApplication::processEvents();
    analysis::SpectrumPlot& plot = *p.spec.pbxSpec;
    QImage surface(plot.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        p.spec.DisplaySpectrum(settings::tcBoth);
        QPainter painter(&surface);
        plot.paintFrame(painter);
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
    state.SetLabel(std::to_string(p.spec.width()) + "x" + std::to_string(p.spec.height()) + " window, plot " +
                   std::to_string(plot.width()) + "x" + std::to_string(plot.height()));
    state.counters["of_period"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * PeriodSeconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(OneFrame)->Arg(0)->Arg(1)->ArgName("large")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    static testsupport::TempDir dataHome;
    ::setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
