/*
 * Tests for PrintCoefficientDisplay that draw into a RecordingSurface and read back its lines and
 * texts. The fixture zeroes the taps and sets one nonzero tap, then builds a sample view from
 * them. Two helpers interpret the recorded lines: origin() takes the start of the first line, and
 * curve() keeps the lines between the 14 frame and grid lines and the final marker line. Every
 * position is checked as an offset from that origin. The cases cover layout, curve levels at two
 * zooms, step width and marker, unreadable controls, stand-alone and hidden printing, page breaks,
 * and the stale-data note.
 */
#include "analysis/printing/coefficient_page.h"
#include "print_fixture.h"
#include "recording_surface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace analysis;
using namespace printtest;

namespace {

struct CoefficientPage : ::testing::Test {
    CoefficientValues taps{};
    CoefficientPageView view;
    RecordingSurface printer;

    void SetUp() override
    {
        taps.fill(0);
        // Full scale is 1 << 23, so 1 << 22 is 0.5. This is the value the readout shows as "Value:
        // 0.5000" for Coeff # 1.
        taps[1] = 1 << 22;  // the marker's tap: 0.5
        view = sampleCoefficientView(taps);
    }

    bool print(bool standalone) { return PrintCoefficientDisplay(printer, sampleContext(), view, standalone); }

    // The origin: where the frame's left edge starts.
    std::pair<double, double> origin() const
    {
        // at(0) throws if nothing was drawn, so a print that draws no lines fails here rather than
        // reading garbage.
        const PrintOp left = printer.lines().at(0);
        return {left.x, left.y};
    }
    // The curve's lines: after frame (4) and grid (10), before the marker.
    std::vector<PrintOp> curve() const
    {
        const auto lines = printer.lines();
        // The last line is left out because it is the marker. This relies on every caller printing
        // with a readable marker.
        return {lines.begin() + 14, lines.end() - 1};
    }
};

} // namespace

TEST_F(CoefficientPage, FrameGridAndTextsAtTheirPlaces)
{
    ASSERT_TRUE(print(false));
    const auto [x, y] = origin();
    EXPECT_EQ(x, 14 * RecordingSurface::CharWidth);
    EXPECT_EQ(y, 2 * RecordingSurface::LineHeight);
    const auto lines = printer.lines();
    const PrintOp& right = lines[2];
    EXPECT_EQ(right.x, x + 6669);
    EXPECT_EQ(right.y, y + 2303);
    // The first grid line is inset from the frame: it runs from x + 10 to x + 6665 at y + 230.
    EXPECT_EQ(lines[4].y, y + 230);
    EXPECT_EQ(lines[4].x, x + 10);
    EXPECT_EQ(lines[4].x2, x + 6665);
    EXPECT_EQ(lines[12].y, y + 2074);
    EXPECT_EQ(lines[13].x, x + 3338);
    for (int i = 4; i <= 13; ++i)
        EXPECT_EQ(lines[std::size_t(i)].style, LineStyle::Dotted) << i;
    for (std::size_t i = 14; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].style, LineStyle::Solid) << i;

    struct Text {
        std::string text;
        double dx, dy;
    };
    // The time labels span 4.444 msec across 32 taps, so one tap is 4.444 / 32 = 0.1389 msec. That
    // is why tap 1 reads "0.139 msec".
    const Text texts[] = {{"0", -300, 1050},
                          {"+1.000", -700, 0},
                          {"-1.000", -700, 2100},
                          {"0.000 msec", 0, 2400},
                          {"4.444 msec", 6200, 2400},
                          {"Time: 0.139 msec  (Coeff # 1)  Value: 0.5000", 900, 2700},
                          {"Filter 1", 0, -200},
                          {"# of Coefs Displayed: 32", 3000, -200}};
    for (const Text& t : texts) {
        const PrintOp* op = printer.find(t.text);
        ASSERT_NE(op, nullptr) << t.text;
        EXPECT_EQ(op->x, x + t.dx) << t.text;
        EXPECT_EQ(op->y, y + t.dy) << t.text;
    }
    // Two empty lines below y + 2500 end the section.
    EXPECT_EQ(printer.currentY(), y + 2500 + 2 * RecordingSurface::LineHeight);
    // A print that is not stand-alone neither ends the document nor changes the font.
    EXPECT_EQ(printer.count(PrintOp::EndDoc), 0);
    EXPECT_EQ(printer.count(PrintOp::FontName), 0);
}

TEST_F(CoefficientPage, CurveLevelsAtZoomOneAndTwoHundred)
{
    struct Case {
        int zoomIndex;
        int32_t raw;
        double dy;
    };
    // A tap's level is 1152 − 1152 × zoom × raw / 2^23, clamped into 20..2283. For example, full
    // +1 gives 20 instead of 0, and full −1 gives 2283 instead of 2304. Zoom index 7 is 200x, so
    // −4194 lands at 1152 + 200 × 4194 × 9 / 65536 ≈ 1267.2.
    const Case cases[] = {{0, 0, 1152},     {0, 1 << 22, 576}, {0, -(1 << 23), 2283},
                          {0, 1 << 23, 20}, {7, 41943, 20},    {7, -4194, 1152 + 200 * 4194.0 / 65536 * 9}};
    for (const Case& c : cases) {
        printer = RecordingSurface{};
        taps.fill(0);
        taps[0] = c.raw;
        view.zoomIndex = c.zoomIndex;
        ASSERT_TRUE(print(false));
        const auto [x, y] = origin();
        const auto points = curve();
        // Riser to coefficient 0, then its step.
        EXPECT_FLOAT_EQ(points.at(0).x, x);
        EXPECT_FLOAT_EQ(points.at(0).y, y + 1152);
        EXPECT_FLOAT_EQ(points.at(0).y2, float(y + c.dy)) << c.raw;
        EXPECT_FLOAT_EQ(points.at(1).y2, float(y + c.dy)) << c.raw;
    }
}

TEST_F(CoefficientPage, StepWidthLastStepAndMarker)
{
    struct Case {
        const char* count;
        int32_t start;
        const char* marker;
        std::size_t curveLines;
        double stepWidth;
    };
    // 6669 / 32 = 208.40625 twips a step. Thirty-two taps give a riser and a step each plus one
    // extra line. 8192 taps give exactly two lines a tap.
    const Case cases[] = {{"32", 0, "0", 2 * 32 + 1, 208.40625},
                          {"32", 100, "117", 2 * 32 + 1, 208.40625},
                          {"8192", 0, "4096", 2 * 8192, 6669.0 / 8192}};
    for (const Case& c : cases) {
        printer = RecordingSurface{};
        view.cmbNumCoeffs = c.count;
        view.graphStartCoef = c.start;
        view.txtMarkerCoef = c.marker;
        ASSERT_TRUE(print(false)) << c.count;
        const auto [x, y] = origin();
        const auto points = curve();
        ASSERT_EQ(points.size(), c.curveLines) << c.count;
        EXPECT_FLOAT_EQ(points[1].x2 - points[1].x, float(c.stepWidth)) << c.count;
        // The last step of the frame's width ends on its right edge.
        const std::size_t lastStep = c.curveLines % 2 ? c.curveLines - 2 : c.curveLines - 1;
        EXPECT_FLOAT_EQ(points[lastStep].x2, float(x + 6669)) << c.count;
        const PrintOp marker = printer.lines().back();
        // The marker stands in the middle of its step, counted from the first shown coefficient.
        // For example, 117 − 100 = 17 gives x + 208.40625 × 17.5.
        const double m = std::stoi(c.marker) - c.start;
        EXPECT_FLOAT_EQ(marker.x, float(x + c.stepWidth * m + c.stepWidth / 2)) << c.count;
        EXPECT_EQ(marker.y, y);
        EXPECT_EQ(marker.y2, y + 2303);
    }
}

TEST_F(CoefficientPage, UnreadableControlsFailTheirStepsOnly)
{
    struct Case {
        const char* name;
        std::function<void(CoefficientPageView&)> spoil;
        bool curve;
        bool marker;
    };
    // Each case spoils a single control, and the flags say whether the curve and the marker are
    // still drawn despite print returning false.
    const Case cases[] = {
        {"count zero", [](CoefficientPageView& v) { v.cmbNumCoeffs = "0"; }, false, false},
        {"count text", [](CoefficientPageView& v) { v.cmbNumCoeffs = "all"; }, false, false},
        {"marker text", [](CoefficientPageView& v) { v.txtMarkerCoef = "x"; }, true, false},
        {"start past the taps", [](CoefficientPageView& v) { v.graphStartCoef = -5; }, false, true},
        {"zoom position", [](CoefficientPageView& v) { v.zoomIndex = 8; }, true, true},
    };
    for (const Case& c : cases) {
        // SetUp is re-run to undo the previous case's spoiled view and tap values.
        SetUp();
        printer = RecordingSurface{};
        c.spoil(view);
        EXPECT_FALSE(print(true)) << c.name;
        EXPECT_EQ(printer.ops.back().kind, PrintOp::EndDoc) << c.name;
        EXPECT_NE(printer.find("Filter 1"), nullptr) << c.name;
        // Lines past the 14 frame and grid lines are 65 for a 32-tap curve plus 1 for a marker.
        const std::size_t extra = printer.lines().size() - 14;
        const std::size_t curveLines = c.curve ? 65 : 0;
        EXPECT_EQ(extra, curveLines + (c.marker ? 1 : 0)) << c.name;
    }
}

TEST_F(CoefficientPage, StandaloneAndHidden)
{
    ASSERT_TRUE(print(true));
    EXPECT_NE(printer.find("Coefficient Display Data"), nullptr);
    EXPECT_NE(printer.find("Number Broadband Stages: 1"), nullptr);
    EXPECT_EQ(printer.ops.back().kind, PrintOp::EndDoc);

    printer = RecordingSurface{};
    view.visible = false;
    // A hidden view still counts as success but draws nothing, not even the end of the document.
    EXPECT_TRUE(print(true));
    EXPECT_TRUE(printer.ops.empty());
}

// Stand-alone on a page of 15000 twips (75 lines): the opening takes 21 lines and the
// description's, and the graph moves to a new page when the position before it lies below 10500
// twips (52.5 lines); a description line that would end below the paper goes on a new page too.
TEST_F(CoefficientPage, StandaloneGraphKeepsToThePaperOnHeadedPages)
{
    struct Case {
        int descriptionLines;
        int pages;
        int graphPage;
    };
    const Case cases[] = {
        {0, 1, 1},
        {31, 1, 1},  // the opening ends at 10400
        {32, 2, 2},  // and here at 10600
        {40, 2, 2},
        {70, 2, 2},  // description lines 1 to 64 on page 1, below its 11 opening lines
    };
    for (const Case& c : cases) {
        printer = RecordingSurface{};
        PageContext context = sampleContext();
        context.description = descriptionOfLines(c.descriptionLines);
        context.totalPages = static_cast<int16_t>(c.pages);
        // totalPages is set to the expected page count so the page headers match what
        // expectHeadedPagesOnPaper checks.
        ASSERT_TRUE(PrintCoefficientDisplay(printer, context, view, true)) << c.descriptionLines;
        const std::string what = std::to_string(c.descriptionLines) + " lines";
        expectHeadedPagesOnPaper(printer, c.pages, what);
        ASSERT_NE(printer.find("Filter 1"), nullptr) << what;
        EXPECT_EQ(printer.find("Filter 1")->page, c.graphPage) << what;
        const PrintOp* readout = printer.find("Time: 0.139 msec  (Coeff # 1)  Value: 0.5000");
        ASSERT_NE(readout, nullptr) << what;
        EXPECT_EQ(readout->page, c.graphPage) << what;
    }
    const PrintOp* last = printer.find("Line 64");
    const PrintOp* next = printer.find("Line 65");
    ASSERT_TRUE(last && next);
    EXPECT_EQ(last->page, 1);
    EXPECT_EQ(last->y, 74 * RecordingSurface::LineHeight);
    EXPECT_EQ(next->page, 2);
    EXPECT_EQ(next->y, 4 * RecordingSurface::LineHeight);
}

TEST_F(CoefficientPage, StaleDataIsNotedInTheGraph)
{
    for (const StaleNoteCase& c : StaleNoteCases) {
        SCOPED_TRACE(c.name);
        printer = RecordingSurface{};
        view.note = c.note;
        ASSERT_TRUE(print(false));
        const auto [x, y] = origin();
        // Inside the graph, a hundred twips from its top-left corner: the note, or nothing.
        std::vector<std::string> inCorner;
        std::vector<std::string> notes;
        for (const PrintOp& op : printer.texts()) {
            // The note must sit at exactly x + 100, y + 100, and no stale-note text may appear
            // anywhere else.
            if (op.x == x + 100 && op.y == y + 100)
                inCorner.push_back(op.text);
            if (isStaleNote(op.text))
                notes.push_back(op.text);
        }
        EXPECT_EQ(inCorner, c.note ? std::vector<std::string>{*c.note} : std::vector<std::string>{});
        EXPECT_EQ(notes, inCorner) << "no note elsewhere";
        // The section still ends two lines below y + 2500.
        EXPECT_EQ(printer.currentY(), y + 2500 + 2 * RecordingSurface::LineHeight);
    }
}
