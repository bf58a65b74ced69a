// The spectral inverse stage's arithmetic, without Qt: the inverse gain curve built from the
// spectrum measured at the stage's input, the filter shape the window draws over it, and the
// conversions between analyser lines, hertz and numbers of averages.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace panels {

inline constexpr int SifLines = 460;  // analyser lines 0..459
inline constexpr int SifLastBin = 460; // bins 0..460 of the work array; line j is bin j + 1

using SifTrace = std::array<float, SifLines>;
// The custom shape in dB by bin; element 0 is never read.
using SifCustomRow = std::array<float, SifLastBin + 1>;

// What the build reads of the stage besides the trace.
struct SifBuildSettings {
    int16_t lowerBin = 0;    // band limits as analyser lines
    int16_t upperBin = 459;
    int16_t mode = 0;        // SifOperation
    int16_t shape = 0;       // OutputShapeType
    float sampleRate = 7200; // Hz
    float blockLength = 1024;
};

// The widening of the band in bins: 300 Hz below, 500 Hz above, and the 100 Hz bin of the pink shape.
struct SifWidening {
    int16_t r300 = 0;
    int16_t r500 = 0;
    int16_t p = 0;
};
SifWidening SifWideningFor(float sampleRate, float blockLength);

// The stage's curve in dB per analyser line (all at or below 0 dB, the largest exactly 0) from the
// input trace in plot units (10 per dB below the top). None when the limits or the rate leave no
// band to build from: 0 <= lower, lower + 10 <= upper <= 459, and every widening at least one bin.
std::optional<SifTrace> BuildSifCurve(const SifTrace& inputTraceY, const SifBuildSettings& settings,
                                      const SifCustomRow& custom);

// The blue trace: for amount a (Q15 word / 32767) the y of each line is -20 log10(r) / 0.1 with
// r = 1 - (1 - 10^(curve / 20)) x a, the response of the stage at that amount (10 units per dB
// below the top). A response that underflows is drawn at the lowest finite level instead of at
// infinity.
SifTrace SifShapeTrace(std::span<const float, SifLines> curve, int16_t amountQ15);
// The same response in dB per line (0 at the top, the cut below it), for a graph on a dB scale.
SifTrace SifShapeDb(std::span<const float, SifLines> curve, int16_t amountQ15);

// The frequency of an analyser line (sampleRate / 1024 x (line + 1)) and the line nearest a
// frequency, within 0..459.
double SifLineHz(int16_t line, float sampleRate);
int16_t SifLineForHz(int16_t hz, float sampleRate);

// The exponent of a typed number of averages: the largest b (7 down to 0) with 0.75 x 2^b <= v,
// v taken within 1..128.
int16_t SifAveragesExpFor(int16_t typed);

} // namespace panels
