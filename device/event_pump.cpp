/*
 * Keeps the installed clock and event pump in function-local statics created on first use;
 * SteadyNow and PumpEvents fall back to the steady clock and a short sleep while nothing is
 * installed.
 */
#include "device/event_pump.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace device {

namespace {
ClockSource& clockSource()
{
    static ClockSource c;
    return c;
}

EventPump& eventPump()
{
    static EventPump p;
    return p;
}
} // namespace

SteadyClock::time_point SteadyNow()
{
    return clockSource() ? clockSource()() : SteadyClock::now();
}

ClockSource setSteadyClock(ClockSource clock)
{
    return std::exchange(clockSource(), std::move(clock));
}

void PumpEvents(int maxWaitMs)
{
    if (eventPump()) {
        // A negative wait reaches the pump as 0.
        eventPump()(std::max(0, maxWaitMs));
        return;
    }
    // Without a pump, a zero wait returns at once.
    if (maxWaitMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

EventPump setEventPump(EventPump pump)
{
    return std::exchange(eventPump(), std::move(pump));
}

} // namespace device
