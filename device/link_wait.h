// A wait of the link for the unit, seen from the windows. Once the waits of one exchange (waits
// that follow each other at once, as the frames of a bandwidth change do) have lasted a few
// tenths of a second, the main window shows that the program is busy and keeps its windows
// drawn until the wait ends; short exchanges cost nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace device {

class LinkWait {
public:
    LinkWait();
    ~LinkWait();
    LinkWait(const LinkWait&) = delete;
    LinkWait& operator=(const LinkWait&) = delete;

    // Between two looks at the port while no reply is awaited (a pause).
    void tick();
    // Between two looks while a reply is awaited: no byte of it for `quiet` hundredths of the
    // link's clock (since the last one came, or since the wait began), `missing` bytes to come.
    void tick(int32_t quiet, int missing);

    // How long an exchange runs before it looks busy.
    static constexpr std::chrono::milliseconds BusyAfter{150};
    // Time between two repaints while busy.
    static constexpr std::chrono::milliseconds RepaintEvery{40};
    // A wait that starts this soon after the last one ended belongs to the same exchange; the
    // poll tick's requests, 50 ms apart, do not.
    static constexpr std::chrono::milliseconds SameExchange{20};
    // How long a reply may keep silent beyond the wire time of its missing bytes before it is
    // late, in hundredths.
    static constexpr int LateAfter = 15;

private:
    using Clock = std::chrono::steady_clock;
    bool busy_ = false;
};

// Which try of an exchange is waiting ("Waiting for the unit on COM1: try 2 of 5"), one per try
// for the length of the try. The busy look names it once the reply it waits for is late, so a
// long exchange whose every try is answered in time looks busy without naming tries.
class WaitingFor {
public:
    WaitingFor(int attempt, int tries);
    ~WaitingFor();
    WaitingFor(const WaitingFor&) = delete;
    WaitingFor& operator=(const WaitingFor&) = delete;

    struct Try {
        std::string text;   // empty: no try waits
        bool late = false;  // its reply was late once: named for the rest of the try
        bool retry = false; // not the first try: the name shown before it stays until it is late
    };

private:
    Try previous_;
};

} // namespace device
