// The spectral inverse window on its own: the analyser take-over and its return, the texts a
// hidden load leaves for the report, the edits and what they mark, the markers under the mouse,
// the display tick and Build.
#include "panels/panel_fixture.h"
#include "stand_in_master.h"

#include "common/app_paths.h"
#include "common/message_box.h"
#include "common/widgets/graphic_button.h"
#include "config/analyzer.h"
#include "config/level_conversions.h"
#include "device/device_comm.h"
#include "device/link_state.h"
#include "device/main_window_services.h"
#include "panels/curves/curve_editor.h"
#include "panels/curves/curve_graph.h"
#include "panels/fixed/master_state.h"
#include "panels/spectral/ctl_sif.h"
#include "panels/spectral/spectrum_plot.h"
#include "settings/conversions.h"
#include "support/test_support.h"
#include "support/event_wait.h"
#include "support/screenshots.h"
#include "unitsim/simulated_unit.h"

#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Shown {
    std::string prompt;
    int style;
    std::string title;
};

class SifWindow : public paneltest::PanelFixture {
protected:
    StandInMaster master;
    std::vector<Shown> messages;
    common::MessageSink previousSink;
    settings::ConfigModel& m = settings::Model();

    void SetUp() override
    {
        master::State() = master::MasterState{};
        master::State().CurrentStage = 2;
        device::Status() = *std::make_unique<device::StatusData>();
        device::Link() = device::LinkState{};
        config::Limits().BlockLength[2] = 1024;
        m.StageType[2] = settings::ftSpectralInverse;
        previousSink = common::setMessageSink([this](const std::string& p, int style, const std::string& t) {
            messages.push_back({p, style, t});
            return static_cast<int>(common::vbOK);
        });
    }
    void TearDown() override
    {
        if (unit)
            device::DisconnectLorn(false);
        // A test that only played the poll leaves no link behind.
        device::Link() = device::LinkState{};
        common::setMessageSink(previousSink);
    }

    // COM1 is the simulated unit, linked without polls: what Build sends reaches it.
    std::unique_ptr<unitsim::SimulatedUnit> unit;
    void connectUnit()
    {
        unit = std::make_unique<unitsim::SimulatedUnit>();
        std::ofstream(common::programDataDir() / "ports") << "COM1=" << unit->portPath() << "\n";
        m.ComPort = 1;
        m.BaudIndex = 4;
        ASSERT_TRUE(device::InitComPort(false));
        messages.clear();
    }

    // As the poll leaves it once it has read trace 1 with the unit answering.
    static void pollReadTrace1()
    {
        if (device::Link().Connected == 0)
            device::Link().Connected = -1;
        ++master::State().SpectrumReads[0];
    }

    // What the display leaves once the poll has read the stage's input: inputTraceY is a reading.
    static void inputRead(panels::CtlSIF& w)
    {
        pollReadTrace1();
        w.inputTraceRead = true;
    }

    static settings::AnalyzerSettings userAnalyzer()
    {
        return {3, 0, 0, 4, 2, 5, 7, 2, 11, 9, 5};
    }

    template <class T> T* child(panels::CtlSIF& w, const char* name) { return PanelFixture::child<T>(&w, name); }
};

// Load takes the analyser over; Unload gives it back. A shown window leaves averaging exponential
// as the user last saw it; a hidden one changes nothing of the analyser but the clear request.
TEST_F(SifWindow, AnalyzerTakeOverAndReturn)
{
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        m.SpecSettings = userAnalyzer();
        m.SifAverages[2] = 4;
        m.SifAnalyzerGain[2] = 20;
        master::State().DisplayMode = 2;
        device::MainWindow().setStatusIconTag("1");
        master.suspended = master.resumed = 0;
        QPointer<panels::CtlSIF> w = new panels::CtlSIF;
        w->Load();
        const settings::AnalyzerSettings& a = m.SpecSettings;
        EXPECT_EQ(a.clearAverager, 1);
        EXPECT_EQ(a.averagesExp, 4);
        EXPECT_EQ(a.averagerMode, 1);
        EXPECT_EQ(a.run, 1);
        EXPECT_EQ(a.trace1Gain, 20);
        EXPECT_EQ(a.traceSelect, 1);
        EXPECT_EQ(a.trace2Gain, 5);
        EXPECT_EQ(master::State().DisplayMode, 3);
        EXPECT_EQ(master.suspended, 1);
        EXPECT_EQ(master.resumed, 0);
        EXPECT_TRUE(w->tmrSifDisp.isActive());
        if (shown) {
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            w->Activated();
            QTest::mouseClick(w->btnOK, Qt::LeftButton);
            ASSERT_TRUE(testsupport::waitUntil([&] { return w.isNull(); }));
        } else {
            w->Unload();
            EXPECT_FALSE(w->tmrSifDisp.isActive());
            delete w;
        }
        settings::AnalyzerSettings expected = userAnalyzer();
        expected.clearAverager = 1;
        if (shown)
            expected.averagerMode = 1;
        EXPECT_EQ(m.SpecSettings, expected);
        EXPECT_EQ(master::State().DisplayMode, 2);
        EXPECT_EQ(master.resumed, 1);
        EXPECT_EQ(config::RefreshCountdown(), 5);
        EXPECT_EQ(device::MainWindow().statusIconTag(), "2");
    }
}

TEST_F(SifWindow, TraceOneListensToTheStageInput)
{
    struct Case {
        int16_t channels;
        int16_t sources[6];
    };
    const Case cases[] = {{0, {0, 6, 7, 8, 9, 10}}, {1, {0, 6, 7, 1, 9, 10}}, {2, {0, 6, 7, 1, 9, 10}}};
    for (const Case& c : cases)
        for (int16_t s = 1; s <= 6; ++s)
            EXPECT_EQ(panels::CtlSIF::StageInputSource(s, c.channels), c.sources[s - 1]) << c.channels << " " << s;

    m.ChannelConfig = settings::cmStereoIndependent;
    master::State().CurrentStage = 4;
    m.SifAverages[4] = 9;
    m.SpecSettings.run = 0;
    panels::CtlSIF w;
    w.Load();
    clearMarks();
    w.Activated();
    EXPECT_EQ(m.SpecSettings.trace1Source, settings::ssInput2);
    EXPECT_EQ(m.SpecSettings.averagesExp, 7);
    EXPECT_EQ(w.txtAverages->text(), "128");
    EXPECT_EQ(w.btnRun->Value(), 1);
    EXPECT_EQ(config::RefreshCountdown(), 5);
    w.Unload();
}

// What the report reads of a hidden window, and the amount and gain words that survive the
// sliders' round trip unchanged.
TEST_F(SifWindow, HiddenLoadShowsTheStageForTheReport)
{
    struct Case {
        int16_t bandwidth, mode, shape, lower, upper, atten, gain;
        const char *modeText, *shapeText, *loFrame, *hiFrame, *lo, *hi, *range, *outGain;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 459, 32767, 16, "Equalize Voice", "Flat", "Lower Voice Limit", "Upper Voice Limit", "7", "3234", "100", "0.0"},
        {1, 1, 1, 50, 200, 16384, 17, "Attack Noise", "Pink", "Lower Noise Limit", "Upper Noise Limit", "598", "2355", "50", "0.5"},
        {5, 0, 2, 100, 110, 1, 506, "Equalize Voice", "Voice", "Lower Voice Limit", "Upper Voice Limit", "3551", "3902", "0", "30.0"},
        {3, 1, 3, 449, 459, 0, 100, "Attack Noise", "Custom", "Lower Noise Limit", "Upper Noise Limit", "7910", "8086", "0", "15.9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modeText + std::string(" ") + c.shapeText);
        resetModel(c.bandwidth);
        m.SpecSettings = userAnalyzer();
        m.SifMode[2] = c.mode;
        m.SifShape[2] = c.shape;
        m.SifLowerBin[2] = c.lower;
        m.SifUpperBin[2] = c.upper;
        m.BlockAtten[2] = c.atten;
        m.BlockOutputGain[2] = c.gain;
        {
            panels::CtlSIF w;
            w.Load();
            EXPECT_EQ(w.ModeSelect[c.mode]->text(), c.modeText);
            EXPECT_EQ(w.ROSSelect[c.shape]->text(), c.shapeText);
            EXPECT_EQ(w.fraLoAttack->title(), c.loFrame);
            EXPECT_EQ(w.fraHiAttack->title(), c.hiFrame);
            EXPECT_EQ(w.txtLoAttack->text(), c.lo);
            EXPECT_EQ(w.txtHiAttack->text(), c.hi);
            EXPECT_EQ(w.txtRange->text(), c.range);
            EXPECT_EQ(w.txtFilterGain->text(), c.outGain);
            EXPECT_EQ(w.btnEdit->isEnabled(), c.shape == 3);
            w.Unload();
        }
        EXPECT_EQ(m.BlockAtten[2], c.atten);
        EXPECT_EQ(m.BlockOutputGain[2], c.gain);
        EXPECT_EQ(m.SifLowerBin[2], c.lower);
        EXPECT_EQ(m.SifUpperBin[2], c.upper);
        EXPECT_EQ(m.SpecSettings.averagerMode, 4);
    }
}

enum class Marks { None, Countdown, AllStages };

// Typed texts, buttons and options: what the model holds, what the box shows and how the edit marks.
TEST_F(SifWindow, Edits)
{
    resetModel(0);
    m.SifLowerBin[2] = 100;
    m.SifUpperBin[2] = 200;
    m.BlockAtten[2] = 100;
    panels::CtlSIF w;
    w.Load();
    w.Activated();
    struct Case {
        const char* control;
        const char* text;  // typed; nullptr clicks the control
        std::function<int16_t()> value;
        int16_t expected;
        const char* shown;  // the box afterwards, if any
        Marks marks;
    };
    auto lower = [&] { return m.SifLowerBin[2]; };
    auto upper = [&] { return m.SifUpperBin[2]; };
    auto atten = [&] { return m.BlockAtten[2]; };
    auto gain = [&] { return m.BlockOutputGain[2]; };
    auto analyserGain = [&] { return m.SifAnalyzerGain[2]; };
    auto averages = [&] { return m.SifAverages[2]; };
    const Case cases[] = {
        {"txtLoAttack", "0", lower, 0, "7", Marks::None},
        {"txtLoAttack", "99999", lower, 0, "7", Marks::None},
        {"txtLoAttack", "703", lower, 99, "703", Marks::None},
        {"txtHiAttack", "3234", upper, 459, "3234", Marks::None},
        {"txtHiAttack", "abc", upper, 459, "3234", Marks::None},
        {"txtHiAttack", "100", upper, 109, "773", Marks::None},
        {"txtLoAttack", "3000", lower, 99, "703", Marks::None},
        {"txtRange", "150", atten, 32767, "100", Marks::AllStages},
        {"txtRange", "50", atten, 16384, "50", Marks::AllStages},
        {"txtRange", "x", atten, 16384, "50", Marks::None},
        {"txtFilterGain", "40", gain, 506, "30.0", Marks::AllStages},
        {"txtFilterGain", "-3", gain, 16, "0.0", Marks::AllStages},
        {"txtGain", "50", analyserGain, 40, "40", Marks::Countdown},
        {"txtGain", "-3", analyserGain, 0, "0", Marks::Countdown},
        {"txtGain", "0", analyserGain, 0, "0", Marks::Countdown},  // stored, the slider not moving
        {"txtAverages", "100", averages, 7, "128", Marks::Countdown},
        {"txtAverages", "95", averages, 6, "64", Marks::Countdown},
        {"txtAverages", "0", averages, 0, "1", Marks::Countdown},
        {"btnPlus", nullptr, averages, 1, nullptr, Marks::Countdown},
        {"btnMinus", nullptr, averages, 0, nullptr, Marks::Countdown},
        {"btnMinus", nullptr, averages, 0, nullptr, Marks::Countdown},
        {"btnRun", nullptr, [&] { return m.SpecSettings.run; }, 0, nullptr, Marks::Countdown},
        {"btnClear", nullptr, [&] { return m.SpecSettings.clearAverager; }, 1, nullptr, Marks::Countdown},
        {"ModeSelect(1)", nullptr, [&] { return m.SifMode[2]; }, 1, nullptr, Marks::None},
        {"ROSSelect(3)", nullptr, [&] { return m.SifShape[2]; }, 3, nullptr, Marks::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + (c.text ? c.text : "click"));
        m.SpecSettings.clearAverager = 0;
        clearMarks();
        QWidget* control = w.findChild<QWidget*>(c.control);
        ASSERT_NE(control, nullptr);
        if (c.text)
            typeAndEnter(static_cast<common::NumericBox*>(control), c.text);
        else if (auto* option = qobject_cast<QRadioButton*>(control))
            option->click();
        else
            static_cast<common::GraphicButton*>(control)->Click();
        EXPECT_EQ(c.value(), c.expected);
        if (c.shown) {
            EXPECT_EQ(static_cast<common::NumericBox*>(control)->text(), c.shown);
        }
        EXPECT_EQ(config::Device().StageChanged[1], c.marks == Marks::AllStages ? -1 : 0);
        EXPECT_EQ(config::RefreshCountdown(), c.marks == Marks::None ? 0 : 5);
    }
    EXPECT_EQ(m.SpecSettings.trace1Gain, 0);
    EXPECT_EQ(w.fraLoAttack->title(), "Lower Noise Limit");
    EXPECT_TRUE(w.btnEdit->isEnabled());
    w.Unload();
}

// An arrow press on the output gain moves the stored word by one and marks the stage: a tenth of
// a dB is less than a word below 30 dB (0.53 dB at 0 dB, 0.17 dB at 10 dB).
TEST_F(SifWindow, EachOutputGainArrowPressMovesOneWord)
{
    struct Case {
        int16_t from;
        Qt::Key key;
        std::array<int16_t, 3> words;
        std::array<const char*, 3> shown;
    };
    const Case cases[] = {
        {16, Qt::Key_Up, {17, 18, 19}, {"0.5", "1.0", "1.5"}},
        {51, Qt::Key_Down, {50, 49, 48}, {"9.9", "9.7", "9.5"}},
        {51, Qt::Key_Up, {52, 53, 54}, {"10.2", "10.4", "10.6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        resetModel(0);
        m.BlockOutputGain[2] = c.from;
        panels::CtlSIF w;
        w.Load();
        auto* slider = child<common::Slider>(w, "sldrFilterGain");
        auto* box = child<common::NumericBox>(w, "txtFilterGain");
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            clearMarks();
            QTest::keyClick(slider, c.key);
            EXPECT_EQ(m.BlockOutputGain[2], c.words[i]);
            EXPECT_EQ(box->text(), c.shown[i]);
            EXPECT_EQ(config::Device().StageChanged[1], -1);
        }
        w.Unload();
    }
}

// The markers follow the left button from within five lines; a limit pushed against the other
// stays ten lines away; the lower marker is served first once both are within reach.
TEST_F(SifWindow, MarkerDrags)
{
    struct Case {
        const char* name;
        int16_t lower, upper;
        float press;
        std::vector<float> moves;
        int16_t lowerAfter, upperAfter;
        bool draggingLower, draggingUpper;
        const char* lowerHz;  // line + 1 lines of 7200 / 1024 = 7.03125 Hz, whole Hz
    };
    const Case cases[] = {
        {"lower to the right", 100, 200, 104, {120, 150.4f}, 150, 200, true, false, "1062"},  // 151 x 7.03125 = 1061.7
        {"lower against upper", 100, 200, 96, {150, 194}, 190, 200, true, false, "1343"},     // 1342.97
        {"press out of reach", 100, 200, 105, {120}, 100, 200, false, false, "710"},          // 710.16
        {"upper beyond the end", 100, 200, 200, {470}, 100, 459, false, true, "710"},
        {"upper against lower", 100, 200, 201, {105}, 100, 110, false, true, "710"},
        {"upper onto the lower", 100, 200, 199, {115, 104.9f, 60}, 60, 115, true, true, "429"},  // 428.9
        {"left end", 3, 200, -2, {-40}, 0, 200, true, false, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.SifLowerBin[2] = c.lower;
        m.SifUpperBin[2] = c.upper;
        panels::CtlSIF w;
        w.Load();
        clearMarks();
        emit w.pbxSpec->mouseDown(1, 0, c.press, 350);
        for (float x : c.moves)
            emit w.pbxSpec->mouseMove(1, 0, x, 350);
        EXPECT_EQ(m.SifLowerBin[2], c.lowerAfter);
        EXPECT_EQ(m.SifUpperBin[2], c.upperAfter);
        EXPECT_EQ(w.draggingLower, c.draggingLower);
        EXPECT_EQ(w.draggingUpper, c.draggingUpper);
        EXPECT_EQ(w.pbxSpec->markers(), (std::vector<int16_t>{c.lowerAfter, c.upperAfter}));
        EXPECT_EQ(w.txtLoAttack->text().toStdString(), c.lowerHz);
        EXPECT_TRUE(nothingMarked());
        emit w.pbxSpec->mouseUp(1, 0, 0, 0);
        EXPECT_FALSE(w.draggingLower || w.draggingUpper);
        w.Unload();
    }
    // The right button and a plain move start nothing; the pointer shows where a drag could start.
    m.SifLowerBin[2] = 100;
    m.SifUpperBin[2] = 200;
    panels::CtlSIF w;
    w.Load();
    emit w.pbxSpec->mouseDown(2, 0, 100, 350);
    emit w.pbxSpec->mouseMove(0, 0, 100, 350);
    EXPECT_FALSE(w.draggingLower || w.draggingUpper);
    EXPECT_EQ(w.pbxSpec->cursor().shape(), Qt::SizeHorCursor);
    emit w.pbxSpec->mouseMove(0, 0, 130, 350);
    EXPECT_EQ(w.pbxSpec->cursor().shape(), Qt::ArrowCursor);
    w.Unload();
}

// A lower limit typed without Enter, then a press on the plot, which takes no focus: the typed
// limit is stored first, and the press holds the marker drawn under it, also the lower one that
// the typed value has just moved away. "1062" Hz is line 150 (151 x 7.03125 = 1061.7). The moved
// marker follows the pointer's travel from where it now stands: from 150 a drag of 20 lines sets
// 170, a drag of one pixel (460 / 453 = 1.02 lines) 151. The upper marker, which the commit left
// where it was, follows the pointer itself, also when the press was three lines off it.
TEST_F(SifWindow, APressOnThePlotKeepsATypedLimit)
{
    struct Case {
        const char* name;
        float press, dragTo;
        int pixels;  // added to the drag's pixel
        int16_t lowerAfter, upperAfter;
        int tolerance;
    };
    const Case cases[] = {
        // The pointer lands on a whole pixel: within a line of where it was aimed.
        {"upper marker", 200, 250, 0, 150, 250, 1},
        {"upper marker off its line", 203, 250, 0, 150, 250, 1},
        {"lower marker where it was drawn", 100, 120, 0, 170, 200, 1},
        {"lower marker, one pixel", 100, 100, 1, 151, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.SifLowerBin[2] = 100;
        m.SifUpperBin[2] = 200;
        panels::CtlSIF w;
        w.Load();
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_EQ(w.pbxSpec->width(), 453);
        QTest::mouseClick(w.txtLoAttack, Qt::LeftButton);
        w.txtLoAttack->selectAll();
        QTest::keyClicks(w.txtLoAttack, "1062");
        const auto at = [&](float x) { return w.pbxSpec->toPixel(QPointF(x, 350)).toPoint(); };
        QTest::mousePress(w.pbxSpec, Qt::LeftButton, {}, at(c.press));
        EXPECT_EQ(m.SifLowerBin[2], 150) << "the typed limit is stored first";
        const QPoint to = at(c.dragTo) + QPoint(c.pixels, 0);
        QTest::mouseMove(w.pbxSpec, to);
        QTest::mouseRelease(w.pbxSpec, Qt::LeftButton, {}, to);
        EXPECT_NEAR(m.SifLowerBin[2], c.lowerAfter, c.tolerance);
        EXPECT_NEAR(m.SifUpperBin[2], c.upperAfter, c.tolerance);
        w.Unload();
    }
}

// Every tick of a shown window draws the polled spectrum (the poll has read it), the stage's shape
// and the markers, and shows the overload of trace 1; a hidden window draws nothing.
TEST_F(SifWindow, DisplayTick)
{
    m.SifLowerBin[2] = 60;
    m.SifUpperBin[2] = 300;
    for (int i = 0; i < 460; ++i) {
        device::Status().SpecTrace1Data[i] = static_cast<uint8_t>(i % 256);
        m.SifCurve(2, i) = -0.1f * static_cast<float>(i % 50);
    }
    panels::CtlSIF w;
    w.Load();
    w.tmrSifDisp_Timer();
    EXPECT_TRUE(w.pbxSpec->traces().empty());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Read once the activation has pointed trace 1 at the stage's input.
    pollReadTrace1();

    // The blue trace at lines 0, 49, 123 and 459, whose curve points are 0, -4.9, -2.3 and -0.9 dB.
    // At 100 % it is the curve, 10 units per dB down. At a = 16384 / 32767 = 0.500015 each line is
    // the stage's response -20 log10(1 - (1 - g) a) / 0.1: at -4.9 dB g = 0.568853, r = 0.784420,
    // 21.0903 units; at -2.3 dB r = 0.883677, 10.7413; at -0.9 dB r = 0.950784, 4.3836.
    const int lines[] = {0, 49, 123, 459};
    struct Case {
        int16_t atten;
        uint32_t status2;
        const char* label;
        QColor labelColour, yellowLegend, blueLegend;
        std::array<float, 4> blue;
    };
    const QColor red(255, 0, 0);
    const Case cases[] = {
        {32767, 0x8000, "OVL", red, red, red, {0, 49, 23, 9}},
        {0, 0x8000, "OVL", red, red, red, {0, 0, 0, 0}},
        {16384, 0x4000, "Gain", QColor(0, 0, 192), QColor(255, 255, 0), QColor(128, 128, 255),
         {0, 21.0903f, 10.7413f, 4.3836f}},
        {32767, 0x0000, "Gain", QColor(0, 0, 192), QColor(255, 255, 0), QColor(128, 128, 255), {0, 49, 23, 9}},
    };
    // The yellow trace from the bytes i % 256: (192 - byte) / 185 x 700, kept within 0..700.
    const std::pair<int, float> yellow[] = {
        {0, 700}, {7, 700}, {100, 348.108f}, {192, 0}, {300, 560}, {459, 0},  // bytes 0, 7, 100, 192, 44, 203
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atten);
        m.BlockAtten[2] = c.atten;
        device::Status().UnitStatusWord2 = static_cast<int32_t>(c.status2);
        w.tmrSifDisp_Timer();
        ASSERT_EQ(w.pbxSpec->traces().size(), 2u);
        for (const auto& [line, y] : yellow)
            EXPECT_NEAR(w.pbxSpec->traces()[0].y[line], y, 1e-3) << line;
        EXPECT_EQ(w.pbxSpec->traces()[0].colour, 0xFFFFu);
        EXPECT_EQ(w.pbxSpec->traces()[1].colour, 0xFF8080u);
        for (std::size_t k = 0; k < std::size(lines); ++k)
            EXPECT_NEAR(w.pbxSpec->traces()[1].y[lines[k]], c.blue[k], 1e-3) << lines[k];
        EXPECT_EQ(w.pbxSpec->markers(), (std::vector<int16_t>{60, 300}));
        EXPECT_EQ(w.YellowTraceOVLDisplay->text(), c.label);
        EXPECT_EQ(w.YellowTraceOVLDisplay->palette().color(QPalette::WindowText), c.labelColour);
        EXPECT_EQ(w.YellowMarkerLabel->palette().color(QPalette::WindowText), c.yellowLegend);
        EXPECT_EQ(w.BlueMarkerLabel->palette().color(QPalette::WindowText), c.blueLegend);
    }
    EXPECT_EQ(w.AnalyzerBandwidth->text(), "3234");
    w.Unload();
}

// Pixels of the plot in colour.
int pixelsOf(QWidget& plot, QColor colour)
{
    const QImage image = plot.grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour ? 1 : 0;
    return n;
}

// The yellow trace shows only a spectrum of the stage's input that the poll has read since the
// window took the analyser over, with the unit answering since: not before the first reading,
// not beside a silent unit or without a link, and after either not until the next reading. The
// plot says why in its middle. The stage's shape, which the window works out itself, always shows.
TEST_F(SifWindow, TheSpectrumShowsOnlyWhenReadTheShapeAlways)
{
    for (int i = 0; i < 460; ++i) {
        device::Status().SpecTrace1Data[i] = 99; // half way down
        m.SifCurve(2, i) = -10.0f;               // 100 units down at full amount
    }
    m.BlockAtten[2] = 32767;
    panels::CtlSIF w;
    w.Load();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QColor yellow(255, 255, 0), blue(128, 128, 255);
    const std::string waiting = "Waiting for the unit's spectrum";
    const std::string closed = "Not connected: no spectrum read from the unit";
    struct Step {
        const char* what;
        int16_t connected;
        bool noReply;
        bool pollReads;  // the poll reads trace 1 before the tick
        bool drawn;
        bool stale;
        std::string note;
    };
    const Step steps[] = {
        {"nothing read yet", -1, false, false, false, false, waiting},
        {"read", -1, false, true, true, false, ""},
        {"silent", -1, true, false, false, true, "No reply from the unit"},
        {"answering again", -1, false, false, false, false, waiting},
        {"read again", -1, false, true, true, false, ""},
        {"link closed", 0, false, false, false, false, closed},
        {"open again", -1, false, false, false, false, waiting},
    };
    for (const Step& c : steps) {
        SCOPED_TRACE(c.what);
        device::Link().Connected = c.connected;
        device::Link().NoReply = c.noReply;
        if (c.pollReads)
            ++master::State().SpectrumReads[0];
        w.tmrSifDisp_Timer();
        EXPECT_EQ(w.inputTraceRead, c.drawn);
        const auto& traces = w.pbxSpec->traces();
        EXPECT_EQ(std::count_if(traces.begin(), traces.end(), [](const auto& t) { return t.colour == 0xFFFFu; }),
                  c.drawn ? 1 : 0);
        EXPECT_EQ(w.pbxSpec->stale(), c.stale);
        EXPECT_EQ(w.pbxSpec->shownNote().toStdString(), c.note);
        if (c.drawn)
            EXPECT_GT(pixelsOf(*w.pbxSpec, yellow), 100);
        else
            EXPECT_EQ(pixelsOf(*w.pbxSpec, yellow), 0);
        EXPECT_GT(pixelsOf(*w.pbxSpec, blue), 100);
    }
    device::Link().Connected = 0;
    w.Unload();
}

// Build without a spectrum of the stage's input read since the window opened says so and changes
// nothing: not the curve, the flags, the countdown or the stage's switch.
TEST_F(SifWindow, BuildWithoutAReadingChangesNothing)
{
    struct Case {
        const char* what;
        int16_t connected;
        bool noReply;
        bool pollReads;  // the poll has read trace 1 since the window opened
        bool shown;      // and a tick has drawn it
        int16_t connectedAtClick;
        std::string prompt;
    };
    const std::string unchanged = "  The filter is left as it was.";
    const std::string closed =
        "The Brimvale is not connected, so no spectrum of this stage's input has been measured." + unchanged;
    const std::string notYet =
        "No spectrum of this stage's input has been measured yet.  Build again once the yellow trace shows." +
        unchanged;
    const Case cases[] = {
        {"never connected", 0, false, false, false, 0, closed},
        {"silent", -1, true, false, false, -1,
         "The Brimvale does not reply, so no spectrum of this stage's input has been measured." + unchanged},
        {"nothing read yet", -1, false, false, false, -1, notYet},
        {"read but not drawn yet", -1, false, true, false, -1, notYet},
        {"read and drawn, then the link closed", -1, false, true, true, 0, closed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        master.masterClicks = 0;
        master.active->setEnabled(true);
        master.active->setValue(0);
        m.StageActive[2] = 0;
        for (int i = 0; i < 460; ++i) {
            device::Status().SpecTrace1Data[i] = 120;
            m.SifCurve(2, i) = -0.5f * static_cast<float>(i % 9);
        }
        config::Device().BuildRequested[2] = 0;
        device::Link().Connected = c.connected;
        device::Link().NoReply = c.noReply;
        QPointer<panels::CtlSIF> w = new panels::CtlSIF;
        w->Load();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        if (c.pollReads)
            ++master::State().SpectrumReads[0];
        if (c.shown)
            w->tmrSifDisp_Timer();
        device::Link().Connected = c.connectedAtClick;
        clearMarks();
        config::RefreshCountdown() = 3;
        w->btnBuild->Click();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].prompt, c.prompt);
        EXPECT_EQ(messages[0].title, "Brimvale");
        EXPECT_EQ(messages[0].style, common::vbExclamation | common::vbOKOnly);
        for (int i : {0, 4, 8, 459})
            EXPECT_EQ(m.SifCurve(2, i), -0.5f * static_cast<float>(i % 9)) << i;
        EXPECT_EQ(config::Device().BuildRequested[2], 0);
        EXPECT_EQ(config::Device().StageChanged[2], 0);
        EXPECT_EQ(config::RefreshCountdown(), 3);
        EXPECT_EQ(master.masterClicks, 0);
        EXPECT_EQ(w->btnFilterActive->Value(), 0);
        for (common::GraphicButton* b : {w->btnOK, w->btnBuild, w->btnStore, w->btnRecall, w->btnFilterActive})
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        device::Link().Connected = 0;
        w->Unload();
        ASSERT_TRUE(testsupport::waitUntil([&] { return w.isNull(); }));
    }
}

// Build, with the unit linked and the stage's input read: the curve from the trace shown, the
// stage switched in when it was off but allowed, and a limit pair that leaves no band refused
// with the calculation message and nothing changed.
TEST_F(SifWindow, Build)
{
    connectUnit();
    struct Case {
        const char* name;
        int16_t lower, upper;
        bool masterEnabled;
        int32_t masterValue;
        bool built;
        int32_t valueAfter;
        int masterClicks;
    };
    const Case cases[] = {
        {"off and enabled", 50, 200, true, 0, true, 1, 1},
        {"already on", 50, 200, true, 1, true, 1, 0},
        {"disabled", 50, 200, false, 0, true, 0, 0},
        {"no band", 450, 455, true, 0, false, 0, 0},
    };
    // Equalize Voice, Flat, lines 50..200 at 7200 Hz: line j is 30 + (j % 37) / 10 dB down, so the
    // band's loudest is 30.0 and its quietest 33.6 dB down. Band lines keep (j % 37) / 10 - 3.6 dB.
    // Below, over bins 8..51 (300 Hz = 43 bins), the curve falls from line 50 (31.3) by
    // 37.7 / 43 a bin to 40 dB below the quietest; above, over bins 201..272 (500 Hz = 71 bins),
    // from line 200 (31.5) by 37.9 / 71 a bin. Line 29 (bin 30): 31.3 - 21 x 37.7 / 43 - 33.6 =
    // -20.712; line 236 (bin 237): 31.5 - 36 x 37.9 / 71 - 33.6 = -21.317.
    const std::pair<int, float> equalisedVoice[] = {
        {0, -40},   {6, -40},  {7, -40},  {29, -20.712f}, {50, -2.3f},    {73, 0},  {74, -3.6f},
        {200, -2.1f}, {236, -21.317f}, {271, -40}, {459, -40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        master.masterClicks = 0;
        master.active->setEnabled(true);
        master.active->setValue(c.masterValue);
        master.active->setEnabled(c.masterEnabled);
        m.StageActive[2] = static_cast<int16_t>(c.masterValue);  // the stage's state as the main window shows it
        m.SifCurve(2, 7) = -3;
        m.SifCurve(2, 470) = -5;
        config::Device().BuildRequested[2] = 0;
        config::Device().BlockCoefs.fill(0);
        panels::CtlSIF w;
        w.Load();
        inputRead(w);
        m.SifLowerBin[2] = c.lower;
        m.SifUpperBin[2] = c.upper;
        for (int i = 0; i < 460; ++i)
            w.inputTraceY[i] = 300.0f + static_cast<float>(i % 37);
        clearMarks();
        config::RefreshCountdown() = 3;
        w.btnBuild->Click();
        if (c.built) {
            for (const auto& [line, dB] : equalisedVoice)
                EXPECT_NEAR(m.SifCurve(2, line), dB, 1e-3) << line;
            // The stage's taps were designed from the new curve and the send left nothing pending.
            bool designed = false;
            for (int k = 0; k < 1024; ++k)
                designed = designed || config::Device().BlockCoefs(2, k) != 0;
            EXPECT_TRUE(designed);
            EXPECT_EQ(config::RefreshCountdown(), 0);
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_EQ(m.SifCurve(2, 7), -3.0f);
            EXPECT_EQ(config::Device().BuildRequested[2], 0);
            EXPECT_EQ(config::Device().StageChanged[2], 0);
            EXPECT_EQ(config::RefreshCountdown(), 3);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].prompt, "SIF Calculation Error");
            EXPECT_EQ(messages[0].title, "Error!");
            EXPECT_EQ(messages[0].style, common::vbCritical);
        }
        EXPECT_EQ(m.SifCurve(2, 470), -5.0f);
        EXPECT_EQ(w.btnFilterActive->isEnabled(), c.masterEnabled);
        EXPECT_EQ(w.btnFilterActive->Value(), c.valueAfter);
        EXPECT_EQ(master.masterClicks, c.masterClicks);
        for (common::GraphicButton* b : {w.btnOK, w.btnBuild, w.btnStore, w.btnRecall})
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        w.Unload();
    }
}

// Attack Noise on a flat input (every line 30 dB down) flattens the whole curve to that level;
// what the build leaves is the output shape alone, normalised to 0 dB. At 7200 Hz the pink
// shape falls 3 dB an octave above bin 14 (100 Hz), the voice shape 6 dB an octave on both sides
// of bin 71 (500 Hz); line j is bin j + 1, so a custom point at index 101 lands on line 100.
TEST_F(SifWindow, BuildAttackNoiseGivesTheOutputShape)
{
    connectUnit();
    struct Point {
        int line;
        float dB;
    };
    struct Case {
        int16_t shape;
        std::vector<Point> points;
    };
    const Case cases[] = {
        {1, {{0, 0}, {13, 0}, {27, -3}, {111, -9}, {447, -15}, {459, -15.114405f}}},
        {2, {{0, -36.898482f}, {34, -6.122785f}, {70, 0}, {141, -6}, {283, -12}}},
        {3, {{0, 0}, {99, 0}, {100, -6}, {101, 0}, {459, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        resetModel(0);
        m.StageType[2] = settings::ftSpectralInverse;
        m.SifLowerBin[2] = 50;
        m.SifUpperBin[2] = 200;
        m.SifMode[2] = 1;
        m.SifShape[2] = c.shape;
        m.SifCustomCurve(2, 101) = -6;
        panels::CtlSIF w;
        w.Load();
        inputRead(w);
        for (int i = 0; i < 460; ++i)
            w.inputTraceY[i] = 300;
        w.btnBuild->Click();
        ASSERT_TRUE(messages.empty());
        for (const Point& p : c.points)
            EXPECT_NEAR(m.SifCurve(2, p.line), p.dB, 1e-4) << p.line;
        w.Unload();
    }
}

// The custom shape drawn in the editor that the window's Edit button opens: drawing and closing
// the editor marks nothing; the next build carries the drawn shape, line j from point j + 1.
TEST_F(SifWindow, CustomShapeDrawnFromTheEditButton)
{
    resetModel(0);
    connectUnit();
    m.StageType[2] = settings::ftSpectralInverse;
    m.SifLowerBin[2] = 50;
    m.SifUpperBin[2] = 200;
    m.SifMode[2] = 1;
    m.SifShape[2] = 3;
    panels::CtlSIF w;
    w.Load();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    inputRead(w);
    ASSERT_TRUE(w.btnEdit->isEnabled());
    clearMarks();
    bool drawn = false;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<panels::CurveEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->objectName(), "CtlCustomCurve");
        auto click = [editor](double x, float dB) {
            const QPoint at = editor->FilterDisplay->toPixel({x, double(config::DbToGraphY(dB))}).toPoint();
            QTest::mouseClick(editor->FilterDisplay, Qt::LeftButton, {}, at);
        };
        QTest::mouseClick(editor->btnNew, Qt::LeftButton);
        click(3000, 0);      // DC
        click(6900, -40);    // the right edge, which completes the drawing
        drawn = !editor->drawing().Drawing;
        QTest::mouseClick(editor->btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(w.btnEdit, Qt::LeftButton);
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(nothingMarked());
    // A straight line in dB from 0 at DC to about -40 at point 459.
    EXPECT_NEAR(m.SifCustomCurve(2, 0), 0, 0.5);
    EXPECT_NEAR(m.SifCustomCurve(2, 459), -40, 0.5);
    EXPECT_NEAR(m.SifCustomCurve(2, 230), -20, 0.5);

    for (int i = 0; i < 460; ++i)
        w.inputTraceY[i] = 300;
    w.btnBuild->Click();
    ASSERT_TRUE(messages.empty());
    for (int j = 0; j <= 458; ++j)
        ASSERT_NEAR(m.SifCurve(2, j), m.SifCustomCurve(2, j + 1), 1e-5) << j;
    EXPECT_NEAR(m.SifCurve(2, 229), -20, 0.5);
    w.Unload();
}

TEST_F(SifWindow, Screenshot)
{
    resetModel(1);
    m.SifLowerBin[2] = 40;
    m.SifUpperBin[2] = 260;
    m.BlockAtten[2] = 32767;
    for (int i = 0; i < 460; ++i) {
        device::Status().SpecTrace1Data[i] = static_cast<uint8_t>(150 - (i % 40) - i / 10);
        m.SifCurve(2, i) = i < 40 || i > 260 ? -40.0f : -0.05f * static_cast<float>((i * 7) % 40);
    }
    master.active->setValue(1);
    m.StageActive[2] = 1;
    QPointer<panels::CtlSIF> w = new panels::CtlSIF;
    w->Load();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->Activated();
    pollReadTrace1();
    w->tmrSifDisp_Timer();
    testsupport::saveReadableScreenshot(*w, "panel_CtlSIF");
    w->Unload();
    ASSERT_TRUE(testsupport::waitUntil([&] { return w.isNull(); }));
}

} // namespace
