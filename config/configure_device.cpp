#include "config/configure_device.h"

#include "common/message_box.h"
#include "common/numeric.h"
#include "config/dsp_fit.h"
#include "config/kept_filters.h"
#include "device/configuration_under_way.h"
#include "settings/conversions.h"
#include "settings/defaults.h"

#include <algorithm>

namespace config {

namespace {

void clearDesignedCurves(settings::ConfigModel& m)
{
    for (int s = 1; s <= 6; ++s) {
        for (int k = 0; k <= 512; ++k) {
            m.SifCurve(s, k) = 0;
            m.HiResCurve(s, k) = 0;
        }
        for (int i = 1; i <= 16; ++i) {
            m.MNotchFreq(s, i) = 0;
            m.MNotchWidth(s, i) = 0;
            m.MSlotFreq(s, i) = 0;
            m.MSlotWidth(s, i) = 0;
        }
    }
}

} // namespace

void NormaliseBroadbandRecords(settings::ConfigModel& m)
{
    for (int b = 1; b <= 2; ++b) {
        settings::MatchNoiseParamsToBandwidth(m.BroadbandParams[b], m.BandwidthIndex);
        settings::LimitAsifSettings(m.Asif[b], m);
    }
}

void ConfigureDevice(SendContext& ctx, bool fit, bool statusBit9, int16_t sentByCaller, bool newerTaken)
{
    // From here to the redrawn windows the model is half built: the fit's warning and the pauses
    // of the recompute send nothing of it.
    const device::ConfigurationUnderWay underWay;
    settings::ConfigModel& m = ctx.model;
    DspLimits& lim = ctx.limits;
    // Only the user's change of the bandwidth (without the fit) changes the rate the stages
    // learned at; a setup opened at another bandwidth learned its filters at the rate it sets.
    const auto& lastBandwidth = ctx.shadow.OldBandwidthIndex;
    const bool bandwidthChanged =
        lastBandwidth && *lastBandwidth != std::clamp<int16_t>(m.BandwidthIndex, 0, 5);
    const bool keepsFilters = fit || !bandwidthChanged;
    lim.UseAltRateCode = statusBit9 ? -1 : 0;
    ctx.ui.SetBusyCursor(true);
    // Read while the unit still runs the last configuration.
    if (keepsFilters && !newerTaken)
        TakeNewerFilters(ctx, m, sentByCaller, true);
    else if (!keepsFilters)
        ForgetFiltersOfOldRate(m);

    common::ClampInteger(m.BandwidthIndex, 0, 5);
    common::ClampInteger(m.ChannelConfig, 0, 2);
    LimitNumFilters(m, lim);
    SetDspBudget(m.BandwidthIndex, lim);

    if (fit) {
        if (FitAdaptiveFilters(m, lim))
            common::MsgBox(TooManyFiltersText(), common::vbExclamation | common::vbOKOnly, TooManyFiltersTitle);
    } else {
        GiveOneDspStageEach(lim);
    }
    // The noise presets depend on the bandwidth, so they follow a change of it also without the fit.
    if (fit || bandwidthChanged)
        NormaliseBroadbandRecords(m);
    for (int b = 1; b <= 6; ++b)
        ctx.device.BlockMode[b] = bmOff;
    ctx.device.BlockMode[9] = bmOff;
    ctx.device.BlockMode[10] = bmOff;

    ctx.ui.ShowBandwidthAndConfig(m.BandwidthIndex, m.ChannelConfig);
    ctx.ui.ConfigureStages();
    for (int b = 1; b <= 8; ++b)
        lim.BlockLength[b] = 1024.0f;
    lim.BlockLength[9] = 246.0f;
    lim.BlockLength[10] = 246.0f;
    settings::GetSampleRateAndBandwidth(m, lim.BandwidthHz, lim.SampleRate);
    settings::ValidateStageLimits(m, lim);

    // The curves and tables were drawn for the old rate. The send resizes every block, so the
    // program-designed stages are designed again, from their cleared data, in the same pass.
    if (!fit && bandwidthChanged)
        clearDesignedCurves(m);
    SendDeviceConfig(ctx, smFull);
    if (keepsFilters)
        GiveBackFilters(ctx, sentByCaller);

    ctx.ui.ConfigureBlocks();
    ctx.ui.ConfigMasterControl();
    ctx.ui.SetBusyCursor(false);
}

} // namespace config
