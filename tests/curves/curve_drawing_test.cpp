// The drawing state machine of the curve editors on a plain curve row: the clicks of New and
// Edit, the fill, Abort, Normalize and the mouse conversions, and a random run that checks the
// row stays complete and within -60..0 whenever no drawing is in progress.
#include "config/level_conversions.h"
#include "panels/curves/curve_drawing.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using panels::CurveDrawing;
// Index of the last curve point: the drawing works on points 0..N of the 513-value row, so row[N +
// 1] and beyond lie outside the curve and must stay as they are.
constexpr int16_t N = 459;

// The middle of point i's column, and the y of a dB value.
double xOf(int i) { return 500 + (i + 0.5) * 6400.0 / N; }
double yOf(float dB) { return config::DbToGraphY(dB); }

// One scripted user action: x and y are read only by Click, drop and dropIntoModel only by Edit,
// and Abort and Normalize use no field.
struct Op {
    enum Kind { New, Edit, Click, Abort, Normalize } kind;
    double x = 0;
    double y = 0;
    float drop = 0;
    bool dropIntoModel = false;
};
Op newOp() { return {Op::New}; }
Op edit(float drop) { return {Op::Edit, 0, 0, drop}; }
// The ASIF editor's Edit: the lowered curve goes into the model at once.
Op editIntoModel(float drop) { return {Op::Edit, 0, 0, drop, true}; }
Op click(double x, double y) { return {Op::Click, x, y}; }
// clickAt aims at the middle of point i's column, so the click selects point i without landing on
// a column border.
Op clickAt(int i, float dB) { return click(xOf(i), yOf(dB)); }

struct DrawingFixture : ::testing::Test {
    std::array<float, 513> row{};
    // CurveDrawing gets a getter for row rather than the values, so every read and write of the
    // drawing lands in this fixture's row; row is declared before d, so it exists when d is built.
    CurveDrawing d{N, [this] { return row.data(); }};
    int completions = 0;

    void run(const Op& op)
    {
        switch (op.kind) {
        case Op::New: d.New(); break;
        case Op::Edit: d.Edit(op.drop, op.dropIntoModel); break;
        case Op::Abort: d.Abort(); break;
        case Op::Normalize: d.Normalize(); break;
        case Op::Click:
            // A click only reports that the drawing completes; run then calls Complete, which is
            // when the drawn points reach the row, as the cases below check, and counts it.
            if (d.click(op.x, op.y).completes) {
                d.Complete();
                ++completions;
            }
            break;
        }
    }

    // The single-precision line of the fill between two points.
    static float line(float lo, float hi, int from, int to, int k)
    {
        // The step is computed once and then multiplied, in float, so the results compare exactly
        // with the fill; e.g. line(-20, -40, 0, 459, k) steps by -20/459 per point.
        const float s = (hi - lo) / static_cast<float>(to - from);
        return lo + static_cast<float>(k - from) * s;
    }
};

TEST_F(DrawingFixture, EdgeCasesOfTheDrawing)
{
    // Each case fills the row with start, runs ops through run, then checks the completion count,
    // the drawing and the row.
    struct Case {
        const char* name;
        std::function<void(std::array<float, 513>&)> start;
        std::vector<Op> ops;
        int completions;
        std::function<void(const CurveDrawing&, const std::array<float, 513>&)> check;
    };
    auto flat = [](float dB) { return [dB](std::array<float, 513>& r) { r.fill(dB); }; };
    const Case cases[] = {
        {"New, DC, one click at the right edge", flat(0), {newOp(), clickAt(30, -20), click(6900, yOf(-40))}, 1,
         [](const CurveDrawing& d, const auto& r) {
             EXPECT_EQ(r[0], -20.0f);
             EXPECT_EQ(r[459], -40.0f);
             // The first click after New sets point 0 whatever its x; x 6900 is the right end of
             // the plot, point N, which completes, and points 1..458 get the straight line from
             // -20 to -40.
             for (int k = 1; k <= 458; ++k)
                 ASSERT_EQ(r[k], line(-20, -40, 0, 459, k)) << k;
             EXPECT_FALSE(d.Drawing);
             EXPECT_EQ(d.RightEdge, 459);
         }},
        {"the DC click ignores x", flat(0), {newOp(), click(6000, yOf(-10))}, 0,
         [](const CurveDrawing& d, const auto& r) {
             // After New the first click sets point 0 even at x 6000 and clears DcPending; the row
             // still holds the flat 0 dB.
             EXPECT_EQ(d.LastPoint, 0);
             EXPECT_FALSE(d.DcPending);
             EXPECT_EQ(d.point(0), -10.0f);
             EXPECT_EQ(r[0], 0.0f);  // the model waits for the completion
         }},
        {"a click at or left of the last point gives the next point", flat(0),
         {newOp(), clickAt(0, -10), clickAt(100, -20), clickAt(50, -30), clickAt(101, -40)}, 0,
         [](const CurveDrawing& d, const auto&) {
             // The click at 50 lies left of the last point 100 and lands on 101; the click at 101
             // equals the last point and lands on 102; the skipped points between clicks stay
             // unset until completion.
             EXPECT_EQ(d.LastPoint, 102);
             EXPECT_EQ(d.point(101), -30.0f);
             EXPECT_EQ(d.point(102), -40.0f);
             EXPECT_TRUE(panels::IsUnset(d.point(99)));
         }},
        {"a click right of the region completes it", flat(-5),
         {edit(0), clickAt(10, 0), clickAt(20, 0), clickAt(15, -30), click(9000, yOf(-50))}, 1,
         [](const CurveDrawing& d, const auto& r) {
             // The first two clicks after Edit pick the edges 10 and 20 and the third sets point
             // 15; x 9000 lies right of the region, so it sets edge 20 to -50 and completes; the
             // fill runs from the kept -5 at 10 to -30 at 15 and on to -50, while 9 and 21 keep
             // -5.
             EXPECT_EQ(d.RightEdge, 20);
             EXPECT_EQ(r[15], -30.0f);
             EXPECT_EQ(r[20], -50.0f);
             EXPECT_EQ(r[12], line(-5, -30, 10, 15, 12));
             EXPECT_EQ(r[18], line(-30, -50, 15, 20, 18));
             EXPECT_EQ(r[21], -5.0f);
             EXPECT_EQ(r[9], -5.0f);
         }},
        {"Edit, both edges on one point", flat(-10), {edit(0), clickAt(40, 0), clickAt(40, 0)}, 0,
         [](const CurveDrawing& d, const auto&) {
             // Two clicks on point 40 make a one-point region: the right edge becomes 41 and is
             // left unset, while 42 keeps the curve's -10.
             EXPECT_EQ(d.LastPoint, 40);
             EXPECT_EQ(d.RightEdge, 41);
             EXPECT_TRUE(panels::IsUnset(d.point(41)));
             EXPECT_EQ(d.point(42), -10.0f);
             EXPECT_FALSE(d.PickingEdges);
         }},
        {"Edit, both edges on N", flat(-10), {edit(0), click(7000, 0), click(8000, 0), click(0, yOf(-20))}, 1,
         [](const CurveDrawing& d, const auto& r) {
             // x 7000 and 8000 lie right of the plot, so both edges fall on N and RightEdge stays
             // N rather than N + 1 as in the case above; the next click, though at x 0, sets point
             // N and completes.
             EXPECT_EQ(d.RightEdge, N);
             EXPECT_EQ(r[N], -20.0f);
             EXPECT_EQ(r[N - 1], -10.0f);
         }},
        {"Edit, the second edge left of the first", flat(-10), {edit(0), clickAt(80, 0), clickAt(30, 0)}, 0,
         [](const CurveDrawing& d, const auto&) {
             // A second edge left of the first swaps them: the region runs 30..80, point 30 keeps
             // -10 and 31..80 wait for clicks.
             EXPECT_EQ(d.LastPoint, 30);
             EXPECT_EQ(d.RightEdge, 80);
             EXPECT_EQ(d.point(30), -10.0f);
             EXPECT_TRUE(panels::IsUnset(d.point(31)));
             EXPECT_TRUE(panels::IsUnset(d.point(80)));
             EXPECT_FALSE(d.DcPending);
         }},
        {"Edit with the left edge at 0: the next click sets DC", flat(-10),
         {edit(0), click(0, 0), clickAt(60, 0), click(6000, yOf(-30))}, 0,
         [](const CurveDrawing& d, const auto&) {
             // x 0 lies left of the plot, so the left edge is point 0; the next click after the
             // edges then sets point 0 whatever its x, as after New, and point 1 stays unset.
             EXPECT_EQ(d.LastPoint, 0);
             EXPECT_EQ(d.point(0), -30.0f);
             EXPECT_FALSE(d.DcPending);
             EXPECT_TRUE(panels::IsUnset(d.point(1)));
         }},
        {"a 35 dB drop on -40 gives -60 in the drawing; the model keeps -40", flat(-40), {edit(35)}, 0,
         [](const CurveDrawing& d, const auto& r) {
             // -40 lowered by 35 would be -75, held at the floor -60 in the drawing only; Edit
             // then waits for edges with no point set yet.
             EXPECT_EQ(d.point(0), -60.0f);
             EXPECT_EQ(d.point(N), -60.0f);
             EXPECT_EQ(r[0], -40.0f);
             EXPECT_EQ(r[N], -40.0f);
             EXPECT_TRUE(d.PickingEdges);
             EXPECT_EQ(d.LastPoint, -1);
         }},
        {"a drop into the model", flat(-40), {editIntoModel(35)}, 0,
         [](const CurveDrawing& d, const auto& r) {
             // With dropIntoModel the lowered points 0..N go into the row at once, and the drawing
             // holds them too.
             EXPECT_EQ(r[0], -60.0f);
             EXPECT_EQ(r[N], -60.0f);
             EXPECT_EQ(r[N + 1], -40.0f);  // beyond the curve
             EXPECT_EQ(d.point(N), -60.0f);
         }},
        {"the dropped curve reaches the model when the drawing completes", flat(-10),
         {edit(20), clickAt(100, 0), clickAt(110, 0), clickAt(110, -5)}, 1,
         [](const CurveDrawing&, const auto& r) {
             // Point 0 and the left edge 100 take the dropped -30; a click on the right edge 110
             // completes, and outside 100..110 the row gets the dropped curve.
             EXPECT_EQ(r[0], -30.0f);
             EXPECT_EQ(r[100], -30.0f);
             // The click lands on the pixel nearest -5 dB.
             EXPECT_NEAR(r[110], -5.0f, 0.05f);
             EXPECT_EQ(r[105], line(-30, r[110], 100, 110, 105));
             EXPECT_EQ(r[111], -30.0f);
             EXPECT_EQ(r[N], -30.0f);
         }},
        {"above the plot 0 dB, below it -60 dB", flat(-10), {newOp(), click(0, -5000), clickAt(5, 0), clickAt(6, 0), click(6900, 99999)}, 1,
         [](const CurveDrawing&, const auto& r) {
             // y -5000 lies above the plot and gives 0 dB at point 0, the clicks at y 0 give 0 dB
             // too, and y 99999 below the plot gives -60 dB at point N.
             EXPECT_EQ(r[0], 0.0f);
             EXPECT_EQ(r[5], 0.0f);
             EXPECT_EQ(r[N], -60.0f);
         }},
        {"a value above 0 inside the curve is filled at the completion", [](auto& r) { r.fill(-10); r[200] = 3; },
         {edit(0), clickAt(10, 0), clickAt(12, 0), clickAt(12, -10)}, 1,
         [](const CurveDrawing&, const auto& r) { EXPECT_EQ(r[200], -10.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start(row);
        // Each case starts d from the end state of the previous case; Abort may write back the
        // curve saved before that case's drawing, so start is applied again after it.
        d.Abort();  // idle, undo copy irrelevant: starts from the row
        c.start(row);
        completions = 0;
        for (const Op& op : c.ops)
            run(op);
        EXPECT_EQ(completions, c.completions);
        c.check(d, row);
        // No unset point ever reaches the row.
        for (int k = 0; k <= N; ++k)
            ASSERT_FALSE(panels::IsUnset(row[k])) << k;
    }
}

// Abort in any drawing state, after any clicks, gives back exactly the curve before New or Edit.
TEST_F(DrawingFixture, AbortRestoresTheCurveInEveryState)
{
    // Each start ends in a different drawing state: right after New, after the DC point, after
    // further points, picking edges, one edge set, a region with or without points, and a drop
    // into the model, which Abort must also take back.
    const std::vector<std::vector<Op>> starts = {
        {newOp()},
        {newOp(), clickAt(0, -12)},
        {newOp(), clickAt(0, -12), clickAt(200, -33)},
        {edit(15)},
        {edit(15), clickAt(100, 0)},
        {edit(35), clickAt(100, 0), clickAt(300, 0)},
        {edit(5), clickAt(0, 0), clickAt(90, 0)},
        {edit(10), clickAt(10, 0), clickAt(90, 0), clickAt(50, -7)},
        {editIntoModel(20)},
        {editIntoModel(20), clickAt(100, 0), clickAt(300, 0)},
    };
    for (std::size_t s = 0; s < starts.size(); ++s) {
        SCOPED_TRACE(s);
        for (int k = 0; k < 513; ++k)
            row[k] = -static_cast<float>(k % 61) * 0.97f;
        const auto before = row;
        for (const Op& op : starts[s])
            run(op);
        ASSERT_TRUE(d.Drawing);
        d.Abort();
        EXPECT_EQ(row, before);
        EXPECT_FALSE(d.Drawing || d.PickingEdges || d.DcPending);
        // Abort also resets the region to 0..N.
        EXPECT_EQ(d.LastPoint, 0);
        EXPECT_EQ(d.RightEdge, N);
    }
}

TEST_F(DrawingFixture, NormalizeRaisesTheLargestPointToZero)
{
    // The largest value is -12.5, at every k divisible by 7, so Normalize adds 12.5 to points
    // 0..N: e.g. k = 3 goes from -15.5 to -3.
    for (int k = 0; k <= N; ++k)
        row[k] = -12.5f - static_cast<float>(k % 7);
    row[N + 1] = -30;
    d.Normalize();
    for (int k = 0; k <= N; ++k)
        ASSERT_EQ(row[k], -static_cast<float>(k % 7)) << k;
    EXPECT_EQ(row[N + 1], -30.0f);
}

// The fill never reads past point N: an unset point N becomes 0 dB and anchors the last run.
TEST(CurveFill, StopsAtPointN)
{
    // N is 8 here and the fill replaces the 1s, 5s and 9999s; 1..5 follow the line from -10 at 0
    // to -20 at 6, point 8 becomes 0 dB so 7 lies midway at -10, and index 9 past N is left alone.
    std::array<float, 10> curve{-10, 1, 1, 1, 9999, 9999, -20, 5, 5, 9999};
    panels::FillUnsetRuns(curve.data(), 8);
    EXPECT_EQ(curve[8], 0.0f);
    EXPECT_EQ(curve[9], 9999.0f);
    EXPECT_EQ(curve[3], -10.0f + 3.0f * (-10.0f / 6.0f));
    EXPECT_EQ(curve[7], -10.0f);
}

TEST(CurveMouse, PointIndexAndDb)
{
    struct Case {
        double x;
        int16_t n;
        int16_t index;
    };
    // x 500 and 6900 are the plot's ends, giving 0 and n for either n; x 499 gives -1, and far-off
    // x saturates at the int16_t limits.
    const Case indexes[] = {{500, 459, 0}, {6900, 459, 459}, {6900, 114, 114}, {499, 459, -1}, {1e12, 459, 32767}, {-1e12, 114, -32768}};
    for (const Case& c : indexes)
        EXPECT_EQ(panels::PointIndexOfX(c.x, c.n), c.index) << c.x;
    // The plot runs from y 100 at 0 dB to 2470 at -60 dB, 39.5 per dB, so y 890 = 100 + 20 * 39.5
    // is -20 dB; y beyond either end is held at that end.
    EXPECT_EQ(panels::DbOfMouseY(100), 0.0f);
    EXPECT_EQ(panels::DbOfMouseY(-1e9), 0.0f);
    EXPECT_EQ(panels::DbOfMouseY(2470), -60.0f);
    EXPECT_EQ(panels::DbOfMouseY(1e9), -60.0f);
    EXPECT_EQ(panels::DbOfMouseY(890), -20.0f);
}

// Readouts during a drawing are limited to the region: while the second edge is awaited the
// only point is the first edge; while DC is pending the frequency is 0.
TEST_F(DrawingFixture, ReadoutFollowsTheRegion)
{
    row.fill(-3);
    d.New();
    // While DC is pending the readout is of kind Dc at the mouse's dB, whatever the x.
    EXPECT_EQ(d.readout(xOf(200), yOf(-20)).kind, CurveDrawing::ReadoutKind::Dc);
    EXPECT_EQ(d.readout(xOf(200), yOf(-20)).dB, -20.0f);
    d.Abort();
    d.Edit(0, false);
    d.click(xOf(70), 0);
    // With only the first edge 70 set, every x inside the plot reads out point 70.
    for (int i : {0, 69, 70, 71, 400}) {
        const CurveDrawing::Readout r = d.readout(xOf(i), 0);
        EXPECT_EQ(r.kind, CurveDrawing::ReadoutKind::Point);
        EXPECT_EQ(r.index, 70) << i;
    }
    EXPECT_EQ(d.readout(100, 0).index, 0);  // left of the plot: 0 first
    d.click(xOf(90), 0);
    // With the region 70..90 set, x left of it reads the left edge, x right of it the right edge,
    // and x inside gives a Drawn readout at the mouse's dB.
    EXPECT_EQ(d.readout(xOf(60), yOf(-9)).index, 70);
    EXPECT_EQ(d.readout(xOf(95), yOf(-9)).index, 90);
    EXPECT_EQ(d.readout(xOf(80), yOf(-10)).kind, CurveDrawing::ReadoutKind::Drawn);
    EXPECT_EQ(d.readout(xOf(80), yOf(-10)).dB, -10.0f);
    d.Abort();
    // When idle, x 7500 right of the plot reads point N with the row's value.
    EXPECT_EQ(d.readout(7500, 0).index, N);
    EXPECT_EQ(d.readout(7500, 0).dB, -3.0f);
}

// Random operations: whenever the drawing is idle the row is complete and within -60..0, and
// Abort gives back the curve from before the drawing.
TEST_F(DrawingFixture, RandomOperationsKeepTheCurveComplete)
{
    // A fixed seed makes the run repeatable; the x and y ranges reach past the plot's 500..6900
    // and 100..2470, so clicks off the plot are included.
    std::mt19937 rng(20);
    std::uniform_real_distribution<double> x(-500, 7500), y(-300, 3000);
    std::uniform_int_distribution<int> kind(0, 9), drop(0, 7);
    row.fill(0);
    std::array<float, 513> beforeDrawing = row;
    for (int step = 0; step < 20000; ++step) {
        // When idle, k picks New for 0..3, Edit with a drop of 0..35 dB in 5 dB steps for 4..7 and
        // Normalize for 8..9; while drawing, 0 aborts and the rest click.
        const int k = kind(rng);
        if (!d.Drawing) {
            // Taken only when idle, so it holds the curve from before the drawing that the next
            // Abort must restore.
            beforeDrawing = row;
            if (k < 4)
                run(newOp());
            else if (k < 8)
                run(edit(5.0f * drop(rng)));
            else
                run({Op::Normalize});
        } else if (k == 0) {
            d.Abort();
            ASSERT_EQ(row, beforeDrawing) << step;
        } else {
            run(click(x(rng), y(rng)));
        }
        for (int i = 0; i <= N; ++i) {
            ASSERT_GE(row[i], -60.0f) << step << " " << i;
            ASSERT_LE(row[i], 0.0f) << step << " " << i;
        }
    }
    // More than 100 completions shows the random clicks finish many drawings, so the checks cover
    // completed curves and not only aborted ones.
    EXPECT_GT(completions, 100);
}

} // namespace
