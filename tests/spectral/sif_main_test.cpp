// The spectral inverse window in the running program: opened from a stage's Config button over
// the main window connected to the simulated unit, beside the analyser window; the take-over as
// the unit sees it, the live trace, Build, Store and Recall, and the close.
#include "spectral_program_fixture.h"

#include "common/app_paths.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "config/routing.h"
#include "config/stage_mapping.h"
#include "device/coef_packing.h"
#include "main/config_windows.h"
#include "panels/spectral/ctl_sif.h"
#include "panels/spectral/sif_curve.h"
#include "panels/spectral/spectrum_plot.h"
#include "panels/spectral/spectrum_plot_math.h"
#include "settings/dialogs/mem_select.h"
#include "settings/setup_file.h"
#include "support/test_support.h"
#include "support/event_wait.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

using spectraltest::answerMemSelect;

class SifInProgram : public spectraltest::SpectralProgram {
protected:
    // A spectral inverse stage of the channel configuration, beside the shown analyser.
    void setUpStage(int16_t channels, int stage)
    {
        master::MasterControl& w = *window;
        w.cmbBandwidth->setCurrentIndex(0);
        w.cmbConfig->setCurrentIndex(channels);
        w.optNumFilters[2]->click();
        w.cmbFilter[stage]->setCurrentIndex(settings::ftSpectralInverse);
        ASSERT_EQ(m.StageType[stage], settings::ftSpectralInverse);
        if (!w.btnSpecAnalyzer->Value())
            QTest::mouseClick(w.btnSpecAnalyzer, Qt::LeftButton);
        ASSERT_EQ(master::State().DisplayMode, 2);
        ASSERT_TRUE(analyser->shown);
        settle();
    }

    // Clicks the stage's Config button and runs body once the window is open and active.
    void whileOpen(int stage, const std::function<void(panels::CtlSIF&)>& body)
    {
        bool ran = false;
        ASSERT_TRUE(window->btnFilterConfig[stage]->isEnabled()) << "NumFilters " << m.NumFilters;
        QTimer::singleShot(0, window.get(), [&] {
            auto* w = qobject_cast<panels::CtlSIF*>(windows->ActiveConfigForm());
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isModal());
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            body(*w);
            ran = true;
            QTest::mouseClick(w->btnOK, Qt::LeftButton);
        });
        window->btnFilterConfig[stage]->Click();
        EXPECT_TRUE(ran);
    }

    // The unit holds the taps the program designed for the block.
    void expectTapsInUnit(int block)
    {
        const std::vector<int32_t> inUnit = unit->coefficients(block);
        bool anyNonZero = false;
        for (int k = 0; k < 1024; ++k) {
            ASSERT_EQ(inUnit[k], device::CoefWordFromSingle(config::Device().BlockCoefs(block, k))) << k;
            anyNonZero = anyNonZero || inUnit[k] != 0;
        }
        EXPECT_TRUE(anyNonZero);
    }
};

// Open, the take-over on the wire, the polled trace and its overload, Build, and the close.
TEST_F(SifInProgram, MeasureBuildAndClose)
{
    startConnected();
    setUpStage(settings::cmMono, 2);
    master::MasterControl& w = *window;
    m.SpecSettings.averagerMode = 4;
    m.SpecSettings.trace1Gain = 12;
    m.SifAverages[2] = 3;
    config::RefreshCountdown() = 5;
    settle();
    const settings::AnalyzerSettings before = m.SpecSettings;
    if (w.btnFilterActive[2]->Value() != 0)
        w.btnFilterActive[2]->Click();
    ASSERT_TRUE(w.btnFilterActive[2]->isEnabled());
    settle();

    whileOpen(2, [&](panels::CtlSIF& sif) {
        EXPECT_EQ(analyser->suspended, 1);
        EXPECT_EQ(analyser->resumed, 0);
        EXPECT_EQ(master::State().DisplayMode, 3);
        EXPECT_EQ(m.SpecSettings.trace1Source, 6);

        // The take-over's analyser commands and the routing of trace 1 go with the next send.
        std::vector<std::string> log = settle();
        EXPECT_TRUE(sent(log, "151:" + std::to_string(3 * 257 + 0x1010))) << "averaging";
        EXPECT_TRUE(sent(log, "150:" + std::to_string(0x4040))) << "clear";
        EXPECT_TRUE(sentCommand(log, 40)) << "routing";
        EXPECT_EQ(m.SpecSettings.trace1TapCode, config::TapPointCode(config::Device(), 6));

        // The poll asks for trace 1 only, and the trace becomes the yellow line.
        std::array<uint8_t, 512> bytes{};
        for (int i = 0; i < 512; ++i)
            bytes[i] = static_cast<uint8_t>(100 + (i * 13) % 80);
        unit->setSpectrum(1, bytes);
        unitsim::UnitStatus status = unit->status();
        status.statusWord2 = 0x8000;
        unit->setStatus(status);
        ASSERT_TRUE(tickUntil([&] { return device::Status().SpecTrace1Data[300] == bytes[300]; }, "line 300 of trace 1"));
        log = received();
        ASSERT_FALSE(log.empty());
        for (const std::string& e : log)
            EXPECT_EQ(e.rfind("161:", 0), 0u) << e;
        sif.tmrSifDisp_Timer();
        std::array<float, 460> yellow{};
        panels::ScaleSpectrumTrace(yellow, bytes, 700);
        ASSERT_FALSE(sif.pbxSpec->traces().empty());
        EXPECT_EQ(sif.pbxSpec->traces()[0].y, yellow);
        EXPECT_EQ(sif.YellowTraceOVLDisplay->text(), "OVL");
        status.statusWord2 = 0;
        unit->setStatus(status);
        ASSERT_TRUE(tickUntil([] { return device::Status().UnitStatusWord2 == 0; }, "status word 2 clear"));
        sif.tmrSifDisp_Timer();
        EXPECT_EQ(sif.YellowTraceOVLDisplay->text(), "Gain");

        // Build: when the click returns the unit holds the new taps, and the stage is switched in.
        received();
        const std::size_t boxes = shown.size();
        const std::optional<panels::SifTrace> curve = panels::BuildSifCurve(
            sif.inputTraceY, {m.SifLowerBin[2], m.SifUpperBin[2], m.SifMode[2], m.SifShape[2], 7200, 1024}, {});
        ASSERT_TRUE(curve);
        QTest::mouseClick(sif.btnBuild, Qt::LeftButton);
        EXPECT_EQ(shown.size(), boxes);
        expectTapsInUnit(2);
        EXPECT_EQ(m.SifCurve(2, 0), (*curve)[0]);
        EXPECT_EQ(m.SifCurve(2, 333), (*curve)[333]);
        EXPECT_EQ(sif.btnFilterActive->Value(), 1);
        EXPECT_EQ(w.btnFilterActive[2]->Value(), 1);
        EXPECT_EQ(m.StageActive[2], 1);
    });

    EXPECT_EQ(analyser->resumed, 1);
    EXPECT_EQ(master::State().DisplayMode, 2);
    settings::AnalyzerSettings expected = before;
    expected.averagerMode = 1;
    expected.clearAverager = 1;
    EXPECT_EQ(m.SpecSettings, expected);
    EXPECT_EQ(w.iconTag(), "1");
    EXPECT_EQ(config::RefreshCountdown(), 5);
    ASSERT_TRUE(testsupport::waitUntil([&] { return windows->ActiveConfigForm() == nullptr; }));
}

// Offline the window measures nothing. After the analyser ran on another signal (trace 1 on Left
// In) and the link was closed, or after a start without the unit, the window draws no yellow trace
// and says why, and Build says that nothing was measured and leaves the stored curve; the next
// Connect gives the stage's block the stored curve's design, the taps the unit got for that curve
// while connected. Connected, once the window has read its input, Build designs from it: a flat
// spectrum with Attack Noise and the flat shape gives 0 dB on every line.
TEST_F(SifInProgram, OfflineTheWindowMeasuresAndBuildsNothing)
{
    enum class Start { AnalyserRanThenDisconnect, ConnectedAndRead, WithoutTheUnit };
    struct Layout {
        int16_t channels;
        int stage;
        int block;
    };
    const Layout layouts[] = {{settings::cmMono, 2, 2}, {settings::cmStereoIndependent, 5, 4}};
    const Start starts[] = {Start::AnalyserRanThenDisconnect, Start::ConnectedAndRead, Start::WithoutTheUnit};
    // The stored curve: 0 to -9.9 dB in steps of 0.1 dB, again every 100 lines.
    const auto stored = [](int line) { return -0.1f * static_cast<float>(line % 100); };
    const std::string closed = "The Brimvale is not connected, so no spectrum of this stage's input has been measured."
                               "  The filter is left as it was.";
    for (const Layout& l : layouts) {
        std::vector<int32_t> storedTaps;  // what the unit got for the stored curve while connected
        for (const Start start : starts) {
            SCOPED_TRACE("stage " + std::to_string(l.stage) + ", start " + std::to_string(static_cast<int>(start)));
            restartFresh();
            startProgram(start != Start::WithoutTheUnit);
            setUpStage(l.channels, l.stage);
            m.SifMode[l.stage] = settings::soAttackNoise;
            m.SifShape[l.stage] = settings::osFlat;
            for (int i = 0; i < 460; ++i)
                m.SifCurve(l.stage, i) = stored(i);
            if (start != Start::WithoutTheUnit) {
                config::Device().BuildRequested[l.stage] = -1;
                config::FlagAllStagesChanged(config::Device());
                config::RefreshCountdown() = 5;
                settle();
                if (start == Start::AnalyserRanThenDisconnect)
                    storedTaps = unit->coefficients(l.block);
            }
            std::array<uint8_t, 512> spectrum{};
            if (start == Start::AnalyserRanThenDisconnect) {
                m.SpecSettings.trace1Source = settings::ssInput1;
                m.SpecSettings.traceSelect = settings::tcBoth;
                config::RefreshCountdown() = 5;
                settle();
                for (int i = 0; i < 512; ++i)
                    spectrum[i] = static_cast<uint8_t>(170 - (i * 7) % 90);
                unit->setSpectrum(1, spectrum);
                ASSERT_TRUE(tickUntil([&] { return device::Status().SpecTrace1Data[300] == spectrum[300]; },
                                      "the analyser's trace 1"));
                window->mnuDisconnect->trigger();
                ASSERT_EQ(device::Link().Connected, 0);
            } else if (start == Start::ConnectedAndRead) {
                spectrum.fill(100);
                unit->setSpectrum(1, spectrum);
            }

            const std::size_t boxes = shown.size();
            const int16_t requested = config::Device().BuildRequested[l.stage];
            whileOpen(l.stage, [&](panels::CtlSIF& sif) {
                const bool read = start == Start::ConnectedAndRead;
                if (read)
                    ASSERT_TRUE(tickUntil(
                        [&] {
                            sif.tmrSifDisp_Timer();
                            return sif.inputTraceRead;
                        },
                        "the window's reading of its input"));
                sif.tmrSifDisp_Timer();
                const auto& traces = sif.pbxSpec->traces();
                EXPECT_EQ(std::count_if(traces.begin(), traces.end(), [](const auto& t) { return t.colour == 0xFFFFu; }),
                          read ? 1 : 0);
                EXPECT_EQ(sif.pbxSpec->shownNote().toStdString(),
                          read ? "" : "Not connected: no spectrum read from the unit");
                QTest::mouseClick(sif.btnBuild, Qt::LeftButton);
                if (read) {
                    EXPECT_EQ(shown.size(), boxes);
                    for (int i : {0, 99, 250, 459})
                        EXPECT_EQ(m.SifCurve(l.stage, i), 0.0f) << i;
                    expectTapsInUnit(l.block);
                    EXPECT_NE(unit->coefficients(l.block), storedTaps);
                    return;
                }
                ASSERT_EQ(shown.size(), boxes + 1);
                EXPECT_EQ(shown.back().prompt, closed);
                EXPECT_EQ(shown.back().title, "Brimvale");
                for (int i = 0; i < 460; ++i)
                    ASSERT_EQ(m.SifCurve(l.stage, i), stored(i)) << i;
                EXPECT_EQ(config::Device().BuildRequested[l.stage], requested);
            });
            if (start == Start::ConnectedAndRead)
                continue;

            if (!unit)
                attachUnit();
            else
                received();
            window->mnuConnect->trigger();
            ASSERT_NE(device::Link().Connected, 0);
            const std::vector<std::string> log = settle();
            EXPECT_TRUE(sent(log, "90:" + std::to_string((l.block - 1) * 4096))) << "the block's design";
            ASSERT_FALSE(storedTaps.empty());
            EXPECT_EQ(unit->coefficients(l.block), storedTaps);
            EXPECT_EQ(m.SifCurve(l.stage, 250), stored(250));
        }
    }
}

// A full configuration while the window is open (the link's answer to a restarted unit) loads
// every stage's window hidden inside the window's own take-over: each gives back to the open
// window, the analyser stays stopped, and the close gives the user's analyser back.
TEST_F(SifInProgram, NestedTakeOversGiveBackInReverseOrder)
{
    startConnected();
    setUpStage(settings::cmMono, 2);
    m.BbType[1] = settings::bbAsif;
    m.SpecSettings.trace1Gain = 10;
    m.SpecSettings.trace2Gain = -20;
    config::RefreshCountdown() = 5;
    settle();
    const settings::AnalyzerSettings before = m.SpecSettings;

    whileOpen(2, [&](panels::CtlSIF&) {
        settle();
        settings::AnalyzerSettings taken = m.SpecSettings;
        config::ConfigureDevice(true);
        taken.clearAverager = 1;
        EXPECT_EQ(m.SpecSettings, taken);
        EXPECT_EQ(master::State().DisplayMode, 3);
        EXPECT_EQ(analyser->suspended, 1);
        EXPECT_EQ(analyser->resumed, 0);
        settle();
        // 10^(0/20) x 128: the window's own gain.
        EXPECT_EQ(unit->lastValue(157), 128);
    });

    EXPECT_EQ(analyser->resumed, 1);
    EXPECT_EQ(master::State().DisplayMode, 2);
    settings::AnalyzerSettings expected = before;
    expected.averagerMode = settings::avgExponential;
    expected.clearAverager = 1;
    EXPECT_EQ(m.SpecSettings, expected);
    settle();
    // round(10^(10/20) x 128) and round(10^(-20/20) x 128).
    EXPECT_EQ(unit->lastValue(157), 405);
    EXPECT_EQ(unit->lastValue(158), 13);
}

// Trace 1 listens to the stage's input in every channel configuration.
TEST_F(SifInProgram, TraceOneFollowsTheStageInput)
{
    startConnected();
    struct Case {
        int16_t channels;
        int stage;
        int16_t source;
    };
    const Case cases[] = {{settings::cmMono, 3, 7},
                          {settings::cmStereoIndependent, 4, settings::ssInput2},
                          {settings::cmStereoLinked, 2, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        setUpStage(c.channels, c.stage);
        whileOpen(c.stage, [&](panels::CtlSIF&) {
            EXPECT_EQ(m.SpecSettings.trace1Source, c.source);
            const std::vector<std::string> log = settle();
            EXPECT_TRUE(sentCommand(log, 40));
            EXPECT_EQ(m.SpecSettings.trace1TapCode, config::TapPointCode(config::Device(), c.source));
        });
        settle();
    }
}

// Edits in the open window and what the next ticks send: the analyser's commands at once, the
// amount and output gain with the stage, the band and operation nothing until the next Build.
TEST_F(SifInProgram, EditsReachTheUnitByTheirClass)
{
    startConnected();
    setUpStage(settings::cmMono, 2);
    struct Case {
        const char* control;
        const char* text;  // typed; nullptr clicks the control
        const char* sent;  // an entry the unit gets; "" nothing at all, "*" something
    };
    const Case cases[] = {
        {"txtGain", "40", "157:12800"},
        {"txtAverages", "100", "151:5911"},
        {"btnRun", nullptr, "150:32896"},
        {"btnClear", nullptr, "150:49344"},
        {"btnRun", nullptr, "150:0"},
        {"txtHiAttack", "2000", ""},
        {"txtLoAttack", "1000", ""},
        {"ModeSelect(1)", nullptr, ""},
        {"ROSSelect(2)", nullptr, ""},
        {"txtRange", "50", "*"},
        {"txtFilterGain", "6", "*"},
    };
    whileOpen(2, [&](panels::CtlSIF& sif) {
        settle();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.control) + " " + (c.text ? c.text : "click"));
            QWidget* control = sif.findChild<QWidget*>(c.control);
            ASSERT_NE(control, nullptr);
            if (auto* box = qobject_cast<common::NumericBox*>(control)) {
                QTest::mouseClick(box, Qt::LeftButton);
                box->selectAll();
                QTest::keyClicks(box, c.text);
                QTest::keyClick(box, Qt::Key_Return);
            } else if (auto* option = qobject_cast<QRadioButton*>(control)) {
                // On the round button: a short caption does not reach the middle of the control.
                QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
            } else {
                QTest::mouseClick(control, Qt::LeftButton);
            }
            std::vector<std::string> log = settle();
            std::erase_if(log, [](const std::string& e) { return e.rfind("161:", 0) == 0; });
            if (std::string(c.sent) == "*")
                EXPECT_FALSE(log.empty());
            else if (std::string(c.sent).empty())
                EXPECT_TRUE(log.empty()) << log.front();
            else
                EXPECT_TRUE(sent(log, c.sent));
        }
        EXPECT_EQ(m.SifMode[2], settings::soAttackNoise);
        EXPECT_EQ(m.SifShape[2], settings::osVoice);
        EXPECT_EQ(m.SifLowerBin[2], 141);
    });
}

// Limits typed the moment the window has opened, while the analyser runs and the machine is busy
// drawing: the press or Tab that brings the focus selects the box's text there and then, so
// that keys typed ahead of the event loop replace it and nothing left for later selects what
// they typed. Here the loop runs after the first key of each limit, as it may on a busy machine,
// and after the limits the display timer and the poll run: nothing the window does by itself
// writes over them. At 7200 Hz a line is 7.03125 Hz wide: "300" is line 42 (300 / 7.03125 - 1 =
// 41.7), shown as 43 x 7.03125 = 302 Hz; "2000" is line 283 (283.4), shown as 1997 Hz. Ten
// openings, the lower box reached by a click and the upper by Tab, then the other way round.
TEST_F(SifInProgram, LimitsTypedAtOnceAfterTheWindowOpensAreKept)
{
    startConnected();
    setUpStage(settings::cmMono, 2);
    // Focus by a click on the box, or by Tab from the slider before it in the window's order.
    const auto focusAndType = [](common::NumericBox* box, common::Slider* before, bool click, const char* text) {
        if (click) {
            QTest::mouseClick(box, Qt::LeftButton);
        } else {
            before->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(before, Qt::Key_Tab);
        }
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClick(box, text[0]);
        QCoreApplication::processEvents();
        QTest::keyClicks(box, text + 1);
        QTest::keyClick(box, Qt::Key_Tab);
    };
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        m.SifLowerBin[2] = 0;
        m.SifUpperBin[2] = 459;
        const bool lowerByClick = round % 2 == 0;
        whileOpen(2, [&](panels::CtlSIF& sif) {
            QSignalSpy ticks(&sif.tmrSifDisp, &QTimer::timeout);
            focusAndType(sif.txtLoAttack, sif.sldrLoAttack, lowerByClick, "300");
            focusAndType(sif.txtHiAttack, sif.sldrHiAttack, !lowerByClick, "2000");
            EXPECT_EQ(sif.txtLoAttack->text().toStdString(), "302");
            EXPECT_EQ(sif.txtHiAttack->text().toStdString(), "1997");
            ASSERT_TRUE(testsupport::waitUntil([&] { return ticks.count() >= 2; })) << "the display ticks";
            settle();
            tick(3);
            EXPECT_EQ(sif.txtLoAttack->text().toStdString(), "302");
            EXPECT_EQ(sif.txtHiAttack->text().toStdString(), "1997");
            EXPECT_EQ(m.SifLowerBin[2], 42);
            EXPECT_EQ(m.SifUpperBin[2], 283);
        });
    }
}

// A gain typed without Enter stays in its box while the user looks at another window of the
// program: coming back activates the window again, which refreshes the analyser's controls but
// leaves the box he is typing in; leaving the box then stores the gain (command 157 with
// 10^(20 / 20) x 128 = 1280). An averages count typed the same way stays as well.
TEST_F(SifInProgram, ABoxBeingTypedInKeepsItsTextWhenTheWindowIsActivatedAgain)
{
    startConnected();
    setUpStage(settings::cmMono, 2);
    m.SifAnalyzerGain[2] = 12;
    m.SifAverages[2] = 3;
    whileOpen(2, [&](panels::CtlSIF& sif) {
        settle();
        for (common::NumericBox* box : {sif.txtGain, sif.txtAverages}) {
            SCOPED_TRACE(box->objectName().toStdString());
            const char* typed = box == sif.txtGain ? "20" : "64";
            QTest::mouseClick(box, Qt::LeftButton);
            box->selectAll();
            QTest::keyClicks(box, typed);
            QWidget other;
            other.show();
            QApplication::setActiveWindow(&other);
            QApplication::setActiveWindow(&sif);
            ASSERT_TRUE(sif.isActiveWindow());
            ASSERT_TRUE(box->hasFocus());
            EXPECT_EQ(box->text().toStdString(), typed);
            QTest::keyClick(box, Qt::Key_Tab);
            EXPECT_EQ(box->text().toStdString(), typed);
        }
        EXPECT_EQ(m.SpecSettings.trace1Gain, 20);
        EXPECT_EQ(m.SifAnalyzerGain[2], 20);
        EXPECT_EQ(m.SifAverages[2], 6);
        EXPECT_TRUE(sent(settle(), "157:1280"));
    });
}

// A setup may hold an analyser gain below the window's slider (0 to 40 dB): the window opens with
// box, slider and the unit's gain (command 157, 10^(dB/20) x 128) on the slider's end, and a
// typed gain is stored clamped to the slider although the slider does not move.
TEST_F(SifInProgram, AStoredGainBelowTheSliderIsShownAndSentAtItsEnd)
{
    startConnected();
    setUpStage(settings::cmMono, 2);
    struct Case {
        int16_t stored;
        const char* typed;
    };
    const Case cases[] = {{-20, "0"}, {-40, "-10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        m.SifAnalyzerGain[2] = c.stored;
        whileOpen(2, [&](panels::CtlSIF& sif) {
            settle();
            EXPECT_EQ(sif.txtGain->text(), "0");
            EXPECT_EQ(sif.sldrGain->Position(), 0);
            EXPECT_EQ(m.SpecSettings.trace1Gain, 0);
            EXPECT_EQ(m.SifAnalyzerGain[2], 0);
            EXPECT_EQ(unit->lastValue(157), 128);

            config::RefreshCountdown() = 0;
            QTest::mouseClick(sif.txtGain, Qt::LeftButton);
            sif.txtGain->selectAll();
            QTest::keyClicks(sif.txtGain, c.typed);
            QTest::keyClick(sif.txtGain, Qt::Key_Return);
            EXPECT_EQ(m.SifAnalyzerGain[2], 0);
            EXPECT_EQ(m.SpecSettings.trace1Gain, 0);
            EXPECT_EQ(sif.txtGain->text(), "0");
            EXPECT_EQ(config::RefreshCountdown(), 5);
            settle();
            EXPECT_EQ(unit->lastValue(157), 128);
        });
        settle();
    }
}

// The stage keeps the analyser gain the window showed: opened and closed without an edit, a
// gain below the slider is 0 in the model and in the settings file the exit writes; a gain on the
// slider stays as it was.
TEST_F(SifInProgram, TheShownGainIsKeptUpToTheSettingsFile)
{
    startConnected();
    setUpStage(settings::cmMono, 2);
    struct Case {
        int16_t stored, kept;
    };
    const Case cases[] = {{25, 25}, {40, 40}, {-40, 0}, {-1, 0}, {-20, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        m.SifAnalyzerGain[2] = c.stored;
        whileOpen(2, [&](panels::CtlSIF& sif) {
            settle();
            EXPECT_EQ(sif.txtGain->text().toInt(), c.kept);
            EXPECT_EQ(m.SifAnalyzerGain[2], c.kept);
        });
        settle();
        EXPECT_EQ(m.SifAnalyzerGain[2], c.kept);
    }
    // The last case (-20) at exit.
    const std::filesystem::path settingsFile = common::programDataDir() / "brimvalex.set";
    std::filesystem::remove(settingsFile);
    window->close();
    ASSERT_TRUE(std::filesystem::exists(settingsFile));
    auto saved = std::make_unique<settings::ConfigModel>();
    ASSERT_TRUE(settings::LoadSetupFile(*saved, config::DspLimits{}, settingsFile.string(), 1, -1));
    EXPECT_EQ(saved->StageType[2], settings::ftSpectralInverse);
    EXPECT_EQ(saved->SifAnalyzerGain[2], 0);
}

TEST_F(SifInProgram, StoreAndRecall)
{
    testsupport::TempDir folder;
    startConnected();
    m.WorkingFolder = folder.path().string();
    setUpStage(settings::cmMono, 2);
    m.SifLowerBin[2] = 40;
    m.SifUpperBin[2] = 120;
    m.SifMode[2] = settings::soAttackNoise;
    for (int i = 0; i < 460; ++i)
        m.SifCurve(2, i) = -0.05f * static_cast<float>(i % 200);

    whileOpen(2, [&](panels::CtlSIF& sif) {
        settle();
        answerMemSelect(&sif, "mine");
        QTest::mouseClick(sif.btnStore, Qt::LeftButton);
        ASSERT_TRUE(std::filesystem::is_regular_file(folder / "mine.sif"));
        std::vector<std::string> log = settle();
        EXPECT_FALSE(sentCommand(log, 90)) << "a store sends nothing";

        // Another band and curve, then the stored ones back: shown, and their taps sent at once.
        sif.ModeSelect[0]->click();
        QTest::mouseClick(sif.txtLoAttack, Qt::LeftButton);
        sif.txtLoAttack->selectAll();
        QTest::keyClicks(sif.txtLoAttack, "1000");
        QTest::keyClick(sif.txtLoAttack, Qt::Key_Return);
        EXPECT_NE(m.SifLowerBin[2], 40);
        for (int i = 0; i < 460; ++i)
            m.SifCurve(2, i) = -30;
        settle();
        answerMemSelect(&sif, "mine");
        QTest::mouseClick(sif.btnRecall, Qt::LeftButton);
        log = received();
        EXPECT_EQ(m.SifLowerBin[2], 40);
        EXPECT_EQ(sif.txtLoAttack->text(), "288");
        EXPECT_TRUE(sif.ModeSelect[1]->isChecked());
        EXPECT_EQ(sif.fraLoAttack->title(), "Lower Noise Limit");
        EXPECT_FLOAT_EQ(m.SifCurve(2, 150), -7.5f);
        EXPECT_TRUE(sent(log, "90:4096")) << "the recalled curve's taps";
        expectTapsInUnit(2);

        // A cancelled recall changes and sends nothing.
        answerMemSelect(&sif, "");
        QTest::mouseClick(sif.btnRecall, Qt::LeftButton);
        log = received();
        EXPECT_FALSE(sentCommand(log, 90));
        EXPECT_EQ(m.SifLowerBin[2], 40);
    });
}

} // namespace
