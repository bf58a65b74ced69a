// The configuration windows in the running program: opened from a stage's Config button over the
// main window connected to the simulated unit, edited with the mouse, the keys and typed text,
// and sent by the poll ticks; the type-to-window table, captions, modality and the hidden recompute.
#include "config_windows_fixture.h"

#include "common/object_registry.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "config/onboard_design.h"
#include "device/link_state.h"
#include "device/synthesis_block.h"
#include "main/config_windows.h"
#include "panels/fixed/config_window.h"
#include "support/event_wait.h"

#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <set>

namespace {

using master::StageKind;

using paneltest::Act;
using paneltest::ConfigWindowsTest;
using paneltest::Step;
using paneltest::WindowCase;

// Every edit that changes a value reaches the unit on the next tick as the block's parameter block
// and synthesis command; an edit that changes nothing marks nothing.
TEST_F(ConfigWindowsTest, EditsFromTheConfigButtonReachTheUnit)
{
    master::MasterControl& w = startWithWindows(true);
    settings::ConfigModel& m = settings::Model();
    // The expected limits and width texts below all follow from this bandwidth, so it is set
    // before any stage type is chosen.
    w.cmbBandwidth->setCurrentIndex(0);  // 3.2 kHz, sample rate 7200
    ASSERT_EQ(m.BandwidthIndex, 0);

    // Each lambda reads stage 1's model element for a row name; any name other than the first two
    // falls through to the attenuation, so a misspelt row reads Atten rather than failing.
    auto lpf = [&m](const char* row) {
        const std::string r = row;
        return r == "Cutoff" ? m.LpfCutoff[1] : r == "TransSlope" ? m.LpfLength[1] : m.LpfAtten[1];
    };
    auto hpf = [&m](const char* row) {
        const std::string r = row;
        return r == "Cutoff" ? m.HpfCutoff[1] : r == "TransSlope" ? m.HpfLength[1] : m.HpfAtten[1];
    };
    auto notch = [&m](const char* row) {
        const std::string r = row;
        return r == "Freq" ? m.NotchFreq[1] : r == "Width" ? m.NotchWidth[1] : m.NotchDepth[1];
    };
    auto slot = [&m](const char* row) {
        const std::string r = row;
        return r == "Freq" ? m.SlotFreq[1] : r == "Width" ? m.SlotWidth[1] : m.SlotAtten[1];
    };
    // Shared by lowpass and highpass. Halves are expected to go to the even neighbour: 1012.5 to
    // 1012, 1013.5 to 1014, 12.5 to 12, 13.5 to 14. Unreadable or empty text keeps the stored
    // value and restores its text. The attenuation is held to 10..60, so 5 stores 10, 70 stores
    // 60, and KeyLeft at 10 changes nothing. The slope step after KeyRight has no text check.
    const std::vector<Step> cutoffSteps = {
        {"Cutoff", Act::Type, "1000", 1000, "1000"},
        {"Cutoff", Act::KeyRight, "", 1001, "1001"},
        {"Cutoff", Act::Type, "abc", 1001, "1001"},
        {"Cutoff", Act::Type, "1012.5", 1012, "1012"},
        {"Cutoff", Act::TypeThenLeave, "1013.5", 1014, "1014"},
        {"Cutoff", Act::Type, "1000", 1000, "1000"},
        {"TransSlope", Act::KeyRight, "", 4, nullptr},
        {"Atten", Act::Type, "25", 25, "25"},
        {"Atten", Act::Type, "5", 10, "10"},
        {"Atten", Act::KeyLeft, "", 10, "10"},
        {"Atten", Act::Type, "70", 60, "60"},
        {"Atten", Act::TypeThenLeave, "12.5", 12, "12"},
        {"Atten", Act::Type, "13.5", 14, "14"},
        {"Atten", Act::MouseRight, "", 60, "60"},
        {"Atten", Act::Type, "", 60, "60"},
    };
    // A typed lowpass slope becomes a length: 67.3 keeps its text at length 20. 5000 is held to
    // length 463, shown as 1585.0. 1 gives length 3, shown as 9.1. Once MouseLeft has moved the
    // cutoff to 0, a typed 30 stores length 3 but shows 0.5, because the shown slope then no
    // longer depends on the length.
    std::vector<Step> lpfSteps = cutoffSteps;
    lpfSteps.insert(lpfSteps.end(), {
                                        {"TransSlope", Act::Type, "67.3", 20, "67.3"},
                                        {"TransSlope", Act::Type, "5000", 463, "1585.0"},
                                        {"TransSlope", Act::Type, "x", 463, "1585.0"},
                                        {"TransSlope", Act::TypeThenLeave, "1", 3, "9.1"},
                                        {"Cutoff", Act::Type, "5000", 3200, "3200"},
                                        {"Cutoff", Act::MouseLeft, "", 0, "0"},
                                        {"TransSlope", Act::Type, "30", 3, "0.5"},
                                    });
    // The highpass reaches length 20 at 33.9, about half the lowpass slope for the same cutoff.
    // Its cutoff tops out at 3100, not 3200, so MouseRight at the top stores nothing.
    std::vector<Step> hpfSteps = cutoffSteps;
    hpfSteps.insert(hpfSteps.end(), {
                                        {"TransSlope", Act::Type, "33.9", 20, "33.9"},
                                        {"Cutoff", Act::Type, "3200", 3100, "3100"},
                                        {"Cutoff", Act::MouseRight, "", 3100, "3100"},
                                    });
    // The width texts of W = 463, 462 and 3 at sample rate 7200 differ between the two windows.
    auto bandSteps = [](const char* w463, const char* w462, const char* w3) {
        // Notch and slot share these steps. The frequency is held to 10..3200. A larger W is a
        // narrower width: MouseLeft and a typed 0 give the largest W, 463, and 1e6 gives the
        // smallest, 3. W 463 and 462 round to the same one-decimal text.
        return std::vector<Step>{
            {"Freq", Act::Type, "1000", 1000, "1000"},
            {"Freq", Act::Type, "5000", 3200, "3200"},
            {"Freq", Act::Type, "5", 10, "10"},
            {"Freq", Act::KeyRight, "", 11, "11"},
            {"Freq", Act::Type, "1012.5", 1012, "1012"},
            {"Freq", Act::TypeThenLeave, "1013.5", 1014, "1014"},
            {"Freq", Act::Type, "letters", 1014, "1014"},
            {"Freq", Act::MouseRight, "", 3200, "3200"},
            {"Width", Act::MouseLeft, "", 463, w463},
            {"Width", Act::KeyRight, "", 462, w462},
            {"Width", Act::Type, "0", 463, w463},
            {"Width", Act::Type, "1e6", 3, w3},
            {"Width", Act::Type, "abc", 3, w3},
            {"Atten", Act::Type, "45", 45, "45"},
            {"Atten", Act::Type, "99", 60, "60"},
            {"Atten", Act::TypeThenLeave, "12.5", 12, "12"},
            {"Atten", Act::Type, "13.5", 14, "14"},
            {"Atten", Act::KeyLeft, "", 13, "13"},
        };
    };
    // At fs 7200 the notch's fs k is 21600. A typed 107.4 gives (21600 / 106.9 - 1) / 2 = 100.53,
    // so W 101. The text is then rewritten to 0.5 + 21600 / 204 = 106.38, shown as 106.4. A typed
    // 0.3 gives the largest W.
    std::vector<Step> notchSteps = bandSteps("23.8", "23.8", "2700.5");
    notchSteps.insert(notchSteps.end(), {{"Width", Act::Type, "107.4", 101, "106.4"}, {"Width", Act::Type, "0.3", 463, "23.8"}});
    // For the slot, fs k is 12304.8: W 101 shows 0.5 + 12304.8 / 204 = 60.82, so 60.8. A negative
    // width is treated like a tiny one and gives W 463.
    std::vector<Step> slotSteps = bandSteps("13.8", "13.8", "1538.6");
    slotSteps.insert(slotSteps.end(), {{"Width", Act::Type, "61.4", 101, "60.8"}, {"Width", Act::Type, "-5", 463, "13.8"}});

    // Each case pairs a stage type with the design code expected in its synthesis command, the
    // window caption, the row-to-element reader and the steps run in that window.
    const WindowCase cases[] = {
        {settings::ftLowpass, config::odLowpass, "Lowpass (Filter 1)", lpf, lpfSteps},
        {settings::ftHighpass, config::odHighpass, "Highpass (Filter 1)", hpf, hpfSteps},
        {settings::ftNotch, config::odNotch, "Notch (Filter 1)", notch, notchSteps},
        {settings::ftSlot, config::odSlot, "Slot (Filter 1)", slot, slotSteps},
    };
    const std::vector<std::string> none;
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.caption);
        // Choosing the type stores it in the model. The settle that follows sends that change now,
        // so the ticks inside the window report only what the edits cause.
        w.cmbFilter[1]->setCurrentIndex(c.type);
        ASSERT_EQ(m.StageType[1], c.type);
        settle();
        // One changed edit must yield exactly the two parameter messages and the synthesis command
        // for block 1 with this type's design code.
        const std::vector<std::string> synth = {"P0", "P1",
                                                "192:" + std::to_string(device::SynthesizeCommandValue(1, c.code))};
        // whileOpen runs the body from a zero-delay timer while the modal window is open, then
        // closes it with OK.
        whileOpen(w.btnFilterConfig[1], [&](panels::ConfigWindow& cw) {
            EXPECT_EQ(cw.windowTitle().toStdString(), c.caption);
            // Opening changes no value: the tick that follows the load sends nothing.
            EXPECT_EQ(settle(), none);
            for (const Step& s : c.steps) {
                SCOPED_TRACE(std::string(s.row) + " " + std::to_string(int(s.act)) + " \"" + s.text + "\"");
                // The value before the step is kept so that a step storing nothing is told apart
                // from one that changes the model.
                const int16_t before = c.element(s.row);
                // Clearing the marks first means that allStagesMarked below proves this edit, not
                // an earlier one, set every stage to -1.
                config::Device().StageChanged.fill(0);
                act(cw, s);
                EXPECT_EQ(c.element(s.row), s.value);
                // A null text skips the check, for steps whose text is not pinned.
                if (s.shown) {
                    EXPECT_EQ(cw.findChild<common::NumericBox*>(QString("txt") + s.row)->text().toStdString(), s.shown);
                }
                if (s.value == before) {
                    // Nothing stored: at most a fractional slider move that the tick finds unchanged.
                    if (config::RefreshCountdown() == 5) {
                        EXPECT_EQ(settle(), none);
                    }
                    continue;
                }
                // A stored change marks all six stages and arms the countdown at 5. One tick then
                // sends it.
                EXPECT_TRUE(allStagesMarked());
                EXPECT_EQ(config::RefreshCountdown(), 5);
                tick();
                EXPECT_EQ(received(), synth);
                // The block the unit received must be byte for byte what the model, device state
                // and limits build for stage 1.
                const device::SynthesisBlock& sent = unit->synthesis(1).bytes;
                EXPECT_EQ(sent, config::BuildSynthesisBlock(m, config::Device(), config::Limits(), 1));
            }
            // What the unit designs from is what the window shows. (Checked while it is open: the
            // two widths share one text.)
            const bool cutoff = c.type == settings::ftLowpass || c.type == settings::ftHighpass;
            // Design word 1 carries the cutoff or centre frequency, and design word 3 carries the
            // length or width.
            EXPECT_EQ(config::Device().DesignWord1[1], c.element(cutoff ? "Cutoff" : "Freq"));
            EXPECT_EQ(config::Device().DesignWord3[1], c.element(cutoff ? "TransSlope" : "Width"));
        });
        // After OK, the ticks run until the closed window's changes are flushed, before the next
        // type is chosen.
        settle();
    }
    // The fixture's shown list, cleared when the windows were installed, must still be empty after
    // all four windows.
    EXPECT_TRUE(shown.empty());
}

// Each kind and type pair must open the named window class, and the recompute must store the
// listed type. Out-of-range general types such as 17 and -1 fall back to Ctl2CH with 0 stored.
// Equalizer 9 opens CtlLCE_EQ but stores 3, and broadband 5 opens CtlASIF and stores 2.
TEST_F(ConfigWindowsTest, TypeTableAndTypesTheRecomputeStores)
{
    struct Case {
        StageKind kind;
        int16_t type;
        const char* window;
        int16_t stored;
    };
    const Case cases[] = {
        {StageKind::General, 2, "CtlLPF", 2},     {StageKind::General, 3, "CtlHPF", 3},
        {StageKind::General, 7, "CtlNotch", 7},   {StageKind::General, 9, "CtlSlot", 9},
        {StageKind::General, 0, "Ctl2CH", 0},     {StageKind::General, 16, "CtlLCE", 16},
        {StageKind::General, 4, "CtlBPF", 4},     {StageKind::General, 5, "CtlBSF", 5},
        {StageKind::General, 6, "CtlComb", 6},    {StageKind::General, 15, "CtlSpcht", 15},
        {StageKind::General, 8, "CtlMNotch", 8},  {StageKind::General, 10, "CtlMSlot", 10},
        {StageKind::General, 14, "CtlParEq", 14},
        {StageKind::General, 17, "Ctl2CH", 0},    {StageKind::General, -1, "Ctl2CH", 0},
        {StageKind::General, 1, "Ctl1CH", 1},     {StageKind::Broadband, 0, "CtlNoiseReducer", 0},
        {StageKind::General, 13, "Ctl20Ban", 13}, {StageKind::Equalizer, 0, "CtlEq", 0},
        {StageKind::Equalizer, 2, "CtPar2Eq", 2}, {StageKind::Equalizer, 9, "CtlLCE_EQ", 3},
        {StageKind::Broadband, 1, "CtlNoiseEq", 1},         {StageKind::Broadband, 5, "CtlASIF", 2},
        {StageKind::Broadband, 2, "CtlASIF", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.kind)) + " " + std::to_string(c.type));
        // The window is owned here and destroyed at the end of each pass, so it is never shown.
        std::unique_ptr<panels::ConfigWindow> w = master::NewConfigWindow(c.kind, c.type);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName().toStdString(), c.window);
        EXPECT_EQ(master::RecomputedType(c.kind, c.type), c.stored);
    }
}

// Mode 0 names the single filter, or "Mono Equalizer", and mode 1 prefixes "Left/Right". In mode
// 2, general slots 1 to 3 are Left and 4 to 6 are Right, renumbered from 1: slot 5 is Right Filter
// 2. Equalizer and broadband slot 1 is Left and slot 2 is Right.
TEST_F(ConfigWindowsTest, CaptionSuffixes)
{
    struct Case {
        StageKind kind;
        int slot;
        int16_t mode;
        const char* suffix;
    };
    const Case cases[] = {
        {StageKind::General, 2, 0, " (Filter 2)"},
        {StageKind::General, 5, 0, " (Filter 5)"},
        {StageKind::General, 3, 1, " (Left/Right Filter 3)"},
        {StageKind::General, 1, 2, " (Left Filter 1)"},
        {StageKind::General, 5, 2, " (Right Filter 2)"},
        {StageKind::General, 6, 2, " (Right Filter 3)"},
        {StageKind::Equalizer, 1, 0, " (Mono Equalizer)"},
        {StageKind::Equalizer, 1, 1, " (Left/Right Equalizer)"},
        {StageKind::Equalizer, 1, 2, " (Left Equalizer)"},
        {StageKind::Equalizer, 2, 2, " (Right Equalizer)"},
        {StageKind::Broadband, 1, 0, " (Filter 1)"},
        {StageKind::Broadband, 1, 1, " (Left/Right Filter 1)"},
        {StageKind::Broadband, 1, 2, " (Left Filter 1)"},
        {StageKind::Broadband, 2, 2, " (Right Filter 2)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(master::CaptionSuffix(c.kind, c.slot, c.mode), c.suffix) << int(c.kind) << " " << c.slot << " " << c.mode;
}

// Every full configuration reloads the windows of all stages hidden: values the new bandwidth
// cannot take are brought into range and flagged, the indexes come back, nothing is shown. Timers
// that run between the stages see the user's stage, and a hidden ASIF window leaves the range
// that a shown one asks the unit for.
TEST_F(ConfigWindowsTest, HiddenRecomputeAfterAFullConfiguration)
{
    // No unit is attached: COM1 is mapped to a path that cannot open, so only the model is
    // checked.
    master::MasterControl& w = startWithWindows(false);
    settings::ConfigModel& m = settings::Model();
    // The wide bandwidth lets the values below be stored unclamped. Switching to index 0 later
    // starts the full configuration.
    w.cmbBandwidth->setCurrentIndex(5);
    m.StageType[2] = settings::ftHighpass;
    m.StageType[4] = settings::ftNotch;
    m.HpfCutoff[2] = 12000;
    m.HpfLength[2] = 500;
    m.NotchFreq[4] = 9000;
    m.NotchWidth[4] = 200;
    // Non-default current stage, equalizer and broadband values let the test see that the hidden
    // reloads put them back.
    master::State().CurrentStage = 3;
    master::State().CurrentEq = 2;
    master::State().CurrentBroadband = 2;
    m.BbType[2] = settings::bbAsif;
    // A shown ASIF window would change this range; the hidden reload must leave it at 200.
    device::Status().AsifTraceRange = 200;
    std::set<int16_t> stagesSeen;
    // The zero-interval timer fires whenever the event loop runs during the recompute and records
    // the current stage it sees then.
    QTimer between;
    between.setInterval(0);
    QObject::connect(&between, &QTimer::timeout, [&] { stagesSeen.insert(master::State().CurrentStage); });
    int shownWindows = 0;
    // Counts Show events on any configuration window. It returns false, so every event still
    // reaches its target.
    struct ShowCounter : QObject {
        int& count;
        explicit ShowCounter(int& c) : count(c) {}
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show && qobject_cast<panels::ConfigWindow*>(o))
                ++count;
            return false;
        }
    } counter(shownWindows);
    qApp->installEventFilter(&counter);
    between.start();
    // The whole recompute runs inside this call: the checks right after it see its results.
    w.cmbBandwidth->setCurrentIndex(0);
    between.stop();
    qApp->removeEventFilter(&counter);

    // At 3.2 kHz the highpass cutoff 12000 is cut to its top of 3100 and length 500 to 463. The
    // notch frequency 9000 becomes 3200, while width 200 is already in range and stays.
    EXPECT_EQ(m.HpfCutoff[2], 3100);
    EXPECT_EQ(m.HpfLength[2], 463);
    EXPECT_TRUE(allStagesMarked());
    EXPECT_EQ(config::RefreshCountdown(), 5);
    EXPECT_EQ(m.NotchFreq[4], 3200);
    EXPECT_EQ(m.NotchWidth[4], 200);
    EXPECT_EQ(master::State().CurrentStage, 3);
    EXPECT_EQ(master::State().CurrentEq, 2);
    EXPECT_EQ(master::State().CurrentBroadband, 2);
    // Only stage 3 is seen, so no timer ran while another stage's window was loaded.
    EXPECT_EQ(stagesSeen, std::set<int16_t>{3});
    EXPECT_EQ(device::Status().AsifTraceRange, 200);
    EXPECT_EQ(shownWindows, 0);
    EXPECT_EQ(windows->ActiveConfigForm(), nullptr);
    // No object whose name starts with "Ctl" remains registered, so every hidden window was
    // unloaded.
    for (const auto& [id, name] : common::objectRegistry().ObjectList)
        EXPECT_TRUE(name.rfind("Ctl", 0) != 0) << name;
}

// A window opened beside a display window is modeless, hides the main window and keeps the
// display window open until it goes.
TEST_F(ConfigWindowsTest, BesideADisplayWindowTheWindowIsModeless)
{
    // With displays, the hooks build fake analyser and coefficient windows that record what the
    // main window asks of them.
    master::MasterControl& w = startWithWindows(false, true);
    w.show();
    settings::Model().StageType[1] = settings::ftNotch;
    settings::Model().StageType[4] = settings::ftLowpass;
    QTest::mouseClick(w.btnSpecAnalyzer, Qt::LeftButton);
    ASSERT_EQ(master::State().DisplayMode, 2);
    ASSERT_TRUE(analyser->shown);

    // Beside a display window the click opens a modeless window and returns at once, so no
    // whileOpen is needed.
    w.btnFilterConfig[1]->Click();
    QPointer<panels::ConfigWindow> first = windows->ActiveConfigForm();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isModal());
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(w.isHidden());
    EXPECT_FALSE(analyser->closeAndPrint);
    EXPECT_FALSE(coefficients->closeAndPrint);
    EXPECT_EQ(master::State().CurrentStage, 1);

    // The next window replaces the first, which unloads before the second loads.
    w.btnFilterConfig[4]->Click();
    QPointer<panels::ConfigWindow> second = windows->ActiveConfigForm();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->objectName(), "CtlLPF");
    EXPECT_TRUE(w.isHidden());
    // The first window goes with deferred deletion, so the test waits for the guarded pointer to
    // clear.
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.isNull(); }));
    EXPECT_EQ(master::State().CurrentStage, 4);

    // OK shows the main window again and re-enables closing and printing in both display windows.
    QTest::mouseClick(second->btnOK, Qt::LeftButton);
    EXPECT_FALSE(w.isHidden());
    EXPECT_TRUE(analyser->closeAndPrint);
    EXPECT_TRUE(coefficients->closeAndPrint);
    ASSERT_TRUE(testsupport::waitUntil([&] { return second.isNull(); }));
}

// Without a display window the window is modal over the shown main window, has no owner, and
// the display windows may be closed and printed again.
TEST_F(ConfigWindowsTest, WithoutADisplayWindowTheWindowIsModalOverTheMainWindow)
{
    master::MasterControl& w = startWithWindows(false, true);
    settings::Model().StageType[2] = settings::ftSlot;
    // Display mode 0 with closing and printing disabled shows that opening the window without a
    // display re-enables both and shows the hidden main window.
    master::State().DisplayMode = 0;
    analyser->closeAndPrint = false;
    coefficients->closeAndPrint = false;
    w.hide();
    whileOpen(w.btnFilterConfig[2], [&](panels::ConfigWindow& cw) {
        EXPECT_EQ(cw.windowTitle(), "Slot (Filter 2)");
        EXPECT_EQ(cw.parentWidget(), nullptr);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(analyser->closeAndPrint);
        EXPECT_TRUE(coefficients->closeAndPrint);
        EXPECT_EQ(master::State().CurrentStage, 2);
    });
    EXPECT_TRUE(w.isVisible());
}

// The window's Filter Active button switches the stage through the main window's button, and
// both show the same state.
TEST_F(ConfigWindowsTest, FilterActiveSwitchesTheStageThroughTheMainWindow)
{
    master::MasterControl& w = startWithWindows(false);
    settings::ConfigModel& m = settings::Model();
    m.StageType[3] = settings::ftNotch;
    // The main window's button is enabled and at 0, matching the model, so the first click can
    // only come from the window's button.
    w.btnFilterActive[3]->setEnabled(true);
    w.btnFilterActive[3]->setValue(0);
    m.StageActive[3] = 0;
    whileOpen(w.btnFilterConfig[3], [&](panels::ConfigWindow& cw) {
        EXPECT_TRUE(cw.btnFilterActive->isEnabled());
        EXPECT_EQ(cw.btnFilterActive->Value(), 0);
        // Each click on the window's button flips its value, the main window's button and
        // StageActive together.
        QTest::mouseClick(cw.btnFilterActive, Qt::LeftButton);
        EXPECT_EQ(cw.btnFilterActive->Value(), 1);
        EXPECT_EQ(w.btnFilterActive[3]->Value(), 1);
        EXPECT_EQ(m.StageActive[3], 1);
        QTest::mouseClick(cw.btnFilterActive, Qt::LeftButton);
        EXPECT_EQ(w.btnFilterActive[3]->Value(), 0);
        EXPECT_EQ(m.StageActive[3], 0);
    });
}

// Activating a general stage's window selects its stage in the coefficient display.
TEST_F(ConfigWindowsTest, CoefficientDisplayFollowsTheActiveWindow)
{
    master::MasterControl& w = startWithWindows(false, true);
    w.show();
    settings::Model().StageType[3] = settings::ftHighpass;
    // The coefficient display sets mode 1. Activating the stage 3 window then makes it display
    // filter 3.
    QTest::mouseClick(w.btnCoeffDisplay, Qt::LeftButton);
    ASSERT_EQ(master::State().DisplayMode, 1);
    w.btnFilterConfig[3]->Click();
    QPointer<panels::ConfigWindow> cw = windows->ActiveConfigForm();
    ASSERT_TRUE(cw);
    cw->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(cw));
    EXPECT_EQ(coefficients->filter, 3);
    windows->UnloadActiveConfigForm();
    ASSERT_TRUE(testsupport::waitUntil([&] { return cw.isNull(); }));
}

// ShowDisplay 1 is the coefficient display, 2 the analyser, and 0 or an unknown value such as 7
// shows neither. Every case arms the countdown and sets run. Only the analyser leaves
// clearAverager at 0 and presses Run. The icon tag becomes "2" only when no display is shown.
TEST_F(ConfigWindowsTest, ShowDisplaySwitchesTheDisplayWindows)
{
    master::MasterControl& w = startWithWindows(false, true);
    struct Case {
        int16_t display;
        int coeffToggle, specToggle;
        bool coeffShown, specShown;
        int16_t mode;
        int16_t clear;
        bool run;
    };
    const Case cases[] = {
        {1, 1, 0, true, false, 1, 1, false},
        {2, 0, 1, false, true, 2, 0, true},
        {0, 0, 0, false, false, 0, 1, false},
        {7, 0, 0, false, false, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        // Showing the other display first makes each call a real switch from a shown display.
        windows->ShowDisplay(c.display == 1 ? 2 : 1);  // the other display first
        settings::Model().SpecSettings.run = 0;
        settings::Model().SpecSettings.clearAverager = 0;
        analyser->run = false;
        config::RefreshCountdown() = 0;
        w.setIconTag("1");
        windows->ShowDisplay(c.display);
        EXPECT_EQ(w.btnCoeffDisplay->Value(), c.coeffToggle);
        EXPECT_EQ(w.btnSpecAnalyzer->Value(), c.specToggle);
        EXPECT_EQ(coefficients->shown, c.coeffShown);
        EXPECT_EQ(analyser->shown, c.specShown);
        EXPECT_EQ(master::State().DisplayMode, c.mode);
        EXPECT_EQ(settings::Model().SpecSettings.run, 1);
        EXPECT_EQ(settings::Model().SpecSettings.clearAverager, c.clear);
        EXPECT_EQ(analyser->run, c.run);
        EXPECT_EQ(config::RefreshCountdown(), 5);
        EXPECT_EQ(w.iconTag(), c.mode == 0 ? "2" : "1");
    }

    // The buttons: the coefficient display replaces the analyser; the pressed button hides its window.
    QTest::mouseClick(w.btnSpecAnalyzer, Qt::LeftButton);
    // Pressing the coefficient button while the analyser is shown swaps the two. Pressing it again
    // hides its window and leaves mode 0.
    QTest::mouseClick(w.btnCoeffDisplay, Qt::LeftButton);
    EXPECT_TRUE(coefficients->shown);
    EXPECT_FALSE(analyser->shown);
    EXPECT_EQ(w.btnSpecAnalyzer->Value(), 0);
    QTest::mouseClick(w.btnCoeffDisplay, Qt::LeftButton);
    EXPECT_FALSE(coefficients->shown);
    EXPECT_EQ(master::State().DisplayMode, 0);
}

} // namespace

namespace {

// Connect hides the display windows; their toggles go up with them.
TEST_F(ConfigWindowsTest, ConnectResetsTheVisualisationToggles)
{
    // Both toggles are forced down to 1 with display mode 2, so the Connect command must raise
    // them, leave the analyser toggle enabled and reset the mode.
    master::MasterControl& w = startWithWindows(true);
    for (common::GraphicButton* toggle : {w.btnCoeffDisplay, w.btnSpecAnalyzer}) {
        toggle->setEnabled(true);
        toggle->setValue(1);
    }
    master::State().DisplayMode = 2;
    w.mnuConnect_Click();
    EXPECT_EQ(w.btnCoeffDisplay->Value(), 0);
    EXPECT_EQ(w.btnSpecAnalyzer->Value(), 0);
    EXPECT_TRUE(w.btnSpecAnalyzer->isEnabled());
    EXPECT_EQ(master::State().DisplayMode, 0);
}

} // namespace
