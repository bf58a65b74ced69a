// The spectrum page on a real PDF printer, read back with the poppler tools.
#include "analysis/printing/coefficient_page.h"
#include "analysis/printing/report_graphs.h"
#include "analysis/printing/spectrum_page.h"
#include "analysis/printing/standalone_print.h"
#include "analysis/printing/painter_print_surface.h"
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
        nullptr, lastPdf,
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
    auto status = std::make_unique<device::StatusData>();
    for (int k = 0; k <= 459; ++k)
        model->HiResCurve(1, k) = -float(k % 70);
    status->AsifTracePeak = -20;
    status->AsifSpectrumSlot = 1;
    status->AsifSpectrumRange = 100;
    const ReportGraphSource source{*model, *status, 7200.0f, "3234"};
    {
        PainterPrintSurface printer(*out.pdf);
        printer.setFontName("Courier New");
        EXPECT_TRUE(PrintCurveGraph(printer, source, false, 1, false));
        EXPECT_TRUE(PrintAsifGraph(printer, source, true, 1));
    }
    const std::string text = out.layoutText();
    EXPECT_NE(text.find("-105"), std::string::npos) << text;
    EXPECT_NE(text.find("3234 Hz"), std::string::npos) << text;
    const QImage page = out.render(72, "print_ReportGraphs");
    EXPECT_FALSE(inkOutside(page, out.printable()));
}
