#include "analysis/printing/coefficient_page.h"
#include "print_fixture.h"
#include "recording_surface.h"

#include <gtest/gtest.h>

using namespace analysis;
using namespace printtest;

namespace {

struct CoefficientPage : ::testing::Test {
    CoefficientValues taps{};
    CoefficientPageView view;
    RecordingSurface printer;

    void SetUp() override
    {
        view.visible = true;
        view.zoomIndex = 0;
        view.cmbNumCoeffs = "32";
        view.cmbFilter = "Filter 1";
        view.lblAxisTop = "+1.000";
        view.lblAxisBottom = "-1.000";
        view.lblTimeSpanLeft = "0.000 msec";
        view.lblTimeSpanRight = "4.444 msec";
        view.txtMarkerTime = "0.139";
        view.txtMarkerCoef = "1";
        view.lblMarkerValue = "0.5000";
        view.graphStartCoef = 0;
        view.coefficients = &taps;
    }

    bool print(bool standalone) { return PrintCoefficientDisplay(printer, sampleContext(), view, standalone); }

    // The origin: where the frame's left edge starts.
    std::pair<double, double> origin() const
    {
        const PrintOp left = printer.lines().at(0);
        return {left.x, left.y};
    }
    // The curve's lines: after frame (4) and grid (10), before the marker.
    std::vector<PrintOp> curve() const
    {
        const auto lines = printer.lines();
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
    const Case cases[] = {
        {"count zero", [](CoefficientPageView& v) { v.cmbNumCoeffs = "0"; }, false, false},
        {"count text", [](CoefficientPageView& v) { v.cmbNumCoeffs = "all"; }, false, false},
        {"marker text", [](CoefficientPageView& v) { v.txtMarkerCoef = "x"; }, true, false},
        {"start past the taps", [](CoefficientPageView& v) { v.graphStartCoef = -5; }, false, true},
        {"zoom position", [](CoefficientPageView& v) { v.zoomIndex = 8; }, true, true},
    };
    for (const Case& c : cases) {
        SetUp();
        printer = RecordingSurface{};
        c.spoil(view);
        EXPECT_FALSE(print(true)) << c.name;
        EXPECT_EQ(printer.ops.back().kind, PrintOp::EndDoc) << c.name;
        EXPECT_NE(printer.find("Filter 1"), nullptr) << c.name;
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
    EXPECT_TRUE(print(true));
    EXPECT_TRUE(printer.ops.empty());
}

TEST_F(CoefficientPage, SilentUnitIsNotedInTheGraph)
{
    for (const bool stale : {false, true}) {
        SCOPED_TRACE(stale ? "silent" : "answering");
        printer = RecordingSurface{};
        view.stale = stale;
        ASSERT_TRUE(print(false));
        const auto [x, y] = origin();
        const PrintOp* note = printer.find("No reply from the unit");
        if (!stale) {
            EXPECT_EQ(note, nullptr);
            continue;
        }
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->x, x + 100);
        EXPECT_EQ(note->y, y + 100);
        // The section still ends two lines below y + 2500.
        EXPECT_EQ(printer.currentY(), y + 2500 + 2 * RecordingSurface::LineHeight);
    }
}
