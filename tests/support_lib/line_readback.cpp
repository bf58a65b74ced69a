// Kept apart: the kernel's termios2 cannot share a file with <termios.h>.
#include "pty_pair.h"

#include <asm/termbits.h>
#include <stdexcept>
#include <sys/ioctl.h>

namespace supportlib {

LineReadback readLineSettings(int fd)
{
    // TCGETS2 fills a termios2, whose c_ispeed and c_ospeed carry the rates as plain numbers; a
    // failed ioctl throws rather than returning default values.
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        throw std::runtime_error("TCGETS2 failed");
    LineReadback r;
    r.outputBaud = t.c_ospeed;
    r.inputBaud = t.c_ispeed;
    r.twoStopBits = t.c_cflag & CSTOPB;
    r.ctsFlow = t.c_cflag & CRTSCTS;
    r.xonOutput = t.c_iflag & IXON;
    r.xonInput = t.c_iflag & IXOFF;
    // raw holds only when none of these local, output or input processing flags is set.
    r.raw = !(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) && !(t.c_oflag & OPOST) &&
            !(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXANY | PARMRK));
    // Both CLOCAL and CREAD must be set; either one alone gives false.
    r.localAndReceiving = (t.c_cflag & (CLOCAL | CREAD)) == (CLOCAL | CREAD);
    r.vmin = t.c_cc[VMIN];
    r.vtime = t.c_cc[VTIME];
    r.vstart = t.c_cc[VSTART];
    r.vstop = t.c_cc[VSTOP];
    return r;
}

} // namespace supportlib
