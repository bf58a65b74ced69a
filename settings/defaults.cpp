/*
 * Writes the model's defaults group by group, then runs the validation that clamps or masks every
 * value in place. ValidateStageLimits always runs ValidateSettings first, then applies per-stage
 * limits taken from the last DSP fit in DspLimits. It also builds the x positions of printed curve
 * graphs, each computed once and cached.
 */
#include "settings/defaults.h"

#include "common/numeric.h"
#include "settings/adaptive_coefs.h"
#include "settings/asif_settings.h"
#include "settings/config_model.h"
#include "settings/conversions.h"
#include "settings/dsp_limits.h"
#include "settings/noise_params.h"

#include <array>
#include <cstdint>

namespace settings {

using common::ClampInteger;
using common::ClampSingle;

namespace {

// Keeps only the bits of m, so values wrap rather than pin: with m = 3, a 5 becomes 1, and with m
// = 1, a -1 becomes 1.
void mask(int16_t& v, int16_t m) { v = static_cast<int16_t>(v & m); }

// A Single above 0 becomes 0; there is no lower limit.
void cap(float& v)
{
    if (v > 0)
        v = 0;
}

template <class Array> void clampAll(Array& a, int16_t lo, int16_t hi)
{
    for (auto& v : a)
        ClampInteger(v, lo, hi);
}

template <class Array> void clampAllSingle(Array& a, float lo, float hi)
{
    for (auto& v : a)
        ClampSingle(v, lo, hi);
}

// Clamps the points from..to inclusive of one row of a two-index array.
template <class Array> void clampRow(Array& a, long row, long from, long to, float lo, float hi)
{
    for (long i = from; i <= to; ++i)
        ClampSingle(a(row, i), lo, hi);
}

// The compressor/expander settings of a general stage or of an equaliser block.
struct CompressorRow {
    // Each member refers into the model, so a row must not outlive its ConfigModel, and writing
    // through it changes the model directly.
    int16_t& compThresh;
    int16_t& limitThresh;
    float& compRatio;
    float& expRatio;
    int16_t& attack;
    int16_t& release;
};

CompressorRow lceRow(ConfigModel& m, long s)
{
    return {m.LceCompThresh[s], m.LceLimitThresh[s], m.LceCompRatio[s], m.LceExpRatio[s], m.LceAttack[s],
            m.LceRelease[s]};
}

CompressorRow blockCompressorRow(ConfigModel& m, long b)
{
    return {m.BlockCompThresh[b], m.BlockLimitThresh[b], m.BlockCompRatio[b], m.BlockExpRatio[b], m.BlockAttack[b],
            m.BlockRelease[b]};
}

// The const applies to the row, not to the fields it refers to, so the writes below still reach
// the model.
void defaultCompressor(const CompressorRow& r)
{
    r.compThresh = 0;
    r.limitThresh = 0;
    r.compRatio = 1.0f;
    r.expRatio = 1.0f;
    r.attack = 50;
    r.release = 200;
}

// One section of a tri-parametric stage or of a dual-parametric equaliser block.
void defaultSection(float& center, float& q, int16_t& boost, int16_t& active)
{
    // These defaults sit inside the validation's ranges (centre 0..0.45, Q 0.29..6), and -1 is the
    // value the switch validation treats as on.
    center = 0.25f;
    q = 1.5f;
    boost = 0;
    active = -1;
}

void initSystem(ConfigModel& m)
{
    m.ComPort = 1;
    m.BaudIndex = 4;
    m.NumFilters = 0;  // raised to 1 by the validation
    m.ChannelConfig = cmMono;
    m.BandwidthIndex = bw3k2;
    m.SpecSettings.clearAverager = 1;
    m.SpecSettings.run = 1;
    m.SpecSettings.averagesExp = 1;
    m.SpecSettings.averagerMode = avgNone;
    m.SpecSettings.trace1Source = ssInput1;
    m.SpecSettings.trace2Source = ssEqOutput1;
    m.ProcEnabled = 1;
    m.AdaptEnabled = 1;
    m.ChannelSwap = 0;
    m.InputHpfCutoff = 200;
    m.OutputHpfCutoff = 200;
    // 192 is within the 96..255 range ValidateSettings keeps.
    m.InputLevelPos.fill(192);
    m.SpareSingles.fill(0.0f);
    m.LevelControlMode = 1;
    // A first stereo runs both channels' limiter and AGC as one.
    m.LimiterLinked = 1;
    m.AgcLinked = 1;
    m.InputHpfOn = 1;
    m.OutputHpfOn = 1;
}

void initStages(ConfigModel& m)
{
    for (long e = 1; e <= 2; ++e) {
        m.EqType[e] = eqGraphic20Band;
        m.EqActive[e] = 0;
    }
    for (long s = 1; s <= 6; ++s) {
        m.StageType[s] = ftOneChAdaptive;
        m.StageActive[s] = 0;
        m.StageAdapt[s] = 1;
        m.OneChAdaptCondition[s] = acAlways;
        m.OneChMu[s] = 4;
        m.RcMu[s] = 4;
        m.OneChThreshold[s] = -10;
        m.RcThreshold[s] = -10;
        m.RefSecondChannel[s] = 0;
        m.TriParInputAtten[s] = 192;
        // The validation's lower limits (0 and 10 Hz) let a typed low value stand, so a stage
        // never set gets its opening frequency here.
        m.LpfCutoff[s] = 100;
        m.NotchFreq[s] = 100;
        m.SlotFreq[s] = 100;
        for (long k = 0; k <= 3; ++k)
            defaultSection(m.TriParCenter(s, k), m.TriParQ(s, k), m.TriParBoost(s, k), m.TriParActive(s, k));
        defaultCompressor(lceRow(m, s));
        for (long j = 0; j <= 19; ++j)
            m.GraphicGains(s, j) = 0;
    }
    // Only the first general stage and the first equaliser stage are active.
    m.StageActive[1] = 1;
    m.EqActive[1] = 1;
    for (long b = 1; b <= 8; ++b) {
        // 32767 is the top of the 0..32767 range the validation keeps for BlockAtten.
        m.BlockAtten[b] = 32767;
        m.BlockOutputGain[b] = 16;
    }
}

void initBroadband(ConfigModel& m)
{
    for (long b = 1; b <= 2; ++b) {
        m.BbType[b] = bbNoiseReducer;
        m.BbActive[b] = 0;
        for (long j = 0; j <= 19; ++j)
            m.NoiseEqReduction(b, j) = 0.0f;
        // This reads m.BandwidthIndex, so initSystem must have set it before this runs.
        DefaultNoiseParams(m.BroadbandParams[b], m.BandwidthIndex);
        // This receives the whole model, so it sees the values set by the earlier init steps.
        DefaultAsifSettings(m.Asif[b], m);
        // The range 0..460 is inclusive, covering 461 points.
        for (long i = 0; i <= 460; ++i)
            m.AsifCustomCurve(b, i) = 0.0f;
    }
}

void initEqualiserBlocks(ConfigModel& m)
{
    // Only blocks 9 and 10 have parametric sections and compressors; the attenuation and output
    // gain of blocks 1..8 are set in initStages.
    for (long b = 9; b <= 10; ++b) {
        for (long k = 0; k <= 3; ++k)
            defaultSection(m.BlockParCenter(b, k), m.BlockParQ(b, k), m.BlockParBoost(b, k), m.BlockParActive(b, k));
        m.BlockParInputAtten[b] = 192;
        defaultCompressor(blockCompressorRow(m, b));
    }
}

void initCurves(ConfigModel& m)
{
    m.SifCurve.fill(0.0f);
    m.SifCustomCurve.fill(0.0f);
    m.SpectralCurve.fill(0.0f);
    m.HiResCurve.fill(0.0f);
}

} // namespace

void InitSettings(ConfigModel& m, const config::DspLimits& limits)
{
    // The order matters: initSystem must come before initBroadband, which reads BandwidthIndex.
    // The final validation then raises NumFilters from 0 to 1 and applies the DSP-fit limits.
    initSystem(m);
    initStages(m);
    initBroadband(m);
    initEqualiserBlocks(m);
    initCurves(m);
    ValidateStageLimits(m, limits);
}

// Works on the shared Model() with the limits from the last configuration.
void InitSettings() { InitSettings(Model(), config::Limits()); }

// ---- ValidateSettings -------------------------------------------------------------------------

namespace {

// Fields with a mask wrap within their bit width (averagesExp 17 becomes 1), while fields with a
// ClampInteger pin to the nearest end.
void validateSystem(ConfigModel& m)
{
    AnalyzerSettings& analyser = m.SpecSettings;
    ClampInteger(m.ComPort, 1, 9);
    ClampInteger(m.BaudIndex, 0, 4);
    mask(m.LimiterThreshold, 3);
    mask(analyser.averagesExp, 15);
    ClampInteger(m.NumFilters, 1, 6);
    ClampInteger(analyser.traceSelect, 0, 2);
    mask(analyser.trace1Source, 31);
    mask(analyser.trace2Source, 31);
    ClampInteger(analyser.trace1Gain, -40, 40);
    ClampInteger(analyser.trace2Gain, -40, 40);
    ClampInteger(m.ChannelConfig, 0, 2);
    // This must run before validateSpectralAndBands, which looks up the bandwidth from this index.
    ClampInteger(m.BandwidthIndex, 0, 5);
    mask(m.LimiterOn, 1);
    mask(m.LimiterLinked, 1);
    mask(m.LimiterRelease, 3);
    mask(m.AgcOn, 1);
    mask(m.AgcLinked, 1);
    mask(m.AgcRelease, 3);
    ClampInteger(m.AgcMaxGain, 0, 6);
    mask(m.InputHpfOn, 1);
    ClampInteger(m.InputHpfCutoff, 100, 500);
    mask(m.OutputHpfOn, 1);
    ClampInteger(m.OutputHpfCutoff, 100, 500);
    mask(m.AdaptEnabled, 1);
    mask(m.ProcEnabled, 1);
    mask(m.ChannelSwap, 1);
}

void validateSpectralAndBands(ConfigModel& m)
{
    // The bandwidth of the setup being validated, not of the last full configuration.
    const auto bandwidthHz = static_cast<int16_t>(GetBandwidthHz(m.BandwidthIndex));
    for (long s = 1; s <= 6; ++s) {
        ClampInteger(m.SifLowerBin[s], 0, 449);
        // The upper bin's lower limit follows the lower bin just clamped. The lower bin's maximum
        // of 449 gives 459, equal to the cap, so the limits never cross.
        ClampInteger(m.SifUpperBin[s], static_cast<int16_t>(m.SifLowerBin[s] + 10), 459);
        ClampInteger(m.SifShape[s], 0, 3);
        ClampInteger(m.SifMode[s], 0, 1);
        clampRow(m.SifCustomCurve, s, 0, 460, -60.0f, 0.0f);
        // Widths up to the widest band the multiple notch and slot windows make (2 x 200 + 1 bins).
        for (long j = 1; j <= 16; ++j) {
            ClampInteger(m.MNotchFreq(s, j), 0, bandwidthHz);
            ClampInteger(m.MNotchWidth(s, j), 1, 401);
            ClampInteger(m.MSlotFreq(s, j), 0, bandwidthHz);
            ClampInteger(m.MSlotWidth(s, j), 1, 401);
        }
        ClampInteger(m.OneChMu[s], 0, 2047);
        ClampInteger(m.RcMu[s], 0, 2047);
        ClampInteger(m.OneChAutoNormalize[s], 0, 1);
        ClampInteger(m.RcAutoNormalize[s], 0, 1);
        ClampInteger(m.OneChProcOutput[s], 0, 1);
        ClampInteger(m.RcProcOutput[s], 0, 1);
    }
}

void validateStageSwitches(ConfigModel& m)
{
    for (long s = 1; s <= 6; ++s) {
        ClampInteger(m.StageType[s], 0, 16);
        for (long i = 0; i <= 512; ++i) {
            // The SIF curve is only capped at 0 dB, while the high-resolution curve also has a -60
            // dB floor; both cover points 0..512.
            cap(m.SifCurve(s, i));
            ClampSingle(m.HiResCurve(s, i), -60.0f, 0.0f);
        }
        mask(m.SifAverages[s], 7);
        ClampInteger(m.SifAnalyzerGain[s], -40, 40);
        mask(m.StageAdapt[s], 1);
        ClampInteger(m.OneChAdaptCondition[s], 0, 4);
        ClampInteger(m.OneChThreshold[s], -50, -1);
        ClampInteger(m.RcAdaptCondition[s], 0, 6);
        ClampInteger(m.RcThreshold[s], -50, -1);
    }
}

void validateBroadbandAndEq(ConfigModel& m)
{
    clampAll(m.BlockAtten, 0, 32767);
    clampAll(m.BlockOutputGain, 1, 32767);
    for (long b = 1; b <= 2; ++b) {
        ClampInteger(m.BbType[b], 0, 2);
        // The noise-equaliser reductions are fractions from 0 to 1, unlike the curves, which are
        // in dB.
        clampRow(m.NoiseEqReduction, b, 0, 19, 0.0f, 1.0f);
        LimitNoiseParams(m.BroadbandParams[b]);
        LimitAsifSettings(m.Asif[b], m);
        clampRow(m.AsifCustomCurve, b, 0, 460, -60.0f, 0.0f);
    }
    for (long e = 1; e <= 2; ++e) {
        ClampInteger(m.EqType[e], 0, 3);
        mask(m.EqActive[e], 1);
        clampRow(m.SpectralCurve, e, 0, 128, -60.0f, 0.0f);
    }
}

void validateCompressor(const CompressorRow& r)
{
    ClampInteger(r.compThresh, -90, 0);
    ClampInteger(r.limitThresh, -90, 0);
    ClampSingle(r.compRatio, 1.0f, 100.0f);
    ClampSingle(r.expRatio, 1.0f, 100.0f);
    ClampInteger(r.attack, 1, 250);
    ClampInteger(r.release, 50, 2000);
}

void validateParametric(float& q, float& center, int16_t& boost)
{
    ClampSingle(q, 0.29f, 6.0f);
    ClampSingle(center, 0.0f, 0.45f);
    ClampInteger(boost, -60, 16);
}

// A section switch is on (-1) or off (0): the unit runs any other value, which the window would
// show as off. The attenuator stays within its slider.
void validateParametricSwitches(int16_t& inputAtten, auto activeOf)
{
    ClampInteger(inputAtten, ParAttenMin, ParAttenZero);
    // Any nonzero switch, such as 1, becomes -1, so the stored value always matches what the
    // window shows.
    for (long k = 0; k <= 3; ++k)
        if (int16_t& active = activeOf(k); active != 0)
            active = -1;
}

void validateDynamicsAndParametric(ConfigModel& m)
{
    for (long s = 1; s <= 6; ++s)
        validateCompressor(lceRow(m, s));
    for (long b = 9; b <= 10; ++b)
        validateCompressor(blockCompressorRow(m, b));
    for (long s = 1; s <= 6; ++s) {
        for (long k = 0; k <= 3; ++k)
            validateParametric(m.TriParQ(s, k), m.TriParCenter(s, k), m.TriParBoost(s, k));
        // The lambda hands back a reference into the model for section k, so the shared helper can
        // rewrite either array in place.
        validateParametricSwitches(m.TriParInputAtten[s], [&](long k) -> int16_t& { return m.TriParActive(s, k); });
    }
    // Section 3 of the equaliser blocks keeps its values; only its switch is mapped.
    for (long b = 9; b <= 10; ++b) {
        for (long k = 0; k <= 2; ++k)
            validateParametric(m.BlockParQ(b, k), m.BlockParCenter(b, k), m.BlockParBoost(b, k));
        validateParametricSwitches(m.BlockParInputAtten[b], [&](long k) -> int16_t& { return m.BlockParActive(b, k); });
    }
}

} // namespace

// validateSystem goes first because it clamps BandwidthIndex, which validateSpectralAndBands then
// reads.
void ValidateSettings(ConfigModel& m)
{
    validateSystem(m);
    for (long s = 1; s <= 6; ++s) {
        mask(m.StageActive[s], 1);
        mask(m.RcDelayChannel[s], 1);
    }
    clampAll(m.BlockGraphicGains, 0, 40);
    validateSpectralAndBands(m);
    validateStageSwitches(m);
    validateBroadbandAndEq(m);
    validateDynamicsAndParametric(m);
    clampAll(m.InputLevelPos, 96, 255);
    clampAll(m.GraphicGains, 0, 40);
}

void ValidateSettings() { ValidateSettings(Model()); }

// ---- ValidateStageLimits ----------------------------------------------------------------------

namespace {

// A stage rule whose upper limit comes from the full configuration. Before the first one that
// limit is 0 (not computed) and only the lower limit holds; limits that cross give the lower one,
// so running the validation again never moves the value back.
void clampToLimit(int16_t& v, int lo, int hi, bool computed)
{
    // When the limit is not yet computed, only the lower bound holds. When the limits cross, the
    // value is pinned to the lower one; for example, lo = 3 with hi = 1 gives 3.
    if (!computed)
        hi = INT16_MAX;
    if (hi < lo)
        hi = lo;
    ClampInteger(v, static_cast<int16_t>(lo), static_cast<int16_t>(hi));
}

} // namespace

void ValidateStageLimits(ConfigModel& m, const config::DspLimits& limits)
{
    ValidateSettings(m);
    // The bandwidth comes from the last DSP fit, not from the model's BandwidthIndex. A value of 0
    // or below means it was not computed.
    const int bw = limits.BandwidthHz;
    const bool bwKnown = bw > 0;
    // A Stereo Linked right copy runs its left stage's length, which its own fields take only at
    // the next send: its kept block is cut only where it had that length.
    std::array<int16_t, 7> keptLengths{};
    for (long s = 1; s <= 6; ++s) {
        // For Stereo Linked, stages 4..6 take the length of stages 1..3; for example, stage 5 uses
        // stage 2.
        const long of = m.ChannelConfig == cmStereoLinked && s >= 4 ? s - 3 : s;
        keptLengths[static_cast<std::size_t>(s)] =
            AdaptiveFilterLength(m, static_cast<int16_t>(of), m.KeptCoefs[s].type);
    }
    for (long s = 1; s <= 6; ++s) {
        const bool fixedKnown = limits.StageMaxTapsFixed[s] > 0;
        // For example, 101 fixed taps gives 101 / 2 - 1 = 49.5, which rounds to even as 50. An
        // unknown 0 gives -1, but fixedKnown then lifts the limit.
        const int L = static_cast<int>(common::roundEven(limits.StageMaxTapsFixed[s] / 2.0 - 1));
        const bool tapsKnown = limits.AdMaxTaps[s] > 0;
        const bool spanKnown = limits.AdMaxPredSpan[s] > 0;
        clampToLimit(m.OneChPredSpan[s], 0, limits.AdMaxPredSpan[s], spanKnown);
        clampToLimit(m.RcDelay[s], 0, limits.AdMaxPredSpan[s], spanKnown);
        clampToLimit(m.OneChFilterSize[s], 4, limits.AdMaxTaps[s], tapsKnown);
        clampToLimit(m.RcFilterSize[s], 4, limits.AdMaxTaps[s], tapsKnown);
        // This runs after the filter sizes above are clamped, and it uses the length taken before
        // them.
        CutKeptCoefficients(m, static_cast<int16_t>(s), keptLengths[static_cast<std::size_t>(s)]);
        clampToLimit(m.HpfCutoff[s], 0, bw - 100, bwKnown);
        clampToLimit(m.BpfLowerCutoff[s], 0, bw - 10, bwKnown);
        // The lower limit follows the lower cutoff just clamped; with bw = 3200 and a lower cutoff
        // of 3190, the upper cutoff must be exactly 3200.
        clampToLimit(m.BpfUpperCutoff[s], m.BpfLowerCutoff[s] + 10, bw, bwKnown);
        clampToLimit(m.BsfLowerCutoff[s], 0, bw - 10, bwKnown);
        clampToLimit(m.BsfUpperCutoff[s], m.BsfLowerCutoff[s] + 10, bw, bwKnown);
        clampToLimit(m.LpfCutoff[s], 0, bw, bwKnown);
        clampToLimit(m.LpfLength[s], 3, L, fixedKnown);
        // Attenuations, depths and comb settings have fixed ranges that do not depend on the DSP
        // fit.
        ClampInteger(m.LpfAtten[s], 10, 60);
        clampToLimit(m.HpfLength[s], 3, L, fixedKnown);
        ClampInteger(m.HpfAtten[s], 10, 60);
        clampToLimit(m.BpfLength[s], 3, L, fixedKnown);
        ClampInteger(m.BpfAtten[s], 10, 60);
        clampToLimit(m.BsfLength[s], 3, L, fixedKnown);
        ClampInteger(m.BsfAtten[s], 10, 60);
        clampToLimit(m.NotchFreq[s], 10, bw, bwKnown);
        ClampInteger(m.NotchDepth[s], 10, 60);
        clampToLimit(m.NotchWidth[s], 3, L, fixedKnown);
        clampToLimit(m.SlotFreq[s], 10, bw, bwKnown);
        ClampInteger(m.SlotAtten[s], 10, 60);
        clampToLimit(m.SlotWidth[s], 3, L, fixedKnown);
        ClampInteger(m.CombDelay[s], 5, 800);
        ClampInteger(m.CombDepth[s], 10, 60);
        ClampInteger(m.CombHarmonics[s], 0, 2);
        clampToLimit(m.CombLimit[s], 100, bw, bwKnown);
    }
}

void ValidateStageLimits() { ValidateStageLimits(Model(), config::Limits()); }

// ---- Report graph positions -------------------------------------------------------------------

namespace {

// Point k lies at roundEven(k x 6400 / points) + 500, so point number points lands at 6900.
// Entries below from are left at 0.
template <long Hi> common::IndexedArray<int16_t, 0, Hi> curveX(double points, long from)
{
    common::IndexedArray<int16_t, 0, Hi> x{};
    for (long k = from; k <= Hi; ++k)
        x[k] = static_cast<int16_t>(common::roundEven(k * 6400.0 / points) + 500);
    return x;
}

} // namespace

const common::IndexedArray<int16_t, 0, 512>& SifCurveX()
{
    // The table is built on the first call and shared by later calls.
    static const auto x = [] {
        auto t = curveX<512>(460.0, 1);
        // Point 0 copies point 1, at roundEven(6400 / 460) + 500 = 514. Points past 460 lie to the
        // right of 6900, up to 7623 for point 512.
        t[0] = t[1];
        return t;
    }();
    return x;
}

const common::IndexedArray<int16_t, 0, 114>& SpectralCurveX()
{
    // Point 0 lies at 500 and point 114 at 6900.
    static const auto x = curveX<114>(114.0, 0);
    return x;
}

const common::IndexedArray<int16_t, 0, 459>& HiResCurveX()
{
    static const auto x = curveX<459>(459.0, 0);
    return x;
}

} // namespace settings
