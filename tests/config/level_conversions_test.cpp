/*
 * Tests how dB values convert to and from Q15 words, level words, bar positions and graph
 * coordinates. Attenuation and gain conversions limit their argument in place before converting,
 * while the cut/boost conversion leaves its argument as given. Values beyond a scale, infinities
 * and NaN land at an end of the scale instead of failing.
 */
#include "config/level_conversions.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace config;

TEST(LevelConversions, Q15WordsClampTheirArgumentInPlace)
{
    struct Case {
        int16_t in;
        int16_t result;
        int16_t argumentAfter;
    };
    // The word is 32768 x 10^(-dB/20), with the argument limited to 0..60: 20 dB gives 3276.8,
    // which rounds to 3277.
    const Case attenuation[] = {
        {10, 10362, 10}, {20, 3277, 20}, {40, 328, 40}, {60, 33, 60},
        {75, 33, 60},    {-5, 32767, 0},
        {0, 32767, 0},   // 32768 does not fit the word: saturates
    };
    for (const Case& c : attenuation) {
        SCOPED_TRACE(c.in);
        int16_t a = c.in;
        EXPECT_EQ(AttenuationToQ15(a), c.result);
        EXPECT_EQ(a, c.argumentAfter);
    }

    // The argument is limited to -60..60, as 70 and -70 show.
    const Case gain[] = {
        {10, 12093, 10},   {20, 26230, 20}, {40, 32114, 40}, {60, 32703, 60}, {-10, -12093, -10},
        {0, -32613, 0},    {3, -13518, 3},  {6, 0, 6},       {-6, 0, -6},     {70, 32703, 60},
        {-70, -32703, -60},
    };
    for (const Case& c : gain) {
        SCOPED_TRACE(c.in);
        int16_t g = c.in;
        EXPECT_EQ(GainDbToQ15(g), c.result);
        EXPECT_EQ(g, c.argumentAfter);
    }

    // The word is 32768 x (1 - 10^(-|dB|/20)) with the sign of the input: 20 dB gives 29491.2, so
    // 29491. It stops at the 60 dB value, 32735, but the argument itself keeps 75.
    const Case cutBoost[] = {
        {0, 0, 0}, {6, 16345, 6}, {10, 22406, 10}, {20, 29491, 20}, {60, 32735, 60}, {-10, -22406, -10},
        {75, 32735, 75}, {-75, -32735, -75},
    };
    for (const Case& c : cutBoost) {
        SCOPED_TRACE(c.in);
        const int16_t d = c.in;
        EXPECT_EQ(CutBoostToQ15(d), c.result);
    }
}

TEST(LevelConversions, LevelWords)
{
    // The result is 20 x log10(word / 20675): 32767 gives about 4 dB, and 1 gives about -86.3 dB.
    EXPECT_NEAR(LevelToDb(20675), 0.0, 1e-12);
    EXPECT_NEAR(LevelToDb(32767), 4.0, 0.01);
    EXPECT_NEAR(LevelToDb(1), -86.3, 0.01);
    // A word of 0 or below counts as 1; never the logarithm of 0.
    EXPECT_EQ(LevelToDb(0), LevelToDb(1));
    EXPECT_EQ(LevelToDb(-100), LevelToDb(1));
    EXPECT_EQ(LevelToDb(NAN), LevelToDb(1));
}

TEST(LevelConversions, BarPositions)
{
    struct Case {
        double dB;
        int16_t position;
    };
    // Above 3.6 dB the position stops at 100, and far below the scale it stops at -2.
    const Case cases[] = {
        {5, 100},  {3.6, 100}, {3.5, 98}, {3.3, 95}, {0, 83},   {-6, 69},  {-12, 55}, {-18, 40},
        {-19, 43}, {-20, 40},  {-24, 36}, {-30, 29}, {-31, 29}, {-48, 14}, {-66, 0},  {-67, -2},
        {-1000, -2},
        // -17.6: dB - 3.9 + 40 = 18.5 ties to 18; (18 - 1) x 100 / 42 = 40.48 -> 40.
        {-17.6, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dB);
        EXPECT_EQ(DbToBarPosition(c.dB), c.position);
    }
}

TEST(LevelConversions, GraphScale)
{
    struct Case {
        float dB;
        int16_t y;
    };
    // The scale is linear, from y 100 at 0 dB to y 2865 at -70 dB, 39.5 units per dB: -35 dB gives
    // 1482.5, which ties to the even 1482. Values outside 0..-70 and NaN are held at the ends.
    const Case cases[] = {
        {0, 100}, {-70, 2865}, {-35, 1482}, {-80, 2865}, {10, 100},
        // Far below the scale the point lands at its bottom, not at the top.
        {-1000, 2865}, {-1e30f, 2865}, {-INFINITY, 2865}, {1e30f, 100}, {NAN, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dB);
        EXPECT_EQ(DbToGraphY(c.dB), c.y);
    }
    EXPECT_EQ(GraphYToDb(100), 0.0f);
    EXPECT_NEAR(GraphYToDb(2865), -70.0f, 1e-5);
    EXPECT_NEAR(GraphYToDb(1482), -34.99f, 0.005);
    // Every 97th y from 100 to 2865 must survive a round trip through dB.
    for (int16_t y = 100; y <= 2865; y += 97)
        EXPECT_EQ(DbToGraphY(GraphYToDb(y)), y);
}
