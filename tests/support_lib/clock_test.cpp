// The library's clock in hundredths of a second.
#include "device/support_binding.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

using namespace std::chrono_literals;

namespace {

double threadCpuSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST(WaitHundredths, WaitsTheWholeTimeWithoutKeepingACoreBusy)
{
    const std::uint32_t before = device::WaitHundredths(0);
    const double cpuBefore = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const std::uint32_t after = device::WaitHundredths(250);
    const double wall = secondsSince(start);
    const double cpu = threadCpuSeconds() - cpuBefore;

    EXPECT_GE(wall, 2.50);
    EXPECT_LE(wall, 2.70) << "generous for a loaded machine; unloaded it ends by 2.51";
    EXPECT_LT(cpu, 0.25);
    EXPECT_GE(after - before, 250u);
    EXPECT_LE(after - before, 252u);
}

TEST(WaitHundredths, NothingToWaitReturnsTheReadingAtOnce)
{
    for (const std::int16_t n : {std::int16_t(0), std::int16_t(-5), std::int16_t(-32768)}) {
        SCOPED_TRACE(n);
        const std::uint32_t before = device::WaitHundredths(0);
        const auto start = std::chrono::steady_clock::now();
        const std::uint32_t now = device::WaitHundredths(n);
        EXPECT_LT(secondsSince(start), 0.005);
        EXPECT_LE(now - before, 1u);
    }
}

TEST(WaitHundredths, CountsHundredthsOfRealTime)
{
    const std::uint32_t before = device::WaitHundredths(0);
    std::this_thread::sleep_for(300ms);
    const std::uint32_t after = device::WaitHundredths(0);
    EXPECT_GE(after - before, 29u);
    EXPECT_LE(after - before, 40u);
}
