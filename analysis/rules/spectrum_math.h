// The analyser plot's numbers: level bytes to plot values and dB readouts, line frequencies,
// marker moves by mouse and typed frequency, the peak search and the overload flags.
//
// Plot scale: x is the analyser line (0..459; 460 is the right edge), y runs from 0 at the top
// (0 dB) to 100 at the bottom (-70 dB).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace analysis {

inline constexpr int SpectrumLines = 460;
inline constexpr float PlotFloor = 100.0f;     // y of -70 dB
inline constexpr int16_t CurrentMarkerLine = 460; // stands for "the marker's own line"
inline constexpr uint8_t ZeroDbByte = 192;     // the level byte of 0 dB

using TraceValues = std::array<float, SpectrumLines>;

// y of a level byte: byte 192 is 0 dB, 185 steps are 70 dB; clamped to 0..100.
float LevelToPlotY(uint8_t level);
// dB of a plot value.
float PlotYToDb(float y);
// The readout of a plot value, "0.0" form ("-34.8"; the top reads "0.0").
std::string DbReadout(float y);

// Frequency of a line in Hz, and its readout rounded ties to even ("7", "710", "3234" at 7200 Hz).
double LineFrequency(int line, double sampleRate);
std::string MarkerFreqText(int line, double sampleRate);

// The line a typed frequency puts the marker on; none when the frequency lies beyond line 459
// (the marker stays) or the sample rate is no rate.
std::optional<int16_t> LineOfTypedFrequency(double hz, double sampleRate);
// The line under the mouse: x clamped to 0..459 and rounded ties to even.
int16_t LineAtMouse(float x);

// Which traces a TraceChoice shows.
bool ShowsTrace1(int16_t traceSelect);
bool ShowsTrace2(int16_t traceSelect);

// The line of the highest shown value (smallest y); of equal peaks the lowest line, Trace 1
// before Trace 2 on the same line; line 0 when every shown value is at the floor.
int16_t FindPeakLine(const TraceValues& trace1, const TraceValues& trace2, int16_t traceSelect);

// The overload bits of the unit's second status word: bit 15 Trace 1, bit 14 Trace 2.
struct Overload {
    bool trace1 = false;
    bool trace2 = false;
    bool operator==(const Overload&) const = default;
};
Overload OverloadOf(int32_t statusWord2);

} // namespace analysis
