// The spectrum plot: level bytes to trace y, grid and marker positions, and what the widget paints.
#include "panels/spectral/spectrum_plot.h"
#include "panels/spectral/spectrum_plot_math.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

TEST(SpectrumPlotMath, LevelBytesToTraceY)
{
    struct Case {
        uint8_t byte;
        float ceiling;
        float y;
    };
    const Case cases[] = {{192, 700, 0},   {7, 700, 700},   {200, 700, 0},         {0, 700, 700},
                          {255, 700, 0},   {0, 1000, 726.4865f}, {99, 700, 351.8919f}};
    for (const Case& c : cases) {
        std::array<float, 460> y{};
        std::array<uint8_t, 513> bytes{};
        bytes.fill(192);
        bytes[17] = c.byte;
        panels::ScaleSpectrumTrace(y, bytes, c.ceiling);
        EXPECT_NEAR(y[17], c.y, 1e-3) << int(c.byte) << " " << c.ceiling;
        EXPECT_EQ(y[16], 0.0f);
    }
}

TEST(SpectrumPlotMath, GridAndMarkers)
{
    const panels::PlotGrid sif = panels::PlotGridLines(6, 7, 700);
    EXPECT_EQ(sif.x, (std::vector<float>{57.5f, 115, 172.5f, 230, 287.5f, 345, 402.5f}));
    EXPECT_EQ(sif.y, (std::vector<float>{100, 200, 300, 400, 500, 600}));
    const panels::PlotGrid columnsOnly = panels::PlotGridLines(0, 7, 700);
    EXPECT_TRUE(columnsOnly.y.empty());
    EXPECT_EQ(columnsOnly.x.size(), 7u);
    EXPECT_EQ(panels::PlotGridLines(9, 7, 1000).y.back(), 900.0f);

    struct Case {
        int16_t line, x;
    };
    for (const Case& c : {Case{-3, 0}, Case{0, 0}, Case{200, 200}, Case{460, 460}, Case{500, 460}})
        EXPECT_EQ(panels::LimitMarkerX(c.line), c.x) << c.line;
}

// A marker the press's commit moved follows the pointer's travel from where it now stands; one
// that stayed follows the pointer itself.
TEST(SpectrumPlotMath, MarkerPressOffset)
{
    struct Case {
        double seen, now, press, offset;
    };
    const Case cases[] = {
        {100, 150, 101, 49},              // moved right: a drag to 121 sets 170
        {100, 60, 98.5, -38.5},           // moved left
        {141, 212.333, 141.15, 71.183},   // to an unrounded x
        {200, 200, 203, 0},               // not moved: the absolute rule
    };
    for (const Case& c : cases)
        EXPECT_NEAR(panels::MarkerPressOffset(c.seen, c.now, c.press), c.offset, 1e-9) << c.seen << " " << c.now;
}

// The colours within a pixel of a point given in plot units.
std::vector<QColor> coloursNear(const QImage& image, const panels::SpectrumPlot& plot, QPointF user)
{
    const QPointF p = plot.toPixel(user) * image.devicePixelRatio();
    std::vector<QColor> found;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const QPoint at(static_cast<int>(p.x()) + dx, static_cast<int>(p.y()) + dy);
            if (image.rect().contains(at))
                found.push_back(image.pixelColor(at));
        }
    return found;
}

bool near(const QImage& image, const panels::SpectrumPlot& plot, QPointF user, QColor colour)
{
    const std::vector<QColor> c = coloursNear(image, plot, user);
    return std::find(c.begin(), c.end(), colour) != c.end();
}

// What the plot shows is painted from its state: grid, traces in order, markers over them.
TEST(SpectrumPlotWidget, PaintsGridTracesAndMarkers)
{
    panels::SpectrumPlot plot;
    plot.resize(920, 700);
    plot.setGrid(6, 7);
    std::array<float, 460> flat{};
    flat.fill(350);
    plot.setTrace(1, flat, 0xFF8080);
    std::array<float, 460> top{};
    plot.setTrace(0, top, 0xFFFF);
    plot.setMarkers({-3, 230, 500});
    ASSERT_EQ(plot.traces().size(), 2u);
    EXPECT_EQ(plot.traces()[1].y[100], 350.0f);

    const QImage image = plot.grab().toImage();
    const QColor red(255, 0, 0), grey(128, 128, 128), black(0, 0, 0);
    EXPECT_TRUE(near(image, plot, {100.25, 350}, QColor(128, 128, 255)));
    EXPECT_TRUE(near(image, plot, {100.25, 0.5}, QColor(255, 255, 0)));
    EXPECT_TRUE(near(image, plot, {230, 500}, red));
    EXPECT_TRUE(near(image, plot, {0.2, 500}, red));
    EXPECT_TRUE(near(image, plot, {459.8, 500}, red));
    for (QColor c : coloursNear(image, plot, {80, 550}))
        EXPECT_EQ(c, black);
    // A dotted grid line: some of the pixels along it are grey, the others black.
    int greyPixels = 0;
    const int row = static_cast<int>(plot.toPixel({0, 200}).y() * image.devicePixelRatio());
    for (int x = 20; x < 100; ++x) {
        const QColor c = image.pixelColor(x, row);
        greyPixels += c == grey ? 1 : 0;
        EXPECT_TRUE(c == grey || c == black) << x;
    }
    EXPECT_GT(greyPixels, 10);
    EXPECT_LT(greyPixels, 80);

    plot.clearTraces();
    EXPECT_FALSE(near(plot.grab().toImage(), plot, {100.25, 350}, QColor(128, 128, 255)));
}

} // namespace
