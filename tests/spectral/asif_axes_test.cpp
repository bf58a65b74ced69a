// The ASIF plot's arithmetic: the filter axis top and its labels, the filter trace, the rescale
// counter, the markers, the readout and the limit spacing.
#include "panels/spectral/asif_axes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

TEST(AsifAxes, TopOfTheFilterAxis)
{
    struct Case {
        float peak;
        int16_t range;
        float top;
    };
    const Case cases[] = {
        {-20, 100, -5},    {-62.5f, 100, -50}, {-7.5f, 100, 10}, {-20, 50, -12.5f},
        {0, 200, 30},      {-100, 200, -70},   {-52.5f, 50, -45}, {13, 100, 30},
        {-2.5f, 25, 1.25f}, {-5, 25, -1.25f},  {-1, 10, 0.5f},    {-3, 10, -1.5f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panels::GetPeakFilterTraceValue(c.peak, c.range), c.top) << c.peak << " " << c.range;
}

TEST(AsifAxes, LabelTexts)
{
    struct Case {
        float bottom, top;
        std::array<const char*, 11> labels;
    };
    const Case cases[] = {
        {-70, 0, {"0", "-7", "-14", "-21", "-28", "-35", "-42", "-49", "-56", "-63", "-70"}},
        {-105, -5, {"-5", "-15", "-25", "-35", "-45", "-55", "-65", "-75", "-85", "-95", "-105"}},
        {-40, -10, {"-10.0", "-13.0", "-16.0", "-19.0", "-22.0", "-25.0", "-28.0", "-31.0", "-34.0", "-37.0", "-40.0"}},
        // Range 50: the top is a multiple of 2.5 dB and the labels lie 5 dB apart. A top on a half
        // dB shows every label with its half, never rounded to a neighbour.
        {-42.5f, 7.5f, {"7.5", "2.5", "-2.5", "-7.5", "-12.5", "-17.5", "-22.5", "-27.5", "-32.5", "-37.5", "-42.5"}},
        {-62.5f, -12.5f,
         {"-12.5", "-17.5", "-22.5", "-27.5", "-32.5", "-37.5", "-42.5", "-47.5", "-52.5", "-57.5", "-62.5"}},
        {-60, -10, {"-10", "-15", "-20", "-25", "-30", "-35", "-40", "-45", "-50", "-55", "-60"}},
        // Range 25: a multiple of 1.25 dB, labels 2.5 dB apart; an odd multiple needs hundredths.
        {-22.5f, 2.5f, {"2.5", "0.0", "-2.5", "-5.0", "-7.5", "-10.0", "-12.5", "-15.0", "-17.5", "-20.0", "-22.5"}},
        {-23.75f, 1.25f,
         {"1.25", "-1.25", "-3.75", "-6.25", "-8.75", "-11.25", "-13.75", "-16.25", "-18.75", "-21.25", "-23.75"}},
        // Range 10: a multiple of 0.5 dB, labels 1 dB apart.
        {-9.5f, 0.5f, {"0.5", "-0.5", "-1.5", "-2.5", "-3.5", "-4.5", "-5.5", "-6.5", "-7.5", "-8.5", "-9.5"}},
        {-8, 2, {"2.0", "1.0", "0.0", "-1.0", "-2.0", "-3.0", "-4.0", "-5.0", "-6.0", "-7.0", "-8.0"}},
    };
    for (const Case& c : cases) {
        const std::array<std::string, 11> got = panels::LabelAxes(c.bottom, c.top);
        for (int i = 0; i <= 10; ++i)
            EXPECT_EQ(got[i], c.labels[i]) << c.top << " label " << i;
    }
}

// Range 100, top -5, peak -20: a byte's level is peak - byte x 100 / 255, 10 units per dB.
TEST(AsifAxes, FilterTraceOnTheAxis)
{
    std::vector<uint8_t> bytes(513, 0);
    bytes[1] = 255;
    bytes[2] = 51;   // 20 dB below the peak: -40 dB, 35 dB below the top
    bytes[3] = 250;  // below the bottom of the axis, but not "below the range"
    std::array<float, 460> y{};
    panels::ScaleFilterTrace(y, bytes, -20, 100, -5, 1000);
    EXPECT_EQ(y[0], 150);
    EXPECT_EQ(y[1], 1000);
    EXPECT_FLOAT_EQ(y[2], 350);
    EXPECT_EQ(y[3], 1000);
    // A peak above the top would draw above the plot: clamped to its edge.
    panels::ScaleFilterTrace(y, bytes, 10, 100, -5, 1000);
    EXPECT_EQ(y[0], 0);
    // Short data: the missing lines lie at the bottom.
    panels::ScaleFilterTrace(y, std::vector<uint8_t>(10, 0), -20, 100, -5, 1000);
    EXPECT_EQ(y[9], 150);
    EXPECT_EQ(y[10], 1000);
}

TEST(AsifAxes, RescaleAfterSixTicksOutOfTheBand)
{
    struct Case {
        std::vector<float> peaks;  // range 100, top -5: the band is -40..-5
        int rescaleOnTick;         // 0: never
    };
    const Case cases[] = {
        {{-41, -41, -41, -41, -41, -41}, 6},
        {{-39, -39, -39, -39, -39, -39, -39, -39}, 0},
        {{0, -50, 0, -50, 0, -50}, 6},
        {{0, 0, 0, 0, 0, -20, 0, 0, 0, 0, 0, 0}, 12},
        {{-40, -40, -40, -40, -40, -40, -5, -5}, 0},
    };
    for (const Case& c : cases) {
        int16_t count = 0;
        int rescaled = 0;
        for (std::size_t i = 0; i < c.peaks.size() && rescaled == 0; ++i)
            if (panels::CountTowardsRescale(count, c.peaks[i], -5, 100))
                rescaled = static_cast<int>(i) + 1;
        EXPECT_EQ(rescaled, c.rescaleOnTick) << c.peaks.size();
        if (rescaled != 0)
            EXPECT_EQ(count, 0);
    }
}

// Markers and readout on the traces' scale: line m lies at rate x (m + 1) / 1024 Hz, so a limit
// stands at hz x 1024 / rate - 1 (3.2 kHz: rate 7200; 11 kHz: 24000; 16 kHz: 36000).
TEST(AsifAxes, MarkersAndReadout)
{
    struct MarkerCase {
        int32_t hz;
        float rate;
        int16_t x;
    };
    const MarkerCase markers[] = {
        {1000, 7200, 141},    // 142.22 - 1
        {4000, 24000, 170},   // 170.67 - 1 = 169.67
        {7000, 36000, 198},   // 199.11 - 1
        {3200, 7200, 454},    // the bandwidth: 455.11 - 1
        {6500, 14400, 461},   // beyond the last line; the plot draws it on its edge
        {7, 7200, 0},         // 0.996 - 1
        {0, 12000, -1},
        {1000, 0, 0},
    };
    for (const MarkerCase& c : markers)
        EXPECT_EQ(panels::AsifMarkerX(c.hz, c.rate), c.x) << c.hz << " Hz at " << c.rate;
    // Unrounded, so that the frequency at the x of a limit is the limit.
    EXPECT_NEAR(panels::AsifPlotX(1500, 7200), 212.3333, 1e-4);  // 213.33 - 1
    EXPECT_NEAR(panels::AsifPlotHz(panels::AsifPlotX(1500, 7200), 7200), 1500, 1e-9);
    EXPECT_EQ(panels::AsifPlotX(1500, 0), 0);

    struct ReadoutCase {
        float x, y, rate, top, span, height;
        const char* frequency;
        const char* level;
    };
    const ReadoutCase readouts[] = {
        {229.5f, 350, 36000, 0, 70, 700, "8104 Hz", "-35.0 dB"},  // 35.15625 x 230.5 = 8103.52
        {300, 0, 24000, 0, 70, 700, "7055 Hz", "0.0 dB"},         // 23.4375 x 301 = 7054.69
        {230, 350, 7200, 0, 70, 700, "1624 Hz", "-35.0 dB"},      // 7.03125 x 231 = 1624.22
        {0, 1000, 36000, -5, 100, 1000, "35 Hz", "-105.0 dB"},    // 35.16
        {460, 0, 7200, 0, 70, 700, "3241 Hz", "0.0 dB"},          // 7.03125 x 461 = 3241.41
    };
    for (const ReadoutCase& c : readouts) {
        const panels::MarkerReadout r = panels::AsifMarkerReadout(c.x, c.y, c.rate, c.top, c.span, c.height);
        EXPECT_EQ(r.frequency, c.frequency) << c.x << " at " << c.rate;
        EXPECT_EQ(r.level, c.level) << c.x << " at " << c.rate;
    }
}

TEST(AsifAxes, LimitSpacing)
{
    using panels::AsifLimits;
    struct Case {
        bool upper;  // which limit moves
        AsifLimits before;
        int32_t to;
        int32_t bandwidth;
        AsifLimits after;
    };
    const Case cases[] = {
        {true, {500, 2000}, 550, 3200, {500, 600}},
        {true, {500, 2000}, 2500, 3200, {500, 2500}},
        {false, {500, 2000}, 1950, 3200, {1900, 2000}},
        {false, {500, 2000}, 100, 3200, {100, 2000}},
        // Both at the top after the bandwidth went down: the moved limit stays in range and the
        // other gives way.
        {true, {3200, 3200}, 3000, 3200, {3100, 3200}},
        {false, {3200, 3200}, 3000, 3200, {3000, 3200}},
        {false, {3200, 3200}, 3200, 3200, {3100, 3200}},
        {false, {0, 50}, 40, 3200, {0, 100}},
        {true, {3150, 3300}, 3300, 3200, {3100, 3200}},
    };
    for (const Case& c : cases) {
        const AsifLimits got = c.upper ? panels::MoveUpperLimit(c.before, c.to, c.bandwidth)
                                       : panels::MoveLowerLimit(c.before, c.to, c.bandwidth);
        EXPECT_EQ(got, c.after) << c.upper << " " << c.before.lower << "/" << c.before.upper << " to " << c.to;
    }
}

} // namespace
