// The spectral inverse curve built from a measured spectrum, the filter shape drawn over it, and
// the line, hertz and averages conversions of its window, against values worked out by hand.
#include "panels/spectral/sif_curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using panels::BuildSifCurve;
using panels::SifBuildSettings;
using panels::SifCustomRow;
using panels::SifTrace;

SifTrace flatTrace(float y)
{
    SifTrace t;
    t.fill(y);
    return t;
}

SifTrace build(const SifTrace& trace, SifBuildSettings s, const SifCustomRow& custom = {})
{
    std::optional<SifTrace> curve = BuildSifCurve(trace, s, custom);
    EXPECT_TRUE(curve.has_value());
    return curve.value_or(SifTrace{});
}

TEST(SifCurve, WideningByRate)
{
    struct Case {
        float rate;
        int16_t r300, r500, p;
    };
    const Case cases[] = {{7200, 43, 71, 14}, {12000, 26, 43, 9}, {14400, 21, 36, 7},
                          {18000, 17, 28, 6}, {24000, 13, 21, 4}, {36000, 9, 14, 3}};
    for (const Case& c : cases) {
        const panels::SifWidening w = panels::SifWideningFor(c.rate, 1024);
        EXPECT_EQ(w.r300, c.r300) << c.rate;
        EXPECT_EQ(w.r500, c.r500) << c.rate;
        EXPECT_EQ(w.p, c.p) << c.rate;
    }
}

// A flat input 30 dB below the top, band lines 50 to 200.
TEST(SifCurve, FlatInputByRateOperationAndShape)
{
    struct Case {
        float rate;
        int16_t mode, shape;
        float line0, line49, line120, line300;
    };
    const Case cases[] = {
        {7200, 0, 0, -40.000011f, -0.930233f, 0, -40.000023f},
        {7200, 0, 1, -34.404800f, -0.844526f, -3.739315f, -47.683605f},
        {7200, 0, 2, -76.898499f, -3.965578f, -4.614697f, -52.503258f},
        {7200, 1, 0, 0, 0, 0, 0},
        {7200, 1, 1, 0, -5.509504f, -9.334526f, -13.278793f},
        {7200, 1, 2, -36.898483f, -3.035345f, -4.614697f, -12.503235f},
        {12000, 0, 0, -40.000004f, -1.538462f, 0, -40.000011f},
        {12000, 1, 2, -32.557587f, -1.305550f, -8.955591f, -16.844130f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " mode " + std::to_string(c.mode) + " shape " + std::to_string(c.shape));
        const SifTrace curve = build(flatTrace(300), {50, 200, c.mode, c.shape, c.rate, 1024});
        EXPECT_NEAR(curve[0], c.line0, 1e-4);
        EXPECT_NEAR(curve[49], c.line49, 1e-4);
        EXPECT_NEAR(curve[120], c.line120, 1e-4);
        EXPECT_NEAR(curve[300], c.line300, 1e-4);
        EXPECT_EQ(*std::max_element(curve.begin(), curve.end()), 0.0f);
    }
}

// The band keeps its levels: the quietest line passes and every louder one is pressed down by
// its difference; nothing outside is louder or quieter than the band's extremes.
TEST(SifCurve, LoudLineInTheBandIsPressedDownByItsExcess)
{
    SifTrace trace = flatTrace(300);
    trace[100] = 100;
    const SifTrace curve = build(trace, {50, 200, 0, 0, 7200, 1024});
    EXPECT_NEAR(curve[100], -20.0f, 1e-4);
    EXPECT_NEAR(curve[99], 0.0f, 1e-6);
    EXPECT_NEAR(curve[201 + 71 - 1], -40.0f, 1e-4);
}

TEST(SifCurve, RisingTraceRampsFromTheBandEdges)
{
    SifTrace trace;
    for (int i = 0; i < 460; ++i)
        trace[i] = static_cast<float>(i);
    struct Case {
        int16_t mode;
        int line;
        float value;
    };
    const Case cases[] = {
        {0, 0, -40}, {0, 24, -40}, {0, 25, -39.03846f}, {0, 49, -15.96154f}, {0, 50, -15},
        {0, 200, 0}, {0, 201, -0.93023f}, {0, 243, -40.00001f},
        {1, 0, 0}, {1, 24, 0}, {1, 25, -0.57692f}, {1, 49, -14.42308f}, {1, 200, 0}, {1, 300, 0},
    };
    const SifTrace eq = build(trace, {50, 200, 0, 0, 12000, 1024});
    const SifTrace attack = build(trace, {50, 200, 1, 0, 12000, 1024});
    for (const Case& c : cases)
        EXPECT_NEAR((c.mode == 0 ? eq : attack)[c.line], c.value, 1e-4) << c.mode << " line " << c.line;
}

// The band at the ends of the range: no ramp above the top line and none below bin 0.
TEST(SifCurve, BandAtTheEndsOfTheRange)
{
    // The top line takes its neighbour's level, and with no room above the band keeps it.
    SifTrace trace = flatTrace(300);
    trace[458] = 200;
    trace[459] = 600;
    const SifTrace top = build(trace, {300, 459, 0, 0, 7200, 1024});
    for (float v : top)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(top[458], -10.0f, 1e-4);
    EXPECT_NEAR(top[459], -10.0f, 1e-4);

    // Lower limit within 300 Hz of the bottom: the ramp ends exactly at bin 0.
    const SifTrace bottom = build(flatTrace(300), {20, 200, 0, 0, 7200, 1024});
    EXPECT_NEAR(bottom[0], -40.0f * 20 / 21, 1e-4);
    EXPECT_NEAR(bottom[20], 0.0f, 1e-6);
}

TEST(SifCurve, CustomShape)
{
    SifTrace trace = flatTrace(300);
    for (int i = 0; i < 460; i += 7)
        trace[i] = 250;
    SifCustomRow zero{};
    for (int16_t mode : {0, 1}) {
        const SifTrace flat = build(trace, {50, 200, mode, 0, 7200, 1024});
        EXPECT_EQ(build(trace, {50, 200, mode, 3, 7200, 1024}, zero), flat) << mode;
    }
    // A custom shape below 0 dB everywhere still gives a curve that peaks at 0 dB.
    SifCustomRow minus10;
    minus10.fill(-10.0f);
    const SifTrace attack = build(flatTrace(300), {50, 200, 1, 3, 7200, 1024}, minus10);
    for (float v : attack)
        EXPECT_NEAR(v, 0.0f, 1e-6);
    // Point k shapes line k - 1; point 0 is never read.
    SifCustomRow notch{};
    notch[0] = -60;
    notch[101] = -6;
    const SifTrace shaped = build(flatTrace(300), {50, 200, 0, 3, 7200, 1024}, notch);
    EXPECT_NEAR(shaped[100], -6.0f, 1e-5);
    EXPECT_NEAR(shaped[0], -40.000011f, 1e-4);
}

TEST(SifCurve, NoBandNoCurve)
{
    struct Case {
        int16_t lower, upper;
        float rate, blockLength;
    };
    const Case cases[] = {{-1, 200, 7200, 1024}, {195, 200, 7200, 1024}, {50, 460, 7200, 1024},
                          {300, 200, 7200, 1024}, {50, 200, 7200, 0},    {50, 200, 0, 1024}};
    for (const Case& c : cases)
        EXPECT_FALSE(BuildSifCurve(flatTrace(300), {c.lower, c.upper, 0, 0, c.rate, c.blockLength}, {}))
            << c.lower << " " << c.upper << " " << c.rate << " " << c.blockLength;
    EXPECT_TRUE(BuildSifCurve(flatTrace(300), {0, 10, 0, 0, 7200, 1024}, {}));
    EXPECT_TRUE(BuildSifCurve(flatTrace(300), {449, 459, 1, 2, 36000, 1024}, {}));
}

// The blue trace: the curve itself at 100 %, the top line at 0 %, and a finite y where the
// response is below anything a double holds.
TEST(SifShape, AmountAppliedToTheResponse)
{
    SifTrace curve{};
    curve[0] = -20;
    curve[1] = -6;
    curve[2] = -100000;
    curve[3] = std::nanf("");
    const SifTrace full = panels::SifShapeTrace(curve, 32767);
    EXPECT_NEAR(full[0], 200.0f, 1e-3);
    EXPECT_NEAR(full[1], 60.0f, 1e-3);
    EXPECT_NEAR(full[459], 0.0f, 1e-6);
    EXPECT_TRUE(std::isfinite(full[2]));
    EXPECT_GT(full[2], 700);
    EXPECT_TRUE(std::isfinite(full[3]));
    for (float y : panels::SifShapeTrace(curve, 0))
        EXPECT_EQ(y, 0.0f);
}

// The trace is the stage's response at the amount: a -40 dB point (g = 0.01) passes
// r = 1 - 0.99 a, drawn at 20 log10(r) dB, 10 units per dB below the top. The words are those the
// amount box stores for 100, 90, 50 and 10 %.
TEST(SifShape, TraceIsTheResponseAtTheAmount)
{
    struct Case {
        int16_t amountQ15;
        double db;  // 20 log10(1 - 0.99 a)
    };
    const Case cases[] = {{32767, -40.00}, {29490, -19.25}, {16384, -5.93}, {3277, -0.91}};
    SifTrace curve{};
    curve.fill(-40);
    curve[459] = 0;
    for (const Case& c : cases) {
        const SifTrace y = panels::SifShapeTrace(curve, c.amountQ15);
        EXPECT_NEAR(y[0], -c.db * 10, 0.05) << c.amountQ15;
        EXPECT_NEAR(y[458], -c.db * 10, 0.05) << c.amountQ15;
        EXPECT_EQ(y[459], 0.0f) << c.amountQ15;
    }
}

TEST(SifConversions, LinesHertzAndAverages)
{
    EXPECT_DOUBLE_EQ(panels::SifLineHz(0, 7200), 7.03125);
    EXPECT_DOUBLE_EQ(panels::SifLineHz(459, 7200), 3234.375);
    struct HzCase {
        int16_t hz;
        float rate;
        int16_t line;
    };
    const HzCase hz[] = {{0, 7200, 0}, {7, 7200, 0}, {3234, 7200, 459}, {32767, 7200, 459},
                         {-500, 7200, 0}, {1000, 12000, 84}, {15, 7200, 1}};
    for (const HzCase& c : hz)
        EXPECT_EQ(panels::SifLineForHz(c.hz, c.rate), c.line) << c.hz << " Hz at " << c.rate;
    struct AvgCase {
        int16_t typed, exp;
    };
    const AvgCase avg[] = {{100, 7}, {96, 7}, {95, 6}, {48, 6}, {47, 5}, {3, 2}, {2, 1}, {1, 0}, {0, 0}, {-5, 0}, {999, 7}};
    for (const AvgCase& c : avg)
        EXPECT_EQ(panels::SifAveragesExpFor(c.typed), c.exp) << c.typed;
}

} // namespace
