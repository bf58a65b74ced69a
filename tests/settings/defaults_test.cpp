/*
 * Tests the settings layer's three entry points on a ConfigModel: InitSettings writes a fixed list
 * of defaults and leaves every other member as it was; ValidateSettings clamps or masks values
 * that need no DSP limits; ValidateStageLimits applies the ValidateSettings rules and then limits
 * per-stage values against a config::DspLimits. Validation rules are rows of a Case table, each
 * pairing a setter with a predicate and run on a fresh default model. The last tests follow the
 * program's order of calls: initialise while the limits are still zero, validate a loaded file,
 * then validate again with full limits, and check that a repeated validation changes nothing.
 */
#include "model_fixture.h"

#include "settings/asif_settings.h"
#include "settings/noise_params.h"

#include <gtest/gtest.h>

using namespace settings;
using modeltest::defaultModel;
using modeltest::limitsFor;
using modeltest::zeroModel;

// Stage arrays are read at 1..6, block arrays at 1..10 and the two equaliser and broadband
// channels at 1..2; index 0 of these arrays is not checked here.
TEST(InitSettings, GivesTheDefaultsOnAZeroModel)
{
    // As at program start: nothing derived yet.
    auto m = zeroModel();
    // A value-initialised DspLimits has every derived limit at zero, as before the first full
    // configuration, so these defaults must come out without any derived limit.
    InitSettings(*m, config::DspLimits{});

    // Port 1 is also the lowest port ValidateSettings accepts: the rules table turns 0 into 1 and
    // 12 into 9.
    EXPECT_EQ(m->ComPort, 1);
    EXPECT_EQ(m->BaudIndex, 4);
    EXPECT_EQ(m->NumFilters, 1);
    EXPECT_EQ(m->ChannelConfig, 0);
    // Index 0 means a 7200 Hz sample rate and a 3200 Hz bandwidth in the conversion tables, which
    // is why the Asif records below hold 3600 and 3200.
    EXPECT_EQ(m->BandwidthIndex, 0);
    EXPECT_EQ(m->SpecSettings.clearAverager, 1);
    EXPECT_EQ(m->SpecSettings.run, 1);
    EXPECT_EQ(m->SpecSettings.averagesExp, 1);
    EXPECT_EQ(m->SpecSettings.trace1Source, 0);
    EXPECT_EQ(m->SpecSettings.trace2Source, 2);
    EXPECT_EQ(m->ProcEnabled, 1);
    EXPECT_EQ(m->AdaptEnabled, 1);
    // 200 Hz lies inside the 100..500 range that ValidateSettings keeps for both high-pass
    // cutoffs, so validation leaves these defaults alone.
    EXPECT_EQ(m->InputHpfCutoff, 200);
    EXPECT_EQ(m->OutputHpfCutoff, 200);
    EXPECT_EQ(m->InputHpfOn, 1);
    EXPECT_EQ(m->OutputHpfOn, 1);
    // 192 lies inside the 96..255 range that ValidateSettings holds input level positions to.
    EXPECT_EQ(m->InputLevelPos[0], 192);
    EXPECT_EQ(m->InputLevelPos[1], 192);
    EXPECT_EQ(m->LevelControlMode, 1);
    // A first stereo runs the limiter and the AGC linked.
    EXPECT_EQ(m->LimiterLinked, 1);
    EXPECT_EQ(m->AgcLinked, 1);
    for (long s = 1; s <= 6; ++s) {
        // All six stages start as one-channel adaptive with adaptation on, but only stage 1 is
        // switched on.
        EXPECT_EQ(m->StageType[s], ftOneChAdaptive);
        EXPECT_EQ(m->StageActive[s], s == 1 ? 1 : 0);
        EXPECT_EQ(m->StageAdapt[s], 1);
        // A step size of 4 lies within the 0..2047 clamp, and the -10 thresholds lie inside the
        // -50..-1 window that the threshold rules keep.
        EXPECT_EQ(m->OneChMu[s], 4);
        EXPECT_EQ(m->RcMu[s], 4);
        EXPECT_EQ(m->OneChThreshold[s], -10);
        EXPECT_EQ(m->RcThreshold[s], -10);
        EXPECT_EQ(m->TriParInputAtten[s], 192);
        EXPECT_EQ(m->TriParCenter(s, 3), 0.25f);
        EXPECT_EQ(m->TriParQ(s, 0), 1.5f);
        // -1 is the 'on' value of a section switch; validation turns any nonzero switch into -1.
        EXPECT_EQ(m->TriParActive(s, 2), -1);
        EXPECT_EQ(m->LceCompRatio[s], 1.0f);
        EXPECT_EQ(m->LceAttack[s], 50);
        EXPECT_EQ(m->LceRelease[s], 200);
        // A stage never set opens its lowpass, notch and slot at 100 Hz.
        EXPECT_EQ(m->LpfCutoff[s], 100);
        EXPECT_EQ(m->NotchFreq[s], 100);
        EXPECT_EQ(m->SlotFreq[s], 100);
    }
    for (long b = 1; b <= 8; ++b) {
        // 16 is unity in the Q4 gain format, 0 dB by Q4GainToDb, and 32767 is the top of the
        // 16-bit word.
        EXPECT_EQ(m->BlockAtten[b], 32767);
        EXPECT_EQ(m->BlockOutputGain[b], 16);
    }
    for (long e = 1; e <= 2; ++e) {
        EXPECT_EQ(m->EqType[e], 0);
        EXPECT_EQ(m->EqActive[e], e == 1 ? 1 : 0);
        EXPECT_EQ(m->BbType[e], 0);
        EXPECT_EQ(m->BbActive[e], 0);
        NoiseParams preset{};
        // The broadband record is compared with what DefaultNoiseParams returns for preset 0, so
        // changes to those defaults need no matching edit here.
        DefaultNoiseParams(preset, 0);
        EXPECT_EQ(m->BroadbandParams[e], preset);
        EXPECT_EQ(m->Asif[e].nyquistHz, 3600);
        EXPECT_EQ(m->Asif[e].upperHz, 3200);
        EXPECT_EQ(m->Asif[e].channels, 1);
        EXPECT_EQ(m->Asif[e].solutionData[511], 1.0f);
    }
    for (long b = 9; b <= 10; ++b) {
        // Block rows 9 and 10 get the same parametric and dynamics defaults as the stages'
        // tri-parametric and Lce values.
        EXPECT_EQ(m->BlockParCenter(b, 3), 0.25f);
        EXPECT_EQ(m->BlockParQ(b, 3), 1.5f);
        EXPECT_EQ(m->BlockParActive(b, 0), -1);
        EXPECT_EQ(m->BlockParInputAtten[b], 192);
        EXPECT_EQ(m->BlockCompRatio[b], 1.0f);
        EXPECT_EQ(m->BlockExpRatio[b], 1.0f);
        EXPECT_EQ(m->BlockAttack[b], 50);
        EXPECT_EQ(m->BlockRelease[b], 200);
    }
    // Rows of the device configuration are not model defaults.
    EXPECT_EQ(m->BlockParQ(1, 0), 0.0f);
    EXPECT_EQ(m->BlockCompRatio[8], 0.0f);
}

TEST(InitSettings, LeavesEverythingOutsideItsListAlone)
{
    // Each value set below sits outside the defaults' list, some in arrays whose other rows
    // InitSettings does write: BlockParQ row 2 against rows 9 and 10.
    auto m = zeroModel();
    m->SetupDescription = "kept";
    m->WorkingFolder = "/work/folder";
    m->LimiterThreshold = 2;
    m->LimiterOn = 1;
    m->LimiterRelease = 3;
    m->AgcOn = 1;
    m->AgcMaxGain = 5;
    m->SpecSettings.traceSelect = 1;
    m->SpecSettings.trace1Gain = 7;
    m->SpecSettings.trace2Gain = -7;
    m->SpecSettings.trace1TapCode = 21;
    m->SpecSettings.trace2TapCode = 22;
    m->HpfCutoff[3] = 1234;
    m->NotchWidth[6] = 33;
    m->CombDelay[2] = 99;
    // MNotchFreq 2500 lies under the 8000 Hz bandwidth of the limits used below, so no frequency
    // rule can move it.
    m->MNotchFreq(4, 16) = 2500;
    m->MSlotWidth(1, 1) = 17;
    m->SifLowerBin[2] = 20;
    m->SifUpperBin[2] = 300;
    m->SifShape[5] = 3;
    m->SifAnalyzerGain[1] = -12;
    m->BlockGraphicGains(9, 5) = 12;
    m->OneChFilterSize[1] = 500;
    m->RcDelay[6] = 100;
    m->RcDelayChannel[4] = 1;
    m->RcAdaptCondition[3] = 5;
    // -1 is kept because no validation rule limits AdaptClearRequest, as the 'values no rule
    // limits' row shows.
    m->AdaptClearRequest[2] = -1;
    m->AdaptiveCoefs[8191] = -123456;
    m->AdaptiveCoefCount = 1024;
    m->AsifScratch.lowerHz = 77;
    m->BlockParQ(2, 1) = 3.0f;

    // Every value set above is already in range for the 8 kHz limits, so any change seen below can
    // only come from the defaults.
    InitSettings(*m, limitsFor(8000));

    EXPECT_EQ(m->SetupDescription, "kept");
    EXPECT_EQ(m->WorkingFolder, "/work/folder");
    EXPECT_EQ(m->LimiterThreshold, 2);
    EXPECT_EQ(m->LimiterOn, 1);
    EXPECT_EQ(m->LimiterRelease, 3);
    EXPECT_EQ(m->AgcOn, 1);
    EXPECT_EQ(m->AgcMaxGain, 5);
    EXPECT_EQ(m->SpecSettings.traceSelect, 1);
    EXPECT_EQ(m->SpecSettings.trace1Gain, 7);
    EXPECT_EQ(m->SpecSettings.trace2Gain, -7);
    EXPECT_EQ(m->SpecSettings.trace1TapCode, 21);
    EXPECT_EQ(m->SpecSettings.trace2TapCode, 22);
    EXPECT_EQ(m->HpfCutoff[3], 1234);
    EXPECT_EQ(m->NotchWidth[6], 33);
    EXPECT_EQ(m->CombDelay[2], 99);
    EXPECT_EQ(m->MNotchFreq(4, 16), 2500);
    EXPECT_EQ(m->MSlotWidth(1, 1), 17);
    EXPECT_EQ(m->SifLowerBin[2], 20);
    EXPECT_EQ(m->SifUpperBin[2], 300);
    EXPECT_EQ(m->SifShape[5], 3);
    EXPECT_EQ(m->SifAnalyzerGain[1], -12);
    EXPECT_EQ(m->BlockGraphicGains(9, 5), 12);
    EXPECT_EQ(m->OneChFilterSize[1], 500);
    EXPECT_EQ(m->RcDelay[6], 100);
    EXPECT_EQ(m->RcDelayChannel[4], 1);
    EXPECT_EQ(m->RcAdaptCondition[3], 5);
    EXPECT_EQ(m->AdaptClearRequest[2], -1);
    EXPECT_EQ(m->AdaptiveCoefs[8191], -123456);
    EXPECT_EQ(m->AdaptiveCoefCount, 1024);
    EXPECT_EQ(m->AsifScratch.lowerHz, 77);
    EXPECT_EQ(m->BlockParQ(2, 1), 3.0f);
}

TEST(InitSettings, ResetsEveryValueOfItsListWhateverItHeld)
{
    // Values a previous setup could have left in every member the defaults cover, each one
    // in range so that the validation at the end cannot mend a value the defaults missed.
    const config::DspLimits lim = limitsFor(8000);
    auto m = zeroModel();
    m->ComPort = 3;
    m->BaudIndex = 1;
    m->NumFilters = 4;
    m->ChannelConfig = cmStereoIndependent;
    m->BandwidthIndex = bw8k;
    m->SpecSettings.clearAverager = 0;
    m->SpecSettings.run = 0;
    m->SpecSettings.averagesExp = 5;
    m->SpecSettings.averagerMode = avgPeakHold;
    m->SpecSettings.trace1Source = 7;
    m->SpecSettings.trace2Source = 12;
    m->ProcEnabled = 0;
    m->AdaptEnabled = 0;
    m->ChannelSwap = 1;
    m->InputHpfCutoff = 300;
    m->OutputHpfCutoff = 400;
    m->InputHpfOn = 0;
    m->OutputHpfOn = 0;
    // fill covers every element, so an element the defaults skipped would keep 100 or 2.5 and fail
    // the comparison at the end.
    m->InputLevelPos.fill(100);
    m->LevelControlMode = 0;
    m->LimiterLinked = 0;
    m->AgcLinked = 0;
    m->SpareSingles.fill(2.5f);
    for (long e = 1; e <= 2; ++e) {
        m->EqType[e] = eqDualParametric;
        m->EqActive[e] = 1;
        m->BbType[e] = bbAsif;
        m->BbActive[e] = 1;
        // 0.5 lies in the 0..1 range that validation keeps for equaliser reductions, so only the
        // defaults can bring it back.
        m->NoiseEqReduction(e, 19) = 0.5f;
        m->BroadbandParams[e].minimizationBuffers = 50;
        m->Asif[e].lowerHz = 100;
        m->Asif[e].solutionData[7] = 0.25f;
        // -3 dB lies inside the -60..0 curve range, so the closing validation would leave it as it
        // is.
        m->AsifCustomCurve(e, 460) = -3.0f;
        m->SpectralCurve(e, 128) = -3.0f;
    }
    for (long s = 1; s <= 6; ++s) {
        m->StageType[s] = ftNotch;
        m->StageActive[s] = 1;
        m->StageAdapt[s] = 0;
        m->OneChAdaptCondition[s] = acOutputAbove;
        m->OneChMu[s] = 100;
        m->RcMu[s] = 200;
        m->OneChThreshold[s] = -30;
        m->RcThreshold[s] = -40;
        m->RefSecondChannel[s] = 1;
        m->TriParInputAtten[s] = 150;
        m->TriParCenter(s, 3) = 0.1f;
        m->TriParQ(s, 3) = 3.0f;
        m->TriParBoost(s, 3) = 5;
        m->TriParActive(s, 3) = 0;
        m->LceCompThresh[s] = -20;
        m->LceLimitThresh[s] = -10;
        m->LceCompRatio[s] = 4.0f;
        m->LceExpRatio[s] = 2.0f;
        m->LceAttack[s] = 10;
        m->LceRelease[s] = 500;
        m->GraphicGains(s, 19) = 7;
        m->SifCurve(s, 512) = -3.0f;
        m->SifCustomCurve(s, 460) = -3.0f;
        m->HiResCurve(s, 512) = -3.0f;
    }
    for (long b = 1; b <= 8; ++b) {
        m->BlockAtten[b] = 1000;
        m->BlockOutputGain[b] = 32;
    }
    for (long b = 9; b <= 10; ++b) {
        m->BlockParCenter(b, 3) = 0.1f;
        m->BlockParQ(b, 0) = 3.0f;
        m->BlockParBoost(b, 1) = -5;
        m->BlockParActive(b, 3) = 0;
        m->BlockParInputAtten[b] = 150;
        m->BlockCompThresh[b] = -20;
        m->BlockLimitThresh[b] = -10;
        m->BlockCompRatio[b] = 4.0f;
        m->BlockExpRatio[b] = 2.0f;
        m->BlockAttack[b] = 10;
        m->BlockRelease[b] = 500;
    }
    // The same limits go to InitSettings and to defaultModel, so any difference comes from members
    // the defaults failed to rewrite.
    InitSettings(*m, lim);
    // Comparing whole models with ConfigModel's operator== also catches members the other
    // InitSettings tests do not name.
    EXPECT_TRUE(*m == *defaultModel(lim));
}

TEST(InitSettings, ReportGraphPositions)
{
    // Points 0 and 1 share x 514: the first point does not follow the spacing, which would put it
    // at 500.
    EXPECT_EQ(SifCurveX()[0], 514);
    EXPECT_EQ(SifCurveX()[1], 514);
    // The SIF positions follow 500 + round(i × 7123.478 / 512); for index 459 that is 500 +
    // 6386.1, giving 6886.
    EXPECT_EQ(SifCurveX()[459], 6886);
    EXPECT_EQ(SifCurveX()[512], 7623);  // round(7123.478) + 500
    // The spectral points are evenly spaced 3200 per 57 points: index 57 is 500 + 3200 = 3700 and
    // index 114 is 500 + 6400 = 6900.
    EXPECT_EQ(SpectralCurveX()[0], 500);
    EXPECT_EQ(SpectralCurveX()[57], 3700);
    EXPECT_EQ(SpectralCurveX()[114], 6900);
    EXPECT_EQ(HiResCurveX()[1], 514);
    // HiRes spacing spreads 6400 over 459 points, so index 459 lands at 6900, the right end of the
    // spectral curve.
    EXPECT_EQ(HiResCurveX()[459], 6900);
}

// One rule row: what labels a failure through SCOPED_TRACE, set breaks a valid model and holds
// checks the validated result. Both are plain function pointers, so every lambda in the tables
// must capture nothing.
struct Case {
    const char* what;
    void (*set)(ConfigModel&);
    bool (*holds)(const ConfigModel&);
};

// Each case starts from the defaults at 8 kHz, changes some values, validates and checks.
const Case validateCases[] = {
    {"ComPort 12 -> 9", [](ConfigModel& m) { m.ComPort = 12; }, [](const ConfigModel& m) { return m.ComPort == 9; }},
    {"ComPort 0 -> 1", [](ConfigModel& m) { m.ComPort = 0; }, [](const ConfigModel& m) { return m.ComPort == 1; }},
    {"BaudIndex -1 -> 0", [](ConfigModel& m) { m.BaudIndex = -1; }, [](const ConfigModel& m) { return m.BaudIndex == 0; }},
    {"LimiterThreshold 6 -> 2 (mask)", [](ConfigModel& m) { m.LimiterThreshold = 6; },
     [](const ConfigModel& m) { return m.LimiterThreshold == 2; }},
    {"AgcRelease -1 -> 3 (mask)", [](ConfigModel& m) { m.AgcRelease = -1; }, [](const ConfigModel& m) { return m.AgcRelease == 3; }},
    {"AgcMaxGain -1 -> 0 (clamp)", [](ConfigModel& m) { m.AgcMaxGain = -1; }, [](const ConfigModel& m) { return m.AgcMaxGain == 0; }},
    {"averagesExp 17 -> 1", [](ConfigModel& m) { m.SpecSettings.averagesExp = 17; },
     [](const ConfigModel& m) { return m.SpecSettings.averagesExp == 1; }},
    {"NumFilters 9 -> 6", [](ConfigModel& m) { m.NumFilters = 9; }, [](const ConfigModel& m) { return m.NumFilters == 6; }},
    {"trace sources masked, gains clamped",
     [](ConfigModel& m) {
         // Sources keep their low five bits: 33 & 31 = 1 and -1 & 31 = 31. The gains are instead
         // clamped to -40..40.
         m.SpecSettings.trace1Source = 33;
         m.SpecSettings.trace2Source = -1;
         m.SpecSettings.trace1Gain = 41;
         m.SpecSettings.trace2Gain = -41;
         m.SpecSettings.traceSelect = 3;
     },
     [](const ConfigModel& m) {
         const auto& s = m.SpecSettings;
         return s.trace1Source == 1 && s.trace2Source == 31 && s.trace1Gain == 40 && s.trace2Gain == -40 &&
                s.traceSelect == 2;
     }},
    {"channel and bandwidth clamped", [](ConfigModel& m) { m.ChannelConfig = 3; m.BandwidthIndex = -2; },
     [](const ConfigModel& m) { return m.ChannelConfig == 2 && m.BandwidthIndex == 0; }},
    {"switches masked",
     [](ConfigModel& m) { m.LimiterOn = 3; m.AgcLinked = 2; m.OutputHpfOn = 2; m.ChannelSwap = -1; m.StageActive[3] = 2; },
     [](const ConfigModel& m) {
         // These switches keep only their lowest bit: 3 gives 1, 2 gives 0, and -1 in two's
         // complement gives 1.
         return m.LimiterOn == 1 && m.AgcLinked == 0 && m.OutputHpfOn == 0 && m.ChannelSwap == 1 && m.StageActive[3] == 0;
     }},
    {"high-pass cutoffs 100..500", [](ConfigModel& m) { m.InputHpfCutoff = 99; m.OutputHpfCutoff = 501; },
     [](const ConfigModel& m) { return m.InputHpfCutoff == 100 && m.OutputHpfCutoff == 500; }},
    {"SIF bins 455 / 300 -> 449 / 459", [](ConfigModel& m) { m.SifLowerBin[2] = 455; m.SifUpperBin[2] = 300; },
     [](const ConfigModel& m) { return m.SifLowerBin[2] == 449 && m.SifUpperBin[2] == 459; }},
    {"SifCurve +3 -> 0, -200 stays", [](ConfigModel& m) { m.SifCurve(1, 0) = 3.0f; m.SifCurve(6, 512) = -200.0f; },
     [](const ConfigModel& m) { return m.SifCurve(1, 0) == 0.0f && m.SifCurve(6, 512) == -200.0f; }},
    {"curves -60..0",
     [](ConfigModel& m) {
         // These four curves are clamped to -60..0, unlike SifCurve in the row above, where -200
         // stays and only values over 0 are cut.
         m.HiResCurve(3, 512) = -61.0f;
         m.SifCustomCurve(1, 460) = 2.0f;
         m.SpectralCurve(2, 128) = -70.0f;
         m.AsifCustomCurve(2, 460) = 5.0f;
     },
     [](const ConfigModel& m) {
         return m.HiResCurve(3, 512) == -60.0f && m.SifCustomCurve(1, 460) == 0.0f &&
                m.SpectralCurve(2, 128) == -60.0f && m.AsifCustomCurve(2, 460) == 0.0f;
     }},
    {"BlockOutputGain 0 -> 1, BlockAtten -1 -> 0", [](ConfigModel& m) { m.BlockOutputGain[8] = 0; m.BlockAtten[7] = -1; },
     [](const ConfigModel& m) { return m.BlockOutputGain[8] == 1 && m.BlockAtten[7] == 0; }},
    {"MNotchWidth 0 -> 1, 401 kept, 402 -> 401; MSlotWidth 201 and 401 kept, 500 -> 401",
     [](ConfigModel& m) {
         // The commas join three assignments into one expression; they still run left to right.
         m.MNotchWidth(3, 16) = 0, m.MNotchWidth(3, 15) = 401, m.MNotchWidth(3, 14) = 402;
         m.MSlotWidth(6, 1) = 201, m.MSlotWidth(6, 2) = 401, m.MSlotWidth(6, 3) = 500;
     },
     [](const ConfigModel& m) {
         return m.MNotchWidth(3, 16) == 1 && m.MNotchWidth(3, 15) == 401 && m.MNotchWidth(3, 14) == 401 &&
                m.MSlotWidth(6, 1) == 201 && m.MSlotWidth(6, 2) == 401 && m.MSlotWidth(6, 3) == 401;
     }},
    {"multiple notch and slot frequencies 0..bandwidth of the index",
     [](ConfigModel& m) { m.BandwidthIndex = 3; m.MNotchFreq(1, 1) = 9000; m.MNotchFreq(2, 2) = -5; m.MSlotFreq(3, 3) = 5000; },
     [](const ConfigModel& m) { return m.MNotchFreq(1, 1) == 8000 && m.MNotchFreq(2, 2) == 0 && m.MSlotFreq(3, 3) == 5000; }},
    {"multiple slot at a lower bandwidth index", [](ConfigModel& m) { m.BandwidthIndex = 0; m.MSlotFreq(4, 9) = 5000; },
     [](const ConfigModel& m) { return m.MSlotFreq(4, 9) == 3200; }},
    {"adaptive words",
     [](ConfigModel& m) {
         // The two-state words follow different rules: RcAutoNormalize 2 becomes 1 and
         // OneChProcOutput -1 becomes 0, a clamp to 0..1, while StageAdapt 2 becomes 0 as a
         // low-bit mask gives.
         m.OneChMu[1] = 2048;
         m.RcMu[2] = -1;
         m.RcAutoNormalize[3] = 2;
         m.OneChProcOutput[4] = -1;
         m.RcDelayChannel[5] = 3;
         m.StageAdapt[6] = 2;
     },
     [](const ConfigModel& m) {
         return m.OneChMu[1] == 2047 && m.RcMu[2] == 0 && m.RcAutoNormalize[3] == 1 && m.OneChProcOutput[4] == 0 &&
                m.RcDelayChannel[5] == 1 && m.StageAdapt[6] == 0;
     }},
    {"adapt conditions and thresholds",
     [](ConfigModel& m) {
         // The one-channel condition tops out at 4 and the reference condition at 6; the
         // one-channel threshold may not reach 0, and the reference threshold stops at -50.
         m.OneChAdaptCondition[1] = 5;
         m.RcAdaptCondition[1] = 7;
         m.RcAdaptCondition[2] = 6;
         m.OneChThreshold[1] = 0;
         m.RcThreshold[1] = -51;
     },
     [](const ConfigModel& m) {
         return m.OneChAdaptCondition[1] == 4 && m.RcAdaptCondition[1] == 6 && m.RcAdaptCondition[2] == 6 &&
                m.OneChThreshold[1] == -1 && m.RcThreshold[1] == -50;
     }},
    {"stage type and spectral inverse words",
     [](ConfigModel& m) { m.StageType[2] = 17; m.SifAverages[2] = 9; m.SifAnalyzerGain[2] = 50; m.SifShape[2] = 4; m.SifMode[2] = -1; },
     [](const ConfigModel& m) {
         // StageType and SifAnalyzerGain are capped at 16 and 40; SifShape 4 becomes 3 and SifMode
         // -1 becomes 0, both clamps rather than masks.
         return m.StageType[2] == 16 && m.SifAverages[2] == 1 && m.SifAnalyzerGain[2] == 40 && m.SifShape[2] == 3 &&
                m.SifMode[2] == 0;
     }},
    {"graphic gains 0..40",
     [](ConfigModel& m) { m.BlockGraphicGains(9, 19) = 41; m.BlockGraphicGains(1, 0) = -1; m.GraphicGains(6, 19) = 99; },
     [](const ConfigModel& m) {
         // The same 0..40 clamp holds for block rows and stage rows alike.
         return m.BlockGraphicGains(9, 19) == 40 && m.BlockGraphicGains(1, 0) == 0 && m.GraphicGains(6, 19) == 40;
     }},
    {"broadband and equaliser types",
     [](ConfigModel& m) { m.BbType[2] = 3; m.EqType[1] = 4; m.EqActive[2] = 3; m.NoiseEqReduction(1, 19) = 1.5f; },
     [](const ConfigModel& m) {
         // EqActive 3 becomes 1, where a low-bit mask would also give 1, and the reduction 1.5 is
         // cut to the top of its 0..1 range.
         return m.BbType[2] == 2 && m.EqType[1] == 3 && m.EqActive[2] == 1 && m.NoiseEqReduction(1, 19) == 1.0f;
     }},
    {"broadband records limited",
     [](ConfigModel& m) {
         // 250 buffers are cut to 100, a negative subtraction floor rises to 0, and an adapt rate
         // of 0 is lifted to 0.0001 rather than left at zero.
         m.BroadbandParams[1].minimizationBuffers = 250;
         m.BroadbandParams[2].noiseSubtractionFloor = -0.5f;
         m.Asif[1].adaptRate = 0.0f;
         m.Asif[2].lowerHz = 20000;  // to 3200, then 100 Hz below the upper limit's 3200
     },
     [](const ConfigModel& m) {
         return m.BroadbandParams[1].minimizationBuffers == 100 && m.BroadbandParams[2].noiseSubtractionFloor == 0.0f &&
                m.Asif[1].adaptRate == 0.0001f && m.Asif[2].lowerHz == 3100 && m.Asif[2].upperHz == 3200;
     }},
    {"compressor limits",
     [](ConfigModel& m) {
         // Stages and block rows share the dynamics limits: thresholds -90..0, compression ratio
         // at least 1, expansion ratio at most 100, attack 1..250 and release 50..2000.
         m.LceCompThresh[1] = -91;
         m.LceLimitThresh[1] = 1;
         m.LceCompRatio[1] = 0.5f;
         m.LceExpRatio[1] = 101.0f;
         m.LceAttack[1] = 0;
         m.LceRelease[1] = 49;
         m.BlockRelease[10] = 2001;
         m.BlockAttack[9] = 251;
         m.BlockCompRatio[9] = 0.0f;
     },
     [](const ConfigModel& m) {
         return m.LceCompThresh[1] == -90 && m.LceLimitThresh[1] == 0 && m.LceCompRatio[1] == 1.0f &&
                m.LceExpRatio[1] == 100.0f && m.LceAttack[1] == 1 && m.LceRelease[1] == 50 && m.BlockRelease[10] == 2000 &&
                m.BlockAttack[9] == 250 && m.BlockCompRatio[9] == 1.0f;
     }},
    {"parametric sections; equaliser section 3 left alone",
     [](ConfigModel& m) {
         // Stage sections cap Q between 0.29 and its upper limit, the centre at 0.45 and boost at
         // 16; block rows cap Q at 6 and cut at -60, but section 3 of the block rows is not
         // touched.
         m.TriParQ(6, 3) = 0.1f;
         m.TriParCenter(6, 3) = 0.5f;
         m.TriParBoost(6, 3) = 17;
         m.BlockParQ(9, 2) = 7.0f;
         m.BlockParBoost(10, 2) = -61;
         m.BlockParQ(9, 3) = 9.0f;
         m.BlockParBoost(10, 3) = -61;
     },
     [](const ConfigModel& m) {
         return m.TriParQ(6, 3) == 0.29f && m.TriParCenter(6, 3) == 0.45f && m.TriParBoost(6, 3) == 16 &&
                m.BlockParQ(9, 2) == 6.0f && m.BlockParBoost(10, 2) == -60 && m.BlockParQ(9, 3) == 9.0f &&
                m.BlockParBoost(10, 3) == -61;
     }},
    {"input level positions 96..255", [](ConfigModel& m) { m.InputLevelPos[0] = 95; m.InputLevelPos[1] = 256; },
     [](const ConfigModel& m) { return m.InputLevelPos[0] == 96 && m.InputLevelPos[1] == 255; }},
    {"section switches on (-1) or off (0), attenuators within their slider (72..192)",
     [](ConfigModel& m) {
         // Any nonzero switch becomes -1 and 0 stays 0; attenuators are clamped to 72..192, so 100
         // stays.
         m.TriParActive(1, 0) = 1;
         m.TriParActive(6, 3) = 5;
         m.TriParActive(2, 1) = 0;
         m.BlockParActive(9, 1) = 1;
         m.BlockParActive(10, 3) = -2;
         m.BlockParActive(10, 0) = 0;
         m.TriParInputAtten[1] = 999;
         m.TriParInputAtten[6] = 71;
         m.TriParInputAtten[3] = 100;
         m.BlockParInputAtten[9] = -3;
         m.BlockParInputAtten[10] = 193;
     },
     [](const ConfigModel& m) {
         return m.TriParActive(1, 0) == -1 && m.TriParActive(6, 3) == -1 && m.TriParActive(2, 1) == 0 &&
                m.BlockParActive(9, 1) == -1 && m.BlockParActive(10, 3) == -1 && m.BlockParActive(10, 0) == 0 &&
                m.TriParInputAtten[1] == 192 && m.TriParInputAtten[6] == 72 && m.TriParInputAtten[3] == 100 &&
                m.BlockParInputAtten[9] == 72 && m.BlockParInputAtten[10] == 192;
     }},
    {"values no rule limits",
     [](ConfigModel& m) {
         // These members pass through ValidateSettings unchanged even far outside their default
         // values.
         m.LevelControlMode = 5;
         m.SpareSingles[4] = 1e30f;
         m.AdaptClearRequest[1] = 7;
         m.RefSecondChannel[1] = 3;
         m.SpecSettings.averagerMode = 9;
         m.SpecSettings.run = 5;
     },
     [](const ConfigModel& m) {
         return m.LevelControlMode == 5 && m.SpareSingles[4] == 1e30f && m.AdaptClearRequest[1] == 7 &&
                m.RefSecondChannel[1] == 3 && m.SpecSettings.averagerMode == 9 && m.SpecSettings.run == 5;
     }},
};

TEST(ValidateSettings, RulesTable)
{
    for (const Case& c : validateCases) {
        SCOPED_TRACE(c.what);
        // A fresh model for each row keeps one row's out-of-range values from reaching the next.
        auto m = defaultModel();
        c.set(*m);
        ValidateSettings(*m);
        EXPECT_TRUE(c.holds(*m));
    }
}

// Stage 4 gets other limits than the rest, so that a rule that reads the wrong stage shows.
config::DspLimits stageLimits()
{
    // Stage 4's fixed-tap limit of 976 makes its length cap 976 / 2 - 1 = 487, against 1024 / 2 -
    // 1 = 511 for the other stages.
    config::DspLimits lim = limitsFor(3200, 1024, 1024);
    lim.StageMaxTapsFixed[4] = 976;
    lim.AdMaxTaps[4] = 3072;
    lim.AdMaxPredSpan[4] = 12287;
    return lim;
}

const Case stageCases[] = {
    {"lengths and widths to 487 at 976 taps, 511 at 1024",
     [](ConfigModel& m) {
         // Lengths and the notch width share the 487 cap; the slot width has a lower bound of 3,
         // so 2 rises.
         m.LpfLength[4] = 600;
         m.HpfLength[4] = 600;
         m.BpfLength[4] = 600;
         m.BsfLength[4] = 600;
         m.NotchWidth[4] = 500;
         m.SlotWidth[4] = 2;
         m.LpfLength[3] = 600;
     },
     [](const ConfigModel& m) {
         return m.LpfLength[4] == 487 && m.HpfLength[4] == 487 && m.BpfLength[4] == 487 && m.BsfLength[4] == 487 &&
                m.NotchWidth[4] == 487 && m.SlotWidth[4] == 3 && m.LpfLength[3] == 511;
     }},
    {"band edges at 3200 Hz use the lower cutoff as just clamped",
     [](ConfigModel& m) { m.BpfLowerCutoff[1] = 3195; m.BpfUpperCutoff[1] = 3000; m.BsfLowerCutoff[2] = 3195; m.BsfUpperCutoff[2] = 5000; },
     [](const ConfigModel& m) {
         // The lower edge 3195 is first cut to 3200 - 10 = 3190; the upper edge must then reach
         // 3190 + 10 = 3200 without passing the 3200 Hz bandwidth, so both 3000 and 5000 become
         // 3200.
         return m.BpfLowerCutoff[1] == 3190 && m.BpfUpperCutoff[1] == 3200 && m.BsfLowerCutoff[2] == 3190 &&
                m.BsfUpperCutoff[2] == 3200;
     }},
    {"upper cutoff at least 10 Hz above the lower", [](ConfigModel& m) { m.BpfLowerCutoff[5] = 1000; m.BpfUpperCutoff[5] = 1005; },
     [](const ConfigModel& m) { return m.BpfUpperCutoff[5] == 1010; }},
    {"frequencies limited by the bandwidth",
     [](ConfigModel& m) {
         // The high-pass cutoff stops 100 Hz below the 3200 Hz bandwidth, at 3100; the lowpass
         // cutoff, slot and comb limit stop at the bandwidth itself.
         m.HpfCutoff[1] = 3200;
         m.LpfCutoff[1] = -5;
         m.LpfCutoff[2] = 4000;
         m.LpfCutoff[3] = 50;
         m.NotchFreq[1] = 9;
         m.NotchFreq[2] = 60;
         m.SlotFreq[1] = 3300;
         m.SlotFreq[2] = 9;
         m.SlotFreq[3] = 50;
         m.CombLimit[1] = 5000;
     },
     [](const ConfigModel& m) {
         // The windows offer a lowpass cutoff from 0 Hz and a notch or slot from 10 Hz.
         return m.HpfCutoff[1] == 3100 && m.LpfCutoff[1] == 0 && m.LpfCutoff[2] == 3200 && m.LpfCutoff[3] == 50 &&
                m.NotchFreq[1] == 10 && m.NotchFreq[2] == 60 && m.SlotFreq[1] == 3200 && m.SlotFreq[2] == 10 &&
                m.SlotFreq[3] == 50 && m.CombLimit[1] == 3200;
     }},
    {"depths and attenuations 10..60, comb words",
     [](ConfigModel& m) {
         // Depths and attenuations share 10..60; the comb delay is held to 5..800.
         m.LpfAtten[1] = 9;
         m.SlotAtten[6] = 61;
         m.NotchDepth[2] = 0;
         m.CombDepth[3] = 70;
         m.CombDelay[1] = 801;
         m.CombDelay[2] = 4;
         m.CombHarmonics[1] = 3;
     },
     [](const ConfigModel& m) {
         return m.LpfAtten[1] == 10 && m.SlotAtten[6] == 60 && m.NotchDepth[2] == 10 && m.CombDepth[3] == 60 &&
                m.CombDelay[1] == 800 && m.CombDelay[2] == 5 && m.CombHarmonics[1] == 2;
     }},
    {"adaptive sizes and spans by the stage's own fit",
     [](ConfigModel& m) {
         // Sizes and spans follow each stage's own limits: stage 4 takes 3072 taps and a 12287
         // span, while stages 1 and 2 stop at 1024 and 4095. The reference filter size has a lower
         // bound of 4.
         m.OneChFilterSize[4] = 5000;
         m.OneChFilterSize[1] = 5000;
         m.RcFilterSize[4] = 3;
         m.OneChPredSpan[4] = 20000;
         m.OneChPredSpan[2] = 20000;
         m.RcDelay[4] = -1;
     },
     [](const ConfigModel& m) {
         return m.OneChFilterSize[4] == 3072 && m.OneChFilterSize[1] == 1024 && m.RcFilterSize[4] == 4 &&
                m.OneChPredSpan[4] == 12287 && m.OneChPredSpan[2] == 4095 && m.RcDelay[4] == 0;
     }},
    {"runs ValidateSettings first", [](ConfigModel& m) { m.ComPort = 12; },
     [](const ConfigModel& m) { return m.ComPort == 9; }},
};

TEST(ValidateStageLimits, RulesTable)
{
    // The same limits build the defaults and validate them, so only the values a row sets are out
    // of range.
    const config::DspLimits lim = stageLimits();
    for (const Case& c : stageCases) {
        SCOPED_TRACE(c.what);
        auto m = defaultModel(lim);
        c.set(*m);
        ValidateStageLimits(*m, lim);
        EXPECT_TRUE(c.holds(*m));
    }
}

TEST(ValidateStageLimits, MultipleNotchSurvivesAStartUpAtBandwidthIndex3)
{
    // Program start: no full configuration yet, so every derived limit is 0.
    const config::DspLimits atStart{};
    auto m = zeroModel();
    // InitSettings leaves BandwidthIndex at 0, whose bandwidth is 3200 Hz.
    InitSettings(*m, atStart);
    // The settings file holds an 8 kHz setup; the loader validates after reading it.
    m->BandwidthIndex = 3;
    m->MNotchFreq(1, 1) = 5000;
    m->MSlotFreq(2, 16) = 5000;
    // ValidateSettings limits these frequencies by the bandwidth of BandwidthIndex, not by the
    // zeroed DspLimits, so 5000 survives.
    ValidateSettings(*m);
    // The full configuration then validates again with the derived limits of 8 kHz.
    ValidateStageLimits(*m, limitsFor(8000));
    // The second validation, at 8 kHz, keeps both values too, so the start-up order loses nothing.
    EXPECT_EQ(m->MNotchFreq(1, 1), 5000);
    EXPECT_EQ(m->MSlotFreq(2, 16), 5000);
}

TEST(ValidateStageLimits, LimitsNotYetComputedHoldOnlyTheLowerBoundsAndSettle)
{
    // Program start: every derived limit is 0 until the first full configuration.
    const config::DspLimits atStart{};
    auto m = defaultModel(atStart);
    m->LpfLength[1] = 50;
    m->OneChFilterSize[1] = 512;
    m->RcFilterSize[2] = 2;
    m->OneChPredSpan[3] = 300;
    m->NotchFreq[4] = 5;
    m->SlotFreq[4] = 20;
    m->BpfLowerCutoff[5] = 1000;
    m->BpfUpperCutoff[5] = 1005;
    // With zero limits the upper bounds that come from derived limits do nothing (50, 512, 300 and
    // 20 stay), while fixed lower bounds still apply: 2 rises to 4, 5 to 10 and 1005 to 1010.
    ValidateStageLimits(*m, atStart);
    EXPECT_EQ(m->LpfLength[1], 50);
    EXPECT_EQ(m->OneChFilterSize[1], 512);
    EXPECT_EQ(m->RcFilterSize[2], 4);
    EXPECT_EQ(m->OneChPredSpan[3], 300);
    EXPECT_EQ(m->NotchFreq[4], 10);
    EXPECT_EQ(m->SlotFreq[4], 20);
    EXPECT_EQ(m->BpfUpperCutoff[5], 1010);
    // Validating again never moves a value back.
    auto again = std::make_unique<ConfigModel>(*m);
    ValidateStageLimits(*again, atStart);
    EXPECT_TRUE(*again == *m);
}

TEST(ValidateStageLimits, CrossingLimitsGiveTheLowerBoundAndSettle)
{
    config::DspLimits lim = stageLimits();
    lim.BandwidthHz = 5;  // below the notch's lower limit
    auto m = defaultModel(lim);
    m->NotchFreq[1] = 4000;
    ValidateStageLimits(*m, lim);
    // With an empty range of 10..5 the lower bound wins, so 4000 becomes 10 and not 5. A second
    // pass leaves 10, so repeated validation does not swing between the bounds.
    EXPECT_EQ(m->NotchFreq[1], 10);
    ValidateStageLimits(*m, lim);
    EXPECT_EQ(m->NotchFreq[1], 10);
}
