// The hi-res graphic window's graph box, offscreen: one mouse move over the graph (the readout
// and the cursor line, repainted) should take well below 1 ms and a full redraw of a 460-point
// curve below 2 ms, so that a drag never lags behind the mouse.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <cmath>
#include <cstdlib>

#include "panels/curves/curve_graph.h"
#include "panels/curves/hires_panels.h"
#include "settings/config_model.h"
#include "support/test_support.h"

namespace {

// A curve with a point at every level, so the polyline has 460 distinct vertices.
void wavyCurve()
{
    for (int k = 0; k <= 459; ++k)
        settings::Model().HiResCurve(1, k) = static_cast<float>(-30.0 + 29.0 * std::sin(k / 7.0));
}

void BM_MouseMoveOverTheGraph(benchmark::State& state)
{
    wavyCurve();
    panels::CtlHiRes window;
    window.Load();
    window.show();
    panels::CurveGraph* graph = window.FilterDisplay;
    int x = 40;
    for (auto _ : state) {
        x = x < 450 ? x + 1 : 40;
        const QPoint at(x, 80);
        QMouseEvent move(QEvent::MouseMove, at, graph->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(graph, &move);
        window.repaint();
    }
    benchmark::DoNotOptimize(window.MarkerXLabel->text());
    window.Unload();
}
BENCHMARK(BM_MouseMoveOverTheGraph)->Unit(benchmark::kMicrosecond);

void BM_FullRedraw460Points(benchmark::State& state)
{
    wavyCurve();
    panels::CtlHiRes window;
    window.Load();
    window.show();
    for (auto _ : state) {
        window.DrawGraph(true);
        window.FilterDisplay->repaint();
    }
    window.Unload();
}
BENCHMARK(BM_FullRedraw460Points)->Unit(benchmark::kMicrosecond);

// The drawing alone, into the graph box's kept picture.
void BM_DrawGraphOnly(benchmark::State& state)
{
    wavyCurve();
    panels::CtlHiRes window;
    window.Load();
    for (auto _ : state)
        window.DrawGraph(true);
    window.Unload();
}
BENCHMARK(BM_DrawGraphOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    static testsupport::TempDir dataHome;
    ::setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
