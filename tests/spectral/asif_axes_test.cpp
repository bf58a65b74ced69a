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
        // Range 50: halves, each rounded to the even whole number.
        {-62.5f, -12.5f, {"-12", "-18", "-22", "-28", "-32", "-38", "-42", "-48", "-52", "-58", "-62"}},
        {-40, -10, {"-10.0", "-13.0", "-16.0", "-19.0", "-22.0", "-25.0", "-28.0", "-31.0", "-34.0", "-37.0", "-40.0"}},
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

TEST(AsifAxes, MarkersAndReadout)
{
    EXPECT_EQ(panels::AsifMarkerX(1600, 3200), 230);
    EXPECT_EQ(panels::AsifMarkerX(3200, 3200), 460);
    EXPECT_EQ(panels::AsifMarkerX(0, 5400), 0);
    EXPECT_EQ(panels::AsifMarkerX(1000, 0), 0);
    const panels::MarkerReadout audio = panels::AsifMarkerReadout(230, 350, 3200, 0, 70, 700);
    EXPECT_EQ(audio.frequency, "1600 Hz");
    EXPECT_EQ(audio.level, "-35.0 dB");
    const panels::MarkerReadout filter = panels::AsifMarkerReadout(0, 1000, 16000, -5, 100, 1000);
    EXPECT_EQ(filter.frequency, "0 Hz");
    EXPECT_EQ(filter.level, "-105.0 dB");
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
