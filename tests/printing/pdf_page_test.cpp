// The spectrum page on a real PDF printer, read back with the poppler tools.
#include "analysis/printing/report_graphs.h"
#include "analysis/printing/spectrum_page.h"
#include "analysis/printing/standalone_print.h"
#include "analysis/printing/painter_print_surface.h"
#include "device/link_state.h"
#include "pdf_fixture.h"
#include "print_fixture.h"
#include "settings/config_model.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace analysis;
using namespace printtest;

namespace {

const std::string ErrorText = "Error printing Spectrum Analyzer, check printer.";

struct SpectrumPdf : PdfPrinting {
    SpectrumBytes trace{};
    SpectrumPageView view;

    void SetUp() override
    {
        PdfPrinting::SetUp();
        for (int k = 0; k <= 512; ++k)
            trace[k] = static_cast<uint8_t>(k < 230 ? 192 : 7);
        view = sampleSpectrumView(trace, trace);
        view.traceSelect = 0;
    }

    void printPage()
    {
        PrintStandalonePage(
            nullptr, [&](PrintSurface& printer) { return PrintSpectrumAnalyzer(printer, sampleContext(), view, true); },
            ErrorText);
    }
};

} // namespace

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
    out.pdf->setOutputFileName(QString::fromStdString((out.dir / "missing" / "page.pdf").string()));
    printPage();
    EXPECT_EQ(boxes, std::vector<std::string>{"Print Error: " + ErrorText});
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
