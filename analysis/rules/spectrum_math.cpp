/*
 * Converts the unit's level bytes and line numbers into plot y, dB and Hz, and mouse positions and
 * typed frequencies into lines. It also finds the peak over the shown traces and decodes the
 * overload bits. Plot y grows downward, so a louder level has a smaller y.
 */
#include "analysis/rules/spectrum_math.h"

#include "common/number_text.h"
#include "common/numeric.h"
#include "settings/config_model.h"

#include <algorithm>
#include <cmath>

namespace analysis {

namespace {
constexpr float ZeroDbLevel = 192.0f;
constexpr float LevelSteps = 185.0f; // steps over the plot's 70 dB
constexpr float PlotDb = 70.0f;
constexpr double LinesPerTransform = 1024.0;
} // namespace

float LevelToPlotY(uint8_t level)
{
    // Byte 192 gives y 0, byte 7 gives 100, and byte 100 gives 92 / 185 x 100, about 49.7. Bytes
    // above 192 give a negative y, clamped to 0.
    const float y = (ZeroDbLevel - static_cast<float>(level)) / LevelSteps * PlotFloor;
    return std::clamp(y, 0.0f, PlotFloor);
}

float PlotYToDb(float y) { return -(y * PlotDb / PlotFloor); }

std::string DbReadout(float y) { return common::formatFixed(PlotYToDb(y), 1); }

double LineFrequency(int line, double sampleRate) { return sampleRate * (line + 1) / LinesPerTransform; }

std::string MarkerFreqText(int line, double sampleRate)
{
    return common::formatInteger(common::saturateToInt16(LineFrequency(line, sampleRate)));
}

std::optional<int16_t> LineOfTypedFrequency(double hz, double sampleRate)
{
    if (!std::isfinite(hz) || !(sampleRate > 0))
        return std::nullopt;
    const double position = std::clamp(LinesPerTransform / sampleRate * (hz - 1), 0.0, double{CurrentMarkerLine});
    const auto line = static_cast<int16_t>(position);
    if (line >= CurrentMarkerLine)
        return std::nullopt;
    return line;
}

int16_t LineAtMouse(float x)
{
    const double clamped = std::clamp(static_cast<double>(x), 0.0, double{SpectrumLines - 1});
    return static_cast<int16_t>(common::roundEven(std::isnan(x) ? 0.0 : clamped));
}

bool ShowsTrace1(int16_t traceSelect) { return traceSelect == settings::tcTrace1 || traceSelect == settings::tcBoth; }

// Any choice other than tcTrace1 shows trace 2, unknown values included.
bool ShowsTrace2(int16_t traceSelect) { return traceSelect != settings::tcTrace1; }

int16_t FindPeakLine(const TraceValues& trace1, const TraceValues& trace2, int16_t traceSelect)
{
    // Starting at the floor with a strict test means a value at the floor never counts. Trace 1 is
    // tested first on each line, so trace 2 wins there only when strictly smaller.
    float best = PlotFloor;
    int16_t peak = 0;
    const bool one = ShowsTrace1(traceSelect);
    const bool two = ShowsTrace2(traceSelect);
    for (int16_t i = 0; i < SpectrumLines; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        for (const auto& [shown, values] : {std::pair{one, &trace1}, std::pair{two, &trace2}}) {
            if (shown && (*values)[k] < best) {
                best = (*values)[k];
                peak = i;
            }
        }
    }
    return peak;
}

Overload OverloadOf(int32_t statusWord2)
{
    // For words 0..65535 the quotient is bits 15 and 14: 1 means bit 14 (trace 2), 2 means bit 15
    // (trace 1), and 49152 gives 3, both. Negative words and words of 65536 or more fall to the
    // default, no overload.
    switch (statusWord2 / 16384) {
    case 1: return {false, true};
    case 2: return {true, false};
    case 3: return {true, true};
    default: return {};
    }
}

} // namespace analysis
