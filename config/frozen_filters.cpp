#include "config/frozen_filters.h"

#include "config/readback.h"
#include "config/stage_mapping.h"
#include "device/link_state.h"
#include "device/polls.h"
#include "settings/adaptive_coefs.h"
#include "settings/stage_use.h"

#include <algorithm>
#include <vector>

namespace config {

namespace {

bool connected() { return device::Link().Connected != 0; }

bool adaptiveInUse(const settings::ConfigModel& m, int16_t s)
{
    return settings::IsAdaptiveFilterType(m.StageType[s]) && settings::IsStageInUse(s, m.NumFilters, m.ChannelConfig);
}

// The unit does not adapt it: its own adaptation or all adaptation is off. In Stereo Linked a
// right stage adapts as its left stage does, on a block and a filter of its own.
bool frozenFilter(const settings::ConfigModel& m, int16_t s, int16_t except)
{
    const int16_t setBy = m.ChannelConfig == settings::cmStereoLinked && s >= 4 ? static_cast<int16_t>(s - 3) : s;
    return s != except && adaptiveInUse(m, s) && (m.StageAdapt[setBy] == 0 || m.AdaptEnabled == 0);
}

// Slot 2 has a stage only in stereo.
bool asifInUse(const settings::ConfigModel& m, int b)
{
    return m.BbType[b] == settings::bbAsif && (b == 1 || m.ChannelConfig != settings::cmMono);
}

bool frozenAsif(const settings::ConfigModel& m, int b) { return asifInUse(m, b) && m.Asif[b].adaptOn == 0; }

// Until the unit took the slot's clear it still runs the old solution: that is never read back.
bool clearPending(const SendContext& ctx, int b) { return ctx.device.BroadbandClear[b] == -1; }

// The coefficient buffer passes every read-back and upload; what a caller put there (a recalled
// filter it sends after the configuration) is there again afterwards.
class BufferKept {
public:
    explicit BufferKept(settings::ConfigModel& m)
        : m_(m), values_(m.AdaptiveCoefs.begin(),
                         m.AdaptiveCoefs.begin() + std::clamp<int>(m.AdaptiveCoefCount, 0, settings::AdaptiveCoefCapacity))
    {
    }
    ~BufferKept()
    {
        std::copy(values_.begin(), values_.end(), m_.AdaptiveCoefs.begin());
        m_.AdaptiveCoefCount = static_cast<int16_t>(values_.size());
    }
    BufferKept(const BufferKept&) = delete;
    BufferKept& operator=(const BufferKept&) = delete;

private:
    settings::ConfigModel& m_;
    std::vector<int32_t> values_;
};

// The solution and tail the unit runs, into the model's record; the model's stay when it fails.
bool readAsifSolution(SendContext& ctx, int b)
{
    settings::ConfigModel& m = ctx.model;
    const bool read = DownloadAsifValues(ctx, m.Asif[b], b, 2);
    // An adapting solution adapts on after the read: the unit stays ahead of it.
    if (read && m.Asif[b].adaptOn == 0)
        m.AsifUnitAhead[b] = 0;
    return read;
}

// In Stereo Linked, the right copy of a left stage that has no filter of its own runs the left
// stage's: it was frozen with it before the change made it a copy.
const settings::KeptCoefficients* restoredFilter(const settings::ConfigModel& m, int16_t s, int16_t except)
{
    if (settings::HasKeptCoefficients(m, s))
        return &m.KeptCoefs[s];
    const int16_t left = static_cast<int16_t>(s - 3);
    if (m.ChannelConfig != settings::cmStereoLinked || s < 4 || left == except || !settings::HasKeptCoefficients(m, left))
        return nullptr;
    return &m.KeptCoefs[left];
}

} // namespace

void NoteUnitAdapting(SendContext& ctx)
{
    if (!connected())
        return;
    settings::ConfigModel& m = ctx.model;
    for (int16_t s = 1; s <= 6; ++s) {
        // A block out of use may serve another stage before this one comes back.
        if (!adaptiveInUse(m, s)) {
            m.KeptCoefs[s].unitAheadOn = 0;
            continue;
        }
        const int block = BlockOfStage(m.ChannelConfig, s);
        if (ctx.device.BlockAdapt[block] != 0 && m.AdaptEnabled != 0)
            m.KeptCoefs[s].unitAheadOn = static_cast<int16_t>(block);
    }
    // The shadow holds the header the unit was last sent.
    for (int b = 1; b <= 2; ++b)
        if (m.BbType[b] == settings::bbAsif && ctx.shadow.OldAsif[b].adaptOn == 1)
            m.AsifUnitAhead[b] = 1;
}

void TakeFrozenFilters(SendContext& ctx, int16_t except)
{
    if (!connected())
        return;
    settings::ConfigModel& m = ctx.model;
    const BufferKept buffer(m);
    // A unit that does not answer would only cost tries: after one failed read no other is asked,
    // and what the model holds stays.
    bool answers = !device::UnitSilent();
    // Read from the block the stage adapted on, also where the channel configuration has moved it
    // since; each whole filter read is kept for its stage.
    for (int16_t s = 1; s <= 6 && answers; ++s)
        if (frozenFilter(m, s, except) && m.KeptCoefs[s].unitAheadOn != 0)
            answers = DownloadAdaptiveCoefs(ctx, s, m.KeptCoefs[s].unitAheadOn);
    for (int b = 1; b <= 2 && answers; ++b)
        if (frozenAsif(m, b) && m.AsifUnitAhead[b] != 0 && !clearPending(ctx, b))
            answers = readAsifSolution(ctx, b);
}

void RestoreFrozenFilters(SendContext& ctx, int16_t except)
{
    if (!connected())
        return;
    settings::ConfigModel& m = ctx.model;
    {
        const BufferKept buffer(m);
        // The pass has just emptied every block: each filter goes straight in, and what a right
        // copy gets from its left stage is its own from now on.
        for (int16_t s = 1; s <= 6; ++s) {
            const settings::KeptCoefficients* kept = frozenFilter(m, s, except) ? restoredFilter(m, s, except) : nullptr;
            if (kept == nullptr)
                continue;
            m.KeptCoefs[s] = *kept;
            m.KeptCoefs[s].unitAheadOn = 0;
            const std::vector<int32_t>& values = m.KeptCoefs[s].values;
            std::copy(values.begin(), values.end(), m.AdaptiveCoefs.begin());
            m.AdaptiveCoefCount = static_cast<int16_t>(values.size());
            UploadToClearedBlock(ctx, s);
        }
        // The pass emptied the blocks of the stages out of use too.
        for (int16_t s = 1; s <= 6; ++s)
            if (!settings::IsStageInUse(s, m.NumFilters, m.ChannelConfig) && !m.KeptCoefs[s].values.empty())
                m.KeptCoefs[s].unitEmptied = true;
    }

    // The pass sent each solution before its broadband clear: a frozen one goes again.
    bool any = false;
    for (int b = 1; b <= 2; ++b) {
        if (!frozenAsif(m, b))
            continue;
        ctx.shadow.OldAsif[b].solutionData.fill(-9999.0f);
        ctx.device.BroadbandChanged[b] = -1;
        any = true;
    }
    if (any)
        SendDeviceConfig(ctx, smChanges);
}

void KeepFiltersLeavingUse(SendContext& ctx, int16_t numFilters)
{
    settings::ConfigModel& m = ctx.model;
    const BufferKept buffer(m);
    bool answers = connected() && !device::UnitSilent();
    for (int16_t s = 1; s <= 6; ++s) {
        if (!adaptiveInUse(m, s) || settings::IsStageInUse(s, numFilters, m.ChannelConfig))
            continue;
        settings::KeptCoefficients& kept = m.KeptCoefs[s];
        if (answers && frozenFilter(m, s, 0) && kept.unitAheadOn != 0)
            answers = DownloadAdaptiveCoefs(ctx, s, kept.unitAheadOn);
        // Its block may serve another stage before it comes back.
        kept.unitAheadOn = 0;
    }
}

void GiveBackReturningFilters(SendContext& ctx)
{
    settings::ConfigModel& m = ctx.model;
    std::vector<int16_t> frozen;
    for (int16_t s = 1; s <= 6; ++s) {
        if (!adaptiveInUse(m, s) || !m.KeptCoefs[s].unitEmptied)
            continue;
        // An adapting stage learns anew on its block.
        if (frozenFilter(m, s, 0) && settings::HasKeptCoefficients(m, s))
            frozen.push_back(s);
        else
            m.KeptCoefs[s].unitEmptied = false;
    }
    if (frozen.empty() || !connected() || device::UnitSilent())
        return;
    const BufferKept buffer(m);
    // The block may hold what another stage left there: one clear of them all, then each filter.
    for (int16_t s : frozen)
        m.AdaptClearRequest[s] = -1;
    FlagAllStagesChanged(ctx.device);
    SendDeviceConfig(ctx, smChanges);
    for (int16_t s : frozen) {
        settings::KeptCoefficients& kept = m.KeptCoefs[s];
        std::copy(kept.values.begin(), kept.values.end(), m.AdaptiveCoefs.begin());
        m.AdaptiveCoefCount = static_cast<int16_t>(kept.values.size());
        if (!UploadToClearedBlock(ctx, s))
            return;
        kept.unitEmptied = false;
    }
}

void ForgetFiltersOfOldRate(settings::ConfigModel& m)
{
    for (int16_t s = 1; s <= 6; ++s)
        settings::DropKeptCoefficients(m, s);
    for (int b = 1; b <= 2; ++b) {
        if (m.BbType[b] == settings::bbAsif)
            settings::ClearSolutionData(m.Asif[b]);
        m.AsifUnitAhead[b] = 0;
    }
}

void AskBroadbandClear(settings::ConfigModel& m, DeviceState& dev, int b)
{
    // In Stereo Linked the right slot runs the left one's copy and is cleared with it.
    const int last = b == 1 && m.ChannelConfig == settings::cmStereoLinked ? 2 : b;
    for (int k = b; k <= last; ++k) {
        dev.BroadbandClear[k] = -1;
        if (m.BbType[k] != settings::bbAsif)
            continue;
        settings::ClearSolutionData(m.Asif[k]);
        m.AsifUnitAhead[k] = 0;
    }
}

void ReadBackAsifSolutions(SendContext& ctx)
{
    if (!connected() || device::UnitSilent())
        return;
    for (int b = 1; b <= 2; ++b)
        if (asifInUse(ctx.model, b) && !clearPending(ctx, b))
            readAsifSolution(ctx, b);
}

} // namespace config
