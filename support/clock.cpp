// The library's clock: hundredths of a second on the monotonic clock, counted from library load,
// so that it never jumps with the time of day and wraps only after 497 days.
#include "support/brimvalex_api.h"
#include "support/monotonic_clock.h"

#include <ctime>

namespace support {

namespace {

constexpr std::int64_t nsPerHundredth = 10'000'000;
constexpr std::int64_t nsPerSecond = 1'000'000'000;

const std::int64_t loadTimeNs = monotonicNs();

std::uint32_t reading(std::int64_t ns)
{
    return std::uint32_t((ns - loadTimeNs) / nsPerHundredth);  // modulo 2^32
}

} // namespace

} // namespace support

using namespace support;

extern "C" std::uint32_t WaitHundredths(std::int16_t hundredths)
{
    const std::int64_t start = monotonicNs();
    if (hundredths <= 0)
        return reading(start);
    // Counting from the call itself rather than from the last tick of the clock makes the wait the
    // full n hundredths; the reading at the end is then n (or n + 1) past the first one.
    const std::int64_t end = start + hundredths * nsPerHundredth;
    // One sleep to the end on the same clock, so that a busy machine costs no wake-ups; a signal
    // that wakes it early only leads to another look at the clock.
    const timespec until{time_t(end / nsPerSecond), long(end % nsPerSecond)};
    for (;;) {
        const std::int64_t now = monotonicNs();
        if (now >= end)
            return reading(now);
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
    }
}
