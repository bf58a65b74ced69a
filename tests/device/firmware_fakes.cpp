/*
 * Implements the fakes: the clock installs itself as the steady clock and restores the previous
 * one when destroyed, and the port installs an event pump that moves that clock. Each written byte
 * goes to the boot loader stamped with the current time, and reads collect the answers it has due.
 */
#include "firmware_fakes.h"

#include <algorithm>
#include <utility>

namespace firmwaretest {

FakeClock::FakeClock() : previous_(device::setSteadyClock([this] { return now_; })) {}

FakeClock::~FakeClock()
{
    device::setSteadyClock(std::move(previous_));
}

BootLoaderPort::BootLoaderPort(unitsim::BootLoader& unit, FakeClock& clock)
    : unit_(unit), clock_(clock), previousPump_(device::setEventPump([this](int ms) { pump(ms); }))
{
}

BootLoaderPort::~BootLoaderPort()
{
    device::setEventPump(std::move(previousPump_));
}

bool BootLoaderPort::open()
{
    ++opens;
    open_ = !refuseOpen;
    return open_;
}

bool BootLoaderPort::close()
{
    open_ = false;
    // Unread answers are dropped with the close.
    input_.clear();
    return !failClose;
}

int32_t BootLoaderPort::bytesWaiting()
{
    // Only an open port collects answers; while closed they stay with the unit.
    if (open_)
        input_ += unit_.takeDue(clock_.now());
    return static_cast<int32_t>(input_.size());
}

std::string BootLoaderPort::readAll()
{
    bytesWaiting();
    return std::exchange(input_, {});
}

bool BootLoaderPort::write(std::string_view bytes)
{
    if (!open_)
        return false;
    writes.emplace_back(bytes);
    if (bytes.size() == device::XmodemBlockSize) {
        // Also counts the firmware code's own unconsumed receive buffer as an answer not yet
        // taken.
        const bool outstanding = unit_.saying() || !input_.empty() || !device::firmwareState().received.empty();
        blockWrites.push_back({static_cast<uint8_t>(bytes[1]), clock_.now(), outstanding});
    }
    for (char c : bytes)
        unit_.receive(static_cast<uint8_t>(c), clock_.now());
    return true;
}

void BootLoaderPort::pump(int maxWaitMs)
{
    Clock::duration step = std::chrono::milliseconds(std::max(1, maxWaitMs));
    // A wait of 50 ms with an answer due in 20 ms advances 20 ms; the 1 ms floor keeps time
    // moving.
    if (auto next = unit_.nextDue(); next && *next > clock_.now())
        step = std::min(step, *next - clock_.now());
    clock_.advance(std::max<Clock::duration>(step, std::chrono::milliseconds(1)));
}

void resetFirmwareState(const device::BootTimings& timings)
{
    device::firmwareState() = device::FirmwareState{};
    device::firmwareState().timings = timings;
}

} // namespace firmwaretest
