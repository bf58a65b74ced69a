/*
 * Tests TenthsTimer, a count-down in tenths of a second that reads a clock the FakeClock drives in
 * most tests. StartTimeout sets the count, CurrentTimeoutValue and CheckTimeout read it,
 * StopTimeout clears it, and an idle timer reports that it has run out. A misuse is written to
 * stderr and the program goes on, while too large a count throws std::runtime_error. Wait and
 * DoNothing call the pump installed by setEventPump until the count ends, and Pause blocks on the
 * real clock without calling it. Each live timer holds two entries in the object registry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "common/object_registry.h"
#include "device/tenths_timer.h"
#include "firmware_fakes.h"

using namespace std::chrono_literals;
using device::TenthsTimer;
using firmwaretest::FakeClock;

TEST(TenthsTimer, CountsDownOneTenthPerHundredMilliseconds)
{
    FakeClock clock;
    TenthsTimer t;
    EXPECT_TRUE(t.CheckTimeout()); // idle
    t.StartTimeout(3);
    // The reading drops by one only after each full 100 ms. At 50 ms, 2.5 tenths remain and it
    // still reads 3. At 300 ms it reads 0, and only then does CheckTimeout turn true.
    const int16_t expected[] = {3, 3, 2, 2, 1, 1, 0, 0};
    for (int16_t e : expected) {
        EXPECT_EQ(t.CurrentTimeoutValue(), e);
        EXPECT_EQ(t.CheckTimeout(), e == 0);
        clock.advance(50ms);
    }
    t.StopTimeout();
    EXPECT_EQ(t.CurrentTimeoutValue(), 0);
}

TEST(TenthsTimer, ZeroRunsOutAtOnce)
{
    FakeClock clock;
    TenthsTimer t;
    t.StartTimeout(0);
    EXPECT_TRUE(t.CheckTimeout());
}

// A misuse is reported and the count-down starts afresh; the program goes on.
TEST(TenthsTimer, MisuseRestartsInsteadOfEndingTheProgram)
{
    FakeClock clock;
    TenthsTimer t;
    t.StartTimeout(5);
    clock.advance(200ms);
    testing::internal::CaptureStderr();
    t.StartTimeout(5); // re-entered while 3 tenths are left
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "frmTenthsTimer.StartTimeout: StartTimeout re-entered, Fatal Error!\n");
    EXPECT_EQ(t.CurrentTimeoutValue(), 5);

    testing::internal::CaptureStderr();
    t.StartTimeout(-1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "frmTenthsTimer.StartTimeout: tenthsofSecond must be positive!\n");
    // A negative count leaves the timer run out; the earlier count of 5 is not kept.
    EXPECT_TRUE(t.CheckTimeout());

    // A count-down that has run out, or was stopped, may be started again without a word.
    testing::internal::CaptureStderr();
    t.StartTimeout(2);
    clock.advance(250ms);
    t.StartTimeout(4);
    t.StopTimeout();
    t.StartTimeout(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(t.CurrentTimeoutValue(), 1);
}

TEST(TenthsTimer, ValuesBeyondSixteenBitsOverflow)
{
    TenthsTimer t;
    // 32767 is the largest int16_t, so one more throws.
    EXPECT_THROW(t.StartTimeout(32768), std::runtime_error);
    EXPECT_NO_THROW(t.StartTimeout(32767));
    // 21474837 times 100 is 2147483700, which passes the int32_t maximum of 2147483647.
    EXPECT_THROW(t.Pause(21474837), std::runtime_error);
}

// Wait and DoNothing let events run until the count-down is over.
TEST(TenthsTimer, WaitsPumpEventsUntilTheCountDownEnds)
{
    FakeClock clock;
    int pumps = 0;
    auto previous = device::setEventPump([&](int) {
        ++pumps;
        clock.advance(10ms);
    });
    TenthsTimer t;
    const auto start = clock.now();
    t.Wait(4);
    EXPECT_EQ(clock.now() - start, 400ms);
    int32_t tenths = 2;
    t.DoNothing(tenths);
    EXPECT_EQ(clock.now() - start, 600ms);
    EXPECT_TRUE(t.CheckTimeout());
    // Each pump moves the fake clock 10 ms, so Wait(4) takes 40 pumps and DoNothing(2) takes
    // another 20.
    EXPECT_EQ(pumps, 60);
    device::setEventPump(std::move(previous));
}

TEST(TenthsTimer, PauseBlocksWithoutEvents)
{
    int pumps = 0;
    auto previous = device::setEventPump([&](int) { ++pumps; });
    // No FakeClock exists here, so the real steady clock measures the block.
    const auto start = std::chrono::steady_clock::now();
    TenthsTimer().Pause(2);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_EQ(pumps, 0);
    device::setEventPump(std::move(previous));
}

TEST(TenthsTimer, RegistersWhileItLives)
{
    auto count = [](const char* name) {
        return std::count_if(common::objectRegistry().ObjectList.begin(), common::objectRegistry().ObjectList.end(),
                             [&](const auto& e) { return e.second == name; });
    };
    // The counts are taken first because other live objects may already hold entries under these
    // names.
    const auto timers = count("TenthsTimer"), forms = count("frmTenthsTimer");
    {
        TenthsTimer t;
        EXPECT_EQ(count("TenthsTimer"), timers + 1);
        EXPECT_EQ(count("frmTenthsTimer"), forms + 1);
    }
    EXPECT_EQ(count("TenthsTimer"), timers);
    EXPECT_EQ(count("frmTenthsTimer"), forms);
}
