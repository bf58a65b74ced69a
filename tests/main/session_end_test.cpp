// The end of the session: the program as a child process against the simulated unit, ended by
// a signal as a desktop's logout, systemctl, kill or Ctrl+C end it. The shut-down must run as
// on a normal close: the setup saved, the port closed, the object log written, exit code 0.
#include "main_fixture.h"

#include "main/session_end.h"
#include "settings/adaptive_coefs.h"
#include "settings/dsp_limits.h"
#include "settings/config_model.h"
#include "settings/defaults.h"
#include "settings/setup_file.h"
#include "support/file_modes.h"
#include "support/test_support.h"
#include "unitsim/simulated_unit.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <QProcess>
#include <QSessionManager>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Start-up under the sanitizers on a loaded machine can take long; the shut-down may not.
constexpr int StartUpBudgetMs = 120'000;
constexpr int ShutDownBudgetMs = 5'000;
// The exit code of a child that could not give up root's pass over file modes.
constexpr int DropRefused = 125;
// A shut-down beside a unit that fell silent, or one that reads coefficients back.
constexpr int UnitShutDownBudgetMs = 10'000;

using maintest::oneAdaptiveStage;
using maintest::rampCoefficients;
using maintest::readBackFrames;

// The files put in place in a folder. The program's writer renames each finished file over its
// target, so every complete write is one move into the folder.
class PlacedFiles {
public:
    explicit PlacedFiles(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~PlacedFiles()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    PlacedFiles(const PlacedFiles&) = delete;
    PlacedFiles& operator=(const PlacedFiles&) = delete;

    bool watching() const { return fd_ >= 0; }

    // How often each name was put in place so far.
    std::map<std::string, int> counts()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0)
                    ++counts_[event->name];
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return counts_;
    }

private:
    int fd_;
    std::map<std::string, int> counts_;
};

class SessionEnd : public ::testing::Test {
protected:
    unitsim::SimulatedUnit unit;
    testsupport::TempDir dataHome;
    QProcess program;
    std::string errors;  // what the program wrote to standard error, once it has ended
    bool modesHold = false;  // the copies launched from now on run without root's pass over file modes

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
    void start(const QString& clicks) { launch(program, clicks); }

    // Starts a copy of the program as process; quitWhenShown: it leaves as soon as its window is
    // shown, as if it died; fileSizeLimit: the largest file it may write (0: no limit).
    void launch(QProcess& process, const QString& clicks, bool quitWhenShown = false, rlim_t fileSizeLimit = 0)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_DATA_HOME", QString::fromStdString(dataHome.path().string()));
        env.remove("BRIMVALEX_QUIT_WHEN_SHOWN");
        if (quitWhenShown)
            env.insert("BRIMVALEX_QUIT_WHEN_SHOWN", "1");
        env.insert("BRIMVALEX_CLICK_WHEN_SHOWN", clicks);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        // The signals as a desktop session delivers them, whatever this process ignores or blocks.
        process.setChildProcessModifier([fileSizeLimit, hold = modesHold] {
            if (hold && !testsupport::dropFileModeOverrideForExec())
                ::_exit(DropRefused);
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGXFSZ})
                ::signal(signal, SIG_DFL);
            if (fileSizeLimit > 0) {
                const rlimit limit{fileSizeLimit, fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
        });
        process.start(QString::fromStdString((testsupport::buildBinDir() / "brimvalex").string()), {});
    }

    // Whether a program launched now may still write file, a file it must not; a child that
    // cannot drop its pass over file modes ends with DropRefused.
    bool launchedMayWrite(const fs::path& file)
    {
        QProcess tee;
        const bool hold = modesHold;
        tee.setChildProcessModifier([hold] {
            if (hold && !testsupport::dropFileModeOverrideForExec())
                ::_exit(DropRefused);
        });
        tee.setStandardInputFile(QProcess::nullDevice());
        tee.start("tee", {"-a", QString::fromStdString(file.string())});
        return !tee.waitForFinished(StartUpBudgetMs) || tee.exitStatus() != QProcess::NormalExit ||
               tee.exitCode() != 1;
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

    // Waits until the changes of the clicks have reached the unit (the program polls again).
    bool clicksReachedUnit()
    {
        const int clicked = unit.commandCount(232);
        return unit.waitFor([&] { return unit.commandCount(232) >= clicked + 2; },
                            std::chrono::milliseconds(StartUpBudgetMs));
    }

    // Silences the unit, its port left open, once the changes of the clicks have reached it (the
    // program polls again), and waits until the program knows: the request awaited at that moment
    // may still get its reply, the next two do not, and one more is sent only after the second of
    // them has been given up.
    bool silenceUnit()
    {
        const std::chrono::milliseconds budget(StartUpBudgetMs);
        if (!clicksReachedUnit())
            return false;
        const int asked = unit.commandCount(232);
        unit.injectFault(unitsim::silentForever());
        return unit.waitFor([&] { return unit.commandCount(232) >= asked + 4; }, budget);
    }

    // The program ended of itself with code 0 within the shut-down's budget.
    void expectCleanExit(int budgetMs = ShutDownBudgetMs)
    {
        const bool ended = program.waitForFinished(budgetMs);
        errors = program.readAllStandardError().toStdString();
        ASSERT_TRUE(ended) << "still running " << budgetMs << " ms after the signal; standard error:\n" << errors;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
        EXPECT_EQ(program.exitCode(), 0) << errors;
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
        EXPECT_EQ(maintest::writerTemporaries(folder()), std::vector<std::string>{});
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

// A signal while the unit still answers its polls, so the program takes it for alive, but no
// longer answers the save's adapt-off command: the command's first try gets no byte, so the
// save takes the unit for silent, tries nothing more and raises no box; no other stage is tried
// and the file is still written. A second signal while the shut-down waits on the unit changes
// nothing.
TEST_F(SessionEnd, SecondSignalDuringTheShutDownIsIgnored)
{
    writeStartSettings();  // the default setup: every stage a 1-channel adaptive filter, adapting
    start("optNumFilters(5)");
    ASSERT_TRUE(clicksDone());
    // The click's change has reached the unit once it is polled again.
    const int clicked = unit.commandCount(232);
    ASSERT_TRUE(unit.waitFor([&] { return unit.commandCount(232) >= clicked + 2; },
                             std::chrono::milliseconds(StartUpBudgetMs)));
    PlacedFiles placed(folder());
    ASSERT_TRUE(placed.watching());
    unitsim::Fault adaptOffUnconfirmed;
    adaptOffUnconfirmed.kind = unitsim::FaultKind::Silence;
    adaptOffUnconfirmed.times = -1;
    adaptOffUnconfirmed.command = 56;
    unit.injectFault(adaptOffUnconfirmed);
    unit.clearTrace();
    const int rateWords = unit.commandCount(56);  // sent by the start-up's configuration

    send(SIGTERM);
    ASSERT_TRUE(unit.waitFor([&] { return unit.commandCount(56) > rateWords; },
                             std::chrono::milliseconds(StartUpBudgetMs)))
        << "the save never asked the unit";
    send(SIGTERM);
    // One try of the adapt-off command, waiting its reply time.
    expectCleanExit(60'000);
    // Stage 1's rate word with the rate 0: a short filter keeps its length unit code 3 in bits
    // 11 up (3 x 2048).
    EXPECT_EQ(readBackFrames(unit.trace()), std::vector<std::string>{"56:6144"});
    for (const char* stage : {"stage 1 saved", "stage 2 saved", "stage 6 saved"})
        EXPECT_NE(errors.find(stage), std::string::npos) << errors;
    // One shut-down: each file put in place once.
    std::map<std::string, int> writes = placed.counts();
    EXPECT_EQ(writes["brimvalex.set"], 1);
    EXPECT_EQ(writes["ObjectLog.txt"], 1);
    // One complete file: written again from what it holds, it comes out the same to the byte (a
    // file cut short loads what it holds, and its copy would be longer).
    const std::unique_ptr<settings::ConfigModel> m = saved();
    const fs::path copy = dataHome / "copy.set";
    ASSERT_TRUE(settings::SaveSetupFile(*m, copy.string(), 0));
    const std::string text = testsupport::readFile(settingsFile());
    EXPECT_EQ(text.size(), testsupport::readFile(copy).size());
    EXPECT_TRUE(text == testsupport::readFile(copy));
    EXPECT_EQ(m->NumFilters, 6);
    EXPECT_EQ(m->AdaptiveCoefCount, 0);
    expectShutDownRan();
}

// A terminate signal while brimvalex.set cannot be written (made read-only): the program still
// ends cleanly, the old file stays as it was, and standard error names the file and the reason.
TEST_F(SessionEnd, ASaveThatFailsAtASignalIsToldOnStandardError)
{
    writeStartSettings();
    const std::string old = testsupport::readFile(settingsFile());
    ::chmod(settingsFile().c_str(), 0444);
    start("optNumFilters(2)");
    ASSERT_TRUE(clicksDone());

    send(SIGTERM);
    expectCleanExit(UnitShutDownBudgetMs);
    ::chmod(settingsFile().c_str(), 0644);
    EXPECT_TRUE(testsupport::readFile(settingsFile()) == old);
    EXPECT_EQ(saved()->NumFilters, 1);
    EXPECT_NE(errors.find("brimvalex: " + settingsFile().string() + " could not be saved: Permission denied\n"),
              std::string::npos)
        << errors;
    expectShutDownRan();
}

// A unit switched off behind its adapter keeps its port open. Once the program has seen it
// fall silent, a terminate signal ends it at once: the save asks the unit nothing (no adapt-off,
// no read-back), stage 1 is written without coefficients and said so, and the change made
// before the silence is kept. A unit that answers still gives its coefficients to the file.
TEST_F(SessionEnd, SignalBesideASilentUnitSavesWithoutAskingIt)
{
    struct Case {
        const char* name;
        int16_t adapting;
        bool silent;
        std::vector<std::string> readBack;  // the adaptation and read-back frames after the signal
    };
    const Case cases[] = {
        {"adapting, silent", 1, true, {}},
        {"not adapting, silent", 0, true, {}},
        {"adapting, answering", 1, false, {"56:0", "91:0", "91:1", "56:4"}},
        {"not adapting, answering", 0, false, {"91:0", "91:1"}},
    };
    const std::string noReadBack = "stage 1 saved without a read-back";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit.clearFaults();
        writeStartSettings([&](settings::ConfigModel& m) { oneAdaptiveStage(m, c.adapting); });
        start("optNumFilters(2)");
        ASSERT_TRUE(clicksDone());
        ASSERT_TRUE(clicksReachedUnit());
        // What stage 1 adapted once the configuration had sized its block.
        unit.setCoefficients(1, rampCoefficients());
        if (c.silent) {
            ASSERT_TRUE(silenceUnit()) << "the program never asked again";
        }
        unit.clearTrace();

        send(SIGTERM);
        expectCleanExit(UnitShutDownBudgetMs);
        const std::unique_ptr<settings::ConfigModel> m = saved();
        EXPECT_EQ(m->NumFilters, 3);
        EXPECT_EQ(readBackFrames(unit.trace()), c.readBack);
        if (c.silent) {
            EXPECT_EQ(m->AdaptiveCoefCount, 0);
            EXPECT_NE(errors.find(noReadBack), std::string::npos) << errors;
        } else {
            ASSERT_EQ(m->AdaptiveCoefCount, 300);
            EXPECT_EQ(m->AdaptiveCoefs[0], -5000);
            EXPECT_EQ(m->AdaptiveCoefs[255], 4435);
            EXPECT_EQ(m->AdaptiveCoefs[256], 4472);
            EXPECT_EQ(m->AdaptiveCoefs[299], 6063);
            EXPECT_EQ(errors.find(noReadBack), std::string::npos) << errors;
        }
        expectShutDownRan();
    }
}

// Waits until process has written text to standard error, which then holds what it wrote.
bool saysOnStandardError(QProcess& process, const std::string& text, std::string& errors)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartUpBudgetMs);
    process.setReadChannel(QProcess::StandardError);
    while (errors.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        process.waitForReadyRead(100);
        errors += process.readAllStandardError().toStdString();
        if (process.state() == QProcess::NotRunning && !process.bytesAvailable())
            return errors.find(text) != std::string::npos;
    }
    return true;
}

// A second copy started while the first runs ends before it writes a file or opens the port,
// and says why: the first copy's save is what stays, whether the second's box was answered
// while the first ran or stood open until after the first had ended.
TEST_F(SessionEnd, ASecondCopyEndsWithoutWritingAndTheFirstKeepsItsSave)
{
    struct Case {
        const char* name;
        bool answeredAtOnce;  // the second copy's box gets its OK; otherwise it stands open
    };
    const Case cases[] = {{"answered while the first runs", true}, {"open until the first has ended", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeStartSettings();
        start("optNumFilters(2)");
        ASSERT_TRUE(clicksDone());
        ASSERT_TRUE(clicksReachedUnit());
        PlacedFiles placed(folder());
        ASSERT_TRUE(placed.watching());
        const std::size_t framesBefore = unit.trace().size();

        QProcess second;
        launch(second, c.answeredAtOnce ? "OK" : "");
        std::string said;
        const std::string why = "brimvalex: " + folder().string() + " is in use by another copy of the program (process " +
                                std::to_string(program.processId()) + "); this copy ends\n";
        ASSERT_TRUE(saysOnStandardError(second, why, said)) << said;
        if (c.answeredAtOnce) {
            ASSERT_TRUE(second.waitForFinished(StartUpBudgetMs));
            EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(second.exitCode(), 1);
        }
        EXPECT_EQ(placed.counts(), (std::map<std::string, int>{}));
        // Its box waits for the user; the first copy goes on, then ends with its own save.
        send(SIGTERM);
        expectCleanExit();
        const std::string firstSave = testsupport::readFile(settingsFile());
        EXPECT_EQ(saved()->NumFilters, 3);
        if (!c.answeredAtOnce) {
            ASSERT_EQ(second.state(), QProcess::Running) << "the second copy's box was not waiting";
            ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
            ASSERT_TRUE(second.waitForFinished(StartUpBudgetMs));
        }
        said += second.readAllStandardError().toStdString();
        EXPECT_TRUE(testsupport::readFile(settingsFile()) == firstSave);
        EXPECT_EQ(placed.counts(), (std::map<std::string, int>{{"ObjectLog.txt", 1}, {"brimvalex.set", 1}}));
        // Every frame the unit got after the second start came from the first copy's port.
        EXPECT_EQ(said.find("COM1"), std::string::npos) << said;
        EXPECT_GT(unit.trace().size(), framesBefore);
        expectShutDownRan();
        EXPECT_FALSE(fs::exists(folder() / "brimvalex.lock")) << "the first copy left its lock";
    }
}

// A file as a write would change it: its bytes and the time it was last written.
struct FileState {
    std::string bytes;
    long seconds = 0;
    long nanoseconds = 0;
    bool operator==(const FileState&) const = default;
};

std::map<std::string, FileState> filesIn(const fs::path& folder)
{
    std::map<std::string, FileState> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        struct stat st {};
        if (entry.is_regular_file() && ::stat(entry.path().c_str(), &st) == 0)
            files[entry.path().filename().string()] = {testsupport::readFile(entry.path()), st.st_mtim.tv_sec,
                                                       st.st_mtim.tv_nsec};
    }
    return files;
}

std::string thisHost()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// A lock no running copy holds is taken over, whatever its file holds: nothing (a power cut right
// after the file was made), a text cut short, or the name of a copy of this machine that died. A
// lock written on another machine may be held there, out of this machine's sight: the start ends,
// names the file, the machine and the process, and says how to go on. A start beside a copy that
// runs ends too. A start that ends changes no file.
TEST_F(SessionEnd, ALockNoRunningCopyHoldsIsTakenOverAndNoOtherIsTouched)
{
    enum class Left { text, copyThatDied, runningCopy };
    struct Case {
        const char* name;
        Left left;
        std::string text;  // the lock file's bytes, for Left::text
        std::string refusal;  // the refused start's line on standard error; "" when it starts
    };
    const std::string lock = (folder() / "brimvalex.lock").string();
    const Case cases[] = {
        {"an empty file", Left::text, "", ""},
        // Cut inside the machine's line: no machine is named, not even another one.
        {"a text cut short", Left::text, "4242\nbrimvalex\nelsewh", ""},
        {"a copy of this machine that died", Left::copyThatDied, "", ""},
        {"a process on another machine", Left::text, "4242\nbrimvalex\nelsewhere.example\n",
         "brimvalex: " + lock + " was written by process 4242 on the machine elsewhere.example, which may still run "
                                "a copy of the program; if none runs there, remove the file and start again; this copy "
                                "ends\n"},
        {"a copy that runs", Left::runningCopy, "", "is in use by another copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeStartSettings();
        fs::remove(lock);
        QProcess second;
        switch (c.left) {
        case Left::text: testsupport::writeFile(lock, c.text); break;
        case Left::copyThatDied: {
            // The copy that dies holds no port: one that died holding the unit's line would leave
            // it exclusive, which refuses every opener but root while the simulated unit keeps it open.
            testsupport::writeFile(folder() / "ports", "COM1=" + (folder() / "no-such-port").string() + "\n");
            QProcess died;
            launch(died, "", true);
            ASSERT_TRUE(died.waitForFinished(StartUpBudgetMs));
            ASSERT_EQ(died.exitCode(), 0) << died.readAllStandardError().toStdString();
            ASSERT_TRUE(fs::exists(lock)) << "the copy left no lock to take over";
            testsupport::writeFile(folder() / "ports", "COM1=" + unit.portPath() + "\n");
            break;
        }
        case Left::runningCopy:
            start("optNumFilters(2)");
            ASSERT_TRUE(clicksDone());
            break;
        }
        const auto before = filesIn(folder());

        if (c.refusal.empty()) {
            start("optNumFilters(2)");
            ASSERT_TRUE(clicksDone());
            EXPECT_EQ(testsupport::readFile(lock),
                      std::to_string(program.processId()) + "\nbrimvalex\n" + thisHost() + "\n");
            send(SIGTERM);
            expectCleanExit();
            EXPECT_EQ(saved()->NumFilters, 3);
            EXPECT_EQ(errors.find("in use by another copy"), std::string::npos) << errors;
            EXPECT_EQ(errors.find("was written by"), std::string::npos) << errors;
            EXPECT_FALSE(fs::exists(lock)) << "the lock was not given back";
            expectShutDownRan();
            continue;
        }
        QProcess& refused = c.left == Left::runningCopy ? second : program;
        launch(refused, "OK");
        ASSERT_TRUE(refused.waitForFinished(StartUpBudgetMs));
        const std::string said = refused.readAllStandardError().toStdString();
        EXPECT_EQ(refused.exitStatus(), QProcess::NormalExit) << said;
        EXPECT_EQ(refused.exitCode(), 1) << said;
        EXPECT_NE(said.find(c.refusal), std::string::npos) << said;
        EXPECT_EQ(said.find("COM1"), std::string::npos) << said;
        EXPECT_TRUE(filesIn(folder()) == before) << "a refused start changed a file";
        if (c.left == Left::runningCopy) {
            EXPECT_NE(said.find("(process " + std::to_string(program.processId()) + ")"), std::string::npos) << said;
            send(SIGTERM);
            expectCleanExit();
            EXPECT_FALSE(fs::exists(lock));
        } else {
            EXPECT_TRUE(testsupport::readFile(lock) == c.text);
        }
    }
}

// A lock file this account cannot write (left by a copy that ran under another account; here made
// read-only while no copy runs) guards the folder all the same: the program starts and saves, a
// second copy is refused before it writes a file or opens the port, and the file is given back at
// the end. One that cannot even be read takes no lock at all: the start says so with the file and
// the cause in a box that waits for the user, and ends without changing a file.
TEST_F(SessionEnd, AReadOnlyLockGuardsTheFolderAllTheSame)
{
    const fs::path lock = folder() / "brimvalex.lock";
    const std::string left = "4242\nbrimvalex\n" + thisHost() + "\n";
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    modesHold = true;
    writeStartSettings();
    testsupport::writeFile(lock, left);
    fs::permissions(lock, readOnly);
    if (launchedMayWrite(lock))
        GTEST_SKIP() << "a program started from this account passes over file modes and cannot give that up";

    start("optNumFilters(2)");
    ASSERT_TRUE(clicksDone());
    EXPECT_TRUE(testsupport::readFile(lock) == left) << "the read-only lock was written";
    const auto before = filesIn(folder());
    QProcess second;
    launch(second, "OK");
    ASSERT_TRUE(second.waitForFinished(StartUpBudgetMs));
    const std::string said = second.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit) << said;
    EXPECT_EQ(second.exitCode(), 1) << said;
    // The file names the copy that wrote it, not the one that holds it: no process is named.
    EXPECT_NE(said.find("brimvalex: " + folder().string() + " is in use by another copy of the program; this copy ends\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("COM1"), std::string::npos) << said;
    EXPECT_TRUE(filesIn(folder()) == before) << "the refused copy changed a file";
    send(SIGTERM);
    expectCleanExit();
    EXPECT_EQ(saved()->NumFilters, 3);
    EXPECT_EQ(errors.find("cannot be locked"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(lock)) << "the lock was not given back";
    expectShutDownRan();

    testsupport::writeFile(lock, left);
    fs::permissions(lock, fs::perms::none);
    const auto untouched = filesIn(folder());
    launch(program, "");
    std::string told;
    ASSERT_TRUE(saysOnStandardError(program, "brimvalex: " + lock.string() +
                                                 " cannot be locked (Permission denied); another copy of the program "
                                                 "would not be noticed; this copy ends\n",
                                    told))
        << told;
    EXPECT_FALSE(program.waitForFinished(500)) << "no box waited for the user";
    send(SIGTERM);
    ASSERT_TRUE(program.waitForFinished(StartUpBudgetMs));
    told += program.readAllStandardError().toStdString();
    EXPECT_EQ(told.find("COM1"), std::string::npos) << told;
    EXPECT_TRUE(filesIn(folder()) == untouched) << "a start without its lock changed a file";
    launch(program, "OK");
    ASSERT_TRUE(program.waitForFinished(StartUpBudgetMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(filesIn(folder()) == untouched) << "a start without its lock changed a file";
}

// A Multiple Notch window whose bands were changed (DTMF, not built) stands open beside a unit
// that fell silent: the signal's shut-down closes the window, whose way out would send the bands,
// and tries nothing at the silent unit, neither there nor later; the bands are saved.
TEST_F(SessionEnd, SignalBesideASilentUnitClosesAChangedMultipleNotchWindowWithoutTries)
{
    writeStartSettings([](settings::ConfigModel& m) {
        m.StageType[1] = settings::ftMultipleNotch;
        m.MNotchFreq(1, 1) = 1000;
        m.MNotchWidth(1, 1) = 21;
    });
    start("optNumFilters(1) btnFilterConfig(1) btnDTMF");
    ASSERT_TRUE(clicksDone());
    ASSERT_TRUE(silenceUnit()) << "the program never asked again";
    unit.clearTrace();

    send(SIGTERM);
    expectCleanExit(UnitShutDownBudgetMs);
    std::vector<std::string> tried;
    for (const std::string& frame : sendtest::wire(unit.trace()))
        if (frame.rfind("232:", 0) != 0)
            tried.push_back(frame);
    EXPECT_EQ(tried, std::vector<std::string>{}) << errors;
    const std::unique_ptr<settings::ConfigModel> m = saved();
    EXPECT_EQ(m->StageType[1], settings::ftMultipleNotch);
    // The DTMF tones, each five bins wide.
    EXPECT_EQ(m->MNotchFreq(1, 1), 697);
    EXPECT_EQ(m->MNotchWidth(1, 1), 5);
    EXPECT_EQ(m->MNotchFreq(1, 8), 1633);
    expectShutDownRan();
}

// Under a file-size limit the program is not killed at its first large write: the save fails as
// any failed write does, says why, and the shut-down ends as usual with the old file in place.
TEST_F(SessionEnd, ASaveUnderAFileSizeLimitFailsAndTheProgramLives)
{
    writeStartSettings();
    // The factory setup is there already: only the save at the end is large.
    testsupport::writeFile(folder() / "Factory Defaults.jvx", testsupport::readFile(settingsFile()));
    const std::string old = testsupport::readFile(settingsFile());
    ASSERT_GT(old.size(), 16u * 1024u);
    launch(program, "optNumFilters(2)", false, 16 * 1024);
    ASSERT_TRUE(clicksDone());

    send(SIGTERM);
    expectCleanExit(UnitShutDownBudgetMs);
    EXPECT_NE(errors.find("brimvalex: " + settingsFile().string() + " could not be saved: File too large\n"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(testsupport::readFile(settingsFile()) == old);
    EXPECT_EQ(saved()->NumFilters, 1);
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

// Boxes that the shut-down itself raises after a signal get their close box's answer too, one
// after the other, until the window has unloaded.
TEST_F(MainFixture, SignalAnswersEveryBoxTheShutDownRaises)
{
    mapCom1("/nonexistent/brimvalex-tty");
    master::MasterControl& w = start();
    w.show();
    std::signal(SIGTERM, SIG_DFL);  // whatever the test runner left
    struct Case {
        QMessageBox::StandardButtons buttons;
        int answer;
    };
    const Case boxes[] = {
        {QMessageBox::Ok, QMessageBox::Ok},
        {QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
        {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel},
        {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel},
    };
    constexpr int Unanswered = -1;
    std::vector<int> answers;
    // A step of the shut-down, before the object log.
    master::Hooks().closeConfigWindow = [&](master::MasterControl&) {
        for (const Case& c : boxes) {
            QMessageBox box(QMessageBox::Warning, "Brimvale Communications Failure", "Communications have failed",
                            c.buttons);
            // The default is the button that goes on; the close box's answer is not.
            box.setDefaultButton(c.buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok);
            // Nobody else answers in a test: a box left open ends after a long while, marked so.
            QTimer::singleShot(10'000, &box, [&box] { box.done(Unanswered); });
            answers.push_back(box.exec());
        }
    };
    {
        master::SessionEnd end(w, [] { return true; });
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == std::size(boxes); }, 120'000));
        EXPECT_TRUE(w.unloaded());
        EXPECT_TRUE(fs::exists(common::programDataDir() / "ObjectLog.txt"));
    }
    std::vector<int> expected;
    for (const Case& c : boxes)
        expected.push_back(c.answer);
    EXPECT_EQ(answers, expected);
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        std::signal(signal, SIG_DFL);
}

// The desktop's session save: a box that the save raises gets its close box's answer, while a
// dialog the user has open stays, and so does the program.
TEST_F(MainFixture, SessionSaveAnswersTheBoxesItRaisesAndLeavesTheUsersDialog)
{
    mapCom1("/nonexistent/brimvalex-tty");
    master::MasterControl& w = start();
    w.show();
    auto* manager = qApp->findChild<QSessionManager*>();
    ASSERT_NE(manager, nullptr) << "no session management in this build of Qt";
    constexpr int Unanswered = -1;
    int answer = 0;
    const settings::SetupCoefficientBlocks blocks = settings::setupCoefficientBlocks();
    settings::setupCoefficientBlocks().save = [&](settings::ValueWriter& file, settings::ConfigModel& m) {
        QMessageBox box(QMessageBox::Question, "Brimvale", "Keep the coefficients?", QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        QTimer::singleShot(10'000, &box, [&box] { box.done(Unanswered); });
        answer = box.exec();
        // Events run on for a while, as during a read-back from the unit.
        QTest::qWait(100);
        return blocks.save(file, m);
    };
    QDialog userDialog(&w);
    userDialog.open();
    {
        master::SessionEnd end(w, [] { return true; });
        emit qApp->commitDataRequest(*manager);
    }
    settings::setupCoefficientBlocks() = blocks;
    EXPECT_EQ(answer, QMessageBox::No);
    EXPECT_TRUE(fs::exists(common::programDataDir() / "brimvalex.set"));
    EXPECT_TRUE(userDialog.isVisible());
    EXPECT_FALSE(w.unloaded());
    userDialog.reject();
}

} // namespace
} // namespace maintest
