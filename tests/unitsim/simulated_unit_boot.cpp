// The simulated unit's boot-loader mode: bytes go to the boot loader, and what it says goes out
// like any reply (paced and delayed as the unit's other replies).
#include "unitsim/simulated_unit.h"

namespace unitsim {

void SimulatedUnit::bootByte(uint8_t b, Clock::time_point at)
{
    const int resets = boot_.resets();
    boot_.receive(b, at);
    bootTurn(at);
    if (boot_.resets() != resets)
        mode_ = Mode::Normal; // the new firmware starts
}

void SimulatedUnit::bootTurn(Clock::time_point now)
{
    if (std::string due = boot_.takeDue(now); !due.empty())
        reply(std::move(due), -1, now);
}

void SimulatedUnit::setBootLoaderOptions(const BootLoaderOptions& options)
{
    std::lock_guard lock(m_);
    boot_.setOptions(options);
}

BootLoader SimulatedUnit::bootLoader() const
{
    std::lock_guard lock(m_);
    return boot_;
}

} // namespace unitsim
