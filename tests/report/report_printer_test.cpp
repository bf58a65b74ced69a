// The printed report on a recording printer of 40 lines a page and 17 lines a graph: where pages
// break, where graphs go, and that every header's page total is the number of pages printed.
#include "printing/recording_surface.h"

#include "analysis/printing/print_graph.h"
#include "analysis/report/report_file.h"
#include "analysis/report/report_printer.h"
#include "common/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using printtest::PrintOp;
using printtest::RecordingSurface;

struct FakeGraphs : analysis::ReportGraphPrinter {
    int shownCoefficients = 2;
    bool result = true;
    std::vector<std::string> printed;

    bool draw(analysis::PrintSurface& p, const std::string& name)
    {
        printed.push_back(name);
        p.printLine(name);
        return result;
    }
    bool Analyser(analysis::PrintSurface& p, int16_t totalPages) override
    {
        // The analyser page steps to a second page of its own for its second trace, headed with
        // the report's page total.
        draw(p, "analyser");
        p.newPage();
        analysis::PrintPageHeader(p, "Setup", "07/03/2026", totalPages);
        return draw(p, "analyser trace 1");
    }
    bool ShowsCoefficients(int stage) override { return stage == shownCoefficients; }
    bool Coefficients(analysis::PrintSurface& p) override { return draw(p, "coefficients"); }
    bool Sif(analysis::PrintSurface& p, int n) override { return draw(p, "sif " + std::to_string(n)); }
    bool Asif(analysis::PrintSurface& p, int n) override { return draw(p, "asif " + std::to_string(n)); }
    bool Curve(analysis::PrintSurface& p, int n, bool eq) override
    {
        return draw(p, (eq ? "eq curve " : "curve ") + std::to_string(n));
    }
};

std::string lines(int count, const std::string& prefix = "line")
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += prefix + std::to_string(i) + "\r\n";
    return text;
}

struct Printed {
    bool ok = false;
    int pages = 0;                      // pages anything was drawn on
    std::vector<std::string> headers;   // "Page i of N" of each header, in order
    std::vector<int> headerPages;
    RecordingSurface printer;
    int pageOf(const std::string& text) const
    {
        for (const PrintOp& op : printer.ops)
            if (op.kind == PrintOp::Text && op.text == text)
                return op.page;
        return 0;
    }
};

std::unique_ptr<Printed> print(const std::string& report, bool doubleSpaced, FakeGraphs& graphs,
                               double printable = 42 * RecordingSurface::LineHeight)
{
    auto out = std::make_unique<Printed>();
    out->printer.printableHeight = printable;
    RecordingSurface counter;
    counter.printableHeight = printable;
    const analysis::ReportPrintJob job{report, doubleSpaced, "Setup", "07/03/2026", graphs};
    out->ok = analysis::PrintReport(out->printer, counter, job);
    for (const PrintOp& op : out->printer.ops) {
        if (op.kind == PrintOp::Text || op.kind == PrintOp::Line)
            out->pages = std::max(out->pages, op.page);
        if (op.kind == PrintOp::Text) {
            const auto at = op.text.find("   Page ");
            if (at != std::string::npos) {
                out->headers.push_back(op.text.substr(at + 3));
                out->headerPages.push_back(op.page);
            }
        }
    }
    return out;
}

void expectTotals(const Printed& p, const std::string& what)
{
    for (std::size_t i = 0; i < p.headers.size(); ++i)
        EXPECT_EQ(p.headers[i], "Page " + std::to_string(p.headerPages[i]) + " of " + std::to_string(p.pages))
            << what;
    EXPECT_EQ(p.printer.ops.back().kind, PrintOp::EndDoc) << what;
}

TEST(ReportPrinter, LimitsOfAPage)
{
    EXPECT_EQ(analysis::CalculateLinesPerPage(RecordingSurface{}), 73);
    RecordingSurface p;
    p.printableHeight = 42 * 200;
    EXPECT_EQ(analysis::CalculateLinesPerPage(p), 40);
    EXPECT_EQ(analysis::CalculateLinesPerGraph(p), 17);
}

TEST(ReportPrinter, PageBreaksAndGraphs)
{
    struct Case {
        const char* what;
        std::string report;
        bool doubleSpaced;
        int pages;
        std::vector<std::pair<std::string, int>> on;  // text and the page it is on
    };
    const Case cases[] = {
        {"a page of lines", lines(36), false, 1, {{"line36", 1}}},
        {"a full page ends with nothing left", lines(37), false, 1, {{"line37", 1}}},
        {"one line more", lines(38), false, 2, {{"line37", 1}, {"line38", 2}}},
        {"double spacing", lines(20), true, 2, {{"line18", 1}, {"line19", 1}, {"line20", 2}}},
        {"CR CR is a line and an empty line", "a\r\r\n" + lines(36), false, 2, {{"line35", 1}, {"line36", 2}}},
        {"a graph that does not fit", lines(20) + "%SI1\r\n" + lines(21, "after"), false, 3,
         {{"line20", 1}, {"sif 1", 2}, {"after20", 2}, {"after21", 3}}},
        // The graph fills the page to its 40 lines; a page is full only beyond them.
        {"a graph that just fits", lines(19) + "%SG1\r\n" + lines(2, "after"), false, 2,
         {{"curve 1", 1}, {"after1", 1}, {"after2", 2}}},
        {"analyser on a header-only page", lines(3) + "%NP\r\n%SA\r\n", false, 3,
         {{"line3", 1}, {"analyser", 2}, {"analyser trace 1", 3}}},
        {"analyser on a fuller page", lines(10) + "%SA\r\n", false, 3, {{"analyser", 2}, {"analyser trace 1", 3}}},
        {"coefficients of the shown stage only", "a\r\n%CO1\r\n%CO2\r\nb\r\n", false, 1,
         {{"coefficients", 1}, {"b", 1}}},
        {"a page break right after a full page heads a page of its own", lines(37) + "%NP\r\nx\r\n", false, 3,
         {{"x", 3}}},
        {"unknown placeholders are text", "%XY 5%\r\n", false, 1, {{"%XY 5%", 1}}},
    };
    for (const Case& c : cases) {
        FakeGraphs graphs;
        const auto p = print(c.report, c.doubleSpaced, graphs);
        EXPECT_TRUE(p->ok) << c.what;
        EXPECT_EQ(p->pages, c.pages) << c.what;
        for (const auto& [text, page] : c.on)
            EXPECT_EQ(p->pageOf(text), page) << c.what << ": " << text;
        expectTotals(*p, c.what);
    }
}

TEST(ReportPrinter, GraphRoomCountsTheGraphAndItsHeader)
{
    FakeGraphs graphs;
    // 20 lines, a graph moved to page 2 (which then holds 17 + 4 lines), 20 lines fill it.
    const auto p = print(lines(20) + "%AS2\r\n" + lines(20, "after") + "last\r\n", false, graphs);
    EXPECT_EQ(p->pageOf("asif 2"), 2);
    EXPECT_EQ(p->pageOf("after20"), 2);
    EXPECT_EQ(p->pageOf("last"), 3);
    expectTotals(*p, "graph room");
}

TEST(ReportPrinter, FailuresEndTheDocument)
{
    struct Case {
        const char* what;
        std::string report;
        bool graphResult;
        double printable;
        bool anythingPrinted;
    };
    const Case cases[] = {
        {"stage digit out of range", "a\r\n%SI7\r\nb\r\n", true, 42 * 200, true},
        {"equaliser digit out of range", "a\r\n%EG3\r\n", true, 42 * 200, true},
        {"placeholder without its digit", "a\r\n%CO", true, 42 * 200, true},
        {"graph that did not print", "a\r\n%SG1\r\nb\r\n", false, 42 * 200, true},
        {"a page shorter than a graph and its header", lines(3), true, 22 * 200, false},
        {"no measurable page", lines(3), true, 0, false},
    };
    for (const Case& c : cases) {
        FakeGraphs graphs;
        graphs.result = c.graphResult;
        const auto p = print(c.report, false, graphs, c.printable);
        EXPECT_FALSE(p->ok) << c.what;
        EXPECT_EQ(p->pageOf("b"), 0) << c.what << ": the walk stops";
        EXPECT_EQ(p->pages > 0, c.anythingPrinted) << c.what;
        ASSERT_FALSE(p->printer.ops.empty());
        EXPECT_EQ(p->printer.ops.back().kind, PrintOp::EndDoc) << c.what;
    }
}

// A description line (indent 15) or a line holding a "%" among other text is text; only a whole
// line at indent 0 is a placeholder.
TEST(ReportPrinter, PlaceholdersOnlyAsWholeLinesWithoutIndent)
{
    const std::string item(15, ' ');
    const std::vector<std::string> texts = {item + "%CO", item + "%AS1", item + "%NP", item + "50%",
                                            item + "%SA",  "30%ASIF",     "%SI1 x",     "x %EG1"};
    std::string report;
    for (const std::string& t : texts)
        report += t + "\r\n";
    FakeGraphs graphs;
    const auto p = print(report, false, graphs);
    EXPECT_TRUE(p->ok);
    EXPECT_EQ(p->pages, 1);
    EXPECT_TRUE(graphs.printed.empty());
    for (const std::string& t : texts)
        EXPECT_EQ(p->pageOf(t), 1) << t;
    bool complete = false;
    EXPECT_EQ(analysis::ReportFileLines(report, false, complete), texts);
    EXPECT_TRUE(complete);
}

TEST(ReportPrinter, APrinterThatCannotMeasureItsTextSaysSo)
{
    struct Unmeasurable : RecordingSurface {
        double textHeight() const override { return 0; }
    };
    std::vector<std::pair<std::string, std::string>> told;
    const common::MessageSink previous =
        common::setMessageSink([&](const std::string& p, int style, const std::string& t) {
            EXPECT_EQ(style, common::vbCritical);
            told.emplace_back(p, t);
            return common::vbOK;
        });
    Unmeasurable printer;
    Unmeasurable counter;
    FakeGraphs graphs;
    const std::string report = lines(2);
    const analysis::ReportPrintJob job{report, false, "Setup", "07/03/2026", graphs};
    EXPECT_FALSE(analysis::PrintReport(printer, counter, job));
    common::setMessageSink(previous);
    using Told = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(told, (Told{{"CalculateLinesPerPage Error", "Error!"}, {"CalculateLinesPerGraph Error", "Error!"}}))
        << "once each, by the printing run only";
}

} // namespace
