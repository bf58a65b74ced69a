#include "config/kept_filters.h"

#include "config/configure_device.h"
#include "config/dsp_fit.h"
#include "config/link_senders.h"
#include "config/readback.h"
#include "config/stage_mapping.h"
#include "device/configuration_under_way.h"
#include "device/link_state.h"
#include "device/polls.h"
#include "settings/adaptive_coefs.h"
#include "settings/asif_settings.h"
#include "settings/stage_use.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace config {

namespace {

using settings::UnitHolds;

bool connected() { return device::Link().Connected != 0; }

// While the reads before a full configuration run, their own sends carry no solution: the pass's
// clear would wipe it, and the give-back after the pass sends it.
bool readsBeforePass = false;

class ReadsBeforePass {
public:
    explicit ReadsBeforePass(bool on) : was_(readsBeforePass) { readsBeforePass = readsBeforePass || on; }
    ~ReadsBeforePass() { readsBeforePass = was_; }
    ReadsBeforePass(const ReadsBeforePass&) = delete;
    ReadsBeforePass& operator=(const ReadsBeforePass&) = delete;

private:
    bool was_;
};

bool answering() { return connected() && !device::UnitSilent(); }

bool adaptiveInUse(const settings::ConfigModel& m, int16_t s)
{
    return settings::IsAdaptiveFilterType(m.StageType[s]) && settings::IsStageInUse(s, m.NumFilters, m.ChannelConfig);
}

// The unit does not adapt it: its own adaptation or all adaptation is off. In Stereo Linked a
// right stage adapts as its left stage does, on a block and a filter of its own.
bool frozenFilter(const settings::ConfigModel& m, int16_t s)
{
    const int16_t setBy = m.ChannelConfig == settings::cmStereoLinked && s >= 4 ? static_cast<int16_t>(s - 3) : s;
    return adaptiveInUse(m, s) && (m.StageAdapt[setBy] == 0 || m.AdaptEnabled == 0);
}

// Slot 2 has a stage only in stereo.
bool asifInUse(const settings::ConfigModel& m, int b)
{
    return m.BbType[b] == settings::bbAsif && (b == 1 || m.ChannelConfig != settings::cmMono);
}

bool frozenAsif(const settings::ConfigModel& m, int b) { return asifInUse(m, b) && m.Asif[b].adaptOn == 0; }

// Until the unit took the slot's clear it still runs the old solution: that is never read back
// nor given back.
bool clearAsked(const DeviceState& dev, int b) { return dev.BroadbandClear[b] == -1; }

// A clear of the stage's filter is still to be sent (in Stereo Linked a left stage's clears its
// right copy): what the unit holds until then is never read back.
bool stageClearAsked(const settings::ConfigModel& m, int16_t s)
{
    const bool copy = m.ChannelConfig == settings::cmStereoLinked && s >= 4;
    return m.AdaptClearRequest[s] != 0 || (copy && m.AdaptClearRequest[s - 3] != 0);
}

bool isClearedSolution(const settings::AsifSettings& rec)
{
    return std::all_of(rec.solutionData.begin(), rec.solutionData.end(), [](float v) { return v == 0.0f; });
}

bool unitOwesCopy(const settings::UnitFilter& u)
{
    return u.holds == UnitHolds::empty || u.holds == UnitHolds::unknown;
}

// The slots that run slot b's copy: in Stereo Linked slot 2 runs slot 1's.
int lastSlotWith(const settings::ConfigModel& m, int b)
{
    return b == 1 && m.ChannelConfig == settings::cmStereoLinked ? 2 : b;
}

// The block a stage's filter is on in the unit: where it adapted, else its block in the mode.
int unitBlockOf(const settings::ConfigModel& m, int16_t s)
{
    const settings::UnitFilter& u = m.StageUnit[s];
    return u.holds == UnitHolds::newer && u.block != 0 ? u.block : BlockOfStage(m.ChannelConfig, s);
}

// A recalled solution stays owed through every exchange but the one that sends it.
settings::UnitFilter afterExchange(settings::UnitFilter now, Exchange e, UnitHolds taken)
{
    if (e == Exchange::taken)
        return {taken, 0, false, now.given};
    if (e == Exchange::unanswered)
        return {UnitHolds::unknown, 0, false, now.given};
    return now;
}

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
    const bool read = DownloadAsifValues(ctx, ctx.model.Asif[b], b, 2);
    if (read)
        SolutionRead(ctx.model, b);
    return read;
}

// The filter the rule gives a frozen stage whose block the unit holds empty, kept as its own: a
// Linked right copy that gets its left stage's filter, or none, keeps that. False: none.
bool takeFilterToGiveBack(settings::ConfigModel& m, int16_t s, int16_t except)
{
    const settings::KeptCoefficients* filter = FilterToGiveBack(m, s, except);
    if (filter != &m.KeptCoefs[s]) {
        settings::KeptCoefficients own = filter != nullptr ? *filter : settings::KeptCoefficients{};
        own.takenOnRight = filter != nullptr;
        m.KeptCoefs[s] = std::move(own);
    }
    return filter != nullptr;
}

bool owesFilter(const settings::ConfigModel& m, int16_t s)
{
    return frozenFilter(m, s) && unitOwesCopy(m.StageUnit[s]);
}

// The frozen stages in use (but except) whose blocks the unit holds empty and that have a filter
// to get; a Stereo Linked right copy takes the one the rule gives it as its own.
std::vector<int16_t> stagesOwed(settings::ConfigModel& m, int16_t except)
{
    std::vector<int16_t> owed;
    for (int16_t s = 1; s <= 6; ++s)
        if (s != except && owesFilter(m, s) && takeFilterToGiveBack(m, s, except))
            owed.push_back(s);
    return owed;
}

// Into Stereo Linked each right stage runs its left stage's type and length: what its block
// holds is its filter only where it was had on the right with those (the pass before has read a
// newer one where the unit answered); any other is given the copy rule's filter.
void joinLinkedCopies(settings::ConfigModel& m)
{
    for (int16_t s = 4; s <= 6; ++s) {
        const auto left = static_cast<int16_t>(s - 3);
        const int16_t type = m.StageType[left];
        const int16_t length = settings::AdaptiveFilterLength(m, left, type);
        settings::UnitFilter& u = m.StageUnit[s];
        const settings::KeptCoefficients& own = m.KeptCoefs[s];
        bool fits = true;
        if (u.holds == UnitHolds::newer)
            fits = u.right && m.StageType[s] == type && settings::AdaptiveFilterLength(m, s, type) == length;
        else if (u.holds == UnitHolds::same)
            fits = own.takenOnRight && own.type == type && own.length == length;
        if (fits)
            continue;
        // A newer filter that does not count is still newer than the copy: neither is its own.
        if (u.holds == UnitHolds::newer)
            m.KeptCoefs[s] = settings::KeptCoefficients{};
        u = {UnitHolds::empty, 0};
    }
}

// Stereo Linked is left before its right copies were given their filters (offline, or beside a
// unit that did not answer): each takes the one the rule gives it now, as a give-back would.
void keepLinkedCopies(settings::ConfigModel& m)
{
    if (m.ChannelConfig != settings::cmStereoLinked)
        return;
    for (int16_t s = 4; s <= 6; ++s) {
        if (!owesFilter(m, s))
            continue;
        const bool own = FilterToGiveBack(m, s, 0) == &m.KeptCoefs[s];
        takeFilterToGiveBack(m, s, 0);
        // The left stage's newest filter is on the unit, not in its copy: the right stage reads
        // it from the left's block where it next can, as a filter of the right channel.
        const settings::UnitFilter& left = m.StageUnit[s - 3];
        if (!own && left.holds == UnitHolds::newer)
            m.StageUnit[s] = {UnitHolds::newer, static_cast<int16_t>(unitBlockOf(m, static_cast<int16_t>(s - 3))), true};
    }
}

// A block the unit may hold half written is cleared before its filter goes in; the clear keeps
// what the program kept.
void clearUnknownBlocks(SendContext& ctx, const std::vector<int16_t>& owed)
{
    settings::ConfigModel& m = ctx.model;
    bool any = false;
    for (int16_t s : owed) {
        if (m.StageUnit[s].holds != UnitHolds::unknown)
            continue;
        m.AdaptClearRequest[s] = -1;
        any = true;
    }
    if (!any)
        return;
    FlagAllStagesChanged(ctx.device);
    SendDeviceConfig(ctx, smChanges);
}

void giveBackStages(SendContext& ctx, int16_t except)
{
    settings::ConfigModel& m = ctx.model;
    clearUnknownBlocks(ctx, stagesOwed(m, except));
    const BufferKept buffer(m);
    for (int16_t s : stagesOwed(m, except)) {
        if (!answering())
            return;
        const std::vector<int32_t>& values = m.KeptCoefs[s].values;
        std::copy(values.begin(), values.end(), m.AdaptiveCoefs.begin());
        m.AdaptiveCoefCount = static_cast<int16_t>(values.size());
        FilterUploaded(m, s, UploadToClearedBlock(ctx, s) ? Exchange::taken : Exchange::unanswered);
    }
}

void giveBackSolutions(SendContext& ctx)
{
    settings::ConfigModel& m = ctx.model;
    bool any = false;
    for (int b = 1; b <= 2; ++b) {
        if (!SolutionOwed(m, ctx.device, b))
            continue;
        // The unit's emptied solution is the cleared one; a recall is sent all the same.
        if (m.SlotUnit[b].holds == UnitHolds::empty && !m.SlotUnit[b].given && isClearedSolution(m.Asif[b])) {
            m.SlotUnit[b] = {UnitHolds::same, 0};
            continue;
        }
        ctx.device.BroadbandChanged[b] = -1;
        any = true;
    }
    if (any)
        SendDeviceConfig(ctx, smChanges);
}

} // namespace

// ---- Transitions ---------------------------------------------------------------------------

void BlocksEmptied(settings::ConfigModel& m, int bits, Exchange e, bool asked)
{
    // A clear or resize asked for the stage that never reached the unit leaves what the unit
    // holds unwanted: never read back, as if emptied.
    const Exchange seen = asked && e == Exchange::notTried ? Exchange::taken : e;
    for (int16_t s = 1; s <= 6; ++s) {
        const int block = unitBlockOf(m, s);
        if (block >= 1 && block <= 8 && (bits >> (8 - block) & 1) != 0)
            m.StageUnit[s] = afterExchange(m.StageUnit[s], seen, UnitHolds::empty);
    }
}

void SolutionsCleared(settings::ConfigModel& m, DeviceState& dev, int bits, Exchange e)
{
    for (int b = 1; b <= 2; ++b) {
        const bool cleared = (bits >> (b - 1) & 1) != 0;
        // The unit's cleared solution is the copy where the copy is the cleared one (a recall
        // still owed is sent all the same).
        const UnitHolds emptied =
            isClearedSolution(m.Asif[b]) && !m.SlotUnit[b].given ? UnitHolds::same : UnitHolds::empty;
        if (cleared)
            m.SlotUnit[b] = afterExchange(m.SlotUnit[b], e, emptied);
        // A clear the user asked for that never reached the unit: the unit must be given the
        // cleared copy, never read.
        if (cleared && clearAsked(dev, b) && e == Exchange::notTried)
            m.SlotUnit[b] = {UnitHolds::empty, 0, false, false};
        dev.BroadbandClear[b] = 0;
    }
}

void UnitAdapting(SendContext& ctx)
{
    if (!connected())
        return;
    settings::ConfigModel& m = ctx.model;
    for (int16_t s = 1; s <= 6; ++s) {
        if (!adaptiveInUse(m, s))
            continue;
        const int block = BlockOfStage(m.ChannelConfig, s);
        // The side is the block's: a read in another mode keeps it.
        const bool right = m.ChannelConfig != settings::cmMono && s >= 4;
        if (ctx.device.BlockAdapt[block] != 0 && m.AdaptEnabled != 0)
            m.StageUnit[s] = {UnitHolds::newer, static_cast<int16_t>(block), right};
    }
    // The shadow holds the header the unit was last sent. A recalled solution not yet sent is
    // what the unit must start from, whatever it learns meanwhile.
    for (int b = 1; b <= 2; ++b)
        if (asifInUse(m, b) && ctx.shadow.OldAsif[b].adaptOn == 1 && !m.SlotUnit[b].given)
            m.SlotUnit[b] = {UnitHolds::newer, 0};
}

void FilterRead(settings::ConfigModel& m, int stage)
{
    // A stage that adapts on is made newer again by the send that switches it back on.
    m.StageUnit[stage] = {UnitHolds::same, 0};
}

void SolutionRead(settings::ConfigModel& m, int slot)
{
    const bool adapting = asifInUse(m, slot) && m.Asif[slot].adaptOn == 1;
    m.SlotUnit[slot] = {adapting ? UnitHolds::newer : UnitHolds::same, 0};
}

void FilterUploaded(settings::ConfigModel& m, int stage, Exchange e)
{
    m.StageUnit[stage] = afterExchange(m.StageUnit[stage], e, UnitHolds::same);
}

void SolutionSent(settings::ConfigModel& m, int slot, Exchange e)
{
    m.SlotUnit[slot] = afterExchange(m.SlotUnit[slot], e, UnitHolds::same);
    if (e == Exchange::taken)
        m.SlotUnit[slot].given = false;
}

void FilterRecalled(settings::ConfigModel& m, int stage)
{
    m.StageUnit[stage] = {UnitHolds::empty, 0};
}

void SolutionRecalled(settings::ConfigModel& m, DeviceState& dev, int slot)
{
    for (int k = slot; k <= lastSlotWith(m, slot); ++k) {
        m.SlotUnit[k] = {UnitHolds::empty, 0, false, true};
        dev.BroadbandClear[k] = 0;
    }
}

void AskBroadbandClear(settings::ConfigModel& m, DeviceState& dev, int b)
{
    for (int k = b; k <= lastSlotWith(m, b); ++k) {
        dev.BroadbandClear[k] = -1;
        // The clear gives the unit the cleared solution in place of a recall still owed.
        m.SlotUnit[k].given = false;
        if (m.BbType[k] == settings::bbAsif)
            settings::ClearSolutionData(m.Asif[k]);
    }
}

void FilterDropped(settings::ConfigModel& m, int16_t s, bool clear)
{
    if (clear)
        settings::RequestAdaptiveClear(m, s);
    else
        settings::DropKeptCoefficients(m, s);
    const bool pair = m.ChannelConfig == settings::cmStereoLinked && s <= 3;
    for (int16_t k = s; k <= (pair ? s + 3 : s); k = static_cast<int16_t>(k + 3))
        m.StageUnit[k] = {UnitHolds::empty, 0};
}

void LinkedSolutionCopied(settings::ConfigModel& m, const settings::AsifCurve& before)
{
    const auto& now = m.Asif[2].solutionData;
    const bool differs = !std::equal(now.begin(), now.end(), before.begin());
    if (differs && m.SlotUnit[2].holds == UnitHolds::same)
        m.SlotUnit[2] = {UnitHolds::newer, 0};
    // Slot 2's own recall is gone with its record; slot 1's goes to it too.
    m.SlotUnit[2].given = m.SlotUnit[1].given;
}

void ForgetFiltersOfOldRate(settings::ConfigModel& m)
{
    // What the unit holds until it takes the new rate was learned at the old one: it is never
    // read back, whether this pass reaches the unit or a later one does.
    for (int16_t s = 1; s <= 6; ++s) {
        settings::DropKeptCoefficients(m, s);
        m.StageUnit[s] = {UnitHolds::empty, 0};
    }
    for (int b = 1; b <= 2; ++b) {
        if (m.BbType[b] == settings::bbAsif)
            settings::ClearSolutionData(m.Asif[b]);
        m.SlotUnit[b] = {UnitHolds::empty, 0};
    }
}

// ---- Steps ---------------------------------------------------------------------------------

bool SolutionOwed(const settings::ConfigModel& m, const DeviceState& dev, int slot)
{
    const settings::UnitFilter& u = m.SlotUnit[slot];
    return !readsBeforePass && asifInUse(m, slot) && (frozenAsif(m, slot) || u.given) && unitOwesCopy(u) &&
           !clearAsked(dev, slot);
}

void TakeNewerFilters(SendContext& ctx, const settings::ConfigModel& after, int16_t except, bool passFollows)
{
    if (!connected())
        return;
    settings::ConfigModel& m = ctx.model;
    const BufferKept buffer(m);
    const ReadsBeforePass held(passFollows);
    // A unit that does not answer would only cost tries: after one failed read no other is asked,
    // and what the model holds stays.
    bool answers = !device::UnitSilent();
    for (int16_t s = 1; s <= 6 && answers; ++s) {
        const settings::UnitFilter u = m.StageUnit[s];
        if (s == except || u.holds != UnitHolds::newer || !settings::IsAdaptiveFilterType(m.StageType[s]) ||
            stageClearAsked(m, s))
            continue;
        const bool inUseAfter = adaptiveInUse(after, s);
        // Without a pass a block keeps what it holds, in use or not: only a frozen stage that
        // leaves use is read, while its block is still its own.
        const bool read = passFollows ? !inUseAfter || frozenFilter(m, s) || frozenFilter(after, s)
                                      : adaptiveInUse(m, s) && !inUseAfter && frozenFilter(m, s);
        if (read)
            answers = DownloadAdaptiveCoefs(ctx, s, u.block);
    }
    // The pass clears the solutions; in Stereo Linked slot 2 runs slot 1's copy.
    for (int b = 1; b <= 2 && answers && passFollows; ++b) {
        const bool copy = b == 2 && (m.ChannelConfig == settings::cmStereoLinked ||
                                     after.ChannelConfig == settings::cmStereoLinked);
        if (!copy && frozenAsif(m, b) && asifInUse(after, b) && m.SlotUnit[b].holds == UnitHolds::newer &&
            !clearAsked(ctx.device, b))
            answers = readAsifSolution(ctx, b);
    }
}

void GiveBackFilters(SendContext& ctx, int16_t except)
{
    if (!answering())
        return;
    giveBackStages(ctx, except);
    if (answering())
        giveBackSolutions(ctx);
}

const settings::KeptCoefficients* FilterToGiveBack(settings::ConfigModel& m, int16_t s, int16_t except)
{
    if (m.ChannelConfig != settings::cmStereoLinked || s <= 3)
        return settings::HasKeptCoefficients(m, s) ? &m.KeptCoefs[s] : nullptr;
    // A Linked right copy runs its left stage's type and length.
    const auto left = static_cast<int16_t>(s - 3);
    const int16_t type = m.StageType[left];
    const int16_t length = settings::AdaptiveFilterLength(m, left, type);
    const settings::KeptCoefficients& own = m.KeptCoefs[s];
    if (own.takenOnRight && own.type == type && own.length == length &&
        own.values.size() == static_cast<std::size_t>(length) && length > 0)
        return &own;
    if (left == except || !settings::HasKeptCoefficients(m, left))
        return nullptr;
    return &m.KeptCoefs[left];
}

namespace {

// Linked to Independent: each right stage keeps its block and the filter it runs, and goes on
// from the copies Linked made, including those of changes no send has carried yet.
void unlinkChannels(SendContext& ctx)
{
    const device::ConfigurationUnderWay underWay;
    settings::ConfigModel& m = ctx.model;
    LinkPendingCopies(m, ctx.device, ctx.shadow);
    m.ChannelConfig = settings::cmStereoIndependent;
    ctx.ui.ConfigureBlocks();
    ctx.ui.ConfigMasterControl();
    ctx.device.BroadbandChanged[1] = -1;
    ctx.device.BroadbandChanged[2] = -1;
    SendDeviceConfig(ctx, smChanges);
}

// The model a change of the stages in use makes, as far as the reads before it need it.
std::unique_ptr<settings::ConfigModel> modelAfter(const settings::ConfigModel& m, const DspLimits& lim, int16_t mode,
                                                  int16_t count)
{
    auto after = std::make_unique<settings::ConfigModel>(m);
    after->ChannelConfig = mode;
    after->NumFilters = count;
    DspLimits trial = lim;
    LimitNumFilters(*after, trial);
    if (mode == settings::cmStereoLinked)
        for (int s = 1; s <= 3; ++s)
            after->StageType[s + 3] = after->StageType[s];
    return after;
}

} // namespace

void ChangeStagesInUse(SendContext& ctx, int16_t mode, int16_t count, bool statusBit9)
{
    settings::ConfigModel& m = ctx.model;
    if (mode != m.ChannelConfig)
        keepLinkedCopies(m);
    if (m.ChannelConfig == settings::cmStereoLinked && mode == settings::cmStereoIndependent) {
        unlinkChannels(ctx);
        return;
    }
    const bool modeChanges = mode != m.ChannelConfig;
    {
        const BusyPointer busy(ctx.ui);
        TakeNewerFilters(ctx, *modelAfter(m, ctx.limits, mode, count), 0, modeChanges);
    }
    if (modeChanges) {
        // The right filter of Mono's second slot never existed: it starts cleared.
        if (m.ChannelConfig == settings::cmMono && mode == settings::cmStereoIndependent)
            AskBroadbandClear(m, ctx.device, 2);
        if (mode == settings::cmStereoLinked)
            joinLinkedCopies(m);
        m.ChannelConfig = mode;
        ConfigureDevice(ctx, false, statusBit9, 0, true);
        return;
    }
    m.NumFilters = count;
    ctx.ui.ConfigureBlocks();
    FlagAllStagesChanged(ctx.device);
    RefreshCountdown() = 5;
    // A stage brought back whose block a pass emptied meanwhile gets its filter now; the count
    // goes to the unit first.
    if (!answering() || stagesOwed(m, 0).empty())
        return;
    const BusyPointer busy(ctx.ui);
    SendDeviceConfig(ctx, smChanges);
    GiveBackFilters(ctx, 0);
}

bool SaveReadsStage(const settings::ConfigModel& m, int16_t s)
{
    const settings::UnitFilter& u = m.StageUnit[s];
    if (stageClearAsked(m, s))
        return false;
    if (u.holds == UnitHolds::newer)
        return true;
    return !settings::HasKeptCoefficients(m, s) && u.holds != UnitHolds::unknown;
}

void ReadBackAsifSolutions(SendContext& ctx)
{
    if (!answering())
        return;
    bool answers = true;
    for (int b = 1; b <= 2 && answers; ++b)
        if (asifInUse(ctx.model, b) && ctx.model.SlotUnit[b].holds == UnitHolds::newer && !clearAsked(ctx.device, b))
            answers = readAsifSolution(ctx, b);
}

void PrepareStandAloneStore(SendContext& ctx)
{
    GiveBackFilters(ctx, 0);
}

} // namespace config
