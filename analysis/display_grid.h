// The dotted grid of the display windows' plots: the analyser draws 6 rows and 7 columns (a line
// every 10 dB and at every eighth of the band), the coefficient display 9 rows and 1 column.
#pragma once

#include "common/level_bar_model.h"

#include <QRectF>
#include <cstdint>

class QPainter;

namespace analysis {

// Lines at i x width / (cols + 1), i = 1..cols, over the full height of area, and at
// i x height / (rows + 1), i = 1..rows, across its full width; dotted, one pixel wide, in colour
// (0x00BBGGRR). The painter's pen is restored afterwards.
void DrawGrid(QPainter& painter, const QRectF& area, int16_t rows, int16_t cols, common::OleColor colour);

} // namespace analysis
