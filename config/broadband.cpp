/*
 * Sets up broadband stage b, which uses the general block slots at 6 + b. ConfigureBroadbandStage
 * fills those block fields and feeds the stage from the tap of its channel's last general stage.
 * PrepareBroadbandData builds either noise data from the band reductions or the ASIF record.
 * CopyBroadbandStage copies one stage's settings to another. InvalidateBroadbandStage marks a
 * stage changed and resets its shadow values in old.
 */
#include "config/broadband.h"

#include "common/numeric.h"
#include "config/routing.h"
#include "settings/asif_settings.h"
#include "settings/conversions.h"
#include "settings/noise_params.h"

#include <algorithm>

namespace config {

using namespace settings;

namespace {

constexpr int BandBins = 6;  // noise-EQ values per band

bool isNoiseType(int16_t type)
{
    return type == bbNoiseReducer || type == bbNoiseEq;
}

using NoiseEqValues = common::IndexedArray<float, 0, NoiseEqValueCount - 1>;

NoiseEqValues noiseEqValues(const ConfigModel& m, int b)
{
    NoiseEqValues v;
    if (m.BbType[b] == bbNoiseEq) {
        // 20 bands of 6 bins fill values 0 to 119, each band's bins repeating its reduction.
        for (int i = 0; i <= 19; ++i)
            std::fill_n(v.begin() + BandBins * i, BandBins, m.NoiseEqReduction(b, i));
        // The last band also covers the 8 bins above it.
        std::fill(v.begin() + 120, v.begin() + 128, m.NoiseEqReduction(b, 19));
    } else {
        // Any other type gets a flat 1.0 over the same 128 values.
        std::fill(v.begin(), v.begin() + 128, 1.0f);
    }
    return v;
}

// The last general stage in use on the broadband stage's channel.
int lastStageOfChannel(const ConfigModel& m, int b, bool stereo)
{
    // The fit keeps NumFilters within the channel's stages; the clamp only guards the index.
    const int n = std::clamp<int>(m.NumFilters, 1, stereo ? 3 : 6);
    // In stereo, stage 2 sits on the second channel, whose general stages follow the first three.
    // With NumFilters 2 it reads stage 5.
    return stereo && b == 2 ? n + 3 : n;
}

} // namespace

void ConfigureBroadbandStage(const ConfigModel& m, DeviceState& dev, int b, int16_t type, int16_t channelConfig)
{
    const int k = 6 + b;
    dev.BlockMode[k] = 0;
    dev.BlockAlgorithm[k] = odNone;
    dev.BlockAdaptive[k] = 0;
    dev.BlockLengthCode[k] = 256;
    dev.BlockInputCode[k] = dev.StageTapCode[lastStageOfChannel(m, b, IsStereo(channelConfig))];
    // An inactive stage's tap is its own input, so whatever reads StageTapCode[k] next receives
    // the signal unchanged.
    dev.StageTapCode[k] = m.BbActive[b] != 0 ? OutCodeTableA[k] : dev.BlockInputCode[k];
    // A noise EQ stage runs at the full amount 32767, whatever BlockAtten holds.
    dev.BlockAmount[k] = type == bbNoiseEq ? int16_t{32767} : m.BlockAtten[k];
    dev.BlockGain[k] = m.BlockOutputGain[k];
    dev.BlockAdaptCondition[k] = 0;
}

void PrepareBroadbandData(ConfigModel& m, DeviceState& dev, int b)
{
    if (isNoiseType(m.BbType[b])) {
        const auto v = noiseEqValues(m, b);
        InitBbData(dev.PreparedBroadband[b], m.BroadbandParams[b], v, NoiseEqValueCount);
        return;
    }
    const int32_t rate = GetSampleRateHz(m.BandwidthIndex);
    AsifSettings& rec = m.Asif[b];
    // For example, a rate of 48000 gives a Nyquist frequency of 24000.
    rec.nyquistHz = common::roundToInt32(rate / 2.0);
    // Only linked stereo is processed as two channels; mono and other configurations count as one.
    rec.channels = m.ChannelConfig == cmStereoLinked ? 2 : 1;
    BuildShapingCurve(rec.shapingCurve, static_cast<int16_t>(b), rate, rec.outputShape, m);
}

void CopyBroadbandStage(ConfigModel& m, DeviceState& dev, int src, int dst)
{
    m.BlockAtten[dst + 6] = m.BlockAtten[src + 6];
    m.BlockOutputGain[dst + 6] = m.BlockOutputGain[src + 6];
    dev.BroadbandClear[dst] = dev.BroadbandClear[src];
    // What is copied depends on the source's type. Noise types copy the 20 band reductions and the
    // noise parameters. Others copy the ASIF settings and the 461 points of the custom curve.
    if (isNoiseType(m.BbType[src])) {
        for (int i = 0; i <= 19; ++i)
            m.NoiseEqReduction(dst, i) = m.NoiseEqReduction(src, i);
        CopyNoiseParams(m.BroadbandParams[dst], m.BroadbandParams[src]);
    } else {
        CopyAsifSettings(m.Asif[dst], m.Asif[src]);
        for (int i = 0; i <= 460; ++i)
            m.AsifCustomCurve(dst, i) = m.AsifCustomCurve(src, i);
    }
}

void InvalidateBroadbandStage(DeviceState& dev, DeviceShadow& old, int b)
{
    // -1 marks the stage as changed.
    dev.BroadbandChanged[b] = -1;
    InvalidateBbData(old.OldBroadbandData[b]);
    InvalidateAsifSettings(old.OldAsif[b]);
    // Resetting the shadow amount and gain leaves no old value to compare against.
    old.OldBlockAmount[b + 6].reset();
    old.OldBlockGain[b + 6].reset();
}

} // namespace config
