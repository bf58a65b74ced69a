// The library's port on a clock that moves only while the simulated unit has nothing to do: by a
// hundredth each time the link rests then, and by what the test steps. A unit at work (taking a
// frame off the line, about to answer, sending or holding its reply) takes none of the link's
// time however slow a loaded machine makes it, while a silent unit's time-outs still pass.
#pragma once

#include "device/link_port.h"
#include "unitsim/simulated_unit.h"

#include <algorithm>
#include <functional>

namespace firstuse {

class UnitClockPort : public device::LibraryLinkPort {
public:
    explicit UnitClockPort(const unitsim::SimulatedUnit& unit) : unit_(unit), takenBefore_(unit.bytesIn()) {}

    std::function<void()> onRest; // after each rest, the clock moved or not
    void step(uint32_t hundredths) { now_ += hundredths; }
    // The clock's reading when the program last wrote to the unit.
    uint32_t lastWrite() const { return lastWrite_; }

    uint32_t Clock() override { return now_; }
    int16_t WriteComm(int16_t id, const uint8_t* buffer, int16_t count) override
    {
        lastWrite_ = now_;
        const int16_t n = device::LibraryLinkPort::WriteComm(id, buffer, count);
        written_ += std::max<int16_t>(n, 0);
        return n;
    }
    int16_t FlushComm(int16_t id, int16_t queue) override
    {
        const int16_t result = device::LibraryLinkPort::FlushComm(id, queue);
        if (queue == 0) // what the purge dropped never reaches the unit
            written_ = std::min(written_, taken());
        return result;
    }
    void Nap() override
    {
        device::LibraryLinkPort::Nap();
        rested();
    }
    void AwaitInput(int16_t id, bool queueEmpty, std::chrono::microseconds atMost) override
    {
        device::LibraryLinkPort::AwaitInput(id, queueEmpty, atMost);
        rested();
    }

private:
    std::size_t taken() const { return unit_.bytesIn() - takenBefore_; }
    void rested()
    {
        // Bytes on their way to the unit are work it has not begun.
        if (taken() >= written_ && unit_.idle())
            ++now_;
        if (onRest)
            onRest();
    }

    const unitsim::SimulatedUnit& unit_;
    const std::size_t takenBefore_;
    std::size_t written_ = 0;
    uint32_t now_ = 0;
    uint32_t lastWrite_ = 0;
};

} // namespace firstuse
