// brimvalex-unitsim used as the README says: started on its own, its path put in the `ports`
// file, the program connects and its meters move with the unit's living levels.
#include "main/main_fixture.h"

#include "common/widgets/level_bar.h"
#include "support/test_support.h"

#include <QProcess>
#include <set>

namespace {

using namespace std::chrono_literals;

// Fixture that runs the simulator binary as a child process beside the program the fixture starts;
// keeping the process in the fixture lets TearDown stop it even after an assertion ends a test
// early.
class StandaloneUnit : public maintest::MainFixture {
protected:
    QProcess unitProcess;

    void TearDown() override
    {
        // The program's fixture is torn down first, so the program closes the unit's terminal
        // before the unit is told to stop; the wait is then bounded at 5 s.
        MainFixture::TearDown();
        unitProcess.terminate();
        unitProcess.waitForFinished(5000);
    }

    // Starts the command and returns the device path it prints first.
    std::string startUnit(const QStringList& arguments = {})
    {
        unitProcess.start(QString::fromStdString((testsupport::buildBinDir() / "brimvalex-unitsim").string()),
                          arguments);
        // An empty string on a failed start or on silence lets the caller's prefix check fail with
        // the printed path, instead of hanging.
        if (!unitProcess.waitForStarted(10000))
            return {};
        // Waits until a whole line is buffered, since a read can end in the middle of the line;
        // each wait allows up to 10 s.
        while (!unitProcess.canReadLine())
            if (!unitProcess.waitForReadyRead(10000))
                return {};
        return unitProcess.readLine().trimmed().toStdString();
    }
};

TEST_F(StandaloneUnit, MovesTheMainWindowsMeters)
{
    const std::string path = startUnit();
    // rfind from position 0 only matches at the start, so this is a "starts with /dev/pts/" check.
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    // The port is mapped before start() so the program finds the unit's path when it opens COM1.
    mapCom1(path);
    master::MasterControl& w = start();
    ASSERT_NE(device::Link().Connected, 0) << "no connection to " << path;
    std::set<int> levels;
    std::set<int32_t> meters;
    const auto until = std::chrono::steady_clock::now() + 20s;
    // Polls for up to 20 s at 50 ms steps; the sets keep distinct values only, so a level that
    // stands still counts once and the loop needs 4 different levels and 3 different meter values.
    while ((levels.size() < 4 || meters.size() < 3) && std::chrono::steady_clock::now() < until) {
        // The meter timer's slot is called directly so each pass moves the bar from the current
        // status.
        w.tmrBargraph_Timer();
        levels.insert(device::Status().InputLevelLeft);
        meters.insert(w.lbInputLeft->Value());
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_GE(levels.size(), 4u);
    EXPECT_GE(meters.size(), 3u);
    EXPECT_TRUE(shown.empty()) << shown.front().title;
}

TEST_F(StandaloneUnit, HelpSaysHowToUseItWithThePortsFile)
{
    // With --help the simulator prints its usage and exits by itself, so the test waits for it to
    // finish rather than for a path.
    unitProcess.start(QString::fromStdString((testsupport::buildBinDir() / "brimvalex-unitsim").string()),
                      {"--help"});
    ASSERT_TRUE(unitProcess.waitForFinished(10000));
    EXPECT_EQ(unitProcess.exitCode(), 0);
    const QString help = QString::fromUtf8(unitProcess.readAllStandardOutput());
    EXPECT_TRUE(help.contains("ports")) << help.toStdString();
    EXPECT_TRUE(help.contains("COM1=/dev/pts/")) << help.toStdString();
    EXPECT_TRUE(help.contains("--still")) << help.toStdString();
}

} // namespace
