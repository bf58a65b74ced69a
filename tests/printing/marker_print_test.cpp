// The printed analyser and coefficient pages show the marker only while the window shows it: with
// the marker switched off, neither its readout nor its line is printed beside the current trace.
// A minimised window keeps its readouts from the last
// redraw while the data moves on; the report prints them from the data it draws.
#include "analysis/analyser_fixture.h"
#include "coefdisp/coef_fixture.h"
#include "print_fixture.h"
#include "recording_surface.h"

#include "analysis/printing/coefficient_page.h"
#include "analysis/printing/spectrum_page.h"
#include "analysis/report/program_report_print.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "device/link_state.h"

#include <QComboBox>
#include <QLabel>

#include <atomic>
#include <cmath>
#include <cstdio>

namespace {

using printtest::PrintOp;
using printtest::RecordingSurface;

bool anyTextHolding(const RecordingSurface& printer, const std::string& part)
{
    for (const PrintOp& op : printer.texts())
        if (op.text.find(part) != std::string::npos)
            return true;
    return false;
}

// Solid vertical lines drawn downwards over exactly `span` twips.
int verticalLines(const RecordingSurface& printer, double span)
{
    int count = 0;
    for (const PrintOp& op : printer.lines())
        if (op.style == analysis::LineStyle::Solid && op.x == op.x2 && op.y2 - op.y == span)
            ++count;
    return count;
}

// The marker lines of the spectrum graphs: solid, from 100 to 2864 twips below the graph's origin.
std::vector<PrintOp> spectrumMarkers(const RecordingSurface& printer)
{
    std::vector<PrintOp> found;
    for (const PrintOp& op : printer.lines())
        if (op.style == analysis::LineStyle::Solid && op.x == op.x2 && op.y2 - op.y == 2764)
            found.push_back(op);
    return found;
}

// The y of the trace segment that ends on the marker line at x; NaN when there is none.
double traceYAt(const RecordingSurface& printer, double x, double originY)
{
    for (const PrintOp& op : printer.lines())
        if (op.x2 == x && op.x != x && op.y2 >= originY + 100 && op.y2 <= originY + 2865)
            return op.y2;
    return std::nan("");
}

std::string oneDecimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

class SpectrumMarkerPrint : public analysistest::AnalyserTest {
protected:
    std::atomic<int> level{139};  // (139 - 192) x 70 / 185: about -20 dB

    // The program with the analyser shown on both traces at level, the marker on line 300.
    void showAnalyserWithMarker()
    {
        master::MasterControl& w = startProgram();
        unit->setSpectrumSource([this](int) {
            std::array<uint8_t, 512> f{};
            f.fill(static_cast<uint8_t>(level.load()));
            return f;
        });
        settle();
        analyser().traceSelect = settings::tcBoth;
        display->chkYellowTrace->setChecked(true);
        display->chkBlueTrace->setChecked(true);
        QTest::mouseClick(w.btnSpecAnalyzer, Qt::LeftButton);
        ASSERT_TRUE(display->isVisible());
        waitForLevel(level);
        display->MoveSpecMarker(300);
    }

    void waitForLevel(int wanted)
    {
        const device::StatusData& s = device::Status();
        for (int i = 0; i < 400 && !(s.SpecTrace1Data[300] == wanted && s.SpecTrace2Data[300] == wanted); ++i) {
            if (device::Link().PendingTicks != 0) {
                unit->waitIdle(std::chrono::seconds(10));
                awaitPendingReply();
            }
            tick();
        }
        ASSERT_EQ(s.SpecTrace1Data[300], wanted);
        ASSERT_EQ(s.SpecTrace2Data[300], wanted);
        display->tmrSpecDisp_Timer();
    }
};

class CoefficientMarkerPrint : public coeftest::CoefDisplayTest {
protected:
    static constexpr int Taps = 1000;
    static constexpr int SpikeAt = 100;

    // The program with stage 1 an adaptive filter of 1000 taps and the coefficient display shown.
    master::MasterControl& showDisplay()
    {
        master::MasterControl& w = startProgram();
        for (int stage : {1, 2}) {
            settings::Model().StageType[stage] = settings::ftOneChAdaptive;
            settings::Model().OneChFilterSize[stage] = Taps;
        }
        w.optNumFilters[1]->click();
        settleTicks();
        QTest::mouseClick(w.btnCoeffDisplay, Qt::LeftButton);
        EXPECT_TRUE(coef->isVisible());
        coef->Initialize();
        return w;
    }

    // The unit's taps with one spike, polled until the buffer holds them; then a display tick.
    void showTaps(int32_t spike)
    {
        std::vector<int32_t> taps(Taps, 0);
        taps[SpikeAt] = spike;
        unit->setCoefficients(1, taps);
        for (int i = 0; i < 400 && device::Status().CoefBuffer[SpikeAt] != spike; ++i) {
            if (device::Link().PendingTicks != 0) {
                unit->waitIdle(std::chrono::seconds(10));
                awaitPendingReply();
            }
            tick();
        }
        ASSERT_EQ(device::Status().CoefBuffer[SpikeAt], spike);
        coef->tmrCoeffDisp_Timer();
    }
};

} // namespace

TEST_F(SpectrumMarkerPrint, MarkerOffPrintsNoMarker)
{
    showAnalyserWithMarker();
    const std::string reading = display->lblTrace2Mag->text().toStdString();
    ASSERT_EQ(reading.rfind("-20.", 0), 0u) << reading;

    // Marker on: each of the two graphs has its line (from 100 to 2864 twips) and its readout.
    RecordingSurface on;
    ASSERT_TRUE(analysis::PrintSpectrumAnalyzer(on, printtest::sampleContext(), display->PageView(), false));
    EXPECT_EQ(verticalLines(on, 2764), 2);
    EXPECT_TRUE(anyTextHolding(on, "Mag: " + reading + " dB"));

    // Marker off, then a new spectrum: the old readout stays in the hidden labels.
    display->btnMarker->Click();
    ASSERT_EQ(display->btnMarker->Value(), 0);
    level = 100;
    waitForLevel(100);
    ASSERT_EQ(display->lblTrace2Mag->text().toStdString(), reading);

    RecordingSurface off;
    ASSERT_TRUE(analysis::PrintSpectrumAnalyzer(off, printtest::sampleContext(), display->PageView(), false));
    EXPECT_EQ(verticalLines(off, 2764), 0);
    EXPECT_FALSE(anyTextHolding(off, "Mag:"));
    EXPECT_FALSE(anyTextHolding(off, reading));
    EXPECT_TRUE(anyTextHolding(off, "Blue Trace: "));
    EXPECT_TRUE(anyTextHolding(off, "Yellow Trace: "));
    EXPECT_TRUE(shown.empty());
}

TEST_F(CoefficientMarkerPrint, MarkerOffPrintsNoMarker)
{
    showDisplay();
    ASSERT_TRUE(coef->isVisible());
    showTaps(0x123456);  // 0.1422
    typeAndEnter(coef->txtMarkerCoef, QString::number(SpikeAt));
    coef->tmrCoeffDisp_Timer();
    ASSERT_EQ(coef->lblMarkerValue->text(), "0.1422");

    // Marker on: the frame's left edge and the marker run from the top down the 2303 twips.
    RecordingSurface on;
    ASSERT_TRUE(analysis::PrintCoefficientDisplay(on, printtest::sampleContext(), coef->PageView(), false));
    EXPECT_EQ(verticalLines(on, 2303), 2);
    EXPECT_TRUE(anyTextHolding(on, "Value: 0.1422"));

    coef->btnMarker->Click();
    ASSERT_EQ(coef->btnMarker->Value(), 0);
    showTaps(-0x200000);  // -0.25
    ASSERT_EQ(coef->lblMarkerValue->text(), "0.1422");

    RecordingSurface off;
    ASSERT_TRUE(analysis::PrintCoefficientDisplay(off, printtest::sampleContext(), coef->PageView(), false));
    EXPECT_EQ(verticalLines(off, 2303), 1);
    EXPECT_FALSE(anyTextHolding(off, "Value:"));
    EXPECT_FALSE(anyTextHolding(off, "0.1422"));
    EXPECT_TRUE(anyTextHolding(off, "# of Coefs Displayed: "));
    EXPECT_TRUE(shown.empty());
}

// Minimised, the spectrum moves on while the window's readouts keep the last redraw; the report
// prints each trace's magnitude from the bytes it draws at the marker.
TEST_F(SpectrumMarkerPrint, MinimisedAnalyserPrintsTheReadoutOfItsTrace)
{
    showAnalyserWithMarker();
    const std::string before = display->lblTrace2Mag->text().toStdString();
    ASSERT_EQ(before.rfind("-20.", 0), 0u) << before;
    display->showMinimized();
    ASSERT_TRUE(testsupport::waitUntil([&] { return display->isMinimized(); }));
    level = 100;  // (100 - 192) x 70 / 185: -34.8 dB
    waitForLevel(100);
    ASSERT_EQ(display->lblTrace1Mag->text().toStdString(), display->lblTrace2Mag->text().toStdString());
    ASSERT_EQ(display->lblTrace2Mag->text().toStdString(), before) << "no redraw while minimised";

    RecordingSurface printer;
    analysis::ProgramReportGraphs graphs(*window);
    ASSERT_TRUE(graphs.Analyser(printer, 1));
    const std::vector<PrintOp> markers = spectrumMarkers(printer);
    ASSERT_EQ(markers.size(), 2u);
    std::vector<std::string> readouts;
    for (const PrintOp& op : printer.texts())
        if (op.text.find("Mag: ") != std::string::npos)
            readouts.push_back(op.text.substr(op.text.find("Mag: ")));
    ASSERT_EQ(readouts.size(), 2u);
    for (std::size_t i = 0; i < markers.size(); ++i) {
        // Line 300 lies round(300 x 6400 / 460) = 4174 twips into the plot.
        const double originY = markers[i].y - 100;
        const double y = traceYAt(printer, markers[i].x, originY);
        // 0 dB 100 twips below the origin, 39.5 twips a dB: byte 100 at 1475.
        EXPECT_EQ(y - originY, 1475) << i;
        EXPECT_EQ(readouts[i], "Mag: " + oneDecimal(-(y - originY - 100) / 39.5) + " dB") << i;
        EXPECT_EQ(readouts[i], "Mag: -34.8 dB") << i;
    }
    EXPECT_TRUE(shown.empty());
}

// The coefficient display alike: minimised, its "Value:" keeps the last redraw while the taps
// change; the report prints the value of the tap whose step the marker crosses.
TEST_F(CoefficientMarkerPrint, MinimisedDisplayPrintsTheValueOfItsCurve)
{
    showDisplay();
    ASSERT_TRUE(coef->isVisible());
    ASSERT_EQ(coef->cmbZoom->currentIndex(), 0);  // 1x: 1152 twips a unit value
    showTaps(0x123456);
    typeAndEnter(coef->txtMarkerCoef, QString::number(SpikeAt));
    coef->tmrCoeffDisp_Timer();
    ASSERT_EQ(coef->lblMarkerValue->text(), "0.1422");
    coef->showMinimized();
    ASSERT_TRUE(testsupport::waitUntil([&] { return coef->isMinimized(); }));
    showTaps(-0x200000);  // -0.25
    ASSERT_EQ(coef->lblMarkerValue->text(), "0.1422") << "no redraw while minimised";

    RecordingSurface printer;
    analysis::ProgramReportGraphs graphs(*window);
    ASSERT_TRUE(graphs.ShowsCoefficients(1));
    ASSERT_TRUE(graphs.Coefficients(printer));
    const PrintOp marker = printer.lines().back();
    ASSERT_EQ(marker.x, marker.x2);
    ASSERT_EQ(marker.y2 - marker.y, 2303);
    // The step the marker crosses: a solid level segment narrower than the frame.
    double stepY = std::nan("");
    for (const PrintOp& op : printer.lines())
        if (op.style == analysis::LineStyle::Solid && op.y == op.y2 && op.x < marker.x && marker.x < op.x2 &&
            op.x2 - op.x < 6669)
            stepY = op.y;
    // -0.25 lies 0.25 x 1152 = 288 twips below the zero line at 1152.
    EXPECT_FLOAT_EQ(float(stepY - marker.y), 1440.0f);
    EXPECT_TRUE(anyTextHolding(printer, "(Coeff # 100)  Value: -0.2500"));
    EXPECT_FALSE(anyTextHolding(printer, "0.1422"));
    EXPECT_TRUE(shown.empty());
}
