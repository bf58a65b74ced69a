// Shut-down and restart, the queued refresh on activation, and the keyboard shortcuts.
#include "main_fixture.h"
#include "stepped_clock_port.h"

#include "analysis/printing/page_context_source.h"
#include "analysis/report/current_report.h"
#include "common/widgets/frm_debug.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "config/readback.h"
#include "main/description.h"
#include "main/session_end.h"
#include "settings/file_dialog_controller.h"
#include "settings/indiv_settings.h"
#include "support/test_support.h"

#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace maintest {
namespace {

using master::MasterControl;

std::string fileText(const std::filesystem::path& file)
{
    return testsupport::readFile(file);
}

TEST_F(MainFixture, ShutDownSavesTheSettingsAndWritesTheObjectLogAndARestartLoadsThem)
{
    mapCom1("/nonexistent/brimvalex-tty");
    const auto folder = common::programDataDir();
    testsupport::writeFile(folder / "ObjectLog.txt", "left over from an earlier run\r\n");
    MasterControl& w = start();
    bool ended = false;
    QObject::connect(&w, &MasterControl::unloadedAll, [&] { ended = true; });
    w.optNumFilters[3]->click();
    w.cmbFilter[2]->setCurrentIndex(settings::ftComb);
    settings::Model().BaudIndex = 2;

    w.mnuExit->trigger();
    EXPECT_TRUE(w.unloaded());
    EXPECT_TRUE(ended);
    EXPECT_FALSE(w.mainTimerEnabled());
    EXPECT_FALSE(w.tmrIcon.isActive());
    EXPECT_EQ(master::MasterForm(), nullptr);
    ASSERT_TRUE(std::filesystem::exists(folder / "brimvalex.set"));
    EXPECT_EQ(writerTemporaries(folder), std::vector<std::string>{});
    const std::string log = fileText(folder / "ObjectLog.txt");
    EXPECT_EQ(log.find("left over"), std::string::npos);
    EXPECT_NE(log.find("Total: "), std::string::npos);
    EXPECT_NE(log.find("Max IDs: "), std::string::npos);
    EXPECT_NE(log.find("MasterControl"), std::string::npos);

    // A second start loads them back.
    services.reset();
    window.reset();
    settings::Model() = *std::make_unique<settings::ConfigModel>();
    shown.clear();
    MasterControl& again = start();
    EXPECT_EQ(settings::Model().NumFilters, 4);
    EXPECT_EQ(settings::Model().StageType[2], settings::ftComb);
    EXPECT_EQ(settings::Model().BaudIndex, 2);
    EXPECT_TRUE(again.optNumFilters[3]->isChecked());
    EXPECT_EQ(again.cmbFilter[2]->currentIndex(), settings::ftComb);
    EXPECT_TRUE(again.mnuBaudSelect[2]->isChecked());
}

// The settings file that a start reads: the defaults with numFilters stages, and more.
void writeSettingsFile(const std::filesystem::path& file, int16_t numFilters,
                       const std::function<void(settings::ConfigModel&)>& edit = {})
{
    auto m = std::make_unique<settings::ConfigModel>();
    settings::InitSettings(*m, config::DspLimits{});
    m->ComPort = 1;
    m->NumFilters = numFilters;
    if (edit)
        edit(*m);
    ASSERT_TRUE(settings::SaveSetupFileFromModel(*m, file.string(), 0));
}

// The exit's save of brimvalex.set fails (a file made read-only, a full disk, a read-only folder):
// the old file stays, standard error names the file and the reason, and a box says so before
// the window goes when the user closed it; at a signal, standard error only.
TEST_F(MainFixture, AFailedSaveOfTheSettingsIsToldAndTheOldFileStays)
{
    mapCom1("/nonexistent/brimvalex-tty");
    const auto folder = common::programDataDir();
    const auto file = folder / "brimvalex.set";
    enum class Fault { readOnlyFile, fullDisk, readOnlyFolder };
    enum class End { exitMenu, closeBox, signal };
    struct Case {
        Fault fault;
        End end;
        const char* reason;
    } cases[] = {
        {Fault::readOnlyFile, End::exitMenu, "Permission denied"},
        {Fault::readOnlyFile, End::signal, "Permission denied"},
        {Fault::fullDisk, End::closeBox, "File too large"},
        {Fault::fullDisk, End::signal, "File too large"},
        {Fault::readOnlyFolder, End::exitMenu, "Permission denied"},
        {Fault::readOnlyFolder, End::signal, "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault) * 10 + static_cast<int>(c.end));
        if (c.fault == Fault::readOnlyFolder && !testsupport::permissionsHold("a save into a read-only folder"))
            continue;
        std::filesystem::remove(file);
        freshProgramState();
        writeSettingsFile(file, 2);
        const std::string old = testsupport::readFile(file);
        MasterControl& w = start();
        w.optNumFilters[3]->click();
        ASSERT_EQ(settings::Model().NumFilters, 4);
        shown.clear();

        std::optional<testsupport::FileSizeLimit> full;
        const std::filesystem::perms folderPerms = std::filesystem::status(folder).permissions();
        const std::filesystem::perms filePerms = std::filesystem::status(file).permissions();
        if (c.fault == Fault::readOnlyFile)
            ::chmod(file.c_str(), 0444);
        else if (c.fault == Fault::readOnlyFolder)
            ::chmod(folder.c_str(), 0555);
        else
            full.emplace(1000);
        testing::internal::CaptureStderr();
        if (c.end == End::signal) {
            std::signal(SIGTERM, SIG_DFL);  // whatever the test runner left
            master::SessionEnd end(w, [] { return true; });
            QTimer::singleShot(0, [] { std::raise(SIGTERM); });
            EXPECT_TRUE(QTest::qWaitFor([&] { return w.unloaded(); }, 10'000));
        } else if (c.end == End::exitMenu) {
            w.mnuExit->trigger();
        } else {
            w.close();
        }
        const std::string errors = testing::internal::GetCapturedStderr();
        full.reset();
        std::filesystem::permissions(folder, folderPerms);
        std::filesystem::permissions(file, filePerms);
        for (int signal : {SIGTERM, SIGHUP, SIGINT})
            std::signal(signal, SIG_DFL);

        ASSERT_TRUE(w.unloaded());
        EXPECT_TRUE(testsupport::readFile(file) == old);
        EXPECT_NE(errors.find("brimvalex: " + file.string() + " could not be saved: " + c.reason + "\n"),
                  std::string::npos)
            << errors;
        std::vector<Shown> boxes;
        for (const Shown& box : shown)
            if (box.title == "Unable to Save File")
                boxes.push_back(box);
        if (c.end == End::signal) {
            EXPECT_EQ(boxes.size(), 0u);
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].prompt, "brimvalex.set could not be saved in " + folder.string() + ": " + c.reason +
                                           ".  The settings of this session are lost.");
            EXPECT_EQ(boxes[0].style, common::vbExclamation);
        }
        services.reset();
        window.reset();
    }
}

// A brimvalex.set that is a symbolic link stays one: the exit writes the new settings into the
// file it points to.
TEST_F(MainFixture, TheExitWritesThroughALinkedSettingsFile)
{
    mapCom1("/nonexistent/brimvalex-tty");
    testsupport::TempDir elsewhere;
    const auto link = common::programDataDir() / "brimvalex.set";
    const auto target = elsewhere / "my settings.set";
    writeSettingsFile(target, 2);
    std::filesystem::create_symlink(target, link);
    MasterControl& w = start();
    ASSERT_EQ(settings::Model().NumFilters, 2);
    w.optNumFilters[4]->click();

    w.mnuExit->trigger();
    ASSERT_TRUE(w.unloaded());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), target);
    auto saved = std::make_unique<settings::ConfigModel>();
    ASSERT_TRUE(settings::LoadSetupFile(*saved, config::Limits(), target.string(), 0, 0));
    EXPECT_EQ(saved->NumFilters, 5);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere.path()), {}), 1);
    std::filesystem::remove(link);
}

// A working folder that is not there at the start (an unmounted disk) stays chosen: the dialogs
// start in the data folder meanwhile, and the exit writes the folder back unchanged.
TEST_F(MainFixture, AnAbsentWorkingFolderIsWrittenBackUnchanged)
{
    mapCom1("/nonexistent/brimvalex-tty");
    const auto file = common::programDataDir() / "brimvalex.set";
    const std::string absent = "/nonexistent/brimvalex-disk/setups";
    writeSettingsFile(file, 2, [&](settings::ConfigModel& m) { m.WorkingFolder = absent; });
    MasterControl& w = start();
    EXPECT_EQ(settings::Model().WorkingFolder, absent);
    EXPECT_EQ(settings::FileDialogController::startFolder(settings::Model()), common::programDataDir().string());

    w.mnuExit->trigger();
    ASSERT_TRUE(w.unloaded());
    auto saved = std::make_unique<settings::ConfigModel>();
    ASSERT_TRUE(settings::LoadSetupFile(*saved, config::Limits(), file.string(), 1, 0));
    EXPECT_EQ(saved->WorkingFolder, absent);
}

// The description in the settings file lives through starts and exits: the description box,
// the report and the page headers show it, and each exit writes it back as line 2.
TEST_F(MainFixture, TheDescriptionLivesThroughRestarts)
{
    mapCom1("/nonexistent/brimvalex-tty");
    const auto file = common::programDataDir() / "brimvalex.set";
    const std::string description = "Bench 3, 'quiet' room\r\nLeft microphone";
    writeSettingsFile(file, 2, [&](settings::ConfigModel& m) { m.SetupDescription = description; });
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        freshProgramState();
        MasterControl& w = start();
        {
            master::Description box(&w);
            EXPECT_EQ(box.txtDescription->toPlainText().toStdString(), "Bench 3, 'quiet' room\nLeft microphone");
        }
        EXPECT_EQ(analysis::CurrentPageContext(w).description, description);
        std::string report;
        ASSERT_TRUE(analysis::BuildCurrentSetupReport(w, report));
        EXPECT_NE(report.find("Description:\r\n               Bench 3, 'quiet' room\r\n"
                              "               Left microphone\r\n"),
                  std::string::npos)
            << report.substr(0, 400);

        w.mnuExit->trigger();
        ASSERT_TRUE(w.unloaded());
        std::string model;
        std::string line2;
        int16_t protect = 0;
        ASSERT_TRUE(settings::ReadSetupFileHeader(file.string(), model, line2, protect));
        EXPECT_EQ(line2, description);
        services.reset();
        window.reset();
    }
}

// The input level at position 100, then "-12" typed into its box without Enter.
void typeLevelWithoutEnter(MasterControl& w)
{
    settings::Model().LevelControlMode = 0;
    settings::Model().InputLevelPos[0] = 100;
    w.ConfigMasterControl();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.txtGain[0]->setFocus(Qt::TabFocusReason);
    w.txtGain[0]->selectAll();
    QTest::keyClicks(w.txtGain[0], "-12");
}

// A level typed without Enter is what the settings file keeps, whichever way the program ends,
// also while another window is active (an end of session): -12 dB is position -12 x 2 + 192 = 168.
TEST_F(MainFixture, TheEndSavesALevelTypedWithoutEnter)
{
    mapCom1("/nonexistent/brimvalex-tty");
    const auto file = common::programDataDir() / "brimvalex.set";
    struct Case {
        const char* what;
        bool elsewhere;  // another window active when the program ends
        std::function<void(MasterControl&)> end;
    };
    const Case cases[] = {
        {"close box", false, [](MasterControl& w) { w.close(); }},
        {"File > Exit", false, [](MasterControl& w) { w.mnuExit->trigger(); }},
        {"closed from another window", true, [](MasterControl& w) { w.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        freshProgramState();
        MasterControl& w = start();
        typeLevelWithoutEnter(w);
        QWidget other;
        if (c.elsewhere) {
            other.show();
            other.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        }
        ASSERT_EQ(settings::Model().InputLevelPos[0], 100);

        c.end(w);
        ASSERT_TRUE(w.unloaded());
        auto saved = std::make_unique<settings::ConfigModel>();
        ASSERT_TRUE(settings::LoadSetupFile(*saved, config::Limits(), file.string(), 0, 0));
        EXPECT_EQ(saved->InputLevelPos[0], 168);
        services.reset();
        window.reset();
    }
}

// The main window's Alt letters are commands too: they first commit a level typed without Enter
// (-12 dB is position 168). One Alt+U only counts towards a reconnect, so it acts on nothing else.
TEST_F(MainFixture, AltLetterCommitsALevelTypedWithoutEnter)
{
    mapCom1("/nonexistent/brimvalex-tty");
    freshProgramState();
    MasterControl& w = start();
    typeLevelWithoutEnter(w);
    ASSERT_EQ(settings::Model().InputLevelPos[0], 100);

    QTest::keyClick(w.txtGain[0], Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(settings::Model().InputLevelPos[0], 168);
}

// The close box and File > Exit beside the simulated unit. Once the program knows the unit has
// fallen silent (its port still open), the close asks the unit nothing and shows nothing: stage
// 1 is written without coefficients and the change made before the silence is kept. A unit
// that answers still gives the file its coefficients, read with the stage frozen if it adapts.
TEST_F(MainFixture, CloseBesideASilentUnitSavesWithoutAskingIt)
{
    struct Case {
        const char* name;
        int16_t adapting;
        bool silent;
        bool closeBox;                      // else File > Exit
        std::vector<std::string> readBack;  // the adaptation and read-back frames of the close
    };
    const Case cases[] = {
        {"adapting, silent, close box", 1, true, true, {}},
        {"not adapting, silent, File > Exit", 0, true, false, {}},
        {"adapting, answering, File > Exit", 1, false, false, {"56:0", "91:0", "91:1", "56:4"}},
        {"not adapting, answering, close box", 0, false, true, {"91:0", "91:1"}},
    };
    const std::string file = (common::programDataDir() / "brimvalex.set").string();
    device::LibraryLinkPort realClock;
    maintest::SteppedClockPort stepped;
    // Neither clock may stay installed once they are gone, whatever assertion ends the test.
    struct DefaultPortBack {
        ~DefaultPortBack() { device::setPort(nullptr); }
    } portBack;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.reset();
        window.reset();
        freshProgramState();
        {
            auto initial = std::make_unique<settings::ConfigModel>();
            settings::InitSettings(*initial, config::DspLimits{});
            initial->ComPort = 1;
            initial->NumFilters = 1;
            oneAdaptiveStage(*initial, c.adapting);
            ASSERT_TRUE(settings::SaveSetupFile(*initial, file, 0));
        }
        attachUnit();
        MasterControl& w = start();
        ASSERT_TRUE(shown.empty()) << ::testing::PrintToString(titles());
        w.optNumFilters[2]->click();
        settleTicks();
        // What stage 1 adapted once the configuration had sized its block.
        unit->setCoefficients(1, rampCoefficients());
        if (c.silent) {
            unit->injectFault(unitsim::silentForever());
            unitAnswers = false;
            // Ticks 50 ms of the link's clock apart, however fast the machine runs them.
            stepped.step(realClock.Clock() - stepped.Clock());
            device::setPort(&stepped);
            ASSERT_TRUE(tickUntil(
                [&] {
                    stepped.step(5);
                    return device::Link().NoReply;
                },
                "the unit known silent"));
        }
        received();

        // On the real clock: the close takes what a user would wait.
        device::setPort(&realClock);
        const auto began = std::chrono::steady_clock::now();
        if (c.closeBox)
            w.close();
        else
            w.mnuExit->trigger();
        const auto took = std::chrono::steady_clock::now() - began;
        device::setPort(nullptr);
        ASSERT_TRUE(w.unloaded());
        EXPECT_LT(took, std::chrono::seconds(10));
        EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(titles());
        ASSERT_TRUE(unit->waitIdle(Patience));
        const std::vector<unitsim::TraceEntry> trace = unit->trace();
        EXPECT_EQ(readBackFrames(trace), c.readBack);
        if (c.silent) {
            EXPECT_EQ(sendtest::wire(trace), std::vector<std::string>{}) << "the unit was asked";
        }

        auto saved = std::make_unique<settings::ConfigModel>();
        ASSERT_TRUE(settings::LoadSetupFile(*saved, config::DspLimits{}, file, 1, 0));
        EXPECT_EQ(saved->NumFilters, 3);
        EXPECT_EQ(saved->StageAdapt[1], c.adapting);
        if (c.silent) {
            EXPECT_EQ(saved->AdaptiveCoefCount, 0);
        } else {
            ASSERT_EQ(saved->AdaptiveCoefCount, 300);
            EXPECT_EQ(saved->AdaptiveCoefs[0], -5000);
            EXPECT_EQ(saved->AdaptiveCoefs[299], 6063);
        }
    }
}

// The ways a user or the desktop ends the program.
enum class End { fileExit, closeBox, sigterm };

void endProgram(MasterControl& w, End how, std::chrono::seconds patience)
{
    switch (how) {
    case End::fileExit: w.mnuExit->trigger(); break;
    case End::closeBox: w.close(); break;
    case End::sigterm: {
        std::signal(SIGTERM, SIG_DFL);  // whatever the test runner left
        {
            master::SessionEnd end(w, [] { return true; });
            std::raise(SIGTERM);
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.unloaded(); }, static_cast<int>(patience.count()) * 1000));
        }
        // The session end leaves them ignored, for a program that is leaving; this one goes on.
        for (int signal : {SIGTERM, SIGHUP, SIGINT})
            std::signal(signal, SIG_DFL);
        break;
    }
    }
}

// A change waiting for the tick when the program ends beside a unit known to be silent (its port
// still open): the end tries nothing and the link waits not at all, whether or not a stage
// adapts, and the file keeps the change (level position 150).
TEST_F(MainFixture, AChangePendingAtTheEndWaitsForNoSilentUnit)
{
    struct Case {
        const char* name;
        bool adaptive;
        End end;
    };
    const Case cases[] = {
        {"no adaptive stage, File > Exit", false, End::fileExit},
        {"no adaptive stage, SIGTERM", false, End::sigterm},
        {"adapting stage, close box", true, End::closeBox},
        {"adapting stage, SIGTERM", true, End::sigterm},
    };
    const std::string file = (common::programDataDir() / "brimvalex.set").string();
    maintest::SteppedClockPort stepped;
    struct DefaultPortBack {
        ~DefaultPortBack() { device::setPort(nullptr); }
    } portBack;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device::setPort(nullptr);
        services.reset();
        window.reset();
        freshProgramState();
        {
            auto initial = std::make_unique<settings::ConfigModel>();
            settings::InitSettings(*initial, config::DspLimits{});
            initial->ComPort = 1;
            initial->NumFilters = 1;
            oneAdaptiveStage(*initial, 1);
            if (!c.adaptive)
                initial->StageType[1] = settings::ftLowpass;
            ASSERT_TRUE(settings::SaveSetupFile(*initial, file, 0));
        }
        attachUnit();
        MasterControl& w = start();
        settleTicks();
        unit->injectFault(unitsim::silentForever());
        unitAnswers = false;
        stepped.step(device::Port().Clock() - stepped.Clock());
        device::setPort(&stepped);
        ASSERT_TRUE(tickUntil(
            [&] {
                stepped.step(5);
                return device::Link().NoReply;
            },
            "the unit known silent"));
        ASSERT_TRUE(unit->waitIdle(Patience));
        unit->clearTrace();
        // No tick comes before the end: the change is still waiting for one.
        w.EnableMainTimer(false);
        settings::Model().InputLevelPos[0] = 150;
        config::RefreshCountdown() = 5;

        const uint32_t before = device::Port().Clock();
        endProgram(w, c.end, Patience);
        const uint32_t linkWaits = device::Port().Clock() - before;
        ASSERT_TRUE(w.unloaded());
        EXPECT_EQ(linkWaits, 0u);
        EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(titles());
        ASSERT_TRUE(unit->waitIdle(Patience));
        EXPECT_EQ(sendtest::wire(unit->trace()), std::vector<std::string>{}) << "the unit was asked";
        auto saved = std::make_unique<settings::ConfigModel>();
        ASSERT_TRUE(settings::LoadSetupFile(*saved, config::DspLimits{}, file, 1, 0));
        EXPECT_EQ(saved->InputLevelPos[0], 150);
    }
}

// What the unit had adapted into stage 1 before the program last ended: 256 values of both signs.
std::vector<int32_t> knownCoefficients()
{
    std::vector<int32_t> values(256);
    for (int i = 0; i < 256; ++i)
        values[static_cast<std::size_t>(i)] = (i % 2 == 0 ? 1 : -1) * (1000 + 313 * i);
    return values;
}

// The lines of stage 1's coefficient block: marker, stage, count, values.
std::string stage1BlockText(const std::vector<int32_t>& values)
{
    std::string text = "\"Coefficients\"\r\n1\r\n" + std::to_string(values.size()) + "\r\n";
    for (int32_t v : values)
        text += std::to_string(v) + "\r\n";
    return text;
}

// The values of stage 1's coefficient block in a setup or ".cof" file; none when it has no block.
std::optional<std::vector<int32_t>> stage1Block(const std::string& text)
{
    return blockOf(text, 1);
}

// Every way out beside a unit that cannot give stage 1's coefficients keeps the block the program
// last had for the stage (here: from the settings file it started with). The save tries a silent
// unit at most once and shows nothing; the time the link spends waiting is told by its own
// clock, which moves only while the link rests. A further start puts the block into the stage's
// backup, from which a recall sends it to the unit. Once the filter length has changed the block
// belongs to no filter the stage has: the save writes none, and the backup is not replaced.
TEST_F(MainFixture, EveryExitKeepsTheLastCoefficientsOfAStageTheUnitCannotGive)
{
    enum class Silence { NotConnected, Known, OneSecond, NoPollOutstanding };
    struct Case {
        const char* name;
        Silence silence;
        End end;
        int tries;  // frames other than polls the unit receives after the end action
        int16_t baudIndex = 4;
    };
    // Silent for 1 s, a poll is outstanding at the end: its wait decides, and nothing is tried.
    // With no poll outstanding one try decides. Either way the link waits once.
    const Case cases[] = {
        {"not connected, File > Exit", Silence::NotConnected, End::fileExit, 0},
        {"known silent, SIGTERM", Silence::Known, End::sigterm, 0},
        {"known silent, close box", Silence::Known, End::closeBox, 0},
        {"silent for 1 s, close box", Silence::OneSecond, End::closeBox, 0},
        {"9600 baud, not connected, File > Exit", Silence::NotConnected, End::fileExit, 0, 0},
        {"9600 baud, known silent, SIGTERM", Silence::Known, End::sigterm, 0, 0},
        {"9600 baud, known silent, close box", Silence::Known, End::closeBox, 0, 0},
        {"9600 baud, silent for 1 s, close box", Silence::OneSecond, End::closeBox, 0, 0},
        {"silent, no poll outstanding, close box", Silence::NoPollOutstanding, End::closeBox, 1},
        {"9600 baud, silent, no poll outstanding, close box", Silence::NoPollOutstanding, End::closeBox, 1, 0},
    };
    constexpr uint32_t ExitBudgetHundredths = 500;  // 5 s of the link's waits from the end action, at any rate
    const std::vector<int32_t> known = knownCoefficients();
    const std::filesystem::path folder = common::programDataDir();
    const std::filesystem::path settingsFile = folder / "brimvalex.set";
    const std::filesystem::path backup = folder / "Previous Filter 1 Settings.cof";
    maintest::SteppedClockPort stepped;
    struct DefaultPortBack {
        ~DefaultPortBack() { device::setPort(nullptr); }
    } portBack;
    auto notPoll = [](const std::string& frame) {
        for (const char* poll : {"232:", "234:", "161:", "162:", "125:"})
            if (frame.rfind(poll, 0) == 0)
                return false;
        return true;
    };
    for (const Case& c : cases) {
        for (const bool lengthChanged : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (lengthChanged ? ", filter length changed" : ""));
            device::setPort(nullptr);
            services.reset();
            window.reset();
            freshProgramState();
            std::filesystem::remove(backup);
            {
                auto initial = std::make_unique<settings::ConfigModel>();
                settings::InitSettings(*initial, config::DspLimits{});
                initial->ComPort = 1;
                initial->BaudIndex = c.baudIndex;
                initial->NumFilters = 1;
                oneAdaptiveStage(*initial, 1);
                initial->OneChFilterSize[1] = 256;
                ASSERT_TRUE(settings::SaveSetupFileFromModel(*initial, settingsFile.string(), 0));
                std::string text = testsupport::readFile(settingsFile);
                const std::size_t at = text.find(stage1BlockText({}));
                ASSERT_NE(at, std::string::npos);
                text.replace(at, stage1BlockText({}).size(), stage1BlockText(known));
                testsupport::writeFile(settingsFile, text);
            }
            attachUnit().setCoefficients(1, std::vector<int32_t>(512, 7));
            if (c.silence == Silence::NotConnected)
                mapCom1("/nonexistent/brimvalex-tty");
            MasterControl& w = start();
            ASSERT_EQ(stage1Block(testsupport::readFile(backup)), known) << "written by the start";
            if (lengthChanged) {
                settings::Model().OneChFilterSize[1] = 512;
                config::RefreshCountdown() = 5;
            }
            if (c.silence != Silence::NotConnected)
                settleTicks();
            // From here the link's clock moves only by the test's steps and the link's rests.
            stepped.step(device::Port().Clock() - stepped.Clock());
            device::setPort(&stepped);
            if (c.silence != Silence::NotConnected) {
                unit->injectFault(unitsim::silentForever());
                unitAnswers = false;
            }
            if (c.silence == Silence::Known) {
                ASSERT_TRUE(tickUntil(
                    [&] {
                        stepped.step(5);
                        return device::Link().NoReply;
                    },
                    "the unit known silent"));
            } else if (c.silence == Silence::OneSecond) {
                for (int k = 0; k < 20; ++k) {
                    stepped.step(5);
                    tick();
                }
                ASSERT_FALSE(device::Link().NoReply) << "taken for silent already";
            } else if (c.silence == Silence::NoPollOutstanding) {
                ASSERT_TRUE(tickUntil(
                    [&] {
                        stepped.step(5);
                        return device::Link().PollFailures > 0 && device::Link().PendingTicks == 0;
                    },
                    "a poll given up"));
                ASSERT_FALSE(device::Link().NoReply) << "taken for silent already";
            }
            ASSERT_TRUE(unit->waitIdle(Patience));
            unit->clearTrace();
            shown.clear();

            testing::internal::CaptureStderr();
            const uint32_t before = device::Port().Clock();
            endProgram(w, c.end, Patience);
            const uint32_t linkWaits = device::Port().Clock() - before;
            const std::string errors = testing::internal::GetCapturedStderr();
            ASSERT_TRUE(w.unloaded());
            EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(titles());
            EXPECT_LT(linkWaits, ExitBudgetHundredths);
            // One wait at most, a command's (2 s and the allowance; a rest may add a hundredth).
            EXPECT_LE(linkWaits, 200u + static_cast<uint32_t>(device::BaudTimeAllowance(c.baudIndex)) + 1);
            ASSERT_TRUE(unit->waitIdle(Patience));
            const std::vector<std::string> frames = sendtest::wire(unit->trace());
            EXPECT_EQ(std::count_if(frames.begin(), frames.end(), notPoll), c.tries) << ::testing::PrintToString(frames);

            const std::string saved = testsupport::readFile(settingsFile);
            if (lengthChanged) {
                EXPECT_EQ(stage1Block(saved), std::vector<int32_t>{});
                EXPECT_NE(errors.find("stage 1 saved without a read-back"), std::string::npos) << errors;
            } else {
                EXPECT_EQ(stage1Block(saved), known);
                EXPECT_NE(errors.find("stage 1 saved from its earlier copy"), std::string::npos) << errors;
            }

            // A further start beside the unit, answering again. Unless the block is gone, the
            // backup is written anew from the settings file alone.
            device::setPort(nullptr);
            services.reset();
            window.reset();
            freshProgramState();
            unit->clearFaults();
            mapCom1(unit->portPath());
            if (!lengthChanged)
                std::filesystem::remove(backup);
            start();
            EXPECT_EQ(stage1Block(testsupport::readFile(backup)), known);
            ASSERT_TRUE(settings::RecallIndivSettings(backup.string(), settings::istOneChannelAdaptive, {}));
            config::SendContext ctx = config::ProgramContext();
            ASSERT_TRUE(config::RefitAdaptiveStage(ctx, 1));
            const std::vector<int32_t> inUnit = unit->coefficients(1);
            EXPECT_EQ(std::vector<int32_t>(inUnit.begin(), inUnit.begin() + 256), known);
        }
    }
}

TEST_F(MainFixture, QueuedRefreshRunsOneFullConfigurationOnActivation)
{
    mapCom1("/nonexistent/brimvalex-tty");
    MasterControl& w = start();
    int runs = 0;
    master::Hooks().recomputeStages = [&](MasterControl& mc) {
        ++runs;
        // A message inside the configuration activates the window again.
        mc.Form_Activate();
    };
    w.Form_Activate();
    EXPECT_EQ(runs, 0);
    w.QueueRefresh(true);
    w.Form_Activate();
    EXPECT_EQ(runs, 1);
    w.Form_Activate();
    EXPECT_EQ(runs, 1);
}

TEST_F(MainFixture, SetupDialogsReachTheMainWindowsCaptionAndRefresh)
{
    mapCom1("/nonexistent/brimvalex-tty");
    MasterControl& w = start();
    int runs = 0;
    master::Hooks().recomputeStages = [&](MasterControl&) { ++runs; };
    const std::string caption = settings::MainCaptionFor("Studio A.jvx");
    settings::setupDialogHost().setCaption(caption);
    EXPECT_EQ(w.windowTitle().toStdString(), caption);
    settings::setupDialogHost().queueRefresh(true);
    w.Form_Activate();
    EXPECT_EQ(runs, 1);
}

TEST_F(MainFixture, AltShortcutsClickTheirButtonsOnlyWithAltAlone)
{
    mapCom1("/nonexistent/brimvalex-tty");
    MasterControl& w = start();
    w.show();
    settings::ConfigModel& m = settings::Model();
    struct Case {
        Qt::Key key;
        int16_t* value;
    };
    const Case cases[] = {
        {Qt::Key_A, &m.AdaptEnabled}, {Qt::Key_G, &m.AgcOn},      {Qt::Key_I, &m.InputHpfOn},
        {Qt::Key_L, &m.LimiterOn},    {Qt::Key_O, &m.OutputHpfOn}, {Qt::Key_P, &m.ProcEnabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        const int16_t before = *c.value;
        QTest::keyClick(&w, c.key, Qt::AltModifier | Qt::ShiftModifier);
        QTest::keyClick(&w, c.key, Qt::AltModifier | Qt::ControlModifier);
        EXPECT_EQ(*c.value, before);
        QTest::keyClick(&w, c.key, Qt::AltModifier);
        EXPECT_EQ(*c.value, before ? 0 : 1);
        QTest::keyClick(&w, c.key, Qt::AltModifier);
        EXPECT_EQ(*c.value, before);
    }
    for (int s = 1; s <= 6; ++s)
        m.AdaptClearRequest[s] = 0;
    m.StageType[2] = settings::ftRefCanceller;
    QTest::keyClick(&w, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(m.AdaptClearRequest[2], -1);
}

TEST_F(MainFixture, AltDShowsTheObjectsInMemory)
{
    mapCom1("/nonexistent/brimvalex-tty");
    MasterControl& w = start();
    w.show();
    QString caption;
    QString listing;
    QTimer::singleShot(0, [&] {
        if (auto* debug = qobject_cast<common::FrmDebug*>(QApplication::activeModalWidget())) {
            caption = debug->windowTitle();
            listing = debug->txtInfo()->toPlainText();
            debug->accept();
        }
    });
    QTest::keyClick(&w, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(caption, "Objects In Memory");
    EXPECT_TRUE(listing.contains("MasterControl"));
    EXPECT_TRUE(listing.contains("Total: "));
}

TEST_F(MainFixture, SecondAltUReconnectsAfterOfferingTheUpdate)
{
    attachUnit();
    MasterControl& w = start();
    ASSERT_TRUE(shown.empty());
    answers["Firmware Needs Update"] = common::vbNo;
    const int versionRequests = unit->commandCount(130);
    w.Form_KeyDown('U', 4);
    EXPECT_TRUE(shown.empty());
    w.Form_KeyDown('X', 4);
    w.Form_KeyDown('U', 4);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Firmware Needs Update", "Firmware Update Postponed"}));
    EXPECT_EQ(unit->commandCount(130), versionRequests);  // the unit is not asked
    EXPECT_NE(device::Link().Connected, 0);
    EXPECT_TRUE(w.mainTimerEnabled());
    shown.clear();
    w.Form_KeyDown('U', 4);
    EXPECT_TRUE(shown.empty());  // counting starts again
}

} // namespace
} // namespace maintest
