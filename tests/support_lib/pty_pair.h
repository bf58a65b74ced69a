// A pseudo-terminal pair for the port tests: the library opens the terminal side by its path,
// the test plays the device on the other side.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace supportlib {

using Bytes = std::vector<std::uint8_t>;

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& terminalPath() const { return terminalPath_; }
    int deviceSide() const { return master_; }

    // Sends bytes to whoever holds the terminal.
    void send(const Bytes& bytes) const;
    // What the terminal's holder wrote, up to `count` bytes, waiting at most `limit` for them.
    Bytes receive(std::size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(2000)) const;
    // Whether someone holds the terminal side open.
    bool terminalOpen() const;
    // Takes the device away: the terminal's holder is hung up.
    void unplug();

private:
    int master_ = -1;
    std::string terminalPath_;
};

// Waits (at most 2 s) until the library's port `id` has `count` bytes waiting; what is waiting then.
int waitForInput(std::int16_t id, int count);

// The terminal settings as the device side sees them.
struct LineReadback {
    std::uint32_t outputBaud = 0;
    std::uint32_t inputBaud = 0;
    bool twoStopBits = false;
    bool ctsFlow = false;
    bool xonOutput = false;
    bool xonInput = false;
    bool raw = false;           // no line editing, echo, signals, output or input translation
    bool localAndReceiving = false;
    std::uint8_t vmin = 0xFF;
    std::uint8_t vtime = 0xFF;
    std::uint8_t vstart = 0;
    std::uint8_t vstop = 0;
};
LineReadback readLineSettings(int fd);

} // namespace supportlib
