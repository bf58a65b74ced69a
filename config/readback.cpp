#include "config/readback.h"

#include "common/message_box.h"
#include "config/configure_device.h"
#include "config/dsp_fit.h"
#include "config/kept_filters.h"
#include "config/link_senders.h"
#include "config/stage_mapping.h"
#include "device/bulk_transfers.h"
#include "device/coef_packing.h"
#include "device/configuration_under_way.h"
#include "device/device_comm.h"
#include "device/link_state.h"
#include "device/main_window_services.h"
#include "settings/adaptive_coefs.h"
#include "settings/defaults.h"
#include "settings/stage_use.h"

#include <algorithm>
#include <vector>

namespace config {

namespace {

constexpr int kAsifLastBlock = settings::AsifSettingsSize / 48 - 1; // 87
constexpr int kReadTries = 5;

bool connected() { return device::Link().Connected != 0; }

// No poll meets the exchange; the tick is given back as it was found (off inside a tick, during
// a firmware update, or already paused by an outer exchange). The exchange is a transfer under way.
class PollsPaused {
public:
    PollsPaused() : wasOn_(device::MainWindow().pollTimerEnabled())
    {
        if (wasOn_)
            device::MainWindow().setPollTimerEnabled(false);
    }
    ~PollsPaused()
    {
        if (wasOn_)
            device::MainWindow().setPollTimerEnabled(true);
    }
    PollsPaused(const PollsPaused&) = delete;
    PollsPaused& operator=(const PollsPaused&) = delete;

private:
    const device::ConfigurationUnderWay transfer_;
    bool wasOn_;
};

// The stage whose adaptation the stage's block runs: in Stereo Linked the link step copies a
// left stage's over its right stage (4-6) at every send.
int adaptingStage(const settings::ConfigModel& m, int stage)
{
    return m.ChannelConfig == settings::cmStereoLinked && stage >= 4 ? stage - 3 : stage;
}

// The stage's adaptation as the unit should see it, sent at once.
void setStageAdapt(SendContext& ctx, int stage, int16_t adapt)
{
    ctx.model.StageAdapt[stage] = adapt;
    FlagAllStagesChanged(ctx.device);
    SendDeviceConfig(ctx, smChanges);
}

// The full configuration with the fit, which clears every block: the other frozen stages get
// back what they had adapted, where the fit leaves their filters their lengths; the stage's
// recalled coefficients, which the buffer holds before and after, are the caller's to send.
void refitKeepingFrozenFilters(SendContext& ctx, int stage)
{
    device::MainWindowServices& window = device::MainWindow();
    const int16_t mode = window.displayMode();
    window.setDisplayMode(0);
    ConfigureDevice(ctx, true, device::Status().StatusBit9 != 0, static_cast<int16_t>(stage));
    window.setDisplayMode(mode);
}

// The slot's adaptation as the unit should see it, sent at once.
void setAsifAdapt(SendContext& ctx, int slot, int32_t adaptOn)
{
    ctx.model.Asif[slot].adaptOn = adaptOn;
    ctx.device.BroadbandChanged[slot] = -1;
    SendDeviceConfig(ctx, smChanges);
}

// What the unit holds of the record from the section's first block on, into destination.
bool readAsifBlocks(SendContext& ctx, settings::AsifSettings& destination, int slot, int section)
{
    static const int firstBlock[3] = {0, 1, 44};
    auto image = settings::ToBytes(destination);
    bool result = true;
    for (int k = firstBlock[section]; k <= kAsifLastBlock && result; ++k) {
        std::array<uint8_t, 48> block{};
        result = device::ReadBroadbandBlock(block, slot, k, kReadTries, true);
        if (result)
            std::copy(block.begin(), block.end(), image.begin() + 48 * k);
    }
    if (!result)
        return false;
    // Values from the unit are limited like any record; bytes that were not read stay as they were.
    settings::AsifSettings read = destination;
    settings::ReadBytes(read, image);
    settings::LimitAsifSettings(read, ctx.model);
    const auto limited = settings::ToBytes(read);
    const std::size_t from = 48 * static_cast<std::size_t>(firstBlock[section]);
    std::copy(limited.begin() + static_cast<long>(from), limited.end(), image.begin() + static_cast<long>(from));
    settings::ReadBytes(destination, image);
    // What the live record now holds is what the unit holds: it is not sent back.
    if (&destination == &ctx.model.Asif[slot]) {
        settings::AsifSettings& sent = ctx.shadow.OldAsif[slot];
        settings::CopySolutionData(sent, destination);
        sent.tailValue = destination.tailValue;
        if (section <= 1)
            settings::CopyShapingCurve(sent, destination);
    }
    return true;
}

} // namespace

bool DownloadAsifValues(SendContext& ctx, settings::AsifSettings& destination, int slot, int section)
{
    if (!connected() || section < 0 || section > 2 || slot < 1 || slot > 2)
        return false;
    const PollsPaused paused;
    settings::AsifSettings& live = ctx.model.Asif[slot];
    // A frozen record has no adaptation to switch off: no walk runs, so a read inside a
    // configuration still half built sends nothing of it.
    const int32_t adaptOn = live.adaptOn;
    if (adaptOn != 0)
        setAsifAdapt(ctx, slot, 0);
    const bool result = readAsifBlocks(ctx, destination, slot, section);
    if (adaptOn != 0)
        setAsifAdapt(ctx, slot, adaptOn);
    return result;
}

bool DownloadAdaptiveCoefs(SendContext& ctx, int stage, int block)
{
    settings::ConfigModel& m = ctx.model;
    const int owner = adaptingStage(m, stage);
    // A block out of use does not adapt: it is read as it stands, with no send.
    const bool inUse = settings::IsStageInUse(static_cast<int16_t>(stage), m.NumFilters, m.ChannelConfig);
    const int16_t adapting = inUse ? m.StageAdapt[owner] : 0;
    m.AdaptiveCoefCount = 0;
    if (!connected())
        return true;
    // A filter newer than the copy was learned on its block's side, whatever the mode is now.
    const settings::UnitFilter& u = m.StageUnit[stage];
    const bool right = u.holds == settings::UnitHolds::newer && block != 0 && block == u.block
                           ? u.right
                           : m.ChannelConfig != settings::cmMono && stage >= 4;
    const PollsPaused paused;
    if (adapting == 1)
        setStageAdapt(ctx, owner, 0);
    device::CompletePendingRequest();

    const int count = std::clamp<int>(ctx.device.StageLastTap[stage] + 1, 0, settings::AdaptiveCoefCapacity);
    if (block == 0)
        block = BlockOfStage(m.ChannelConfig, stage);
    std::vector<int32_t> read(static_cast<std::size_t>(device::CommitGroupCount(count)) * 256);
    bool ok = true;
    for (int g = 0; g < device::CommitGroupCount(count) && ok; ++g) {
        std::array<int32_t, 256> group{};
        ok = device::ReadCoefGroup(block, g, group, kReadTries);
        std::copy(group.begin(), group.end(), read.begin() + 256 * g);
    }
    // Only a complete read-back counts: no group is ever left from an earlier read.
    if (ok) {
        for (int i = 0; i < count; ++i)
            m.AdaptiveCoefs[i] = read[static_cast<std::size_t>(i)];
        m.AdaptiveCoefCount = static_cast<int16_t>(count);
        settings::KeepCoefficients(m, static_cast<int16_t>(stage), m.StageType[stage], right);
        FilterRead(m, stage);
    }

    if (adapting == 1)
        setStageAdapt(ctx, owner, 1);
    return ok;
}

namespace {

// The buffer into the stage's block. A recalled filter longer than its fit leaves the rest out:
// the block holds no more.
bool sendCoefficientBuffer(SendContext& ctx, int stage)
{
    const settings::ConfigModel& m = ctx.model;
    const int fitted = std::clamp<int>(ctx.device.StageLastTap[stage] + 1, 0, settings::AdaptiveCoefCapacity);
    const int count = std::clamp<int>(m.AdaptiveCoefCount, 0, fitted);
    return device::SendCoefficientArray(BlockOfStage(m.ChannelConfig, stage),
                                        std::span<const int32_t>(m.AdaptiveCoefs.data(), static_cast<std::size_t>(count)));
}

} // namespace

bool UploadAdaptiveCoefs(SendContext& ctx, int stage)
{
    settings::ConfigModel& m = ctx.model;
    const int16_t adapting = m.StageAdapt[stage];
    const PollsPaused paused;
    if (adapting == 1)
        m.StageAdapt[stage] = 0;
    settings::RequestClearBeforeUpload(m, static_cast<int16_t>(stage));
    FlagAllStagesChanged(ctx.device);
    SendDeviceConfig(ctx, smChanges);

    const bool tried = connected();
    const bool ok = sendCoefficientBuffer(ctx, stage);
    FilterUploaded(m, stage, ok ? Exchange::taken : tried ? Exchange::unanswered : Exchange::notTried);

    if (adapting == 1)
        setStageAdapt(ctx, stage, 1);
    return ok;
}

bool UploadToClearedBlock(SendContext& ctx, int stage)
{
    const PollsPaused paused;
    return sendCoefficientBuffer(ctx, stage);
}

bool RefitAdaptiveStage(SendContext& ctx, int stage)
{
    FilterRecalled(ctx.model, stage);
    // The recalled filter is frozen, also while adaptation is off altogether (the adapt button
    // then refuses clicks): it must not adapt away once adaptation is switched on.
    if (ctx.model.StageAdapt[stage] != 0) {
        ctx.model.StageAdapt[stage] = 0;
        FlagAllStagesChanged(ctx.device);
    }
    const FitTrial trial = TryFit(ctx.model, ctx.limits, stage);
    if (trial.moves) {
        refitKeepingFrozenFilters(ctx, stage);
    } else {
        // Only the recalled block is cleared and refilled; every other stage keeps its adapted
        // filter. A record larger than the stage may grow gets the stage's present limits. The
        // warning's event loop sends nothing of the record before that.
        const device::ConfigurationUnderWay underWay;
        if (trial.overBudget)
            common::MsgBox(TooManyFiltersText(), common::vbExclamation | common::vbOKOnly, TooManyFiltersTitle);
        settings::ValidateStageLimits(ctx.model, ctx.limits);
    }
    return UploadAdaptiveCoefs(ctx, stage);
}

} // namespace config
