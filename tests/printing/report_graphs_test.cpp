#include "analysis/printing/report_graphs.h"
#include "device/link_state.h"
#include "panels/spectral/asif_axes.h"
#include "recording_surface.h"
#include "settings/config_model.h"

#include <gtest/gtest.h>

#include <memory>

using namespace analysis;
using namespace printtest;

namespace {

struct ReportGraphs : ::testing::Test {
    std::unique_ptr<settings::ConfigModel> model = std::make_unique<settings::ConfigModel>();
    device::AsifFilterTrace trace{2, 100, -20, {}};
    RecordingSurface printer;

    ReportGraphSource source() const { return {*model, 7200.0f, "3234"}; }

    // Origin of the graph: the frame's left edge starts at (x + 499, y + 90).
    std::pair<double, double> origin() const
    {
        const PrintOp left = printer.lines().at(0);
        return {left.x - 499, left.y - 90};
    }
    // The solid lines drawn after the dotted grid: the curve.
    std::vector<PrintOp> curve() const
    {
        std::vector<PrintOp> found;
        bool afterGrid = false;
        for (const PrintOp& op : printer.lines()) {
            afterGrid = afterGrid || op.style == LineStyle::Dotted;
            if (afterGrid && op.style == LineStyle::Solid)
                found.push_back(op);
        }
        return found;
    }
};

} // namespace

TEST(AsifAxis, TopAndLabels)
{
    struct Case {
        float peak;
        int16_t range;
        float top;
    };
    const Case cases[] = {{-20, 100, -5}, {-62.5f, 100, -50}, {-7.5f, 100, 10}, {-20, 50, -12.5f}, {-20, 200, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(panels::GetPeakFilterTraceValue(c.peak, c.range), c.top) << c.peak << " " << c.range;

    const auto filter = panels::LabelAxes(-105, -5);
    EXPECT_EQ(filter[0], "-5");
    EXPECT_EQ(filter[1], "-15");
    EXPECT_EQ(filter[10], "-105");
    const auto audio = panels::LabelAxes(-70, 0);
    EXPECT_EQ(audio[0], "0");
    EXPECT_EQ(audio[1], "-7");
    EXPECT_EQ(audio[10], "-70");
    const auto narrow = panels::LabelAxes(-40, -10);
    EXPECT_EQ(narrow[1], "-13.0");
}

TEST(ReportGraphTexts, CurveBandwidthForEverySampleRate)
{
    struct Case {
        float rate;
        const char* text;
    };
    const Case cases[] = {{7200, "3234"},  {12000, "5391"},  {14400, "6469"},
                          {18000, "8086"}, {24000, "10781"}, {36000, "16172"}};
    for (const Case& c : cases)
        EXPECT_EQ(CurveBandwidthText(c.rate), c.text);
}

TEST_F(ReportGraphs, HiResCurveClampsAndSpansThePlot)
{
    for (int k = 0; k <= 459; ++k)
        model->HiResCurve(3, k) = -35;
    model->HiResCurve(3, 0) = 5;
    model->HiResCurve(3, 459) = -80;
    ASSERT_TRUE(PrintCurveGraph(printer, source(), false, 3, false));
    const auto [x, y] = origin();
    EXPECT_EQ(x, 14 * RecordingSurface::CharWidth);
    const auto c = curve();
    ASSERT_EQ(c.size(), 459u);
    EXPECT_EQ(c.front().x, x + 500);
    EXPECT_EQ(c.front().y, y + 100);  // +5 dB on the 0 dB line
    EXPECT_EQ(c.front().y2, y + 1482);  // -35 dB: 1482.5 to even
    EXPECT_EQ(c.back().x2, x + 6900);
    EXPECT_EQ(c.back().y2, y + 2865);  // -80 dB on the bottom edge
    // The curve window's bandwidth at the plot's corner, the analyser's at the right.
    const PrintOp* corner = printer.find("3234 Hz");
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(printer.texts().at(10).text, "3234 Hz");
    EXPECT_EQ(printer.texts().at(10).x, x + 500);
    EXPECT_EQ(printer.texts().at(10).y, y + 2865);
    EXPECT_EQ(printer.currentY(), y + 2670 + 2 * RecordingSurface::LineHeight);
    EXPECT_EQ(printer.count(PrintOp::EndDoc), 0);
}

TEST_F(ReportGraphs, SpectralAndSifCurves)
{
    model->SpectralCurve(2, 0) = -10;
    ASSERT_TRUE(PrintCurveGraph(printer, source(), true, 2, true));
    auto [x, y] = origin();
    auto c = curve();
    ASSERT_EQ(c.size(), 114u);
    EXPECT_EQ(c.front().y, y + 495);
    EXPECT_EQ(c.back().x2, x + 6900);
    EXPECT_EQ(printer.ops.back().kind, PrintOp::EndDoc);

    printer = RecordingSurface{};
    ASSERT_TRUE(PrintSifGraph(printer, source(), false, 6));
    std::tie(x, y) = origin();
    c = curve();
    ASSERT_EQ(c.size(), 459u);
    EXPECT_EQ(c.front().x, x + 514);
    EXPECT_EQ(c.front().x2, x + 514);
    EXPECT_EQ(c.back().x2, x + 6886);
    EXPECT_EQ(printer.currentY(), y + 3065 + RecordingSurface::LineHeight);
}

// The spectral inverse graph is the stage's response at its own amount, as the window's trace:
// a -40 dB line (g = 0.01) passes r = 1 - 0.99 a, printed at 20 log10(r) dB, y = 100 - dB x 2765 / 70:
// 100 % -40.00 dB at 1680; 50 % (word 16384) -5.93 dB at 334.4; 10 % (word 3277) -0.91 dB at
// 135.8; no amount on the top line. A line the curve leaves at 0 dB stays on the top line.
TEST_F(ReportGraphs, SifCurveIsTheResponseAtTheStagesAmount)
{
    struct Case {
        int16_t amountQ15;
        double cutY;
    };
    const Case cases[] = {{32767, 1680}, {16384, 334}, {3277, 136}, {0, 100}};
    for (int k = 0; k <= 459; ++k)
        model->SifCurve(2, k) = -40;
    model->SifCurve(2, 300) = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amountQ15);
        model->BlockAtten[2] = c.amountQ15;
        printer = RecordingSurface{};
        ASSERT_TRUE(PrintSifGraph(printer, source(), false, 2));
        const auto [x, y] = origin();
        const auto drawn = curve();
        ASSERT_EQ(drawn.size(), 459u);
        EXPECT_EQ(drawn.front().y, y + c.cutY);     // line 0
        EXPECT_EQ(drawn[199].y2, y + c.cutY);       // line 200
        EXPECT_EQ(drawn[299].y2, y + 100);          // line 300, at 0 dB
        EXPECT_EQ(drawn.back().y2, y + c.cutY);     // line 459
    }
}

TEST_F(ReportGraphs, StageOutsideTheModelFailsOnlyTheCurve)
{
    EXPECT_FALSE(PrintCurveGraph(printer, source(), true, 7, false));
    EXPECT_TRUE(curve().empty());
    EXPECT_EQ(printer.ops.back().kind, PrintOp::EndDoc);
    printer = RecordingSurface{};
    EXPECT_FALSE(PrintSifGraph(printer, source(), false, 0));
    EXPECT_NE(printer.find("0dB"), nullptr);
}

TEST_F(ReportGraphs, AsifTraceOnItsOwnAxisAndGrid)
{
    trace.levels.fill(255);
    trace.levels[0] = 0;     // the peak: 15 dB below the top -5
    trace.levels[1] = 51;    // 20 dB further down
    ASSERT_TRUE(PrintAsifGraph(printer, source(), false, 2, &trace));
    const auto [x, y] = origin();

    // Labels "-5" .. "-105", 276.5 twips apart; the dotted rows 100 twips below each.
    const auto texts = printer.texts();
    ASSERT_GE(texts.size(), 13u);
    for (int k = 0; k <= 10; ++k) {
        EXPECT_EQ(texts[std::size_t(k)].text, std::to_string(-5 - 10 * k));
        EXPECT_EQ(texts[std::size_t(k)].y, y + 276.5 * k);
    }
    EXPECT_EQ(texts[11].text, "0");
    EXPECT_EQ(texts[12].text, "3234 Hz");
    EXPECT_EQ(printer.find(AsifNoTraceText), nullptr);
    std::vector<double> rows;
    for (const PrintOp& l : printer.lines())
        if (l.style == LineStyle::Dotted && l.y == l.y2)
            rows.push_back(l.y - y);
    ASSERT_EQ(rows.size(), 9u);
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(rows[std::size_t(k - 1)], 100 + 276.5 * k);

    const auto c = curve();
    ASSERT_EQ(c.size(), 459u);
    EXPECT_EQ(c.front().x, x + 514);
    EXPECT_FLOAT_EQ(c.front().y, float(y + 100 + 15 * 27.65));
    EXPECT_FLOAT_EQ(c.front().y2, float(y + 100 + 35 * 27.65));
    EXPECT_EQ(c.back().y2, y + 2865);  // byte 255
    EXPECT_EQ(printer.currentY(), y + 3065 + RecordingSurface::LineHeight);
}

TEST_F(ReportGraphs, AsifTraceFetchedWithAnotherRangeKeepsItsLevels)
{
    trace = {1, 50, -20, {}};
    trace.levels.fill(51);  // 10 dB below the peak at range 50
    ASSERT_TRUE(PrintAsifGraph(printer, source(), false, 1, &trace));
    const auto [x, y] = origin();
    EXPECT_FLOAT_EQ(curve().at(0).y, float(y + 100 + 25 * 27.65));
}

// Without a trace of the slot the frame says so, inside the plot, and prints no label: a level
// axis would stand on a peak the unit never sent.
TEST_F(ReportGraphs, WithoutATraceOfTheSlotTheFrameHoldsTheNoteAndNoLabels)
{
    struct Case {
        const char* name;
        bool given;
        int16_t slot, range;
    };
    const Case cases[] = {{"none read", false, 2, 100}, {"one of slot 1", true, 1, 100}, {"no range", true, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer = RecordingSurface{};
        trace = {c.slot, c.range, -20, {}};
        EXPECT_TRUE(PrintAsifGraph(printer, source(), true, 2, c.given ? &trace : nullptr));
        const auto [x, y] = origin();
        std::vector<PrintOp> texts = printer.texts();
        std::erase_if(texts, [](const PrintOp& t) { return t.text.empty(); });  // the line ends
        ASSERT_EQ(texts.size(), 1u) << "no level or frequency label";
        EXPECT_EQ(texts[0].text, "No filter trace read from the unit");
        EXPECT_EQ(texts[0].x, x + 600);
        EXPECT_EQ(texts[0].y, y + 200);
        EXPECT_TRUE(curve().empty());
        EXPECT_EQ(printer.lines().size(), 4u + 9u + 7u) << "the frame and its grid";
        EXPECT_EQ(printer.currentY(), y + 3065 + RecordingSurface::LineHeight);
        EXPECT_EQ(printer.ops.back().kind, PrintOp::EndDoc);
    }
}

TEST_F(ReportGraphs, AsifGraphOfNoBroadbandStageFails)
{
    EXPECT_FALSE(PrintAsifGraph(printer, source(), false, 3, &trace));
    EXPECT_TRUE(curve().empty());
    EXPECT_EQ(printer.find(AsifNoTraceText), nullptr);
}
