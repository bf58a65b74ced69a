// What the firmware waits need of the world around them: a monotonic clock and a way to let
// window events run while they loop. Core code cannot reach Qt, so the ui installs the real pump;
// tests install a fake clock and a pump of their own.
#pragma once

#include <chrono>
#include <functional>

namespace device {

using SteadyClock = std::chrono::steady_clock;
using ClockSource = std::function<SteadyClock::time_point()>;
using EventPump = std::function<void(int maxWaitMs)>;

// Current time of the installed clock (the steady clock unless a test replaced it).
SteadyClock::time_point SteadyNow();
// Installs a clock and returns the previous one; an empty function restores the steady clock.
ClockSource setSteadyClock(ClockSource clock);

// Lets pending window events run; may block up to maxWaitMs waiting for one (for example the
// arrival of serial input). Without an installed pump it sleeps at most a millisecond.
void PumpEvents(int maxWaitMs);
// Installs a pump and returns the previous one; an empty function restores the default.
EventPump setEventPump(EventPump pump);

} // namespace device
