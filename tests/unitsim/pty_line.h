// The pseudo-terminal under the simulated unit, and the few line settings it reads or sets.
// Kept apart because the kernel's termios2 header clashes with <termios.h>.
#pragma once

#include <string>

namespace unitsim {

struct PtyPair {
    int master = -1;
    int slave = -1;          // the simulator's own handle of the program's side
    std::string slavePath;   // what the program opens
};

// Opens a pair; both handles non-blocking and close-on-exec, the slave side raw at 115200.
// Throws std::system_error on failure.
PtyPair openPtyPair();

// Raw 8N1, no flow control, no echo, VMIN 0 / VTIME 0, at the given rate (any rate: BOTHER).
bool setRawLine(int fd, int baud);

// The output rate set on the terminal behind fd (14400 included), or 0 when unknown.
int lineBaud(int fd);

} // namespace unitsim
