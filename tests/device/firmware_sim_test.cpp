// The whole update through the firmware window's serial port against the simulated unit in
// boot-loader mode, over a pseudo-terminal.
#include <gtest/gtest.h>

#include "common/app_paths.h"
#include "common/message_box.h"
#include "device/firmware.h"
#include "device/window/qt_event_pump.h"
#include "device/window/serial_firmware_port.h"
#include "firmware_world.h"
#include "support/test_support.h"
#include "unitsim/simulated_unit.h"

using namespace std::chrono_literals;

namespace {

// Sets up one update against the simulated unit in its boot-loader mode. The constructor body runs
// after every member is built, so sim.portPath() already exists when the ports file maps COM2 to
// it. COM2 is the number that run() passes.
struct SimUpdate {
    explicit SimUpdate(const unitsim::BootLoaderOptions& options, const device::BootTimings& timings)
    {
        sim.setMode(unitsim::Mode::BootLoader);
        sim.setBootLoaderOptions(options);
        sim.setWirePacing(true);
        testsupport::writeFile(common::programDataDir() / "ports", "COM2=" + sim.portPath() + "\n");
        firmwaretest::resetFirmwareState(timings);
        // Each message is kept as "title: text" and answered with OK. The sink in place before is
        // saved so that the destructor can put it back for later tests.
        previousSink = common::setMessageSink([this](const std::string& text, int, const std::string& title) {
            shown.push_back(title + ": " + text);
            return common::vbOK;
        });
    }
    ~SimUpdate() { common::setMessageSink(std::move(previousSink)); }

    // Returns the result of StartFirmwareUpdate on COM2. The display records progress and sections
    // without a window.
    bool run() { return device::StartFirmwareUpdate(port, 2, &display); }

    // Declared first, so the unit is built before the pump and the port and destroyed after them.
    unitsim::SimulatedUnit sim;
    // Writes the image files on construction and removes them on destruction. 5000 bytes make 40
    // blocks of 128 bytes, and 3000 bytes make 24.
    firmwaretest::FirmwareImages images{5000, 3000};
    device::QtEventPump pump;
    device::SerialFirmwarePort port;
    firmwaretest::DisplayLog display;
    std::vector<std::string> shown;
    common::MessageSink previousSink;
};

// Turns received bytes into a string so they can be compared with padded().
std::string text(const std::vector<uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// Short boot-loader waits, in tenths as the field names have them. Each failure case therefore
// ends quickly instead of sitting through the default waits.
device::BootTimings quickTimings()
{
    device::BootTimings t;
    t.commandTenths = 2;
    t.confirmTenths = 5;
    t.nakTenths = 5;
    t.ackTenths = 2;
    t.resultTenths = 3;
    t.resetPauseTenths = 1;
    return t;
}

} // namespace

TEST(FirmwareOverTheWire, UpdatesTheSimulatedUnit)
{
    device::BootTimings timings;
    // The pause after the reset really blocks, so it is kept short but not zero. All other timings
    // stay at their defaults.
    timings.resetPauseTenths = 1;
    SimUpdate u({}, timings);
    ASSERT_TRUE(u.run());
    EXPECT_FALSE(u.port.isOpen());
    const unitsim::BootLoader boot = u.sim.bootLoader();
    EXPECT_EQ(boot.commands(), (std::vector<std::string>{"?TERMIN", "?M", "YY", "?D", "YY", "?X"}));
    EXPECT_EQ(text(boot.section(1)), firmwaretest::padded(u.images.image1));
    EXPECT_EQ(text(boot.section(2)), firmwaretest::padded(u.images.image2));
    // The simulated unit sees the line speed that the port set.
    EXPECT_EQ(u.sim.baudRate(), 115200);
    EXPECT_EQ(u.sim.mode(), unitsim::Mode::Normal); // the reset started the new firmware
    EXPECT_EQ(u.shown, std::vector<std::string>{"Upload Complete: Firmware uploaded successfully.  Click OK to continue"});
}

TEST(FirmwareOverTheWire, FailuresCloseThePortAndShowTheError)
{
    struct Case {
        const char* name;
        void (*set)(unitsim::BootLoaderOptions&);
    };
    // The lambdas capture nothing, so each converts to the plain function pointer in Case.
    const Case cases[] = {
        {"no identification", [](auto& o) { o.identify = false; }},
        {"NAK storm", [](auto& o) { o.nakBlock = 5; o.nakTimes = -1; }},
        {"wrong checksum", [](auto& o) { o.wrongChecksum = true; }},
        {"silent mid-section", [](auto& o) { o.silentAfterBlock = 7; }},
    };
    // Each case gets its own SimUpdate, with fresh firmware state, images and message sink. The
    // old sink is restored at the end of each loop pass.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unitsim::BootLoaderOptions options;
        c.set(options);
        SimUpdate u(options, quickTimings());
        EXPECT_FALSE(u.run());
        EXPECT_FALSE(u.port.isOpen());
        // No failure may reach the reset.
        EXPECT_EQ(u.sim.bootLoader().resets(), 0);
        ASSERT_EQ(u.shown.size(), 1u);
        // rfind with position 0 only matches at the start, so this checks that the message begins
        // with the error text.
        EXPECT_EQ(u.shown[0].rfind("Firmware Upload Error: " + std::string(device::UploadErrorText), 0), 0u);
        // The port is free again: a second update can open it.
        EXPECT_TRUE(device::OpenComPort(u.port, 2));
        EXPECT_TRUE(device::CloseComPort(u.port));
    }
}
