// The firmware window offscreen, running real updates against the simulated unit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include "common/app_paths.h"
#include "common/message_box.h"
#include "common/object_registry.h"
#include "common/widgets/progress_bar.h"
#include "device/window/frm_firmware_upload.h"
#include "../firmware_world.h"
#include "support/test_support.h"
#include "unitsim/simulated_unit.h"

using device::FrmFirmwareUpload;

namespace {

// What the window showed at each step, read back from its controls.
class RecordingWindow : public FrmFirmwareUpload {
public:
    using FrmFirmwareUpload::FrmFirmwareUpload;

    // Calls the base first, then logs the label's text, so the log shows what the window actually
    // displays rather than the caption it was given.
    void ShowSection(const std::string& caption) override
    {
        FrmFirmwareUpload::ShowSection(caption);
        log.push_back("section " + lblSection()->text().toStdString());
    }
    // Logs the bar's value and step count, the packet label, and "blinking" when either the first
    // blink label is visible or the blink timer runs; the base's result is returned unchanged, so
    // recording never alters whether the upload goes on.
    bool SetXmodemResults(int32_t total, int32_t current, bool failed) override
    {
        const bool go = FrmFirmwareUpload::SetXmodemResults(total, current, failed);
        log.push_back("bar " + std::to_string(pbMain()->Value()) + "/" + std::to_string(pbMain()->Steps()) +
                      " packet " + lblPacketNumber()->text().toStdString() +
                      (lblBlink(0)->isVisible() || tmrBlink().isActive() ? " blinking" : ""));
        return go;
    }
    // Logged after the base clears, so the entry reflects the reset controls; a successful run
    // expects "clear bar 0 packet ''" between the two sections.
    void ClearProgress() override
    {
        FrmFirmwareUpload::ClearProgress();
        log.push_back("clear bar " + std::to_string(pbMain()->Value()) + " packet '" +
                      lblPacketNumber()->text().toStdString() + "'");
    }
    std::vector<std::string> log;
};

// Members are built before the constructor body runs, so the simulated unit and the window exist
// before the ports file, timings and message sink are set; the destructor puts the previous sink
// back so later tests see their own messages.
struct WindowRun {
    // commandTenths: how long each try of a command waits (short where the unit is not meant to answer)
    explicit WindowRun(const unitsim::BootLoaderOptions& options = {}, int32_t commandTenths = 10)
    {
        sim.setMode(unitsim::Mode::BootLoader);
        sim.setBootLoaderOptions(options);
        // Maps COM3 to the simulator's port; the window below is built for port 3, so its
        // connection reaches the simulated boot loader.
        testsupport::writeFile(common::programDataDir() / "ports", "COM3=" + sim.portPath() + "\n");
        firmwaretest::resetFirmwareState();
        // Keeps the pause after resetting the unit at one tenth, so a full update finishes
        // quickly.
        device::firmwareState().timings.resetPauseTenths = 1;
        device::firmwareState().timings.commandTenths = commandTenths;
        // Every message is recorded and answered with OK, so no dialog blocks exec(); the window's
        // visibility is captured at that moment to show the message comes before the window
        // closes.
        previousSink = common::setMessageSink([this](const std::string& text, int style, const std::string& title) {
            shown.push_back({text, style, title});
            windowVisibleAtMessage = window.isVisible();
            return common::vbOK;
        });
    }
    ~WindowRun() { common::setMessageSink(std::move(previousSink)); }

    unitsim::SimulatedUnit sim;
    firmwaretest::FirmwareImages images{1000, 300};
    RecordingWindow window{3};
    std::vector<firmwaretest::Shown> shown;
    bool windowVisibleAtMessage = false;
    common::MessageSink previousSink;
};

} // namespace

TEST(FrmFirmwareUpload, LooksAsDesignedAndCannotBeClosed)
{
    FrmFirmwareUpload w(3);
    EXPECT_EQ(w.windowTitle(), "Firmware Update");
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(w.isModal());
    EXPECT_EQ(w.lblPort()->text(), "Port: COM 3");
    EXPECT_EQ(w.lblDataPacket()->text(), "Data Packet:");
    EXPECT_EQ(w.lblPacketNumber()->text(), "");
    EXPECT_EQ(w.lblSection()->text(), "");
    EXPECT_EQ(w.lblBlink(0)->text(), "Communicating");
    EXPECT_TRUE(w.lblBlink(0)->isHidden() && w.lblBlink(1)->isHidden());
    EXPECT_FALSE(w.tmrBlink().isActive());
    EXPECT_EQ(w.findChild<QGroupBox*>()->title(), "Upload Progress");
    EXPECT_EQ(w.findChild<QLabel*>("Label2")->text(),
              "Please wait as the firmware on the Brimvale is updated.  This may take several minutes.");
    EXPECT_TRUE(w.findChild<QLabel*>("lblWarning")->text().startsWith("WARNING:  Do not turn off the power"));
    EXPECT_NE(common::objectRegistry().ObjectList.end(),
              std::find_if(common::objectRegistry().ObjectList.begin(), common::objectRegistry().ObjectList.end(),
                           [](const auto& e) { return e.second == "FrmFirmwareUpload"; }));

    // No way out for the user: neither the window manager's close nor Esc.
    w.show();
    // Stopped so that no update starts while the close and Esc attempts are checked.
    EXPECT_TRUE(w.tmrActivation().isActive()); // the update would start a second later
    w.tmrActivation().stop();
    EXPECT_FALSE(w.close());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());

    // Blinking: both labels together, every half second; off hides them.
    w.SetBlinking(true);
    EXPECT_EQ(w.tmrBlink().interval(), 500);
    // The first blink comes only after the 500 ms interval, so this waits up to 5 s for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.lblBlink(0)->isVisible(); }, 5000));
    EXPECT_TRUE(w.lblBlink(0)->isVisible() && w.lblBlink(1)->isVisible());
    w.SetBlinking(false);
    EXPECT_FALSE(w.tmrBlink().isActive());
    EXPECT_TRUE(w.lblBlink(0)->isHidden() && w.lblBlink(1)->isHidden());
}

TEST(FrmFirmwareUpload, RunsTheUpdateByItselfAndReportsSuccess)
{
    WindowRun r;
    const auto shownAt = std::chrono::steady_clock::now();
    r.window.exec(); // returns when the window has closed itself
    // The activation timer delays the start by a second, so exec() cannot return sooner.
    EXPECT_GE(std::chrono::steady_clock::now() - shownAt, std::chrono::milliseconds(1000));
    ASSERT_EQ(r.window.outcome(), std::optional<bool>(true));
    EXPECT_FALSE(r.window.isVisible());
    EXPECT_EQ(r.sim.bootLoader().resets(), 1);

    std::vector<std::string> expected = {"section Connecting to Brimvale", "section Updating Section 1 of 2"};
    // Each section's bar counts from 0 to its packet total, with the packet label matching the bar
    // value; the first section has 8 packets and the second 3.
    for (int n = 0; n <= 8; ++n)
        expected.push_back("bar " + std::to_string(n) + "/8 packet " + std::to_string(n));
    expected.insert(expected.end(),
                    {"section Verifying Section Checksum", "clear bar 0 packet ''", "section Updating Section 2 of 2"});
    for (int n = 0; n <= 3; ++n)
        expected.push_back("bar " + std::to_string(n) + "/3 packet " + std::to_string(n));
    expected.insert(expected.end(), {"section Verifying Section Checksum", "section Resetting Brimvale",
                                     "section Firmware Update Complete"});
    EXPECT_EQ(r.window.log, expected);
    EXPECT_FALSE(r.window.tmrBlink().isActive());
    EXPECT_TRUE(r.window.lblBlink(0)->isHidden());

    ASSERT_EQ(r.shown.size(), 1u);
    EXPECT_EQ(r.shown[0].title, "Upload Complete");
    EXPECT_EQ(r.shown[0].text, "Firmware uploaded successfully.  Click OK to continue");
    EXPECT_EQ(r.shown[0].style, common::vbInformation);
    EXPECT_TRUE(r.windowVisibleAtMessage);
    EXPECT_FALSE(r.window.commMain().isOpen());

    // Shown again, it does not start a second update.
    r.window.show();
    // Waits past the one-second activation delay; no second message and still six boot loader
    // commands show that no new update began.
    QTest::qWait(1300);
    EXPECT_EQ(r.shown.size(), 1u);
    EXPECT_EQ(r.sim.bootLoader().commands().size(), 6u);
}

TEST(FrmFirmwareUpload, ReportsAFailureOnceAndClosesItself)
{
    unitsim::BootLoaderOptions silent;
    silent.identify = false;
    // The unit never answers identification, and each command try waits only 2 tenths, so the
    // failure arrives quickly.
    WindowRun r(silent, 2);
    r.window.exec();
    EXPECT_EQ(r.window.outcome(), std::optional<bool>(false));
    EXPECT_FALSE(r.window.isVisible());
    EXPECT_FALSE(r.window.commMain().isOpen());
    ASSERT_EQ(r.shown.size(), 1u);
    EXPECT_EQ(r.shown[0].title, "Firmware Upload Error");
    EXPECT_EQ(r.shown[0].style, common::vbCritical);
    // rfind from position 0 returning 0 means the message text begins with the upload error text.
    EXPECT_EQ(r.shown[0].text.rfind(std::string(device::UploadErrorText), 0), 0u);
    // The failure happens while connecting, so no section is uploaded and no progress is logged.
    EXPECT_EQ(r.window.log, std::vector<std::string>{"section Connecting to Brimvale"});
}
