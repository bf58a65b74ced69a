#include "analysis/printing/spectrum_page.h"
#include "print_fixture.h"
#include "recording_surface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace analysis;
using namespace printtest;

namespace {

struct SpectrumPage : ::testing::Test {
    SpectrumBytes trace1{};
    SpectrumBytes trace2{};
    SpectrumPageView view;
    RecordingSurface printer;

    void SetUp() override
    {
        trace1.fill(100);
        trace2.fill(150);
        view = sampleSpectrumView(trace1, trace2);
    }

    bool print(bool standalone) { return PrintSpectrumAnalyzer(printer, sampleContext(), view, standalone); }

    // Headings in the order printed, with the page they are on.
    std::vector<std::pair<std::string, int>> headings() const
    {
        std::vector<std::pair<std::string, int>> found;
        for (const PrintOp& op : printer.texts())
            if (op.text.find(" Trace: ") != std::string::npos)
                found.emplace_back(op.text, op.page);
        return found;
    }
    // Origins of the graphs: the top-left of each "0dB" label.
    std::vector<PrintOp> origins() const
    {
        std::vector<PrintOp> found;
        for (const PrintOp& op : printer.texts())
            if (op.text == "0dB")
                found.push_back(op);
        return found;
    }
};

} // namespace

TEST_F(SpectrumPage, TraceChoiceDecidesTheGraphsAndTheirOrder)
{
    const std::string blue = "Blue Trace: Line Output   Gain: 0";
    const std::string yellow = "Yellow Trace: Left In   Gain: 6";
    struct Case {
        int16_t traceSelect;
        std::vector<std::string> headings;
        double secondOriginGap;  // from the blue graph's "Averager" line to the yellow graph's origin
    };
    const Case cases[] = {{2, {blue, yellow}, 0}, {0, {blue}, 0}, {1, {yellow}, 0}};
    for (const Case& c : cases) {
        SetUp();
        printer = RecordingSurface{};
        view.traceSelect = c.traceSelect;
        ASSERT_TRUE(print(false)) << c.traceSelect;
        std::vector<std::string> printed;
        for (const auto& [text, page] : headings())
            printed.push_back(text);
        EXPECT_EQ(printed, c.headings) << c.traceSelect;
        // Every graph starts at text column 15: after two empty lines, or after the page step.
        for (const PrintOp& origin : origins())
            EXPECT_EQ(origin.x, 14 * RecordingSurface::CharWidth) << c.traceSelect;
        EXPECT_EQ(origins().at(0).y, 2 * RecordingSurface::LineHeight) << c.traceSelect;
        EXPECT_EQ(printer.count(PrintOp::NewPage), 0);
        EXPECT_EQ(printer.count(PrintOp::EndDoc), 0);
        EXPECT_EQ(printer.count(PrintOp::FontName), 0);
    }
    // Both: the page step after the blue block is four empty lines below its averager line.
    SetUp();
    printer = RecordingSurface{};
    ASSERT_TRUE(print(false));
    const auto o = origins();
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[1].y, o[0].y + 3500 + 5 * RecordingSurface::LineHeight);
}

TEST_F(SpectrumPage, TraceBlockGeometryAndTexts)
{
    trace2[0] = 255;
    trace2[1] = 0;
    trace2[459] = 192;
    view.traceSelect = 0;
    view.markerLine = 459;
    ASSERT_TRUE(print(false));
    const PrintOp o = origins().at(0);
    const double x = o.x;
    const double y = o.y;
    // The trace: 460 solid lines after the 17 of the frame and grid, from the plot's corner.
    const auto lines = printer.lines();
    ASSERT_EQ(lines.size(), 4u + 13u + 460u + 1u);
    const PrintOp& first = lines[17];
    EXPECT_EQ(first.x, x + 500);
    EXPECT_EQ(first.y, y + 2865);
    EXPECT_EQ(first.x2, x + 500);
    EXPECT_EQ(first.y2, y + 100);      // byte 255
    EXPECT_EQ(lines[18].x2, x + 514);  // round(6400 / 460)
    EXPECT_EQ(lines[18].y2, y + 2865); // byte 0
    EXPECT_EQ(lines[476].x2, x + 6886);
    EXPECT_EQ(lines[476].y2, y + 100); // byte 192
    for (std::size_t i = 17; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].style, LineStyle::Solid);
    const PrintOp& marker = lines.back();
    EXPECT_EQ(marker.x, x + 6886);
    EXPECT_EQ(marker.y, y + 100);
    EXPECT_EQ(marker.x2, x + 6886);
    EXPECT_EQ(marker.y2, y + 2864);

    struct Text {
        std::string text;
        double dx, dy;
    };
    const Text texts[] = {{"Blue Trace: Line Output   Gain: 0", 500, -200},
                          {"Freq: 1005 Hz    Mag: 0.0 dB", 1000, 3000},  // byte 192 under the marker
                          {"Averager Mode:Exponential", 0, 3500},
                          {"  (Num. Avgs = 16)", 25 * RecordingSurface::CharWidth, 3500}};
    for (const Text& t : texts) {
        const PrintOp* op = printer.find(t.text);
        ASSERT_NE(op, nullptr) << t.text;
        EXPECT_EQ(op->x, x + t.dx) << t.text;
        EXPECT_EQ(op->y, y + t.dy) << t.text;
    }
    EXPECT_FALSE(printer.find("Averager Mode:Exponential")->endLine);
}

TEST_F(SpectrumPage, MarkerAtLineZeroAndAveragerLineByMode)
{
    view.traceSelect = 1;
    view.markerLine = 0;
    struct Case {
        int16_t mode;
        const char* modeText;
        bool withAverages;
    };
    const Case cases[] = {{0, "No Average", false}, {1, "Exponential", true}, {4, "Peak Hold", false}};
    for (const Case& c : cases) {
        printer = RecordingSurface{};
        view.averagerMode = c.mode;
        view.cmbAveragerMode = c.modeText;
        ASSERT_TRUE(print(false));
        const PrintOp o = origins().at(0);
        EXPECT_EQ(printer.lines().back().x, o.x + 500);
        const PrintOp* mode = printer.find(std::string("Averager Mode:") + c.modeText);
        ASSERT_NE(mode, nullptr);
        EXPECT_FALSE(mode->endLine);
        EXPECT_EQ(printer.find("  (Num. Avgs = 16)") != nullptr, c.withAverages) << c.mode;
    }
}

TEST_F(SpectrumPage, NearThePageEndTheGraphsMoveToNewHeadedPages)
{
    // The blue block starts near the bottom: a new page first; after it, the yellow block needs
    // another. Each new page carries the page header with the total it is given.
    printer.printableHeight = 6000;
    printer.setPosition(0, 1600);
    PageContext context = sampleContext();
    context.totalPages = 3;
    ASSERT_TRUE(PrintSpectrumAnalyzer(printer, context, view, false));
    const auto h = headings();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].second, 2);
    EXPECT_EQ(h[1].second, 3);
    const auto o = origins();
    // Below the four header lines and two empty lines.
    EXPECT_EQ(o[0].y, 6 * RecordingSurface::LineHeight);
    EXPECT_EQ(o[1].y, 6 * RecordingSurface::LineHeight);
    EXPECT_EQ(o[1].page, 3);
    for (int page : {2, 3}) {
        std::vector<std::string> top;
        for (const PrintOp& op : printer.texts())
            if (op.page == page && op.y < 4 * RecordingSurface::LineHeight)
                top.push_back(op.text);
        ASSERT_EQ(top.size(), 4u) << page;
        EXPECT_EQ(top[0], "Bench setup" + std::string(54, ' ') + "   Page " + std::to_string(page) + " of 3");
        EXPECT_EQ(top[1].rfind("Date Printed: 12/14/26", 0), 0u) << top[1];
    }

    // With room enough no page is started.
    printer = RecordingSurface{};
    printer.printableHeight = 6000;
    printer.setPosition(0, 1400);
    view.traceSelect = 1;
    ASSERT_TRUE(print(false));
    EXPECT_EQ(printer.count(PrintOp::NewPage), 0);
}

TEST_F(SpectrumPage, StandaloneOpensAndEndsItsDocument)
{
    ASSERT_TRUE(print(true));
    EXPECT_EQ(printer.ops.front().kind, PrintOp::FontName);
    EXPECT_NE(printer.find("Spectrum Analyzer Data"), nullptr);
    EXPECT_EQ(printer.ops.back().kind, PrintOp::EndDoc);
    EXPECT_EQ(printer.count(PrintOp::EndDoc), 1);
}

// Stand-alone on a page of 15000 twips (75 lines): the opening takes 19 lines and the
// description's; a graph block starts on a new page when the position before it lies below
// 10500 twips (52.5 lines). The blue block begins 2 lines below the opening and ends 18.5 lines
// lower; the yellow one needs a page of its own when the blue one ends below 10500.
TEST_F(SpectrumPage, StandaloneGraphsKeepToThePaperOnHeadedPages)
{
    struct Case {
        int descriptionLines;
        int pages;
        int bluePage;
        int yellowPage;
    };
    const Case cases[] = {
        {0, 1, 1, 1},
        {12, 1, 1, 1},
        {13, 1, 1, 1},  // the blue block ends at 10500 exactly; the yellow one ends at 15000
        {14, 2, 1, 2},
        {33, 2, 1, 2},  // the opening ends at 10400
        {34, 2, 2, 2},  // and here at 10600: both blocks on page 2
        {40, 2, 2, 2},
    };
    for (const Case& c : cases) {
        printer = RecordingSurface{};
        PageContext context = sampleContext();
        context.description = descriptionOfLines(c.descriptionLines);
        context.totalPages = static_cast<int16_t>(c.pages);
        ASSERT_TRUE(PrintSpectrumAnalyzer(printer, context, view, true)) << c.descriptionLines;
        const std::string what = std::to_string(c.descriptionLines) + " lines";
        expectHeadedPagesOnPaper(printer, c.pages, what);
        const auto h = headings();
        ASSERT_EQ(h.size(), 2u) << what;
        EXPECT_EQ(h[0].second, c.bluePage) << what;
        EXPECT_EQ(h[1].second, c.yellowPage) << what;
        // Both readouts, each from its trace at the marker.
        EXPECT_NE(printer.find("Freq: 1005 Hz    Mag: -15.9 dB"), nullptr) << what;
        EXPECT_NE(printer.find("Freq: 1005 Hz    Mag: -34.8 dB"), nullptr) << what;
    }
}

TEST_F(SpectrumPage, HiddenWindowPrintsNothing)
{
    view.visible = false;
    EXPECT_TRUE(print(true));
    EXPECT_TRUE(printer.ops.empty());
}

TEST_F(SpectrumPage, FailingStepsAreSkippedAndTheDocumentStillEnds)
{
    // The printer refuses every text of the blue trace's readout; the marker line is off the plot.
    printer.failWhen = [](const PrintOp& op) { return op.kind == PrintOp::Text && op.text.rfind("Freq:", 0) == 0; };
    view.markerLine = 460;
    EXPECT_FALSE(print(true));
    EXPECT_EQ(printer.ops.back().kind, PrintOp::EndDoc);
    EXPECT_NE(printer.find("Yellow Trace: Left In   Gain: 6"), nullptr);
    EXPECT_NE(printer.find("Averager Mode:Exponential"), nullptr);
    // No marker line in either graph: only frames, grids and traces.
    EXPECT_EQ(printer.lines().size(), 2u * (17u + 460u));
}

TEST_F(SpectrumPage, StaleDataIsNotedInEveryGraph)
{
    for (const StaleNoteCase& c : StaleNoteCases) {
        SCOPED_TRACE(c.name);
        printer = RecordingSurface{};
        view.trace1Note = c.note;
        view.trace2Note = c.note;
        ASSERT_TRUE(print(false));
        // Inside each plot, a hundred twips from its top-left corner (500, 100 from the origin):
        // the note, or nothing.
        std::vector<std::string> found;
        std::vector<std::string> expected;
        for (const PrintOp& o : origins()) {
            for (const PrintOp& op : printer.texts())
                if (op.x == o.x + 600 && op.y == o.y + 200)
                    found.push_back(op.text);
            if (c.note)
                expected.push_back(*c.note);
        }
        EXPECT_EQ(found, expected);
        std::vector<std::string> notes;
        for (const PrintOp& op : printer.texts())
            if (isStaleNote(op.text))
                notes.push_back(op.text);
        EXPECT_EQ(notes, expected) << "no note elsewhere";
        EXPECT_EQ(origins().size(), 2u);
    }
}
