/*
 * Checks what the two bar models draw: the extent, each gradient line's position, width and
 * colour, and the markers, as value, mid point, steps and orientation change. LevelBarModel fills
 * two ranges of up to 256 lines split at its mid point, green to yellow then yellow to red, over
 * an extent of 510 with the default mid point of 50. ProgressBarModel fills one range of 256 lines
 * three units wide over a fixed extent of 255, white to blue. Setters clamp silently and marker
 * indices raise numbered ControlErrors, while ReadProperties stores values unclamped.
 */
#include "common/level_bar_model.h"

#include <cmath>
#include <gtest/gtest.h>

using common::BarDrawing;
using common::ControlError;
using common::LevelBarModel;
using common::OleColor;
using common::ProgressBarModel;

namespace {

OleColor rgb(int r, int g, int b)
{
    // Red goes in the low byte, green in the next and blue in the third, so 0xFF0000 is pure blue.
    return static_cast<OleColor>(r | g << 8 | b << 16);
}

} // namespace

TEST(LevelBarModel, DefaultMeterAtSeventyFiveMatchesTheLineByLineDrawing)
{
    LevelBarModel m;
    m.setValue(75);
    const BarDrawing d = m.drawing();
    EXPECT_EQ(d.extent, 510);
    // A value of 75 is halfway through the upper range (50 to 100), so only 128 of its 256 lines
    // are drawn, at positions 255 down to 128.
    ASSERT_EQ(d.lines.size(), 256u + 128u);
    for (int i = 0; i <= 255; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.lines[i].pos, 510 - i);
        EXPECT_EQ(d.lines[i].width, 1);
        EXPECT_EQ(d.lines[i].color, rgb(i, 255, 0)); // green to yellow
    }
    for (int i = 0; i < 128; ++i) {
        SCOPED_TRACE(i);
        const auto& line = d.lines[256 + i];
        EXPECT_EQ(line.pos, 255 - i);
        EXPECT_EQ(line.color, rgb(255, 255 - i, 0)); // yellow to red
    }
    ASSERT_EQ(d.markers.size(), 1u);
    EXPECT_EQ(d.markerExtent, 100);
    EXPECT_EQ(d.markers[0].pos, 0); // marker 1 at 100, the top of a bottom-up bar
    EXPECT_EQ(d.markers[0].width, 3);
}

TEST(LevelBarModel, GradientExtentsAndStopsFollowScaleMidPointAndOrientation)
{
    // Steps stays at its default of 100, and the extent is 255 × Steps / midPoint truncated: 25500
    // / 70 = 364. The upper range then starts at 364 − 255 = 109. Orientations 1 and 3 begin the
    // lower range at -1 instead of at the extent.
    struct Case {
        int32_t midPoint;
        int32_t value;
        int32_t orientation;
        int64_t extent;
        size_t lines;
        double firstLower;
        double firstUpper; // NaN when the upper range draws nothing
    };
    const double none = std::nan("");
    const Case cases[] = {
        {50, 100, 0, 510, 512, 510, 255}, // 255 x 50/255 is exactly 50: both ranges in full
        {50, 1, 0, 510, 6, 510, none},    // 6 x 50/255 = 1.18 > 1
        {50, 0, 0, 510, 0, none, none},
        {70, 100, 0, 364, 512, 364, 109}, // o = 109, lines overlap
        {70, 100, 3, 364, 512, -1, 364 - 109},
        {50, 100, 1, 510, 512, -1, 255},
        {50, 100, 2, 510, 512, 510, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.midPoint << " " << c.value << " " << c.orientation);
        LevelBarModel m;
        m.setMidPoint(c.midPoint);
        m.setValue(c.value);
        m.setOrientation(c.orientation);
        const BarDrawing d = m.drawing();
        EXPECT_EQ(d.extent, c.extent);
        ASSERT_EQ(d.lines.size(), c.lines);
        if (c.lines > 0) {
            EXPECT_EQ(d.lines[0].pos, c.firstLower);
        }
        // lines[256] exists only when the value reaches into the upper range.
        if (c.lines > 256) {
            EXPECT_EQ(d.lines[256].pos, c.firstUpper);
        }
    }
}

TEST(LevelBarModel, MidPointSeventyHasUpperLinesCloserThanOneUnit)
{
    // With mid point 70 the upper range squeezes 256 lines into 109 units, so neighbouring lines
    // share positions and the last one reaches 0.
    LevelBarModel m;
    m.setMidPoint(70);
    const BarDrawing d = m.drawing();
    // C = 109 / 255: positions int(|109 - C i|) repeat.
    EXPECT_EQ(d.lines[256 + 1].pos, 109);
    EXPECT_EQ(d.lines[256 + 2].pos, 108);
    EXPECT_EQ(d.lines.back().pos, 0);
}

TEST(LevelBarModel, ClampsValuesSilently)
{
    LevelBarModel m;
    // The mid point stays within 1 to Steps. Value and markers stay within 0 to Steps, and Step
    // adds and then clamps, even for INT32_MIN.
    m.setMidPoint(500);
    EXPECT_EQ(m.MidPoint(), 100);
    m.setMidPoint(0);
    EXPECT_EQ(m.MidPoint(), 1);
    m.setValue(-5);
    EXPECT_EQ(m.Value(), 0);
    m.setValue(250);
    EXPECT_EQ(m.Value(), 100);
    m.setValue(95);
    m.Step(10);
    EXPECT_EQ(m.Value(), 100);
    m.setMarkerValue(120);
    EXPECT_EQ(m.MarkerValue(), 100);
    m.Step(INT32_MIN);
    EXPECT_EQ(m.Value(), 0);
}

TEST(LevelBarModel, MarkersResizeKeepValuesAndRefuseBadIndices)
{
    LevelBarModel m;
    // There is always at least one marker. Indices count from 1, and growing keeps old values
    // while new markers start at 0. Reading past NumMarkers raises 1020 and writing raises 1021;
    // index 0 throws too, and a refused write changes nothing.
    m.setNumMarkers(0);
    EXPECT_EQ(m.NumMarkers(), 1);
    m.setNumMarkers(-4);
    EXPECT_EQ(m.NumMarkers(), 1);
    m.setMarkerValue(40, 1);
    m.setNumMarkers(3);
    EXPECT_EQ(m.MarkerValue(1), 40);
    EXPECT_EQ(m.MarkerValue(2), 0);
    EXPECT_EQ(m.MarkerValue(3), 0);

    m.setNumMarkers(2);
    try {
        (void)m.MarkerValue(3);
        FAIL() << "no error";
    } catch (const ControlError& e) {
        EXPECT_EQ(e.number(), 1020);
        EXPECT_EQ(e.source(), "LevelBar.MarkerValue (Get)");
        EXPECT_STREQ(e.what(), "Invalid MarkerValue index.  Attempted to set a value to an index greater than the "
                               "number of NumMarkers");
    }
    try {
        m.setMarkerValue(10, 3);
        FAIL() << "no error";
    } catch (const ControlError& e) {
        EXPECT_EQ(e.number(), 1021);
        EXPECT_EQ(e.source(), "LevelBar.MarkerValue (Let)");
    }
    EXPECT_THROW(m.setMarkerValue(10, 0), ControlError);
    EXPECT_EQ(m.MarkerValue(1), 40);
    EXPECT_EQ(m.MarkerValue(2), 0);
}

TEST(LevelBarModel, MarkerStyleFiveAndDisabledMeterDrawNoLines)
{
    LevelBarModel m;
    // markerNone drops only the markers. A disabled meter draws neither lines nor markers, and
    // value 0 drops the lines but keeps the marker.
    m.setMarkerStyle(LevelBarModel::markerNone);
    EXPECT_TRUE(m.drawing().markers.empty());
    EXPECT_FALSE(m.drawing().lines.empty());

    LevelBarModel off;
    off.setEnabled(false);
    EXPECT_TRUE(off.drawing().lines.empty());
    EXPECT_TRUE(off.drawing().markers.empty());

    LevelBarModel empty;
    empty.setValue(0);
    EXPECT_TRUE(empty.drawing().lines.empty());
    EXPECT_EQ(empty.drawing().markers.size(), 1u);
}

TEST(LevelBarModel, AssigningStepsRescalesMidPointAndReclampsOnlyMarkerOne)
{
    LevelBarModel m;
    m.setNumMarkers(2);
    m.setMarkerValue(90, 1);
    m.setMarkerValue(80, 2);
    // The mid point scales by new / old steps: 50 × 200 / 100 = 100, then 100 × 50 / 200 = 25.
    // Value is clamped only when steps shrink, to 50. Marker 1 is reclamped to 50, while marker 2
    // keeps 80.
    m.setSteps(200);
    EXPECT_EQ(m.MidPoint(), 100);
    EXPECT_EQ(m.Value(), 100);
    m.setSteps(50);
    EXPECT_EQ(m.MidPoint(), 25);
    EXPECT_EQ(m.Value(), 50);
    EXPECT_EQ(m.MarkerValue(1), 50);
    EXPECT_EQ(m.MarkerValue(2), 80);
}

TEST(LevelBarModel, ZeroScaleAndStoredZeroMidPointNeverDivideByZero)
{
    LevelBarModel m;
    // Steps 0 forces the mid point to 1 and the value to 0, and nothing is drawn.
    m.setSteps(0);
    EXPECT_EQ(m.MidPoint(), 1);
    EXPECT_EQ(m.Value(), 0);
    const BarDrawing zero = m.drawing();
    EXPECT_TRUE(zero.lines.empty());
    EXPECT_TRUE(zero.markers.empty());
    m.setSteps(100); // the old scale 0 has no ratio: the mid point goes half way
    EXPECT_EQ(m.MidPoint(), 50);

    LevelBarModel stored;
    common::PropertyBag bag;
    bag.WriteProperty("midpoint", 0, 50);
    // A mid point of 0 read from a bag bypasses the setter's clamp; the extent then comes out 0
    // instead of a division by zero.
    stored.ReadProperties(bag);
    const BarDrawing d = stored.drawing();
    EXPECT_EQ(d.extent, 0);
    EXPECT_TRUE(d.lines.empty());
    EXPECT_EQ(d.markers.size(), 1u);

    // Steps x 255 beyond 32 bits still gives the right extent.
    LevelBarModel huge;
    // 10,000,000 × 255 = 2.55e9 is past INT32_MAX, and 2.55e9 / 5,000,000 = 510.
    huge.setSteps(10'000'000);
    EXPECT_EQ(huge.MidPoint(), 5'000'000);
    EXPECT_EQ(huge.drawing().extent, 510);
}

TEST(ProgressBarModel, LinesFollowValueOverSteps)
{
    struct Case {
        int32_t steps;
        int32_t value;
        int32_t orientation;
        size_t lines;
        double firstPos;
    };
    // The extent is always 255, and line count grows with value / steps. Orientations 0 and 2
    // start at 256; 1 and 3 start at -1. Every line is 3 wide, and there are never markers.
    const Case cases[] = {
        {100, 0, 1, 0, 0},     // defaults: background and border only
        {400, 100, 1, 64, -1}, // 64 x 400/255 = 100.4 > 100: a quarter of the bar
        {400, 400, 1, 256, -1},
        {100, 100, 0, 256, 256}, // one unit outside the extent of 255
        {100, 100, 2, 256, 256},
        {100, 100, 3, 256, -1},
        {0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps << " " << c.value << " " << c.orientation);
        ProgressBarModel m;
        m.setSteps(c.steps);
        m.setValue(c.value);
        m.setOrientation(c.orientation);
        const BarDrawing d = m.drawing();
        EXPECT_EQ(d.extent, 255);
        ASSERT_EQ(d.lines.size(), c.lines);
        if (c.lines > 0) {
            EXPECT_EQ(d.lines[0].pos, c.firstPos);
            EXPECT_EQ(d.lines[0].width, 3);
        }
        EXPECT_TRUE(d.markers.empty());
    }
}

TEST(ProgressBarModel, DefaultColoursRunFromWhiteToBlue)
{
    ProgressBarModel m;
    m.setValue(100);
    const BarDrawing d = m.drawing();
    ASSERT_EQ(d.lines.size(), 256u);
    for (int i = 0; i <= 255; ++i) {
        EXPECT_EQ(d.lines[i].color, rgb(255 - i, 255 - i, 255)) << i;
    }
}

TEST(ProgressBarModel, StepsDoNotReclampValue)
{
    ProgressBarModel m;
    m.setValue(80);
    // setSteps leaves an out-of-range value alone and the drawing saturates at 256 lines; only the
    // next setValue clamps it, 80 to 40. Negative steps become 0.
    m.setSteps(40);
    EXPECT_EQ(m.Value(), 80);
    EXPECT_EQ(m.drawing().lines.size(), 256u); // drawn full meanwhile
    m.setValue(m.Value());
    EXPECT_EQ(m.Value(), 40);
    m.setValue(3);
    m.Step(-5);
    EXPECT_EQ(m.Value(), 0);
    m.setSteps(-7);
    EXPECT_EQ(m.Steps(), 0);
}

TEST(LevelBarModel, PropertiesRoundTripByNameAndLoadWithoutClamping)
{
    LevelBarModel m;
    m.setMidPoint(70);
    m.setNumMarkers(2);
    m.setMarkerValue(30, 2);
    m.setOrientation(1);
    m.setEnabled(false);
    common::PropertyBag bag;
    // MarkerValue1 is still at its default of 100, so it is not written.
    m.WriteProperties(bag);
    // Only what differs from the defaults is written, in the written order.
    std::string names;
    for (const auto& [name, value] : bag.entries()) {
        names += name + "=" + std::to_string(value) + " ";
    }
    EXPECT_EQ(names, "MidPoint=70 Orientation=1 NumMarkers=2 Enabled=0 MarkerValue2=30 ");

    LevelBarModel back;
    back.ReadProperties(bag);
    EXPECT_EQ(back.MidPoint(), 70);
    EXPECT_EQ(back.Orientation(), 1);
    EXPECT_FALSE(back.Enabled());
    ASSERT_EQ(back.NumMarkers(), 2);
    EXPECT_EQ(back.MarkerValue(1), 100);
    EXPECT_EQ(back.MarkerValue(2), 30);

    // Names match without regard to case; stored values are not clamped.
    common::PropertyBag odd;
    odd.WriteProperty("value", 250, 100);
    odd.WriteProperty("NUMMARKERS", 0, 1);
    // Value 250 is kept as stored and draws both ranges in full, 512 lines. Steps of 2^40 does not
    // fit 32 bits, so it is ignored.
    odd.WriteProperty("Steps", int64_t{1} << 40, 100); // does not fit: the default stays
    LevelBarModel loaded;
    loaded.ReadProperties(odd);
    EXPECT_EQ(loaded.Value(), 250);
    EXPECT_EQ(loaded.Steps(), 100);
    EXPECT_EQ(loaded.NumMarkers(), 1);
    EXPECT_EQ(loaded.drawing().lines.size(), 512u);
}

TEST(ProgressBarModel, PropertiesRoundTripWithTheirOwnDefaults)
{
    ProgressBarModel m;
    common::PropertyBag bag;
    // An all-default model writes nothing. The second write reuses the same bag.
    m.WriteProperties(bag);
    EXPECT_TRUE(bag.entries().empty());
    m.setOrientation(0);
    m.setSteps(400);
    m.setValue(100);
    m.WriteProperties(bag);
    ProgressBarModel back;
    back.ReadProperties(bag);
    EXPECT_EQ(back.Orientation(), 0);
    EXPECT_EQ(back.Steps(), 400);
    EXPECT_EQ(back.Value(), 100);
    // 0xFF0000 is pure blue under the rgb packing above.
    EXPECT_EQ(back.ToColor(), 0xFF0000u);
}
