// The firmware window's serial port: QSerialPort at 115200 baud, 8 data bits, no parity, one stop
// bit, on the device that "COMn" names. Its input grows while events are processed (PumpEvents).
#pragma once

#include <QSerialPort>

#include "device/firmware_port.h"

namespace device {

class SerialFirmwarePort : public FirmwarePort {
public:
    static constexpr qint32 kBaudRate = 115200;

    SerialFirmwarePort() = default;

    void setPortNumber(int16_t port) override { portNumber_ = port; }
    int16_t portNumber() const { return portNumber_; }
    bool open() override;
    bool close() override;
    bool isOpen() const override { return port_.isOpen(); }
    int32_t bytesWaiting() override;
    std::string readAll() override;
    bool write(std::string_view bytes) override;
    int32_t bytesToSend() override;

    QSerialPort& serialPort() { return port_; }

private:
    int16_t portNumber_ = 1;
    QSerialPort port_;
};

} // namespace device
