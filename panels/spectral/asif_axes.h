// The arithmetic of the ASIF plot, without Qt: the level axis of the filter view, whose top follows
// the peak of the unit's filter trace, the axis labels, the filter trace's y values, the limit
// markers and the mouse readout. The printed ASIF graph uses the same functions.
#pragma once

#include "settings/asif_settings.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace panels {

// The top of the filter-trace axis for a peak (dB) and a range (dB): a multiple of 5 % of the range
// lying 12.5 % to 17.5 % of the range above the peak (the quotient rounded ties to even).
float GetPeakFilterTraceValue(float maxValue, int16_t range);

// The 11 level labels from the top of the plot down, in tenths of top - bottom, each its true
// value: whole dB when the span is 50 dB or more and every label is whole, else as many decimals
// as the labels need (at least one under 50 dB, at most two).
std::array<std::string, 11> LabelAxes(float bottom, float top);

// Plot y of each line of the unit's filter trace: byte 255 (below the range) at the bottom, else
// the level peak - byte x span / 255 on the axis of the given top and span, within 0..height.
void ScaleFilterTrace(std::span<float, 460> values, std::span<const uint8_t> bytes, float peak, float axisSpan,
                      float axisTop, float height);

// One display tick of the filter view: counts the ticks in a row with the peak above the top or
// more than 35 % of the range below it; true on the sixth, when the axis must be set again.
bool CountTowardsRescale(int16_t& rescaleCount, float peak, float axisTop, int16_t range);

// The plot's x is the analyser line, line m lying at sampleRate x (m + 1) / 1024 Hz as the traces
// do: the frequency at plot x, the x of a frequency (hz x 1024 / sampleRate - 1) and the x of a
// limit marker (that to the nearest unit, ties to even); not clamped to the plot.
double AsifPlotHz(double x, float sampleRate);
double AsifPlotX(double hz, float sampleRate);
int16_t AsifMarkerX(int32_t hz, float sampleRate);

// The frequency and level under the mouse, as the readout shows them ("1600 Hz", "-35.0 dB").
struct MarkerReadout {
    std::string frequency;
    std::string level;
};
MarkerReadout AsifMarkerReadout(float x, float y, float sampleRate, float axisTop, float axisSpan, float height);

// The band limits after one of them is moved to v Hz: the moved limit keeps 100 Hz from the other
// and stays within 0..bandwidth; where the spacing then cannot hold, the other gives way (not
// below 0 or above the bandwidth).
struct AsifLimits {
    int32_t lower = 0;
    int32_t upper = 0;
    bool operator==(const AsifLimits&) const = default;
};
using settings::AsifLimitSpacing;
AsifLimits MoveLowerLimit(AsifLimits limits, int32_t v, int32_t bandwidthHz);
AsifLimits MoveUpperLimit(AsifLimits limits, int32_t v, int32_t bandwidthHz);

} // namespace panels
