// The library's port with a clock four times faster than real time by default (five silent
// tries of a command take about 3 s) that lets a test look at the windows between two looks at
// the queue.
#pragma once

#include "device/link_port.h"

#include <chrono>
#include <functional>

namespace firstuse {

class WatchedPort : public device::LibraryLinkPort {
public:
    std::function<void()> onRest;
    uint32_t speed = 4; // 1: real time
    uint32_t Clock() override { return device::LibraryLinkPort::Clock() * speed; }
    void AwaitInput(int16_t id, bool queueEmpty, std::chrono::microseconds atMost) override
    {
        device::LibraryLinkPort::AwaitInput(id, queueEmpty, atMost);
        if (onRest)
            onRest();
    }
};

} // namespace firstuse
