/*
 * Opens the numbered COM port as a QSerialPort with fixed line settings and wraps its reads,
 * writes and output queue for the firmware upload. Each failing step prints the port name and Qt's
 * error text to stderr, then clears the error so that the next call starts clean. Open leaves the
 * port either fully set up or closed. Pending output counts both Qt's buffer and the driver's
 * queue, so a caller can wait until the bytes have left.
 */
#include "device/window/serial_firmware_port.h"

#include <cstdio>
#include <sys/ioctl.h>

#include "device/com_port_path.h"

namespace device {

namespace {
void reportPortError(const QSerialPort& port, const char* what)
{
    std::fprintf(stderr, "%s %s: %s\n", what, qPrintable(port.portName()), qPrintable(port.errorString()));
}
} // namespace

bool SerialFirmwarePort::open()
{
    // An open port is kept as it is; its line settings are not applied again.
    if (port_.isOpen())
        return true;
    port_.setPortName(QString::fromStdString(ComPortPath(portNumber_).string()));
    if (!port_.open(QIODevice::ReadWrite)) {
        reportPortError(port_, "Cannot open");
        port_.clearError();
        return false;
    }
    // If any line setting fails, the port is closed again, so a false return never leaves a
    // half-configured port open.
    if (!port_.setBaudRate(kBaudRate) || !port_.setDataBits(QSerialPort::Data8) ||
        !port_.setParity(QSerialPort::NoParity) || !port_.setStopBits(QSerialPort::OneStop) ||
        !port_.setFlowControl(QSerialPort::NoFlowControl)) {
        reportPortError(port_, "Cannot set up");
        port_.close();
        port_.clearError();
        return false;
    }
    // A pseudo-terminal has no modem lines and refuses this; the port still works.
    port_.setDataTerminalReady(true);
    // Drops the error a refused DTR leaves behind, so that the next call does not report it.
    port_.clearError();
    return true;
}

bool SerialFirmwarePort::close()
{
    if (!port_.isOpen())
        return true;
    // Cleared before closing, so the check below sees only what close itself reported.
    port_.clearError();
    port_.close();
    const bool ok = port_.error() == QSerialPort::NoError;
    if (!ok)
        reportPortError(port_, "Cannot close");
    port_.clearError();
    return ok;
}

int32_t SerialFirmwarePort::bytesWaiting()
{
    // A closed port reports nothing waiting rather than an error.
    return port_.isOpen() ? static_cast<int32_t>(port_.bytesAvailable()) : 0;
}

std::string SerialFirmwarePort::readAll()
{
    const QByteArray bytes = port_.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool SerialFirmwarePort::write(std::string_view bytes)
{
    if (!port_.isOpen())
        return false;
    const qint64 n = port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // A partial write counts as a failure and is not flushed.
    if (n != static_cast<qint64>(bytes.size()))
        return false;
    port_.flush(); // hand it to the driver now rather than at the next event
    return true;
}

int32_t SerialFirmwarePort::bytesToSend()
{
    if (!port_.isOpen())
        return 0;
    qint64 pending = port_.bytesToWrite();
    int queued = 0; // still in the driver
    // TIOCOUTQ gives the bytes still in the driver: 10 in Qt's buffer plus 54 queued gives 64. If
    // the call fails, only Qt's buffer counts.
    if (::ioctl(static_cast<int>(port_.handle()), TIOCOUTQ, &queued) == 0 && queued > 0)
        pending += queued;
    return static_cast<int32_t>(pending);
}

} // namespace device
