// The printed report on a recording printer of 40 lines a page and 17 lines a graph: where pages
// break, where graphs go, and that every header's page total is the number of pages printed.
#include "printing/pdf_fixture.h"
#include "printing/recording_surface.h"
#include "report/report_fixture.h"

#include "analysis/printing/painter_print_surface.h"

#include "analysis/printing/print_graph.h"
#include "analysis/report/report_file.h"
#include "analysis/report/report_printer.h"
#include "common/message_box.h"
#include "support/test_support.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <filesystem>
#include <iostream>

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

// A report, its spacing, the pages it takes and where texts go.
struct PagedCase {
    const char* what;
    std::string report;
    bool doubleSpaced;
    int pages;
    std::vector<std::pair<std::string, int>> on;  // text and the page it is on
};

void expectPaged(const Printed& p, const PagedCase& c)
{
    EXPECT_TRUE(p.ok) << c.what;
    EXPECT_EQ(p.pages, c.pages) << c.what;
    for (const auto& [text, page] : c.on)
        EXPECT_EQ(p.pageOf(text), page) << c.what << ": " << text;
    expectTotals(p, c.what);
}

TEST(ReportPrinter, PageBreaksAndGraphs)
{
    const PagedCase cases[] = {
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
        {"a page break right after a full page does nothing", lines(37) + "%NP\r\nx\r\n", false, 2, {{"x", 2}}},
        {"unknown placeholders are text", "%XY 5%\r\n", false, 1, {{"%XY 5%", 1}}},
    };
    for (const PagedCase& c : cases) {
        FakeGraphs graphs;
        expectPaged(*print(c.report, c.doubleSpaced, graphs), c);
    }
}

// Each page holds more than its header lines (blanks show nothing).
void expectNoHeaderOnlyPage(const Printed& p, const std::string& what)
{
    for (int page = 1; page <= p.pages; ++page) {
        bool content = false;
        for (const PrintOp& op : p.printer.ops) {
            if (op.kind != PrintOp::Text || op.page != page || op.text.find_first_not_of(' ') == std::string::npos)
                continue;
            const bool header = op.text.find("   Page ") != std::string::npos ||
                                op.text.find("Date Printed:") != std::string::npos || op.text == std::string(90, '_');
            content = content || !header;
        }
        EXPECT_TRUE(content) << what << ": page " << page << " holds only its header";
    }
}

// 69 lines a page, as on Letter paper. A page-break item or one that prints nothing, meeting a
// page that holds nothing yet, neither heads nor breaks it.
TEST(ReportPrinter, NoPageHoldsOnlyItsHeader)
{
    // The report's first part: the description, 30 lines of settings and its page break.
    const auto report = [](int descriptionLines) {
        return lines(descriptionLines, "description") + lines(30, "setting") + "%NP\r\n" + lines(10, "stage");
    };
    struct Case {
        const char* what;
        std::string report;
        bool doubleSpaced;
        int pages;
        std::string last;  // the last text, on the last page
    };
    const Case cases[] = {
        {"36 description lines", report(36), false, 2, "stage10"},
        {"3 description lines double-spaced", report(3), true, 2, "stage10"},
        {"36 description lines double-spaced", report(36), true, 3, "stage10"},
        {"69 description lines double-spaced", report(69), true, 4, "stage10"},
        {"a page break after the analyser's pages", lines(3) + "%SA\r\n%NP\r\nx\r\n", false, 4, "x"},
        {"a coefficient display not shown, on a new page", lines(66) + "%CO1\r\n%NP\r\nx\r\n", false, 2, "x"},
        {"text without a line end, on a new page", lines(66) + "tail", false, 1, "line66"},
    };
    for (const Case& c : cases) {
        FakeGraphs graphs;
        const auto p = print(c.report, c.doubleSpaced, graphs, 71 * RecordingSurface::LineHeight);
        EXPECT_TRUE(p->ok) << c.what;
        EXPECT_EQ(p->pages, c.pages) << c.what;
        EXPECT_EQ(p->pageOf(c.last), c.pages) << c.what;
        expectNoHeaderOnlyPage(*p, c.what);
        expectTotals(*p, c.what);
    }
}

// 69 lines a page: the header and 65 lines fill one. A blank line (empty or of blanks) meeting a
// page that holds nothing yet neither heads it nor takes room on it; the page total stays true.
TEST(ReportPrinter, ABlankLineHeadsNoPage)
{
    const PagedCase cases[] = {
        {"66 lines then a blank", lines(66) + "\r\n", false, 1, {{"line66", 1}}},
        {"66 lines, a blank, the analyser", lines(66) + "\r\n%SA\r\n", false, 3,
         {{"line66", 1}, {"analyser", 2}, {"analyser trace 1", 3}}},
        {"66 lines then two blanks", lines(66) + "\r\n     \r\n", false, 1, {{"line66", 1}}},
        {"33 double-spaced lines then a blank", lines(33) + "\r\n", true, 1, {{"line33", 1}}},
        {"a blank between pages", lines(66) + "   \r\nnext\r\n", false, 2, {{"line66", 1}, {"next", 2}}},
        {"a blank line after a page break", "a\r\n%NP\r\n\r\nb\r\n", false, 2, {{"a", 1}, {"b", 2}}},
    };
    for (const PagedCase& c : cases) {
        FakeGraphs graphs;
        const auto p = print(c.report, c.doubleSpaced, graphs, 71 * RecordingSurface::LineHeight);
        expectPaged(*p, c);
        // A page's first line after the header sits right below it.
        for (const std::string first : {"next", "b"})
            if (const PrintOp* op = p->printer.find(first))
                EXPECT_EQ(op->y, 4 * RecordingSurface::LineHeight) << c.what;
        expectNoHeaderOnlyPage(*p, c.what);
    }
}

// A 120-character word (a path) at the description's indent, on the printable areas of Letter
// and A4 with half-inch margins: it goes on on the next line at the same indent, cut at the right
// edge; a page it fills breaks within it. The text file keeps the line whole.
TEST(ReportPrinter, AWordWiderThanThePaperGoesOnOnTheNextLine)
{
    std::string word = "/";
    while (word.size() < 120)
        word += "BENCH-A/MEASUREMENTS/";
    word.resize(120);
    const std::string indent(15, ' ');
    struct Paper {
        const char* name;
        double width, height;
        std::size_t firstPiece;  // characters from the indent to the right edge
        int linesPerPage;
    };
    const Paper papers[] = {{"Letter", 10800, 14400, 85, 70}, {"A4", 10466, 15398, 81, 75}};
    for (const Paper& paper : papers) {
        // Lines before the word: none, or as many as put its first piece on the page's last line.
        for (const int before : {0, paper.linesPerPage - 5}) {
            const std::string what = std::string(paper.name) + ", " + std::to_string(before) + " lines before";
            const std::string report =
                lines(before) + "          Description:\r\n" + indent + word + "\r\n" + "after\r\n";
            FakeGraphs graphs;
            auto out = std::make_unique<Printed>();
            RecordingSurface counter;
            for (RecordingSurface* p : {&out->printer, &counter}) {
                p->printableWidth = paper.width;
                p->printableHeight = paper.height;
            }
            EXPECT_EQ(analysis::CalculateLinesPerPage(counter), paper.linesPerPage) << what;
            const analysis::ReportPrintJob job{report, false, "Setup", "07/03/2026", graphs};
            EXPECT_TRUE(analysis::PrintReport(out->printer, counter, job)) << what;

            std::vector<PrintOp> pieces;
            int headers = 0;
            for (const PrintOp& op : out->printer.ops) {
                if (op.kind != PrintOp::Text)
                    continue;
                out->pages = std::max(out->pages, op.page);
                const std::size_t visible = op.text.find_last_not_of(' ') + 1;
                EXPECT_LE(op.x + RecordingSurface::CharWidth * double(visible), paper.width) << what << ": " << op.text;
                if (op.text.size() > indent.size() && op.text.compare(0, indent.size(), indent) == 0 &&
                    op.text[indent.size()] != ' ')
                    pieces.push_back(op);
                const auto at = op.text.find("   Page ");
                if (at != std::string::npos) {
                    out->headers.push_back(op.text.substr(at + 3));
                    out->headerPages.push_back(op.page);
                    ++headers;
                }
            }
            ASSERT_EQ(pieces.size(), 2u) << what;
            EXPECT_EQ(pieces[0].text, indent + word.substr(0, paper.firstPiece)) << what;
            EXPECT_EQ(pieces[1].text, indent + word.substr(paper.firstPiece)) << what;
            EXPECT_EQ(pieces[0].text.substr(indent.size()) + pieces[1].text.substr(indent.size()), word) << what;
            const int pages = before == 0 ? 1 : 2;
            EXPECT_EQ(pieces[0].page, 1) << what;
            EXPECT_EQ(pieces[1].page, pages) << what;
            EXPECT_EQ(out->pageOf("after"), pages) << what;
            EXPECT_EQ(out->pages, pages) << what;
            EXPECT_EQ(headers, pages) << what;
            expectTotals(*out, what);

            bool complete = false;
            const std::vector<std::string> file = analysis::ReportFileLines(report, false, complete);
            EXPECT_NE(std::find(file.begin(), file.end(), indent + word), file.end()) << what;
        }
    }
}

// A count that cannot run to its end gives no total to guess from: nothing is printed, and the
// reason comes back for the box. Also where the failing step was one the walk goes on after.
TEST(ReportPrinter, ACountThatCannotRunPrintsNothing)
{
    struct Case {
        const char* what;
        PrintOp::Kind failing;
    };
    const Case cases[] = {{"no text can be drawn", PrintOp::Text}, {"no second page", PrintOp::NewPage}};
    for (const Case& c : cases) {
        FakeGraphs graphs;
        RecordingSurface printer;
        RecordingSurface counter;
        counter.failWhen = [&](const PrintOp& op) { return op.kind == c.failing; };
        const std::string report = lines(100);
        const analysis::ReportPrintJob job{report, false, "Setup", "07/03/2026", graphs};
        std::string why;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(analysis::PrintReport(printer, counter, job, &why)) << c.what;
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(why, "printer refused") << c.what;
        EXPECT_NE(errors.find("the pages could not be counted: printer refused"), std::string::npos) << errors;
        EXPECT_TRUE(printer.ops.empty()) << c.what;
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

// The report on PDF printers of Letter and A4 paper with wide margins: every word, those of every
// page header included, lies inside the printable area; the rule under the header is as long as
// fits beside column 5 (a character is 5.4 points wide), and every header gives the true total.
TEST(ReportPrinterPdf, HeadersStayInsideThePrintableArea)
{
    struct Case {
        const char* what;
        QPageSize::PageSizeId size;
        double marginInches;
        std::size_t rule;  // underscores: (printable width - 21.6 pt) / 5.4 pt
    };
    const Case cases[] = {
        {"Letter, 0.75 in", QPageSize::Letter, 0.75, 89},
        {"Letter, 1 in", QPageSize::Letter, 1, 82},
        {"A4, 0.75 in", QPageSize::A4, 0.75, 86},
        {"A4, 1 in", QPageSize::A4, 1, 79},
    };
    std::string description;
    while (description.size() < 80)
        description += "Bench A wide ";
    const std::string report = lines(150);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        printtest::PdfOutput out;
        const double margin = c.marginInches * 72;
        out.pdf->setPageLayout(QPageLayout(QPageSize(c.size), QPageLayout::Portrait,
                                           QMarginsF(margin, margin, margin, margin), QPageLayout::Point));
        FakeGraphs graphs;
        {
            analysis::ScratchPrinter scratch(*out.pdf);
            analysis::PainterPrintSurface counter(scratch.printer());
            analysis::PainterPrintSurface printer(*out.pdf);
            const analysis::ReportPrintJob job{report, false, description + "\r\nsecond", "07/03/2026", graphs};
            ASSERT_TRUE(analysis::PrintReport(printer, counter, job));
        }
        const int pages = out.pageCount();
        ASSERT_GE(pages, 3);
        const QRectF area = out.printable();
        int rules = 0;
        for (const printtest::PdfWord& w : out.words()) {
            EXPECT_GE(w.xMin, area.left() - 0.05) << w.text;
            EXPECT_LE(w.xMax, area.right() + 0.05) << w.text;
            EXPECT_GE(w.yMin, area.top() - 1) << w.text;
            EXPECT_LE(w.yMax, area.bottom() + 1) << w.text;
            if (w.text.find_first_not_of('_') == std::string::npos) {
                ++rules;
                EXPECT_EQ(w.text.size(), c.rule);
            }
        }
        EXPECT_EQ(rules, pages);
        std::vector<int> numbers;
        auto headers = QRegularExpression("Page (\\d+) of (\\d+)").globalMatch(QString::fromStdString(out.layoutText()));
        while (headers.hasNext()) {
            const auto h = headers.next();
            numbers.push_back(h.captured(1).toInt());
            EXPECT_EQ(h.captured(2).toInt(), pages);
        }
        EXPECT_EQ(static_cast<int>(numbers.size()), pages);
    }
}

// The report the program builds for a Mono setup whose last section is an active 20-band
// equaliser; that section ends with a blank line. Its stages begin on a page of their own, so the
// page length (not the description) decides where the last band line falls: on every length from
// 21 lines (a graph and a header) to 60, with a short and a two-page description, no page holds
// only its header and the totals are true, and on some the last band line is a page's last line
// (where the blank used to head a page of its own).
class BuiltReportPrint : public reporttest::ReportFixture {};

TEST_F(BuiltReportPrint, TheEqualiserLastEndsWhereItsTextEnds)
{
    startWithWindows(false);
    settings::ConfigModel& m = settings::Model();
    m.ChannelConfig = settings::cmMono;
    m.NumFilters = 1;
    m.StageType[1] = settings::ftLowpass;
    m.StageActive[1] = 1;
    m.BbActive[1] = 0;
    m.BbActive[2] = 0;
    m.EqType[1] = settings::eqGraphic20Band;
    m.EqActive[1] = 1;
    int met = 0;
    for (const int descriptionLines : {1, 80}) {
        m.SetupDescription.clear();
        for (int k = 1; k <= descriptionLines; ++k)
            m.SetupDescription += "Bench line " + std::to_string(k) + "\r\n";
        showModel();
        const std::string text = report();
        ASSERT_TRUE(text.ends_with("\r\n\r\n")) << "the equaliser section ends with a blank line";
        ASSERT_EQ(text.find("%SA"), std::string::npos);
        // The last line that shows anything.
        const std::size_t end = text.find_last_not_of(" \r\n");
        const std::size_t start = text.rfind('\n', end) + 1;
        const std::string lastLine = text.substr(start, end + 1 - start);
        for (int perPage = 21; perPage <= 60; ++perPage) {
            const std::string what =
                std::to_string(descriptionLines) + " description lines, " + std::to_string(perPage) + " lines a page";
            FakeGraphs graphs;
            const auto p = print(text, false, graphs, (perPage + 2) * RecordingSurface::LineHeight);
            ASSERT_TRUE(p->ok) << what;
            expectNoHeaderOnlyPage(*p, what);
            expectTotals(*p, what);
            const PrintOp* last = nullptr;
            for (const PrintOp& op : p->printer.ops)
                if (op.kind == PrintOp::Text && op.text == lastLine)
                    last = &op;
            ASSERT_NE(last, nullptr) << what << ": " << lastLine;
            EXPECT_EQ(last->page, p->pages) << what;
            if (last->y == perPage * RecordingSurface::LineHeight)
                ++met;
        }
    }
    EXPECT_GE(met, 1) << "the last band line never fell on a page's last line";
}

// Without a scratch folder (TMPDIR unwritable, or naming no folder at all) the pages are still
// counted, in memory: the chosen PDF gets one document whose every header gives the true total.
TEST(ReportPrinterPdf, PagesAreCountedWithoutAScratchFolder)
{
    testsupport::TempDir dir;
    const std::filesystem::path locked = dir / "locked";
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::filesystem::path file = dir / "file";
    testsupport::writeFile(file, "x");
    struct Case {
        const char* what;
        std::filesystem::path tmpdir;
        bool needsNonRoot;  // root writes into any folder
    };
    const Case cases[] = {{"an unwritable folder", locked, true}, {"a path under a file", file / "tmp", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsNonRoot && !testsupport::permissionsHold(c.what))
            continue;
        printtest::PdfOutput out;
        FakeGraphs graphs;
        const std::string report = lines(150);
        bool printed = false;
        {
            const testsupport::EnvironmentVariable tmpdir("TMPDIR", c.tmpdir.string());
            analysis::ScratchPrinter scratch(*out.pdf);
            analysis::PainterPrintSurface counter(scratch.printer());
            analysis::PainterPrintSurface printer(*out.pdf);
            const analysis::ReportPrintJob job{report, false, "Setup", "07/03/2026", graphs};
            printed = analysis::PrintReport(printer, counter, job);
        }
        EXPECT_TRUE(printed);
        const int pages = out.pageCount();
        EXPECT_EQ(pages, 3);
        std::vector<std::string> headers;
        auto found = QRegularExpression("Page \\d+ of \\d+").globalMatch(QString::fromStdString(out.layoutText()));
        while (found.hasNext())
            headers.push_back(found.next().captured(0).toStdString());
        EXPECT_EQ(headers, (std::vector<std::string>{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"}));
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

} // namespace
