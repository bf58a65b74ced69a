// The analyser's Print button in the running program with the simulated unit's spectra: the page
// goes to a PDF file in place of the printer the dialog gives.
#include "analysis/analyser_fixture.h"
#include "pdf_fixture.h"

#include "common/widgets/graphic_button.h"
#include "device/link_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

namespace {

// Builds one 512-byte spectrum frame: the byte at index i is level(i), so a small lambda
// describing a shape gives a whole frame.
std::array<uint8_t, 512> frameOf(uint8_t (*level)(int))
{
    std::array<uint8_t, 512> f{};
    for (int i = 0; i < 512; ++i)
        f[static_cast<std::size_t>(i)] = level(i);
    return f;
}

class SpecDispPrint : public analysistest::AnalyserTest {
protected:
    // Catches the print dialog and sends the page to a PDF file; the tests read its dialog count
    // and set its cancel answer and output file.
    printtest::PdfOutput out;

    // The program with the analyser shown and both of the unit's spectra received.
    void showAnalyser()
    {
        master::MasterControl& w = startProgram();
        // Trace 1 is 192 below bin 230 and 7 from there up; trace 2 is 100 everywhere, so bin 300
        // reads 7 and 100.
        unit->setSpectrumSource([](int trace) {
            return trace == 1 ? frameOf([](int i) -> uint8_t { return i < 230 ? 192 : 7; })
                              : frameOf([](int) -> uint8_t { return 100; });
        });
        settle();
        display->cmbBlueSignalSelect->setCurrentIndex(display->cmbBlueSignalSelect->findText("Line Output"));
        // Both traces are selected, so the page carries a blue and a yellow graph.
        analyser().traceSelect = settings::tcBoth;
        display->chkYellowTrace->setChecked(true);
        display->chkBlueTrace->setChecked(true);
        QTest::mouseClick(w.btnSpecAnalyzer, Qt::LeftButton);
        ASSERT_TRUE(display->isVisible());
        // Sixteen averages, which the page prints as "(Num. Avgs = 16)".
        typeAndEnter(display->txtAverages, "16");
        const device::StatusData& s = device::Status();
        // At most 200 ticks. The loop stops once bin 300 of both traces holds its value. While a
        // link reply is pending, it first lets the unit go idle and collects the reply. The
        // asserts after the loop fail if the values never arrive.
        for (int i = 0; i < 200; ++i) {
            if (s.SpecTrace1Data[300] == 7 && s.SpecTrace2Data[300] == 100)
                break;
            if (device::Link().PendingTicks != 0) {
                unit->waitIdle(std::chrono::seconds(10));
                awaitPendingReply();
            }
            tick();
        }
        ASSERT_EQ(s.SpecTrace1Data[300], 7);
        ASSERT_EQ(s.SpecTrace2Data[300], 100);
        display->tmrSpecDisp_Timer();
        display->MoveSpecMarker(300);
    }
};

} // namespace

TEST_F(SpecDispPrint, PrintButtonPrintsTheShownPage)
{
    showAnalyser();
    ASSERT_EQ(display->lblTrace2Mag->text(), "-34.8");
    QTest::mouseClick(display->btnPrint, Qt::LeftButton);
    EXPECT_EQ(out.dialogs, 1);
    // Message boxes raised by the program are gathered in shown; a print that succeeds raises
    // none.
    EXPECT_TRUE(shown.empty()) << shown.front().prompt;
    EXPECT_TRUE(display->tmrSpecDisp.isActive());  // the analyser keeps drawing

    const std::string text = out.plainText();
    const std::string marker = display->txtMarkerFreq->text().toStdString();
    for (const std::string& expected :
         {std::string("Page 1 of 1"), std::string("Spectrum Analyzer Data"), std::string("Sample Frequency: 7.2000 kHz"),
          "Bandwidth: " + window->cmbBandwidth->currentText().toStdString(),
          "Configuration: " + window->cmbConfig->currentText().toStdString(),
          std::string("Blue Trace: Line Output   Gain: 0"), "Yellow Trace: " + display->cmbYellowSignalSelect->currentText().toStdString() + "   Gain: 0",
          "Freq: " + marker + " Hz    Mag: -34.8 dB", "Freq: " + marker + " Hz    Mag: -70.0 dB",
          std::string("Averager Mode:Exponential  (Num. Avgs = 16)"), std::string("3234 Hz")})
        EXPECT_NE(text.find(out.squeezed(expected)), std::string::npos) << expected << "\n" << text;

    // The blue graph lies above the yellow one, 3500 twips and the page step apart at least.
    const printtest::PdfWord blue = out.word("Blue");
    const printtest::PdfWord yellow = out.word("Yellow");
    EXPECT_NEAR(blue.xMin, yellow.xMin, 0.5);
    // 3500 twips are 175 points at 20 twips a point, so the yellow graph's top must lie at least
    // 175 + 36 points below the blue one's.
    EXPECT_GT(yellow.yMin - blue.yMin, 175 + 4 * 9);

    EXPECT_NE(out.pdfInfo().find("Pages:           1"), std::string::npos) << out.pdfInfo();
    // At 72 dpi one pixel is one point, so a Letter page of 8.5 by 11 inches renders as 612 by 792
    // and can be checked for ink outside the printable area.
    const QImage page = out.render(72, "print_SpecDisp");
    ASSERT_EQ(page.size(), QSize(612, 792));
    EXPECT_FALSE(printtest::inkOutside(page, out.printable()));
}

TEST_F(SpecDispPrint, CancelOrAFailingPrinter)
{
    showAnalyser();
    // With cancel set, the dialog answers Cancel: nothing is printed and no message box appears.
    out.cancel = true;
    QTest::mouseClick(display->btnPrint, Qt::LeftButton);
    EXPECT_TRUE(shown.empty());

    out.cancel = false;
    // A file in a folder that does not exist cannot be saved. The message joins the display's
    // prompt, a blank line, the file name and the system's reason.
    const std::string missing = (out.dir / "missing" / "page.pdf").string();
    out.pdf->setOutputFileName(QString::fromStdString(missing));
    QTest::mouseClick(display->btnPrint, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "Error printing Spectrum Analyzer, check printer.\n\n" + missing +
                                   " could not be saved: No such file or directory.");
    EXPECT_EQ(shown[0].title, "Print Error");
    EXPECT_EQ(shown[0].style, common::vbCritical);
}
