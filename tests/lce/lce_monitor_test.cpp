// The levels a block's level word carries and the block that reports a stage.
#include "panels/fixed/lce_monitor.h"

#include "settings/config_model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using panels::lce::DecodeLevelWord;
using panels::lce::GainText;
using panels::lce::LceLevels;
using panels::lce::MonitoredBlock;

TEST(LceMonitor, LevelWords)
{
    struct Case {
        int32_t w;
        double input, gain, output;
        const char* gainText;
    };
    // Each case's output level is its input level plus its gain, e.g. -90.309 + 95.577 = 5.268 for
    // 0x7F00. The gain moves about 0.7526 dB per step of the gain byte, read as signed: 248 is -8,
    // giving -6.0206, and 0x23 = 35 gives 26.340.
    const Case cases[] = {
        {120, 0.0, 0.0, 0.0, "0.0 dB"},
        {0xF878, 0.0, -6.0206, -6.0206, "-6.0 dB"},  // gain code 248 is -8
        {0, -90.309, 0.0, -90.309, "0.0 dB"},
        {0x0578, 0.0, 3.7629, 3.7629, "3.8 dB"},
        {0x7F00, -90.309, 95.577, 5.268, "95.6 dB"},
        {0x8000, -90.309, -96.330, -186.639, "-96.3 dB"},
        {0x12378, 0.0, 26.340, 26.340, "26.3 dB"},  // bits above the gain byte are not the gain's
        {-8, -90.309 - 6.0206, 0.0, -96.330, "0.0 dB"},  // a negative word keeps its sign
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        const LceLevels l = DecodeLevelWord(c.w);
        EXPECT_NEAR(l.InputLevelDb, c.input, 1e-3);
        EXPECT_NEAR(l.LceGainDb, c.gain, 1e-3);
        EXPECT_NEAR(l.OutputLevelDb, c.output, 1e-3);
        // GainText rounds to one decimal, so 3.7629 shows as "3.8 dB" and 95.577 as "95.6 dB".
        EXPECT_EQ(GainText(l.LceGainDb), c.gainText);
    }
    // A small negative gain shows without a minus sign.
    EXPECT_EQ(GainText(-0.01), "0.0 dB");
}

TEST(LceMonitor, MonitoredBlocks)
{
    struct Case {
        bool equaliser;
        int slot;
        int16_t config;
        int block;
    };
    // Equaliser slots 1 and 2 read blocks 9 and 10 in every configuration listed; only the general
    // stages' block depends on the channel configuration, and mono keeps the slot number.
    const Case cases[] = {
        {false, 5, settings::cmMono, 5},          {false, 1, settings::cmMono, 1},
        {false, 2, settings::cmStereoLinked, 3},  {false, 3, settings::cmStereoLinked, 5},
        {false, 5, settings::cmStereoIndependent, 4}, {false, 4, settings::cmStereoIndependent, 2},
        {false, 6, settings::cmStereoIndependent, 6}, {true, 1, settings::cmMono, 9},
        {true, 2, settings::cmMono, 10},          {true, 2, settings::cmStereoLinked, 10},
        {true, 2, settings::cmStereoIndependent, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MonitoredBlock(c.equaliser, c.slot, c.config), c.block) << c.equaliser << " " << c.slot << " " << c.config;
    }
}

} // namespace
