#include <gtest/gtest.h>

#include "common/app_paths.h"
#include "device/com_port_path.h"
#include "support/test_support.h"

TEST(ComPortPath, MapsThroughThePortsFile)
{
    struct Case {
        int16_t port;
        const char* expected;
    };
    testsupport::writeFile(common::programDataDir() / "ports",
                           "# serial adapters\r\n"
                           "COM1=/dev/ttyUSB0\r\n"
                           "  com3 = /dev/serial/by-id/usb-adapter  \n"
                           "COM4=ttyUSB1\n"
                           "COM12=/dev/ttyUSB9\n");
    const Case cases[] = {
        {1, "/dev/ttyUSB0"},
        {2, "/dev/ttyS1"}, // no line
        {3, "/dev/serial/by-id/usb-adapter"},
        {4, ""},           // not a device path: nothing opens
        {9, "/dev/ttyS8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(device::ComPortPath(c.port).string(), c.expected) << c.port;
    std::filesystem::remove(common::programDataDir() / "ports");
    EXPECT_EQ(device::ComPortPath(1).string(), "/dev/ttyS0");
}

// A byte-order mark an editor put before the first line is no part of it; anywhere else it is
// part of the name, which then names no port.
TEST(ComPortPath, AByteOrderMarkBeforeTheFirstLineIsSkipped)
{
    testsupport::writeFile(common::programDataDir() / "ports", "\xEF\xBB\xBF"
                                                              "COM1=/dev/ttyUSB0\r\n"
                                                              "\xEF\xBB\xBF"
                                                              "COM2=/dev/ttyUSB1\r\n");
    EXPECT_EQ(device::ComPortPath(1).string(), "/dev/ttyUSB0");
    EXPECT_EQ(device::ComPortPath(2).string(), "/dev/ttyS1");
    std::filesystem::remove(common::programDataDir() / "ports");
}
