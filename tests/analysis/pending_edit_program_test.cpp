// What a command acts on is what the boxes show, in the running program over the simulated unit:
// a value typed but not entered reaches the saved file and the unit when a menu command runs or a
// configuration window closes, however it closes. Opening a menu alone commits nothing.
#include "analysis/analyser_fixture.h"

#include "main/aux_ctl.h"
#include "main/session_end.h"
#include "menus/menus_fixture.h"
#include "panels/fixed/config_window.h"
#include "settings/dialogs/setup_dialogs.h"
#include "support/event_wait.h"
#include "support/test_support.h"

#include <QMenu>
#include <QMenuBar>
#include <QSessionManager>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace {

using analysistest::AnalyserTest;

// The width W of a notch is design word 3 of the block the unit designs from, bytes 4 and 5.
int designWord3(const unitsim::SynthesisBlock& block) { return block.bytes[4] | (block.bytes[5] << 8); }

// Where frame is in what the unit received; -1 when it is not.
long position(const std::vector<std::string>& wire, const std::string& frame)
{
    const auto at = std::find(wire.begin(), wire.end(), frame);
    return at == wire.end() ? -1 : static_cast<long>(at - wire.begin());
}

enum class Box { level, notchWidth };
enum class Command { saveByMouse, saveByCtrlS, saveEntry, storeMemory1, sessionSave, closeBox, escape, ok };

class PendingEditTest : public AnalyserTest {
protected:
    testsupport::TempDir dir;
    master::MasterControl* w = nullptr;
    panels::ConfigWindow* notch = nullptr;

    // Mono at 3.2 kHz (fs 7200): stage 1 a notch of W 100, the others lowpass, or stage 2 a
    // 300-tap adaptive filter that adapts; the level boxes enabled.
    void startProgramWithANotch(bool adaptiveStage = false)
    {
        w = &startProgram();
        settings::ConfigModel& m = settings::Model();
        m.ChannelConfig = settings::cmMono;
        m.BandwidthIndex = 0;
        for (int s = 2; s <= 6; ++s)
            m.StageType[s] = settings::ftLowpass;
        m.StageType[1] = settings::ftNotch;
        m.NotchWidth[1] = 100;
        if (adaptiveStage) {
            m.NumFilters = 2;
            m.AdaptEnabled = 1;
            m.StageType[2] = settings::ftOneChAdaptive;
            m.OneChFilterSize[2] = 300;
            m.StageAdapt[2] = 1;
        }
        m.LevelControlMode = 0;
        m.WorkingFolder = dir.path().string();
        config::ConfigureDevice(true);
        settle();
    }

    // The main window shown, its left level box at -46 dB (position 100) with "-12" typed into it.
    common::NumericBox* typeLevel()
    {
        windows->ShowDisplay(0);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        w->sldrLevel[0]->setPosition(100);
        settle();
        common::NumericBox* box = w->txtGain[0];
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        QTest::keyClicks(box, "-12");
        return box;
    }

    // The notch window beside the analyser, the unit at W 100, with "50" typed into the width.
    common::NumericBox* typeWidth()
    {
        settings::Model().NotchWidth[1] = 100;
        panels::MarkSlotChanged(panels::SlotKind::General, 1);
        settle();
        EXPECT_EQ(designWord3(unit->synthesis(1)), 100);
        windows->ShowDisplay(2);
        w->btnFilterConfig[1]->Click();
        notch = windows->ActiveConfigForm();
        EXPECT_TRUE(notch && notch->isVisible() && !notch->isModal());
        if (!notch)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowActive(notch));
        settle();
        auto* box = notch->findChild<common::NumericBox*>("txtWidth");
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClicks(box, "50");
        return box;
    }

    // Save Setup File answers its dialog with name.
    static void saveAs(const std::string& name)
    {
        menustest::onModal<settings::dialogs::StoSet>([name](settings::dialogs::StoSet& d) {
            d.txtFileName()->setFocus();
            d.txtFileName()->clear();
            QTest::keyClicks(d.txtFileName(), QString::fromStdString(name));
            QTest::mouseClick(d.btnOK(), Qt::LeftButton);
        });
    }

    // File, then Save Setup File, by mouse; the open menu has committed nothing yet.
    void saveByMouse(int16_t storedWhileOpen)
    {
        QMenuBar* bar = w->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(w->mnuFile->menuAction()).center());
        ASSERT_TRUE(testsupport::waitUntil([&] { return w->mnuFile->isVisible(); }));
        EXPECT_EQ(settings::Model().InputLevelPos[0], storedWhileOpen);
        const QPoint entry = w->mnuFile->actionGeometry(w->mnuSave).center();
        QTest::mouseMove(w->mnuFile, entry);
        QTest::mouseClick(w->mnuFile, Qt::LeftButton, {}, entry);
    }

    void run(Command command, common::NumericBox* box, const std::string& file)
    {
        switch (command) {
        case Command::saveByMouse:
            saveAs(file);
            saveByMouse(100);
            break;
        case Command::saveByCtrlS:
            saveAs(file);
            QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
            break;
        case Command::saveEntry:
            // Beside the analyser the main window is hidden; the entry runs as its menu runs it.
            saveAs(file);
            w->mnuSave->trigger();
            break;
        case Command::storeMemory1:
            menustest::onModal<master::AuxCtl>(
                [](master::AuxCtl& d) { QTest::mouseClick(d.btnOK, Qt::LeftButton); });
            w->mnuMemorySelect[0]->trigger();
            break;
        case Command::sessionSave: {
            // The desktop asks while the program goes on; its settings file is the save.
            auto* manager = qApp->findChild<QSessionManager*>();
            ASSERT_NE(manager, nullptr) << "no session management in this build of Qt";
            {
                master::SessionEnd end(*w, [] { return true; });
                emit qApp->commitDataRequest(*manager);
            }
            for (int signal : {SIGTERM, SIGHUP, SIGINT})
                std::signal(signal, SIG_DFL);
            break;
        }
        case Command::closeBox: notch->close(); break;
        case Command::escape: QTest::keyClick(box, Qt::Key_Escape); break;
        case Command::ok: QTest::mouseClick(notch->btnOK, Qt::LeftButton); break;
        }
    }

    // The model a saved file gives.
    static std::unique_ptr<settings::ConfigModel> loaded(const std::filesystem::path& path)
    {
        auto m = std::make_unique<settings::ConfigModel>();
        EXPECT_TRUE(settings::LoadSetupFile(*m, config::Limits(), path.string(), 0, 0));
        return m;
    }
};

// -12 dB is level position -12 x 2 + 192 = 168, which the unit gets as command 0 with the rate
// code of 3.2 kHz: 0x9000 + 168 = 37032. A notch width of 50 Hz at fs 7200 is
// W = (21600 / 49.5 - 1) / 2 = 217.68, so 218.
TEST_F(PendingEditTest, CommandsAndClosesTakeTheTypedValue)
{
    struct Case {
        const char* what;
        Box box;
        Command command;
        bool saves;
    };
    const Case cases[] = {
        {"level, File > Save Setup File by mouse", Box::level, Command::saveByMouse, true},
        {"level, Ctrl+S", Box::level, Command::saveByCtrlS, true},
        {"level, Stand-Alone > Memory 1", Box::level, Command::storeMemory1, false},
        {"level, the desktop's session save", Box::level, Command::sessionSave, true},
        {"notch beside the analyser, Save Setup File", Box::notchWidth, Command::saveEntry, true},
        {"notch beside the analyser, close box", Box::notchWidth, Command::closeBox, false},
        {"notch beside the analyser, Esc", Box::notchWidth, Command::escape, false},
        {"notch beside the analyser, OK", Box::notchWidth, Command::ok, false},
    };
    startProgramWithANotch();
    settings::ConfigModel& m = settings::Model();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = "case" + std::to_string(++n) + ".jvx";
        notch = nullptr;
        common::NumericBox* box = c.box == Box::level ? typeLevel() : typeWidth();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isModified());
        ASSERT_EQ(c.box == Box::level ? m.InputLevelPos[0] : m.NotchWidth[1], 100) << "committed while typed";
        QPointer<panels::ConfigWindow> window(notch);

        run(c.command, box, file);
        if (c.saves) {
            const std::filesystem::path path =
                c.command == Command::sessionSave ? common::programDataDir() / "brimvalex.set" : dir / file;
            ASSERT_TRUE(std::filesystem::exists(path));
            const auto saved = loaded(path);
            if (c.box == Box::level)
                EXPECT_EQ(saved->InputLevelPos[0], 168);
            else
                EXPECT_EQ(saved->NotchWidth[1], 218);
        }
        const std::vector<std::string> wire = settle();
        if (c.box == Box::level) {
            EXPECT_EQ(m.InputLevelPos[0], 168);
            EXPECT_EQ(w->txtGain[0]->text().toStdString(), "-12.0");
            const long level = position(wire, "0:37032");
            EXPECT_GE(level, 0);
            if (c.command == Command::storeMemory1) {
                const long store = position(wire, "127:0");
                ASSERT_GE(store, 0);
                EXPECT_LT(level, store) << "the memory stored the old level";
            }
        } else {
            EXPECT_EQ(m.NotchWidth[1], 218);
            EXPECT_EQ(designWord3(unit->synthesis(1)), 218);
            if (window)
                windows->UnloadActiveConfigForm();
            EXPECT_TRUE(testsupport::waitUntil([&] { return window.isNull(); }));
        }
    }
    EXPECT_TRUE(shown.empty()) << shown.front().title;
}

enum class End { fileExit, closeBox, sigterm };

// The program ends with a value typed but not entered. The unit gets it, once, before the port
// closes, also where no adaptive stage makes the save talk to the unit; where one adapts (stage
// 2, block 2), ahead of the save's read-back, whose first frame freezes the block (57:0). The
// level is command 0 with 37032 as above; the notch's W of 218 goes with the synthesis of block 1,
// command 192 with (1 - 1) x 4096 + 3 (the notch's design code).
TEST_F(PendingEditTest, TheExitSendsTheTypedValueBeforeThePortCloses)
{
    struct Case {
        Box box;
        bool adaptive;
        End end;
    };
    std::vector<Case> cases;
    for (Box box : {Box::level, Box::notchWidth})
        for (bool adaptive : {false, true})
            for (End end : {End::fileExit, End::closeBox, End::sigterm})
                cases.push_back({box, adaptive, end});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box == Box::level ? "level" : "notch width") +
                     (c.adaptive ? ", adaptive stage" : "") + ", end " + std::to_string(static_cast<int>(c.end)));
        windows.reset();
        services.reset();
        window.reset();
        freshProgramState();
        startProgramWithANotch(c.adaptive);
        notch = nullptr;
        common::NumericBox* box = c.box == Box::level ? typeLevel() : typeWidth();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isModified());
        ASSERT_TRUE(unit->waitIdle(Patience));
        unit->clearTrace();

        switch (c.end) {
        case End::fileExit: w->mnuExit->trigger(); break;
        case End::closeBox: w->close(); break;
        case End::sigterm: {
            std::signal(SIGTERM, SIG_DFL);
            {
                master::SessionEnd end(*w, [] { return true; });
                std::raise(SIGTERM);
                ASSERT_TRUE(QTest::qWaitFor([&] { return w->unloaded(); }, 60'000));
            }
            for (int signal : {SIGTERM, SIGHUP, SIGINT})
                std::signal(signal, SIG_DFL);
            break;
        }
        }
        ASSERT_TRUE(w->unloaded());
        EXPECT_EQ(device::Link().Connected, 0);
        ASSERT_TRUE(unit->waitIdle(Patience));
        const std::vector<std::string> wire = sendtest::wire(unit->trace());
        long value = -1;
        if (c.box == Box::level) {
            value = position(wire, "0:37032");
            EXPECT_EQ(std::count(wire.begin(), wire.end(), "0:37032"), 1) << ::testing::PrintToString(wire);
        } else {
            value = position(wire, "192:3");
            EXPECT_EQ(designWord3(unit->synthesis(1)), 218);
        }
        EXPECT_GE(value, 0) << ::testing::PrintToString(wire);
        const long freeze = position(wire, "57:0");
        if (c.adaptive) {
            ASSERT_GE(freeze, 0) << ::testing::PrintToString(wire);
            EXPECT_LT(value, freeze) << ::testing::PrintToString(wire);
        } else {
            EXPECT_EQ(freeze, -1);
        }
    }
    EXPECT_TRUE(shown.empty()) << shown.front().title;
}

// Disconnect and a change of port or baud rate close the link: a level typed but not entered
// goes out first (0:37032), and once.
TEST_F(PendingEditTest, LeavingTheLinkSendsTheTypedLevelFirst)
{
    struct Case {
        const char* what;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"Disconnect", [this] { w->mnuDisconnect->trigger(); }},
        {"COM port", [this] { w->mnuComSelect[2]->trigger(); }},
        {"baud rate", [this] { w->mnuBaudSelect[1]->trigger(); }},
    };
    startProgramWithANotch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings::Model().ComPort = 1;
        settings::Model().BaudIndex = 4;
        w->mnuConnect->trigger();
        ASSERT_NE(device::Link().Connected, 0);
        settle();
        common::NumericBox* box = typeLevel();
        ASSERT_TRUE(box->isModified());
        ASSERT_TRUE(unit->waitIdle(Patience));
        unit->clearTrace();

        c.leave();
        EXPECT_EQ(device::Link().Connected, 0);
        EXPECT_EQ(settings::Model().InputLevelPos[0], 168);
        ASSERT_TRUE(unit->waitIdle(Patience));
        const std::vector<std::string> wire = sendtest::wire(unit->trace());
        EXPECT_EQ(std::count(wire.begin(), wire.end(), "0:37032"), 1) << ::testing::PrintToString(wire);
    }
}

} // namespace
