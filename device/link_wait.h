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
    // Time between two repaints while busy, unless the try named changes.
    static constexpr std::chrono::milliseconds RepaintEvery{40};
    // A wait that starts this soon after the last one ended belongs to the same exchange; the
    // poll tick's requests, 50 ms apart, do not.
    static constexpr std::chrono::milliseconds SameExchange{20};
    // How long a reply may keep silent beyond the wire time of its missing bytes before it is
    // late, in hundredths, unless its command has a longer answer time of its own.
    static constexpr int LateAfter = 15;

private:
    using Clock = std::chrono::steady_clock;
    bool busy_ = false;
};

// Which try of an exchange is waiting ("Waiting for the unit on COM1: try 2 of 5"), one per try
// for the length of the try, its settle included. The busy look names a first try once its reply
// is late or once it has failed, and every later try from its start: a long exchange whose every
// try is answered in time looks busy without naming tries.
class WaitingFor {
public:
    // answerTime: hundredths the unit may take to answer beyond the wire time of its reply.
    WaitingFor(int attempt, int tries, int32_t answerTime = LinkWait::LateAfter);
    ~WaitingFor();
    WaitingFor(const WaitingFor&) = delete;
    WaitingFor& operator=(const WaitingFor&) = delete;

    // The try has been judged failed, by time or by its answer: it is named at once.
    void failed();

    struct Try {
        std::string text;   // empty: no try waits
        int32_t answerTime = LinkWait::LateAfter;
        bool named = false; // late, failed or a retry: named for the rest of the try
    };

private:
    Try previous_;
};

} // namespace device
