// A firmware update that fails part-way leaves the unit in its boot loader, where it no longer
// answers the link: the way to try again that the error message names has to work from there.
#include "main_fixture.h"

#include "device/firmware.h"
#include "device/window/frm_firmware_upload.h"
#include "support/test_support.h"

namespace maintest {
namespace {

using master::MasterControl;

class FirmwareRetry : public MainFixture {
protected:
    void SetUp() override
    {
        MainFixture::SetUp();
        testsupport::writeFile(device::FirmwareFolder() / device::FirmwareImage1, std::string(1000, '\x5A'));
        testsupport::writeFile(device::FirmwareFolder() / device::FirmwareImage2, std::string(300, '\xA5'));
        device::firmwareState() = device::FirmwareState{};
        // The end of a failed section goes out once more to a boot loader that no longer answers it.
        device::firmwareState().timings.ackTenths = 5;
        device::firmwareState().timings.resetPauseTenths = 1;
    }
    void TearDown() override
    {
        MainFixture::TearDown();
        device::firmwareState() = device::FirmwareState{};
        std::filesystem::remove(device::FirmwareFolder() / device::FirmwareImage1);
        std::filesystem::remove(device::FirmwareFolder() / device::FirmwareImage2);
    }

    // Alt+U twice in the main window; the offer is answered Yes.
    void altUTwice(MasterControl& w)
    {
        w.Form_KeyDown('U', 4);
        w.Form_KeyDown('U', 4);
    }
};

TEST_F(FirmwareRetry, UnitLeftInItsBootLoaderIsUpdatedTheWayTheErrorMessageSays)
{
    useFastClock(); // the handshakes with a unit that does not answer the link
    unitsim::SimulatedUnit& sim = attachUnit();
    MasterControl& w = start();
    ASSERT_TRUE(shown.empty());
    ASSERT_NE(device::Link().Connected, 0);
    master::Hooks().firmwareUpdate = [](QWidget* owner) {
        device::FrmFirmwareUpload update(settings::Model().ComPort, owner);
        update.exec();
    };

    // The unit waits in its boot loader and refuses block 2 of section 1 every time.
    sim.setMode(unitsim::Mode::BootLoader);
    unitsim::BootLoaderOptions refusing;
    refusing.nakBlock = 2;
    refusing.nakTimes = -1;
    sim.setBootLoaderOptions(refusing);
    altUTwice(w);
    ASSERT_EQ(titles(), (std::vector<std::string>{"Firmware Needs Update", "Firmware Upload Error",
                                                  "Brimvale Not Present"}));
    EXPECT_NE(shown[1].prompt.find("the main window will say it is not present.  To try again, leave the Brimvale "
                                   "switched on and connected, press Alt+U twice in the main window and answer Yes."),
              std::string::npos)
        << shown[1].prompt;
    EXPECT_EQ(sim.mode(), unitsim::Mode::BootLoader);
    EXPECT_EQ(sim.bootLoader().resets(), 0);
    EXPECT_EQ(device::Link().Connected, 0);

    // Done as the message says, with a boot loader that now takes every block.
    sim.setBootLoaderOptions({});
    shown.clear();
    altUTwice(w);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Firmware Needs Update", "Upload Complete"}));
    const unitsim::BootLoader boot = sim.bootLoader();
    EXPECT_EQ(boot.resets(), 1);
    std::vector<uint8_t> section1(1024, 0); // whole blocks, padded with zeros
    std::fill_n(section1.begin(), 1000, uint8_t{0x5A});
    EXPECT_EQ(boot.section(1), section1);
    EXPECT_EQ(sim.mode(), unitsim::Mode::Normal);
    EXPECT_NE(device::Link().Connected, 0);
    EXPECT_TRUE(w.mainTimerEnabled());
}

} // namespace
} // namespace maintest
