// Start-up variants: no port, no support library, a silent unit, firmware below and at the
// required version, and connected polling that moves the meters until the unit stops answering.
#include "main_fixture.h"

#include "common/widgets/level_bar.h"
#include "config/level_conversions.h"
#include "device/configuration_under_way.h"
#include "device/support_binding.h"
#include "main/frm_splash.h"
#include "support/test_support.h"

#include <QAction>
#include <QComboBox>
#include <QRadioButton>
#include <QGroupBox>
#include <QLabel>

namespace maintest {
namespace {

using master::MasterControl;

using unitsim::silentForever;

TEST_F(MainFixture, PortThatCannotBeOpenedGivesOneMessageAndAClosedStatus)
{
    mapCom1("/nonexistent/brimvalex-tty");
    MasterControl& w = start();

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Invalid/Unavailable for Local Brimvale Connection");
    EXPECT_EQ(shown[0].prompt, "COM1 is either invalid or unavailable. Please select another port for the Brimvale\n"
                               "Device /nonexistent/brimvalex-tty: No such file or directory");
    EXPECT_EQ(shown[0].style & 0x70, common::vbExclamation);

    w.tmrIcon_Timer();
    EXPECT_EQ(statusText(), "COM 1 is closed");
    EXPECT_EQ(w.infoPictureShown(), 1);
    EXPECT_FALSE(w.mainTimerEnabled());
    EXPECT_TRUE(w.mnuConnect->isEnabled());
    EXPECT_FALSE(w.mnuDisconnect->isEnabled());
    // The program is usable: the model loaded, the frames show it, start-up has ended.
    EXPECT_EQ(settings::LoadingSetup, 0);
    EXPECT_EQ(master::State().DisplayMode, 0);
    EXPECT_EQ(master::MasterForm(), &w);
    EXPECT_FALSE(w.fraStage[1]->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (QWidget* top : QApplication::topLevelWidgets())  // the splash has gone
        EXPECT_NE(top->objectName(), "FrmSplash");
}

TEST_F(MainFixture, SplashShowsTheVersionWhileTheProgramLoads)
{
    master::FrmSplash splash;
    EXPECT_EQ(splash.windowTitle(), "  Please stand by... ");
    EXPECT_EQ(splash.lblVersion->text(), "Version 3.1.7");
    EXPECT_EQ(splash.Label1->text(), "The Master Control software is now in the process of loading into memory.");
    EXPECT_EQ(splash.Label2->text(), "Please wait . . .");
    EXPECT_FALSE(splash.lblLegal->text().isEmpty());
    EXPECT_EQ(splash.palette().color(QPalette::Window), QColor(0x4A, 0x48, 0x71));
    EXPECT_FALSE(splash.imgSplash->pixmap().isNull());
}

TEST_F(MainFixture, SilentUnitIsReportedOnceWithoutAFirmwareQuestion)
{
    useFastClock(); // five silent tries of the handshake
    attachUnit().injectFault(silentForever());
    MasterControl& w = start();

    EXPECT_EQ(titles(), std::vector<std::string>{"Brimvale Not Present"});
    EXPECT_EQ(shown[0].prompt,
              "Brimvale not present on port COM1.  Please check all settings and connections, then attempt reconnect.");
    EXPECT_EQ(unit->commandCount(130), 0);
    EXPECT_EQ(device::Link().Connected, 0);
    EXPECT_FALSE(w.mainTimerEnabled());
    w.tmrIcon_Timer();
    EXPECT_EQ(statusText(), "COM 1 is closed");
}

TEST_F(MainFixture, FirmwareBelowTheRequiredVersionIsOfferedForUpdate)
{
    struct Case {
        const char* versionDigits;  // boot major, minor, firmware major, minor
        int answer;
        std::vector<std::string> titles;
        int updates;
    };
    const Case cases[] = {
        {"105413", common::vbNo, {"Firmware Needs Update", "Firmware Update Postponed"}, 0},
        {"105413", common::vbYes, {"Firmware Needs Update"}, 1},
        {"105414", common::vbYes, {}, 0},
        {"105502", common::vbYes, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.versionDigits) + (c.answer == common::vbYes ? " yes" : " no"));
        TearDown();
        SetUp();
        attachUnit().setVersion(c.versionDigits);
        answers["Firmware Needs Update"] = c.answer;
        int updates = 0;
        bool pollingDuringUpdate = true;
        bool portOpenDuringUpdate = true;
        master::Hooks().firmwareUpdate = [&](QWidget*) {
            ++updates;
            pollingDuringUpdate = window->mainTimerEnabled();
            portOpenDuringUpdate = device::Link().Connected != 0;
        };
        MasterControl& w = start();

        EXPECT_EQ(titles(), c.titles);
        EXPECT_EQ(updates, c.updates);
        if (c.updates) {
            EXPECT_FALSE(pollingDuringUpdate);
            EXPECT_FALSE(portOpenDuringUpdate);
        }
        if (!c.titles.empty()) {
            EXPECT_EQ(shown[0].style, common::vbYesNo | common::vbInformation);
            EXPECT_EQ(shown[0].prompt,
                      "The firmware on the Brimvale unit needs to be updated.  Would you like to update it now or "
                      "wait until later (you will be prompted the next time you start the Brimvale software.)  "
                      "Click 'Yes' to update the firmware or 'No' to continue.");
        }
        if (c.titles.size() == 2) {
            EXPECT_EQ(shown[1].style, common::vbInformation);
            EXPECT_EQ(shown[1].prompt,
                      "Some features in the Brimvale may not work propertly until the firmware is updated.");
        }
        // Reconnected with polling after the check.
        EXPECT_EQ(unit->commandCount(130), 1);
        EXPECT_NE(device::Link().Connected, 0);
        EXPECT_TRUE(w.mainTimerEnabled());
        w.tmrIcon_Timer();
        EXPECT_EQ(statusText(), "Connected COM 1 115200 Baud");
    }
    EXPECT_EQ(shown.size(), 0u);  // last case
}

TEST_F(MainFixture, PollingMovesTheMetersUntilTheUnitStopsAnswering)
{
    unitsim::SimulatedUnit& u = attachUnit();
    unitsim::UnitStatus levels;
    levels.levels = {20675, 2068, 0, 0, 6538, 0};  // 0 dB, -20 dB, output -10 dB and silence
    u.setStatus(levels);
    MasterControl& w = start();
    ASSERT_TRUE(shown.empty());

    auto bar = [](double level) { return config::DbToBarPosition(config::LevelToDb(level)); };
    const bool moved = tickUntil([&] { return w.lbInputLeft->Value() == bar(20675); }, "the left input meter at 0 dB");
    ASSERT_TRUE(moved);
    EXPECT_EQ(w.lbInputRight->Value(), bar(2068));
    EXPECT_EQ(w.lbOutputLeft->Value(), bar(6538));
    EXPECT_LE(w.lbOutputRight->Value(), 0);  // a level word of 0 is shown as 1: an empty bar

    // The unit falls silent: the failed polls drop the link.
    w.tmrBargraph.setInterval(1000);  // ten failed polls are too many
    u.injectFault(silentForever());
    unitAnswers = false;
    ASSERT_TRUE(tickUntil([&] { return !shown.empty(); }, "a message"));
    EXPECT_EQ(titles(), std::vector<std::string>{"Brimvale Connection Lost"});
    EXPECT_EQ(device::Link().Connected, 0);
    w.tmrIcon_Timer();
    EXPECT_EQ(statusText(), "COM 1 is closed");
    tick();
    EXPECT_LE(w.lbInputLeft->Value(), 0);  // no connection: empty bars
}

TEST_F(MainFixture, MissingSettingsFallBackToFactoryDefaultsWithTheirPreferences)
{
    mapCom1("/nonexistent/brimvalex-tty");
    // A factory defaults file that names port 3 and four stages.
    settings::Model() = *std::make_unique<settings::ConfigModel>();
    settings::InitSettings();
    settings::Model().ComPort = 3;
    settings::Model().NumFilters = 4;
    settings::Model().WorkingFolder = "/somewhere";
    ASSERT_TRUE(settings::SaveSetupFile((common::programDataDir() / "Factory Defaults.jvx").string(), 0));
    settings::Model() = *std::make_unique<settings::ConfigModel>();

    MasterControl& w = start();
    EXPECT_EQ(settings::Model().ComPort, 3);
    EXPECT_EQ(settings::Model().NumFilters, 4);
    EXPECT_EQ(settings::Model().WorkingFolder, "");
    EXPECT_TRUE(w.mnuComSelect[3]->isChecked());
    EXPECT_FALSE(w.mnuComSelect[1]->isChecked());
    EXPECT_TRUE(w.optNumFilters[3]->isChecked());
}

TEST_F(MainFixture, NoSettingsAtAllGiveTheDefaults)
{
    mapCom1("/nonexistent/brimvalex-tty");
    MasterControl& w = start();
    EXPECT_EQ(settings::Model().WorkingFolder, "");
    EXPECT_EQ(settings::Model().ComPort, 1);
    EXPECT_EQ(w.cmbBandwidth->currentIndex(), settings::Model().BandwidthIndex);
    EXPECT_EQ(shown.size(), 1u);  // only the port message
}


// A first start (an empty data folder) is quiet: standard error holds no "could not be read"
// line and no box comes but the port's. A settings file that is there and damaged is still told,
// with the line where its read stopped.
TEST_F(MainFixture, AFirstStartWritesNoFailureLine)
{
    namespace fs = std::filesystem;
    const fs::path settingsFile = common::programDataDir() / "brimvalex.set";
    struct Case {
        const char* what;
        bool damaged;
        int lines;  // "could not be read" lines on standard error
    };
    // The damaged file: the load's line with the reason, and the line that tells where it is kept.
    const Case cases[] = {{"an empty data folder", false, 0}, {"a damaged settings file", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        for (const char* kept : {"brimvalex.set.unreadable", "brimvalex.set.unreadable.1"})
            fs::remove(common::programDataDir() / kept);
        mapCom1("/nonexistent/brimvalex-tty");
        if (c.damaged) {
            auto own = std::make_unique<settings::ConfigModel>();
            settings::InitSettings(*own, config::Limits());
            ASSERT_TRUE(settings::SaveSetupFileFromModel(*own, settingsFile.string(), 0));
            testsupport::writeFile(settingsFile, testsupport::withLine(testsupport::readFile(settingsFile), 6, "2x"));
        }
        testing::internal::CaptureStderr();
        start();
        const std::string errors = testing::internal::GetCapturedStderr();
        int lines = 0;
        for (std::size_t at = errors.find("could not be read"); at != std::string::npos;
             at = errors.find("could not be read", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.lines) << errors;
        if (c.damaged)
            EXPECT_NE(errors.find("brimvalex: " + settingsFile.string() + " could not be read: line 6"),
                      std::string::npos)
                << errors;
        EXPECT_EQ(titles().size(), c.damaged ? 2u : 1u) << "the port's box, and the damaged file's";
        EXPECT_TRUE(fs::exists(common::programDataDir() / "Factory Defaults.jvx"));
    }
}

// What the start's loads have to tell (a cut file, a file that did not read) is shown once the
// start's configuration has reached the unit, not while the loaded model waits for it.
TEST_F(MainFixture, TheStartsLoadNoticesComeAfterItsConfiguration)
{
    namespace fs = std::filesystem;
    const fs::path settingsFile = common::programDataDir() / "brimvalex.set";
    const fs::path factory = common::programDataDir() / "Factory Defaults.jvx";
    struct Case {
        const char* name;
        bool cut;            // the settings file ends half way; else it does not convert
        bool factoryFolder;  // a folder stands where the factory file should be
        std::vector<std::string> titles;
        std::string lastPrompt;
    };
    const Case cases[] = {
        {"a cut settings file", true, false, {"Setup File Ends Early"}, ""},
        {"a damaged settings file, the factory file unreadable", false, true,
         {"Unable to Load File", "Unable to Load File"},
         "Factory Defaults.jvx could not be read.  The program's defaults are used.\nIt is not a file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (const char* kept : {"brimvalex.set.unreadable", "brimvalex.set.unreadable.1"})
            fs::remove(common::programDataDir() / kept);
        fs::remove_all(factory);
        attachUnit();
        {
            auto own = std::make_unique<settings::ConfigModel>();
            settings::InitSettings(*own, config::Limits());
            own->NumFilters = 4;
            ASSERT_TRUE(settings::SaveSetupFileFromModel(*own, settingsFile.string(), 0));
        }
        if (c.cut) {
            const std::string whole = testsupport::readFile(settingsFile);
            testsupport::writeFile(settingsFile, whole.substr(0, whole.size() / 2));
        } else {
            testsupport::writeFile(settingsFile, testsupport::withLine(testsupport::readFile(settingsFile), 6, "2x"));
        }
        if (c.factoryFolder)
            fs::create_directory(factory);

        // Each box notes how much the unit had received when it was shown.
        std::vector<std::size_t> traceAtBox;
        common::MessageSink fixtureSink;
        fixtureSink = common::setMessageSink([&](const std::string& prompt, int style, const std::string& title) {
            traceAtBox.push_back(unit->traceSize());
            return fixtureSink(prompt, style, title);
        });
        testing::internal::CaptureStderr();
        start();
        testing::internal::GetCapturedStderr();
        common::setMessageSink(fixtureSink);

        EXPECT_EQ(titles(), c.titles);
        if (!c.lastPrompt.empty() && !shown.empty())
            EXPECT_EQ(shown.back().prompt, c.lastPrompt);
        if (c.cut)
            EXPECT_EQ(settings::Model().NumFilters, 4);  // what the cut file holds is taken
        EXPECT_NE(device::Link().Connected, 0);
        for (std::size_t k = 0; k < traceAtBox.size(); ++k)
            EXPECT_GT(traceAtBox[k], 0u) << "box " << k << " came before the configuration";
        EXPECT_FALSE(device::ConfigurationIsUnderWay());
    }
    fs::remove_all(factory);
}

} // namespace
} // namespace maintest

namespace maintest {
namespace {

TEST_F(MainFixture, PortChoiceWhileConnectedAsksFirstAndTheStatusNamesTheNewPort)
{
    attachUnit();
    master::MasterControl& w = start();
    ASSERT_TRUE(shown.empty());
    answers["COM Port Change"] = common::vbCancel;
    w.mnuComSelect[4]->trigger();
    EXPECT_EQ(titles(), std::vector<std::string>{"COM Port Change"});
    EXPECT_EQ(settings::Model().ComPort, 1);
    EXPECT_TRUE(w.mnuComSelect[1]->isChecked());
    EXPECT_FALSE(w.mnuComSelect[4]->isChecked());
    EXPECT_NE(device::Link().Connected, 0);

    answers["COM Port Change"] = common::vbOK;
    w.mnuComSelect[4]->trigger();
    EXPECT_EQ(device::Link().Connected, 0);
    EXPECT_EQ(settings::Model().ComPort, 4);
    EXPECT_TRUE(w.mnuComSelect[4]->isChecked());
    EXPECT_TRUE(w.mnuConnect->isEnabled());
    w.tmrIcon_Timer();
    EXPECT_EQ(statusText(), "COM 4 is closed");

    // Not connected: no question.
    shown.clear();
    w.mnuBaudSelect[0]->trigger();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(settings::Model().BaudIndex, 0);
}

} // namespace
} // namespace maintest

namespace maintest {
namespace {

// The binding finds no support library while it lives: as when libbrimvalex.so is not beside
// the program.
class NoSupportLibrary {
public:
    NoSupportLibrary()
        : previous_(device::setProgramFolder([this] { return folder_.path(); }))
    {
    }
    ~NoSupportLibrary() { device::setProgramFolder(previous_); }
    const std::filesystem::path& folder() const { return folder_.path(); }

private:
    testsupport::TempDir folder_;
    device::ProgramFolderFn previous_;
};

// Without the support library the start says so once and the program runs on with the link
// down; a design that needs the library's transform gets no taps, and the exit saves as usual.
TEST_F(MainFixture, WithoutTheSupportLibraryTheProgramRunsOn)
{
    enum class Kind { SpectralEqualiser, MultipleNotch, HiRes };
    struct Case {
        const char* what;
        Kind kind;
        bool inSettings;  // already in the settings file at start-up, else chosen offline
    };
    const Case cases[] = {
        {"Spectral Graphic equaliser at start-up", Kind::SpectralEqualiser, true},
        {"Multiple Notch stage at start-up", Kind::MultipleNotch, true},
        {"Hi-Res stage at start-up", Kind::HiRes, true},
        {"Spectral Graphic equaliser chosen offline", Kind::SpectralEqualiser, false},
        {"Multiple Notch stage chosen offline", Kind::MultipleNotch, false},
        {"Hi-Res stage chosen offline", Kind::HiRes, false},
    };
    const auto settingsFile = common::programDataDir() / "brimvalex.set";
    auto holdsType = [](const settings::ConfigModel& cm, Kind kind) {
        switch (kind) {
        case Kind::SpectralEqualiser: return cm.EqType[1] == settings::eqSpectralGraphic;
        case Kind::MultipleNotch: return cm.StageType[1] == settings::ftMultipleNotch;
        default: return cm.StageType[1] == settings::ftHiResGraphic;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(settingsFile);
        freshProgramState();
        answers["InitComPort_Err"] = common::vbNo;
        if (c.inSettings) {
            auto saved = std::make_unique<settings::ConfigModel>();
            settings::InitSettings(*saved, config::DspLimits{});
            switch (c.kind) {
            case Kind::SpectralEqualiser: saved->EqType[1] = settings::eqSpectralGraphic; break;
            case Kind::MultipleNotch:
                saved->StageType[1] = settings::ftMultipleNotch;
                saved->MNotchFreq(1, 1) = 1000;
                saved->MNotchWidth(1, 1) = 9;
                break;
            case Kind::HiRes:
                saved->StageType[1] = settings::ftHiResGraphic;
                saved->HiResCurve(1, 100) = -20.0f;
                break;
            }
            ASSERT_TRUE(settings::SaveSetupFile(*saved, settingsFile.string(), 0));
        }
        NoSupportLibrary noLibrary;
        testing::internal::CaptureStderr();
        MasterControl& w = start();
        if (!c.inSettings) {
            if (c.kind == Kind::SpectralEqualiser)
                w.cmbEq[1]->setCurrentIndex(settings::eqSpectralGraphic);
            else
                w.cmbFilter[1]->setCurrentIndex(c.kind == Kind::MultipleNotch ? settings::ftMultipleNotch
                                                                              : settings::ftHiResGraphic);
            // The next full configuration designs what was chosen.
            w.cmbConfig->setCurrentIndex(settings::cmStereoIndependent);
        }
        tick(8);
        const std::string errors = testing::internal::GetCapturedStderr();

        EXPECT_EQ(titles(), std::vector<std::string>{"InitComPort_Err"});
        EXPECT_NE(errors.find("has no filter"), std::string::npos) << errors;
        EXPECT_EQ(master::MasterForm(), &w);
        EXPECT_EQ(device::Link().Connected, 0);
        EXPECT_TRUE(w.mnuConnect->isEnabled());
        EXPECT_TRUE(holdsType(settings::Model(), c.kind));
        const int block = c.kind == Kind::SpectralEqualiser ? 9 : 1;
        for (int k = 0; k < 256; ++k)
            ASSERT_EQ(config::Device().BlockCoefs(block, k), 0.0f) << "tap " << k;
        EXPECT_EQ(config::Device().CoefsPending[1], 0);

        std::filesystem::remove(settingsFile);
        w.close();
        EXPECT_TRUE(std::filesystem::exists(settingsFile));
        auto reloaded = std::make_unique<settings::ConfigModel>();
        config::DspLimits limits;
        ASSERT_TRUE(settings::LoadSetupFile(*reloaded, limits, settingsFile.string(), 1, -1));
        EXPECT_TRUE(holdsType(*reloaded, c.kind));
        services.reset();
        window.reset();
    }
}

// Without the support library the start's question names the library and the folder it was
// looked for in; each Connect after it tells that in one box with OK, asks nothing and leaves
// the link down.
TEST_F(MainFixture, AMissingSupportLibraryIsNamed)
{
    NoSupportLibrary noLibrary;
    answers["InitComPort_Err"] = common::vbNo;
    testing::internal::CaptureStderr();
    MasterControl& w = start();
    std::string errors = testing::internal::GetCapturedStderr();
    const std::string folder = noLibrary.folder().string();
    ASSERT_EQ(titles(), std::vector<std::string>{"InitComPort_Err"});
    EXPECT_EQ(shown[0].prompt, "Error, do you wish to stop?\nThe support library libbrimvalex.so was not found in " +
                                   folder + ".");
    EXPECT_EQ(shown[0].style, common::vbYesNo | common::vbCritical);
    EXPECT_NE(errors.find("brimvalex: The support library " + folder + "/libbrimvalex.so cannot be loaded: "),
              std::string::npos)
        << errors;
    for (int connect = 1; connect <= 2; ++connect) {
        SCOPED_TRACE(connect);
        shown.clear();
        testing::internal::CaptureStderr();
        w.mnuConnect->trigger();
        errors = testing::internal::GetCapturedStderr();
        ASSERT_EQ(titles(), std::vector<std::string>{"Support Library Missing"});
        EXPECT_EQ(shown[0].prompt,
                  "The support library libbrimvalex.so was not found in " + folder + ".  The link stays down.");
        EXPECT_EQ(shown[0].style, common::vbOKOnly | common::vbExclamation);
        EXPECT_EQ(device::Link().Connected, 0);
        EXPECT_TRUE(w.mnuConnect->isEnabled());
        EXPECT_FALSE(w.mnuDisconnect->isEnabled());
    }
}

} // namespace
} // namespace maintest
