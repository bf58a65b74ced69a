// The transfer curve's points, what a press holds and what a drag sets, on the graph's unit scale.
#include "panels/fixed/lce_curve.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using panels::lce::CalcTransferCurve;
using panels::lce::CurveValues;
using panels::lce::Drag;
using panels::lce::DragStep;
using panels::lce::DragTarget;
using panels::lce::Grab;
using panels::lce::GraphOffset;
using panels::lce::HitTest;
using panels::lce::PressOffset;
using panels::lce::TransferCurve;

TEST(LceCurve, Points)
{
    struct Case {
        CurveValues v;
        TransferCurve p;
    };
    const Case cases[] = {
        {{-10, -40, 2.0f, 2.0f}, {6000, 600, 5400, 600, 3600, 1500, 0, 8700}},
        // The preset: both knees at the top right corner.
        {{0, 0, 1.0f, 2.0f}, {6000, 0, 6000, 0, 6000, 0, 0, 12000}},
        // The steepest expansion leaves the 16-bit range far behind.
        {{0, -90, 100.0f, 100.0f}, {6000, 0, 6000, 0, 600, 54, 0, 60054}},
        {{-90, -90, 1.0f, 1.0f}, {6000, 5400, 600, 5400, 600, 5400, 0, 6000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.v.L) + " " + std::to_string(c.v.C));
        const TransferCurve p = CalcTransferCurve(c.v);
        EXPECT_EQ(p.x0, c.p.x0);
        EXPECT_EQ(p.y0, c.p.y0);
        EXPECT_EQ(p.x1, c.p.x1);
        EXPECT_EQ(p.y1, c.p.y1);
        EXPECT_EQ(p.x2, c.p.x2);
        EXPECT_EQ(p.y2, c.p.y2);
        EXPECT_EQ(p.x3, c.p.x3);
        EXPECT_EQ(p.y3, c.p.y3);
    }
}

TEST(LceCurve, PressHolds)
{
    const CurveValues apart{-10, -40, 2.0f, 2.0f};  // x1 5400, y0 600, x2 3600, y2 1500
    const CurveValues together{-30, -30, 2.0f, 2.0f};
    struct Case {
        const char* what;
        CurveValues v;
        float x, y;
        Grab held;
    };
    const Case cases[] = {
        {"coinciding lines", together, 4250, 3000, Grab::GrabBothThresholds},
        {"coinciding lines, tolerance is strict", together, 4325, 3000, Grab::None},
        {"124 right of the limiting line", apart, 5524, 3000, Grab::GrabLimitLine},
        {"124 right, at the limiting level", apart, 5524, 600, Grab::GrabLimitLine},
        {"126 right, at the limiting level", apart, 5526, 700, Grab::GrabLimitSegment},
        {"126 right, 125 off the limiting level", apart, 5526, 725, Grab::None},
        {"limiting segment ends before the right edge", apart, 6000, 600, Grab::None},
        {"124 left of the limiting line", apart, 5276, 600, Grab::GrabLimitLine},
        // Input -30 dB: the compression segment's output is -20 dB, y 1200.
        {"compression segment near C", apart, 4200, 1100, Grab::GrabCompSegNearC},
        // Input -15 dB: output -12.5 dB, rounded to -12 (ties to even), y 720.
        {"compression segment near L", apart, 5100, 780, Grab::GrabCompSegNearL},
        {"compression segment, 125 off", apart, 4200, 1325, Grab::None},
        {"compression line", apart, 3700, 4000, Grab::GrabCompLine},
        {"compression line, 125 off", apart, 3725, 4000, Grab::None},
        // Input -50 dB: the expansion segment's output is -45 dB, y 2700.
        {"expansion segment, low", apart, 3000, 2700, Grab::GrabExpSegLow},
        // Input -43 dB: output -31 dB, y 1860, above the middle of the part below the knee.
        {"expansion segment, high", apart, 3420, 1860, Grab::GrabExpSegHigh},
        {"empty graph", apart, 1000, 100, Grab::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HitTest(c.v, c.x, c.y), c.held) << c.what;
    }
}

TEST(LceCurve, DragSets)
{
    const CurveValues apart{-10, -40, 2.0f, 2.0f};
    const CurveValues together{-30, -30, 2.0f, 2.0f};
    struct Case {
        const char* what;
        CurveValues v;
        Grab held;
        float x, y;
        DragStep step;
        Grab heldAfter;
    };
    const Case cases[] = {
        {"both lines, left of them: compression", together, Grab::GrabBothThresholds, 4000, 0,
         {DragTarget::CompThresh, -33}, Grab::GrabCompLine},
        {"both lines, right of them: limiting", together, Grab::GrabBothThresholds, 4500, 0,
         {DragTarget::LimitThresh, -25}, Grab::GrabLimitLine},
        {"both lines, at the left edge", together, Grab::GrabBothThresholds, 600, 0, {}, Grab::GrabBothThresholds},
        {"both lines, at the right edge", together, Grab::GrabBothThresholds, 6000, 0, {}, Grab::GrabBothThresholds},
        {"limiting line, 990 / -60 truncates", apart, Grab::GrabLimitLine, 5010, 0, {DragTarget::LimitThresh, -16},
         Grab::GrabLimitLine},
        {"limiting line, 1 dB left of C", apart, Grab::GrabLimitLine, 3540, 0, {DragTarget::LimitThresh, -41},
         Grab::GrabLimitLine},
        {"limiting line, further left", apart, Grab::GrabLimitLine, 3539, 0, {}, Grab::GrabLimitLine},
        {"limiting line, right edge", apart, Grab::GrabLimitLine, 6000, 0, {DragTarget::LimitThresh, 0},
         Grab::GrabLimitLine},
        {"compression line stops at x1", apart, Grab::GrabCompLine, 5401, 0, {}, Grab::GrabCompLine},
        {"compression line at x1", apart, Grab::GrabCompLine, 5400, 0, {DragTarget::CompThresh, -10},
         Grab::GrabCompLine},
        {"compression line at the left edge", apart, Grab::GrabCompLine, 600, 0, {DragTarget::CompThresh, -90},
         Grab::GrabCompLine},
        {"compression line left of it", apart, Grab::GrabCompLine, 599, 0, {}, Grab::GrabCompLine},
        {"limiting segment down", apart, Grab::GrabLimitSegment, 5800, 1230, {DragTarget::LimitThresh, -20},
         Grab::GrabLimitSegment},
        {"limiting segment below C", apart, Grab::GrabLimitSegment, 5800, 2400, {}, Grab::GrabLimitSegment},
        {"limiting segment up past 0 dB", apart, Grab::GrabLimitSegment, 5800, -500, {DragTarget::LimitThresh, 0},
         Grab::GrabLimitSegment},
        {"compression segment to (-30, -20) dB", apart, Grab::GrabCompSegNearC, 4200, 1200,
         {DragTarget::CompRatio, 20}, Grab::GrabCompSegNearC},
        {"compression segment a hair below the limiting level", apart, Grab::GrabCompSegNearL, 4200, 600.01f,
         {DragTarget::CompRatio, 1000}, Grab::GrabCompSegNearL},
        {"compression segment right of the knee", apart, Grab::GrabCompSegNearL, 5700, 900,
         {DragTarget::CompRatio, 10}, Grab::GrabCompSegNearL},
        {"compression segment at the limiting level", apart, Grab::GrabCompSegNearC, 4200, 600, {},
         Grab::GrabCompSegNearC},
        // Knee at (-40, -25) dB; the pointer at (-50, -45) dB is a slope of 2.
        {"expansion segment", apart, Grab::GrabExpSegLow, 3000, 2700, {DragTarget::ExpRatio, 20},
         Grab::GrabExpSegLow},
        {"expansion segment above the knee", apart, Grab::GrabExpSegHigh, 3000, 600, {DragTarget::ExpRatio, 10},
         Grab::GrabExpSegHigh},
        {"expansion segment a hair left of the knee", apart, Grab::GrabExpSegHigh, 3599.9f, 6000,
         {DragTarget::ExpRatio, 1000}, Grab::GrabExpSegHigh},
        {"expansion segment at the knee", apart, Grab::GrabExpSegLow, 3600, 2700, {}, Grab::GrabExpSegLow},
        {"nothing held", apart, Grab::None, 4200, 1200, {}, Grab::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grab held = c.held;
        const DragStep step = Drag(held, c.v, c.x, c.y);
        EXPECT_EQ(step.target, c.step.target);
        EXPECT_EQ(step.value, c.step.value);
        EXPECT_EQ(held, c.heldAfter);
    }
}

// Pointers far outside the graph or exactly on a knee never give a value outside the up-downs'
// ranges.
TEST(LceCurve, DragValuesStayInRange)
{
    const CurveValues values[] = {{-10, -40, 2.0f, 2.0f}, {0, 0, 1.0f, 1.0f}, {-90, -90, 100.0f, 100.0f}, {0, -90, 1.0f, 100.0f}};
    const float positions[] = {-1e9f, -6000, 0, 0.001f, 599.99f, 600, 3600, 5400, 5999.99f, 6000, 6000.01f, 1e9f};
    for (const CurveValues& v : values) {
        for (Grab g : {Grab::GrabLimitLine, Grab::GrabCompLine, Grab::GrabLimitSegment, Grab::GrabCompSegNearC,
                       Grab::GrabExpSegLow, Grab::GrabBothThresholds}) {
            for (float x : positions) {
                for (float y : positions) {
                    Grab held = g;
                    const DragStep s = Drag(held, v, x, y);
                    switch (s.target) {
                    case DragTarget::LimitThresh:
                    case DragTarget::CompThresh:
                        EXPECT_TRUE(s.value >= -90 && s.value <= 0) << x << " " << y;
                        break;
                    case DragTarget::CompRatio:
                    case DragTarget::ExpRatio:
                        EXPECT_TRUE(s.value >= 10 && s.value <= 1000) << x << " " << y;
                        break;
                    case DragTarget::None:
                        EXPECT_EQ(s.value, 0);
                        break;
                    }
                }
            }
        }
    }
}

// A press holds the element of the curve the user saw; where the commit of a typed value moved
// it, the drag follows the pointer from where the element now stands: the offset takes the press
// point onto the element of the new curve. From L -10, C -40, R 2, E 2 (knees at (5400, 600) and
// (3600, 1500)):
//  - C typed -20: the compression line goes from x 3600 to 4800;
//  - L typed -5: the limiting line goes from 5400 to 5700, the limiting segment from y 600 to 300;
//  - R typed 4: at input -30 dB (x 4200) the compression segment goes from -20 dB to -15 dB,
//    y 1200 to 900;
//  - E typed 3: at input -55 dB (x 2700) the expansion segment goes from -55 dB to -70 dB
//    ((-55 + 40) x 3 - 25), y 3300 to 4200.
// A typed value that leaves the held element where it was (R for a threshold line) adds nothing.
// Coinciding lines at -30 that the commit parts: the line that stayed under the pointer is held.
TEST(LceCurve, PressOffsetFollowsTheMovedElement)
{
    const CurveValues drawn{-10, -40, 2.0f, 2.0f};
    const CurveValues both{-30, -30, 2.0f, 2.0f};
    struct Case {
        const char* what;
        CurveValues seen, now;
        float x, y;
        Grab held, heldAfter;
        GraphOffset offset;
    };
    const Case cases[] = {
        {"C line", drawn, {-10, -20, 2.0f, 2.0f}, 3590, 3300, Grab::GrabCompLine, Grab::GrabCompLine, {1210, 0}},
        {"L line", drawn, {-5, -40, 2.0f, 2.0f}, 5410, 480, Grab::GrabLimitLine, Grab::GrabLimitLine, {290, 0}},
        {"limiting segment", drawn, {-5, -40, 2.0f, 2.0f}, 5800, 610, Grab::GrabLimitSegment,
         Grab::GrabLimitSegment, {0, -310}},
        {"compression segment", drawn, {-10, -40, 4.0f, 2.0f}, 4200, 1210, Grab::GrabCompSegNearC,
         Grab::GrabCompSegNearC, {0, -310}},
        {"expansion segment", drawn, {-10, -40, 2.0f, 3.0f}, 2700, 3290, Grab::GrabExpSegLow, Grab::GrabExpSegLow,
         {0, 910}},
        {"C line, R typed", drawn, {-10, -40, 4.0f, 2.0f}, 3590, 3300, Grab::GrabCompLine, Grab::GrabCompLine, {}},
        {"nothing typed", drawn, drawn, 4200, 1210, Grab::GrabCompSegNearC, Grab::GrabCompSegNearC, {}},
        {"both lines, L typed", both, {-20, -30, 2.0f, 2.0f}, 4210, 3000, Grab::GrabBothThresholds,
         Grab::GrabCompLine, {}},
        {"both lines, C typed", both, {-30, -40, 2.0f, 2.0f}, 4210, 3000, Grab::GrabBothThresholds,
         Grab::GrabLimitLine, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grab held = HitTest(c.seen, c.x, c.y);
        ASSERT_EQ(held, c.held);
        const GraphOffset offset = PressOffset(held, c.seen, c.now, c.x, c.y);
        EXPECT_EQ(held, c.heldAfter);
        EXPECT_NEAR(offset.x, c.offset.x, 0.01);
        EXPECT_NEAR(offset.y, c.offset.y, 0.01);
    }
}

} // namespace
