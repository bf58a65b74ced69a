// The library's clock in hundredths of a second.
#include "device/support_binding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include <sys/resource.h>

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

// The waiting thread's own cost: its CPU time and the times it gave up the processor.
struct ThreadUse {
    double cpuSeconds;
    long voluntarySwitches;
};

ThreadUse threadUse()
{
    rusage use{};
    ::getrusage(RUSAGE_THREAD, &use);
    return {threadCpuSeconds(), use.ru_nvcsw};
}

// A busy loop on every core for as long as it lives.
class BusyCores {
public:
    explicit BusyCores(bool on)
    {
        const unsigned cores = on ? std::max(1u, std::thread::hardware_concurrency()) : 0u;
        for (unsigned k = 0; k < cores; ++k)
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyCores()
    {
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

} // namespace

TEST(WaitHundredths, WaitsTheWholeTimeWithoutKeepingACoreBusy)
{
    struct Case {
        const char* name;
        bool busyCores;
    };
    const Case cases[] = {{"a quiet machine", false}, {"a busy loop on every core", true}};
    // Binding the library and the first sleep cost the thread once, not per wait.
    device::WaitHundredths(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BusyCores busy(c.busyCores);
        // The thread may be preempted between two readings: the first reading is compared with
        // the real time measured around both calls.
        const auto outerStart = std::chrono::steady_clock::now();
        const std::uint32_t before = device::WaitHundredths(0);
        const ThreadUse useBefore = threadUse();
        const auto start = std::chrono::steady_clock::now();
        const std::uint32_t after = device::WaitHundredths(250);
        const double wall = secondsSince(start);
        const double outer = secondsSince(outerStart);
        const ThreadUse useAfter = threadUse();
        const double cpu = useAfter.cpuSeconds - useBefore.cpuSeconds;

        EXPECT_GE(wall, 2.50);
        // Unloaded it ends by 2.51; a loaded machine may wake the thread late, never early. The
        // bound only catches a wait of the wrong unit or a doubled wait, so that load alone
        // cannot reach it.
        EXPECT_LT(wall, 5.00);
        EXPECT_LT(cpu, 0.25);
        // One sleep to the end: no wake-ups on the way (a sleep in steps gave up the processor
        // about 2000 times), and a few milliseconds at most, far under the bound above.
        EXPECT_LE(useAfter.voluntarySwitches - useBefore.voluntarySwitches, 3);
        EXPECT_LT(cpu, 0.02);
        EXPECT_GE(after - before, 250u);
        // The reading it returns is the clock at its return, however late that was.
        EXPECT_LE(after - before, static_cast<std::uint32_t>(outer * 100) + 2);
    }
}

// Shortest of a few tries: a loaded machine may preempt any single call, but not every one.
template <class F> double shortestSeconds(F call)
{
    double shortest = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        call();
        shortest = std::min(shortest, secondsSince(start));
    }
    return shortest;
}

TEST(WaitHundredths, NothingToWaitReturnsTheReadingAtOnce)
{
    for (const std::int16_t n : {std::int16_t(0), std::int16_t(-5), std::int16_t(-32768)}) {
        SCOPED_TRACE(n);
        EXPECT_LT(shortestSeconds([n] { device::WaitHundredths(n); }), 0.005);
        std::uint32_t readingSteps = ~0u;
        for (int i = 0; i < 5; ++i) {
            const std::uint32_t before = device::WaitHundredths(0);
            readingSteps = std::min(readingSteps, device::WaitHundredths(n) - before);
        }
        EXPECT_LE(readingSteps, 1u);
    }
}

TEST(WaitHundredths, CountsHundredthsOfRealTime)
{
    // The sleep may overrun on a loaded machine: compare with the real time measured around it.
    const auto outerStart = std::chrono::steady_clock::now();
    const std::uint32_t before = device::WaitHundredths(0);
    const auto innerStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(300ms);
    const double inner = secondsSince(innerStart);
    const std::uint32_t after = device::WaitHundredths(0);
    const double outer = secondsSince(outerStart);
    EXPECT_GE(after - before, static_cast<std::uint32_t>(inner * 100) - 1);
    EXPECT_LE(after - before, static_cast<std::uint32_t>(outer * 100) + 1);
    EXPECT_GE(after - before, 29u);
}
