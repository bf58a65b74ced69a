// Time of one spectral inverse plot frame at the window's design size (the window draws ten a
// second) and of one curve build from a measured spectrum.
#include "common/widgets/twips.h"
#include "panels/spectral/sif_curve.h"
#include "panels/spectral/spectrum_plot.h"
#include "panels/spectral/spectrum_plot_math.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>

namespace {

// Gives 513 fixed bytes between 60 and 179; for example i = 4 gives 60 + (148 % 120) = 88.
std::array<uint8_t, 513> measuredBytes()
{
    std::array<uint8_t, 513> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(60 + (i * 37) % 120);
    return bytes;
}

void SifPlotFrame(benchmark::State& state)
{
    panels::SpectrumPlot plot;
    // The plot takes the window's design size, given in twips and converted to pixels.
    plot.resize(common::twipsToPixels(6800), common::twipsToPixels(2950));
    plot.setGrid(6, 7);
    QImage target(plot.size(), QImage::Format_RGB32);
    const std::array<uint8_t, 513> bytes = measuredBytes();
    panels::SifTrace curve{};
    // A fixed shape falling 0.1 per point and wrapping every 300 points, set for entries 0 to 459.
    for (int i = 0; i < 460; ++i)
        curve[i] = -0.1f * static_cast<float>(i % 300);
    for (auto _ : state) {
        // Rebuilt inside the loop, so each timed frame includes the spectrum scaling and the shape
        // trace as well as the render.
        std::array<float, 460> input{};
        panels::ScaleSpectrumTrace(input, bytes, 700);
        const panels::SifTrace shape = panels::SifShapeTrace(curve, 24000);
        plot.setTrace(0, input, 0xFFFF);
        plot.setTrace(1, shape, 0xFF8080);
        plot.setMarkers({50, 200});
        // Drawn into an offscreen image, so no screen update is part of the time.
        plot.render(&target);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SifPlotFrame)->Unit(benchmark::kMicrosecond);

void SifCurveBuild(benchmark::State& state)
{
    panels::SifTrace trace{};
    const std::array<uint8_t, 513> bytes = measuredBytes();
    // Scaled once outside the loop; only BuildSifCurve is timed.
    panels::ScaleSpectrumTrace(trace, bytes, 700);
    panels::SifCustomRow custom{};
    for (auto _ : state) {
        std::optional<panels::SifTrace> curve = panels::BuildSifCurve(trace, {50, 200, 0, 2, 12000, 1024}, custom);
        benchmark::DoNotOptimize(curve);
    }
}
BENCHMARK(SifCurveBuild)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The last argument 0 keeps a platform the caller has already chosen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
