// The analyser window on its own: its load, Initialize, the Averager and Trace frames, the
// marker, Find Peak, the overload flags and what a frame shows.
#include "analysis/analyser_fixture.h"

#include "common/widgets/control_support.h"
#include "device/polls.h"
#include "printing/print_fixture.h"
#include "printing/recording_surface.h"
#include "common/widgets/slider.h"
#include "config/device_shadow.h"
#include "device/link_state.h"
#include "common/message_box.h"
#include "support/alt_keys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <stdexcept>

namespace {

using analysistest::AnalyserTest;

// A trace's levels as the poll reads them.
void fillLevels(common::IndexedArray<uint8_t, 0, 512>& levels, const std::function<uint8_t(int)>& level)
{
    for (int i = 0; i <= 512; ++i)
        levels[i] = level(i);
    analysistest::tracesReadAsShown();
}

TEST_F(AnalyserTest, LoadKeepsTheSettingsAndInitializesOutsideTheLoad)
{
    auto& a = analyser();
    settings::InitSettings(settings::Model(), config::Limits());
    a.run = 0;
    a.trace1Gain = 7;
    a.trace2Gain = 12;
    a.clearAverager = 0;
    a.averagesExp = 22;
    a.averagerMode = settings::avgPeakHold;
    a.traceSelect = 9;
    a.trace1Source = settings::ssBroadband1;  // offered in mono
    a.trace2Source = settings::ssBroadband2;  // not offered in mono
    config::Shadow().OldAveragesExp = 3;
    // makeWindow() resets the model: build over a main window directly.
    config::Limits().SampleRate = 7200.0f;
    create();
    own = std::make_unique<analysis::SpecDisp>(*window);
    display = own.get();
    // During the load a signal change has no side effects; a signal no longer offered gives way
    // to the first choice at 0 dB.
    EXPECT_EQ(a.trace1Gain, 7);
    EXPECT_EQ(a.trace2Gain, 0);
    EXPECT_EQ(display->txtYellowGain->text(), "7");
    EXPECT_EQ(display->sldrYellowGain->Position(), 7);
    EXPECT_EQ(display->txtBlueGain->text(), "0");
    EXPECT_EQ(display->sldrBlueGain->Position(), 0);
    EXPECT_EQ(a.run, 0);
    EXPECT_EQ(display->btnRun->Value(), 0);
    EXPECT_EQ(a.clearAverager, 0);
    EXPECT_EQ(a.averagesExp, 15);
    EXPECT_EQ(display->txtAverages->text(), "32768");
    EXPECT_EQ(a.averagerMode, settings::avgExponential);
    EXPECT_EQ(a.traceSelect, settings::tcBoth);
    EXPECT_TRUE(display->chkYellowTrace->isChecked());
    EXPECT_TRUE(display->chkBlueTrace->isChecked());
    EXPECT_EQ(a.trace1Source, settings::ssBroadband1);
    EXPECT_EQ(display->cmbYellowSignalSelect->currentText(), "Broadband Output");
    EXPECT_EQ(a.trace2Source, settings::ssLineOutput1);
    EXPECT_EQ(display->cmbBlueSignalSelect->currentText(), "Line Output");
    EXPECT_FALSE(config::Shadow().OldAveragesExp.has_value());
    EXPECT_EQ(config::RefreshCountdown(), 5);
    EXPECT_EQ(display->GetSpecMarkerValue(), 0);
    EXPECT_EQ(display->txtMarkerFreq->text(), "7");
    EXPECT_EQ(display->btnMarker->Value(), 1);
    EXPECT_EQ(device::Status().SpecTrace1Data[459], 192);
    EXPECT_EQ(device::Status().SpecTrace2Data[0], 192);
    EXPECT_FALSE(display->isVisible());
}

// A full configuration keeps the user's signals with their gains while the lists still offer
// them; a signal the configuration lacks goes back to the first choice as a new signal. Either
// way the analyser then clears its averager and runs. The averages box and the trace boxes show
// the model's settings, clamped as the load clamps them, whatever they showed before.
TEST_F(AnalyserTest, InitializeAfterAFullConfiguration)
{
    analysis::SpecDisp& w = makeWindow();
    auto& m = settings::Model();
    struct Case {
        int16_t config, filters, bandwidth;
        const char* top;
        int16_t source1, source2;  // before
        const char *item1, *item2;  // shown after
        int16_t after1, after2;
        int items;
        int16_t gain1, gain2;  // after, from 10 and 20
        int16_t averagesExp, select;  // before
        int16_t expAfter;
        const char* averages;  // 2^expAfter
        int16_t selectAfter;
        bool yellow, blue;
    };
    const Case cases[] = {
        {settings::cmMono, 3, 0, "3234", 7, 4, "Filter 2 Output", "Line Output", 7, 4, 8, 10, 20,
         1, settings::tcTrace2, 1, "2", settings::tcTrace2, false, true},
        {settings::cmStereoLinked, 2, 2, "6469", 9, 13, "Right Filter 1 Output", "Right Broadband Output", 9, 13, 12, 10, 20,
         3, settings::tcTrace1, 3, "8", settings::tcTrace1, true, false},
        {settings::cmStereoIndependent, 3, 5, "16172", 1, 8, "Right In", "Left Filter 3 Output", 1, 8, 14, 10, 20,
         22, 9, 15, "32768", settings::tcBoth, true, true},
        {settings::cmMono, 2, 0, "3234", 8, 13, "Left In", "Line Output", 0, 4, 7, 0, 0,
         -3, -1, 0, "1", settings::tcTrace2, false, true},
        {settings::cmStereoLinked, 1, 0, "3234", 12, 10, "Left Broadband Output", "Right Line Output", 12, 5, 10, 10, 0,
         8, settings::tcBoth, 8, "256", settings::tcBoth, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.top) + " " + c.item1 + " / " + c.item2);
        m.ChannelConfig = c.config;
        m.NumFilters = c.filters;
        m.BandwidthIndex = c.bandwidth;
        m.SpecSettings.trace1Source = c.source1;
        m.SpecSettings.trace2Source = c.source2;
        // The controls show other gains than the model holds.
        w.sldrYellowGain->setPosition(3);
        w.sldrBlueGain->setPosition(4);
        m.SpecSettings.trace1Gain = 10;
        m.SpecSettings.trace2Gain = 20;
        m.SpecSettings.run = 0;
        w.btnRun->setValue(0);
        m.SpecSettings.clearAverager = 0;
        m.SpecSettings.averagesExp = c.averagesExp;
        m.SpecSettings.traceSelect = c.select;
        // The boxes show an older setup: 256 averages, Trace 1 only.
        w.txtAverages->setText("256");
        w.chkYellowTrace->setChecked(true);
        w.chkBlueTrace->setChecked(false);
        config::RefreshCountdown() = 0;
        config::Shadow().OldAveragesExp = 2;
        config::Shadow().OldAveragerMode = 1;
        w.Initialize();
        EXPECT_EQ(w.lblBandwidth->text(), c.top);
        EXPECT_EQ(m.SpecSettings.trace1Source, c.after1);
        EXPECT_EQ(m.SpecSettings.trace2Source, c.after2);
        EXPECT_EQ(w.cmbYellowSignalSelect->currentText(), c.item1);
        EXPECT_EQ(w.cmbBlueSignalSelect->currentText(), c.item2);
        EXPECT_EQ(w.cmbBlueSignalSelect->count(), c.items);
        EXPECT_EQ(m.SpecSettings.trace1Gain, c.gain1);
        EXPECT_EQ(m.SpecSettings.trace2Gain, c.gain2);
        EXPECT_EQ(w.txtYellowGain->text(), QString::number(c.gain1));
        EXPECT_EQ(w.sldrYellowGain->Position(), c.gain1);
        EXPECT_EQ(w.txtBlueGain->text(), QString::number(c.gain2));
        EXPECT_EQ(w.sldrBlueGain->Position(), c.gain2);
        EXPECT_EQ(m.SpecSettings.run, 1);
        EXPECT_EQ(w.btnRun->Value(), 1);
        EXPECT_EQ(m.SpecSettings.clearAverager, 1);
        EXPECT_EQ(config::RefreshCountdown(), 5);
        EXPECT_FALSE(config::Shadow().OldAveragesExp.has_value());
        EXPECT_FALSE(config::Shadow().OldAveragerMode.has_value());
        EXPECT_EQ(w.btnMarker->Value(), 1);
        EXPECT_EQ(m.SpecSettings.averagesExp, c.expAfter);
        EXPECT_EQ(w.txtAverages->text(), c.averages);
        EXPECT_EQ(m.SpecSettings.traceSelect, c.selectAfter);
        EXPECT_EQ(w.chkYellowTrace->isChecked(), c.yellow);
        EXPECT_EQ(w.chkBlueTrace->isChecked(), c.blue);
    }
}

// A stored gain below the slider's range stays through a full configuration: the slider stops at
// its end and the box shows the stored gain. Any later change of the gain shows in the box, also
// where the slider, already at 0, does not move.
TEST_F(AnalyserTest, GainBoxShowsTheStoredGainAfterEveryChange)
{
    analysis::SpecDisp& w = makeWindow();
    struct Case {
        const char* action;
        std::function<void(QComboBox*, common::NumericBox*)> act;
        int16_t gain;
        int position;
        const char* shown;
        bool marked;
    };
    const Case cases[] = {
        {"full configuration", [&](QComboBox*, common::NumericBox*) { w.Initialize(); }, -20, 0, "-20", true},
        {"another signal",
         [](QComboBox* list, common::NumericBox*) { list->setCurrentIndex((list->currentIndex() + 1) % list->count()); },
         0, 0, "0", true},
        {"typed 0", [](QComboBox*, common::NumericBox* box) { typeAndEnter(box, "0"); }, 0, 0, "0", true},
        {"typed -5", [](QComboBox*, common::NumericBox* box) { typeAndEnter(box, "-5"); }, 0, 0, "0", true},
        {"typed 12", [](QComboBox*, common::NumericBox* box) { typeAndEnter(box, "12"); }, 12, 12, "12", true},
        {"typed nonsense", [](QComboBox*, common::NumericBox* box) { typeAndEnter(box, "x"); }, -20, 0, "-20", false},
    };
    for (int trace : {1, 2}) {
        QComboBox* list = trace == 1 ? w.cmbYellowSignalSelect : w.cmbBlueSignalSelect;
        common::Slider* slider = trace == 1 ? w.sldrYellowGain : w.sldrBlueGain;
        common::NumericBox* box = trace == 1 ? w.txtYellowGain : w.txtBlueGain;
        int16_t& gain = trace == 1 ? analyser().trace1Gain : analyser().trace2Gain;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(trace) + ": " + c.action);
            // A settings file held -20, and the window shows it.
            slider->setPosition(12);
            gain = -20;
            w.Initialize();
            ASSERT_EQ(box->text(), "-20");
            ASSERT_EQ(slider->Position(), 0);
            config::RefreshCountdown() = 0;
            c.act(list, box);
            EXPECT_EQ(gain, c.gain);
            EXPECT_EQ(slider->Position(), c.position);
            EXPECT_EQ(box->text(), c.shown);
            EXPECT_EQ(config::RefreshCountdown(), c.marked ? 5 : 0);
        }
    }
}

TEST_F(AnalyserTest, SignalChangeOutsideTheLoadResetsGainAndRuns)
{
    analysis::SpecDisp& w = makeWindow();
    auto& a = analyser();
    settings::Model().NumFilters = 3;
    w.Initialize();
    w.sldrBlueGain->setPosition(15);
    a.run = 0;
    w.btnRun->setValue(0);
    a.clearAverager = 0;
    config::RefreshCountdown() = 0;
    w.cmbBlueSignalSelect->setCurrentIndex(3); // "Filter 2 Output" with the default stages
    EXPECT_EQ(a.trace2Source, 7);
    EXPECT_EQ(a.trace2Gain, 0);
    EXPECT_EQ(w.sldrBlueGain->Position(), 0);
    EXPECT_EQ(w.txtBlueGain->text(), "0");
    EXPECT_EQ(a.clearAverager, 1);
    EXPECT_EQ(a.run, 1);
    EXPECT_EQ(w.btnRun->Value(), 1);
    EXPECT_EQ(config::RefreshCountdown(), 5);
}

TEST_F(AnalyserTest, TypedNumbersOfAverages)
{
    analysis::SpecDisp& w = makeWindow();
    struct Case {
        const char* typed;
        const char* shown;
        int16_t exp;
        bool sent;
    };
    const Case cases[] = {{"0", "1", 0, true},          {"3", "4", 2, true},           {"5", "4", 2, true},
                          {"6", "8", 3, true},          {"24575", "16384", 14, true},  {"24576", "32768", 15, true},
                          {"100000", "32768", 15, true}, {"abc", "8", 3, false},       {"nan", "8", 3, false},
                          {"inf", "8", 3, false},       {"9999999999", "8", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        analyser().averagesExp = 2;
        w.btnPlus->Click(); // 3: "8"
        config::RefreshCountdown() = 0;
        typeAndEnter(w.txtAverages, c.typed);
        EXPECT_EQ(w.txtAverages->text(), c.shown);
        EXPECT_EQ(analyser().averagesExp, c.exp);
        EXPECT_EQ(config::RefreshCountdown(), c.sent ? 5 : 0);
    }
    // Leaving the box commits too.
    w.txtAverages->setText("700");
    w.txtAverages->setModified(true);  // as typed
    focusOut(w.txtAverages);
    EXPECT_EQ(w.txtAverages->text(), "512");
}

// Alt with a letter belongs to the main window's menus (Alt+F is its File menu): here it types
// nothing into the Frequency or any other box and picks nothing in the lists.
TEST_F(AnalyserTest, AltKeysTypeNothing)
{
    analysis::SpecDisp& w = makeWindow();
    const settings::AnalyzerSettings before = analyser();
    testsupport::expectAltKeysChangeNothing(w);
    EXPECT_EQ(analyser().averagerMode, before.averagerMode);
}

TEST_F(AnalyserTest, PlusAndMinusStopAtTheEndsButStillMark)
{
    analysis::SpecDisp& w = makeWindow();
    struct Case {
        int16_t from;
        common::GraphicButton* button;
        int16_t to;
        const char* shown;
    };
    const Case cases[] = {{15, w.btnPlus, 15, "32768"}, {0, w.btnMinus, 0, "1"}, {3, w.btnPlus, 4, "16"}, {3, w.btnMinus, 2, "4"}};
    for (const Case& c : cases) {
        analyser().averagesExp = c.from;
        config::RefreshCountdown() = 0;
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(analyser().averagesExp, c.to) << c.shown;
        EXPECT_EQ(w.txtAverages->text(), c.shown);
        EXPECT_EQ(config::RefreshCountdown(), 5);
    }
}

TEST_F(AnalyserTest, TypedGains)
{
    analysis::SpecDisp& w = makeWindow();
    struct Case {
        const char* typed;
        int16_t gain;
        const char* shown;
    };
    const Case cases[] = {{"55", 40, "40"}, {"-10", 0, "0"}, {"2.5", 2, "2"}, {"3.5", 4, "4"},
                          {"x", 9, "9"},    {"nan", 9, "9"}, {"inf", 9, "9"}, {"", 9, "9"}};
    for (int trace : {1, 2}) {
        common::Slider* slider = trace == 1 ? w.sldrYellowGain : w.sldrBlueGain;
        common::NumericBox* box = trace == 1 ? w.txtYellowGain : w.txtBlueGain;
        int16_t& gain = trace == 1 ? analyser().trace1Gain : analyser().trace2Gain;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(trace) + " " + c.typed);
            slider->setPosition(9);
            typeAndEnter(box, c.typed);
            EXPECT_EQ(gain, c.gain);
            EXPECT_EQ(slider->Position(), c.gain);
            EXPECT_EQ(box->text(), c.shown);
        }
    }
    // A value outside 16 bits never reaches the box by typing (three characters); set, it is refused.
    w.txtYellowGain->setMaxLength(5);
    w.sldrYellowGain->setPosition(9);
    w.txtYellowGain->setText("99999");
    w.txtYellowGain->setModified(true);  // as typed
    focusOut(w.txtYellowGain);
    EXPECT_EQ(w.txtYellowGain->text(), "9");
    EXPECT_EQ(analyser().trace1Gain, 9);
}

TEST_F(AnalyserTest, AveragerModes)
{
    analysis::SpecDisp& w = makeWindow();
    struct Case {
        int16_t mode;
        int index;
        int16_t stored;
        const char* text;
    };
    const Case cases[] = {{0, 0, 0, "No Average"}, {1, 1, 1, "Exponential"}, {4, 2, 4, "Peak Hold"}, {2, 1, 1, "Exponential"}};
    for (const Case& c : cases) {
        config::RefreshCountdown() = 0;
        w.SetAveragerMode(c.mode);
        EXPECT_EQ(w.cmbAveragerMode->currentIndex(), c.index);
        EXPECT_EQ(w.cmbAveragerMode->currentText(), c.text);
        EXPECT_EQ(analyser().averagerMode, c.stored);
        EXPECT_EQ(w.GetAveragerMode(), c.stored);
        EXPECT_EQ(config::RefreshCountdown(), 5);
        for (QWidget* count : std::initializer_list<QWidget*>{w.lblNumAverages, w.btnMinus, w.txtAverages, w.btnPlus})
            EXPECT_EQ(count->isHidden(), c.stored != 1) << c.text;
    }
    // The user's choice.
    w.cmbAveragerMode->setCurrentIndex(2);
    EXPECT_EQ(analyser().averagerMode, 4);
    EXPECT_TRUE(w.txtAverages->isHidden());
}

TEST_F(AnalyserTest, ShowTraceBoxesKeepOneTraceAndMarkNothing)
{
    analysis::SpecDisp& w = makeWindow();
    struct Case {
        QCheckBox* click;
        bool yellow, blue;
        int16_t select;
    };
    const Case cases[] = {
        {w.chkBlueTrace, true, false, settings::tcTrace1},
        {w.chkYellowTrace, true, false, settings::tcTrace1}, // the only one shown stays
        {w.chkBlueTrace, true, true, settings::tcBoth},
        {w.chkYellowTrace, false, true, settings::tcTrace2},
        {w.chkBlueTrace, false, true, settings::tcTrace2},
    };
    // Minimised, the poll still asks for the traces the boxes show.
    for (bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "minimised" : "not shown");
        if (minimised) {
            w.chkYellowTrace->click();  // both shown again, as at the start
            w.showMinimized();
            ASSERT_TRUE(w.isMinimized());
        }
        for (const Case& c : cases) {
            config::RefreshCountdown() = 0;
            c.click->click();
            EXPECT_EQ(w.chkYellowTrace->isChecked(), c.yellow);
            EXPECT_EQ(w.chkBlueTrace->isChecked(), c.blue);
            EXPECT_EQ(analyser().traceSelect, c.select);
            EXPECT_EQ(w.lblTrace1Mag->isHidden(), !c.yellow);
            EXPECT_EQ(w.lblTrace2Mag->isHidden(), !c.blue);
            EXPECT_EQ(config::RefreshCountdown(), 0);
        }
    }
}

TEST_F(AnalyserTest, MarkerByTypedFrequencyAndMouse)
{
    analysis::SpecDisp& w = makeWindow();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    struct Case {
        const char* typed;
        int16_t line;
        const char* shown;
    };
    const Case typed[] = {{"1000", 142, "1005"}, {"99999", 142, "1005"}, {"nan", 142, "1005"}, {"abc", 142, "1005"},
                          {"3234", 459, "3234"}, {"0", 0, "7"}};
    for (const Case& c : typed) {
        typeAndEnter(w.txtMarkerFreq, c.typed);
        EXPECT_EQ(w.GetSpecMarkerValue(), c.line) << c.typed;
        EXPECT_EQ(w.txtMarkerFreq->text(), c.shown) << c.typed;
    }

    w.plot_Mouse(1, 10.5f);
    EXPECT_EQ(w.GetSpecMarkerValue(), 10);
    EXPECT_EQ(w.txtMarkerFreq->text(), "77");
    EXPECT_EQ(w.pbxSpec->cursor().shape(), Qt::CrossCursor);
    w.plot_Mouse(2, 200.0f); // right button: only the pointer
    EXPECT_EQ(w.GetSpecMarkerValue(), 10);
    EXPECT_EQ(w.pbxSpec->cursor().shape(), Qt::ArrowCursor);
    w.plot_Mouse(3, 200.0f); // left and right together
    EXPECT_EQ(w.GetSpecMarkerValue(), 10);

    // Real events: a press with the right button, then a left release, then a left drag.
    auto at = [&](double line) { return w.pbxSpec->toPixel({line, 50}).toPoint(); };
    QTest::mousePress(w.pbxSpec, Qt::RightButton, {}, at(300));
    QTest::mouseRelease(w.pbxSpec, Qt::RightButton, {}, at(300));
    EXPECT_EQ(w.GetSpecMarkerValue(), 10);
    QTest::mouseRelease(w.pbxSpec, Qt::LeftButton, {}, at(300));
    EXPECT_NEAR(w.GetSpecMarkerValue(), 300, 1);
    QTest::mousePress(w.pbxSpec, Qt::LeftButton, {}, at(100));
    EXPECT_NEAR(w.GetSpecMarkerValue(), 100, 1);
    QTest::mousePress(w.pbxSpec, Qt::LeftButton, {}, at(-20)); // clamped to the first line
    EXPECT_EQ(w.GetSpecMarkerValue(), 0);

    // Out of range: nothing; 460: the marker's own line.
    w.MoveSpecMarker(50);
    for (int16_t line : {int16_t{-1}, int16_t{461}, int16_t{460}}) {
        w.MoveSpecMarker(line);
        EXPECT_EQ(w.GetSpecMarkerValue(), 50) << line;
    }
    // Off: the mouse and the box do not move it.
    w.btnMarker->Click();
    EXPECT_FALSE(w.btnFindPeak->isEnabled());
    EXPECT_TRUE(w.txtMarkerFreq->isHidden());
    EXPECT_TRUE(w.lblTrace1Mag->isHidden());
    w.plot_Mouse(1, 200.0f);
    w.MoveSpecMarker(20);
    EXPECT_EQ(w.GetSpecMarkerValue(), 50);
}

TEST_F(AnalyserTest, FindPeakAndReadouts)
{
    analysis::SpecDisp& w = makeWindow();
    device::StatusData& st = device::Status();
    fillLevels(st.SpecTrace1Data, [](int i) { return i == 20 ? 150 : 0; });
    fillLevels(st.SpecTrace2Data, [](int i) { return i == 10 ? 150 : 0; });
    w.DisplaySpectrum(settings::tcBoth);
    w.btnFindPeak->Click();
    EXPECT_EQ(w.GetSpecMarkerValue(), 10);
    EXPECT_EQ(w.txtMarkerFreq->text(), "77");
    EXPECT_EQ(w.lblTrace1Mag->text(), "-70.0");
    EXPECT_EQ(w.lblTrace2Mag->text(), "-15.9");

    fillLevels(st.SpecTrace1Data, [](int i) { return i == 30 ? 180 : 0; });
    w.DisplaySpectrum(settings::tcBoth);
    w.btnFindPeak->Click(); // the values of the last redraw
    EXPECT_EQ(w.GetSpecMarkerValue(), 30);
    EXPECT_EQ(w.lblTrace1Mag->text(), "-4.5");

    fillLevels(st.SpecTrace1Data, [](int) { return 0; });
    fillLevels(st.SpecTrace2Data, [](int) { return 5; });
    w.DisplaySpectrum(settings::tcBoth);
    w.btnFindPeak->Click();
    EXPECT_EQ(w.GetSpecMarkerValue(), 0);
}

// Offline each trace is drawn and read out only as it was read: from the source the analyser shows
// now, at the present bandwidth. A spectral window's reading of another signal, left in the trace
// when it gave the analyser back, is not the analyser's; nor is a reading of the old bandwidth.
// The plot and the printed page say why a trace is missing.
TEST_F(AnalyserTest, OfflineATraceIsShownOnlyAsReadFromItsSignalAndBandwidth)
{
    analysis::SpecDisp& w = makeWindow();
    device::StatusData& st = device::Status();
    fillLevels(st.SpecTrace1Data, [](int i) { return i == 20 ? 180 : 100; });  // -34.8 dB, a peak at line 20
    fillLevels(st.SpecTrace2Data, [](int) { return 150; });                    // -15.9 dB
    const settings::ConfigModel& m = settings::Model();
    ASSERT_EQ(m.SpecSettings.trace1Source, settings::ssInput1);
    const int16_t bw = m.BandwidthIndex;
    const device::ReadOrigin asShown1{m.SpecSettings.trace1Source, bw};
    const device::ReadOrigin asShown2{m.SpecSettings.trace2Source, bw};
    const std::string earlier = "Not connected: data read earlier";
    struct Case {
        const char* name;
        std::optional<device::ReadOrigin> read1;
        std::optional<std::string> note;
        const char* readout1;
        std::optional<std::string> pageNote1;  // the yellow graph's
        const char* printed1;                  // the yellow graph's readout
    };
    const Case cases[] = {
        {"read as shown", asShown1, earlier, "-34.8", earlier, "Freq: 7 Hz    Mag: -34.8 dB"},
        {"a spectral window's reading of Filter 1's output", device::ReadOrigin{6, bw},
         "Trace 1: Not connected: spectrum read from another signal, not shown\nTrace 2: " + earlier, "",
         "Not connected: spectrum read from another signal, not shown", "Freq: 7 Hz"},
        {"read at another bandwidth", device::ReadOrigin{asShown1.source, static_cast<int16_t>(bw + 1)},
         "Trace 1: Not connected: spectrum read at another bandwidth, not shown\nTrace 2: " + earlier, "",
         "Not connected: spectrum read at another bandwidth, not shown", "Freq: 7 Hz"},
        {"never read", std::nullopt,
         "Trace 1: Not connected: no spectrum read from the unit\nTrace 2: " + earlier, "",
         "Not connected: no spectrum read from the unit", "Freq: 7 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st.SpecTraceRead = {c.read1, asShown2};
        w.DisplaySpectrum(settings::tcBoth);
        const analysis::SpectrumPlot::State& plot = w.pbxSpec->state();
        EXPECT_EQ(plot.note, c.note);
        EXPECT_EQ(plot.showTrace1, c.read1 == asShown1);
        EXPECT_TRUE(plot.showTrace2);
        EXPECT_EQ(w.lblTrace1Mag->text().toStdString(), c.readout1);
        EXPECT_EQ(w.lblTrace2Mag->text().toStdString(), "-15.9");
        analysis::SpectrumPageView page = w.PageView();
        page.visible = true;  // as if shown
        EXPECT_EQ(page.trace1Drawn, c.read1 == asShown1);
        EXPECT_EQ(page.trace1Note, c.pageNote1);
        EXPECT_TRUE(page.trace2Drawn);
        EXPECT_EQ(page.trace2Note, earlier);
        printtest::RecordingSurface printer;
        ASSERT_TRUE(analysis::PrintSpectrumAnalyzer(printer, printtest::sampleContext(), page, false));
        EXPECT_NE(printer.find(c.printed1), nullptr);
        EXPECT_NE(printer.find("Freq: 7 Hz    Mag: -15.9 dB"), nullptr);
        // Find Peak finds nothing in a trace not drawn: Trace 2 is flat, so line 0.
        w.btnFindPeak->Click();
        EXPECT_EQ(w.GetSpecMarkerValue(), c.read1 == asShown1 ? 20 : 0);
        w.plot_Mouse(1, 0.0f);  // back to line 0, 7 Hz
    }

    // Read as shown again: the bandwidth changes, and nothing of the old one is read out.
    st.SpecTraceRead = {asShown1, asShown2};
    settings::Model().BandwidthIndex = static_cast<int16_t>(bw + 1);
    w.DisplaySpectrum(settings::tcBoth);
    EXPECT_EQ(w.pbxSpec->state().note, "Not connected: spectrum read at another bandwidth, not shown");
    EXPECT_FALSE(w.pbxSpec->state().showTrace1);
    EXPECT_FALSE(w.pbxSpec->state().showTrace2);
    EXPECT_EQ(w.lblTrace1Mag->text(), "");
    EXPECT_EQ(w.lblTrace2Mag->text(), "");
}

TEST_F(AnalyserTest, OverloadFlagsAfterTimerRedraws)
{
    analysis::SpecDisp& w = makeWindow();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QColor yellow = common::toQColor(analysis::Trace1Colour);
    const QColor blue = common::toQColor(analysis::Trace2Colour);
    const QColor red(255, 0, 0);
    struct Case {
        int32_t word;
        const char* yellowText;
        const char* blueText;
        QColor one, two;
    };
    const Case cases[] = {{0x4000, "Gain", "OVL", yellow, red},
                          {0x8000, "OVL", "Gain", red, blue},
                          {0xC000, "OVL", "OVL", red, red},
                          {0x0000, "Gain", "Gain", yellow, blue}};
    for (const Case& c : cases) {
        device::Status().UnitStatusWord2 = c.word;
        w.DisplaySpectrum(settings::tcBoth);
        EXPECT_EQ(w.lblBlueOvl->text(), "Gain") << "only after a timer redraw";
        w.tmrSpecDisp_Timer();
        EXPECT_EQ(w.lblYellowOvl->text(), c.yellowText) << std::hex << c.word;
        EXPECT_EQ(w.lblBlueOvl->text(), c.blueText) << std::hex << c.word;
        EXPECT_EQ(w.lblTrace1Mag->palette().color(QPalette::WindowText), c.one) << std::hex << c.word;
        EXPECT_EQ(w.lblTrace2Mag->palette().color(QPalette::WindowText), c.two) << std::hex << c.word;
        device::Status().UnitStatusWord2 = 0;
        w.tmrSpecDisp_Timer();
    }
}

// What a frame shows: pixels of the grabbed plot.
class PlotPixels {
public:
    explicit PlotPixels(analysis::SpectrumPlot& plot) : plot_(plot), image_(plot.grab().toImage()) {}
    QColor at(double line, double y) const
    {
        const QPoint p = plot_.toPixel({line, y}).toPoint();
        return image_.pixelColor(std::clamp(p.x(), 0, image_.width() - 1), std::clamp(p.y(), 0, image_.height() - 1));
    }
    // Whether the colour fills the column of a line (a pixel either side allowed for rounding).
    bool columnHas(double line, const QColor& colour) const
    {
        const int centre = plot_.toPixel({line, 0}).toPoint().x();
        for (int x = std::max(centre - 1, 0); x <= std::min(centre + 1, image_.width() - 1); ++x) {
            int n = 0;
            for (int y = 0; y < image_.height(); ++y)
                n += image_.pixelColor(x, y) == colour;
            if (n > image_.height() / 2)
                return true;
        }
        return false;
    }
    int count(const QColor& colour) const
    {
        int n = 0;
        for (int y = 0; y < image_.height(); ++y)
            for (int x = 0; x < image_.width(); ++x)
                n += image_.pixelColor(x, y) == colour;
        return n;
    }

private:
    analysis::SpectrumPlot& plot_;
    QImage image_;
};

TEST_F(AnalyserTest, FrameShowsTracesGridAndMarker)
{
    analysis::SpecDisp& w = makeWindow();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    device::Link().Connected = -1; // the traces as an answering unit sent them: drawn bright
    device::StatusData& st = device::Status();
    fillLevels(st.SpecTrace1Data, [](int i) { return i < 230 ? 192 : 7; });
    fillLevels(st.SpecTrace2Data, [](int) { return 100; });
    const QColor yellow = common::toQColor(analysis::Trace1Colour);
    const QColor blue = common::toQColor(analysis::Trace2Colour);
    const QColor grey = common::toQColor(analysis::GridColour);
    const QColor red(255, 0, 0);
    w.MoveSpecMarker(100);
    w.tmrSpecDisp_Timer();
    {
        PlotPixels px(*w.pbxSpec);
        EXPECT_EQ(px.at(50, 0), yellow);
        EXPECT_EQ(px.at(400, 99.9), yellow);
        EXPECT_EQ(px.at(300, analysis::LevelToPlotY(100)), blue);
        EXPECT_EQ(px.at(400, 30), QColor(Qt::black));
        EXPECT_TRUE(px.columnHas(100, red));
        EXPECT_GT(px.count(grey), 0);
    }
    // Moving the marker repaints from state: no red column left behind.
    w.MoveSpecMarker(200);
    QCoreApplication::processEvents();
    {
        PlotPixels px(*w.pbxSpec);
        EXPECT_FALSE(px.columnHas(100, red));
        EXPECT_TRUE(px.columnHas(200, red));
    }
    // No grid while unchecked; only Trace 2 shown: Trace 1 keeps the floor and its readout hides.
    w.chkGrid->setChecked(false);
    w.chkYellowTrace->click();
    w.tmrSpecDisp_Timer();
    {
        PlotPixels px(*w.pbxSpec);
        EXPECT_EQ(px.count(grey), 0);
        EXPECT_EQ(px.count(yellow), 0);
        EXPECT_EQ(px.at(300, analysis::LevelToPlotY(100)), blue);
    }
    EXPECT_EQ(w.pbxSpec->state().trace1[10], analysis::PlotFloor);
    EXPECT_TRUE(w.lblTrace1Mag->isHidden());
}

TEST_F(AnalyserTest, TimerDrawsOnlyWhileShown)
{
    analysis::SpecDisp& w = makeWindow();
    fillLevels(device::Status().SpecTrace1Data, [](int) { return 100; });
    w.tmrSpecDisp_Timer();
    EXPECT_EQ(w.pbxSpec->state().trace1[5], analysis::PlotFloor) << "still the load's: nothing read";
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.tmrSpecDisp_Timer();
    EXPECT_NEAR(w.pbxSpec->state().trace1[5], analysis::LevelToPlotY(100), 1e-6);

    // A spectral inverse window pauses the redraw only while the window is shown.
    w.ShowAndStart();
    w.SuspendRedraw();
    EXPECT_FALSE(w.tmrSpecDisp.isActive());
    w.ResumeRedraw();
    EXPECT_TRUE(w.tmrSpecDisp.isActive());
    w.HideAndStop();
    EXPECT_FALSE(w.tmrSpecDisp.isActive());
    w.ResumeRedraw();
    EXPECT_FALSE(w.tmrSpecDisp.isActive());
}

// The marker keeps its line when the user picks another bandwidth in the main window; its box,
// on screen and on the printed page, gives the line's frequency at the new rate: line 142 is
// 143 x 7200 / 1024 = 1005.5 Hz at 3.2 kHz, 143 x 36000 / 1024 = 5027.3 Hz at 16 kHz.
TEST_F(AnalyserTest, MarkerFrequencyFollowsTheBandwidth)
{
    master::MasterControl& main = startProgram();
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(main.cmbBandwidth->currentText().toStdString(), "3.2 kHz");
    typeAndEnter(display->txtMarkerFreq, "1000");
    ASSERT_EQ(display->GetSpecMarkerValue(), 142);
    EXPECT_EQ(display->txtMarkerFreq->text().toStdString(), "1005");
    main.cmbBandwidth->setCurrentIndex(5);
    ASSERT_EQ(main.cmbBandwidth->currentText().toStdString(), "16 kHz");
    EXPECT_EQ(settings::Model().BandwidthIndex, 5);
    EXPECT_EQ(display->GetSpecMarkerValue(), 142);
    EXPECT_EQ(display->txtMarkerFreq->text().toStdString(), "5027");
    EXPECT_EQ(display->PageView().txtMarkerFreq, "5027");
}

// Hide Controls lays the window out again with the spectra it has, not flat traces.
TEST_F(AnalyserTest, HideControlsRedrawsTheCurrentSpectra)
{
    analysis::SpecDisp& w = makeWindow();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    fillLevels(device::Status().SpecTrace1Data, [](int) { return 100; });
    fillLevels(device::Status().SpecTrace2Data, [](int) { return 150; });
    w.tmrSpecDisp_Timer();
    for (bool hidden : {true, false}) {
        QTest::mouseClick(w.chkHideControls, Qt::LeftButton);
        ASSERT_EQ(w.chkHideControls->isChecked(), hidden);
        // Byte 100 is 49.73 plot units down, byte 150 22.70.
        EXPECT_NEAR(w.pbxSpec->state().trace1[5], 49.73f, 0.01f) << hidden;
        EXPECT_NEAR(w.pbxSpec->state().trace2[400], 22.70f, 0.01f) << hidden;
    }
}

// Activation shows Run and the averager as the settings hold them and sends the mode again.
TEST_F(AnalyserTest, ActivationRestoresRunAndTheAverager)
{
    analysis::SpecDisp& w = makeWindow();
    struct Case {
        int16_t run;
        int16_t mode;
        int index;
        bool countControls;
    };
    const Case cases[] = {{1, settings::avgExponential, 1, true}, {0, settings::avgPeakHold, 2, false},
                          {1, settings::avgNone, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The main window active first, so that showing the analyser activates it again.
        w.hide();
        w.tmrSpecDisp.stop();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        analyser().run = c.run;
        analyser().averagerMode = c.mode;
        w.btnRun->setValue(1 - c.run);
        config::RefreshCountdown() = 0;
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        EXPECT_TRUE(w.tmrSpecDisp.isActive());
        EXPECT_EQ(w.btnRun->Value(), c.run);
        EXPECT_EQ(w.cmbAveragerMode->currentIndex(), c.index);
        EXPECT_EQ(analyser().averagerMode, c.mode);
        EXPECT_EQ(w.txtAverages->isVisible(), c.countControls);
        EXPECT_EQ(w.btnPlus->isVisible(), c.countControls);
        EXPECT_EQ(config::RefreshCountdown(), 5);
    }
}

// A redraw that fails stops the timer before it asks; No goes on drawing, Yes leaves the
// program through the main window's own close.
class FailingRedraw : public analysis::SpecDisp {
public:
    using SpecDisp::SpecDisp;
    bool fail = false;
    void DisplaySpectrum(int16_t whichTrace) override
    {
        if (fail)
            throw std::runtime_error("plot surface lost");
        SpecDisp::DisplaySpectrum(whichTrace);
    }
};

TEST_F(AnalyserTest, FailedRedrawAsksOnceWithTheTimerStopped)
{
    settings::InitSettings(settings::Model(), config::Limits());
    config::Limits().SampleRate = 7200.0f;
    create();
    auto failing = std::make_unique<FailingRedraw>(*window);
    FailingRedraw& w = *failing;
    window->show();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (int answer : {static_cast<int>(common::vbNo), static_cast<int>(common::vbYes)}) {
        SCOPED_TRACE(answer);
        shown.clear();
        std::vector<bool> timerAtMessage;
        common::MessageSink previous = common::setMessageSink([&](const std::string& prompt, int style, const std::string& title) {
            shown.push_back({prompt, style, title});
            timerAtMessage.push_back(w.tmrSpecDisp.isActive());
            return answer;
        });
        w.tmrSpecDisp.start();
        w.fail = true;
        w.tmrSpecDisp_Timer();
        w.fail = false;
        common::setMessageSink(previous);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].prompt, "Error, do you wish to stop?");
        EXPECT_EQ(shown[0].title, "tmrSpecDisp_Timer_Err");
        EXPECT_EQ(shown[0].style, common::vbYesNo | common::vbCritical);
        EXPECT_FALSE(timerAtMessage[0]);
        EXPECT_EQ(w.tmrSpecDisp.isActive(), answer == common::vbNo);
        QApplication::processEvents();
        EXPECT_EQ(window->isVisible(), answer == common::vbNo) << "closed through the main window";
    }
    failing.reset();
}

} // namespace
