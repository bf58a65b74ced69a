// The steady system clock the library measures every wait with.
#pragma once

#include <cstdint>
#include <ctime>

namespace support {

inline std::int64_t monotonicNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

} // namespace support
