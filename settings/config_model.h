// The configuration model: everything the user sets up on the unit, in one value type.
// Members keep the names, types and index ranges that the setup files and the device
// configuration address them by. A value-initialised model is all zeros and empty texts,
// as at program start; InitSettings gives it its defaults.
#pragma once

#include "common/indexed_array.h"
#include "settings/asif_settings.h"
#include "settings/noise_params.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace settings {

// ---- Coded values --------------------------------------------------------------------------

enum FilterType : int16_t {
    ftRefCanceller = 0,
    ftOneChAdaptive = 1,
    ftLowpass = 2,
    ftHighpass = 3,
    ftBandpass = 4,
    ftBandstop = 5,
    ftComb = 6,
    ftNotch = 7,
    ftMultipleNotch = 8,
    ftSlot = 9,
    ftMultipleSlot = 10,
    ftSpectralInverse = 11,
    ftHiResGraphic = 12,
    ftGraphic20Band = 13,
    ftTriParametric = 14,
    ftInverseComb = 15,
    ftCompressorExpander = 16,
};

enum EqualizerType : int16_t {
    eqGraphic20Band = 0,
    eqSpectralGraphic = 1,
    eqDualParametric = 2,
    eqCompressorExpander = 3,
};

enum BroadbandType : int16_t { bbNoiseReducer = 0, bbNoiseEq = 1, bbAsif = 2 };

enum ChannelMode : int16_t { cmMono = 0, cmStereoLinked = 1, cmStereoIndependent = 2 };

// "3.2 kHz", "5.4 kHz", "6.5 kHz", "8 kHz", "11 kHz", "16 kHz"
enum BandwidthSetting : int16_t { bw3k2 = 0, bw5k4 = 1, bw6k5 = 2, bw8k = 3, bw11k = 4, bw16k = 5 };

enum HarmonicSet : int16_t { hsAll = 0, hsOdd = 1, hsEven = 2 };

enum OutputShapeType : int16_t { osFlat = 0, osPink = 1, osVoice = 2, osCustom = 3 };

enum SifOperation : int16_t { soEqualizeVoice = 0, soAttackNoise = 1 };

enum AsifOperation : int16_t { aoEqualizeVoice = 1, aoAttackNoise = 2 };

enum ProcessorOutput : int16_t { poNormal = 0, poRejected = 1 };

enum DelayChannel : int16_t { dcInput = 0, dcReference = 1 };

// "above" and "below" compare the signal with the stage's threshold; the reference
// conditions exist only for the Reference Canceller.
enum AdaptCondition : int16_t {
    acAlways = 0,
    acInputAbove = 1,
    acInputBelow = 2,
    acOutputAbove = 3,
    acOutputBelow = 4,
    acReferenceAbove = 5,
    acReferenceBelow = 6,
};

enum AveragerType : int16_t { avgNone = 0, avgExponential = 1, avgPeakHold = 4 };

enum TraceChoice : int16_t { tcTrace2 = 0, tcTrace1 = 1, tcBoth = 2 };

// 5 + k is the output of general stage k (k = 1..6).
enum SpectrumSource : int16_t {
    ssInput1 = 0,
    ssInput2 = 1,
    ssEqOutput1 = 2,
    ssEqOutput2 = 3,
    ssLineOutput1 = 4,
    ssLineOutput2 = 5,
    ssStageOutput1 = 6,
    ssBroadband1 = 12,
    ssBroadband2 = 13,
};

// ---- The analyser settings record ----------------------------------------------------------

struct AnalyzerSettings {
    int16_t averagesExp;    // the unit averages 2^n spectra
    int16_t clearAverager;  // 1 = clear the averager at the next update
    int16_t run;            // 1 = run, 0 = hold
    int16_t averagerMode;   // AveragerType
    int16_t traceSelect;    // TraceChoice
    int16_t trace2Gain;     // dB
    int16_t trace2TapCode;  // derived from trace2Source by the device configuration
    int16_t trace2Source;   // SpectrumSource
    int16_t trace1Gain;     // dB
    int16_t trace1TapCode;  // derived from trace1Source
    int16_t trace1Source;   // SpectrumSource

    bool operator==(const AnalyzerSettings&) const = default;
};

static_assert(sizeof(AnalyzerSettings) == 22);
static_assert(offsetof(AnalyzerSettings, averagesExp) == 0);
static_assert(offsetof(AnalyzerSettings, trace2Gain) == 10);
static_assert(offsetof(AnalyzerSettings, trace1Source) == 20);

// ---- Index ranges --------------------------------------------------------------------------

template <class T> using PerStage = common::IndexedArray<T, 1, 6>;       // general stages
template <class T> using PerEq = common::IndexedArray<T, 1, 2>;          // equaliser stages
template <class T> using PerBroadband = common::IndexedArray<T, 1, 2>;   // broadband stages
template <class T> using PerAmountBlock = common::IndexedArray<T, 1, 8>; // stages 1..6, broadband 7..8
template <class T> using PerBlock = common::IndexedArray<T, 1, 10>;      // device blocks
template <class T, long Lo, long Hi> using PerStageOf = common::IndexedArray2<T, 1, 6, Lo, Hi>;
template <class T, long Lo, long Hi> using PerEqOf = common::IndexedArray2<T, 1, 2, Lo, Hi>;
template <class T, long Lo, long Hi> using PerBroadbandOf = common::IndexedArray2<T, 1, 2, Lo, Hi>;
template <class T, long Lo, long Hi> using PerBlockOf = common::IndexedArray2<T, 1, 10, Lo, Hi>;

constexpr int AdaptiveCoefCapacity = 8192;

// The parametric stages' input attenuator: 0.5 dB a step from ParAttenZero (0 dB) down to
// ParAttenMin (-60 dB), the range of their windows' slider.
constexpr int16_t ParAttenZero = 192;
constexpr int16_t ParAttenMin = 72;

// The last coefficients the program had for an adaptive stage (from a loaded file, the unit's
// read-back or a ".cof" recall), with the stage's type and filter length they were had for.
// Empty values: nothing kept.
struct KeptCoefficients {
    int16_t type;
    int16_t length;
    std::vector<int32_t> values;
    // Had while the stage was a right-channel stage of a stereo mode: only such a copy is a
    // Stereo Linked right copy's own.
    bool takenOnRight = false;
    bool operator==(const KeptCoefficients&) const = default;
};

// What the unit's block of an adaptive stage, or its solution of an ASIF slot, holds against the
// program's copy (the kept coefficients, the record's solution).
enum class UnitHolds : int16_t {
    empty,   // nothing of it: the unit must be given the copy (a pass emptied it, or the copy came
             // from a file or a recall)
    same,    // the copy
    newer,   // what the unit adapted since the copy was had, on device block `block`
    unknown, // an exchange that may have emptied it went unanswered
};
struct UnitFilter {
    UnitHolds holds = UnitHolds::empty;
    int16_t block = 0;   // with newer: the device block the stage adapted on
    bool right = false;  // with newer: that block was a right-channel block of a stereo mode
    bool given = false;  // a slot's recalled solution, owed to the unit once, adapting or not
    bool operator==(const UnitFilter&) const = default;
};

struct ConfigModel {
    // ==== modSettings: system settings ====
    std::string SetupDescription;  // double quotes become apostrophes when saved
    std::string WorkingFolder;     // empty: the program data folder
    int16_t ComPort;               // 1..9
    int16_t BaudIndex;             // 0..4 = 9600, 14400, 19200, 38400, 115200
    int16_t LimiterThreshold;      // 0..3 = -6, -9, -12, -15 dB
    AnalyzerSettings SpecSettings;
    int16_t NumFilters;            // general stages in use per channel, 1..6
    int16_t ChannelConfig;         // ChannelMode
    int16_t BandwidthIndex;        // BandwidthSetting
    int16_t LimiterOn;
    int16_t LimiterLinked;
    int16_t LimiterRelease;        // 0..3 = 0.125, 0.25, 0.5, 1.0 s
    int16_t AgcOn;
    int16_t AgcLinked;
    int16_t AgcRelease;            // 0..3 = 400, 200, 100, 50 ms
    int16_t AgcMaxGain;            // 0..6 = 5 .. 35 dB
    int16_t InputHpfOn;
    int16_t OutputHpfOn;
    int16_t InputHpfCutoff;        // Hz
    int16_t OutputHpfCutoff;       // Hz
    int16_t AdaptEnabled;          // adaptive filters adapt only while 1
    int16_t ProcEnabled;
    int16_t ChannelSwap;
    common::IndexedArray<int16_t, 0, 1> InputLevelPos;  // 192 = 0 dB, 0.5 dB per step
    int16_t LevelControlMode;      // 1 = input level controls disabled
    common::IndexedArray<float, 1, 4> SpareSingles;

    // ==== modSettings: stage types and switches ====
    PerStage<int16_t> StageType;   // FilterType
    PerStage<int16_t> StageActive;
    PerEq<int16_t> EqType;         // EqualizerType
    PerEq<int16_t> EqActive;
    PerBroadband<int16_t> BbType;  // BroadbandType
    PerBroadband<int16_t> BbActive;

    // ==== modSettings: fixed filters of the general stages ====
    PerStage<int16_t> LpfCutoff;
    PerStage<int16_t> LpfLength;
    PerStage<int16_t> LpfAtten;
    PerStage<int16_t> HpfCutoff;
    PerStage<int16_t> HpfLength;
    PerStage<int16_t> HpfAtten;
    PerStage<int16_t> BpfUpperCutoff;
    PerStage<int16_t> BpfLowerCutoff;
    PerStage<int16_t> BpfLength;
    PerStage<int16_t> BpfAtten;
    PerStage<int16_t> BsfUpperCutoff;
    PerStage<int16_t> BsfLowerCutoff;  // 0 is shown as "Out"
    PerStage<int16_t> BsfLength;
    PerStage<int16_t> BsfAtten;
    PerStage<int16_t> CombDelay;       // samples; shared by Comb and Inverse Comb
    PerStage<int16_t> CombLimit;       // Hz
    PerStage<int16_t> CombDepth;       // dB
    PerStage<int16_t> CombHarmonics;   // HarmonicSet
    PerStage<int16_t> NotchFreq;
    PerStage<int16_t> NotchWidth;
    PerStage<int16_t> NotchDepth;
    PerStage<int16_t> SlotFreq;
    PerStage<int16_t> SlotWidth;
    PerStage<int16_t> SlotAtten;
    PerStageOf<float, 0, 3> TriParCenter;     // fraction of the sample rate
    PerStageOf<float, 0, 3> TriParQ;
    PerStageOf<int16_t, 0, 3> TriParBoost;    // dB
    PerStageOf<int16_t, 0, 3> TriParActive;   // -1 / 0
    PerStage<int16_t> TriParInputAtten;       // 192 = 0 dB, 0.5 dB per step
    PerStage<int16_t> LceCompThresh;          // dB
    PerStage<int16_t> LceLimitThresh;         // dB
    PerStage<float> LceCompRatio;             // R:1
    PerStage<float> LceExpRatio;              // 1:E
    PerStage<int16_t> LceAttack;              // ms
    PerStage<int16_t> LceRelease;             // ms
    PerStageOf<int16_t, 0, 19> GraphicGains;  // dB of attenuation per band

    // ==== modSettings: Multiple Notch and Multiple Slot (16 bands) ====
    PerStageOf<int16_t, 1, 16> MNotchFreq;   // Hz; 0 = band off
    PerStageOf<int16_t, 1, 16> MNotchWidth;  // transform bins
    PerStageOf<int16_t, 1, 16> MSlotFreq;
    PerStageOf<int16_t, 1, 16> MSlotWidth;

    // ==== modSettings: Spectral Inverse ====
    PerStage<int16_t> SifLowerBin;  // analyser lines
    PerStage<int16_t> SifUpperBin;
    PerStage<int16_t> SifShape;     // OutputShapeType
    PerStage<int16_t> SifMode;      // SifOperation
    PerStageOf<float, 0, 512> SifCurve;        // dB per line, never above 0
    PerStageOf<float, 0, 460> SifCustomCurve;  // dB per line
    PerStage<int16_t> SifAverages;
    PerStage<int16_t> SifAnalyzerGain;

    // ==== modSettings: amounts, output gains, graphic gains ====
    PerAmountBlock<int16_t> BlockAtten;        // Q15 amount 0..32767
    PerAmountBlock<int16_t> BlockOutputGain;   // linear x 16 (16 = 0 dB)
    PerBlockOf<int16_t, 0, 19> BlockGraphicGains;  // rows 1..6 derived, 9..10 equaliser settings

    // ==== modSettings: drawn curves ====
    PerEqOf<float, 0, 128> SpectralCurve;  // points 0..114 used
    PerStageOf<float, 0, 512> HiResCurve;  // lines 0..459 used

    // ==== Broadband stages ====
    PerBroadbandOf<float, 0, 19> NoiseEqReduction;  // fraction 0..1 per band
    PerBroadband<NoiseParams> BroadbandParams;
    PerBroadbandOf<float, 0, 460> AsifCustomCurve;  // dB per line

    // ==== modAsifSettings ====
    PerBroadband<AsifSettings> Asif;
    AsifSettings AsifScratch;  // working record while an ASIF settings file is stored

    // ==== modAdaptiveSettings ====
    PerStage<int16_t> OneChFilterSize;      // taps
    PerStage<int16_t> RcFilterSize;
    PerStage<int16_t> OneChMu;              // slider value
    PerStage<int16_t> RcMu;
    PerStage<int16_t> OneChPredSpan;        // samples, minus 1
    PerStage<int16_t> RcDelay;              // samples, minus 1
    PerStage<int16_t> OneChAutoNormalize;
    PerStage<int16_t> RcAutoNormalize;
    PerStage<int16_t> OneChProcOutput;      // ProcessorOutput
    PerStage<int16_t> RcProcOutput;
    PerStage<int16_t> RcDelayChannel;       // DelayChannel
    PerStage<int16_t> OneChAdaptCondition;  // AdaptCondition
    PerStage<int16_t> RcAdaptCondition;
    PerStage<int16_t> OneChThreshold;       // dB (negative)
    PerStage<int16_t> RcThreshold;
    PerStage<int16_t> StageAdapt;           // 1 adapts / 0 frozen
    PerStage<int16_t> AdaptClearRequest;    // (modSettings) -1 = clear at the next update
    PerStage<int16_t> RefSecondChannel;     // (modSettings) 1 = reference canceller in channel 2
    common::IndexedArray<int32_t, 0, AdaptiveCoefCapacity - 1> AdaptiveCoefs;
    int16_t AdaptiveCoefCount;
    // What a save writes for a stage whose coefficients the unit cannot give now.
    PerStage<KeptCoefficients> KeptCoefs;
    // What the unit holds against KeptCoefs and against each slot's ASIF solution; changed only
    // by the transitions of config/kept_filters.h.
    PerStage<UnitFilter> StageUnit;
    PerBroadband<UnitFilter> SlotUnit;

    // ==== Per-block arrays: rows 9 and 10 are the equaliser stages' settings; rows 1..8 are
    // derived by the device configuration ====
    PerBlockOf<float, 0, 3> BlockParCenter;
    PerBlockOf<float, 0, 3> BlockParQ;
    PerBlockOf<int16_t, 0, 3> BlockParBoost;
    PerBlockOf<int16_t, 0, 3> BlockParActive;
    PerBlock<int16_t> BlockParInputAtten;
    PerBlock<int16_t> BlockCompThresh;
    PerBlock<int16_t> BlockLimitThresh;
    PerBlock<int16_t> BlockAttack;
    PerBlock<int16_t> BlockRelease;
    PerBlock<float> BlockCompRatio;
    PerBlock<float> BlockExpRatio;

    bool operator==(const ConfigModel&) const = default;
};

// The process-wide model.
ConfigModel& Model();

} // namespace settings
