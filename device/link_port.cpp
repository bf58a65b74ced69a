#include "device/link_port.h"

#include "device/link_wait.h"
#include "device/support_binding.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace device {

namespace {
constexpr std::chrono::microseconds LongestRest{1000};

// The library's id is the low 8 bits of its open descriptor; the one terminal among the
// descriptors with those bits is the port.
int descriptorOfId(int16_t id)
{
    if (id < 0)
        return -1;
    const long limit = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
    for (long fd = id; fd < limit; fd += 256)
        if (::fcntl(static_cast<int>(fd), F_GETFD) != -1 && ::isatty(static_cast<int>(fd)))
            return static_cast<int>(fd);
    return -1;
}

// Sleeps end when asked rather than up to 50 us late: a reply byte at 115200 baud takes 87 us.
void cutTimerSlack()
{
    thread_local bool done = false;
    if (!done)
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    done = true;
}
} // namespace

void LinkPort::AwaitInput(int16_t, bool, std::chrono::microseconds)
{
    Nap();
}

int16_t LibraryLinkPort::OpenComm(const char* name, int16_t inQueue, int16_t outQueue)
{
    errno = 0;
    const int16_t id = device::OpenComm(name, inQueue, outQueue);
    // The library leaves the reason of a failed open in errno.
    openError_ = id < 0 ? errno : 0;
    descriptor_ = descriptorOfId(id);
    return id;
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
    descriptor_ = -1;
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

void LibraryLinkPort::AwaitInput(int16_t, bool queueEmpty, std::chrono::microseconds atMost)
{
    cutTimerSlack();
    if (queueEmpty && descriptor_ >= 0) {
        // Readable means at least one byte: only useful while nothing is queued yet, and then the
        // first byte ends the rest however long it was to be.
        pollfd p{descriptor_, POLLIN, 0};
        const timespec limit{0, static_cast<long>(LongestRest.count()) * 1000L};
        if (::ppoll(&p, 1, &limit, nullptr) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
            std::this_thread::sleep_for(LongestRest); // a line that hung up is always "ready"
        return;
    }
    std::this_thread::sleep_for(std::clamp(atMost, std::chrono::microseconds(1), LongestRest));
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
    LinkWait wait;
    const uint32_t start = port.Clock();
    while (static_cast<int64_t>(port.Clock() - start) < n) {
        port.Nap();
        wait.tick();
    }
}

} // namespace device
