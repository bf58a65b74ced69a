// The coefficient display's Print button in the running program with the simulated unit's taps:
// the page goes to a PDF file in place of the printer the dialog gives.
#include "coefdisp/coef_fixture.h"
#include "pdf_fixture.h"

#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "device/link_state.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

namespace {

// Both stages get this tap count so the two-stage configuration is sent with it.
constexpr int Taps = 1000;
constexpr int SpikeAt = 100;
// 0x123456 / 2^23 = 0.1422. This is the spike's level as a fraction of full scale.
constexpr int32_t Spike = 0x123456;  // 0.1422

class CoeffDispPrint : public coeftest::CoefDisplayTest {
protected:
    printtest::PdfOutput out;

    // The program with the display shown on a 1000-tap stage whose spike the unit has sent.
    void showDisplay()
    {
        master::MasterControl& w = startProgram();
        for (int stage : {1, 2}) {
            settings::Model().StageType[stage] = settings::ftOneChAdaptive;
            settings::Model().OneChFilterSize[stage] = Taps;
        }
        w.optNumFilters[1]->click();  // two stages: a full configuration with these sizes
        settleTicks();
        std::vector<int32_t> taps(Taps, 0);
        taps[SpikeAt] = Spike;
        unit->setCoefficients(1, taps);
        QTest::mouseClick(w.btnCoeffDisplay, Qt::LeftButton);
        ASSERT_TRUE(coef->isVisible());
        coef->Initialize();
        // Polls for up to 200 ticks until the status buffer holds the spike. When a reply is
        // pending, the loop waits for the unit to go idle and for that reply before the next tick.
        for (int i = 0; i < 200 && device::Status().CoefBuffer[SpikeAt] != Spike; ++i) {
            if (device::Link().PendingTicks != 0) {
                unit->waitIdle(std::chrono::seconds(10));
                awaitPendingReply();
            }
            tick();
        }
        ASSERT_EQ(device::Status().CoefBuffer[SpikeAt], Spike);
        // Putting the marker on the spike, followed by one redraw, makes the labels read the
        // spike's time and value.
        typeAndEnter(coef->txtMarkerCoef, QString::number(SpikeAt));
        coef->tmrCoeffDisp_Timer();
    }
};

} // namespace

TEST_F(CoeffDispPrint, PrintButtonPrintsTheShownPageWithTheRedrawStopped)
{
    showDisplay();
    ASSERT_EQ(coef->cmbNumCoeffs->currentText(), QString::number(Taps));
    ASSERT_EQ(coef->lblMarkerValue->text(), "0.1422");
    bool redrawWhilePrinting = true;
    // The chooser records whether the redraw timer is still running when a printer is requested
    // and hands back the PDF printer. The previous chooser it returns is restored right after the
    // click.
    const auto seam = analysis::setPrinterChooser([&](QWidget*) -> QPrinter* {
        redrawWhilePrinting = coef->tmrCoeffDisp.isActive();
        return out.pdf.get();
    });
    QTest::mouseClick(coef->btnPrint, Qt::LeftButton);
    analysis::setPrinterChooser(seam);
    EXPECT_FALSE(redrawWhilePrinting);
    // The redraw timer must be running again once printing is done.
    EXPECT_TRUE(coef->tmrCoeffDisp.isActive());
    EXPECT_TRUE(shown.empty()) << shown.front().prompt;

    const std::string text = out.plainText();
    const std::string count = coef->cmbNumCoeffs->currentText().toStdString();
    for (const std::string& expected :
         {std::string("Page 1 of 1"), std::string("Coefficient Display Data"), std::string("Number Broadband Stages: 1"),
          "Number DSP Stages: " + window->optNumFilters[1]->text().toStdString(), std::string("Filter 1"),
          "# of Coefs Displayed: " + count,
          "Time: " + coef->txtMarkerTime->text().toStdString() + " msec (Coeff # 100) Value: 0.1422",
          coef->lblAxis[0]->text().toStdString(), coef->lblTimeSpan[1]->text().toStdString()})
        EXPECT_NE(text.find(out.squeezed(expected)), std::string::npos) << expected << "\n" << text;

    // Places from the filter name at (x, y - 200), in points.
    const printtest::PdfWord filter = out.word("Filter");
    struct Place {
        std::string word;
        double dx, dy;
    };
    // Offsets are twips / 20 measured from the filter name at (0, −200). For "#": 3000 / 20 = 150.
    // For "Time:": 900 / 20 = 45 and (2700 + 200) / 20 = 145. For "0": −15 and 1250 / 20 = 62.5.
    const Place places[] = {{"#", 150, 0}, {"Time:", 45, 145}, {"0", -15, 62.5}};
    for (const Place& p : places) {
        const printtest::PdfWord w = out.word(p.word);
        EXPECT_NEAR(w.xMin - filter.xMin, p.dx, 1.0) << p.word;
        EXPECT_NEAR(w.yMin - filter.yMin, p.dy, 1.5) << p.word;
    }

    EXPECT_NE(out.pdfInfo().find("Pages:           1"), std::string::npos) << out.pdfInfo();
    const QImage page = out.render(72, "print_FrmCoeffDisp");
    // At 72 dpi one pixel is one point, so a letter page is 612 by 792.
    ASSERT_EQ(page.size(), QSize(612, 792));
    EXPECT_FALSE(printtest::inkOutside(page, out.printable()));

    // The spike's step rises above the zero line: ink above it in the spike's column.
    const QImage fine = out.render(144, "print_FrmCoeffDisp_144dpi");
    const double x = filter.xMin;                    // the graph's left edge
    const double y = filter.yMin + 10;               // its top
    // The step is 6669 twips / 20 / 1000 taps ≈ 0.333 pt. Both coordinates are doubled for the 144
    // dpi render.
    const double step = 6669.0 / 20 / std::stoi(count);
    const double spikeX = (x + step * (SpikeAt + 0.5)) * 2;
    // The spike's level is 1152 − 1152 × 0.1422 ≈ 988 twips, which is about 49.4 pt below the
    // graph's top.
    const double spikeY = (y + (1152 - 1152 * (Spike / 8388608.0)) / 20) * 2;
    bool ink = false;
    // A 3 by 5 pixel window allows for rounding, and any pixel lighter than 200 does not count as
    // ink.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            ink = ink || fine.pixelColor(int(spikeX) + dx, int(spikeY) + dy).lightness() < 200;
    EXPECT_TRUE(ink);
}

TEST_F(CoeffDispPrint, AFailingPrinterGivesOneBox)
{
    showDisplay();
    // Pointing the PDF into a directory that does not exist makes saving fail. That failure must
    // yield exactly one critical box and leave the redraw timer running.
    const std::string missing = (out.dir / "missing" / "page.pdf").string();
    out.pdf->setOutputFileName(QString::fromStdString(missing));
    QTest::mouseClick(coef->btnPrint, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "Error printing coefficient display, check printer.\n\n" + missing +
                                   " could not be saved: No such file or directory.");
    EXPECT_EQ(shown[0].title, "Print Error");
    EXPECT_EQ(shown[0].style, common::vbCritical);
    EXPECT_TRUE(coef->tmrCoeffDisp.isActive());
}
