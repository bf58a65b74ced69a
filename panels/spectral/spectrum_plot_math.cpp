/*
 * Plot-unit arithmetic for the spectrum plots: evenly spaced grid lines, limit markers clamped to
 * the plot width, the offset a marker press keeps, and the scaling of level bytes into trace y
 * values.
 */
#include "panels/spectral/spectrum_plot_math.h"

#include "common/numeric.h"

namespace panels {

PlotGrid PlotGridLines(int16_t rows, int16_t columns, double height)
{
    PlotGrid grid;
    // With 3 columns, dx = 460 / 4 = 115, which puts lines at 115, 230 and 345.
    const float dx = static_cast<float>(PlotWidth / (columns + 1));
    const float dy = static_cast<float>(height / (rows + 1));
    for (int i = 1; i <= columns; ++i)
        grid.x.push_back(static_cast<float>(i) * dx);
    for (int i = 1; i <= rows; ++i)
        grid.y.push_back(static_cast<float>(i) * dy);
    return grid;
}

int16_t LimitMarkerX(int16_t line)
{
    common::ClampInteger(line, 0, static_cast<int16_t>(PlotWidth));
    return line;
}

// Equal positions mean the marker did not move, so the offset is 0.
double MarkerPressOffset(double seen, double now, double pressX) { return now == seen ? 0 : now - pressX; }

void ScaleSpectrumTrace(std::span<float, 460> values, std::span<const uint8_t> bytes, float ceiling)
{
    for (std::size_t i = 0; i < values.size() && i < bytes.size(); ++i) {
        // Byte 192 gives y 0 and byte 7 gives (185 / 185) x 700 = 700; bytes above 192 give
        // negative y, which the clamp raises to 0.
        auto y = static_cast<float>((192 - bytes[i]) / 185.0 * 700);
        common::ClampSingle(y, 0, ceiling);
        values[i] = y;
    }
}

} // namespace panels
