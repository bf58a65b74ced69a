// The analyser in the running program: the main window's toggle shows it, the poll ticks send
// its settings and fetch the simulated unit's spectra, and it closes through the main window.
#include "analysis/analyser_fixture.h"

#include "common/widgets/control_support.h"
#include "common/widgets/slider.h"
#include "device/link_port.h"
#include "device/link_state.h"
#include "panels/fixed/config_window.h"
#include "panels/fixed/master_state.h"
#include "support/event_wait.h"
#include "support/wheel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using analysistest::AnalyserTest;

std::array<uint8_t, 512> frameOf(const std::function<uint8_t(int)>& level)
{
    std::array<uint8_t, 512> f{};
    for (int i = 0; i < 512; ++i)
        f[static_cast<std::size_t>(i)] = level(i);
    return f;
}

// The commands among what the unit received, without the poll requests.
std::vector<std::string> commandsOnly(const std::vector<std::string>& wire)
{
    std::vector<std::string> out;
    for (const std::string& w : wire)
        if (w.rfind("161:", 0) != 0 && w.rfind("162:", 0) != 0 && w.rfind("232:", 0) != 0)
            out.push_back(w);
    return out;
}

std::vector<int> requests(const std::vector<std::string>& wire)
{
    std::vector<int> out;
    for (const std::string& w : wire)
        if (w.rfind("161:", 0) == 0 || w.rfind("162:", 0) == 0 || w.rfind("232:", 0) == 0)
            out.push_back(std::stoi(w.substr(0, 3)));
    return out;
}

class AnalyserProgramTest : public AnalyserTest {
protected:
    int pollsSoFar() const { return unit->commandCount(161) + unit->commandCount(162) + unit->commandCount(232); }

    // Every poll request the unit got has its reply out.
    bool pollsAnswered() const
    {
        int asked = 0;
        int answered = 0;
        for (const unitsim::TraceEntry& e : unit->trace())
            if (e.command == 161 || e.command == 162 || e.command == 232)
                ++(e.dir == unitsim::TraceEntry::Dir::In ? asked : answered);
        return answered >= asked;
    }

    // Ticks until the unit answered that many more polls (a pending change is sent first); what
    // the unit received. A tick that awaits a long reply first lets the unit finish sending it.
    std::vector<std::string> polls(int count)
    {
        const int until = pollsSoFar() + count;
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        for (;;) {
            if (pollsSoFar() >= until && device::Link().PendingTicks == 0)
                break;
            if (std::chrono::steady_clock::now() >= deadline) {
                ADD_FAILURE() << "waited " << Patience.count() << " s for " << count << " more polls answered";
                break;
            }
            if (device::Link().PendingTicks != 0) {
                unit->waitFor([this] { return pollsAnswered(); }, std::chrono::seconds(10));
                unit->waitIdle(std::chrono::seconds(10));
                awaitPendingReply();
            }
            tick();
        }
        return received();
    }
};

TEST_F(AnalyserProgramTest, ToggleShowsTheUnitsSpectraAndHidesThemAgain)
{
    master::MasterControl& w = startProgram();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(w.btnSpecAnalyzer->isEnabled());
    std::atomic<int> asked1{0}, asked2{0};
    unit->setSpectrumSource([&](int trace) {
        ++(trace == 1 ? asked1 : asked2);
        return trace == 1 ? frameOf([](int i) { return i < 230 ? 192 : 7; }) : frameOf([](int) { return 100; });
    });
    settle();
    analyser().traceSelect = settings::tcBoth;
    display->chkYellowTrace->setChecked(true);
    display->chkBlueTrace->setChecked(true);

    QTest::mouseClick(w.btnSpecAnalyzer, Qt::LeftButton);
    EXPECT_TRUE(display->isVisible());
    EXPECT_TRUE(display->tmrSpecDisp.isActive());
    EXPECT_EQ(master::State().DisplayMode, 2);
    EXPECT_EQ(display->btnRun->Value(), 1);

    // Both traces in turn.
    std::vector<std::string> wire = polls(6);
    std::vector<int> polled = requests(wire);
    ASSERT_GE(polled.size(), 4u) << ::testing::PrintToString(wire);
    for (std::size_t i = 1; i < polled.size(); ++i)
        EXPECT_NE(polled[i], polled[i - 1]) << i;
    EXPECT_EQ(std::count(polled.begin(), polled.end(), 232), 0);
    EXPECT_GT(asked1.load(), 0);
    EXPECT_GT(asked2.load(), 0);

    // Only Trace 1: only its request; the box itself sends nothing.
    display->chkBlueTrace->click();
    wire = polls(4);
    EXPECT_TRUE(commandsOnly(wire).empty());
    polled = requests(wire);
    EXPECT_TRUE(std::all_of(polled.begin(), polled.end(), [](int r) { return r == 161; })) << polled.size();
    display->chkBlueTrace->click();
    polls(4);

    // Held (Run up), the unit repeats its last frames instead of measuring.
    QTest::mouseClick(display->btnRun, Qt::LeftButton);
    polls(2);
    const int heldAt = asked1 + asked2;
    wire = polls(4);
    EXPECT_FALSE(requests(wire).empty());
    EXPECT_EQ(asked1 + asked2, heldAt);
    QTest::mouseClick(display->btnRun, Qt::LeftButton);
    polls(4);
    EXPECT_GT(asked1 + asked2, heldAt);

    // What the frame shows: each trace at the row its levels give.
    display->tmrSpecDisp_Timer();
    const QImage image = display->pbxSpec->grab().toImage();
    auto pixel = [&](double line, double y) {
        const QPoint p = display->pbxSpec->toPixel({line, y}).toPoint();
        return image.pixelColor(std::min(p.x(), image.width() - 1), std::min(p.y(), image.height() - 1));
    };
    EXPECT_EQ(pixel(100, 0), common::toQColor(analysis::Trace1Colour));
    EXPECT_EQ(pixel(350, 100), common::toQColor(analysis::Trace1Colour));
    EXPECT_EQ(pixel(300, analysis::LevelToPlotY(100)), common::toQColor(analysis::Trace2Colour));
    display->MoveSpecMarker(300);
    EXPECT_EQ(display->lblTrace1Mag->text(), "-70.0");
    EXPECT_EQ(display->lblTrace2Mag->text(), "-34.8");

    // Releasing the toggle hides it; the poll returns to status requests.
    QTest::mouseClick(w.btnSpecAnalyzer, Qt::LeftButton);
    EXPECT_FALSE(display->isVisible());
    EXPECT_FALSE(display->tmrSpecDisp.isActive());
    EXPECT_EQ(master::State().DisplayMode, 0);
    wire = polls(4);
    polled = requests(wire);
    ASSERT_FALSE(polled.empty());
    EXPECT_EQ(polled.back(), 232);
}

TEST_F(AnalyserProgramTest, EachActionReachesTheUnitAtTheNextTick)
{
    startProgram();
    analysis::SpecDisp& a = *display;
    // Mono, a lowpass (block 1, output code 6) and a highpass (block 2, code 7) switched in, both
    // broadband stages out: the equaliser takes code 7, and so words 40 and 41 carry 7 x 1024 +
    // the trace's tap code (Trace 2 on the line output, code 30).
    settings::ConfigModel& m = settings::Model();
    m.ChannelConfig = settings::cmMono;
    m.NumFilters = 2;
    m.StageType[1] = settings::ftLowpass;
    m.StageType[2] = settings::ftHighpass;
    m.StageActive[1] = 1;
    m.StageActive[2] = 1;
    m.BbActive[1] = 0;
    m.BbActive[2] = 0;
    m.SpecSettings.trace2Source = settings::ssLineOutput1;
    config::ConfigureDevice(true);
    settle();
    windows->ShowDisplay(2);
    a.txtAverages->setText("8");
    a.txtAverages_Commit();
    settle();
    struct Case {
        const char* action;
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"gain 6 dB on Trace 1", [&] { a.sldrYellowGain->setPosition(6); }, {"157:255"}},
        {"typed 40", [&] { typeAndEnter(a.txtYellowGain, "40"); }, {"157:12800"}},
        {"Plus from 8 averages", [&] { QTest::mouseClick(a.btnPlus, Qt::LeftButton); }, {"151:5140"}},
        {"Peak Hold", [&] { a.cmbAveragerMode->setCurrentIndex(2); }, {"151:17476"}},
        {"No Average", [&] { a.cmbAveragerMode->setCurrentIndex(0); }, {"151:1028"}},
        {"Run up", [&] { QTest::mouseClick(a.btnRun, Qt::LeftButton); }, {"150:32896"}},
        {"Run down", [&] { QTest::mouseClick(a.btnRun, Qt::LeftButton); }, {"150:0"}},
        {"Clear while running", [&] { QTest::mouseClick(a.btnClear, Qt::LeftButton); }, {"150:16448"}},
        {"Trace 1 on Filter 1 Output", [&] { a.cmbYellowSignalSelect->setCurrentIndex(2); },
         {"40:7174", "41:7198", "157:128", "150:16448"}},
        {"Trace 1 on Filter 2 Output", [&] { a.cmbYellowSignalSelect->setCurrentIndex(3); },
         {"40:7175", "41:7198", "150:16448"}},
        {"a show-trace box", [&] { a.chkBlueTrace->click(); }, {}},
        {"Gain text left unchanged", [&] { focusOut(a.txtBlueGain); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        c.act();
        std::vector<std::string> got = commandsOnly(settle());
        std::vector<std::string> expected = c.expected;
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
    }
}

// A wheel turn over a list without the focus chooses nothing: a trace's signal (which would
// re-route it, zero its gain, clear and run) or the averager mode. With the focus it chooses.
TEST_F(AnalyserProgramTest, ListsTakeTheWheelOnlyWithTheFocus)
{
    master::MasterControl& w = startProgram();
    settings::ConfigModel& m = settings::Model();
    m.SpecSettings.trace1Gain = 10;
    m.SpecSettings.averagerMode = settings::avgPeakHold;  // the list's last entry
    config::ConfigureDevice(true);
    settle();
    QTest::mouseClick(w.btnSpecAnalyzer, Qt::LeftButton);
    analysis::SpecDisp& a = *display;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&a));
    a.btnRun->setFocus(Qt::OtherFocusReason);
    settle();
    const auto model = std::make_unique<settings::ConfigModel>(m);
    for (QComboBox* list : {a.cmbYellowSignalSelect, a.cmbBlueSignalSelect, a.cmbAveragerMode}) {
        SCOPED_TRACE(list->objectName().toStdString());
        ASSERT_TRUE(list->isVisible());
        ASSERT_GT(list->count(), 1);
        const int index = list->currentIndex();
        ASSERT_TRUE(testsupport::TurnWheelOver(*list, -1));
        ASSERT_TRUE(testsupport::TurnWheelOver(*list, 1));
        EXPECT_EQ(list->currentIndex(), index);
        EXPECT_FALSE(list->hasFocus());
        EXPECT_TRUE(m == *model);
        EXPECT_EQ(a.btnRun->Value(), 1);
        EXPECT_TRUE(commandsOnly(settle()).empty());
    }
    // With the focus, one notch away from the user: Peak Hold becomes Exponential.
    a.cmbAveragerMode->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(a.cmbAveragerMode->hasFocus());
    ASSERT_TRUE(testsupport::TurnWheelOver(*a.cmbAveragerMode, 1));
    EXPECT_EQ(a.cmbAveragerMode->currentIndex(), 1);
    EXPECT_EQ(m.SpecSettings.averagerMode, settings::avgExponential);
    EXPECT_FALSE(commandsOnly(settle()).empty());
}

// Also after a full configuration meanwhile: its hidden windows leave the main window hidden.
TEST_F(AnalyserProgramTest, CloseBoxBesideAConfigurationWindowIsRefused)
{
    settings::Model().StageType[1] = settings::ftLowpass;
    master::MasterControl& w = startProgram();
    settings::Model().StageType[1] = settings::ftLowpass;
    windows->ShowDisplay(2);
    ASSERT_TRUE(display->isVisible());
    w.btnFilterConfig[1]->Click();
    QPointer<panels::ConfigWindow> beside = windows->ActiveConfigForm();
    ASSERT_TRUE(beside);
    config::ConfigureDevice(true);
    settle();
    EXPECT_TRUE(beside->isVisible());
    EXPECT_TRUE(w.isHidden());
    EXPECT_FALSE(display->btnClose->isEnabled());
    EXPECT_FALSE(display->btnPrint->isEnabled());

    display->close();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "You must first close the filter control window before closing the Spectrum Analyzer.");
    EXPECT_EQ(shown[0].title, "Closing the Spectrum Analyzer");
    EXPECT_EQ(shown[0].style, common::vbOKOnly | common::vbInformation);
    EXPECT_TRUE(display->isVisible());
    EXPECT_EQ(master::State().DisplayMode, 2);

    windows->UnloadActiveConfigForm();
    ASSERT_TRUE(testsupport::waitUntil([&] { return beside.isNull(); }));
    EXPECT_TRUE(display->btnClose->isEnabled());
    display->close();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_FALSE(display->isVisible());
    EXPECT_EQ(w.btnSpecAnalyzer->Value(), 0);
    EXPECT_EQ(master::State().DisplayMode, 0);

    // Close button: the same way out.
    windows->ShowDisplay(2);
    QTest::mouseClick(display->btnClose, Qt::LeftButton);
    EXPECT_FALSE(display->isVisible());
    EXPECT_FALSE(display->tmrSpecDisp.isActive());
    EXPECT_EQ(w.btnSpecAnalyzer->Value(), 0);
}

// A gain typed without Enter, then the analyser left: every way out stores it and the unit gets
// it once. Command 157 carries round(10^(gain / 20) x 128): 20 dB 1280, 40 dB 12800, 0 dB 128.
TEST_F(AnalyserProgramTest, EveryWayOutKeepsATypedGain)
{
    master::MasterControl& w = startProgram();
    settings::ConfigModel& m = settings::Model();
    m.SpecSettings.trace1Gain = 10;
    config::ConfigureDevice(true);
    settle();
    analysis::SpecDisp& a = *display;
    enum class Way { closeBox, closeButton, mainToggle };
    struct Case {
        const char* what;
        Way way;
        const char* typed;
        int16_t gain;
        const char* frame;
    };
    const Case cases[] = {
        {"close box", Way::closeBox, "20", 20, "157:1280"},
        {"Close", Way::closeButton, "40", 40, "157:12800"},
        {"the main window's analyser button", Way::mainToggle, "0", 0, "157:128"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        windows->ShowDisplay(2);
        ASSERT_TRUE(a.isVisible());
        a.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&a));
        settle();
        a.txtYellowGain->setFocus(Qt::MouseFocusReason);
        a.txtYellowGain->selectAll();
        QTest::keyClicks(a.txtYellowGain, c.typed);
        ASSERT_NE(m.SpecSettings.trace1Gain, c.gain) << "stored while typed";
        switch (c.way) {
        case Way::closeBox: a.close(); break;
        case Way::closeButton: QTest::mouseClick(a.btnClose, Qt::LeftButton); break;
        case Way::mainToggle: QTest::mouseClick(w.btnSpecAnalyzer, Qt::LeftButton); break;
        }
        EXPECT_FALSE(a.isVisible());
        EXPECT_EQ(master::State().DisplayMode, 0);
        EXPECT_EQ(m.SpecSettings.trace1Gain, c.gain);
        EXPECT_EQ(a.txtYellowGain->text().toStdString(), c.typed);
        // What the shut-down commits later finds nothing left.
        common::CommitPendingEdits();
        const std::vector<std::string> got = commandsOnly(settle());
        EXPECT_EQ(std::count(got.begin(), got.end(), std::string(c.frame)), 1) << ::testing::PrintToString(got);
        EXPECT_EQ(m.SpecSettings.trace1Gain, c.gain);
    }
}

} // namespace
