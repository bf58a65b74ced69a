// The analyser's rules without a window: signal lists, typed averages and gains, plot values and
// readouts, marker moves, the peak search, the overload flags and the legend font steps.
#include "analysis/rules/analyser_values.h"
#include "analysis/rules/scaled_font.h"
#include "analysis/rules/signal_sources.h"
#include "analysis/rules/spectrum_math.h"
#include "settings/config_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace analysis;

// The lists written out from the point of view of the chain: (item, code) in list order.
std::vector<std::pair<std::string, int16_t>> expectedList(bool mono, int n, int trace)
{
    // Builds the expected list by hand to check the rules against. Mono lists the two inputs, N
    // filter outputs, then broadband (12), equalizer (2) and line output (4). Stereo lists left
    // then right for each kind, and trace 2 renames the inputs only in mono.
    std::vector<std::pair<std::string, int16_t>> out;
    if (mono) {
        out.push_back({trace == 2 ? "Primary In" : "Left In", 0});
        out.push_back({trace == 2 ? "Reference In" : "Right In", 1});
        // Filter k gets code 5 + k, so with six mono filters the codes run 6 to 11, just below
        // broadband at 12.
        for (int k = 1; k <= n; ++k)
            out.push_back({"Filter " + std::to_string(k) + " Output", static_cast<int16_t>(5 + k)});
        out.insert(out.end(), {{"Broadband Output", 12}, {"Equalizer Output", 2}, {"Line Output", 4}});
        return out;
    }
    out = {{"Left In", 0}, {"Right In", 1}};
    for (int k = 1; k <= n; ++k)
        out.push_back({"Left Filter " + std::to_string(k) + " Output", static_cast<int16_t>(5 + k)});
    // Right filters always start at code 9, whatever N is. With N = 2 the left filters take 6 and
    // 7, the right take 9 and 10, and 8 is unused.
    for (int k = 1; k <= n; ++k)
        out.push_back({"Right Filter " + std::to_string(k) + " Output", static_cast<int16_t>(8 + k)});
    out.insert(out.end(), {{"Left Broadband Output", 12}, {"Right Broadband Output", 13}, {"Left EQ Output", 2},
                           {"Right EQ Output", 3}, {"Left Line Output", 4}, {"Right Line Output", 5}});
    return out;
}

// Checks the round trip for every configuration, filter count and trace: index to item text, index
// to code, and code back to index.
TEST(SignalSources, EveryIndexOfEveryListSelectsItsCodeAndBack)
{
    struct Case {
        int16_t config;
        int maxFilters;
    };
    // Stereo stops at three filters because the right filters take codes 9 to 11, just below right
    // broadband at 13.
    const Case cases[] = {{settings::cmMono, 6}, {settings::cmStereoLinked, 3}, {settings::cmStereoIndependent, 3}};
    for (const Case& c : cases) {
        for (int n = 1; n <= c.maxFilters; ++n) {
            for (int trace : {1, 2}) {
                // Labels any failure with the case, since the loops share one set of assertions.
                SCOPED_TRACE("config " + std::to_string(c.config) + " N " + std::to_string(n) + " trace " + std::to_string(trace));
                const auto expected = expectedList(c.config == settings::cmMono, n, trace);
                const std::vector<std::string> items = SignalListItems(c.config, static_cast<int16_t>(n), trace);
                ASSERT_EQ(items.size(), expected.size());
                for (std::size_t i = 0; i < items.size(); ++i) {
                    EXPECT_EQ(items[i], expected[i].first) << i;
                    EXPECT_EQ(SignalIndexToSource(c.config, static_cast<int16_t>(n), static_cast<int>(i)), expected[i].second) << i;
                    EXPECT_EQ(GetTraceSelection(c.config, static_cast<int16_t>(n), expected[i].second), static_cast<int16_t>(i)) << i;
                }
                // Past either end: the first input.
                EXPECT_EQ(SignalIndexToSource(c.config, static_cast<int16_t>(n), static_cast<int>(items.size())), 0);
                // A negative index also falls back to code 0 rather than failing.
                EXPECT_EQ(SignalIndexToSource(c.config, static_cast<int16_t>(n), -1), 0);
            }
        }
    }
}

// Codes missing from the current list fall back to index 0. For stereo linked with N = 2 the list
// is inputs 0 and 1, left filters 6 and 7, then right filter 9 at index 4. In mono with N = 6,
// line output sits after 2 inputs, 6 filters, broadband and equalizer, at index 10.
TEST(SignalSources, CodesTheListsDoNotOffer)
{
    struct Case {
        int16_t config, n, code, index;
    };
    const Case cases[] = {
        {settings::cmStereoLinked, 2, 9, 4},  // the first right-channel filter
        {settings::cmStereoLinked, 2, 7, 3},  // the second left-channel filter
        {settings::cmStereoLinked, 2, 8, 0},  // left filter 3 is not in use
        {settings::cmStereoIndependent, 1, 10, 0},
        {settings::cmMono, 6, 5, 0},          // no second line output in mono
        {settings::cmMono, 6, 4, 10},         // "Line Output"
        {settings::cmMono, 2, 3, 0},
        {settings::cmMono, 2, 13, 0},
        {settings::cmMono, 2, 99, 0},
        {settings::cmMono, 2, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTraceSelection(c.config, c.n, c.code), c.index) << c.config << " " << c.n << " " << c.code;
    // Stereo with N = 2 holds 2 + 2 + 2 + 6 = 12 items; mono with N = 6 holds 2 + 6 + 3 = 11.
    EXPECT_EQ(SignalListItems(settings::cmStereoLinked, 2, 1).size(), 12u);
    EXPECT_EQ(SignalListItems(settings::cmMono, 6, 2).size(), 11u);
}

// A typed count becomes a power-of-two exponent. The boundaries fall at the linear midpoint
// between powers: 3 lies between 2 and 4 and gives 2, and 24576 lies between 16384 and 32768 and
// gives 15. Results stop at 15, counts below 2 give 0, and NaN, infinities and 3e9 are refused.
TEST(AnalyserValues, TypedNumbersOfAverages)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double typed;
        int expected; // -1: not a number of averages
    };
    const Case cases[] = {{0, 0},      {1, 0},     {2, 1},       {3, 2},      {5, 2},   {6, 3},
                          {24575, 14}, {24576, 15}, {32768, 15}, {100000, 15}, {-5, 0}, {1.4, 0},
                          {2.5, 1},    {nan, -1},  {inf, -1},    {-inf, -1},   {3e9, -1}};
    for (const Case& c : cases) {
        const std::optional<int16_t> got = AveragesExpFromCount(c.typed);
        if (c.expected < 0)
            EXPECT_FALSE(got.has_value()) << c.typed;
        else
            EXPECT_EQ(got, std::optional<int16_t>(static_cast<int16_t>(c.expected))) << c.typed;
    }
}

// Gains are rounded with ties to even, so 2.5 gives 2 and 3.5 gives 4, then clamped to 0..40. A
// value whose rounded form leaves the 16-bit range is refused. So 32767 clamps to 40, while
// 32767.5, which rounds to 32768, is refused.
TEST(AnalyserValues, TypedGains)
{
    struct Case {
        double typed;
        int expected;
    };
    const Case cases[] = {{55, 40}, {-10, 0}, {2.5, 2}, {3.5, 4}, {40.4, 40}, {0, 0}, {32767, 40}, {-32768, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TraceGainFromTyped(c.typed), std::optional<int16_t>(static_cast<int16_t>(c.expected))) << c.typed;
    for (double refused : {99999.0, 32767.5, -32768.6, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(TraceGainFromTyped(refused).has_value()) << refused;
}

// Only modes 0, 1 and 4 have list entries, at indexes 0, 1 and 2. Any other stored mode shows as
// index 1 and is stored back as 1.
TEST(AnalyserValues, AveragerModesAndListIndexes)
{
    struct Case {
        int16_t mode;
        int index;
        int16_t stored;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {4, 2, 4}, {2, 1, 1}, {3, 1, 1}, {-1, 1, 1}, {9999, 1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(AveragerModeIndex(c.mode), c.index) << c.mode;
        EXPECT_EQ(KnownAveragerMode(c.mode), c.stored) << c.mode;
        EXPECT_EQ(AveragerModeOfIndex(c.index), c.stored) << c.mode;
    }
    // Indexes outside the three-entry list also give mode 1.
    EXPECT_EQ(AveragerModeOfIndex(-1), 1);
    EXPECT_EQ(AveragerModeOfIndex(3), 1);
}

// Levels from 192 up sit at the top (0) and levels 7 and below at 100. The cases fit (192 - level)
// * 100 / 185: level 100 gives 92 * 100 / 185 = 49.73. The readout is -0.7 times that, so -34.8,
// spreading 70 dB over 100 plot units.
TEST(SpectrumMath, LevelBytesToPlotValuesAndReadouts)
{
    struct Case {
        uint8_t level;
        float y;
        const char* readout;
    };
    const Case cases[] = {{192, 0.0f, "0.0"}, {255, 0.0f, "0.0"},    {193, 0.0f, "0.0"},    {100, 49.73f, "-34.8"},
                          {150, 22.70f, "-15.9"}, {8, 99.46f, "-69.6"}, {7, 100.0f, "-70.0"}, {0, 100.0f, "-70.0"}};
    for (const Case& c : cases) {
        EXPECT_NEAR(LevelToPlotY(c.level), c.y, 0.005f) << int(c.level);
        EXPECT_EQ(DbReadout(LevelToPlotY(c.level)), c.readout) << int(c.level);
    }
}

TEST(SpectrumMath, LineFrequencyTexts)
{
    struct Case {
        double rate;
        int line;
        const char* text;
    };
    const Case cases[] = {{7200, 0, "7"},     {7200, 100, "710"}, {7200, 459, "3234"}, {7200, 142, "1005"},
                          {24000, 0, "23"},    {36000, 459, "16172"}, {36000, 0, "35"}};
    for (const Case& c : cases)
        EXPECT_EQ(MarkerFreqText(c.line, c.rate), c.text) << c.rate << " " << c.line;
}

TEST(SpectrumMath, TypedMarkerFrequencies)
{
    struct Case {
        double hz;
        double rate;
        int line; // -1: the marker stays
    };
    const Case cases[] = {{1000, 7200, 142}, {99999, 7200, -1}, {3234, 7200, 459}, {3240, 7200, -1}, {1, 7200, 0},
                          {-50, 7200, 0},    {23, 24000, 0},    {16172, 36000, 459}, {std::nan(""), 7200, -1},
                          {1000, 0, -1}};
    for (const Case& c : cases) {
        const std::optional<int16_t> got = LineOfTypedFrequency(c.hz, c.rate);
        if (c.line < 0)
            EXPECT_FALSE(got.has_value()) << c.hz << " at " << c.rate;
        else
            EXPECT_EQ(got, std::optional<int16_t>(static_cast<int16_t>(c.line))) << c.hz << " at " << c.rate;
    }
}

// The mouse position rounds with ties to even (10.5 to 10, 11.5 to 12) and clamps to 0..459.
TEST(SpectrumMath, LineUnderTheMouse)
{
    const std::pair<float, int16_t> cases[] = {{10.5f, 10}, {11.5f, 12}, {10.49f, 10}, {-3.0f, 0}, {458.6f, 459}, {470.0f, 459}};
    for (const auto& [x, line] : cases)
        EXPECT_EQ(LineAtMouse(x), line) << x;
}

TEST(SpectrumMath, FindPeak)
{
    TraceValues one;
    TraceValues two;
    struct Case {
        const char* what;
        std::vector<std::pair<int, float>> trace1, trace2;
        int16_t select;
        int16_t peak;
    };
    const Case cases[] = {
        {"equal maxima: the lower line wins", {{20, 10.0f}}, {{10, 10.0f}}, settings::tcBoth, 10},
        {"higher on Trace 1", {{300, 5.0f}}, {{10, 10.0f}}, settings::tcBoth, 300},
        {"Trace 2 only ignores Trace 1", {{300, 5.0f}}, {{10, 10.0f}}, settings::tcTrace2, 10},
        {"Trace 1 only ignores Trace 2", {{300, 50.0f}}, {{10, 10.0f}}, settings::tcTrace1, 300},
        {"all at the floor", {}, {}, settings::tcBoth, 0},
        {"last line", {{459, 99.0f}}, {}, settings::tcTrace1, 459},
    };
    for (const Case& c : cases) {
        // Both arrays are reused across cases, so they are reset to the floor before each case's
        // points are placed.
        one.fill(PlotFloor);
        two.fill(PlotFloor);
        for (const auto& [line, y] : c.trace1)
            one[static_cast<std::size_t>(line)] = y;
        for (const auto& [line, y] : c.trace2)
            two[static_cast<std::size_t>(line)] = y;
        EXPECT_EQ(FindPeakLine(one, two, c.select), c.peak) << c.what;
    }
}

// Bit 15 flags trace 1 and bit 14 flags trace 2. Words outside 0..0xFFFF set no flags even with
// those bits set, as with 0x10000 and -0x4000.
TEST(SpectrumMath, OverloadFlags)
{
    struct Case {
        int32_t word;
        bool trace1, trace2;
    };
    const Case cases[] = {{0x0000, false, false}, {0x3FFF, false, false}, {0x4000, false, true},
                          {0x8000, true, false},  {0xC000, true, true},   {0xFFFF, true, true},
                          {0x10000, false, false}, {-0x4000, false, false}};
    for (const Case& c : cases)
        EXPECT_EQ(OverloadOf(c.word), (Overload{c.trace1, c.trace2})) << std::hex << c.word;
}

TEST(ScaledFont, StepsAreStrict)
{
    const std::pair<int, float> cases[] = {{1000, 8},  {1250, 8},  {1260, 10}, {1500, 10}, {1510, 12}, {1750, 12},
                                           {1760, 14}, {2000, 14}, {2010, 18}, {3000, 18}, {3010, 24}, {500, 8}};
    for (const auto& [height, points] : cases)
        EXPECT_EQ(GetScaledFontSize(height, 1000), points) << height;
    // A zero reference height gives the smallest size instead of dividing by zero.
    EXPECT_EQ(GetScaledFontSize(5000, 0), 8);
    // No 16-bit limit on the heights of a large screen.
    EXPECT_EQ(GetScaledFontSize(40000, 7575), 24);
}

} // namespace
