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
