/*
 * Builds the parameter blocks the unit uses to design blocks itself, and configures the two
 * equaliser slots (slot s is device block 8 + s). BuildSynthesisBlock takes the design code in
 * DeviceState::BlockAlgorithm to pick which parameters it gathers from the model or from the
 * device design words. ConfigureEqStage first stores the code for the equaliser type. It then has
 * the unit design the block, or, for Spectral Graphic, computes the taps here through the
 * transform buffer and sends them.
 */
#include "config/onboard_design.h"

#include "config/stage_coefs.h"
#include "device/bulk_transfers.h"
#include "settings/conversions.h"

#include <cmath>

namespace config {

namespace {

constexpr int kEqTaps = 256;
constexpr int kSpectralCurvePoints = 115;
constexpr int kSpectralBins = 129; // DC to Nyquist of a 256-point transform

} // namespace

device::SynthesisBlock BuildSynthesisBlock(const settings::ConfigModel& m, const DeviceState& dev,
                                           const DspLimits& lim, int block)
{
    // Any code not listed falls to the generic block, built from the four design words held in the
    // device values rather than the model.
    switch (dev.BlockAlgorithm[block]) {
    case odGraphic20Band: {
        std::array<int, 20> att{};
        for (int k = 0; k < 20; ++k)
            att[k] = m.BlockGraphicGains(block, k);
        return device::BuildGraphicBlock(att);
    }
    case odParametric: {
        std::array<device::ParametricSection, 4> sections{};
        for (int s = 0; s < 4; ++s)
            sections[s] = {m.BlockParCenter(block, s), m.BlockParQ(block, s), m.BlockParBoost(block, s),
                           m.BlockParActive(block, s)};
        return device::BuildParametricBlock(m.BlockParInputAtten[block], sections);
    }
    case odCompressorExpander:
        // Only the compressor needs the limits, for the bandwidth its timing is computed against.
        return device::BuildCompressorBlock(lim.BandwidthHz, {m.BlockAttack[block], m.BlockRelease[block],
                                                              m.BlockLimitThresh[block], m.BlockCompThresh[block],
                                                              m.BlockCompRatio[block], m.BlockExpRatio[block]});
    default:
        return device::BuildGenericBlock(dev.DesignWord1[block], dev.DesignWord2[block], dev.DesignWord3[block],
                                         dev.DesignWord4[block]);
    }
}

void SynthesizeOnboard(const settings::ConfigModel& m, const DeviceState& dev, const DspLimits& lim, int block)
{
    const int code = dev.BlockAlgorithm[block];
    // A block with code odNone sends nothing; Spectral Graphic slots carry that code, so this
    // never overwrites their computed taps.
    if (code == odNone)
        return;
    device::SynthesizeOnboard(block, code, BuildSynthesisBlock(m, dev, lim, block));
}

bool DesignSpectralGraphic(const settings::ConfigModel& m, DeviceState& dev, const DspLimits& lim, int slot)
{
    const int block = 8 + slot;
    auto& buf = dev.IfftBuffer;
    // Bins 0..114 take the curve's points converted from dB to linear gain; bins 115..128 are
    // zeroed, so nothing from a previous design stays in the buffer.
    for (int k = 0; k < kSpectralBins; ++k)
        buf(0, k) = k < kSpectralCurvePoints ? static_cast<float>(settings::CurveDbToGain(m.SpectralCurve(slot, k))) : 0.0f;
    // The block length in the limits is held as a floating value and rounded to the nearest whole
    // tap count.
    const int taps = static_cast<int>(std::nearbyint(lim.BlockLength[block]));
    const bool designed = TransformDesignBuffer(dev, taps, block);
    // Only the designed taps are coefficients; what the transform leaves after them is not.
    for (int k = 0; k < kEqTaps; ++k)
        dev.BlockCoefs(block, k) = designed && k < taps ? buf(0, k) : 0.0f;
    return designed;
}

int EqDesignCode(int type)
{
    switch (type) {
    case settings::eqSpectralGraphic:
        return odNone;
    case settings::eqDualParametric:
        return odParametric;
    case settings::eqCompressorExpander:
        return odCompressorExpander;
    default:
        // Every other type, including values not listed, gets the 20-band graphic design code.
        return odGraphic20Band;
    }
}

void ConfigureEqStage(const settings::ConfigModel& m, DeviceState& dev, const DspLimits& lim, int slot, int type)
{
    const int block = 8 + slot;
    // The code is stored first, since SynthesizeOnboard reads it from the device values to choose
    // what to build and send.
    dev.BlockAlgorithm[block] = static_cast<int16_t>(EqDesignCode(type));
    if (type != settings::eqSpectralGraphic) {
        SynthesizeOnboard(m, dev, lim, block);
        return;
    }
    // On failure nothing is sent; the block's coefficients are already all zero.
    if (!DesignSpectralGraphic(m, dev, lim, slot))
        return;
    std::array<float, kEqTaps> taps{};
    for (int k = 0; k < kEqTaps; ++k)
        taps[k] = dev.BlockCoefs(block, k);
    // All 256 entries go out, including the zeros after the designed taps.
    device::SendFilterCoefficients(m.ChannelConfig, block, taps);
}

} // namespace config
