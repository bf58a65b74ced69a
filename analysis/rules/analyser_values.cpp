/*
 * Converts between averager modes and their list indices, and turns typed numbers into the
 * averages exponent and the trace gain. roundedWithin rounds ties to even and rejects a non-finite
 * or out-of-range value before any clamp to a control's limits.
 */
#include "analysis/rules/analyser_values.h"

#include "common/numeric.h"
#include "settings/config_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace analysis {

namespace {

constexpr int32_t MaxAverages = 1 << MaxAveragesExp;

// Round ties to even into [lo, hi]; none outside or not finite.
std::optional<int64_t> roundedWithin(double v, int64_t lo, int64_t hi)
{
    if (!std::isfinite(v))
        return std::nullopt;
    const double r = common::roundEven(v);
    if (r < static_cast<double>(lo) || r > static_cast<double>(hi))
        return std::nullopt;
    return static_cast<int64_t>(r);
}

} // namespace

// Exponential and any unknown mode both map to index 1.
int AveragerModeIndex(int16_t mode)
{
    switch (mode) {
    case settings::avgNone: return 0;
    case settings::avgPeakHold: return 2;
    default: return 1;
    }
}

int16_t AveragerModeOfIndex(int index)
{
    switch (index) {
    case 0: return settings::avgNone;
    case 2: return settings::avgPeakHold;
    default: return settings::avgExponential;
    }
}

// The round trip through the index turns any unknown mode into Exponential.
int16_t KnownAveragerMode(int16_t mode) { return AveragerModeOfIndex(AveragerModeIndex(mode)); }

std::optional<int16_t> AveragesExpFromCount(double typed)
{
    const auto v = roundedWithin(typed, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    if (!v)
        return std::nullopt;
    const int64_t count = std::clamp<int64_t>(*v, 1, MaxAverages);
    // count >= 0.75 x 2^b, in integers.
    for (int16_t b = MaxAveragesExp; b > 0; --b)
        if (4 * count >= 3 * (int64_t{1} << b))
            return b;
    return int16_t{0};
}

std::optional<int16_t> TraceGainFromTyped(double typed)
{
    const auto v = roundedWithin(typed, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
    if (!v)
        return std::nullopt;
    // Typed 55.5 rounds to 56 and clamps to 40; typed 40000 does not fit int16 and gives none.
    return static_cast<int16_t>(std::clamp<int64_t>(*v, MinTraceGain, MaxTraceGain));
}

} // namespace analysis
