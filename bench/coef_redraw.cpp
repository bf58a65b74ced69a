// One full redraw of the coefficient display: scaling the 8192 raw taps and painting grid, the
// 8192-point trace and the marker, at the window's load size and at 1920 x 1080. The taps are a
// long low-pass filter's (a windowed sinc) at 1x, and at 20x where its ripples fill the height;
// and, as the worst case, taps of full-scale noise whose every segment crosses the graph.
// Each figure is also given as the fraction of the 100 ms redraw period it takes.
#include "analysis/coef_graph.h"
#include "analysis/frm_coeff_disp.h"
#include "config/device_state.h"
#include "device/link_state.h"
#include "main/master_control.h"
#include "panels/fixed/master_state.h"
#include "settings/config_model.h"
#include "settings/defaults.h"
#include "settings/dsp_limits.h"
#include "support/test_support.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr double PeriodSeconds = 0.100;

struct Program {
    master::MasterControl window;
    std::unique_ptr<analysis::FrmCoeffDisp> coef;
};

Program& program()
{
    static Program* p = [] {
        settings::InitSettings();
        settings::Model().ChannelConfig = settings::cmMono;
        settings::Model().NumFilters = 1;
        config::Device().StageLastTap[1] = 8191;
        auto* made = new Program;
        made->coef = std::make_unique<analysis::FrmCoeffDisp>(made->window);
        return made;
    }();
    return *p;
}

void FullRedraw(benchmark::State& state)
{
    Program& p = program();
    analysis::FrmCoeffDisp& w = *p.coef;
    const bool noise = state.range(2) == 1;
    uint32_t seed = 12345;
    for (int i = 0; i < 8192; ++i) {
        const double t = (i - 4095.5) / 6.0;
        const double window = 0.54 - 0.46 * std::cos(2 * M_PI * i / 8191.0);
        seed = seed * 1664525u + 1013904223u;
        device::Status().CoefBuffer[i] = noise ? static_cast<int32_t>(seed >> 8) - 8388608
                                               : static_cast<int32_t>(0.16 * 8388608 * std::sin(M_PI * t) / (M_PI * t) * window);
    }
    device::Status().CoefRead =
        device::ReadOrigin{static_cast<int16_t>(master::State().CoefDisplayFilter + 1), settings::Model().BandwidthIndex};
    const bool design = state.range(0) == 0;
    w.cmbZoom->setCurrentIndex(static_cast<int>(state.range(1)));
    w.showNormal();
    if (design)
        w.resize(w.minimumSize());
    else
        w.resize(1920, 1080);
    QApplication::processEvents();
    analysis::CoefGraph& graph = *w.pbxCoef;
    QImage surface(graph.size(), QImage::Format_ARGB32_Premultiplied);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        w.RedrawGraph();
        QPainter painter(&surface);
        graph.paintFrame(painter);
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
    state.SetLabel(std::to_string(w.width()) + "x" + std::to_string(w.height()) + " window, graph " +
                   std::to_string(graph.width()) + "x" + std::to_string(graph.height()) + ", " +
                   w.cmbZoom->currentText().toStdString());
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["part_of_100ms"] = spent.count() / static_cast<double>(state.iterations()) / PeriodSeconds;
}
BENCHMARK(FullRedraw)
    ->ArgsProduct({{0, 1}, {0, 4}, {0}})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->ArgNames({"large", "zoom", "noise"})->Unit(benchmark::kMicrosecond);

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
