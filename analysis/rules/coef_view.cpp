/*
 * Turns raw taps into values and keeps the display's window onto the taps in range. graphStartCoef
 * and markerOffset together place the marker, and each move clamps both so the window stays inside
 * the filter and the marker stays on a tap. Typed times and readouts convert coefficient numbers
 * to and from milliseconds at the sample rate.
 */
#include "analysis/rules/coef_view.h"

#include "common/number_text.h"
#include "common/numeric.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace analysis {

namespace {

// A raw tap of 4194304 reads 0.5.
constexpr double FullScale = 8388608.0; // 2^23

// Saturates rather than wraps when a value does not fit 16 bits.
int16_t to16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

} // namespace

float CoefValue(int32_t raw) { return static_cast<float>(raw / FullScale); }

void ScaleCoefficients(const RawCoefficients& raw, CoefValues& values)
{
    for (int i = 0; i < MaxCoefficients; ++i)
        values[static_cast<std::size_t>(i)] = CoefValue(raw[i]);
}

void CoefView::CenterGraphOn(int32_t k)
{
    // Size 976, shown 256, k 900: 900 - 128 = 772, clamped to 976 - 256 = 720. With k 100 the
    // start is -28, clamped to 0.
    if (shown < size)
        graphStartCoef = to16(std::clamp<int32_t>(static_cast<int32_t>(common::roundEven(k - shown / 2.0)), 0, size - shown));
    else
        graphStartCoef = 0;
}

void CoefView::PlaceMarker(int32_t k)
{
    k = std::clamp<int32_t>(k, 0, size - 1);
    CenterGraphOn(k);
    markerOffset = to16(k - graphStartCoef);
}

bool MoveMarkerByMouse(CoefView& view, float x)
{
    const int32_t b = view.shown;
    // Far outside the window the drag is only a very large overshoot.
    const int32_t at = static_cast<int32_t>(common::roundEven(std::clamp<double>(x, -MaxCoefficients, 2.0 * MaxCoefficients)));
    int32_t start = view.graphStartCoef;
    int32_t marker = at;
    bool scrolled = false;
    // Shown 256, start 100: x = -10.4 gives at -10, start 90, marker 0. x = 300 gives start 100 +
    // 45 = 145, marker 255.
    if (x < 0) {
        start += at;
        marker = 0;
        scrolled = true;
    } else if (x > b - 1) {
        start += at - (b - 1);
        marker = b - 1;
        scrolled = true;
    }
    // The max with 0 keeps the start at 0 when the whole filter fits the view.
    view.graphStartCoef = to16(std::clamp<int32_t>(start, 0, std::max(view.size - b, 0)));
    view.markerOffset = to16(std::clamp<int32_t>(marker, 0, view.size - 1));
    return scrolled;
}

int32_t FindPeakCoef(const CoefValues& values, int32_t first, int32_t count)
{
    int32_t p = 0;
    float peak = 0.0f;
    const int32_t end = std::min<int32_t>(first + count, MaxCoefficients);
    // The strict comparison keeps the first of equal magnitudes. A negative first starts at 0, and
    // the end is capped at the table's size.
    for (int32_t i = std::max(first, 0); i < end; ++i) {
        const float m = std::fabs(values[static_cast<std::size_t>(i)]);
        if (m > peak) {
            p = i;
            peak = m;
        }
    }
    return p;
}

std::optional<int16_t> CoefOfTypedTime(double milliseconds, double sampleRate)
{
    // 1.5 ms at 48000 Hz gives coefficient 72.
    const double k = common::roundEven(milliseconds / 1000.0 * sampleRate);
    if (!std::isfinite(k) || k < std::numeric_limits<int16_t>::min() || k > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(k);
}

std::string FormatCoefTime(int32_t k, double sampleRate)
{
    // A sample rate of zero or below reads "0.000".
    return common::formatFixed(sampleRate > 0 ? k / sampleRate * 1000.0 : 0.0, 3);
}

std::string FormatMarkerValue(float value) { return common::formatFixed(value, 4); }

} // namespace analysis
