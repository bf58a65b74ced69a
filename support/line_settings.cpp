#include "support/line_settings.h"

#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

namespace support {

namespace {

bool getSettings(int fd, termios2& t)
{
    int rc;
    do
        rc = ::ioctl(fd, TCGETS2, &t);
    while (rc < 0 && errno == EINTR);
    return rc == 0;
}

bool putSettings(int fd, const termios2& t)
{
    int rc;
    do
        rc = ::ioctl(fd, TCSETS2, &t);
    while (rc < 0 && errno == EINTR);
    return rc == 0;
}

void makeRaw(termios2& t)
{
    t.c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IXON |
                   IXANY | IXOFF | IMAXBEL);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOPRT | ECHOKE | IEXTEN | NOFLSH |
                   TOSTOP);
    t.c_cflag |= CLOCAL | CREAD;
    // Reads return at once with whatever is waiting.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
}

bool dataBitsFlag(int bits, tcflag_t& flag)
{
    switch (bits) {
    case 5: flag = CS5; return true;
    case 6: flag = CS6; return true;
    case 7: flag = CS7; return true;
    case 8: flag = CS8; return true;
    default: return false;
    }
}

bool parityFlags(int parity, tcflag_t& flags)
{
    switch (parity) {
    case 0: flags = 0; return true;
    case 1: flags = PARENB | PARODD; return true;
    case 2: flags = PARENB; return true;
    case 3: flags = PARENB | CMSPAR | PARODD; return true;
    case 4: flags = PARENB | CMSPAR; return true;
    default: return false;
    }
}

} // namespace

bool setRawMode(int fd)
{
    termios2 t{};
    if (!getSettings(fd, t))
        return false;
    makeRaw(t);
    return putSettings(fd, t);
}

bool applyLineSettings(int fd, const LineSettings& s)
{
    tcflag_t size = 0;
    tcflag_t parity = 0;
    // A rate of 0 would hang the line up.
    if (s.baud == 0 || !dataBitsFlag(s.dataBits, size) || !parityFlags(s.parity, parity))
        return false;
    // One and a half stop bits exist only with 5 data bits, where the line's two-stop setting gives them.
    const bool extraStop = s.stopBits == 2 || (s.stopBits == 1 && s.dataBits == 5);
    if (s.stopBits != 0 && !extraStop)
        return false;

    termios2 t{};
    if (!getSettings(fd, t))
        return false;
    makeRaw(t);
    // Any rate, 14400 included, goes as a number; the input rate follows the output rate.
    t.c_cflag &= ~(CBAUD | CIBAUD | CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= BOTHER | size | parity | (extraStop ? CSTOPB : 0) | (s.ctsFlow ? CRTSCTS : 0);
    t.c_ospeed = s.baud;
    t.c_ispeed = s.baud;
    if (s.parityCheck)
        t.c_iflag |= INPCK;
    if (s.xonOutput)
        t.c_iflag |= IXON;
    if (s.xonInput)
        t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = s.xonChar;
    t.c_cc[VSTOP] = s.xoffChar;
    return putSettings(fd, t);
}

} // namespace support
