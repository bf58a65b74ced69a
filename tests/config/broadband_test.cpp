/*
 * Tests preparing, configuring, copying and invalidating the two broadband stages, using the
 * fixture's fresh model, device state and shadow. For a noise reducer or noise EQ,
 * PrepareBroadbandData fills the device's prepared record from the model; for ASIF it writes rate,
 * channels and curve back into the model and leaves that record empty. ConfigureBroadbandStage
 * sets up blocks 7 and 8, CopyBroadbandStage moves the data of the source's type, and
 * InvalidateBroadbandStage makes the shadow force one stage to be sent again in full.
 */
#include "config/broadband.h"
#include "config/routing.h"
#include "config_fixture.h"
#include "settings/noise_params.h"

#include <gtest/gtest.h>

using namespace config;
using namespace settings;

namespace {

struct Broadband : configtest::ConfigFixture {
    // Noise parameters with the given buffer count and a nonzero spare byte, so a test can tell
    // whether the header and its spare fields were carried over.
    NoiseParams params(int32_t buffers)
    {
        NoiseParams p{};
        p.minimizationBuffers = buffers;
        p.signalAveraging = 0.9f;
        p.spare28[3] = 7;
        return p;
    }
};

TEST_F(Broadband, NoiseReducerValues)
{
    m.BbType[1] = bbNoiseReducer;
    m.BroadbandParams[1] = params(24);
    // Filled with 5 and 9 beforehand, so the test can see that preparation overwrites the EQ
    // values and zeroes the spare bytes.
    dev.PreparedBroadband[1].noiseEqVals.fill(5.0f);
    dev.PreparedBroadband[1].spare576.fill(9);
    PrepareBroadbandData(m, dev, 1);
    const BroadbandData& d = dev.PreparedBroadband[1];
    EXPECT_EQ(d.header, m.BroadbandParams[1]);
    // For a noise reducer, bins 0..127 are 1 and bins 128..131 are 0.
    for (int i = 0; i <= 131; ++i)
        EXPECT_EQ(d.noiseEqVals[i], i <= 127 ? 1.0f : 0.0f) << "bin " << i;
    for (uint8_t byte : d.spare576)
        EXPECT_EQ(byte, 0);
}

TEST_F(Broadband, NoiseEqBandsFillSixBinsEach)
{
    m.BbType[2] = bbNoiseEq;
    m.BroadbandParams[2] = params(36);
    // Twenty bands of six bins cover bins 0..119, so band 3 is bins 18..23. Band 19 starts at 114
    // and also fills bins 120..127, the rest of the 128 bins in use; bins 128..131 stay 0.
    for (int i = 0; i <= 19; ++i)
        m.NoiseEqReduction(2, i) = 1.0f;
    m.NoiseEqReduction(2, 19) = 0.25f;
    m.NoiseEqReduction(2, 3) = 0.5f;
    PrepareBroadbandData(m, dev, 2);
    const BroadbandData& d = dev.PreparedBroadband[2];
    EXPECT_EQ(d.header.minimizationBuffers, 36);
    for (int i = 0; i <= 131; ++i) {
        float expected = 1.0f;
        if (i >= 18 && i <= 23)
            expected = 0.5f;
        else if (i >= 114 && i <= 127)
            expected = 0.25f;
        else if (i >= 128)
            expected = 0.0f;
        EXPECT_EQ(d.noiseEqVals[i], expected) << "bin " << i;
    }
    // Preparing stage 2 leaves stage 1's record as it was.
    EXPECT_EQ(dev.PreparedBroadband[1], BroadbandData{});
}

TEST_F(Broadband, AsifRecordGetsRateChannelsAndCurve)
{
    struct Case {
        int16_t config, bandwidth;
        int32_t nyquist, channels;
    };
    // Only linked stereo gets two channels.
    const Case cases[] = {{cmStereoIndependent, 5, 18000, 1}, {cmStereoLinked, 0, 3600, 2}, {cmMono, 4, 12000, 1}};
    for (const Case& c : cases) {
        reset();
        m.ChannelConfig = c.config;
        m.BandwidthIndex = c.bandwidth;
        m.BbType[1] = bbAsif;
        // With a flat shape every curve point becomes 1, and the adapt rate is left as set.
        m.Asif[1].outputShape = osFlat;
        m.Asif[1].adaptRate = 0.5f;
        PrepareBroadbandData(m, dev, 1);
        EXPECT_EQ(m.Asif[1].nyquistHz, c.nyquist);
        EXPECT_EQ(m.Asif[1].channels, c.channels);
        EXPECT_EQ(m.Asif[1].adaptRate, 0.5f);
        for (int i = 0; i < AsifCurvePoints; ++i)
            ASSERT_EQ(m.Asif[1].shapingCurve[i], 1.0f) << "bin " << i;
        EXPECT_EQ(dev.PreparedBroadband[1], BroadbandData{});
    }
}

TEST_F(Broadband, BlockValuesAndInputs)
{
    struct Case {
        int16_t config, numFilters;
        int16_t type1, type2;
        int16_t active1, active2;
        int16_t input7, input8, tap7, tap8, amount7, amount8;
    };
    // Stage taps 1..6 are 101..106; BlockAtten 7, 8 = 700, 800.
    const Case cases[] = {
        {cmMono, 4, bbNoiseReducer, bbAsif, 1, 1, 104, 104, 24, 25, 700, 800},
        {cmMono, 6, bbNoiseEq, bbNoiseEq, 0, 1, 106, 106, 106, 25, 32767, 32767},
        {cmStereoLinked, 2, bbAsif, bbNoiseReducer, 1, 0, 102, 105, 24, 105, 700, 800},
        {cmStereoIndependent, 3, bbNoiseEq, bbNoiseReducer, 0, 0, 103, 106, 103, 106, 32767, 800},
    };
    // In these cases an active block's tap is 24 for block 7 and 25 for block 8, and an inactive
    // block's tap repeats its input. A noise EQ block's amount is 32767; the other types take
    // their BlockAtten. In mono both blocks take the last stage's tap, for example 104 with four
    // stages.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "config " << c.config << " stages " << c.numFilters);
        reset();
        m.ChannelConfig = c.config;
        m.NumFilters = c.numFilters;
        for (int s = 1; s <= 6; ++s)
            dev.StageTapCode[s] = static_cast<int16_t>(100 + s);
        m.BbActive[1] = c.active1, m.BbActive[2] = c.active2;
        m.BlockAtten[7] = 700, m.BlockAtten[8] = 800;
        m.BlockOutputGain[7] = 16, m.BlockOutputGain[8] = 64;
        // Mode, adaptive flag and condition start nonzero, so the test can see that configuring
        // resets them.
        for (int k = 7; k <= 8; ++k)
            dev.BlockMode[k] = 5, dev.BlockAdaptive[k] = 1, dev.BlockAdaptCondition[k] = 3;
        ConfigureBroadbandStage(m, dev, 1, c.type1, c.config);
        ConfigureBroadbandStage(m, dev, 2, c.type2, c.config);
        EXPECT_EQ(dev.BlockInputCode[7], c.input7);
        EXPECT_EQ(dev.BlockInputCode[8], c.input8);
        EXPECT_EQ(dev.StageTapCode[7], c.tap7);
        EXPECT_EQ(dev.StageTapCode[8], c.tap8);
        EXPECT_EQ(dev.BlockAmount[7], c.amount7);
        EXPECT_EQ(dev.BlockAmount[8], c.amount8);
        // Gains come from BlockOutputGain for every type and activity.
        EXPECT_EQ(dev.BlockGain[7], 16);
        EXPECT_EQ(dev.BlockGain[8], 64);
        for (int k = 7; k <= 8; ++k) {
            EXPECT_EQ(dev.BlockMode[k], 0);
            EXPECT_EQ(dev.BlockAlgorithm[k], odNone);
            EXPECT_EQ(dev.BlockAdaptive[k], 0);
            EXPECT_EQ(dev.BlockLengthCode[k], 256);
            EXPECT_EQ(dev.BlockAdaptCondition[k], 0);
        }
    }
}

TEST_F(Broadband, CopyTakesTheSourceTypesData)
{
    // Attenuation, output gain and the clear flag are copied for every type. The noise types also
    // copy their EQ reduction and parameters, ASIF copies its record and custom curve, and data of
    // the other type stays zero.
    for (int16_t type : {bbNoiseReducer, bbNoiseEq, bbAsif}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        reset();
        m.BbType[1] = type;
        m.BlockAtten[7] = 111, m.BlockOutputGain[7] = 22;
        dev.BroadbandClear[1] = -1;
        m.NoiseEqReduction(1, 5) = 0.3f;
        m.BroadbandParams[1] = params(48);
        m.Asif[1].lowerHz = 300;
        m.Asif[1].solutionData[7] = 0.5f;
        m.Asif[1].tailValue = 2.0f;
        m.Asif[1].spare36[0] = 1;
        m.AsifCustomCurve(1, 460) = -6.0f;
        CopyBroadbandStage(m, dev, 1, 2);
        EXPECT_EQ(m.BlockAtten[8], 111);
        EXPECT_EQ(m.BlockOutputGain[8], 22);
        EXPECT_EQ(dev.BroadbandClear[2], -1);
        const bool noise = type != bbAsif;
        EXPECT_EQ(m.NoiseEqReduction(2, 5), noise ? 0.3f : 0.0f);
        EXPECT_EQ(m.BroadbandParams[2].minimizationBuffers, noise ? 48 : 0);
        EXPECT_EQ(m.BroadbandParams[2].spare28[3], noise ? 7 : 0);
        EXPECT_EQ(m.Asif[2].lowerHz, noise ? 0 : 300);
        EXPECT_EQ(m.Asif[2].solutionData[7], noise ? 0.0f : 0.5f);
        EXPECT_EQ(m.Asif[2].tailValue, noise ? 0.0f : 2.0f);
        EXPECT_EQ(m.Asif[2].spare36[0], 0);  // spare fields are not copied
        EXPECT_EQ(m.AsifCustomCurve(2, 460), noise ? 0.0f : -6.0f);
        EXPECT_EQ(m.BbType[2], 0);  // the caller's part
    }
}

TEST_F(Broadband, InvalidateForcesAFullResendOfOneStage)
{
    // Only stage 2 is marked changed. Its shadow data and ASIF record get values the next send
    // will differ from, and block 8's shadowed amount and gain are emptied; stage 1 and block 7
    // keep theirs.
    old.OldBlockAmount[7] = 1, old.OldBlockAmount[8] = 2;
    old.OldBlockGain[7] = 3, old.OldBlockGain[8] = 4;
    InvalidateBroadbandStage(dev, old, 2);
    EXPECT_EQ(dev.BroadbandChanged[2], -1);
    EXPECT_EQ(dev.BroadbandChanged[1], 0);
    BroadbandData unsetData{};
    InvalidateBbData(unsetData);
    EXPECT_EQ(old.OldBroadbandData[2], unsetData);
    EXPECT_EQ(old.OldBroadbandData[1], BroadbandData{});
    EXPECT_EQ(old.OldAsif[2].nyquistHz, -9999);
    EXPECT_EQ(old.OldAsif[1].nyquistHz, 0);
    EXPECT_FALSE(old.OldBlockAmount[8].has_value());
    EXPECT_FALSE(old.OldBlockGain[8].has_value());
    EXPECT_EQ(old.OldBlockAmount[7], 1);
    EXPECT_EQ(old.OldBlockGain[7], 3);
}

} // namespace
