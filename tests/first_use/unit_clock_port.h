// The library's port on a clock that moves only while the simulated unit has nothing to do: by a
// hundredth each time the link rests then, and by what the test steps. A unit at work (taking a
// frame off the line, about to answer, sending or holding its reply) takes none of the link's
// time however slow a loaded machine makes it, nor do bytes still on their way between the
// unit and the program; a silent unit's time-outs still pass.
#pragma once

#include "device/link_port.h"
#include "unitsim/simulated_unit.h"

#include <algorithm>
#include <functional>

namespace firstuse {

class UnitClockPort : public device::LibraryLinkPort {
public:
    explicit UnitClockPort(const unitsim::SimulatedUnit& unit) : unit_(unit) { restartCounts(); }

    std::function<void()> onRest; // after each rest, the clock moved or not
    std::function<bool()> holdClock; // while it says so, a rest moves the clock not at all
    void step(uint32_t hundredths) { now_ += hundredths; }
    // The clock's reading when the program last wrote to the unit.
    uint32_t lastWrite() const { return lastWrite_; }
    // Writes so far.
    std::size_t writes() const { return writes_; }
    // The clock's reading when the program last saw its input queue change.
    uint32_t lastArrival() const { return lastArrival_; }

    uint32_t Clock() override { return now_; }
    int16_t OpenComm(const char* name, int16_t inQueue, int16_t outQueue) override
    {
        restartCounts();
        id_ = device::LibraryLinkPort::OpenComm(name, inQueue, outQueue);
        return id_;
    }
    int16_t CloseComm(int16_t id) override
    {
        const int16_t result = device::LibraryLinkPort::CloseComm(id);
        id_ = -1;
        restartCounts();
        return result;
    }
    int16_t WriteComm(int16_t id, const uint8_t* buffer, int16_t count) override
    {
        lastWrite_ = now_;
        ++writes_;
        const int16_t n = device::LibraryLinkPort::WriteComm(id, buffer, count);
        written_ += static_cast<std::size_t>(std::max<int16_t>(n, 0));
        return n;
    }
    int16_t GetCommError(int16_t id, support::CommStatus16* status) override
    {
        const int16_t errors = device::LibraryLinkPort::GetCommError(id, status);
        if (errors != support::commBadRequest) {
            queued_ = status->cbInQue;
            if (!peeking_ && status->cbInQue != programSaw_) {
                programSaw_ = status->cbInQue;
                lastArrival_ = now_;
            }
        }
        return errors;
    }
    int16_t ReadComm(int16_t id, uint8_t* buffer, int16_t count) override
    {
        const int16_t n = device::LibraryLinkPort::ReadComm(id, buffer, count);
        const std::size_t got = static_cast<std::size_t>(std::max<int16_t>(n, 0));
        read_ += got;
        queued_ -= std::min(queued_, got);
        return n;
    }
    int16_t FlushComm(int16_t id, int16_t queue) override
    {
        const int16_t result = device::LibraryLinkPort::FlushComm(id, queue);
        if (queue == 0) { // what the purge dropped never reaches the unit
            written_ = std::min(written_, unit_.bytesIn() - takenBefore_);
        } else { // what the unit sent so far counts as arrived
            sentBefore_ = unit_.bytesOut();
            read_ = queued_ = 0;
        }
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
    bool lookAtQueue()
    {
        support::CommStatus16 status{};
        peeking_ = true;
        const bool looked = id_ >= 0 && GetCommError(id_, &status) != support::commBadRequest;
        peeking_ = false;
        return looked;
    }
    void restartCounts()
    {
        takenBefore_ = unit_.bytesIn();
        sentBefore_ = unit_.bytesOut();
        written_ = read_ = queued_ = 0;
    }
    // Everything the program wrote was taken, and everything the unit sent has reached the
    // program as far as its last look at the queue tells.
    bool nothingOnTheWay() const
    {
        return unit_.bytesIn() - takenBefore_ >= written_ && read_ + queued_ >= unit_.bytesOut() - sentBefore_;
    }
    void rested()
    {
        // Idle first: an idle unit starts nothing new while the program rests. A pause does not
        // look at the queue: the port looks itself before it holds the clock for bytes to come.
        if (!(holdClock && holdClock()) && unit_.idle() &&
            (nothingOnTheWay() || (lookAtQueue() && nothingOnTheWay())))
            ++now_;
        if (onRest)
            onRest();
    }

    const unitsim::SimulatedUnit& unit_;
    std::size_t takenBefore_ = 0; // the unit's counts when the program's own counts began
    std::size_t sentBefore_ = 0;
    std::size_t written_ = 0;     // by the program
    std::size_t read_ = 0;        // by the program
    std::size_t queued_ = 0;      // in the program's input queue at its last look
    int16_t id_ = -1;
    uint32_t now_ = 0;
    uint32_t lastWrite_ = 0;
    std::size_t writes_ = 0;
    bool peeking_ = false;    // the port's own look at the queue, not the program's
    uint16_t programSaw_ = 0; // the queue as the program last saw it
    uint32_t lastArrival_ = 0;
};

} // namespace firstuse
