// The printed analyser and coefficient pages show the marker only while the window shows it: with
// the marker switched off, its readout (left from an older spectrum or older taps) and its line
// are not printed beside the current trace.
#include "analysis/analyser_fixture.h"
#include "coefdisp/coef_fixture.h"
#include "print_fixture.h"
#include "recording_surface.h"

#include "analysis/printing/coefficient_page.h"
#include "analysis/printing/spectrum_page.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "device/link_state.h"

#include <QComboBox>
#include <QLabel>

#include <atomic>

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

class SpectrumMarkerPrint : public analysistest::AnalyserTest {
protected:
    std::atomic<int> level{139};  // (139 - 192) x 70 / 185: about -20 dB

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

class CoefficientMarkerPrint : public coeftest::CoefDisplayTest {};

} // namespace

TEST_F(SpectrumMarkerPrint, MarkerOffPrintsNoMarker)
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
    waitForLevel(139);
    display->MoveSpecMarker(300);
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
    constexpr int Taps = 1000;
    constexpr int SpikeAt = 100;
    master::MasterControl& w = startProgram();
    for (int stage : {1, 2}) {
        settings::Model().StageType[stage] = settings::ftOneChAdaptive;
        settings::Model().OneChFilterSize[stage] = Taps;
    }
    w.optNumFilters[1]->click();
    settleTicks();
    auto showTaps = [&](int32_t spike) {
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
    };
    QTest::mouseClick(w.btnCoeffDisplay, Qt::LeftButton);
    ASSERT_TRUE(coef->isVisible());
    coef->Initialize();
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
