// The analyser settings belong to the user: the spectral inverse and ASIF windows borrow them,
// shown or loaded hidden, and every start, connect, window and report leaves the unit and the
// settings file with the user's gains. Every full configuration measures afresh with them, and
// where the user has none the analyser starts as a new user first sees it.
#include "analysis/analyser_fixture.h"

#include "analysis/report/current_report.h"
#include "common/widgets/graphic_button.h"
#include "menus/menus_fixture.h"
#include "settings/dialogs/setup_dialogs.h"
#include "support/event_wait.h"
#include "support/test_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>

namespace {

using ModelEdit = std::function<void(settings::ConfigModel&)>;

// Commands 150 (run and clear), 157 and 158 (trace gains).
constexpr int ClearedAndRunning = 0x4040;
constexpr int Held = 0x8080;
constexpr int ZeroDbWord = 128;  // 10^(0/20) x 128
constexpr int TenDbWord = 405;   // round(10^(10/20) x 128) = round(404.77)
constexpr int TwentyDbWord = 1280;  // 10^(20/20) x 128

class AnalyserRecordTest : public analysistest::AnalyserTest {
protected:
    // A setup file of the defaults with edit applied.
    static void writeSetupFile(const std::string& path, const ModelEdit& edit)
    {
        auto m = std::make_unique<settings::ConfigModel>();
        settings::InitSettings(*m, config::Limits());
        edit(*m);
        ASSERT_TRUE(settings::SaveSetupFile(*m, path, 0));
    }

    // The settings file the program starts from: trace gains 10 dB and -20 dB.
    static void writeSettingsFile(int16_t stage1Type, int16_t broadband1Type)
    {
        writeSetupFile(settingsFile(), [&](settings::ConfigModel& m) {
            m.StageType[1] = stage1Type;
            m.BbType[1] = broadband1Type;
            m.SpecSettings.trace1Gain = 10;
            m.SpecSettings.trace2Gain = -20;
        });
    }

    // The analyser record a file holds.
    static settings::AnalyzerSettings recordIn(const std::string& path)
    {
        auto m = std::make_unique<settings::ConfigModel>();
        config::DspLimits limits = config::Limits();
        EXPECT_TRUE(settings::LoadSetupFile(*m, limits, path, 1, 0)) << path;
        return m->SpecSettings;
    }

    static std::string settingsFile() { return (common::programDataDir() / settings::SettingsFileName).string(); }

    // Ticks until nothing is left to send, twice over: what a give-back re-arms goes out too.
    void quiet()
    {
        for (int round = 0; round < 2; ++round) {
            settleTicks();
            QCoreApplication::processEvents();
            tick(3);
        }
        settleTicks();
    }

    // Clicks a Config button, lets the window's take-over reach the unit, does meanwhile what
    // the test asks, and closes the window with OK.
    void openAndClose(common::GraphicButton* config, const std::function<void()>& meanwhile = {})
    {
        ASSERT_TRUE(config->isEnabled());
        bool closed = false;
        QTimer::singleShot(0, window.get(), [&] {
            panels::ConfigWindow* w = windows->ActiveConfigForm();
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(testsupport::waitUntil([w] { return w->isActiveWindow(); }));
            quiet();
            if (meanwhile)
                meanwhile();
            QTest::mouseClick(w->btnOK, Qt::LeftButton);
            closed = true;
        });
        config->Click();
        EXPECT_TRUE(closed);
    }

    // What the analyser's trace frames show: each list's signal and gain box, and the slider
    // where the gain lies in its range.
    void expectShown(const char* signal1, int16_t gain1, const char* signal2, int16_t gain2)
    {
        EXPECT_EQ(display->cmbYellowSignalSelect->currentText().toStdString(), signal1);
        EXPECT_EQ(display->cmbBlueSignalSelect->currentText().toStdString(), signal2);
        EXPECT_EQ(display->txtYellowGain->text().toInt(), gain1);
        EXPECT_EQ(display->txtBlueGain->text().toInt(), gain2);
        EXPECT_EQ(display->sldrYellowGain->Position(), gain1);
        EXPECT_EQ(display->sldrBlueGain->Position(), gain2);
    }

    // The main window's close box: the shut-down writes the settings file.
    void exitProgram()
    {
        window->close();
        windows.reset();
        device::DisconnectLorn(false);
        services.reset();
        window.reset();
    }
};

TEST_F(AnalyserRecordTest, UserGainsSurviveEveryStartConnectWindowAndReport)
{
    struct Setup {
        const char* name;
        int16_t stage1Type;
        int16_t broadband1Type;
    };
    const Setup setups[] = {{"no spectral stage", settings::ftLowpass, settings::bbNoiseReducer},
                            {"spectral inverse", settings::ftSpectralInverse, settings::bbNoiseReducer},
                            {"ASIF", settings::ftLowpass, settings::bbAsif},
                            {"both", settings::ftSpectralInverse, settings::bbAsif}};
    struct Action {
        const char* name;
        std::function<void()> act;
    };
    const Action actions[] = {
        {"start-up", [] {}},
        {"disconnect and connect",
         [&] {
             window->mnuDisconnect_Click();
             window->mnuConnect_Click();
         }},
        {"stage 1 window, then broadband 1 window",
         [&] {
             openAndClose(window->btnFilterConfig[1]);
             openAndClose(window->btnBroadbandConfig[1]);
         }},
        {"setup report",
         [&] {
             std::string text;
             EXPECT_TRUE(analysis::BuildCurrentSetupReport(*window, text));
         }},
    };
    // round(10^(10/20) x 128) = round(404.77) and round(10^(-20/20) x 128) = round(12.8).
    constexpr int Gain1Word = 405;
    constexpr int Gain2Word = 13;
    for (const Setup& s : setups) {
        for (const Action& a : actions) {
            SCOPED_TRACE(std::string(s.name) + ": " + a.name);
            freshProgramState();
            writeSettingsFile(s.stage1Type, s.broadband1Type);
            startProgram();
            ASSERT_EQ(settings::Model().StageType[1], s.stage1Type);
            ASSERT_EQ(settings::Model().BbType[1], s.broadband1Type);
            // What is read at the end must be what the exit wrote.
            ASSERT_TRUE(std::filesystem::remove(settingsFile()));
            quiet();
            a.act();
            quiet();
            EXPECT_EQ(unit->lastValue(157), Gain1Word);
            EXPECT_EQ(unit->lastValue(158), Gain2Word);
            EXPECT_EQ(settings::Model().SpecSettings.trace1Gain, 10);
            EXPECT_EQ(settings::Model().SpecSettings.trace2Gain, -20);
            exitProgram();
            freshProgramState();
            ASSERT_TRUE(settings::LoadSetupFile(settingsFile(), 1));
            EXPECT_EQ(settings::Model().SpecSettings.trace1Gain, 10);
            EXPECT_EQ(settings::Model().SpecSettings.trace2Gain, -20);
        }
    }
}

// After every full configuration the unit clears its averager and runs, with the user's signals
// and gains where the lists offer them, and otherwise with the signal's first choice at 0 dB.
// Mono with the default stages: the equaliser takes code 6 and is in use, so word 40 is
// 6 x 1024 + 6 with Trace 1 on the broadband output (the equaliser's input), word 41 is
// 6 x 1024 + 14 with Trace 2 on the equaliser output and 6 x 1024 + 30 on the line output.
TEST_F(AnalyserRecordTest, FullConfigurationsClearRunAndKeepTheUsersSignals)
{
    testsupport::TempDir folder;
    const std::string opened = (folder / "opened.jvx").string();
    int fullConfigurations = 0;
    struct Row {
        const char* name;
        int16_t bandwidth;
        std::function<void()> act;
    };
    const Row rows[] = {
        {"start-up", settings::bw3k2, [] {}},
        {"disconnect and connect", settings::bw3k2,
         [&] {
             window->mnuDisconnect_Click();
             window->mnuConnect_Click();
         }},
        {"bandwidth change", settings::bw3k2, [&] { window->cmbBandwidth->setCurrentIndex(1); }},
        {"status bit 9", 4,
         [&] {
             const int before = fullConfigurations;
             unit->setToggleBit9(true);
             tickUntil([&] { return fullConfigurations > before; }, "the status bit's full configuration");
             unit->setToggleBit9(false);
         }},
        {"File > Open", settings::bw3k2,
         [&] {
             settings::Model().WorkingFolder = folder.path().string();
             menustest::onModal<settings::dialogs::RecSet>([](settings::dialogs::RecSet& d) {
                 d.txtFileName()->clear();
                 QTest::keyClicks(d.txtFileName(), "opened.jvx");
                 QTest::mouseClick(d.btnOK(), Qt::LeftButton);
             });
             window->mnuOpen_Click();
         }},
    };
    struct Setup {
        const char* name;
        int16_t trace2Source;  // of the user's record
        const char* signal2;  // after
        int16_t gain2;
        int word41;
        int word158;
    };
    // Mono offers no second equaliser.
    const Setup setups[] = {{"signals offered", settings::ssEqOutput1, "Equalizer Output", 20, 6158, TwentyDbWord},
                            {"a signal no longer offered", settings::ssEqOutput2, "Line Output", 0, 6174, ZeroDbWord}};
    for (const Setup& setup : setups) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(setup.name) + ": " + row.name);
            const ModelEdit users = [&](settings::ConfigModel& m) {
                m.BandwidthIndex = row.bandwidth;
                m.SpecSettings.trace1Source = settings::ssBroadband1;
                m.SpecSettings.trace1Gain = 10;
                m.SpecSettings.trace2Source = setup.trace2Source;
                m.SpecSettings.trace2Gain = 20;
            };
            freshProgramState();
            writeSetupFile(settingsFile(), users);
            writeSetupFile(opened, users);
            startProgram();
            const auto recompute = master::Hooks().recomputeStages;
            master::Hooks().recomputeStages = [&, recompute](master::MasterControl& w) {
                ++fullConfigurations;
                recompute(w);
            };
            quiet();
            if (std::string(row.name) != "start-up") {
                // The user's record as a setup left it, the spectrum held, peaks kept.
                users(settings::Model());
                display->btnRun->Click();
                ASSERT_EQ(display->btnRun->Value(), 0);
                display->cmbAveragerMode->setCurrentIndex(2);
                quiet();
                ASSERT_EQ(unit->lastValue(150), Held);
                ASSERT_EQ(unit->lastValue(158), TwentyDbWord);
                row.act();
                quiet();
            }
            EXPECT_EQ(unit->lastValue(150), ClearedAndRunning);
            EXPECT_EQ(unit->lastValue(40), 6150);
            EXPECT_EQ(unit->lastValue(41), setup.word41);
            EXPECT_EQ(unit->lastValue(157), TenDbWord);
            EXPECT_EQ(unit->lastValue(158), setup.word158);
            expectShown("Broadband Output", 10, setup.signal2, setup.gain2);
            EXPECT_EQ(display->btnRun->Value(), 1);
            exitProgram();
        }
    }
}

// With no settings of the user's, at a first start and after File > New, the analyser starts on
// the first input and the line output at 0 dB, averaging exponential; a settings file keeps its
// own signals. Word 41 is 6 x 1024 + 14 on the equaliser output and 6 x 1024 + 30 on the line
// output; word 40 6 x 1024 + 0 on the first input and 6 x 1024 + 6 on the broadband output.
TEST_F(AnalyserRecordTest, WithoutTheUsersSettingsTheAnalyserStartsAsANewUsersDoes)
{
    struct Case {
        const char* name;
        bool settingsFile;
        bool fileNew;
        const char* signal1;
        const char* signal2;
        int16_t gain1, gain2;
        int word40, word41, word157, word158;
        int16_t source1, source2;  // written at exit
    };
    const Case cases[] = {
        {"empty data folder", false, false, "Left In", "Line Output", 0, 0, 6144, 6174, ZeroDbWord, ZeroDbWord,
         settings::ssInput1, settings::ssLineOutput1},
        {"File > New", true, true, "Left In", "Line Output", 0, 0, 6144, 6174, ZeroDbWord, ZeroDbWord,
         settings::ssInput1, settings::ssLineOutput1},
        {"settings file", true, false, "Broadband Output", "Equalizer Output", 10, 20, 6150, 6158, TenDbWord,
         TwentyDbWord, settings::ssBroadband1, settings::ssEqOutput1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshProgramState();
        if (c.settingsFile)
            writeSetupFile(settingsFile(), [](settings::ConfigModel& m) {
                m.SpecSettings.trace1Source = settings::ssBroadband1;
                m.SpecSettings.trace1Gain = 10;
                m.SpecSettings.trace2Source = settings::ssEqOutput1;
                m.SpecSettings.trace2Gain = 20;
            });
        else
            ASSERT_FALSE(std::filesystem::exists(settingsFile()));
        startProgram();
        quiet();
        if (c.fileNew) {
            display->cmbAveragerMode->setCurrentIndex(2);
            window->mnuNew_Click();
            quiet();
        }
        expectShown(c.signal1, c.gain1, c.signal2, c.gain2);
        EXPECT_EQ(display->cmbAveragerMode->currentText().toStdString(), "Exponential");
        EXPECT_EQ(unit->lastValue(40), c.word40);
        EXPECT_EQ(unit->lastValue(41), c.word41);
        EXPECT_EQ(unit->lastValue(157), c.word157);
        EXPECT_EQ(unit->lastValue(158), c.word158);
        // What is read at the end must be what the exit wrote.
        std::filesystem::remove(settingsFile());
        exitProgram();
        const settings::AnalyzerSettings kept = recordIn(settingsFile());
        EXPECT_EQ(kept.trace1Source, c.source1);
        EXPECT_EQ(kept.trace2Source, c.source2);
        EXPECT_EQ(kept.trace1Gain, c.gain1);
        EXPECT_EQ(kept.trace2Gain, c.gain2);
        EXPECT_EQ(kept.averagerMode, settings::avgExponential);
    }
}

// The spectral inverse window borrows the analyser: a full configuration meanwhile and a save of
// the settings file (the desktop saving its session) see the borrowed settings in the model, but
// the analyser shows the user's again once the window is closed, and the file gets his. Stage 1,
// whose taps the program designs, gives the equaliser code 10: word 40 is 10 x 1024 + 10 with
// Trace 1 on the broadband output.
TEST_F(AnalyserRecordTest, TheUsersRecordIsShownAndSavedAroundASpectralWindow)
{
    writeSetupFile(settingsFile(), [](settings::ConfigModel& m) {
        m.StageType[1] = settings::ftSpectralInverse;
        m.SifAnalyzerGain[1] = 30;
        m.SpecSettings.trace1Source = settings::ssBroadband1;
        m.SpecSettings.trace1Gain = 10;
        m.SpecSettings.trace2Source = settings::ssEqOutput1;
        m.SpecSettings.trace2Gain = 20;
    });
    startProgram();
    quiet();
    windows->ShowDisplay(2);
    const settings::AnalyzerSettings& model = settings::Model().SpecSettings;
    openAndClose(window->btnFilterConfig[1], [&] {
        // Borrowed: Trace 1 on the stage's input at the window's own gain.
        ASSERT_EQ(model.trace1Source, settings::ssInput1);
        ASSERT_EQ(model.trace1Gain, 30);
        config::ConfigureDevice(true);
        quiet();
        ASSERT_TRUE(std::filesystem::remove(settingsFile()));
        window->SaveSettingsFile();
        EXPECT_EQ(model.trace1Source, settings::ssInput1);
        EXPECT_EQ(model.trace1Gain, 30);
        const settings::AnalyzerSettings saved = recordIn(settingsFile());
        EXPECT_EQ(saved.trace1Source, settings::ssBroadband1);
        EXPECT_EQ(saved.trace1Gain, 10);
        EXPECT_EQ(saved.trace2Source, settings::ssEqOutput1);
        EXPECT_EQ(saved.trace2Gain, 20);
    });
    quiet();
    EXPECT_EQ(model.trace1Source, settings::ssBroadband1);
    EXPECT_EQ(model.trace1Gain, 10);
    expectShown("Broadband Output", 10, "Equalizer Output", 20);
    EXPECT_EQ(unit->lastValue(40), 10250);
    EXPECT_EQ(unit->lastValue(157), TenDbWord);
}

} // namespace
