/*
 * Checks the graph-page printing functions against a RecordingSurface, which records each text,
 * line, style and font call with its page and position in twips. Each test drives one function and
 * compares the recorded operations, in order, with exact expected values: the spectrum frame, the
 * level-to-y mapping, description wrapping, the page header, the standalone opening, and whole
 * pages printed after a page count. Expected positions follow from the surface's fixed metrics of
 * 108 twips per character and 200 per line, so column n starts at x = 108 × (n − 1).
 */
#include "analysis/printing/page_counter.h"
#include "analysis/printing/print_graph.h"
#include "print_fixture.h"
#include "recording_surface.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace analysis;
using namespace printtest;

namespace {

// One expected line, as its start point, its end point and the style it must have been drawn in.
struct Segment {
    double x1, y1, x2, y2;
    LineStyle style;
};

// Compares recorded lines with expected ones pair by pair in order, with exact double equality;
// each failure message carries the index.
void expectLines(const std::vector<PrintOp>& lines, const std::vector<Segment>& expected)
{
    // Asserting the count first stops the loop from indexing past the shorter vector.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const PrintOp& l = lines[i];
        const Segment& e = expected[i];
        EXPECT_EQ(l.x, e.x1) << i;
        EXPECT_EQ(l.y, e.y1) << i;
        EXPECT_EQ(l.x2, e.x2) << i;
        EXPECT_EQ(l.y2, e.y2) << i;
        EXPECT_EQ(l.style, e.style) << i;
    }
}

// Collects, in print order, the texts whose start column (x / 108 + 1) equals the given column;
// the wrapping tests use it to pick out description and settings lines.
std::vector<std::string> textsAt(const RecordingSurface& printer, int column)
{
    std::vector<std::string> found;
    for (const PrintOp& op : printer.texts())
        if (op.column() == column)
            found.push_back(op.text);
    return found;
}

} // namespace

TEST(PrintGraph, SpectrumGraphFrameDrawsTheTableAndLeavesThePenAtThePlotCorner)
{
    // The pen starts dotted and at a half-twip position, and the setup ops are cleared, so the
    // recording holds only the frame's calls and shows that it sets the solid style and rounds the
    // position itself.
    RecordingSurface printer;
    printer.setLineStyle(LineStyle::Dotted);
    printer.ops.clear();
    printer.setPosition(1620.5, 3001.5);  // ties go to even: 1620, 3002
    int16_t x = 0;
    int16_t y = 0;
    PrintSpectrumGraphFrame(printer, x, y, "3234");
    ASSERT_EQ(x, 1620);
    ASSERT_EQ(y, 3002);

    // The frame runs clockwise from (x+499, y+90) down, across to x+6939 and back up, all solid;
    // the grid lies one twip inside it.
    std::vector<Segment> expected{{x + 499., y + 90., x + 499., y + 2865., LineStyle::Solid},
                                  {x + 499., y + 2865., x + 6939., y + 2865., LineStyle::Solid},
                                  {x + 6939., y + 2865., x + 6939., y + 90., LineStyle::Solid},
                                  {x + 6939., y + 90., x + 499., y + 90., LineStyle::Solid}};
    // Six dotted rows 395 twips apart from y+495, running from x+500 to x+6938.
    for (int row : {495, 890, 1285, 1680, 2075, 2470})
        expected.push_back({x + 500., double(y + row), x + 6938., double(y + row), LineStyle::Dotted});
    // Seven dotted columns 805 twips apart from x+1305, running from y+100 down to the bottom edge
    // at y+2865.
    for (int column : {1305, 2110, 2915, 3720, 4525, 5330, 6135})
        expected.push_back({double(x + column), y + 100., double(x + column), y + 2865., LineStyle::Dotted});
    expectLines(printer.lines(), expected);

    struct Label {
        const char* text;
        double x, y;
    };
    // The dB labels are 395 twips apart like the rows, and each sits 100 twips above its row (the
    // "-10" label at y+395 belongs to the row at y+495). The frequency labels sit 3035 below y:
    // "0" near the plot's left edge and the bandwidth text near its right edge.
    const Label labels[] = {{"0dB", 0, 0},      {"-10", 0, 395},   {"-20", 0, 790},  {"-30", 0, 1185},
                            {"-40", 0, 1580},   {"-50", 0, 1975},  {"-60", 0, 2370}, {"-70", 0, 2765},
                            {"0", 480, 3035},   {"3234 Hz", 6500, 3035}};
    const auto texts = printer.texts();
    ASSERT_EQ(texts.size(), std::size(labels));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].text, labels[i].text);
        EXPECT_EQ(texts[i].x, x + labels[i].x) << labels[i].text;
        EXPECT_EQ(texts[i].y, y + labels[i].y) << labels[i].text;
        EXPECT_TRUE(texts[i].endLine);
        EXPECT_EQ(texts[i].style, LineStyle::Solid);
    }
    // The scale's texts come after the solid style is set again.
    const auto styles = printer.all(PrintOp::Style);
    ASSERT_FALSE(styles.empty());
    EXPECT_EQ(styles.back().style, LineStyle::Solid);
    EXPECT_EQ(printer.lineStyle(), LineStyle::Solid);
    // The pen is left at the plot's lower-left corner (x+500, y+2865), where a caller starts
    // drawing the trace.
    EXPECT_EQ(printer.currentX(), x + 500);
    EXPECT_EQ(printer.currentY(), y + 2865);
}

TEST(PrintGraph, SpectrumLevelsLieOnTheGridOfTheirLevel)
{
    struct Case {
        int16_t level;
        int16_t y;
    };
    // Levels 192 and above map to the top of the plot (100) and low levels clamp to its bottom
    // edge (2865); 186 and 185 show how the step between neighbouring levels looks near the top.
    const Case cases[] = {{192, 100}, {186, 190}, {185, 205}, {100, 1475}, {7, 2865}, {0, 2865}, {255, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(SpectrumLevelToPrintY(c.level), c.y) << c.level;
}

TEST(PrintGraph, DescriptionBreaksAtReturnsAndAtTheFirstBlankAfterSixtyCharacters)
{
    // Seventy characters with one blank at index 64, so the first blank after sixty characters
    // ends the first line and stays on it.
    const std::string seventy = std::string(64, 'a') + " " + std::string(5, 'b');
    // Longer than sixty characters, so no blank falls in the first sixty, yet short enough for the
    // line; the blank after it ends the line.
    const std::string longWord(75, 'w');  // more than 60 characters, less than the paper's 78
    // Wider than the paper, so it has to be cut inside the word.
    const std::string widerWord(80, 'w');
    struct Case {
        const char* name;
        std::string description;
        std::vector<std::string> lines;
    };
    // A "\r\r\n" pair gives an empty line between its neighbours, and an empty description prints
    // no line at all.
    const Case cases[] = {
        {"empty", "", {}},
        {"two lines", "abc\r\ndef", {"abc", "def"}},
        {"blank at 65", seventy, {std::string(64, 'a') + " ", "bbbbb"}},
        {"two returns", "ab\r\r\ncd", {"ab", "", "cd"}},
        {"long word", longWord + " x", {longWord + " ", "x"}},
        {"a word wider than the paper", widerWord + " x", {std::string(78, 'w'), "ww ", "x"}},
        {"a lone line feed, as earlier builds saved", "Bench A\nMic 2", {"Bench A", "Mic 2"}},
    };
    for (const Case& c : cases) {
        RecordingSurface printer;
        // From column 15 (x = 1512) a 10000-twip width leaves 8488 / 108 = 78.6, so 78 whole
        // characters fit, which is why the 80-character word is cut after 78.
        printer.printableWidth = 10000;  // 78 characters from column 15
        PageContext context;
        context.description = c.description;
        PrintDescription(printer, context);
        const auto texts = printer.texts();
        ASSERT_EQ(texts.size(), c.lines.size()) << c.name;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].text, c.lines[i]) << c.name;
            EXPECT_EQ(texts[i].column(), 15) << c.name;
            EXPECT_TRUE(texts[i].endLine) << c.name;
        }
    }
}

TEST(PrintGraph, PageHeaderCutsTheFirstLineAndPadsBothLines)
{
    struct Case {
        std::string description;
        std::string firstLine;
    };
    // The first line of the description is cut or padded to exactly 65 characters, and it ends at
    // either "\r\n" or a lone "\n".
    const Case cases[] = {
        {std::string(70, 'd') + "\r\nmore", std::string(65, 'd')},
        {"", std::string(65, ' ')},
        {"Short\r\nrest", "Short" + std::string(60, ' ')},
        {"Bench A\nMic 2", "Bench A" + std::string(58, ' ')},
    };
    for (const Case& c : cases) {
        RecordingSurface printer;
        // Moves the surface to page 2, and the clear that follows leaves only the header's own ops
        // in the recording.
        printer.newPage();  // page 2
        printer.ops.clear();
        ASSERT_TRUE(PrintPageHeader(printer, c.description, "12/14/26", 7));
        const auto texts = printer.texts();
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_EQ(texts[0].text, c.firstLine + "   Page 2 of 7");
        EXPECT_EQ(texts[0].column(), 10);
        // The date line is padded the same way: its 22 characters plus 43 blanks make 65 before "
        // Initials:".
        EXPECT_EQ(texts[1].text, "Date Printed: 12/14/26" + std::string(65 - 22, ' ') + "   Initials:");
        EXPECT_EQ(texts[1].column(), 10);
        EXPECT_EQ(texts[2].text, std::string(90, '_'));
        EXPECT_EQ(texts[2].column(), 5);
        EXPECT_EQ(texts[3].text, "");
        // Each of the four lines ends with endLine, and newPage reset y to 0, so the pen ends at 4
        // × 200 = 800.
        EXPECT_EQ(printer.currentY(), 4 * RecordingSurface::LineHeight);
    }
}

TEST(PrintGraph, PageHeaderFailureIsReported)
{
    RecordingSurface printer;
    // Every text call throws PrintError; the header has to catch it and return false, because an
    // exception escaping it would end the test before the check.
    printer.failWhen = [](const PrintOp& op) { return op.kind == PrintOp::Text; };
    EXPECT_FALSE(PrintPageHeader(printer, "x", "d", 1));
}

TEST(PrintGraph, StandaloneOpeningsOfBothPages)
{
    const std::vector<std::string> spectrum{
        "Bench setup" + std::string(54, ' ') + "   Page 1 of 1",
        "Date Printed: 12/14/26" + std::string(43, ' ') + "   Initials:",
        std::string(90, '_'),
        "",
        "",
        "Spectrum Analyzer Data",
        "",
        "Brimvalex Master Control Version 3.1",
        "Setup Report for 12/14/26 6:30:00 PM",
        "Description:",
        "Bench setup",
        "second line",
        "",
        "System Settings:",
        "Bandwidth: 3.2 kHz",
        "Sample Frequency: 7.2000 kHz",
        "Configuration: Mono",
        "Number DSP Stages: 2",
        "Number EQ Stages: 1",
        "Adaptation: Enabled",
        "Processor: Out",
    };
    // The coefficient page's opening is the spectrum page's with one more blank before the title,
    // its own title, and the broadband stage count inserted just before the EQ stage count.
    std::vector<std::string> coefficients = spectrum;
    coefficients.insert(coefficients.begin() + 4, "");
    coefficients[6] = "Coefficient Display Data";
    coefficients.insert(coefficients.begin() + 19, "Number Broadband Stages: 1");

    struct Case {
        StandalonePage page;
        const std::vector<std::string>& lines;
    };
    for (const Case& c : {Case{StandalonePage::Spectrum, spectrum}, Case{StandalonePage::Coefficients, coefficients}}) {
        RecordingSurface printer;
        PrintSteps steps;
        // Only the opening is printed, so the document must stay open: the test checks that no
        // EndDoc is recorded.
        PrintStandaloneOpening(printer, sampleContext(), c.page, steps);
        EXPECT_TRUE(steps.ok());
        const auto fonts = printer.all(PrintOp::FontName);
        ASSERT_EQ(fonts.size(), 1u);
        EXPECT_EQ(fonts[0].text, "Courier New");
        ASSERT_EQ(printer.count(PrintOp::FontSize), 1);
        EXPECT_EQ(printer.all(PrintOp::FontSize)[0].size, 9);
        std::vector<std::string> printed;
        for (const PrintOp& op : printer.texts())
            printed.push_back(op.text);
        EXPECT_EQ(printed, c.lines);
        // The coefficient page prints one more line at column 15 than the spectrum page.
        EXPECT_EQ(textsAt(printer, 15).size(), c.page == StandalonePage::Spectrum ? 9u : 10u);
        EXPECT_EQ(printer.count(PrintOp::EndDoc), 0);
    }
}

TEST(PrintGraph, OpeningFallsBackToTheSystemFixedFontAndSkipsAFailedLine)
{
    RecordingSurface printer;
    // With no face counted as fixed-pitch, the opening must ask the surface for its system fixed
    // font instead.
    printer.fixedPitchFonts.clear();  // "Courier New" resolves to a proportional face here
    PageContext context = sampleContext();
    // Without this text the DSP stage line can't be printed; the opening skips it, marks the steps
    // as not ok and goes on with the rest.
    context.numFiltersText.reset();   // no stage-count button for the model's value
    // The test expects "Enabled" for -1 and "In" for 2.
    context.adaptEnabled = -1;
    context.procEnabled = 2;
    PrintSteps steps;
    PrintStandaloneOpening(printer, context, StandalonePage::Spectrum, steps);
    EXPECT_FALSE(steps.ok());
    EXPECT_EQ(printer.all(PrintOp::FontName).at(0).text, "Liberation Mono");
    EXPECT_EQ(printer.find("Number DSP Stages: 2"), nullptr);
    EXPECT_NE(printer.find("Configuration: Mono"), nullptr);
    EXPECT_NE(printer.find("Number EQ Stages: 1"), nullptr);
    EXPECT_NE(printer.find("Adaptation: Enabled"), nullptr);
    EXPECT_NE(printer.find("Processor: In"), nullptr);
}

// A 120-character word (a path) in the description of both display pages, on the printable areas
// of Letter and A4 with half-inch margins: from column 15 it goes on on the next line, cut at the
// right edge; no text passes that edge, and every header's total is the pages printed.
TEST(PrintGraph, AWordWiderThanThePaperGoesOnOnTheNextLine)
{
    std::string word = "/";
    while (word.size() < 120)
        word += "BENCH-A/MEASUREMENTS/";
    // The loop overshoots 120 characters, and the resize cuts the word to exactly 120, with no
    // blank inside it.
    word.resize(120);
    struct Paper {
        const char* name;
        double width, height;
        std::size_t firstPiece;  // characters from column 15 to the right edge
    };
    // From column 15 (x = 1512): Letter's (10800 − 1512) / 108 = 86 characters exactly; A4's
    // (10466 − 1512) / 108 = 82.9, so 82 whole characters.
    const Paper papers[] = {{"Letter", 10800, 14400, 86}, {"A4", 10466, 15398, 82}};
    SpectrumBytes trace{};
    trace.fill(100);
    CoefficientValues taps{};
    for (const bool spectrum : {true, false}) {
        for (const Paper& paper : papers) {
            const std::string what = std::string(spectrum ? "spectrum page on " : "coefficient page on ") + paper.name;
            PageContext context = sampleContext();
            context.description = "Bench\r\n" + word;
            const SpectrumPageView spectrumView = sampleSpectrumView(trace, trace);
            const CoefficientPageView coefficientView = sampleCoefficientView(taps);
            // Prints the chosen page with the given total in its headers, so the same code serves
            // both the counting pass and the real print.
            const auto page = [&](PrintSurface& printer, int16_t totalPages) {
                PageContext counted = context;
                counted.totalPages = totalPages;
                return spectrum ? PrintSpectrumAnalyzer(printer, counted, spectrumView, true)
                                : PrintCoefficientDisplay(printer, counted, coefficientView, true);
            };
            RecordingSurface counter;
            RecordingSurface printer;
            for (RecordingSurface* p : {&counter, &printer}) {
                p->printableWidth = paper.width;
                p->printableHeight = paper.height;
            }
            // The counting pass prints with a total of 0 on its own surface. The page count it
            // returns is then passed to the real print as the total.
            const std::optional<int> counted = CountPages(counter, [&](PrintSurface& copy) { page(copy, 0); });
            ASSERT_TRUE(counted) << what;
            const int pages = *counted;
            EXPECT_TRUE(page(printer, static_cast<int16_t>(pages))) << what;

            const std::vector<std::string> atColumn = textsAt(printer, 15);
            const auto first = std::find(atColumn.begin(), atColumn.end(), "Bench");
            // At least two texts must follow "Bench", so that both pieces of the word exist.
            ASSERT_LT(first + 2, atColumn.end()) << what;
            EXPECT_EQ(first[1], word.substr(0, paper.firstPiece)) << what;
            EXPECT_EQ(first[2], word.substr(paper.firstPiece)) << what;
            EXPECT_EQ(first[1] + first[2], word) << what;

            int drawn = 0;
            int headers = 0;
            for (const PrintOp& op : printer.ops) {
                // The last page that holds a text or a line must equal the counted total, so the
                // count can't include a blank trailing page or miss a page.
                if (op.kind == PrintOp::Line)
                    drawn = std::max(drawn, op.page);
                if (op.kind != PrintOp::Text)
                    continue;
                drawn = std::max(drawn, op.page);
                // Trailing blanks from padding don't count toward the right edge. For an all-blank
                // text npos + 1 wraps to 0, so its width is 0.
                const std::size_t visible = op.text.find_last_not_of(' ') + 1;
                EXPECT_LE(op.x + RecordingSurface::CharWidth * double(visible), paper.width) << what << ": " << op.text;
                const auto at = op.text.find("   Page ");
                if (at != std::string::npos) {
                    ++headers;
                    // The text after "   Page " gives the page the op was recorded on and the
                    // counted total.
                    EXPECT_EQ(op.text.substr(at + 3), "Page " + std::to_string(op.page) + " of " + std::to_string(pages))
                        << what;
                }
            }
            EXPECT_EQ(drawn, pages) << what;
            EXPECT_GE(headers, 1) << what;
        }
    }
}
