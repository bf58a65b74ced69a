// Helpers shared by the model tests: fresh models on the heap and typical DSP limits.
#pragma once

#include "settings/config_model.h"
#include "settings/defaults.h"
#include "settings/dsp_limits.h"

#include <memory>

namespace modeltest {

inline std::unique_ptr<settings::ConfigModel> zeroModel() { return std::make_unique<settings::ConfigModel>(); }

// The limits a full configuration derives in mono at the given bandwidth with one DSP stage each.
inline config::DspLimits limitsFor(int16_t bandwidthHz, int16_t tapsPerStage = 1024, int16_t fixedTaps = 1024)
{
    config::DspLimits lim{};
    lim.BandwidthHz = bandwidthHz;
    lim.MaxTapsPerDspStage = tapsPerStage;
    lim.MaxTapsFixed = fixedTaps;
    for (long s = 1; s <= 6; ++s) {
        lim.AdMaxTaps[s] = tapsPerStage;
        lim.AdMaxPredSpan[s] = 4095;
        lim.StageMaxTapsFixed[s] = fixedTaps;
    }
    return lim;
}

inline std::unique_ptr<settings::ConfigModel> defaultModel(const config::DspLimits& lim = limitsFor(8000))
{
    auto m = zeroModel();
    settings::InitSettings(*m, lim);
    return m;
}

} // namespace modeltest
