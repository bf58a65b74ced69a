/*
 * Checks that CopyAnalyzerSettings copies every analyser field except averagerMode, which keeps
 * the destination's own value, and that PowerOfTwoText writes 2 to the given power in decimal.
 */
#include "config/analyzer.h"

#include <gtest/gtest.h>

using namespace config;

TEST(AnalyzerSettings, RestoreKeepsTheWindowsAveragerMode)
{
    const settings::AnalyzerSettings saved{3, 1, 1, 4, 2, -6, 9, 7, 12, 14, 2};
    settings::AnalyzerSettings analyser = saved;
    settings::AnalyzerSettings copy{};
    copy.averagerMode = 99;
    CopyAnalyzerSettings(copy, analyser);
    EXPECT_EQ(copy.averagerMode, 99);  // the copy's own mode stays

    // The window takes the analyser over, then restores it.
    analyser = settings::AnalyzerSettings{8, 0, 0, 1, 0, 20, 5, 3, 30, 6, 9};
    // The restore brings back every saved field except averagerMode, which stays at what the
    // analyser held before the restore.
    CopyAnalyzerSettings(analyser, copy);
    settings::AnalyzerSettings expected = saved;
    expected.averagerMode = 1;
    EXPECT_EQ(analyser, expected);
}

TEST(AnalyzerSettings, PowerOfTwoText)
{
    EXPECT_EQ(PowerOfTwoText(0), "1");
    EXPECT_EQ(PowerOfTwoText(4), "16");
    EXPECT_EQ(PowerOfTwoText(10), "1024");
    EXPECT_EQ(PowerOfTwoText(15), "32768");
}
