/*
 * Sizes each general stage's share of the unit's DSP stages. LimitNumFilters and SetDspBudget set
 * the stage count and the taps per DSP stage for the bandwidth. Then GiveOneDspStageEach or
 * FitAdaptiveFilters fills the per-stage limits. The fit turns adaptive sizes into extra DSP
 * stages and trims from the last stage until the total fits. TypeChangeMovesFit and TryFit rerun
 * these steps on a copy.
 */
#include "config/dsp_fit.h"

#include "common/message_box.h"
#include "config/stage_mapping.h"

#include <algorithm>
#include <memory>

namespace config {

namespace {

// Both stereo configurations, linked and independent, count as stereo here.
bool isStereo(const settings::ConfigModel& m) { return m.ChannelConfig != settings::cmMono; }

// Adaptive size of a stage, or 0 for a type that takes no extra DSP stage.
int adaptiveSize(const settings::ConfigModel& m, int stage, int type)
{
    // Only reference cancellers and one-channel adaptive stages have a size that can ask for extra
    // DSP stages.
    if (type == settings::ftRefCanceller)
        return m.RcFilterSize[stage];
    if (type == settings::ftOneChAdaptive)
        return m.OneChFilterSize[stage];
    return 0;
}

// One extra per further block of taps: at 1024 per stage, 1024 asks for none, 1025..2048 for one
// and 2049 for two.
int extraFor(int size, int tapsPerStage) { return size > tapsPerStage ? (size - 1) / tapsPerStage : 0; }

// Extra DSP stages that general stage s asks for, before the budget is applied.
int requestedExtra(settings::ConfigModel& m, int s, int tapsPerStage)
{
    const bool stereo = isStereo(m);
    // Negative sizes become zero in the model, for the stage and, in stereo, for its right
    // partner.
    for (int stage : {s, s + 3}) {
        if (stage > 6 || (!stereo && stage != s))
            continue;
        m.RcFilterSize[stage] = std::max<int16_t>(m.RcFilterSize[stage], 0);
        m.OneChFilterSize[stage] = std::max<int16_t>(m.OneChFilterSize[stage], 0);
    }
    const int leftType = m.StageType[s];
    if (!stereo)
        return std::min(extraFor(adaptiveSize(m, s, leftType), tapsPerStage), DspStages - 1);
    int extra = extraFor(adaptiveSize(m, s, leftType), tapsPerStage);
    // An independent right channel may run its own adaptive filter behind any left type.
    if (m.ChannelConfig == settings::cmStereoIndependent)
        extra = std::max(extra, extraFor(adaptiveSize(m, s + 3, m.StageType[s + 3]), tapsPerStage));
    // In stereo a stage may take at most one less than its channel's share of the DSP stages.
    return std::min(extra, DspStages / 2 - 1);
}

void setStageLimits(DspLimits& lim, int s, int extraIndex, int extra)
{
    lim.ExtraDspStages[extraIndex] = static_cast<int16_t>(extra);
    lim.AdMaxTaps[s] = static_cast<int16_t>((extra + 1) * lim.MaxTapsPerDspStage);
    lim.AdMaxPredSpan[s] = static_cast<int16_t>((extra + 1) * SpanPerDspStage - 1);
}

// A span or delay reaches the unit in the field of the stage's block: a stage whose DSP stages
// would allow more gets what that field holds, in the window and in the model alike.
void limitSpansToTheirFields(const settings::ConfigModel& m, DspLimits& lim)
{
    for (int s = 1; s <= 6; ++s)
        lim.AdMaxPredSpan[s] =
            std::min(lim.AdMaxPredSpan[s], BlockDelayFieldMax[BlockOfStage(m.ChannelConfig, s)]);
}

} // namespace

std::string TooManyFiltersText()
{
    return "Specified adaptive filters do not fit within physical limits of " + common::AppTitle() +
           ".  Filter sizes and/or Number DSP Stages will be adjusted for best fit.";
}

void LimitNumFilters(settings::ConfigModel& m, DspLimits& lim)
{
    m.NumFilters = std::clamp<int16_t>(m.NumFilters, 1, 6);
    int limit;
    // Example: mono allows five stages at index 4, and stereo two; indexes 0..3 allow six and
    // three.
    if (m.ChannelConfig == settings::cmMono)
        limit = m.BandwidthIndex == 5 ? 2 : (m.BandwidthIndex == 4 ? 5 : 6);
    else
        limit = m.BandwidthIndex == 5 ? 1 : (m.BandwidthIndex == 4 ? 2 : 3);
    if (m.NumFilters > limit)
        m.NumFilters = static_cast<int16_t>(limit);
    lim.MaxFilters = static_cast<int16_t>(limit);
}

void SetDspBudget(int bandwidthIndex, DspLimits& lim)
{
    // Bandwidth indexes other than 4 and 5, out-of-range ones included, get 1024 taps for both
    // values.
    switch (bandwidthIndex) {
    case 4:
        lim.MaxTapsPerDspStage = 752;
        lim.MaxTapsFixed = 1024;
        break;
    case 5:
        lim.MaxTapsPerDspStage = 480;
        lim.MaxTapsFixed = 976;
        break;
    default:
        lim.MaxTapsPerDspStage = 1024;
        lim.MaxTapsFixed = 1024;
        break;
    }
}

void GiveOneDspStageEach(DspLimits& lim)
{
    for (int s = 1; s <= 6; ++s) {
        lim.ExtraDspStages[s] = 0;
        lim.AdMaxTaps[s] = lim.MaxTapsPerDspStage;
        lim.StageMaxTapsFixed[s] = lim.MaxTapsFixed;
        lim.AdMaxPredSpan[s] = SpanPerDspStage - 1;
    }
}

bool FitAdaptiveFilters(settings::ConfigModel& m, DspLimits& lim)
{
    const bool stereo = isStereo(m);
    const int budget = stereo ? DspStages / 2 : DspStages;
    const int perStage = lim.MaxTapsPerDspStage;
    // In stereo, stage s's ExtraDspStages entry is the left one of a pair, 2s - 1; the right one,
    // 2s, is copied from it at the end.
    auto extraIndex = [&](int s) { return stereo ? 2 * s - 1 : s; };
    int n = m.NumFilters;
    int used = 0;

    for (int s = 1; s <= n; ++s) {
        const int extra = requestedExtra(m, s, perStage);
        setStageLimits(lim, s, extraIndex(s), extra);
        lim.StageMaxTapsFixed[s] = lim.MaxTapsFixed;
        used += extra + 1;
    }
    for (int s = n + 1; s <= budget; ++s) {
        setStageLimits(lim, s, extraIndex(s), 0);
        lim.StageMaxTapsFixed[s] = lim.MaxTapsFixed;
    }

    // Kept before trimming, so the result tells whether anything was cut.
    const bool overBudget = used > budget;
    // Trims from the last stage: first its extra DSP stages one at a time, then the stage itself,
    // each step freeing one. Example: two over, with one extra on the last stage, removes that
    // extra and then the stage.
    while (used > budget) {
        int extra = lim.ExtraDspStages[extraIndex(n)];
        while (extra > 0 && used > budget) {
            --extra;
            --used;
            setStageLimits(lim, n, extraIndex(n), extra);
        }
        if (used > budget) {
            --n;
            --used;
        }
    }
    for (int s = n + 1; s <= budget; ++s)
        setStageLimits(lim, s, extraIndex(s), 0);

    m.NumFilters = static_cast<int16_t>(n);
    // Free DSP stages raise the count the user may pick: two stages with one free allow three,
    // never above the earlier limit.
    lim.MaxFilters = static_cast<int16_t>(std::min<int>(lim.MaxFilters, n + (budget - used)));

    if (stereo) {
        for (int s = 1; s <= 3; ++s) {
            lim.ExtraDspStages[2 * s] = lim.ExtraDspStages[2 * s - 1];
            lim.AdMaxTaps[s + 3] = lim.AdMaxTaps[s];
            lim.StageMaxTapsFixed[s + 3] = lim.StageMaxTapsFixed[s];
            lim.AdMaxPredSpan[s + 3] = lim.AdMaxPredSpan[s];
        }
    }
    limitSpansToTheirFields(m, lim);
    return overBudget;
}

namespace {

// The fit run on a copy of the model, against the limits of the last fit.
FitTrial fitTrial(settings::ConfigModel& trialModel, const DspLimits& lim, int stage)
{
    DspLimits trial = lim;
    LimitNumFilters(trialModel, trial);
    SetDspBudget(trialModel.BandwidthIndex, trial);
    FitTrial result;
    result.overBudget = FitAdaptiveFilters(trialModel, trial);
    if (!isStereo(trialModel)) {
        result.moves = trial.ExtraDspStages[stage] != lim.ExtraDspStages[stage];
        return result;
    }
    // Stages 4..6 map onto the pairs of stages 1..3; stage 5 compares entries 3 and 4.
    const int left = 2 * (stage <= 3 ? stage : stage - 3) - 1;
    result.moves = trial.ExtraDspStages[left] != lim.ExtraDspStages[left] ||
                   trial.ExtraDspStages[left + 1] != lim.ExtraDspStages[left + 1];
    return result;
}

} // namespace

bool TypeChangeMovesFit(const settings::ConfigModel& m, const DspLimits& lim, int stage, int16_t type)
{
    auto trialModel = std::make_unique<settings::ConfigModel>(m);
    trialModel->StageType[stage] = type;
    return fitTrial(*trialModel, lim, stage).moves;
}

FitTrial TryFit(const settings::ConfigModel& m, const DspLimits& lim, int stage)
{
    auto trialModel = std::make_unique<settings::ConfigModel>(m);
    return fitTrial(*trialModel, lim, stage);
}

} // namespace config
