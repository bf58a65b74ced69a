/*
 * Gives the tests the device side of a pseudo-terminal. The constructor opens the pair, makes the
 * master non-blocking, closes its own terminal descriptor and keeps the terminal's path for the
 * library to open. send and receive move bytes through the master, terminalOpen polls it for the
 * hang-up seen when no one holds the terminal, and unplug closes it. waitForInput looks instead at
 * the library's own queue count through GetCommError.
 */
#include "pty_pair.h"

#include "device/support_binding.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <unistd.h>

namespace supportlib {

PtyPair::PtyPair()
{
    int terminal = -1;
    char name[256] = {};
    if (::openpty(&master_, &terminal, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    // Only the library under test holds the terminal side.
    ::close(terminal);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    terminalPath_ = name;
}

PtyPair::~PtyPair()
{
    if (master_ >= 0)
        ::close(master_);
}

void PtyPair::send(const Bytes& bytes) const
{
    std::size_t done = 0;
    // Retries on EAGAIN, EINTR or a zero-byte write until every byte is out; any other error
    // throws.
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += std::size_t(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            throw std::runtime_error("write to the device side failed");
    }
}

Bytes PtyPair::receive(std::size_t count, std::chrono::milliseconds limit) const
{
    Bytes got;
    const auto end = std::chrono::steady_clock::now() + limit;
    // Ends early once the deadline passes, when poll times out, fails or reports no readable data,
    // or when read returns 0 or less, so a short result means nothing more came in time.
    while (got.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd pfd{master_, POLLIN, 0};
        if (::poll(&pfd, 1, int(left.count())) <= 0 || !(pfd.revents & POLLIN))
            break;
        std::uint8_t chunk[4096];
        // Capped at what is still wanted, so no more than count bytes are ever returned.
        const ssize_t n = ::read(master_, chunk, std::min(sizeof chunk, count - got.size()));
        if (n <= 0)
            break;
        got.insert(got.end(), chunk, chunk + n);
    }
    return got;
}

bool PtyPair::terminalOpen() const
{
    pollfd pfd{master_, POLLIN, 0};
    ::poll(&pfd, 1, 0);
    return !(pfd.revents & POLLHUP);
}

void PtyPair::unplug()
{
    ::close(master_);
    // Marked closed so the destructor does not close it a second time.
    master_ = -1;
}

int waitForInput(std::int16_t id, int count)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    support::CommStatus16 s{};
    // Stops when GetCommError fails, when count bytes are queued or after 2 s; the last count seen
    // is returned, which stays 0 if the first call fails.
    while (device::GetCommError(id, &s) == 0 && s.cbInQue < count && std::chrono::steady_clock::now() < end)
        device::WaitHundredths(1);
    return s.cbInQue;
}

} // namespace supportlib
