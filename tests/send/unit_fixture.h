// The program's own instances talking to the simulated unit over a pseudo-terminal.
#pragma once

#include "common/app_paths.h"
#include "common/message_box.h"
#include "config/device_shadow.h"
#include "config/device_state.h"
#include "config/link_senders.h"
#include "device/device_comm.h"
#include "device/link_port.h"
#include "device/link_state.h"
#include "settings/config_model.h"
#include "settings/defaults.h"
#include "unitsim/simulated_unit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace sendtest {

// Time-outs pass quickly: the link's clock runs twenty times faster than the wall clock.
class FastClockPort : public device::LibraryLinkPort {
public:
    std::uint32_t Clock() override { return device::LibraryLinkPort::Clock() * 20; }
};

// The link's clock for a test that injects a fault: it runs twenty times faster from the moment
// the unit changes a reply by a fault until the program writes again, so the waits the fault
// causes (each try's time-out, a retry marker's pause) pass quickly while every exchange the unit
// answers keeps its real time-outs, however loaded the machine. It goes on from the library's
// clock where it is installed, so no wait sees the time jump.
class FaultClockPort : public device::LibraryLinkPort {
public:
    explicit FaultClockPort(const unitsim::SimulatedUnit& unit) : unit_(unit) {}

    void start()
    {
        real_ = now_ = device::LibraryLinkPort::Clock();
        seen_ = unit_.faultedReplies();
        fast_ = false;
    }
    std::uint32_t Clock() override
    {
        const std::uint32_t real = device::LibraryLinkPort::Clock();
        now_ += (real - real_) * (fast_ ? 20u : 1u);
        real_ = real;
        fast_ = unit_.faultedReplies() > seen_;
        return now_;
    }
    std::int16_t WriteComm(std::int16_t id, const std::uint8_t* buffer, std::int16_t count) override
    {
        Clock();
        seen_ = unit_.faultedReplies();
        fast_ = false;
        return device::LibraryLinkPort::WriteComm(id, buffer, count);
    }

private:
    const unitsim::SimulatedUnit& unit_;
    std::uint32_t real_ = 0;
    std::uint32_t now_ = 0;
    std::size_t seen_ = 0;
    bool fast_ = false;
};

// Frames as "command:value" and packets as "P<number>", in the order the unit received them.
inline std::vector<std::string> wire(const std::vector<unitsim::TraceEntry>& trace)
{
    std::vector<std::string> out;
    for (const unitsim::TraceEntry& e : trace) {
        if (e.dir != unitsim::TraceEntry::Dir::In)
            continue;
        if (e.kind == unitsim::TraceEntry::Kind::Command)
            out.push_back(std::to_string(e.command) + ":" + std::to_string(e.value));
        else if (e.kind == unitsim::TraceEntry::Kind::Packet)
            out.push_back("P" + std::to_string(e.packet));
        else
            out.push_back("garbage");
    }
    return out;
}

class UnitFixture : public ::testing::Test {
protected:
    unitsim::SimulatedUnit unit;
    FaultClockPort faultClock{unit};
    std::vector<std::string> messages;
    common::MessageSink previousSink;

    void SetUp() override
    {
        std::ofstream(common::programDataDir() / "ports") << "COM1=" << unit.portPath() << "\n";
        settings::Model() = *std::make_unique<settings::ConfigModel>();
        config::Device() = *std::make_unique<config::DeviceState>();
        config::Shadow() = *std::make_unique<config::DeviceShadow>();
        config::Limits() = config::DspLimits{};
        device::Link() = device::LinkState{};
        settings::InitSettings(settings::Model(), config::Limits());
        settings::Model().ComPort = 1;
        settings::Model().BaudIndex = 4;
        previousSink = common::setMessageSink([this](const std::string& prompt, int, const std::string& title) {
            messages.push_back(title + " | " + prompt);
            return static_cast<int>(common::vbOK);
        });
    }

    void TearDown() override
    {
        device::DisconnectLorn(false);
        device::setPort(nullptr);
        common::setMessageSink(previousSink);
    }

    // The fault, with the link on the fault's clock from now on (a Late reply then comes too late).
    void injectFault(const unitsim::Fault& f)
    {
        if (&device::Port() != &faultClock) {
            faultClock.start();
            device::setPort(&faultClock);
        }
        unit.injectFault(f);
    }

    void connect(int baudIndex = 4)
    {
        settings::Model().BaudIndex = static_cast<int16_t>(baudIndex);
        ASSERT_TRUE(device::InitComPort(false));
        unit.waitIdle(std::chrono::seconds(10));
        unit.clearTrace();
    }

    // What the unit received since the last call.
    std::vector<std::string> received()
    {
        unit.waitIdle(std::chrono::seconds(10));
        std::vector<std::string> out = wire(unit.trace());
        unit.clearTrace();
        return out;
    }

    settings::ConfigModel& m = settings::Model();
};

} // namespace sendtest
