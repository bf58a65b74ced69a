// The arithmetic of the spectrum plots, without Qt: where the grid lines and the limit markers lie
// in plot units and how the analyser's level bytes become trace y values. A plot is 460 units wide
// (x = analyser line) and as high as its window chooses, y growing downwards from the top.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace panels {

inline constexpr double PlotWidth = 460;

// Positions of the inner grid lines: columns vertical lines at i x width / (columns + 1) and rows
// horizontal lines at i x height / (rows + 1), i from 1; the border is not a grid line.
struct PlotGrid {
    std::vector<float> x;
    std::vector<float> y;
};
PlotGrid PlotGridLines(int16_t rows, int16_t columns, double height);

// The x of a limit marker: the line within 0..460 (460 lies on the right edge).
int16_t LimitMarkerX(int16_t line);

// A press holds the limit marker drawn under the pointer, at seen, but the commit of a typed limit
// that the press made first may have moved it to now (plot units, unrounded). It then follows the
// pointer's travel from where it now stands instead of jumping back under the pointer: the drag
// adds the returned offset to the pointer. None when the marker did not move.
double MarkerPressOffset(double seen, double now, double pressX);

// y = (192 - byte) / 185 x 700 for each of the 460 lines, limited to 0..ceiling: 0 dB at the top,
// 10 units per dB.
void ScaleSpectrumTrace(std::span<float, 460> values, std::span<const uint8_t> bytes, float ceiling);

} // namespace panels
