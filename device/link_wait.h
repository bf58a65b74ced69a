// A wait of the link for the unit, seen from the windows. Once the waits of one exchange (waits
// that follow each other at once, as the frames of a bandwidth change do) have lasted a few
// tenths of a second, the main window shows that the program is busy and keeps its windows
// drawn until the wait ends; short exchanges cost nothing.
#pragma once

#include <chrono>

namespace device {

class LinkWait {
public:
    LinkWait();
    ~LinkWait();
    LinkWait(const LinkWait&) = delete;
    LinkWait& operator=(const LinkWait&) = delete;

    // Between two looks at the port.
    void tick();

    // How long an exchange runs before it looks busy.
    static constexpr std::chrono::milliseconds BusyAfter{150};
    // Time between two repaints while busy.
    static constexpr std::chrono::milliseconds RepaintEvery{40};
    // A wait that starts this soon after the last one ended belongs to the same exchange; the
    // poll tick's requests, 50 ms apart, do not.
    static constexpr std::chrono::milliseconds SameExchange{20};

private:
    using Clock = std::chrono::steady_clock;
    bool busy_ = false;
};

} // namespace device
