// Waits until the simulated unit's reply to the outstanding poll has reached the program's input
// queue: the pseudo-terminal hands long replies over a little later on a loaded machine.
#pragma once

#include "device/link_port.h"
#include "device/link_state.h"
#include "unitsim/simulated_unit.h"

#include <chrono>
#include <thread>

namespace printtest {

inline void awaitPendingReply(const unitsim::SimulatedUnit& unit)
{
    unit.waitIdle(std::chrono::seconds(10));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    support::CommStatus16 status{};
    while (std::chrono::steady_clock::now() < until) {
        device::Port().GetCommError(device::Link().CommId, &status);
        if (status.cbInQue >= device::Link().PendingBytes)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace printtest
