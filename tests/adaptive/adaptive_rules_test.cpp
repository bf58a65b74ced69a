// The adaptive windows' value laws and meter mapping, without any window.
#include "panels/adaptive/adaptive_meter.h"
#include "panels/adaptive/adaptive_rules.h"
#include "settings/config_model.h"

#include <gtest/gtest.h>

namespace {

using namespace panels::adaptive;

// Each case is typed size, stored size and expected result: 127 after 128 gives 112 and 129 after
// 128 gives 144, a step of 16 either way, while 119 after 128 and 128 after 128 stay as typed.
TEST(AdaptiveRules, FilterSizeSteps)
{
    struct Case {
        int p, stored, want;
    };
    const Case cases[] = {
        {127, 128, 112}, {129, 128, 144}, {120, 119, 128}, {200, 1024, 192}, {200, 100, 208},
        {1001, 1000, 1008}, {999, 1000, 992}, {119, 128, 119}, {4, 10, 4}, {50, 10, 50},
        {1024, 1000, 1024}, {128, 128, 128}, {1008, 1008, 1008},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SteppedFilterSize(c.p, c.stored), c.want) << c.p << " from " << c.stored;
}

TEST(AdaptiveRules, MuLawAndItsInverse)
{
    struct Case {
        int typed, slider, shown;
    };
    // The slider value is clamped by the window; shown is the law of the clamped value.
    const Case cases[] = {
        {1500, 878, 1500}, {6000, 2076, 5884}, {1792, 1024, 1792}, {301, 278, 300}, {1795, 1025, 1796},
        {256, 256, 256}, {257, 256, 256}, {258, 257, 258}, {1, 1, 1}, {0, 0, 1}, {-40, -40, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MuSliderValue(c.typed), c.slider) << c.typed;
        // The clamp to 1..2047 stands for the window's slider range: 6000 types as 2076, is held
        // at 2047 and shows as 5884; 0 and -40 are held at 1 and show as 1.
        EXPECT_EQ(MuShown(std::clamp(MuSliderValue(c.typed), 1, 2047)), c.shown) << c.typed;
    }
    EXPECT_EQ(MuShown(2047), 5884);
    EXPECT_EQ(MuShown(1024), 1792);
    // Every value the law shows comes back to its own slider value.
    for (int s = 1; s <= 2047; ++s)
        ASSERT_EQ(MuSliderValue(MuShown(s)), s) << s;
}

TEST(AdaptiveRules, Times)
{
    EXPECT_EQ(FormatTapsTime(1024, 36000), "28.444");
    EXPECT_EQ(FormatTapsTime(1024, 7200), "142.222");
    // A span counts one sample more than its number: 0 at 7200 Hz is 1/7200 s, 0.139 ms, and 35 at
    // 36000 Hz is 36 samples, 1.000 ms, which SpanForTime turns back into 35.
    EXPECT_EQ(FormatSpanTime(0, 7200), "0.139");
    EXPECT_EQ(FormatSpanTime(35, 36000), "1.000");
    // 28.444 ms at 36000 Hz is 1023.984 taps, which the slider takes as 1024.
    EXPECT_NEAR(TapsForTime(28.444, 36000), 1023.984, 1e-9);
    EXPECT_DOUBLE_EQ(SpanForTime(1, 36000), 35);
}

TEST(AdaptiveMeter, StageBlocks)
{
    struct Case {
        int stage;
        int16_t config;
        int first, second;
    };
    // Mono gives the stage's own block twice; linked stereo gives blocks 2s-1 and 2s, so stage 3
    // gives 5 and 6, with stage 4 back on 1 and 2.
    const Case cases[] = {
        {1, settings::cmMono, 1, 1},          {6, settings::cmMono, 6, 6},
        {1, settings::cmStereoLinked, 1, 2},  {3, settings::cmStereoLinked, 5, 6},
        {4, settings::cmStereoLinked, 1, 2},  {2, settings::cmStereoIndependent, 3, 3},
        {5, settings::cmStereoIndependent, 4, 4}, {4, settings::cmStereoIndependent, 2, 2},
    };
    for (const Case& c : cases) {
        const MeterBlocks b = StageBlocks(c.stage, c.config);
        EXPECT_EQ(b.first, c.first) << c.stage << " " << c.config;
        EXPECT_EQ(b.second, c.second) << c.stage << " " << c.config;
    }
    EXPECT_EQ(BroadbandBlocks(2, settings::cmMono).first, 8);
    EXPECT_EQ(BroadbandBlocks(2, settings::cmStereoLinked).first, 7);
    EXPECT_EQ(BroadbandBlocks(2, settings::cmStereoLinked).second, 8);
}

// Words below 1 are stored back as 1; the flag bit never counts as level.
TEST(AdaptiveMeter, LevelFloorsAndMasks)
{
    struct Case {
        int32_t a, b;
        int32_t level, aAfter;
        int32_t aAlone;  // the level of block a read alone
    };
    // The level is the larger of the two words with the 0x8000 bit removed, at least 1; a word
    // below 1 is written back as 1, while a flagged word keeps its value.
    const Case cases[] = {
        {0, 0, 1, 1, 1},           {-7, 500, 500, 1, 1},      {0x8000, 0, 1, 0x8000, 1},
        {0x8000 | 300, 200, 300, 0x8000 | 300, 300}, {300, 0x8000 | 200, 300, 300, 300},
    };
    for (const Case& c : cases) {
        common::IndexedArray<int32_t, 1, 10> words{};
        words[3] = c.a;
        words[4] = c.b;
        EXPECT_EQ(MeterLevel(words, {3, 4}), c.level) << c.a << " " << c.b;
        EXPECT_EQ(words[3], c.aAfter);
        EXPECT_GE(words[4], 1);
        words[3] = c.a;
        EXPECT_EQ(MeterLevel(words, {3, 3}), c.aAlone);
    }
}

TEST(AdaptiveMeter, AdaptingBitsAndReferenceChannel)
{
    // Stage n reads bit 8 - n of the word: bit 7 for stage 1, bit 4 for 4, bit 0 for 8; stage 9 is
    // false even with every bit set.
    EXPECT_TRUE(IsAdapting(1 << 7, 1));
    EXPECT_FALSE(IsAdapting(1 << 7, 2));
    EXPECT_TRUE(IsAdapting(1 << 4, 4));
    EXPECT_TRUE(IsAdapting(1 << 0, 8));
    EXPECT_FALSE(IsAdapting(-1, 9));
    // Mono gives channel 0 and linked stereo 1; in independent stereo stage 6 gives 1 and stage 3
    // gives 0.
    EXPECT_EQ(RefSecondChannelOf(settings::cmMono, 4), 0);
    EXPECT_EQ(RefSecondChannelOf(settings::cmStereoLinked, 4), 1);
    EXPECT_EQ(RefSecondChannelOf(settings::cmStereoIndependent, 6), 1);
    EXPECT_EQ(RefSecondChannelOf(settings::cmStereoIndependent, 3), 0);
}

} // namespace
