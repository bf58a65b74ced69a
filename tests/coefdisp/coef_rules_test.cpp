// The coefficient display's rules without a window: span and zoom tables, the filter list and its
// stages, the view and marker moves, the peak search and the readout texts.
#include "analysis/rules/coef_tables.h"
#include "analysis/rules/coef_view.h"
#include "settings/config_model.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace analysis;
using Items = std::vector<std::string>;

// For each filter size the span list holds 32, 64 and so on up to 1024, then steps of 1024, and
// always ends with the size itself, which is the entry selected. Entries not below the size are
// dropped, so 976 keeps 32 to 512 and then 976, 2049 keeps 32 to 2048 and then 2049 at index 7,
// and 20 or 1 leave a single entry at index 0.
TEST(CoefTables, SpanListEndsWithTheFilterSizeSelected)
{
    struct Case {
        int32_t size;
        Items items;
        int16_t selected;
    };
    const Case cases[] = {
        {1024, {"32", "64", "128", "256", "512", "1024"}, 5},
        {976, {"32", "64", "128", "256", "512", "976"}, 5},
        {6144, {"32", "64", "128", "256", "512", "1024", "2048", "3072", "4096", "5120", "6144"}, 10},
        {20, {"20"}, 0},
        {1, {"1"}, 0},
        {2049, {"32", "64", "128", "256", "512", "1024", "2048", "2049"}, 7},
        {8192, {"32", "64", "128", "256", "512", "1024", "2048", "3072", "4096", "5120", "6144", "7168", "8192"}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(NumCoeffsListItems(c.size), c.items);
        EXPECT_EQ(GetNumCoeffsIndex(c.size), c.selected);
        // Choosing the selected last entry must show exactly the filter's size, not the largest
        // list step below it.
        EXPECT_EQ(GetNumCoeffsShown(c.selected, c.size), c.size);
    }
    // A size above 8192 still selects index 12, the last entry of the 8192 list.
    EXPECT_EQ(GetNumCoeffsIndex(9000), 12);
    // Entry indexes outside 0 to 12, below or above the table, both give the largest span, 8192.
    EXPECT_EQ(NumCoeffsEntry(-1), 8192);
    EXPECT_EQ(NumCoeffsEntry(13), 8192);
}

// The axis half range is 1 / zoom factor, shown with a sign and three decimals: 20x gives 1 / 20 =
// 0.05, so "+0.050" and "-0.050". Indexes past either end of the zoom list, 8 and -1, act as the
// last entry, 200x.
TEST(CoefTables, ZoomListAndAxisTexts)
{
    EXPECT_EQ(ZoomListItems(), (Items{"1x", "2x", "5x", "10x", "20x", "50x", "100x", "200x"}));
    struct Case {
        int16_t index;
        double factor;
        const char* top;
        const char* bottom;
    };
    const Case cases[] = {
        {0, 1, "+1.000", "-1.000"},  {4, 20, "+0.050", "-0.050"},    {7, 200, "+0.005", "-0.005"},
        {8, 200, "+0.005", "-0.005"}, {-1, 200, "+0.005", "-0.005"}, {2, 5, "+0.200", "-0.200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GetZoomFactor(c.index), c.factor);
        EXPECT_FLOAT_EQ(GetZoomHalfRange(c.index), static_cast<float>(1.0 / c.factor));
        EXPECT_EQ(TopAxisText(c.index), c.top);
        EXPECT_EQ(BottomAxisText(c.index), c.bottom);
    }
}

// Mono lists "Filter n"; both stereo modes list all Left filters, then all Right filters.
TEST(CoefTables, FilterListAndItsStages)
{
    EXPECT_EQ(FilterListItems(settings::cmMono, 3), (Items{"Filter 1", "Filter 2", "Filter 3"}));
    EXPECT_EQ(FilterListItems(settings::cmStereoIndependent, 2),
              (Items{"Left Filter 1", "Left Filter 2", "Right Filter 1", "Right Filter 2"}));
    EXPECT_EQ(FilterListItems(settings::cmStereoLinked, 1), (Items{"Left Filter 1", "Right Filter 1"}));

    // (config, filters, list index, stage index the poll reads)
    struct Entry {
        int16_t config, filters, index, displayFilter;
    };
    // Right filters always begin at stage index 3, whatever the count: with 2 independent filters
    // the list indexes 0, 1, 2 and 3 read stage indexes 0, 1, 3 and 4, so index 2 is skipped. With
    // 1 linked filter, list index 1 reads stage index 3.
    const Entry entries[] = {
        {settings::cmMono, 6, 5, 5},          {settings::cmMono, 2, 1, 1},
        {settings::cmStereoIndependent, 2, 1, 1}, {settings::cmStereoIndependent, 2, 2, 3},
        {settings::cmStereoIndependent, 2, 3, 4}, {settings::cmStereoLinked, 3, 5, 5},
        {settings::cmStereoLinked, 1, 1, 3},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(::testing::Message() << e.config << " n=" << e.filters << " index " << e.index);
        EXPECT_EQ(DisplayFilterOfListIndex(e.config, e.filters, e.index), e.displayFilter);
        // Stages are numbered from 1, one above the stage index, so list index 2 of the stereo
        // pair maps to stage 4 and back again.
        EXPECT_EQ(ListIndexOfStage(e.config, e.filters, static_cast<int16_t>(e.displayFilter + 1)), e.index);
    }
    // Stages not in use are in no entry.
    struct Unused {
        int16_t config, filters, stage;
    };
    // Stage 3 of the stereo pair is stage index 2, the gap before the Right filters; stage 0 and
    // stages past the last filter match no entry either.
    const Unused unused[] = {
        {settings::cmMono, 2, 5}, {settings::cmMono, 2, 3},  {settings::cmStereoIndependent, 2, 3},
        {settings::cmStereoIndependent, 2, 6}, {settings::cmMono, 6, 0}, {settings::cmMono, 6, 7},
    };
    for (const Unused& u : unused)
        EXPECT_FALSE(ListIndexOfStage(u.config, u.filters, u.stage).has_value()) << u.stage;

    // A stage index past the last one in use falls back to the last in use: mono with 2 filters
    // gives 1, 3 stereo filters give 5, and -1 is raised to 0.
    EXPECT_EQ(ClampDisplayFilter(settings::cmMono, 2, 4), 1);
    EXPECT_EQ(ClampDisplayFilter(settings::cmStereoIndependent, 2, 4), 4);
    EXPECT_EQ(ClampDisplayFilter(settings::cmStereoIndependent, 3, 9), 5);
    EXPECT_EQ(ClampDisplayFilter(settings::cmMono, 1, -1), 0);
    // The index of the last tap plus one, never below 1, so 0 and -1 both give a size of 1.
    EXPECT_EQ(FilterSizeOfLastTap(1023), 1024);
    EXPECT_EQ(FilterSizeOfLastTap(0), 1);
    EXPECT_EQ(FilterSizeOfLastTap(-1), 1);
}

// The view starts so that coefficient k sits in the middle of the shown span, kept within the
// filter. With 256 shown, k = 500 gives start 372 and offset 128. k = 1000 would start at 872, so
// it is held at 1024 - 256 = 768 with offset 232. k is first limited to 0 to size - 1, so 5000
// lands on 1023 and -3 on 0.
TEST(CoefView, MarkerPlacedByNumber)
{
    struct Case {
        int32_t size, shown, k;
        int16_t start, offset;
    };
    const Case cases[] = {
        {1024, 256, 1000, 768, 232}, {1024, 256, 10, 0, 10},     {1024, 256, 500, 372, 128},
        {1024, 1024, 700, 0, 700},  {1024, 256, 5000, 768, 255}, {1024, 256, -3, 0, 0},
        {976, 976, 975, 0, 975},    {20, 20, 30, 0, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << "/" << c.shown << " k " << c.k);
        // Whatever start and offset the view held before are replaced by PlaceMarker.
        CoefView v{123, 4, c.shown, c.size};
        v.PlaceMarker(c.k);
        EXPECT_EQ(v.graphStartCoef, c.start);
        EXPECT_EQ(v.markerOffset, c.offset);
    }
}

// x is rounded to the nearest coefficient with ties to even, so 40.5 gives 40. Past an edge the
// view scrolls by the rounded overshoot: 265.4 is 10 past offset 255, so the start becomes 110.
// The start stays within 0 to size - shown, so 760 + 50 is held at 768 and 8192 - 256 = 7936 for a
// huge x. It returns true for any x past an edge, even when the whole filter is shown and nothing
// can scroll.
TEST(CoefView, MouseMovesTheMarkerAndScrollsPastAnEdge)
{
    struct Case {
        const char* what;
        CoefView before;
        float x;
        bool scrolled;
        int16_t start, offset;
    };
    const Case cases[] = {
        {"inside", {100, 5, 256, 1024}, 40.6f, false, 100, 41},
        {"tie to even", {100, 5, 256, 1024}, 40.5f, false, 100, 40},
        {"10.4 past the right edge", {100, 5, 256, 1024}, 255 + 10.4f, true, 110, 255},
        {"past the right end of the filter", {760, 5, 256, 1024}, 255 + 50.0f, true, 768, 255},
        {"past the left edge", {100, 5, 256, 1024}, -7.6f, true, 92, 0},
        {"past the left end of the filter", {3, 5, 256, 1024}, -20.0f, true, 0, 0},
        {"whole filter shown, right", {0, 5, 976, 976}, 975 + 10.4f, true, 0, 975},
        {"whole filter shown, left", {0, 5, 976, 976}, -10.4f, true, 0, 0},
        {"far outside", {0, 5, 256, 8192}, 1e9f, true, 7936, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoefView v = c.before;
        EXPECT_EQ(MoveMarkerByMouse(v, c.x), c.scrolled);
        EXPECT_EQ(v.graphStartCoef, c.start);
        EXPECT_EQ(v.markerOffset, c.offset);
    }
}

// The search finds the largest magnitude from start over shown coefficients, taking the first of
// equal magnitudes: -0.5 at 10 comes before +0.5 at 20.
TEST(CoefView, PeakSearch)
{
    CoefValues values{};
    values[10] = -0.5f;
    values[20] = 0.5f;
    values[300] = 0.25f;
    EXPECT_EQ(FindPeakCoef(values, 0, 1024), 10);
    EXPECT_EQ(FindPeakCoef(values, 11, 256), 20);
    EXPECT_EQ(FindPeakCoef(values, 256, 256), 300);
    // A view of zeros gives coefficient 0, outside the view.
    EXPECT_EQ(FindPeakCoef(values, 512, 256), 0);
    // The span from 8000 runs past coefficient 8191, yet the last coefficient is still searched.
    EXPECT_EQ(FindPeakCoef(values, 8000, 8192), 0);
    values[8191] = -1.0f;
    EXPECT_EQ(FindPeakCoef(values, 8000, 8192), 8191);
}

TEST(CoefView, ValuesAndTexts)
{
    // The scale treats full scale as 2^23: 8388607 rounds to "1.0000", -8388608 gives -1, and
    // 4194304 gives 0.5. Raw -1 is a tiny negative number that must print "0.0000", with no minus
    // sign.
    RawCoefficients raw;
    raw.fill(0);
    raw[0] = 8388607;
    raw[1] = -8388608;
    raw[2] = 4194304;
    raw[3] = -1;
    CoefValues values{};
    ScaleCoefficients(raw, values);
    EXPECT_EQ(FormatMarkerValue(values[0]), "1.0000");
    EXPECT_EQ(FormatMarkerValue(values[1]), "-1.0000");
    EXPECT_EQ(FormatMarkerValue(values[2]), "0.5000");
    EXPECT_EQ(FormatMarkerValue(values[3]), "0.0000");
    EXPECT_EQ(FormatMarkerValue(values[4]), "0.0000");

    // Time in ms is coefficient / rate * 1000 with three decimals: 256 / 24000 s = 10.667 ms, and
    // 8192 / 7200 s = 1137.778 ms.
    EXPECT_EQ(FormatCoefTime(24, 24000), "1.000");
    EXPECT_EQ(FormatCoefTime(256, 24000), "10.667");
    EXPECT_EQ(FormatCoefTime(0, 7200), "0.000");
    EXPECT_EQ(FormatCoefTime(8192, 7200), "1137.778");

    struct Typed {
        double ms;
        std::optional<int16_t> k;
    };
    // ms * rate / 1000 is rounded to the nearest coefficient: 10.667 ms is 256.008, giving 256,
    // and 0.0625 ms is 1.5, giving 2. Negatives pass. 1366 ms is 32784, past the 16-bit limit, so
    // the result is empty, as it is for infinity and NaN.
    const Typed typed[] = {
        {1.0, 24}, {10.667, 256}, {0.0625, 2}, {0.0208, 0}, {-1.0, -24}, {1365.0, 32760}, {1366.0, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt}, {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const Typed& t : typed)
        EXPECT_EQ(CoefOfTypedTime(t.ms, 24000), t.k) << t.ms;
}

} // namespace
