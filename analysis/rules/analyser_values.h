// The analyser's settings as its controls show and take them: averager mode and list index,
// typed numbers of averages and gains.
#pragma once

#include <cstdint>
#include <optional>

namespace analysis {

inline constexpr int16_t MaxAveragesExp = 15; // 2^15 = 32768 averages
inline constexpr int16_t MinTraceGain = 0;    // dB
inline constexpr int16_t MaxTraceGain = 40;   // dB

// Mode list: "No Average", "Exponential", "Peak Hold".
// The list index of an averager mode; an unknown mode shows as Exponential.
int AveragerModeIndex(int16_t mode);
// The mode of a list index; an unknown index is Exponential.
int16_t AveragerModeOfIndex(int index);
// A mode the list does not hold becomes Exponential.
int16_t KnownAveragerMode(int16_t mode);

// The exponent of a typed number of averages: clamped to 1..32768 and rounded to a power of two
// whose lower boundary is 0.75 x 2^n (a value on the boundary goes up). None for a number that is
// not finite or does not fit a 32-bit integer once rounded.
std::optional<int16_t> AveragesExpFromCount(double typed);

// A typed gain in dB: rounded ties to even into a 16-bit integer, then clamped to the slider's
// range. None for a number that is not finite or does not fit.
std::optional<int16_t> TraceGainFromTyped(double typed);

} // namespace analysis
