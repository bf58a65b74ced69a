/*
 * Tests BuildDeviceStages, which turns each stage of the ConfigModel into the fields of its DSP
 * block in the DeviceState. In Stereo Linked it also copies the left channel to the right. Fields
 * a type does not own are preset to Keep, so the expectations show what each type writes and what
 * it leaves. A build redoes a stage when its change flag is set, its type differs from the one
 * recorded in old, or it carries an adapt clear request; FlagAllStagesChanged forces every stage.
 * Further tests cover clamping of the model, the equaliser and broadband links, LinkPendingCopies,
 * routing through the whole chain, and the stage-to-block and type-group helpers.
 */
#include "config/routing.h"
#include "config/stage_coefs.h"
#include "config/stage_mapping.h"
#include "config_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace config;
using namespace settings;

namespace {

constexpr int16_t Keep = 7777;  // written into the block before a build: "not written"

struct Mapping : configtest::ConfigFixture {
    // Distinct settings of every type on one stage.
    void setParams(int s)
    {
        m.LpfCutoff[s] = 1000, m.LpfLength[s] = 50, m.LpfAtten[s] = 40;
        m.HpfCutoff[s] = 2000, m.HpfLength[s] = 30, m.HpfAtten[s] = 20;
        m.BpfLowerCutoff[s] = 300, m.BpfUpperCutoff[s] = 3000, m.BpfLength[s] = 40, m.BpfAtten[s] = 60;
        m.BsfLowerCutoff[s] = 500, m.BsfUpperCutoff[s] = 900, m.BsfLength[s] = 20, m.BsfAtten[s] = 10;
        // hsOdd makes the comb's first design word half the delay, 50.
        m.CombDelay[s] = 101, m.CombLimit[s] = 3000, m.CombDepth[s] = 10, m.CombHarmonics[s] = hsOdd;
        m.NotchFreq[s] = 1000, m.NotchWidth[s] = 20, m.NotchDepth[s] = 20;
        m.SlotFreq[s] = 1500, m.SlotWidth[s] = 10, m.SlotAtten[s] = 40;
        for (int k = 0; k <= 19; ++k)
            m.GraphicGains(s, k) = static_cast<int16_t>(k + 1);
        for (int k = 0; k <= 3; ++k) {
            m.TriParCenter(s, k) = 0.1f * static_cast<float>(k + 1);
            m.TriParQ(s, k) = static_cast<float>(k + 2);
            m.TriParBoost(s, k) = static_cast<int16_t>(k - 2);
            // Sections 0 and 2 are on (-1) and 1 and 3 off, with boosts -2..1.
            m.TriParActive(s, k) = k % 2 == 0 ? -1 : 0;
        }
        m.TriParInputAtten[s] = 180;
        m.LceCompThresh[s] = -20, m.LceLimitThresh[s] = -5, m.LceCompRatio[s] = 2.5f;
        m.LceExpRatio[s] = 1.5f, m.LceAttack[s] = 10, m.LceRelease[s] = 200;
        // BlockAtten 20000 and BlockOutputGain 32 come back as amount and gain for the PC-designed
        // types.
        m.BlockAtten[s] = 20000, m.BlockOutputGain[s] = 32;
        m.OneChFilterSize[s] = 100, m.OneChMu[s] = 50, m.OneChPredSpan[s] = 300;
        // The threshold of -1 dB becomes the word 29204 in the table.
        m.OneChAutoNormalize[s] = 1, m.OneChAdaptCondition[s] = acInputBelow, m.OneChThreshold[s] = -1;
        m.RcFilterSize[s] = 1000, m.RcMu[s] = 70, m.RcDelay[s] = 200, m.RcAutoNormalize[s] = 0;
        m.RcAdaptCondition[s] = acReferenceAbove, m.RcThreshold[s] = -50;
        m.StageAdapt[s] = 1;
    }
    void markBlock(int b)
    {
        // Only fields that some types leave unwritten get Keep, so a field still at Keep after a
        // build was not written.
        for (auto* a : {&dev.DesignWord1, &dev.DesignWord2, &dev.DesignWord3, &dev.DesignWord4})
            (*a)[b] = Keep;
        dev.BlockDelay[b] = Keep, dev.BlockMu[b] = Keep, dev.BlockAdapt[b] = Keep;
        dev.BlockShortCode[b] = Keep, dev.BlockAdaptThreshold[b] = Keep, dev.BlockAutoNormalize[b] = Keep;
    }
    void build()
    {
        // Every stage is flagged, so the build redoes all of them whatever old holds.
        FlagAllStagesChanged(dev);
        BuildDeviceStages(m, lim, dev, old);
    }
};

// One row per type: block mode and algorithm, four design words, then length, last tap, amount,
// gain and adaptive fields, in the order expectBlock checks them.
struct TypeCase {
    int16_t type;
    int16_t mode, algorithm;
    int16_t dw1, dw2, dw3, dw4;
    int16_t lengthCode, lastTap, amount, gain, adaptive, condition;
    int16_t delay, mu, shortCode, threshold, autoNormalize;
};

// Expected block values of every type with the settings of setParams.
const TypeCase typeCases[] = {
    {ftRefCanceller, 0, 0, Keep, Keep, Keep, Keep, 249, 999, 0, 16, 1, 5, 200, 70, 0, 104, 0},
    {ftOneChAdaptive, 0, 0, Keep, Keep, Keep, Keep, 99, 99, 0, 16, 1, 2, 300, 50, 3, 29204, 1},
    {ftLowpass, 1, 1, 1000, 0, 50, 328, 255, 1023, 0, 16, 0, 0, Keep, Keep, Keep, Keep, Keep},
    {ftHighpass, 1, 2, 2000, 0, 30, 3277, 255, 1023, 0, 16, 0, 0, Keep, Keep, Keep, Keep, Keep},
    {ftBandpass, 1, 5, 300, 3000, 40, 33, 255, 1023, 0, 16, 0, 0, Keep, Keep, Keep, Keep, Keep},
    {ftBandstop, 1, 6, 500, 900, 20, 10362, 255, 1023, 0, 16, 0, 0, Keep, Keep, Keep, Keep, Keep},
    {ftComb, 1, 7, 50, 3000, 0, 12093, 255, 1023, 0, 16, 0, 0, Keep, Keep, Keep, Keep, Keep},
    {ftNotch, 1, 3, 1000, 0, 20, 29491, 255, 1023, 0, 16, 0, 0, Keep, Keep, Keep, Keep, Keep},
    {ftMultipleNotch, 1, 0, Keep, Keep, Keep, Keep, 255, 1023, 20000, 16, 0, 0, 513, Keep, Keep, Keep, Keep},
    {ftSlot, 1, 4, 1500, 0, 10, 328, 255, 1023, 0, 16, 0, 0, Keep, Keep, Keep, Keep, Keep},
    {ftMultipleSlot, 1, 0, Keep, Keep, Keep, Keep, 255, 1023, 20000, 16, 0, 0, 513, Keep, Keep, Keep, Keep},
    {ftSpectralInverse, 1, 0, Keep, Keep, Keep, Keep, 255, 1023, 20000, 32, 0, 0, 513, Keep, Keep, Keep, Keep},
    {ftHiResGraphic, 1, 0, Keep, Keep, Keep, Keep, 255, 1023, 32767, 16, 0, 0, 513, Keep, Keep, Keep, Keep},
    {ftGraphic20Band, 1, 8, Keep, Keep, Keep, Keep, 255, 1023, 0, 16, 0, 0, Keep, Keep, Keep, Keep, Keep},
    {ftTriParametric, 2, 9, Keep, Keep, Keep, Keep, 255, 1023, 0, 16, 0, 0, Keep, Keep, Keep, Keep, Keep},
    {ftInverseComb, 1, 10, 50, 3000, 0, -12093, 255, 1023, 0, 16, 0, 0, Keep, Keep, Keep, Keep, Keep},
    {ftCompressorExpander, 3, 11, Keep, Keep, Keep, Keep, 255, 1023, 0, 16, 0, 0, Keep, Keep, Keep, Keep, Keep},
};

// Adaptive rows keep all four design words, and fixed rows keep the adaptive delay, mu, short
// code, threshold and auto-normalize. For a Lowpass with attenuation 40, design word 4 is 32767 x
// 10^(-40/20) = 327.67 -> 328; 20 dB gives 3277 and 60 dB gives 33. The PC-designed rows take
// amount 20000 from BlockAtten, except Hi-Res at 32767. Only Spectral Inverse takes gain 32 from
// BlockOutputGain; the other types hold 16.
void expectBlock(const ConfigModel& m, const DeviceState& dev, int stage, int block, const TypeCase& c)
{
    SCOPED_TRACE(testing::Message() << "stage " << stage << " block " << block);
    EXPECT_EQ(dev.BlockMode[block], c.mode);
    EXPECT_EQ(dev.BlockAlgorithm[block], c.algorithm);
    EXPECT_EQ(dev.DesignWord1[block], c.dw1);
    EXPECT_EQ(dev.DesignWord2[block], c.dw2);
    EXPECT_EQ(dev.DesignWord3[block], c.dw3);
    EXPECT_EQ(dev.DesignWord4[block], c.dw4);
    EXPECT_EQ(dev.BlockLengthCode[block], c.lengthCode);
    EXPECT_EQ(dev.StageLastTap[stage], c.lastTap);
    EXPECT_EQ(dev.BlockAmount[block], c.amount);
    EXPECT_EQ(dev.BlockGain[block], c.gain);
    EXPECT_EQ(dev.BlockAdaptive[block], c.adaptive);
    EXPECT_EQ(dev.BlockAdaptCondition[block], c.condition);
    EXPECT_EQ(dev.BlockDelay[block], c.delay);
    EXPECT_EQ(dev.BlockMu[block], c.mu);
    EXPECT_EQ(dev.BlockShortCode[block], c.shortCode);
    EXPECT_EQ(dev.BlockAdaptThreshold[block], c.threshold);
    EXPECT_EQ(dev.BlockAutoNormalize[block], c.autoNormalize);
    // No software design is requested here, so nothing is pending for any block.
    EXPECT_EQ(dev.CoefsPending[block], 0);
    // setParams sets StageAdapt, so adaptive types also have adaptation on.
    if (c.adaptive) {
        EXPECT_EQ(dev.BlockAdapt[block], 1);
    }
    // The type-specific tables are copied from the stage rows into the model's block rows.
    if (c.type == ftGraphic20Band) {
        for (int k = 0; k <= 19; ++k)
            EXPECT_EQ(m.BlockGraphicGains(block, k), k + 1);
    }
    if (c.type == ftTriParametric) {
        for (int k = 0; k <= 3; ++k) {
            EXPECT_EQ(m.BlockParCenter(block, k), m.TriParCenter(stage, k));
            EXPECT_EQ(m.BlockParQ(block, k), k + 2);
            EXPECT_EQ(m.BlockParBoost(block, k), k - 2);
            EXPECT_EQ(m.BlockParActive(block, k), k % 2 == 0 ? -1 : 0);
        }
        EXPECT_EQ(m.BlockParInputAtten[block], 180);
    }
    if (c.type == ftCompressorExpander) {
        EXPECT_EQ(m.BlockCompThresh[block], -20);
        EXPECT_EQ(m.BlockLimitThresh[block], -5);
        EXPECT_EQ(m.BlockCompRatio[block], 2.5f);
        EXPECT_EQ(m.BlockExpRatio[block], 1.5f);
        EXPECT_EQ(m.BlockAttack[block], 10);
        EXPECT_EQ(m.BlockRelease[block], 200);
    }
}

TEST_F(Mapping, EveryTypeInEveryChannelConfiguration)
{
    struct Config {
        int16_t config;
        int block2, block5;  // blocks of stages 2 and 5
    };
    // In mono the blocks are the stage numbers; in stereo stages 2 and 5 sit on blocks 3 and 4.
    const Config configs[] = {{cmMono, 2, 5}, {cmStereoLinked, 3, 4}, {cmStereoIndependent, 3, 4}};
    for (const Config& cfg : configs) {
        for (const TypeCase& c : typeCases) {
            SCOPED_TRACE(testing::Message() << "config " << cfg.config << " type " << c.type);
            reset();
            m.ChannelConfig = cfg.config;
            m.StageType.fill(ftLowpass);
            m.StageType[2] = c.type;
            setParams(2);
            if (cfg.config == cmStereoLinked) {
                m.StageType[5] = ftNotch;  // the copy of stage 2 replaces all of it
            } else {
                m.StageType[5] = c.type;
                setParams(5);
            }
            markBlock(cfg.block2);
            markBlock(cfg.block5);
            build();
            expectBlock(m, dev, 2, cfg.block2, c);
            expectBlock(m, dev, 5, cfg.block5, c);
            // In Linked the type of stage 5 comes from the copy; otherwise the test set it
            // directly.
            EXPECT_EQ(m.StageType[5], c.type);
        }
    }
}

TEST_F(Mapping, MonoStagesBeyondNumFiltersAreBuiltButOff)
{
    m.ChannelConfig = cmMono;
    // With NumFilters 4 in mono, blocks 5 and 6 are still designed (cutoffs 500 and 600) but their
    // mode is off.
    m.NumFilters = 4;
    m.StageType.fill(ftLowpass);
    for (int s = 1; s <= 6; ++s)
        m.LpfCutoff[s] = static_cast<int16_t>(100 * s);
    build();
    for (int b = 1; b <= 6; ++b) {
        EXPECT_EQ(dev.DesignWord1[b], 100 * b) << "block " << b;
        EXPECT_EQ(dev.BlockMode[b], b <= 4 ? bmFir : bmOff) << "block " << b;
    }
}

TEST_F(Mapping, StereoLinkedCopiesTheLeftStageToTheRight)
{
    m.ChannelConfig = cmStereoLinked;
    m.NumFilters = 2;
    m.StageType.fill(ftLowpass);
    m.StageType[1] = ftNotch;
    m.NotchFreq[1] = 1234, m.NotchWidth[1] = 7, m.NotchDepth[1] = -10;
    // The copy overwrites these right-stage values, and RefSecondChannel[4] ends as 1.
    m.NotchFreq[4] = 999;
    m.RefSecondChannel[4] = 0;
    // Switch, curves and band tables go across; the spectral inverse window's own data does not.
    m.StageActive[1] = 0;
    m.SifMode[1] = 2, m.HiResCurve(1, 511) = -6.0f, m.SifCurve(1, 511) = -9.0f, m.MSlotWidth(1, 16) = 33;
    m.SifCustomCurve(1, 5) = -3.0f, m.SifAverages[1] = 4, m.SifAnalyzerGain[1] = 7;
    build();
    EXPECT_EQ(m.StageActive[4], 0);
    EXPECT_EQ(dev.StageTapCode[4], 1);  // the bypassed right stage passes input 2 on
    EXPECT_EQ(m.SifMode[4], 2);
    EXPECT_EQ(m.HiResCurve(4, 511), -6.0f);
    EXPECT_EQ(m.SifCurve(4, 511), -9.0f);
    EXPECT_EQ(m.MSlotWidth(4, 16), 33);
    EXPECT_EQ(m.SifCustomCurve(4, 5), 0.0f);
    EXPECT_EQ(m.SifAverages[4], 0);
    EXPECT_EQ(m.SifAnalyzerGain[4], 0);
    EXPECT_EQ(m.StageType[4], ftNotch);
    EXPECT_EQ(m.NotchFreq[4], 1234);
    EXPECT_EQ(m.NotchWidth[4], 7);
    EXPECT_EQ(m.NotchDepth[4], -10);
    EXPECT_EQ(m.RefSecondChannel[4], 1);
    for (auto* w : {&dev.DesignWord1, &dev.DesignWord2, &dev.DesignWord3, &dev.DesignWord4})
        EXPECT_EQ((*w)[1], (*w)[2]);
    // A notch depth of -10 gives design word 4 = -22406 on both blocks.
    EXPECT_EQ(dev.DesignWord4[1], -22406);
    // Stages 3 and 6 lie beyond NumFilters.
    EXPECT_EQ(dev.BlockMode[5], bmOff);
    EXPECT_EQ(dev.BlockMode[6], bmOff);
    EXPECT_EQ(dev.BlockMode[3], bmFir);
    EXPECT_EQ(dev.BlockMode[4], bmFir);
}

TEST_F(Mapping, StereoIndependentCopiesNothing)
{
    m.ChannelConfig = cmStereoIndependent;
    m.StageType.fill(ftLowpass);
    m.StageType[1] = ftHighpass;
    // Block 2 takes stage 4's own Lowpass cutoff. Stage 1's Lowpass cutoff is ignored because
    // stage 1 is a Highpass, and nothing moves between the channels.
    m.HpfCutoff[1] = 300, m.LpfCutoff[4] = 3000, m.LpfCutoff[1] = 1;
    build();
    EXPECT_EQ(dev.BlockAlgorithm[1], odHighpass);
    EXPECT_EQ(dev.DesignWord1[1], 300);
    EXPECT_EQ(dev.BlockAlgorithm[2], odLowpass);
    EXPECT_EQ(dev.DesignWord1[2], 3000);
    EXPECT_EQ(m.StageType[4], ftLowpass);
    EXPECT_EQ(m.LpfCutoff[1], 1);
}

TEST_F(Mapping, CombDelayAndDepthWords)
{
    struct Case {
        int16_t type, harmonics, dw1, dw4;
    };
    // Odd and even harmonics halve the delay by integer division (101 -> 50). The sign of word 4
    // depends on type and harmonics: a Comb is negative for all and even, positive for odd, and an
    // Inverse Comb is the opposite. Values outside the named set (5 and -1) act as all.
    const Case cases[] = {
        {ftComb, hsAll, 101, -12093},       {ftInverseComb, hsAll, 101, 12093},
        {ftComb, hsOdd, 50, 12093},         {ftInverseComb, hsOdd, 50, -12093},
        {ftComb, hsEven, 50, -12093},       {ftInverseComb, hsEven, 50, 12093},
        {ftComb, 5, 101, -12093},           {ftInverseComb, -1, 101, 12093},
    };
    for (const Case& c : cases) {
        reset();
        m.StageType.fill(c.type);
        m.CombDelay[1] = 101, m.CombDepth[1] = 10, m.CombHarmonics[1] = c.harmonics;
        build();
        EXPECT_EQ(dev.DesignWord1[1], c.dw1) << c.type << " harmonics " << c.harmonics;
        EXPECT_EQ(dev.DesignWord4[1], c.dw4) << c.type << " harmonics " << c.harmonics;
    }
}

TEST_F(Mapping, AdaptiveLengthAndShortCodes)
{
    struct Case {
        int16_t size, extra, lengthCode, shortCode;
    };
    // Below 128 taps the length code is size - 1 with a nonzero short code. From 128 taps, with d
    // = 4 x (extra + 1), the code is (d + size - 1) / d - 1 in integer division: 1000 taps with
    // one extra stage give 1007 / 8 - 1 = 124, and 6144 taps with five give 6167 / 24 - 1 = 255.
    const Case cases[] = {{100, 0, 99, 3}, {127, 1, 126, 7}, {128, 0, 31, 0},
                          {1000, 0, 249, 0}, {1000, 1, 124, 0}, {6144, 5, 255, 0}};
    for (const Case& c : cases) {
        reset();
        m.StageType.fill(ftOneChAdaptive);
        m.OneChFilterSize[1] = c.size;
        lim.ExtraDspStages[1] = c.extra;
        build();
        EXPECT_EQ(dev.BlockLengthCode[1], c.lengthCode) << c.size << " taps, extra " << c.extra;
        EXPECT_EQ(dev.BlockShortCode[1], c.shortCode) << c.size << " taps, extra " << c.extra;
        // In every case the last tap is size - 1.
        EXPECT_EQ(dev.StageLastTap[1], c.size - 1);
    }
}

TEST_F(Mapping, StereoIndependentRightStageUsesItsOwnAdaptiveSettings)
{
    m.ChannelConfig = cmStereoIndependent;
    m.NumFilters = 1;
    m.StageType.fill(ftLowpass);
    m.StageType[1] = ftOneChAdaptive;
    m.StageType[4] = ftRefCanceller;
    m.OneChFilterSize[1] = 1500, m.OneChFilterSize[4] = 100;
    m.RcFilterSize[1] = 64, m.RcFilterSize[4] = 2500;
    m.RcMu[4] = 33, m.OneChMu[4] = 44;
    // Block 2 holds stage 4 in stereo, so it takes the Ref Canceller's 2500 taps and mu 33, not
    // stage 1's sizes or the 1-Ch mu.
    lim.ExtraDspStages[1] = lim.ExtraDspStages[2] = 2;
    build();
    EXPECT_EQ(dev.BlockLengthCode[1], 124);  // (12 + 1499) \ 12 - 1
    EXPECT_EQ(dev.BlockLengthCode[2], 208);  // (12 + 2499) \ 12 - 1
    EXPECT_EQ(dev.StageLastTap[4], 2499);
    EXPECT_EQ(dev.BlockMu[2], 33);
}

TEST_F(Mapping, FixedLengthFollowsTheFitValues)
{
    m.StageType.fill(ftLowpass);
    // 976 / 4 - 1 = 243; with one extra stage, 1024 / 8 - 1 = 127.
    lim.StageMaxTapsFixed[1] = 976;
    lim.StageMaxTapsFixed[2] = 1024;
    lim.ExtraDspStages[2] = 1;
    build();
    EXPECT_EQ(dev.BlockLengthCode[1], 243);
    EXPECT_EQ(dev.StageLastTap[1], 975);
    EXPECT_EQ(dev.BlockLengthCode[2], 127);
}

TEST_F(Mapping, AdaptiveThresholdWord)
{
    const struct {
        int16_t db, word;
    } cases[] = {{-1, 29204}, {-50, 104}, {0, 32767}, {6, 32767}};
    // The words match 32767 x 10^(dB/20) rounded: -1 dB gives 29203.6 -> 29204 and -50 dB gives
    // 103.6 -> 104, while 0 dB and above give 32767.
    for (const auto& c : cases) {
        reset();
        m.StageType.fill(ftRefCanceller);
        m.RcThreshold[1] = c.db;
        build();
        EXPECT_EQ(dev.BlockAdaptThreshold[1], c.word) << c.db << " dB";
    }
}

TEST_F(Mapping, AnAdaptiveBlockTurnedFixedKeepsItsAdaptiveValues)
{
    m.StageType.fill(ftRefCanceller);
    m.RcMu[1] = 321, m.RcDelay[1] = 654, m.RcAutoNormalize[1] = 1, m.RcFilterSize[1] = 50;
    build();
    m.StageType[1] = ftBandpass;
    BuildDeviceStages(m, lim, dev, old);  // rebuilt because the type changed
    EXPECT_EQ(dev.BlockMode[1], bmFir);
    EXPECT_EQ(dev.BlockAdaptive[1], 0);
    // The fixed type leaves the adaptive fields as the Ref Canceller set them; short code 3 comes
    // from its 50 taps.
    EXPECT_EQ(dev.BlockMu[1], 321);
    EXPECT_EQ(dev.BlockDelay[1], 654);
    EXPECT_EQ(dev.BlockAutoNormalize[1], 1);
    EXPECT_EQ(dev.BlockShortCode[1], 3);
}

TEST_F(Mapping, BuildingClampsTheModel)
{
    m.StageType.fill(ftLowpass);
    m.StageType[2] = ftComb;
    // Attenuation and comb depth are clamped to 0..60 and written back to the model before the
    // words are made: 60 dB gives 33 and 0 dB gives 32767.
    m.LpfAtten[1] = 75;
    m.CombDepth[2] = 70;
    m.LpfAtten[3] = -5;
    build();
    EXPECT_EQ(m.LpfAtten[1], 60);
    EXPECT_EQ(dev.DesignWord4[1], 33);
    EXPECT_EQ(m.CombDepth[2], 60);
    EXPECT_EQ(dev.DesignWord4[2], -32703);
    EXPECT_EQ(m.LpfAtten[3], 0);
    EXPECT_EQ(dev.DesignWord4[3], 32767);
}

TEST_F(Mapping, OnlyChangedStagesAreRebuilt)
{
    m.StageType.fill(ftLowpass);
    build();
    dev.DesignWord1.fill(Keep);
    m.LpfCutoff.fill(500);
    BuildDeviceStages(m, lim, dev, old);  // nothing flagged, nothing new
    for (int b = 1; b <= 6; ++b)
        EXPECT_EQ(dev.DesignWord1[b], Keep);

    m.StageType[3] = ftHighpass;
    m.HpfCutoff[3] = 800;
    // The pending adapt clear makes stage 5 rebuild with the new cutoff, mark its length as
    // changed and drop the request, while the untouched stage 4 keeps Keep.
    m.AdaptClearRequest[5] = -1;
    BuildDeviceStages(m, lim, dev, old);
    EXPECT_EQ(dev.DesignWord1[3], 800);
    EXPECT_EQ(dev.DesignWord1[5], 500);
    EXPECT_EQ(dev.LengthChanged[5], 1);
    EXPECT_EQ(m.AdaptClearRequest[5], 0);
    EXPECT_EQ(dev.DesignWord1[4], Keep);
    EXPECT_EQ(dev.LengthChanged[4], 0);
    EXPECT_EQ(old.OldStageType[3], ftHighpass);
    // The build clears every stage's change flag.
    for (int s = 1; s <= 6; ++s)
        EXPECT_EQ(dev.StageChanged[s], 0);
}

TEST_F(Mapping, AdaptStateChangesUnsetTheAdaptRateShadows)
{
    m.StageType.fill(ftOneChAdaptive);
    m.StageAdapt.fill(1);
    m.AdaptEnabled = 1;
    build();
    // Every block gets a remembered mu, so the next builds show which shadows they unset.
    for (int b = 1; b <= 6; ++b)
        old.OldBlockMu[b] = 5;

    // Turning adaptation off on stage 2 unsets only block 2's shadow and records its new adapt
    // state.
    m.StageAdapt[2] = 0;
    build();
    for (int b = 1; b <= 6; ++b)
        EXPECT_EQ(old.OldBlockMu[b].has_value(), b != 2) << "block " << b;
    EXPECT_EQ(old.OldBlockAdapt[2], 0);

    for (int b = 1; b <= 6; ++b)
        old.OldBlockMu[b] = 5;
    // A change of the global switch unsets every block's shadow.
    m.AdaptEnabled = 0;
    build();
    for (int b = 1; b <= 6; ++b)
        EXPECT_FALSE(old.OldBlockMu[b].has_value()) << "block " << b;
    EXPECT_EQ(old.OldAdaptEnabled, 0);
}

TEST_F(Mapping, StereoLinkedEqualiserOneDrivesEqualiserTwo)
{
    m.ChannelConfig = cmStereoLinked;
    m.StageType.fill(ftLowpass);
    m.NumFilters = 3;
    m.EqType[1] = eqDualParametric, m.EqActive[1] = 1;
    for (int k = 0; k <= 19; ++k)
        m.BlockGraphicGains(9, k) = static_cast<int16_t>(k);
    for (int k = 0; k <= 128; ++k)
        m.SpectralCurve(1, k) = -0.5f * static_cast<float>(k);
    for (int k = 0; k <= 3; ++k) {
        m.BlockParCenter(9, k) = 0.2f, m.BlockParQ(9, k) = 3.0f;
        m.BlockParBoost(9, k) = 6, m.BlockParActive(9, k) = -1;
    }
    m.BlockParInputAtten[9] = 170;
    m.BlockCompThresh[9] = -30;
    m.BlockCompRatio[9] = 4.0f;

    BuildDeviceStages(m, lim, dev, old);  // equaliser 1 not flagged: nothing copied
    EXPECT_EQ(m.EqType[2], 0);

    // With equaliser 1 flagged, the build copies it into equaliser 2 (block 9 -> block 10) and
    // flags equaliser 2 so that both are sent.
    dev.EqChanged[1] = -1;
    BuildDeviceStages(m, lim, dev, old);
    EXPECT_EQ(m.EqType[2], eqDualParametric);
    EXPECT_EQ(m.EqActive[2], 1);
    EXPECT_EQ(dev.EqChanged[2], -1);
    for (int k = 0; k <= 19; ++k)
        EXPECT_EQ(m.BlockGraphicGains(10, k), k);
    for (int k = 0; k <= 128; ++k)
        EXPECT_EQ(m.SpectralCurve(2, k), -0.5f * static_cast<float>(k));
    for (int k = 0; k <= 3; ++k) {
        // Two sections only.
        EXPECT_EQ(m.BlockParBoost(10, k), k <= 1 ? 6 : 0) << "section " << k;
        EXPECT_EQ(m.BlockParActive(10, k), k <= 1 ? -1 : 0) << "section " << k;
        EXPECT_EQ(m.BlockParCenter(10, k), k <= 1 ? 0.2f : 0.0f) << "section " << k;
        EXPECT_EQ(m.BlockParQ(10, k), k <= 1 ? 3.0f : 0.0f) << "section " << k;
    }
    EXPECT_EQ(m.BlockParInputAtten[10], 170);
    EXPECT_EQ(m.BlockCompThresh[10], 0);  // the compressor rows are not linked
    EXPECT_EQ(m.BlockCompRatio[10], 0.0f);
}

// The Linked to Independent switch takes now, in the model, the copies the next send's link
// would make: only of what is pending, only in Stereo Linked, and every change flag stays set
// (the left ones and the right ones alike) so that the send still carries both channels.
TEST_F(Mapping, PendingLinkCopiesAreTakenOnlyInLinked)
{
    // Bit flags, combined per case, for what is pending before the switch.
    enum Pending { None = 0, Stage2 = 1, Stage3Type = 2, Stage1ClearRightFlagged = 4, Eq1 = 8, Bb1 = 16 };
    struct Case {
        const char* what;
        int16_t mode;
        int pending;
        std::array<int16_t, 3> cutoffs;  // LpfCutoff of stages 4..6 afterwards
        int16_t type6, eqActive2, bbActive2;
        std::array<int16_t, 3> changed;  // StageChanged of stages 4..6 afterwards
        int16_t eqChanged2, bbChanged2;
    };
    const int all = Stage2 | Stage3Type | Stage1ClearRightFlagged | Eq1 | Bb1;
    const Case cases[] = {
        {"Linked, nothing pending", cmStereoLinked, None, {400, 500, 600}, ftLowpass, 0, 0, {0, 0, 0}, 0, 0},
        {"Linked, stage 2 changed", cmStereoLinked, Stage2, {400, 1100, 600}, ftLowpass, 0, 0, {0, -1, 0}, 0, 0},
        {"Linked, stage 3's type changed", cmStereoLinked, Stage3Type, {400, 500, 1200}, ftHighpass, 0, 0,
         {0, 0, 0}, 0, 0},
        {"Linked, stage 1 to clear, stage 4 flagged", cmStereoLinked, Stage1ClearRightFlagged, {1000, 500, 600},
         ftLowpass, 0, 0, {-1, 0, 0}, 0, 0},
        {"Linked, equaliser 1 changed", cmStereoLinked, Eq1, {400, 500, 600}, ftLowpass, 1, 0, {0, 0, 0}, -1, 0},
        {"Linked, broadband 1 changed", cmStereoLinked, Bb1, {400, 500, 600}, ftLowpass, 0, 1, {0, 0, 0}, 0, -1},
        {"Linked, all pending", cmStereoLinked, all, {1000, 1100, 1200}, ftHighpass, 1, 1, {-1, -1, 0}, -1, -1},
        {"Independent, all pending", cmStereoIndependent, all, {400, 500, 600}, ftLowpass, 0, 0, {-1, 0, 0}, 0, 0},
        {"Mono, all pending", cmMono, all, {400, 500, 600}, ftLowpass, 0, 0, {-1, 0, 0}, 0, 0},
    };
    // A flagged stage 2 copies cutoff 1100 to stage 5 and sets stage 5's flag. Stage 3's new type,
    // detected against old, carries type and cutoff 1200 to stage 6 without a flag. The clear
    // request on stage 1, together with the stage 4 flag, brings 1000 to stage 4. In Independent
    // and Mono nothing is copied, and only the preset stage 4 flag remains.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        m.ChannelConfig = cmStereoLinked;
        m.NumFilters = 3;
        m.StageType.fill(ftLowpass);
        build();  // everything sent: no flag left
        // The mode under test is set only after the build, which ran in Linked.
        m.ChannelConfig = c.mode;
        for (int s = 1; s <= 3; ++s) {
            // Left stages get 1000, 1100 and 1200 and right stages 400, 500 and 600, so any copy
            // shows in the right cutoffs.
            m.LpfCutoff[s] = static_cast<int16_t>(900 + 100 * s);
            m.LpfCutoff[s + 3] = static_cast<int16_t>(100 * (s + 3));
        }
        m.EqActive[1] = 1, m.EqActive[2] = 0;
        m.BbActive[1] = 1, m.BbActive[2] = 0;
        if (c.pending & Stage2)
            dev.StageChanged[2] = -1;
        if (c.pending & Stage3Type)
            m.StageType[3] = ftHighpass;
        if (c.pending & Stage1ClearRightFlagged) {
            m.AdaptClearRequest[1] = -1;
            dev.StageChanged[4] = -1;
        }
        if (c.pending & Eq1)
            dev.EqChanged[1] = -1;
        if (c.pending & Bb1)
            dev.BroadbandChanged[1] = -1;

        LinkPendingCopies(m, dev, old);

        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(m.LpfCutoff[4 + k], c.cutoffs[k]) << "stage " << 4 + k;
            EXPECT_EQ(dev.StageChanged[4 + k], c.changed[k]) << "stage " << 4 + k;
            // The left cutoffs never change.
            EXPECT_EQ(m.LpfCutoff[1 + k], 1000 + 100 * k) << "stage " << 1 + k;
        }
        EXPECT_EQ(m.StageType[6], c.type6);
        EXPECT_EQ(m.EqActive[2], c.eqActive2);
        EXPECT_EQ(m.BbActive[2], c.bbActive2);
        EXPECT_EQ(dev.EqChanged[2], c.eqChanged2);
        EXPECT_EQ(dev.BroadbandChanged[2], c.bbChanged2);
        // The left flags stay for the send.
        EXPECT_EQ(dev.StageChanged[2], (c.pending & Stage2) ? -1 : 0);
        EXPECT_EQ(m.AdaptClearRequest[1], (c.pending & Stage1ClearRightFlagged) ? -1 : 0);
        EXPECT_EQ(dev.EqChanged[1], (c.pending & Eq1) ? -1 : 0);
        EXPECT_EQ(dev.BroadbandChanged[1], (c.pending & Bb1) ? -1 : 0);
    }
}

TEST_F(Mapping, SpectralGraphicEqualiserHasNoOnboardDesign)
{
    m.StageType.fill(ftLowpass);
    m.ChannelConfig = cmStereoIndependent;
    m.NumFilters = 3;
    // Preset algorithms show that equaliser 1, a Spectral Graphic, ends as odNone while the Dual
    // Parametric equaliser 2 ends as odParametric.
    dev.BlockAlgorithm[9] = odGraphic20Band;
    dev.BlockAlgorithm[10] = odParametric;
    m.EqType[1] = eqSpectralGraphic;
    m.EqType[2] = eqDualParametric;
    build();
    EXPECT_EQ(dev.BlockAlgorithm[9], odNone);
    EXPECT_EQ(dev.BlockAlgorithm[10], odParametric);
}

TEST_F(Mapping, BroadbandLinkAndClear)
{
    struct Case {
        int16_t config;
        // copied says whether broadband 1 reaches broadband 2, and clearPropagates whether its
        // clear request does.
        bool copied, clearPropagates;
    };
    const Case cases[] = {{cmMono, false, false}, {cmStereoLinked, true, true}, {cmStereoIndependent, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "config " << c.config);
        reset();
        m.StageType.fill(ftLowpass);
        m.NumFilters = 1;
        m.ChannelConfig = c.config;
        m.BbType[1] = bbNoiseEq, m.BbActive[1] = 1;
        // Block 7 belongs to broadband 1 and block 8 to broadband 2; once copied, output gain 40
        // shows up as BlockGain[8].
        m.BlockAtten[7] = 1234, m.BlockOutputGain[7] = 40;
        m.NoiseEqReduction(1, 3) = 0.5f;
        dev.BroadbandChanged[1] = -1;
        dev.BroadbandClear[1] = -1;
        build();
        EXPECT_EQ(dev.BroadbandChanged[2], c.copied ? -1 : 0);
        // Without the copy, broadband 2 is expected to hold bbNoiseReducer.
        EXPECT_EQ(m.BbType[2], c.copied ? bbNoiseEq : bbNoiseReducer);
        EXPECT_EQ(m.BbActive[2], c.copied ? 1 : 0);
        EXPECT_EQ(m.BlockAtten[8], c.copied ? 1234 : 0);
        EXPECT_EQ(m.NoiseEqReduction(2, 3), c.copied ? 0.5f : 0.0f);
        EXPECT_EQ(dev.BroadbandClear[2], c.clearPropagates ? -1 : 0);
        EXPECT_EQ(dev.BlockGain[8], c.copied ? 40 : 0);
    }
}

TEST_F(Mapping, RoutingThroughTheWholeChain)
{
    // Mono: 1, 2 Lowpass, 3 Notch bypassed, 4 Highpass; broadband 1 bypassed; equaliser 1 on.
    m.ChannelConfig = cmMono;
    m.NumFilters = 4;
    m.StageType.fill(ftLowpass);
    m.StageType[3] = ftNotch, m.StageActive[3] = 0;
    m.StageType[4] = ftHighpass;
    m.EqActive[1] = 1;
    m.BbActive[1] = 0;
    m.SpecSettings.trace1Source = ssBroadband1;
    m.SpecSettings.trace2Source = 8;  // general stage 3
    build();
    const int16_t inputs[] = {0, 6, 7, 7};
    const int16_t taps[] = {6, 7, 7, 9};
    for (int s = 1; s <= 4; ++s) {
        EXPECT_EQ(dev.BlockInputCode[s], inputs[s - 1]) << "block " << s;
        EXPECT_EQ(dev.StageTapCode[s], taps[s - 1]) << "stage " << s;
    }
    // Stage 4's output 9 flows through the bypassed broadband stage 7 to block 8 and equaliser 1.
    EXPECT_EQ(dev.BlockInputCode[7], 9);
    EXPECT_EQ(dev.StageTapCode[7], 9);  // bypassed broadband stage
    EXPECT_EQ(dev.BlockInputCode[8], 9);
    EXPECT_EQ(dev.EqInputCode[1], 9);
    EXPECT_EQ(dev.EqTapCode[1], 14);
    EXPECT_EQ(dev.EqTapCode[2], 14);
    EXPECT_EQ(m.SpecSettings.trace1TapCode, 9);
    // Source 8 reads stage 3's tap, which passes 7 on because stage 3 is bypassed.
    EXPECT_EQ(m.SpecSettings.trace2TapCode, 7);
}

TEST_F(Mapping, BlockOfStage)
{
    for (int s = 1; s <= 6; ++s) {
        EXPECT_EQ(BlockOfStage(cmMono, s), s);
        // Both stereo modes put stages 1..3 on blocks 1, 3 and 5 and stages 4..6 on blocks 2, 4
        // and 6.
        EXPECT_EQ(BlockOfStage(cmStereoLinked, s), s <= 3 ? 2 * s - 1 : 2 * (s - 3));
        EXPECT_EQ(BlockOfStage(cmStereoIndependent, s), BlockOfStage(cmStereoLinked, s));
    }
    EXPECT_TRUE(IsAdaptiveType(ftRefCanceller));
    EXPECT_TRUE(IsAdaptiveType(ftOneChAdaptive));
    EXPECT_FALSE(IsAdaptiveType(ftLowpass));
    EXPECT_FALSE(IsAdaptiveType(ftCompressorExpander));

    // Every filter type belongs to exactly one of the three groups.
    const int16_t pcDesigned[] = {ftMultipleNotch, ftMultipleSlot, ftSpectralInverse, ftHiResGraphic};
    // The types are walked as the contiguous range ftRefCanceller..ftCompressorExpander.
    for (int16_t type = ftRefCanceller; type <= ftCompressorExpander; ++type) {
        const bool pc = std::find(std::begin(pcDesigned), std::end(pcDesigned), type) != std::end(pcDesigned);
        EXPECT_EQ(IsPcDesignedType(type), pc) << type;
        EXPECT_EQ(IsUnitDesignedType(type), !pc && !IsAdaptiveType(type)) << type;
    }
}

} // namespace
