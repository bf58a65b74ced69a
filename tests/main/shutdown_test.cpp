// Shut-down and restart, the queued refresh on activation, and the keyboard shortcuts.
#include "main_fixture.h"
#include "stepped_clock_port.h"

#include "common/widgets/frm_debug.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "settings/file_dialog_controller.h"
#include "support/test_support.h"

#include <QComboBox>
#include <QDialog>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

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
        settings::Model().LevelControlMode = 0;
        settings::Model().InputLevelPos[0] = 100;
        w.ConfigMasterControl();
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.txtGain[0]->setFocus(Qt::TabFocusReason);
        w.txtGain[0]->selectAll();
        QTest::keyClicks(w.txtGain[0], "-12");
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
    settings::Model().LevelControlMode = 0;
    settings::Model().InputLevelPos[0] = 100;
    w.ConfigMasterControl();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.txtGain[0]->setFocus(Qt::TabFocusReason);
    w.txtGain[0]->selectAll();
    QTest::keyClicks(w.txtGain[0], "-12");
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
        attachUnit().setCoefficients(1, rampCoefficients());
        MasterControl& w = start();
        ASSERT_TRUE(shown.empty()) << ::testing::PrintToString(titles());
        w.optNumFilters[2]->click();
        settleTicks();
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
