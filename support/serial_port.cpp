// The library's one serial port, in the style of the 16-bit Windows communications calls.
#include "support/brimvalex_api.h"
#include "support/line_settings.h"
#include "support/monotonic_clock.h"
#include "common/port_map.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace support {

namespace {

struct PortState {
    int fd = -1;                 // the open port, or -1
    std::int16_t id = 0;         // never cleared: a stale id passes the check and then fails in the system
    bool ctsFlow = false;        // whether the last accepted state asked for CTS flow control
    serial_icounter_struct errorCounts{};  // driver's error counters at the last status query
};

PortState& port()
{
    static PortState state;
    return state;
}

bool idMatches(std::int16_t id)
{
    return id == port().id;
}

// The message box keeps the program's own text; the reason (a missing device, a missing group
// membership, ...) goes here, and stays in errno for the caller.
void reportOpenFailure(const char* name, const std::string& path, int error)
{
    const char* reason = common::openFailureReason(error);
    if (path.empty())
        std::fprintf(stderr, "brimvalex: port \"%s\" names no serial device\n", name);
    else if (path == name)
        std::fprintf(stderr, "brimvalex: cannot open %s: %s\n", name, reason);
    else
        std::fprintf(stderr, "brimvalex: cannot open %s (%s): %s\n", name, path.c_str(), reason);
    errno = error;
}

bool readErrorCounts(int fd, serial_icounter_struct& counts)
{
    return ::ioctl(fd, TIOCGICOUNT, &counts) == 0;
}

// Error bits since the last query, from the driver's counters; 0 where the driver keeps none.
std::uint16_t errorsSinceLastQuery(int fd)
{
    serial_icounter_struct now{};
    if (!readErrorCounts(fd, now))
        return 0;
    const serial_icounter_struct& last = port().errorCounts;
    std::uint16_t bits = 0;
    if (now.buf_overrun != last.buf_overrun)
        bits |= commErrorInputOverflow;
    if (now.overrun != last.overrun)
        bits |= commErrorOverrun;
    if (now.parity != last.parity)
        bits |= commErrorParity;
    if (now.frame != last.frame)
        bits |= commErrorFrame;
    if (now.brk != last.brk)
        bits |= commErrorBreak;
    port().errorCounts = now;
    return bits;
}

bool ctsHoldsTransmission(int fd)
{
    int lines = 0;
    return port().ctsFlow && ::ioctl(fd, TIOCMGET, &lines) == 0 && !(lines & TIOCM_CTS);
}

// A pseudo-terminal has no modem lines and refuses to set them; that is no fault of the state.
bool setModemLine(int fd, int line, bool on)
{
    if (::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0)
        return true;
    return errno == ENOTTY || errno == EINVAL;
}

std::int64_t monotonicMs()
{
    return monotonicNs() / 1'000'000;
}

void sleepMicroseconds(long us)
{
    timespec ts{0, us * 1000};
    ::nanosleep(&ts, nullptr);
}

// Waits until the driver has sent what was written, as a Windows serial write does, within the deadline.
void drainOutput(int fd, std::int64_t deadlineMs)
{
    int pending = 0;
    while (::ioctl(fd, TIOCOUTQ, &pending) == 0 && pending > 0 && monotonicMs() < deadlineMs)
        sleepMicroseconds(500);
}

// Closes the open port, if any; false when the system reported an error on close.
bool closePort()
{
    PortState& p = port();
    if (p.fd < 0)
        return true;
    ::ioctl(p.fd, TIOCNXCL);  // so that the next opener is not refused by a flag left on the device
    const int rc = ::close(p.fd);
    // The descriptor is gone even when close reports an error.
    p.fd = -1;
    p.ctsFlow = false;
    return rc == 0;
}

} // namespace

} // namespace support

using namespace support;

extern "C" {

std::int16_t OpenComm(const char* name, std::int16_t inQueue, std::int16_t outQueue)
{
    closePort();
    if (!name)
        return commOpenFailed;
    const std::string path = common::resolvePortName(name);
    if (path.empty()) {
        reportOpenFailure(name, path, 0);
        return commOpenFailed;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        reportOpenFailure(name, path, errno);
        return commOpenFailed;
    }
    // Only a terminal, and only one holder at a time.
    int error = 0;
    if (!::isatty(fd))
        error = ENOTTY;
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        reportOpenFailure(name, path, error);
        return commOpenFailed;
    }
    ::ioctl(fd, TIOCEXCL);

    PortState& p = port();
    p.fd = fd;
    setRawMode(fd);  // as with the time-outs, a refusal here is not fatal
    p.errorCounts = {};
    readErrorCounts(fd, p.errorCounts);

    // The driver sizes its own queues; only a size that cannot be a queue is refused.
    if (inQueue <= 0 || outQueue <= 0) {
        closePort();
        return commQueuesRefused;
    }
    p.id = std::int16_t(fd & 0xFF);
    return p.id;
}

std::int16_t ReadComm(std::int16_t id, std::uint8_t* buffer, std::int16_t count)
{
    if (!idMatches(id))
        return -1;
    if (count <= 0)
        return 0;
    ssize_t n;
    do
        n = ::read(port().fd, buffer, std::size_t(count));
    while (n < 0 && errno == EINTR);
    if (n >= 0)
        return std::int16_t(n);
    return errno == EAGAIN ? 0 : -1;
}

std::int16_t WriteComm(std::int16_t id, const std::uint8_t* buffer, std::int16_t count)
{
    if (!idMatches(id))
        return -1;
    if (count <= 0)
        return 0;
    const int fd = port().fd;
    // The write bound of the port: 10 ms a byte and 10 ms more.
    const std::int64_t deadline = monotonicMs() + 10 * std::int64_t(count) + 10;
    std::int16_t written = 0;
    while (written < count) {
        const ssize_t n = ::write(fd, buffer + written, std::size_t(count - written));
        if (n > 0) {
            written = std::int16_t(written + n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return written > 0 ? std::int16_t(-written) : std::int16_t(-1);
        // The output queue is full: wait for room until the bound runs out.
        const std::int64_t left = deadline - monotonicMs();
        if (left <= 0)
            return written;
        pollfd pfd{fd, POLLOUT, 0};
        ::poll(&pfd, 1, int(left));
    }
    drainOutput(fd, deadline);
    return written;
}

std::int16_t CloseComm(std::int16_t id)
{
    if (!idMatches(id) || port().fd < 0)
        return -1;
    return closePort() ? 0 : -1;
}

std::int16_t FlushComm(std::int16_t id, std::int16_t queue)
{
    if (!idMatches(id))
        return commBadRequest;
    switch (queue) {
    case 0: return ::tcflush(port().fd, TCOFLUSH) == 0 ? 0 : commTxPurgeFailed;
    case 1: return ::tcflush(port().fd, TCIFLUSH) == 0 ? 0 : commRxPurgeFailed;
    default: return commBadRequest;
    }
}

std::int16_t GetCommError(std::int16_t id, CommStatus16* status)
{
    if (!idMatches(id) || !status)
        return commBadRequest;
    const int fd = port().fd;
    int waiting = 0;
    int unsent = 0;
    // Fails when no port is open or the device has gone away.
    if (::ioctl(fd, FIONREAD, &waiting) != 0 || ::ioctl(fd, TIOCOUTQ, &unsent) != 0)
        return commBadRequest;
    const std::uint16_t errors = errorsSinceLastQuery(fd);
    status->status = ctsHoldsTransmission(fd) ? 1 : 0;
    status->cbInQue = std::uint16_t(waiting);
    status->cbOutQue = std::uint16_t(unsent);
    return std::int16_t(errors);
}

std::int16_t SetCommState16(const CommState16* state)
{
    if (!state || state->Id != port().id || port().fd < 0)
        return -1;
    const std::uint16_t flags = state->Flags;
    LineSettings s;
    s.baud = state->BaudRate == 0xF000 ? 115200u : state->BaudRate;
    s.dataBits = state->ByteSize;
    s.parity = state->Parity;
    s.stopBits = state->StopBits;
    s.parityCheck = flags & flagParityCheck;
    s.ctsFlow = flags & flagCtsOutFlow;
    s.xonOutput = flags & flagXonOutput;
    s.xonInput = flags & flagXonInput;
    s.xonChar = state->XonChar;
    s.xoffChar = state->XoffChar;
    const int fd = port().fd;
    const bool dtrOn = !(flags & flagDtrOff);  // a DTR handshake has no Linux equivalent: the line stays on
    const bool rtsOn = !(flags & flagRtsOff);
    if (!applyLineSettings(fd, s) || !setModemLine(fd, TIOCM_DTR, dtrOn) || !setModemLine(fd, TIOCM_RTS, rtsOn)) {
        // A port that cannot be set up is of no use; leave none open.
        closePort();
        return -1;
    }
    port().ctsFlow = s.ctsFlow;
    return 0;
}

} // extern "C"

// The port closes when the library is unloaded (and at process exit).
__attribute__((destructor)) static void closePortOnUnload()
{
    closePort();
}
