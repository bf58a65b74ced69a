// The spectrum page on a real PDF printer, read back with the poppler tools.
#include "analysis/printing/coefficient_page.h"
#include "analysis/printing/report_graphs.h"
#include "analysis/printing/spectrum_page.h"
#include "analysis/printing/standalone_print.h"
#include "analysis/printing/painter_print_surface.h"
#include "analysis/report/report_printer.h"
#include "device/link_state.h"
#include "pdf_fixture.h"
#include "print_fixture.h"
#include "settings/config_model.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

using namespace analysis;
using namespace printtest;

namespace {

const std::string ErrorText = "Error printing Spectrum Analyzer, check printer.";

// A page as a document of its own, as a Print button prints it: its headers give the page total
// counted before it prints.
void printStandalone(const PageContext& context, const std::function<bool(PrintSurface&, const PageContext&)>& page)
{
    QString lastPdf;
    PrintStandalonePage(
        nullptr, QStringLiteral("Display Page"), lastPdf,
        [&]() -> StandaloneDocument {
            return [&](PrintSurface& printer, int16_t totalPages) {
                PageContext counted = context;
                counted.totalPages = totalPages;
                return page(printer, counted);
            };
        },
        ErrorText);
}

struct SpectrumPdf : PdfPrinting {
    SpectrumBytes trace{};
    SpectrumPageView view;

    void SetUp() override
    {
        PdfPrinting::SetUp();
        for (int k = 0; k <= 512; ++k)
            trace[k] = static_cast<uint8_t>(k < 230 ? 192 : 7);
        trace[142] = 150;  // -15.9 dB at the marker
        view = sampleSpectrumView(trace, trace);
        view.traceSelect = 0;
    }

    void printPage()
    {
        printStandalone(sampleContext(), [&](PrintSurface& printer, const PageContext& context) {
            return PrintSpectrumAnalyzer(printer, context, view, true);
        });
    }
};

// Both displays as documents of their own.
struct DisplayPagesPdf : PdfPrinting {
    CoefficientValues taps{};
    SpectrumBytes trace1{};
    SpectrumBytes trace2{};

    void printDisplay(bool spectrum, const std::string& description)
    {
        const SpectrumPageView spectrumView = sampleSpectrumView(trace1, trace2);
        const CoefficientPageView coefficientView = sampleCoefficientView(taps);
        PageContext context = sampleContext();
        context.description = description;
        printStandalone(context, [&](PrintSurface& printer, const PageContext& counted) {
            return spectrum ? PrintSpectrumAnalyzer(printer, counted, spectrumView, true)
                            : PrintCoefficientDisplay(printer, counted, coefficientView, true);
        });
    }
};

} // namespace

// Descriptions of 0, 12 and 40 lines on Letter paper with half-inch margins (720 points, about
// 70 lines of 9-point text): the page count in every header is the document's, every page is
// headed, nothing lies outside the printable area and the marker readouts are there.
TEST_F(DisplayPagesPdf, PageTable)
{
    trace1.fill(100);   // -34.8 dB
    trace2.fill(150);   // -15.9 dB
    taps[1] = 1 << 22;  // 0.5 under the marker
    struct Case {
        bool spectrum;
        int descriptionLines;
        int pages;
    };
    // The spectrum page's opening takes 19 lines and the description's, the coefficient page's
    // 21: a graph that begins within 4500 twips (about 22 lines) of the bottom goes to page 2.
    const Case cases[] = {{true, 0, 1},  {true, 12, 2},  {true, 40, 2},
                          {false, 0, 1}, {false, 12, 1}, {false, 40, 2}};
    for (const Case& c : cases) {
        const std::string what = std::string(c.spectrum ? "spectrum" : "coefficients") + ", " +
                                 std::to_string(c.descriptionLines) + " lines";
        printDisplay(c.spectrum, descriptionOfLines(c.descriptionLines));
        ASSERT_TRUE(boxes.empty()) << what << ": " << boxes.front();
        ASSERT_EQ(out.pageCount(), c.pages) << what;

        const std::string text = out.plainText();
        static const QRegularExpression pageOf(R"(Page (\d+) of (\d+))");
        int headers = 0;
        for (auto it = pageOf.globalMatch(QString::fromStdString(text)); it.hasNext(); ++headers)
            EXPECT_EQ(it.next().captured(2).toInt(), c.pages) << what;
        EXPECT_EQ(headers, c.pages) << what;
        for (int page = 1; page <= c.pages; ++page) {
            const std::string onPage = out.pageText(page);
            const std::string header = "Page " + std::to_string(page) + " of " + std::to_string(c.pages);
            EXPECT_NE(onPage.find(header), std::string::npos) << what << ": " << header << "\n" << onPage;
            EXPECT_NE(onPage.find("Date Printed:"), std::string::npos) << what << ": page " << page;
            const QImage image = out.render(72, "print_PageTable", page);
            EXPECT_FALSE(inkOutside(image, out.printable())) << what << ": page " << page;
        }
        if (c.spectrum) {
            EXPECT_NE(text.find("Freq: 1005 Hz Mag: -15.9 dB"), std::string::npos) << what << "\n" << text;
            EXPECT_NE(text.find("Freq: 1005 Hz Mag: -34.8 dB"), std::string::npos) << what << "\n" << text;
        } else {
            EXPECT_NE(text.find("Time: 0.139 msec (Coeff # 1) Value: 0.5000"), std::string::npos) << what << "\n" << text;
            EXPECT_NE(text.find("0.000 msec"), std::string::npos) << what;
            EXPECT_NE(text.find("4.444 msec"), std::string::npos) << what;
        }
    }
}

// A 120-character word (a path) in the description, on Letter and A4 with half-inch margins, in
// the fonts the PDF really carries: every word lies inside the printable area, and the word's two
// pieces follow one another.
TEST_F(DisplayPagesPdf, AWordWiderThanThePaperStaysOnIt)
{
    std::string word = "/";
    while (word.size() < 120)
        word += "BENCH-A/MEASUREMENTS/";
    word.resize(120);
    struct Case {
        bool spectrum;
        QPageSize::PageSizeId paper;
    };
    const Case cases[] = {{true, QPageSize::Letter}, {true, QPageSize::A4}, {false, QPageSize::Letter},
                          {false, QPageSize::A4}};
    for (const Case& c : cases) {
        const std::string what = std::string(c.spectrum ? "spectrum" : "coefficients") + " on " +
                                 QPageSize::name(c.paper).toStdString();
        out.pdf->setPageLayout(QPageLayout(QPageSize(c.paper), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36),
                                           QPageLayout::Point));
        printDisplay(c.spectrum, "Bench\r\n" + word);
        ASSERT_TRUE(boxes.empty()) << what << ": " << boxes.front();
        const QRectF area = out.printable();
        const std::vector<PdfWord> words = out.words();
        bool joined = false;
        for (std::size_t i = 0; i < words.size(); ++i) {
            EXPECT_LE(words[i].xMax, area.right() + 0.5) << what << ": " << words[i].text;
            EXPECT_LE(words[i].yMax, area.bottom() + 0.5) << what << ": " << words[i].text;
            if (i + 1 < words.size() && words[i].text + words[i + 1].text == word) {
                joined = true;
                EXPECT_NEAR(words[i].xMin, words[i + 1].xMin, 0.5) << what << ": both pieces at column 15";
                EXPECT_GT(words[i + 1].yMin, words[i].yMin) << what;
            }
        }
        EXPECT_TRUE(joined) << what;
    }
}

TEST_F(SpectrumPdf, PageTextsPlacesPaperAndInk)
{
    printPage();
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_EQ(out.dialogs, 1);

    const std::string text = out.plainText();
    for (const char* expected : {"Page 1 of 1", "Spectrum Analyzer Data", "Brimvalex Master Control Version 3.1",
                                 "Sample Frequency: 7.2000 kHz", "Number DSP Stages: 2",
                                 "Blue Trace: Line Output   Gain: 0", "Freq: 1005 Hz    Mag: -15.9 dB",
                                 "Averager Mode:Exponential  (Num. Avgs = 16)"})
        EXPECT_NE(text.find(out.squeezed(expected)), std::string::npos) << expected << "\n" << text;

    // Places, in points from the graph's "0dB" label (twips / 20).
    const PdfWord zero = out.word("0dB");
    const double left = out.printable().left();
    EXPECT_NEAR(zero.xMin, left + 14 * 5.4, 1.0);  // text column 15 of 9-point Liberation Mono
    struct Place {
        std::string word;
        double dx, dy;
    };
    const Place places[] = {{"-70", 0, 138.25}, {"3234", 325, 151.75}, {"Blue", 25, -10}, {"Freq:", 50, 150},
                            {"Averager", 0, 175}};
    for (const Place& p : places) {
        const PdfWord w = out.word(p.word);
        EXPECT_NEAR(w.xMin - zero.xMin, p.dx, 1.0) << p.word;
        EXPECT_NEAR(w.yMin - zero.yMin, p.dy, 1.5) << p.word;
    }

    const std::string info = out.pdfInfo();
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;

    const QImage page = out.render(72, "print_SpectrumAnalyzer");
    ASSERT_EQ(page.size(), QSize(612, 792));
    EXPECT_FALSE(inkOutside(page, out.printable()));
    EXPECT_TRUE(inkInside(page, out.printable()));

    // The grid's columns are dotted on paper: along the first column, ink and gaps alternate.
    const QImage fine = out.render(144, "print_SpectrumAnalyzer_144dpi");
    const double columnX = (zero.xMin + (1305.0) / 20) * 2;
    int inked = 0;
    int rows = 0;
    for (double y = (zero.yMin + 10) * 2; y < (zero.yMin + 130) * 2; ++y, ++rows) {
        bool ink = false;
        for (int x = int(columnX) - 2; x <= int(columnX) + 2; ++x)
            ink = ink || fine.pixelColor(x, int(y)).lightness() < 200;
        inked += ink;
    }
    EXPECT_GT(inked, rows / 6);
    EXPECT_LT(inked, rows * 2 / 3);
}

TEST_F(SpectrumPdf, CancelPrintsNothingAndAMissingFolderGivesOneBox)
{
    out.cancel = true;
    printPage();
    EXPECT_EQ(out.dialogs, 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out.pdfPath)));

    out.cancel = false;
    const std::string missing = (out.dir / "missing" / "page.pdf").string();
    out.pdf->setOutputFileName(QString::fromStdString(missing));
    printPage();
    EXPECT_EQ(boxes, std::vector<std::string>{"Print Error: " + ErrorText + "\n\n" + missing +
                                              " could not be saved: No such file or directory."});
}

TEST_F(SpectrumPdf, ABreakAtTheEndLeavesNoBlankPage)
{
    {
        PainterPrintSurface printer(*out.pdf);
        printer.printLine("one");
        printer.newPage();
        printer.printLine("two");
        printer.newPage();
        printer.endDoc();
        EXPECT_EQ(printer.pageNumber(), 3);
    }
    EXPECT_NE(out.pdfInfo().find("Pages:           2"), std::string::npos);
}

TEST_F(SpectrumPdf, ReportGraphsOnPaper)
{
    auto model = std::make_unique<settings::ConfigModel>();
    for (int k = 0; k <= 459; ++k)
        model->HiResCurve(1, k) = -float(k % 70);
    const device::AsifFilterTrace trace{1, 100, -20, {}};
    const ReportGraphSource source{*model, 7200.0f, "3234"};
    {
        PainterPrintSurface printer(*out.pdf);
        printer.setFontName("Courier New");
        EXPECT_TRUE(PrintCurveGraph(printer, source, false, 1, false));
        EXPECT_TRUE(PrintAsifGraph(printer, source, true, 1, &trace));
    }
    const std::string text = out.layoutText();
    EXPECT_NE(text.find("-105"), std::string::npos) << text;
    EXPECT_NE(text.find("3234 Hz"), std::string::npos) << text;
    const QImage page = out.render(72, "print_ReportGraphs");
    EXPECT_FALSE(inkOutside(page, out.printable()));
}

namespace {

// The report's graphs: the analyser as the program prints it in the report, nothing else.
class AnalyserReportGraphs : public ReportGraphPrinter {
public:
    AnalyserReportGraphs(const PageContext& context, const SpectrumPageView& view) : context_(context), view_(view) {}
    bool Analyser(PrintSurface& printer, int16_t totalPages) override
    {
        PageContext counted = context_;
        counted.totalPages = totalPages;
        return PrintSpectrumAnalyzer(printer, counted, view_, false);
    }
    bool ShowsCoefficients(int) override { return false; }
    bool Coefficients(PrintSurface&) override { return true; }
    bool Sif(PrintSurface&, int) override { return true; }
    bool Asif(PrintSurface&, int) override { return true; }
    bool Curve(PrintSurface&, int, bool) override { return true; }

private:
    const PageContext& context_;
    const SpectrumPageView& view_;
};

// Each page holds more than its header (a line with "Page i of N", the "Date Printed:" line and
// the rule), and every header gives its page and the number of pages the file holds.
void expectEveryPageHoldsMoreThanItsHeader(const PdfOutput& out, int pages, const std::string& what)
{
    static const QRegularExpression pageOf(R"(Page (\d+) of (\d+))");
    for (int page = 1; page <= pages; ++page) {
        const QString text = QString::fromStdString(out.pageText(page));
        int headers = 0;
        bool content = false;
        for (const QString& line : text.split('\n')) {
            const auto header = pageOf.match(line);
            if (header.hasMatch()) {
                ++headers;
                EXPECT_EQ(header.captured(1).toInt(), page) << what;
                EXPECT_EQ(header.captured(2).toInt(), pages) << what << ", page " << page;
                continue;
            }
            const QString shown = line.trimmed().remove('_').remove('\f');
            content = content || (!shown.isEmpty() && !line.contains("Date Printed:"));
        }
        EXPECT_EQ(headers, 1) << what << ", page " << page;
        EXPECT_TRUE(content) << what << ": page " << page << " holds only its header\n" << text.toStdString();
    }
}

// Where the first graph begins: its page, and its top ("0dB") as a share of the printable height.
std::pair<int, double> firstGraphPlace(const PdfOutput& out, int pages)
{
    const QRectF area = out.printable();
    for (int page = 1; page <= pages; ++page)
        for (const PdfWord& w : out.words(page))
            if (w.text == "0dB")
                return {page, (w.yMin - area.top()) / area.height()};
    return {0, 0};
}

} // namespace

// The analyser's page step comes only before a yellow graph. On Letter portrait and A4 landscape
// with 1 in margins, for each trace choice, printed by the Print button with the first graph in
// the upper or the lower half of its page, and as the report's last section (which always starts
// it at the top of a page, alone or after a page of text): no page holds only its header, and
// every header's total is the number of pages.
//
// A line is about 10.3 points; the opening takes 19 lines and the description's; a graph block
// runs from 10 points above its top to about 185 points below it (the averager line); a graph
// goes to a new page when the position before it lies less than 225 points (4500 twips) above
// the printable bottom. Letter at 1 in: 648 points, a new page below 423. A4 landscape at 1 in:
// 451 points, a new page below 226.
TEST(AnalyserPagesPdf, NoPageHoldsOnlyItsHeader)
{
    SpectrumBytes trace1{};
    SpectrumBytes trace2{};
    trace1.fill(100);
    trace2.fill(150);
    struct Paper {
        const char* name;
        QPageSize::PageSizeId size;
        QPageLayout::Orientation orientation;
    };
    const Paper letter{"Letter portrait", QPageSize::Letter, QPageLayout::Portrait};
    const Paper a4{"A4 landscape", QPageSize::A4, QPageLayout::Landscape};
    struct Case {
        const Paper& paper;
        bool report;         // the report's last section; else the Print button
        int lines;           // of the description (Print button) or of report text before the analyser
        int firstPage;       // the page the first graph starts on
        bool lowerHalf;      // the first graph's top lies in the lower half of its page
        int pages[3];        // by trace choice 0 (blue), 1 (yellow), 2 (both)
    };
    const Case cases[] = {
        // Blue from 21 lines (216 pt) to 401 pt; yellow after four lines from 442 to 627 pt.
        {letter, false, 0, 1, false, {1, 1, 1}},
        // Blue from 37 lines (381 pt) to 566 pt: the yellow one goes to page 2.
        {letter, false, 16, 1, true, {1, 1, 2}},
        // The opening ends at 29 lines (299 pt): the graphs start on page 2 below its header.
        {a4, false, 10, 2, false, {2, 2, 3}},
        // Blue from 23 lines (237 pt) to 422 pt: the yellow one goes to page 2.
        {a4, false, 2, 1, true, {1, 1, 2}},
        // The report: the header, then the graphs from 62 pt, blue to 247 pt.
        {letter, true, 0, 1, false, {1, 1, 1}},
        {letter, true, 20, 2, false, {2, 2, 2}},
        {a4, true, 0, 1, false, {1, 1, 2}},
        {a4, true, 20, 2, false, {2, 2, 3}},
    };
    for (const Case& c : cases) {
        for (int16_t choice = 0; choice <= 2; ++choice) {
            const std::string what = std::string(c.paper.name) + (c.report ? ", report after " : ", Print button, ") +
                                     std::to_string(c.lines) + " lines, trace choice " + std::to_string(choice);
            SCOPED_TRACE(what);
            PdfOutput out;
            out.pdf->setPageLayout(QPageLayout(QPageSize(c.paper.size), c.paper.orientation,
                                               QMarginsF(72, 72, 72, 72), QPageLayout::Point));
            SpectrumPageView view = sampleSpectrumView(trace1, trace2);
            view.traceSelect = choice;
            PageContext context = sampleContext();
            if (c.report) {
                std::string report;
                for (int k = 1; k <= c.lines; ++k)
                    report += "Setting " + std::to_string(k) + "\r\n";
                report += "%SA\r\n";
                AnalyserReportGraphs graphs(context, view);
                ScratchPrinter scratch(*out.pdf);
                PainterPrintSurface counter(scratch.printer());
                PainterPrintSurface printer(*out.pdf);
                ASSERT_TRUE(PrintReport(printer, counter, {report, false, "Bench setup", context.date, graphs}));
            } else {
                context.description = descriptionOfLines(c.lines);
                std::vector<std::string> boxes;
                const common::MessageSink previous =
                    common::setMessageSink([&](const std::string& text, int, const std::string&) {
                        boxes.push_back(text);
                        return common::vbOK;
                    });
                printStandalone(context, [&](PrintSurface& printer, const PageContext& counted) {
                    return PrintSpectrumAnalyzer(printer, counted, view, true);
                });
                common::setMessageSink(previous);
                ASSERT_TRUE(boxes.empty()) << boxes.front();
            }
            const int pages = out.pageCount();
            EXPECT_EQ(pages, c.pages[choice]);
            const auto [firstPage, top] = firstGraphPlace(out, pages);
            EXPECT_EQ(firstPage, c.firstPage);
            EXPECT_EQ(top > 0.5, c.lowerHalf) << top;
            expectEveryPageHoldsMoreThanItsHeader(out, pages, what);
        }
    }
}
