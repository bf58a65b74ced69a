// Terminal settings of the open port. Kept apart from the rest because the kernel's termios2
// (needed for rates such as 14400 that have no classic constant) cannot share a file with <termios.h>.
#pragma once

#include <cstdint>

namespace support {

struct LineSettings {
    std::uint32_t baud = 0;
    int dataBits = 8;          // 5..8
    int parity = 0;            // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int stopBits = 0;          // 0 one, 1 one and a half (5 data bits only), 2 two
    bool parityCheck = false;
    bool ctsFlow = false;
    bool xonOutput = false;
    bool xonInput = false;
    std::uint8_t xonChar = 0;
    std::uint8_t xoffChar = 0;
};

// Raw mode, reads that return at once, no flow control; the rate stays as it is.
bool setRawMode(int fd);

// Applies the settings in one step; false when a value has no meaning or the driver refuses.
bool applyLineSettings(int fd, const LineSettings& settings);

} // namespace support
