/*
 * Qt-free arithmetic of the ASIF plot, shared by the window and the printed graph: the filter axis
 * top and its labels, the scaling of the filter trace, the rescale count, plot x against Hz, and
 * limit moves that keep the two band limits AsifLimitSpacing apart.
 */
#include "panels/spectral/asif_axes.h"

#include "common/number_text.h"
#include "common/numeric.h"

#include <algorithm>
#include <cmath>

namespace panels {

float GetPeakFilterTraceValue(float maxValue, int16_t range)
{
    const float step = static_cast<float>(range * 0.05);
    // Example, range 100 and peak -23 dB: step 5, s = -23 + 10 + 5 = -8, and -8 / 5 = -1.6 rounds
    // to -2, so the top is -10 dB, 13 dB above the peak.
    const float s = static_cast<float>(static_cast<float>(static_cast<float>(range * 0.1) + maxValue) + step);
    return static_cast<float>(common::roundEven(s / step) * step);
}

namespace {

constexpr int MaxAxisDecimals = 2;

// Whether value shows its true value with that many decimals.
bool shownTrue(float value, int decimals)
{
    const double scaled = static_cast<double>(value) * std::pow(10.0, decimals);
    // The 1e-3 tolerance absorbs float error, as in -0.7f, whose tenfold is not exactly -7.
    return std::abs(scaled - std::nearbyint(scaled)) < 1e-3;
}

} // namespace

std::array<std::string, 11> LabelAxes(float bottom, float top)
{
    const float span = top - bottom;
    std::array<float, 11> values{};
    for (int i = 0; i <= 10; ++i)
        values[i] = top - static_cast<float>(i) * span / 10;
    // Rounded, a half-dB label would read a dB off, and the steps would look uneven.
    int decimals = span >= 50 ? 0 : 1;
    // Example: -45 to 0 steps by 4.5 and keeps one decimal; -12.5 to 0 steps by 1.25 and needs
    // two.
    while (decimals < MaxAxisDecimals &&
           !std::all_of(values.begin(), values.end(), [decimals](float v) { return shownTrue(v, decimals); }))
        ++decimals;
    std::array<std::string, 11> labels;
    for (int i = 0; i <= 10; ++i)
        labels[i] = common::formatFixed(values[i], decimals);
    return labels;
}

void ScaleFilterTrace(std::span<float, 460> values, std::span<const uint8_t> bytes, float peak, float axisSpan,
                      float axisTop, float height)
{
    const float k = axisSpan / 255;
    const float d = axisTop - peak;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A byte array shorter than 460 leaves the remaining lines at 255, which puts them at the
        // bottom.
        const uint8_t b = i < bytes.size() ? bytes[i] : 255;
        // Ten plot units per dB below the top: with top -10, peak -23 and span 100, byte 51 gives
        // (20 + 13) x 10 = 330.
        values[i] = b == 255 ? height : std::clamp((b * k + d) * 10, 0.0f, height);
    }
}

bool CountTowardsRescale(int16_t& rescaleCount, float peak, float axisTop, int16_t range)
{
    // Example, range 100 and top -10: a peak above -10 or under -45 counts; a peak in between
    // resets the count.
    if (peak > axisTop || static_cast<float>(axisTop - range * 0.35) > peak) {
        ++rescaleCount;
    } else {
        rescaleCount = 0;
        return false;
    }
    if (rescaleCount <= 5)
        return false;
    rescaleCount = 0;
    return true;
}

double AsifPlotHz(double x, float sampleRate) { return sampleRate * (x + 1) / 1024; }

double AsifPlotX(double hz, float sampleRate)
{
    if (!(sampleRate > 0))
        return 0;
    // Example: at an 8000 Hz rate, 1000 Hz lies at 1000 x 1024 / 8000 - 1 = 127.
    return hz * 1024.0 / sampleRate - 1;
}

int16_t AsifMarkerX(int32_t hz, float sampleRate) { return common::saturateToInt16(AsifPlotX(hz, sampleRate)); }

MarkerReadout AsifMarkerReadout(float x, float y, float sampleRate, float axisTop, float axisSpan, float height)
{
    const int32_t hz = common::saturateToInt32(AsifPlotHz(x, sampleRate));
    // y runs down from the top: with height 700, top 0 and span 70, y 350 reads -35.0 dB; a zero
    // height reads the top.
    const float level = height > 0 ? axisTop - y * axisSpan / height : axisTop;
    return {common::formatInteger(hz) + " Hz", common::formatFixed(level, 1) + " dB"};
}

AsifLimits MoveLowerLimit(AsifLimits limits, int32_t v, int32_t bandwidthHz)
{
    const int32_t top = std::max(bandwidthHz, 0);
    // Example, limits 0..50: a lower limit moved anywhere stays at 0, and the upper limit is
    // pushed out to 100 unless the bandwidth is lower.
    limits.lower = std::clamp(std::min(v, limits.upper - AsifLimitSpacing), 0, top);
    if (limits.upper - limits.lower < AsifLimitSpacing)
        limits.upper = std::min(limits.lower + AsifLimitSpacing, top);
    return limits;
}

AsifLimits MoveUpperLimit(AsifLimits limits, int32_t v, int32_t bandwidthHz)
{
    limits.upper = std::clamp(std::max(v, limits.lower + AsifLimitSpacing), 0, std::max(bandwidthHz, 0));
    // Example, bandwidth 3200 and lower 3150: the upper limit stops at 3200 and the lower one
    // gives way to 3100.
    if (limits.upper - limits.lower < AsifLimitSpacing)
        limits.lower = std::max(limits.upper - AsifLimitSpacing, 0);
    return limits;
}

} // namespace panels
