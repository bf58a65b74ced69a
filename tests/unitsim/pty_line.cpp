/*
 * Creates the pseudo-terminal pair the simulated unit sits behind, and sets or reads its line
 * through the kernel's termios2 interface so that any whole-number rate can be set and read back,
 * not only the standard speed constants.
 */
#include "unitsim/pty_line.h"

#include <asm/termbits.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>

namespace unitsim {

PtyPair openPtyPair()
{
    PtyPair p;
    p.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (p.master < 0)
        throw std::system_error(errno, std::generic_category(), "posix_openpt");
    char name[128];
    // The three calls are chained with ||, so the first one that fails stops the rest; errno is
    // saved before close() can overwrite it.
    if (::grantpt(p.master) != 0 || ::unlockpt(p.master) != 0 || ::ptsname_r(p.master, name, sizeof name) != 0) {
        int e = errno;
        ::close(p.master);
        throw std::system_error(e, std::generic_category(), "pty set-up");
    }
    p.slavePath = name;
    p.slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (p.slave < 0) {
        int e = errno;
        ::close(p.master);
        throw std::system_error(e, std::generic_category(), "open " + p.slavePath);
    }
    ::fcntl(p.master, F_SETFL, ::fcntl(p.master, F_GETFL) | O_NONBLOCK);
    setRawLine(p.slave, 115200);
    return p;
}

bool setRawLine(int fd, int baud)
{
    struct termios2 t {};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return false;
    t.c_iflag = 0;
    t.c_oflag = 0;
    t.c_lflag = 0;
    // BOTHER in the output field and, shifted by IBSHIFT, in the input field makes the kernel take
    // c_ispeed and c_ospeed as plain rates in baud.
    t.c_cflag = CS8 | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
    // With VMIN and VTIME both 0, a read returns at once with whatever is queued, or with zero
    // bytes.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    t.c_ispeed = static_cast<speed_t>(baud);
    t.c_ospeed = static_cast<speed_t>(baud);
    return ::ioctl(fd, TCSETS2, &t) == 0;
}

int lineBaud(int fd)
{
    struct termios2 t {};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return 0;
    // c_ospeed holds the rate as a plain number, so a rate such as 14400 comes back exactly as it
    // was set.
    return static_cast<int>(t.c_ospeed);
}

} // namespace unitsim
