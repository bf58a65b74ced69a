// The serial port of the firmware update, as the boot-loader dialogue uses it: the firmware
// window implements it over its own serial port, tests over a pseudo-terminal or a script.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace device {

class FirmwarePort {
public:
    virtual ~FirmwarePort() = default;

    virtual void setPortNumber(int16_t port) = 0; // COM1..COM9
    virtual bool open() = 0;                      // false when the port could not be opened
    virtual bool close() = 0;                     // false when closing reported an error
    virtual bool isOpen() const = 0;
    virtual int32_t bytesWaiting() = 0;           // received, not yet read
    virtual std::string readAll() = 0;            // everything waiting, one character per byte
    virtual bool write(std::string_view bytes) = 0; // false on an error
    virtual int32_t bytesToSend() = 0;            // written, not yet on the line
};

} // namespace device
