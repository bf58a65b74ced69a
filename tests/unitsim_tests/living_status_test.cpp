// The standalone unit's living status: over a minute its levels cover the meters from near
// silence to overload, the limiter and adapting bits come and go, and nothing leaves its range.
#include "unitsim/living_status.h"

#include <gtest/gtest.h>

#include <set>

using namespace unitsim;

// Samples livingStatus every 0.05 s for 60 s, 1200 samples in all. Ranges must hold at every
// sample; the overload, quiet, limiter, adapting and block-flag cases only need to appear once
// over the minute.
TEST(LivingStatus, LevelsAndBitsMoveWithinTheirRanges)
{
    // Both thresholds go through the same dB-to-word scale as the levels, so a word at or above
    // `overload` is 3.2 dB or more and a word at or below `quiet` is -40 dB or less.
    const uint16_t overload = levelWordOfDb(3.2);
    const uint16_t quiet = levelWordOfDb(-40.0);
    bool overloaded[2] = {false, false}, quietSeen[2] = {false, false};
    std::set<bool> limiter;
    std::set<uint16_t> adapting;
    bool blockOverload = false;
    for (double t = 0; t < 60.0; t += 0.05) {
        const UnitStatus s = livingStatus(t);
        for (int ch = 0; ch < 2; ++ch) {
            const uint16_t in = s.levels[static_cast<std::size_t>(ch)];
            // Levels 0 and 1 are read as the two inputs and levels 4 and 5 as their outputs;
            // levels 2 and 3 are not checked here.
            const uint16_t out = s.levels[static_cast<std::size_t>(4 + ch)];
            ASSERT_GE(in, 1);
            ASSERT_LE(in, 32767);
            ASSERT_LE(out, levelWordOfDb(-2.0)) << "the output passes the limiter at " << t;
            overloaded[ch] = overloaded[ch] || in >= overload;
            quietSeen[ch] = quietSeen[ch] || in <= quiet;
        }
        EXPECT_EQ(s.statusWord & 0x200, 0) << "bit 9 would make the program reconfigure";
        limiter.insert((s.statusWord & kLimiterActiveBit) != 0);
        // Bits 2 to 7 of statusWord2 (mask 0x00FC) are kept together as one value, so the set
        // counts distinct combinations of those bits.
        adapting.insert(static_cast<uint16_t>(s.statusWord2 & 0x00FC));
        for (uint8_t f : s.blockFlags)
            blockOverload = blockOverload || f != 0;
    }
    EXPECT_TRUE(overloaded[0] && overloaded[1]);
    EXPECT_TRUE(quietSeen[0] && quietSeen[1]);
    // A size of 2 means the limiter bit was seen both set and clear.
    EXPECT_EQ(limiter.size(), 2u);
    EXPECT_GE(adapting.size(), 4u);
    EXPECT_TRUE(blockOverload);
}

TEST(LivingStatus, LevelWordsFollowTheMetersScale)
{
    // A 20 dB drop divides the word by ten, rounded: 20675 / 10 = 2067.5 gives 2068. Results stay
    // within 1 to 32767, so +10 dB saturates and -200 dB floors at 1.
    EXPECT_EQ(levelWordOfDb(0.0), 20675);
    EXPECT_EQ(levelWordOfDb(-20.0), 2068);
    EXPECT_EQ(levelWordOfDb(10.0), 32767);
    EXPECT_EQ(levelWordOfDb(-200.0), 1);
}
