#include "settings/config_model.h"
#include "settings/conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace settings;

TEST(Conversions, DecibelAndQ15Words)
{
    EXPECT_EQ(ReductionToDb(0), 0.0f);
    EXPECT_NEAR(ReductionToDb(16384), -6.0206, 1e-4);
    EXPECT_NEAR(ReductionToDb(32767), -90.309, 1e-3);
    EXPECT_GT(ReductionToDb(-16384), 0.0f);
    EXPECT_NEAR(ReductionToDb(-32768), 6.0206, 1e-4);  // the far end of the word stays finite

    EXPECT_DOUBLE_EQ(Q15ToPercent(32767), 100.0);
    EXPECT_DOUBLE_EQ(Q15ToPercent(0), 0.0);
    EXPECT_NEAR(Q15ToPercent(16384), 50.0015, 1e-4);

    EXPECT_NEAR(Q4GainToDb(16), 0.0, 1e-9);
    EXPECT_NEAR(Q4GainToDb(506), 30.0, 0.01);
    // No logarithm of 0: a gain of 0 or below reads as the lowest gain, 1.
    EXPECT_EQ(Q4GainToDb(0), Q4GainToDb(1));
    EXPECT_EQ(Q4GainToDb(-5), Q4GainToDb(1));
    EXPECT_TRUE(std::isfinite(Q4GainToDb(0)));
}

TEST(Conversions, RoundingTiesToEvenAndSaturation)
{
    struct Case {
        float in;
        int16_t percentToQ15;
    };
    const Case percent[] = {
        {0.5f, 16384},      // 16383.5: the even neighbour
        {0.0f, 0},
        {1.0f, 32767},
        {1.0000153f, 32767},  // would round to 32768: saturates at the word's limit
        {2.0f, 32767},
        {-1.0f, -32767},
        {-2.0f, -32768},
        {NAN, 0},
    };
    for (const Case& c : percent) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(PercentToQ15(c.in), c.percentToQ15);
    }

    struct GainCase {
        float dB;
        int16_t q4;
    };
    const GainCase gains[] = {
        {0.0f, 16},
        {30.0f, 506},
        {-30.0f, 1},      // 0.506 rounds to 1
        {-60.0f, 0},      // 0.016
        {66.0f, 31924},
        {66.3f, 32767},   // above about 66.2 dB the word saturates
        {200.0f, 32767},
        {INFINITY, 32767},
        {NAN, 0},
    };
    for (const GainCase& c : gains) {
        SCOPED_TRACE(c.dB);
        EXPECT_EQ(DbToQ4Gain(c.dB), c.q4);
    }
    EXPECT_EQ(DbToQ4Gain(static_cast<float>(20 * std::log10(2.0))), 32);
}

TEST(Conversions, RateTablesAndScaleTexts)
{
    struct Case {
        int16_t index;
        int32_t rate;
        int32_t bandwidth;
        const char* top;
    };
    const Case cases[] = {
        {0, 7200, 3200, "3234"},   {1, 12000, 5400, "5391"},  {2, 14400, 6500, "6469"},
        {3, 18000, 8000, "8086"},  {4, 24000, 10500, "10781"}, {5, 36000, 16000, "16172"},
        {6, 36000, 16000, "3234"}, {7, 36000, 16000, "3234"}, {-1, 36000, 16000, "3234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GetSampleRateHz(c.index), c.rate);
        EXPECT_EQ(GetBandwidthHz(c.index), c.bandwidth);
        EXPECT_EQ(GetSpectrumTopFreqText(c.index), c.top);
        // The text is the frequency of analyser line 460, in whole hertz.
        if (c.index >= 1 && c.index <= 5) {
            EXPECT_EQ(std::to_string(std::lround(460.0 * c.rate / 1024)), c.top);
        }
    }

    auto m = std::make_unique<ConfigModel>();
    m->BandwidthIndex = 4;
    int16_t bandwidth = 0;
    float rate = 0;
    GetSampleRateAndBandwidth(*m, bandwidth, rate);
    EXPECT_EQ(bandwidth, 10500);
    EXPECT_EQ(rate, 24000.0f);
}

TEST(Conversions, LimiterThresholdComparesByValue)
{
    EXPECT_EQ(GetLimiterThresholdDb(0), -6.0f);
    EXPECT_EQ(GetLimiterThresholdDb(1L), -9.0f);
    EXPECT_EQ(GetLimiterThresholdDb(1.0f), -9.0f);
    EXPECT_EQ(GetLimiterThresholdDb(int16_t{2}), -12.0f);
    EXPECT_EQ(GetLimiterThresholdDb(3), -15.0f);
    EXPECT_EQ(GetLimiterThresholdDb(1.5), -15.0f);
    EXPECT_EQ(GetLimiterThresholdDb(-1), -15.0f);
}

// A drawn curve's point as a gain: limited to -60..0 dB, and 0 dB when it is not a number, so an
// unfinished or hand-edited curve never gives the designs an overflowing gain.
TEST(Conversions, CurvePointsAsGains)
{
    struct Case {
        float dB;
        double gain;
    };
    const Case cases[] = {
        {0.0f, 1.0},           {-20.0f, 0.1},    {-60.0f, 0.001},     {-75.0f, 0.001},
        {9999.0f, 1.0},        {12.0f, 1.0},     {NAN, 1.0},          {INFINITY, 1.0},
        {-INFINITY, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CurveDbToGain(c.dB), c.gain, 1e-12) << c.dB;
}
