/*
 * Widens the adaptive-stage limits to a channel's whole DSP budget and keeps the one process-wide
 * DspLimits instance.
 */
#include "settings/dsp_limits.h"

namespace config {

DspLimits WithWholeBudget(const DspLimits& limits, int16_t channelConfig)
{
    DspLimits whole = limits;
    // Zero taps per stage means no full configuration has run yet, so the copy is returned
    // unchanged.
    if (limits.MaxTapsPerDspStage <= 0)
        return whole;
    // Channel configuration 0 gives all 6 stages and any other gives 3. For example, 3 stages of
    // 1024 taps give AdMaxTaps 3072 and a span of 3 * 4096 - 1 = 12287.
    const int stages = channelConfig == 0 ? DspStages : DspStages / 2;
    for (long s = 1; s <= 6; ++s) {
        whole.AdMaxTaps[s] = static_cast<int16_t>(stages * limits.MaxTapsPerDspStage);
        whole.AdMaxPredSpan[s] = static_cast<int16_t>(stages * SpanPerDspStage - 1);
    }
    return whole;
}

DspLimits& Limits()
{
    static DspLimits limits{};
    return limits;
}

} // namespace config
