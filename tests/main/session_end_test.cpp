// The end of the session: the program as a child process against the simulated unit, ended by
// a signal as a desktop's logout, systemctl, kill or Ctrl+C end it. The shut-down must run as
// on a normal close: the setup saved, the port closed, the object log written, exit code 0.
#include "main_fixture.h"

#include "settings/dsp_limits.h"
#include "main/session_end.h"
#include "settings/config_model.h"
#include "settings/defaults.h"
#include "settings/setup_file.h"
#include "support/test_support.h"
#include "unitsim/simulated_unit.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Start-up under the sanitizers on a loaded machine can take long; the shut-down may not.
constexpr int StartUpBudgetMs = 120'000;
constexpr int ShutDownBudgetMs = 5'000;

class SessionEnd : public ::testing::Test {
protected:
    unitsim::SimulatedUnit unit;
    testsupport::TempDir dataHome;
    QProcess program;

    fs::path folder() const { return dataHome / "brimvalex"; }
    fs::path settingsFile() const { return folder() / "brimvalex.set"; }

    void SetUp() override
    {
        fs::create_directories(folder());
        testsupport::writeFile(folder() / "ports", "COM1=" + unit.portPath() + "\n");
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10'000);
        }
    }

    // The settings file the program starts with: the defaults, one stage, changed by edit.
    void writeStartSettings(const std::function<void(settings::ConfigModel&)>& edit = {})
    {
        auto m = std::make_unique<settings::ConfigModel>();
        settings::InitSettings(*m, config::DspLimits{});
        m->NumFilters = 1;
        m->ComPort = 1;
        if (edit)
            edit(*m);
        ASSERT_TRUE(settings::SaveSetupFile(*m, settingsFile().string(), 0));
    }

    // Starts the program; it clicks the named buttons once its window is shown.
    void start(const QString& clicks)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_DATA_HOME", QString::fromStdString(dataHome.path().string()));
        env.remove("BRIMVALEX_QUIT_WHEN_SHOWN");
        env.insert("BRIMVALEX_CLICK_WHEN_SHOWN", clicks);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The signals as a desktop session delivers them, whatever this process ignores or blocks.
        program.setChildProcessModifier([] {
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            for (int signal : {SIGTERM, SIGHUP, SIGINT})
                ::signal(signal, SIG_DFL);
        });
        program.start(QString::fromStdString((testsupport::buildBinDir() / "brimvalex").string()), {});
    }

    // Waits for the program's word that its clicks are done (the windows they open are up).
    bool clicksDone()
    {
        if (!program.waitForStarted(StartUpBudgetMs))
            return false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartUpBudgetMs);
        while (std::chrono::steady_clock::now() < until) {
            while (program.canReadLine())
                if (program.readLine().trimmed() == "clicked")
                    return true;
            if (program.state() == QProcess::NotRunning)
                return false;
            program.waitForReadyRead(1000);
        }
        return false;
    }

    void send(int signal) { ::kill(static_cast<pid_t>(program.processId()), signal); }

    // The program ended of itself with code 0 within the shut-down's budget.
    void expectCleanExit()
    {
        ASSERT_TRUE(program.waitForFinished(ShutDownBudgetMs)) << "still running " << ShutDownBudgetMs << " ms after the signal";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }

    // What the program saved, read back.
    std::unique_ptr<settings::ConfigModel> saved()
    {
        auto m = std::make_unique<settings::ConfigModel>();
        EXPECT_TRUE(settings::LoadSetupFile(*m, config::DspLimits{}, settingsFile().string(), 1, 0));
        return m;
    }

    // Shut-down's other traces: the port given back, the object log, no half-written file.
    void expectShutDownRan()
    {
        EXPECT_FALSE(unit.lineHeld()) << "the port was not closed";
        const std::string log = testsupport::readFile(folder() / "ObjectLog.txt");
        EXPECT_NE(log.find("Total: "), std::string::npos) << log;
        EXPECT_NE(log.find("Max IDs: "), std::string::npos) << log;
        for (const auto& entry : fs::directory_iterator(folder()))
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
};

TEST_F(SessionEnd, EachSignalSavesTheChangedStagesClosesThePortAndWritesTheObjectLog)
{
    struct Case {
        int signal;
        const char* name;
        const char* click;
        int stages;
    };
    const Case cases[] = {
        {SIGTERM, "SIGTERM", "optNumFilters(2)", 3},
        {SIGHUP, "SIGHUP", "optNumFilters(3)", 4},
        {SIGINT, "SIGINT", "optNumFilters(4)", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeStartSettings();
        fs::remove(folder() / "ObjectLog.txt");
        start(c.click);
        ASSERT_TRUE(clicksDone());
        EXPECT_TRUE(unit.lineHeld());
        EXPECT_EQ(saved()->NumFilters, 1);  // nothing saved before the end

        send(c.signal);
        expectCleanExit();
        EXPECT_EQ(saved()->NumFilters, c.stages);
        expectShutDownRan();
    }
}

TEST_F(SessionEnd, OpenConfigurationWindowAndMessageBoxAreCancelledFirst)
{
    writeStartSettings([](settings::ConfigModel& m) {
        m.StageType[1] = settings::ftMultipleNotch;
        m.MNotchFreq(1, 1) = 1000;
        m.MNotchWidth(1, 1) = 21;  // widths are odd: 2p + 1 bins
    });
    // The multiple notch window of stage 1, and in it the question whether to destroy the filter.
    start("optNumFilters(1) btnFilterConfig(1) btnDestroy");
    ASSERT_TRUE(clicksDone());

    send(SIGTERM);
    expectCleanExit();
    const std::unique_ptr<settings::ConfigModel> m = saved();
    EXPECT_EQ(m->NumFilters, 2);
    EXPECT_EQ(m->StageType[1], settings::ftMultipleNotch);
    // The question got its No: the filter's bands stand.
    EXPECT_EQ(m->MNotchFreq(1, 1), 1000);
    EXPECT_EQ(m->MNotchWidth(1, 1), 21);
    expectShutDownRan();
}

TEST_F(SessionEnd, SecondSignalDuringTheShutDownIsIgnored)
{
    // No adaptive stage: its coefficients would come from the unit at the save.
    writeStartSettings([](settings::ConfigModel& m) {
        for (int s = 1; s <= 6; ++s)
            m.StageType[s] = settings::ftLowpass;
    });
    start("optNumFilters(5)");
    ASSERT_TRUE(clicksDone());

    send(SIGTERM);
    std::this_thread::sleep_for(10ms);
    send(SIGTERM);
    expectCleanExit();
    // One complete file: written again from what it holds, it comes out the same to the byte (a
    // file cut short loads what it holds, and its copy would be longer).
    const std::unique_ptr<settings::ConfigModel> m = saved();
    const fs::path copy = dataHome / "copy.set";
    ASSERT_TRUE(settings::SaveSetupFile(*m, copy.string(), 0));
    const std::string text = testsupport::readFile(settingsFile());
    EXPECT_EQ(text.size(), testsupport::readFile(copy).size());
    EXPECT_TRUE(text == testsupport::readFile(copy));
    EXPECT_EQ(m->NumFilters, 6);
    expectShutDownRan();
}

} // namespace

namespace maintest {
namespace {

namespace fs = std::filesystem;

// In the test program itself: the close waits until nothing runs below the event loop.
TEST_F(MainFixture, SignalCancelsTheModalBoxAndClosesTheWindowOnlyAtRest)
{
    mapCom1("/nonexistent/brimvalex-tty");
    master::MasterControl& w = start();
    w.show();
    std::signal(SIGTERM, SIG_DFL);  // whatever the test runner left
    bool rest = false;
    int asked = 0;
    {
        master::SessionEnd end(w, [&] {
            ++asked;
            return rest;
        });
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        QMessageBox box(QMessageBox::Question, "Multiple Notch Destroy", "Are you sure?",
                        QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        EXPECT_EQ(box.exec(), QMessageBox::No);  // its Cancel, not its default
        EXPECT_TRUE(end.requested());

        // Steps come and go while something runs below: the window stays.
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked >= 3; }, 10'000));
        EXPECT_FALSE(w.unloaded());
        EXPECT_FALSE(fs::exists(common::programDataDir() / "brimvalex.set"));

        rest = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.unloaded(); }, 10'000));
        EXPECT_TRUE(fs::exists(common::programDataDir() / "brimvalex.set"));
        EXPECT_TRUE(fs::exists(common::programDataDir() / "ObjectLog.txt"));
    }
    // It leaves the signals ignored, for the rest of a program that is leaving; this one goes on.
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        std::signal(signal, SIG_DFL);
}

} // namespace
} // namespace maintest
