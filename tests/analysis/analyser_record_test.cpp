// The analyser settings belong to the user: the spectral inverse and ASIF windows borrow them,
// shown or loaded hidden, and every start, connect, window and report leaves the unit and the
// settings file with the user's gains. Every full configuration measures afresh with them, and
// where the user has none the analyser starts as a new user first sees it.
#include "analysis/analyser_fixture.h"

#include "analysis/printing/page_context_source.h"
#include "analysis/printing/spectrum_page.h"
#include "analysis/report/current_report.h"
#include "common/widgets/graphic_button.h"
#include "menus/menus_fixture.h"
#include "printing/recording_surface.h"
#include "settings/dialogs/setup_dialogs.h"
#include "support/event_wait.h"
#include "support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>
#include <set>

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

    // File > Open of a setup file in the folder, named in the dialog.
    void openSetupFile(const std::string& folder, const char* name)
    {
        settings::Model().WorkingFolder = folder;
        menustest::onModal<settings::dialogs::RecSet>([name](settings::dialogs::RecSet& d) {
            d.txtFileName()->clear();
            QTest::keyClicks(d.txtFileName(), name);
            QTest::mouseClick(d.btnOK(), Qt::LeftButton);
        });
        window->mnuOpen_Click();
    }

    // Counts the full configurations from here on.
    void countFullConfigurations(int& count)
    {
        const auto recompute = master::Hooks().recomputeStages;
        master::Hooks().recomputeStages = [&count, recompute](master::MasterControl& w) {
            ++count;
            recompute(w);
        };
    }

    // The unit's status bit 9 flips at the 11 kHz bandwidth: the program configures the unit anew.
    void statusBit9Configuration(const int& fullConfigurations)
    {
        const int before = fullConfigurations;
        unit->setToggleBit9(true);
        tickUntil([&] { return fullConfigurations > before; }, "the status bit's full configuration");
        unit->setToggleBit9(false);
    }

    // The traces the poll asked for in some ticks: 161 for Trace 1, 162 for Trace 2.
    std::set<int> tracesPolled(int ticks)
    {
        received();
        std::set<int> asked;
        for (int i = 0; i < ticks; ++i) {
            tickUntil([] { return device::Link().PendingTicks == 0; }, "no poll outstanding");
            tick();
            for (const std::string& e : received())
                if (e.rfind("161:", 0) == 0 || e.rfind("162:", 0) == 0)
                    asked.insert(std::stoi(e.substr(0, 3)));
        }
        return asked;
    }

    // The averager line of the analyser's printed page.
    std::string printedAverages()
    {
        printtest::RecordingSurface page;
        EXPECT_TRUE(analysis::PrintSpectrumAnalyzer(page, analysis::CurrentPageContext(*window), display->PageView(),
                                                    false));
        for (const printtest::PrintOp& op : page.ops)
            if (op.kind == printtest::PrintOp::Text && op.text.find("Num. Avgs") != std::string::npos)
                return op.text;
        return "";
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
        {"status bit 9", 4, [&] { statusBit9Configuration(fullConfigurations); }},
        {"File > Open", settings::bw3k2, [&] { openSetupFile(folder.path().string(), "opened.jvx"); }},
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
            countFullConfigurations(fullConfigurations);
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

namespace {

// Every full configuration shows the averages count and the trace choice the model holds, in the
// boxes, on the printed page and in what the unit gets: command 151 is n x 257 + 0x1010 for 2^n
// averages, exponential. From 256 averages with both traces: File > New (2 averages, Trace 2
// only), File > Open of a setup with 8 averages and Trace 1 only, also while the analyser is
// minimised, and a bandwidth change, which keeps both.
TEST_F(AnalyserRecordTest, BoxesShowTheAveragesAndTracesOfEveryFullConfiguration)
{
    testsupport::TempDir folder;
    const std::string opened = (folder / "opened.jvx").string();
    writeSetupFile(opened, [](settings::ConfigModel& m) {
        m.SpecSettings.averagesExp = 3;
        m.SpecSettings.averagerMode = settings::avgExponential;
        m.SpecSettings.traceSelect = settings::tcTrace1;
    });
    const auto fileOpen = [&] { openSetupFile(folder.path().string(), "opened.jvx"); };
    struct Row {
        const char* name;
        bool minimised;
        std::function<void()> act;
        int16_t averagesExp;
        const char* averages;
        int word151;
        int16_t select;
        bool yellow, blue;
        std::set<int> polled;
    };
    const Row rows[] = {
        {"File > New", false, [&] { window->mnuNew_Click(); }, 1, "2", 0x1111, settings::tcTrace2, false, true, {162}},
        {"File > Open", false, fileOpen, 3, "8", 0x1313, settings::tcTrace1, true, false, {161}},
        {"File > Open while minimised", true, fileOpen, 3, "8", 0x1313, settings::tcTrace1, true, false, {161}},
        {"bandwidth change", false, [&] { window->cmbBandwidth->setCurrentIndex(1); }, 8, "256", 0x1818,
         settings::tcBoth, true, true, {161, 162}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshProgramState();
        writeSetupFile(settingsFile(), [](settings::ConfigModel& m) {
            m.SpecSettings.averagesExp = 8;
            m.SpecSettings.averagerMode = settings::avgExponential;
            m.SpecSettings.traceSelect = settings::tcBoth;
        });
        startProgram();
        windows->ShowDisplay(2);
        quiet();
        ASSERT_EQ(display->txtAverages->text(), "256");
        ASSERT_EQ(unit->lastValue(151), 0x1818);
        if (row.minimised) {
            display->showMinimized();
            ASSERT_TRUE(display->isMinimized());
        }
        row.act();
        if (row.minimised)
            display->showNormal();
        quiet();
        const settings::AnalyzerSettings& a = settings::Model().SpecSettings;
        EXPECT_EQ(a.averagesExp, row.averagesExp);
        EXPECT_EQ(display->txtAverages->text().toStdString(), row.averages);
        EXPECT_EQ(unit->lastValue(151), row.word151);
        EXPECT_EQ(a.traceSelect, row.select);
        EXPECT_EQ(display->chkYellowTrace->isChecked(), row.yellow);
        EXPECT_EQ(display->chkBlueTrace->isChecked(), row.blue);
        EXPECT_EQ(tracesPolled(6), row.polled);
        EXPECT_EQ(printedAverages(), "  (Num. Avgs = " + std::string(row.averages) + ")");
        exitProgram();
    }
}

// While the spectral inverse or ASIF window borrows the analyser, the status bit's full
// configuration leaves the borrowed trace choice and Run alone: the window's spectrum (Trace 1,
// command 161) keeps coming. The user held the analyser on Trace 2 only; at the close his choice
// is back, and the analyser is cleared and runs as after every full configuration.
TEST_F(AnalyserRecordTest, AFullConfigurationLeavesABorrowedAnalyserAlone)
{
    struct Case {
        const char* name;
        bool asif;
    };
    const Case cases[] = {{"spectral inverse", false}, {"ASIF", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshProgramState();
        writeSetupFile(settingsFile(), [&](settings::ConfigModel& m) {
            m.BandwidthIndex = 4;
            if (c.asif)
                m.BbType[1] = settings::bbAsif;
            else
                m.StageType[1] = settings::ftSpectralInverse;
            m.SpecSettings.traceSelect = settings::tcTrace2;
        });
        startProgram();
        int fullConfigurations = 0;
        countFullConfigurations(fullConfigurations);
        windows->ShowDisplay(2);
        quiet();
        display->btnRun->Click();
        quiet();
        const settings::AnalyzerSettings& a = settings::Model().SpecSettings;
        ASSERT_EQ(unit->lastValue(150), Held);
        ASSERT_EQ(a.traceSelect, settings::tcTrace2);
        ASSERT_FALSE(display->chkYellowTrace->isChecked());
        openAndClose(c.asif ? window->btnBroadbandConfig[1] : window->btnFilterConfig[1], [&] {
            ASSERT_EQ(a.traceSelect, settings::tcTrace1);
            ASSERT_EQ(a.run, 1);
            statusBit9Configuration(fullConfigurations);
            EXPECT_EQ(a.traceSelect, settings::tcTrace1);
            EXPECT_EQ(a.run, 1);
            EXPECT_EQ(tracesPolled(6), std::set<int>{161});
        });
        quiet();
        EXPECT_EQ(a.traceSelect, settings::tcTrace2);
        EXPECT_FALSE(display->chkYellowTrace->isChecked());
        EXPECT_TRUE(display->chkBlueTrace->isChecked());
        EXPECT_EQ(a.run, 1);
        EXPECT_EQ(display->btnRun->Value(), 1);
        EXPECT_EQ(unit->lastValue(150), ClearedAndRunning);
        EXPECT_EQ(tracesPolled(6), std::set<int>{162});
        exitProgram();
    }
}

} // namespace
