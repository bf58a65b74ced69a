// Test doubles for the firmware code: a hand-driven clock, and a port that talks in-process to the
// simulated boot loader with the clock advancing whenever the code lets events run.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "unitsim/bootloader.h"
#include "device/event_pump.h"
#include "device/firmware.h"
#include "device/firmware_port.h"

namespace firmwaretest {

using Clock = std::chrono::steady_clock;

// Installs itself as the clock of the firmware waits for its lifetime.
class FakeClock {
public:
    FakeClock();
    ~FakeClock();
    Clock::time_point now() const { return now_; }
    void advance(Clock::duration d) { now_ += d; }

private:
    Clock::time_point now_{std::chrono::hours(1)};
    device::ClockSource previous_;
};

// A port whose other end is a BootLoader. Time only moves in PumpEvents: each call advances the
// fake clock to the boot loader's next answer or by the time the code was ready to wait.
class BootLoaderPort : public device::FirmwarePort {
public:
    BootLoaderPort(unitsim::BootLoader& unit, FakeClock& clock);
    ~BootLoaderPort() override;

    void setPortNumber(int16_t port) override { portNumber = port; }
    bool open() override;
    bool close() override;
    bool isOpen() const override { return open_; }
    int32_t bytesWaiting() override;
    std::string readAll() override;
    bool write(std::string_view bytes) override;
    int32_t bytesToSend() override { return 0; }

    // A block as it went out: its number byte, when, and whether an answer to an earlier write was
    // still on its way or unread (then the sender was not in step with the receiver).
    struct BlockWrite {
        int number;
        Clock::time_point at;
        bool answerOutstanding;
    };

    int16_t portNumber = 0;
    bool refuseOpen = false;
    bool failClose = false; // closes, but reports an error
    int opens = 0;
    std::vector<std::string> writes; // every write, in order
    std::vector<BlockWrite> blockWrites;

private:
    void pump(int maxWaitMs);

    unitsim::BootLoader& unit_;
    FakeClock& clock_;
    bool open_ = false;
    std::string input_;
    device::EventPump previousPump_;
};

// Fresh module state with the given waits; the abort flag and the receive buffer cleared.
void resetFirmwareState(const device::BootTimings& timings = {});

} // namespace firmwaretest
