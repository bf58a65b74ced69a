// The DSP limits derived at every full configuration from the bandwidth, the channel
// configuration and the adaptive filter sizes. The model's validation reads them; only the
// full configuration writes them.
#pragma once

#include "common/indexed_array.h"

#include <cstdint>

namespace config {

struct DspLimits {
    int16_t MaxTapsPerDspStage = 0;  // taps one DSP stage holds at the current bandwidth
    int16_t MaxTapsFixed = 0;        // length of fixed filters at the current bandwidth
    int16_t MaxFilters = 0;          // largest number of general stages the user may select
    common::IndexedArray<int16_t, 1, 6> ExtraDspStages;     // per general device block
    common::IndexedArray<int16_t, 1, 6> AdMaxTaps;          // per stage: largest adaptive size
    common::IndexedArray<int16_t, 1, 6> AdMaxPredSpan;      // per stage: largest span or delay
    common::IndexedArray<int16_t, 1, 6> StageMaxTapsFixed;  // per stage: length for fixed designs
    common::IndexedArray<float, 1, 10> BlockLength;         // transform length per device block
    float SampleRate = 36000.0f;     // Hz; the highest rate until the first full configuration
    int16_t BandwidthHz = 0;         // Hz
    int16_t UseAltRateCode = 0;      // -1 / 0: status bit 9 when the last full configuration started

    bool operator==(const DspLimits&) const = default;
};

// The unit's DSP stages for the general filters (half of them per channel in stereo), and the
// prediction span or delay each one adds.
inline constexpr int DspStages = 6;
inline constexpr int SpanPerDspStage = 4096;

// The limits with every stage's adaptive size, span and delay allowed as far as a stage could
// ever reach at this bandwidth: all the DSP stages of its channel. Before the first full
// configuration nothing is known and nothing changes.
DspLimits WithWholeBudget(const DspLimits& limits, int16_t channelConfig);

// The process-wide limits.
DspLimits& Limits();

} // namespace config
