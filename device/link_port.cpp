#include "device/link_port.h"

#include "device/support_binding.h"

#include <chrono>
#include <thread>

namespace device {

int16_t LibraryLinkPort::OpenComm(const char* name, int16_t inQueue, int16_t outQueue)
{
    return device::OpenComm(name, inQueue, outQueue);
}

int16_t LibraryLinkPort::ReadComm(int16_t id, uint8_t* buffer, int16_t count)
{
    return device::ReadComm(id, buffer, count);
}

int16_t LibraryLinkPort::WriteComm(int16_t id, const uint8_t* buffer, int16_t count)
{
    return device::WriteComm(id, buffer, count);
}

int16_t LibraryLinkPort::CloseComm(int16_t id)
{
    return device::CloseComm(id);
}

int16_t LibraryLinkPort::FlushComm(int16_t id, int16_t queue)
{
    return device::FlushComm(id, queue);
}

int16_t LibraryLinkPort::GetCommError(int16_t id, support::CommStatus16* status)
{
    return device::GetCommError(id, status);
}

int16_t LibraryLinkPort::SetCommState16(const support::CommState16* state)
{
    return device::SetCommState16(state);
}

uint32_t LibraryLinkPort::Clock()
{
    return device::WaitHundredths(0);
}

void LibraryLinkPort::Nap()
{
    std::this_thread::sleep_for(std::chrono::microseconds(500));
}

namespace {
LibraryLinkPort& libraryPort()
{
    static LibraryLinkPort port;
    return port;
}
LinkPort*& installed()
{
    static LinkPort* port = nullptr;
    return port;
}
} // namespace

LinkPort& Port()
{
    return installed() ? *installed() : libraryPort();
}

LinkPort* setPort(LinkPort* port)
{
    LinkPort* previous = installed() ? installed() : &libraryPort();
    installed() = port;
    return previous;
}

void Pause(int n)
{
    LinkPort& port = Port();
    const uint32_t start = port.Clock();
    while (static_cast<int64_t>(port.Clock() - start) < n)
        port.Nap();
}

} // namespace device
