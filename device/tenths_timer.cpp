/*
 * Runs two CountDowns, one used by Wait and one by the time-out calls. Each keeps its start time
 * from SteadyNow() and derives the tenths left from the 100 ms ticks elapsed since, rather than
 * counting down in place. Wait and DoNothing poll current() and call PumpEvents between looks,
 * while Pause sleeps without letting events run.
 */
#include "device/tenths_timer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "common/numeric.h"

namespace device {

namespace {
constexpr auto kTick = std::chrono::milliseconds(100);
constexpr int kPumpMs = 10; // how long one look may wait for events

// A misused count-down must not end the program (it may be in the middle of a firmware
// upload): say so on standard error and carry on with a fresh count-down.
void logMisuse(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
}
} // namespace

TenthsTimer::CountDown::CountDown(const char* startName, const char* misuseName)
    : startName_(startName), misuseName_(misuseName)
{
}

void TenthsTimer::CountDown::start(int32_t tenths)
{
    // The overflow is raised before any state changes, so a running count-down keeps going.
    if (tenths > INT16_MAX)
        common::raiseOverflow();
    if (tenths < 0) {
        logMisuse(std::string("frmTenthsTimer.") + startName_ + ": tenthsofSecond must be positive!");
        tenths = 0;
    } else if (current() != 0) {
        logMisuse(std::string("frmTenthsTimer.") + startName_ + ": " + misuseName_ + " re-entered, Fatal Error!");
    }
    count_ = static_cast<int16_t>(tenths);
    started_ = SteadyNow();
    running_ = true;
}

int16_t TenthsTimer::CountDown::current() const
{
    if (!running_)
        return 0;
    // Duration division truncates. Example: a count of 5 after 250 ms has lost 2 ticks and reads
    // 3, and it reads 0 from 500 ms on.
    const auto ticks = (SteadyNow() - started_) / kTick;
    return static_cast<int16_t>(std::max<long long>(0, count_ - static_cast<long long>(ticks)));
}

void TenthsTimer::Pause(int32_t tenthsOfSeconds)
{
    // The limit keeps tenths × 100 inside int32.
    if (tenthsOfSeconds > INT32_MAX / 100)
        common::raiseOverflow();
    if (tenthsOfSeconds > 0)
        std::this_thread::sleep_for(tenthsOfSeconds * kTick);
}

void TenthsTimer::Wait(int32_t tenthsOfSeconds)
{
    wait_.start(tenthsOfSeconds);
    // A start of 0 or less reads 0 at once, so no events are pumped.
    while (wait_.current() != 0)
        PumpEvents(kPumpMs);
    wait_.stop();
}

void TenthsTimer::StartTimeout(int32_t tenthsOfSeconds)
{
    timeout_.start(tenthsOfSeconds);
}

bool TenthsTimer::CheckTimeout() const
{
    return timeout_.current() == 0;
}

int16_t TenthsTimer::CurrentTimeoutValue() const
{
    return timeout_.current();
}

void TenthsTimer::StopTimeout()
{
    timeout_.stop();
}

void TenthsTimer::DoNothing(int32_t& tenthsOfSeconds)
{
    StartTimeout(tenthsOfSeconds);
    while (!CheckTimeout())
        PumpEvents(kPumpMs);
    StopTimeout();
}

} // namespace device
