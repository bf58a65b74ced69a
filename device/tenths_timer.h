// Count-downs in tenths of a second for the boot-loader waits, read while the caller polls.
// Time comes from the monotonic clock of event_pump.h, so a count-down runs out on time even
// when the caller pumps events only now and then.
#pragma once

#include <cstdint>

#include "common/object_registry.h"
#include "device/event_pump.h"

namespace device {

class TenthsTimer {
public:
    TenthsTimer() = default;
    ~TenthsTimer() = default;
    TenthsTimer(const TenthsTimer&) = delete;
    TenthsTimer& operator=(const TenthsTimer&) = delete;

    // Blocks for tenths x 100 ms without letting events run.
    void Pause(int32_t tenthsOfSeconds);
    // Lets events run until a count-down of tenths has run out.
    void Wait(int32_t tenthsOfSeconds);

    void StartTimeout(int32_t tenthsOfSeconds);
    bool CheckTimeout() const;            // true once the time-out count is 0
    int16_t CurrentTimeoutValue() const;  // tenths left
    void StopTimeout();
    // StartTimeout, let events run until it has run out, StopTimeout.
    void DoNothing(int32_t& tenthsOfSeconds);

private:
    // One count-down: the count drops by one every 100 ms after the start, never below 0.
    class CountDown {
    public:
        explicit CountDown(const char* startName, const char* misuseName);
        void start(int32_t tenths);
        int16_t current() const;
        void stop() { running_ = false; count_ = 0; }

    private:
        const char* startName_;
        const char* misuseName_;
        bool running_ = false;
        int16_t count_ = 0;
        SteadyClock::time_point started_{};
    };

    common::LiveObject live_{"TenthsTimer"};
    common::LiveObject form_{"frmTenthsTimer"}; // the hidden form that counted down once
    CountDown timeout_{"StartTimeout", "StartTimeout"};
    CountDown wait_{"StartWait", "StartTimeout"};
};

} // namespace device
