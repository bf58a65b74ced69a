/*
 * Maps each filter stage of the configuration model onto a DSP block of the device state, and
 * keeps the stereo-linked right channel, the equalisers and the broadband stages in step.
 * BuildDeviceStages rebuilds only a stage whose type differs from the shadow, whose StageChanged
 * is set, or that has a clear request. It does this through ConfigureFilterStage, which takes the
 * unit-designed, PC-designed or adaptive path and then designs any PC taps. Afterwards it links
 * and configures the equalisers and broadband stages, unsets changed adapt rates in the shadow,
 * and sets routing and analyser tap points.
 */
#include "config/stage_mapping.h"

#include "common/numeric.h"
#include "config/broadband.h"
#include "config/kept_filters.h"
#include "config/level_conversions.h"
#include "config/onboard_design.h"
#include "config/routing.h"
#include "config/stage_coefs.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace config {

using namespace settings;

namespace {

constexpr int16_t UnityGain = 16;  // output gain 0 dB
// The largest int16_t value; a Hi-Res Graphic block always gets it as its amount.
constexpr int16_t FullAmount = 32767;

// Taps per unit of the length code: four per DSP stage the block occupies.
int32_t lengthUnit(const DspLimits& lim, int block)
{
    // Example: a block with one extra DSP stage has units of 8 taps.
    return 4 * (lim.ExtraDspStages[block] + 1);
}

void setFixedLength(const DspLimits& lim, DeviceState& dev, int stage, int block)
{
    const int32_t taps = lim.StageMaxTapsFixed[stage];
    // 1024 taps in 4-tap units give code 255 and last tap 1023; in 8-tap units the code is 127.
    dev.BlockLengthCode[block] = static_cast<int16_t>(taps / lengthUnit(lim, block) - 1);
    dev.StageLastTap[stage] = static_cast<int16_t>(taps - 1);
}

// One-Ch Adaptive reads the OneCh fields and every other type reads the Rc fields. The block is
// marked adaptive, with no taps pending, amount 0 and unity gain.
void configureAdaptive(ConfigModel& m, const DspLimits& lim, DeviceState& dev, int stage, int block,
                       int16_t type, int16_t pair)
{
    const bool oneCh = type == ftOneChAdaptive;
    const int32_t size = oneCh ? m.OneChFilterSize[stage] : m.RcFilterSize[stage];
    const int32_t unit = lengthUnit(lim, block);

    dev.BlockMode[block] = bmAdaptive;
    dev.BlockAlgorithm[block] = odNone;
    dev.CoefsPending[block] = 0;
    dev.BlockAdaptive[block] = 1;
    dev.BlockMu[block] = oneCh ? m.OneChMu[stage] : m.RcMu[stage];
    dev.BlockDelay[block] = oneCh ? m.OneChPredSpan[stage] : m.RcDelay[stage];
    dev.BlockAutoNormalize[block] = oneCh ? m.OneChAutoNormalize[stage] : m.RcAutoNormalize[stage];
    dev.BlockAmount[block] = 0;
    dev.BlockGain[block] = UnityGain;
    // Up to 127 taps, the length code is the tap count less one and the short code is one unit
    // less one. Above that, the code counts whole units rounded up: 200 taps in 4-tap units give
    // 50 units and code 49.
    if (size <= 127) {
        dev.BlockLengthCode[block] = static_cast<int16_t>(size - 1);
        dev.BlockShortCode[block] = static_cast<int16_t>(unit - 1);
    } else {
        // Whole units of `unit` taps, rounded up, minus 1.
        dev.BlockLengthCode[block] = static_cast<int16_t>((unit + size - 1) / unit - 1);
        dev.BlockShortCode[block] = 0;
    }
    AssignStageRouting(m, dev, stage, block, type, pair);
    dev.StageLastTap[stage] = static_cast<int16_t>(size - 1);
    dev.BlockAdapt[block] = m.StageAdapt[stage];
    dev.BlockAdaptCondition[block] = oneCh ? m.OneChAdaptCondition[stage] : m.RcAdaptCondition[stage];
    const int16_t thresholdDb = oneCh ? m.OneChThreshold[stage] : m.RcThreshold[stage];
    // The dB threshold becomes a Q15 linear level: 0 dB gives 32767, and -20 dB gives about 3277.
    dev.BlockAdaptThreshold[block] = common::saturateToInt16(std::pow(10.0, thresholdDb / 20.0) * 32767.0);
}

void setDesignWords(DeviceState& dev, int block, int16_t w1, int16_t w2, int16_t w3, int16_t w4)
{
    dev.DesignWord1[block] = w1;
    dev.DesignWord2[block] = w2;
    dev.DesignWord3[block] = w3;
    dev.DesignWord4[block] = w4;
}

// Comb and Inverse Comb: the delay word and the signed depth word by the harmonic set.
void setCombWords(ConfigModel& m, DeviceState& dev, int stage, int block, bool inverse)
{
    // The Odd and Even sets halve the delay. The depth is negative for All and Even, positive for
    // Odd, and Inverse Comb flips the sign. So delay 100 with Odd gives word 50 and a positive
    // depth for Comb.
    const int32_t depth = GainDbToQ15(m.CombDepth[stage]);
    int32_t delayWord = m.CombDelay[stage];
    int32_t sign = -1;  // Comb, all harmonics
    if (m.CombHarmonics[stage] == hsOdd) {
        delayWord /= 2;
        sign = 1;
    } else if (m.CombHarmonics[stage] == hsEven) {
        delayWord /= 2;
    }
    if (inverse)
        sign = -sign;
    setDesignWords(dev, block, static_cast<int16_t>(delayWord), m.CombLimit[stage], 0,
                   common::saturateToInt16(sign * depth));
}

void setDesignValues(ConfigModel& m, DeviceState& dev, int stage, int block, int16_t type)
{
    switch (type) {
    case ftLowpass:
        // The four words are the frequency or lower cutoff, the upper cutoff or 0, the length or
        // width, and the level in Q15. Only Notch converts its depth as a cut or boost.
        setDesignWords(dev, block, m.LpfCutoff[stage], 0, m.LpfLength[stage], AttenuationToQ15(m.LpfAtten[stage]));
        break;
    case ftHighpass:
        setDesignWords(dev, block, m.HpfCutoff[stage], 0, m.HpfLength[stage], AttenuationToQ15(m.HpfAtten[stage]));
        break;
    case ftBandpass:
        setDesignWords(dev, block, m.BpfLowerCutoff[stage], m.BpfUpperCutoff[stage], m.BpfLength[stage],
                       AttenuationToQ15(m.BpfAtten[stage]));
        break;
    case ftBandstop:
        setDesignWords(dev, block, m.BsfLowerCutoff[stage], m.BsfUpperCutoff[stage], m.BsfLength[stage],
                       AttenuationToQ15(m.BsfAtten[stage]));
        break;
    case ftComb:
        setCombWords(m, dev, stage, block, false);
        break;
    case ftInverseComb:
        setCombWords(m, dev, stage, block, true);
        break;
    case ftNotch:
        setDesignWords(dev, block, m.NotchFreq[stage], 0, m.NotchWidth[stage], CutBoostToQ15(m.NotchDepth[stage]));
        break;
    case ftSlot:
        setDesignWords(dev, block, m.SlotFreq[stage], 0, m.SlotWidth[stage], AttenuationToQ15(m.SlotAtten[stage]));
        break;
    // These three types keep their values in the model's per-block arrays, not in design words, so
    // this case writes into m.
    case ftGraphic20Band:
        for (int k = 0; k <= 19; ++k)
            m.BlockGraphicGains(block, k) = m.GraphicGains(stage, k);
        break;
    case ftTriParametric:
        for (int k = 0; k <= 3; ++k) {
            m.BlockParCenter(block, k) = m.TriParCenter(stage, k);
            m.BlockParQ(block, k) = m.TriParQ(stage, k);
            m.BlockParBoost(block, k) = m.TriParBoost(stage, k);
            m.BlockParActive(block, k) = m.TriParActive(stage, k);
        }
        m.BlockParInputAtten[block] = m.TriParInputAtten[stage];
        break;
    case ftCompressorExpander:
        m.BlockCompThresh[block] = m.LceCompThresh[stage];
        m.BlockLimitThresh[block] = m.LceLimitThresh[stage];
        m.BlockExpRatio[block] = m.LceExpRatio[stage];
        m.BlockCompRatio[block] = m.LceCompRatio[stage];
        m.BlockAttack[block] = m.LceAttack[stage];
        m.BlockRelease[block] = m.LceRelease[stage];
        break;
    default:
        break;
    }
}

struct UnitDesign {
    int16_t mode;
    int16_t algorithm;
};

// Block mode and design code of a type the unit designs; none for the other types.
std::optional<UnitDesign> unitDesign(int16_t type)
{
    // The single list of unit-designed types: both IsUnitDesignedType and ConfigureFilterStage
    // read it.
    switch (type) {
    case ftLowpass: return UnitDesign{bmFir, odLowpass};
    case ftHighpass: return UnitDesign{bmFir, odHighpass};
    case ftBandpass: return UnitDesign{bmFir, odBandpass};
    case ftBandstop: return UnitDesign{bmFir, odBandstop};
    case ftComb: return UnitDesign{bmFir, odComb};
    case ftNotch: return UnitDesign{bmFir, odNotch};
    case ftSlot: return UnitDesign{bmFir, odSlot};
    case ftGraphic20Band: return UnitDesign{bmFir, odGraphic20Band};
    case ftTriParametric: return UnitDesign{bmParametric, odParametric};
    case ftInverseComb: return UnitDesign{bmFir, odInverseComb};
    case ftCompressorExpander: return UnitDesign{bmCompressor, odCompressorExpander};
    default: return std::nullopt;
    }
}

// The unit designs these taps itself, so none are marked pending, and the length is the stage's
// fixed maximum.
void configureUnitDesigned(ConfigModel& m, const DspLimits& lim, DeviceState& dev, int stage, int block,
                           int16_t type, int16_t pair, UnitDesign design)
{
    dev.BlockMode[block] = design.mode;
    dev.BlockAlgorithm[block] = design.algorithm;
    dev.CoefsPending[block] = 0;
    dev.BlockAdaptive[block] = 0;
    dev.BlockAmount[block] = 0;
    dev.BlockGain[block] = UnityGain;
    dev.BlockAdaptCondition[block] = 0;
    setFixedLength(lim, dev, stage, block);
    AssignStageRouting(m, dev, stage, block, type, pair);
    setDesignValues(m, dev, stage, block, type);
}

void configurePcDesigned(ConfigModel& m, const DspLimits& lim, DeviceState& dev, int stage, int block,
                         int16_t type, int16_t pair)
{
    dev.BlockMode[block] = bmFir;
    dev.BlockAlgorithm[block] = odNone;
    dev.BlockAdaptive[block] = 0;
    dev.BlockAdaptCondition[block] = 0;
    // Provisional: SynthesizeStageCoefs runs after this in ConfigureFilterStage, resets the flag,
    // and sets -1 only for a successful design.
    dev.CoefsPending[block] = dev.BuildRequested[stage] != 0 ? -1 : 0;
    setFixedLength(lim, dev, stage, block);
    // The filter's group delay plus the unit's own three samples: 513 for 1024 taps.
    dev.BlockDelay[block] =
        common::saturateToInt16(common::roundEven(static_cast<double>(lim.BlockLength[stage]) / 2.0 - 2.0) + 3.0);
    // Spectral Inverse takes both amount and gain from the model. Hi-Res Graphic gets the full
    // amount at unity gain. The other two take the model's amount at unity gain.
    switch (type) {
    case ftSpectralInverse:
        dev.BlockAmount[block] = m.BlockAtten[stage];
        dev.BlockGain[block] = m.BlockOutputGain[stage];
        break;
    case ftHiResGraphic:
        dev.BlockAmount[block] = FullAmount;
        dev.BlockGain[block] = UnityGain;
        break;
    default:  // Multiple Notch, Multiple Slot
        dev.BlockAmount[block] = m.BlockAtten[stage];
        dev.BlockGain[block] = UnityGain;
        break;
    }
    AssignStageRouting(m, dev, stage, block, type, pair);
}

// Copies a(from, lo..hi) into a(to, lo..hi), both ends inclusive.
template <class T, long L1, long H1, long L2, long H2>
void copyRow(common::IndexedArray2<T, L1, H1, L2, H2>& a, int from, int to, long lo, long hi)
{
    for (long k = lo; k <= hi; ++k)
        a(to, k) = a(from, k);
}

bool rebuildPending(const ConfigModel& m, const DeviceState& dev, const DeviceShadow& old, int s)
{
    return old.OldStageType[s] != m.StageType[s] || dev.StageChanged[s] != 0 || m.AdaptClearRequest[s] != 0;
}

// Stereo Linked: the right stage s + 3 takes the left stage's settings and type.
void linkRightStage(ConfigModel& m, DeviceState& dev, int s)
{
    // StageChanged and AdaptClearRequest are copied too, so the right stage inherits the left
    // stage's triggers.
    CopyStageSettings(m, dev, s, s + 3);
    m.StageType[s + 3] = m.StageType[s];
}

// Rebuilds stage s on its block and switches the block off when the stage is beyond NumFilters.
void rebuildStage(ConfigModel& m, const DspLimits& lim, DeviceState& dev, int s)
{
    const int16_t config = m.ChannelConfig;
    if (IsStereo(config)) {
        // NumFilters counts stages per channel. Example: stage 5 is the second right-hand stage,
        // so its block is 4 and it is switched off when NumFilters is below 2.
        const int channelStage = s <= 3 ? s : s - 3;
        // The copy runs before BuildDeviceStages clears stage s's flags. So stage s + 3 is rebuilt
        // later in the same loop if the left stage had StageChanged or a clear request set.
        if (config == cmStereoLinked && s <= 3)
            linkRightStage(m, dev, s);
        const int block = BlockOfStage(config, s);
        ConfigureFilterStage(m, lim, dev, s, block, m.StageType[s], 1);
        if (channelStage > m.NumFilters)
            dev.BlockMode[block] = bmOff;
    } else {
        ConfigureFilterStage(m, lim, dev, s, s, m.StageType[s], 0);
        if (s > m.NumFilters)
            dev.BlockMode[s] = bmOff;
    }
}

// Stereo Linked: equaliser 2 follows equaliser 1.
void linkEqualizers(ConfigModel& m, DeviceState& dev)
{
    // Acts only in Stereo Linked once equaliser 1 is flagged changed (-1). Rows 9 and 10 are the
    // two equalisers' blocks, as in 8 + e below.
    if (dev.EqChanged[1] != -1 || m.ChannelConfig != cmStereoLinked)
        return;
    m.EqType[2] = m.EqType[1];
    m.EqActive[2] = m.EqActive[1];
    copyRow(m.BlockGraphicGains, 9, 10, 0, 19);
    copyRow(m.SpectralCurve, 1, 2, 0, 128);
    // Flagging equaliser 2 means its design code is reset to its new type along with equaliser
    // 1's.
    dev.EqChanged[2] = -1;
    // The equaliser's parametric type has two sections.
    copyRow(m.BlockParCenter, 9, 10, 0, 1);
    copyRow(m.BlockParQ, 9, 10, 0, 1);
    copyRow(m.BlockParBoost, 9, 10, 0, 1);
    copyRow(m.BlockParActive, 9, 10, 0, 1);
    m.BlockParInputAtten[10] = m.BlockParInputAtten[9];
    LinkEqualiserCompressor(m);
}

// A Spectral Graphic equaliser's taps come from the PC: the unit must never design over them.
void clearSpectralGraphicDesigns(const ConfigModel& m, DeviceState& dev)
{
    for (int e = 1; e <= 2; ++e)
        if (m.EqType[e] == eqSpectralGraphic)
            dev.BlockAlgorithm[8 + e] = odNone;
}

void linkBroadband(ConfigModel& m, DeviceState& dev)
{
    if (dev.BroadbandChanged[1] == -1 && m.ChannelConfig == cmStereoLinked) {
        dev.BroadbandChanged[2] = -1;
        m.BbType[2] = m.BbType[1];
        m.BbActive[2] = m.BbActive[1];
        // The right stage's solution, as it was before the copy, is handed to
        // LinkedSolutionCopied.
        const AsifCurve before = m.Asif[2].solutionData;
        CopyBroadbandStage(m, dev, 1, 2);
        LinkedSolutionCopied(m, before);
    }
    // In Stereo Independent the right stage runs its own filter: a clear of the left leaves it.
    if (dev.BroadbandClear[1] == -1 && m.ChannelConfig == cmStereoLinked)
        dev.BroadbandClear[2] = -1;
}

// A block whose adapt state changed sends its adapt rate again (a frozen block sends 0).
void unsetChangedAdaptRates(const ConfigModel& m, const DeviceState& dev, DeviceShadow& old)
{
    // Resetting an OldBlockMu entry unsets that shadow value, so the next pass sends the block's
    // rate. The global switch resets all six blocks, and a block's own adapt change resets only
    // that block. The shadow then takes the new state, so each change causes one reset.
    if (m.AdaptEnabled != old.OldAdaptEnabled) {
        for (int b = 1; b <= 6; ++b)
            old.OldBlockMu[b].reset();
        old.OldAdaptEnabled = m.AdaptEnabled;
    }
    for (int b = 1; b <= 6; ++b) {
        if (old.OldBlockAdapt[b] != dev.BlockAdapt[b]) {
            old.OldBlockMu[b].reset();
            old.OldBlockAdapt[b] = dev.BlockAdapt[b];
        }
    }
}

} // namespace

// -1 marks a stage as changed, so the next BuildDeviceStages rebuilds all six.
void FlagAllStagesChanged(DeviceState& dev)
{
    dev.StageChanged.fill(-1);
}

bool IsAdaptiveType(int16_t type)
{
    return type == ftRefCanceller || type == ftOneChAdaptive;
}

bool IsUnitDesignedType(int16_t type)
{
    return unitDesign(type).has_value();
}

int BlockOfStage(int16_t channelConfig, int stage)
{
    if (!IsStereo(channelConfig))
        return stage;
    // Stereo interleaves the channels: left stages 1, 2, 3 go to blocks 1, 3, 5 and right stages
    // 4, 5, 6 go to blocks 2, 4, 6. Mono keeps each stage on its own block.
    return stage <= 3 ? 2 * stage - 1 : 2 * (stage - 3);
}

void ConfigureFilterStage(ConfigModel& m, const DspLimits& lim, DeviceState& dev, int stage, int block,
                          int16_t type, int16_t pair)
{
    // Any type that is neither unit-designed nor PC-designed takes the adaptive path.
    if (const auto design = unitDesign(type))
        configureUnitDesigned(m, lim, dev, stage, block, type, pair, *design);
    else if (IsPcDesignedType(type))
        configurePcDesigned(m, lim, dev, stage, block, type, pair);
    else
        configureAdaptive(m, lim, dev, stage, block, type, pair);

    if (m.AdaptClearRequest[stage] != 0)
        dev.LengthChanged[block] = 1;
    // Called last, so the CoefsPending and BuildRequested values it leaves are the ones that
    // stand.
    SynthesizeStageCoefs(m, lim, dev, stage, block);
}

// StageType is not copied, so the caller sets it. RefSecondChannel is set from the target stage,
// not copied.
void CopyStageSettings(ConfigModel& m, DeviceState& dev, int from, int to)
{
    for (auto* a : {&m.OneChMu, &m.RcMu, &m.OneChAutoNormalize, &m.RcAutoNormalize, &m.OneChPredSpan,
                    &m.RcDelay, &m.OneChFilterSize, &m.RcFilterSize, &m.OneChProcOutput, &m.RcProcOutput,
                    &m.RcDelayChannel, &m.OneChAdaptCondition, &m.OneChThreshold, &m.RcAdaptCondition,
                    &m.RcThreshold, &m.LpfCutoff, &m.LpfLength, &m.LpfAtten, &m.HpfCutoff, &m.HpfLength,
                    &m.HpfAtten, &m.BpfUpperCutoff, &m.BpfLowerCutoff, &m.BpfLength, &m.BpfAtten,
                    &m.BsfUpperCutoff, &m.BsfLowerCutoff, &m.BsfLength, &m.BsfAtten, &m.CombDelay,
                    &m.CombLimit, &m.CombDepth, &m.CombHarmonics, &m.NotchFreq, &m.NotchWidth,
                    &m.NotchDepth, &m.SlotFreq, &m.SlotWidth, &m.SlotAtten, &m.SifLowerBin,
                    &m.SifUpperBin, &m.SifShape, &m.SifMode, &m.TriParInputAtten, &m.AdaptClearRequest,
                    &m.StageActive, &m.StageAdapt, &m.LceCompThresh, &m.LceLimitThresh, &m.LceAttack,
                    &m.LceRelease})
        (*a)[to] = (*a)[from];
    m.LceCompRatio[to] = m.LceCompRatio[from];
    m.LceExpRatio[to] = m.LceExpRatio[from];
    m.BlockAtten[to] = m.BlockAtten[from];
    m.BlockOutputGain[to] = m.BlockOutputGain[from];
    dev.StageChanged[to] = dev.StageChanged[from];

    for (auto* a : {&m.MNotchFreq, &m.MNotchWidth, &m.MSlotFreq, &m.MSlotWidth})
        copyRow(*a, from, to, 1, 16);
    // Whole curve rows 0..511 are copied, though the design fillers read only up to bin 459.
    copyRow(m.HiResCurve, from, to, 0, 511);
    copyRow(m.SifCurve, from, to, 0, 511);
    copyRow(m.GraphicGains, from, to, 0, 19);
    copyRow(m.TriParCenter, from, to, 0, 3);
    copyRow(m.TriParQ, from, to, 0, 3);
    copyRow(m.TriParBoost, from, to, 0, 3);
    copyRow(m.TriParActive, from, to, 0, 3);

    // 1 for a target stage of 4..6, else 0.
    m.RefSecondChannel[to] = to >= 4 ? 1 : 0;
}

void LinkEqualiserCompressor(ConfigModel& m)
{
    // Acts only in Stereo Linked with equaliser 1 as compressor/expander; block 10 then takes
    // block 9's values.
    if (m.ChannelConfig != cmStereoLinked || m.EqType[1] != eqCompressorExpander)
        return;
    m.BlockCompThresh[10] = m.BlockCompThresh[9];
    m.BlockLimitThresh[10] = m.BlockLimitThresh[9];
    m.BlockCompRatio[10] = m.BlockCompRatio[9];
    m.BlockExpRatio[10] = m.BlockExpRatio[9];
    m.BlockAttack[10] = m.BlockAttack[9];
    m.BlockRelease[10] = m.BlockRelease[9];
}

// Unlike BuildDeviceStages, this clears no flags and rebuilds no blocks. It only brings the right
// stages and the linked equaliser and broadband values into line.
void LinkPendingCopies(ConfigModel& m, DeviceState& dev, const DeviceShadow& old)
{
    if (m.ChannelConfig != cmStereoLinked)
        return;
    for (int s = 1; s <= 3; ++s) {
        if (!rebuildPending(m, dev, old, s))
            continue;
        // The copy takes the left stage's flag; one the right stage had still leads to its send.
        const int16_t rightChanged = dev.StageChanged[s + 3];
        linkRightStage(m, dev, s);
        if (dev.StageChanged[s + 3] == 0)
            dev.StageChanged[s + 3] = rightChanged;
    }
    linkEqualizers(m, dev);
    linkBroadband(m, dev);
}

void BuildDeviceStages(ConfigModel& m, const DspLimits& lim, DeviceState& dev, DeviceShadow& old)
{
    for (int s = 1; s <= 6; ++s) {
        if (!rebuildPending(m, dev, old, s))
            continue;
        rebuildStage(m, lim, dev, s);
        // Clearing the triggers and recording the type in the shadow make each change rebuild the
        // stage only once.
        dev.StageChanged[s] = 0;
        m.AdaptClearRequest[s] = 0;
        old.OldStageType[s] = m.StageType[s];
    }

    linkEqualizers(m, dev);
    // An equaliser whose type changed is designed as its new type from the first design of the
    // pass, never once more as its former one.
    for (int e = 1; e <= 2; ++e) {
        int16_t& code = dev.BlockAlgorithm[8 + e];
        // An equaliser whose code is odNone keeps it.
        if (dev.EqChanged[e] == -1 && code != odNone)
            code = static_cast<int16_t>(EqDesignCode(m.EqType[e]));
    }
    // Runs after the loop above, so a Spectral Graphic equaliser ends at odNone whatever code that
    // loop gave it.
    clearSpectralGraphicDesigns(m, dev);
    linkBroadband(m, dev);
    // Both broadband stages are configured on every pass, whether they changed or not.
    for (int b = 1; b <= 2; ++b)
        ConfigureBroadbandStage(m, dev, b, m.BbType[b], m.ChannelConfig);
    unsetChangedAdaptRates(m, dev, old);
    AssignEqRouting(m, dev);
    UpdateAnalyzerTapPoints(m, dev);
}

} // namespace config
