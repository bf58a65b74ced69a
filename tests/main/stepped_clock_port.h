// The library's port on a clock that moves only when the test steps it, and by a hundredth each
// time the link rests inside a wait, so that a foreground wait still ends: what the poll tick
// reads of the time is then the test's own, however loaded the machine.
#pragma once

#include "device/link_port.h"

#include <chrono>
#include <cstdint>

namespace maintest {

class SteppedClockPort : public device::LibraryLinkPort {
public:
    void step(uint32_t hundredths) { now_ += hundredths; }
    uint32_t Clock() override { return now_; }
    void Nap() override
    {
        ++now_;
        device::LibraryLinkPort::Nap();
    }
    void AwaitInput(int16_t id, bool queueEmpty, std::chrono::microseconds atMost) override
    {
        ++now_;
        device::LibraryLinkPort::AwaitInput(id, queueEmpty, atMost);
    }

private:
    uint32_t now_ = 0;
};

} // namespace maintest
