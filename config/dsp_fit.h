// How many DSP stages each general stage may occupy: the per-bandwidth budget and the fit of
// long adaptive filters into it. Pure computation over the model and the limits.
#pragma once

#include "settings/config_model.h"
#include "settings/dsp_limits.h"

#include <string>

namespace config {

inline constexpr const char* TooManyFiltersTitle = "Too Many Filters / Filters Too Large";

// The largest prediction span or delay that the unit's field of each general device block 1..6
// holds: the fit gives a stage no more, whatever its DSP stages would allow.
inline constexpr int16_t BlockDelayFieldMax[7] = {0, 0x7FFF, 0x3FFF, 0x1FFF, 0x1FFF, 0xFFF, 0xFFF};

// Text of the warning shown when the adaptive filters do not fit.
std::string TooManyFiltersText();

// Clamps NumFilters to 1..6 and to the stage limit of the channel configuration and
// bandwidth, and sets MaxFilters to that limit.
void LimitNumFilters(settings::ConfigModel& m, DspLimits& lim);

// MaxTapsPerDspStage and MaxTapsFixed of a bandwidth index 0..5.
void SetDspBudget(int bandwidthIndex, DspLimits& lim);

// Every general stage gets one DSP stage (the form without the fit).
void GiveOneDspStageEach(DspLimits& lim);

// Fits the adaptive filters of stages 1..NumFilters into the unit's six DSP stages (three per
// channel in stereo), dropping extra stages and then whole stages from the end when they do
// not fit; each stage's span or delay is limited to its block's field. Returns true when they
// did not fit (the caller warns the user).
bool FitAdaptiveFilters(settings::ConfigModel& m, DspLimits& lim);

// True when the fit, run with general stage `stage` of type `type`, would give the stage's pair
// (in mono the stage alone) other extra DSP stages than `lim` holds from the last fit. Neither
// the model nor the limits change.
bool TypeChangeMovesFit(const settings::ConfigModel& m, const DspLimits& lim, int stage, int16_t type);

// What the fit would make of the model as it stands (a stage's size changed under the last fit).
struct FitTrial {
    bool moves = false;      // general stage `stage`'s pair (in mono the stage) gets other extra DSP stages
    bool overBudget = false; // the filters do not fit: the fit warns and cuts the last stage
};
FitTrial TryFit(const settings::ConfigModel& m, const DspLimits& lim, int stage);

} // namespace config
